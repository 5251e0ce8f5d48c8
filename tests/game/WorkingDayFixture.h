#pragma once
// A working day of the small agency: the clock is a number the test moves, the
// generator is seeded, and the sound engine and the interface record what the game
// asks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// Windows as a stack (the top last); properties keep what was written; every window
// shown is listed.
class TRecordingUi : public IGameInterface {
 public:
  std::vector<std::string> Stack;
  std::vector<std::string> Shown;
  std::map<std::pair<std::string, std::string>, std::string> Props;

  void ShowModal(const std::string& w) override {
    Shown.push_back(w);
    Stack.push_back(w);
  }
  void HideModal(const std::string& w) override {
    const auto it = std::find(Stack.rbegin(), Stack.rend(), w);
    if (it != Stack.rend()) Stack.erase(std::next(it).base());
  }
  std::string TopWindow() const override { return Stack.empty() ? std::string() : Stack.back(); }
  bool HasObject(const std::string&) const override { return false; }
  void SetProperty(const std::string& w, const std::string& p, const std::string& v) override { Props[{w, p}] = v; }
  std::string GetProperty(const std::string& w, const std::string& p) const override {
    const auto it = Props.find({w, p});
    return it == Props.end() ? std::string() : it->second;
  }
  void HideTopModal() override {
    if (!Stack.empty()) Stack.pop_back();
  }
  void HideAllWindows() override { Stack.clear(); }
  long TimesShown(const std::string& w) const { return std::count(Shown.begin(), Shown.end(), w); }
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
  // Frames of the day every `step` ms until `until`.
  void TickTo(Tick until, Tick step = 20) {
    while (now_ + step <= until) {
      now_ += step;
      game_.TickGame(now_);
    }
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
