// Who comes along the street and when, which type is drawn, what a seated customer
// wishes, and that a day with the same seed and clock runs the same way.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;
using day_test::WorkingDay;

// The street spawns of the first 55 s of play: every call, and those that sent a customer.
struct TSpawns {
  // Both hold times after kT0 in milliseconds; each customer time is also in Calls, since a
  // customer is only counted on a tick whose LastSpawn changed.
  std::vector<Tick> Calls, Customers;
};

class Arrivals : public WorkingDay {
 protected:
  // With `figures`, each call that sends no customer sends a passer-by.
  TSpawns Watch(Tick until, bool figures = true) {
    TSpawns s;
    // Starts from the game's current values, so spawns made before Watch are not counted.
    Tick lastSpawn = game_.LastSpawn;
    std::int32_t arrivals = game_.ArrivalCount;
    // Steps of 20 ms set the resolution of every recorded time, which is why the tests below allow
    // up to 20 ms over a nominal gap.
    while (now_ < until) {
      now_ += 20;
      game_.TickGame(now_);
      // An unchanged LastSpawn means no spawn call on this tick.
      if (game_.LastSpawn == lastSpawn) continue;
      lastSpawn = game_.LastSpawn;
      s.Calls.push_back(now_ - kT0);
      // A call counts as a customer only when ArrivalCount grew on the same tick.
      if (game_.ArrivalCount != arrivals) {
        arrivals = game_.ArrivalCount;
        s.Customers.push_back(now_ - kT0);
      } else if (figures) {
        // With figures on, a call that sent no customer must have appended a passer-by as the last
        // entry of Pers.
        EXPECT_TRUE(!game_.Pers.empty() && game_.Pers.back().Passerby) << "call at " << now_ - kT0;
      }
    }
    return s;
  }
};

TEST_F(Arrivals, CustomersComeEveryArrivalIntervalAndPassersByAtTheCallsBetween) {
  ASSERT_TRUE(StartDay());
  ASSERT_EQ(game_.Level.ArrivalInterval, 21000);
  ASSERT_EQ(game_.State, TGameState::GamePlay);
  const TSpawns s = Watch(kT0 + 55000);
  EXPECT_TRUE(game_.DayStarted);
  ASSERT_EQ(s.Customers.size(), 3u);
  // Calls fall at about 1500 + 5000·k; every fifth call, k = 0, 5 and 10, sends the customer,
  // which gives 1500, 26500 and 51500.
  const Tick expected[] = {1500, 26500, 51500};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(s.Customers[i], expected[i]) << i;
    EXPECT_LE(s.Customers[i], expected[i] + 300) << i;
  }
  ASSERT_FALSE(s.Calls.empty());
  EXPECT_EQ(s.Calls.front(), s.Customers.front());
  for (std::size_t i = 1; i < s.Calls.size(); ++i) {
    EXPECT_GT(s.Calls[i] - s.Calls[i - 1], 5000) << i;
    EXPECT_LE(s.Calls[i] - s.Calls[i - 1], 5020) << i;
  }
  // 1500 + 5000·10 = 51500 is the last call before 55000, so k runs from 0 to 10: eleven calls.
  EXPECT_EQ(s.Calls.size(), 11u);
  EXPECT_EQ(game_.CustomerSerial, 3);
}

TEST_F(Arrivals, WithOneStreetEndNothingComes) {
  ASSERT_TRUE(StartDay());  // an episode file needs both ends: the second goes after the start
  const std::int32_t second = game_.GetZoneByID(2);
  ASSERT_GE(second, 0);
  // Making zone 2 a picture zone leaves a single street end after the episode has loaded; calls
  // still happen, but no one is sent.
  game_.Episod.Zones[static_cast<std::size_t>(second)].Type = ztPicture;
  // figures is off because these calls add no passer-by either.
  const TSpawns s = Watch(kT0 + 30000, false);
  EXPECT_FALSE(s.Calls.empty());
  EXPECT_TRUE(game_.Pers.empty());
  EXPECT_EQ(game_.ArrivalCount, 0);
}

// Each figure about halves its type's weight: two of one type leave it a quarter.
TEST_F(Arrivals, ATypeTwiceAmongTheFiguresHasAQuarterOfItsWeight) {
  ASSERT_TRUE(StartDay());
  const std::int32_t men = Type("Men1"), girl = Type("Girl1");
  game_.Level.PersonTypes = {men, girl};
  game_.Closed = true;  // passers-by only
  tPerson crowd;
  crowd.TypeIndex = men;
  crowd.Passerby = true;
  game_.Pers = {crowd, crowd};
  const int kDraws = 8000;
  int menDrawn = 0;
  for (int i = 0; i < kDraws; ++i) {
    game_.AddNewPersOut(now_);
    // Each draw adds exactly one figure; pop_back then restores the same two-figure crowd for the
    // next draw.
    ASSERT_EQ(game_.Pers.size(), 3u);
    if (game_.Pers.back().TypeIndex == men) ++menDrawn;
    game_.Pers.pop_back();
  }
  // Two halvings leave Men1 at w/4 against Girl1's w, for any equal base weight w, so Men1 takes
  // (w/4)/(5w/4) = 1/5, written 25/125.
  EXPECT_NEAR(static_cast<double>(menDrawn) / kDraws, 25.0 / 125.0, 0.02);
}

// The halving stops at 1: a crowded type never drops out of the draw, and a sum of
// weights beyond the generator's range is still drawn.
TEST_F(Arrivals, WeightsNeverReachZeroNorOverflow) {
  ASSERT_TRUE(StartDay());
  struct Case {
    const char* name;
    int types;
  };
  for (const Case c : {Case{"one crowded type", 1}, Case{"thirty types, one crowded", 30}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> types;
    for (int i = 0; i < c.types; ++i) {
      TPersonType t;
      t.ID = "Extra" + std::to_string(i);
      t.IconCount = 5;
      types.push_back(static_cast<std::int32_t>(game_.PersTypes.size()));
      game_.PersTypes.push_back(t);
    }
    game_.Level.PersonTypes = types;
    game_.Closed = true;
    tPerson crowd;
    crowd.TypeIndex = types.front();
    crowd.Passerby = true;
    // Forty figures of the first type would halve its weight forty times without the floor of 1.
    game_.Pers.assign(40, crowd);
    ForgetLog();
    std::set<std::int32_t> drawn;
    for (int i = 0; i < 3000; ++i) {
      game_.AddNewPersOut(now_);
      ASSERT_EQ(game_.Pers.size(), 41u) << "draw " << i;
      drawn.insert(game_.Pers.back().TypeIndex);
      game_.Pers.pop_back();
    }
    EXPECT_TRUE(Lines('E').empty());
    const std::set<std::int32_t> expected =
        c.types == 1 ? std::set<std::int32_t>{types.front()} : std::set<std::int32_t>(types.begin() + 1, types.end());
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(Arrivals, AWeightedDrawOnlyReturnsPositiveWeights) {
  ASSERT_TRUE(Load(episode_test::kScene));
  struct Case {
    std::vector<std::int64_t> weights;
    std::int32_t only;
  };
  // Each list has one positive weight, at index only; zeros and negatives are never picked, and
  // 3000000000 lies beyond a 32-bit int yet still yields index 0.
  const Case cases[] = {{{0, 5, 0}, 1}, {{-3, 2}, 1}, {{0, 0, 1}, 2}, {{7}, 0}, {{3000000000LL, 0}, 0}};
  for (const Case& c : cases)
    for (int i = 0; i < 200; ++i) ASSERT_EQ(game_.DrawWeighted(c.weights), c.only) << c.weights.size();
  // With no positive weight at all there is nothing to draw, and the call throws.
  EXPECT_THROW(game_.DrawWeighted({0, 0}), std::exception);
}

class Wishes : public WorkingDay {
 protected:
  Wishes() {
    EXPECT_TRUE(Load(episode_test::kScene));
    EXPECT_TRUE(game_.LoadLevel(0));
    game_.ZonesInShop = {{{ztKamera, ztFootWears, ztMakeUp}, 3}};
  }
};

TEST_F(Wishes, AfterTheRoleTheNextWishFollowsTheLevelsWeights) {
  ASSERT_EQ(game_.Level.PropValues, (std::vector<std::int32_t>{50, 30, 20, 45, 35, 20, 50, 50}));
  int first = 0, second = 0, other = 0;
  for (int i = 0; i < 80000; ++i) {
    tPerson p;
    // Only the role zone is visited, so the next wish must come from the two remaining shop zones.
    p.Visited = {ztKabinka};
    game_.GeneratePersTabl(p, false);
    (p.Wish == ztFootWears ? first : p.Wish == ztMakeUp ? second : other) += 1;
  }
  EXPECT_EQ(other, 0);
  // The level's values 45 and 35 give FootWears 45/80, about 0.56 of the wishes.
  EXPECT_NEAR(static_cast<double>(first) / (first + second), 45.0 / 80.0, 0.01);
}

TEST_F(Wishes, AFifthWishIsNotDrawn) {
  tPerson p;
  // With four zones already visited, the old wish ztKassa is replaced by ztNone and a warning is
  // logged.
  p.Visited = {ztKabinka, ztFootWears, ztMakeUp, ztFoto};
  p.Wish = ztKassa;
  ForgetLog();
  game_.GeneratePersTabl(p, false);
  EXPECT_EQ(p.Wish, ztNone);
  EXPECT_TRUE(Warned("not generate tablpers"));
}

TEST_F(Wishes, AVipFirstWantsTheEpisodesFirstService) {
  for (int i = 0; i < 100; ++i) {
    tPerson p;
    p.VIP = true;
    game_.GeneratePersTabl(p, true);
    // ztKamera is the first zone in ZonesInShop.
    ASSERT_EQ(p.Wish, ztKamera) << i;
  }
}

// Two games, one seed, one clock: the same story, line by line.
class Repeatability : public WorkingDay {
 protected:
  std::vector<std::string> RunDay(TGame& g, std::uint32_t seed) {
    // Each game takes its data from the fixture's game, and both random_ and now_ are reset, so
    // two runs with one seed start from the same state.
    g.Services = &services_;
    g.PersTypes = game_.PersTypes;
    g.Films = game_.Films;
    g.ZonesPrices = game_.ZonesPrices;
    g.ZonesInShop = {{{ztKamera, ztFootWears, ztMakeUp}, 3}};
    random_.Seed(seed);
    now_ = kT0;
    EXPECT_TRUE(g.LoadEpisod("Scene1.xml"));
    EXPECT_TRUE(g.LoadLevel(0));
    // Clearing the log just before StartLevel makes the returned hints cover only this day.
    ForgetLog();
    EXPECT_TRUE(g.StartLevel());
    while (now_ < kT0 + 90000) {
      now_ += 20;
      g.TickGame(now_);
    }
    g.EndLevel();
    return Hints("TGame.");
  }
};

TEST_F(Repeatability, TheSameSeedAndClockGiveTheSameDay) {
  WriteScene(episode_test::kScene);
  TGame a, b, c;
  const std::vector<std::string> first = RunDay(a, 7), second = RunDay(b, 7), other = RunDay(c, 8);
  ASSERT_GT(first.size(), 10u);
  int customers = 0;
  for (const std::string& l : first) customers += l.rfind("TGame.AddNewPersOut customer", 0) == 0;
  EXPECT_EQ(customers, 4);  // at about 1.5, 26.5, 51.5 and 76.5 s
  EXPECT_EQ(first, second);
  // A different seed must change the story, so the hints depend on the random draws and not on the
  // clock alone.
  EXPECT_NE(first, other);
}

}  // namespace
