/*
 * Base behaviour of every widget: its properties are published by name so that loaded text reaches
 * the setters, and it keeps the geometry. Position is relative (left_, top_) and aligned inside
 * the parent widget or the screen; the absolute position comes from the parent's absolute
 * position, and BoundsRect and the picture offset are derived from these. Most setters call
 * Invalidate before changing anything, then Align, UpdateAbsolutePosition and
 * UpdatePicturePosition in that order, since each step uses the one before. The renderer, fonts
 * and sound are reached through the owning engine, and any of them may be null. TKavFocusedObject
 * adds focus and tab order, shared with the parent form's TabList.
 */
#include "engine/ui/KavInterfaceObject.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/KavStrings.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

namespace {

// Null for a parent that is not a widget, so parent-relative code then treats the widget as
// top-level.
TKavInterfaceObject* AsWidget(TKavObject* object) { return dynamic_cast<TKavInterfaceObject*>(object); }

constexpr std::int32_t kMax = TKavInterfaceObject::MaxCoordinate;

// Positions are summed as long long before clamping to ±MaxCoordinate; sizes clamp to
// 0..MaxCoordinate, so a negative width becomes 0.
std::int32_t ClampPosition(long long v) { return static_cast<std::int32_t>(std::clamp<long long>(v, -kMax, kMax)); }
std::int32_t ClampSize(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, kMax); }

}  // namespace

TKavInterfaceObject::~TKavInterfaceObject() {
  // The engine drops every pointer it holds to this widget before the widget goes away.
  if (TKavInterfaceEngine* engine = InterfaceEngine()) engine->ForgetWidget(this);
}

// Each name maps to a getter and setter (or straight to a field), so a value set from text goes
// through the same clamping and realigning as a call from code; fields bound directly, such as
// scripts and sounds, are set with no side effect.
void TKavInterfaceObject::Publish(TKavPublisher<TKavInterfaceObject>& p) {
  using T = TKavInterfaceObject;
  p.String("Style", &T::Style);
  p.Integer("Left", &T::GetLeft, &T::SetLeft);
  p.Integer("Top", &T::GetTop, &T::SetTop);
  p.Enumeration("AutoSize", {"asNone", "asPicture", "asCaption"}, &T::GetAutoSize, &T::SetAutoSize);
  p.String("Picture", &T::GetPicture, &T::SetPicture);
  p.Enumeration("PictureHAlign", {"phaLeft", "phaCenter", "phaRight"}, &T::GetPictureHAlign, &T::SetPictureHAlign);
  p.Enumeration("PictureVAlign", {"pvaTop", "pvaCenter", "pvaBottom"}, &T::GetPictureVAlign, &T::SetPictureVAlign);
  p.Integer("PictureShiftLeft", &T::GetPictureShiftLeft, &T::SetPictureShiftLeft);
  p.Integer("PictureShiftTop", &T::GetPictureShiftTop, &T::SetPictureShiftTop);
  p.Byte("PictureAlpha", &T::GetPictureAlpha, &T::SetPictureAlpha);
  p.Integer("Width", &T::GetWidth, &T::SetWidth);
  p.Integer("Height", &T::GetHeight, &T::SetHeight);
  p.Enumeration("HAlign", {"haNone", "haLeft", "haCenter", "haRight", "haJustify"}, &T::GetHAlign, &T::SetHAlign);
  p.Enumeration("VAlign", {"vaNone", "vaTop", "vaCenter", "vaBottom", "vaJustify"}, &T::GetVAlign, &T::SetVAlign);
  p.Integer("ShiftLeft", &T::GetShiftLeft, &T::SetShiftLeft);
  p.Integer("ShiftTop", &T::GetShiftTop, &T::SetShiftTop);
  p.Boolean("Visible", &T::GetVisible, &T::SetVisible);
  p.String("OnDblClick", &T::OnDblClick);
  p.String("OnKeyDown", &T::OnKeyDown);
  p.String("OnKeyPress", &T::OnKeyPress);
  p.String("OnKeyUp", &T::OnKeyUp);
  p.String("OnMouseDown", &T::OnMouseDown);
  p.String("OnMouseMove", &T::OnMouseMove);
  p.String("OnMouseGetOut", &T::OnMouseGetOut);
  p.String("OnMouseUp", &T::OnMouseUp);
  p.String("OnMouseWheel", &T::OnMouseWheel);
  p.String("OnMouseUpHotKey", &T::GetMouseUpHotKey, &T::SetMouseUpHotKey);
  p.String("SoundKeyDown", &T::SoundKeyDown);
  p.String("SoundKeyPress", &T::SoundKeyPress);
  p.String("SoundKeyUp", &T::SoundKeyUp);
  p.String("SoundMouseDown", &T::SoundMouseDown);
  p.String("SoundMouseMove", &T::SoundMouseMove);
  p.String("SoundMouseUp", &T::SoundMouseUp);
  p.String("SoundMouseWheel", &T::SoundMouseWheel);
}

// Fields are copied straight, bypassing the setters, so nothing is clamped, invalidated or
// realigned; only BoundsRect is recomputed from the copied values. Assigning to itself changes
// nothing beyond the base class.
void TKavInterfaceObject::Assign(const TKavObject& source) {
  TKavObject::Assign(source);
  const auto* s = dynamic_cast<const TKavInterfaceObject*>(&source);
  if (s == nullptr || s == this) return;
  left_ = s->left_, top_ = s->top_, AbsLeft = s->AbsLeft, AbsTop = s->AbsTop;
  autoSize_ = s->autoSize_, picture_ = s->picture_;
  pictureHAlign_ = s->pictureHAlign_, pictureVAlign_ = s->pictureVAlign_;
  PictureX = s->PictureX, PictureY = s->PictureY, pictureAlpha_ = s->pictureAlpha_;
  width_ = s->width_, height_ = s->height_, hAlign_ = s->hAlign_, vAlign_ = s->vAlign_;
  shiftLeft_ = s->shiftLeft_, shiftTop_ = s->shiftTop_, visible_ = s->visible_;
  OnKeyDown = s->OnKeyDown, OnKeyPress = s->OnKeyPress, OnKeyUp = s->OnKeyUp;
  OnMouseDown = s->OnMouseDown, OnMouseMove = s->OnMouseMove, OnMouseUp = s->OnMouseUp;
  OnMouseWheel = s->OnMouseWheel;
  SoundKeyDown = s->SoundKeyDown, SoundKeyPress = s->SoundKeyPress, SoundKeyUp = s->SoundKeyUp;
  SoundMouseDown = s->SoundMouseDown, SoundMouseMove = s->SoundMouseMove, SoundMouseUp = s->SoundMouseUp;
  SoundMouseWheel = s->SoundMouseWheel;
  UpdateBoundsRect();
}

// ---- Partners ------------------------------------------------------------------------

TKavInterfaceEngine* TKavInterfaceObject::InterfaceEngine() const {
  // Null when the object has no engine or its engine is of another kind; every partner lookup
  // below then yields null.
  return dynamic_cast<TKavInterfaceEngine*>(GetEngine());
}

TKavForm* TKavInterfaceObject::ParentForm() const { return dynamic_cast<TKavForm*>(GetParent()); }

IKavGraphic* TKavInterfaceObject::Graphic() const {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  return engine != nullptr ? engine->Renderer.get() : nullptr;
}

TKavFontEngine* TKavInterfaceObject::Fonts() const {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  return engine != nullptr ? engine->FontEngine : nullptr;
}

void TKavInterfaceObject::MeasurePicture(const std::string& name, int& width, int& height) const {
  // The sizes are zeroed first, so a missing renderer or an empty name gives 0 × 0.
  width = height = 0;
  IKavGraphic* g = Graphic();
  if (g != nullptr && !name.empty()) g->GetSurfaceSize(name, width, height);
}

void TKavInterfaceObject::QueueEvent(const std::string& script, const std::string& sound) {
  TKavInterfaceEngine* engine = InterfaceEngine();
  if (engine == nullptr) return;
  if (sound.empty()) {
    engine->AddScript(GetName(), script);
    return;
  }
  // For example, sound "click" with script "X;" queues "PlaySound Sound=\"click\";X;"; splitting
  // at ";" makes the sound its own command, run before the script.
  engine->AddScript(GetName(), "PlaySound Sound=\"" + sound + "\";" + script);
}

void TKavInterfaceObject::PlaySound(const std::string& name) const {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  if (engine != nullptr && engine->SoundInterface != nullptr && !name.empty())
    engine->SoundInterface->PlayMusic(name);
}

// ---- Geometry -----------------------------------------------------------------------

void TKavInterfaceObject::Invalidate() {
  // Once flagged, later calls return early, so RedrawArea keeps the area from the first call;
  // setters call this before changing, so that is the area before the pending changes. Flags
  // spread up the parent chain, and stop at a parent that is already flagged.
  if (NeedsRedraw) return;
  RedrawArea = TRect{AbsLeft, AbsTop, AbsLeft + width_, AbsTop + height_};
  NeedsRedraw = true;
  if (TKavInterfaceObject* parent = AsWidget(GetParent())) parent->Invalidate();
}

void TKavInterfaceObject::Align() {
  // 800 × 600 is used only when there is neither a widget parent nor an engine.
  int w = 800, h = 600;
  if (const TKavInterfaceObject* parent = AsWidget(GetParent())) {
    w = parent->width_, h = parent->height_;
  } else if (const TKavInterfaceEngine* engine = InterfaceEngine()) {
    w = engine->ScreenWidth, h = engine->ScreenHeight;
  }
  // Align sets only left_ and top_ (and the size when justified); callers must run
  // UpdateAbsolutePosition afterwards. With haNone, left_ stays as set.
  switch (hAlign_) {
    case THAlign::haLeft: left_ = shiftLeft_; break;
    // For example, w = 800, width 200, shift 10 gives left = 400 + 10 − 100 = 310.
    case THAlign::haCenter: left_ = w / 2 + shiftLeft_ - width_ / 2; break;
    // For example, w = 800, width 200, shift −10 gives left = 590.
    case THAlign::haRight: left_ = w + shiftLeft_ - width_; break;
    case THAlign::haJustify:
      // Stretching happens only without auto-size, and then the shift is ignored; with auto-size
      // on, justify leaves both position and size unchanged.
      if (autoSize_ == TAutoSize::asNone) left_ = 0, width_ = w;
      break;
    case THAlign::haNone: break;
  }
  switch (vAlign_) {
    case TVAlign::vaTop: top_ = shiftTop_; break;
    case TVAlign::vaCenter: top_ = h / 2 - height_ / 2 + shiftTop_; break;
    case TVAlign::vaBottom: top_ = h - height_ + shiftTop_; break;
    case TVAlign::vaJustify:
      if (autoSize_ == TAutoSize::asNone) top_ = 0, height_ = h;
      break;
    case TVAlign::vaNone: break;
  }
}

void TKavInterfaceObject::UpdateBoundsRect() {
  // Computed wide: a widget assigned or aligned from unclamped numbers still gets a
  // rectangle held inside the int range instead of an overflow.
  const auto edge = [](std::int32_t start, std::int32_t size) {
    return static_cast<std::int32_t>(std::clamp<long long>(static_cast<long long>(start) + size - 1, INT32_MIN, INT32_MAX));
  };
  // The right and bottom edges are inclusive (start + size − 1), so a width of 0 gives right =
  // left − 1.
  BoundsRect = TRect{AbsLeft, AbsTop, edge(AbsLeft, width_), edge(AbsTop, height_)};
}

void TKavInterfaceObject::UpdateAbsolutePosition() {
  const TKavInterfaceObject* parent = AsWidget(GetParent());
  // Deep nesting of far-placed windows could still add past an int: held at the limit.
  AbsLeft = ClampPosition((parent != nullptr ? static_cast<long long>(parent->AbsLeft) : 0) + left_);
  AbsTop = ClampPosition((parent != nullptr ? static_cast<long long>(parent->AbsTop) : 0) + top_);
  UpdateBoundsRect();
}

void TKavInterfaceObject::PicturePlacement(int pictureWidth, int pictureHeight, int& x, int& y) const {
  switch (pictureHAlign_) {
    case TPictureHAlign::phaLeft: x = pictureShiftLeft_; break;
    // For example, width 100, picture 40, shift 0 gives x = 30, the picture's offset from the
    // widget's top-left corner.
    case TPictureHAlign::phaCenter: x = width_ / 2 + pictureShiftLeft_ - pictureWidth / 2; break;
    case TPictureHAlign::phaRight: x = width_ + pictureShiftLeft_ - pictureWidth; break;
  }
  switch (pictureVAlign_) {
    case TPictureVAlign::pvaTop: y = pictureShiftTop_; break;
    case TPictureVAlign::pvaCenter: y = height_ / 2 + pictureShiftTop_ - pictureHeight / 2; break;
    case TPictureVAlign::pvaBottom: y = height_ + pictureShiftTop_ - pictureHeight; break;
  }
}

void TKavInterfaceObject::UpdatePicturePosition() {
  if (picture_.empty()) return;
  int w = 0, h = 0;
  MeasurePicture(picture_, w, h);
  // A picture of unknown size keeps the previous offset.
  if (w < 1 || h < 1) return;
  PicturePlacement(w, h, PictureX, PictureY);
}

void TKavInterfaceObject::AutoSizeByPicture() {
  if (autoSize_ != TAutoSize::asPicture || picture_.empty()) return;
  int w = 0, h = 0;
  MeasurePicture(picture_, w, h);
  // Only a positive measurement replaces the size; a picture that cannot be measured leaves width_
  // and height_ as they were.
  if (w > 0 && h > 0) width_ = w, height_ = h;
}

// Order: the auto-size sets the size, Align uses the size, the absolute position uses the aligned
// left and top, and the picture offset uses the final size.
void TKavInterfaceObject::Refresh() {
  AutoSizeByPicture();
  Align();
  UpdateAbsolutePosition();
  UpdatePicturePosition();
  MeasurePicture(picture_, PictureWidth, PictureHeight);
}

bool TKavInterfaceObject::InRect(int x, int y) const {
  // Half-open, so a widget of width or height 0 is never hit.
  return x >= AbsLeft && x < AbsLeft + width_ && y >= AbsTop && y < AbsTop + height_;
}

// ---- Setters --------------------------------------------------------------------------

void TKavInterfaceObject::SetLeft(std::int32_t v) {
  // On an aligned axis, Left is dropped because Align decides the position; whether a Left from
  // the file is kept depends on whether HAlign is still haNone when it is set.
  if (hAlign_ != THAlign::haNone) return;
  Invalidate();
  left_ = ClampPosition(v);
  UpdateAbsolutePosition();
}

void TKavInterfaceObject::SetTop(std::int32_t v) {
  if (vAlign_ != TVAlign::vaNone) return;
  Invalidate();
  top_ = ClampPosition(v);
  UpdateAbsolutePosition();
}

void TKavInterfaceObject::SetWidth(std::int32_t v) {
  // With asPicture, the size comes from the picture, and Width and Height are ignored.
  if (autoSize_ == TAutoSize::asPicture) return;
  Invalidate();
  width_ = ClampSize(v);
  // Realigned after the size change, because centre and right or bottom placement depend on the
  // size.
  Align();
  UpdateAbsolutePosition();
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetHeight(std::int32_t v) {
  if (autoSize_ == TAutoSize::asPicture) return;
  Invalidate();
  height_ = ClampSize(v);
  Align();
  UpdateAbsolutePosition();
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetAutoSize(TAutoSize v) {
  autoSize_ = v;
  AutoSizeByPicture();
  Invalidate();
  // asCaption stops after Invalidate, without realigning here.
  if (v == TAutoSize::asCaption) return;
  Align();
  UpdateAbsolutePosition();
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetPicture(const std::string& v) {
  picture_ = v;
  // With asCaption, only the name is stored: no Invalidate, no placement, and PictureWidth and
  // PictureHeight keep their old values until Refresh.
  if (autoSize_ == TAutoSize::asCaption) return;
  Invalidate();
  AutoSizeByPicture();
  Align();
  UpdateAbsolutePosition();
  UpdatePicturePosition();
  MeasurePicture(picture_, PictureWidth, PictureHeight);
}

void TKavInterfaceObject::SetPictureAlpha(std::uint8_t v) {
  pictureAlpha_ = v;
  Invalidate();
}

// The picture alignment and shift setters move the picture without calling Invalidate.
void TKavInterfaceObject::SetPictureHAlign(TPictureHAlign v) {
  pictureHAlign_ = v;
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetPictureVAlign(TPictureVAlign v) {
  pictureVAlign_ = v;
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetPictureShiftLeft(std::int32_t v) {
  pictureShiftLeft_ = ClampPosition(v);
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetPictureShiftTop(std::int32_t v) {
  pictureShiftTop_ = ClampPosition(v);
  UpdatePicturePosition();
}

void TKavInterfaceObject::SetHAlign(THAlign v) {
  hAlign_ = v;
  Invalidate();
  Align();
  UpdateAbsolutePosition();
}

void TKavInterfaceObject::SetVAlign(TVAlign v) {
  vAlign_ = v;
  Invalidate();
  Align();
  UpdateAbsolutePosition();
}

void TKavInterfaceObject::SetShiftLeft(std::int32_t v) {
  shiftLeft_ = ClampPosition(v);
  Invalidate();
  Align();
  UpdateAbsolutePosition();
}

void TKavInterfaceObject::SetShiftTop(std::int32_t v) {
  shiftTop_ = ClampPosition(v);
  Invalidate();
  Align();
  UpdateAbsolutePosition();
}

void TKavInterfaceObject::SetVisible(bool v) {
  visible_ = v;
  Invalidate();
}

// Unlike SetLeft and SetTop, the coordinates are not clamped; only unaligned axes move, and when
// both axes are aligned, nothing happens, not even Invalidate.
void TKavInterfaceObject::SetPosition(int x, int y) {
  const bool moveX = hAlign_ == THAlign::haNone, moveY = vAlign_ == TVAlign::vaNone;
  if (!moveX && !moveY) return;
  Invalidate();
  if (moveX) left_ = x;
  if (moveY) top_ = y;
  UpdateAbsolutePosition();
}

// ---- Hot keys -------------------------------------------------------------------------

std::string TKavInterfaceObject::GetMouseUpHotKey() const {
  std::string text;
  // Each code is followed by ";" when Stop is set and "," otherwise: {13 stop, 27} gives "13;27,",
  // which SetMouseUpHotKey reads back the same way.
  for (const THotKey& k : HotKeys) text.append(IntToStr(k.Key)).push_back(k.Stop ? ';' : ',');
  return text;
}

// Digits are gathered and parsed at each ";" or ","; every other character is ignored, so
// "13;2x7," gives 13 (stop) and 27. Digits after the last separator are dropped, and a group for
// which ParseInt gives no value adds no key.
void TKavInterfaceObject::SetMouseUpHotKey(const std::string& text) {
  std::vector<THotKey> keys;
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == ';' || c == ',') {
      const std::optional<std::int32_t> code = ParseInt(digits);
      if (code) keys.push_back(THotKey{*code, c == ';'});
      digits.clear();
    }
  }
  HotKeys = std::move(keys);
}

// ---- Names for the preloading lists ------------------------------------------------------

void TKavInterfaceObject::GetPictureNames(std::vector<std::string>& names) const {
  // Only the widget's own picture is listed here.
  if (!picture_.empty()) names.push_back(picture_);
}

void TKavInterfaceObject::GetFontNames(std::vector<std::string>&) const {}

// ---- Input and drawing ------------------------------------------------------------------

void TKavInterfaceObject::KeyDown(int, TShiftState) {}
void TKavInterfaceObject::KeyPress(std::uint32_t) {}
void TKavInterfaceObject::KeyUp(int, TShiftState) {}
void TKavInterfaceObject::MouseDown(TMouseButton, TShiftState, int, int) {}
// Only MouseMove does work in the base class, by hit-testing for MouseOver; the other handlers are
// empty hooks.
void TKavInterfaceObject::MouseMove(TShiftState, int x, int y) { MouseOver = InRect(x, y); }
void TKavInterfaceObject::MouseUp(TMouseButton, TShiftState, int, int) {}
void TKavInterfaceObject::MouseWheel(TShiftState, int, TKavPoint) {}
void TKavInterfaceObject::Advance(TKavUpdateStage, std::int64_t) {}
void TKavInterfaceObject::ResetEffects() {}
void TKavInterfaceObject::ForgetObject(const TKavObject*) {}
void TKavInterfaceObject::ObjectForgotten() {}

void TKavInterfaceObject::DrawPicture(const std::string& name, int x, int y, std::uint8_t alpha,
                                      const TKavDrawTarget& t) const {
  IKavGraphic* g = Graphic();
  if (g == nullptr || name.empty()) return;
  g->DrawSurface(name, x, y, t.Surface, alpha, nullptr, 0, 0);
}

void TKavInterfaceObject::Draw(const TKavDrawTarget& target) {
  // Drawn at the target origin for this widget plus the picture offset, with the widget's alpha.
  DrawPicture(picture_, DrawX(target) + PictureX, DrawY(target) + PictureY, pictureAlpha_, target);
}

// ---- TKavFocusedObject ------------------------------------------------------------------

void TKavFocusedObject::Publish(TKavPublisher<TKavFocusedObject>& p) {
  p.Boolean("Focused", &TKavFocusedObject::GetFocused, &TKavFocusedObject::SetFocused);
  p.Integer("TabOrder", &TKavFocusedObject::GetTabOrder, &TKavFocusedObject::SetTabOrder);
}

void TKavFocusedObject::SetFocused(bool v) {
  focused_ = v;
  Invalidate();
}

void TKavFocusedObject::SetTabOrder(std::int32_t v) {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  TKavForm* form = ParentForm();
  // While reading, or without a parent form, the number is just stored; Build orders the tab lists
  // afterwards. Otherwise the form moves the widget within its TabList instead.
  if ((engine != nullptr && engine->ReadingState == kReadingState) || form == nullptr) {
    tabOrder_ = v;
    return;
  }
  form->MoveInTabList(this, v);
}

void TKavFocusedObject::MouseDown(TMouseButton, TShiftState, int x, int y) {
  // MouseDownInside is recorded even when the press is outside.
  MouseDownInside = InRect(x, y);
  if (!MouseDownInside) return;
  TKavForm* form = ParentForm();
  if (form == nullptr || form->TabList.size() == 1) {
    SetFocused(true);
    return;
  }
  // Only the first focused entry found is unfocused. When that entry is this widget, it is
  // unfocused and then focused again, each step invalidating it.
  for (TKavFocusedObject* entry : form->TabList) {
    if (entry != nullptr && entry->GetFocused()) {
      entry->SetFocused(false);
      break;
    }
  }
  SetFocused(true);
}

}  // namespace kav
