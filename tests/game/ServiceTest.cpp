// Service inside a station: the heroine sent by a click serves the customer, the
// station's choice is made in its window (the fitting's is settled at once with the
// neutral outcome), the customer is served once and comes out with its next wish or
// goes to pay; a chain of stations ends at the till.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/ServingFixture.h"

namespace {

using serve_test::ServingDay;
using serve_test::Tick;

struct TStation {
  const char* name;
  std::int32_t zone;
  tZoneTypes wish;
};

void PrintTo(const TStation& s, std::ostream* os) { *os << s.name; }

class StationOutcome : public ServingDay, public testing::WithParamInterface<TStation> {};

// The station's window is answered right as soon as it opens: one heart more (5 of 6);
// the fitting has no window and settles neutrally.
TEST_P(StationOutcome, OneServicePerDropThenOutWithTheNextWishOrToPay) {
  const TStation& s = GetParam();
  const std::string zone = std::to_string(s.zone);
  const std::string window = TGame::SelectWindowFor(s.wish);
  ASSERT_TRUE(Open());
  AddChoiceCatalogue();
  const std::int32_t i = Seat("Men1", 101, s.wish);
  Take(i);
  DropOn(s.zone);
  ASSERT_EQ(Count("TGame.LeftUpInGame drop Men1#1 zone " + zone), 1);
  ClickZone(s.zone);
  ASSERT_EQ(Count("TGame.ActionJen zone " + zone + " State 3"), 1);
  RunAnswering(20000);
  EXPECT_EQ(Count("TGame.ServeCustomer Men1#1 zone " + zone), 1);
  const std::string outcome = s.wish == ztMakeUp ? "neutral, 5 -> 5" : "right, 5 -> 6";
  EXPECT_EQ(Count("TGame.SelectResult (" + std::to_string(static_cast<int>(s.wish)) + ", " + outcome + ")"), 1);
  EXPECT_EQ(Count("TGame.SelectResult"), 1);
  if (s.wish == ztMakeUp) {
    EXPECT_TRUE(window.empty());
    EXPECT_EQ(windows_.TopWindow(), "WGame");
  } else {
    EXPECT_EQ(windows_.TimesShown(window), 1) << window;
    EXPECT_EQ(Count("TGame.ShowSelect (" + std::to_string(static_cast<int>(s.wish)) + ", " + zone + ", Men1) - Done"),
              1);
  }
  EXPECT_EQ(Count("TGame.SetPersPos inside Men1#1 zone " + zone), 1);
  EXPECT_LE(Count("TGame.TickPers service end Men1#1"), 1);
  // Out of the zone: a new wish in front of it, or on the way to (or at) the cash desk.
  const long out = Count("TGame.SetPersPos out Men1#1 zone " + zone);
  const long toPay = Count("TGame.SetPersPos to pay Men1#1");
  EXPECT_EQ(out + toPay, 1);
  EXPECT_FALSE(P(i).AtPlace);
  EXPECT_FALSE(P(i).WaitsForHeroine && toPay == 1);
  if (toPay == 1) {
    EXPECT_FALSE(Z(s.zone).Busy) << "the station is freed when its customer goes to pay";
  }
  EXPECT_EQ(P(i).Visited, std::vector<tZoneTypes>{s.wish});
  EXPECT_EQ(P(i).Bill, Z(s.zone).Money);
  EXPECT_EQ(game_.HeroineCustomer, -1);
  EXPECT_EQ(game_.State, TGameState::GamePlay);
}

INSTANTIATE_TEST_SUITE_P(EveryStation, StationOutcome,
                         testing::Values(TStation{"Booth", 20, ztKabinka}, TStation{"FilmSet", 30, ztFootWears},
                                         TStation{"Fitting", 40, ztMakeUp}, TStation{"Photo", 50, ztFoto},
                                         TStation{"Preview", 60, ztPreview}, TStation{"Camera", 70, ztKamera}),
                         [](const testing::TestParamInfo<TStation>& info) { return std::string(info.param.name); });

class Service : public ServingDay {};

// Chains of stations with the wishes forced by the level's weights, the heroine sent
// each time and every choice answered right; the customer ends at the cash desk and
// pays when she is sent there. A customer whose next wish is the station it just left
// is put back on it.
TEST_F(Service, AChainOfStationsEndsWithPaymentAtTheCashDesk) {
  struct TStep {
    std::int32_t zone;
    const char* next;  // the wish after it, none for the cash desk
  };
  struct Case {
    const char* name;
    std::array<tZoneTypes, 3> services;
    std::vector<std::int32_t> weights;
    std::vector<TStep> steps;
    std::vector<tZoneTypes> visited;
  };
  const Case cases[] = {
      {"booth, fitting, photo",
       {ztKabinka, ztMakeUp, ztFoto},
       {100, 0, 0, 100, 0},
       {{20, "Fitting"}, {40, "Photo"}, {50, nullptr}},
       {ztKabinka, ztMakeUp, ztFoto}},
      {"booth, the same fitting twice",
       {ztKabinka, ztFootWears, ztMakeUp},
       {100, 0, 0, 0, 100},
       {{20, "Fitting"}, {40, "Fitting"}, {40, nullptr}},
       {ztKabinka, ztMakeUp, ztMakeUp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open());
    AddChoiceCatalogue();
    game_.ZonesInShop = {TEpisodeServices{c.services, 0}};
    game_.Level.PropValues = c.weights;
    const std::int32_t i = Seat("Men1", 101, ztKabinka);
    for (const TStep& step : c.steps) {
      const std::string zone = std::to_string(step.zone);
      SCOPED_TRACE("zone " + zone);
      const long drops = Count("TGame.LeftUpInGame drop Men1#1 zone " + zone);
      const long inside = Count("TGame.SetPersPos inside Men1#1 zone " + zone);
      Take(i);
      DropOn(step.zone);
      ASSERT_EQ(Count("TGame.LeftUpInGame drop Men1#1 zone " + zone), drops + 1);
      Quiet();  // nobody else comes in
      ClickZone(step.zone);
      RunAnswering(8000);
      EXPECT_EQ(Count("TGame.SetPersPos inside Men1#1 zone " + zone), inside + 1);
      if (step.next) {
        EXPECT_EQ(Hints("TGame.TickPers service end Men1#1").back(),
                  "TGame.TickPers service end Men1#1 zone " + zone + " next " + step.next);
        EXPECT_EQ(Hints("TGame.SetPersPos out Men1#1").back(),
                  "TGame.SetPersPos out Men1#1 zone " + zone + " wish " + step.next);
      }
    }
    EXPECT_EQ(Count("TGame.SetPersPos to pay Men1#1 place 15"), 1);
    EXPECT_EQ(P(i).Visited, c.visited);
    EXPECT_EQ(P(i).Bill, 200);
    EXPECT_EQ(P(i).ZoneID, 15);
    ClickZone(15);
    Run(500);
    // The booth's right choice made it 6 hearts (the most); the fittings and the photo
    // keep them there.
    EXPECT_EQ(Hints("TGame.Payment "),
              std::vector<std::string>{"TGame.Payment Men1#1 Bill=200 Hearts=6 Tip=120 happy"});
    EXPECT_EQ(Hints("TGame.AddMoney "), std::vector<std::string>{"TGame.AddMoney (200) Served=1"});
    EXPECT_EQ(game_.Served, 1);
    EXPECT_EQ(game_.LevelMoney, 200);
    EXPECT_EQ(windows_.GetProperty("WGame_TFStandart_LCurrentCashCount", "Caption"), "1");
    EXPECT_TRUE(P(i).Leaving);
  }
}

// The fitting keeps the heroine busy for the station's time: her queue waits meanwhile.
TEST_F(Service, TheFittingKeepsTheHeroineBusyAndHerQueueWaits) {
  ASSERT_TRUE(Open());
  const std::int32_t i = Seat("Men1", 101, ztMakeUp);
  Take(i);
  DropOn(40);
  ClickZone(40);
  const Tick served = RunUntil("TGame.ServeCustomer Men1#1 zone 40", 2000);
  ASSERT_GT(served, 0);
  EXPECT_EQ(game_.HeroineBusyUntil, served + 2000);
  EXPECT_EQ(game_.Heroine.WorkEffect, "efMakeup" + std::to_string(Pos(40)));
  Z(21).Dirty = true;
  ClickZone(21);
  ASSERT_EQ(game_.JenActions.size(), 1u);
  EXPECT_EQ(Count("TGame.ActionJen zone 21"), 0);
  while (now_ < served + 2000) Frame();
  EXPECT_EQ(Count("TGame.ActionJen zone 21"), 0) << "still busy at the end of her time";
  Frame();
  EXPECT_EQ(Count("TGame.ActionJen zone 21 State 8"), 1);
  EXPECT_TRUE(game_.Heroine.WorkEffect.empty());
}

// Patience stops while the customer is carried.
TEST_F(Service, ACarriedCustomerKeepsItsPatience) {
  ASSERT_TRUE(Open());
  game_.PersTypes[static_cast<std::size_t>(Type("Men1"))].PatientKoef = 10;  // a step every 200 ms
  const std::int32_t i = Seat("Men1", 101, ztKabinka);
  Take(i);
  const std::int32_t steps = P(i).PatienceSteps;
  Run(3000);
  EXPECT_EQ(P(i).PatienceSteps, steps);
  EXPECT_EQ(P(i).Hearts, 5);
}

}  // namespace
