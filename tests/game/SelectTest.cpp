// The choice windows over the running day: what each game draws (with the generator
// seeded), the hearts and the bill of a right or wrong choice, the photo drag, the snack
// bar's trays and delivery, the state Select that keeps the day going, and the content
// that leaves no right answer (the choice then counts as wrong at once, no window).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "tests/game/ServingFixture.h"

namespace {

using serve_test::kOwned;
using serve_test::ServingDay;
using serve_test::Tick;

// Turns numbers into text for the expected log lines.
std::string N(std::int64_t n) { return std::to_string(n); }
// Prints the wish's numeric value, the form the SelectResult lines use.
std::string T(tZoneTypes type) { return std::to_string(static_cast<int>(type)); }

class SelectDay : public ServingDay {
 protected:
  SelectDay() {
    // Every draw of the game goes through the seeded generator random_ and is counted in draws_,
    // so tests can fix a seed and put a bound on the number of draws a filler makes.
    services_.Random = [this](int n) {
      ++draws_;
      return random_.Random(n);
    };
    // The agency drawn for the camera's snapshot and the Select frame.
    EXPECT_TRUE(surfaces_.CreateSurface("MemorySurface", 800, 600, "", false, 0));
  }

  // The agency opened (owning `owned`) with the choice games' catalogue.
  bool OpenWithChoices(const std::vector<std::int32_t>& owned = kOwned) {
    // Adds the choice catalogue only after the open, so a failed open returns false before any
    // catalogue is added.
    if (!Open(owned)) return false;
    AddChoiceCatalogue();
    return true;
  }
  // A customer of `type` seated with `hearts`, put down on the station `zone` and the
  // heroine sent there.
  std::int32_t SendTo(std::int32_t zone, tZoneTypes wish, std::int32_t hearts = 5, const char* type = "Men1") {
    // Always seats on 101; the customer must end up on the station before ClickZone sends the
    // heroine to it, otherwise the check fails at the caller's line.
    const std::int32_t i = Seat(type, 101, wish, hearts);
    Take(i);
    DropOn(zone);
    EXPECT_EQ(P(i).ZoneID, zone) << "put down on " << zone;
    ClickZone(zone);
    return i;
  }
  // A customer standing served in front of the fitting, who wants a burger now.
  std::int32_t BurgerCustomer(std::int32_t hearts = 5) {
    // WishBeforeBurger set to none leaves nothing to return to after the burger, so a right or
    // wrong delivery sends the customer off to pay.
    const std::int32_t i = Seat("Men1", 40, ztBurger, hearts);
    P(i).WishBeforeBurger = ztNone;
    P(i).WantsBurger = true;
    P(i).WaitsForHeroine = true;
    // Draws the order now, so BurgerOrder is filled before the snack-bar window opens.
    game_.GeneratePersBurger(P(i));
    return i;
  }
  // Keeps the lines of one kind that start with prefix, after removing one leading space; rfind at
  // 0 tests the start, and an empty prefix keeps every line.
  std::vector<std::string> Logged(char kind, const std::string& prefix) {
    std::vector<std::string> out;
    for (std::string l : Lines(kind)) {
      if (!l.empty() && l.front() == ' ') l.erase(0, 1);
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }
  std::string Prop(const std::string& widget, const std::string& property) {
    return windows_.GetProperty(widget, property);
  }
  std::int32_t Icon(std::size_t slot) const { return game_.SelectIcons[slot]; }
  // Follows the icon to its RoleIndex and then to the role; at() throws on a bad index instead of
  // reading past either list.
  const TRole& RoleOf(std::int32_t icon) const {
    return game_.Roles.at(static_cast<std::size_t>(game_.Icons.at(static_cast<std::size_t>(icon)).RoleIndex));
  }
  // A customer record the fillers can be called with directly.
  tPerson Customer(const char* type) {
    // Only the type is set, which is all the fillers are called with here; the customer is never
    // seated.
    tPerson p;
    p.TypeIndex = Type(type);
    return p;
  }

  // Reset to zero by each test before the filler call it measures.
  long draws_ = 0;
};

// ---- Hearts after a right choice ------------------------------------------------------------

TEST(HeartsAfterRight, EveryRowOfTheOutcome) {
  struct Case {
    tZoneTypes type;
    std::int32_t hearts, iconCount, maxIconCount, after;
  };
  // For camera, sound and photo the result follows iconCount, not hearts: 3 gives 4 whatever the
  // hearts, 6 of 6 stays 6, and 5 of a most of 5 stays 5.
  const Case cases[] = {
      // The role: one heart, never above the most a customer can hold.
      {ztKabinka, 3, 5, 6, 4},
      {ztKabinka, 5, 5, 6, 6},
      {ztKabinka, 6, 5, 6, 6},
      // The small role: two hearts, capped (5 of 6 ends at 6, not 7).
      {ztFootWears, 3, 5, 6, 5},
      {ztFootWears, 4, 5, 6, 6},
      {ztFootWears, 5, 5, 6, 6},
      {ztFootWears, 6, 5, 6, 6},
      // Camera, sound and photo: one above the hearts at arrival, whatever the hearts are.
      {ztKamera, 1, 3, 6, 4},
      {ztKamera, 5, 3, 6, 4},
      {ztKamera, 6, 3, 6, 4},
      {ztPreview, 2, 3, 6, 4},
      {ztPreview, 6, 6, 6, 6},
      {ztFoto, 6, 3, 6, 4},
      {ztFoto, 1, 5, 5, 5},
  };
  for (const Case& c : cases) {
    // The trace names each row by its inputs, so a failing row can be found among the fourteen.
    SCOPED_TRACE("type " + T(c.type) + " hearts " + N(c.hearts) + " icons " + N(c.iconCount) + "/" + N(c.maxIconCount));
    EXPECT_EQ(TGame::HeartsAfterRight(c.type, c.hearts, c.iconCount, c.maxIconCount), c.after);
  }
}

// ---- Opening and the outcome through the real service ---------------------------------------

TEST_F(SelectDay, TheRoleWindowGrowsOutOfItsBoothAndTheDayGoesOnUnderIt) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(20, ztKabinka);
  ASSERT_TRUE(RunUntilChoice());
  EXPECT_EQ(windows_.TopWindow(), "WSelectRole");
  EXPECT_EQ(windows_.TimesShown("WSelectRole"), 1);
  EXPECT_EQ(game_.State, TGameState::Select);
  EXPECT_EQ(game_.PrevState, TGameState::GamePlay);
  EXPECT_EQ(game_.SelectionCustomer, i);
  EXPECT_EQ(Count("TGame.ShowSelect (2, 20, Men1) - Done"), 1);
  // The booth's 60 x 60 picture at (380,180): its centre lies (10,-90) from the window's.
  ASSERT_EQ(Z(20).PictureWidth, 60);
  ASSERT_EQ(windows_.EffectPaths.size(), 1u);
  EXPECT_EQ(windows_.EffectPaths[0].Window, "WSelectRole");
  // The window opens from the booth's offset to its own place in 0.3 and closes along the reverse
  // path.
  EXPECT_EQ(windows_.EffectPaths[0].Opening, " Path  (10,-90) -- \"0.3\" (0,0); Ending Stop (0,0);");
  EXPECT_EQ(windows_.EffectPaths[0].Closing, " Path  (0,0) -- \"0.3\" (10,-90); Ending Stop (10,-90);");
  // One synthetic move at the mouse, so the hover pictures follow at once.
  ASSERT_EQ(windows_.MouseMoves.size(), 1u);
  // The single move is at the current pointer, so hover pictures are placed before the player
  // moves at all.
  EXPECT_EQ(windows_.MouseMoves[0], std::make_pair(game_.MouseX, game_.MouseY));
  // The wanted role's card, and a face on every button.
  EXPECT_EQ(Prop("WSelectRole_LRole", "Picture"), game_.Roles.at(static_cast<std::size_t>(P(i).WantedRole)).Picture);
  for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(Prop("WSelectRole_BSelect" + N(n), "Visible"), "True") << n;
}

TEST_F(SelectDay, EveryOutcomeRowThroughItsWindow) {
  struct Case {
    const char* name;
    std::int32_t zone;
    tZoneTypes wish;
    std::int32_t iconCount, hearts;
    bool right;
    std::int32_t after;
  };
  // A right choice follows HeartsAfterRight; a wrong one costs a heart, except the camera, where 5
  // hearts end at 4 both ways.
  const Case cases[] = {
      {"role right", 20, ztKabinka, 5, 3, true, 4},
      {"role right at the most", 20, ztKabinka, 5, 6, true, 6},
      {"role wrong", 20, ztKabinka, 5, 3, false, 2},
      {"small role right", 30, ztFootWears, 5, 3, true, 5},
      {"small role right one below the most", 30, ztFootWears, 5, 5, true, 6},
      {"small role wrong", 30, ztFootWears, 5, 4, false, 3},
      {"camera right below arrival", 70, ztKamera, 3, 1, true, 4},
      {"camera right above arrival", 70, ztKamera, 3, 5, true, 4},
      {"camera wrong", 70, ztKamera, 3, 5, false, 4},
      {"sound right", 60, ztPreview, 3, 6, true, 4},
      {"sound wrong", 60, ztPreview, 3, 2, false, 1},
      {"photo right", 50, ztFoto, 3, 2, true, 4},
      {"photo wrong", 50, ztFoto, 3, 3, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenWithChoices());
    // Sets the type's IconCount, the value the camera, sound and photo rows score from.
    game_.PersTypes.at(static_cast<std::size_t>(Type("Men1"))).IconCount = c.iconCount;
    // Counts are taken before the case, since the sound log accumulates across the reopened days.
    const long luck = sound_.Count("Luck"), bad = sound_.Count("Pers_Bad");
    const std::int32_t i = SendTo(c.zone, c.wish, c.hearts);
    ASSERT_TRUE(RunUntilChoice());
    EXPECT_EQ(game_.SelectWindow, TGame::SelectWindowFor(c.wish));
    // The bill is read before the answer; afterwards it must have grown by the station's Money,
    // right or wrong.
    const std::int32_t bill = P(i).Bill;
    Answer(c.right);
    EXPECT_EQ(Hints("TGame.SelectResult").back(),
              "TGame.SelectResult (" + T(c.wish) + ", " + (c.right ? "right" : "wrong") + ", " + N(c.hearts) + " -> " +
                  N(c.after) + ")");
    EXPECT_EQ(P(i).Hearts, c.after);
    EXPECT_EQ(sound_.Count("Luck"), luck + (c.right ? 1 : 0));
    EXPECT_EQ(sound_.Count("Pers_Bad"), bad + (c.right ? 0 : 1));
    EXPECT_EQ(P(i).Bill, bill + Z(c.zone).Money);
    EXPECT_EQ(P(i).Visited.size(), 1u);
    // A finished choice records one visited station and resets the customer's patience to 10
    // steps.
    EXPECT_EQ(P(i).PatienceSteps, 10);
    EXPECT_NE(windows_.TopWindow(), TGame::SelectWindowFor(c.wish));
    EXPECT_TRUE(game_.SelectWindow.empty());
    EXPECT_EQ(game_.State, TGameState::GamePlay);
    EXPECT_EQ(game_.HeroineCustomer, -1);
    EXPECT_FALSE(P(i).Leaving);
  }
}

TEST_F(SelectDay, TheRoleChoiceScoresAndTheCustomerWalksIntoTheBooth) {
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    ASSERT_TRUE(OpenWithChoices());
    const std::int32_t i = SendTo(20, ztKabinka, 4);
    ASSERT_TRUE(RunUntilChoice());
    Answer(right);
    // A right choice scores 100 and a wrong one 50; the chosen role equals the wanted one only
    // when right.
    EXPECT_EQ(P(i).SelectionScore, right ? 100 : 50);
    EXPECT_EQ(P(i).ChosenRole == P(i).WantedRole, right);
    // Within three seconds the customer walks into booth 20 either way.
    Run(3000);
    EXPECT_EQ(Count("TGame.SetPersPos inside Men1#1 zone 20"), 1);
  }
}

TEST_F(SelectDay, AWrongChoiceAtTheLastHeartLosesTheCustomer) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(20, ztKabinka, 1);
  ASSERT_TRUE(RunUntilChoice());
  Answer(false);
  // With one heart a wrong choice ends at 0, the customer is lost and leaves, counts as gone and
  // pays nothing.
  EXPECT_EQ(Hints("TGame.SelectResult").back(), "TGame.SelectResult (2, wrong, 1 -> 0)");
  EXPECT_EQ(Count("TGame.TickPers lost Men1#1"), 1);
  EXPECT_TRUE(P(i).Leaving);
  EXPECT_EQ(game_.GoneCount, 1);
  EXPECT_EQ(P(i).Bill, 0) << "a lost customer pays nothing";
  EXPECT_EQ(game_.State, TGameState::GamePlay);
}

// ---- The role game -----------------------------------------------------------------------------

// The filler with the wanted role (sheriff, film 1, a man) fixed and candidate lists of
// every length, over many seeds: exactly one right icon, in the first empty slot, the
// distractors distinct, of the wanted gender, at most three of another group and one of
// the same; a bounded number of draws; one warning when short.
TEST_F(SelectDay, TheRoleFillerWithAmpleShortAndEmptyCandidateLists) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> otherRoles;  // besides the wanted role 11
    std::int32_t otherGroup, sameGroup;    // distractors expected
  };
  const Case cases[] = {
      {"ample", {12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26}, 3, 1},
      {"more than enough of another group", {12, 21, 22, 23, 27, 28}, 3, 1},
      {"short of another group", {12, 13, 21}, 1, 1},
      {"none of another group", {12, 13, 14, 24}, 0, 1},
      {"none of the same group", {21, 22, 14}, 2, 0},
      {"empty", {14, 15, 24}, 0, 0},
  };
  // Every candidate list is tried twice, once with the rule that puts the right icon on button 3.
  for (const bool onButton3 : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (onButton3 ? ", right icon on button 3" : ""));
      AddChoiceCatalogue();
      game_.Roles.clear();
      game_.Icons.clear();
      AddRole(11, 1, true);
      // IDs in the twenties get 2 as the second argument and the rest 1, which the loop below
      // reads back through Group; last digits 4 to 6 give false, and any such role turning up
      // fails the Male check.
      for (std::int32_t id : c.otherRoles) AddRole(id, id / 10 == 2 ? 2 : 1, id % 10 <= 3 || id % 10 >= 7);
      game_.RightIconOnButton3 = onButton3;
      // Short means fewer than three distractors of another group or none of the same. For example
      // "short of another group" fills 1 + 1 + 1 = 3 buttons, and the warning reads 2 of 4.
      const bool short_ = c.otherGroup < 3 || c.sameGroup < 1;
      const std::int32_t filled = 1 + c.otherGroup + c.sameGroup;
      for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + N(seed));
        random_.Seed(seed);
        draws_ = 0;
        ForgetLog();
        tPerson p = Customer("Men1");
        p.WantedRole = 0;
        ASSERT_TRUE(game_.FillIconForRole(p));
        // Each fill may draw at most nine times, whatever the seed.
        EXPECT_LE(draws_, 9);
        std::int32_t right = 0, icons = 0, other = 0, same = 0;
        std::set<std::int32_t> seen;
        for (std::size_t s = 0; s < 5; ++s) {
          const std::string button = "WSelectRole_BSelect" + N(static_cast<std::int64_t>(s + 1));
          // Empty slots (negative) hide their button; filled ones must show the icon's picture.
          EXPECT_EQ(Prop(button, "Visible"), Icon(s) >= 0 ? "True" : "False") << button;
          if (Icon(s) < 0) continue;
          ++icons;
          EXPECT_TRUE(seen.insert(Icon(s)).second) << "an icon twice";
          EXPECT_EQ(Prop(button, "Picture"), game_.Icons[static_cast<std::size_t>(Icon(s))].Picture);
          const TRole& r = RoleOf(Icon(s));
          EXPECT_TRUE(r.Male);
          if (r.ID == 11) {
            ++right;
            // CorrectSlot is one-based: the icon in slot index s is right on button s + 1.
            EXPECT_EQ(p.CorrectSlot, static_cast<std::int32_t>(s) + 1);
          } else {
            (r.Group == 1 ? same : other) += 1;
          }
        }
        EXPECT_EQ(right, 1);
        EXPECT_EQ(icons, filled);
        EXPECT_EQ(other, c.otherGroup);
        EXPECT_EQ(same, c.sameGroup);
        if (onButton3) {
          EXPECT_EQ(p.CorrectSlot, 3);
        } else {
          // Without the button 3 rule, every slot before the right icon is filled, so the right
          // icon takes the first empty slot.
          for (std::int32_t s = 0; s + 1 < p.CorrectSlot; ++s)
            EXPECT_GE(Icon(static_cast<std::size_t>(s)), 0) << "slot " << s;
        }
        EXPECT_EQ(Prop("WSelectRole_LRole", "Picture"), "Role11.png");
        EXPECT_EQ(Hints("TGame.FillIconForRole wanted"),
                  std::vector<std::string>{"TGame.FillIconForRole wanted 11 right slot = " + N(p.CorrectSlot)});
        // The full SelectIcons list is logged only when fewer than five icons were placed.
        EXPECT_EQ(Count("TGame.FillIconForRole SelectIcons=["), icons < 5 ? 1 : 0);
        const std::vector<std::string> warned = Logged('W', "TGame.FillIconForRole");
        if (short_) {
          EXPECT_EQ(warned, std::vector<std::string>{"TGame.FillIconForRole - too few roles besides the wanted one for "
                                                     "film Dust and Glory (m): " +
                                                     N(filled - 1) + " of 4 buttons filled"});
        } else {
          EXPECT_TRUE(warned.empty());
        }
      }
    }
}

// A role ID given twice in the catalogue (the second time for the current film): its icon
// is found through the first, yet it is the wanted role's icon and counts right.
TEST_F(SelectDay, ARoleIdGivenTwiceStillLeavesOneRightIcon) {
  ASSERT_TRUE(OpenWithChoices());
  game_.Roles.clear();
  game_.Icons.clear();
  AddRole(11, 2, true);  // the same ID in the other film first
  // Clearing the icons again drops the icon of the first role, so only one icon for ID 11 exists.
  game_.Icons.clear();
  AddRole(11, 1, true);
  game_.Icons.back().RoleIndex = 0;  // as the loader finds it: the first role of the ID
  for (std::int32_t id : {21, 22, 23}) AddRole(id, 2, true);
  AddRole(14, 1, false);
  const std::int32_t i = SendTo(20, ztKabinka, 3);
  ASSERT_TRUE(RunUntilChoice());
  // WantedRole is the index in the role list, 1 being the second entry with ID 11, the current
  // film's.
  EXPECT_EQ(P(i).WantedRole, 1);
  // Hovering the right button must show the good mark even though the icon leads to role index 0.
  const TGamePoint c = Centre(windows_.Rects.at("WSelectRole_BSelect" + N(P(i).CorrectSlot)));
  MoveMouse(c.X, c.Y);
  game_.CheckSelectIcon();
  EXPECT_EQ(Prop("WSelectRole_LIndicator", "Picture"), "GoodChoice.png");
  Answer(true);
  EXPECT_EQ(Hints("TGame.SelectResult").back(), "TGame.SelectResult (2, right, 3 -> 4)");
  EXPECT_EQ(P(i).SelectionScore, 100);
}

// Roles given twice among the distractors show their face once.
TEST_F(SelectDay, ADistractorRoleGivenTwiceShowsItsFaceOnce) {
  AddChoiceCatalogue();
  game_.Roles.clear();
  game_.Icons.clear();
  AddRole(11, 1, true);
  AddRole(21, 2, true);
  AddRole(21, 2, true);
  AddRole(12, 1, true);
  AddRole(12, 2, true);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + N(seed));
    random_.Seed(seed);
    tPerson p = Customer("Men1");
    p.WantedRole = 0;
    ASSERT_TRUE(game_.FillIconForRole(p));
    std::multiset<std::int32_t> ids;
    for (std::size_t s = 0; s < 5; ++s)
      if (Icon(s) >= 0) ids.insert(game_.Icons[static_cast<std::size_t>(Icon(s))].RoleID);
    // Each role ID appears once among the icons, however many catalogue entries share it.
    EXPECT_EQ(ids, (std::multiset<std::int32_t>{11, 12, 21}));
  }
}

TEST_F(SelectDay, TheWantedRoleIsARoleOfTheCurrentFilmAndTheCustomersGender) {
  AddChoiceCatalogue();
  struct Case {
    const char* type;
    std::int32_t level;
    std::set<std::int32_t> roles;
  };
  // Levels 0 and 1 draw from the roles in the tens, 2 and 3 from those in the twenties; men get
  // the first three roles of the film, women the next three.
  const Case cases[] = {
      {"Men1", 0, {11, 12, 13}}, {"Men1", 1, {11, 12, 13}}, {"Girl1", 1, {14, 15, 16}},
      {"Men1", 2, {21, 22, 23}}, {"Girl2", 3, {24, 25, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " level " + N(c.level));
    game_.LevelIndex = c.level;
    std::set<std::int32_t> drawn;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
      random_.Seed(seed);
      tPerson p = Customer(c.type);
      ASSERT_TRUE(game_.PickWantedRole(p));
      drawn.insert(game_.Roles.at(static_cast<std::size_t>(p.WantedRole)).ID);
    }
    EXPECT_EQ(drawn, c.roles);
  }
}

TEST_F(SelectDay, TheCurrentFilmByLevelAndOneWarningWithoutASecondFilm) {
  AddChoiceCatalogue();
  for (std::int32_t level = 0; level < 4; ++level) {
    game_.LevelIndex = level;
    // Level indexes 0 and 1 play film 0, 2 and 3 film 1.
    EXPECT_EQ(game_.CurrentFilm(), level < 2 ? 0 : 1) << "level " << level;
  }
  EXPECT_TRUE(Logged('W', "TGame.ShowSelect").empty());
  // Slot 1 empty, then missing: slot 0 plays all day, said once a level.
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "slot 1 missing" : "slot 1 without a film");
    ForgetLog();
    AddChoiceCatalogue();
    game_.ResetSelection();  // a new level
    if (missing)
      game_.Episod.Films.resize(1);
    else
      game_.Episod.Films[1].FilmIndex = -1;
    // Each level falls back to film 0; the revisits of levels 2 and 0 must not repeat the warning.
    for (std::int32_t level : {2, 3, 2, 0}) {
      game_.LevelIndex = level;
      EXPECT_EQ(game_.CurrentFilm(), 0) << "level " << level;
    }
    // Four calls over the level, one warning.
    EXPECT_EQ(Logged('W', "TGame.ShowSelect").size(), 1u);
  }
}

TEST_F(SelectDay, NoRightAnswerMeansNoWindowAndAWrongChoiceAtOnce) {
  struct Case {
    const char* name;
    std::int32_t zone;
    tZoneTypes wish;
    const char* error;  // the start of the error line
  };
  const Case cases[] = {
      {"no role of the film for the gender", 20, ztKabinka, "ShowSelect not found role for Men1.png"},
      {"no icon for the wanted role", 20, ztKabinka, "TGame.FillIconForRole not found IconByRoleId(1"},
      {"a type without actions", 30, ztFootWears, "TGame.FillIconForRoleSmall (Men1) no action"},
      {"a pictogram below 1", 30, ztFootWears, "TGame.FillIconForRoleSmall (Men1) TypeInky 0 out of 1..18"},
      {"a pictogram above 18", 30, ztFootWears, "TGame.FillIconForRoleSmall (Men1) TypeInky 19 out of 1..18"},
      {"two frames", 50, ztFoto, "Frames.xml has 2 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenWithChoices());
    TPersonType& men = game_.PersTypes.at(static_cast<std::size_t>(Type("Men1")));
    const std::string name = c.name;
    // Removes the first three roles, which the case name says leaves the film no role for the man.
    if (name == "no role of the film for the gender")
      game_.Roles.erase(game_.Roles.begin(), game_.Roles.begin() + 3);
    if (name == "no icon for the wanted role") game_.Icons.erase(game_.Icons.begin(), game_.Icons.begin() + 3);
    if (name == "a type without actions") men.Actions.clear();
    if (name == "a pictogram below 1") men.Actions = {{"Action_Men1_1.png", 0}};
    if (name == "a pictogram above 18") men.Actions = {{"Action_Men1_1.png", 19}};
    if (name == "two frames") game_.PhotoFrames.resize(2);
    const long bad = sound_.Count("Pers_Bad");
    const std::int32_t i = SendTo(c.zone, c.wish);
    // A positive result means the result line appeared within 20 s of play.
    ASSERT_GT(RunUntil("TGame.SelectResult", 20000), 0);
    // No window: the choice counts as wrong at once, 5 hearts to 4, once only.
    EXPECT_EQ(Hints("TGame.SelectResult"),
              std::vector<std::string>{"TGame.SelectResult (" + T(c.wish) + ", wrong, 5 -> 4)"});
    const std::vector<std::string> errors = Logged('E', "");
    // Exactly one error line, starting with the case's text.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    EXPECT_EQ(windows_.TimesShown(TGame::SelectWindowFor(c.wish)), 0);
    EXPECT_EQ(windows_.TopWindow(), "WGame");
    EXPECT_EQ(game_.State, TGameState::GamePlay);
    EXPECT_EQ(sound_.Count("Pers_Bad"), bad + 1);
    // The station's money is still billed, as for a choice made in the window.
    EXPECT_EQ(P(i).Bill, Z(c.zone).Money);
    EXPECT_EQ(game_.HeroineCustomer, -1);
  }
}

TEST_F(SelectDay, TheHoverFrameAndIndicatorFollowTheMouseOverTheRoleButtons) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(20, ztKabinka);
  ASSERT_TRUE(RunUntilChoice());
  for (std::int32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE("button " + N(n));
    const TGamePoint c = Centre(windows_.Rects.at("WSelectRole_BSelect" + N(n)));
    MoveMouse(c.X, c.Y);
    game_.CheckSelectIcon();
    EXPECT_EQ(Prop("WSelectRole_LFrame", "Visible"), "True");
    // Buttons lie 75 px apart: button 3's frame sits at 45 + 150 - 3 = 192 and its indicator at 60
    // + 150 = 210; the frame's Top stays 241.
    EXPECT_EQ(Prop("WSelectRole_LFrame", "Left"), N(45 + 75 * (n - 1) - 3));
    EXPECT_EQ(Prop("WSelectRole_LFrame", "Top"), "241");
    EXPECT_EQ(Prop("WSelectRole_LIndicator", "Visible"), "True");
    EXPECT_EQ(Prop("WSelectRole_LIndicator", "Left"), N(60 + 75 * (n - 1)));
    EXPECT_EQ(Prop("WSelectRole_LIndicator", "Picture"), n == P(i).CorrectSlot ? "GoodChoice.png" : "BadChoice.png");
  }
  // Away from every button both hover pictures hide.
  MoveMouse(10, 10);
  game_.CheckSelectIcon();
  EXPECT_EQ(Prop("WSelectRole_LFrame", "Visible"), "False");
  EXPECT_EQ(Prop("WSelectRole_LIndicator", "Visible"), "False");
}

// ---- The small role ----------------------------------------------------------------------------

TEST_F(SelectDay, TheSmallRoleShowsFiveDistinctPictogramsWithTheRightOneOnTheFirstThree) {
  AddChoiceCatalogue();
  std::set<std::int32_t> rightButtons, pictograms;
  // Over 300 seeds the right pictogram must reach each of the first three buttons and every one of
  // the 18 pictograms must appear somewhere.
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + N(seed));
    random_.Seed(seed);
    draws_ = 0;
    ForgetLog();
    tPerson p = Customer("Girl1");
    ASSERT_TRUE(game_.FillIconForRoleSmall(p));
    // At most seven draws per fill.
    EXPECT_LE(draws_, 7);
    const TPersonType& t = game_.PersTypes.at(static_cast<std::size_t>(Type("Girl1")));
    ASSERT_GE(p.ChosenAction, 0);
    const TPersAction& action = t.Actions.at(static_cast<std::size_t>(p.ChosenAction));
    // RightInky is the chosen action's pictogram, and the role card shows that action's picture.
    EXPECT_EQ(game_.RightInky, action.TypeInky);
    EXPECT_EQ(Prop("WSelectRoleSmall_LRole", "Picture"), action.FileName);
    ASSERT_GE(game_.SelectInkyIcon, 1);
    ASSERT_LE(game_.SelectInkyIcon, 3);
    EXPECT_EQ(p.CorrectSlot, game_.SelectInkyIcon);
    rightButtons.insert(game_.SelectInkyIcon);
    std::set<std::int32_t> distinct;
    for (std::int32_t n = 1; n <= 5; ++n) {
      const std::int32_t k = game_.InkyOnButton[static_cast<std::size_t>(n - 1)];
      EXPECT_GE(k, 1);
      EXPECT_LE(k, 18);
      // The right pictogram shows on SelectInkyIcon's button and on no other.
      EXPECT_EQ(k == game_.RightInky, n == game_.SelectInkyIcon) << "button " << n;
      EXPECT_EQ(Prop("WSelectRoleSmall_BSelect" + N(n), "Picture"), "Inky_" + N(k) + ".png");
      EXPECT_EQ(Prop("WSelectRoleSmall_BSelect" + N(n), "Visible"), "True");
      distinct.insert(k);
      pictograms.insert(k);
    }
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(Hints("TGame.FillIconForRoleSmall"),
              std::vector<std::string>{"TGame.FillIconForRoleSmall SelectInkyIcon = " + N(game_.SelectInkyIcon)});
  }
  EXPECT_EQ(rightButtons, (std::set<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(pictograms.size(), 18u) << "every pictogram turns up";
}

TEST_F(SelectDay, TheSmallRoleIsRightOnlyOnTheButtonWithTheRightPictogram) {
  // The agency is reopened for each button so every press meets a fresh window.
  for (std::int32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE("button " + N(n));
    ASSERT_TRUE(OpenWithChoices());
    const std::int32_t i = SendTo(30, ztFootWears, 3);
    ASSERT_TRUE(RunUntilChoice());
    ASSERT_EQ(game_.SelectWindow, "WSelectRoleSmall");
    const bool right = n == game_.SelectInkyIcon;
    game_.RoleSmallButton(n);
    EXPECT_EQ(Hints("TGame.SelectResult").back(),
              std::string("TGame.SelectResult (3, ") + (right ? "right, 3 -> 5)" : "wrong, 3 -> 2)"));
    // From 3 hearts: right gains two, 5, and wrong loses one, 2.
    EXPECT_EQ(P(i).Hearts, right ? 5 : 2);
  }
}

// ---- The camera --------------------------------------------------------------------------------

TEST_F(SelectDay, TheCameraOrderIsAPermutationThatNeverStartsAtTheRightTake) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(70, ztKamera);
  ASSERT_TRUE(RunUntilChoice());
  ASSERT_EQ(game_.SelectWindow, "WSelectKamera");
  std::set<std::int32_t> firsts;
  // Refills for each seed against the already open window.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + N(seed));
    random_.Seed(seed);
    draws_ = 0;
    ForgetLog();
    ASSERT_TRUE(game_.FillIconForKamera(Pos(70), P(i)));
    // At most four draws.
    EXPECT_LE(draws_, 4);
    std::array<std::int32_t, 4> sorted = game_.KameraOrder;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    // Take 0 never comes first, so the first shown take is always wrong.
    EXPECT_NE(game_.KameraOrder[0], 0);
    EXPECT_EQ(game_.KameraShown, 0);
    firsts.insert(game_.KameraOrder[0]);
    const std::array<std::int32_t, 4>& o = game_.KameraOrder;
    const std::string order = N(o[0]) + " " + N(o[1]) + " " + N(o[2]) + " " + N(o[3]);
    EXPECT_EQ(Hints("TGame.FillIconForKamera"), std::vector<std::string>{"TGame.FillIconForKamera order = " + order});
  }
  // Over 200 seeds each of the takes 1 to 3 turns up first.
  EXPECT_EQ(firsts, (std::set<std::int32_t>{1, 2, 3}));
  for (int v = 0; v < 4; ++v) {
    // Each take is a 200 x 150 surface named by its take number.
    const kav::TKavSurface* take = surfaces_.GetSurface("KameraVariant" + N(v));
    ASSERT_NE(take, nullptr) << v;
    EXPECT_EQ(take->Width, 200);
    EXPECT_EQ(take->Height, 150);
  }
}

TEST_F(SelectDay, TheCameraIndicatorsFollowTheShownTakeAndOkIsRightOnlyOnTakeZero) {
  // Colour and sharpness marks of each take: 0 as is, 1 blurred, 2 grey, 3 both.
  const std::array<std::pair<const char*, const char*>, 4> marks = {{{"GoodChoice.png", "GoodChoice.png"},
                                                                     {"GoodChoice.png", "BadChoice.png"},
                                                                     {"BadChoice.png", "GoodChoice.png"},
                                                                     {"BadChoice.png", "BadChoice.png"}}};
  for (std::int32_t steps = 0; steps < 4; ++steps) {
    SCOPED_TRACE("steps " + N(steps));
    ASSERT_TRUE(OpenWithChoices());
    SendTo(70, ztKamera);
    ASSERT_TRUE(RunUntilChoice());
    ASSERT_EQ(game_.SelectWindow, "WSelectKamera");
    EXPECT_EQ(Prop("WSelectKamera_BOK", "Visible"), "False") << "hidden until an arrow";
    for (std::int32_t k = 0; k <= steps; ++k) {
      // One step to the right before each later look.
      if (k > 0) game_.KameraStep(1);
      const std::int32_t v = game_.KameraOrder[static_cast<std::size_t>(game_.KameraShown)];
      EXPECT_EQ(game_.KameraShown, k);
      EXPECT_EQ(Prop("WSelectKamera_LKamera", "Picture"), "KameraVariant" + N(v));
      EXPECT_EQ(Prop("WSelectKamera_LChromaInd", "Picture"), marks[static_cast<std::size_t>(v)].first) << "take " << v;
      EXPECT_EQ(Prop("WSelectKamera_LSharpInd", "Picture"), marks[static_cast<std::size_t>(v)].second) << "take " << v;
      // OK shows only once an arrow has been used.
      EXPECT_EQ(Prop("WSelectKamera_BOK", "Visible"), k > 0 ? "True" : "False");
    }
    // The choice is right only when the take shown after steps is take 0; with steps 0 it is
    // always wrong, since the order never starts at 0.
    const bool right = game_.KameraOrder[static_cast<std::size_t>(steps)] == 0;
    game_.KameraOk();
    EXPECT_EQ(Count(std::string("TGame.SelectResult (19, ") + (right ? "right" : "wrong")), 1);
    // Closing the window deletes all four take surfaces.
    for (int v = 0; v < 4; ++v) EXPECT_LT(surfaces_.GetSurfaceIndex("KameraVariant" + N(v)), 0) << "deleted on close";
  }
}

TEST_F(SelectDay, TheCameraArrowsGoRoundBothWays) {
  ASSERT_TRUE(OpenWithChoices());
  SendTo(70, ztKamera);
  ASSERT_TRUE(RunUntilChoice());
  // Stepping left from take 0 wraps to 3 and shows OK.
  game_.KameraStep(-1);
  EXPECT_EQ(game_.KameraShown, 3);
  EXPECT_EQ(Prop("WSelectKamera_BOK", "Visible"), "True");
  // Right twice from 3 wraps through 0 to 1.
  game_.KameraStep(1);
  game_.KameraStep(1);
  EXPECT_EQ(game_.KameraShown, 1);
}

// ---- The sound ---------------------------------------------------------------------------------

TEST(SoundTable, AllSixteenPairs) {
  // L ends smooth (1, 3) or spiky (2, 4); R begins smooth (1, 2) or spiky (3, 4).
  const std::int32_t right[4][4] = {{1, 1, 2, 2}, {3, 3, 4, 4}, {1, 1, 2, 2}, {3, 3, 4, 4}};
  // Right candidate: from row l, column r; for example L 2 and R 3 give 3, and L 4 and R 2 give 4.
  for (std::int32_t l = 1; l <= 4; ++l)
    for (std::int32_t r = 1; r <= 4; ++r)
      EXPECT_EQ(TGame::RightSoundCandidate(l, r), right[l - 1][r - 1]) << "L = " << l << " R = " << r;
  // The table's row 3, column 4, checked again on its own.
  EXPECT_EQ(TGame::RightSoundCandidate(3, 4), 2);
}

TEST_F(SelectDay, TheSoundWindowWaitsForACandidateAndLandsItInTheMiddle) {
  ASSERT_TRUE(OpenWithChoices());
  SendTo(60, ztPreview);
  ASSERT_TRUE(RunUntilChoice());
  ASSERT_EQ(game_.SelectWindow, "WSelectSound");
  const std::int32_t l = game_.SoundL, r = game_.SoundR;
  EXPECT_EQ(Count("TGame.FillIconForSound L = " + N(l) + " R = " + N(r)), 1);
  EXPECT_EQ(Prop("WSelectSound_LLeft", "Picture"), "oscillogramma" + N(l) + ".png");
  EXPECT_EQ(Prop("WSelectSound_LRight", "Picture"), "oscillogramma" + N(r) + ".png");
  // The middle starts empty and OK hidden.
  EXPECT_EQ(Prop("WSelectSound_LCenter", "Picture"), "");
  EXPECT_EQ(Prop("WSelectSound_BOK", "Visible"), "False");
  // OK without a candidate leaves the window open and scores nothing.
  game_.SoundOk();
  EXPECT_EQ(Count("TGame.SelectResult"), 0) << "OK without a candidate does nothing";
  EXPECT_EQ(windows_.TopWindow(), "WSelectSound");
  // The hover mark over each candidate.
  const std::int32_t g = TGame::RightSoundCandidate(l, r);
  for (std::int32_t k = 1; k <= 4; ++k) {
    const TGamePoint c = Centre(windows_.Rects.at("WSelectSound_L" + N(k)));
    MoveMouse(c.X, c.Y);
    game_.CheckSelectIcon();
    EXPECT_EQ(Prop("WSelectSound_LIndicator", "Visible"), "True") << k;
    // Candidates lie 65 px apart: candidate 3's indicator sits at 159 + 130 = 289.
    EXPECT_EQ(Prop("WSelectSound_LIndicator", "Left"), N(159 + 65 * (k - 1)));
    EXPECT_EQ(Prop("WSelectSound_LIndicator", "Picture"), k == g ? "GoodChoice.png" : "BadChoice.png") << k;
  }
  // The next candidate round from the right one: 4 gives 1 and 2 gives 3, never the right one.
  const std::int32_t wrong = g % 4 + 1;
  game_.SoundCandidate(wrong);
  EXPECT_EQ(Prop("WSelectSound_BOK", "Visible"), "True");
  game_.CheckSelectIcon();  // the mouse is over the chosen candidate: no mark
  // The pointer still rests on candidate 4 from the loop, so the mark hides only when 4 itself was
  // chosen.
  EXPECT_EQ(Prop("WSelectSound_LIndicator", "Visible"), wrong == 4 ? "False" : "True");
  // The candidate needs about 400 ms to land in the middle.
  Run(400);
  EXPECT_EQ(Prop("WSelectSound_LCenter", "Picture"), "oscillogramma" + N(wrong) + ".png");
  // A click on the middle takes the track back out: nothing to confirm until the next.
  game_.SoundTakeBack();
  EXPECT_EQ(Prop("WSelectSound_LCenter", "Picture"), "");
  EXPECT_EQ(Prop("WSelectSound_BOK", "Visible"), "False");
  game_.SoundOk();
  EXPECT_EQ(windows_.TopWindow(), "WSelectSound");
  game_.SoundCandidate(g);  // changed its mind
  Run(400);
  EXPECT_EQ(Prop("WSelectSound_LCenter", "Picture"), "oscillogramma" + N(g) + ".png");
  game_.SoundOk();
  EXPECT_EQ(Count("TGame.SelectResult (18, right"), 1);
}

// ---- The photos --------------------------------------------------------------------------------

class PhotoGame : public SelectDay {
 protected:
  // The photo window open for a customer of the photo studio.
  bool OpenPhotos() {
    if (!OpenWithChoices()) return false;
    customer_ = SendTo(50, ztFoto);
    // False also when the window opened is another one, so a wrong wish fails at the caller.
    return RunUntilChoice() && game_.SelectWindow == "WSelectPhoto";
  }
  std::int32_t Target(std::int32_t n) { return game_.Photos.at(static_cast<std::size_t>(n)).Target; }
  std::int32_t InSlot(std::int32_t n) { return game_.Photos.at(static_cast<std::size_t>(n)).InSlot; }
  std::int32_t customer_ = -1;
};

TEST_F(PhotoGame, OkIsRightOnlyWithEveryPhotoInItsOwnFrame) {
  struct Case {
    const char* name;
    std::array<std::int32_t, 3> into;  // per photo: 0 its frame, 1 the next photo's frame, -1 loose
    bool right;
  };
  const Case cases[] = {
      {"three right", {0, 0, 0}, true},
      {"one right, two in each other's frame", {0, 1, 2}, false},
      {"two right, one loose", {0, -1, 0}, false},
      {"one right, two loose", {-1, 0, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenPhotos());
    for (std::int32_t n = 0; n < 3; ++n) {
      const std::int32_t how = c.into[static_cast<std::size_t>(n)];
      if (how < 0) continue;
      // 1: photo 1 into photo 2's frame, photo 2 into photo 1's.
      const std::int32_t slot = how == 0 ? Target(n) : Target(n == 1 ? 2 : 1);
      PhotoInto(n, slot);
      EXPECT_EQ(InSlot(n), slot) << "photo " << n << " snaps into the frame, right or wrong";
    }
    EXPECT_EQ(Prop("WSelectPhoto_BOK", "Enabled"), "True");
    game_.PhotoOk();
    // From 5 hearts: right gains one, 6, and wrong loses one, 4.
    const std::string outcome = c.right ? "right, 5 -> 6)" : "wrong, 5 -> 4)";
    EXPECT_EQ(Hints("TGame.SelectResult"), std::vector<std::string>{"TGame.SelectResult (5, " + outcome});
    EXPECT_EQ(windows_.TopWindow(), "WGame");
  }
}

TEST_F(PhotoGame, OkIsDisabledUntilAPhotoLiesInAFrame) {
  ASSERT_TRUE(OpenPhotos());
  // With no photo in a frame OK is disabled, and a direct call to PhotoOk does nothing.
  EXPECT_EQ(Prop("WSelectPhoto_BOK", "Enabled"), "False");
  game_.PhotoOk();
  EXPECT_EQ(Count("TGame.SelectResult"), 0);
  EXPECT_EQ(windows_.TopWindow(), "WSelectPhoto");
  // Dropped where no frame hangs: it lies loose again.
  DragPhoto(1, {400, 60});
  EXPECT_EQ(InSlot(1), -1);
  EXPECT_EQ(game_.DraggedPhoto, -1);
  EXPECT_EQ(Prop("WSelectPhoto_BOK", "Enabled"), "False");
  // Into a frame and out again.
  PhotoInto(1, Target(1));
  EXPECT_EQ(InSlot(1), Target(1));
  EXPECT_EQ(Prop("WSelectPhoto_BOK", "Enabled"), "True");
  DragPhoto(1, {400, 60});
  EXPECT_EQ(InSlot(1), -1);
  EXPECT_EQ(Prop("WSelectPhoto_BOK", "Enabled"), "False");
  // A frame holds one photo: the second one dropped there stays loose.
  PhotoInto(0, Target(1));
  PhotoInto(2, Target(1));
  EXPECT_EQ(InSlot(0), Target(1));
  EXPECT_EQ(InSlot(2), -1);
  // A press beside every photo takes none.
  MoveMouse(400, 560);
  game_.PhotoMouseDown();
  EXPECT_EQ(game_.DraggedPhoto, -1);
}

TEST_F(PhotoGame, ThreePhotosInDistinctFramesAndTheWindowNeverShrinksBack) {
  ASSERT_TRUE(OpenPhotos());
  std::set<std::int32_t> frames, spots, targets;
  for (const TGame::TSelectPhoto& ph : game_.Photos) {
    frames.insert(ph.Frame);
    spots.insert(ph.Spot);
    targets.insert(ph.Target);
    // Each photo is turned between -25 and 24 and starts loose.
    EXPECT_GE(ph.Turn, -25);
    EXPECT_LE(ph.Turn, 24);
    EXPECT_EQ(ph.InSlot, -1);
  }
  EXPECT_EQ(frames.size(), 3u);
  // Spots and targets are each a permutation of 0 to 2, so each photo lies in its own spot and
  // belongs to its own frame.
  EXPECT_EQ(spots, (std::set<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(targets, (std::set<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(Count("TGame.FillIconForPhoto photo "), 3);
  EXPECT_EQ(Count("TGame.FillIconForPhoto frame "), 3);
  ASSERT_FALSE(windows_.EffectPaths.empty());
  EXPECT_EQ(windows_.EffectPaths.back().Window, "WSelectPhoto");
  EXPECT_FALSE(windows_.EffectPaths.back().Opening.empty());
  EXPECT_EQ(windows_.EffectPaths.back().Closing, "") << "the photo window has no closing effect";
}

TEST_F(SelectDay, AFrameOpeningOutsideItsPictureIsClampedToItWithAWarning) {
  // The frame picture is 160 x 150; the first rect fits, the others reach outside.
  episode_test::WritePicture(folder_.PathOf("Data/Pictures/FrameA.png"), 160, 150);
  WriteScene(episode_test::kScene);  // indexes the game folder with the picture
  const std::string text = R"(<Frames>
  <Frame Picture="FrameA.png" Rect="20,10,140,130"/>
  <Frame Picture="FrameA.png" Rect="-10,10,200,130"/>
  <Frame Picture="FrameA.png" Rect="170,160,190,180"/>
</Frames>)";
  ASSERT_TRUE(game_.LoadCatalogueText(TGame::TCatalogue::Frames, "Frames.xml", TGame::kCatalogueFolder, text));
  ASSERT_EQ(game_.PhotoFrames.size(), 3u);
  // The second rect is cut at 0 and 160; the third lies wholly outside and shrinks to the last
  // pixel, 159,149 to 160,150.
  const TGameRect expected[] = {{20, 10, 140, 130}, {0, 10, 160, 130}, {159, 149, 160, 150}};
  for (std::size_t n = 0; n < 3; ++n) {
    const TPhotoFrame& f = game_.PhotoFrames[n];
    EXPECT_EQ(f.Width, 160);
    EXPECT_EQ(f.Height, 150);
    EXPECT_EQ(f.Rect, expected[n]) << n;
    // The offset runs from the picture's centre (80,75) to the rect's top left: 20 - 80 = -60 and
    // 10 - 75 = -65 for the first frame.
    EXPECT_EQ(f.CenterToRect, (TGamePoint{f.Rect.Left - 80, f.Rect.Top - 75})) << n;
  }
  long warned = 0;
  for (const std::string& l : Lines('W'))
    warned += l.find("Rect lies outside the picture FrameA.png; clamped to it") != std::string::npos;
  // One warning for each clamped rect, two in all.
  EXPECT_EQ(warned, 2);
}

// ---- The snack bar -----------------------------------------------------------------------------

TEST_F(SelectDay, BurgerOrdersWithAndWithoutTheGrillAndTheFridge) {
  AddChoiceCatalogue();
  struct Case {
    const char* name;
    std::vector<std::int32_t> upgrades;
    std::int32_t lastFilling;
    bool drinks;
  };
  // The grill (154) adds the fillings 4 and 5, the fridge (153) the drinks 8 to 10.
  const Case cases[] = {
      {"counter only", {152}, 3, false},
      {"with the grill (154)", {152, 154}, 5, false},
      {"with the fridge (153)", {152, 153}, 3, true},
      {"with both", {152, 153, 154}, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game_.Upgrades = c.upgrades;
    std::set<std::int32_t> seen;
    int withDrink = 0;
    const int orders = 1000;
    for (int k = 0; k < orders; ++k) {
      random_.Seed(static_cast<std::uint32_t>(k + 1));
      draws_ = 0;
      tPerson p = Customer("Men1");
      game_.GeneratePersBurger(p);
      // At most five draws per order.
      EXPECT_LE(draws_, 5);
      const std::vector<std::int32_t>& o = p.BurgerOrder;
      ASSERT_GE(o.size(), 3u);
      ASSERT_LE(o.size(), c.drinks ? 4u : 3u);
      // An order is a base of 0 or 1, a filling, a top of 6 or 7, and a drink only with the
      // fridge.
      EXPECT_TRUE(o[0] == 0 || o[0] == 1);
      EXPECT_GE(o[1], 2);
      EXPECT_LE(o[1], c.lastFilling);
      EXPECT_TRUE(o[2] == 6 || o[2] == 7);
      if (o.size() == 4) {
        ++withDrink;
        EXPECT_GE(o[3], 8);
        EXPECT_LE(o[3], 10);
      }
      seen.insert(o.begin(), o.end());
      // Every order can be laid on one tray in its own order.
      std::vector<std::int32_t> tray;
      for (std::int32_t id : o) {
        // Every prefix of the order must be accepted by the tray rules, so a customer's order can
        // always be laid.
        EXPECT_TRUE(game_.CanPlaceOnTray(id, tray)) << id;
        tray.push_back(id);
      }
    }
    std::set<std::int32_t> expected;
    for (std::int32_t id : {0, 1, 6, 7}) expected.insert(id);
    for (std::int32_t id = 2; id <= c.lastFilling; ++id) expected.insert(id);
    if (c.drinks)
      for (std::int32_t id : {8, 9, 10}) expected.insert(id);
    EXPECT_EQ(seen, expected);
    if (c.drinks) {
      // With the fridge between 500 and 700 of the 1000 orders carry a drink.
      EXPECT_GT(withDrink, orders * 5 / 10) << "about 6 in 10 come with a drink";
      EXPECT_LT(withDrink, orders * 7 / 10);
    }
  }
  // One log line per order: four cases of 1000.
  EXPECT_EQ(Count("TGame.GeneratePersBurger (Men1) order = "), 4000);
}

TEST_F(SelectDay, AnOrderIngredientMissingFromTheFileIsLeftOutWithOneWarning) {
  AddChoiceCatalogue();
  // Index 7 holds the rye top, so the lists shift by one from then on.
  game_.Burgers.erase(game_.Burgers.begin() + 7);  // the rye top
  game_.Upgrades = {152};
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    random_.Seed(seed);
    tPerson p = Customer("Men1");
    game_.GeneratePersBurger(p);
    EXPECT_EQ(std::count(p.BurgerOrder.begin(), p.BurgerOrder.end(), 7), 0);
    // Without the missing top an order can be down to two ingredients.
    EXPECT_GE(p.BurgerOrder.size(), 2u);
  }
  // A hundred orders, one warning.
  EXPECT_EQ(Logged('W', "TGame.GeneratePersBurger"),
            std::vector<std::string>{
                "TGame.GeneratePersBurger - Burgers.xml has no ingredient 7; orders go without it"});
}

class SnackBar : public SelectDay {
 protected:
  // The snack-bar window open for a burger customer in front of the fitting.
  bool OpenSnackBar(std::vector<std::int32_t> owned = kOwned, std::int32_t hearts = 5) {
    // The counter is always added to what the agency owns.
    owned.push_back(152);
    if (!OpenWithChoices(owned)) return false;
    customer_ = BurgerCustomer(hearts);
    // Sends the heroine to the customer at 40, which opens the snack bar once she arrives.
    ClickZone(40);
    return RunUntilChoice() && game_.SelectWindow == "WSelectBurger";
  }
  void Click(const std::vector<std::int32_t>& buttons) {
    for (std::int32_t n : buttons) game_.BurgerIngredient(n);
  }
  // Lays the ingredients (by ID) in this order.
  void Lay(const std::vector<std::int32_t>& ids) {
    // Buttons are one-based: ingredient ID 0 is on button 1.
    for (std::int32_t id : ids) game_.BurgerIngredient(id + 1);
  }
  std::int32_t customer_ = -1;
};

TEST_F(SnackBar, TheWindowShowsTheCounterForTheUpgradesOwned) {
  for (const bool upgrades : {false, true}) {
    SCOPED_TRACE(upgrades ? "grill and fridge" : "counter only");
    std::vector<std::int32_t> owned = kOwned;
    if (upgrades) owned.insert(owned.end(), {153, 154});
    ASSERT_TRUE(OpenSnackBar(owned));
    EXPECT_EQ(Count("TGame.ShowSelect (21, 40, Men1) - Done"), 1);
    for (std::int32_t n = 1; n <= 11; ++n) {
      // Buttons 5, 6 and 9 to 11 show the grill's fillings and the fridge's drinks; they show only
      // when both upgrades are owned.
      const bool extra = n == 5 || n == 6 || n >= 9;
      EXPECT_EQ(Prop("WSelectBurger_LBurger" + N(n), "Visible"), !extra || upgrades ? "True" : "False") << n;
      EXPECT_EQ(Prop("WSelectBurger_LBurger" + N(n), "Picture"), "Burger" + N(n - 1) + ".png");
    }
    EXPECT_EQ(Prop("WSelectBurger_LPers1", "Picture"), "Men1.png") << "the standing picture without a face";
    // The order strip is 240 px wide with the upgrades, 180 without.
    EXPECT_EQ(Prop("WSelectBurger_LOrder", "Width"), upgrades ? "240" : "180");
    EXPECT_EQ(game_.TrayCentres[0], (TGamePoint{220, 425}));
    EXPECT_EQ(game_.TrayCentres[1], (TGamePoint{380, 425}));
  }
}

TEST_F(SnackBar, NeedsEmbargoAndTheSecondTray) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> lay;  // ingredient IDs clicked in turn
    std::vector<std::int32_t> tray1, tray2;
  };
  // A base starts a tray, a filling needs a base, a top needs a filling, and a drink needs
  // nothing. The second tray opens only once the first holds ingredient 3, and takes nothing
  // twice.
  const Case cases[] = {
      {"a top on an empty tray", {6}, {}, {}},
      {"a filling on an empty tray", {3}, {}, {}},
      {"rye base after sesame base", {0, 1}, {0}, {}},
      {"sesame top after rye top", {1, 2, 7, 6}, {1, 2, 7}, {}},
      {"base, filling, top", {0, 2, 6}, {0, 2, 6}, {}},
      {"a second base without the cheese", {0, 2, 0}, {0, 2}, {}},
      {"the second tray once the first holds the cheese", {0, 3, 0}, {0, 3}, {0}},
      {"the cheese on the second tray needs its base", {0, 3, 3}, {0, 3}, {}},
      {"a top on the second tray needs its filling", {0, 3, 6, 0, 6}, {0, 3, 6}, {0}},
      {"two burgers", {1, 3, 7, 1, 3, 7}, {1, 3, 7}, {1, 3, 7}},
      {"the second tray takes nothing twice", {0, 3, 0, 0}, {0, 3}, {0}},
      {"a drink needs nothing", {8, 0, 3, 8}, {8, 0, 3}, {8}},
  };
  ASSERT_TRUE(OpenSnackBar());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both trays are emptied before each case, on the same open window.
    game_.BurgerTrayClear(0);
    game_.BurgerTrayClear(1);
    Lay(c.lay);
    EXPECT_EQ(game_.BurgerTrays[0], c.tray1);
    EXPECT_EQ(game_.BurgerTrays[1], c.tray2);
    // Each laid ingredient gets one tick entry on its tray.
    EXPECT_EQ(game_.TrayTicks[0].size(), c.tray1.size());
    EXPECT_EQ(game_.TrayTicks[1].size(), c.tray2.size());
  }
  // Clearing tray 0 leaves tray 1 as the last case left it.
  game_.BurgerTrayClear(0);
  EXPECT_TRUE(game_.BurgerTrays[0].empty());
  EXPECT_EQ(game_.BurgerTrays[1], (std::vector<std::int32_t>{8}));
  // Buttons 0 and 12 lie outside 1 to 11 and lay nothing.
  game_.BurgerIngredient(0);
  game_.BurgerIngredient(12);
  EXPECT_TRUE(game_.BurgerTrays[0].empty()) << "no such button";
}

TEST_F(SnackBar, OkSendsTheHeroineToTheCounterAndBackAndTheDeliveryIsJudged) {
  struct Case {
    const char* name;
    std::int32_t hearts;
    bool right;
    std::int32_t after;
  };
  const Case cases[] = {
      {"right", 4, true, 5},
      {"right at the most", 6, true, 6},
      {"wrong", 4, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenSnackBar(kOwned, c.hearts));
    const std::vector<std::int32_t> order = P(customer_).BurgerOrder;
    ASSERT_EQ(order.size(), 3u);
    std::vector<std::int32_t> lay = order;
    // The other of the two counter fillings makes the tray differ from the order.
    if (!c.right) lay[1] = lay[1] == 2 ? 3 : 2;  // the other filling
    // OK with empty trays leaves the window open.
    game_.BurgerOk();
    EXPECT_EQ(windows_.TopWindow(), "WSelectBurger") << "OK with empty trays does nothing";
    Lay(lay);
    // Something else the heroine was to do waits behind the tray.
    game_.JenActions.push_back({0, 0, Pos(21)});
    const long luck = sound_.Count("Luck");
    game_.BurgerOk();
    EXPECT_EQ(windows_.TopWindow(), "WGame");
    EXPECT_EQ(game_.State, TGameState::GamePlay);
    // The counter and then the customer's station go before the task already queued.
    ASSERT_GE(game_.JenActions.size(), 3u);
    EXPECT_EQ(game_.JenActions[0].Zone, Pos(152));
    EXPECT_EQ(game_.JenActions[1].Zone, Pos(40));
    EXPECT_EQ(game_.JenActions[2].Zone, Pos(21));
    // The tray carried is the one laid, not the one ordered.
    EXPECT_EQ(game_.CarriedTray, lay);
    ASSERT_GT(RunUntil("TGame.DeliverBurger", 5000), 0);
    EXPECT_EQ(Count("TGame.SetPersPos heroine takes the tray"), 1);
    auto list = [](const std::vector<std::int32_t>& v) {
      return N(v[0]) + " " + N(v[1]) + " " + N(v[2]);
    };
    EXPECT_EQ(Hints("TGame.DeliverBurger").back(), "TGame.DeliverBurger (Men1) tray = " + list(lay) + " order = " +
                                                       list(order) + (c.right ? " right" : " wrong") + " hearts " +
                                                       N(c.hearts) + " -> " + N(c.after));
    // Right gains one heart, capped at 6; wrong leaves the hearts as they were.
    EXPECT_EQ(P(customer_).Hearts, c.after);
    EXPECT_EQ(sound_.Count("Luck"), luck + (c.right ? 1 : 0));
    EXPECT_FALSE(P(customer_).WantsBurger);
    EXPECT_FALSE(game_.Heroine.CarriesTray);
    EXPECT_TRUE(game_.CarriedTray.empty());
    EXPECT_EQ(Count("TGame.SetPersPos to pay Men1#1"), 1) << "nothing else wished: off to pay";
    EXPECT_EQ(Count("TGame.SelectResult"), 0) << "the snack bar has no choice outcome";
  }
}

TEST_F(SnackBar, EscapeClosesWithoutAChoiceAndTheCustomerWaitsForTheNextClick) {
  ASSERT_TRUE(OpenSnackBar());
  // Ingredients laid before closing are thrown away: the next opening starts on empty trays.
  Lay({0, 2});
  game_.BurgerEscape();
  EXPECT_EQ(windows_.TopWindow(), "WGame");
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_TRUE(game_.SelectWindow.empty());
  EXPECT_EQ(Count("TGame.WSelectBurger closed without a choice"), 1);
  EXPECT_TRUE(P(customer_).WantsBurger);
  EXPECT_TRUE(P(customer_).WaitsForHeroine);
  EXPECT_EQ(P(customer_).Hearts, 5);
  EXPECT_EQ(game_.HeroineCustomer, -1);
  Run(1000);
  // Without a choice nothing is delivered and the window is not reopened by itself.
  EXPECT_EQ(Count("TGame.DeliverBurger"), 0);
  EXPECT_EQ(windows_.TimesShown("WSelectBurger"), 1);
  // A new click on the station reopens the window.
  ClickZone(40);
  ASSERT_TRUE(RunUntilChoice());
  EXPECT_EQ(windows_.TimesShown("WSelectBurger"), 2);
  EXPECT_TRUE(game_.BurgerTrays[0].empty()) << "a new order starts on empty trays";
}

TEST_F(SelectDay, TheLoadCheckOfTheBurgers) {
  AddChoiceCatalogue();
  // The catalogue as added loads without errors.
  EXPECT_TRUE(game_.CheckBurgerOrders());
  EXPECT_TRUE(Logged('E', "").empty());
  // The bun tops need each other and exclude each other: neither can ever be laid.
  game_.Burgers[6].Needs = {7};
  game_.Burgers[7].Needs = {6};
  EXPECT_FALSE(game_.CheckBurgerOrders());
  EXPECT_EQ(Logged('E', "TGame.LoadBurgers"),
            (std::vector<std::string>{
                "TGame.LoadBurgers - ingredient 6 (Burger6.png) can never be laid on a tray: its Needs and Embargo "
                "exclude it",
                "TGame.LoadBurgers - ingredient 7 (Burger7.png) can never be laid on a tray: its Needs and Embargo "
                "exclude it"}));
}

TEST_F(SelectDay, UnknownIngredientsInNeedsAndEmbargoAreIgnoredWithOneWarning) {
  const std::string text = R"(<Burgers>
  <Burger ID="0" Picture="A.png" Embargo="1 44"/>
  <Burger ID="1" Picture="B.png" Embargo="0"/>
  <Burger ID="2" Picture="C.png" Needs="0 1 77"/>
  <Burger ID="6" Picture="D.png" Needs="99"/>
</Burgers>)";
  ASSERT_TRUE(game_.LoadCatalogueText(TGame::TCatalogue::Burgers, "Burgers.xml", TGame::kCatalogueFolder, text));
  ASSERT_EQ(game_.Burgers.size(), 4u);
  // The unknown IDs 44, 77 and 99 are removed from the lists; 6's list, made only of 99, ends
  // empty.
  EXPECT_EQ(game_.Burgers[0].Embargo, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(game_.Burgers[2].Needs, (std::vector<std::int32_t>{0, 1}));
  EXPECT_TRUE(game_.Burgers[3].Needs.empty()) << "needing nothing known, it needs nothing";
  // One warning for all three, no error.
  EXPECT_EQ(Logged('W', "TGame.LoadBurgers").size(), 1u);
  EXPECT_TRUE(Logged('E', "TGame.LoadBurgers").empty());
}

// ---- The state Select --------------------------------------------------------------------------

TEST_F(SelectDay, UnderAChoiceWindowTheClockRunsAndCustomersLoseTheirPatience) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(20, ztKabinka);
  ASSERT_TRUE(RunUntilChoice());
  game_.PersTypes.at(static_cast<std::size_t>(Type("Girl1"))).PatientKoef = 10;  // a step every 200 ms
  const std::int32_t other = Seat("Girl1", 102, ztFoto);
  const Tick left = game_.TimeLeft;
  const std::int32_t patience = P(other).PatienceSteps;
  // Three seconds pass under the open window.
  Run(3000);
  EXPECT_EQ(game_.State, TGameState::Select);
  EXPECT_EQ(windows_.TopWindow(), "WSelectRole");
  // The day's clock runs under the window.
  EXPECT_EQ(game_.TimeLeft, left - 3000);
  // The other customer waits on: patience steps or hearts drop.
  EXPECT_TRUE(P(other).PatienceSteps < patience || P(other).Hearts < 5) << "the other customer waits on";
  EXPECT_EQ(game_.SelectionCustomer, i);
}

TEST_F(SelectDay, AWindowClosedByOtherMeansReturnsToPlayOnTheNextFrame) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(20, ztKabinka);
  ASSERT_TRUE(RunUntilChoice());
  // While the window is open DrawSelect keeps the state.
  game_.DrawSelect();
  EXPECT_EQ(game_.State, TGameState::Select) << "still open";
  // Closed by other means than a choice: the next DrawSelect returns to play with no result.
  windows_.HideModal("WSelectRole");
  game_.DrawSelect();
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_TRUE(game_.SelectWindow.empty());
  EXPECT_EQ(Count("TGame.SelectResult"), 0) << "nothing was chosen";
  // Nobody is stuck: the customer can be served again.
  Run(200);
  ClickZone(20);
  // The customer can be served again: a click reopens the window within 5 s.
  ASSERT_TRUE(RunUntilChoice(5000));
  EXPECT_EQ(windows_.TimesShown("WSelectRole"), 2);
  EXPECT_EQ(game_.SelectionCustomer, i);
}

TEST_F(SelectDay, OneWindowAtATime) {
  ASSERT_TRUE(OpenWithChoices());
  SendTo(20, ztKabinka);
  ASSERT_TRUE(RunUntilChoice());
  // Requests that come due while the window is open wait for it.
  game_.SelectionRequest = now_;
  game_.BurgerRequest = now_;
  Run(1000);
  for (const std::string& w : windows_.Shown) EXPECT_TRUE(w == "WGame" || w == "WSelectRole") << w;
  EXPECT_EQ(windows_.TimesShown("WSelectRole"), 1);
  EXPECT_EQ(game_.SelectWindow, "WSelectRole");
  // Both requests wait while the window is open.
  EXPECT_GT(game_.SelectionRequest, 0);
  EXPECT_GT(game_.BurgerRequest, 0);
  Answer(true);
  Frame();
  // One frame after the answer both are taken up.
  EXPECT_LE(game_.SelectionRequest, 0) << "taken up once the window is closed";
  EXPECT_LE(game_.BurgerRequest, 0);
}

TEST_F(SelectDay, ARequestWhoseCustomerHasGoneIsDropped) {
  ASSERT_TRUE(OpenWithChoices());
  const std::int32_t i = SendTo(20, ztKabinka);
  // The customer is lost after being served but before the window opens.
  ASSERT_GT(RunUntil("TGame.ServeCustomer Men1#1 zone 20", 5000), 0);
  game_.LoseCustomer(P(i), i, now_);
  // The next frame drops the request: no window, no result, and the heroine is free.
  Frame();
  EXPECT_EQ(Count("TGame.ShowSelect - the customer has gone; nothing to choose"), 1);
  EXPECT_EQ(windows_.TimesShown("WSelectRole"), 0);
  EXPECT_EQ(Count("TGame.SelectResult"), 0);
  EXPECT_EQ(game_.HeroineCustomer, -1);
  EXPECT_EQ(game_.State, TGameState::GamePlay);
}

}  // namespace
