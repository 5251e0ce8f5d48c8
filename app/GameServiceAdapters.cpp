#include "app/GameServiceAdapters.h"

#include "engine/ui/KavForm.h"

std::string TGameInterfaceAdapter::TopWindow() const {
  const kav::TKavForm* top = ui_.TopModal();
  return top == nullptr ? std::string() : top->GetName();
}

void TGameInterfaceAdapter::SetProperty(const std::string& widget, const std::string& property,
                                        const std::string& value) {
  if (ui_.GetObjectByName(widget) != nullptr) ui_.SetObjectProperty(widget, property, value);
}

std::string TGameInterfaceAdapter::GetProperty(const std::string& widget, const std::string& property) const {
  if (ui_.GetObjectByName(widget) == nullptr) return {};
  return kav::ValueToText(ui_.GetObjectValue(widget, property));
}

void TGameSoundAdapter::PlayEvent(const std::string& name, int delayMs) {
  sound_.AddSoundEffect(name, 100, delayMs > 0 ? now_() + delayMs : -1);
}

void TGameSoundAdapter::PlayLevelMusic(const std::string& name) {
  if (name.empty() || name == current_) return;
  if (sound_.FindMusicByName(name) < 0 && load_) load_(name);
  ChangeMusic(name);
}
