#pragma once
// A working day of the small agency: the clock is a number the test moves, the
// generator is seeded, and the sound engine and the interface record what the game
// asks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/KavRandom.h"
#include "tests/game/EpisodeFixture.h"

namespace day_test {

using Tick = TGame::Tick;

class TRecordingSound : public IGameSound {
 public:
  std::vector<std::string> Events;
  void PlayEvent(const std::string& name, int) override { Events.push_back(name); }
  void ChangeMusic(const std::string&) override {}
  long Count(const std::string& name) const { return std::count(Events.begin(), Events.end(), name); }
};

// Windows as a stack (the top last); a window's "Visible" follows it as in the interface
// engine; properties keep what was written; every window shown is listed. Rectangles
// come from a map the test fills; a window not in it lies centred, 440 x 400 at
// (180,100). The paths of the windows' effects and the synthetic mouse moves are kept.
class TRecordingUi : public IGameInterface {
 public:
  struct TEffectPaths {
    std::string Window, Opening, Closing;
  };
  std::vector<std::string> Stack;
  std::vector<std::string> Shown;
  std::map<std::pair<std::string, std::string>, std::string> Props;
  std::map<std::string, TGameRect> Rects;
  std::vector<TEffectPaths> EffectPaths;
  std::vector<std::pair<int, int>> MouseMoves;
  std::set<std::string> Objects;  // the objects that exist besides the windows

  void ShowModal(const std::string& w) override {
    Shown.push_back(w);
    Stack.push_back(w);
    Props[{w, "Visible"}] = "True";
  }
  void HideModal(const std::string& window) override {
    const std::string w = window;  // `window` may be an element of the stack
    const auto it = std::find(Stack.rbegin(), Stack.rend(), w);
    if (it == Stack.rend()) return;
    Stack.erase(std::next(it).base());
    Props[{w, "Visible"}] = "False";
  }
  std::string TopWindow() const override { return Stack.empty() ? std::string() : Stack.back(); }
  bool HasObject(const std::string& name) const override { return Objects.count(name) > 0; }
  void SetProperty(const std::string& w, const std::string& p, const std::string& v) override { Props[{w, p}] = v; }
  std::string GetProperty(const std::string& w, const std::string& p) const override {
    const auto it = Props.find({w, p});
    return it == Props.end() ? std::string() : it->second;
  }
  void HideTopModal() override {
    if (!Stack.empty()) HideModal(Stack.back());
  }
  void HideAllWindows() override {
    while (!Stack.empty()) HideModal(Stack.back());
  }
  void SetWindowEffectPaths(const std::string& w, const std::string& opening, const std::string& closing) override {
    EffectPaths.push_back({w, opening, closing});
  }
  TGameRect WidgetRect(const std::string& name) const override {
    const auto it = Rects.find(name);
    if (it != Rects.end()) return it->second;
    if (name.find('_') == std::string::npos) return {180, 100, 620, 500};
    return {};
  }
  bool WindowAnimating(const std::string&) const override { return false; }
  void MouseMoveAt(int x, int y) override { MouseMoves.emplace_back(x, y); }
  long TimesShown(const std::string& w) const { return std::count(Shown.begin(), Shown.end(), w); }
};

// The player's profile kept in memory: a save copies what the invoice and game over
// change, a load brings it back.
class TMemoryPlayer : public IGamePlayerData {
 public:
  struct TSaved {
    std::int32_t Episode = 1, Level = 0, Coins = 0, Total = 0, Loss = 0, PersCount = 0;
    std::vector<std::int32_t> Caps, Levels, Upgrades;
  };
  TSaved Stored;
  std::vector<TSaved> Saves;

  void Load(TGame& g) override {
    g.CurrentEpisod = Stored.Episode;
    g.CurrentLevel = Stored.Level;
    g.CurrentCoins = Stored.Coins;
    g.TotalCoins = Stored.Total;
    g.Loss = Stored.Loss;
    g.PersCount = Stored.PersCount;
    g.Caps = Stored.Caps;
    g.LevelMarks = Stored.Levels;
    g.Upgrades = Stored.Upgrades;
  }
  bool Save(const TGame& g) override {
    Stored = {g.CurrentEpisod, g.CurrentLevel, g.CurrentCoins, g.TotalCoins, g.Loss, g.PersCount, g.Caps,
              g.LevelMarks, g.Upgrades};
    Saves.push_back(Stored);
    return true;
  }
  void ClearGame() override { Stored = {}; }
  bool FinishGame(TGame& g) override { return Save(g); }
  std::int32_t GetInteger(const std::string&) const override { return 0; }
  void SetInteger(const std::string&, std::int32_t) override {}
};


class WorkingDay : public episode_test::EpisodeFixture {
 protected:
  static constexpr Tick kT0 = 100000;

  WorkingDay() {
    services_.Now = [this] { return now_; };
    services_.Random = [this](int n) { return random_.Random(n); };
    services_.Sound = &sound_;
    services_.Ui = &windows_;
    random_.Seed(20261213);
  }

  // Reads the scene and its level `level`, and starts the day at kT0.
  bool StartDay(const std::string& scene = episode_test::kScene, int level = 0) {
    if (!Load(scene) || !game_.LoadLevel(level)) return false;
    now_ = kT0;
    return game_.StartLevel();
  }
  // Frames of the day every `step` ms until `until`; under a choice window the frame
  // ticks the state Select, as the program does.
  void TickTo(Tick until, Tick step = 20) {
    while (now_ + step <= until) {
      now_ += step;
      Tick1();
    }
  }
  void Tick1() {
    if (game_.State == TGameState::Select)
      game_.TickSelect(now_);
    else
      game_.TickGame(now_);
  }
  // The hints written so far that begin with `prefix` (without the kind's separator).
  std::vector<std::string> Hints(const std::string& prefix) {
    std::vector<std::string> out;
    for (std::string l : Lines('H')) {
      if (!l.empty() && l.front() == ' ') l.erase(0, 1);
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }
  bool Warned(const std::string& text) {
    for (std::string l : Lines('W')) {
      if (!l.empty() && l.front() == ' ') l.erase(0, 1);
      if (l == text) return true;
    }
    return false;
  }
  std::int32_t Type(const char* id) const { return game_.FindPersTypeByName(id); }

  Tick now_ = kT0;
  kav::TKavRandom random_;
  TRecordingSound sound_;
  TRecordingUi windows_;
};

}  // namespace day_test
