// A damaged or hand-edited profile repaired on load (short arrays padded, a finished
// episode moved on, the episode, level and Loss brought into range), one warning each,
// saved at once with nothing else in the file changed; the owned list kept as it is and
// giving no zone for what is not a zone; the game-finish operation in one save; no save
// during an Ultimate run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/GameServiceAdapters.h"
#include "app/PlayersHolder.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "game/PlayerFields.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Ints = std::vector<std::int32_t>;
using Values = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

using kav::test::ReadAll;
using kav::test::WriteAll;

// Each test writes a one-player profile built from a full set of values, loads it through
// TPlayersHolder into a TGame, and then checks the game's values, the repair warnings in the log
// and whether the file was saved. Whether a save happened is read from the backup: after one save
// Players.dat.bak holds exactly the text the test wrote, and with no save there is no backup and
// the file is untouched. Saved values are read back element by element, so comparisons ignore
// layout. kRepaired is the prefix of each repair warning, and RepairWarnings cuts it off so the
// tables hold only the rest.
constexpr const char* kRepaired = "TKavGameEngine.LoadPlayer - repaired ";

// Builds n zeros, each followed by a space, as arrays are stored. For example, Zeros(3) is "0 0 0
// " and Zeros(0) is empty.
std::string Zeros(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "0 ";
  return text;
}

// A sound profile holding every value of the shipped template, none at its default.
Values SoundProfile() {
  // Each array holds exactly as many values as the padding table expects, so the sound profile
  // needs no padding. Caps is 4 + 5 = 9 values, Skills 1 + 10 = 11, Levels 2 + 47 = 49 and MG 1 +
  // 27 = 28.
  return {
      {"Player_id", "7"},           {"CurrentEpisod", "2"},   {"CurrentLevel", "1"},
      {"CurrentCoins", "300"},      {"TotalCoins", "4500"},   {"VipCount", "2"},
      {"VipMoneyCount", "7"},       {"Discount", "3"},        {"Loss", "40"},
      {"Trays", "3"},               {"WinGame", "0"},         {"ShowUltimateHint", "1"},
      {"ShowFullCashHint", "0"},    {"PersCount", "12"},      {"LastKustum_M", "2"},
      {"LastKustum_W", "5"},        {"ShowInHighScores", "0"}, {"Submit", "1"},
      {"CurrentScore", "800"},      {"Upgrades", "-1 20 20 999 "},
      {"Skills", "1 " + Zeros(10)}, {"Levels", "1 1 " + Zeros(47)},
      {"Caps", "1 2 0 3 " + Zeros(5)}, {"MG", "1 " + Zeros(27)},
  };
}

// Wraps the values in one State named Anna under a Root whose CurrentState is 0, so that player is
// current on load. The map writes the elements in key order.
std::string ProfileFile(const Values& values) {
  std::string state;
  for (const auto& [key, value] : values) state += "<" + key + ">" + value + "</" + key + ">";
  return "<Root CurrentState=\"0\"><State Name=\"Anna\">" + state + "</State></Root>";
}

// The values of the one player in a profile file, by element name.
Values FileValues(const std::string& file) {
  Values values;
  // The back-reference makes the closing tag match the opening one, and [^<]* admits only text
  // without child elements. Root and State carry attributes and so never match the name pattern;
  // values nested inside another element are taken on their own.
  static const std::regex element("<([A-Za-z_0-9]+)>([^<]*)</\\1>");
  for (auto it = std::sregex_iterator(file.begin(), file.end(), element); it != std::sregex_iterator(); ++it)
    values[(*it)[1].str()] = kav::TrimCopy((*it)[2].str());  // long texts are written on a line of their own
  return values;
}

// The values as FileValues reads them back.
Values Trimmed(Values values) {
  // The map is taken by value, so the caller's profile stays untouched while an expected copy is
  // trimmed the way FileValues trims.
  for (auto& [key, value] : values) value = kav::TrimCopy(value);
  return values;
}

// Parses space-separated integers with std::stoi. An empty text gives an empty vector, and "3 "
// gives {3} because the inner loop skips the trailing space. Text that is not a number makes stoi
// throw, which fails the test.
Ints Numbers(const std::string& text) {
  Ints numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t used = 0;
    numbers.push_back(std::stoi(text.substr(at), &used));
    at += used;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return numbers;
}

class PlayerRepairs : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised test names contain "/", which would make nested folders, so it is replaced to
    // give one folder per test.
    root_ = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "player-repairs" / std::regex_replace(name, std::regex("/"), "_");
    // The folder is emptied first, so a backup left by an earlier run cannot pass SavedOnce or
    // fail NeverSaved.
    fs::remove_all(root_);
    fs::create_directories(root_);
    log_ = std::make_unique<kav::test::MarkedLog>((root_ / "log.txt").string());
  }
  void TearDown() override {
    // The log is closed before the folder holding its file is removed.
    log_.reset();
    fs::remove_all(root_);
  }

  fs::path File() const { return root_ / "Players.dat"; }
  fs::path Backup() const { return root_ / "Players.dat.bak"; }

  // The shipped template, the profile written by the test, the file and the player loaded.
  void Start(const Values& profile) {
    // original_ keeps the exact text written, so SavedOnce and NeverSaved can compare byte for
    // byte.
    original_ = ProfileFile(profile);
    WriteAll(File(), original_);
    // The shipped template is found three folders above the test data folder.
    const fs::path source = fs::path(TAVORIN_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    // PrefDir is joined to file names as text, so it needs the trailing slash.
    players.PrefDir = root_.string() + "/";
    players.ApplyTemplate((source / "content" / "GameFolder").string() + "/", nullptr);
    // An ASSERT in this helper returns only from Start, not from the calling test.
    ASSERT_TRUE(players.LoadPlayersFile());
    ASSERT_TRUE(players.HasCurrentPlayer());
    players.LoadPlayer(game);
  }

  Values Saved() const { return FileValues(ReadAll(File())); }
  // Exactly one save since the test wrote the file: the replaced file is the backup.
  bool SavedOnce() const { return fs::exists(Backup()) && ReadAll(Backup()) == original_; }
  // Holds only when there is no backup and the file is still byte for byte what Start wrote.
  bool NeverSaved() const { return !fs::exists(Backup()) && ReadAll(File()) == original_; }
  Texts Warnings() { return log_->Lines('W'); }
  // Keeps the repair warnings in logged order with kRepaired cut off. For example,
  // "TKavGameEngine.LoadPlayer - repaired Loss -10 -> 0" becomes "Loss -10 -> 0".
  Texts RepairWarnings() {
    Texts repairs;
    for (const std::string& line : Warnings())
      if (line.starts_with(kRepaired)) repairs.push_back(line.substr(std::string(kRepaired).size()));
    return repairs;
  }

  fs::path root_;
  std::unique_ptr<kav::test::MarkedLog> log_;
  std::string original_;
  TPlayersHolder players;
  TGame game;
};

}  // namespace

// ---------------------------------------------------------------------------
// Arrays shorter than the template's

struct PlayerPaddingCase {
  const char* name;
  const char* key;
  // The array text written in place of the sound profile's value for key.
  std::string stored;
  Ints loaded;            // what the game and the file hold afterwards
  const char* repair;     // the warning's text after "repaired ", or nullptr: no repair
};

class PlayerArrayPadding : public PlayerRepairs, public ::testing::WithParamInterface<PlayerPaddingCase> {};

TEST_P(PlayerArrayPadding, PadsShortArraysWithZerosAndKeepsTheRest) {
  const PlayerPaddingCase& c = GetParam();
  Values profile = SoundProfile();
  profile[c.key] = c.stored;
  Start(profile);
  const TPlayerField* field = nullptr;
  // The last field whose Key matches is kept. The ASSERT below stops the test if the key is not in
  // the table.
  for (const TPlayerField& f : kPlayerFields)
    if (f.Key == c.key) field = &f;
  ASSERT_NE(field, nullptr);
  // The member pointer from the table reaches the game's vector, so one test body covers every
  // array field.
  EXPECT_EQ(game.*field->Integers, c.loaded);
  EXPECT_EQ(Numbers(Saved()[c.key]), c.loaded);
  // An array of template length or longer is no repair: no warning is logged and nothing is saved.
  if (c.repair == nullptr) {
    EXPECT_TRUE(RepairWarnings().empty());
    EXPECT_TRUE(NeverSaved());
    return;
  }
  EXPECT_EQ(RepairWarnings(), Texts{c.repair});
  EXPECT_TRUE(SavedOnce());
  // Both sides drop the padded array, so any other element that changed, or was lost or added,
  // fails the comparison.
  Values saved = Saved(), expected = Trimmed(profile);
  saved.erase(c.key);
  expected.erase(c.key);
  EXPECT_EQ(saved, expected) << "nothing but the padded array changes in the file";
}

namespace {

// Extends head with zeros up to length, so Padded({3}, 9) is {3, 0, 0, 0, 0, 0, 0, 0, 0}. A length
// equal to the head's size leaves it as it is.
Ints Padded(Ints head, std::size_t length) {
  head.resize(length, 0);
  return head;
}

// Appends tail to head. It builds the 51-value Levels case as 50 zeros followed by {1}.
Ints operator+(Ints head, const Ints& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace

// The count in each warning is how many values were stored: the MG case stores 1 + 26 = 27 values
// against the 28 of the template. The CapsLonger case (11 values) and the LevelsLonger case (51
// values) load as stored, so a longer array is never cut.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerArrayPadding,
    ::testing::Values(
        PlayerPaddingCase{"CapsOfOne", "Caps", "3 ", Padded({3}, 9), "Caps: 1 values padded to 9"},
        PlayerPaddingCase{"SkillsOfOne", "Skills", "1 ", Padded({1}, 11), "Skills: 1 values padded to 11"},
        PlayerPaddingCase{"LevelsOfFive", "Levels", "1 1 1 0 1 ", Padded({1, 1, 1, 0, 1}, 49),
                    "Levels: 5 values padded to 49"},
        PlayerPaddingCase{"MGOfTwentySeven", "MG", "2 " + Zeros(26), Padded({2}, 28), "MG: 27 values padded to 28"},
        PlayerPaddingCase{"CapsExact", "Caps", "4 " + Zeros(8), Padded({4}, 9), nullptr},
        PlayerPaddingCase{"CapsLonger", "Caps", Zeros(9) + "5 6 ", Ints{0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6}, nullptr},
        PlayerPaddingCase{"LevelsLonger", "Levels", Zeros(50) + "1 ", Padded(Ints(50, 0), 50) + Ints{1}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Where the story stands, and Loss

struct PlayerProgressCase {
  const char* name;
  int episode, level, loss;          // stored
  int toEpisode, toLevel, toLoss;    // loaded, and saved when repaired
  Texts repairs;                     // in order, after "repaired "
};

class PlayerProgressRepair : public PlayerRepairs, public ::testing::WithParamInterface<PlayerProgressCase> {};

TEST_P(PlayerProgressRepair, BringsEpisodeLevelAndLossIntoRangeOneWarningEachSavedAtOnce) {
  const PlayerProgressCase& c = GetParam();
  Values profile = SoundProfile();
  profile["CurrentEpisod"] = std::to_string(c.episode);
  profile["CurrentLevel"] = std::to_string(c.level);
  profile["Loss"] = std::to_string(c.loss);
  Start(profile);
  EXPECT_EQ(game.CurrentEpisod, c.toEpisode);
  EXPECT_EQ(game.CurrentLevel, c.toLevel);
  EXPECT_EQ(game.Loss, c.toLoss);
  // The sound profile stores Trays 3, yet every case loads 1.
  EXPECT_EQ(game.Trays, 1);
  EXPECT_EQ(RepairWarnings(), c.repairs);
  // Counting all warnings, not only repairs, shows that load logs nothing else.
  EXPECT_EQ(Warnings().size(), c.repairs.size()) << "no other warning";
  if (c.repairs.empty()) {
    EXPECT_TRUE(NeverSaved()) << "a sound profile is not saved";
    return;
  }
  EXPECT_TRUE(SavedOnce());
  // Built from the profile as written, so only the three repaired elements may differ in the saved
  // file.
  Values expected = profile;
  expected["CurrentEpisod"] = std::to_string(c.toEpisode);
  expected["CurrentLevel"] = std::to_string(c.toLevel);
  expected["Loss"] = std::to_string(c.toLoss);
  EXPECT_EQ(Saved(), Trimmed(expected)) << "the repaired values only; Trays stays 3, Upgrades as it was";
}

// Traced from the rows, the episode is kept within 1..8 (0 and -5 become 1; 9 and 100 become 8). A
// level of 4 or more moves to level 0 of the next episode, but never past 8, and a negative level
// becomes 0. Loss is kept within 0..1000, and episode 8 at level 0, the won game, is sound. In
// EverythingAtOnce the episode is repaired to 1 first, so level 4 moves on to 2. INT_MIN is
// written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerProgressRepair,
    ::testing::Values(
        PlayerProgressCase{"Sound", 2, 3, 1000, 2, 3, 1000, {}},
        PlayerProgressCase{"SoundAtTheStart", 1, 0, 0, 1, 0, 0, {}},
        PlayerProgressCase{"SoundGameWon", 8, 0, 40, 8, 0, 40, {}},
        PlayerProgressCase{"EpisodeZero", 0, 1, 40, 1, 1, 40, {"CurrentEpisod 0 -> 1"}},
        PlayerProgressCase{"EpisodeNegative", -5, 1, 40, 1, 1, 40, {"CurrentEpisod -5 -> 1"}},
        PlayerProgressCase{"EpisodeNine", 9, 1, 40, 8, 1, 40, {"CurrentEpisod 9 -> 8"}},
        PlayerProgressCase{"EpisodeHundred", 100, 2, 40, 8, 2, 40, {"CurrentEpisod 100 -> 8"}},
        PlayerProgressCase{"LevelFour", 1, 4, 40, 2, 0, 40, {"CurrentLevel 4 -> episode 2 level 0"}},
        PlayerProgressCase{"LevelTwelve", 1, 12, 40, 2, 0, 40, {"CurrentLevel 12 -> episode 2 level 0"}},
        PlayerProgressCase{"LevelFourOfEpisodeSeven", 7, 4, 40, 8, 0, 40, {"CurrentLevel 4 -> episode 8 level 0"}},
        PlayerProgressCase{"LevelFourOfTheWonGame", 8, 4, 40, 8, 0, 40, {"CurrentLevel 4 -> episode 8 level 0"}},
        PlayerProgressCase{"LevelNegative", 2, -3, 40, 2, 0, 40, {"CurrentLevel -3 -> 0"}},
        PlayerProgressCase{"LossNegative", 2, 1, -10, 2, 1, 0, {"Loss -10 -> 0"}},
        PlayerProgressCase{"LossHuge", 2, 1, 5000, 2, 1, 1000, {"Loss 5000 -> 1000"}},
        PlayerProgressCase{"EverythingAtOnce", 0, 4, 5000, 2, 0, 1000,
                     {"CurrentEpisod 0 -> 1", "CurrentLevel 4 -> episode 2 level 0", "Loss 5000 -> 1000"}},
        PlayerProgressCase{"LargestNumbers", 2147483647, 2147483647, -2147483647 - 1, 8, 0, 0,
                     {"CurrentEpisod 2147483647 -> 8", "CurrentLevel 2147483647 -> episode 8 level 0",
                      "Loss -2147483648 -> 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Episode 2 at level 4 moves to episode 3 level 0. All three repairs are logged, in the order
// shown, but the file is saved only once.
TEST_F(PlayerRepairs, ArraysAndProgressRepairedTogetherAreSavedOnceAndLoadSoundlyAfterwards) {
  Values profile = SoundProfile();
  profile["Caps"] = "3 ";
  profile["Skills"] = "1 ";
  profile["CurrentLevel"] = "4";
  Start(profile);
  EXPECT_EQ(RepairWarnings(), (Texts{"Caps: 1 values padded to 9", "Skills: 1 values padded to 11",
                                     "CurrentLevel 4 -> episode 3 level 0"}));
  EXPECT_TRUE(SavedOnce());
  const std::string repaired = ReadAll(File());
  // The next start finds nothing to repair.
  log_->Forget();
  // A fresh holder and game read only what the first load saved to disk.
  TPlayersHolder again;
  again.PrefDir = players.PrefDir;
  const fs::path source = fs::path(TAVORIN_TEST_DATA_DIR).parent_path().parent_path().parent_path();
  again.ApplyTemplate((source / "content" / "GameFolder").string() + "/", nullptr);
  ASSERT_TRUE(again.LoadPlayersFile());
  TGame second;
  again.LoadPlayer(second);
  EXPECT_TRUE(RepairWarnings().empty());
  // The second load writes nothing: the file is byte for byte the repaired one.
  EXPECT_EQ(ReadAll(File()), repaired);
  EXPECT_EQ(second.Caps, Padded({3}, 9));
  EXPECT_EQ(second.CurrentEpisod, 3);
}

// ---------------------------------------------------------------------------
// The owned list: kept in the file, no zone for what is not one

TEST_F(PlayerRepairs, UpgradesWithTheStandInDuplicatesAndUnknownIdsGiveNoZoneAndStayInTheFile) {
  Values profile = SoundProfile();
  profile["Upgrades"] = "-1 20 20 999 ";
  profile["Loss"] = "-10";  // a repair save, to see the list survive it
  Start(profile);
  // The list loads exactly as stored, including the duplicate 20, -1 and the id 999.
  EXPECT_EQ(game.Upgrades, (Ints{-1, 20, 20, 999}));
  EXPECT_TRUE(SavedOnce());
  EXPECT_EQ(Saved()["Upgrades"], "-1 20 20 999");

  // Builds a zone with only ID and Type set, the two values presence is judged by here.
  auto zone = [](std::int32_t id, tZoneTypes type) {
    TZones z;
    z.ID = id;
    z.Type = type;
    return z;
  };
  // The owned 20, an unowned 21, a -1 of two types, and a 22 that is not owned.
  game.Episod.Zones = {zone(20, ztKabinka), zone(21, ztKabinka), zone(-1, ztFoto), zone(-1, ztOutSide),
                       zone(22, ztKassa)};
  game.SetZonesPresent();
  std::vector<bool> present;
  for (const TZones& z : game.Episod.Zones) present.push_back(z.Present);
  // 20 is owned, and the street zone is present although its ID is -1, while the other -1 zone is
  // not. Neither 21 nor 22 is in the list, and 999 matches no zone at all.
  EXPECT_EQ(present, (std::vector<bool>{true, false, false, true, false}))
      << "the owned zone once, the street always, nothing for -1 or 999";
  // -1 is in the list, but it still does not count as owned.
  EXPECT_FALSE(game.OwnsZone(-1));
  // Nothing was dropped from the game's list either: saving writes it back as it was.
  ASSERT_TRUE(players.SavePlayer(game));
  EXPECT_EQ(Saved()["Upgrades"], "-1 20 20 999");
}

// ---------------------------------------------------------------------------
// The game won

TEST_F(PlayerRepairs, FinishGameWritesTheResetTheBonusAndTheWinInOneSave) {
  Start(SoundProfile());
  ASSERT_TRUE(NeverSaved());
  game.CurrentEpisod = 8;
  game.Caps = {1, 2, 0, 3, 0, 0, 0, 0, 1};  // 7 awards
  game.VipCount = 2;
  // FinishGame is reached through the IGamePlayerData interface the adapter gives, not through the
  // holder.
  TGamePlayerAdapter adapter(players);
  IGamePlayerData& data = adapter;
  ASSERT_TRUE(data.FinishGame(game));
  // The Caps add up to 1 + 2 + 0 + 3 + 1 = 7, at 500 each, and 2 VIPs add 1000 each: 4500 + 3500 +
  // 2000 = 10000.
  const std::int32_t total = 4500 + 7 * 500 + 2 * 1000;
  EXPECT_EQ(game.TotalCoins, total);
  EXPECT_EQ(game.CurrentEpisod, 1);
  EXPECT_EQ(game.CurrentLevel, 0);
  EXPECT_EQ(game.WinGame, 1);
  EXPECT_TRUE(SavedOnce());
  const Values saved = Saved();
  EXPECT_EQ(saved.at("TotalCoins"), std::to_string(total));
  EXPECT_EQ(saved.at("CurrentEpisod"), "1");
  EXPECT_EQ(saved.at("CurrentLevel"), "0");
  EXPECT_EQ(saved.at("WinGame"), "1");
  // The Caps are written as the game holds them, not reset.
  EXPECT_EQ(saved.at("Caps"), "1 2 0 3 0 0 0 0 1");
}

TEST_F(PlayerRepairs, FinishGameDuringAnUltimateRunChangesNothing) {
  Start(SoundProfile());
  game.UltimateMode = true;
  const std::int32_t coins = game.TotalCoins;
  // During an Ultimate run FinishGame returns false before changing coins or the win, and writes
  // nothing.
  EXPECT_FALSE(players.FinishGame(game));
  EXPECT_EQ(game.TotalCoins, coins);
  EXPECT_EQ(game.WinGame, 0);
  EXPECT_TRUE(NeverSaved());
}

// ---------------------------------------------------------------------------
// No save during an Ultimate run

TEST_F(PlayerRepairs, SavePlayerRefusesDuringAnUltimateRunAndLogsOncePerRun) {
  const std::string refused =
      "TKavGameEngine.SavePlayer - refused during an Ultimate run; the story progress and purchases are kept";
  Start(SoundProfile());
  game.UltimateMode = true;
  game.CurrentEpisod = 5;
  game.Upgrades = {101};
  // Both calls are refused, but the second must not log again.
  EXPECT_FALSE(players.SavePlayer(game));
  EXPECT_FALSE(players.SavePlayer(game));
  EXPECT_TRUE(NeverSaved()) << "nothing written";
  EXPECT_EQ(Warnings(), Texts{refused}) << "one line for two refused saves";

  // The run ends: the player is loaded back and saves again; the next run logs anew.
  game.UltimateMode = false;
  // Reloading brings back the file's values, not the 5 and {101} set during the run.
  players.LoadPlayer(game);
  EXPECT_EQ(game.CurrentEpisod, 2) << "the story progress was kept";
  EXPECT_EQ(game.Upgrades, (Ints{-1, 20, 20, 999})) << "and the purchases";
  EXPECT_TRUE(players.SavePlayer(game));
  // The refused saves left no backup, so this is the first save since Start.
  EXPECT_TRUE(SavedOnce());
  game.UltimateMode = true;
  EXPECT_FALSE(players.SavePlayer(game));
  // The new run logs the refusal again, one line for the run.
  EXPECT_EQ(Warnings(), (Texts{refused, refused}));
}
