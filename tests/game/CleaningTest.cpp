// Litter and cleaning: who leaves which litter and how it is drawn, the heroine's
// sweeping time, the cleaner's time by her level, and the cleaner taking the oldest
// litter first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/ServingFixture.h"

namespace {

using serve_test::kOwned;
using serve_test::ServingDay;
using serve_test::Tick;

class Cleaning : public ServingDay {
 protected:
  void Litter(std::int32_t id, Tick at) {
    Z(id).Dirty = true;
    Z(id).DirtyTime = at;
  }
  // The frame at which the cleaning of `id` starts and the one at which it ends.
  std::pair<Tick, Tick> Sweep(std::int32_t id, const char* who) {
    const std::string suffix = std::to_string(id) + " (" + who + ")";
    const Tick start = RunUntil("TGame.SetPersPos cleaning zone " + suffix, 5000);
    const Tick end = RunUntil("TGame.TickPers cleaned zone " + suffix, 5000);
    return {start, end};
  }
};

TEST_F(Cleaning, TheHeroineSweepsAStationIn1500Ms) {
  ASSERT_TRUE(Open());
  Litter(21, now_);
  ClickZone(21);
  EXPECT_EQ(Count("TGame.ActionJen zone 21 State 8"), 1);
  const auto [start, end] = Sweep(21, "heroine");
  ASSERT_GT(start, 0);
  ASSERT_GT(end, 0);
  EXPECT_GE(end - start, 1500);
  EXPECT_LE(end - start, 1520);
  EXPECT_FALSE(Z(21).Dirty);
  EXPECT_FALSE(Z(21).Cleaning);
}

// Litter in a station can be swept while its served customer only stands in front of it
// with its next wish; not while somebody is inside or waits there for the heroine.
TEST_F(Cleaning, TheHeroineSweepsAStationWhoseCustomerOnlyStandsInFront) {
  struct Case {
    const char* name;
    bool waits, inside;
    const char* walk;  // her walk after the click, or nothing
  };
  const Case cases[] = {
      {"stands in front with its next wish", false, false, "TGame.ActionJen zone 21 State 8"},
      {"waits for the heroine", true, false, "TGame.ActionJen zone 21 State 3"},
      {"inside", false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open());
    const std::int32_t i = Seat("Men1", 21, ztMakeUp);
    P(i).WaitsForHeroine = c.waits;
    P(i).AtPlace = c.inside;
    Litter(21, now_);
    Press(510, 190);  // on the station, beside its customer
    Release();
    EXPECT_EQ(Hints("TGame.ActionJen "), c.walk ? std::vector<std::string>{c.walk} : std::vector<std::string>{});
    EXPECT_EQ(game_.Held[0], -1);
    Run(3000);
    EXPECT_EQ(Count("TGame.TickPers cleaned zone 21 (heroine)"), c.walk && !c.waits ? 1 : 0);
  }
}

TEST_F(Cleaning, TheCleanerSweepsFasterWithEveryLevel) {
  struct Case {
    std::vector<std::int32_t> levels;
    Tick time;
  };
  const Case cases[] = {{{201}, 3000}, {{201, 202}, 2400}, {{201, 202, 203}, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels.size() << " levels");
    std::vector<std::int32_t> owned = kOwned;
    owned.insert(owned.end(), c.levels.begin(), c.levels.end());
    ASSERT_TRUE(Open(owned));
    ASSERT_TRUE(game_.Cleaner.Present);
    Run(3000);  // she comes in and waits at her place
    Litter(22, now_);
    const auto [start, end] = Sweep(22, "cleaner");
    ASSERT_GT(start, 0);
    ASSERT_GT(end, 0);
    EXPECT_GE(end - start, c.time);
    EXPECT_LE(end - start, c.time + 20);
    EXPECT_FALSE(Z(22).Dirty);
  }
}

TEST_F(Cleaning, TheCleanerTakesTheOldestLitterFirst) {
  std::vector<std::int32_t> owned = kOwned;
  owned.insert(owned.end(), {201, 202, 203});
  ASSERT_TRUE(Open(owned));
  Run(3000);
  Litter(20, now_ - 100);
  Litter(21, now_ - 300);
  Litter(22, now_ - 500);
  Run(15000);
  EXPECT_EQ(Hints("TGame.SetPersPos cleaning zone "),
            (std::vector<std::string>{"TGame.SetPersPos cleaning zone 22 (cleaner)",
                                      "TGame.SetPersPos cleaning zone 21 (cleaner)",
                                      "TGame.SetPersPos cleaning zone 20 (cleaner)"}));
  for (std::int32_t id : {20, 21, 22}) EXPECT_FALSE(Z(id).Dirty) << id;
}

TEST_F(Cleaning, LitterRemembersAManOrAWomanAndIsDrawnWithItsPicture) {
  struct Case {
    const char* type;
    bool male;
    const char* line;
  };
  const Case cases[] = {{"Men1", true, "TGame.TickPers litter zone 20 (M)"},
                        {"Girl1", false, "TGame.TickPers litter zone 20 (W)"}};
  ASSERT_TRUE(Open());
  // Booth 20 at (380,180): the man's litter at (0,70) from it, the woman's at (40,70).
  const TGamePoint man{380 + 5, 250 + 5}, woman{420 + 5, 250 + 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    game_.Pers.clear();
    Z(20).Dirty = false;
    ForgetLog();
    const std::int32_t i = Seat(c.type, 20, ztKabinka);
    game_.LeaveLitter(Pos(20), P(i), now_);
    EXPECT_EQ(Hints("TGame.TickPers litter"), std::vector<std::string>{c.line});
    EXPECT_TRUE(Z(20).Dirty);
    EXPECT_EQ(Z(20).DirtyTime, now_);
    EXPECT_EQ(Z(20).DirtyMale, c.male);
    surfaces_.DeleteSurface("Probe");
    ASSERT_TRUE(surfaces_.CreateSurface("Probe", 1100, 600, "", false, 0));
    game_.DrawZone(Pos(20), "Probe", now_);
    const kav::TKavSurface* probe = surfaces_.GetSurface("Probe");
    ASSERT_NE(probe, nullptr);
    auto lit = [&](TGamePoint at) { return probe->Row(at.Y)[at.X * 3] != 0; };
    EXPECT_EQ(lit(man), c.male);
    EXPECT_EQ(lit(woman), !c.male);
  }
}

// With PGarbage 100 every served customer leaves litter in a booth; the station is
// dirty until swept and takes nobody meanwhile.
TEST_F(Cleaning, AServedCustomerLeavesLitterByTheLevelsChance) {
  ASSERT_TRUE(Open());
  game_.Level.PGarbage = 100;
  const std::int32_t i = Seat("Men1", 101, ztKabinka);
  Take(i);
  DropOn(20);
  ClickZone(20);
  Run(8000);
  EXPECT_EQ(Count("TGame.TickPers litter zone 20 (M)"), 1);
  EXPECT_TRUE(Z(20).Dirty);
  const std::int32_t j = Seat("Girl1", 102, ztKabinka);
  Take(j);
  DropAt(410, 210);
  EXPECT_EQ(Count("TGame.LeftUpInGame refused " + game_.PersName(j)), 1);
  EXPECT_EQ(P(j).ZoneID, 102);
}

}  // namespace
