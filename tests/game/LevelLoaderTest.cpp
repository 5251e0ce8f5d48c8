// Reading a level: its parameters, the arrival interval, the customer types, and the
// levels that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/EpisodeFixture.h"

namespace episode_test {
namespace {

using LevelLoaderTest = EpisodeFixture;

// Level 0's Params element exactly as it stands in kScene. The tests find it by this exact text to
// swap in their own.
const char* kLevel0Params =
    R"(<Params LevelTime="240" PersDelay="3.0" Goal="5" ExGoal="8" PGarbage="0" Persons="Men1;Girl1"/>)";

// Level 1 is read after level 0. VipTime, which level 1 leaves out, keeps level 0's 90, while the
// arrival interval is recomputed from level 1's PersDelay.
TEST_F(LevelLoaderTest, ReadsTheLevel) {
  ASSERT_TRUE(Load(kScene));
  ASSERT_TRUE(game_.LoadLevel(0));
  ASSERT_TRUE(game_.LoadLevel(1));
  const TLevel& l = game_.Level;
  EXPECT_EQ(game_.LevelIndex, 1);
  EXPECT_EQ(l.LevelTime, 240);
  EXPECT_EQ(l.Goal, 6);
  EXPECT_EQ(l.ExGoal, 8);
  EXPECT_EQ(l.PGarbage, 20);
  EXPECT_EQ(l.Prop, "1 2 3");
  EXPECT_EQ(l.PropValues, (std::vector<std::int32_t>{1, 2, 3}));
  // Persons is stored with a final semicolon added, but only names of known customer types reach
  // PersonTypes, in list order.
  EXPECT_EQ(l.Persons, "Men1;Girl1;Nobody;");
  // "Nobody" is no customer type and is skipped.
  EXPECT_EQ(l.PersonTypes,
            (std::vector<std::int32_t>{game_.FindPersTypeByName("Men1"), game_.FindPersTypeByName("Girl1")}));
  EXPECT_EQ(l.NewPers, "Girl1");
  EXPECT_EQ(l.NewPersType, game_.FindPersTypeByName("Girl1"));
  EXPECT_EQ(l.AddZones, (std::vector<std::int32_t>{20}));
  EXPECT_EQ(l.PosVip1, (TGamePoint{1, 2}));
  EXPECT_EQ(l.PosVip2, (TGamePoint{3, 4}));
  EXPECT_EQ(l.PasserByInterval, 5000);
  EXPECT_EQ(l.ArrivalInterval, 10500);  // 7000 × 1.5
  EXPECT_EQ(l.VipTime, 90);            // kept from level 0
  EXPECT_EQ(l.NewZoneInShop, -1);
  const std::vector<std::string> hints = Lines('H');
  // Success logs one Done hint carrying the index.
  EXPECT_NE(std::find(hints.begin(), hints.end(), "TGame.LoadLevel (1) - Done"), hints.end());
}

// These are the values level 0 does not give. The eight PropValues are parsed from the default
// Prop string, and the interval is the base 7000 times level 0's PersDelay of 3.0, which is 21000.
TEST_F(LevelLoaderTest, Defaults) {
  ASSERT_TRUE(Load(kScene));
  ASSERT_TRUE(game_.LoadLevel(0));
  const TLevel& l = game_.Level;
  EXPECT_EQ(l.Music, "_agency.ogg");
  EXPECT_EQ(l.PosVip1, (TGamePoint{645, 75}));
  EXPECT_EQ(l.PosVip2, (TGamePoint{795, 75}));
  EXPECT_EQ(l.Prop, "50 30 20 45 35 20 50 50");
  EXPECT_EQ(l.PropValues.size(), 8u);
  EXPECT_TRUE(l.VipTypes.empty());
  EXPECT_EQ(l.NewPersType, -1);
  EXPECT_EQ(l.PBurger, 0);
  EXPECT_FALSE(l.NeedUpgrade);
  EXPECT_EQ(l.ArrivalInterval, 21000);
}

// Vip is kept with exactly one final semicolon either way, and both forms give the same two types.
TEST_F(LevelLoaderTest, VipListWithOrWithoutTheFinalSemicolon) {
  for (const char* vip : {"Girl1;Men1", "Girl1;Men1;"}) {
    ASSERT_TRUE(Load(Replaced(kScene, R"(Vip="Girl1;Men1")", std::string("Vip=\"") + vip + "\"")));
    ASSERT_TRUE(game_.LoadLevel(1));
    EXPECT_EQ(game_.Level.Vip, "Girl1;Men1;") << vip;
    EXPECT_EQ(game_.Level.VipTypes,
              (std::vector<std::int32_t>{game_.FindPersTypeByName("Girl1"), game_.FindPersTypeByName("Men1")}))
        << vip;
  }
}

// The interval is base × PersDelay, rounded half to even: 5 × 0.5 = 2.5 and 3 × 0.5 = 1.5 both
// give 2. A base of 0 silently takes 7000, and a negative base takes it with a warning. A factor
// of 0 gives 0, while a negative or huge factor gives 21000 with one warning.
TEST_F(LevelLoaderTest, ArrivalInterval) {
  struct Case {
    std::int32_t base;  // PersDelay of the game parameters
    const char* persDelay;
    std::int32_t interval;
    bool warned;
  } cases[] = {
      {7000, "1.5", 10500, false}, {0, "1.5", 10500, false},  {-5, "1.5", 10500, true},
      {7000, "3.0", 21000, false}, {5, "0.5", 2, false},       {3, "0.5", 2, false},  // halves to even
      {7000, "0", 0, false},       {7000, "-1", 21000, true},  {7000, "1e9", 21000, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Replaced(kScene, R"(PersDelay="3.0")", std::string("PersDelay=\"") + c.persDelay + "\"")));
    // The log is cleared after Load, so only warnings from SetPersDelayBase and LoadLevel are
    // counted.
    ForgetLog();
    game_.SetPersDelayBase(c.base);
    ASSERT_TRUE(game_.LoadLevel(0));
    EXPECT_EQ(game_.Level.ArrivalInterval, c.interval) << c.base << " × " << c.persDelay;
    EXPECT_EQ(Lines('W').size(), c.warned ? 1u : 0u) << c.base << " × " << c.persDelay;
  }
}

// Each refusal logs exactly one error and leaves LevelIndex at -1. The causes are a LevelTime or
// Goal not above 0, an ExGoal below Goal, no Params, no known customer type, a value that is not
// an integer, or an index outside the scene's levels 0 and 1.
TEST_F(LevelLoaderTest, RefusedLevels) {
  struct Case {
    int index;
    std::string params;  // replaces level 0's Params element
    const char* error;
  } cases[] = {
      {0, R"(<Params LevelTime="0" Goal="5" ExGoal="8" Persons="Men1"/>)", "TGame.LoadLevel (0) Incorrect Params"},
      {0, R"(<Params LevelTime="-3" Goal="5" ExGoal="8" Persons="Men1"/>)", "TGame.LoadLevel (0) Incorrect Params"},
      {0, R"(<Params LevelTime="240" Goal="0" ExGoal="8" Persons="Men1"/>)", "TGame.LoadLevel (0) Incorrect Params"},
      {0, R"(<Params LevelTime="240" Goal="5" ExGoal="4" Persons="Men1"/>)", "TGame.LoadLevel (0) Incorrect Params"},
      {0, R"(<Other/>)", "TGame.LoadLevel (0) Incorrect Params"},
      {0, R"(<Params LevelTime="240" Goal="5" ExGoal="8" Persons="Nobody;Ghost"/>)",
       "TGame.LoadLevel (0) no customer type"},
      {0, R"(<Params LevelTime="240" Goal="5" ExGoal="8"/>)", "TGame.LoadLevel (0) no customer type"},
      {0, R"(<Params LevelTime="4 min" Goal="5" ExGoal="8" Persons="Men1"/>)",
       "TGame.LoadLevel (0) '4 min' is not an integer"},
      {2, kLevel0Params, "TGame.LoadLevel (2) Incorrect index"},
      {-1, kLevel0Params, "TGame.LoadLevel (-1) Incorrect index"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Replaced(kScene, kLevel0Params, c.params)));
    ForgetLog();
    EXPECT_FALSE(game_.LoadLevel(c.index)) << c.params;
    EXPECT_EQ(Lines('E'), (std::vector<std::string>{c.error})) << c.params;
    EXPECT_EQ(game_.LevelIndex, -1);
  }
}

// A scene that lacks an essential zone still loads, but its level is refused with an error naming
// what is lacking. Dropping one OutSide zone reports both street ends, and a StartJenPos or
// CharLadyPos that names no zone reports its value, which is -1 when the attribute is gone.
TEST_F(LevelLoaderTest, AnAgencyWithoutItsEssentialsIsRefused) {
  struct Case {
    const char* from;
    const char* to;
    const char* missing;
  } cases[] = {
      {R"(<Zone ID="2" Type="OutSide" PosPers="1"/>)", "", "2 street ends (OutSide)"},
      {R"(Type="OutSideIn")", R"(Type="OutSide")", "an entrance (OutSideIn)"},
      {R"(Type="InSideOut")", R"(Type="NoPlase")", "an exit (InSideOut)"},
      {R"(ID="15" Type="Kassa")", R"(ID="15" Type="Begin")", "a cash-desk place (Kassa)"},
      {R"(StartJenPos="7")", R"(StartJenPos="70")", "the zone StartJenPos 70"},
      {R"(CharLadyPos="8")", "", "the zone CharLadyPos -1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Replaced(kScene, c.from, c.to))) << c.from;
    ForgetLog();
    EXPECT_FALSE(game_.LoadLevel(0)) << c.from;
    EXPECT_EQ(Lines('E'), (std::vector<std::string>{std::string("TGame.LoadLevel (0) Scene1.xml lacks ") + c.missing}));
  }
  // Both seats gone and a street end: every missing part in one line.
  std::string text = Replaced(kScene, R"(ID="101" Type="Begin")", R"(ID="101" Type="Role")");
  text = Replaced(text, R"(ID="102" Type="Begin")", R"(ID="102" Type="Role")");
  text = Replaced(text, R"(<Zone ID="1" Type="OutSide" PosPers="0"/>)", "");
  ASSERT_TRUE(Load(text));
  ForgetLog();
  EXPECT_FALSE(game_.LoadLevel(1));
  // The missing street end and the seat (both Begin zones turned to Role) are joined with commas
  // into a single error line.
  EXPECT_EQ(Lines('E'),
            (std::vector<std::string>{"TGame.LoadLevel (1) Scene1.xml lacks 2 street ends (OutSide), a seat (Begin)"}));
}

// Only types a level uses get default patience when they lack it. Girl1, sent only as a VIP
// because Persons no longer names it, gets 6 hearts and patience 100 with one warning. Girl2 is
// untouched, and Men1 keeps its own 5 and 80.
TEST_F(LevelLoaderTest, CustomerTypesWithoutPatienceGetTheDefaults) {
  ASSERT_TRUE(Load(Replaced(kScene, R"(Persons="Men1;Girl1;Nobody")", R"(Persons="Men1;Nobody")")));
  for (const char* id : {"Girl1", "Girl2"}) {
    TPersonType& t = game_.PersTypes[static_cast<std::size_t>(game_.FindPersTypeByName(id))];
    t.HasPatient = false;
    t.IconCount = t.MaxIconCount = t.PatientKoef = 0;
  }
  ForgetLog();
  // Girl1 is sent as a VIP of level 1; Girl2 is in no list of it.
  ASSERT_TRUE(game_.LoadLevel(1));
  const TPersonType& girl1 = game_.PersTypes[static_cast<std::size_t>(game_.FindPersTypeByName("Girl1"))];
  EXPECT_EQ(girl1.IconCount, 6);
  EXPECT_EQ(girl1.MaxIconCount, 6);
  EXPECT_EQ(girl1.PatientKoef, 100);
  EXPECT_EQ(game_.PersTypes[static_cast<std::size_t>(game_.FindPersTypeByName("Girl2"))].IconCount, 0);
  const TPersonType& men1 = game_.PersTypes[static_cast<std::size_t>(game_.FindPersTypeByName("Men1"))];
  EXPECT_EQ(men1.IconCount, 5);  // its own values stay
  EXPECT_EQ(men1.PatientKoef, 80);
  EXPECT_EQ(Lines('W'), (std::vector<std::string>{"TGame.LoadLevel (1) Girl1: no Patient, hearts 6, patience 100"}));
}

// Removing the first customer type leaves no Rador, and the level is refused with one error naming
// it.
TEST_F(LevelLoaderTest, NoHeroineNoLevel) {
  ASSERT_TRUE(Load(kScene));
  game_.PersTypes.erase(game_.PersTypes.begin());
  ForgetLog();
  EXPECT_FALSE(game_.LoadLevel(0));
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"TGame.LoadLevel (0) no heroine type Rador"}));
}

}  // namespace
}  // namespace episode_test
