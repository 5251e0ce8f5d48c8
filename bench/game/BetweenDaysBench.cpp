// The screens between the days against their peers, in one run.
//
// ShopFrame/ours is one frame of the shop before level 1-2 of the shipped first episode:
// the empty agency, every offer drawn as its silhouette or with its stars, and the
// shop's effects running (the recommendation arrow, the stars). ShopFrame/plain draws
// the same room, the same zones untinted and the same effect lists: the silhouettes
// should cost little more than plain blits.
//
// After the run one line per pair gives its ratio against its goal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/game/Agency.h"
#include "bench/support/RatioReporter.h"

namespace {

using bench_support::PrintRatio;
using bench_support::RatioReporter;

// ---- The shop

constexpr double kShopFrameGoal = 1.5;

struct TShopBench {
  day_bench::Agency agency;
  TShopBench() {
    if (!agency.ReadLevel(1, {})) return;
    TGame& g = agency.game;
    g.Upgrades = g.Episod.StartZones;
    g.CurrentCoins = 0;
    g.ShowShop();
    // Half a second of the shop, so that its effects are under way.
    for (int frame = 0; frame < 25; ++frame) {
      agency.now += day_bench::kFrameMs;
      g.TickShop();
    }
    if (g.ShopItems.empty()) agency.problem = "the shop offers nothing before level 1-2";
  }
};

TShopBench& ShopBench() {
  static TShopBench bench;
  return bench;
}

void ShopFrameOurs(benchmark::State& state) {
  TShopBench& b = ShopBench();
  if (!b.agency.problem.empty()) return state.SkipWithError(b.agency.problem.c_str());
  for (auto _ : state) {
    b.agency.game.DrawShop();
    benchmark::DoNotOptimize(b.agency.surfaces.GetSurface(day_bench::kFrame)->Pixels.data());
  }
}

void ShopFramePlain(benchmark::State& state) {
  TShopBench& b = ShopBench();
  if (!b.agency.problem.empty()) return state.SkipWithError(b.agency.problem.c_str());
  TGame& g = b.agency.game;
  kav::TKavSurfaceEngine& s = b.agency.surfaces;
  const auto now = static_cast<std::uint32_t>(b.agency.now);
  for (auto _ : state) {
    s.Draw("BackGround", day_bench::kFrame, 0, 0);
    for (std::size_t i = 0; i < g.Episod.Zones.size(); ++i) {
      const TZones& z = g.Episod.Zones[i];
      if (!z.Picture.empty() && g.IsZonePresent(i)) s.Draw(z.Picture, day_bench::kFrame, z.PosPicture.X, z.PosPicture.Y);
    }
    for (const TGame::TShopItem& item : g.ShopItems) {
      const TZones& z = g.Episod.Zones[static_cast<std::size_t>(item.ZoneIndex)];
      s.Draw(z.Picture, day_bench::kFrame, z.PosPicture.X, z.PosPicture.Y);
    }
    s.DrawEffectList("High", day_bench::kFrame, now, 0, 0);
    s.DrawEffectList("Coins", day_bench::kFrame, now, 0, 0);
    benchmark::DoNotOptimize(s.GetSurface(day_bench::kFrame)->Pixels.data());
  }
}

}  // namespace

BENCHMARK(ShopFrameOurs)->Name("ShopFrame/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ShopFramePlain)->Name("ShopFrame/plain")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatio(reporter, "ShopFrame/ours", "ShopFrame/plain", kShopFrameGoal);
  return 0;
}
