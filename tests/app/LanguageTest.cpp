// The language code (settings.ini, then the locale) and the choice of language files.
#include "app/Language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/KavStrings.h"
#include "platform/Shell.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// An input text and the code expected from it, shared by the settings table and the locale table.
struct CodeCase {
  const char* text;
  const char* code;
};

// Lets GoogleTest print a failing case as its quoted input text.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SettingsCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SettingsCode, IsTheFirstThreeCharactersOfLangStrInLowerCase) {
  EXPECT_EQ(LanguageCodeFromSettings(GetParam().text), GetParam().code);
}

// The code comes from the LangStr key, matched in any case, with optional spaces around '=',
// optional quotes and a tolerated leading UTF-8 byte order mark. It is lowered and cut to three
// characters, so Deutsch gives deu, while a shorter value such as de is kept. A commented line
// (';' or '#'), a missing key, an empty value, a slash or non-ASCII letters give an empty code.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsCode,
    ::testing::Values(CodeCase{"LangStr=deu", "deu"}, CodeCase{"LangStr=ENU\r\n", "enu"},
                      CodeCase{"[Tavorin]\r\nLangStr = Deutsch\r\n", "deu"}, CodeCase{"langstr=\"fra\"", "fra"},
                      CodeCase{"\xEF\xBB\xBFLangStr=deu", "deu"}, CodeCase{"Other=1\nLangStr=rus\n", "rus"},
                      CodeCase{"LangStr=de", "de"}, CodeCase{"LangStr=", ""}, CodeCase{"LangStr", ""},
                      CodeCase{"; LangStr=deu", ""}, CodeCase{"# LangStr=deu", ""}, CodeCase{"Lang=deu", ""},
                      CodeCase{"LangStr=d/u", ""}, CodeCase{"LangStr=\xC3\xBC\xC3\xBC", ""}, CodeCase{"", ""}));

class LocaleCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LocaleCode, IsGermanForGermanLocalesAndEnglishOtherwise) {
  EXPECT_EQ(LanguageCodeFromLocale(GetParam().text), GetParam().code);
}

// Only the language part counts. A de in any case, followed by '_', '.', '@' or nothing, gives
// deu. Anything else, including dev, C, POSIX and an empty string, falls back to enu.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleCode,
    ::testing::Values(CodeCase{"de_DE.UTF-8", "deu"}, CodeCase{"de", "deu"}, CodeCase{"de_AT@euro", "deu"},
                      CodeCase{"DE_ch", "deu"}, CodeCase{"de.UTF-8", "deu"}, CodeCase{"en_US.UTF-8", "enu"},
                      CodeCase{"fr_FR", "enu"}, CodeCase{"C", "enu"}, CodeCase{"POSIX", "enu"},
                      CodeCase{"C.UTF-8", "enu"}, CodeCase{"dev_IN", "enu"}, CodeCase{"", "enu"}));

// The locale variables and a folder for settings.ini, restored after each case.
class LanguageCodeTest : public ::testing::Test {
 protected:
  // Saves the three locale variables and blanks them so that the host's locale cannot leak into a
  // case. The folder is named after the test so that cases share no files, and it is wiped first
  // in case an earlier run left it behind.
  void SetUp() override {
    for (const char* name : kVariables) saved_.push_back(platform::GetEnv(name));
    for (const char* name : kVariables) platform::SetEnv(name, "");
    dir_ = fs::temp_directory_path() /
           ("tavorin-language-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Restores by index, which relies on saved_ having been filled in kVariables order.
    for (std::size_t i = 0; i < std::size(kVariables); ++i) platform::SetEnv(kVariables[i], saved_[i]);
    fs::remove_all(dir_);
  }
  // A folder prefix with a trailing slash, since the tests expect file paths built by appending to
  // it, such as ExeDir() + "Lng/deu_10.lng".
  std::string ExeDir() const { return dir_.string() + "/"; }
  void Settings(const std::string& text, const char* name = "settings.ini") {
    // Binary mode keeps the \r\n endings in the text exactly as given.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Listed in the order of precedence that TheLocaleVariablesCountInTheLibrarysOrder checks.
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::string> saved_;
  fs::path dir_;
};

}  // namespace

// The settings file is found whatever the case of its name, so Settings.INI is read and its enu
// beats the German LANG.
TEST_F(LanguageCodeTest, SettingsWinOverTheLocale) {
  platform::SetEnv("LANG", "de_DE.UTF-8");
  Settings("LangStr=ENU\n", "Settings.INI");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "enu");
}

// An empty LangStr counts as no setting, so the locale decides.
TEST_F(LanguageCodeTest, SettingsWithoutACodeLeaveItToTheLocale) {
  platform::SetEnv("LANG", "de_DE.UTF-8");
  Settings("; nothing set\nLangStr=\n");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "deu");
}

// A choice saved in the user folder is read before the installation's settings. Saving writes only
// to the user folder, lowers an upper-case code, overwrites an earlier choice, and fails when the
// folder does not exist.
TEST_F(LanguageCodeTest, ThePlayersChoiceWinsOverTheInstallationAndSurvivesASecondSave) {
  platform::SetEnv("LANG", "de_DE.UTF-8");
  Settings("LangStr=enu\n");
  const std::string user = ExeDir() + "user/";
  fs::create_directories(user);
  EXPECT_EQ(ReadLanguageCode(ExeDir(), user), "enu") << "no choice yet: the installation's";
  ASSERT_TRUE(SaveLanguageChoice(user, "DEU"));
  EXPECT_EQ(ReadLanguageCode(ExeDir(), user), "deu");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "enu") << "the installation's file is left alone";
  ASSERT_TRUE(SaveLanguageChoice(user, "enu"));
  EXPECT_EQ(ReadLanguageCode(ExeDir(), user), "enu");
  EXPECT_FALSE(SaveLanguageChoice(ExeDir() + "missing/folder/", "deu"));
}

// LC_ALL beats LC_MESSAGES, which beats LANG. Because SetUp blanks all three, each step below
// overrides the one before, and C in LC_ALL brings back enu.
TEST_F(LanguageCodeTest, TheLocaleVariablesCountInTheLibrarysOrder) {
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "enu") << "no locale at all";
  platform::SetEnv("LANG", "de_DE.UTF-8");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "deu");
  platform::SetEnv("LC_MESSAGES", "en_GB.UTF-8");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "enu");
  platform::SetEnv("LC_ALL", "de_AT.UTF-8");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "deu");
  platform::SetEnv("LC_ALL", "C");
  EXPECT_EQ(ReadLanguageCode(ExeDir()), "enu");
}

// ---------------------------------------------------------------------------
// Language files

struct FileCase {
  // The label PrintTo shows for a failing case.
  const char* what;
  Names files;
  // The requested code. chosenCode is what the selection reports: the requested spelling on a
  // match, and ENU on fallback.
  const char* code;
  const char* chosenCode;
  Names chosen;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

class LanguageFileChoice : public ::testing::TestWithParam<FileCase> {};

// The radio button name is a fixed prefix plus the chosen code in upper case, whether the code
// matched or fell back.
TEST_P(LanguageFileChoice, TakesTheCodesFilesElseTheEnglishOnes) {
  const FileCase& c = GetParam();
  const TLanguageFiles files = SelectLanguageFiles(c.files, c.code);
  EXPECT_EQ(files.Code, c.chosenCode);
  EXPECT_EQ(files.Names, c.chosen);
  EXPECT_EQ(files.RadioButton, "WLanguage_RB" + kav::UpperCaseAscii(c.chosenCode));
}

// For deu the expected picks are the names that begin with the code and end in lng, in any case,
// minus those with levels after the code. de.lng, deu.txt and xdeu.lng are there to be rejected.
const Names kFolder = {"DEU_menu.LNG", "de.lng",       "deu.txt",        "deu_10.lng",  "deu_Levels_2.lng",
                       "deu_levels.lng", "deulng",      "enu_10.lng",     "enu_levels.lng", "xdeu.lng"};

// When no file matches, the code becomes ENU and the English files are used. If those are missing
// too, the list is empty but the code is still ENU.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageFileChoice,
    ::testing::Values(
        FileCase{"German", kFolder, "deu", "deu", {"DEU_menu.LNG", "deu_10.lng", "deulng"}},
        FileCase{"case of the code ignored", kFolder, "DEU", "DEU", {"DEU_menu.LNG", "deu_10.lng", "deulng"}},
        FileCase{"English", kFolder, "enu", "enu", {"enu_10.lng"}},
        FileCase{"no French files: English", kFolder, "fra", "ENU", {"enu_10.lng"}},
        FileCase{"a two-letter code matches nothing", kFolder, "de", "ENU", {"enu_10.lng"}},
        FileCase{"empty code", kFolder, "", "ENU", {"enu_10.lng"}},
        FileCase{"only levels files", {"deu_levels.lng", "enu_LEVELS.lng"}, "deu", "ENU", {}},
        FileCase{"no files", {}, "deu", "ENU", {}}));

// Without a Lng folder FolderExists is false. With one, a directory is skipped even when its name
// matches, and Paths joins the prefix, Lng/ and each name.
TEST_F(LanguageCodeTest, FilesAreListedFromTheLanguageFolder) {
  EXPECT_FALSE(ListLanguageFiles(ExeDir(), "deu").FolderExists) << "no folder: the switch does nothing";

  fs::create_directories(dir_ / "Lng" / "deu_sub.lng");  // a folder, not a file
  for (const char* name : {"enu_10.lng", "deu_10.lng", "deu_20.lng", "deu_levels.lng"})
    std::ofstream(dir_ / "Lng" / name) << "<KavInterface/>";
  const TLanguageFiles files = ListLanguageFiles(ExeDir(), "deu");
  EXPECT_TRUE(files.FolderExists);
  EXPECT_EQ(files.Code, "deu");
  EXPECT_EQ(files.Names, (Names{"deu_10.lng", "deu_20.lng"}));
  EXPECT_EQ(files.Paths(), (Names{ExeDir() + "Lng/deu_10.lng", ExeDir() + "Lng/deu_20.lng"}));
  for (const std::string& path : files.Paths()) EXPECT_TRUE(fs::is_regular_file(path)) << path;

  // ita has no files, so the result falls back to ENU in upper case.
  const TLanguageFiles english = ListLanguageFiles(ExeDir(), "ita");
  EXPECT_EQ(english.Code, "ENU");
  EXPECT_EQ(english.Names, (Names{"enu_10.lng"}));
  EXPECT_EQ(english.RadioButton, "WLanguage_RBENU");
}
