// The heroine's queue on screen and in play: markers numbered in click order, the
// bucket's pair of entries sharing a number, cash places marked at the head's place,
// the award for planning more than two stations, and where her walk sets off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/ServingFixture.h"

namespace {

using serve_test::kOwned;
using serve_test::ServingDay;
using serve_test::Tick;

class QueueMarkers : public ServingDay {
 protected:
  std::vector<std::int32_t> Numbers() {
    std::vector<std::int32_t> n;
    for (const auto& m : game_.QueueMarkers()) n.push_back(m.Number);
    return n;
  }
  std::vector<std::int32_t> QueuedIDs() {
    std::vector<std::int32_t> ids;
    for (const auto& a : game_.JenActions) ids.push_back(game_.Episod.Zones[static_cast<std::size_t>(a.Zone)].ID);
    return ids;
  }
};

// While she is busy, clicks on two dirty stations and the cash desk queue them in order.
TEST_F(QueueMarkers, MarkersAreNumberedInClickOrderAndSheWorksInThatOrder) {
  ASSERT_TRUE(Open());
  game_.HeroineBusyUntil = now_ + 1000;
  Z(22).Dirty = Z(21).Dirty = true;
  for (std::int32_t id : {22, 15, 21}) ClickZone(id);
  EXPECT_EQ(QueuedIDs(), (std::vector<std::int32_t>{22, 15, 21}));
  EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{1, 2, 3}));
  const auto markers = game_.QueueMarkers();
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0].Pos, (TGamePoint{350, 210}));  // a dirty station: at its CheckPos (0,0)
  EXPECT_EQ(markers[1].Pos, (TGamePoint{305, 490}));  // the head cash place at its CheckPos
  ClickZone(22);
  EXPECT_EQ(game_.JenActions.size(), 3u) << "a station is queued once";
  Run(10000);
  std::vector<std::string> walks = Hints("TGame.ActionJen zone ");
  EXPECT_EQ(walks, (std::vector<std::string>{"TGame.ActionJen zone 22 State 8", "TGame.ActionJen zone 15 State 3",
                                             "TGame.ActionJen zone 21 State 8"}));
  EXPECT_TRUE(game_.JenActions.empty());
}

TEST_F(QueueMarkers, PlacesOfTheMarkers) {
  struct Case {
    const char* name;
    std::int32_t zone;
    TGamePoint at;
  };
  // Zone 15 at (300,520) with CheckPos (5,-30); 16 at (330,520) with CheckPos (50,50);
  // booth 20 at (380,180) with CheckPos (7,-9); the bucket at (200,500), no picture.
  const Case cases[] = {
      {"head cash place", 15, {305, 490}},
      {"another cash place: at the head's", 16, {305, 490}},
      {"the last cash place: at the head's", 17, {305, 490}},
      {"a free station", 20, {387, 171}},
      {"the bucket", 251, {200, 460}},
  };
  std::vector<std::int32_t> owned = kOwned;
  owned.push_back(251);
  ASSERT_TRUE(Open(owned));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.JenActions = {{0, 0, Pos(c.zone)}};
    const auto markers = game_.QueueMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].Number, 1);
    EXPECT_EQ(markers[0].Pos, c.at);
  }
  // A busy station: over its customer's hearts.
  const std::int32_t i = Seat("Men1", 20, ztKabinka);
  game_.JenActions = {{0, 0, Pos(20)}};
  EXPECT_EQ(game_.QueueMarkers().at(0).Pos, (TGamePoint{P(i).X - 25, P(i).Y - 125 - 27}));
}

TEST_F(QueueMarkers, TwoConsecutiveBucketEntriesShareANumber) {
  struct Case {
    std::vector<std::int32_t> zones;
    std::vector<std::int32_t> numbers;
  };
  const Case cases[] = {
      {{251, 251, 20}, {1, 1, 2}},
      {{251, 20, 251}, {1, 2, 3}},
      {{20, 251, 251, 21}, {1, 2, 2, 3}},
      {{251, 251, 251}, {1, 1, 1}},
  };
  std::vector<std::int32_t> owned = kOwned;
  owned.push_back(251);
  ASSERT_TRUE(Open(owned));
  for (const Case& c : cases) {
    game_.JenActions.clear();
    for (std::int32_t id : c.zones) game_.JenActions.push_back({0, 0, Pos(id)});
    EXPECT_EQ(Numbers(), c.numbers);
  }
}

// Clicking a dirty station with the bucket in the agency queues the bucket first.
TEST_F(QueueMarkers, ADirtyStationQueuesTheBucketBeforeIt) {
  std::vector<std::int32_t> owned = kOwned;
  owned.push_back(251);
  ASSERT_TRUE(Open(owned));
  game_.HeroineBusyUntil = now_ + 1000;
  Z(21).Dirty = true;
  ClickZone(21);
  EXPECT_EQ(QueuedIDs(), (std::vector<std::int32_t>{251, 21}));
  Run(5000);
  EXPECT_EQ(Count("TGame.ActionJen zone 251 State 19"), 1);
  EXPECT_EQ(Count("TGame.SetPersPos cleaning zone 21 (heroine)"), 1);
  EXPECT_EQ(Count("TGame.TickPers cleaned zone 21 (heroine)"), 1);
}

TEST_F(QueueMarkers, AwardFiveForMoreThanTwoMarkersOncePerLevelNeverInTheFirstLevel) {
  struct Case {
    const char* name;
    std::int32_t episode, level;
    std::vector<std::int32_t> clicks;
    long awards;
  };
  const Case cases[] = {
      {"two markers", 2, 0, {21, 22}, 0},
      {"three markers", 2, 0, {21, 22, 15}, 1},
      {"four markers: still once", 2, 0, {21, 22, 15, 20}, 1},
      {"three in the second level of episode 1", 1, 1, {21, 22, 15}, 1},
      {"three in the first level of episode 1", 1, 0, {21, 22, 15}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open());
    game_.CurrentEpisod = c.episode;
    game_.LevelIndex = c.level;
    game_.HeroineBusyUntil = now_ + kFar;
    game_.Caps.assign(9, 0);
    for (std::int32_t id : {20, 21, 22}) Z(id).Dirty = true;
    for (std::int32_t id : c.clicks) ClickZone(id);
    ASSERT_EQ(game_.JenActions.size(), c.clicks.size());
    Frame();
    EXPECT_EQ(Count("TGame.CreateCupEffect(5)"), c.awards);
    EXPECT_EQ(game_.Caps[5], c.awards);
    EXPECT_EQ(game_.AwardMarks[5], c.awards);
  }
}

TEST_F(QueueMarkers, AwardFiveComesOnceEvenWhenTheQueueFillsAgain) {
  ASSERT_TRUE(Open());
  game_.CurrentEpisod = 2;
  game_.HeroineBusyUntil = now_ + kFar;
  for (std::int32_t id : {20, 21, 22}) Z(id).Dirty = true;
  for (std::int32_t id : {21, 22, 15}) ClickZone(id);
  game_.RightMouseDownInGame();
  ASSERT_TRUE(game_.JenActions.empty());
  for (std::int32_t id : {20, 21, 22}) ClickZone(id);
  EXPECT_EQ(Count("TGame.CreateCupEffect(5)"), 1);
}

// Her walk starts at the PosJen of the zone she stands at, or where she stands when that
// zone has none (or is unknown).
TEST_F(QueueMarkers, ActionJenSetsOffFromHerZonesPosJenOrHerCurrentPoint) {
  struct Case {
    const char* name;
    std::int32_t zoneID, current, from;
  };
  const Case cases[] = {
      {"her own place", 7, 5, 1},
      {"a zone without PosJen", 6, 5, 5},
      {"an unknown zone", 999, 6, 6},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetLog();
    game_.Heroine.ZoneID = c.zoneID;
    game_.Heroine.CurrentPoint = c.current;
    game_.Heroine.Walking = false;
    game_.HeroineBusyUntil = game_.CameraTimer = 0;
    game_.ActionJen(Pos(21));
    EXPECT_EQ(Hints("TGame.ActionJen "), std::vector<std::string>{"TGame.ActionJen zone 21 State 3"});
    EXPECT_EQ(game_.Heroine.CurrentPoint, c.from);
    ASSERT_FALSE(game_.Heroine.Path.empty());
    EXPECT_EQ(game_.Heroine.Path.front().From, c.from);
    EXPECT_EQ(game_.Heroine.TargetPoint, Z(21).PosJen);
  }
}

TEST_F(QueueMarkers, ActionJenDoesNothingWhileSheIsBusyAndTheQueueStays) {
  ASSERT_TRUE(Open());
  for (const bool camera : {false, true}) {
    SCOPED_TRACE(camera ? "camera timer" : "busy");
    ForgetLog();
    (camera ? game_.CameraTimer : game_.HeroineBusyUntil) = now_ + 500;
    Z(21).Dirty = true;
    ClickZone(21);
    EXPECT_EQ(Count("TGame.ActionJen"), 0);
    EXPECT_EQ(game_.JenActions.size(), 1u);
    game_.CameraTimer = game_.HeroineBusyUntil = 0;
    game_.JenActions.clear();
  }
}

}  // namespace
