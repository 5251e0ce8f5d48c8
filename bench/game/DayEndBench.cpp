// The frames of a day's end against the play frame, in one run.
//
// MoneyPictures500/ours is the play frame of level 1-1 of the built game folder with 20
// customers about (TickGame and DrawLevel into an 800 x 600 "MemorySurface", the clock
// 20 ms on per frame) after 500 amounts were made to float up at once with
// CreateMoneyEffect and have all floated away: the frames after them, drawn, outlive
// the effect's life, so that DrawMoneyEffect has seen every one end.
// MoneyPictures500/five is the same frame after 5 such amounts. The records stay with
// their surfaces for reuse; the frame walks only the amounts still shown. Counters:
// records (the money records held) and free (those waiting for reuse).
//
// CompleteFrame/ours is the invoice's frame: the interface file of the game folder with
// its fonts and pictures, the day won by the testers' key (Served and the five-heart row
// at the expert goal), the frames of play run until the game opens "WLevelComplete" over
// the frozen level; then per frame the counting labels ticked on, the windows updated,
// the result screen's effect lists moved on and DrawResultScreen drawing the level, the
// windows (the panel and the invoice) and the expert stamp and flash in "High". The
// frames cover the count-up of the five rows and the stamp after it. Counters: counting
// (the share of frames with a label still counting) and high (effects in "High" at the
// end), and the mean time of a frame in each phase: opening_ms (the window's opening
// effect, its first 0.5 s), counting_ms (a label still counts) and counted_ms (the
// count done: the stamp and the flash). CompleteFrame/playframe is the play frame with
// the same interface, its panel "WGame" drawn over the agency.
//
// After the run two lines give each pair's ratio against its goal.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/GameServiceAdapters.h"
#include "app/TickElements.h"
#include "bench/game/Agency.h"
#include "bench/support/RatioReporter.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace {

using namespace day_bench;

constexpr TGame::Tick kFloatAway = 2000;  // drawn frames after the amounts: past their 1.6 s
constexpr TGame::Tick kInvoiceWait = 5000;  // the invoice opens 2 s after the day is won
constexpr int kMoneyFrames = 500;
constexpr int kCompleteFrames = 200;  // 4 s: the rows count for 2.5 s, then the stamp
constexpr TGame::Tick kOpeningMs = 500;  // the window's opening effect
constexpr double kMoneyGoal = 1.2;
constexpr double kCompleteGoal = 1.5;

// One play frame as the play state runs it: the level's effect lists moved on, the
// game's tick, the clock picture and the level drawn.
void PlayFrame(Agency& a) {
  a.now += kFrameMs;
  const auto t = static_cast<std::uint32_t>(a.now);
  for (const char* list : TGame::kLevelEffectLists)
    if (a.surfaces.GetEffectListIndex(list) >= 0) a.surfaces.UpdateEffectList(list, t);
  a.game.TickGame(a.now);
  a.game.DrawProgress(kFrame);
  a.game.DrawLevel(false);
}

void PlayFor(Agency& a, TGame::Tick ms) {
  for (TGame::Tick t = 0; t < ms; t += kFrameMs) PlayFrame(a);
}

// ---- The floating amounts

// The play frame of a prepared day after `amounts` floating amounts have floated away.
void MoneyFrames(benchmark::State& state, int amounts) {
  static Agency a;
  static const bool read = a.ReadLevel(0, {});
  (void)read;
  a.PrepareDay();
  if (!a.problem.empty()) return state.SkipWithError(a.problem.c_str());
  TGame& g = a.game;
  for (int i = 0; i < amounts; ++i) g.CreateMoneyEffect(100 + i % 900, i % 3 == 0 ? 0 : 10 + i % 90, 100 + i % 600, 300);
  if (g.ActiveMoney.size() != static_cast<std::size_t>(amounts))
    return state.SkipWithError("CreateMoneyEffect did not start every amount");
  PlayFor(a, kFloatAway);
  if (!g.ActiveMoney.empty()) return state.SkipWithError("the amounts have not floated away");
  std::int64_t sent = 0;
  for (auto _ : state) {
    PlayFrame(a);
    benchmark::ClobberMemory();
    if (a.CustomerCount() < kCustomers) {
      state.PauseTiming();
      a.SendCustomer();
      ++sent;
      state.ResumeTiming();
    }
  }
  state.counters["records"] = static_cast<double>(g.MoneyEffects.size());
  state.counters["free"] = static_cast<double>(g.FreeMoney.size());
  state.counters["sent"] = static_cast<double>(sent);
}

void MoneyPictures500(benchmark::State& state) { MoneyFrames(state, 500); }
void MoneyPicturesFive(benchmark::State& state) { MoneyFrames(state, 5); }

// ---- The invoice

// The agency with the interface file of the game folder: its windows, fonts and
// pictures, the game's view of it and the counting labels.
struct Windowed {
  Agency a;
  kav::TKavFontEngine fonts;
  kav::TKavInterfaceEngine ui;
  TGameInterfaceAdapter adapter{ui};
  TTickElements counts;

  Windowed() {
    LoadInterface();
    a.ReadLevel(0, {});
  }

  void LoadInterface() {
    if (!a.problem.empty()) return;
    kav::TKavSurfaceEngine& s = a.surfaces;
    s.InterfaceMethods().DefaultDestination = kFrame;
    fonts.Renderer = s.Renderer();
    ui.Renderer = s.Renderer();
    ui.FontEngine = &fonts;
    const std::string li = a.files.FindOnDisk("Tavorin.li");
    if (li.empty() || !ui.LoadFromFile(li)) {
      a.problem = "Tavorin.li cannot be read";
      return;
    }
    for (const std::string& font : kav::NonBlankLines(ui.GetFontList()))
      if (const std::string xml = a.files.FindOnDisk(font + ".xml"); !xml.empty()) fonts.LoadFromFile(xml);
    for (const std::string& picture : kav::NonBlankLines(fonts.GetPictureList())) a.files.LoadPicture(s, picture);
    for (const std::string& picture : kav::NonBlankLines(ui.GetPictureList())) a.files.LoadPicture(s, picture);
    ui.RecalcForms();
    counts.Ui = &ui;
    a.services.Ui = &adapter;
    a.services.CountUp = [this](const std::string& widget, std::int64_t from, std::int64_t to, std::int64_t start,
                                std::int64_t duration, const std::string& tickSound) {
      counts.AddTickElement(widget, from, false, {}, "", tickSound, "", 0, start, duration, to);
    };
    a.services.StopCounting = [this] { counts.StopTickInterfaceElement(); };
  }

  // The frame's order: the counting labels, the windows, the state's tick, its drawing.
  void PlayFrame() {
    counts.TickInterfaceElement(a.now + kFrameMs);
    ui.UpDateObjects(a.now + kFrameMs);
    ::PlayFrame(a);
  }
  void CompleteFrame() {
    a.now += kFrameMs;
    counts.TickInterfaceElement(a.now);
    ui.UpDateObjects(a.now);
    a.game.TickResultScreen();
    a.game.DrawResultScreen();
  }

  std::string TopWindow() const { return adapter.TopWindow(); }

  // The day won by the testers' key; play goes on until the game opens the invoice.
  void WinDay() {
    a.game.CompleteLevelNow();
    for (TGame::Tick t = 0; t < kInvoiceWait && a.game.State != TGameState::Complete; t += kFrameMs) PlayFrame();
    if (a.game.State != TGameState::Complete || TopWindow() != "WLevelComplete")
      a.problem = "the invoice does not open after the day is won";
    else if (!counts.Running())
      a.problem = "the invoice's labels do not count";
  }
};

Windowed& Invoice() {
  static Windowed w;
  return w;
}

void CompleteFrameOurs(benchmark::State& state) {
  Windowed& w = Invoice();
  w.a.PrepareDay();
  if (w.a.problem.empty()) w.WinDay();
  if (!w.a.problem.empty()) return state.SkipWithError(w.a.problem.c_str());
  // Where the time goes: the frames of the window's opening, those while a label still
  // counts, and those after the count (the stamp and the flash).
  enum TPhase { kOpening, kCounting, kCounted, kPhases };
  std::array<double, kPhases> phaseMs{};
  std::array<int, kPhases> phaseFrames{};
  const TGame::Tick opened = w.a.now;
  std::int64_t counting = 0;
  for (auto _ : state) {
    const TPhase phase = w.a.now - opened < kOpeningMs ? kOpening : w.counts.Running() ? kCounting : kCounted;
    const auto start = std::chrono::steady_clock::now();
    w.CompleteFrame();
    benchmark::ClobberMemory();
    phaseMs[phase] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++phaseFrames[phase];
    counting += w.counts.Running() ? 1 : 0;
  }
  state.counters["counting"] = benchmark::Counter(static_cast<double>(counting), benchmark::Counter::kAvgIterations);
  state.counters["high"] = static_cast<double>(w.a.surfaces.EffectListSize("High"));
  const char* names[kPhases] = {"opening_ms", "counting_ms", "counted_ms"};
  for (int p = 0; p < kPhases; ++p)
    state.counters[names[p]] = phaseFrames[p] > 0 ? phaseMs[p] / phaseFrames[p] : 0.0;
}

void CompleteFramePlay(benchmark::State& state) {
  Windowed& w = Invoice();
  w.a.PrepareDay();
  if (w.a.problem.empty() && w.TopWindow() != "WGame") w.a.problem = "the panel WGame is not open in play";
  if (!w.a.problem.empty()) return state.SkipWithError(w.a.problem.c_str());
  std::int64_t sent = 0;
  for (auto _ : state) {
    w.PlayFrame();
    benchmark::ClobberMemory();
    if (w.a.CustomerCount() < kCustomers) {
      state.PauseTiming();
      w.a.SendCustomer();
      ++sent;
      state.ResumeTiming();
    }
  }
  state.counters["sent"] = static_cast<double>(sent);
}



}  // namespace

BENCHMARK(MoneyPictures500)
    ->Name("MoneyPictures500/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kMoneyFrames);
BENCHMARK(MoneyPicturesFive)
    ->Name("MoneyPictures500/five")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kMoneyFrames);
BENCHMARK(CompleteFrameOurs)
    ->Name("CompleteFrame/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kCompleteFrames);
BENCHMARK(CompleteFramePlay)
    ->Name("CompleteFrame/playframe")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kCompleteFrames);

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"MoneyPictures500/ours", "MoneyPictures500/five", kMoneyGoal},
                                       {"CompleteFrame/ours", "CompleteFrame/playframe", kCompleteGoal}});
}
