// The real program reading the gameplay's data: the catalogues at start-up, the first
// episode and its levels on a new game and on Continue, damaged content in a copied
// installation, and the fixed frame clock that makes a run repeatable.
//
// Screen positions used below (800 x 600, windows centred):
//   title:    Play (134, 234)
//   continue: window at (170, 130); Play saved (400, 330)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"

namespace {

using kav::test::ErrorCount;
using kav::test::FirstOutOfOrder;

// The name prompt of a first start answered, then Play on the title: a player at the
// first level starts a new game at once.
constexpr const char* kNewGame =
    "2600 expect WYourName\n"
    "2700 text Anna\n"
    "2800 key 13\n"
    "2900 expect WTitle\n"
    "3000 click 134 234\n"
    "3500 quit\n";

class GameDataRun : public ProgramRunTest {
 protected:
  std::string Play(const std::string& script) {
    std::ofstream(Path("input.txt")) << script;
    exitCode_ = Run(std::string(kEnvironment) + "TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  std::string Play(kav::test::CopiedInstall& copy, const std::string& script) {
    std::ofstream(Path("input.txt")) << script;
    exitCode_ = Run(copy, std::string(kEnvironment) + "TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  static constexpr const char* kEnvironment =
      "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_SKIP_STORY=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 "
      "TAVORIN_EXIT_AFTER_MS=60000 ";

  int exitCode_ = -1;
};

TEST_F(GameDataRun, TheCataloguesAreReadInTheirOrderBeforeTheTitle) {
  exitCode_ = Run("SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_EXIT_AT_TITLE=1");
  const std::string log = Log();
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(FirstOutOfOrder(log, {"TGame.LoadPersons (Pers.xml) - Done", "TGame.LoadFilm (Films.xml) - Done",
                                  "TGame.LoadRole (Roles.xml) - Done", "TGame.LoadIcon (Icons.xml) - Done",
                                  "TGame.LoadCups (Cups.xml) - Done", "TGame.LoadZonesPrices (ZonesPrices.xml) - Done",
                                  "TGame.LoadBurgers (Burgers.xml) - Done", "TGame.LoadFrames (Frames.xml) - Done",
                                  "TGame.LoadSkills (Skills.xml) - Done", "TGame.LoadZonesInShop (Zones.xml) - Done",
                                  "TGame.LoadMapPoints (MapPoints.xml) - Done", "LoadSceneTimerProc(90)"}),
            "")
      << log;
  // The catalogues a later version ships are noted, not errors.
  for (const char* later : {"TGame.LoadUltimatePers"})
    EXPECT_NE(log.find(later), std::string::npos) << later;
  EXPECT_EQ(log.find("Upgrades.xml"), std::string::npos) << "that catalogue is not read";
  EXPECT_EQ(ErrorCount(log), 0) << log;
}

TEST_F(GameDataRun, ACatalogueCutOffInTheMiddleIsReportedAndTheTitleIsReached) {
  auto copy = CopyInstallation();
  const std::string pers = kav::test::ReadAll((copy->GameFolder() / "Data/XMLS/Pers.xml").string());
  ASSERT_GT(pers.size(), 200u);
  copy->PutGameFile("Pers.xml", pers.substr(0, pers.size() / 2));
  std::ofstream(Path("input.txt")) << "";
  exitCode_ = Run(*copy, "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_EXIT_AT_TITLE=1");
  const std::string log = Log();
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(TGame\.LoadPersons \(Pers\.xml, [^\n]*\) Incorrect file)"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\)\s+Run\s)"))) << "the title was reached\n" << log;
}

TEST_F(GameDataRun, ANewGameReadsTheFirstEpisodeAndOwnsItsStartZones) {
  const std::string log = Play(kNewGame);
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(FirstOutOfOrder(log, {"TGame.LoadEpisod (Scene1.xml) - Done", "TGame.LoadLevel (0) - Done",
                                  "TGame.StartLevel (1-1)"}),
            "")
      << log;
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::string players = UserFile("Players.dat");
  EXPECT_EQ(TagValue(players, "CurrentEpisod"), "1");
  EXPECT_EQ(TagValue(players, "CurrentLevel"), "0");
  const std::string scene =
      kav::test::ReadAll((std::filesystem::path(TAVORIN_GAME_DIR) / "Data/XMLS_Levels/Scene1.xml").string());
  std::smatch start;
  ASSERT_TRUE(std::regex_search(scene, start, std::regex(R"(StartZones="([^"]*)\")"))) << "Scene1.xml names its start zones";
  const std::string startZones = std::regex_replace(std::string(start[1]), std::regex(R"(\s+)"), " ");
  const std::string owned = std::regex_replace(TagValue(players, "Upgrades"), std::regex(R"(^\s+|\s+$)"), "");
  EXPECT_EQ(owned, std::regex_replace(startZones, std::regex(R"(^\s+|\s+$)"), ""));
}

TEST_F(GameDataRun, ContinueReadsTheLevelThePlayerStandsAt) {
  Play("2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n");
  ASSERT_EQ(exitCode_, 0) << Output();
  std::string players = UserFile("Players.dat");
  const std::string was = "<CurrentLevel>0</CurrentLevel>";
  ASSERT_NE(players.find(was), std::string::npos) << players;
  players.replace(players.find(was), was.size(), "<CurrentLevel>2</CurrentLevel>");
  std::ofstream((User() / "Players.dat").string(), std::ios::binary) << players;
  const std::string log = Play("2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n2920 expect WMap\n2920 key 13\n3400 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(FirstOutOfOrder(log, {"TGame.LoadEpisod (Scene1.xml) - Done", "TGame.LoadLevel (2) - Done",
                                  "TGame.StartLevel (1-3)"}),
            "")
      << log;
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_EQ(TagValue(UserFile("Players.dat"), "CurrentLevel"), "2");
}

TEST_F(GameDataRun, APointIndexOutOfRangeIsNamedAndTheLevelStillLoads) {
  auto copy = CopyInstallation();
  std::string scene = kav::test::ReadAll((copy->GameFolder() / "Data/XMLS_Levels/Scene1.xml").string());
  std::smatch m;
  // The first zone that names the heroine's place gets an index past the graph.
  ASSERT_TRUE(std::regex_search(scene, m, std::regex(R"(PosJen="\d+")")));
  const std::size_t zoneStart = scene.rfind("ID=\"", static_cast<std::size_t>(m.position(0)));
  const std::string zoneId = scene.substr(zoneStart + 4, scene.find('"', zoneStart + 4) - zoneStart - 4);
  scene.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)), "PosJen=\"999\"");
  copy->PutGameFile("Scene1.xml", scene);
  // The day goes on without that point: the heroine opens up and customers come in.
  const std::string snapshot = Path("without-point.png");
  std::string script = kNewGame;
  script.replace(script.find("3500 quit"), std::string::npos, "8000 snapshot " + snapshot + "\n8100 quit\n");
  const std::string log = Play(*copy, script);
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(FirstOutOfOrder(log, {"TGame.LoadEpisod (Scene1.xml) zone " + zoneId + " PosJen 999 out of range",
                                  "TGame.LoadEpisod (Scene1.xml) - Done", "TGame.LoadLevel (0) - Done",
                                  "TGame.StartLevel (1-1)", "TGame.SetPersPos heroine opened the agency",
                                  "TGame.AddNewPersOut customer"}),
            "")
      << log;
  EXPECT_TRUE(std::filesystem::exists(snapshot));
  EXPECT_EQ(ErrorCount(log), 0) << log;
}

// Two runs on a fixed frame clock and seed write the same title frame, and the exit
// hook fires exactly its time after the first frame.
TEST_F(GameDataRun, AFixedFrameClockRepeatsARunExactly) {
  const std::string env = "SDL_AUDIODRIVER=dummy TAVORIN_FRAME_MS=20 TAVORIN_SEED=1 TAVORIN_EXIT_AFTER_MS=3000 ";
  ASSERT_EQ(Run(env + "TAVORIN_SNAPSHOT='" + Path("a.png") + "'"), 0) << Output();
  const std::string firstLog = Log();
  ASSERT_EQ(Run(env + "TAVORIN_SNAPSHOT='" + Path("b.png") + "'"), 0) << Output();
  const std::string a = kav::test::ReadAll(Path("a.png")), b = kav::test::ReadAll(Path("b.png"));
  ASSERT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b) << "the two snapshots differ";
  // Log lines begin with the time since the start, "(hh:mm:ss:zzz)"; the exit line
  // comes 3000 ms after the first frame's line.
  auto timeOf = [&](const std::string& needle) -> long {
    const std::size_t at = firstLog.find(needle);
    if (at == std::string::npos) return -1;
    const std::size_t lineStart = firstLog.rfind('\n', at) + 1;
    std::smatch m;
    const std::string line = firstLog.substr(lineStart, at - lineStart);
    if (!std::regex_search(line, m, std::regex(R"(\((\d+):(\d+):(\d+):(\d+)\))"))) return -2;
    return ((std::stol(m[1]) * 60 + std::stol(m[2])) * 60 + std::stol(m[3])) * 1000 + std::stol(m[4]);
  };
  const long first = timeOf("TKavGameEngine.AppIdle - the first frame");
  const long exit = timeOf("TAVORIN_EXIT_AFTER_MS has passed");
  ASSERT_GE(first, 0) << firstLog;
  EXPECT_EQ(exit - first, 3000) << firstLog;
}

}  // namespace
