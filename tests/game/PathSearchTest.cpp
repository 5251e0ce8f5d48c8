// The path of a walking figure: the bound search gives the literal enumeration's trail
// and length on the shipped episode's graphs and on seeded random graphs; hand-made
// graphs show the tie rule, must-pass points, the depth limit, bad indices, the step
// limit and the cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/PathSearch.h"
#include "game/TGame.h"
#include "tests/support/TestSupport.h"

namespace {

using Points = std::vector<TGamePoint>;
using Lines = std::vector<TGraphLine>;
using Steps = std::vector<TPathStep>;
using Indices = std::vector<std::int32_t>;

TGraph Graph(Points points, Lines lines) { return TGraph{std::move(points), std::move(lines)}; }

std::string Describe(const TPathResult& r) {
  std::ostringstream out;
  if (!r.Found) return "not found";
  out << "length " << r.Length << ":";
  for (const TPathStep& s : r.Path) out << " " << s.From << ">" << s.To;
  return out.str();
}

std::string Describe(const TGraph& g, const Indices& mustPass, std::int32_t from, std::int32_t to, int depth) {
  std::ostringstream out;
  out << "from " << from << " to " << to << " depth " << depth << " must-pass";
  for (std::int32_t m : mustPass) out << " " << m;
  out << "; points";
  for (const TGamePoint& p : g.Points) out << " (" << p.X << "," << p.Y << ")";
  out << "; lines";
  for (const TGraphLine& l : g.Lines) out << " (" << l.A << "," << l.B << ")";
  return out.str();
}

// A log file in the test output folder, one per test, marked by message kind.
class LoggedTest : public ::testing::Test {
 protected:
  LoggedTest() : log_(LogPath()) { log_.Forget(); }
  std::vector<std::string> Lines(char kind) { return log_.Lines(kind); }

 private:
  static std::string LogPath() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(TAVORIN_TEST_OUTPUT_DIR) + "/PathSearch-" + info->test_suite_name() + "-" + info->name() +
           ".log";
  }
  kav::test::MarkedLog log_;
};

// The bound search and the literal one agree; false when the literal one ran out of
// its budget (nothing compared).
bool CompareWithLiteral(const TGraph& g, const Indices& mustPass, std::int32_t from, std::int32_t to, int depth,
                        std::int64_t budget) {
  const TPathResult literal = LiteralPathSearch(g, mustPass, from, to, depth, &budget);
  if (budget < 0) return false;
  const TPathResult bound = FindPath(g, mustPass, from, to, depth);
  EXPECT_EQ(Describe(bound), Describe(literal)) << Describe(g, mustPass, from, to, depth);
  return true;
}

// ---- Line lengths ------------------------------------------------------------------------

TEST(PathSearchTest, LineLengthsAreRoundedEuclideanDistances) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const TGraph g = Graph({{0, 0}, {3, 4}, {1, 1}, {1, 2}, {2, 3}, {-7, 0}, {kMin, kMin}, {kMax, kMax}, {0, 0}}, {});
  struct Case {
    std::int32_t a, b, length;
  } cases[] = {
      {0, 1, 5},       // 3-4-5
      {0, 2, 1},       // 1.414
      {0, 3, 2},       // 2.236
      {0, 4, 4},       // 3.606
      {5, 0, 7},       // negative coordinates
      {0, 8, 0},       // the same place
      {3, 3, 0},       // a point to itself
      {6, 7, kMax},    // 6.07e9: held to the largest int32
      {0, -1, 0},      // outside the graph
      {9, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EdgeLength(g, c.a, c.b), c.length) << c.a << "-" << c.b;
    EXPECT_EQ(EdgeLength(g, c.b, c.a), c.length) << c.b << "-" << c.a;
  }
}

// ---- Hand-made graphs ----------------------------------------------------------------------

// A 10 x 10 square: 0 (0,0), 1 (10,0), 2 (10,10), 3 (0,10); a far point 4 (100,0) hangs
// off 1, and point 5 (5,5) in the middle hangs off 0.
const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {100, 0}, {5, 5}};

struct Fixture {
  const char* name;
  Lines lines;
  Indices mustPass;
  std::int32_t from, to;
  int depth;
  bool found;
  Steps path;
  std::int32_t length;
};

TEST(PathSearchTest, HandMadeGraphsGiveTheDefiningTrail) {
  const Fixture cases[] = {
      // Two trails of 20: the first in line order wins, in both orders.
      {"tie: the upper way first", {{0, 1}, {1, 2}, {0, 3}, {3, 2}}, {}, 0, 2, 0, true, {{0, 1}, {1, 2}}, 20},
      {"tie: the lower way first", {{0, 3}, {3, 2}, {0, 1}, {1, 2}}, {}, 0, 2, 0, true, {{0, 3}, {3, 2}}, 20},
      // A line is taken from whichever of its ends the trail stands on.
      {"lines written backwards", {{1, 0}, {2, 1}, {3, 0}, {2, 3}}, {}, 0, 2, 0, true, {{0, 1}, {1, 2}}, 20},
      // 0-3-2-1 (30) is met first and replaced by the strictly shorter 0-1 (10).
      {"a later, shorter trail replaces the first", {{0, 3}, {3, 2}, {2, 1}, {0, 1}}, {}, 0, 1, 0, true, {{0, 1}}, 10},
      {"must-pass picks the longer way", {{0, 1}, {1, 2}, {0, 3}, {3, 2}}, {3}, 0, 2, 0, true, {{0, 3}, {3, 2}}, 20},
      {"must-pass at the start is passed by any line", {{0, 1}, {1, 2}}, {0, 2}, 0, 2, 0, true, {{0, 1}, {1, 2}}, 20},
      // The trail may not come back along the line it went out on.
      {"must-pass at a dead end", {{0, 1}, {1, 2}, {1, 4}}, {4}, 0, 2, 0, false, {}, 0},
      {"must-pass around the square and back", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {2}, 0, 0, 0, true,
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, 40},
      {"from = to without must-pass", {{0, 1}}, {}, 1, 1, 0, true, {}, 0},
      {"from = to in a graph without lines", {}, {}, 3, 3, 0, true, {}, 0},
      {"from = to, must-pass on a dead end", {{0, 1}}, {1}, 0, 0, 0, false, {}, 0},
      {"no line reaches the end", {{0, 1}, {2, 3}}, {}, 0, 2, 0, false, {}, 0},
      // 0-5-2 (7 + 7) is strictly shorter than 0-1-2, met first.
      {"the diagonal way", {{0, 1}, {1, 2}, {0, 5}, {5, 2}}, {}, 0, 2, 0, true, {{0, 5}, {5, 2}}, 14},
      // A line from a point to itself is a step of length 0 like any other: met first,
      // it stays in the kept trail, as the later 0-1 is not strictly shorter.
      {"a line from a point to itself", {{0, 0}, {0, 1}}, {}, 0, 1, 0, true, {{0, 0}, {0, 1}}, 10},
      {"a line from a point to itself, last", {{0, 1}, {0, 0}}, {}, 0, 1, 0, true, {{0, 1}}, 10},
      {"a doubled line: the first is kept", {{0, 1}, {1, 0}}, {}, 0, 1, 0, true, {{0, 1}}, 10},
      // Depth limit: 0-3-2-1 (30, three lines) against 0-4-1 (190, two lines).
      {"depth: no limit", {{0, 3}, {3, 2}, {2, 1}, {0, 4}, {4, 1}}, {}, 0, 1, 0, true, {{0, 3}, {3, 2}, {2, 1}}, 30},
      {"depth: three", {{0, 3}, {3, 2}, {2, 1}, {0, 4}, {4, 1}}, {}, 0, 1, 3, true, {{0, 3}, {3, 2}, {2, 1}}, 30},
      {"depth: two", {{0, 3}, {3, 2}, {2, 1}, {0, 4}, {4, 1}}, {}, 0, 1, 2, true, {{0, 4}, {4, 1}}, 190},
      {"depth: one", {{0, 3}, {3, 2}, {2, 1}, {0, 4}, {4, 1}}, {}, 0, 1, 1, false, {}, 0},
      {"depth: less than zero is no limit", {{0, 3}, {3, 2}, {2, 1}, {0, 4}, {4, 1}}, {}, 0, 1, -5, true,
       {{0, 3}, {3, 2}, {2, 1}}, 30},
  };
  for (const Fixture& c : cases) {
    const TGraph g = Graph(kSquare, c.lines);
    TPathResult expected;
    expected.Found = c.found;
    expected.Path = c.path;
    expected.Length = c.length;
    EXPECT_EQ(Describe(LiteralPathSearch(g, c.mustPass, c.from, c.to, c.depth)), Describe(expected)) << c.name;
    EXPECT_EQ(Describe(FindPath(g, c.mustPass, c.from, c.to, c.depth)), Describe(expected)) << c.name;
  }
}

// ---- Bad indices ---------------------------------------------------------------------------

using PathSearchBadInput = LoggedTest;

TEST_F(PathSearchBadInput, PointsOutsideTheGraphAreNotFoundWithOneWarning) {
  const TGraph g = Graph(kSquare, {{0, 1}, {1, 2}});
  struct Case {
    Indices mustPass;
    std::int32_t from, to;
    const char* warning;
  } cases[] = {
      {{}, -1, 2, "FindPath (-1, 2) - an end outside the graph of 6 points"},
      {{}, 0, 6, "FindPath (0, 6) - an end outside the graph of 6 points"},
      {{}, -1, -1, "FindPath (-1, -1) - an end outside the graph of 6 points"},
      {{1, -1}, 0, 2, "FindPath (0, 2) - must-pass point -1 outside the graph of 6 points"},
      {{1000}, 2, 2, "FindPath (2, 2) - must-pass point 1000 outside the graph of 6 points"},
  };
  std::vector<std::string> warnings;
  for (const Case& c : cases) {
    EXPECT_FALSE(FindPath(g, c.mustPass, c.from, c.to).Found) << c.warning;
    EXPECT_FALSE(LiteralPathSearch(g, c.mustPass, c.from, c.to).Found) << c.warning;
    warnings.push_back(c.warning);
  }
  EXPECT_EQ(Lines('W'), warnings);
  EXPECT_EQ(Lines('E'), std::vector<std::string>{});
}

TEST_F(PathSearchBadInput, LinesWithAnEndOutsideTheGraphAreSkipped) {
  // The bad lines come first and would be the shortest way.
  const TGraph g = Graph(kSquare, {{0, 9}, {-1, 2}, {0, 1}, {1, 2}, {2, 1000}});
  const TPathResult literal = LiteralPathSearch(g, {}, 0, 2);
  EXPECT_EQ(Describe(literal), "length 20: 0>1 1>2");
  EXPECT_EQ(Describe(FindPath(g, {}, 0, 2)), Describe(literal));
  EXPECT_EQ(Lines('W'), (std::vector<std::string>{
                            "FindPath (0, 2) - 3 line(s) with an end outside the graph skipped, the first is line 0"}));
}

TEST_F(PathSearchBadInput, AnEmptyGraphHasNoPath) {
  const TGraph g;
  EXPECT_FALSE(FindPath(g, {}, 0, 0).Found);
  EXPECT_FALSE(LiteralPathSearch(g, {}, 0, 0).Found);
  EXPECT_EQ(Lines('W').size(), 1u);
}

// ---- The step limit ------------------------------------------------------------------------

// Twelve points all joined to each other, point 12 hanging off point 0 and point 13
// off point 1: a trail cannot pass both dead ends, yet every bound says it could, so
// only the step limit ends the search.
TGraph Clique() {
  TGraph g;
  for (int i = 0; i < 12; ++i) g.Points.push_back({(i % 4) * 30, (i / 4) * 30});
  g.Points.push_back({-30, 0});
  g.Points.push_back({-30, 30});
  for (std::int32_t a = 0; a < 12; ++a)
    for (std::int32_t b = a + 1; b < 12; ++b) g.Lines.push_back({a, b});
  g.Lines.push_back({0, 12});
  g.Lines.push_back({1, 13});
  return g;
}

using PathSearchStepLimit = LoggedTest;

TEST_F(PathSearchStepLimit, APathologicalGraphEndsAtTheLimitWithOneError) {
  const TGraph g = Clique();
  const TPathResult r = FindPathWithin(g, {12, 13}, 2, 3, 0, 100'000);
  EXPECT_FALSE(r.Found);
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"FindPath (2, 3) - gave up after 100000 steps, no path found"}));
  std::int64_t budget = 100'000;
  EXPECT_FALSE(LiteralPathSearch(g, {12, 13}, 2, 3, 0, &budget).Found);
  EXPECT_LT(budget, 0);
}

// Twelve points in one place, all joined (lines of length 0); the end 12 hangs off
// point 1, and the must-pass point 13 lies beyond it, reached through 12 (which ends
// the trail) or the long way round through 14 from point 0. Every trail through the
// long way costs 2010, but the bound sees 13 just 10 beyond the end and cannot rule out
// any of the many trails inside the twelve.
TEST_F(PathSearchStepLimit, TheBestTrailSoFarIsKeptAtTheLimit) {
  TGraph g;
  g.Points.assign(12, {0, 0});
  for (std::int32_t a = 0; a < 12; ++a)
    for (std::int32_t b = a + 1; b < 12; ++b) g.Lines.push_back({a, b});
  g.Points.push_back({10, 0});
  g.Points.push_back({20, 0});
  g.Points.push_back({20, 1000});
  g.Lines.insert(g.Lines.end(), {{1, 12}, {12, 13}, {13, 14}, {0, 14}});
  const TPathResult r = FindPathWithin(g, {13}, 2, 12, 0, 100'000);
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.Length, 2010);
  ASSERT_GE(r.Path.size(), 4u);
  EXPECT_EQ(r.Path.front().From, 2);
  const Steps last(r.Path.end() - 3, r.Path.end());
  EXPECT_EQ(last, (Steps{{0, 14}, {14, 13}, {13, 12}}));
  EXPECT_EQ(Lines('E'),
            (std::vector<std::string>{"FindPath (2, 12) - gave up after 100000 steps, the best path so far is kept"}));
}

TEST_F(PathSearchStepLimit, OrdinarySearchesStayFarBelowIt) {
  const TGraph g = Clique();
  constexpr std::int64_t kFarBelow = kPathSearchStepLimit / 100;
  EXPECT_TRUE(FindPathWithin(g, {}, 2, 3, 0, kFarBelow).Found);
  EXPECT_TRUE(FindPathWithin(g, {5}, 2, 3, 0, kFarBelow).Found);
  EXPECT_TRUE(FindPathWithin(g, {7}, 5, 13, 0, kFarBelow).Found);
  EXPECT_EQ(Lines('E'), std::vector<std::string>{});
}

// ---- The literal search as oracle ----------------------------------------------------------

struct RandomCase {
  TGraph graph;
  Indices mustPass;
  std::int32_t from = 0, to = 0;
  int depth = 0;
};

// Up to 12 points on a coarse grid (equal lengths, so ties are common), up to 18 lines
// with now and then a loop, a doubled line or a bad end; up to three must-pass points.
RandomCase MakeRandomCase(std::mt19937& random) {
  auto below = [&](std::uint32_t n) { return static_cast<std::int32_t>(random() % n); };
  RandomCase c;
  const std::int32_t n = 1 + below(12);
  for (std::int32_t i = 0; i < n; ++i) c.graph.Points.push_back({below(5) * 20, below(4) * 20});
  const std::int32_t lines = below(19);
  for (std::int32_t i = 0; i < lines; ++i) {
    TGraphLine l{below(n), below(n)};
    if (below(40) == 0) l.B = below(3) == 0 ? -1 : n + below(3);
    c.graph.Lines.push_back(l);
  }
  for (std::int32_t m = below(4) == 0 ? below(4) : 0; m > 0; --m) c.mustPass.push_back(below(n));
  c.from = below(n);
  c.to = below(4) == 0 ? c.from : below(n);
  c.depth = below(5) == 0 ? 1 + below(8) : 0;
  return c;
}

using PathSearchOracle = LoggedTest;

TEST_F(PathSearchOracle, RandomSmallGraphsGiveTheLiteralTrail) {
  std::mt19937 random(20240611);
  int compared = 0;
  constexpr int kCases = 4000;
  for (int i = 0; i < kCases; ++i) {
    const RandomCase c = MakeRandomCase(random);
    compared += CompareWithLiteral(c.graph, c.mustPass, c.from, c.to, c.depth, 2'000'000);
  }
  // The literal search stays under its budget on nearly every case.
  EXPECT_GE(compared, kCases * 9 / 10);
  EXPECT_EQ(Lines('E'), std::vector<std::string>{});
}

// Square grids of points 40 px apart. The literal search needs about a second from
// corner to corner of a 5 x 5 grid, so it is compared on every pair of a 3 x 3 grid,
// and the 5 x 5 grid is checked against its first shortest trail, worked out by hand.
TGraph Grid(int size) {
  TGraph g;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) g.Points.push_back({x * 40, y * 40});
  for (std::int32_t y = 0; y < size; ++y)
    for (std::int32_t x = 0; x < size; ++x) {
      const std::int32_t p = y * size + x;
      if (x + 1 < size) g.Lines.push_back({p, p + 1});
      if (y + 1 < size) g.Lines.push_back({p, p + size});
    }
  return g;
}

TEST(PathSearchTest, GridsGiveTheLiteralTrail) {
  const TGraph small = Grid(3);
  for (std::int32_t from = 0; from < 9; ++from)
    for (std::int32_t to = 0; to < 9; ++to) {
      EXPECT_TRUE(CompareWithLiteral(small, {}, from, to, 0, 50'000'000));
      EXPECT_TRUE(CompareWithLiteral(small, {4}, from, to, 0, 50'000'000));
      EXPECT_TRUE(CompareWithLiteral(small, {2, 6}, from, to, 6, 50'000'000));
    }
  // Lines go right before down, so the first shortest trail turns down only at the
  // right edge.
  const TPathResult r = FindPath(Grid(5), {}, 0, 24);
  EXPECT_EQ(Describe(r), "length 320: 0>1 1>2 2>3 3>4 4>9 9>14 14>19 19>24");
}

// ---- The shipped episode -------------------------------------------------------------------

// The shipped "Scene1.xml" read from the built game folder.
class ShippedEpisode {
 public:
  ShippedEpisode() {
    const std::string dir = std::string(TAVORIN_GAME_DIR) + "/";
    if (!std::filesystem::exists(dir + kEpisodeFolder + "Scene1.xml")) return;
    files_.FromArchive = false;
    files_.GameDir = dir;
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.is_regular_file()) paths.push_back(e.path().string());
    files_.IndexFolder(paths);
    services_.Surfaces = &surfaces_;
    services_.Files = &files_;
    game.Services = &services_;
    loaded = game.LoadEpisod("Scene1.xml");
  }
  TGame game;
  bool loaded = false;

 private:
  kav::TKavSurfaceEngine surfaces_;
  TGameFiles files_;
  TGameServices services_;
};

ShippedEpisode& Shipped() {
  static ShippedEpisode episode;
  return episode;
}

// The heroine's opening walk: from the last entrance's PosJen to her waiting zone's.
struct OpeningWalk {
  std::int32_t from = -1, to = -1;
};

OpeningWalk OpeningWalkOf(const TGame& game) {
  OpeningWalk walk;
  for (const TZones& z : game.Episod.Zones)
    if (z.Type == ztOutSideIn) walk.from = z.PosJen;
  const std::int32_t wait = game.GetZoneByID(game.Episod.StartJenPos);
  if (wait >= 0) walk.to = game.Episod.Zones[static_cast<std::size_t>(wait)].PosJen;
  return walk;
}

// The episode is read once, before any test's log is open.
class PathSearchShipped : public LoggedTest {
 protected:
  static void SetUpTestSuite() { Shipped(); }
};

TEST_F(PathSearchShipped, EveryPairOfEveryGraphGivesTheLiteralTrail) {
  ShippedEpisode& shipped = Shipped();
  if (!shipped.loaded) GTEST_SKIP() << "no Scene1.xml in " << TAVORIN_GAME_DIR;
  const TEpisode& e = shipped.game.Episod;
  struct Named {
    const char* name;
    const TGraph* graph;
  } graphs[] = {{"JenGraph", &e.JenGraph}, {"SofitGraph", &e.SofitGraph}, {"OutGraph", &e.OutGraph},
                {"InGraph", &e.InGraph}};
  for (const Named& named : graphs) {
    const auto n = static_cast<std::int32_t>(named.graph->Points.size());
    ASSERT_GT(n, 10) << named.name;
    int compared = 0, found = 0;
    for (std::int32_t from = 0; from < n; ++from)
      for (std::int32_t to = 0; to < n; ++to) {
        compared += CompareWithLiteral(*named.graph, {}, from, to, 0, 1'000'000);
        found += FindPath(*named.graph, {}, from, to).Found;
      }
    // The graphs are small and almost trees: the literal search finishes every pair,
    // and every point can reach every other.
    EXPECT_EQ(compared, n * n) << named.name;
    EXPECT_EQ(found, n * n) << named.name;
  }
  EXPECT_EQ(Lines('W'), std::vector<std::string>{});
}

TEST_F(PathSearchShipped, TheOpeningWalkPassesTheFourSofitPoints) {
  ShippedEpisode& shipped = Shipped();
  if (!shipped.loaded) GTEST_SKIP() << "no Scene1.xml in " << TAVORIN_GAME_DIR;
  const TEpisode& e = shipped.game.Episod;
  const OpeningWalk walk = OpeningWalkOf(shipped.game);
  ASSERT_GE(walk.from, 0);
  ASSERT_GE(walk.to, 0);
  ASSERT_EQ(e.SofitPoints.size(), 4u);
  ASSERT_TRUE(CompareWithLiteral(e.SofitGraph, e.SofitPoints, walk.from, walk.to, 0, 50'000'000));
  const TPathResult r = FindPath(e.SofitGraph, e.SofitPoints, walk.from, walk.to);
  ASSERT_TRUE(r.Found);
  for (std::int32_t m : e.SofitPoints) {
    bool passed = false;
    for (const TPathStep& s : r.Path) passed = passed || s.From == m || s.To == m;
    EXPECT_TRUE(passed) << m;
  }
  // The walk takes nine lines: with a depth limit of 8 there is none.
  EXPECT_EQ(r.Path.size(), 9u);
  EXPECT_TRUE(CompareWithLiteral(e.SofitGraph, e.SofitPoints, walk.from, walk.to, 8, 50'000'000));
  EXPECT_FALSE(FindPath(e.SofitGraph, e.SofitPoints, walk.from, walk.to, 8).Found);
}

// ---- The cache -----------------------------------------------------------------------------

TEST(PathSearchTest, TheCacheKeepsOneResultPerQuestionUntilCleared) {
  const TGraph square = Graph(kSquare, {{0, 1}, {1, 2}, {0, 3}, {3, 2}});
  const TGraph other = Graph(kSquare, {{0, 3}, {3, 2}, {0, 1}, {1, 2}});
  TPathCache cache;
  EXPECT_EQ(cache.Size(), 0u);
  const TPathResult& first = cache.Find(square, {}, 0, 2);
  EXPECT_EQ(Describe(first), Describe(FindPath(square, {}, 0, 2)));
  EXPECT_EQ(&cache.Find(square, {}, 0, 2), &first);
  EXPECT_EQ(cache.Size(), 1u);
  // Every part of the question is a different entry.
  struct Question {
    const TGraph* graph;
    Indices mustPass;
    std::int32_t from, to;
    int depth;
  } questions[] = {{&other, {}, 0, 2, 0},  {&square, {3}, 0, 2, 0}, {&square, {}, 2, 0, 0},
                   {&square, {}, 0, 3, 0}, {&square, {}, 0, 2, 1},  {&square, {3, 1}, 0, 2, 0}};
  std::size_t size = 1;
  for (const Question& q : questions) {
    const TPathResult& r = cache.Find(*q.graph, q.mustPass, q.from, q.to, q.depth);
    EXPECT_EQ(Describe(r), Describe(FindPath(*q.graph, q.mustPass, q.from, q.to, q.depth)));
    EXPECT_EQ(cache.Size(), ++size);
    EXPECT_EQ(&cache.Find(*q.graph, q.mustPass, q.from, q.to, q.depth), &r);
  }
  EXPECT_EQ(Describe(cache.Find(other, {}, 0, 2)), "length 20: 0>3 3>2");
  EXPECT_EQ(Describe(cache.Find(square, {}, 0, 2)), "length 20: 0>1 1>2");
  // Depth limits that mean "none" are one question.
  cache.Find(square, {}, 0, 2, -3);
  EXPECT_EQ(cache.Size(), size);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
  EXPECT_EQ(Describe(cache.Find(square, {3}, 0, 2)), "length 20: 0>3 3>2");
  EXPECT_EQ(cache.Size(), 1u);
}

TEST(PathSearchTest, TheCacheTellsAGraphThatGrewAtTheSameAddress) {
  TGraph g = Graph(kSquare, {{0, 1}});
  TPathCache cache;
  EXPECT_FALSE(cache.Find(g, {}, 0, 2).Found);
  g.Lines.push_back({1, 2});
  EXPECT_TRUE(cache.Find(g, {}, 0, 2).Found);
  EXPECT_EQ(cache.Size(), 2u);
}

}  // namespace
