// The local table: the file's lines, adding results in order, the profiles' running
// totals, and saving without losing the previous file.
#include "scores/HighScores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using kav::test::MarkedLog;
using kav::test::ReadAll;
using kav::test::TempFolder;
using scores::TCaps;
using scores::THighScore;
using scores::THighScores;

// Tests that check log lines pass this engine; the other tests pass nullptr.
kav::TKavLogEngine* Log() { return &kav::LogEngine(); }

// ---- Reading the file ------------------------------------------------------------------

struct TLineCase {
  // When kept is false, the line must be skipped, and the remaining fields are not compared.
  const char* what;
  std::string line;
  bool kept;
  std::string name{};
  std::int32_t score = 0, mode = 0, id = 0;
  TCaps caps{};
  bool submitted = false;
  std::string message{};
};

const std::vector<TLineCase>& LineCases() {
  // Built once and reused. The rejected cases cover a missing Ultimate, non-numeric, empty or
  // over-32-bit numbers, a bad cap, and a NUL byte. The accepted cases cover ten caps cut to nine,
  // short caps padded with zeros, attributes in any order, a message containing score=, and an
  // invalid byte replaced by the UTF-8 bytes of U+FFFD.
  static const std::vector<TLineCase> cases = {
      {"a plain line", R"(<High name="Anna" Message="" score="5000" Ultimate="0" Caps="1 2 3 4 5 6 7 8 9 " Id="1" Submit="0" />)",
       true, "Anna", 5000, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"ten caps keep the first nine",
       R"(<High name="Bo" Message="" score="7" Ultimate="3" Caps="1 2 3 4 5 6 7 8 9 10 " Id="2" Submit="1" />)", true,
       "Bo", 7, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
      {"three caps, the rest zero", R"(<High name="C" Message="" score="1" Ultimate="0" Caps="4 5 6 " Id="-1" Submit="0" />)",
       true, "C", 1, 0, -1, {4, 5, 6}},
      {"no caps at all", R"(<High name="D" Message="" score="2" Ultimate="0" Caps="" Id="3" Submit="0" />)", true, "D", 2,
       0, 3},
      {"entities and a message", R"(<High name="A &amp; &quot;B&quot; &lt;x&gt;;" Message="hi there" score="9" Ultimate="0" Caps="" Id="4" Submit="0" />)",
       true, "A & \"B\" <x>;", 9, 0, 4, {}, false, "hi there"},
      {"no Ultimate", R"(<High name="E" Message="" score="2" Caps="" Id="3" Submit="0" />)", false, ""},
      {"garbled score", R"(<High name="E" Message="" score="2x" Ultimate="0" Caps="" Id="3" Submit="0" />)", false, ""},
      {"empty score", R"(<High name="E" Message="" score="" Ultimate="0" Caps="" Id="3" Submit="0" />)", false, ""},
      {"garbled Id", R"(<High name="E" Message="" score="2" Ultimate="0" Caps="" Id="three" Submit="0" />)", false, ""},
      {"garbled cap", R"(<High name="E" Message="" score="2" Ultimate="0" Caps="1 x 3 " Id="3" Submit="0" />)", false, ""},
      {"a NUL byte", std::string("<High name=\"E") + '\0' + "\" Message=\"\" score=\"2\" Ultimate=\"0\" Caps=\"\" Id=\"3\" Submit=\"0\" />",
       false, ""},
      {"a score beyond 32 bits", R"(<High name="E" Message="" score="99999999999" Ultimate="0" Caps="" Id="3" Submit="0" />)",
       false, ""},
      {"a message that reads like an attribute", R"(<High name="M" Message="my score=" score="8" Ultimate="0" Caps="" Id="1" Submit="0" />)",
       true, "M", 8, 0, 1, {}, false, "my score="},
      {"attributes in another order", R"(<High Id="6" Submit="1" score="4" name="O" Caps="1 " Ultimate="2" Message="" />)",
       true, "O", 4, 2, 6, {1}, true},
      {"invalid UTF-8 becomes U+FFFD", "<High name=\"X\xFF\" Message=\"\" score=\"3\" Ultimate=\"0\" Caps=\"\" Id=\"1\" Submit=\"0\" />",
       true, "X\xEF\xBF\xBD", 3, 0, 1},
  };
  return cases;
}

TEST(HighScoreFile, EachLineIsReadOrSkipped) {
  for (const TLineCase& c : LineCases()) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    THighScores table;
    // Each case's line is written alone with CRLF. folder.Write returns the file's path.
    const scores::THighScoreLoad load = scores::LoadHighScore(folder.Write("HighScores.dat", c.line + "\r\n"), table, nullptr);
    ASSERT_EQ(table.size(), c.kept ? 1u : 0u);
    // Exactly one skip is counted for a rejected line, and none for a kept one.
    EXPECT_EQ(load.Skipped, c.kept ? 0u : 1u);
    if (!c.kept) continue;
    const THighScore& e = table[0];
    EXPECT_EQ(e.Name, c.name);
    EXPECT_EQ(e.Score, c.score);
    EXPECT_EQ(e.Mode, c.mode);
    EXPECT_EQ(e.Id, c.id);
    EXPECT_EQ(e.Caps, c.caps);
    EXPECT_EQ(e.Submitted, c.submitted);
    EXPECT_EQ(e.Message, c.message);
    // Entries read from the file are never transient.
    EXPECT_FALSE(e.Transient);
  }
}

TEST(HighScoreFile, LineEndsByteOrderMarkAndLongLinesAllRead) {
  const std::string a = R"(<High name="A" Message="" score="3" Ultimate="0" Caps="" Id="1" Submit="0" />)";
  const std::string b = R"(<High name=")" + std::string(5000, 'b') + R"(" Message="" score="2" Ultimate="0" Caps="" Id="2" Submit="0" />)";
  const std::string c = R"(<High name="C" Message="" score="1" Ultimate="0" Caps="" Id="3" Submit="0" />)";
  // Each combination of line ending and optional byte order mark is loaded. The last line has no
  // ending, and the middle name is 5000 characters long.
  for (const char* end : {"\r\n", "\n", "\r"}) {
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
      SCOPED_TRACE(std::string("line end size ") + std::to_string(std::string(end).size()) + " bom " +
                   std::to_string(bom.size()));
      TempFolder folder;
      THighScores table;
      scores::LoadHighScore(folder.Write("HighScores.dat", bom + a + end + b + end + c), table, nullptr);
      ASSERT_EQ(table.size(), 3u);
      EXPECT_EQ(table[0].Name, "A");
      EXPECT_EQ(table[1].Name.size(), 5000u);
      EXPECT_EQ(table[2].Name, "C");
    }
  }
}

TEST(HighScoreFile, BrokenLinesGiveOneWarningWithCountAndFirstLine) {
  TempFolder folder;
  MarkedLog log(folder.PathOf("log.txt"));
  const std::string good = R"(<High name="A" Message="" score="3" Ultimate="0" Caps="" Id="1" Submit="0" />)";
  THighScores table;
  const auto load = scores::LoadHighScore(
      folder.Write("HighScores.dat", good + "\r\n\r\ngarbage\r\n" + good + "\r\n<High name=\"x\" />\r\n"), table, Log());
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(load.Skipped, 2u);
  EXPECT_EQ(load.FirstSkippedLine, 3u);
  const auto warnings = log.Lines('W');
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("2 broken line(s) skipped, the first is line 3"), std::string::npos);
}

TEST(HighScoreFile, MissingFileIsAnEmptyTableWithoutALogLine) {
  TempFolder folder;
  MarkedLog log(folder.PathOf("log.txt"));
  // The table starts with two entries, so the test shows that a missing file leaves it empty
  // rather than untouched.
  THighScores table(2);
  const auto load = scores::LoadHighScore(folder.PathOf("HighScores.dat"), table, Log());
  EXPECT_TRUE(table.empty());
  EXPECT_FALSE(load.Present);
  EXPECT_TRUE(log.Lines('E').empty());
  EXPECT_TRUE(log.Lines('W').empty());
}

// ---- Writing the file ------------------------------------------------------------------

TEST(HighScoreFile, SaveWritesTheTemplateKeepsTheBackupAndLeavesTransientEntriesOut) {
  TempFolder folder;
  const std::string path = folder.Write("HighScores.dat", "old text\r\n");
  THighScores table;
  // The third argument 1 comes out as Submit="1". The message's CR, LF and tab each become one
  // space, and in the name only the quotes and angle brackets are escaped.
  scores::AddHighScore("Ann \"A\" <b>;", "two\r\nlines\tand a tab", 1, table, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 900);
  const std::size_t total = scores::AddHighScore("Profile", "", -1, table, 8, {}, 0, 950);
  // The index returned by AddHighScore points at the entry just added, which is then marked
  // transient so the save leaves it out.
  table[total].Transient = true;
  ASSERT_TRUE(scores::SaveHighScore(path, table, nullptr));
  EXPECT_EQ(ReadAll(path),
            "<High name=\"Ann &quot;A&quot; &lt;b&gt;;\" Message=\"two  lines and a tab\" score=\"900\" Ultimate=\"0\" "
            "Caps=\"1 2 3 4 5 6 7 8 9 \" Id=\"7\" Submit=\"1\" />\r\n");
  // The previous contents of the file are kept in .bak.
  EXPECT_EQ(ReadAll(path + ".bak"), "old text\r\n");
  // What was written reads back the same.
  THighScores again;
  scores::LoadHighScore(path, again, nullptr);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Name, "Ann \"A\" <b>;");
  EXPECT_EQ(again[0].Message, "two  lines and a tab");
  EXPECT_EQ(again[0].Caps, (TCaps{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HighScoreFile, ALoadAndSaveKeepsAllNineCaps) {
  TempFolder folder;
  const std::string line =
      R"(<High name="Nine" Message="" score="5" Ultimate="0" Caps="1 2 3 4 5 6 7 8 9 " Id="1" Submit="0" />)";
  const std::string path = folder.Write("HighScores.dat", line + "\r\n");
  THighScores table;
  scores::LoadHighScore(path, table, nullptr);
  ASSERT_TRUE(scores::SaveHighScore(path, table, nullptr));
  // Loading and saving reproduce the line byte for byte.
  EXPECT_EQ(ReadAll(path), line + "\r\n");
}

TEST(HighScoreFile, AnUnwritableFolderLogsTheErrorAndKeepsTheTable) {
  // Root ignores the folder's permission bits, so the test cannot make the save fail there.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  TempFolder folder;
  MarkedLog log(folder.PathOf("log.txt"));
  std::filesystem::create_directories(folder.PathOf("ro"));
  // The folder can be listed but not written to, so the save cannot create its file.
  std::filesystem::permissions(folder.PathOf("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  THighScores table;
  scores::AddHighScore("A", "", 0, table, 1, {}, 0, 1);
  EXPECT_FALSE(scores::SaveHighScore(folder.PathOf("ro/HighScores.dat"), table, Log()));
  EXPECT_EQ(table.size(), 1u);
  const auto errors = log.Lines('E');
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(folder.PathOf("ro/HighScores.dat")), std::string::npos);
  // Restores the permissions so the temporary folder can be removed.
  std::filesystem::permissions(folder.PathOf("ro"), std::filesystem::perms::owner_all);
}

TEST(HighScoreFile, AnUnreadableFileIsKeptAsDamagedBeforeItIsReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  TempFolder folder;
  MarkedLog log(folder.PathOf("log.txt"));
  const std::string path = folder.Write("HighScores.dat", "precious\r\n");
  // With no permissions at all, the file exists but cannot be read. This gives Present true and
  // Readable false.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  THighScores table;
  const auto load = scores::LoadHighScore(path, table, Log());
  EXPECT_TRUE(load.Present);
  EXPECT_FALSE(load.Readable);
  ASSERT_EQ(log.Lines('E').size(), 1u);
  scores::AddHighScore("A", "", 0, table, 1, {}, 0, 1);
  ASSERT_TRUE(scores::SaveHighScore(path, table, Log()));
  // Read permission is restored on .damaged so its contents can be checked.
  std::filesystem::permissions(path + ".damaged", std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadAll(path + ".damaged"), "precious\r\n");
}

// ---- Adding results --------------------------------------------------------------------

TEST(HighScoreTable, AnEqualScoreGoesAfterTheEntriesWithThatScore) {
  THighScores table;
  // Scores sort from high to low, and an equal score goes after those already present. "higher"
  // takes index 0, which pushes "first" to 1. "second" then lands at 2 and "lowest" at 3.
  EXPECT_EQ(scores::AddHighScore("first", "", 0, table, 1, {}, 0, 100), 0u);
  EXPECT_EQ(scores::AddHighScore("higher", "", 0, table, 1, {}, 0, 200), 0u);
  EXPECT_EQ(scores::AddHighScore("second", "", 0, table, 1, {}, 0, 100), 2u);
  EXPECT_EQ(scores::AddHighScore("lowest", "", 0, table, 1, {}, 0, -5), 3u);
  std::vector<std::string> names;
  for (const THighScore& e : table) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"higher", "first", "second", "lowest"}));
}

TEST(HighScoreTable, BulkAddGivesTheSameTableAsAddingOneAtATime) {
  // The fixed seed makes every round repeat the same numbers. Scores from -2 to 7 across modes 0
  // to 7 give many ties, which the order of equal scores must handle.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    THighScores start, single, rows;
    for (int i = 0; i < 30; ++i)
      scores::AddHighScore("s" + std::to_string(i), "", 0, start, i, {}, 0, static_cast<std::int32_t>(random() % 10));
    single = start;
    for (int i = 0; i < 200; ++i) {
      THighScore e;
      e.Name = "r" + std::to_string(i);
      e.Score = static_cast<std::int32_t>(random() % 10) - 2;
      e.Mode = static_cast<std::int32_t>(random() % 8);
      rows.push_back(e);
      scores::AddHighScore(e.Name, "", 0, single, -1, {}, e.Mode, e.Score);
    }
    THighScores bulk = start;
    scores::AddHighScores(bulk, std::move(rows));
    ASSERT_EQ(bulk.size(), single.size());
    // Only the names are compared, because the one-at-a-time path passes Id -1 while the bulk rows
    // keep their default Id.
    for (std::size_t i = 0; i < bulk.size(); ++i) ASSERT_EQ(bulk[i].Name, single[i].Name) << "row " << i;
  }
}

// ---- The local table with the profiles' running totals ---------------------------------

TEST(HighScoreTable, ProfilesAreListedByTheirRunningTotals) {
  struct TCase {
    const char* what;
    scores::TProfileScore profile;
    bool listed;
  };
  const auto profile = [](std::string coins, bool has, bool show) {
    scores::TProfileScore p;
    p.Name = "P";
    p.TotalCoins = std::move(coins);
    p.HasTotalCoins = has;
    p.ShowInHighScores = show;
    p.PlayerId = 4;
    p.Caps = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return p;
  };
  // Only a numeric, nonzero total that is present and shown gets listed. At 1200 it sorts ahead of
  // the file's 1000, as a transient entry with the profile's PlayerId and nine caps.
  const std::vector<TCase> cases = {
      {"a running total", profile("1200", true, true), true},
      {"no money yet", profile("0", true, true), false},
      {"no TotalCoins at all", profile("", false, true), false},
      {"hidden after a clear", profile("1200", true, false), false},
      {"a total that is no number", profile("12x", true, true), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder.Write(
        "HighScores.dat", R"(<High name="File" Message="" score="1000" Ultimate="0" Caps="" Id="9" Submit="0" />)");
    THighScores table;
    scores::MakeHighScores(path, {c.profile}, table, nullptr);
    ASSERT_EQ(table.size(), c.listed ? 2u : 1u);
    if (!c.listed) continue;
    EXPECT_EQ(table[0].Name, "P");
    EXPECT_TRUE(table[0].Transient);
    EXPECT_EQ(table[0].Id, 4);
    EXPECT_EQ(table[0].Caps, (TCaps{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The running total is never written back.
    ASSERT_TRUE(scores::SaveHighScore(path, table, nullptr));
    // The transient entry is left out of the saved file.
    EXPECT_EQ(ReadAll(path).find("name=\"P\""), std::string::npos);
  }
}

TEST(HighScoreTable, AProfilesSubmitFlagMarksItsRunningTotalSent) {
  TempFolder folder;
  scores::TProfileScore sent, unsent;
  sent.Name = "Sent";
  unsent.Name = "Unsent";
  sent.HasTotalCoins = unsent.HasTotalCoins = true;
  sent.TotalCoins = "10";
  unsent.TotalCoins = "20";
  sent.HasSubmit = true;
  sent.Submit = true;
  THighScores table;
  // The file is missing, so only the two profiles are listed. Unsent's 20 sorts first, and only
  // the profile whose HasSubmit and Submit are both set comes out as submitted.
  scores::MakeHighScores(folder.PathOf("HighScores.dat"), {sent, unsent}, table, nullptr);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].Name, "Unsent");
  EXPECT_FALSE(table[0].Submitted);
  EXPECT_TRUE(table[1].Submitted);
}

}  // namespace
