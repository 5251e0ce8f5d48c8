/*
 * Checks how ReadGameParams fills a TGameParams from a file: plain or scrambled with
 * kGameParamsKey, with bare or "\r\n" line ends, and which unreadable values fall back to
 * defaults. A wrong root and an empty, broken or absent file all make it return false and leave
 * the initial values, and the file name is matched whatever its case. Each test writes into its
 * own temporary directory, made in SetUp and removed whole in TearDown. The last test passes the
 * parsed params and an environment value to ScoreServerOf and checks which address it takes or
 * refuses.
 */
#include "app/GameParams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/KavStreams.h"

namespace fs = std::filesystem;

namespace {

class GameParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the current test's name, so no two tests share a file.
    dir_ = fs::temp_directory_path() /
           (std::string("tavorin-params-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Written in binary mode so "\r\n" ends and scrambled bytes reach the reader exactly as given;
  // the default name is the one most tests ask the reader for.
  std::string Write(const std::string& bytes, const char* name = "GameParams.xml") {
    const fs::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path dir_;
};

// Two values read as they are, a HintRestorationTime of 0 and an AutomaticHintRestorationTime that
// is no number; the first test expects these two to come out as 10000 and 20000.
const char* const kFull =
    "<?xml version=\"1.0\"?>\r\n<GamePlayParams>\r\n\t<MusicInTitle>title.ogg</MusicInTitle>\r\n"
    "\t<PersTimeProcInUltimateMode>0.05</PersTimeProcInUltimateMode>\r\n\t<DetalizationMode>1</DetalizationMode>\r\n"
    "\t<PersDelay>6500</PersDelay>\r\n\t<HintRestorationTime>0</HintRestorationTime>\r\n"
    "\t<AutomaticHintRestorationTime>abc</AutomaticHintRestorationTime>\r\n</GamePlayParams>\r\n";

TEST_F(GameParamsTest, PlainFileIsRead) {
  TGameParams p;
  ASSERT_TRUE(ReadGameParams(Write(kFull), p));
  EXPECT_EQ(p.MusicInTitle, "title.ogg");
  EXPECT_DOUBLE_EQ(p.PersTimeProcInUltimateMode, 0.05);
  EXPECT_EQ(p.DetalizationMode, 1);
  EXPECT_EQ(p.PersDelay, 6500);
  EXPECT_EQ(p.HintRestorationTime, 10000) << "0 takes the default";
  EXPECT_EQ(p.AutomaticHintRestorationTime, 20000) << "unreadable integers count as 0";
}

TEST_F(GameParamsTest, ScrambledFileIsUnscrambledFirst) {
  std::string plain = kFull, scrambled;
  // Scrambles the very text the plain test reads, so equal results show the reader unscrambles
  // before it parses.
  CryptStream(plain, scrambled, kGameParamsKey);
  TGameParams p;
  ASSERT_TRUE(ReadGameParams(Write(scrambled), p));
  EXPECT_EQ(p.MusicInTitle, "title.ogg");
  EXPECT_EQ(p.PersDelay, 6500);
}

TEST_F(GameParamsTest, HandEditedFileWithBareLineFeedsIsPlainText) {
  TGameParams p;
  // No declaration and only "\n" ends; PersDelay, absent here, still gets its default of 7000
  // after a successful read.
  ASSERT_TRUE(ReadGameParams(Write("<GamePlayParams>\n<DetalizationMode>3</DetalizationMode>\n</GamePlayParams>\n"), p));
  EXPECT_EQ(p.DetalizationMode, 3);
  EXPECT_EQ(p.PersDelay, 7000);
}

TEST_F(GameParamsTest, WrongRootMissingOrBrokenFileLeavesTheInitialValues) {
  const std::string files[] = {
      "<Params><PersDelay>5</PersDelay></Params>",
      "",
      "<!-- never closed",
      "\x01\x02\x03 not xml at all",
  };
  for (const std::string& f : files) {
    TGameParams p;
    EXPECT_FALSE(ReadGameParams(Write(f), p)) << f;
    // A failed read leaves the values a fresh TGameParams starts with (PersDelay and
    // HintRestorationTime 0, DetalizationMode 2, an empty MusicInTitle), not the defaults a
    // successful read fills in.
    EXPECT_EQ(p.PersDelay, 0) << f;
    EXPECT_EQ(p.HintRestorationTime, 0) << f;
    EXPECT_EQ(p.DetalizationMode, 2) << f;
    EXPECT_EQ(p.MusicInTitle, "") << f;
  }
  TGameParams p;
  EXPECT_FALSE(ReadGameParams((dir_ / "absent.xml").string(), p));
  EXPECT_EQ(p.DetalizationMode, 2);
}

TEST_F(GameParamsTest, StrictValuesKeepTheirDefaultsWhenUnreadable) {
  TGameParams p;
  ASSERT_TRUE(ReadGameParams(
      Write("<GamePlayParams><DetalizationMode>3x</DetalizationMode>"
            "<PersTimeProcInUltimateMode>0,5</PersTimeProcInUltimateMode></GamePlayParams>"),
      p));
  // "3x" and "0,5" are refused whole rather than read up to the bad character, so these two keep 2
  // and 0.04, whereas the integers in kFull that fail become 0.
  EXPECT_EQ(p.DetalizationMode, 2);
  EXPECT_DOUBLE_EQ(p.PersTimeProcInUltimateMode, 0.04);
}

TEST_F(GameParamsTest, FileNameIsFoundWhateverItsCase) {
  Write(kFull, "gameparams.XML");
  TGameParams p;
  // The file on disk is "gameparams.XML", yet asking for "GameParams.xml" finds it.
  ASSERT_TRUE(ReadGameParams((dir_ / "GameParams.xml").string(), p));
  EXPECT_EQ(p.PersDelay, 6500);
}

// The score server: the environment's switch wins when set (even empty), else the
// file's element; only http and https addresses are taken, with a final "/".
TEST_F(GameParamsTest, TheScoreServerComesFromTheEnvironmentOrTheFile) {
  // One row per case: the element's text, the environment value, the Base expected and whether an
  // error is expected.
  struct TCase {
    const char* file;                   // <ScoreServer> text; nullptr: no element
    std::optional<std::string> env;     // TAVORIN_SCORE_SERVER; nullopt: unset
    std::string base;                   // the address used; empty: none
    bool refused;                       // an address was set but refused
  };
  const std::vector<TCase> cases = {
      {nullptr, std::nullopt, "", false},
      {"", std::nullopt, "", false},
      {"http://scores.example.org:8080", std::nullopt, "http://scores.example.org:8080/", false},
      {" https://scores.example.org/ ", std::nullopt, "https://scores.example.org/", false},
      {"http://scores.example.org/", std::string(""), "", false},
      {"", std::string("http://127.0.0.1:5000"), "http://127.0.0.1:5000/", false},
      {"http://file.example/", std::string("https://env.example/x"), "https://env.example/x/", false},
      {"file:///etc/passwd", std::nullopt, "", true},
      {"", std::string("ftp://scores.example.org/"), "", true},
      {"scores.example.org", std::nullopt, "", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "(none)") + " / " + (c.env ? *c.env : "(unset)"));
    const std::string element = c.file ? std::string("<ScoreServer>") + c.file + "</ScoreServer>" : "";
    TGameParams p;
    ASSERT_TRUE(ReadGameParams(Write("<GamePlayParams>" + element + "</GamePlayParams>"), p));
    // An environment value that is set wins even when empty, which yields no Base and no error;
    // otherwise the element's text is trimmed and given a final "/" if it lacks one, e.g. ":8080"
    // gets ":8080/".
    const scores::TScoreServer server = ScoreServerOf(p, c.env);
    EXPECT_EQ(server.Base, c.base);
    // Error is filled only when an address was given but is not http or https; an empty or absent
    // address gives an empty Base and no error.
    EXPECT_EQ(!server.Error.empty(), c.refused) << server.Error;
  }
}

}  // namespace
