// The scene check: its route search, its findings on small hand-made agencies (one
// good, a table of broken ones), its review picture, and the program itself over
// every episode the game ships.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/PngWriter.h"
#include "tests/support/TestSupport.h"
#include "tools/scenecheck/ReviewPicture.h"
#include "tools/scenecheck/RouteSearch.h"
#include "tools/scenecheck/SceneCheck.h"

namespace {

namespace fs = std::filesystem;
using kav::test::ReadAll;
using kav::test::TempFolder;
using kav::test::WriteAll;
using scenecheck::FindRoute;
using scenecheck::TRoute;
using scenecheck::TRouteGraph;
using ::testing::HasSubstr;

// Fixture scenes and catalogues live under the test-data folder given by the build; the trailing
// slash lets callers append a bare file name.
const std::string kFixtures = std::string(TAVORIN_TEST_DATA_DIR) + "/scenecheck/";

// ---- the route search -----------------------------------------------------------------

struct RouteCase {
  const char* name;
  int points;
  std::vector<std::pair<int, int>> lines;
  int from, to;
  std::vector<int> mustPass;
  TRoute expected;
};

// The rows pin the search down as a trail: a line may be walked either way but never twice, so "a
// dead end cannot be walked back" fails because getting from 3 back to 2 would reuse (1,3). A
// start equal to the end needs no line. Any index out of range, whether in a line, the ends or the
// must-pass list, yields Missing.
TEST(SceneRouteSearch, FindsExactlyTheTrailsTheGameWalks) {
  const std::vector<std::pair<int, int>> square = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  const RouteCase cases[] = {
      {"a line", 3, {{0, 1}, {1, 2}}, 0, 2, {}, TRoute::Found},
      {"lines walk both ways", 3, {{1, 0}, {2, 1}}, 0, 2, {}, TRoute::Found},
      {"a missing line", 3, {{0, 1}}, 0, 2, {}, TRoute::Missing},
      {"to itself", 2, {{0, 1}}, 0, 0, {}, TRoute::Found},
      {"to itself through another point", 2, {{0, 1}}, 0, 0, {1}, TRoute::Missing},
      {"round a loop to pass a point", 4, square, 0, 1, {3}, TRoute::Found},
      {"every must-pass point", 4, square, 0, 1, {3, 2}, TRoute::Found},
      {"a dead end cannot be walked back", 4, {{0, 1}, {1, 2}, {1, 3}}, 0, 2, {3}, TRoute::Missing},
      {"the walk stops at its end", 3, {{0, 1}, {1, 2}}, 0, 1, {2}, TRoute::Missing},
      {"a line with an end out of range is no line", 2, {{0, 5}, {5, 1}}, 0, 1, {}, TRoute::Missing},
      {"an end out of range", 2, {{0, 1}}, 0, 7, {}, TRoute::Missing},
      {"an unset start", 2, {{0, 1}}, -1, 1, {}, TRoute::Missing},
      {"a must-pass point out of range", 2, {{0, 1}}, 0, 1, {9}, TRoute::Missing},
  };
  // The graph is built fresh for each row, and the row's name is streamed so a failure says which
  // row broke.
  for (const RouteCase& c : cases) {
    const TRouteGraph graph{c.points, c.lines};
    EXPECT_EQ(FindRoute(graph, c.from, c.to, c.mustPass), c.expected) << c.name;
  }
}

// A grid of w x h points with its horizontal and vertical lines.
TRouteGraph Grid(int w, int h) {
  // Point (x, y) gets index y*w + x and links to its right and its lower neighbour where they
  // exist; Grid(2, 2) gives the lines (0,1), (0,2), (1,3), (2,3).
  TRouteGraph g{w * h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x + 1 < w) g.Lines.emplace_back(y * w + x, y * w + x + 1);
      if (y + 1 < h) g.Lines.emplace_back(y * w + x, (y + 1) * w + x);
    }
  return g;
}

// The fifth argument caps the search. Found or Missing can come back well under the cap when the
// graph settles the question quickly; Undecided means the cap ran out first.
TEST(SceneRouteSearch, AnUndecidableSearchEndsAtItsBudget) {
  // A 6 x 6 grid with a dead end at 36 and, behind the single line (5,37), a triangle
  // 37-38-39: a trail may end in either but never come back out.
  TRouteGraph g = Grid(6, 6);
  // The grid uses indices 0..35, so the four extra points are 36..39; in grid numbering 14 is
  // (2,2) and 35 is (5,5).
  g.PointCount += 4;
  for (const auto& line : std::vector<std::pair<int, int>>{{0, 36}, {5, 37}, {37, 38}, {38, 39}, {39, 37}})
    g.Lines.push_back(line);
  // Passing the dead end is refused at once, whatever the grid.
  EXPECT_EQ(FindRoute(g, 14, 35, {36}, 1000), TRoute::Missing);
  // A trail may end at the dead end because it never has to leave it; 30 lies on the way.
  EXPECT_EQ(FindRoute(g, 14, 36, {30}, 1000), TRoute::Found);
  // Passing the triangle is as impossible, but only a search of every trail of the grid
  // would prove it: the budget ends it.
  EXPECT_EQ(FindRoute(g, 14, 35, {38}, 100000), TRoute::Undecided);
  // For the same reason, ending inside the triangle succeeds even though passing through it
  // cannot.
  EXPECT_EQ(FindRoute(g, 14, 38, {35}, 100000), TRoute::Found);
  // The default budget, used when none is given, is enough to find a route through three corners;
  // a budget of 1 gives up before finding it.
  EXPECT_EQ(FindRoute(g, 14, 35, {0, 5, 30}), TRoute::Found);
  EXPECT_EQ(FindRoute(g, 14, 35, {0, 5, 30}, 1), TRoute::Undecided);
}

// ---- findings on small agencies ---------------------------------------------------------

// A game folder holding one scene (the good fixture with some text replaced), its
// background and the customer types of its level.
class SceneCheckTest : public ::testing::Test {
 protected:
  // Each test gets a fresh TempFolder laid out like a game folder: Data/Pictures for the
  // background, Data/XMLS for the level catalogues, and Data/XMLS_Levels for the scene that Check
  // writes.
  void SetUp() override {
    good_ = ReadAll(kFixtures + "SceneGood.xml");
    // ASSERT in SetUp keeps the test body from running on an empty fixture.
    ASSERT_FALSE(good_.empty());
    // A 16 x 16 picture of even grey, 90 in each channel; the review-picture test looks for this
    // colour at a free place.
    const std::vector<std::uint8_t> rgb(16 * 16 * 3, 90);
    fs::create_directories(folder_.PathOf("Data/Pictures"));
    ASSERT_TRUE(kav::WritePng(folder_.PathOf("Data/Pictures/FixtureBack.png"), 16, 16, rgb.data(), nullptr));
    for (const char* catalogue : {"Pers.xml", "ZonesPrices.xml"})
      WriteAll(folder_.PathOf(std::string("Data/XMLS/") + catalogue), ReadAll(kFixtures + catalogue));
  }

  using Edits = std::vector<std::pair<std::string, std::string>>;

  // Writes the good scene with each first occurrence of an edit's text (which must
  // occur) replaced, and checks it.
  scenecheck::TSceneCheckResult Check(const Edits& edits = {}, const std::string& picture = "") {
    // Edits are applied in order to the running text, so a later edit may match text that an
    // earlier one produced.
    std::string text = good_;
    for (const auto& [from, to] : edits) {
      const std::size_t at = text.find(from);
      // A missing anchor fails the test but leaves the text as it is, so the remaining edits and
      // the check still run.
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    // The scene is always written under the same name, so each Check overwrites the last one; the
    // tests that run the program call Check only to leave the wanted scene on disk.
    WriteAll(folder_.PathOf("Data/XMLS_Levels/SceneFixture.xml"), text);
    return scenecheck::CheckSceneFile(folder_.Path().string(), "SceneFixture.xml", picture);
  }

  // One finding per line, marked "E " or "W ", for failure messages.
  static std::string Dump(const scenecheck::TFindings& f) {
    std::string out;
    for (const auto& x : f.List) out += (x.Error ? "E " : "W ") + x.Text + "\n";
    return out;
  }

  TempFolder folder_;
  std::string good_;
};

TEST_F(SceneCheckTest, TheGoodSceneHasNoFindings) {
  const auto result = Check();
  EXPECT_EQ(result.FileName, "SceneFixture.xml");
  EXPECT_TRUE(result.Findings.List.empty()) << Dump(result.Findings);
}

struct BrokenCase {
  const char* name;
  const char* from;
  const char* to;
  const char* finding;  // a part of one finding
};

// Each row applies a single edit and needs at least one error whose text contains `finding`; other
// findings may come with it. Two rows share the same edit so they can check both the checker's own
// error and the game loader's log line.
TEST_F(SceneCheckTest, EachBrokenSceneIsAnError) {
  const BrokenCase cases[] = {
      {"a missing line", "(3,4) (3,5)", "(3,5)",
       "no inside route from zone 20 (Role) PosPers 3 to zone 20 (Role) PosPersIn 4"},
      {"a street end cut off", "<OutLines>(0,1) (1,2)", "<OutLines>(0,1)",
       "no street route from zone 2 (OutSide) PosPers 2 to zone 4 (OutSideIn) PosPers 1"},
      {"a seat cut off", "(1,2) (2,3) ", "", "no inside route from zone 5 (InSideOut) PosPers 0 to zone 101 (Begin) PosPers 2"},
      {"an index out of range", "PosJen=\"3\" PosJenIn", "PosJen=\"57\" PosJenIn",
       "zone 20 (Role) PosJen 57 is outside JenPoints (6 points)"},
      {"the loader's warning on it", "PosJen=\"3\" PosJenIn", "PosJen=\"57\" PosJenIn", "game log: "},
      {"a line end out of range", "(6,0)</InLines>", "(6,0) (3,99)</InLines>",
       "InLines line 7 (3,99) has an end outside InPoints (7 points)"},
      {"a must-pass point out of range", "PointsAfterGo=\"6\"", "PointsAfterGo=\"60\"",
       "zone 15 (Kassa) PointsAfterGo 60 is outside InPoints"},
      {"not an index", "PosPers=\"6\" PosJen", "PosPers=\"six\" PosJen", "zone 16 (Kassa) PosPers 'six' is not an integer"},
      {"a missing street end", "ID=\"2\" Type=\"OutSide\"", "ID=\"2\" Type=\"Picture\"",
       "missing essential: 2 street ends (OutSide) needed, 1 found"},
      {"no cash desk", "StartZones=\"101 15 16 20\"", "StartZones=\"101 20\"",
       "missing essential: 1 cash-desk place (Kassa) needed, 0 found"},
      {"no heroine's place", "StartJenPos=\"7\"", "StartJenPos=\"9\"",
       "missing essential: StartJenPos names zone 9, which does not exist"},
      {"a station without the heroine's place", " PosJen=\"3\" PosJenIn=\"4\"", "", "zone 20 (Role) has no PosJen"},
      {"inside point 0 is not the exit", "Type=\"InSideOut\" Rect=\"380,520,420,570\" PosPers=\"0\"",
       "Type=\"InSideOut\" Rect=\"380,520,420,570\" PosPers=\"2\"",
       "inside point 0 must be the PosPers of zone 5 (InSideOut), which stands at inside point 2"},
      {"inside point 1 is not the no-seat place", "Type=\"NoPlase\" Rect=\"380,480,420,510\" PosPers=\"1\"",
       "Type=\"NoPlase\" Rect=\"380,480,420,510\" PosPers=\"2\"",
       "inside point 1 must be the PosPers of zone 6 (NoPlase), which stands at inside point 2"},
      {"a queue place's way in blocked", "PointsBuzy=\"5\"", "PointsBuzy=\"4\"",
       "no inside route from zone 20 (Role) PosPers 3 to zone 16 (Kassa) PosPers 6 through PointsBuzy 4"},
      {"a way out past a dead end", "PointsAfterGo=\"6\"", "PointsAfterGo=\"4\"",
       "no inside route from zone 15 (Kassa) PosPers 5 to zone 5 (InSideOut) PosPers 0 through PointsAfterGo 4"},
      {"the opening walk past its end", "SofitPoints=\"0 3 5 1\"", "SofitPoints=\"0 3 5 2\"",
       "no ceiling-light route from zone 4 (OutSideIn) PosJen 0 to zone 7 (Jen) PosJen 1 through SofitPoints 0 3 5 2"},
      {"the heroine cut off from a zone", "(0,3) (3,5) (5,1) (1,2)", "(0,3) (1,2)",
       "no heroine route from zone 7 (Jen) PosJen 1 to zone 15 (Kassa) PosJen 5"},
      {"the cleaner cut off", "(1,2) (3,4) (0,1)</JenLines>", "(3,4) (0,1)</JenLines>",
       "no heroine route from zone 8 (Jen) PosJen 2 to zone 20 (Role) PosJenIn 4"},
      {"a missing picture", "BackPicture=\"FixtureBack.png\"", "BackPicture=\"Nowhere.png\"",
       "BackPicture 'Nowhere.png' is not in the game folder"},
      {"a path for a name", "BackPicture=\"FixtureBack.png\"", "BackPicture=\"../FixtureBack.png\"",
       "BackPicture '../FixtureBack.png' is not a bare file name"},
      {"a missing effect", "<Zones>", "<Effects><Effect FileName=\"efNowhere.xml\"/></Effects><Zones>",
       "Effects FileName 'efNowhere.xml' is not in the game folder"},
      {"a missing music", "<Level>", "<Level Music=\"_nowhere.ogg\">", "level 0 Music '_nowhere.ogg' is not in the game folder"},
      {"an unknown zone type", "Type=\"Role\"", "Type=\"role\"", "zone 20 (role) Type 'role' is no zone type"},
      {"a zone ID twice", "ID=\"16\"", "ID=\"15\"", "zone ID 15 is used by more than one zone"},
      {"a two-person station without its second place", "PersInZoneTime=\"5000\"", "PersInZoneTime=\"5000\" TwoPers=\"True\"",
       "zone 20 (Role) takes two customers but has no PosPers2"},
  };
  for (const BrokenCase& c : cases) {
    const auto result = Check({{c.from, c.to}});
    // A matching warning is not enough: the search below also requires f.Error.
    EXPECT_GT(result.Findings.Errors(), 0u) << c.name;
    const bool found = std::any_of(result.Findings.List.begin(), result.Findings.List.end(), [&](const auto& f) {
      return f.Error && f.Text.find(c.finding) != std::string::npos;
    });
    EXPECT_TRUE(found) << c.name << ": expected \"" << c.finding << "\" among\n" << Dump(result.Findings);
  }
}

TEST_F(SceneCheckTest, ALongCameraServiceIsOnlyAWarning) {
  // Renaming the Role zone to Kamera keeps its PersInZoneTime of 5000, and the check reports that
  // only as a warning.
  const auto result = Check({{"Type=\"Role\"", "Type=\"Kamera\""}});
  EXPECT_EQ(result.Findings.Errors(), 0u) << Dump(result.Findings);
  ASSERT_EQ(result.Findings.Warnings(), 1u) << Dump(result.Findings);
  EXPECT_THAT(result.Findings.List[0].Text, HasSubstr("zone 20 (Kamera) PersInZoneTime 5000 is above 300"));
  // At exactly 300 nothing is reported, so the limit applies strictly above 300.
  const auto shortService =
      Check({{"Type=\"Role\"", "Type=\"Kamera\""}, {"PersInZoneTime=\"5000\"", "PersInZoneTime=\"300\""}});
  EXPECT_TRUE(shortService.Findings.List.empty()) << Dump(shortService.Findings);
}

TEST_F(SceneCheckTest, OnlyStationsSomeLevelCanOwnAreWalkedTo) {
  // Booth 20 without its way in: nobody can own it, so nobody walks there ...
  const Edits unowned = {{"(3,4) (3,5)", "(3,5)"}, {"StartZones=\"101 15 16 20\"", "StartZones=\"101 15 16\""}};
  // With the line (3,4) gone and zone 20 dropped from StartZones, the unreachable booth yields no
  // findings at all.
  const auto none = Check(unowned);
  EXPECT_TRUE(none.Findings.List.empty()) << Dump(none.Findings);
  // ... until a level adds it, or the shop sells it.
  Edits added = unowned;
  added.push_back({"<Level>", "<Level AddZones=\"20\">"});
  Edits sold = unowned;
  sold.push_back({"PersInZoneTime=\"5000\"", "PersInZoneTime=\"5000\" Buy=\"True\""});
  // Either change makes zone 20 ownable again, so the cut line shows up once more as exactly one
  // error.
  for (const Edits& edits : {added, sold}) {
    const auto result = Check(edits);
    EXPECT_EQ(result.Findings.Errors(), 1u) << Dump(result.Findings);
    EXPECT_THAT(Dump(result.Findings), HasSubstr("no inside route from zone 20 (Role) PosPers 3"));
  }
}

TEST_F(SceneCheckTest, TheReviewPictureShowsZonesAndGraphs) {
  // Written into the build's test output folder so it can be looked at after the run.
  const std::string path = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/scenecheck-fixture.png";
  const auto result = Check({}, path);
  ASSERT_TRUE(result.PictureError.empty()) << result.PictureError;
  int w = 0, h = 0;
  std::string rgb, alpha;
  ASSERT_TRUE(kav::ReadPngForTest(path, w, h, rgb, alpha));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // The colour at (x, y) is `colour` (0x00BBGGRR), give or take the blend's rounding.
  const auto near = [&](int x, int y, std::uint32_t colour) {
    // For pixel (x, y) the red byte sits at (y*800 + x)*3. Channel k comes from bits 8k..8k+7 of
    // `colour`, so red is the low byte, and each channel may be off by up to 2.
    const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 3;
    for (int k = 0; k < 3; ++k)
      if (std::abs(static_cast<unsigned char>(rgb[i + k]) - static_cast<int>((colour >> (8 * k)) & 0xFF)) > 2)
        return false;
    return true;
  };
  using scenecheck::kGraphColours;
  // Inside point 2 (200,450), street point 0 (0,590), heroine point 5 (600,250) and the
  // same light point 3 pixels further, each in its graph's colour; the fixture's
  // background at a free place.
  EXPECT_TRUE(near(200, 450, kGraphColours[scenecheck::kInGraph]));
  EXPECT_TRUE(near(1, 590, kGraphColours[scenecheck::kOutGraph]));
  EXPECT_TRUE(near(600, 250, kGraphColours[scenecheck::kJenGraph]));
  EXPECT_TRUE(near(603, 253, kGraphColours[scenecheck::kSofitGraph]));
  // 0x5A5A5A is 90 in every channel, the grey that SetUp painted.
  EXPECT_TRUE(near(10, 10, 0x5A5A5A));
  // Makes sure the free place is not also drawn over in the inside graph's colour.
  EXPECT_FALSE(near(10, 10, kGraphColours[scenecheck::kInGraph]));
}

// ---- the program ----------------------------------------------------------------------

struct RunResult {
  // -1 stands for a tool that could not be started or did not exit normally.
  int status = -1;
  std::string out;
};

RunResult RunTool(const std::string& args) {
  RunResult r;
  // 2>&1 folds stderr into the captured text, so `out` holds both the findings and any usage
  // message.
  FILE* p = popen((std::string(SCENECHECK_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  // Reads in 4096-byte chunks until fread returns 0 at the end of the stream.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  const int status = pclose(p);
  // pclose gives a wait status; a run ended by a signal reports -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST_F(SceneCheckTest, TheProgramReportsLinesAndExitCodes) {
  Check();
  // Single quotes keep the temp path as one shell word.
  const std::string folder = "'" + folder_.Path().string() + "'";
  const RunResult good = RunTool(folder + " SceneFixture.xml");
  EXPECT_EQ(good.status, 0) << good.out;
  // A clean scene prints nothing at all.
  EXPECT_EQ(good.out, "");
  // A path works as a bare name does.
  EXPECT_EQ(RunTool(folder + " " + folder_.PathOf("Data/XMLS_Levels/SceneFixture.xml")).status, 0);

  Check({{"(3,4) (3,5)", "(3,5)"}});
  const RunResult broken = RunTool(folder + " SceneFixture.xml");
  // Errors give exit 1 and lines of the form "scenecheck: FILE: TEXT".
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(broken.out, HasSubstr("scenecheck: SceneFixture.xml: no inside route from zone 20 (Role) PosPers 3"));

  Check({{"Type=\"Role\"", "Type=\"Kamera\""}});
  const RunResult warned = RunTool(folder + " SceneFixture.xml");
  // Warnings alone keep exit 0 and put "warning: " after the file name.
  EXPECT_EQ(warned.status, 0);
  EXPECT_THAT(warned.out, HasSubstr("scenecheck: SceneFixture.xml: warning: zone 20 (Kamera)"));

  // 2 for missing arguments, 1 for a scene that is not there.
  EXPECT_EQ(RunTool("").status, 2);
  EXPECT_EQ(RunTool(folder).status, 2);
  EXPECT_EQ(RunTool(folder + " SceneNowhere.xml").status, 1);
}

TEST(SceneCheckShipped, EveryShippedSceneIsWalkable) {
  // Runs the built program rather than CheckSceneFile on every Scene*.xml of the shipped game
  // folder and asks for a review picture each time.
  const fs::path levels = fs::path(TAVORIN_GAME_DIR) / "Data" / "XMLS_Levels";
  std::vector<std::string> scenes;
  std::error_code ec;
  // With the error_code form, a missing folder leaves the loop empty instead of throwing; the
  // ASSERT below then reports it.
  for (const auto& entry : fs::directory_iterator(levels, ec)) {
    const std::string name = entry.path().filename().string();
    // rfind at position 0 tests only for the "Scene" prefix.
    if (name.rfind("Scene", 0) == 0 && entry.path().extension() == ".xml") scenes.push_back(name);
  }
  ASSERT_FALSE(scenes.empty()) << "no Scene*.xml in " << levels;
  for (const std::string& scene : scenes) {
    const std::string picture = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/scenecheck-" + scene + ".png";
    const RunResult r = RunTool("'" + std::string(TAVORIN_GAME_DIR) + "' " + scene + " '" + picture + "'");
    EXPECT_EQ(r.status, 0) << scene << ":\n" << r.out;
    // Each run must also leave its review picture behind.
    EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
  }
}

}  // namespace
