// Player profiles: creating, renaming, deleting and selecting players, their ids, the
// copy to and from TGame, the player list's rows, UTF-8 names, and files that are
// damaged or cannot be written without the player's data being lost.
#include "app/PlayersHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/OptionsHolder.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "game/PlayerFields.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;

using kav::test::ReadAll;
using kav::test::WriteAll;

// Each fixture test builds a temporary folder holding a user folder and a game folder with a small
// options template and players template. It starts TOptionsHolder and then TPlayersHolder from
// them, and drives the holders and a TGame through their public calls. Restart repeats the start
// with fresh holders reading what is on disk, so its results show what was saved. Log lines are
// read by kind ('W', 'E', 'H'). The options template's Player_id default of 5 is why the first new
// player gets id 5.
const char kOptionsTemplate[] =
    "<OptionsTemplate>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Version\" Default=\"1\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"FromFileFolder\" Default=\"1\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"FullScreenMode\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"BitsPerPixel\" Default=\"32\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"MusicVolume\" Default=\"70\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"SoundVolume\" Default=\"70\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"DebugMode\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"TestingMode\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Player_id\" Default=\"5\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Copy_n\" Default=\"0\"/>\r\n"
    "</OptionsTemplate>\r\n";

// The short array defaults here (Caps three values, MG and Levels two) set the lengths these tests
// see. For example, an empty MG loads back as {0, 0}.
const char kPlayersTemplate[] =
    "<PlayersTemplate>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Player_id\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"CurrentEpisod\" Default=\"1\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"CurrentLevel\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"CurrentCoins\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"TotalCoins\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"VipCount\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Discount\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Loss\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Trays\" Default=\"1\"/>\r\n"
    "  <Property Type=\"INTEGER_ARRAY\" Name=\"Upgrades\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER_ARRAY\" Name=\"Caps\" Default=\"0 0 0\"/>\r\n"
    "  <Property Type=\"INTEGER_ARRAY\" Name=\"MG\" Default=\"0 0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"WinGame\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"ShowUltimateHint\" Default=\"1\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"CurrentScore\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER_ARRAY\" Name=\"Levels\" Default=\"0 0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"PersCount\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"ShowInHighScores\" Default=\"1\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Submit\" Default=\"0\"/>\r\n"
    "  <Property Type=\"INTEGER_ARRAY\" Name=\"Skills\" Default=\"0 0 0\"/>\r\n"
    "</PlayersTemplate>\r\n";

class PlayersHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test's name gives it its own folder. The folder is removed first, so nothing left by an
    // earlier run is loaded.
    root_ = fs::temp_directory_path() /
            ("tavorin-players-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "user");
    WriteAll(root_ / "game" / "Data" / "Scripts" / "OptionsTemplate.xml", kOptionsTemplate);
    WriteAll(root_ / "game" / "Data" / "Scripts" / "PlayersTemplate.xml", kPlayersTemplate);
    log_ = std::make_unique<kav::test::MarkedLog>((root_ / "log.txt").string());
  }
  void TearDown() override {
    log_.reset();
    fs::remove_all(root_);
  }

  // Both paths end in "/" because the holders join file names to them as text.
  std::string User() const { return (root_ / "user").string() + "/"; }
  std::string Game() const { return (root_ / "game").string() + "/"; }
  fs::path File() const { return root_ / "user" / "Players.dat"; }

  // The start-up: templates, options, the players file and the current player.
  void Start(TOptionsHolder& o, TPlayersHolder& p, TGame& g) {
    o.PrefDir = User();
    // Options load and save before the players load, so the saved options hold the id counter that
    // CreatePlayer and Restart read.
    o.ApplyTemplate(Game(), nullptr);
    ASSERT_TRUE(o.LoadOptions());
    ASSERT_TRUE(o.SaveOptions());
    p.PrefDir = User();
    p.ApplyTemplate(Game(), nullptr);
    // The results are not checked, so tests with damaged or missing files still get through the
    // start.
    p.LoadPlayersFile();
    p.LoadPlayer(g);
  }
  void Start() { Start(options, players, game); }
  // A second start from what is on disk.
  void Restart() {
    TOptionsHolder o;
    TPlayersHolder p;
    Start(o, p, reGame);  // every profile value of reGame is loaded anew
    // The counter read back from disk; after players with ids 5 and 6 it is 7.
    reOptions = o.PlayerIdCounter();
    reNames = p.PlayerNames();
    reCurrent = p.CurrentPlayerName();
  }
  void Create(const std::string& name, bool fromList = true) {
    // An ASSERT in this helper returns only from Create, not from the calling test.
    ASSERT_EQ(players.CreatePlayer(name, fromList, options, game), TNameResult::Done) << name;
  }

  std::vector<std::string> Lines(char kind) { return log_->Lines(kind); }
  void ForgetLog() { log_->Forget(); }

  fs::path root_;
  std::unique_ptr<kav::test::MarkedLog> log_;
  TOptionsHolder options;
  TPlayersHolder players;
  TGame game;
  // What Restart found.
  int reOptions = 0;
  Names reNames;
  std::string reCurrent;
  TGame reGame;
};

}  // namespace

// ---------------------------------------------------------------------------
// Names and texts

struct NameCase {
  const char* typed;
  const char* name;
};

class PlayerNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlayerNames, AreCleanedBeforeUse) {
  EXPECT_EQ(NormalizePlayerName(GetParam().typed), GetParam().name) << GetParam().typed;
}

// Going by the table, spaces, tabs and line ends are trimmed and an inner space is kept. Control
// bytes are removed, and a name of spaces becomes empty. Valid multi-byte UTF-8 passes unchanged,
// while an invalid byte is replaced rather than dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerNames,
    ::testing::Values(NameCase{"Anna", "Anna"}, NameCase{"  Anna  ", "Anna"}, NameCase{"\tAnna\r\n", "Anna"},
                      NameCase{"Anna Lee", "Anna Lee"}, NameCase{"An\x01na\x7F", "Anna"}, NameCase{"   ", ""},
                      NameCase{"", ""}, NameCase{"J\xC3\xBCrgen \xC3\x98rsted", "J\xC3\xBCrgen \xC3\x98rsted"},
                      NameCase{"\xD0\xAE\xD0\xBB\xD0\xB8\xD1\x8F", "\xD0\xAE\xD0\xBB\xD0\xB8\xD1\x8F"},
                      NameCase{"Bad\xFF", "Bad\xEF\xBF\xBD"}, NameCase{"a\xC2\x85z", "az"},
                      NameCase{"\xF0\x9F\x8E\xAC Star", "\xF0\x9F\x8E\xAC Star"}));

struct LevelCase {
  int episode, level;
  const char* text;
};

class PlayerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(PlayerLevels, ShowEpisodeAndLevelFromOne) {
  EXPECT_EQ(PlayerLevelText(GetParam().episode, GetParam().level), GetParam().text);
}

// The level is shown from one, so {3, 4} gives "3-5". Episode 8 at level 0, the won game, shows as
// "7-7", while {8, 1} shows "8-2".
INSTANTIATE_TEST_SUITE_P(Table, PlayerLevels,
                         ::testing::Values(LevelCase{1, 0, "1-1"}, LevelCase{3, 4, "3-5"}, LevelCase{7, 6, "7-7"},
                                           LevelCase{8, 0, "7-7"}, LevelCase{8, 1, "8-2"}));

TEST(PlayerCellScript, WritesTheNameQuotedWithItsMarkupAsEntities) {
  EXPECT_EQ(PlayerCellScript("Anna"), "Text=\"Anna\";");
  // Quotes, ampersand and angle brackets become entities, so a name cannot end the quoted Text
  // value early.
  EXPECT_EQ(PlayerCellScript("Ann \"B\" & <C>"), "Text=\"Ann &quot;B&quot; &amp; &lt;C&gt;\";");
}

// ---------------------------------------------------------------------------
// Creating players

TEST_F(PlayersHolderTest, AFirstStartHasNoPlayersAndLogsNothingAboutIt) {
  // The log is cleared before the start, so only the start's own lines are checked.
  ForgetLog();
  Start();
  EXPECT_FALSE(players.HasCurrentPlayer());
  EXPECT_EQ(players.PlayerCount(), 0);
  EXPECT_EQ(game.PlayerName, "");
  // With no player, nothing is written to disk.
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(Lines('W').empty());
  EXPECT_TRUE(Lines('E').empty());
}

TEST_F(PlayersHolderTest, NewPlayersGetConsecutiveIdsAndTheOptionsHoldTheNextFreeOne) {
  Start();
  Create("Anna", false);
  EXPECT_EQ(game.PlayerName, "Anna");
  // The first id comes from the options template's default of 5.
  EXPECT_EQ(game.PlayerId, 5);
  Create("Ben");
  EXPECT_EQ(game.PlayerName, "Ben");
  EXPECT_EQ(game.PlayerId, 6);
  EXPECT_EQ(options.PlayerIdCounter(), 7);

  Restart();
  EXPECT_EQ(reOptions, 7) << "options.cfg holds the next free id";
  EXPECT_EQ(reNames, (Names{"Anna", "Ben"}));
  EXPECT_EQ(reCurrent, "Ben");
  EXPECT_EQ(reGame.PlayerId, 6);
  const std::string file = ReadAll(File());
  // Each profile stores its own id in the file.
  EXPECT_NE(file.find("<Player_id>5</Player_id>"), std::string::npos) << file;
  EXPECT_NE(file.find("<Player_id>6</Player_id>"), std::string::npos) << file;
}

TEST_F(PlayersHolderTest, IdsStayUniqueWhenTheOptionsCounterWasReset) {
  Start();
  Create("Anna");
  Create("Ben");
  // The counter 5 is below the ids already held, 5 and 6. NextFreePlayerId gives 7, one above the
  // highest profile, so no id is handed out twice.
  options.SetPlayerIdCounter(5);  // as after a Version reset of the options
  EXPECT_EQ(players.NextFreePlayerId(options), 7);
  Create("Cleo");
  EXPECT_EQ(game.PlayerId, 7);
  EXPECT_EQ(options.PlayerIdCounter(), 8);
}

// A hand-edited options.cfg or Players.dat holding ids at the top of the integer range:
// the counter is refused with one error and new players still get unused ids.
TEST_F(PlayersHolderTest, IdsAtTheTopOfTheRangeAreNotGrownPast) {
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  Start();
  options.SetPlayerIdCounter(kTop);
  // With no profiles, a counter at the top of the range gives 1, and exactly one error is logged.
  EXPECT_EQ(players.NextFreePlayerId(options), 1) << "no profiles yet";
  ASSERT_EQ(Lines('E').size(), 1u);
  EXPECT_NE(Lines('E')[0].find("Player_id 2147483647 in options.cfg cannot grow"), std::string::npos)
      << Lines('E')[0];
  Create("Anna");  // 1
  Create("Ben");   // 2
  EXPECT_EQ(game.PlayerId, 2);
  options.SetPlayerIdCounter(kTop);
  // The counter is at the top again, but Cleo gets 3, the highest profile (2) plus one, and the
  // counter moves to 4.
  Create("Cleo");
  EXPECT_EQ(game.PlayerId, 3) << "one above the highest profile";
  EXPECT_EQ(options.PlayerIdCounter(), 4);
  // A profile holding the largest id (or the one below it): the lowest free id.
  for (const std::int32_t held : {kTop, kTop - 1}) {
    // Cleo is the current player, so this sets her stored id.
    players.Holder.SetInteger("Player_id", held);  // Cleo's
    players.Holder.SaveCurrentState();
    options.SetPlayerIdCounter(kTop);
    // With the top id (or the one below it) held, the next id is 3, the lowest id no profile
    // holds, since Anna has 1 and Ben has 2.
    EXPECT_EQ(players.NextFreePlayerId(options), 3) << held;
  }
  // Dora gets 3 because Cleo still holds kTop - 1 from the last loop pass.
  Create("Dora");
  EXPECT_EQ(game.PlayerId, 3);
  EXPECT_EQ(options.PlayerIdCounter(), 4);
}

TEST_F(PlayersHolderTest, EmptyAndDuplicateNamesCreateNothing) {
  Start();
  Create("Anna");
  const std::string file = ReadAll(File());
  // Both ways of creating refuse empty and duplicate names alike, and trimming comes before the
  // duplicate check.
  for (const bool fromList : {false, true}) {
    EXPECT_EQ(players.CreatePlayer("   ", fromList, options, game), TNameResult::Empty);
    EXPECT_EQ(players.CreatePlayer("", fromList, options, game), TNameResult::Empty);
    EXPECT_EQ(players.CreatePlayer("Anna", fromList, options, game), TNameResult::Exists);
    EXPECT_EQ(players.CreatePlayer("  Anna ", fromList, options, game), TNameResult::Exists);
  }
  EXPECT_EQ(players.CreatePlayer("anna", true, options, game), TNameResult::Done) << "names keep their case";
  EXPECT_EQ(players.PlayerNames(), (Names{"Anna", "anna"}));
  // Only Anna (5) and anna (6) took ids, so the counter is 7.
  EXPECT_EQ(options.PlayerIdCounter(), 7) << "refused names use no id";
}

TEST_F(PlayersHolderTest, CreatingFromTheListKeepsTheOutgoingPlayersValues) {
  Start();
  Create("Anna");
  // Anna is current, so this changes her value in the holder. Creating Ben next keeps the 500 for
  // Anna.
  players.Holder.SetInteger("TotalCoins", 500);
  Create("Ben");
  EXPECT_EQ(game.TotalCoins, 0) << "the new player starts from the defaults";
  ASSERT_TRUE(players.SelectPlayer("Anna", game));
  EXPECT_EQ(game.TotalCoins, 500);
}

// ---------------------------------------------------------------------------
// Renaming, deleting, selecting

TEST_F(PlayersHolderTest, RenameRefusesEmptyAndExistingNamesAndFollowsTheCurrentPlayer) {
  Start();
  Create("Anna");
  Create("Ben");
  EXPECT_EQ(players.RenamePlayer("Anna", "  ", game), TNameResult::Empty);
  // The trailing space is trimmed, so the new name equals the old one.
  EXPECT_EQ(players.RenamePlayer("Anna", "Anna ", game), TNameResult::Unchanged);
  EXPECT_EQ(players.RenamePlayer("Anna", "Ben", game), TNameResult::Exists);
  EXPECT_EQ(players.RenamePlayer("Nobody", "Cleo", game), TNameResult::NotFound);
  EXPECT_EQ(players.PlayerNames(), (Names{"Anna", "Ben"}));

  EXPECT_EQ(players.RenamePlayer("Anna", "Ada", game), TNameResult::Done);
  // The game follows a rename only when the current player is renamed.
  EXPECT_EQ(game.PlayerName, "Ben") << "Anna was not the current player";
  EXPECT_EQ(players.RenamePlayer("Ben", "Bert", game), TNameResult::Done);
  EXPECT_EQ(game.PlayerName, "Bert");
  Restart();
  EXPECT_EQ(reNames, (Names{"Ada", "Bert"}));
  EXPECT_EQ(reCurrent, "Bert");
}

TEST_F(PlayersHolderTest, DeletingAnotherPlayerKeepsTheCurrentOne) {
  Start();
  Create("Anna");
  Create("Ben");
  game.TotalCoins = 77;  // progress not saved yet
  // Deleting another player does not reload the game, so the unsaved 77 stays.
  EXPECT_TRUE(players.DeletePlayer("Anna", game));
  EXPECT_EQ(players.CurrentPlayerName(), "Ben");
  EXPECT_EQ(game.TotalCoins, 77);
  // The name is gone, so a second delete returns false.
  EXPECT_FALSE(players.DeletePlayer("Anna", game));
  Restart();
  EXPECT_EQ(reNames, (Names{"Ben"}));
}

TEST_F(PlayersHolderTest, DeletingTheCurrentPlayerLoadsWhoeverIsCurrentNow) {
  Start();
  Create("Anna");
  players.Holder.SetInteger("TotalCoins", 300);
  Create("Ben");
  EXPECT_TRUE(players.DeletePlayer("Ben", game));
  // Anna is current again, and her values, including the 300, are loaded into the game.
  EXPECT_EQ(players.CurrentPlayerName(), "Anna") << "the player before the deleted one";
  EXPECT_EQ(game.PlayerName, "Anna");
  EXPECT_EQ(game.TotalCoins, 300);

  // The first player has none before it: no player is current, the title asks for a name.
  Create("Cleo");
  // Anna is now first in the list, so deleting her while she is current leaves no player current,
  // although Cleo remains.
  ASSERT_TRUE(players.SelectPlayer("Anna", game));
  EXPECT_TRUE(players.DeletePlayer("Anna", game));
  EXPECT_FALSE(players.HasCurrentPlayer());
  EXPECT_EQ(game.PlayerName, "");
  // With no current player, the game gets the template defaults.
  EXPECT_EQ(game.TotalCoins, 0);
  EXPECT_EQ(players.PlayerNames(), (Names{"Cleo"}));
}

TEST_F(PlayersHolderTest, DeletingTheLastPlayerLeavesNoneAndClearsTheGame) {
  Start();
  Create("Anna");
  game.TotalCoins = 40;
  EXPECT_TRUE(players.DeletePlayer("Anna", game));
  EXPECT_FALSE(players.HasCurrentPlayer()) << "the title asks for a name";
  EXPECT_EQ(game.PlayerName, "");
  EXPECT_EQ(game.TotalCoins, 0);
  Restart();
  EXPECT_TRUE(reNames.empty());
  EXPECT_EQ(reCurrent, "");
}

TEST_F(PlayersHolderTest, SelectingAPlayerLoadsItIntoTheGame) {
  Start();
  Create("Anna");
  game.CurrentEpisod = 3;
  // Saved before Ben is created, so Anna's episode 3 is on disk.
  ASSERT_TRUE(players.SavePlayer(game));
  Create("Ben");
  EXPECT_EQ(game.CurrentEpisod, 1);
  EXPECT_FALSE(players.SelectPlayer("Nobody", game));
  // A failed select leaves Ben loaded.
  EXPECT_EQ(game.PlayerName, "Ben");
  ASSERT_TRUE(players.SelectPlayer("Anna", game));
  EXPECT_EQ(game.PlayerName, "Anna");
  EXPECT_EQ(game.CurrentEpisod, 3);
  Restart();
  EXPECT_EQ(reCurrent, "Anna") << "the next start begins with the chosen player";
  EXPECT_EQ(reGame.CurrentEpisod, 3);
}

// ---------------------------------------------------------------------------
// UTF-8 names

TEST_F(PlayersHolderTest, NamesWithAccentsCyrillicAndMarkupSurviveEverything) {
  const std::string juergen = "J\xC3\xBCrgen \xC3\x98rsted";
  const std::string julia = "\xD0\xAE\xD0\xBB\xD0\xB8\xD1\x8F";
  const std::string marked = "Ann \"B\" & <C>'s";
  const std::string juliaRenamed = julia + " \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB0";
  Start();
  Create(juergen, false);
  Create(julia);
  Create(marked);
  // A duplicate multi-byte name is refused like any other duplicate.
  EXPECT_EQ(players.CreatePlayer(julia, true, options, game), TNameResult::Exists);
  Restart();
  EXPECT_EQ(reNames, (Names{juergen, julia, marked}));
  EXPECT_EQ(reCurrent, marked);
  EXPECT_EQ(reGame.PlayerName, marked);

  EXPECT_EQ(players.RenamePlayer(julia, juliaRenamed, game), TNameResult::Done);
  ASSERT_TRUE(players.SelectPlayer(juliaRenamed, game));
  EXPECT_EQ(game.PlayerName, juliaRenamed);
  Restart();
  EXPECT_EQ(reNames, (Names{juergen, juliaRenamed, marked}));
  EXPECT_EQ(reCurrent, juliaRenamed);
  EXPECT_NE(ReadAll(File()).find(juergen), std::string::npos) << "stored as UTF-8 bytes";
}

// ---------------------------------------------------------------------------
// The game's copy of the current player

TEST_F(PlayersHolderTest, LoadPlayerCopiesTheValuesAndAlwaysGivesOneTray) {
  // The file is written before Start, so LoadPlayer reads it. CurrentState 0 makes Anna current.
  WriteAll(File(),
           "<Root CurrentState=\"0\"><State Name=\"Anna\"><Player_id>12</Player_id><CurrentEpisod>4</CurrentEpisod>"
           "<CurrentLevel>2</CurrentLevel><CurrentCoins>150</CurrentCoins><TotalCoins>900</TotalCoins>"
           "<VipCount>3</VipCount><Discount>10</Discount><Loss>20</Loss><Trays>3</Trays>"
           "<Upgrades>4 7 </Upgrades><Caps>1 0 2 </Caps><MG>1 1 </MG></State></Root>");
  // The game holds 3 beforehand, so a 1 afterwards shows that loading sets it.
  game.Trays = 3;
  Start();
  EXPECT_EQ(game.PlayerName, "Anna");
  EXPECT_EQ(game.PlayerId, 12);
  EXPECT_EQ(game.CurrentEpisod, 4);
  EXPECT_EQ(game.CurrentLevel, 2);
  EXPECT_EQ(game.CurrentCoins, 150);
  EXPECT_EQ(game.TotalCoins, 900);
  EXPECT_EQ(game.VipCount, 3);
  EXPECT_EQ(game.Discount, 10);
  EXPECT_EQ(game.Loss, 20);
  EXPECT_EQ(game.Trays, 1) << "a stored tray count has no effect";
  EXPECT_EQ(game.Upgrades, (Ints{4, 7}));
  EXPECT_EQ(game.Caps, (Ints{1, 0, 2}));
  EXPECT_EQ(game.MG, (Ints{1, 1}));
  EXPECT_EQ(Lines('H').back(), "TKavGameEngine.LoadPlayers - Done");
}

TEST_F(PlayersHolderTest, WithNoCurrentPlayerTheGameGetsTheDefaults) {
  // Without a CurrentState attribute, the profile is counted but no player is current.
  WriteAll(File(), "<Root><State Name=\"Anna\"><CurrentEpisod>4</CurrentEpisod></State></Root>");
  // These values are set beforehand to show that the defaults overwrite them.
  game.CurrentEpisod = 6;
  game.PlayerName = "Old";
  Start();
  EXPECT_FALSE(players.HasCurrentPlayer());
  EXPECT_EQ(players.PlayerCount(), 1);
  EXPECT_EQ(game.PlayerName, "");
  EXPECT_EQ(game.CurrentEpisod, 1);
  EXPECT_EQ(game.Caps, (Ints{0, 0, 0}));
}

TEST_F(PlayersHolderTest, SavePlayerWritesTheGamesValuesBack) {
  Start();
  Create("Anna");
  game.CurrentEpisod = 2;
  game.CurrentLevel = 3;
  game.TotalCoins = 1234;
  game.CurrentCoins = 99;
  game.VipCount = 4;
  game.Discount = 15;
  game.Loss = 10;
  game.Upgrades = {3, 8};
  game.Caps = {1, 2, 3};
  game.MG = {};
  ASSERT_TRUE(players.SavePlayer(game));
  Restart();
  EXPECT_EQ(reGame.CurrentEpisod, 2);
  EXPECT_EQ(reGame.CurrentLevel, 3);
  EXPECT_EQ(reGame.TotalCoins, 1234);
  EXPECT_EQ(reGame.CurrentCoins, 99);
  EXPECT_EQ(reGame.VipCount, 4);
  EXPECT_EQ(reGame.Discount, 15);
  EXPECT_EQ(reGame.Loss, 10);
  EXPECT_EQ(reGame.Upgrades, (Ints{3, 8}));
  EXPECT_EQ(reGame.Caps, (Ints{1, 2, 3}));
  // An empty MG is saved, and the load pads it to the template's two values.
  EXPECT_EQ(reGame.MG, (Ints{0, 0})) << "an empty array comes back padded to the template's length";
}

// Every field of the profile table, each with a value of its own, saved and loaded into
// a fresh game; only a field with a fixed load value comes back as that value. The
// values load repairs to a range (where the story stands, Loss) get one inside it.
TEST_F(PlayersHolderTest, EveryProfileFieldSurvivesASaveAndALoad) {
  Start();
  Create("Anna");
  // Gives every integer field a distinct value, 1000 + 37 * n. The range-repaired fields get
  // values inside their ranges instead, so load keeps them.
  auto value = [](const TPlayerField& f, int n) {
    if (f.Key == "CurrentEpisod") return 7;
    if (f.Key == "CurrentLevel") return 3;
    if (f.Key == "Loss") return 999;
    return 1000 + 37 * n;
  };
  int n = 0;
  for (const TPlayerField& f : kPlayerFields) {
    ++n;
    // Each table row must point at exactly one member, either an integer or an array.
    ASSERT_NE(f.Integer == nullptr, f.Integers == nullptr) << f.Key << ": one member, integer or array";
    if (f.Integer != nullptr)
      game.*f.Integer = value(f, n);
    else
      game.*f.Integers = {n, 2 * n + 1, -n, 500 + n};
  }
  ASSERT_TRUE(players.SavePlayer(game));
  const std::string file = ReadAll(File());
  Restart();
  n = 0;
  for (const TPlayerField& f : kPlayerFields) {
    ++n;
    if (f.Integers != nullptr) {
      EXPECT_EQ(reGame.*f.Integers, (Ints{n, 2 * n + 1, -n, 500 + n})) << f.Key;
      continue;
    }
    // The closing "<" keeps a value such as 1037 from matching a longer number that begins with
    // it.
    const std::string saved = "<" + std::string(f.Key) + ">" + std::to_string(value(f, n)) + "<";
    EXPECT_NE(file.find(saved), std::string::npos) << f.Key << " is saved as the game holds it\n" << file;
    // A field with OnLoad loads as that fixed value, however it was saved.
    EXPECT_EQ(reGame.*f.Integer, f.OnLoad ? *f.OnLoad : value(f, n)) << f.Key;
  }
  EXPECT_EQ(reGame.Trays, 1) << "the one field loaded as a fixed value";
  EXPECT_EQ(reGame.PlayerName, "Anna");
}

TEST_F(PlayersHolderTest, ClearGamePlayerKeepsOnlyTheWinTheHintAndTheId) {
  Start();
  Create("Anna");
  players.Holder.SetInteger("WinGame", 1);
  players.Holder.SetInteger("ShowUltimateHint", 0);
  players.Holder.SetInteger("TotalCoins", 800);
  players.Holder.SetInteger("CurrentEpisod", 5);
  players.ClearGamePlayer();
  EXPECT_EQ(players.Holder.GetInteger("WinGame"), 1);
  EXPECT_EQ(players.Holder.GetInteger("ShowUltimateHint"), 0);
  // Anna, the first player created, holds id 5.
  EXPECT_EQ(players.Holder.GetInteger("Player_id"), 5);
  EXPECT_EQ(players.Holder.GetInteger("TotalCoins"), 0);
  EXPECT_EQ(players.Holder.GetInteger("CurrentEpisod"), 1);
}

// ---------------------------------------------------------------------------
// The player list

TEST_F(PlayersHolderTest, RowsShowEveryPlayerInFileOrder) {
  WriteAll(File(),
           "<Root CurrentState=\"1\">"
           "<State Name=\"Anna\"><CurrentEpisod>8</CurrentEpisod><CurrentLevel>0</CurrentLevel>"
           "<TotalCoins>50000</TotalCoins><CurrentScore>12</CurrentScore></State>"
           "<State Name=\"Ben\"><CurrentEpisod>2</CurrentEpisod><CurrentLevel>3</CurrentLevel></State>"
           "<State Name=\"Cleo\"></State></Root>");
  Start();
  // Ben is current, so his values in the holder are newer than the file's, and his row must show
  // them.
  players.Holder.SetInteger("TotalCoins", 70);  // Ben's values in memory are newer than the file's
  const std::vector<TPlayerRow> rows = players.PlayerRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Name, "Anna");
  // Episode 8 at level 0 shows as "7-7".
  EXPECT_EQ(rows[0].LevelText, "7-7") << "a finished game";
  EXPECT_EQ(rows[0].Score, "12");
  EXPECT_EQ(rows[0].TotalCoins, "50000");
  EXPECT_EQ(rows[1].Name, "Ben");
  EXPECT_EQ(rows[1].LevelText, "2-4");
  EXPECT_EQ(rows[1].Score, "0");
  EXPECT_EQ(rows[1].TotalCoins, "70");
  EXPECT_EQ(rows[2].LevelText, "1-1") << "missing values read as the defaults";
  EXPECT_EQ(rows[2].Score, "0");
  EXPECT_EQ(rows[2].TotalCoins, "0");
  EXPECT_EQ(players.CurrentPlayerIndex(), 1);
}

// ---------------------------------------------------------------------------
// Damaged files and failed saves

TEST_F(PlayersHolderTest, AnUnreadableFileIsKeptAsideAndTheGameStartsWithoutPlayers) {
  // The file is cut off inside a closing tag.
  const std::string damaged = "<Root CurrentState=\"0\"><State Name=\"Anna\"><TotalCoins>5000</Tot";
  WriteAll(File(), damaged);
  ForgetLog();
  Start();
  EXPECT_FALSE(players.HasCurrentPlayer());
  EXPECT_EQ(players.PlayerCount(), 0);
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"TKavGameEngine.LoadPlayers (" + File().string() +
                                                  ") - the file cannot be read; it is kept as " + File().string() +
                                                  ".damaged and no player is loaded"}));
  // The damaged text is kept byte for byte beside the new file.
  EXPECT_EQ(ReadAll(File().string() + ".damaged"), damaged);
  // New players and their saves never lose what is left of the old file.
  Create("Ben");
  Create("Cleo");
  ASSERT_TRUE(players.SavePlayer(game));
  // Later saves leave the kept copy untouched.
  EXPECT_EQ(ReadAll(File().string() + ".damaged"), damaged);
  Restart();
  EXPECT_EQ(reNames, (Names{"Ben", "Cleo"}));
}

TEST_F(PlayersHolderTest, ADamagedFileWithASoundBackupLoadsTheBackup) {
  Start();
  Create("Anna");
  game.TotalCoins = 100;
  ASSERT_TRUE(players.SavePlayer(game));
  game.TotalCoins = 200;
  ASSERT_TRUE(players.SavePlayer(game));
  // The file is cut to 40 bytes. The backup left by the second save holds the first save, with 100
  // coins.
  WriteAll(File(), ReadAll(File()).substr(0, 40));
  Restart();
  EXPECT_EQ(reNames, (Names{"Anna"}));
  EXPECT_EQ(reGame.TotalCoins, 100);
  // When the backup loads, the damaged file is not kept aside.
  EXPECT_FALSE(fs::exists(File().string() + ".damaged"));
}

// A file that cannot be read is logged as such, never as "File not correct".
TEST_F(PlayersHolderTest, AFolderInPlaceOfTheFileIsLoggedAsUnreadable) {
  // A folder at the file's path makes it unreadable.
  fs::create_directories(File());
  ForgetLog();
  Start();
  EXPECT_EQ(players.PlayerCount(), 0);
  EXPECT_EQ(Lines('W'), (std::vector<std::string>{"TKavGameEngine.LoadPlayers (" + File().string() +
                                                  ") File cannot be read: a folder is in its place"}));
}

TEST_F(PlayersHolderTest, AFileWithoutReadPermissionIsLoggedAsUnreadableAndTheBackupLoads) {
  // Permissions do not stop root, so the test would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Start();
  Create("Anna");
  Create("Ben");  // the file holds both, its backup Anna alone
  fs::permissions(File(), fs::perms::none);
  ForgetLog();
  Restart();
  // Read permission is restored before the expectations, so the file can be read and removed
  // afterwards.
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(reNames, (Names{"Anna"}));
  const std::string what = "TKavPropertyHolder.LoadFromFile (" + File().string() + ")";
  // Two warnings are logged: first the unreadable file, then the backup loaded in its place.
  EXPECT_EQ(Lines('W'), (std::vector<std::string>{what + " File cannot be read: Permission denied",
                                                  what + " Backup loaded: " + File().string() + ".bak"}));
}

TEST_F(PlayersHolderTest, ASaveThatFailsKeepsThePreviousFile) {
  Start();
  Create("Anna");
  game.TotalCoins = 100;
  ASSERT_TRUE(players.SavePlayer(game));
  const std::string before = ReadAll(File());
  // A non-empty folder at the .temp path blocks that path, so the save fails. The earlier file
  // stays as it was, with exactly one error logged.
  fs::create_directories(File().string() + ".temp/in-the-way");
  game.TotalCoins = 999;
  ForgetLog();
  EXPECT_FALSE(players.SavePlayer(game));
  EXPECT_EQ(ReadAll(File()), before);
  EXPECT_EQ(Lines('E').size(), 1u);
}

TEST_F(PlayersHolderTest, ACurrentIndexNamingNoPlayerSelectsTheFirst) {
  // CurrentState 7 names neither of the two players.
  WriteAll(File(), "<Root CurrentState=\"7\"><State Name=\"Anna\"/><State Name=\"Ben\"/></Root>");
  Start();
  EXPECT_EQ(players.CurrentPlayerName(), "Anna");
  EXPECT_EQ(game.PlayerName, "Anna");
  Create("Cleo");
  // A new player is added at the end of the list.
  EXPECT_EQ(players.PlayerNames(), (Names{"Anna", "Ben", "Cleo"}));
}

TEST_F(PlayersHolderTest, WithoutATemplateEveryValueOfTheFileSurvivesASave) {
  // Without this template the holder falls back to built-in defaults, and the first warning names
  // what is undeclared.
  fs::remove(root_ / "game" / "Data" / "Scripts" / "PlayersTemplate.xml");
  WriteAll(File(),
           "<Root CurrentState=\"0\"><State Name=\"Anna\"><TotalCoins>900</TotalCoins>"
           "<Levels>1 0 1 </Levels><Skills>0 1 </Skills><Notes><Notes0>a</Notes0><Notes1>b</Notes1></Notes>"
           "</State></Root>");
  ForgetLog();
  Start();
  const auto warnings = Lines('W');
  ASSERT_EQ(warnings.size(), 3u);
  // An rfind from 0 returning 0 means the warning starts with this text.
  EXPECT_EQ(warnings[0].rfind("PlayersTemplate.xml does not declare Player_id, CurrentEpisod", 0), 0u) << warnings[0];
  // The built-in defaults' lengths pad the short arrays.
  EXPECT_EQ(warnings[1], "TKavGameEngine.LoadPlayer - repaired Skills: 2 values padded to 11");
  EXPECT_EQ(warnings[2], "TKavGameEngine.LoadPlayer - repaired Levels: 3 values padded to 49");
  EXPECT_EQ(game.TotalCoins, 900);
  // The built-in Caps default has 9 values, against the 3 of the test template.
  EXPECT_EQ(game.Caps.size(), 9u) << "the built-in defaults";
  game.TotalCoins = 950;
  ASSERT_TRUE(players.SavePlayer(game));
  const std::string file = ReadAll(File());
  // The padded arrays keep their values in front (a long one is written on its own line).
  auto text = [&file](const std::string& key) {
    // Returns the trimmed text between the key's tags, or an empty string when either tag is
    // missing.
    const std::size_t from = file.find("<" + key + ">"), to = file.find("</" + key + ">");
    return from == std::string::npos || to == std::string::npos
               ? std::string()
               : kav::TrimCopy(file.substr(from + key.size() + 2, to - from - key.size() - 2));
  };
  EXPECT_EQ(text("Levels").rfind("1 0 1 0 0 ", 0), 0u) << file;
  EXPECT_EQ(text("Skills").rfind("0 1 0 0 ", 0), 0u) << file;
  // Elements that no template or default declares, such as Notes, are still written back.
  EXPECT_NE(file.find("<Notes0>a</Notes0>"), std::string::npos) << file;
  EXPECT_NE(file.find("<TotalCoins>950</TotalCoins>"), std::string::npos) << file;
}

TEST_F(PlayersHolderTest, TheShippedTemplatesDeclareEverythingTheProgramUses) {
  // TAVORIN_TEST_DATA_DIR is <source>/tests/app/data.
  const fs::path source = fs::path(TAVORIN_TEST_DATA_DIR).parent_path().parent_path().parent_path();
  const std::string content = (source / "content" / "GameFolder").string() + "/";
  ASSERT_TRUE(fs::exists(content + "Data/Scripts/PlayersTemplate.xml"));
  ForgetLog();
  TOptionsHolder o;
  o.ApplyTemplate(content, nullptr);
  TPlayersHolder p;
  p.ApplyTemplate(content, nullptr);
  // No warning means each property the holders need is declared in the shipped templates.
  EXPECT_TRUE(Lines('W').empty()) << "no built-in default stood in";
  EXPECT_TRUE(Lines('E').empty());
  EXPECT_GT(o.Holder.PropertiesCount(), 0);
  EXPECT_GT(p.Holder.PropertiesCount(), 0);
  // Every profile value TGame mirrors is declared with its own type.
  for (const TPlayerField& f : kPlayerFields) {
    const kav::TKavProperty* property = p.Holder.GetProperty(f.Key);
    ASSERT_NE(property, nullptr) << f.Key;
    // The declared type must match the member kind, integer or integer array.
    EXPECT_EQ(property->TypeCode(), f.Integer != nullptr ? kav::kPropInteger : kav::kPropIntegerArray) << f.Key;
  }
}

// ---------------------------------------------------------------------------
// The high-score table's view of the profiles

// Every profile is listed with its own values, the current one with what the game holds
// after its last save; hiding the running totals and marking one sent reach every
// profile (the current one through the game's copy) and the file.
TEST_F(PlayersHolderTest, TheHighScoreTableSeesEveryProfileAndChangesThemThroughTheFile) {
  Start();
  Create("Anna");
  game.TotalCoins = 5000;
  game.Caps = {1, 0, 2, 0, 0, 0, 0, 0, 3};
  ASSERT_TRUE(players.SavePlayer(game));
  Create("Bert");
  ASSERT_TRUE(players.SelectPlayer("Anna", game));
  // Anna's row shows the values from her last save, and Bert's row shows the defaults.
  const auto profiles = players.HighScoreProfiles();
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].Name, "Anna");
  EXPECT_EQ(profiles[0].TotalCoins, "5000");
  EXPECT_EQ(profiles[0].Caps, (std::vector<std::int32_t>{1, 0, 2, 0, 0, 0, 0, 0, 3}));
  EXPECT_TRUE(profiles[0].ShowInHighScores);
  EXPECT_EQ(profiles[1].Name, "Bert");
  EXPECT_EQ(profiles[1].TotalCoins, "0");
  EXPECT_EQ(players.PlayerIdOf("Bert"), profiles[1].PlayerId);
  // An unknown name gives -1.
  EXPECT_EQ(players.PlayerIdOf("Nobody"), -1);

  ASSERT_TRUE(players.MarkSubmitted("Bert", game));
  // Marking Bert as submitted changes his profile, not the game, which holds Anna.
  EXPECT_EQ(game.Submit, 0) << "Bert is not the current player";
  ASSERT_TRUE(players.HideRunningTotals(game));
  // Hiding the totals reaches the current player through the game's copy as well.
  EXPECT_EQ(game.ShowInHighScores, 0);

  Restart();
  // A second holder reads the file directly, so the flags below come from disk.
  TPlayersHolder again;
  again.PrefDir = User();
  again.ApplyTemplate(Game(), nullptr);
  again.LoadPlayersFile();
  const auto saved = again.HighScoreProfiles();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_FALSE(saved[0].ShowInHighScores);
  EXPECT_FALSE(saved[1].ShowInHighScores);
  EXPECT_FALSE(saved[0].Submit);
  // Only Bert was marked, while hiding the totals reached both profiles.
  EXPECT_TRUE(saved[1].Submit);
}
