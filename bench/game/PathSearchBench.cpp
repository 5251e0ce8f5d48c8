// The path of a walking figure.
//
// PathSearch/ours is FindPath (no cache) over every ordered pair of points of the
// shipped episode's JenGraph, OutGraph and InGraph, and the heroine's opening walk on
// SofitGraph: from the last entrance's PosJen to her waiting zone's PosJen through the
// four SofitPoints. PathSearch/dijkstra answers the same questions with a plain
// Dijkstra search (the opening walk as five legs, one per must-pass point in order):
// the price of the exact trail rule over a shortest path.
//
// PathSearchGrid5/ours and PathSearchGrid5/literal find the path from corner to corner
// of a 5 x 5 grid (points 40 px apart, 40 lines) with FindPath and with the literal
// enumeration.
//
// The episode is read from the built game folder; the log stays off.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "bench/game/BuiltGameFolder.h"
#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/PathSearch.h"
#include "game/TGame.h"

namespace {

struct Question {
  const TGraph* graph = nullptr;
  std::vector<std::int32_t> mustPass;
  std::int32_t from = -1, to = -1;
};

// The shipped episode and the questions asked of its graphs.
struct EpisodeQuestions {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  TGameServices services;
  TGame game;
  std::vector<Question> questions;
  std::string problem;  // non-empty: the set-up failed

  EpisodeQuestions() {
    kav::LogEngine().MainLog = nullptr;
    UseBuiltGameFolder(files);
    services.Surfaces = &surfaces;
    services.Files = &files;
    game.Services = &services;
    if (!game.LoadEpisod("Scene1.xml")) {
      problem = "Scene1.xml cannot be read";
      return;
    }
    const TEpisode& e = game.Episod;
    for (const TGraph* g : {&e.JenGraph, &e.OutGraph, &e.InGraph}) {
      const auto n = static_cast<std::int32_t>(g->Points.size());
      for (std::int32_t from = 0; from < n; ++from)
        for (std::int32_t to = 0; to < n; ++to) questions.push_back({g, {}, from, to});
    }
    AddOpeningWalk();
  }

  void AddOpeningWalk() {
    const TEpisode& e = game.Episod;
    Question walk{&e.SofitGraph, e.SofitPoints, -1, -1};
    for (const TZones& z : e.Zones)
      if (z.Type == ztOutSideIn) walk.from = z.PosJen;
    const std::int32_t wait = game.GetZoneByID(e.StartJenPos);
    if (wait >= 0) walk.to = e.Zones[static_cast<std::size_t>(wait)].PosJen;
    if (walk.from < 0 || walk.to < 0 || walk.mustPass.size() != 4)
      problem = "Scene1.xml has no opening walk with four SofitPoints";
    questions.push_back(std::move(walk));
  }
};

EpisodeQuestions& Episode() {
  static EpisodeQuestions q;
  return q;
}

// ---- The plain Dijkstra search ---------------------------------------------------------

struct Leg {
  std::int64_t length = -1;  // -1: no path
  std::vector<std::int32_t> points;
};

// The shortest path from `from` to `to`, as a plain search builds it: a neighbour list,
// a heap, stop when `to` is settled, then the points walked back.
Leg ShortestLeg(const TGraph& g, std::int32_t from, std::int32_t to) {
  const std::size_t n = g.Points.size();
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> next(n);  // point, length
  for (const TGraphLine& l : g.Lines) {
    if (l.A < 0 || l.B < 0 || static_cast<std::size_t>(l.A) >= n || static_cast<std::size_t>(l.B) >= n) continue;
    const std::int32_t length = EdgeLength(g, l.A, l.B);
    next[static_cast<std::size_t>(l.A)].push_back({l.B, length});
    next[static_cast<std::size_t>(l.B)].push_back({l.A, length});
  }
  std::vector<std::int64_t> dist(n, -1);
  std::vector<std::int32_t> previous(n, -1);
  using Item = std::pair<std::int64_t, std::int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[static_cast<std::size_t>(from)] = 0;
  open.push({0, from});
  while (!open.empty()) {
    const auto [d, p] = open.top();
    open.pop();
    if (d != dist[static_cast<std::size_t>(p)]) continue;
    if (p == to) break;
    for (const auto& [q, length] : next[static_cast<std::size_t>(p)]) {
      std::int64_t& dq = dist[static_cast<std::size_t>(q)];
      if (dq >= 0 && dq <= d + length) continue;
      dq = d + length;
      previous[static_cast<std::size_t>(q)] = p;
      open.push({dq, q});
    }
  }
  Leg leg;
  leg.length = dist[static_cast<std::size_t>(to)];
  if (leg.length < 0) return leg;
  for (std::int32_t p = to; p != from; p = previous[static_cast<std::size_t>(p)]) leg.points.push_back(p);
  leg.points.push_back(from);
  return leg;
}

// One leg per must-pass point, in the order given, then on to `to`.
std::int64_t DijkstraAnswer(const Question& q) {
  std::int64_t total = 0;
  std::int32_t at = q.from;
  std::vector<std::int32_t> stops = q.mustPass;
  stops.push_back(q.to);
  for (std::int32_t stop : stops) {
    const Leg leg = ShortestLeg(*q.graph, at, stop);
    if (leg.length < 0) return -1;
    benchmark::DoNotOptimize(leg.points.data());
    total += leg.length;
    at = stop;
  }
  return total;
}

// Without must-pass points both sides find a path of the same length.
std::string Disagreement(const std::vector<Question>& questions) {
  for (const Question& q : questions) {
    if (!q.mustPass.empty()) continue;
    const TPathResult ours = FindPath(*q.graph, q.mustPass, q.from, q.to);
    const std::int64_t plain = DijkstraAnswer(q);
    if (ours.Found != (plain >= 0) || (ours.Found && ours.Length != plain))
      return "lengths differ from " + std::to_string(q.from) + " to " + std::to_string(q.to);
  }
  return {};
}

void PathSearchOurs(benchmark::State& state) {
  EpisodeQuestions& e = Episode();
  if (!e.problem.empty()) return state.SkipWithError(e.problem.c_str());
  if (const std::string why = Disagreement(e.questions); !why.empty()) return state.SkipWithError(why.c_str());
  for (auto _ : state)
    for (const Question& q : e.questions) {
      TPathResult r = FindPath(*q.graph, q.mustPass, q.from, q.to);
      benchmark::DoNotOptimize(r.Path.data());
    }
  state.counters["questions"] = static_cast<double>(e.questions.size());
}

void PathSearchDijkstra(benchmark::State& state) {
  EpisodeQuestions& e = Episode();
  if (!e.problem.empty()) return state.SkipWithError(e.problem.c_str());
  for (auto _ : state)
    for (const Question& q : e.questions) benchmark::DoNotOptimize(DijkstraAnswer(q));
  state.counters["questions"] = static_cast<double>(e.questions.size());
}

// ---- The grid --------------------------------------------------------------------------

TGraph Grid5() {
  TGraph g;
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x) g.Points.push_back({x * 40, y * 40});
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x) {
      if (x < 4) g.Lines.push_back({y * 5 + x, y * 5 + x + 1});
      if (y < 4) g.Lines.push_back({y * 5 + x, y * 5 + x + 5});
    }
  return g;
}

void PathSearchGrid5Ours(benchmark::State& state) {
  const TGraph g = Grid5();
  for (auto _ : state) {
    TPathResult r = FindPath(g, {}, 0, 24);
    benchmark::DoNotOptimize(r.Path.data());
  }
  state.counters["length"] = FindPath(g, {}, 0, 24).Length;
}

void PathSearchGrid5Literal(benchmark::State& state) {
  const TGraph g = Grid5();
  TPathResult r;
  for (auto _ : state) {
    r = LiteralPathSearch(g, {}, 0, 24);
    benchmark::DoNotOptimize(r.Path.data());
  }
  const TPathResult ours = FindPath(g, {}, 0, 24);
  if (r.Length != ours.Length || r.Path != ours.Path) return state.SkipWithError("FindPath differs from the literal search");
  state.counters["length"] = r.Length;
}

}  // namespace

BENCHMARK(PathSearchOurs)->Name("PathSearch/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PathSearchDijkstra)->Name("PathSearch/dijkstra")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PathSearchGrid5Ours)->Name("PathSearchGrid5/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PathSearchGrid5Literal)->Name("PathSearchGrid5/literal")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
