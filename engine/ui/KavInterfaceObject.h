#pragma once
// The common base of every widget and window (TKavInterfaceObject) and of the widgets
// that take keyboard focus (TKavFocusedObject).
//
// A widget has a position relative to its parent window (or to the screen for a
// window), a size, a picture, alignment rules inside its parent, visibility, event
// scripts with optional sounds and a hot-key list. It draws and measures only
// through the interface engine's renderer (IKavGraphic); it never touches surfaces.
//
// Widgets refer to each other only through the engine that owns them: when a widget
// is freed, the engine tells every other widget to forget it (ForgetObject).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/render/KavInterfaces.h"
#include "engine/ui/KavInterfaceTypes.h"

namespace kav {

class TKavInterfaceEngine;
class TKavForm;
class TKavFontEngine;

struct THotKey {
  int Key = 0;
  bool Stop = false;  // the key goes no further through the window
};

class TKavInterfaceObject : public TKavObject {
  KAV_OBJECT(TKavInterfaceObject, TKavObject)
 public:
  TKavInterfaceObject() = default;
  ~TKavInterfaceObject() override;
  static void Publish(TKavPublisher<TKavInterfaceObject>& p);

  // TKavObject.Assign, then position, size, picture, alignment, visibility and the
  // event texts from OnKeyDown to SoundMouseWheel (not the name, the style, the
  // picture shifts, OnDblClick, OnMouseGetOut or the hot keys).
  void Assign(const TKavObject& source) override;

  // ---- Published properties, in their published order ----------------------------
  std::string Style;
  std::int32_t GetLeft() const { return left_; }
  virtual void SetLeft(std::int32_t v);
  std::int32_t GetTop() const { return top_; }
  virtual void SetTop(std::int32_t v);
  TAutoSize GetAutoSize() const { return autoSize_; }
  virtual void SetAutoSize(TAutoSize v);
  const std::string& GetPicture() const { return picture_; }
  virtual void SetPicture(const std::string& v);
  TPictureHAlign GetPictureHAlign() const { return pictureHAlign_; }
  void SetPictureHAlign(TPictureHAlign v);
  TPictureVAlign GetPictureVAlign() const { return pictureVAlign_; }
  void SetPictureVAlign(TPictureVAlign v);
  std::int32_t GetPictureShiftLeft() const { return pictureShiftLeft_; }
  void SetPictureShiftLeft(std::int32_t v);
  std::int32_t GetPictureShiftTop() const { return pictureShiftTop_; }
  void SetPictureShiftTop(std::int32_t v);
  std::uint8_t GetPictureAlpha() const { return pictureAlpha_; }
  void SetPictureAlpha(std::uint8_t v);
  std::int32_t GetWidth() const { return width_; }
  virtual void SetWidth(std::int32_t v);
  std::int32_t GetHeight() const { return height_; }
  virtual void SetHeight(std::int32_t v);
  THAlign GetHAlign() const { return hAlign_; }
  void SetHAlign(THAlign v);
  TVAlign GetVAlign() const { return vAlign_; }
  void SetVAlign(TVAlign v);
  std::int32_t GetShiftLeft() const { return shiftLeft_; }
  void SetShiftLeft(std::int32_t v);
  std::int32_t GetShiftTop() const { return shiftTop_; }
  void SetShiftTop(std::int32_t v);
  bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool v);
  std::string OnDblClick, OnKeyDown, OnKeyPress, OnKeyUp, OnMouseDown, OnMouseMove, OnMouseGetOut, OnMouseUp,
      OnMouseWheel;
  // Decimal key codes, each followed by ";" (stop flag) or "," (none).
  std::string GetMouseUpHotKey() const;
  void SetMouseUpHotKey(const std::string& text);
  std::string SoundKeyDown, SoundKeyPress, SoundKeyUp, SoundMouseDown, SoundMouseMove, SoundMouseUp,
      SoundMouseWheel;

  // Positions, shifts and sizes a window file or a script sets are held to this
  // many pixels either way (sizes to 0 .. this), so no sum of them can overflow.
  static constexpr std::int32_t MaxCoordinate = 1 << 20;

  // ---- Fields ---------------------------------------------------------------------
  std::int32_t AbsLeft = 0;
  std::int32_t AbsTop = 0;
  TRect BoundsRect;  // inclusive: AbsLeft .. AbsLeft + Width - 1, likewise vertically
  std::int32_t PictureX = 0, PictureY = 0;
  std::int32_t PictureWidth = 0, PictureHeight = 0;  // as last measured
  bool MouseOver = false;
  std::vector<THotKey> HotKeys;
  TRect RedrawArea;
  bool NeedsRedraw = false;

  // ---- Virtual operations ---------------------------------------------------------
  virtual void UpdatePicturePosition();
  virtual void GetPictureNames(std::vector<std::string>& names) const;
  virtual void GetFontNames(std::vector<std::string>& names) const;
  virtual void AutoSizeByPicture();
  virtual void UpdateAbsolutePosition();
  // AutoSizeByPicture, Align, UpdateAbsolutePosition, UpdatePicturePosition, measure.
  virtual void Refresh();
  virtual void KeyDown(int key, TShiftState shift);
  virtual void KeyPress(std::uint32_t character);
  virtual void KeyUp(int key, TShiftState shift);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  // The base sets MouseOver to whether the point lies in the widget's rectangle.
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint);
  // Draws Picture at (AbsLeft + PictureX, AbsTop + PictureY) with PictureAlpha.
  virtual void Draw(const TKavDrawTarget& target);

  // Per-frame work, run by the window that holds the widget once per stage, stage by
  // stage over all its children; each class acts in its own stage.
  virtual void Advance(TKavUpdateStage stage, std::int64_t tick);
  // The window was closed: effects go back to not running.
  virtual void ResetEffects();
  // Another object of the engine is being freed: drop every pointer to it (and only
  // that: other widgets may still hold pointers to the one being freed).
  virtual void ForgetObject(const TKavObject* gone);
  // Runs after every widget has forgotten the freed one: react to the loss.
  virtual void ObjectForgotten();
  virtual bool IsFocusable() const { return false; }
  // Children of windows that the window draws even while they are invisible.
  virtual bool DrawsWhileInvisible() const { return false; }

  // ---- Non-virtual operations -----------------------------------------------------
  void Invalidate();
  void Align();
  // Moves the widget as a dragged window moves it: only along axes without alignment.
  void SetPosition(int x, int y);
  TKavInterfaceEngine* InterfaceEngine() const;
  TKavForm* ParentForm() const;
  IKavGraphic* Graphic() const;
  TKavFontEngine* Fonts() const;
  // The renderer's size of a picture; (0, 0) without a renderer or picture.
  void MeasurePicture(const std::string& name, int& width, int& height) const;
  // Whether the point lies in the widget's rectangle.
  bool InRect(int x, int y) const;
  // Queues the event's script, with "PlaySound Sound="<sound>";" in front when the
  // event has a sound.
  void QueueEvent(const std::string& script, const std::string& sound);
  // Plays a sound through the engine's sound interface, when there is one.
  void PlaySound(const std::string& name) const;

 protected:
  // Where a picture lands inside the widget under the picture alignment rules.
  void PicturePlacement(int pictureWidth, int pictureHeight, int& x, int& y) const;
  // Screen point of the widget's top-left corner inside a draw target.
  int DrawX(const TKavDrawTarget& t) const { return AbsLeft - t.OriginX; }
  int DrawY(const TKavDrawTarget& t) const { return AbsTop - t.OriginY; }
  void DrawPicture(const std::string& name, int x, int y, std::uint8_t alpha, const TKavDrawTarget& t) const;
  void UpdateBoundsRect();

  std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAutoSize autoSize_ = TAutoSize::asNone;
  std::string picture_;
  TPictureHAlign pictureHAlign_ = TPictureHAlign::phaLeft;
  TPictureVAlign pictureVAlign_ = TPictureVAlign::pvaTop;
  std::int32_t pictureShiftLeft_ = 0, pictureShiftTop_ = 0;
  std::uint8_t pictureAlpha_ = 255;
  THAlign hAlign_ = THAlign::haNone;
  TVAlign vAlign_ = TVAlign::vaNone;
  std::int32_t shiftLeft_ = 0, shiftTop_ = 0;
  bool visible_ = false;
};

// A widget that takes keyboard focus and has a place in its window's tab order.
class TKavFocusedObject : public TKavInterfaceObject {
  KAV_OBJECT(TKavFocusedObject, TKavInterfaceObject)
 public:
  static void Publish(TKavPublisher<TKavFocusedObject>& p);

  bool GetFocused() const { return focused_; }
  virtual void SetFocused(bool v);
  std::int32_t GetTabOrder() const { return tabOrder_; }
  // While the engine reads a file the value is only stored; otherwise the widget
  // moves to that place of its window's tab list (clamped) and the list renumbers.
  void SetTabOrder(std::int32_t v);
  // Stores the number without moving anything (the window renumbering its list).
  void StoreTabOrder(std::int32_t v) { tabOrder_ = v; }

  bool IsFocusable() const override { return true; }
  // Takes the focus when pressed inside; MouseDownInside tells whether it was.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

  bool MouseDownInside = false;

 private:
  bool focused_ = false;
  std::int32_t tabOrder_ = 0;
};

}  // namespace kav
