/*
 * Implements the window widget. It keeps a non-owning list of child widgets rebuilt from the
 * engine's objects, forwards keyboard, mouse and wheel input to them, and moves itself when
 * dragged by its headline rectangle. Tab order lives in TabList, indexed by each focusable child's
 * TabOrder with null gaps, and Tab or Shift+Tab cycles focus through its non-null entries. Each
 * effect direction has an armed and a running flag: SetVisible re-arms the opposite direction and
 * registers a transition with the interface engine, and EffectStep starts the effect from a
 * snapshot surface and clears both flags when it ends. One busy_ counter stops layout, drawing and
 * updates from re-entering themselves.
 */
#include "engine/ui/KavForm.h"

#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

namespace {

// Also bounds the resize in RebuildTabList, so a huge TabOrder cannot grow TabList to that size.
constexpr std::size_t kMaxTabIndex = 1024;  // larger TabOrder values append instead

// "l;t;r;b;": four integers, each followed by ";" (the last ";" may be missing).
TRect ParseRectText(const std::string& text) {
  // Example: "10;20;300;40" fills Left 10, Top 20, Right 300, Bottom 40, reading the last field up
  // to the end of the text.
  TRect r;
  // Blank text leaves the rectangle default-constructed, so clearing the property is not an error.
  if (Trim(text).empty()) return r;
  // Pointers to the four fields in order let one loop fill them all.
  int* fields[4] = {&r.Left, &r.Top, &r.Right, &r.Bottom};
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t end = text.find(';', start);
    const std::optional<std::int32_t> v =
        ParseInt(Trim(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (!v) throw TKavPropertyError("\"" + text + "\" is not a rectangle");
    *fields[k] = *v;
    // Only the fourth field may lack its ";": "1;2;3" reaches the end of the text at the third
    // field and is rejected.
    if (end == std::string::npos && k < 3) throw TKavPropertyError("\"" + text + "\" is not a rectangle");
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return r;
}

std::string RectText(const TRect& r) {
  // Writes the trailing ";" after every field, the form ParseRectText reads back, so the getters
  // and setters round-trip.
  return IntToStr(r.Left) + ";" + IntToStr(r.Top) + ";" + IntToStr(r.Right) + ";" + IntToStr(r.Bottom) + ";";
}

// Counts a nesting level for the life of the object.
class TBusy {
 public:
  // The destructor undoes the increment on every exit path, exceptions included.
  explicit TBusy(int& counter) : counter_(counter) { ++counter_; }
  ~TBusy() { --counter_; }
  // Copying is deleted so that one increment is never undone twice.
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  int& counter_;
};

}  // namespace

// HeadLine and OpaqueRect go through the text setters, so malformed text makes the setter throw
// TKavPropertyError.
void TKavForm::Publish(TKavPublisher<TKavForm>& p) {
  p.String("HeadLine", &TKavForm::GetHeadLine, &TKavForm::SetHeadLine);
  p.String("OpaqueRect", &TKavForm::GetOpaqueRect, &TKavForm::SetOpaqueRect);
  p.Boolean("UseOpaqueRect", &TKavForm::UseOpaqueRect);
  p.Boolean("ClimbOut", &TKavForm::ClimbOut);
  p.String("OpeningEffectName", &TKavForm::GetOpeningEffectName, &TKavForm::SetOpeningEffectName);
  p.String("ClosingEffectName", &TKavForm::GetClosingEffectName, &TKavForm::SetClosingEffectName);
}

std::string TKavForm::GetHeadLine() const { return RectText(HeadLine); }
void TKavForm::SetHeadLine(const std::string& text) { HeadLine = ParseRectText(text); }
std::string TKavForm::GetOpaqueRect() const { return RectText(OpaqueRect); }
void TKavForm::SetOpaqueRect(const std::string& text) { OpaqueRect = ParseRectText(text); }

// Naming an effect arms it; an empty name disarms it.
void TKavForm::SetOpeningEffectName(const std::string& v) {
  openingEffectName_ = v;
  OpeningArmed = !v.empty();
}

void TKavForm::SetClosingEffectName(const std::string& v) {
  closingEffectName_ = v;
  ClosingArmed = !v.empty();
}

// The new name is read back after the base setter runs, and the children's ParentName changes only
// when the stored name really differs.
void TKavForm::SetName(std::string_view value) {
  const std::string old = GetName();
  TKavInterfaceObject::SetName(value);
  if (GetName() == old) return;
  for (TKavInterfaceObject* child : Children) child->ParentName = GetName();
}

// A shown window cannot be closing, nor a hidden one opening: a stale running flag
// would make the window draw an effect instead of itself.
void TKavForm::SetVisible(bool v) {
  StoreVisible(v);
  TKavInterfaceEngine* engine = InterfaceEngine();
  if (v) {
    // Showing ends any closing effect and re-arms the closing effect when one is named, so the
    // next hide plays it again.
    ClosingRunning = false;
    if (!closingEffectName_.empty()) ClosingArmed = true;
    // The opening transition is registered only when it is armed and an interface engine exists.
    if (OpeningArmed && engine != nullptr) engine->RegisterTransition(this, true);
    return;
  }
  // Same as for showing, mirrored: the opening effect stops and is re-armed for the next show.
  OpeningRunning = false;
  if (!openingEffectName_.empty()) OpeningArmed = true;
  if (ClosingArmed && engine != nullptr) engine->RegisterTransition(this, false);
  ResetEffects();
}

// The base positions the window first; the children then refresh against the new absolute
// position.
void TKavForm::UpdateAbsolutePosition() {
  TKavInterfaceObject::UpdateAbsolutePosition();
  // busy_ is shared with drawing and updating, so a layout reached from inside those, or from a
  // child's Refresh, skips the children.
  if (busy_ > 0) return;
  TBusy busy(busy_);
  for (std::size_t i = 0; i < Children.size(); ++i) Children[i]->Refresh();
}

// ---- Children and tab order ----------------------------------------------------------

void TKavForm::RebuildChildren() {
  // Cleared first, so a window without an engine ends with no children.
  Children.clear();
  const TKavEngine* engine = GetEngine();
  if (engine == nullptr) return;
  for (const auto& object : engine->Objects()) {
    auto* widget = dynamic_cast<TKavInterfaceObject*>(object.get());
    if (widget != nullptr && widget != this && widget->GetParent() == this) Children.push_back(widget);
  }
}

// Example: children with TabOrder 2, 0, 2, -1 give [B, null, A, C, D]; C's place is taken and D's
// order is out of range, so both are appended in child order.
void TKavForm::RebuildTabList() {
  TabList.clear();
  for (TKavInterfaceObject* child : Children) {
    auto* focusable = dynamic_cast<TKavFocusedObject*>(child);
    if (focusable == nullptr) continue;
    const std::int32_t order = focusable->GetTabOrder();
    if (order < 0 || static_cast<std::size_t>(order) > kMaxTabIndex) {
      TabList.push_back(focusable);
      continue;
    }
    const auto at = static_cast<std::size_t>(order);
    if (at >= TabList.size()) TabList.resize(at + 1, nullptr);
    if (TabList[at] == nullptr)
      TabList[at] = focusable;
    else
      TabList.push_back(focusable);  // a taken place: kept reachable at the end
  }
}

void TKavForm::MoveInTabList(TKavFocusedObject* widget, int index) {
  // The clamp uses the size before the widget is removed; an empty list gives 0, so the widget is
  // appended.
  const int last = std::max(0, static_cast<int>(TabList.size()) - 1);
  index = std::clamp(index, 0, last);
  // Entries take their list index as TabOrder; null gaps keep their index, so TabOrder always
  // equals position.
  auto renumber = [this](std::size_t from) {
    for (std::size_t i = from; i < TabList.size(); ++i)
      if (TabList[i] != nullptr) TabList[i]->StoreTabOrder(static_cast<std::int32_t>(i));
  };
  const auto found = std::find(TabList.begin(), TabList.end(), widget);
  // Example: [A, B, C] moving A to 2: A is erased, B and C renumber to 0 and 1, and A is appended
  // as 2.
  if (found != TabList.end()) {
    // Nothing changes when both the stored TabOrder and the list position already equal index.
    if (widget->GetTabOrder() == index && found - TabList.begin() == index) return;
    const auto from = static_cast<std::size_t>(found - TabList.begin());
    TabList.erase(found);
    renumber(from);
  }
  const auto at = static_cast<std::size_t>(index);
  if (at >= TabList.size()) {
    TabList.push_back(widget);
    renumber(TabList.size() - 1);
    return;
  }
  TabList.insert(TabList.begin() + index, widget);
  renumber(at);
}

// Children are erased, but tab entries are only nulled so that the other entries keep their index
// and TabOrder.
void TKavForm::ForgetObject(const TKavObject* gone) {
  const void* address = gone;
  std::erase_if(Children, [address](const TKavInterfaceObject* c) { return static_cast<const void*>(c) == address; });
  for (TKavFocusedObject*& entry : TabList)
    if (static_cast<const void*>(entry) == address) entry = nullptr;
}

void TKavForm::FocusNext(bool backwards) {
  std::vector<TKavFocusedObject*> entries;
  // Only non-null entries take part, so gaps never receive focus.
  for (TKavFocusedObject* entry : TabList)
    if (entry != nullptr) entries.push_back(entry);
  if (entries.empty()) return;
  // With no focused entry the cycle counts from the first one: forward focuses the second entry.
  std::size_t current = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]->GetFocused()) {
      current = i;
      break;
    }
  }
  const std::size_t n = entries.size();
  // n is added before subtracting so the unsigned index cannot wrap: current 0, n 3 going
  // backwards gives 2.
  const std::size_t next = backwards ? (current + n - 1) % n : (current + 1) % n;
  entries[current]->SetFocused(false);
  entries[next]->SetFocused(true);
}

// ---- Input --------------------------------------------------------------------------

void TKavForm::KeyDown(int key, TShiftState shift) {
  // Tab is consumed here and never reaches the children.
  if (key == kKeyTab) {
    FocusNext((shift & ssShift) != 0);
    return;
  }
  for (std::size_t i = 0; i < Children.size(); ++i) {
    TKavInterfaceObject* child = Children[i];
    if (!child->GetVisible()) continue;
    const auto* focusable = dynamic_cast<const TKavFocusedObject*>(child);
    // Keys go only to visible children that are labels (by class name), focused, or nested
    // windows.
    const bool takesKeys = child->ClassName() == "TKavLabel" || (focusable != nullptr && focusable->GetFocused()) ||
                           dynamic_cast<const TKavForm*>(child) != nullptr;
    if (!takesKeys) continue;
    child->KeyDown(key, shift);
    // The first child after which KeyHandled is set stops the loop; the flag is reset for the next
    // key.
    if (KeyHandled) {
      KeyHandled = false;
      break;
    }
  }
}

void TKavForm::KeyPress(std::uint32_t character) {
  // Unlike KeyDown, KeyPress and KeyUp reach every child, visible or not.
  for (std::size_t i = 0; i < Children.size(); ++i) Children[i]->KeyPress(character);
}

void TKavForm::KeyUp(int key, TShiftState shift) {
  for (std::size_t i = 0; i < Children.size(); ++i) Children[i]->KeyUp(key, shift);
}

void TKavForm::StartDrag(int x, int y) {
  Dragging = true;
  // The mouse and window positions at the start are the base that Drag offsets from.
  DragMouseX = x, DragMouseY = y;
  DragLeft = left_, DragTop = top_;
}

void TKavForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The bounds are strict, so the headline's edge pixels do not start a drag; the children get the
  // click either way.
  if (button == TMouseButton::mbLeft && AbsLeft + HeadLine.Left < x && x < AbsLeft + HeadLine.Right &&
      AbsTop + HeadLine.Top < y && y < AbsTop + HeadLine.Bottom)
    StartDrag(x, y);
  for (std::size_t i = 0; i < Children.size(); ++i)
    if (Children[i]->GetVisible()) Children[i]->MouseDown(button, shift, x, y);
}

// The children follow the window through their relative positions, also when the
// window stops at a screen edge.
void TKavForm::Drag(int x, int y) {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  // 800×600 is used when there is no interface engine.
  const int sw = engine != nullptr ? engine->ScreenWidth : 800;
  const int sh = engine != nullptr ? engine->ScreenHeight : 600;
  int newLeft = left_, newTop = top_;
  // An aligned axis never moves, and a mouse outside the screen on that axis leaves it unchanged.
  if (hAlign_ == THAlign::haNone && x > 0 && x < sw) {
    // Example: the drag began with the mouse at 150 and Left 100; the mouse at 170 gives 100 -
    // (150 - 170) = 120.
    newLeft = DragLeft - (DragMouseX - x);
    if (!ClimbOut && newLeft < 0) newLeft = 0;
    if (!ClimbOut && newLeft + width_ >= sw) newLeft = sw - width_;
  }
  if (vAlign_ == TVAlign::vaNone && y > 0 && y < sh) {
    newTop = DragTop - (DragMouseY - y);
    if (!ClimbOut && newTop < 0) newTop = 0;
    if (!ClimbOut && newTop + height_ >= sh) newTop = sh - height_;
  }
  SetPosition(newLeft, newTop);
}

void TKavForm::MouseMove(TShiftState shift, int x, int y) {
  // While dragging with the left button held, the children get no mouse moves.
  if (Dragging && (shift & ssLeft) != 0) {
    Drag(x, y);
    return;
  }
  for (std::size_t i = 0; i < Children.size(); ++i)
    if (Children[i]->GetVisible()) Children[i]->MouseMove(shift, x, y);
}

void TKavForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Any button release ends a drag.
  Dragging = false;
  for (std::size_t i = 0; i < Children.size(); ++i)
    if (Children[i]->GetVisible()) Children[i]->MouseUp(button, shift, x, y);
}

void TKavForm::MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint) {
  for (std::size_t i = 0; i < Children.size(); ++i)
    if (Children[i]->GetVisible()) Children[i]->MouseWheel(shift, delta, mousePoint);
}

// ---- Drawing -----------------------------------------------------------------------

void TKavForm::DrawChildren(const TKavDrawTarget& target) {
  for (std::size_t i = 0; i < Children.size(); ++i) {
    TKavInterfaceObject* child = Children[i];
    // DrawsWhileInvisible lets a hidden child still draw.
    if (child->GetVisible() || child->DrawsWhileInvisible()) child->Draw(target);
  }
}

void TKavForm::DrawPlain(const TKavDrawTarget& target) {
  if (busy_ > 0) return;
  TBusy busy(busy_);
  // The window itself is drawn first, so the children appear over its picture.
  TKavInterfaceObject::Draw(target);
  DrawChildren(target);
}

void TKavForm::Draw(const TKavDrawTarget& target) {
  // While an effect runs only the effect is drawn, the opening one taking precedence; AbsLeft 100
  // with width 300 centres it at x 250.
  if (OpeningRunning || ClosingRunning) {
    if (IKavGraphic* g = Graphic())
      g->DrawEffect(OpeningRunning ? openingEffectName_ : closingEffectName_, AbsLeft + width_ / 2,
                    AbsTop + height_ / 2);
    return;
  }
  DrawPlain(target);
}

// ---- Effects and the per-frame update ---------------------------------------------------

void TKavForm::DrawSnapshot() {
  IKavGraphic* g = Graphic();
  if (g == nullptr || busy_ > 0) return;
  TBusy busy(busy_);
  const std::string surface = SnapshotSurfaceName();
  if (!picture_.empty()) g->DrawSurfaceAndAlpha(picture_, surface, PictureX, PictureY, pictureAlpha_, 0, 0);
  // The children draw into the surface with the window's absolute position passed along in the
  // target.
  DrawChildren(TKavDrawTarget{surface, AbsLeft, AbsTop});
}

void TKavForm::StartEffect(const std::string& effect, const std::string& path, std::int64_t tick) {
  // The start tick drives the time limit in EffectFinished, and each start may log one overdue
  // warning again.
  effectBegan_ = tick;
  effectOverdueLogged_ = false;
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  // The surface is made only once and only with a positive size; a failed creation leaves the flag
  // false, so a later start tries again.
  if (!SnapshotSurfaceMade && width_ > 0 && height_ > 0)
    SnapshotSurfaceMade = g->CreateSurface(SnapshotSurfaceName(), width_, height_, "", true, 0);
  DrawSnapshot();
  g->ReStartEffect(effect, static_cast<std::uint32_t>(tick));
  if (!path.empty()) ApplyEffectPath(*g, effect, path);
  // The effect's Picture resource points at the snapshot just drawn, which the effect then
  // animates.
  g->SetResourceForEffect(effect, "Picture", "%Picture;" + SnapshotSurfaceName());
}

void TKavForm::ApplyEffectPath(IKavGraphic& g, const std::string& effect, const std::string& path) {
  if (g.SetEffectPath(effect, kPathFunction, path)) return;
  TKavInterfaceEngine* engine = InterfaceEngine();
  // insert fails for a name already recorded, so each effect name is warned about once per engine;
  // without an engine every start warns.
  if (engine != nullptr && !engine->EffectsWithoutPath.insert(effect).second) return;
  LogEngine().AddWarning("TKavForm.StartEffect (" + GetName() + ", " + effect + ") - no path function " +
                         kPathFunction);
}

bool TKavForm::EffectFinished(const std::string& effect, std::int64_t tick) {
  IKavGraphic* g = Graphic();
  // A missing renderer counts as finished, so the window never stays stuck in its effect state.
  if (g == nullptr || g->UpdateEffect(effect, static_cast<std::uint32_t>(tick))) return true;
  // Example with the limit 5000: began at 1000, tick 5999 still runs, tick 6000 counts as
  // finished.
  if (tick - effectBegan_ < kEffectTimeLimit) return false;
  if (!effectOverdueLogged_)
    LogEngine().AddWarning("TKavForm.EffectStep (" + GetName() + ", " + effect + ") - Effect did not finish in time!");
  effectOverdueLogged_ = true;
  return true;
}

void TKavForm::EffectStep(std::int64_t tick) {
  const bool shown = visible_;
  // The references pick the flags of the direction matching the current visibility.
  bool& armed = shown ? OpeningArmed : ClosingArmed;
  bool& running = shown ? OpeningRunning : ClosingRunning;
  const std::string effect = shown ? openingEffectName_ : closingEffectName_;
  if (armed && !running) {
    StartEffect(effect, shown ? OpeningEffectPath : ClosingEffectPath, tick);
    running = true;
  }
  // An effect started in this call is already checked for its end in the same step.
  if (!running || !EffectFinished(effect, tick)) return;
  armed = running = false;
  if (TKavInterfaceEngine* engine = InterfaceEngine()) engine->ClearTransition(this);
}

void TKavForm::UpdateChildren(std::int64_t tick) {
  if (busy_ > 0) return;
  TBusy busy(busy_);
  // 0 means unset, so only the first update records the tick.
  if (EffectStartTick == 0) EffectStartTick = tick;
  // Every child finishes one stage before any child starts the next.
  for (int stage = 0; stage < kUpdateStageCount; ++stage)
    for (std::size_t i = 0; i < Children.size(); ++i)
      Children[i]->Advance(static_cast<TKavUpdateStage>(stage), tick);
  for (std::size_t i = 0; i < Children.size(); ++i) {
    auto* page = dynamic_cast<TKavForm*>(Children[i]);
    // Visible nested windows then update their own children under their own busy_ counter.
    if (page != nullptr && page->GetVisible()) page->UpdateChildren(tick);
  }
}

void TKavForm::ResetEffects() {
  // Only the children are reset; the window's own effect flags are untouched.
  for (std::size_t i = 0; i < Children.size(); ++i) Children[i]->ResetEffects();
}

// ---- TKavTabForm --------------------------------------------------------------------

void TKavTabForm::Publish(TKavPublisher<TKavTabForm>& p) { p.Integer("TabGroup", &TKavTabForm::TabGroup); }

void TKavTabForm::SetVisible(bool v) {
  // Hiding takes the full window path, effects included.
  if (!v) {
    TKavForm::SetVisible(false);
    return;
  }
  if (TKavForm* parent = ParentForm()) {
    for (TKavInterfaceObject* sibling : parent->Children) {
      // Siblings match by the exact class name, which makes the static_cast below valid for them.
      if (sibling == this || sibling->ClassName() != "TKavTabForm") continue;
      auto* page = static_cast<TKavTabForm*>(sibling);
      if (page->TabGroup == TabGroup) page->StoreVisible(false);
    }
  }
  // Showing a page stores the visibility directly, with no opening effect for it or closing
  // effects for the pages it hides.
  StoreVisible(true);
}

}  // namespace kav
