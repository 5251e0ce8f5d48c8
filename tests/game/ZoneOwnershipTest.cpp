// Owned zones across new games and episodes, the zones present in a level, and the
// customer stand points of owned zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "tests/game/EpisodeFixture.h"

namespace episode_test {
namespace {

using ZoneOwnershipTest = EpisodeFixture;
using Ids = std::vector<std::int32_t>;

TEST_F(ZoneOwnershipTest, ANewGameReplacesTheOwnedList) {
  ASSERT_TRUE(Load(kScene));
  game_.Upgrades = {20, 201, 999, -1};
  game_.SetStartShopUpgrade();
  EXPECT_EQ(game_.Upgrades, (Ids{101, 15, 30}));
}

TEST_F(ZoneOwnershipTest, TheFirstLevelOfAnEpisodeAppendsItsStartZones) {
  struct Case {
    Ids owned;
    Ids after;
  } cases[] = {
      {{}, {101, 15, 30}},
      // Purchases of an earlier episode stay, in their order; nothing is doubled.
      {{20, 15, 201}, {20, 15, 201, 101, 30}},
      // Unknown IDs and -1 are no zone, but they stay in the profile.
      {{-1, 999, 101}, {-1, 999, 101, 15, 30}},
      {{101, 15, 30}, {101, 15, 30}},
  };
  ASSERT_TRUE(Load(kScene));
  for (const Case& c : cases) {
    game_.Upgrades = c.owned;
    game_.AddStartZones();
    EXPECT_EQ(game_.Upgrades, c.after);
  }
}

TEST_F(ZoneOwnershipTest, PresentZones) {
  struct Case {
    const char* what;
    Ids owned;
    Ids present;  // IDs of the present zones, in zone order
  } cases[] = {
      // Street ends, doors, the no-seat place and the heroine's places are always there.
      {"nothing owned", {}, {1, 2, 4, 5, 6, 7, 8}},
      {"-1 and unknown IDs", {-1, 999, 3}, {1, 2, 4, 5, 6, 7, 8}},
      {"start zones", {101, 15, 30}, {1, 2, 4, 5, 6, 7, 8, 101, 15, 30}},
      // The cleaner is bought, never a place in the agency.
      {"cleaner", {201, 20}, {1, 2, 4, 5, 6, 7, 8, 20}},
  };
  ASSERT_TRUE(Load(kScene));
  for (const Case& c : cases) {
    game_.Upgrades = c.owned;
    game_.SetZonesPresent();
    Ids present;
    for (const TZones& z : game_.Episod.Zones)
      if (z.Present) present.push_back(z.ID);
    EXPECT_EQ(present, c.present) << c.what;
  }
}

TEST_F(ZoneOwnershipTest, AnOwnedZoneHidesTheZonesItNames) {
  ASSERT_TRUE(Load(Replaced(kScene, R"(ID="20" Type="Role")", R"(ID="20" Type="Role" UnVisibleIfZone="102 5")")));
  const std::size_t seat = static_cast<std::size_t>(game_.GetZoneByID(102));
  const std::size_t exit = static_cast<std::size_t>(game_.GetZoneByID(5));
  game_.Upgrades = {101, 102};
  EXPECT_TRUE(game_.IsZonePresent(seat));
  game_.Upgrades = {101, 102, 20};
  EXPECT_FALSE(game_.IsZonePresent(seat));
  EXPECT_TRUE(game_.IsZonePresent(exit));  // a door cannot be hidden
  EXPECT_FALSE(game_.IsZonePresent(game_.Episod.Zones.size()));
}

TEST_F(ZoneOwnershipTest, OwnedZonesStandTheirCustomerAtTheBottomCentre) {
  // Film set 30: picture 100 × 80 at (100,100), served customer at inside point 5.
  const std::string shifted =
      Replaced(kScene, R"(PosPicture="100,100")", R"(PosPicture="100,100" PosPersShiftFromButtomCenter="4,-6")");
  struct Case {
    const char* what;
    std::string text;
    Ids owned;
    TGamePoint point5;
  } cases[] = {
      {"owned at load", shifted, {30}, {100 + 50 + 4, 100 + 80 - 6}},
      {"not owned", shifted, {101}, {500, 300}},
      {"no shift", kScene, {30}, {500, 300}},
  };
  for (const Case& c : cases) {
    game_.Upgrades = c.owned;
    ASSERT_TRUE(Load(c.text));
    EXPECT_EQ(game_.Episod.InGraph.Points[5], c.point5) << c.what;
  }
  // A new game that comes to own the zone moves the point too.
  game_.Upgrades = {};
  ASSERT_TRUE(Load(shifted));
  EXPECT_EQ(game_.Episod.InGraph.Points[5], (TGamePoint{500, 300}));
  game_.SetStartShopUpgrade();
  EXPECT_EQ(game_.Episod.InGraph.Points[5], (TGamePoint{154, 174}));
}

// A list read without stand points (a saved demonstration's own zones) leaves the
// graph alone; its zone references resolve within that list.
TEST_F(ZoneOwnershipTest, AZoneListOfItsOwnKeepsTheGraph) {
  kav::TKavParser doc;
  ASSERT_TRUE(doc.LoadFromString(R"(<Zones>
    <Zone ID="9" Type="Film" PosPers="4" PosPersIn="5" Picture="Set.png" PosPicture="0,0" AfterZone="10"
          PosPersShiftFromButtomCenter="1,1"/>
    <Zone ID="10" Type="Begin" PosPers="2"/>
  </Zones>)"));
  ASSERT_TRUE(Load(kScene));
  game_.Upgrades = {9, 10};
  tZonesArr demo;
  game_.LoadZonesFromTag(*doc.GetTag(0), demo, false);
  ASSERT_EQ(demo.size(), 2u);
  EXPECT_EQ(demo[0].AfterZonePos, (Ids{1}));
  EXPECT_EQ(demo[0].Rect, (TGameRect{-30, -30, 130, 110}));
  EXPECT_EQ(game_.Episod.InGraph.Points[5], (TGamePoint{500, 300}));
  game_.LoadZonesFromTag(*doc.GetTag(0), demo, true);
  EXPECT_EQ(game_.Episod.InGraph.Points[5], (TGamePoint{51, 81}));
}

}  // namespace
}  // namespace episode_test
