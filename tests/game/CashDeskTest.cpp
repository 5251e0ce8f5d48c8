// The cash desk: payment (tip, mood, award marks, heart histogram, the day's money), the
// queue moving up to the lowest free place, and the station a camera looks at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/ServingFixture.h"

namespace {

using serve_test::ServingDay;
using serve_test::Tick;

// Fixture whose AtDesk puts one customer of type "Men1" at a cash place and turns them into
// someone waiting there to pay: the bill, the hearts they came in with and the cash-desk state are
// set after Seat, whose returned index is what P takes.
class CashDesk : public ServingDay {
 protected:
  // A customer standing at cash place `place`.
  std::int32_t AtDesk(std::int32_t place, std::int32_t bill, std::int32_t hearts, std::int32_t arrival) {
    const std::int32_t i = Seat("Men1", place, ztKassa, hearts);
    P(i).HeartsAtArrival = arrival;
    P(i).Bill = bill;
    P(i).State = kStCashDesk;
    return i;
  }
};

// Each row is a bill, the hearts now and at arrival, and who came to the desk last, with the tip,
// mood, award marks and histogram entry that must follow. In every row the tip is bill × hearts /
// 10 rounded down: 37 × 3 / 10 = 11.1 gives 11, and 100 × 9 / 10 gives 90.
TEST_F(CashDesk, PaymentGivesTheTipTheMoodTheMarksAndTheHistogramEntry) {
  struct Case {
    std::int32_t bill, hearts, arrival;
    bool heroineArrived;
    std::int32_t tip;
    const char* mood;
    std::int32_t mark0, mark1;
    std::size_t histogram;
  };
  // The table shows a pattern. Mark 0 stays 0 when hearts reach the arrival count and drops to -1
  // otherwise. Mark 1 stays 0 only when hearts go above it. The histogram entry is the hearts with
  // 5 as the top, so 6 and 9 both land in entry 5.
  const Case cases[] = {
      {100, 3, 3, true, 30, "happy", 0, -1, 3},
      {150, 6, 5, true, 90, "happy", 0, 0, 5},
      {150, 6, 5, false, 90, "medium", 0, 0, 5},
      {100, 5, 5, false, 50, "happy", 0, -1, 5},
      {100, 4, 5, true, 40, "medium", -1, -1, 4},
      {100, 2, 5, true, 20, "unhappy", -1, -1, 2},
      {100, 2, 5, false, 20, "unhappy", -1, -1, 2},
      {37, 3, 5, true, 11, "medium", -1, -1, 3},
      {100, 0, 5, true, 0, "unhappy", -1, -1, 0},
      {100, 9, 5, true, 90, "happy", 0, 0, 5},
  };
  ASSERT_TRUE(Open());
  // Served, LevelMoney and Tips are never reset between rows, so these running totals follow them.
  // That makes the row order matter: the goal note comes on the fifth row and the expert note on
  // the eighth.
  std::int32_t served = 0, money = 0, tips = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bill " << c.bill << " hearts " << c.hearts << " at arrival " << c.arrival
                                    << (c.heroineArrived ? ", the heroine came" : ", the customer came"));
    // Only the customers, marks and histogram are cleared per row. The mood counters keep
    // counting, so the check below compares with the sum taken before the payment.
    game_.Pers.clear();
    game_.AwardMarks.fill(0);
    game_.HeartHistogram.fill(0);
    const auto moods = game_.HappyCount + game_.MediumCount + game_.UnhappyCount;
    ForgetLog();
    const std::int32_t i = AtDesk(15, c.bill, c.hearts, c.arrival);
    game_.Payment(i, c.heroineArrived, now_);
    ++served;
    money += c.bill;
    tips += c.tip;
    EXPECT_EQ(Hints("TGame.Payment "),
              std::vector<std::string>{"TGame.Payment Men1#" + std::to_string(P(i).Serial) + " Bill=" +
                                       std::to_string(c.bill) + " Hearts=" + std::to_string(c.hearts) +
                                       " Tip=" + std::to_string(c.tip) + " " + c.mood});
    // The goal (5) and the expert goal (8) are named as they are reached.
    const std::string reached = served == 5 ? " goal" : served == 8 ? " expert" : "";
    EXPECT_EQ(Hints("TGame.AddMoney "), std::vector<std::string>{"TGame.AddMoney (" + std::to_string(c.bill) +
                                                                 ") Served=" + std::to_string(served) + reached});
    EXPECT_EQ(game_.Served, served);
    EXPECT_EQ(game_.LevelMoney, money);
    EXPECT_EQ(game_.Tips, tips);
    EXPECT_EQ(game_.AwardMarks[0], c.mark0);
    EXPECT_EQ(game_.AwardMarks[1], c.mark1);
    EXPECT_EQ(game_.HappyCount + game_.MediumCount + game_.UnhappyCount, moods + 1);
    for (std::size_t k = 0; k < game_.HeartHistogram.size(); ++k)
      EXPECT_EQ(game_.HeartHistogram[k], k == c.histogram ? 1 : 0) << "entry " << k;
    EXPECT_TRUE(P(i).Leaving);
    // Pers was cleared, so this customer is the only one at the desk and the heroine is held for
    // the base second alone.
    EXPECT_EQ(game_.HeroineBusyUntil, now_ + 1000);
    EXPECT_EQ(windows_.GetProperty("WGame_TFStandart_LCurrentCashCount", "Caption"), std::to_string(served));
  }
}

// The heroine stays a second longer for every other customer standing at the desk.
TEST_F(CashDesk, TheHeroineStaysASecondPerOtherCustomerAtTheDesk) {
  ASSERT_TRUE(Open());
  const std::int32_t a = AtDesk(15, 100, 5, 5);
  AtDesk(16, 100, 5, 5);
  AtDesk(17, 100, 5, 5);
  game_.Payment(a, true, now_);
  // Two other customers are at the desk besides the one paying, so the hold is 1000 + 2 × 1000 =
  // 3000.
  EXPECT_EQ(game_.HeroineBusyUntil, now_ + 3000);
}

// Places 15, 16 and 17 form the queue with 15 at its head. A customer moves to the lowest free
// place ahead of their own and stays put when every place ahead is taken or they already stand at
// the head.
TEST_F(CashDesk, TheQueueMovesStraightToTheLowestFreePlace) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> busy;  // places taken by somebody else
    std::int32_t from, to;
  };
  const Case cases[] = {
      {"head and middle free", {}, 17, 15},
      {"head taken", {15}, 17, 16},
      {"from the middle", {}, 16, 15},
      {"all ahead taken", {15, 16}, 17, 17},
      {"at the head", {}, 15, 15},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.Pers.clear();
    // Pers is cleared per case but zones keep their flags, so all three places are freed before
    // this case's taken ones are marked.
    for (std::int32_t id : {15, 16, 17}) Z(id).Busy = false;
    for (std::int32_t id : c.busy) Z(id).Busy = true;
    const std::int32_t i = AtDesk(c.from, 100, 5, 5);
    game_.AdvanceCashQueue();
    EXPECT_EQ(P(i).ZoneID, c.to);
    EXPECT_TRUE(Z(c.to).Busy);
    if (c.to != c.from) {
      EXPECT_FALSE(Z(c.from).Busy);
      EXPECT_EQ(P(i).TargetPoint, Z(c.to).PosPers);
    }
    // Every place that is neither the target nor one taken by somebody else must end free. The
    // place left behind is released, and no other place is claimed.
    for (std::int32_t id : {15, 16, 17})
      if (id != c.to && std::find(c.busy.begin(), c.busy.end(), id) == c.busy.end()) {
        EXPECT_FALSE(Z(id).Busy) << "place " << id;
      }
  }
}

// A customer reaching the head while the heroine stands at the desk pays at once.
TEST_F(CashDesk, ACustomerArrivingAtTheHeadPaysWhenTheHeroineStandsThere) {
  ASSERT_TRUE(Open());
  // Clicking the head place and running 200 ms walks the heroine to the desk before the customer
  // is set to pay.
  ClickZone(15);
  Run(200);
  ASSERT_TRUE(game_.HeroineAtCashDesk());
  // The customer starts in zone 40 with no zone type, 6 hearts against 5 at arrival, and a bill of
  // 50. The expected tip is 50 × 6 / 10 = 30.
  const std::int32_t i = Seat("Men1", 40, ztNone, 6);
  P(i).HeartsAtArrival = 5;
  P(i).Bill = 50;
  P(i).WantsToPay = true;
  Run(200);
  // Exactly one move to the head place is logged, so the customer goes to 15 and pays there
  // without waiting in a later place.
  EXPECT_EQ(Count("TGame.SetPersPos to pay Men1#1 place 15"), 1);
  EXPECT_EQ(Hints("TGame.Payment "), std::vector<std::string>{"TGame.Payment Men1#1 Bill=50 Hearts=6 Tip=30 medium"});
}

// Camera at a zone's picture position plus its KameraPos; booths and fittings only.
TEST_F(CashDesk, GetZoneForKameraPicksTheNearestBoothOrFittingWithin10000) {
  // GetZoneForKamera returns an index into Episod.Zones, or a negative value when nothing
  // qualifies. The cases turn it into a zone ID so they can be compared. The film set and photo
  // studio positions fall back to the nearest booth or fitting, since those zones are never picked
  // themselves.
  struct Case {
    const char* name;
    TGamePoint camera;
    std::int32_t expected;  // zone ID or -1
  };
  // The two distance cases move the camera only along y, so 9999 and 10000 are the distance under
  // any measure. The limit is exclusive: 9999 finds booth 20 and 10000 finds nothing.
  const Case cases[] = {
      {"on booth 20", {380, 180}, 20},
      {"on the fitting", {690, 180}, 40},
      {"on the film set: the nearest booth", {565, 180}, 21},
      {"on the photo studio: the nearest fitting", {780, 180}, 40},
      {"9999 away", {380, 180 - 9999}, 20},
      {"10000 away", {380, 180 - 10000}, -1},
      {"far away", {30000, 30000}, -1},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t got = game_.GetZoneForKamera(c.camera);
    EXPECT_EQ(got < 0 ? -1 : game_.Episod.Zones[static_cast<std::size_t>(got)].ID, c.expected);
  }
  // With booth 20 marked absent, the same camera point must pick some other zone and never 20.
  Z(20).Present = false;
  const std::int32_t got = game_.GetZoneForKamera({380, 180});
  ASSERT_GE(got, 0);
  EXPECT_NE(game_.Episod.Zones[static_cast<std::size_t>(got)].ID, 20) << "an absent booth is never looked at";
  // Both zones now look from (380,180) and so tie on distance. The tie goes to booth 20, the zone
  // that comes first.
  Z(20).KameraPos = {0, 0};
  Z(21).KameraPos = {-90, -30};  // looks from (380,180) as well, but comes later
  Z(20).Present = true;
  const std::int32_t tie = game_.GetZoneForKamera({380, 180});
  EXPECT_EQ(tie < 0 ? -1 : game_.Episod.Zones[static_cast<std::size_t>(tie)].ID, 20);
}

}  // namespace
