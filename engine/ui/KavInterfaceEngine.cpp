// The interface engine: modal list, input routing, the per-frame update, drawing,
// layout, the preloading lists and deletion. Loading is in KavInterfaceLoader.cpp,
// the scripts in KavInterfaceScripts.cpp.
#include "engine/ui/KavInterfaceEngine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavForm.h"

namespace kav {

namespace {

// Appends the names not seen before, in order.
void AddUnique(const std::vector<std::string>& names, std::unordered_set<std::string>& seen, std::string& out) {
  // Empty names are skipped, and seen is shared across calls, so a name already listed for another
  // form is left out. Names are joined by CRLF: ["a","b"] then ["b","","c"] give "a\r\nb\r\nc".
  for (const std::string& name : names) {
    if (name.empty() || !seen.insert(name).second) continue;
    if (!out.empty()) out += "\r\n";
    out += name;
  }
}

bool InTree(const std::vector<std::unique_ptr<TListForm>>& nodes, const void* widget) {
  for (const auto& node : nodes)
    if (static_cast<const void*>(node->Form) == widget || InTree(node->Children, widget)) return true;
  return false;
}

}  // namespace

// ---- Forms tree -------------------------------------------------------------------------

TListForm* TListForm::Find(const TKavForm* form) {
  // Depth first, checking the node itself before its children.
  if (Form == form) return this;
  for (const auto& child : Children)
    if (TListForm* found = child->Find(form)) return found;
  return nullptr;
}

// Adds a top-level node; nodes are held by unique_ptr, so the returned pointer survives later
// growth of Items.
TListForm* TFormsList::Add(TKavForm* form) {
  Items.push_back(std::make_unique<TListForm>());
  Items.back()->Form = form;
  return Items.back().get();
}

TListForm* TFormsList::Find(const TKavForm* form) const {
  for (const auto& item : Items)
    if (TListForm* found = item->Find(form)) return found;
  return nullptr;
}

// ---- Life --------------------------------------------------------------------------------

TKavInterfaceEngine::TKavInterfaceEngine() {
  // The registration body runs only once per process (a static local), so later engines do not
  // register the classes again.
  RegisterInterfaceClasses();
  ResetDocument();
}

// Frees the widgets while this engine is whole: their destructors report to it.
TKavInterfaceEngine::~TKavInterfaceEngine() { TKavInterfaceEngine::Clear(); }

void TKavInterfaceEngine::Clear() {
  // While clearing_ is set, ForgetWidget returns at once; otherwise each widget freed by
  // TKavEngine::Clear would scan the object list while it is being emptied. The engine's own lists
  // are emptied before the objects go.
  clearing_ = true;
  ModalList.clear();
  TransitionForm = nullptr;
  ScriptSender = nullptr;
  FormsTree.Clear();
  ScriptQueue.ClearTags();
  Modifications.ClearTags();
  TKavEngine::Clear();
  clearing_ = false;
}

std::vector<TKavForm*> TKavInterfaceEngine::Forms() const {
  std::vector<TKavForm*> forms;
  for (const auto& object : Objects())
    if (auto* form = dynamic_cast<TKavForm*>(object.get())) forms.push_back(form);
  return forms;
}

// The widget is being destroyed: pointers are compared as addresses only.
void TKavInterfaceEngine::ForgetWidget(const TKavInterfaceObject* widget) {
  // Drops every occurrence from ModalList and clears the transition and script sender. Every
  // widget is then told in a first pass (ForgetObject), and only after all have been told is each
  // told again (ObjectForgotten). The forms tree is rebuilt only when the widget is in it.
  if (clearing_) return;
  const void* gone = widget;
  std::erase_if(ModalList, [gone](const TKavForm* f) { return static_cast<const void*>(f) == gone; });
  if (static_cast<const void*>(TransitionForm) == gone) TransitionForm = nullptr;
  if (static_cast<const void*>(ScriptSender) == gone) ScriptSender = nullptr;
  for (const auto& object : Objects())
    if (auto* other = dynamic_cast<TKavInterfaceObject*>(object.get())) other->ForgetObject(widget);
  for (const auto& object : Objects())
    if (auto* other = dynamic_cast<TKavInterfaceObject*>(object.get())) other->ObjectForgotten();
  if (InTree(FormsTree.Items, gone)) RebuildFormsTree();
}

void TKavInterfaceEngine::RegisterTransition(TKavForm* form, bool showing) {
  // Ignored while ReadingState is kReadingState. Only one transition is tracked: a new one
  // replaces the previous, and its Done and DrawnOut flags start false so that it is stepped and
  // drawn.
  if (ReadingState == kReadingState) return;
  TransitionForm = form;
  TransitionShowing = showing;
  TransitionDone = false;
  TransitionDrawnOut = false;
}

void TKavInterfaceEngine::ClearTransition(const TKavForm* form) {
  if (TransitionForm == form) TransitionForm = nullptr;
}

// ---- Deleting ----------------------------------------------------------------------------

void TKavInterfaceEngine::DeleteByPointer(const TKavObject* object) {
  // Finds by identity; a pointer the engine does not hold deletes nothing.
  for (int i = 0; i < Count(); ++i) {
    if (GetObject(i) == object) {
      TKavEngine::DeleteObject(i);
      return;
    }
  }
}

void TKavInterfaceEngine::DeleteDescendants(const TKavForm* form) {
  // Collected first and deleted afterwards, because deleting changes Objects while it is being
  // walked. The parent walk reaches grandchildren too and stops after 256 steps, so a cycle of
  // parents ends.
  std::vector<const TKavObject*> doomed;
  for (const auto& object : Objects()) {
    const TKavObject* parent = object->GetParent();
    for (int depth = 0; parent != nullptr && depth < 256; ++depth, parent = parent->GetParent()) {
      if (parent == form) {
        doomed.push_back(object.get());
        break;
      }
    }
  }
  for (const TKavObject* object : doomed) DeleteByPointer(object);
}

// A name that is no widget is deleted directly. A top-level widget that is the top window is
// hidden first, and a form takes its descendants with it. After a non-form child is deleted, its
// parent form rebuilds its children; parent was read beforehand and is not itself deleted.
void TKavInterfaceEngine::DeleteObject(std::string_view name) {
  TKavObject* object = GetObjectByName(name);
  auto* widget = dynamic_cast<TKavInterfaceObject*>(object);
  if (widget == nullptr) {
    DeleteByPointer(object);
    return;
  }
  auto* form = dynamic_cast<TKavForm*>(widget);
  TKavForm* parent = widget->ParentForm();
  if (parent == nullptr && TopModal() == widget) HideModal(std::string(name));
  if (form != nullptr) DeleteDescendants(form);
  DeleteByPointer(widget);
  if (parent != nullptr && form == nullptr) parent->RebuildChildren();
}

// ---- Modal list --------------------------------------------------------------------------

TKavForm* TKavInterfaceEngine::TopModal() const { return ModalList.empty() ? nullptr : ModalList.back(); }

bool TKavInterfaceEngine::IsModal(std::string_view name) const {
  return std::any_of(ModalList.begin(), ModalList.end(), [name](const TKavForm* f) { return f->GetName() == name; });
}

// A name not in the list is also logged as an error.
bool TKavInterfaceEngine::IsInModalList(const std::string& name) {
  if (IsModal(name)) return true;
  LogEngine().AddError("Exception error in [TKavInterfaceEngine.HideModal] [Name:" + name + "] " +
                       "not present in ModalList!");
  return false;
}

// A window already in the list stays where it is, even below others. A missing name, or one that
// is no form, only logs a warning. Exceptions are logged, not passed on.
void TKavInterfaceEngine::ShowModal(const std::string& name) {
  try {
    if (IsModal(name)) return;
    auto* form = GetObjectAs<TKavForm>(name);
    if (form == nullptr) {
      LogEngine().AddWarning("TKavInterfaceEngine.ShowModal(" + name + ") - Window not found!");
      return;
    }
    ModalList.push_back(form);
    form->Invalidate();
    form->SetVisible(true);
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.ShowModal] [Name:" + name + "]");
  }
}

void TKavInterfaceEngine::HideTop() {
  // Callers make sure the list is not empty. The pop checks the top again in case
  // SetVisible(false) has already removed the window.
  TKavForm* top = ModalList.back();
  top->SetVisible(false);
  if (!ModalList.empty() && ModalList.back() == top) ModalList.pop_back();
}

// Hides every window above the named one, then the named one; the window left on top repaints the
// area the named one covered. Example: with [A,B,C], HideModal("B") hides C, then B, and A gets
// B's rectangle (read before hiding) as its RedrawArea.
void TKavInterfaceEngine::HideModal(const std::string& name) {
  try {
    if (ModalList.empty() || !IsInModalList(name)) return;
    while (!ModalList.empty() && ModalList.back()->GetName() != name) HideTop();
    if (ModalList.empty()) return;
    const TKavForm* gone = ModalList.back();
    const TRect area{gone->AbsLeft, gone->AbsTop, gone->AbsLeft + gone->GetWidth(), gone->AbsTop + gone->GetHeight()};
    HideTop();
    if (ModalList.empty()) return;
    ModalList.back()->RedrawArea = area;
    ModalList.back()->NeedsRedraw = true;
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.HideModal]");
  }
}

void TKavInterfaceEngine::HideTopModal() {
  if (!ModalList.empty()) HideModal(ModalList.back()->GetName());
}

void TKavInterfaceEngine::HideModalList() {
  // Naming the bottom window hides the whole list.
  if (!ModalList.empty()) HideModal(ModalList.front()->GetName());
}

void TKavInterfaceEngine::ChangeModal(const std::string& hideName, const std::string& showName) {
  // Hides from the top down to and including hideName, and shows showName only if something was
  // hidden: [A,B,C] with ChangeModal("B","D") leaves [A,D]. The whole screen is then marked for
  // redrawing.
  try {
    if (!IsInModalList(hideName)) return;
    const std::size_t before = ModalList.size();
    while (!ModalList.empty()) {
      const bool last = ModalList.back()->GetName() == hideName;
      HideTop();
      if (last) break;
    }
    if (ModalList.size() < before) ShowModal(showName);
    RedrawArea = TRect{0, 0, ScreenWidth, ScreenHeight};
    if (!ModalList.empty()) ModalList.back()->NeedsRedraw = true;
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.ChangeModal]");
  }
}

// With no window open there is nothing to replace: the window is simply shown.
void TKavInterfaceEngine::ChangeTopModal(const std::string& showName) {
  if (ModalList.empty()) {
    ShowModal(showName);
    return;
  }
  ChangeModal(ModalList.back()->GetName(), showName);
}

// ---- Input -------------------------------------------------------------------------------

void TKavInterfaceEngine::KeyDown(int key, TShiftState shift) {
  try {
    // Keys go to the top window only, and RunScripts follows each delivered event; with no window
    // open, nothing happens at all.
    if (ModalList.empty()) return;
    ModalList.back()->KeyDown(key, shift);
    RunScripts();
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.KeyDown]");
  }
}

void TKavInterfaceEngine::KeyPress(std::uint32_t character) {
  try {
    if (ModalList.empty()) return;
    ModalList.back()->KeyPress(character);
    RunScripts();
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.KeyPress]");
  }
}

void TKavInterfaceEngine::KeyUp(int key, TShiftState shift) {
  try {
    if (ModalList.empty()) return;
    ModalList.back()->KeyUp(key, shift);
    RunScripts();
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.KeyUp]");
  }
}

void TKavInterfaceEngine::MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint) {
  try {
    // Unlike the buttons, the wheel reaches the top window even while it is hidden or opening.
    if (ModalList.empty()) return;
    ModalList.back()->MouseWheel(shift, delta, mousePoint);
    RunScripts();
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.MouseWheel]");
  }
}

// kind: 0 press, 1 move, 2 release. Mouse input reaches the top window only while it
// is visible and not opening. A press or release also waits while the opening is armed
// but has not played its first frame: the click that opened the window (a press that
// opens it, then its release) would otherwise land on the widgets under the mouse.
// A move then still goes through, so that a window shown under the mouse shows its
// hover pictures once it stands.
void TKavInterfaceEngine::RouteMouse(const char* operation, int kind, TMouseButton button, TShiftState shift,
                                     int x, int y) {
  // Read before the try block so the error text can name the window.
  std::string top;
  try {
    if (ModalList.empty()) return;
    TKavForm* form = ModalList.back();
    top = form->GetName();
    // For example, with OpeningArmed set but not yet running, a move (kind 1) passes while a press
    // or release is dropped.
    const bool opening = form->OpeningRunning || (kind != 1 && form->OpeningArmed);
    if (form->GetVisible() && !opening) {
      if (kind == 0) form->MouseDown(button, shift, x, y);
      if (kind == 1) form->MouseMove(shift, x, y);
      if (kind == 2) form->MouseUp(button, shift, x, y);
    }
    // Runs even when the event was held back.
    RunScripts();
  } catch (...) {
    std::string text = std::string("Exception error in [TKavInterfaceEngine.") + operation + "]";
    if (kind == 1) text += " Name=" + top;
    LogEngine().AddError(text);
  }
}

void TKavInterfaceEngine::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  RouteMouse("MouseDown", 0, button, shift, x, y);
}

void TKavInterfaceEngine::MouseMove(TShiftState shift, int x, int y) {
  // A move has no button; RouteMouse ignores mbLeft for kind 1.
  RouteMouse("MouseMove", 1, TMouseButton::mbLeft, shift, x, y);
}

void TKavInterfaceEngine::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  RouteMouse("MouseUp", 2, button, shift, x, y);
}

// ---- Frame -------------------------------------------------------------------------------

// The transition window is stepped once per frame, also when it is open.
void TKavInterfaceEngine::UpDateObjects(std::int64_t tick) {
  try {
    TKavForm* stepped = nullptr;
    // The transition window is stepped even after it has left ModalList, as a closing window has.
    // Done is set only if stepping did not replace TransitionForm, since the flags would then
    // belong to the new transition.
    if (TransitionForm != nullptr && !TransitionDone) {
      TKavForm* form = TransitionForm;
      stepped = form;
      form->EffectStep(tick);
      form->UpdateChildren(tick);
      if (TransitionForm == form && !form->EffectRunning(TransitionShowing)) TransitionDone = true;
    }
    // The size is read on each pass, so the loop stays within the list if stepping changes it.
    for (std::size_t i = 0; i < ModalList.size(); ++i) {
      TKavForm* form = ModalList[i];
      if (form == stepped || !form->GetVisible()) continue;
      form->EffectStep(tick);
      form->UpdateChildren(tick);
    }
  } catch (...) {
    LogEngine().AddError("TKavInterfaceEngine.UpDateObjects");
  }
}

// A transition window that was just drawn as the top window is not drawn again: its
// effect would be blended twice.
void TKavInterfaceEngine::Draw() {
  try {
    const TKavDrawTarget frame;
    const TKavForm* lastDrawn = nullptr;
    // Drawn bottom to top. A window whose next window up has UseOpaqueRect is drawn plainly: with
    // [A,B] and B.UseOpaqueRect, A gets DrawPlain and B gets Draw. lastDrawn ends as the topmost
    // visible window.
    for (std::size_t i = 0; i < ModalList.size(); ++i) {
      TKavForm* form = ModalList[i];
      if (!form->GetVisible()) continue;
      const bool plain = i + 1 < ModalList.size() && ModalList[i + 1]->UseOpaqueRect;
      if (plain)
        form->DrawPlain(frame);
      else
        form->Draw(frame);
      lastDrawn = form;
      form->NeedsRedraw = false;
    }
    TKavForm* t = TransitionForm;
    // The transition window is drawn over the rest while its opening or closing runs, until its
    // effect stops. DrawnOut then keeps it from being drawn again until a new transition is
    // registered.
    if (t != nullptr && !TransitionDone && !TransitionDrawnOut && (t->OpeningRunning || t->ClosingRunning)) {
      if (t != lastDrawn) t->Draw(frame);
      if (!t->EffectRunning(TransitionShowing)) TransitionDrawnOut = true;
    }
  } catch (...) {
    LogEngine().AddError("TKavInterfaceEngine.Draw;");
  }
}

void TKavInterfaceEngine::UpdateScreenSize() {
  if (!Renderer) return;
  int w = 0, h = 0;
  Renderer->GetScreenSize(w, h);
  // A non-positive or unchanged size leaves the forms as they are.
  if (w <= 0 || h <= 0 || (w == ScreenWidth && h == ScreenHeight)) return;
  ScreenWidth = w;
  ScreenHeight = h;
  RecalcForms();
}

void TKavInterfaceEngine::RecalcForms() {
  // Only objects whose class name is exactly "TKavForm" are refreshed; forms with any other class
  // name are not.
  for (TKavForm* form : Forms())
    if (form->ClassName() == "TKavForm") form->Refresh();
  CreateFormSurfaces();
}

// Windows with a closing effect only need the snapshot as much as those that open
// with one.
void TKavInterfaceEngine::CreateFormSurfaces() {
  if (!Renderer) return;
  for (TKavForm* form : Forms()) {
    const bool effect = !form->GetOpeningEffectName().empty() || !form->GetClosingEffectName().empty();
    // SnapshotSurfaceMade limits this to once per form; a zero-sized form, or a failed creation,
    // leaves the flag false so the next call tries again.
    if (effect && !form->SnapshotSurfaceMade && form->GetWidth() > 0 && form->GetHeight() > 0)
      form->SnapshotSurfaceMade =
          Renderer->CreateSurface(form->SnapshotSurfaceName(), form->GetWidth(), form->GetHeight(), "", true, 0);
  }
}

// ---- Lists -------------------------------------------------------------------------------

std::string TKavInterfaceEngine::GetPictureList() const {
  std::string out;
  std::unordered_set<std::string> seen;
  std::vector<std::string> names;
  // Only each form and the widgets in its Children contribute; the shared seen set removes repeats
  // across all forms.
  for (const TKavForm* form : Forms()) {
    names.clear();
    form->GetPictureNames(names);
    for (const TKavInterfaceObject* child : form->Children) child->GetPictureNames(names);
    AddUnique(names, seen, out);
  }
  return out;
}

std::string TKavInterfaceEngine::GetFontList() const {
  std::string out;
  std::unordered_set<std::string> seen;
  std::vector<std::string> names;
  // Same collection as GetPictureList, for font names.
  for (const TKavForm* form : Forms()) {
    names.clear();
    form->GetFontNames(names);
    for (const TKavInterfaceObject* child : form->Children) child->GetFontNames(names);
    AddUnique(names, seen, out);
  }
  return out;
}

}  // namespace kav
