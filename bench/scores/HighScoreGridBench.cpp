// The high-score grid filled with a world table of 500 rows, 100 of them with a comment:
//   HighScoreGrid500/ours     FillHighScores: the rows built (comments wrapped to the
//                             grid's width) and given to the real grid of the shipped
//                             interface (AddCells)
//   HighScoreGrid500/addcells the same grid parsing the same text, built beforehand
// The grid's cells are compared equal before timing. Goal: ours <= 1.5 x addcells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameServiceAdapters.h"
#include "bench/game/BuiltGameFolder.h"
#include "bench/support/RatioReporter.h"
#include "engine/core/KavLogEngine.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

constexpr double kGridGoal = 1.5;
constexpr const char* kGrid = "WHighScores_GHighScores";

// Members are destroyed in reverse order, so game goes before the services it points to, and
// services before the adapter, fonts, surfaces and files it points to. problem stays empty only
// when setup got through; both benchmarks skip with its text otherwise.
struct TGridBench {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  kav::TKavFontEngine fonts;
  kav::TKavInterfaceEngine ui;
  std::unique_ptr<TGameInterfaceAdapter> adapter;
  TGameServices services;
  TGame game;
  std::string problem;

  TGridBench() {
    kav::LogEngine().MainLog = nullptr;
    UseBuiltGameFolder(files);
    fonts.Renderer = surfaces.Renderer();
    ui.Renderer = surfaces.Renderer();
    ui.FontEngine = &fonts;
    const std::string li = files.FindOnDisk("Tavorin.li");
    // When the interface file is missing or fails to load, setup stops here. The rest stays
    // unbuilt, and only problem tells the benchmarks so.
    if (li.empty() || !ui.LoadFromFile(li)) {
      problem = "Tavorin.li cannot be read";
      return;
    }
    // A font's picture is loaded only when its .xml description was found and loaded. Fonts
    // without one are passed over without a problem being set.
    for (const std::string& font : ListLines(ui.GetFontList())) {
      const std::string xml = files.FindOnDisk(font + ".xml");
      if (!xml.empty() && fonts.LoadFromFile(xml)) files.LoadPicture(surfaces, font + ".png");
    }
    ui.RecalcForms();
    adapter = std::make_unique<TGameInterfaceAdapter>(ui);
    services.Ui = adapter.get();
    services.Fonts = &fonts;
    services.Surfaces = &surfaces;
    services.Files = &files;
    services.UserFolder = [] { return std::string("/nonexistent/"); };
    game.Services = &services;
    // The world tab: the table is shown as it is, no local rows are read.
    adapter->SetProperty("WHighScores_TFLocal", "Visible", "False");
    adapter->SetProperty("WHighScores_TFGlobal", "Visible", "True");
    // There are 500 entries, and every fifth one (i % 5 == 0, so 100 of them) carries a comment.
    // Scores fall by 37 from 1000000, so they are strictly descending with no ties; entry 499 has
    // 981537.
    for (int i = 0; i < 500; ++i) {
      scores::THighScore e;
      e.Name = "Player number " + std::to_string(i);
      if (i % 5 == 0)
        e.Name += "<small>Greetings to everybody at the club &amp; good luck with the next season, see you</small>";
      e.Score = 1000000 - i * 37;
      e.Transient = true;
      game.HighScoreTable.push_back(e);
    }
    // Grid() dereferences the lookup unchecked, so a missing grid must be caught here. Callers
    // test problem before touching the grid.
    if (!ui.GetObjectAs<kav::TKavGridBase>(kGrid)) problem = "the interface has no high-score grid";
  }

  kav::TKavGridBase& Grid() { return *ui.GetObjectAs<kav::TKavGridBase>(kGrid); }
  // What the grid shows: every cell's text.
  std::vector<std::u16string> Shown() {
    std::vector<std::u16string> texts;
    for (const kav::TGridCell& c : Grid().Cells) texts.push_back(c.SourceText);
    return texts;
  }
};

// The bench is built on the first call and shared by both benchmarks, so the grid keeps whatever
// the previous benchmark left in it.
TGridBench& Bench() {
  static TGridBench bench;
  return bench;
}

void GridOurs(benchmark::State& state) {
  TGridBench& b = Bench();
  if (!b.problem.empty()) return state.SkipWithError(b.problem.c_str());
  for (auto _ : state) {
    // Each iteration refills the whole grid from game.HighScoreTable.
    b.game.FillHighScores(0, false);
    benchmark::DoNotOptimize(b.Grid().RowCount);
  }
  state.counters["rows"] = b.Grid().RowCount;
}

void GridAddCells(benchmark::State& state) {
  TGridBench& b = Bench();
  if (!b.problem.empty()) return state.SkipWithError(b.problem.c_str());
  // The grid is filled once the way ours does it, and its cell text, row count and shown texts are
  // captured. Then it is rebuilt from that text alone.
  b.game.FillHighScores(0, false);
  const std::string text = b.Grid().GetCells();
  const std::int32_t rows = b.Grid().RowCount;
  const std::vector<std::u16string> shown = b.Shown();
  b.Grid().ClearCells();
  b.Grid().AddCells(text);
  // At least 600 rows are required from 500 entries, so the commented entries must have been
  // wrapped onto extra rows.
  if (b.Grid().RowCount != rows || b.Shown() != shown || rows < 600)
    return state.SkipWithError("the prebuilt text gives another grid");
  for (auto _ : state) {
    // Clearing first gives every iteration an empty grid, as in the check above.
    b.Grid().ClearCells();
    b.Grid().AddCells(text);
    benchmark::DoNotOptimize(b.Grid().RowCount);
  }
  state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(GridOurs)->Name("HighScoreGrid500/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GridAddCells)->Name("HighScoreGrid500/addcells")->Unit(benchmark::kMicrosecond)->UseRealTime();

// After the run, prints one line with ours over addcells against kGridGoal.
int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv, {{"HighScoreGrid500/ours", "HighScoreGrid500/addcells", kGridGoal}});
}
