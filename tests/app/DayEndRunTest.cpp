// The real program at the end of a working day, under a fixed frame clock with the
// testing keys on (F1 wins the day at its expert goal, F2 loses it):
//   - the first episode won day by day: the invoice counted up, the profile banked after
//     each OK, the statistics line, the map after each day (the skills window and the
//     award first after the third), the shop before each next day, and after the last
//     day the map's notice that the next episode is not in this version;
//   - a lost day: game over, a longer day, the same level again (through the shop
//     after the first days);
//   - the next episode present in a copied installation: Continue leads to its film;
//   - stuck and short profiles repaired on load and played on.
// Each day is its own run, so that the profile can be read between the days.
//
// Screen positions used below (800 x 600, windows centred):
//   title:    Play (134, 234)
//   continue: Play saved (400, 330)
//   invoice:  window at (100, 50), 600 x 500; its prize pictures read from its window file
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/PngWriter.h"
#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"

namespace {

namespace fs = std::filesystem;
using kav::test::ButtonCentre;
using kav::test::ErrorCount;
using kav::test::FirstOutOfOrder;
using kav::test::IndexOf;
using kav::test::TimedLines;
using kav::test::TLogLine;
using kav::test::TPoint;
using kav::test::CountOf;

// Only the name prompt answered: the player exists at the first level.
constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";
// Play on the title of a player at the first level: a new game starts at once; play
// begins at about 3500.
constexpr const char* kNewGame = "2600 expect WTitle\n2700 click 134 234\n3500 expect WGame\n";
// Title Play, then the continue window's Play saved: the map opens, Enter plays.
constexpr const char* kContinue =
    "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n2920 expect WMap\n"
    "2920 key 13\n";

constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_SKIP_STORY=1 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 TAVORIN_SEED=1 "
    "TAVORIN_EXIT_AFTER_MS=60000 ";

constexpr const char* kOkHandler = "TKavGameEngine.WLevelComplete_BOk_MouseUp";

std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "DayEndRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

void ExpectSnapshot(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  EXPECT_FALSE(ec) << path;
  EXPECT_GT(size, 1000u) << path;
}

// The whole numbers of a profile's list field.
std::vector<int> ListOf(const std::string& players, const std::string& key) {
  std::istringstream in(TagValue(players, key));
  std::vector<int> values;
  for (int v = 0; in >> v;) values.push_back(v);
  return values;
}

int At(const std::vector<int>& values, std::size_t i) { return i < values.size() ? values[i] : -1; }

// The goal and the expert goal of level `index` of the shipped first episode.
std::string GoalsOf(int index) {
  const std::string scene =
      kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / "Data/XMLS_Levels/Scene1.xml").string());
  static const std::regex kParams(R"re(<Params [^>]*\bGoal="(\d+)"[^>]*\bExGoal="(\d+)")re");
  auto it = std::sregex_iterator(scene.begin(), scene.end(), kParams);
  for (int i = 0; i < index && it != std::sregex_iterator(); ++i) ++it;
  if (it == std::sregex_iterator()) return "(no level " + std::to_string(index) + ")";
  return "Goal=" + (*it)[1].str() + " ExGoal=" + (*it)[2].str();
}

// ---- Pixels of a snapshot --------------------------------------------------------------

struct TImage {
  int W = 0, H = 0;
  std::string Rgb;
  bool Read(const std::string& path) {
    std::string alpha;
    return kav::ReadPngForTest(path, W, H, Rgb, alpha) && W == 800 && H == 600;
  }
  int Channel(int x, int y, int c) const {
    return static_cast<unsigned char>(Rgb[static_cast<std::size_t>((y * W + x) * 3 + c)]);
  }
  int Sum(int x, int y) const { return Channel(x, y, 0) + Channel(x, y, 1) + Channel(x, y, 2); }
  // The darkest pixel of the box of half size `r` around `p`.
  int Darkest(TPoint p, int r) const {
    int darkest = 3 * 255;
    for (int y = p.Y - r; y <= p.Y + r; ++y)
      for (int x = p.X - r; x <= p.X + r; ++x) darkest = std::min(darkest, Sum(x, y));
    return darkest;
  }
  // How many pixels of the box differ from `other`'s.
  int Differing(const TImage& other, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (std::abs(Sum(x, y) - other.Sum(x, y)) > 60) ++n;
    return n;
  }
};

// The counted invoice of an expert day with every customer at five hearts: its paper is
// drawn, the five-heart row's hearts are ruby, the prize of a day where everybody left
// happier is lit while the one for nobody losing a heart stays dim, and the expert
// stamp came down on the upper right between `beforeStamp` and `counted`.
void ExpectCountedExpertInvoice(const std::string& beforeStamp, const std::string& counted) {
  TImage before, after;
  ASSERT_TRUE(before.Read(beforeStamp)) << beforeStamp;
  ASSERT_TRUE(after.Read(counted)) << counted;
  EXPECT_GT(after.Sum(400, 350), 3 * 200) << "the invoice's paper";
  EXPECT_GT(after.Channel(174, 171, 0), after.Channel(174, 171, 1) + 60) << "the five hearts of the first row";
  const TPoint lit = ButtonCentre("WLevelComplete", "WLevelComplete_LPrize2");
  const TPoint dim = ButtonCentre("WLevelComplete", "WLevelComplete_LPrize1");
  ASSERT_GE(lit.X, 0);
  ASSERT_GE(dim.X, 0);
  EXPECT_LT(after.Darkest(lit, 20) + 150, after.Darkest(dim, 20)) << "prize 2 lit, prize 1 dim";
  EXPECT_GT(after.Differing(before, 530, 100, 680, 190), 500) << "the expert stamp";
}

// ---- The runs ----------------------------------------------------------------------------

class DayEndRun : public ProgramRunTest {
 protected:
  std::string Play(const std::string& script, const std::string& locale = "en_US.UTF-8") {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(std::string(kEnvironment) + "LANG=" + locale + " TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  std::string Play(kav::test::CopiedInstall& copy, const std::string& script) {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(copy, std::string(kEnvironment) + "LANG=en_US.UTF-8 TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // A player made through the name prompt at the first level, with the testing and
  // the debug keys on.
  void MakeTester() {
    Play(kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
    SetValue("options.cfg", "TestingMode", "482");
    SetValue("options.cfg", "DebugMode", "913");
  }
  void MakeTester(kav::test::CopiedInstall& copy) {
    Play(copy, kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
    SetValue("options.cfg", "TestingMode", "482");
  }
  std::string Players() const { return UserFile("Players.dat"); }

  int exitCode_ = -1;
};

// ---- The first episode, day by day -------------------------------------------------------

// One won day: what the profile holds after its OK.
struct TWonDay {
  const char* Level;            // "1-1" ...
  const char* WindowBefore;     // the second window before play; empty on a new game
  const char* Money;            // of the day
  const char* Served;
  int TotalCoins, PersCount;
  const char* Saved;            // the hint of the OK: the episode and level saved
  const char* After;            // the window the OK leads to
};

const TWonDay kEpisode[] = {
    {"1-1", "", "4000", "8", 4000, 8, "saved 1-2", "WMap"},
    {"1-2", "WAboutCustomer", "4000", "8", 8000, 16, "saved 1-3", "WMap"},
    {"1-3", "WNewFeature", "4500", "9", 12500, 25, "saved 1-4", "WSkillsUpgrade"},
    {"1-4", "WAboutCustomer", "5000", "10", 17500, 35, "saved 2-1", "WMap"},
};

class DayEndRunEpisode : public DayEndRun {
 protected:
  // The script of day `d` up to the invoice's OK (pressed at `okAt`): F1 three seconds
  // into play on the first day, a second after play begins on the others. From the
  // second day on, the money of the days before opens the shop: its first visit explains
  // itself and shows the new bucket; Enter opens the doors.
  static std::string DayScript(std::size_t d, long& okAt) {
    if (d == 0) {
      okAt = 12700;
      return std::string(kNewGame) + "6500 key 112\n8800 snapshot " + SnapshotPath("invoice-counting-enu.png") +
             "\n9000 expect WLevelComplete\n10500 snapshot " + SnapshotPath("invoice-before-stamp-enu.png") +
             "\n12500 snapshot " + SnapshotPath("invoice-enu.png") + "\n12700 key 13\n";
    }
    const std::string shop = d == 1 ? "3800 expect WShopUpgradeHint\n3900 key 13\n4100 expect WNewFeature\n4200 key 13\n"
                                      "4400 expect WShopUpgrade\n4500 key 13\n"
                                    : "3800 expect WShopUpgrade\n4500 key 13\n";
    okAt = 13000;
    return std::string(kContinue) + shop + "5500 expect WBeforeLevel\n5600 key 13\n6100 expect " +
           kEpisode[d].WindowBefore + "\n6200 key 13\n6700 expect WGame\n7500 key 112\n10000 expect WLevelComplete\n" +
           "13000 key 13\n";
  }
  void CheckDay(std::size_t d, const std::string& log);
  void CheckProfile(std::size_t d);
};

// The log of a won day: completed with the day's money, the OK banked it once; no error.
void DayEndRunEpisode::CheckDay(std::size_t d, const std::string& log) {
  const TWonDay& day = kEpisode[d];
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_EQ(FirstOutOfOrder(log, {std::string("TGame.StartLevel (") + day.Level + ")",
                                  "TGame.CreateCompleteEffect - Done",
                                  std::string("TGame.CreateCompleteLevelEvent - Done Money=") + day.Money,
                                  std::string(kOkHandler) + " - " + day.Saved}),
            "")
      << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  EXPECT_EQ(CountOf(lines, std::string(kOkHandler) + " - saved"), 1) << "one save";
  const std::string stat = UserFile("StatGame.log");
  EXPECT_TRUE(std::regex_search(stat, std::regex(std::string("Anna WIN  level ") + day.Level[0] + " - " +
                                                 day.Level[2] + R"( time = 0:\d\d Money = )" + day.Money +
                                                 " PersCount = " + day.Served + R"( \()" + day.Served +
                                                 R"( 0 0 0 0\)\n)")))
      << stat;
}

// The profile after day `d`'s OK: the next level, the money and the customers banked,
// the expert mark of each day won so far, one award 1 per day, no losses.
void DayEndRunEpisode::CheckProfile(std::size_t d) {
  const TWonDay& day = kEpisode[d];
  const std::string players = Players();
  const bool last = d + 1 == std::size(kEpisode);
  EXPECT_EQ(TagValue(players, "CurrentEpisod"), last ? "2" : "1") << players;
  EXPECT_EQ(TagValue(players, "CurrentLevel"), last ? "0" : std::to_string(d + 1)) << players;
  EXPECT_EQ(TagValue(players, "TotalCoins"), std::to_string(day.TotalCoins));
  EXPECT_EQ(TagValue(players, "CurrentCoins"), std::to_string(day.TotalCoins));
  EXPECT_EQ(TagValue(players, "PersCount"), std::to_string(day.PersCount));
  EXPECT_EQ(TagValue(players, "Loss"), "0");
  EXPECT_EQ(TagValue(players, "ShowInHighScores"), "1");
  EXPECT_EQ(TagValue(players, "Submit"), "0");
  const std::vector<int> levels = ListOf(players, "Levels");
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(At(levels, i), i <= d ? 1 : 0) << "Levels[" << i << "]";
  const std::vector<int> caps = ListOf(players, "Caps");
  EXPECT_EQ(At(caps, 0), 0);
  EXPECT_EQ(At(caps, 1), static_cast<int>(d + 1)) << "Caps[1]";
  const std::vector<int> owned = ListOf(players, "Upgrades");
  if (d >= 2) {
    EXPECT_NE(std::find(owned.begin(), owned.end(), 31), owned.end()) << "the new feature kept by the win";
  }
}

// Each day won by F1 and its invoice's OK; the profile read after each. After each day
// the map opens (after the third the skills window first: Enter takes the award picked
// for the player, Enter again leaves the stage). After the last day the next episode is
// not in this version: the map's Play shows the notice, back on the map nothing is lost;
// Continue in a new run leads to the notice again.
TEST_F(DayEndRunEpisode, WonDayByDayItEndsAtTheComingSoonNotice) {
  MakeTester();
  for (const char* name :
       {"invoice-counting-enu.png", "invoice-before-stamp-enu.png", "invoice-enu.png", "coming-soon-enu.png"})
    fs::remove(SnapshotPath(name));
  for (std::size_t d = 0; d < std::size(kEpisode); ++d) {
    SCOPED_TRACE(kEpisode[d].Level);
    long okAt = 0;
    std::string script = DayScript(d, okAt);
    const bool last = d + 1 == std::size(kEpisode);
    auto at = [okAt](long ms, const std::string& action) { return std::to_string(okAt + ms) + " " + action + "\n"; };
    if (std::string(kEpisode[d].After) == "WSkillsUpgrade")
      script += at(1500, "expect WSkillsUpgrade") + at(1600, "key 13") + at(2100, "expect WCupInfo") +
                at(4000, "key 13");
    script += at(5000, "expect WMap");
    if (last)
      script += at(5100, "key 13") + at(5200, "expect WComingSoon") +
                at(5300, "snapshot " + SnapshotPath("coming-soon-enu.png")) + at(5400, "key 13") +
                at(5600, "expect WMap");
    const std::string log = Play(script + at(5800, "quit"));
    CheckDay(d, log);
    CheckProfile(d);
    if (d == 0) {
      // The invoice stood 2.5 s after F1.
      EXPECT_NE(log.find(": the top window is WLevelComplete"), std::string::npos) << log;
      ExpectCountedExpertInvoice(SnapshotPath("invoice-before-stamp-enu.png"), SnapshotPath("invoice-enu.png"));
    }
    if (d == 1) {
      // The day after the first starts with its own goals, after the shop.
      EXPECT_EQ(FirstOutOfOrder(log, {"TGame.FillShop offers =",
                                      "TGame.StartLevel (1-2) LevelTime=240000 DayLength=240000 " + GoalsOf(1)}),
                "")
          << log;
    }
    if (std::string(kEpisode[d].After) == "WSkillsUpgrade") {
      const std::vector<int> skills = ListOf(Players(), "Skills");
      EXPECT_EQ(std::count(skills.begin(), skills.end(), 1), 1) << "one award taken";
    }
    if (last) {
      EXPECT_NE(log.find("TKavGameEngine.WMap_BPlay_MouseUp - Scene2.xml is not part of this version of the game yet"),
                std::string::npos)
          << log;
      ExpectSnapshot(SnapshotPath("coming-soon-enu.png"));
    }
  }
  const std::string players = Players();
  const std::string log =
      Play(std::string(kContinue) + "3400 expect WComingSoon\n3500 key 13\n4000 expect WMap\n4100 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_NE(log.find("TKavGameEngine.WMap_BPlay_MouseUp - Scene2.xml is not part of this version of the game yet"),
            std::string::npos)
      << log;
  EXPECT_EQ(Players(), players) << "nothing lost";
}

// ---- A lost day --------------------------------------------------------------------------

struct TLostDay {
  const char* Name;
  const char* CurrentLevel;   // in the profile before the run
  const char* Before;         // the script from Continue into play
  bool Shop;                  // the OK opens the shop (its doors opened by Enter)
};

void PrintTo(const TLostDay& c, std::ostream* os) { *os << c.Name; }

class DayEndRunLost : public DayEndRun, public ::testing::WithParamInterface<TLostDay> {};

// F2 in play: game over half a second later and the statistics line; its OK keeps
// nothing of the day but 20 more per cent of day for the next attempt, which starts
// the same level: at once on the first days, through the shop later.
TEST_P(DayEndRunLost, GameOverAndTheSameLevelAgainWithALongerDay) {
  const TLostDay& c = GetParam();
  MakeTester();
  SetValue("Players.dat", "CurrentLevel", c.CurrentLevel);
  const int level = std::stoi(c.CurrentLevel) + 1;
  const std::string shot = SnapshotPath(std::string("game-over-") + c.Name + ".png");
  fs::remove(shot);
  const std::string after = c.Shop ? "8500 expect WShopUpgrade\n8600 key 13\n9800 expect WBeforeLevel\n"
                                   : "8500 expect WGame\n";
  const std::string log = Play(std::string(c.Before) + "6000 key 113\n6600 expect WGameOver\n7500 snapshot " + shot +
                               "\n7700 key 13\n" + after + "9900 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  const long lost = IndexOf(lines, "TGame.CreateLoseLevelEvent - Done");
  ASSERT_GE(lost, 0) << log;
  EXPECT_GT(IndexOf(lines, ": the top window is WGameOver", lost), lost) << log;
  const std::string again = "TGame.StartLevel (1-" + std::to_string(level) + ")";
  const long restarted = IndexOf(lines, again, lost);
  ASSERT_GT(restarted, lost) << log;
  EXPECT_NE(lines[static_cast<std::size_t>(restarted)].Text.find("DayLength=288000 "), std::string::npos)
      << lines[static_cast<std::size_t>(restarted)].Text;
  const long shop = IndexOf(lines, "TGame.FillShop offers =", lost);
  EXPECT_EQ(shop >= 0 && shop < restarted, c.Shop) << log;
  EXPECT_NE(UserFile("StatGame.log").find("Anna lose level 1 - " + std::to_string(level) + "\n"), std::string::npos)
      << UserFile("StatGame.log");
  const std::string players = Players();
  EXPECT_EQ(TagValue(players, "Loss"), "20");
  EXPECT_EQ(TagValue(players, "CurrentLevel"), c.CurrentLevel);
  EXPECT_EQ(TagValue(players, "TotalCoins"), "0");
  ExpectSnapshot(shot);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DayEndRunLost,
    ::testing::Values(TLostDay{"FirstDay", "0", "2600 expect WTitle\n2700 click 134 234\n3500 expect WGame\n", false},
                      TLostDay{"ThirdDay", "2",
                               "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n"
                               "2920 expect WMap\n2920 key 13\n3900 expect WBeforeLevel\n4000 key 13\n"
                               "4500 expect WNewFeature\n4600 key 13\n5100 expect WGame\n",
                               true}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- The next episode ----------------------------------------------------------------------

// A copied installation that holds a second episode (the first one's file under the
// next name): a player standing at its start goes on to its film.
TEST_F(DayEndRun, ContinueAtANextEpisodeThatExistsShowsItsFilm) {
  auto copy = CopyInstallation();
  ASSERT_EQ(copy->Error(), "");
  copy->PutGameFile("Scene2.xml", copy->ReadGameFile("Scene1.xml"), "Data/XMLS_Levels");
  MakeTester(*copy);
  SetValue("Players.dat", "CurrentEpisod", "2");
  const std::string log = Play(*copy, std::string(kContinue) + "3900 expect WBeforeMovie\n4000 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_NE(log.find("TGame.StartLevel (2-1)"), std::string::npos) << log;
  EXPECT_EQ(log.find("Scene2.xml is not part of this version of the game yet"), std::string::npos) << log;
}

// ---- Profiles repaired on load --------------------------------------------------------------

struct TStuckProfile {
  const char* Name;
  const char* CurrentLevel;
};

void PrintTo(const TStuckProfile& c, std::ostream* os) { *os << c.Name; }

class DayEndRunStuckProfile : public DayEndRun, public ::testing::WithParamInterface<TStuckProfile> {};

// A profile standing past the last level of the first episode has finished it: the
// repair moves it on to the second episode's start, saved at once; the map's Play then
// shows the notice instead of a level that does not exist.
TEST_P(DayEndRunStuckProfile, MovesOnToTheNextEpisodeAndContinueShowsTheNotice) {
  const TStuckProfile& c = GetParam();
  MakeTester();
  SetValue("Players.dat", "CurrentLevel", c.CurrentLevel);
  const std::string log = Play(std::string(kContinue) + "3400 expect WComingSoon\n3500 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  EXPECT_EQ(CountOf(lines, "TKavGameEngine.LoadPlayer - repaired "), 1) << log;
  EXPECT_EQ(CountOf(lines, std::string("TKavGameEngine.LoadPlayer - repaired CurrentLevel ") + c.CurrentLevel +
                               " -> episode 2 level 0"),
            1)
      << log;
  EXPECT_LT(IndexOf(lines, "TKavGameEngine.LoadPlayer - repaired"), IndexOf(lines, "Input script line 1:"));
  const std::string players = Players();
  EXPECT_EQ(TagValue(players, "CurrentEpisod"), "2") << players;
  EXPECT_EQ(TagValue(players, "CurrentLevel"), "0") << players;
}

INSTANTIATE_TEST_SUITE_P(Levels, DayEndRunStuckProfile,
                         ::testing::Values(TStuckProfile{"LevelFour", "4"}, TStuckProfile{"LevelTwelve", "12"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Lists shorter than the template's are padded with zeros, one warning each, and the
// first day's win writes into the padded places while the value there stays. A new
// game would clear the lists, so the profile stands at a later episode and the
// continue window's testing aid (a click on the level label) picks episode 1 again.
// Played in German, for the German invoice's snapshot.
TEST_F(DayEndRun, ShortListsArePaddedAndTheFirstDaysWinWritesIntoThem) {
  MakeTester();
  SetValue("Players.dat", "CurrentEpisod", "7");
  SetValue("Players.dat", "Skills", "1");
  SetValue("Players.dat", "Caps", "3");
  const TPoint level = ButtonCentre("WContinue", "WContinue_LLevel");
  ASSERT_GE(level.X, 0);
  for (const char* name : {"invoice-counting-deu.png", "invoice-before-stamp-deu.png", "invoice-deu.png"})
    fs::remove(SnapshotPath(name));
  const std::string log =
      Play("2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click " + std::to_string(level.X) +
               " " + std::to_string(level.Y) + "\n3100 click 400 330\n3120 expect WMap\n3120 key 13\n"
               "3900 expect WGame\n6500 key 112\n"
               "8800 snapshot " + SnapshotPath("invoice-counting-deu.png") +
               "\n9000 expect WLevelComplete\n10500 snapshot " + SnapshotPath("invoice-before-stamp-deu.png") +
               "\n12500 snapshot " + SnapshotPath("invoice-deu.png") + "\n12700 key 13\n14200 expect WMap\n"
               "14300 quit\n",
           "de_DE.UTF-8");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  EXPECT_EQ(CountOf(lines, "TKavGameEngine.LoadPlayer - repaired "), 2) << log;
  EXPECT_EQ(CountOf(lines, "TKavGameEngine.LoadPlayer - repaired Skills: 1 values padded to 11"), 1) << log;
  EXPECT_EQ(CountOf(lines, "TKavGameEngine.LoadPlayer - repaired Caps: 1 values padded to 9"), 1) << log;
  EXPECT_NE(log.find(std::string(kOkHandler) + " - saved 1-2"), std::string::npos) << log;
  const std::string players = Players();
  const std::vector<int> skills = ListOf(players, "Skills"), caps = ListOf(players, "Caps");
  EXPECT_EQ(skills.size(), 11u) << players;
  EXPECT_EQ(At(skills, 0), 1);
  ASSERT_EQ(caps.size(), 9u) << players;
  EXPECT_EQ(caps[0], 3);
  EXPECT_EQ(caps[1], 1);
  ExpectCountedExpertInvoice(SnapshotPath("invoice-before-stamp-deu.png"), SnapshotPath("invoice-deu.png"));
}

}  // namespace
