// The figures of a day: a walk's frames, directions and position, the doors they
// open, the patience of a waiting customer, and the references left when one goes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;
using day_test::WorkingDay;

// A customer of type Men1 on an inside graph of three points: (100,100) -> (200,100)
// to the right, then down to (200,200); point 3 is reachable from nowhere. 100 px/s,
// a frame per 10 px across and per 8 px up and down; 3, 4, 5 and 2 frames.
class Walking : public WorkingDay {
 protected:
  // Replaces the scene's inside graph with four points and two lines, then empties the path cache
  // after the change so each walk is looked up on these points. The Men1 type gets fixed speeds
  // and fresh frame lists, and the one figure starts on point 0.
  Walking() {
    EXPECT_TRUE(Load(episode_test::kScene));
    // Point 3 at (500,500) lies on no line, so the no-way case uses it as an unreachable target.
    game_.Episod.InGraph.Points = {{100, 100}, {200, 100}, {200, 200}, {500, 500}};
    game_.Episod.InGraph.Lines = {{0, 1}, {1, 2}};
    game_.PathCache.Clear();
    TPersonType& t = game_.PersTypes[static_cast<std::size_t>(Type("Men1"))];
    t.Speed = 100;
    t.SpeedAnimeH = 10;
    t.SpeedAnimeV = 8;
    // Each list gets frames named by type, suffix and a number from 1, so the expected names below
    // say which list and which frame was picked. The walk to the right is expected to draw from
    // the _L list, and the walk to the left from _R.
    const std::pair<int, const char*> lists[] = {
        {AnimeArray::kL, "_L"}, {AnimeArray::kR, "_R"}, {AnimeArray::kD, "_D"}, {AnimeArray::kU, "_U"}};
    const int counts[] = {3, 4, 5, 2};
    for (int k = 0; k < 4; ++k)
      for (int i = 1; i <= counts[k]; ++i)
        t.Anime[lists[k].first].push_back({std::string("Men1") + lists[k].second + std::to_string(i), 10 + i, 20});
    tPerson p;
    p.TypeIndex = Type("Men1");
    p.Serial = 1;
    p.X = 100;
    p.Y = 100;
    game_.Pers = {p};
  }
  tPerson& P() { return game_.Pers[0]; }
  // from is the start point and to is the target, passed last. delay postpones the start, and the
  // remaining arguments are the same for every walk in these tests.
  void Walk(std::int32_t from, std::int32_t to, Tick delay = 0) {
    game_.MovePers(P(), from, delay, "", {}, kStScript, 1, -1, to);
  }
  // Places figure 0 where its walk puts it at the absolute time t.
  void At(Tick t) { game_.SetPersPos(P(), 0, t); }
};

// At 100 px/s, 740 ms is 74 px: x = 100 + 74 = 174, and round(7.4) = 7, 7 mod 3 = 1, the second _L
// frame. On the way down, d counts the whole path and not the leg: at 1500 ms d = 150, round(150 /
// 8) = 19, 19 mod 5 = 4, frame D5. Back to the left at 1720 ms, d = 172, round(17.2) = 17, 17 mod
// 4 = 1, frame R2.
TEST_F(Walking, AFigureWalksItsPathWithTheFramesOfItsDirection) {
  struct Case {
    std::int32_t from, to;
    Tick after;
    std::int32_t x, y, direction;
    const char* frame;
  };
  // frame = round(d / step) mod count, d = the distance walked so far.
  const Case cases[] = {
      {0, 2, 0, 100, 100, kDirRight, "Men1_L1"},     {0, 2, 333, 133, 100, kDirRight, "Men1_L1"},
      {0, 2, 560, 156, 100, kDirRight, "Men1_L1"},   {0, 2, 740, 174, 100, kDirRight, "Men1_L2"},
      {0, 2, 1500, 200, 150, kDirDown, "Men1_D5"},   {0, 2, 1999, 200, 200, kDirDown, "Men1_D1"},
      {2, 0, 500, 200, 150, kDirUp, "Men1_U1"},      {2, 0, 700, 200, 130, kDirUp, "Men1_U2"},
      {2, 0, 1500, 150, 100, kDirLeft, "Men1_R4"},   {2, 0, 1720, 128, 100, kDirLeft, "Men1_R2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to) + " after " + std::to_string(c.after));
    // Every case starts its walk at the same time, so after is counted from 50000.
    now_ = 50000;
    Walk(c.from, c.to);
    // Both paths are 100 px across and 100 px down. ASSERT ends the case before positions are read
    // off a wrong path.
    ASSERT_EQ(P().PathLength, 200);
    At(now_ + c.after);
    EXPECT_TRUE(P().Walking);
    EXPECT_EQ(P().X, c.x);
    EXPECT_EQ(P().Y, c.y);
    EXPECT_EQ(P().Direction, c.direction);
    EXPECT_EQ(P().Picture, c.frame);
  }
}

// At 2000 ms all 200 px are walked. The figure stops on point 2, CurrentPoint takes the target,
// and the picture goes back to the type's own Picture instead of a walk frame.
TEST_F(Walking, AtTheEndOfItsPathTheFigureStandsAtTheTarget) {
  now_ = 50000;
  Walk(0, 2);
  At(now_ + 2000);
  EXPECT_FALSE(P().Walking);
  EXPECT_EQ(P().CurrentPoint, 2);
  EXPECT_EQ(P().X, 200);
  EXPECT_EQ(P().Y, 200);
  EXPECT_EQ(P().Picture, game_.PersTypes[static_cast<std::size_t>(Type("Men1"))].Picture);
}

TEST_F(Walking, AWalkWithoutAPathEndsAtOnce) {
  struct Case {
    const char* name;
    std::int32_t from, to;
  };
  // Three ways to have no path: no target, no start, and a target that no line reaches. Each gives
  // a PathLength of 0 and no walking by the same tick.
  for (const Case c : {Case{"to no point", 0, -1}, Case{"from no point", -1, 2}, Case{"no way there", 0, 3}}) {
    SCOPED_TRACE(c.name);
    now_ = 50000;
    // The start position is reset for each case; only when there is no target must it stay at
    // (100,100).
    P().X = P().Y = 100;
    Walk(c.from, c.to);
    EXPECT_EQ(P().PathLength, 0);
    At(now_);
    EXPECT_FALSE(P().Walking);
    if (c.to < 0) {
      EXPECT_EQ(P().X, 100);
      EXPECT_EQ(P().Y, 100);
    }
  }
}

// The 1000 ms delay keeps Walking true and the figure at x = 100 for its whole span, even with no
// target. With a target, the 2000 ms path follows, so arrival is 1000 + 2000 = 3000 ms.
TEST_F(Walking, ADelayedWalkDoesNotArriveBeforeItsTime) {
  struct Case {
    std::int32_t to;
    Tick arrives;  // after the call, the delay of 1000 ms included
  };
  for (const Case c : {Case{2, 3000}, Case{-1, 1000}}) {
    SCOPED_TRACE(c.to);
    now_ = 50000;
    P().X = P().Y = 100;
    Walk(0, c.to, 1000);
    for (Tick t = 0; t < c.arrives; t += 10) {
      At(now_ + t);
      ASSERT_TRUE(P().Walking) << t;
      if (t < 1000) {
        EXPECT_EQ(P().X, 100) << t;
      }
    }
    At(now_ + c.arrives);
    EXPECT_FALSE(P().Walking);
  }
}

// Three customers and the entrance door.
class Doors : public WorkingDay {
 protected:
  // Nonzero because the tests read a DoorCloseStart of 0 as no door cycle under way.
  static constexpr Tick kT = 10000;
  Doors() {
    EXPECT_TRUE(Load(episode_test::kScene));
    tPerson p;
    p.TypeIndex = Type("Men1");
    // Three equal figures whose indexes 0 to 2 serve as door openers.
    game_.Pers.assign(3, p);
    now_ = kT;
  }
  // Ticks the door every 10 ms from `from` to `to` (both included), calling `each` first.
  template <class F>
  void Run(Tick from, Tick to, F each) {
    // each runs before the tick, so an opening made at t is seen by the tick of t.
    for (Tick t = from; t <= to; t += 10) {
      each(t);
      game_.TickDoorsAndLift(t);
    }
  }
};

// Openings come at kT and kT + 300. The door users grow from one to two and are emptied in the
// very tick that DoorCloseStart drops to 0, which is kT + 300 + 1400. Each opening plays DoorOpen
// once, and the leaves end fully closed.
TEST_F(Doors, TwoOpeningsCloseTheDoor1400MsAfterTheSecond) {
  Tick closedAt = 0;
  for (Tick t = kT; t <= kT + 3000; t += 10) {
    if (t == kT) game_.OpenDoor(0, t);
    if (t == kT + 300) game_.OpenDoor(1, t);
    game_.TickDoorsAndLift(t);
    // Once the close is seen, later ticks are not checked.
    if (closedAt != 0) continue;
    if (game_.DoorCloseStart == 0) {
      closedAt = t;
      EXPECT_TRUE(game_.DoorUsers.empty());
    } else {
      EXPECT_EQ(game_.DoorUsers.size(), t < kT + 300 ? 1u : 2u) << t;
    }
  }
  EXPECT_EQ(closedAt, kT + 300 + 1400);
  EXPECT_EQ(game_.DoorOpening, 0.0);
  EXPECT_EQ(sound_.Count("DoorOpen"), 2);
}

// The end is exact to the tick: at kT + 1699 the cycle is still pending with both users, and at kT
// + 1700 it is over.
TEST_F(Doors, TheCycleEndsExactlyAtTheSecondOpeningPlus1400) {
  game_.OpenDoor(0, kT);
  game_.TickDoorsAndLift(kT);
  game_.OpenDoor(1, kT + 300);
  game_.TickDoorsAndLift(kT + 300);
  game_.TickDoorsAndLift(kT + 1699);
  EXPECT_NE(game_.DoorCloseStart, 0);
  EXPECT_EQ(game_.DoorUsers.size(), 2u);
  game_.TickDoorsAndLift(kT + 1700);
  EXPECT_EQ(game_.DoorCloseStart, 0);
  EXPECT_TRUE(game_.DoorUsers.empty());
}

// A second opening by figure 0 inside its own cycle adds no user, no sound and no new close time.
TEST_F(Doors, TheSameFigureOpensOncePerCycle) {
  game_.OpenDoor(0, kT);
  const Tick closes = game_.DoorCloseStart;
  game_.OpenDoor(0, kT + 100);
  EXPECT_EQ(sound_.Count("DoorOpen"), 1);
  EXPECT_EQ(game_.DoorUsers, std::vector<std::int32_t>{0});
  EXPECT_EQ(game_.DoorCloseStart, closes);
}

TEST_F(Doors, AnOpeningWhileFullyOpenKeepsTheLeavesOpen) {
  Run(kT, kT + 800, [&](Tick t) {
    if (t == kT) game_.OpenDoor(0, t);
    if (t == kT + 300) game_.OpenDoor(1, t);
  });
  ASSERT_EQ(game_.DoorOpening, 1.0);
  game_.OpenDoor(2, kT + 810);
  EXPECT_EQ(game_.DoorOpenStart, 0);
  EXPECT_EQ(game_.DoorCloseStart, kT + 810 + 700);
  Run(kT + 810, kT + 1510, [&](Tick t) { EXPECT_EQ(game_.DoorOpening, 1.0) << t; });
  EXPECT_EQ(game_.DoorUsers.size(), 3u);
}

// The heroine's and the cleaner's indexes count as two users, and the heroine's repeat within the
// cycle adds nothing.
TEST_F(Doors, TheHeroineAndTheCleanerAreSeparateOpeners) {
  game_.OpenDoor(kHeroineIndex, kT);
  game_.OpenDoor(kCleanerIndex, kT + 50);
  game_.OpenDoor(kHeroineIndex, kT + 60);
  EXPECT_EQ(game_.DoorUsers, (std::vector<std::int32_t>{kHeroineIndex, kCleanerIndex}));
  EXPECT_EQ(sound_.Count("DoorOpen"), 2);
}

// A Men1 customer with PatientKoef 100: a patience step every 2 s, a heart every ten.
class Patience : public WorkingDay {
 protected:
  static constexpr Tick kT = 10000;
  // PatientKoef is set after LoadLevel(0), which can fill patience values of types, so the 100
  // stays. The customer sits (kStSeat) with five hearts, and its patience clock starts at kT.
  Patience() {
    EXPECT_TRUE(Load(episode_test::kScene));
    EXPECT_TRUE(game_.LoadLevel(0));
    game_.PersTypes[static_cast<std::size_t>(Type("Men1"))].PatientKoef = 100;
    tPerson p;
    p.TypeIndex = Type("Men1");
    p.Serial = 1;
    p.Hearts = p.HeartsAtArrival = 5;
    p.LastPatienceTick = kT;
    p.Graph = 1;
    p.State = kStSeat;
    game_.Pers = {p};
    now_ = kT;
  }
  tPerson& P() { return game_.Pers[0]; }
  // Advances now_ in 10 ms steps up to until, ticking the one customer at each step.
  void TickTo(Tick until) {
    for (; now_ < until;) {
      now_ += 10;
      game_.TickCustomer(P(), 0, now_);
    }
  }
};

// On a seat a heart goes every 20 s (ten steps of 2 s), so 19.9 s shows none lost and 20.5 s shows
// one. At zone 35, away from its place, the first heart goes only by 40.5 s and no second goes by
// 60.5 s. Inside a service zone, none goes.
TEST_F(Patience, HeartsGoByWhereTheCustomerWaits) {
  struct Case {
    const char* name;
    std::int32_t zone;
    bool atPlace;
    std::int32_t lost[5];  // after 19.9, 20.5, 39.9, 40.5 and 60.5 s
  };
  const Case cases[] = {{"on a seat", 101, true, {0, 1, 1, 2, 3}},
                        {"at zone 35", 35, false, {0, 0, 0, 1, 1}},
                        {"inside a service zone", 30, true, {0, 0, 0, 0, 0}}};
  // The marks fall just before and just after each 20 s step, so each loss is pinned to its step.
  const Tick marks[] = {19900, 20500, 39900, 40500, 60500};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now_ = kT;
    P().Hearts = 5;
    P().PatienceSteps = 10;
    P().LastPatienceTick = kT;
    P().ZoneID = c.zone;
    P().AtPlace = c.atPlace;
    for (int i = 0; i < 5; ++i) {
      TickTo(kT + marks[i]);
      EXPECT_EQ(5 - P().Hearts, c.lost[i]) << marks[i];
    }
  }
  // Each lost heart logs one hint with type, serial and hearts left, across all cases: the seat's
  // 4, 3 and 2, then zone 35's 4.
  const std::vector<std::string> hearts = Hints("TGame.TickPers heart");
  EXPECT_EQ(hearts, (std::vector<std::string>{"TGame.TickPers heart Men1#1 4", "TGame.TickPers heart Men1#1 3",
                                               "TGame.TickPers heart Men1#1 2", "TGame.TickPers heart Men1#1 4"}));
}

// With one heart and one step left, the first 2 s step takes the last heart and the customer
// leaves at once. Both award marks are set to -1, GoneCount rises, the seat marked busy here is
// freed, and the customer walks to the exit zone's PosPers in state kStExit. Ticking on to 10 s
// does not count it again.
TEST_F(Patience, TheLastHeartSendsTheCustomerOut) {
  const std::int32_t seat = game_.GetZoneByID(101);
  ASSERT_GE(seat, 0);
  game_.Episod.Zones[static_cast<std::size_t>(seat)].Busy = true;
  P().ZoneID = 101;
  P().AtPlace = true;
  P().Hearts = 1;
  P().PatienceSteps = 1;
  TickTo(kT + 2100);
  EXPECT_EQ(P().Hearts, 0);
  EXPECT_TRUE(P().Leaving);
  EXPECT_EQ(game_.AwardMarks[0], -1);
  EXPECT_EQ(game_.AwardMarks[1], -1);
  EXPECT_EQ(game_.GoneCount, 1);
  EXPECT_FALSE(game_.Episod.Zones[static_cast<std::size_t>(seat)].Busy);
  EXPECT_TRUE(P().Walking);
  EXPECT_EQ(P().State, kStExit);
  EXPECT_EQ(P().TargetPoint, game_.Episod.Zones[static_cast<std::size_t>(game_.ExitZone())].PosPers);
  EXPECT_EQ(sound_.Count("Pers_Leave"), 1);
  EXPECT_EQ(Hints("TGame.TickPers lost"), std::vector<std::string>{"TGame.TickPers lost Men1#1"});
  TickTo(kT + 10000);
  EXPECT_EQ(game_.GoneCount, 1);
}

// Five customers, referenced from every place that stores one.
class Deleting : public WorkingDay {
 protected:
  Deleting() { EXPECT_TRUE(Load(episode_test::kScene)); }
  // Five Men1 customers with serials 1 to 5. Only customer 2 owns an effect list, and it is
  // referenced as the heroine's customer, as held, and as a door user, next to other indexes and
  // the negative entries -1 and -2.
  void Fill() {
    game_.Pers.clear();
    for (std::int32_t i = 0; i < 5; ++i) {
      tPerson p;
      p.TypeIndex = Type("Men1");
      p.Serial = i + 1;
      game_.Pers.push_back(p);
    }
    game_.Pers[2].EffectList = "PersEffectList_deleted";
    // The list is added only if absent, so refilling for every case leaves one list of that name.
    if (surfaces_.GetEffectListIndex("PersEffectList_deleted") < 0) surfaces_.AddEffectList("PersEffectList_deleted");
    game_.HeroineCustomer = 2;
    game_.Held = {1, 2, 3};
    game_.SelectionCustomer = 4;
    game_.DoorUsers = {-1, 2, 3, -2, 1, 0};
  }
};

// Deleting index i drops that figure, clears each reference to it (to -1, or out of DoorUsers),
// and lowers each greater index by one. For example, deleting 2 turns Held {1,2,3} into {1,-1,2}
// and the selection 4 into 3. Negative door users stay, and indexes 7 and -1 change nothing.
TEST_F(Deleting, NoReferenceToTheDeletedFigureRemains) {
  struct Case {
    std::int32_t index;
    std::int32_t heroineCustomer;
    std::array<std::int32_t, 3> held;
    std::int32_t selection;
    std::vector<std::int32_t> doorUsers;
    std::vector<std::int32_t> serials;
  };
  const Case cases[] = {
      {2, -1, {1, -1, 2}, 3, {-1, 2, -2, 1, 0}, {1, 2, 4, 5}},
      {0, 1, {0, 1, 2}, 3, {-1, 1, 2, -2, 0}, {2, 3, 4, 5}},
      {4, 2, {1, 2, 3}, -1, {-1, 2, 3, -2, 1, 0}, {1, 2, 3, 4}},
      {7, 2, {1, 2, 3}, 4, {-1, 2, 3, -2, 1, 0}, {1, 2, 3, 4, 5}},
      {-1, 2, {1, 2, 3}, 4, {-1, 2, 3, -2, 1, 0}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Fill();
    game_.DeletePers(c.index);
    std::vector<std::int32_t> serials;
    for (const tPerson& p : game_.Pers) serials.push_back(p.Serial);
    EXPECT_EQ(serials, c.serials);
    EXPECT_EQ(game_.HeroineCustomer, c.heroineCustomer);
    EXPECT_EQ(game_.Held, c.held);
    EXPECT_EQ(game_.SelectionCustomer, c.selection);
    EXPECT_EQ(game_.DoorUsers, c.doorUsers);
    // The effect list goes with the figure that owned it and stays in every other case.
    EXPECT_EQ(surfaces_.GetEffectListIndex("PersEffectList_deleted") >= 0, c.index != 2);
  }
}

}  // namespace
