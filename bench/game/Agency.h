#pragma once
// The agency of the working-day benchmarks: the game on the built game folder, with the
// frame's surfaces, every effect, the catalogues and the first episode, on a fake clock
// and a fixed-seed generator; the log stays off. PrepareDay brings level 1-1 to an open
// agency with 20 customers about, and TitleFrames runs the title screen's frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/game/BuiltGameFolder.h"
#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace day_bench {

namespace fs = std::filesystem;

constexpr const char* kFrame = "MemorySurface";
constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr TGame::Tick kFrameMs = 20;
constexpr TGame::Tick kClockStart = 100000;
constexpr std::uint32_t kSeed = 20261213;
constexpr std::size_t kCustomers = 20;

// The game on the built game folder, with the frame's surfaces, every effect, the
// catalogues and the first episode, on a fake clock.
struct Agency {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  TGameServices services;
  TGame game;
  TGame::Tick now = kClockStart;
  std::mt19937 random{kSeed};
  std::string problem;  // non-empty: the set-up failed

  Agency() {
    kav::LogEngine().MainLog = nullptr;
    UseBuiltGameFolder(files);
    services.Surfaces = &surfaces;
    services.Files = &files;
    services.Log = &kav::LogEngine();
    services.Now = [this] { return now; };
    services.Random = [this](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
    services.SeedRandom = [this] { random.seed(kSeed); };
    game.Services = &services;
    surfaces.CreateSurface(kFrame, kScreenWidth, kScreenHeight, "", false, 0);
    surfaces.CreateSurface("BackGround", kScreenWidth, kScreenHeight, "", false, 0);
    LoadEffects();
    game.LoadCatalogues();
    if (game.PersTypes.empty()) problem = "Pers.xml cannot be read";
    if (problem.empty() && !game.LoadEpisod("Scene1.xml")) problem = "Scene1.xml cannot be read";
  }

  // As the program loads them at start-up in disk mode.
  void LoadEffects() {
    const std::string dir = std::string(TAVORIN_GAME_DIR) + "Data/Effects/";
    surfaces.LoadEffectsFromFiles(kav::GetFileListByMask(dir, "ef*.xml"), dir);
    for (const char* pictures : {"Effects", "Fishes", "Title", "Dialogs", "Interface"}) {
      const std::string from = std::string(TAVORIN_GAME_DIR) + "Data/Pictures/" + pictures + "/";
      if (fs::is_directory(from)) surfaces.CreateSurfacesForAllEffectsFromFiles(from);
    }
    if (surfaces.EffectCount() == 0) problem = "no effect was loaded";
  }

  // Level `index` of the episode for a new game's player, plus `extraZones`.
  bool ReadLevel(int index, const std::vector<std::int32_t>& extraZones) {
    if (!problem.empty()) return false;
    if (!game.LoadLevel(index)) {
      problem = "level " + std::to_string(index + 1) + " of Scene1.xml cannot be read";
      return false;
    }
    game.CurrentEpisod = 1;
    game.CurrentLevel = index;
    game.UltimateMode = false;
    game.SetStartShopUpgrade();
    for (std::int32_t id : extraZones)
      if (!game.OwnsZone(id)) game.Upgrades.push_back(id);
    return true;
  }

  void Frames(TGame::Tick ms, bool draw) {
    for (TGame::Tick t = 0; t < ms; t += kFrameMs) {
      now += kFrameMs;
      game.TickGame(now);
      if (draw) game.DrawLevel(false);
    }
  }

  std::size_t CustomerCount() const {
    return static_cast<std::size_t>(
        std::count_if(game.Pers.begin(), game.Pers.end(), [](const tPerson& p) { return !p.Passerby; }));
  }

  // 1-1 started afresh, the agency open and 20 customers in: one sent every 500 ms.
  void PrepareDay() {
    if (!problem.empty()) return;
    now = kClockStart;
    if (!game.StartLevel() || game.State != TGameState::GamePlay) {
      problem = "level 1-1 does not start into play";
      return;
    }
    for (int i = 0; i < 3000 && game.Closed; ++i) Frames(kFrameMs, false);
    if (game.Closed) {
      problem = "the heroine does not open the agency within a minute";
      return;
    }
    for (int sent = 0; sent < 200 && CustomerCount() < kCustomers; ++sent) {
      SendCustomer();
      Frames(500, false);
    }
    if (CustomerCount() < kCustomers) problem = "20 customers could not be sent in";
  }

  // A customer is due and comes along the street.
  void SendCustomer() {
    game.LastCustomer = now - game.Level.ArrivalInterval - 1;
    game.AddNewPersOut(now);
  }
};

// One play frame per iteration (TickGame and DrawLevel) of the day PrepareDay made; when
// a customer has stormed out, the next one is sent in outside the timing. Counters:
// customers (the mean over the frames, after each frame) and sent.
inline void PlayFrames(Agency& a, benchmark::State& state) {
  a.PrepareDay();
  if (!a.problem.empty()) return state.SkipWithError(a.problem.c_str());
  std::int64_t sent = 0, customers = 0;
  for (auto _ : state) {
    a.Frames(kFrameMs, true);
    benchmark::ClobberMemory();
    customers += static_cast<std::int64_t>(a.CustomerCount());
    if (a.CustomerCount() < kCustomers) {  // one has left: the next comes in
      state.PauseTiming();
      a.SendCustomer();
      ++sent;
      state.ResumeTiming();
    }
  }
  state.counters["customers"] = benchmark::Counter(static_cast<double>(customers), benchmark::Counter::kAvgIterations);
  state.counters["sent"] = static_cast<double>(sent);
}

// The title frame as the title screen draws it: the effects of its "Title" list moved
// on, then "BackGround" (title.jpg drawn into it once) and the list drawn into
// "MemorySurface", the clock 20 ms on per frame.
inline void TitleFrames(Agency& a, benchmark::State& state) {
  if (!a.problem.empty()) return state.SkipWithError(a.problem.c_str());
  kav::TKavSurfaceEngine& s = a.surfaces;
  if (!a.files.LoadPicture(s, "title.jpg")) return state.SkipWithError("title.jpg cannot be loaded");
  if (s.GetEffectIndex("efTitleSparkles.xml") < 0) return state.SkipWithError("efTitleSparkles.xml is not loaded");
  s.Draw("title.jpg", "BackGround", 0, 0);
  if (s.GetEffectListIndex("Title") >= 0) s.DeleteEffectList("Title");
  s.AddEffectList("Title");
  auto tick = static_cast<std::uint32_t>(kClockStart);
  s.AddEffectToList("efTitleSparkles.xml", "Title", "efTitleSparkles.xml", tick, 0, 0);
  for (auto _ : state) {
    tick += kFrameMs;
    s.UpdateEffectList("Title", tick);
    s.Draw("BackGround", kFrame, 0, 0);
    s.DrawEffectList("Title", kFrame, tick, 0, 0);
    benchmark::ClobberMemory();
  }
  state.counters["effects"] = s.EffectListSize("Title");
  s.DeleteEffectList("Title");
  a.game.DrawLevelBackGround();  // the agency's background again for the play frames
}

}  // namespace day_bench
