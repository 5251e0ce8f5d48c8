// The pictures of one person type.
//
// LoadPersPicture/ours is TGame::LoadPersPicture of the heroine "Rador" on the built
// game folder in disk mode, as the game runs it: her walk frames, the "_L" frames
// mirrored from the "_R" ones, her face, her standing picture and its outline, and
// the pictures of her animations. Every iteration starts from a fresh surface engine
// (made and destroyed outside the timing), so every picture is decoded again.
//
// LoadPersPicture/decode reads the same PNG files from disk and decodes them with
// libpng alone into 8-bit RGBA, keeping every picture until all are done.
//
// Counters: pictures (files read), surfaces (what LoadPersPicture left in the engine).
// The log stays off on both sides.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/BuiltGameFolder.h"
#include "bench/support/PlainDecode.h"
#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTypeId = "Rador";

// The game, its files in disk mode over the built game folder, and the position of
// the heroine's type.
struct PersGame {
  TGameFiles files;
  TGameServices services;
  TGame game;
  int type = -1;
  std::vector<std::string> paths;  // the files LoadPersPicture reads
  std::string problem;             // non-empty: the set-up failed

  PersGame() {
    kav::LogEngine().MainLog = nullptr;
    UseBuiltGameFolder(files);
    services.Files = &files;
    services.Log = &kav::LogEngine();
    game.Services = &services;
    if (!game.LoadPersons("Pers.xml", TGame::kCatalogueFolder)) problem = "Pers.xml cannot be read";
    for (std::size_t i = 0; i < game.PersTypes.size(); ++i)
      if (game.PersTypes[i].ID == kTypeId) type = static_cast<int>(i);
    if (problem.empty() && type < 0) problem = std::string("Pers.xml has no type ") + kTypeId;
    for (const std::string& name : game.PersPictureFiles(type)) {
      paths.push_back(files.FindOnDisk(name));
      if (paths.back().empty() && problem.empty()) problem = name + " is not in the game folder";
    }
  }
};

PersGame& Game() {
  static PersGame g;
  return g;
}

void LoadPersPictureOurs(benchmark::State& state) {
  PersGame& g = Game();
  if (!g.problem.empty()) return state.SkipWithError(g.problem.c_str());
  std::unique_ptr<kav::TKavSurfaceEngine> surfaces;
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    surfaces.reset();
    surfaces = std::make_unique<kav::TKavSurfaceEngine>();
    g.services.Surfaces = surfaces.get();
    const int before = surfaces->SurfaceCount();
    state.ResumeTiming();
    g.game.LoadPersPicture(g.type);
    benchmark::ClobberMemory();
    made = surfaces->SurfaceCount() - before;
  }
  g.services.Surfaces = nullptr;
  // Every file, the mirrored "_L" frames and the outline.
  const int expected = static_cast<int>(g.paths.size()) + g.game.PersTypes[g.type].LengthAnime_R + 1;
  if (made != expected)
    return state.SkipWithError(("LoadPersPicture made " + std::to_string(made) + " surfaces, not " +
                                std::to_string(expected)).c_str());
  state.counters["pictures"] = static_cast<double>(g.paths.size());
  state.counters["surfaces"] = made;
}

void LoadPersPictureDecode(benchmark::State& state) {
  PersGame& g = Game();
  if (!g.problem.empty()) return state.SkipWithError(g.problem.c_str());
  std::int64_t decodedBytes = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<std::uint8_t[]>> kept;  // every picture stays until all are loaded
    for (const std::string& path : g.paths) {
      const std::string bytes = bench::ReadAll(path);
      bench::DecodeJob job = bench::DecodePng(bytes);
      if (job.size == 0) return state.SkipWithError(("cannot decode " + path).c_str());
      decodedBytes += static_cast<std::int64_t>(job.size);
      benchmark::DoNotOptimize(job.pixels.get());
      kept.push_back(std::move(job.pixels));
    }
  }
  state.counters["pictures"] = static_cast<double>(g.paths.size());
  state.SetBytesProcessed(decodedBytes);
}

}  // namespace

BENCHMARK(LoadPersPictureOurs)->Name("LoadPersPicture/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadPersPictureDecode)->Name("LoadPersPicture/decode")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
