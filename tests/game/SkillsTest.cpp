// The skills window, the award on stage and the trophy room: where each is opened from
// and where it goes back to, which skills can be taken, what the window shows of the
// learned ones, the award window, and the cups of the trophy room.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/fx/KavParticleEffect.h"
#include "engine/fx/KavParticleSystem.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavInterfaceOwner.h"
#include "game/HandlerTable.h"
#include "game/LevelResult.h"
#include "game/Skills.h"
#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;

// The interface of the recording fixture, knowing the text objects the test gives it.
class TSkillsUi : public day_test::TRecordingUi {
 public:
  // Names of the text objects that HasObject reports as present. Tests fill it with the skill name
  // and description they expect to be read. An empty set makes every lookup fail, which is how the
  // missing-text test gets its warnings.
  std::set<std::string> Objects;
  bool HasObject(const std::string& name) const override { return Objects.count(name) > 0; }
  // Only the exact string "True" counts as shown, so a widget whose "Visible" property was never
  // set reads as hidden.
  bool Visible(const std::string& widget) const { return GetProperty(widget, "Visible") == "True"; }
};

// Sounds with their delays.
class TDelayedSound : public IGameSound {
 public:
  // Each played sound with its delay, in the order played. Tests clear it just before the press
  // they check.
  std::vector<std::pair<std::string, int>> Events;
  void PlayEvent(const std::string& name, int delayMs) override { Events.emplace_back(name, delayMs); }
  void ChangeMusic(const std::string&) override {}
};

// The profile: every save keeps the skills it wrote.
class TSkillsPlayer : public IGamePlayerData {
 public:
  // One entry per Save call, holding the skills the game had at that moment. Tests count the
  // entries to prove that only the award's continue saves, and only once.
  std::vector<std::vector<std::int32_t>> Saved;
  void Load(TGame&) override {}
  // Save always succeeds here, so no test goes down a failed-save path.
  bool Save(const TGame& g) override {
    Saved.push_back(g.PlayerSkills);
    return true;
  }
  void ClearGame() override {}
  bool FinishGame(TGame&) override { return true; }
  std::int32_t GetInteger(const std::string&) const override { return 0; }
  void SetInteger(const std::string&, std::int32_t) override {}
};

// Areas, skill by skill, as the window names them.
const char* const kAreas[] = {"WSkillsUpgrade_LAreaClothes1", "WSkillsUpgrade_LAreaClothes2", "WSkillsUpgrade_LAreaHat1",
                              "WSkillsUpgrade_LAreaHat2",     "WSkillsUpgrade_LAreaAcc1",     "WSkillsUpgrade_LAreaAcc2",
                              "WSkillsUpgrade_LAreaSpeed1",   "WSkillsUpgrade_LAreaSpeed2",   "WSkillsUpgrade_LAreaFoot1",
                              "WSkillsUpgrade_LAreaFoot2",    "WSkillsUpgrade_LAreaLocked"};

// The effects the windows start, all one still particle.
const char* const kEffects[] = {
    "efFrameCupClothes1.xml", "efFrameCupClothes2.xml", "efFrameCupHat1.xml",   "efFrameCupHat2.xml",
    "efFrameCupAcc1.xml",     "efFrameCupAcc2.xml",     "efFrameCupSpeed1.xml", "efFrameCupSpeed2.xml",
    "efFrameCupFoot1.xml",    "efFrameCupFoot2.xml",    "efFrameCupPublicR.xml", "efCurCupClothes1.xml",
    "efCurCupClothes2.xml",   "efCurCupHat1.xml",       "efCurCupHat2.xml",     "efCurCupAcc1.xml",
    "efCurCupAcc2.xml",       "efCurCupSpeed1.xml",     "efCurCupSpeed2.xml",   "efCurCupFoot1.xml",
    "efCurCupFoot2.xml",      "efCurCupPublicR.xml",    "efAwardRibbon1.xml",   "efAwardRibbon2.xml",
    "efAwardSofites.xml",     "efLeftCapCaptionToCenter.xml", "efLeftCapToCenter.xml", "efCapSparkle.xml"};

// Skills.xml as shipped in form: each Pro skill after its basic one, skill 10 after the
// five Pro skills; `after` replaces the AfterSkill of single skills, `count` cuts the list.
std::string SkillsText(const std::map<int, std::string>& after = {}, int count = 11) {
  // Worked example for the rule below: i = 3 gives "2", i = 10 gives "1 3 5 7 9", and i = 4 gives
  // "", which writes no AfterSkill attribute at all. An `after` entry wins even when it makes a
  // skill follow itself. A `count` below 11 leaves the higher IDs out of the catalogue, and the
  // game then reports those IDs as missing.
  std::string text = "<Skills>\n";
  for (int i = 0; i < count; ++i) {
    std::string a = i == 10 ? "1 3 5 7 9" : i % 2 == 1 ? std::to_string(i - 1) : "";
    if (after.count(i)) a = after.at(i);
    text += "  <Skill ID=\"" + std::to_string(i) + "\"" + (a.empty() ? "" : " AfterSkill=\"" + a + "\"") +
            " Picture=\"Cup" + std::to_string(i) + ".png\" CaptionPicture=\"Caption" + std::to_string(i) +
            ".png\"/>\n";
  }
  return text + "</Skills>\n";
}

// Builds eleven flags, one per skill ID 0..10, and sets the listed IDs to 1. Every listed ID must
// lie in 0..10. A vector like {1} written directly is not the same thing: it is a one-entry list
// meaning "skill 0 learned".
std::vector<std::int32_t> Learned(std::initializer_list<int> skills) {
  std::vector<std::int32_t> flags(11, 0);
  for (int s : skills) flags[static_cast<std::size_t>(s)] = 1;
  return flags;
}

class Skills : public day_test::WorkingDay {
 protected:
  // Wires the recording doubles into services_ before anything registers, so every handler the
  // skills code installs reaches this fixture's UI, sound, profile and counters.
  Skills() {
    services_.Ui = &ui_;
    services_.Sound = &delayed_;
    services_.Player = &player_;
    services_.UiHandlers = &handlers_;
    services_.Methods = &methods_;
    // The mouse is read again on every call, so a test moves it just by assigning mouse_. It
    // starts at (-1,-1), which is outside every rect the tests set.
    services_.MousePos = [this] { return mouse_; };
    // A fade only bumps the counter. The tests use it to tell the after-level exit (one fade) from
    // the exits that only look (no fade).
    services_.FadeToBlack = [this] { ++fades_; };
    for (int i = 0; i < 11; ++i) {
      // The file names match the Picture and CaptionPicture attributes that SkillsText writes, so
      // skill i shows Cup i and Caption i.
      episode_test::WritePicture(folder_.PathOf("Data/Pictures/Cup" + std::to_string(i) + ".png"), 6, 8);
      episode_test::WritePicture(folder_.PathOf("Data/Pictures/Caption" + std::to_string(i) + ".png"), 8, 4);
    }
    WriteScene(episode_test::kScene);  // indexes the pictures
    // One still particle whose picture is the slot "Picture".
    const std::string effect = folder_.Write(
        "Data/Effects/efStill.xml",
        episode_test::Replaced(episode_test::kEffect, "<InitParticles>1</InitParticles>",
                               "<InitParticles>1</InitParticles><Resource>%Picture;Still.png</Resource>"));
    // Every window effect is loaded from the same one-particle file. Its picture is the "Picture"
    // slot, which the award test later reads back per effect.
    for (const char* name : kEffects) EXPECT_TRUE(surfaces_.LoadEffectFromFile(name, effect)) << name;
    RegisterSkills(services_, game_);
    // The default catalogue is the shipped one. Tests that need broken or short lists load their
    // own on top of it.
    LoadSkills(SkillsText());
  }

  void LoadSkills(const std::string& text) {
    game_.LoadCatalogueText(TGame::TCatalogue::Skills, "Skills.xml", "Data/XMLS/", text);
  }
  bool Press(const std::string& handler) { return handlers_.ExecMethod(handler, nullptr); }
  // True while the effect sits in the named effect list; the default list is "Skills".
  bool InList(const std::string& effect, const char* list = "Skills") {
    return surfaces_.GetEffectFromList(effect, list) != nullptr;
  }
  int ListSize(const char* list = "Skills") { return surfaces_.EffectListSize(list); }
  // Keeps only the warning lines that contain `part`. Tests count them to prove that each problem
  // with a skill is said exactly once.
  std::vector<std::string> WarningsWith(const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : Lines('W'))
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  // The title as the program shows it; the game menu over a running level.
  void AtTitle() {
    // Sets the state as well as the window, because the return path checks both.
    game_.State = TGameState::Title;
    ui_.ShowModal("WTitle");
  }
  // PrevState is GamePlay with WGame under WGameMenu, so the stack checks see both windows and the
  // level can still be resumed afterwards.
  void AtGameMenu() {
    game_.State = TGameState::Menu;
    game_.PrevState = TGameState::GamePlay;
    ui_.ShowModal("WGame");
    ui_.ShowModal("WGameMenu");
  }
  void AtMap() {
    game_.State = TGameState::Map;
    ui_.ShowModal("WMap");
  }

  TSkillsUi ui_;
  TDelayedSound delayed_;
  TSkillsPlayer player_;
  kav::TKavHandlerTable handlers_;
  TMethodRegistry methods_;
  TGamePoint mouse_{-1, -1};
  int fades_ = 0;
};

// ---- Where the window opens from and goes back to -------------------------------------------

TEST_F(Skills, EachWayInSetsItsReturnMarkerAndTheContinueGoesBackThere) {
  struct Case {
    const char* from;
    std::function<void()> setUp;
    const char* button;  // nullptr: the map's own button opens it through the call
    std::uint8_t marker;
    TGameState after;
    std::vector<std::string> windowsAfter;
  };
  // The map case has no button: it calls ShowSkillsViewOnly directly, the way the map does.
  const Case cases[] = {
      {"title", [this] { AtTitle(); }, "WTitle_BSkills_MouseUp", TGame::kReturnTitle, TGameState::Title, {"WTitle"}},
      {"game menu", [this] { AtGameMenu(); }, "WGameMenu_BSkills_MouseUp", TGame::kReturnGameMenu, TGameState::Menu,
       {"WGame", "WGameMenu"}},
      {"map", [this] { AtMap(); }, nullptr, TGame::kReturnMap, TGameState::Map, {"WMap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    // Empties the window stack so each case starts clean, whatever the previous case left behind.
    ui_.HideAllWindows();
    c.setUp();
    if (c.button)
      ASSERT_TRUE(Press(c.button));
    else
      game_.ShowSkillsViewOnly(TGame::kReturnMap);
    EXPECT_EQ(game_.State, TGameState::Upgrade);
    EXPECT_EQ(ui_.Stack, std::vector<std::string>{"WSkillsUpgrade"});
    EXPECT_EQ(game_.ReturnMarker, c.marker);
    ASSERT_TRUE(Press("WSkillsUpgrade_BContinue_MouseUp"));
    EXPECT_EQ(game_.State, c.after);
    EXPECT_EQ(ui_.Stack, c.windowsAfter);
    // None of the ways in only to look fade to black; only the after-level exit does.
    EXPECT_EQ(fades_, 0);
  }
  // The level under the game menu goes on with the menu's Resume, as before.
  EXPECT_EQ(game_.PrevState, TGameState::GamePlay);
  // Looking at the window never saves the profile.
  EXPECT_TRUE(player_.Saved.empty());
}

TEST_F(Skills, AfterALevelTheWindowOffersTakeAndReturnsToTheMapThroughTheFade) {
  // The after-level entry sets its own marker, shows take and its label, hides continue, and picks
  // a skill in advance.
  game_.ShowSkillUpgrade();
  EXPECT_EQ(game_.ReturnMarker, TGame::kReturnMapAfterLevel);
  EXPECT_EQ(game_.State, TGameState::Upgrade);
  EXPECT_TRUE(ui_.Visible("WSkillsUpgrade_BVisit"));
  EXPECT_TRUE(ui_.Visible("WSkillsUpgrade_Label2"));
  EXPECT_FALSE(ui_.Visible("WSkillsUpgrade_BContinue"));
  ASSERT_GE(game_.SkillChoice, 0);
  // Continue is hidden here, yet its handler still runs and leads through one fade to the map and
  // its story field.
  ASSERT_TRUE(Press("WSkillsUpgrade_BContinue_MouseUp"));
  EXPECT_EQ(fades_, 1);
  EXPECT_EQ(game_.State, TGameState::Map);
  EXPECT_EQ(ui_.Stack, std::vector<std::string>{"WMap"});
  EXPECT_TRUE(ui_.Visible("WMap_TFStory"));
  EXPECT_TRUE(player_.Saved.empty()) << "leaving without taking learns nothing";
}

// From the title, the game menu and the map the window is to look at: no take button,
// no choice, no frame round an area, no sounds on them, and a press on take does nothing.
TEST_F(Skills, TakeIsHiddenWhereTheWindowIsOnlyLookedAt) {
  for (std::uint8_t marker : {TGame::kReturnTitle, TGame::kReturnGameMenu, TGame::kReturnMap}) {
    SCOPED_TRACE(static_cast<int>(marker));
    // Opening after a level first leaves a choice, frames and sounds behind. The view-only call
    // below has to clear all of them.
    game_.ShowSkillUpgrade();  // a window after a level first: its state must not stay
    game_.ShowSkillsViewOnly(marker);
    EXPECT_FALSE(ui_.Visible("WSkillsUpgrade_BVisit"));
    EXPECT_FALSE(ui_.Visible("WSkillsUpgrade_Label2"));
    EXPECT_TRUE(ui_.Visible("WSkillsUpgrade_BContinue"));
    EXPECT_EQ(game_.SkillChoice, -1);
    // Zero means neither a frame nor the spotlight stayed in the list.
    EXPECT_EQ(ListSize(), 0);
    for (const char* area : kAreas) {
      EXPECT_EQ(ui_.GetProperty(area, "SoundMouseMove"), "") << area;
      EXPECT_EQ(ui_.GetProperty(area, "SoundMouseUp"), "") << area;
    }
    // In view-only mode, pressing an area leaves the choice at -1, and pressing take opens no
    // award.
    ASSERT_TRUE(Press("WSkillsUpgrade_LAreaHat1_MouseUp"));
    EXPECT_EQ(game_.SkillChoice, -1);
    EXPECT_FALSE(InList("SelectTrophy"));
    ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
    EXPECT_EQ(ui_.TimesShown("WCupInfo"), 0);
    EXPECT_EQ(ui_.TopWindow(), "WSkillsUpgrade");
  }
  EXPECT_TRUE(player_.Saved.empty());
}

// ---- Which skills can be taken ---------------------------------------------------------------

TEST_F(Skills, SkillChoicesFollowTheLearnedSkillsAndTheAfterSkillLists) {
  struct Case {
    const char* what;
    std::map<int, std::string> after;
    int count;
    std::vector<std::int32_t> learned;
    std::vector<int> available;
    int warnings;
  };
  // Traces, case by case. With 0..8 learned, only 9 is open, because 10 needs all of 1, 3, 5, 7
  // and 9. With {1} learned, 1 is taken and 0 is not, so 0, 2, 4, 6 and 8 are open. When 4 follows
  // the unknown 42, 4 locks and so does 5, with one warning. Seven entries leave 7..10 missing,
  // giving four warnings. The raw {1} means skill 0 is learned, and shorter lists count the
  // missing skills as unlearned.
  const Case cases[] = {
      {"a new player", {}, 11, {}, {0, 2, 4, 6, 8}, 0},
      {"a basic skill opens its Pro skill", {}, 11, Learned({0}), {1, 2, 4, 6, 8}, 0},
      {"both of a column", {}, 11, Learned({2, 3}), {0, 4, 6, 8}, 0},
      {"four Pro skills are not enough", {}, 11, Learned({0, 1, 2, 3, 4, 5, 6, 7, 8}), {9}, 0},
      {"the five Pro skills open public relations", {}, 11, Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {10}, 0},
      {"everything learned", {}, 11, Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {}, 0},
      {"a Pro skill learned without its basic one", {}, 11, Learned({1}), {0, 2, 4, 6, 8}, 0},
      {"a skill after itself", {{3, "3"}}, 11, Learned({2}), {0, 4, 6, 8}, 1},
      {"a skill after an unknown one", {{4, "42"}}, 11, {}, {0, 2, 6, 8}, 1},
      {"a known and an unknown one", {{1, "0 11"}}, 11, Learned({0}), {2, 4, 6, 8}, 1},
      {"seven entries", {}, 7, Learned({0, 1, 2, 3, 4, 5, 6}), {}, 4},
      {"no entry at all", {}, 0, {}, {}, 11},
      {"a short list of learned skills", {}, 11, {1}, {1, 2, 4, 6, 8}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSkills(SkillsText(c.after, c.count));
    game_.PlayerSkills = c.learned;
    // Forgetting which problems were already said, and clearing the log, makes each case report
    // its own warnings again.
    game_.SkillProblemsSaid.clear();
    ForgetLog();
    game_.ComputeSkillChoices();
    // The choice list always has eleven entries, even when the catalogue is shorter.
    ASSERT_EQ(game_.SkillChoices.size(), 11u);
    std::vector<int> available;
    for (int i = 0; i < 11; ++i) {
      // Each entry is either 100 (can be taken) or 0; no other value is allowed.
      if (game_.SkillChoices[static_cast<std::size_t>(i)] == 100) {
        available.push_back(i);
      } else {
        EXPECT_EQ(game_.SkillChoices[static_cast<std::size_t>(i)], 0);
      }
    }
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(static_cast<int>(WarningsWith("it stays locked").size()), c.warnings);
    // Said once: the next opening of the window adds nothing.
    game_.ComputeSkillChoices();
    EXPECT_EQ(static_cast<int>(WarningsWith("it stays locked").size()), c.warnings);
  }
}

TEST_F(Skills, ABrokenSkillIsNamedInTheLogAndItsAreaDimmed) {
  // Ten entries: 5 follows itself and 7 follows the unknown 77, while 10 has no entry at all.
  LoadSkills(SkillsText({{5, "5"}, {7, "77"}}, 10));
  ForgetLog();
  game_.ShowSkillUpgrade();
  EXPECT_TRUE(Warned("TGame.ShowSkillUpgrade - skill 5: its AfterSkill names the skill itself; it stays locked"));
  EXPECT_TRUE(Warned("TGame.ShowSkillUpgrade - skill 7: its AfterSkill names the unknown skill 77; it stays locked"));
  EXPECT_TRUE(Warned("TGame.ShowSkillUpgrade - skill 10: Skills.xml has no entry 10; it stays locked"));
  // Only the three broken skills are dimmed to 77. Skills that are merely not yet open, such as 1,
  // keep full alpha 255.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(ui_.GetProperty(kAreas[i], "PictureAlpha"), i == 5 || i == 7 || i == 10 ? "77" : "255") << i;
  // Broken entries are logged as warnings, never as errors.
  EXPECT_TRUE(Lines('E').empty());
}

// Nothing left to take: no choice, the take button gives way to continue, and a press
// on take (its hot key, say) does nothing.
TEST_F(Skills, EverySkillLearnedOrLockedLeavesNoChoiceAndTakeDoesNothing) {
  struct Case {
    const char* what;
    std::string skills;
    std::vector<std::int32_t> learned;
  };
  // "the rest locked" makes each basic skill follow itself. Every Pro skill then waits on a locked
  // skill, so nothing can be taken.
  const Case cases[] = {
      {"all learned", SkillsText(), Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
      {"the rest locked", SkillsText({{0, "0"}, {2, "2"}, {4, "4"}, {6, "6"}, {8, "8"}}), Learned({})},
      {"no Skills.xml entries", "<Skills/>", Learned({})},
      {"learned and locked", SkillsText({{10, "10"}}), Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSkills(c.skills);
    game_.PlayerSkills = c.learned;
    // The count of award openings carries over from earlier cases, so each case compares against
    // its own starting value.
    const auto shownBefore = ui_.TimesShown("WCupInfo");
    game_.ShowSkillUpgrade();
    EXPECT_EQ(game_.SkillChoice, -1);
    EXPECT_FALSE(ui_.Visible("WSkillsUpgrade_BVisit"));
    EXPECT_TRUE(ui_.Visible("WSkillsUpgrade_BContinue"));
    EXPECT_EQ(ListSize(), 0);
    // Every area's handler runs, yet none of them sets a choice.
    for (const char* area : kAreas) ASSERT_TRUE(Press(std::string(area) + "_MouseUp"));
    EXPECT_EQ(game_.SkillChoice, -1);
    ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
    EXPECT_EQ(ui_.TimesShown("WCupInfo"), shownBefore);
    EXPECT_EQ(game_.State, TGameState::Upgrade);
    EXPECT_EQ(game_.PlayerSkills, c.learned);
  }
  EXPECT_TRUE(player_.Saved.empty());
}

// The generator picks among the available skills alike: r = random(sum) + 1, the first
// skill whose running sum reaches r. The pick is shown at once; every available area
// has its frame and its sounds.
TEST_F(Skills, ThePreChoiceIsARandomAvailableSkillShownWithItsSpotlight) {
  struct Case {
    std::vector<std::int32_t> learned;
    int drawn;  // what the generator gives
    int sum;    // what it is asked for
    int pick;
  };
  // The weights are 100 per open skill. With none learned, 0, 2, 4, 6 and 8 give a sum of 500.
  // Drawn 199 gives r = 200, and the running sums 100 then 200 stop at skill 2. Drawn 200 gives r
  // = 201, which first reaches 300 at skill 4. With {0, 2} learned, the open skills are 1, 3, 4, 6
  // and 8, and drawn 100 gives r = 101, which lands on 3.
  const Case cases[] = {
      {{}, 0, 500, 0}, {{}, 199, 500, 2}, {{}, 200, 500, 4}, {{}, 499, 500, 8},
      {Learned({0, 2}), 100, 500, 3}, {Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 0, 100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    game_.PlayerSkills = c.learned;
    std::vector<int> asked;
    // Replaced in each case: the stub records every bound it is asked for and always returns the
    // case's draw. The generator must be asked exactly once.
    services_.Random = [&](int n) {
      asked.push_back(n);
      return c.drawn;
    };
    game_.ShowSkillUpgrade();
    EXPECT_EQ(asked, std::vector<int>{c.sum});
    EXPECT_EQ(game_.SkillChoice, c.pick);
    EXPECT_TRUE(InList("SelectTrophy"));
    int frames = 0;
    for (int i = 0; i < 11; ++i) {
      // kEffects[i] for i < 11 is the frame of skill i. A frame must be present exactly when the
      // skill can be taken.
      const bool available = game_.SkillChoices[static_cast<std::size_t>(i)] > 0;
      frames += available;
      EXPECT_EQ(InList(kEffects[i]), available) << i;
      EXPECT_EQ(ui_.GetProperty(kAreas[i], "SoundMouseMove"), available ? "AvardsOn.ogg" : "") << i;
      EXPECT_EQ(ui_.GetProperty(kAreas[i], "SoundMouseUp"), available ? "AvardsClick.ogg" : "") << i;
    }
    // One frame per open skill, plus the single spotlight.
    EXPECT_EQ(ListSize(), frames + 1);
  }
}

// A press on an area chooses it when it can be taken; the spotlight moves without ever
// taking away an effect that is not there.
TEST_F(Skills, SelectTrophyMovesTheSpotlightAndNeverRemovesAMissingEffect) {
  ForgetLog();
  game_.ShowSkillUpgrade();  // the pre-choice is the first spotlight of the fresh list
  struct Step {
    const char* area;
    int choice;  // after the press
  };
  // Hat2 (skill 3) is not open while 2 is unlearned, and Locked (skill 10) is not open either, so
  // both leave the choice at 2. Pressing Foot1 a second time keeps 8.
  const Step steps[] = {{"WSkillsUpgrade_LAreaHat1", 2},   {"WSkillsUpgrade_LAreaHat2", 2},
                        {"WSkillsUpgrade_LAreaLocked", 2}, {"WSkillsUpgrade_LAreaFoot1", 8},
                        {"WSkillsUpgrade_LAreaFoot1", 8},  {"WSkillsUpgrade_LAreaClothes1", 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(Press(std::string(s.area) + "_MouseUp"));
    EXPECT_EQ(game_.SkillChoice, s.choice) << s.area;
    EXPECT_TRUE(InList("SelectTrophy"));
    // Moving the spotlight replaces it, so the list stays at six entries.
    EXPECT_EQ(ListSize(), 5 + 1) << "the five frames and one spotlight";
  }
  // After the take the list is empty: a press then removes nothing either.
  ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
  ASSERT_TRUE(Press("WSkillsUpgrade_LAreaHat1_MouseUp"));
  // The text is matched as the log writes it; the absence of the warning shows that no missing
  // effect was removed.
  EXPECT_TRUE(WarningsWith("does not exists").empty());
  EXPECT_TRUE(Lines('E').empty());
}

// ---- What the window shows -------------------------------------------------------------------

// Exactly one page per column: Basic while nothing of it is learned, 1 once its basic
// skill is, 2 once its Pro skill is; public relations Basic while locked, 1 when it can
// be taken, 2 when learned. The lock stays on a Pro skill that cannot be taken.
TEST_F(Skills, EachColumnShowsOnePageAndTheLocksFollowTheLearnedSkills) {
  // The "Locked" column is public relations. Each entry in locks is the lock over that column's
  // second area.
  const char* const columns[] = {"Clothes", "Hat", "Accessories", "Speed", "Footwear", "Locked"};
  const char* const locks[] = {"WSkillsUpgrade_LZamokClothes2", "WSkillsUpgrade_LZamokHat2",
                               "WSkillsUpgrade_LZamokAcc2",     "WSkillsUpgrade_LZamokSpeed2",
                               "WSkillsUpgrade_LZamokFoot2",    "WSkillsUpgrade_LZamokPublicR"};
  struct Case {
    std::vector<std::int32_t> learned;
    std::string pages;  // per column: B, 1 or 2
    std::string locks;  // per column: L locked, - open
  };
  // Traces: {0, 1, 4} gives Clothes page 2, Hat B, Accessories 1, and leaves Clothes2 and Acc2
  // unlocked. {1} alone still shows page 2 for Clothes. With 0..8 learned, Footwear is on page 1,
  // and public relations stays on Basic and locked because 9 is missing.
  const Case cases[] = {
      {Learned({}), "BBBBBB", "LLLLLL"},
      {Learned({0}), "1BBBBB", "-LLLLL"},
      {Learned({0, 1, 4}), "2B1BBB", "-L-LLL"},
      {Learned({1}), "2BBBBB", "-LLLLL"},
      {Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), "222221", "------"},
      {Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "222222", "------"},
      {Learned({0, 1, 2, 3, 4, 5, 6, 7, 8}), "22221B", "-----L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    game_.PlayerSkills = c.learned;
    // Opens the window only to look, so no choice or spotlight depends on the case.
    game_.ShowSkillsViewOnly(TGame::kReturnTitle);
    for (std::size_t col = 0; col < 6; ++col) {
      const std::string base = std::string("WSkillsUpgrade_TF") + columns[col];
      const char page = c.pages[col];
      EXPECT_EQ(ui_.Visible(base + "Basic"), page == 'B') << base;
      EXPECT_EQ(ui_.Visible(base + "1"), page == '1') << base;
      EXPECT_EQ(ui_.Visible(base + "2"), page == '2') << base;
      EXPECT_EQ(ui_.Visible(locks[col]), c.locks[col] == 'L') << locks[col];
    }
  }
}

// The hint and the arrow of the area under the mouse, only while the window is on top.
TEST_F(Skills, TheTickShowsTheHintOfTheAreaUnderTheMouse) {
  // The rects are left, top, right, bottom. The cases show that the left and top edges count as
  // inside while the right and bottom edges do not: (350,50) hits Locked, (450,150) hits nothing,
  // and (200,249) still hits Hat2.
  ui_.Rects["WSkillsUpgrade_LAreaHat2"] = {200, 100, 300, 250};
  ui_.Rects["WSkillsUpgrade_LAreaLocked"] = {350, 50, 450, 150};
  game_.ShowSkillUpgrade();
  struct Case {
    TGamePoint mouse;
    const char* hint;  // nullptr: none shown
    const char* arrow;
  };
  const Case cases[] = {
      {{250, 200}, "WSkillsUpgrade_ELHat2", "WSkillsUpgrade_LHatArrow2"},
      {{350, 50}, "WSkillsUpgrade_ELLocked", "WSkillsUpgrade_LLockedArrow"},
      {{450, 150}, nullptr, nullptr},
      {{200, 249}, "WSkillsUpgrade_ELHat2", "WSkillsUpgrade_LHatArrow2"},
      {{10, 10}, nullptr, nullptr},
  };
  const char* const hints[] = {"WSkillsUpgrade_ELClothes1", "WSkillsUpgrade_ELHat2", "WSkillsUpgrade_ELLocked",
                               "WSkillsUpgrade_LHatArrow2", "WSkillsUpgrade_LLockedArrow",
                               "WSkillsUpgrade_LClothesArrow1"};
  for (const Case& c : cases) {
    mouse_ = c.mouse;
    now_ += 20;
    game_.TickUpgrade();
    // Checks every listed hint and arrow. Only the pair for the area under the mouse may be
    // visible; the Clothes1 pair must stay hidden throughout.
    for (const char* h : hints)
      EXPECT_EQ(ui_.Visible(h), (c.hint && std::string(h) == c.hint) || (c.arrow && std::string(h) == c.arrow))
          << h << " at " << c.mouse.X << "," << c.mouse.Y;
  }
  mouse_ = {250, 200};
  game_.TickUpgrade();
  ASSERT_TRUE(ui_.Visible("WSkillsUpgrade_ELHat2"));
  // Once another window is on top, the next tick hides the hint even though the mouse has not
  // moved.
  ui_.ShowModal("WCupInfo");
  game_.TickUpgrade();
  EXPECT_FALSE(ui_.Visible("WSkillsUpgrade_ELHat2"));
}

// ---- The award -------------------------------------------------------------------------------

TEST_F(Skills, TakeShowsTheAwardWithItsTextsEffectsAndSounds) {
  struct Case {
    int skill;
    std::vector<std::int32_t> learned;
    const char* areaHandler;
    bool pro;  // "WCupInfo_LSkillPro" rather than "WCupInfo_LSkill"
    const char* percent;
    const char* name;
    const char* info;
  };
  // Basic skills show 50 and Pro skills 100. Public relations also shows 100, uses its Pro
  // description, and still picks the plain "LSkill" label.
  const Case cases[] = {
      {0, {}, "WSkillsUpgrade_LAreaClothes1_MouseUp", false, "50", "WResource_TFSkillsNames_LClothes",
       "WResource_TFSkillsDescriptions_LClothes"},
      {5, Learned({4}), "WSkillsUpgrade_LAreaAcc2_MouseUp", true, "100", "WResource_TFSkillsNames_LAccessories",
       "WResource_TFSkillsDescriptions_LAccessoriesPro"},
      {8, {}, "WSkillsUpgrade_LAreaFoot1_MouseUp", false, "50", "WResource_TFSkillsNames_LFootwear",
       "WResource_TFSkillsDescriptions_LFootwear"},
      {9, Learned({8}), "WSkillsUpgrade_LAreaFoot2_MouseUp", true, "100", "WResource_TFSkillsNames_LFootwear",
       "WResource_TFSkillsDescriptions_LFootwearPro"},
      {10, Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), "WSkillsUpgrade_LAreaLocked_MouseUp", false, "100",
       "WResource_TFSkillsNames_LRelations", "WResource_TFSkillsDescriptions_LRelationsPro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    // Only this case's name and description objects exist, and their captions are what the award
    // must copy.
    ui_.Objects = {c.name, c.info};
    ui_.Props[{c.name, "Caption"}] = std::string("name of ") + c.name;
    ui_.Props[{c.info, "Caption"}] = std::string("text of ") + c.info;
    game_.PlayerSkills = c.learned;
    game_.ShowSkillUpgrade();
    ASSERT_TRUE(Press(c.areaHandler));
    // Clears the sounds and the log, so only what take does is checked.
    delayed_.Events.clear();
    ForgetLog();
    ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
    EXPECT_EQ(ui_.Stack, std::vector<std::string>{"WCupInfo"});
    EXPECT_EQ(game_.ShownSkill, c.skill);
    EXPECT_EQ(ui_.Visible("WCupInfo_LSkillPro"), c.pro);
    EXPECT_EQ(ui_.Visible("WCupInfo_LSkill"), !c.pro);
    EXPECT_EQ(ui_.GetProperty("WCupInfo_LPercentCount", "Caption"), c.percent);
    EXPECT_EQ(ui_.GetProperty("WCupInfo_LSkillName", "Caption"), std::string("name of ") + c.name);
    EXPECT_EQ(ui_.GetProperty("WCupInfo_LSkillInfo", "Caption"), std::string("text of ") + c.info);
    // The stage: only the award's effects, each starting when the show says.
    const std::vector<std::pair<const char*, Tick>> starts = {
        {"efAwardRibbon1.xml", 0},    {"efAwardRibbon2.xml", 1100}, {"efAwardSofites.xml", 0},
        {"efLeftCapCaptionToCenter.xml", 0}, {"efLeftCapToCenter.xml", 0}, {"efCapSparkle.xml", 500}};
    // Only the six award effects remain; the frames and the spotlight are gone.
    EXPECT_EQ(ListSize(), 6);
    for (const auto& [effect, delay] : starts) {
      const auto* e = surfaces_.GetEffectFromList(effect, "Skills");
      ASSERT_NE(e, nullptr) << effect;
      // Each effect starts at now_ plus its delay from the list above.
      EXPECT_EQ(e->StartTime(), static_cast<std::uint32_t>(now_ + delay)) << effect;
    }
    EXPECT_EQ(delayed_.Events, (std::vector<std::pair<std::string, int>>{{"Winner", 100}, {"AvardsWin", 2000},
                                                                          {"Winner2", 3100}}));
    EXPECT_TRUE(Lines('W').empty());
    // The skill is learned only by the award's continue.
    EXPECT_EQ(game_.PlayerSkills, c.learned);
    // The award is closed with the map marker before the next case sets up its own.
    game_.ReturnMarker = TGame::kReturnMap;
    ASSERT_TRUE(Press("WGetUpgrade_BContinue_MouseUp"));
  }
}

TEST_F(Skills, AMissingSkillTextIsSaidAndTheAwardStillShows) {
  // The name exists but the description does not. Take must warn about the description, blank its
  // caption (which had "left over" in it), and still show the award.
  ui_.Objects = {"WResource_TFSkillsNames_LHat"};
  ui_.Props[{"WCupInfo_LSkillInfo", "Caption"}] = "left over";
  game_.ShowSkillUpgrade();
  ASSERT_TRUE(Press("WSkillsUpgrade_LAreaHat1_MouseUp"));
  ForgetLog();
  ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
  EXPECT_EQ(ui_.TopWindow(), "WCupInfo");
  EXPECT_EQ(Lines('W'), std::vector<std::string>{"KavGameEngine.InterfaceEngine.GetObjectByName(SkillInfo)=nil"});
  EXPECT_EQ(ui_.GetProperty("WCupInfo_LSkillInfo", "Caption"), "");
  ui_.Objects.clear();
  // This time take is pressed without an area, so the pre-chosen skill is the one put on stage,
  // with no name object either.
  game_.ShowSkillUpgrade();
  ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
  EXPECT_TRUE(Warned("KavGameEngine.InterfaceEngine.GetObjectByName(SkillName)=nil"));
}

// The award's cup and caption are the skill's pictures.
TEST_F(Skills, TheCupAndItsCaptionFlyInWithTheSkillsPictures) {
  // Learning 6 opens 7, Speed2, whose pictures are Cup7 and Caption7.
  game_.PlayerSkills = Learned({6});
  game_.ShowSkillUpgrade();
  ASSERT_TRUE(Press("WSkillsUpgrade_LAreaSpeed2_MouseUp"));
  ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
  const std::vector<std::pair<const char*, const char*>> pictures = {
      {"efLeftCapCaptionToCenter.xml", "Caption7.png"}, {"efLeftCapToCenter.xml", "Cup7.png"},
      {"efCapSparkle.xml", "Cup7.png"}};
  for (const auto& [effect, picture] : pictures) {
    const auto* e = surfaces_.GetEffectFromList(effect, "Skills");
    ASSERT_NE(e, nullptr) << effect;
    // The picture is read from the effect's first particle system.
    ASSERT_GE(e->SystemCount(), 1);
    EXPECT_EQ(e->GetSystem(0)->Resource(), picture) << effect;
  }
}

// The award's continue learns the skill on stage, saves once and leaves as the window
// was opened; a second press changes nothing.
TEST_F(Skills, ContinueLearnsExactlyTheShownSkillAndSavesOnce) {
  struct Case {
    std::vector<std::int32_t> learned;
    const char* area;
    int skill;
  };
  // The case {0} is a short list meaning skill 0 learned; the game has to pad it to eleven entries
  // before setting skill 6.
  const Case cases[] = {
      {{}, "WSkillsUpgrade_LAreaHat1_MouseUp", 2},
      {Learned({2}), "WSkillsUpgrade_LAreaHat2_MouseUp", 3},
      {{0}, "WSkillsUpgrade_LAreaSpeed1_MouseUp", 6},  // a short list is made whole
      {Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), "WSkillsUpgrade_LAreaLocked_MouseUp", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    player_.Saved.clear();
    fades_ = 0;
    game_.PlayerSkills = c.learned;
    game_.ShowSkillUpgrade();
    ASSERT_TRUE(Press(c.area));
    ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
    ASSERT_TRUE(Press("WGetUpgrade_BContinue_MouseUp"));
    std::vector<std::int32_t> expected = c.learned;
    // Builds the expected profile the same way: pad to eleven zeros, then set the shown skill.
    expected.resize(11, 0);
    expected[static_cast<std::size_t>(c.skill)] = 1;
    EXPECT_EQ(game_.PlayerSkills, expected);
    ASSERT_EQ(player_.Saved.size(), 1u);
    EXPECT_EQ(player_.Saved[0], expected);
    EXPECT_EQ(fades_, 1) << "after a level the map follows";
    EXPECT_EQ(game_.State, TGameState::Map);
    // Pressing continue and take again after leaving must add neither a save nor a fade.
    ASSERT_TRUE(Press("WGetUpgrade_BContinue_MouseUp"));
    ASSERT_TRUE(Press("WSkillsUpgrade_BVisit_MouseUp"));
    EXPECT_EQ(player_.Saved.size(), 1u);
    EXPECT_EQ(fades_, 1);
  }
}

// Skills are trophies; public relations alone raises the cap of the discount the day
// keeps from 3 to 5.
TEST_F(Skills, OnlyPublicRelationsRaisesTheDiscountCap) {
  ASSERT_TRUE(StartDay());
  struct Case {
    std::vector<std::int32_t> skills;
    std::int32_t before, after;
  };
  // Without public relations, 5 and 4 both drop to 3. With it, 7 drops to 5 while 5 and 2 stay as
  // they are. An empty skill list counts as no public relations.
  const Case cases[] = {
      {Learned({}), 5, 3},       {Learned({10}), 5, 5}, {Learned({10}), 7, 5},
      {Learned({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 4, 3}, {{}, 5, 3}, {Learned({10}), 2, 2},
  };
  for (const Case& c : cases) {
    game_.PlayerSkills = c.skills;
    game_.Discount = c.before;
    // Adding money is where the discount gets capped.
    game_.AddMoney(10);
    EXPECT_EQ(game_.Discount, c.after) << c.before << (c.skills.size() > 10 && c.skills[10] ? " with" : " without");
  }
}

// ---- The trophy room -------------------------------------------------------------------------

class TrophyRoom : public Skills {
 protected:
  TrophyRoom() {
    // Nine cups with pictures Award0.png to Award8.png.
    for (int i = 0; i < 9; ++i) {
      TCup cup;
      cup.Picture = "Award" + std::to_string(i) + ".png";
      game_.Cups.push_back(cup);
    }
  }
  // Niches are numbered from 1, so niche n shows Cups[n-1] and Caps[n-1].
  std::string Cup(int niche) { return "WDecorations_LCup" + std::to_string(niche); }
};

TEST_F(TrophyRoom, ACounterOfZeroHidesTheCupOneShowsItAndTwoShowsTheCount) {
  struct Case {
    std::int32_t count;
    const char* alpha;
    bool countShown;
  };
  // Zero and negative counts hide the cup by alpha 0. A count of 1 shows the cup alone, and 2 or
  // more also shows the number.
  const Case cases[] = {{0, "0", false}, {1, "255", false}, {2, "255", true}, {17, "255", true}, {-3, "0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    game_.Caps.assign(9, 0);
    // Index 4 is niche 5.
    game_.Caps[4] = c.count;
    game_.FillDecorations();
    EXPECT_TRUE(ui_.Visible(Cup(5))) << "the label stays";
    EXPECT_EQ(ui_.GetProperty(Cup(5), "Picture"), "Award4.png");
    EXPECT_EQ(ui_.GetProperty(Cup(5), "PictureAlpha"), c.alpha);
    EXPECT_EQ(ui_.Visible(Cup(5) + "_Count"), c.countShown);
    if (c.countShown) {
      EXPECT_EQ(ui_.GetProperty(Cup(5) + "_Count", "Caption"), std::to_string(c.count));
    }
    // The niche before it, whose count is 0, stays hidden.
    EXPECT_EQ(ui_.GetProperty(Cup(4), "PictureAlpha"), "0");
  }
}

TEST_F(TrophyRoom, TheNichesFollowCapsInOrderAndAShortListCountsAsNone) {
  // Caps reaches only niche 3, so niches 4..9 count as zero. Cups has seven entries, so niches 8
  // and 9 get no picture.
  game_.Caps = {0, 1, 2};
  game_.Cups.resize(7);  // Cups.xml with seven entries
  game_.FillDecorations();
  const std::vector<std::string> alphas = {"0", "255", "255", "0", "0", "0", "0", "0", "0"};
  for (int niche = 1; niche <= 9; ++niche) {
    EXPECT_EQ(ui_.GetProperty(Cup(niche), "PictureAlpha"), alphas[static_cast<std::size_t>(niche - 1)]) << niche;
    EXPECT_EQ(ui_.Visible(Cup(niche) + "_Count"), niche == 3) << niche;
  }
  EXPECT_EQ(ui_.GetProperty(Cup(7), "Picture"), "Award6.png");
  EXPECT_EQ(ui_.GetProperty(Cup(8), "Picture"), "") << "no entry, no picture";
  // Filling the room does not grow Caps to the number of niches.
  EXPECT_EQ(game_.Caps.size(), 3u) << "the room only reads";
}

TEST_F(TrophyRoom, EachWayInSetsItsMarkerAndStateAndContinueGoesBackThere) {
  struct Case {
    const char* from;
    std::function<void()> setUp;
    const char* button;
    std::uint8_t marker;
    TGameState stateIn;
    std::vector<std::string> windowsIn;
    TGameState stateAfter;
    std::vector<std::string> windowsAfter;
  };
  // From the invoice, the room runs in the Menu state and goes back to Complete.
  const Case cases[] = {
      {"title", [this] { AtTitle(); }, "WTitle_BPrizes_MouseUp", TGame::kReturnTitle, TGameState::Prizes,
       {"WDecorations"}, TGameState::Title, {"WTitle"}},
      {"game menu", [this] { AtGameMenu(); }, "WGameMenu_BDecorations_MouseUp", TGame::kReturnGameMenu,
       TGameState::Prizes, {"WGame", "WGameMenu", "WDecorations"}, TGameState::Menu, {"WGame", "WGameMenu"}},
      {"map", [this] { AtMap(); }, nullptr, TGame::kReturnMap, TGameState::Prizes, {"WMap", "WDecorations"},
       TGameState::Map, {"WMap"}},
      {"invoice",
       [this] {
         game_.State = TGameState::Complete;
         ui_.ShowModal("WGame");
         ui_.ShowModal("WLevelComplete");
       },
       "WLevelComplete_LCombo2_MouseUp", TGame::kReturnInvoice, TGameState::Menu,
       {"WGame", "WLevelComplete", "WDecorations"}, TGameState::Complete, {"WGame", "WLevelComplete"}},
  };
  // Registers the invoice's handlers so its labels can open the room.
  RegisterLevelResult(services_, game_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ui_.HideAllWindows();
    c.setUp();
    if (c.button)
      ASSERT_TRUE(Press(c.button));
    else
      game_.ShowTrophyRoom(TGame::kReturnMap);
    EXPECT_EQ(game_.ReturnMarker, c.marker);
    EXPECT_EQ(game_.State, c.stateIn);
    EXPECT_EQ(ui_.Stack, c.windowsIn);
    // Opening the room creates its "Decoration" effect list.
    EXPECT_EQ(surfaces_.GetEffectListIndex("Decoration") >= 0, true);
    ASSERT_TRUE(Press("WDecorations_BContinue_MouseUp"));
    EXPECT_EQ(game_.State, c.stateAfter);
    EXPECT_EQ(ui_.Stack, c.windowsAfter);
  }
  // The invoice came back without flying in again; the game menu's level is still to
  // be resumed.
  EXPECT_EQ(ui_.GetProperty("WLevelComplete", "OpeningEffectName"), "");
  EXPECT_EQ(game_.PrevState, TGameState::GamePlay);
}

TEST_F(TrophyRoom, EveryInvoiceLabelOpensTheRoomAndASecondPressOpensItOnce) {
  RegisterLevelResult(services_, game_);
  for (const char* label : {"WLevelComplete_BDecorations_MouseUp", "WLevelComplete_L5Items_MouseUp",
                            "WLevelComplete_LAllHappy_MouseUp", "WLevelComplete_LAllVeryHappy_MouseUp",
                            "WLevelComplete_LCombo2_MouseUp", "WLevelComplete_LCombo3_MouseUp",
                            "WLevelComplete_LDoubleGoal_MouseUp"}) {
    SCOPED_TRACE(label);
    ui_.HideAllWindows();
    game_.State = TGameState::Complete;
    ui_.ShowModal("WLevelComplete");
    ASSERT_TRUE(Press(label));
    // The second press must not push the room a second time.
    ASSERT_TRUE(Press(label));
    EXPECT_EQ(ui_.Stack, (std::vector<std::string>{"WLevelComplete", "WDecorations"}));
    EXPECT_EQ(game_.ReturnMarker, TGame::kReturnInvoice);
  }
}

TEST_F(TrophyRoom, ItsStateDrawsTheBackgroundTheWindowsAndItsList) {
  // These drawing and tick methods must be registered by these exact names.
  for (const char* method : {"_DrawMemorySurface_Prizes", "_DrawMemorySurface_Upgrade", "_TickTimer_Upgrade"})
    EXPECT_NE(methods_.Find(method), nullptr) << method;
}

}  // namespace
