#pragma once
// Windows: TKavForm and its tab-page variant TKavTabForm.
//
// A window holds the widgets whose parent it is (Children, in creation order; the
// engine owns them), passes input on to them, can be dragged by its headline, and
// plays an opening and a closing effect through the renderer: when the effect
// starts, the window's picture and children are drawn into the snapshot surface
// <name>_Surface, which the effect then animates.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavForm : public TKavInterfaceObject {
  KAV_OBJECT(TKavForm, TKavInterfaceObject)
 public:
  // How long a window effect may run before it is taken as finished: an effect that
  // is not loaded never reports its end, and the window would take no mouse input.
  static constexpr std::int64_t kEffectTimeLimit = 5000;

  TKavForm() = default;
  static void Publish(TKavPublisher<TKavForm>& p);

  // ---- Published --------------------------------------------------------------------
  // Rectangles as text: left, top, right and bottom, each followed by ";".
  std::string GetHeadLine() const;
  void SetHeadLine(const std::string& text);
  std::string GetOpaqueRect() const;
  void SetOpaqueRect(const std::string& text);
  bool UseOpaqueRect = false;
  bool ClimbOut = false;
  const std::string& GetOpeningEffectName() const { return openingEffectName_; }
  void SetOpeningEffectName(const std::string& v);
  const std::string& GetClosingEffectName() const { return closingEffectName_; }
  void SetClosingEffectName(const std::string& v);

  // ---- Fields -----------------------------------------------------------------------
  // The name of the 2-D piecewise function a window effect moves the window's snapshot
  // by (offsets of the window's centre).
  static constexpr const char* kPathFunction = "FPath";
  // Path scripts for the opening and the closing effect's kPathFunction, set by the
  // game (the interface file has no such properties); each start of the effect applies
  // it. Empty: the effect file's own path.
  std::string OpeningEffectPath;
  std::string ClosingEffectPath;
  TRect HeadLine;    // relative to the window
  TRect OpaqueRect;
  std::vector<TKavInterfaceObject*> Children;  // not owned
  std::vector<TKavFocusedObject*> TabList;     // by TabOrder; may hold gaps (null)
  bool Dragging = false;
  int DragMouseX = 0, DragMouseY = 0, DragLeft = 0, DragTop = 0;
  bool OpeningArmed = false, OpeningRunning = false;
  bool ClosingArmed = false, ClosingRunning = false;
  std::int64_t EffectStartTick = 0;
  bool KeyHandled = false;

  // Renaming also renames the ParentName of every child.
  void SetName(std::string_view value) override;
  void SetVisible(bool v) override;
  // Also lays out every child again (Refresh).
  void UpdateAbsolutePosition() override;

  void KeyDown(int key, TShiftState shift) override;
  void KeyPress(std::uint32_t character) override;
  void KeyUp(int key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint) override;

  // The running effect centred on the window, or the picture and the children.
  void Draw(const TKavDrawTarget& target) override;
  // Picture and children, without any effect.
  void DrawPlain(const TKavDrawTarget& target);

  // One step of the opening or closing effect (by visibility): start when armed,
  // finish when the renderer reports the end.
  void EffectStep(std::int64_t tick);
  // Advances the children stage by stage (and those of visible sub-windows).
  void UpdateChildren(std::int64_t tick);
  void ResetEffects() override;
  void ForgetObject(const TKavObject* gone) override;

  // Children := the engine's objects whose parent is this window, in creation order.
  void RebuildChildren();
  // Each focusable child at the index of its TabOrder.
  void RebuildTabList();
  // Moves the widget to `index` of the tab list (clamped; appended at the end) and
  // renumbers the entries that moved.
  void MoveInTabList(TKavFocusedObject* widget, int index);
  // Whether the effect of the given direction is running.
  bool EffectRunning(bool showing) const { return showing ? OpeningRunning : ClosingRunning; }
  std::string SnapshotSurfaceName() const { return GetName() + "_Surface"; }
  // The snapshot surface exists: made with the windows that name an effect in the
  // interface file, or when an effect set at run time first starts.
  bool SnapshotSurfaceMade = false;

 protected:
  // Stores the visibility without any effect handling.
  void StoreVisible(bool v) { TKavInterfaceObject::SetVisible(v); }

 private:
  void StartEffect(const std::string& effect, const std::string& path, std::int64_t tick);
  // Gives the restarted effect the path; an effect without the path function is said
  // once per effect name (per interface engine) and runs unmoved.
  void ApplyEffectPath(IKavGraphic& g, const std::string& effect, const std::string& path);
  // True when the effect has ended (or has run past the time limit).
  bool EffectFinished(const std::string& effect, std::int64_t tick);
  void DrawSnapshot();
  void DrawChildren(const TKavDrawTarget& target);
  void FocusNext(bool backwards);
  void StartDrag(int x, int y);
  void Drag(int x, int y);

  std::string openingEffectName_;
  std::string closingEffectName_;
  std::int64_t effectBegan_ = 0;
  bool effectOverdueLogged_ = false;
  int busy_ = 0;  // re-entry guard for layout and drawing
};

// A tab page: showing one hides the other pages of the same parent and group.
class TKavTabForm : public TKavForm {
  KAV_OBJECT(TKavTabForm, TKavForm)
 public:
  static void Publish(TKavPublisher<TKavTabForm>& p);
  std::int32_t TabGroup = 0;
  void SetVisible(bool v) override;
};

}  // namespace kav
