/*
 * Implements the adapter methods that do more than forward one call. Each looks the named widget
 * up first and does nothing, or returns an empty value, when the widget is missing or of another
 * kind. The sound adapter turns a delay into an absolute time from its clock and skips music that
 * is already current or already loaded.
 */
#include "app/GameServiceAdapters.h"

#include "engine/ui/KavForm.h"
#include "engine/ui/KavGrid.h"

std::string TGameInterfaceAdapter::TopWindow() const {
  const kav::TKavForm* top = ui_.TopModal();
  return top == nullptr ? std::string() : top->GetName();
}

void TGameInterfaceAdapter::SetProperty(const std::string& widget, const std::string& property,
                                        const std::string& value) {
  // A missing widget turns the call into a no-op, and the value is dropped.
  if (ui_.GetObjectByName(widget) != nullptr) ui_.SetObjectProperty(widget, property, value);
}

void TGameInterfaceAdapter::ClearGrid(const std::string& grid) {
  if (auto* g = ui_.GetObjectAs<kav::TKavGridBase>(grid)) g->ClearCells();
}

std::string TGameInterfaceAdapter::GridColumnFont(const std::string& grid, int column) const {
  const auto* g = ui_.GetObjectAs<kav::TKavGridBase>(grid);
  // A negative or out-of-range column gives an empty font name; for example, column 2 of a
  // two-column grid.
  if (g == nullptr || column < 0 || column >= static_cast<int>(g->Columns.size())) return {};
  return g->Columns[static_cast<std::size_t>(column)].Style.FontName;
}

std::string TGameInterfaceAdapter::GetProperty(const std::string& widget, const std::string& property) const {
  if (ui_.GetObjectByName(widget) == nullptr) return {};
  return kav::ValueToText(ui_.GetObjectValue(widget, property));
}

void TGameInterfaceAdapter::SetWindowEffectPaths(const std::string& window, const std::string& opening,
                                                 const std::string& closing) {
  if (auto* form = dynamic_cast<kav::TKavForm*>(ui_.GetObjectByName(window))) {
    form->OpeningEffectPath = opening;
    form->ClosingEffectPath = closing;
  }
}

TGameRect TGameInterfaceAdapter::WidgetRect(const std::string& widget) const {
  const auto* o = dynamic_cast<const kav::TKavInterfaceObject*>(ui_.GetObjectByName(widget));
  if (o == nullptr) return {};
  // Yields AbsLeft, AbsTop, AbsLeft + width, AbsTop + height; a widget at 10,20 sized 100 by 30
  // gives {10, 20, 110, 50}.
  return {o->AbsLeft, o->AbsTop, o->AbsLeft + o->GetWidth(), o->AbsTop + o->GetHeight()};
}

bool TGameInterfaceAdapter::WindowAnimating(const std::string& window) const {
  const auto* form = dynamic_cast<const kav::TKavForm*>(ui_.GetObjectByName(window));
  if (form == nullptr) return false;
  // A shown window's opening is armed until it has played, also before its first frame.
  return form->OpeningRunning || form->ClosingRunning || (form->GetVisible() && form->OpeningArmed);
}

void TGameSoundAdapter::PlayEvent(const std::string& name, int delayMs) {
  // The volume is 100. A positive delay becomes a start time from now_, so 250 ms at time 1000
  // gives 1250; a delay of 0 or less passes -1.
  sound_.AddSoundEffect(name, 100, delayMs > 0 ? now_() + delayMs : -1);
}

void TGameSoundAdapter::PlayLevelMusic(const std::string& name) {
  // Asking again for the current music issues neither a load nor a ChangeMusic.
  if (name.empty() || name == current_) return;
  LoadMusic(name);
  ChangeMusic(name);
}

void TGameSoundAdapter::LoadMusic(const std::string& name) {
  // Loads only when the sound engine knows no music of that name and a loader was given.
  if (!name.empty() && sound_.FindMusicByName(name) < 0 && load_) load_(name);
}
