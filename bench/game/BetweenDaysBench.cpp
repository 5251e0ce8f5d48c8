// The screens between the days against their peers, in one run.
//
// ShopFrame/ours is one frame of the shop before level 1-2 of the shipped first episode:
// the empty agency, every offer drawn as its silhouette or with its stars, and the
// shop's effects running (the recommendation arrow, the stars). ShopFrame/plain draws
// the same room, the same zones untinted and the same effect lists: the silhouettes
// should cost little more than plain blits.
//
// MapFrame/ours is one frame of the map with all seven episodes finished: the map
// picture at its scroll, the markers of every level, every map effect (the decorations,
// the posters and completion effects of the seven episodes, the heroine's figure) and
// the interface with "WMap". MapFrame/blits is the 800 x 600 opaque copy out of the map
// picture and the same markers: what any map screen must cost at least.
//
// After the run one line per pair gives its ratio against its goal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameServiceAdapters.h"
#include "bench/game/Agency.h"
#include "bench/support/RatioReporter.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace {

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
    for (const TZones& z : g.Episod.Zones)
      if (!z.Picture.empty() && z.Present) s.Draw(z.Picture, day_bench::kFrame, z.PosPicture.X, z.PosPicture.Y);
    for (const TGame::TShopItem& item : g.ShopItems) {
      const TZones& z = g.Episod.Zones[static_cast<std::size_t>(item.ZoneIndex)];
      s.Draw(z.Picture, day_bench::kFrame, z.PosPicture.X, z.PosPicture.Y);
    }
    s.DrawEffectList("High", day_bench::kFrame, now, 0, 0);
    s.DrawEffectList("Coins", day_bench::kFrame, now, 0, 0);
    benchmark::DoNotOptimize(s.GetSurface(day_bench::kFrame)->Pixels.data());
  }
}

// ---- The map

constexpr double kMapFrameGoal = 2.5;

struct TMapBench {
  day_bench::Agency agency;
  kav::TKavFontEngine fonts;
  kav::TKavInterfaceEngine ui;
  std::unique_ptr<TGameInterfaceAdapter> adapter;

  TMapBench() {
    if (!agency.problem.empty() || !LoadInterface()) return;
    TGame& g = agency.game;
    g.CurrentEpisod = 7;
    g.CurrentLevel = 3;
    g.WinGame = 1;
    g.LevelMarks.assign(49, 0);
    for (std::size_t i = 0; i < g.LevelMarks.size(); i += 3) g.LevelMarks[i] = 1;
    g.ShowStoryMap();
    // Half a second of the map, so that its effects are under way.
    for (int frame = 0; frame < 25; ++frame) {
      agency.now += day_bench::kFrameMs;
      g.TickMap();
      ui.UpDateObjects(agency.now);
    }
    if (g.State != TGameState::Map) agency.problem = "the map does not open";
    if (g.MapMarkers(false).size() != 28) agency.problem = "the map shows fewer than 28 markers";
  }

  // The game folder's interface with its fonts and pictures, as the program loads it.
  bool LoadInterface() {
    kav::TKavSurfaceEngine& s = agency.surfaces;
    s.InterfaceMethods().DefaultDestination = day_bench::kFrame;
    fonts.Renderer = s.Renderer();
    ui.Renderer = s.Renderer();
    ui.FontEngine = &fonts;
    const std::string li = agency.files.FindOnDisk("Tavorin.li");
    if (li.empty() || !ui.LoadFromFile(li)) return agency.problem = "Tavorin.li cannot be read", false;
    for (const std::string& font : ListLines(ui.GetFontList())) {
      const std::string xml = agency.files.FindOnDisk(font + ".xml");
      if (!xml.empty() && fonts.LoadFromFile(xml)) agency.files.LoadPicture(s, font + ".png");
    }
    for (const std::string& picture : ListLines(ui.GetPictureList())) agency.files.LoadPicture(s, picture);
    ui.RecalcForms();
    adapter = std::make_unique<TGameInterfaceAdapter>(ui);
    agency.services.Ui = adapter.get();
    agency.services.MousePos = [] { return TGamePoint{400, 200}; };
    return true;
  }
};

TMapBench& MapBench() {
  static TMapBench bench;
  return bench;
}

void MapFrameOurs(benchmark::State& state) {
  TMapBench& b = MapBench();
  if (!b.agency.problem.empty()) return state.SkipWithError(b.agency.problem.c_str());
  for (auto _ : state) {
    b.agency.game.DrawMap();
    benchmark::DoNotOptimize(b.agency.surfaces.GetSurface(day_bench::kFrame)->Pixels.data());
  }
  state.counters["effects"] = b.agency.surfaces.EffectListSize(TGame::kMapList);
}

void MapFrameBlits(benchmark::State& state) {
  TMapBench& b = MapBench();
  if (!b.agency.problem.empty()) return state.SkipWithError(b.agency.problem.c_str());
  TGame& g = b.agency.game;
  kav::TKavSurfaceEngine& s = b.agency.surfaces;
  const std::int32_t dx = g.MapScrollPixels();
  const kav::TRect view{dx, 0, dx + day_bench::kScreenWidth, day_bench::kScreenHeight};
  struct TPlaced {
    std::string Picture;
    int X, Y;
  };
  std::vector<TPlaced> markers;
  for (const TGame::TMapMarker& m : g.MapMarkers(false)) {
    int w = 0, h = 0;
    s.GetSurfaceSize(m.Picture, w, h);
    markers.push_back({m.Picture, m.Centre.X - dx - w / 2, m.Centre.Y - h / 2});
  }
  for (auto _ : state) {
    s.DrawFlat(TGame::kMapPicture, day_bench::kFrame, 0, 0, &view);
    for (const TPlaced& m : markers) s.Draw(m.Picture, day_bench::kFrame, m.X, m.Y);
    benchmark::DoNotOptimize(s.GetSurface(day_bench::kFrame)->Pixels.data());
  }
}

}  // namespace

BENCHMARK(MapFrameOurs)->Name("MapFrame/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MapFrameBlits)->Name("MapFrame/blits")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ShopFrameOurs)->Name("ShopFrame/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ShopFramePlain)->Name("ShopFrame/plain")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"ShopFrame/ours", "ShopFrame/plain", kShopFrameGoal},
                                       {"MapFrame/ours", "MapFrame/blits", kMapFrameGoal}});
}
