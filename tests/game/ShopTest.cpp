// The shop before a working day: what is on sale, the room with its price tags and the
// item under the mouse, the purchase window, buying once, and leaving by itself after
// the last affordable purchase.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;
using day_test::TMemoryPlayer;
using episode_test::Replaced;

// The small agency with a shop: seats 35 and 36 (36 only after 35, right at the wall),
// the bucket 251 with stars from the second day, the cleaner's three levels, and a
// course 111 that costs nothing in the price table.
constexpr const char* kShopZones = R"(
    <Zone ID="35" Type="Begin" PosPers="2" Picture="Set.png" PosPicture="300,200" Buy="True" InShop="Black" ShopCaption="WResource_TFZones_LSeat"/>
    <Zone ID="36" Type="Begin" PosPers="3" Picture="Set.png" PosPicture="600,200" Buy="True" InShop="Black" AfterZone="35" ShopCaption="WResource_TFZones_LSeat"/>
    <Zone ID="251" Type="Picture" Picture="Set.png" PosPicture="40,400" Buy="True" Level="1" InShop="Stars" ShiftStars="10,5" ShopCaption="WResource_TFZones_LBucket"/>
    <Zone ID="202" Type="Picture" Picture="Set.png" PosPicture="0,0" Buy="True" AfterZone="201"/>
    <Zone ID="203" Type="Picture" Picture="Set.png" PosPicture="0,0" Buy="True" AfterZone="202"/>
    <Zone ID="111" Type="Picture" Picture="Set.png" PosPicture="450,50" Buy="True"/>
  </Zones>)";

class Shop : public day_test::WorkingDay {
 protected:
  Shop() {
    const std::string effect = folder_.PathOf("Data/Effects/efAny.xml");
    for (const char* name : {"efRecommended.xml", "efStarInShop.xml", "efUpItemMouseIn.xml", "efUpItemMouseOut.xml",
                             "efShopUpgrItemStar.xml", "efSparkle.xml"})
      EXPECT_TRUE(surfaces_.LoadEffectFromFile(name, effect));
    services_.Player = &player_;
    services_.MousePos = [this] { return mouse_; };
    game_.ZonesPrices = {{20, 2500}, {201, 1500}, {202, 2500}, {203, 4000}, {35, 400}, {36, 600}, {251, 600}};
    windows_.Props[{"WResource_LCurrency", "Caption"}] = "$";
    windows_.Props[{"WBuyQuestion_LUpgradePic", "Height"}] = "120";
  }
  // The episode read, level `level` loaded, the player owning the start zones and
  // `coins`, the shop open.
  void OpenShop(int level, std::int32_t coins, std::vector<std::int32_t> owned = {101, 15, 30}) {
    ASSERT_TRUE(Load(Replaced(episode_test::kScene, "  </Zones>", kShopZones)));
    ASSERT_TRUE(game_.LoadLevel(level));
    game_.Upgrades = std::move(owned);
    game_.CurrentCoins = coins;
    game_.ShowShop();
  }
  std::vector<std::int32_t> OfferedIds() const {
    std::vector<std::int32_t> ids;
    for (const TGame::TShopItem& item : game_.ShopItems)
      ids.push_back(game_.Episod.Zones[static_cast<std::size_t>(item.ZoneIndex)].ID);
    return ids;
  }
  std::int32_t ItemOf(std::int32_t id) const {
    for (std::size_t n = 0; n < game_.ShopItems.size(); ++n)
      if (game_.Episod.Zones[static_cast<std::size_t>(game_.ShopItems[n].ZoneIndex)].ID == id)
        return static_cast<std::int32_t>(n);
    return -1;
  }
  std::string Prop(const std::string& widget, const std::string& property) {
    return windows_.GetProperty(widget, property);
  }
  // A press on the item of zone `id` and the purchase window's `button`.
  void Buy(std::int32_t id, const std::string& button = "WBuyQuestion_BBuy_MouseUp") {
    Press(id);
    game_.BuyShopItem(button);
  }
  // A press on the item of zone `id` in the room.
  void Press(std::int32_t id) {
    const TZones& z = Zone(id);
    mouse_ = {z.PosPicture.X + 5, z.PosPicture.Y + 5};
    windows_.Stack = {"WShopUpgrade"};
    game_.MouseDownShop();
  }

  TMemoryPlayer player_;
  TGamePoint mouse_{-1, -1};
};

// ---- What is on sale -------------------------------------------------------------------

TEST_F(Shop, OfferRuleFollowsLevelOwnershipPrerequisitesAndPrice) {
  struct Case {
    const char* what;
    int level;
    std::vector<std::int32_t> owned;
    std::int32_t coins;
    std::vector<std::int32_t> offered;
    std::int32_t affordable;
  };
  const Case cases[] = {
      // 20 (2500), 35 (400), 201 (1500), 111 (no price: sold for nothing, never "affordable").
      // In zone order: 20 and 201 come before the zones added for the shop.
      {"first day: no bucket yet, 36 waits for 35", 0, {101, 15, 30}, 1000, {20, 201, 35, 111}, 1},
      {"second day: the bucket comes", 1, {101, 15, 30}, 1000, {20, 201, 35, 251, 111}, 2},
      {"owned 35 opens 36, owned items go", 1, {101, 15, 30, 35, 20, 111}, 1000, {201, 36, 251}, 2},
      {"cleaner chain: 202 after 201", 1, {101, 15, 30, 201}, 0, {20, 35, 251, 202, 111}, 0},
      {"cleaner chain: 203 after 202", 1, {101, 15, 30, 201, 202}, 5000, {20, 35, 251, 203, 111}, 4},
      {"a placeholder -1 and unknown IDs own nothing", 1, {-1, 999, 101, 15, 30}, 400, {20, 201, 35, 251, 111}, 1},
      {"exactly the price is enough", 0, {101, 15, 30}, 400, {20, 201, 35, 111}, 1},
      {"one short is too dear", 0, {101, 15, 30}, 399, {20, 201, 35, 111}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenShop(c.level, c.coins, c.owned);
    EXPECT_EQ(OfferedIds(), c.offered);
    EXPECT_EQ(game_.AffordableOffers(), c.affordable);
    const std::vector<std::string> hints = Hints("TGame.FillShop offers =");
    ASSERT_FALSE(hints.empty());
    EXPECT_NE(hints.back().find("affordable = " + std::to_string(c.affordable)), std::string::npos) << hints.back();
  }
}

TEST_F(Shop, OpeningShowsTheRoomTheTagsAndTheRecommendation) {
  OpenShop(1, 500);
  EXPECT_EQ(game_.State, TGameState::Shop);
  EXPECT_EQ(windows_.Stack.front(), "WShopUpgrade");
  EXPECT_EQ(windows_.TimesShown("WShopUpgradeHint"), 1) << "episode 1, level 1 explains the shop";
  // One tag per offer, red when too dear, in zone order; the rest hidden.
  const std::vector<std::int32_t> ids = OfferedIds();
  for (std::size_t n = 0; n < ids.size(); ++n) {
    const std::string tag = "WShopUpgrade_LPrice" + std::to_string(n + 1);
    const TZones& z = Zone(ids[n]);
    EXPECT_EQ(Prop(tag, "Visible"), "True") << tag;
    EXPECT_EQ(Prop(tag, "Caption"), "$ " + std::to_string(z.Price)) << tag;
    EXPECT_EQ(Prop(tag, "Picture"), z.Price > 500 ? "PricePanelRed.png" : "PricePanelGreen.png") << tag;
    EXPECT_EQ(Prop(tag, "Left"), std::to_string(std::clamp(z.PosPicture.X + z.PictureWidth / 2 - 50, 0, 700))) << tag;
  }
  EXPECT_EQ(Prop("WShopUpgrade_LPrice" + std::to_string(ids.size() + 1), "Visible"), "False");
  EXPECT_EQ(Prop("WShopUpgrade_LTotalMoneyCount", "Caption"), "500");
  // The tag of an item at the right wall stays on the screen.
  game_.Episod.Zones[static_cast<std::size_t>(game_.GetZoneByID(35))].PosPicture = {740, 200};
  game_.FillShop(false);
  EXPECT_EQ(Prop("WShopUpgrade_LPrice" + std::to_string(ItemOf(35) + 1), "Left"), "700");
  // The recommendation (zone 20) has its arrow; the bucket its stars.
  EXPECT_NE(surfaces_.GetEffectFromList("efRecommended", "High"), nullptr);
  EXPECT_NE(surfaces_.GetEffectFromList("efStarInShop" + std::to_string(ItemOf(251)), "High"), nullptr);
  EXPECT_EQ(surfaces_.GetEffectFromList("efStarInShop" + std::to_string(ItemOf(35)), "High"), nullptr);
}

TEST_F(Shop, TheItemUnderTheMouseShowsItsDescriptionBesideIt) {
  windows_.Props[{"WResource_TFZones_LSeat", "Caption"}] = "A seat";
  windows_.Objects.insert("WResource_TFZones_LSeat");
  struct Case {
    std::int32_t id;
    int left;  // the description's Left
  };
  // 35 ends at x 400: beside it; 36 ends at 700 (>= 650): 150 px left of it.
  for (const Case& c : {Case{35, 400}, Case{36, 450}}) {
    SCOPED_TRACE(c.id);
    OpenShop(1, 5000, c.id == 36 ? std::vector<std::int32_t>{101, 15, 30, 35} : std::vector<std::int32_t>{101, 15, 30});
    windows_.Stack = {"WShopUpgrade"};
    const TZones& z = Zone(c.id);
    mouse_ = {z.PosPicture.X + 10, z.PosPicture.Y + 10};
    const long sounds = sound_.Count("OnItemInShop");
    game_.TickShop();
    EXPECT_EQ(game_.ShopHover, ItemOf(c.id));
    EXPECT_EQ(Prop("WShopUpgrade_RLItemsDescriptions", "Visible"), "True");
    EXPECT_EQ(Prop("WShopUpgrade_RLItemsDescriptions", "Caption"), "A seat");
    EXPECT_EQ(Prop("WShopUpgrade_RLItemsDescriptions", "Left"), std::to_string(c.left));
    const std::string tag = "WShopUpgrade_LPrice" + std::to_string(ItemOf(c.id) + 1);
    EXPECT_EQ(Prop(tag, "Left"), std::to_string(c.left + 25));
    EXPECT_EQ(sound_.Count("OnItemInShop"), sounds + 1);
    mouse_ = {790, 590};
    game_.TickShop();
    EXPECT_EQ(game_.ShopHover, -1);
    EXPECT_EQ(Prop("WShopUpgrade_RLItemsDescriptions", "Visible"), "False");
  }
}

// Offers drawn "Black" are silhouettes over the room until the mouse is over them; an
// owned zone is drawn as it is.
TEST_F(Shop, OffersAreSilhouettesUntilHovered) {
  ASSERT_TRUE(surfaces_.CreateSurface("MemorySurface", 800, 600, "", false, 0));
  ASSERT_TRUE(surfaces_.CreateSurface("BackGround", 800, 600, "", false, 0));
  OpenShop(1, 5000, {101, 15, 30, 20});
  auto red = [this](int x, int y) {
    const kav::TKavSurface* frame = surfaces_.GetSurface("MemorySurface");
    return static_cast<int>(frame->Row(y)[x * 3 + 2]);
  };
  const TZones& seat = Zone(35);  // the picture is grey 80 with a first column of 250
  const TZones& set = Zone(30);   // owned from the start
  game_.DrawShop();
  const int dark = red(seat.PosPicture.X + 20, seat.PosPicture.Y + 20);
  EXPECT_LT(dark, 80) << "a black silhouette, half transparent over the black room";
  EXPECT_EQ(red(set.PosPicture.X + 20, set.PosPicture.Y + 20), 80);
  windows_.Stack = {"WShopUpgrade"};
  mouse_ = {seat.PosPicture.X + 20, seat.PosPicture.Y + 20};
  game_.TickShop();
  game_.DrawShop();
  EXPECT_EQ(red(seat.PosPicture.X + 20, seat.PosPicture.Y + 20), 80) << "hovered: drawn as it is";
}

// ---- The purchase window and buying ---------------------------------------------------

TEST_F(Shop, CleanerIsHiredThenTaught) {
  OpenShop(1, 10000);
  Buy(201, "WBuyQuestion_BHire_MouseUp");
  EXPECT_EQ(Prop("WBuyQuestion_BHire", "Visible"), "True");
  EXPECT_EQ(Prop("WBuyQuestion_BBuy", "Visible"), "False");
  EXPECT_EQ(game_.Upgrades.back(), 201);
  EXPECT_NE(ItemOf(202), -1) << "her training is on sale once she works here";
  EXPECT_EQ(ItemOf(201), -1);
  Buy(202, "WBuyQuestion_BTeach_MouseUp");
  EXPECT_EQ(Prop("WBuyQuestion_BTeach", "Visible"), "True");
  EXPECT_EQ(Prop("WBuyQuestion_LTeach", "Visible"), "True");
  EXPECT_EQ(Prop("WBuyQuestion_BHire", "Visible"), "False");
  EXPECT_EQ(game_.Upgrades.back(), 202);
  EXPECT_EQ(game_.CurrentCoins, 10000 - 1500 - 2500);
  EXPECT_NE(ItemOf(203), -1);
}

TEST_F(Shop, PurchaseWindowFliesOutOfTheItemAndBuyingFliesItBack) {
  OpenShop(1, 1000);
  Press(35);
  EXPECT_EQ(windows_.TopWindow(), "WBuyQuestion");
  ASSERT_FALSE(windows_.EffectPaths.empty());
  EXPECT_EQ(windows_.EffectPaths.back().Opening, " Path  (-95,-95) -- \"0.3\" (0,0); Ending Stop (0,0);");
  EXPECT_EQ(Prop("WBuyQuestion_LPriceCount", "Caption"), "400");
  EXPECT_EQ(Prop("WBuyQuestion_BBuy", "Enabled"), "True");
  game_.BuyShopItem("WBuyQuestion_BBuy_MouseUp");
  // Into the item's centre (350,240).
  EXPECT_EQ(windows_.EffectPaths.back().Closing, " Path  (0,0) -- \"0.3\" (-50,-60); Ending Stop (-50,-60);");
  EXPECT_NE(windows_.TopWindow(), "WBuyQuestion");
  EXPECT_TRUE(game_.BoughtThisVisit);
  EXPECT_EQ(sound_.Count("ItemInShopShow"), 1);
}

TEST_F(Shop, ASecondReleaseOrTooLittleMoneyBuysNothing) {
  OpenShop(1, 1000);
  Buy(35);
  ASSERT_EQ(player_.Saves.size(), 1u);
  EXPECT_EQ(game_.CurrentCoins, 600);

  // A fresh shop: the release reaches the handler twice in one frame.
  OpenShop(1, 1000);
  Press(35);
  const std::size_t saves = player_.Saves.size();
  game_.BuyShopItem("WBuyQuestion_BBuy_MouseUp");
  game_.BuyShopItem("WBuyQuestion_BBuy_MouseUp");
  EXPECT_EQ(std::count(game_.Upgrades.begin(), game_.Upgrades.end(), 35), 1);
  EXPECT_EQ(game_.CurrentCoins, 600);
  EXPECT_EQ(player_.Saves.size(), saves + 1);

  // Too dear: the button is off, and a release that reaches the handler anyway is refused.
  OpenShop(1, 300);
  Press(35);
  EXPECT_EQ(Prop("WBuyQuestion_BBuy", "Enabled"), "False");
  game_.BuyShopItem("WBuyQuestion_BBuy_MouseUp");
  EXPECT_EQ(game_.CurrentCoins, 300);
  EXPECT_EQ(std::count(game_.Upgrades.begin(), game_.Upgrades.end(), 35), 0);
  EXPECT_NE(windows_.TopWindow(), "WBuyQuestion");
  EXPECT_TRUE(Warned("TKavGameEngine.WBuyQuestion_BBuy_MouseUp - zone 35 costs more than the player has"));
}

TEST_F(Shop, LastAffordablePurchaseClosesTheShopBySelf) {
  // 400 buys the seat; nothing else is affordable after it.
  OpenShop(0, 400);
  Buy(35);
  EXPECT_EQ(game_.CurrentCoins, 0);
  EXPECT_EQ(game_.AutoContinueAt, now_ + 600);
  // Continue and presses on items are ignored meanwhile.
  game_.LeaveShop();
  EXPECT_EQ(game_.State, TGameState::Shop);
  Press(111);
  EXPECT_NE(windows_.TopWindow(), "WBuyQuestion");
  now_ += 599;
  game_.TickShop();
  EXPECT_EQ(game_.State, TGameState::Shop);
  now_ += 1;
  game_.TickShop();
  EXPECT_EQ(game_.AutoContinueAt, 0);
  EXPECT_NE(game_.State, TGameState::Shop) << "the day begins";
  EXPECT_EQ(windows_.Stack.front(), "WGame");
}

TEST_F(Shop, DeveloperPurseOnlyWithTheDebugCode) {
  bool debug = false;
  services_.DebugKeys = [&debug] { return debug; };
  OpenShop(1, 100);
  game_.AddDeveloperMoney();
  EXPECT_EQ(game_.CurrentCoins, 100);
  debug = true;
  game_.AddDeveloperMoney();
  EXPECT_EQ(game_.CurrentCoins, 1100);
  EXPECT_EQ(Prop("WShopUpgrade_LTotalMoneyCount", "Caption"), "1100");
  game_.CurrentCoins = INT32_MAX - 10;
  game_.AddDeveloperMoney();
  EXPECT_EQ(game_.CurrentCoins, INT32_MAX);
}

}  // namespace
