// The player's hands: which customer a press takes or sends the heroine to, where a
// carried customer (or a group of two or three) is put down, the nearest station for
// the rest of a group, the hearts of a group, the award for every station busy, and
// the right press.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/ServingFixture.h"

namespace {

using serve_test::ServingDay;

// Adds nothing to the serving fixture; it only names the suite, so these tests share its opened
// agency, seating helpers, pointer helpers and log counters.
class PlayInput : public ServingDay {};

// Each case starts from the same setup: one customer with the booth wish on seat 101, the pointer
// 50 px above its point (on the picture), and the game window alone on the stack. The case then
// changes one thing, and the expectation tells whether a press there would pick the customer up.
TEST_F(PlayInput, CanTakePersonAcrossItsConditions) {
  struct Case {
    const char* name;
    // Runs after the common reset, so it overrides exactly one condition of the standard setup and
    // nothing leaks into the next case.
    std::function<void(TGame&, tPerson&)> change;
    bool takes;
  };
  // Puts the pointer 5 px right of and 115 px above the customer's point, over the hearts box
  // above the picture; the case expects that box to count as takeable, like the picture itself.
  auto onHearts = [](TGame& g, tPerson& p) {
    g.MouseX = p.X + 5;
    g.MouseY = p.Y - 115;
  };
  const Case cases[] = {
      {"on the picture", [](TGame&, tPerson&) {}, true},
      {"on the hearts box", onHearts, true},
      {"beside the picture", [](TGame& g, tPerson& p) { g.MouseX = p.X + 30; }, false},
      {"no seat", [](TGame&, tPerson& p) { p.NoSeat = true; }, false},
      {"wants a burger", [](TGame&, tPerson& p) { p.WantsBurger = true; }, false},
      {"walking", [](TGame&, tPerson& p) { p.Walking = true; }, false},
      {"waits for the heroine", [](TGame&, tPerson& p) { p.WaitsForHeroine = true; }, false},
      {"waits to pay", [](TGame&, tPerson& p) { p.WantsToPay = true; }, false},
      {"leaving", [](TGame&, tPerson& p) { p.Leaving = true; }, false},
      {"a passer-by", [](TGame&, tPerson& p) { p.Passerby = true; }, false},
      {"on the street", [](TGame&, tPerson& p) { p.Graph = 0; }, false},
      {"the heroine's customer", [](TGame& g, tPerson&) { g.HeroineCustomer = 0; }, false},
      {"inside a booth",
       [](TGame&, tPerson& p) {
         // Zone 20 with AtPlace set counts as inside the booth, which cannot be picked up; the
         // next case flips only AtPlace and expects the opposite.
         p.ZoneID = 20;
         p.AtPlace = true;
       },
       false},
      {"in front of a booth",
       [](TGame&, tPerson& p) {
         // Same booth, but not yet in place: standing in front of it, the customer may still be
         // lifted and carried elsewhere.
         p.ZoneID = 20;
         p.AtPlace = false;
       },
       true},
      {"at a cash place", [](TGame&, tPerson& p) { p.ZoneID = 16; }, false},
      {"at the head cash place", [](TGame&, tPerson& p) { p.ZoneID = 15; }, false},
      {"at an unknown zone", [](TGame&, tPerson& p) { p.ZoneID = 999; }, false},
      {"another window on top", [this](TGame&, tPerson&) { windows_.Stack.push_back("WMenu"); }, false},
  };
  // The agency is opened once; every pass of the loop below rebuilds the customers, the pointer
  // and the window stack on that same day.
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the customers each pass leaves the freshly seated one as the only customer, which
    // the case that sets HeroineCustomer to 0 relies on; -1 means she serves nobody.
    game_.Pers.clear();
    game_.HeroineCustomer = -1;
    const std::int32_t i = Seat("Men1", 101, ztKabinka);
    game_.MouseX = P(i).X;
    game_.MouseY = P(i).Y - 50;
    // Reset on every pass so the case that pushes another window on top does not carry over into
    // the following cases.
    windows_.Stack = {"WGame"};
    c.change(game_, P(i));
    EXPECT_EQ(game_.CanTakePerson(i), c.takes);
  }
  // After the loop exactly one customer exists, so 5 is past the end just as -1 is before the
  // start; both must be refused rather than index out of range.
  windows_.Stack = {"WGame"};
  EXPECT_FALSE(game_.CanTakePerson(-1));
  EXPECT_FALSE(game_.CanTakePerson(5));
}

// The seat 104 of the first level and the one-at-a-time rule of the first episode.
TEST_F(PlayInput, CanTakePersonBySeatLevelAndEpisode) {
  struct Case {
    std::int32_t episode, level, seat;
    bool holding, takes;
  };
  // In episode 1, level index 0, seat 104 cannot be taken; another level or another episode lifts
  // that. While a customer is already held, episode 1 refuses a second one at any level, and
  // episode 2 allows it.
  const Case cases[] = {
      {1, 0, 104, false, false}, {1, 1, 104, false, true}, {2, 0, 104, false, true},
      {1, 0, 103, false, true},  {1, 0, 103, true, false}, {2, 0, 103, true, true},
      {1, 1, 103, true, false},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    // The level is printed one-based, so level index 0 shows as 1-1 in the trace.
    SCOPED_TRACE(testing::Message() << c.episode << "-" << c.level + 1 << " seat " << c.seat << " holding "
                                    << c.holding);
    game_.Pers.clear();
    // Held has a slot for each member of a group of up to three; -1 in every slot means nothing is
    // carried.
    game_.Held = {-1, -1, -1};
    game_.CurrentEpisod = c.episode;
    game_.LevelIndex = c.level;
    // Seated first, on seat 102; it exists only to occupy Held[0] in the holding cases.
    const std::int32_t other = Seat("Girl1", 102, ztKabinka);
    const std::int32_t i = Seat("Men1", c.seat, ztKabinka);
    if (c.holding) {
      game_.Held[0] = other;
      // The carried picture's middle third lies on the customer's picture.
      game_.MouseX = P(i).X - 25;
      game_.MouseY = P(i).Y - 50 - 25;
    } else {
      // Without a carried picture the pointer goes 50 px above the customer's point, the same spot
      // the first test uses as "on the picture".
      game_.MouseX = P(i).X;
      game_.MouseY = P(i).Y - 50;
    }
    EXPECT_EQ(game_.CanTakePerson(i), c.takes);
  }
}

TEST_F(PlayInput, CanTakePersonWithAGroupNeedsTheSameWishAndTheCarriedPictureOverIt) {
  struct Case {
    const char* name;
    tZoneTypes held, other;
    std::int32_t dx;
    bool takes;
  };
  // ztAny on either side matches any wish, so only two concrete, different wishes refuse the pick;
  // a 40 px shift moves the carried picture off the target.
  const Case cases[] = {
      {"same wish", ztKabinka, ztKabinka, 0, true},
      {"other wish", ztKabinka, ztMakeUp, 0, false},
      {"any wish held", ztAny, ztMakeUp, 0, true},
      {"any wish taken", ztKabinka, ztAny, 0, true},
      {"carried picture beside it", ztKabinka, ztKabinka, 40, false},
  };
  // Opens owning seats 101 to 104 and booth 20; episode 2 is set next so the one-at-a-time rule of
  // episode 1 does not block the second pick.
  ASSERT_TRUE(Open({101, 102, 103, 104, 20}));
  game_.CurrentEpisod = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.Pers.clear();
    const std::int32_t first = Seat("Girl1", 101, c.held);
    const std::int32_t i = Seat("Men1", 102, c.other);
    game_.Held = {first, -1, -1};
    // With dx 0 the carried picture's middle third lies on the target, as in the previous test; dx
    // 40 moves it off and the pick must fail.
    game_.MouseX = P(i).X - 25 + c.dx;
    game_.MouseY = P(i).Y - 75;
    EXPECT_EQ(game_.CanTakePerson(i), c.takes);
    EXPECT_FALSE(game_.CanTakePerson(first)) << "the carried customer itself";
  }
}

TEST_F(PlayInput, CanClickOnPersonAcrossItsConditions) {
  struct Case {
    const char* name;
    std::int32_t zone;
    std::function<void(tPerson&)> change;
    std::int32_t dx, dy;
    bool clicks;
  };
  const auto waits = [](tPerson& p) { p.WaitsForHeroine = true; };
  // The click box reaches a little past the picture: 28 px right of the point still counts, 32 px
  // does not. A customer waiting at a booth or after a take at the film set can be clicked; one at
  // a cash place can be clicked without waiting; one on a seat cannot, even while waiting.
  const Case cases[] = {
      {"waits at a booth", 20, waits, 0, -50, true},
      {"waits at a booth, 10 px beside the picture", 20, waits, 28, -50, true},
      {"waits at a booth, beyond", 20, waits, 32, -50, false},
      {"waits at a booth, on the hearts", 20, waits, 5, -115, true},
      {"at a booth without waiting", 20, [](tPerson&) {}, 0, -50, false},
      {"waits at the film set after its take", 30, waits, 0, -50, true},
      {"out of the film set with its next wish", 30, [](tPerson&) {}, 0, -50, false},
      {"inside the booth", 20,
       [](tPerson& p) {
         p.WaitsForHeroine = true;
         p.AtPlace = true;
       },
       0, -50, false},
      {"waits to pay", 20,
       [](tPerson& p) {
         p.WaitsForHeroine = true;
         p.WantsToPay = true;
       },
       0, -50, false},
      {"at a cash place", 16, [](tPerson&) {}, 0, -50, true},
      {"on a seat", 101, waits, 0, -50, false},
      {"leaving", 20,
       [](tPerson& p) {
         p.WaitsForHeroine = true;
         p.Leaving = true;
       },
       0, -50, false},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.Pers.clear();
    const std::int32_t i = Seat("Men1", c.zone, ztKabinka);
    c.change(P(i));
    game_.MouseX = P(i).X + c.dx;
    game_.MouseY = P(i).Y + c.dy;
    EXPECT_EQ(game_.CanClickOnPerson(i), c.clicks);
  }
  // A negative index is refused rather than read.
  EXPECT_FALSE(game_.CanClickOnPerson(-1));
}

TEST_F(PlayInput, APressTakesAndTheReleaseOfThatPressKeepsTheCustomerOnThePointer) {
  ASSERT_TRUE(Open());
  const std::int32_t i = Seat("Men1", 101, ztKabinka);
  // Before the opening is done a take does nothing, so Held[0] must stay -1 after Take.
  game_.OpeningDone = false;
  Take(i);
  EXPECT_EQ(game_.Held[0], -1) << "nothing before the opening is done";
  game_.OpeningDone = true;
  Press(P(i).X, P(i).Y - 50);
  EXPECT_EQ(game_.Held[0], i);
  // The press was used by the game: PassToWidgets false keeps it from the widgets, and AllowedType
  // is set to the carried customer's wish.
  EXPECT_FALSE(game_.PassToWidgets);
  EXPECT_EQ(game_.AllowedType, ztKabinka);
  EXPECT_EQ(Count("TGame.LeftMouseDownInGame take Men1#1"), 1);
  // The release that ends the taking press must not count as a drop, so the customer stays on the
  // pointer.
  Release();
  EXPECT_EQ(game_.Held[0], i);
  // The drag cursor is set on the next frame, offset by -50, the same distance the press had from
  // the customer's point.
  Frame();
  EXPECT_TRUE(game_.DragCursor());
  EXPECT_EQ(game_.DragCursorOffsetY(), -50);
  // Put down on empty floor: refused, back on its seat.
  DropAt(50, 50);
  EXPECT_EQ(game_.Held[0], -1);
  EXPECT_EQ(Count("TGame.LeftUpInGame refused Men1#1"), 1);
  EXPECT_TRUE(game_.PassToWidgets) << "a refused drop leaves the press to the widgets";
  EXPECT_EQ(P(i).ZoneID, 101);
  EXPECT_TRUE(P(i).AtPlace);
  EXPECT_TRUE(Z(101).Busy);
  // The drag cursor is dropped only on the frame after the refused drop, not at the drop itself.
  Frame();
  EXPECT_FALSE(game_.DragCursor());
}

// The drop goes to the first zone in zone order that takes the customer under the pointer:
// booths 20 and 21 overlap at the drop point.
TEST_F(PlayInput, TheDropTakesTheFirstAcceptingZoneInZoneOrder) {
  struct Case {
    const char* name;
    bool busy20, dirty20, dirty21;
    const char* line;
  };
  const Case cases[] = {
      {"both free", false, false, false, "TGame.LeftUpInGame drop Men1#1 zone 20"},
      {"20 busy", true, false, false, "TGame.LeftUpInGame drop Men1#1 zone 21"},
      {"20 dirty", false, true, false, "TGame.LeftUpInGame drop Men1#1 zone 21"},
      {"both dirty", false, true, true, "TGame.LeftUpInGame refused Men1#1"},
  };
  // The agency is reopened for every case, so zone flags and the log start clean.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open());
    game_.Pers.clear();
    const std::int32_t i = Seat("Men1", 101, ztKabinka);
    Z(20).Busy = c.busy20;
    Z(20).Dirty = c.dirty20;
    Z(21).Dirty = c.dirty21;
    // Forgets the opening's log so the one hint line read below belongs to this drop only.
    ForgetLog();
    Take(i);
    DropAt(430, 210);
    // Exactly one drop or refusal line must come from a single release; which zone it names shows
    // the order in which zones were tried.
    const auto drops = Hints("TGame.LeftUpInGame ");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], c.line);
  }
}

TEST_F(PlayInput, AVipStationTakesOnlyAVipWhoGainsAHeart) {
  struct Case {
    bool vip;
    std::int32_t hearts, after;
    bool dropped;
  };
  // A customer who is not a VIP is refused and keeps 4 hearts; a VIP is put down and goes from 4
  // to 5; at 6 the heart is capped and stays 6.
  const Case cases[] = {{false, 4, 4, false}, {true, 4, 5, true}, {true, 6, 6, true}};
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "VIP " << c.vip << " hearts " << c.hearts);
    game_.Pers.clear();
    // Both zones are freed each pass, since a previous case may have left the VIP station or the
    // seat marked busy.
    Z(41).Busy = false;
    Z(101).Busy = false;
    ForgetLog();
    const std::int32_t i = Seat("Men1", 101, ztMakeUp, c.hearts);
    P(i).VIP = c.vip;
    Take(i);
    DropOn(41);
    EXPECT_EQ(Count("TGame.LeftUpInGame drop"), c.dropped ? 1 : 0);
    EXPECT_EQ(Count("TGame.LeftUpInGame refused"), c.dropped ? 0 : 1);
    EXPECT_EQ(P(i).ZoneID, c.dropped ? 41 : 101);
    EXPECT_EQ(P(i).Hearts, c.after);
    EXPECT_EQ(Z(41).Busy, c.dropped);
  }
}

TEST_F(PlayInput, ATwoPersonFilmSetTakesASecondCustomerAndNoThird) {
  ASSERT_TRUE(Open());
  const std::int32_t a = Seat("Men1", 101, ztFootWears);
  const std::int32_t b = Seat("Girl1", 102, ztFootWears);
  const std::int32_t c = Seat("Men1", 103, ztFootWears);
  for (std::int32_t i : {a, b, c}) {
    Take(i);
    DropOn(30);
  }
  // The first two drops on film set 30 succeed and the third is refused, so the set holds at most
  // two customers.
  EXPECT_EQ(Hints("TGame.LeftUpInGame "),
            (std::vector<std::string>{"TGame.LeftUpInGame drop Men1#1 zone 30", "TGame.LeftUpInGame drop Girl1#2 zone 30",
                                      "TGame.LeftUpInGame refused Men1#3"}));
  EXPECT_FALSE(P(a).SecondOfPair);
  EXPECT_TRUE(P(b).SecondOfPair);
  // The second customer of the pair is marked and stands at the set's second position rather than
  // its first.
  EXPECT_EQ(P(b).CurrentPoint, Z(30).PosPers2);
  EXPECT_EQ(P(c).ZoneID, 103);
  EXPECT_EQ(game_.CustomersAtZone(Pos(30)), 2);
}

// Booth 20's picture centre is (410,210); 21 and 22 lie 60 px away on either side, the
// VIP booth 23 50 px below.
TEST_F(PlayInput, GetZoneNearPicksTheNearestFreeZoneOfTheSameType) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::int32_t exclude;
    bool vip, checkVip;
    std::int32_t expected;  // zone ID, or -1
  };
  const auto none = [] {};
  // With the VIP rule off, VIP booth 23 at 50 px beats 21 and 22 at 60 px. With the rule on and no
  // VIP, 23 is skipped and 21 and 22 tie at 60 px, so zone order decides for 21.
  const Case cases[] = {
      {"VIP rule off: the nearest", none, -1, false, false, 23},
      {"a VIP may take the VIP booth", none, -1, true, true, 23},
      {"no VIP: tie goes to zone order", none, -1, false, true, 21},
      {"exclude", none, 21, false, true, 22},
      {"busy zones do not count", [this] { Z(21).Busy = true; }, -1, false, true, 22},
      {"dirty zones do not count", [this] { Z(21).Dirty = true; }, -1, false, true, 22},
      {"absent zones do not count", [this] { Z(21).Present = false; }, -1, false, true, 22},
      {"none left",
       [this] {
         Z(21).Busy = true;
         Z(22).Busy = true;
       },
       -1, false, true, -1},
  };
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All four booths are made free and present again before each case, so only the case's own
    // change decides the pick.
    for (std::int32_t id : {20, 21, 22, 23}) {
      Z(id).Busy = Z(id).Dirty = false;
      Z(id).Present = true;
    }
    c.change();
    // Cases name zones by ID; GetZoneNear takes positions in the zone list, so Pos converts both
    // ways.
    const std::int32_t exclude = c.exclude < 0 ? -1 : Pos(c.exclude);
    const std::int32_t got = game_.GetZoneNear(Pos(20), exclude, c.vip, c.checkVip);
    EXPECT_EQ(got < 0 ? -1 : game_.Episod.Zones[static_cast<std::size_t>(got)].ID, c.expected);
  }
  // Out of range on both sides: index -1 and the list's size both return -1.
  EXPECT_EQ(game_.GetZoneNear(-1, -1, false, false), -1);
  EXPECT_EQ(game_.GetZoneNear(static_cast<std::int32_t>(game_.Episod.Zones.size()), -1, false, false), -1);
}

TEST_F(PlayInput, GetZoneNearCountsTheZoneItselfOnlyAsAPairPlace) {
  ASSERT_TRUE(Open());
  const std::int32_t set = Pos(30);
  EXPECT_EQ(game_.GetZoneNear(set, -1, false, true), -1) << "a free set is where the first one goes";
  const std::int32_t a = Seat("Men1", 101, ztFootWears);
  Take(a);
  DropOn(30);
  // Once one customer stands on the set, the set itself becomes the nearest place for a second;
  // excluding it leaves nothing.
  EXPECT_EQ(game_.GetZoneNear(set, -1, false, true), set);
  EXPECT_EQ(game_.GetZoneNear(set, set, false, true), -1);
}

// Three customers carried together: each goes to its own booth, and hearts +2 each, capped.
TEST_F(PlayInput, ATrioGainsTwoHeartsEachCappedAndAPairOneEach) {
  struct Case {
    std::vector<std::int32_t> hearts, after;
    const char* combo;
    std::vector<std::int32_t> zones;
  };
  // Trio: 3, 5, 6 gain two hearts each, capped at 6, giving 5, 6, 6, and go to booths 20, 21, 22
  // in carrying order. Pair: 3 and 6 gain one each, giving 4 and 6.
  const Case cases[] = {
      {{3, 5, 6}, {5, 6, 6}, "TGame.LeftUpInGame combo 3", {20, 21, 22}},
      {{3, 6}, {4, 6}, "TGame.LeftUpInGame combo 2", {20, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    ASSERT_TRUE(Open());
    // Episode 2 lets a second and third customer be picked up while the first is held.
    game_.CurrentEpisod = 2;
    game_.Pers.clear();
    ForgetLog();
    std::vector<std::int32_t> group;
    for (std::size_t k = 0; k < c.hearts.size(); ++k)
      group.push_back(Seat(k == 1 ? "Girl1" : "Men1", 101 + static_cast<std::int32_t>(k), ztKabinka, c.hearts[k]));
    Take(group[0]);
    for (std::size_t k = 1; k < group.size(); ++k) {
      // Pressing with the carried picture's middle third over the next customer adds it to the
      // group; the release of that press keeps everyone on the pointer.
      Press(P(group[k]).X - 25, P(group[k]).Y - 75);
      Release();
    }
    for (std::size_t k = 0; k < group.size(); ++k) ASSERT_EQ(game_.Held[k], group[k]) << k;
    DropOn(20);
    for (std::size_t k = 0; k < group.size(); ++k) {
      EXPECT_EQ(P(group[k]).Hearts, c.after[k]) << k;
      EXPECT_EQ(P(group[k]).ZoneID, c.zones[k]) << k;
    }
    EXPECT_EQ(Count("TGame.LeftUpInGame combo"), 1);
    EXPECT_EQ(Count(c.combo), 1);
    // After the group drop no customer remains carried.
    EXPECT_EQ(game_.Held, (std::array<std::int32_t, 3>{-1, -1, -1}));
  }
}

TEST_F(PlayInput, AwardSevenWhenTheDropLeavesNoStationFree) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> free;  // stations left free besides booth 20
    bool award;
  };
  const Case cases[] = {
      {"every other station busy", {}, true},
      {"a booth free", {21}, false},
      {"the camera studio free", {70}, false},
      {"the film set free", {30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open());
    // The award must start unearned, or the expectation of exactly one mark below would prove
    // nothing.
    ASSERT_EQ(game_.AwardMarks[7], 0);
    // Nine zeroed counters make index 7 valid and counted from zero for this case.
    game_.Caps.assign(9, 0);
    // Every station but booth 20 is busy; the case then frees some again, so the drop on 20 leaves
    // nothing free only in the first case.
    for (std::int32_t id : {21, 22, 23, 30, 40, 41, 50, 60, 70}) Z(id).Busy = true;
    for (std::int32_t id : c.free) Z(id).Busy = false;
    const std::int32_t i = Seat("Men1", 101, ztKabinka);
    Take(i);
    DropOn(20);
    EXPECT_EQ(Count("TGame.LeftUpInGame drop"), 1);
    EXPECT_EQ(Count("TGame.CreateCupEffect(7)"), c.award ? 1 : 0);
    EXPECT_EQ(game_.Caps[7], c.award ? 1 : 0);
    EXPECT_EQ(game_.AwardMarks[7], c.award ? 1 : 0);
  }
}

// A drop that leaves every seat empty calls the next customer in.
TEST_F(PlayInput, ADropThatEmptiesTheSeatsCallsTheNextCustomer) {
  struct Case {
    const char* name;
    bool otherSeated;
    bool called;
  };
  const Case cases[] = {{"the last seated customer", false, true}, {"another one still seated", true, false}};
  ASSERT_TRUE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.Pers.clear();
    // The seats and the booth are freed on each pass, since the previous pass left booth 20 busy.
    for (std::int32_t id : {101, 102, 20}) Z(id).Busy = false;
    Quiet();
    const std::int32_t i = Seat("Men1", 101, ztKabinka);
    if (c.otherSeated) Seat("Girl1", 102, ztMakeUp);
    Take(i);
    DropOn(20);
    EXPECT_FALSE(Z(101).Busy);
    // ForcedArrival holds the time of the call, now_, when the drop emptied every seat, and stays
    // 0 otherwise.
    EXPECT_EQ(game_.ForcedArrival, c.called ? now_ : 0);
  }
  // Seven seconds later the called customer comes along the street.
  game_.Pers.clear();
  for (std::int32_t id : {101, 102, 20}) Z(id).Busy = false;
  Quiet();
  const std::int32_t i = Seat("Men1", 101, ztKabinka);
  Take(i);
  DropOn(20);
  // The called customer appears between 6.9 s and 7.2 s after the drop: none after 6900 ms, one
  // after 300 ms more.
  Run(6900);
  EXPECT_EQ(Count("TGame.AddNewPersOut customer"), 0);
  Run(300);
  EXPECT_EQ(Count("TGame.AddNewPersOut customer"), 1);
}

TEST_F(PlayInput, AwardSevenComesOncePerLevel) {
  ASSERT_TRUE(Open());
  for (std::int32_t id : {21, 22, 23, 30, 40, 41, 50, 60, 70}) Z(id).Busy = true;
  const std::int32_t a = Seat("Men1", 101, ztKabinka);
  const std::int32_t b = Seat("Girl1", 102, ztKabinka);
  Take(a);
  DropOn(20);
  EXPECT_EQ(Count("TGame.CreateCupEffect(7)"), 1);
  // Booth 21 is freed so the second customer can be put down; the drop leaves every station busy
  // again, yet the award is not given a second time.
  Z(21).Busy = false;
  Take(b);
  DropOn(21);
  EXPECT_EQ(Count("TGame.LeftUpInGame drop"), 2);
  EXPECT_EQ(Count("TGame.CreateCupEffect(7)"), 1);
}

// The right press lets go of the carried customer and clears the queue but for the
// burger counter's entries with the one after each.
TEST_F(PlayInput, TheRightPressKeepsBurgerEntriesWithTheirFollower) {
  ASSERT_TRUE(Open());
  const std::int32_t i = Seat("Men1", 101, ztKabinka);
  Take(i);
  ASSERT_EQ(game_.Held[0], i);
  const std::int32_t burger = Pos(152);
  // Only entries 20 and 40 are removed: each burger counter entry survives together with the entry
  // right after it, 21 and 50.
  game_.JenActions = {{0, 0, Pos(20)}, {0, 0, burger}, {0, 0, Pos(21)}, {0, 0, Pos(40)}, {0, 0, burger}, {0, 0, Pos(50)}};
  game_.RightMouseDownInGame();
  std::vector<std::int32_t> kept;
  for (const auto& a : game_.JenActions) kept.push_back(a.Zone);
  EXPECT_EQ(kept, (std::vector<std::int32_t>{burger, Pos(21), burger, Pos(50)}));
  EXPECT_EQ(game_.Held[0], -1);
  // Letting go puts the carried customer back on the seat it was taken from.
  EXPECT_EQ(P(i).ZoneID, 101);
  EXPECT_EQ(Count("TGame.RightMouseDownInGame - queue cleared"), 1);
  // All four remaining entries are burger entries or their followers, so a second press removes
  // nothing.
  game_.RightMouseDownInGame();
  EXPECT_EQ(game_.JenActions.size(), 4u) << "the kept entries stay";
}

TEST_F(PlayInput, TheRightPressKeepsABusyBoothWhoseCustomerWantsABurger) {
  ASSERT_TRUE(Open());
  const std::int32_t i = Seat("Men1", 20, ztBurger);
  P(i).WaitsForHeroine = true;
  P(i).WantsBurger = true;
  const std::int32_t j = Seat("Girl1", 21, ztKabinka);
  P(j).WaitsForHeroine = true;
  // Booth 21's customer only waits for the heroine and is dropped; booth 20's customer wants a
  // burger, so its entry stays even though it is not a burger counter entry.
  game_.JenActions = {{0, 0, Pos(21)}, {0, 0, Pos(20)}};
  game_.RightMouseDownInGame();
  ASSERT_EQ(game_.JenActions.size(), 1u);
  EXPECT_EQ(game_.JenActions[0].Zone, Pos(20));
}

}  // namespace
