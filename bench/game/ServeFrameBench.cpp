// The serving frame against the title frame and the plain play frame, in one run.
//
// ServeFrame20/ours is one serving frame of level 1-1 of the built game folder (the
// player owns the second role booth 21, the two-person film set 31 and the second
// fitting 41 too): TickGame and DrawLevel into an 800 x 600 "MemorySurface", the clock
// 20 ms on per frame. Before the frames 20 customers are sent in as for PlayFrame20/ours,
// and seated ones are put down on every station, as a drop does (seven customers in
// the six stations: booths 20 and 21, film sets 30 and 31 with two, fittings 40 and 41),
// each served as the heroine's arrival does and walked in; an eighth goes to pay and
// stands at the head of the cash desk. The stations' service time is stretched to ten
// minutes, so that all seven stay inside through the frames with their effects: the
// customers' try-out spotlights and the clapperboards; the sparkle frames, started on
// every station before it was taken, run in each station's list. A two-customer combo
// runs in "Coins" (started again, outside the timing, when it has ended), three booths
// and fittings are in the heroine's queue with their markers shown, and she walks from
// one to the next (the queue is filled up again outside the timing). Counters: inside
// (customers inside a station, the mean after each frame), customers, markers, walking
// (the share of frames the heroine walks in) and combos (started during the frames).
//
// ServeFrame20/title is the title frame as PlayFrame20/title draws it, and
// ServeFrame20/playframe the plain play frame of PlayFrame20/ours. After the run two
// lines give ServeFrame20/ours ÷ title against the goal of at most 4x, and
// ServeFrame20/ours ÷ playframe.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/game/Agency.h"
#include "bench/support/RatioReporter.h"

namespace {

using namespace day_bench;

constexpr std::size_t kInside = 7;          // the stations' places: 20, 21, 30, 31 (two), 40, 41
constexpr std::int32_t kStretchedService = 600000;  // ms: nobody steps out during the frames
constexpr std::size_t kQueued = 3;
constexpr std::int32_t kHeadCashPlace = 15;
constexpr double kGoal = 4.0;

bool Station(tZoneTypes t) { return t == ztKabinka || t == ztFootWears || t == ztMakeUp; }

struct Serving {
  Agency a;
  std::string combo;  // the combo effect running in "Coins"

  Serving() { a.ReadLevel(0, {21, 31, 41}); }

  TGame& G() { return a.game; }
  const TZones& ZoneAt(std::int32_t z) { return G().Episod.Zones[static_cast<std::size_t>(z)]; }

  bool Seated(const tPerson& p) {
    const std::int32_t z = G().GetZoneByID(p.ZoneID);
    return !p.Passerby && !p.Leaving && p.Graph == 1 && p.AtPlace && !p.Walking && z >= 0 &&
           ZoneAt(z).Type == ztBegin;
  }
  std::int32_t FirstSeated() {
    for (std::size_t i = 0; i < G().Pers.size(); ++i)
      if (Seated(G().Pers[i])) return static_cast<std::int32_t>(i);
    return -1;
  }
  std::vector<std::int32_t> InsideStations() {
    std::vector<std::int32_t> inside;
    for (std::size_t i = 0; i < G().Pers.size(); ++i) {
      const tPerson& p = G().Pers[i];
      const std::int32_t z = G().GetZoneByID(p.ZoneID);
      if (!p.Passerby && !p.Leaving && p.AtPlace && p.State == kStIntoZone && z >= 0 && Station(ZoneAt(z).Type))
        inside.push_back(static_cast<std::int32_t>(i));
    }
    return inside;
  }
  bool PayingAtHead() {
    for (const tPerson& p : G().Pers)
      if (!p.Leaving && p.ZoneID == kHeadCashPlace && p.State == kStCashDesk && !p.Walking) return true;
    return false;
  }

  // Every station stretched and sparkling, before any customer is put down.
  void PrepareStations() {
    for (TZones& z : G().Episod.Zones)
      if (Station(z.Type)) z.PersInZoneTime = kStretchedService;
    for (tZoneTypes t : {ztKabinka, ztFootWears, ztMakeUp}) {
      G().AllowedType = t;
      G().StartSparkleFrames(a.now);
    }
    G().AllowedType = ztAny;
  }

  // A seated customer onto each station place still free, as a drop and the heroine's
  // arrival do; one frame after each, so that the choice is settled.
  void FillStations() {
    for (std::size_t i = 0; i < G().Episod.Zones.size(); ++i) {
      const auto zone = static_cast<std::int32_t>(i);
      const TZones& z = ZoneAt(zone);
      const bool free = !z.Busy || (z.TwoPers && G().CustomersAtZone(zone) < 2);
      if (!z.Present || !Station(z.Type) || !free) continue;
      const std::int32_t who = FirstSeated();
      if (who < 0) return;
      G().PlaceOnZone(who, zone, 0, a.now);
      if (z.Type != ztFootWears) G().ServeCustomer(who, zone, a.now);
      a.Frames(kFrameMs, false);
    }
  }

  void PrepareServing() {
    a.PrepareDay();
    if (!a.problem.empty()) return;
    PrepareStations();
    for (int round = 0; round < 400; ++round) {
      FillStations();
      if (InsideStations().size() >= kInside && !PayingAtHead()) {
        const std::int32_t who = FirstSeated();
        if (who >= 0) G().GoToPay(G().Pers[static_cast<std::size_t>(who)], who);
      }
      if (a.CustomerCount() < kCustomers) a.SendCustomer();
      if (InsideStations().size() >= kInside && PayingAtHead() && a.CustomerCount() >= kCustomers) break;
      a.Frames(250, false);
    }
    if (InsideStations().size() < kInside) a.problem = "the stations could not be filled";
    if (a.problem.empty() && !PayingAtHead()) a.problem = "nobody stands at the cash desk";
    G().HeroineBusyUntil = 0;  // the fitting's service kept her; she walks in the frames
    StartCombo();
    FillQueue();
  }

  bool ComboRuns() {
    kav::TKavSurfaceEngine& s = a.surfaces;
    return !combo.empty() && s.GetEffectListIndex("Coins") >= 0 && s.GetEffectFromList(combo, "Coins") != nullptr;
  }
  // Two customers inside their stations as a combo; the effect begins 500 ms later.
  bool StartCombo() {
    const std::vector<std::int32_t> inside = InsideStations();
    if (inside.size() < 2) return false;
    G().StartCombo({inside[0], inside[1]}, a.now);
    combo = "efCombo2.xml_" + std::to_string(a.now);
    return true;
  }

  // The booths and fittings, in turn, into the heroine's queue; she sets off.
  void FillQueue() {
    static std::size_t next = 0;
    std::vector<std::int32_t> targets;
    for (std::size_t i = 0; i < G().Episod.Zones.size(); ++i)
      if (ZoneAt(static_cast<std::int32_t>(i)).Present &&
          (ZoneAt(static_cast<std::int32_t>(i)).Type == ztKabinka || ZoneAt(static_cast<std::int32_t>(i)).Type == ztMakeUp))
        targets.push_back(static_cast<std::int32_t>(i));
    for (std::size_t tries = 0; G().JenActions.size() < kQueued && tries < 2 * targets.size(); ++tries)
      G().QueueZone(targets[next++ % targets.size()], a.now);
    G().SendHeroineIfFree();
  }
};

Serving& Serve() {
  static Serving s;
  return s;
}

Agency& Plain() {
  static Agency a;
  static const bool read = a.ReadLevel(0, {});
  (void)read;
  return a;
}

void ServeFrameOurs(benchmark::State& state) {
  Serving& s = Serve();
  s.PrepareServing();
  if (!s.a.problem.empty()) return state.SkipWithError(s.a.problem.c_str());
  if (!s.ComboRuns()) s.a.Frames(kFrameMs, false);
  if (!s.ComboRuns()) return state.SkipWithError("the combo effect does not run");
  std::int64_t inside = 0, customers = 0, markers = 0, walking = 0, combos = 0;
  for (auto _ : state) {
    s.a.Frames(kFrameMs, true);
    benchmark::ClobberMemory();
    inside += static_cast<std::int64_t>(s.InsideStations().size());
    customers += static_cast<std::int64_t>(s.a.CustomerCount());
    markers += static_cast<std::int64_t>(s.G().QueueMarkers().size());
    walking += s.G().Heroine.Walking ? 1 : 0;
    if (s.a.CustomerCount() < kCustomers || !s.ComboRuns() || s.G().JenActions.size() < kQueued) {
      state.PauseTiming();
      if (s.a.CustomerCount() < kCustomers) s.a.SendCustomer();
      if (!s.ComboRuns() && s.StartCombo()) ++combos;
      s.FillQueue();
      state.ResumeTiming();
    }
  }
  auto mean = [](std::int64_t sum) { return benchmark::Counter(static_cast<double>(sum), benchmark::Counter::kAvgIterations); };
  state.counters["inside"] = mean(inside);
  state.counters["customers"] = mean(customers);
  state.counters["markers"] = mean(markers);
  state.counters["walking"] = mean(walking);
  state.counters["combos"] = static_cast<double>(combos);
}

void ServeFrameTitle(benchmark::State& state) { TitleFrames(Plain(), state); }
void ServeFramePlay(benchmark::State& state) { PlayFrames(Plain(), state); }

using bench_support::RatioReporter;

void PrintRatio(const RatioReporter& r, const char* of, const char* to, const char* goal) {
  const std::optional<double> ratio = r.Ratio(of, to);
  if (!ratio) {
    std::printf("%s / %s: not measured\n", of, to);
    return;
  }
  std::printf("%s / %s = %.2fx%s\n", of, to, *ratio, goal);
}

}  // namespace

// The frames run a fixed 10 s of the day, so that every run sees the same day.
constexpr int kServeFrames = 500;

BENCHMARK(ServeFrameOurs)
    ->Name("ServeFrame20/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kServeFrames);
BENCHMARK(ServeFrameTitle)->Name("ServeFrame20/title")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ServeFramePlay)
    ->Name("ServeFrame20/playframe")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kServeFrames);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  char goal[64];
  std::snprintf(goal, sizeof goal, " (goal: at most %.0fx)", kGoal);
  PrintRatio(reporter, "ServeFrame20/ours", "ServeFrame20/title", goal);
  PrintRatio(reporter, "ServeFrame20/ours", "ServeFrame20/playframe", "");
  return 0;
}
