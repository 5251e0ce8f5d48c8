#pragma once
// The engines and the player profiles as the gameplay sees them (game/GameServices.h).
#include <cstdint>
#include <string>

#include "app/PlayersHolder.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "game/GameServices.h"

class TGameInterfaceAdapter final : public IGameInterface {
 public:
  explicit TGameInterfaceAdapter(kav::TKavInterfaceEngine& ui) : ui_(ui) {}
  void ShowModal(const std::string& window) override { ui_.ShowModal(window); }
  void HideModal(const std::string& window) override { ui_.HideModal(window); }
  std::string TopWindow() const override;
  bool HasObject(const std::string& name) const override { return ui_.GetObjectByName(name) != nullptr; }
  void SetProperty(const std::string& widget, const std::string& property, const std::string& value) override;
  std::string GetProperty(const std::string& widget, const std::string& property) const override;

 private:
  kav::TKavInterfaceEngine& ui_;
};

class TGameSoundAdapter final : public IGameSound {
 public:
  TGameSoundAdapter(kav::TKavSound& sound, std::function<std::int64_t()> now) : sound_(sound), now_(std::move(now)) {}
  void PlayEvent(const std::string& name, int delayMs) override;
  void ChangeMusic(const std::string& name) override { sound_.ChangeMusic(name); }

 private:
  kav::TKavSound& sound_;
  std::function<std::int64_t()> now_;
};

class TGamePlayerAdapter final : public IGamePlayerData {
 public:
  explicit TGamePlayerAdapter(TPlayersHolder& players) : players_(players) {}
  void Load(TGame& game) override { players_.LoadPlayer(game); }
  bool Save(const TGame& game) override { return players_.SavePlayer(game); }
  void ClearGame() override { players_.ClearGamePlayer(); }
  std::int32_t GetInteger(const std::string& key) const override { return players_.Holder.GetInteger(key); }
  void SetInteger(const std::string& key, std::int32_t value) override { players_.Holder.SetInteger(key, value); }

 private:
  TPlayersHolder& players_;
};
