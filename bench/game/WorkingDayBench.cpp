// The working day: a play frame, the draw order, the start of a level.
//
// PlayFrame20/ours is one play frame of level 1-1 of the built game folder in disk
// mode: TickGame and DrawLevel into an 800 x 600 "MemorySurface", the clock 20 ms on
// per frame. Before the frames the level is started afresh (BeginPlay comes with it on
// 1-1), the heroine opens the agency and 20 customers are sent in, one every 500 ms of
// the fake clock, so that some walk and some sit and wait. Every run of the benchmark
// starts from that same state and runs 500 frames (10 s of the day); when a customer
// has stormed out, the next one is sent in outside the timing, so that 20 stay about.
// Counters: customers (the mean over the frames, after each frame) and sent (customers
// sent in during the frames).
//
// PlayFrame20/title is the title frame as the title screen draws it: the effects of
// its "Title" list moved on, then "BackGround" (title.jpg drawn into it once) and the
// list drawn into "MemorySurface", the clock 20 ms on per frame.
//
// SortByY60/ours is CreateSortPersByY over 60 entries: the present zones of 1-1, the
// heroine, the cleaner when she is present, and copies of the day's customers at
// spread-out depths for the rest. SortByY60/playframe is the play frame again.
//
// StartLevel/ours is StartLevel of level 1-4 (the player owns the episode's start zones
// and zone 201, so the cleaner comes too). Before each run the surfaces of the figures'
// pictures are deleted outside the timing, so each run decodes them again.
// StartLevel/decode reads the same PNG files (TGame::PersPictureFiles of each type the
// level loads, each file once) and decodes them with libpng alone.
//
// Everything runs on a fake clock and a fixed-seed generator; the log stays off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/game/Agency.h"
#include "bench/support/PlainDecode.h"
#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

using namespace day_bench;

constexpr std::size_t kSortEntries = 60;
constexpr std::int32_t kCleanerZone = 201;

Agency& Day() {
  static Agency a;
  static const bool read = a.ReadLevel(0, {});
  (void)read;
  return a;
}

void PlayFrameOurs(benchmark::State& state) { PlayFrames(Day(), state); }

void PlayFrameTitle(benchmark::State& state) { TitleFrames(Day(), state); }

void SortByY60Ours(benchmark::State& state) {
  Agency& a = Day();
  a.PrepareDay();
  if (!a.problem.empty()) return state.SkipWithError(a.problem.c_str());
  TGame& g = a.game;
  const tPersonArr day = g.Pers;
  std::size_t others = 0;
  for (const TZones& z : g.Episod.Zones)
    if (z.Present && !z.Picture.empty()) ++others;
  others += g.Cleaner.Present ? 2 : 1;
  if (others >= kSortEntries) return state.SkipWithError("the zones alone make 60 entries");
  const std::size_t customers = kSortEntries - others;
  g.Pers.clear();
  for (std::size_t i = 0; i < customers; ++i) {
    tPerson p = day[i % day.size()];
    p.Y = 200 + static_cast<std::int32_t>((i * 37) % 400);  // spread, not in order
    g.Pers.push_back(std::move(p));
  }
  for (auto _ : state) {
    g.CreateSortPersByY();
    benchmark::DoNotOptimize(g.SortPersByY.data());
  }
  const std::size_t entries = g.SortPersByY.size();
  g.Pers = day;
  if (entries != kSortEntries) return state.SkipWithError(("sorted " + std::to_string(entries) + " entries").c_str());
  state.counters["entries"] = static_cast<double>(entries);
}

// ---- The start of level 1-4 --------------------------------------------------------------

struct LevelFour {
  Agency agency;
  std::set<std::string> before;    // surfaces that stay: made before any level started
  std::vector<std::string> paths;  // the figures' picture files, each once

  LevelFour() {
    if (!agency.ReadLevel(3, {kCleanerZone})) return;
    TGame& g = agency.game;
    agency.files.LoadPicture(agency.surfaces, g.Episod.BackPicture);
    g.ReLoadSurf();
    for (int i = 0; i < agency.surfaces.SurfaceCount(); ++i) before.insert(agency.surfaces.SurfaceAt(i).Name);
    std::set<std::string> files;
    for (std::int32_t t : LevelTypes(g))
      for (const std::string& f : g.PersPictureFiles(t))
        if (files.insert(f).second) paths.push_back(g.Services->Files->FindOnDisk(f));
    if (std::count(paths.begin(), paths.end(), std::string()) > 0) agency.problem = "a figure's picture is missing";
    if (g.Level.PersonTypes.size() != 4) agency.problem = "level 1-4 does not have four customer types";
  }

  // The types whose pictures a level start loads: the heroine, the level's customers
  // and the cleaner in each of her uniforms.
  static std::vector<std::int32_t> LevelTypes(const TGame& g) {
    std::vector<std::int32_t> types{0};
    types.insert(types.end(), g.Level.PersonTypes.begin(), g.Level.PersonTypes.end());
    types.insert(types.end(), g.Level.VipTypes.begin(), g.Level.VipTypes.end());
    if (g.Level.NewPersType >= 0) types.push_back(g.Level.NewPersType);
    for (const char* cleaner : {"Charlady", "CharladyO", "CharladyOO"}) types.push_back(g.FindPersTypeByName(cleaner));
    std::erase(types, -1);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
  }

  // Deletes every surface the last level start made; the number deleted.
  int DeleteNewSurfaces() {
    std::vector<std::string> made;
    for (int i = 0; i < agency.surfaces.SurfaceCount(); ++i)
      if (!before.count(agency.surfaces.SurfaceAt(i).Name)) made.push_back(agency.surfaces.SurfaceAt(i).Name);
    for (const std::string& name : made) agency.surfaces.DeleteSurface(name);
    return static_cast<int>(made.size());
  }
};

LevelFour& Four() {
  static LevelFour l;
  return l;
}

void StartLevelOurs(benchmark::State& state) {
  LevelFour& l = Four();
  if (!l.agency.problem.empty()) return state.SkipWithError(l.agency.problem.c_str());
  int made = 0;
  bool started = true;
  for (auto _ : state) {
    state.PauseTiming();
    l.DeleteNewSurfaces();
    state.ResumeTiming();
    started = l.agency.game.StartLevel() && started;
    benchmark::ClobberMemory();
    state.PauseTiming();
    made = l.agency.surfaces.SurfaceCount() - static_cast<int>(l.before.size());
    state.ResumeTiming();
  }
  if (!started) return state.SkipWithError("StartLevel of 1-4 failed");
  if (!l.agency.game.Cleaner.Present) return state.SkipWithError("the cleaner did not come");
  if (made < static_cast<int>(l.paths.size()))
    return state.SkipWithError(("StartLevel made " + std::to_string(made) + " surfaces for " +
                                std::to_string(l.paths.size()) + " files")
                                   .c_str());
  state.counters["pictures"] = static_cast<double>(l.paths.size());
  state.counters["surfaces"] = made;
}

void StartLevelDecode(benchmark::State& state) {
  LevelFour& l = Four();
  if (!l.agency.problem.empty()) return state.SkipWithError(l.agency.problem.c_str());
  for (auto _ : state) {
    std::vector<std::unique_ptr<std::uint8_t[]>> kept;  // every picture stays until all are loaded
    for (const std::string& path : l.paths) {
      const std::string bytes = bench::ReadAll(path);
      bench::DecodeJob job = bench::DecodePng(bytes);
      if (job.size == 0) return state.SkipWithError(("cannot decode " + path).c_str());
      benchmark::DoNotOptimize(job.pixels.get());
      kept.push_back(std::move(job.pixels));
    }
  }
  state.counters["pictures"] = static_cast<double>(l.paths.size());
}

}  // namespace

// The play frames run a fixed 10 s of the day, so that every run sees the same day.
constexpr int kPlayFrames = 500;

BENCHMARK(PlayFrameOurs)
    ->Name("PlayFrame20/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kPlayFrames);
BENCHMARK(PlayFrameTitle)->Name("PlayFrame20/title")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SortByY60Ours)->Name("SortByY60/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlayFrameOurs)
    ->Name("SortByY60/playframe")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(kPlayFrames);
BENCHMARK(StartLevelOurs)->Name("StartLevel/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartLevelDecode)->Name("StartLevel/decode")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
