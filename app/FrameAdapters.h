/*
 * Wraps the interface and sound engines behind IFrameInterface and IFrameSound, each method
 * forwarding unchanged to the engine. The adapters hold plain references, so the engines must
 * outlive them.
 */
#pragma once
// The engines as the main loop sees them (FrameInterfaces.h).
#include <cstdint>
#include <string>

#include "app/FrameInterfaces.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"

class TFrameInterfaceAdapter final : public IFrameInterface {
 public:
  explicit TFrameInterfaceAdapter(kav::TKavInterfaceEngine& ui) : ui_(ui) {}
  void UpDateObjects(std::int64_t now) override { ui_.UpDateObjects(now); }
  // Gives an empty name when no modal window is shown, so the main loop can compare names without
  // a null check.
  std::string TopWindowName() const override {
    const kav::TKavForm* top = ui_.TopModal();
    return top == nullptr ? std::string() : top->GetName();
  }
  void LoadModificator(const std::string& path) override { ui_.LoadModificator(path); }

 private:
  kav::TKavInterfaceEngine& ui_;
};

class TFrameSoundAdapter final : public IFrameSound {
 public:
  explicit TFrameSoundAdapter(kav::TKavSound& sound) : sound_(sound) {}
  void Pause() override { sound_.Pause(); }
  void Resume() override { sound_.Resume(); }
  void TickMusicTimer(std::int64_t now) override { sound_.TickMusicTimer(now); }

 private:
  kav::TKavSound& sound_;
};
