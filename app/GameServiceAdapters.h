/*
 * Adapts the interface engine, sound engine, player profiles and options to the gameplay's service
 * interfaces. Each adapter holds references, or a pointer, that it does not own, so the wrapped
 * objects must outlive it. Most methods forward a single call. Only TGameSoundAdapter keeps state:
 * the name of the music last requested, which ChangeMusic and NoteMusic set and PlayLevelMusic
 * compares against.
 */
#pragma once
// The engines and the player profiles as the gameplay sees them (game/GameServices.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/OptionsHolder.h"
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
  // Checks presence only. GetProperty returns an empty string both for a missing widget and for an
  // empty value, so callers can probe here to tell these cases apart.
  bool HasObject(const std::string& name) const override { return ui_.GetObjectByName(name) != nullptr; }
  void SetProperty(const std::string& widget, const std::string& property, const std::string& value) override;
  std::string GetProperty(const std::string& widget, const std::string& property) const override;
  void ClearGrid(const std::string& grid) override;
  std::string GridColumnFont(const std::string& grid, int column) const override;
  void DrawWindows() override { ui_.Draw(); }
  void HideTopModal() override { ui_.HideTopModal(); }
  void HideAllWindows() override { ui_.HideModalList(); }
  void SetWindowEffectPaths(const std::string& window, const std::string& opening, const std::string& closing) override;
  TGameRect WidgetRect(const std::string& widget) const override;
  bool WindowAnimating(const std::string& window) const override;
  // The first argument is passed default-constructed, so the move carries only the position.
  void MouseMoveAt(int x, int y) override { ui_.MouseMove({}, x, y); }

 private:
  kav::TKavInterfaceEngine& ui_;
};

// now must be callable, because PlayEvent calls it for every positive delay without a check; load
// may be empty.
class TGameSoundAdapter final : public IGameSound {
 public:
  // load: makes a music of the game folder a loaded sound (the frame knows where it lies).
  TGameSoundAdapter(kav::TKavSound& sound, std::function<std::int64_t()> now,
                    std::function<void(const std::string&)> load = {})
      : sound_(sound), now_(std::move(now)), load_(std::move(load)) {}
  void PlayEvent(const std::string& name, int delayMs) override;
  // The name is recorded before forwarding, so current_ follows every request whatever the engine
  // then does with it.
  void ChangeMusic(const std::string& name) override {
    current_ = name;
    sound_.ChangeMusic(name);
  }
  void PlayLevelMusic(const std::string& name) override;
  void LoadMusic(const std::string& name) override;
  // The frame started a music by itself (the title's).
  void NoteMusic(const std::string& name) { current_ = name; }

 private:
  kav::TKavSound& sound_;
  std::function<std::int64_t()> now_;
  std::function<void(const std::string&)> load_;
  std::string current_;  // the music last asked for through this adapter
};

class TGamePlayerAdapter final : public IGamePlayerData {
 public:
  explicit TGamePlayerAdapter(TPlayersHolder& players) : players_(players) {}
  void Load(TGame& game) override { players_.LoadPlayer(game); }
  bool Save(const TGame& game) override { return players_.SavePlayer(game); }
  void ClearGame() override { players_.ClearGamePlayer(); }
  bool FinishGame(TGame& game) override { return players_.FinishGame(game); }
  // Integers are read and written straight on the players holder's property Holder.
  std::int32_t GetInteger(const std::string& key) const override { return players_.Holder.GetInteger(key); }
  void SetInteger(const std::string& key, std::int32_t value) override { players_.Holder.SetInteger(key, value); }

 private:
  TPlayersHolder& players_;
};

// The profiles, the options and the screen as the high-score windows see them.
class TGameScoresAdapter final : public IGameScores {
 public:
  // online may be null and Online() hands it back unchanged, so callers must check it. present and
  // dropInput may be empty, in which case PresentNow and DropQueuedInput do nothing.
  TGameScoresAdapter(TPlayersHolder& players, TOptionsHolder& options, scores::TOnlineScoreEx* online,
                     std::function<void()> present, std::function<void()> dropInput)
      : players_(players), options_(options), online_(online), present_(std::move(present)),
        dropInput_(std::move(dropInput)) {}
  std::vector<scores::TProfileScore> Profiles() const override { return players_.HighScoreProfiles(); }
  std::int32_t ProfileId(const std::string& name) const override { return players_.PlayerIdOf(name); }
  bool HideRunningTotals(TGame& game) override { return players_.HideRunningTotals(game); }
  bool MarkSubmitted(const std::string& name, TGame& game) override { return players_.MarkSubmitted(name, game); }
  scores::TOnlineScoreEx* Online() override { return online_; }
  std::int32_t Version() const override { return options_.Holder.GetInteger("Version"); }
  std::int32_t CopyNumber() const override { return options_.CopyN(); }
  void PresentNow() override {
    if (present_) present_();
  }
  void DropQueuedInput() override {
    if (dropInput_) dropInput_();
  }

 private:
  TPlayersHolder& players_;
  TOptionsHolder& options_;
  scores::TOnlineScoreEx* online_;
  std::function<void()> present_;
  std::function<void()> dropInput_;
};
