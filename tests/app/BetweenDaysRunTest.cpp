// The real program between the working days, under a fixed frame clock with the testing
// and debug keys on:
//   - the shop: the room with its silhouettes, a purchase saved at once, leaving by
//     itself after the last affordable purchase, the cleaner hired and then taught, the
//     developer's purse;
//   - the map: Continue opens it, its figure plays, an episode this version does not
//     ship is still being filmed and costs nothing;
//   - game over tries the same day again through the shop (at once on the first days).
//   - skills: an award taken after the third day (also into short lists), the skills
//     window only looked at from the game menu; the trophy room from the title and from
//     the invoice;
//   - the map's markers, its scrolling by time, a finished district's click, the game
//     complete saved before its OK.
// Profiles are written by the test: a player made through the name prompt, then its
// episode, level, money and owned zones set in Players.dat.
//
// Screen positions used below (800 x 600, windows centred): title Play (134, 234),
// continue window Play saved (400, 330); the figure on the map from MapPoints.xml, the
// shop's items from Scene1.xml, the shop's buttons from their window files.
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
using kav::test::AttributeOf;
using kav::test::ButtonCentre;
using kav::test::ErrorCount;
using kav::test::FirstOutOfOrder;
using kav::test::PairOf;
using kav::test::PngSize;
using kav::test::TPoint;

constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";
// Title Play, then the continue window's Play saved: the map is up at 3400.
constexpr const char* kToMap =
    "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n3400 expect WMap\n";
constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 TAVORIN_SEED=1 "
    "TAVORIN_EXIT_AFTER_MS=60000 ";
constexpr const char* kStartZones = "101 102 103 104 15 16 17 20 30 40";

std::string GameFile(const std::string& relative) {
  return kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / relative).string());
}

// Where a picture of the built game folder lies (pictures are filed in subfolders).
fs::path PictureFile(const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(TAVORIN_GAME_DIR) / "Data/Pictures", ec))
    if (e.is_regular_file() && e.path().filename() == name) return e.path();
  return {};
}

std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "BetweenDaysRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The level points of episode `episode` (1-based) of the shipped map.
std::vector<TPoint> MapPointsOf(int episode) {
  const std::string map = GameFile("Data/XMLS/MapPoints.xml");
  std::vector<TPoint> points;
  std::size_t at = 0;
  for (int e = 0; e < episode; ++e) {
    at = map.find("<Episode", at + 1);
    if (at == std::string::npos) return points;
  }
  const std::size_t end = map.find("</Episode>", at);
  const std::string body = map.substr(at, end - at);
  static const std::regex kPoint(R"re(<Point pos="(-?\d+),(-?\d+)")re");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), kPoint); it != std::sregex_iterator(); ++it)
    points.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
  return points;
}

// The heroine's figure on the map opened at episode `episode`, level `level`: on the
// level's point, the map scrolled to centre it.
TPoint FigureOnMap(int episode, int level) {
  const std::vector<TPoint> points = MapPointsOf(episode);
  if (level >= static_cast<int>(points.size())) return {};
  const TPoint p = points[static_cast<std::size_t>(level)];
  const int scroll = std::clamp(p.X - 400, 0, 800);
  const TPoint figure = PngSize(PictureFile("MirelOnMap.png"));
  return {p.X + 3 - scroll, p.Y + 3 - figure.Y / 2};
}

// A spot inside the picture of zone `id` of the shipped first episode.
TPoint ZoneSpot(int id) {
  const std::string scene = GameFile("Data/XMLS_Levels/Scene1.xml");
  const std::size_t at = scene.find("<Zone ID=\"" + std::to_string(id) + "\"");
  if (at == std::string::npos) return {};
  const std::string tag = scene.substr(at, scene.find("/>", at) - at);
  const TPoint pos = PairOf(AttributeOf(tag, "PosPicture"));
  const TPoint size = PngSize(PictureFile(AttributeOf(tag, "Picture")));
  if (pos.X < 0 || size.X < 0) return {};
  return {pos.X + size.X / 2, pos.Y + size.Y / 2};
}

// The price of zone `id` in the shipped price table.
int PriceOf(int id) {
  const std::string prices = GameFile("Data/XMLS/ZonesPrices.xml");
  std::smatch m;
  if (!std::regex_search(prices, m, std::regex("ZoneID=\"" + std::to_string(id) + R"re("[^>]*Value="(\d+)")re")))
    return -1;
  return std::stoi(m[1]);
}

std::string At(long ms, const std::string& action) { return std::to_string(ms) + " " + action + "\n"; }
std::string Click(long ms, TPoint p) { return At(ms, "click " + std::to_string(p.X) + " " + std::to_string(p.Y)); }
std::string Move(long ms, TPoint p) { return At(ms, "move " + std::to_string(p.X) + " " + std::to_string(p.Y)); }

// The whole numbers of a profile's list field.
std::vector<int> ListOf(const std::string& players, const std::string& key) {
  std::istringstream in(TagValue(players, key));
  std::vector<int> values;
  for (int v = 0; in >> v;) values.push_back(v);
  return values;
}

bool Holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The last "TGame.FillShop offers = …" line of a log.
std::string LastOffers(const std::string& log) {
  const std::size_t at = log.rfind("TGame.FillShop offers =");
  return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// A snapshot's pixels.
struct TImage {
  int W = 0, H = 0;
  std::string Rgb;
  bool Read(const std::string& path) {
    std::string alpha;
    return kav::ReadPngForTest(path, W, H, Rgb, alpha) && W == 800 && H == 600;
  }
  int Sum(int x, int y) const {
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += static_cast<unsigned char>(Rgb[static_cast<std::size_t>((y * W + x) * 3 + c)]);
    return sum;
  }
};

class BetweenDaysRun : public ProgramRunTest {
 protected:
  std::string Play(const std::string& script, const std::string& locale = "en_US.UTF-8") {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(std::string(kEnvironment) + "LANG=" + locale + " TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // A tester at `episode`-`level` (level 0-based) with `coins` and `owned`.
  void MakeTester(int episode, int level, int coins, const std::string& owned = kStartZones) {
    Play(kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
    SetValue("options.cfg", "TestingMode", "482");
    SetValue("options.cfg", "DebugMode", "913");
    SetValue("Players.dat", "CurrentEpisod", std::to_string(episode));
    SetValue("Players.dat", "CurrentLevel", std::to_string(level));
    SetValue("Players.dat", "CurrentCoins", std::to_string(coins));
    SetValue("Players.dat", "Upgrades", owned);
  }
  std::string Players() const { return UserFile("Players.dat"); }

  int exitCode_ = -1;
};

// ---- The shop ---------------------------------------------------------------------------

// Before level 1-2 with 5000: the map's figure opens the shop with its hint and the new
// bucket; the seat offered is dark, under the mouse it is itself with its description;
// bought, it is saved at once and no longer offered.
TEST_F(BetweenDaysRun, ShopShowsOffersAndABuyIsSavedAtOnce) {
  MakeTester(1, 1, 5000);
  const TPoint figure = FigureOnMap(1, 1), seat = ZoneSpot(35);
  ASSERT_GE(figure.X, 0);
  ASSERT_GE(seat.X, 0);
  const int price = PriceOf(35);
  ASSERT_GT(price, 0);
  for (const char* name : {"shop-enu.png", "shop-hover-enu.png", "shop-buy-enu.png"}) fs::remove(SnapshotPath(name));
  const std::string log =
      Play(std::string(kToMap) + Click(3500, figure) + At(4600, "expect WShopUpgradeHint") + At(4700, "key 13") +
           At(4900, "expect WNewFeature") + At(5000, "key 13") + At(5400, "expect WShopUpgrade") +
           Move(5400, {790, 100}) + At(5600, "snapshot " + SnapshotPath("shop-enu.png")) + Move(5700, seat) +
           At(6100, "snapshot " + SnapshotPath("shop-hover-enu.png")) + Click(6200, seat) +
           At(6700, "expect WBuyQuestion") + At(6750, "snapshot " + SnapshotPath("shop-buy-enu.png")) +
           At(6800, "key 13") + At(7500, "expect WShopUpgrade") + At(7600, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_EQ(log.find("Effect List does not exists"), std::string::npos) << "the map's list is made anew quietly";
  const std::string players = Players();
  EXPECT_TRUE(Holds(ListOf(players, "Upgrades"), 35)) << players;
  EXPECT_EQ(TagValue(players, "CurrentCoins"), std::to_string(5000 - price));
  const std::string offers = LastOffers(log);
  EXPECT_EQ(offers.find(" 35 "), std::string::npos) << offers;

  TImage room, hover;
  ASSERT_TRUE(room.Read(SnapshotPath("shop-enu.png")));
  ASSERT_TRUE(hover.Read(SnapshotPath("shop-hover-enu.png")));
  EXPECT_LT(room.Sum(seat.X, seat.Y) + 60, hover.Sum(seat.X, seat.Y)) << "a silhouette until the mouse is over it";
}

// Exactly the price of the only affordable offer: after buying it the level starts by
// itself; a Continue click meanwhile changes nothing.
TEST_F(BetweenDaysRun, LastAffordablePurchaseOpensTheDoorsBySelf) {
  const int price = PriceOf(35);
  ASSERT_GT(price, 0);
  MakeTester(1, 1, price);
  const TPoint figure = FigureOnMap(1, 1), seat = ZoneSpot(35);
  const TPoint doors = ButtonCentre("WShopUpgrade", "WShopUpgrade_BContinue");
  ASSERT_GE(doors.X, 0);
  const std::string log =
      Play(std::string(kToMap) + Click(3500, figure) + At(4600, "expect WShopUpgradeHint") + At(4700, "key 13") +
           At(4900, "key 13") + At(5400, "expect WShopUpgrade") + Click(5500, seat) + At(6000, "key 13") +
           Click(6200, doors) + At(7700, "expect WBeforeLevel") + At(7800, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_EQ(TagValue(Players(), "CurrentCoins"), "0");
  EXPECT_EQ(FirstOutOfOrder(log, {"WBuyQuestion_BBuy_MouseUp - zone 35", "TGame.StartLevel (1-2)"}), "") << log;
  EXPECT_EQ(log.find("TGame.StartLevel (1-2)"), log.rfind("TGame.StartLevel (1-2)")) << "the level starts once";
}

// The cleaner's training waits for the cleaner; once she is hired it is on sale with the
// Teach button, and the next day she walks in.
TEST_F(BetweenDaysRun, CleanerIsHiredThenHerTrainingIsOnSale) {
  MakeTester(1, 3, 8000);
  const TPoint figure = FigureOnMap(1, 3), cleaner = ZoneSpot(201);
  const TPoint doors = ButtonCentre("WShopUpgrade", "WShopUpgrade_BContinue");
  fs::remove(SnapshotPath("shop-teach-enu.png"));
  const std::string log =
      Play(std::string(kToMap) + Click(3500, figure) + At(4700, "expect WShopUpgrade") + Click(4800, cleaner) +
           At(5300, "expect WBuyQuestion") + At(5400, "key 13") + At(6000, "expect WShopUpgrade") +
           Click(6100, cleaner) + At(6600, "expect WBuyQuestion") +
           At(6700, "snapshot " + SnapshotPath("shop-teach-enu.png")) + At(6800, "key 27") + Click(7300, doors) +
           At(8500, "expect WBeforeLevel") + At(8600, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::size_t first = log.find("TGame.FillShop offers =");
  ASSERT_NE(first, std::string::npos) << log;
  const std::string before = log.substr(first, log.find('\n', first) - first);
  EXPECT_EQ(before.find(" 202 "), std::string::npos) << before;
  EXPECT_NE(LastOffers(log).find(" 202 "), std::string::npos) << LastOffers(log);
  EXPECT_TRUE(Holds(ListOf(Players(), "Upgrades"), 201));
  EXPECT_FALSE(Holds(ListOf(Players(), "Upgrades"), 202)) << "the training was not booked";
  EXPECT_EQ(FirstOutOfOrder(log, {"WBuyQuestion_BHire_MouseUp - zone 201",
                                  "TGame.PlaceCleanerAtStart - the cleaner Charlady comes in",
                                  "TGame.StartLevel (1-4)"}),
            "")
      << "the day after her hiring she walks in";
}

// The developer's purse: a click on the money label adds 1000, and the purchase after it
// is saved with it.
TEST_F(BetweenDaysRun, DeveloperPurseAddsAThousand) {
  MakeTester(1, 1, 700);
  const TPoint figure = FigureOnMap(1, 1), seat = ZoneSpot(35);
  const TPoint purse = ButtonCentre("WShopUpgrade", "WShopUpgrade_LTotalMoney");
  ASSERT_GE(purse.X, 0);
  const std::string log =
      Play(std::string(kToMap) + Click(3500, figure) + At(4600, "expect WShopUpgradeHint") + At(4700, "key 13") +
           At(4900, "key 13") + At(5400, "expect WShopUpgrade") + Click(5500, purse) + Click(5700, seat) +
           At(6200, "expect WBuyQuestion") + At(6300, "key 13") + At(7000, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_EQ(TagValue(Players(), "CurrentCoins"), std::to_string(700 + 1000 - PriceOf(35)));
}

// ---- Skills and the trophy room ----------------------------------------------------------

// From the map into a day that starts without the shop (no money), through its two
// windows: play begins at about 5100.
constexpr const char* kIntoThirdDay =
    "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n2920 expect WMap\n"
    "2920 key 13\n3900 expect WBeforeLevel\n4000 key 13\n4500 expect WNewFeature\n4600 key 13\n5100 expect WGame\n";
// F1 wins the day; Enter on the counted invoice.
constexpr const char* kWinTheDay = "6000 key 112\n8500 expect WLevelComplete\n11500 key 13\n";

TPoint CentreOf(const std::vector<int>& r) { return r[0] < 0 ? TPoint{} : TPoint{(r[0] + r[2]) / 2, (r[1] + r[3]) / 2}; }

// After the third day the skills window: the press on an area picks that award, "take"
// shows it on stage, its continue learns it and opens the map.
TEST_F(BetweenDaysRun, SkillIsTakenAfterTheThirdDay) {
  MakeTester(1, 2, 0);
  const TPoint hat = CentreOf(kav::test::WidgetRect("WSkillsUpgrade", "WSkillsUpgrade_LAreaHat1"));
  ASSERT_GE(hat.X, 0);
  for (const char* name : {"skills-enu.png", "award-enu.png"}) fs::remove(SnapshotPath(name));
  const std::string log =
      Play(std::string(kIntoThirdDay) + kWinTheDay + At(13000, "expect WSkillsUpgrade") + Click(13100, hat) +
           At(13500, "snapshot " + SnapshotPath("skills-enu.png")) + At(13600, "key 13") +
           At(14100, "expect WCupInfo") + At(16500, "snapshot " + SnapshotPath("award-enu.png")) +
           At(16600, "key 13") + At(18000, "expect WMap") + At(18100, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<int> skills = ListOf(Players(), "Skills");
  ASSERT_EQ(skills.size(), 11u);
  EXPECT_EQ(std::count(skills.begin(), skills.end(), 1), 1);
  EXPECT_EQ(skills[2], 1) << "the hat award, picked by the press";
  for (const char* name : {"skills-enu.png", "award-enu.png"}) EXPECT_GT(fs::file_size(SnapshotPath(name)), 1000u);
}

// Lists shorter than the template's are padded on load (one warning each, no error); the
// award taken after the day is written into the padded list.
TEST_F(BetweenDaysRun, ShortListsArePaddedAndTheAwardIsWrittenIntoThem) {
  MakeTester(1, 2, 0);
  SetValue("Players.dat", "Skills", "1");
  SetValue("Players.dat", "Caps", "3");
  const std::string log = Play(std::string(kIntoThirdDay) + kWinTheDay + At(13000, "expect WSkillsUpgrade") +
                               At(13600, "key 13") + At(14100, "expect WCupInfo") + At(16600, "key 13") +
                               At(18000, "expect WMap") + At(18100, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<kav::test::TLogLine> lines = kav::test::TimedLines(log);
  EXPECT_EQ(kav::test::CountOf(lines, "TKavGameEngine.LoadPlayer - repaired Skills: 1 values padded to 11"), 1) << log;
  EXPECT_EQ(kav::test::CountOf(lines, "TKavGameEngine.LoadPlayer - repaired Caps: 1 values padded to 9"), 1) << log;
  const std::string players = Players();
  const std::vector<int> skills = ListOf(players, "Skills"), caps = ListOf(players, "Caps");
  EXPECT_EQ(skills.size(), 11u) << players;
  EXPECT_EQ(std::count(skills.begin(), skills.end(), 1), 2) << "the old one and the new one";
  EXPECT_EQ(caps.size(), 9u) << players;
}

// From the game menu the skills window is only looked at: no take button; its continue
// (Escape) goes back to the game menu, and the day goes on.
TEST_F(BetweenDaysRun, SkillsFromTheGameMenuAreOnlyLookedAt) {
  MakeTester(1, 2, 0);
  const TPoint skills = ButtonCentre("WGameMenu", "WGameMenu_BSkills");
  const TPoint resume = ButtonCentre("WGameMenu", "WGameMenu_BResume");
  ASSERT_GE(skills.X, 0);
  ASSERT_GE(resume.X, 0);
  fs::remove(SnapshotPath("skills-look-enu.png"));
  const std::string log =
      Play(std::string(kIntoThirdDay) + At(5500, "key 27") + At(5800, "expect WGameMenu") + Click(5900, skills) +
           At(6400, "expect WSkillsUpgrade") + At(6500, "snapshot " + SnapshotPath("skills-look-enu.png")) +
           At(6900, "key 27") +
           At(7400, "expect WGameMenu") + Click(7500, resume) + At(8000, "expect WGame") + At(8100, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<int> learned = ListOf(Players(), "Skills");
  EXPECT_EQ(std::count(learned.begin(), learned.end(), 1), 0) << "nothing can be taken from the game menu";
  EXPECT_EQ(log.find("TGame.ShowMap"), std::string::npos) << "the running day is not abandoned";
}

// The trophy room shows the awards won: a cup without an award is not there, a cup won
// once stands without a count, a cup won twice with its "2". Compared with the room of a
// player without awards.
TEST_F(BetweenDaysRun, TrophyRoomShowsTheCupsWon) {
  const TPoint prizes = ButtonCentre("WTitle", "WTitle_BPrizes");
  ASSERT_GE(prizes.X, 0);
  auto room = [&](const std::string& caps, const std::string& shot) {
    MakeTester(1, 1, 0);
    SetValue("Players.dat", "Caps", caps);
    fs::remove(SnapshotPath(shot));
    const std::string log = Play("2600 expect WTitle\n" + Click(2700, prizes) + At(3300, "expect WDecorations") +
                                 Move(3300, {790, 590}) + At(3500, "snapshot " + SnapshotPath(shot)) +
                                 At(3600, "key 27") + At(4000, "expect WTitle") + At(4100, "quit"));
    EXPECT_EQ(exitCode_, 0) << Output();
    EXPECT_EQ(ErrorCount(log), 0) << log;
  };
  room("0 0 0 0 0 0 0 0 0", "trophies-none-enu.png");
  room("0 1 2 0 0 0 0 0 0", "trophies-enu.png");
  TImage none, some;
  ASSERT_TRUE(none.Read(SnapshotPath("trophies-none-enu.png")));
  ASSERT_TRUE(some.Read(SnapshotPath("trophies-enu.png")));
  auto differing = [&](const std::string& widget) {
    const std::vector<int> r = kav::test::WidgetRect("WDecorations", widget);
    EXPECT_GE(r[0], 0) << widget;
    int n = 0;  // inside the label, clear of its neighbours' edges
    for (int y = std::max(0, r[1] + 4); y < std::min(600, r[3] - 4); ++y)
      for (int x = std::max(0, r[0] + 4); x < std::min(800, r[2] - 4); ++x)
        if (std::abs(none.Sum(x, y) - some.Sum(x, y)) > 60) ++n;
    return n;
  };
  EXPECT_EQ(differing("WDecorations_LCup1"), 0) << "no award 0";
  EXPECT_GT(differing("WDecorations_LCup2"), 200) << "award 1 won once";
  EXPECT_GT(differing("WDecorations_LCup3"), 200) << "award 2 won twice";
  EXPECT_EQ(differing("WDecorations_LCup2_Count"), 0) << "no count for one";
  EXPECT_GT(differing("WDecorations_LCup3_Count"), 20) << "the count 2";
}

// From the invoice the trophy room returns to the invoice.
TEST_F(BetweenDaysRun, TrophyRoomFromTheInvoiceReturnsToIt) {
  MakeTester(1, 2, 0);
  const TPoint decorations = ButtonCentre("WLevelComplete", "WLevelComplete_BDecorations");
  ASSERT_GE(decorations.X, 0);
  const std::string log =
      Play(std::string(kIntoThirdDay) + "6000 key 112\n8500 expect WLevelComplete\n" + Click(11000, decorations) +
           At(11600, "expect WDecorations") + At(11700, "key 27") + At(12300, "expect WLevelComplete") +
           At(12400, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
}

// ---- The map ----------------------------------------------------------------------------

// The markers: at episode 1 level 1 the first day is lit and the three to come are
// bulbs, at level 3 the first three are lit. Compared below the figure's feet, the
// second and third points change between the two maps, the first and the fourth do not,
// and no marker stands in the next district.
TEST_F(BetweenDaysRun, MapMarksTheDaysPlayed) {
  auto map = [&](int level, const std::string& shot) {
    MakeTester(1, level, 0);
    SetValue("Players.dat", "Levels", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    fs::remove(SnapshotPath(shot));
    const std::string log = Play(std::string(kToMap) + Move(3400, {400, 150}) +
                                 At(3500, "snapshot " + SnapshotPath(shot)) + At(3600, "quit"));
    EXPECT_EQ(exitCode_, 0) << Output();
    EXPECT_EQ(ErrorCount(log), 0) << log;
  };
  map(1, "map-level1.png");
  map(3, "map-level3.png");
  TImage at1, at3;
  ASSERT_TRUE(at1.Read(SnapshotPath("map-level1.png")));
  ASSERT_TRUE(at3.Read(SnapshotPath("map-level3.png")));
  const std::vector<TPoint> west = MapPointsOf(1), pirat = MapPointsOf(2);
  ASSERT_EQ(west.size(), 4u);
  ASSERT_EQ(pirat.size(), 4u);
  auto differs = [&](TPoint p) {
    int n = 0;
    for (int y = p.Y + 5; y <= p.Y + 12; ++y)
      for (int x = p.X - 8; x <= p.X + 8; ++x)
        if (std::abs(at1.Sum(x, y) - at3.Sum(x, y)) > 60) ++n;
    return n;
  };
  // Both maps open at scroll 0 (the points of episode 1 lie left of x 400).
  EXPECT_EQ(differs(west[0]), 0) << "level 1 played on both";
  EXPECT_GT(differs(west[1]), 20) << "level 2 played";
  EXPECT_GT(differs(west[2]), 20) << "level 3 played";
  EXPECT_EQ(differs(west[3]), 0) << "level 4 to come on both";
  for (const TPoint p : pirat) EXPECT_EQ(differs(p), 0) << "no marker in the next district";
}

// Held at the right edge the map scrolls 200 px a second, whatever the frame rate: after
// two seconds the picture has moved 400 px.
TEST_F(BetweenDaysRun, MapScrollsByTimeAtTheEdge) {
  for (const char* frameMs : {"20", "1"}) {
    SCOPED_TRACE(frameMs);
    MakeTester(1, 1, 0);
    const std::string before = SnapshotPath(std::string("map-scroll0-") + frameMs + ".png");
    const std::string after = SnapshotPath(std::string("map-scroll400-") + frameMs + ".png");
    fs::remove(before);
    fs::remove(after);
    std::ofstream(Path("input.txt"), std::ios::trunc)
        << std::string(kToMap) + Move(3400, {400, 300}) + At(3500, "snapshot " + before) + Move(3500, {799, 300}) +
               Move(5500, {400, 300}) + At(5600, "snapshot " + after) + At(5700, "quit");
    std::string env = kEnvironment;
    env.replace(env.find("TAVORIN_FRAME_MS=20"), 19, std::string("TAVORIN_FRAME_MS=") + frameMs);
    exitCode_ = Run(env + "LANG=en_US.UTF-8 TAVORIN_INPUT='" + Path("input.txt") + "'");
    EXPECT_EQ(exitCode_, 0) << Output();
    EXPECT_EQ(ErrorCount(Log()), 0) << Log();
    TImage a, b;
    ASSERT_TRUE(a.Read(before));
    ASSERT_TRUE(b.Read(after));
    // The sitcom street's houses (no effect runs there): the map at x + shift before is
    // at x after; the shift that matches best is 400 px, give or take the one frame in
    // which the mouse reached the edge or left it.
    int best = 0, bestShift = 0, total = 0;
    for (int shift = 380; shift <= 420; ++shift) {
      int same = 0;
      total = 0;
      for (int y = 290; y < 346; y += 2)
        for (int x = 70; x < 300; x += 2) {
          ++total;
          if (std::abs(a.Sum(x + shift, y) - b.Sum(x, y)) <= 30) ++same;
        }
      if (same > best) best = same, bestShift = shift;
    }
    EXPECT_NEAR(bestShift, 400, 200 * std::stoi(frameMs) / 1000 + 1);
    EXPECT_GT(best, total * 9 / 10) << best << " of " << total;
  }
}

// A finished episode's district on the map offers its Ultimate run, which comes with a
// later version: one hint, the map stays.
TEST_F(BetweenDaysRun, FinishedDistrictClickSaysTheUltimateModeIsNotInThisVersion) {
  MakeTester(2, 0, 0);
  const std::string log = Play(std::string(kToMap) + Click(3500, {120, 120}) + At(3700, "expect WMap") +
                               At(3800, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_NE(log.find("TKavGameEngine._MouseDown_Map - the Ultimate mode is not part of this version of the game yet"),
            std::string::npos)
      << log;
}

// A player who finished the last episode: Continue shows what the story earned, and the
// profile already holds the win, the bonus and the story's start before OK; OK enters
// the result in the local table and shows it.
TEST_F(BetweenDaysRun, GameCompleteIsSavedBeforeItsOk) {
  MakeTester(7, 3, 0);
  SetValue("Players.dat", "CurrentEpisod", "8");
  SetValue("Players.dat", "CurrentLevel", "0");
  SetValue("Players.dat", "TotalCoins", "1000");
  SetValue("Players.dat", "Caps", "1 1 0 0 0 0 0 0 0");
  fs::remove(SnapshotPath("game-complete-enu.png"));
  const std::string log = Play(std::string("2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n"
                                           "2900 click 400 330\n3400 expect WGameComplete\n") +
                               At(3500, "snapshot " + SnapshotPath("game-complete-enu.png")) + At(3600, "key 13") +
                               At(4200, "expect WHighScores") + At(4300, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::string players = Players();
  EXPECT_EQ(TagValue(players, "WinGame"), "1") << players;
  EXPECT_EQ(TagValue(players, "CurrentEpisod"), "1");
  EXPECT_EQ(TagValue(players, "CurrentLevel"), "0");
  EXPECT_EQ(TagValue(players, "TotalCoins"), "2000") << "two awards at 500";
  EXPECT_EQ(TagValue(players, "ShowInHighScores"), "0") << "the running total gave way to the real entry";
  const std::string table = UserFile("HighScores.dat");
  EXPECT_NE(table.find("score=\"2000\" Ultimate=\"0\" Caps=\"1 1 0 0 0 0 0 0 0 \""), std::string::npos) << table;
}

}  // namespace
