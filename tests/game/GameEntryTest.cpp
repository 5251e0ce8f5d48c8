// A new game, Continue and the map's Play: which episode and level they read, what the
// player owns afterwards, what is saved, and that a damaged episode costs the player
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/KavInterfaceOwner.h"
#include "game/GameEntry.h"
#include "tests/game/EpisodeFixture.h"

namespace {

using episode_test::EpisodeFixture;
using episode_test::Replaced;

// The player profile kept in memory: what the game was saved with, and the calls.
class TFakePlayer : public IGamePlayerData {
 public:
  std::vector<std::int32_t> StoredUpgrades{20, 999};
  std::int32_t StoredLevel = 3;
  int Clears = 0, Saves = 0;
  std::vector<std::int32_t> SavedUpgrades;

  void Load(TGame& game) override {
    game.Upgrades = StoredUpgrades;
    game.CurrentLevel = StoredLevel;
  }
  bool Save(const TGame& game) override {
    ++Saves;
    SavedUpgrades = game.Upgrades;
    StoredUpgrades = game.Upgrades;
    StoredLevel = game.CurrentLevel;
    return true;
  }
  void ClearGame() override {
    ++Clears;
    StoredUpgrades = {-1};
    StoredLevel = 0;
  }
  // The holder's arithmetic on the game, then one save.
  bool FinishGame(TGame& game) override {
    std::int32_t awards = 0;
    for (const std::int32_t n : game.Caps) awards += n;
    game.TotalCoins += awards * 500 + game.VipCount * 1000;
    game.CurrentEpisod = 1;
    game.CurrentLevel = 0;
    game.WinGame = 1;
    return Save(game);
  }
  std::int32_t GetInteger(const std::string&) const override { return 0; }
  void SetInteger(const std::string&, std::int32_t) override {}
};

class GameEntry : public EpisodeFixture {
 protected:
  GameEntry() {
    services_.Player = &player_;
    services_.Notify = [this](const std::string& text) { notices_.push_back(text); };
  }
  TFakePlayer player_;
  std::vector<std::string> notices_;
};

TEST_F(GameEntry, ANewGameReplacesTheOwnedZonesByTheEpisodesStartZonesAndSaves) {
  WriteScene(episode_test::kScene);
  game_.CurrentEpisod = 3;
  game_.UltimateMode = true;
  ASSERT_TRUE(StartNewGame(game_));
  EXPECT_EQ(player_.Clears, 1);
  EXPECT_EQ(player_.Saves, 1);
  EXPECT_EQ(player_.SavedUpgrades, (std::vector<std::int32_t>{101, 15, 30}));
  EXPECT_EQ(game_.CurrentEpisod, 1);
  EXPECT_EQ(game_.CurrentLevel, 0);
  EXPECT_FALSE(game_.UltimateMode);
  EXPECT_EQ(game_.Episod.FileName, "Scene1.xml");
  EXPECT_EQ(game_.LevelIndex, 0);
  EXPECT_TRUE(notices_.empty());
}

// Each way the first day cannot start: the player's profile is neither reset nor
// written, and the player is told.
TEST_F(GameEntry, ANewGameThatCannotStartLeavesThePlayerUntouched) {
  struct Case {
    const char* name;
    std::string scene;  // empty: no episode file at all
  };
  const Case cases[] = {
      {"no episode file", ""},
      {"a broken file", std::string(episode_test::kScene).substr(0, 400)},
      {"no cash desk", Replaced(episode_test::kScene, "Type=\"Kassa\"", "Type=\"Begin\"")},
      {"a first level of no length", Replaced(episode_test::kScene, "LevelTime=\"240\"", "LevelTime=\"0\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.PathOf("Data/XMLS_Levels/Scene1.xml"));
    game_.FreeEpisod();
    if (!c.scene.empty()) WriteScene(c.scene);
    else WriteScene("<unrelated/>", "Other.xml");
    player_ = TFakePlayer{};
    notices_.clear();
    game_.Upgrades = {20, 999};
    EXPECT_FALSE(StartNewGame(game_));
    EXPECT_EQ(player_.Clears, 0);
    EXPECT_EQ(player_.Saves, 0);
    EXPECT_EQ(game_.Upgrades, (std::vector<std::int32_t>{20, 999}));
    EXPECT_EQ(notices_.size(), 1u);
  }
}

// Continue saves the player and opens the map; the episode is read by the map's Play.
TEST_F(GameEntry, ContinueOpensTheMapAndReadsNoEpisode) {
  WriteScene(episode_test::kScene);
  game_.CurrentEpisod = 1;
  game_.CurrentLevel = 1;
  ASSERT_TRUE(ContinueSavedGame(game_));
  EXPECT_EQ(game_.State, TGameState::Map);
  EXPECT_EQ(player_.Saves, 1);
  EXPECT_TRUE(game_.Episod.FileName.empty());
  EXPECT_EQ(game_.LevelIndex, -1);
}

TEST_F(GameEntry, PlayOnTheFirstLevelOfAnEpisodeAddsItsStartZones) {
  WriteScene(episode_test::kScene);
  game_.CurrentEpisod = 1;
  game_.CurrentLevel = 0;
  game_.Upgrades = {30, 20, -1, 999};
  game_.MapPlay();
  EXPECT_EQ(player_.Saves, 1) << "saved after the zones are added";
  EXPECT_EQ(player_.SavedUpgrades, (std::vector<std::int32_t>{30, 20, -1, 999, 101, 15}))
      << "appended, never removed; unknown IDs and -1 stay";
  EXPECT_EQ(player_.Clears, 0);
  EXPECT_EQ(game_.LevelIndex, 0);
}

TEST_F(GameEntry, PlayOnALaterLevelReadsThatLevelAndKeepsTheOwnedZones) {
  WriteScene(episode_test::kScene);
  game_.CurrentEpisod = 1;
  game_.CurrentLevel = 1;
  game_.Upgrades = {30};
  game_.MapPlay();
  EXPECT_EQ(game_.LevelIndex, 1);
  EXPECT_EQ(game_.Level.Goal, 6);
  EXPECT_EQ(player_.Saves, 0);
  // The day's new features (AddZones of level 2) become the player's as the day starts.
  EXPECT_EQ(game_.Upgrades, (std::vector<std::int32_t>{30, 20}));
}

TEST_F(GameEntry, PlayOfAMissingEpisodeOrLevelRefusesWithOneErrorLine) {
  WriteScene(episode_test::kScene);
  struct Case {
    std::int32_t episode, level;
  };
  for (const Case c : {Case{0, 0}, Case{1, 5}}) {
    SCOPED_TRACE(std::to_string(c.episode) + "-" + std::to_string(c.level));
    ForgetLog();
    notices_.clear();
    game_.CurrentEpisod = c.episode;
    game_.CurrentLevel = c.level;
    game_.MapPlay();
    // The small game folder lacks the gameplay's pictures: their lines are not counted.
    const std::vector<std::string> errors = Lines('E');
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& l) { return l.find("LoadSurfFromFileOrFileFolder") == std::string::npos; }),
              1);
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_EQ(player_.Saves, 0);
  }
}

// Episodes 2 to 7 come with a later version: the map's Play says so (a hint, no error,
// no message box) and keeps the profile. An episode whose file the game folder does hold
// is played.
TEST_F(GameEntry, PlayInAnEpisodeThisVersionDoesNotShipSaysSoWithoutAnError) {
  WriteScene(episode_test::kScene);
  for (const std::int32_t episode : {2, 7}) {
    SCOPED_TRACE("episode " + std::to_string(episode));
    ForgetLog();
    notices_.clear();
    game_.CurrentEpisod = episode;
    game_.CurrentLevel = 0;
    game_.MapPlay();
    EXPECT_TRUE(Lines('E').empty());
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(player_.Saves, 0);
    const std::string hint = "TKavGameEngine.WMap_BPlay_MouseUp - Scene" + std::to_string(episode) +
                             ".xml is not part of this version of the game yet";
    const std::vector<std::string> hints = Lines('H');
    EXPECT_EQ(std::count_if(hints.begin(), hints.end(),
                            [&](const std::string& l) { return l.find(hint) != std::string::npos; }),
              1);
    EXPECT_EQ(game_.CurrentEpisod, episode);
  }
  WriteScene(episode_test::kScene, "Scene2.xml");
  game_.CurrentEpisod = 2;
  game_.MapPlay();
  EXPECT_EQ(game_.Episod.FileName, "Scene2.xml");
}

// The buttons are widget handlers of the gameplay: a failure inside is one error line
// under the main form's name, and the program goes on.
TEST_F(GameEntry, TheButtonsAreRegisteredAsWidgetHandlersThatCatchTheirFailures) {
  kav::TKavHandlerTable handlers;
  TMethodRegistry methods;
  services_.UiHandlers = &handlers;
  services_.Methods = &methods;
  RegisterGameEntry(services_, game_);
  EXPECT_TRUE(handlers.Has("WContinue_BNewGame_MouseUp"));
  EXPECT_TRUE(handlers.Has("WContinue_BPlaySaved_MouseUp"));

  services_.Widget("WBroken_BOk_MouseUp", [] { throw std::runtime_error("no such thing"); });
  ForgetLog();
  EXPECT_TRUE(handlers.ExecMethod("WBroken_BOk_MouseUp", nullptr));
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"TKavGameEngine.WBroken_BOk_MouseUp no such thing"}));

  bool ticked = false;
  services_.State(THandlerKind::TickTimer, TGameState::GamePlay, [&] { ticked = true; });
  const TFormMethod* tick = methods.Find("_TickTimer_GamePlay");
  ASSERT_NE(tick, nullptr);
  (*tick)();
  EXPECT_TRUE(ticked);
}

}  // namespace
