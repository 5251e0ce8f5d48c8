// The real program between the working days, under a fixed frame clock with the testing
// and debug keys on:
//   - the shop: the room with its silhouettes, a purchase saved at once, leaving by
//     itself after the last affordable purchase, the cleaner hired and then taught, the
//     developer's purse;
//   - the map: Continue opens it, its figure plays, an episode this version does not
//     ship is still being filmed and costs nothing;
//   - game over tries the same day again through the shop (at once on the first days).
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

}  // namespace
