// The options: the template from the game folder or the archive, the file in the user
// folder with its Version reset, the values the main form reads, and saves that never
// lose the previous file.
#include "app/OptionsHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavPropertyHolder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using kav::test::ReadAll;
using kav::test::WriteAll;

// Builds a template that declares the nine options with their defaults, followed by any extra text
// before the closing tag. Only Version varies, so each test can choose whether the file on disk
// matches it. The defaults here (MusicVolume 70, SoundVolume 60, Player_id 5) are the values the
// reset tests expect to see afterwards.
std::string OptionsTemplate(int version, const std::string& extra = "") {
  return "<OptionsTemplate>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"Version\" Default=\"" + std::to_string(version) + "\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"FromFileFolder\" Default=\"1\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"FullScreenMode\" Default=\"0\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"BitsPerPixel\" Default=\"32\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"MusicVolume\" Default=\"70\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"SoundVolume\" Default=\"60\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"DebugMode\" Default=\"0\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"TestingMode\" Default=\"0\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"Player_id\" Default=\"5\"/>\r\n"
         "  <Property Type=\"INTEGER\" Name=\"Copy_n\" Default=\"0\"/>\r\n" +
         extra + "</OptionsTemplate>\r\n";
}

// An options file with the given values in the state "Options".
std::string OptionsFile(const std::map<std::string, std::string>& values) {
  // A one-state file whose CurrentState points at that state. A std::map iterates in key order, so
  // the elements are written sorted by name: {Version 3, MusicVolume 10} gives
  // <MusicVolume>10</MusicVolume><Version>3</Version>. Keys and values are pasted in unescaped.
  std::string s = "<Root CurrentState=\"0\"><State Name=\"Options\">";
  for (const auto& [key, value] : values) s += "<" + key + ">" + value + "</" + key + ">";
  return s + "</State></Root>\r\n";
}

// An archive that serves whole files from the map by exact name. Every hit is copied into the one
// member stream, so a returned pointer only holds that file until the next call.
class FakeArchive : public kav::IKavFileSource {
 public:
  kav::TKavMemoryStream* GetFileStream(std::string_view name) override {
    const auto it = files.find(std::string(name));
    if (it == files.end()) return nullptr;
    // Replacing the bytes and rewinding on each call makes a second read of the same name start
    // again from byte 0.
    stream.Bytes = it->second;
    stream.Position = 0;
    return &stream;
  }
  std::map<std::string, std::string> files;
  kav::TKavMemoryStream stream;
};

// A game folder, a user folder and the log written to a file, one message a line:
// "E text", "W text" or "H text".
class OptionsHolderTest : public ::testing::Test {
 protected:
  // Each test gets its own root named after the test. The root is cleared first so that files left
  // by an earlier run, such as an old options.cfg, cannot change what LoadOptions sees. PrefDir is
  // set here, so every test's fixture holder already points at the user folder.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("tavorin-options-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "user");
    fs::create_directories(root_ / "game");
    log_ = std::make_unique<kav::test::MarkedLog>((root_ / "log.txt").string());
    options.PrefDir = User();
  }
  void TearDown() override {
    // The log writes to a file inside root_, so it is released before the folder is removed.
    log_.reset();
    fs::remove_all(root_);
  }

  // The trailing slash matters: the expected log lines in the tests embed User() exactly as it is
  // returned here.
  std::string User() const { return (root_ / "user").string() + "/"; }
  std::string Game() const { return (root_ / "game").string() + "/"; }
  fs::path File() const { return root_ / "user" / "options.cfg"; }
  // The template's place under the game folder. The tests that use the archive rely on this file
  // being absent.
  void WriteTemplate(const std::string& text) { WriteAll(root_ / "game" / "Data" / "Scripts" / "OptionsTemplate.xml", text); }

  // The log lines of one kind, 'E', 'W' or 'H'. ForgetLog drops everything logged so far, so the
  // checks after it see only later messages.
  std::vector<std::string> Lines(char kind) { return log_->Lines(kind); }
  void ForgetLog() { log_->Forget(); }
  // The value of a key in the options file on disk.
  int FileValue(const std::string& key) {
    // A fresh holder that declares only this key, with a default of -99. A result of -99 therefore
    // means the key was not found in the file on disk, whatever the options holder has in memory.
    kav::TKavPropertyHolder h;
    h.AddProperty(key, kav::kPropInteger, "-99");
    h.LoadFromFile(File().string());
    return h.GetInteger(key);
  }

  fs::path root_;
  std::unique_ptr<kav::test::MarkedLog> log_;
  // Only this holder gets PrefDir in SetUp. Any second holder a test creates must set PrefDir
  // itself before LoadOptions.
  TOptionsHolder options;
};

}  // namespace

// Without a file, LoadOptions writes the template defaults to disk and puts the Options state at
// index 0. It logs nothing but the single Done hint.
TEST_F(OptionsHolderTest, AMissingFileIsCreatedFromTheTemplateDefaults) {
  WriteTemplate(OptionsTemplate(3));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_EQ(options.Holder.FindStateByName("Options"), 0);
  EXPECT_EQ(FileValue("Version"), 3);
  EXPECT_EQ(FileValue("MusicVolume"), 70);
  EXPECT_TRUE(options.FromFileFolder());
  EXPECT_FALSE(options.FullScreen());
  EXPECT_EQ(options.MusicVolume(), 70);
  EXPECT_EQ(options.SoundVolume(), 60);
  EXPECT_EQ(options.PlayerIdCounter(), 5);
  EXPECT_TRUE(Lines('E').empty());
  EXPECT_TRUE(Lines('W').empty());
  EXPECT_EQ(Lines('H'), (std::vector<std::string>{"TKavGameEngine.LoadOptions (" + User() + ") - Done"}));
}

// When the Versions match, the file's values win over the template. A key the file does not
// contain, FromFileFolder here, falls back to the template default of 1.
TEST_F(OptionsHolderTest, AFileOfTheTemplatesVersionKeepsItsValues) {
  WriteTemplate(OptionsTemplate(3));
  WriteAll(File(), OptionsFile({{"Version", "3"}, {"MusicVolume", "10"}, {"SoundVolume", "20"}, {"Player_id", "9"}}));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.MusicVolume(), 10);
  EXPECT_EQ(options.SoundVolume(), 20);
  EXPECT_EQ(options.PlayerIdCounter(), 9);
  EXPECT_TRUE(options.FromFileFolder()) << "a value the file lacks takes the template's default";
}

TEST_F(OptionsHolderTest, AnotherVersionResetsEveryOptionAndKeepsTheOldFileAsBackup) {
  WriteTemplate(OptionsTemplate(4));
  const std::string old =
      OptionsFile({{"Version", "3"}, {"MusicVolume", "10"}, {"FullScreenMode", "1"}, {"Player_id", "9"}});
  WriteAll(File(), old);
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.MusicVolume(), 70);
  EXPECT_FALSE(options.FullScreen());
  EXPECT_EQ(options.PlayerIdCounter(), 5);
  EXPECT_EQ(FileValue("Version"), 4) << "the defaults were written over the file";
  EXPECT_EQ(FileValue("MusicVolume"), 70);
  EXPECT_EQ(ReadAll(File().string() + ".bak"), old);
  EXPECT_TRUE(Lines('E').empty()) << "the reset is silent";
}

// The number a score server gave this installation is its identity there: a reset of
// the options keeps it (an unassigned number stays the default).
TEST_F(OptionsHolderTest, AnotherVersionKeepsTheCopyNumber) {
  // Both rounds reuse one fixture and one holder, rewriting the template and the file before each
  // load. "17" survives the reset, while "-1" comes back as the default 0 in memory and on disk.
  for (const char* copy : {"17", "-1"}) {
    SCOPED_TRACE(copy);
    WriteTemplate(OptionsTemplate(4));
    WriteAll(File(), OptionsFile({{"Version", "3"}, {"MusicVolume", "10"}, {"Copy_n", copy}}));
    options.ApplyTemplate(Game(), nullptr);
    ASSERT_TRUE(options.LoadOptions());
    EXPECT_EQ(options.MusicVolume(), 70);
    EXPECT_EQ(options.CopyN(), std::string(copy) == "17" ? 17 : 0);
    EXPECT_EQ(FileValue("Copy_n"), std::string(copy) == "17" ? 17 : 0);
  }
}

// The file is matched by a case-insensitive name. Loading reads Options.CFG and does not create a
// separate options.cfg beside it.
TEST_F(OptionsHolderTest, TheFileIsFoundWhateverTheCaseOfItsName) {
  WriteTemplate(OptionsTemplate(3));
  WriteAll(root_ / "user" / "Options.CFG", OptionsFile({{"Version", "3"}, {"MusicVolume", "12"}}));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.MusicVolume(), 12);
  EXPECT_FALSE(fs::exists(File())) << "no second file beside it";
}

// One row of the table. "file" lists the values written besides Version, the bool and int fields
// are the expected getter results, and "warnings" is the expected number of 'W' lines.
struct ValueCase {
  const char* what;
  std::map<std::string, std::string> file;
  bool fromFileFolder, fullScreen;
  int depth, music, sound, warnings;
};

// gtest finds this through the argument's type and uses "what" to name the case in failure output.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

class OptionsValues : public OptionsHolderTest, public ::testing::WithParamInterface<ValueCase> {};

// Version is forced to the template's 3, so the file is read as it stands and not reset to
// defaults.
TEST_P(OptionsValues, AreReadByTheRulesOfTheMainForm) {
  const ValueCase& c = GetParam();
  std::map<std::string, std::string> file = c.file;
  file["Version"] = "3";
  WriteTemplate(OptionsTemplate(3));
  WriteAll(File(), OptionsFile(file));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.FromFileFolder(), c.fromFileFolder);
  EXPECT_EQ(options.FullScreen(), c.fullScreen);
  EXPECT_EQ(options.BitsPerPixel(), c.depth);
  EXPECT_EQ(options.MusicVolume(), c.music);
  EXPECT_EQ(options.SoundVolume(), c.sound);
  EXPECT_EQ(static_cast<int>(Lines('W').size()), c.warnings);
}

// BitsPerPixel only counts in full screen: windowed 16 reads 32, and full screen accepts only 16
// or 32, with 24 giving 32 and one warning. Only 1 turns full screen or FromFileFolder on. Volumes
// are clamped to 0..100 with one warning each, so -5 and 500 give 0, 100 and two warnings.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsValues,
    ::testing::Values(
        ValueCase{"windowed 16 bits reads 32", {{"FullScreenMode", "0"}, {"BitsPerPixel", "16"}}, true, false, 32, 70, 60, 0},
        ValueCase{"full screen keeps 16 bits", {{"FullScreenMode", "1"}, {"BitsPerPixel", "16"}}, true, true, 16, 70, 60, 0},
        ValueCase{"full screen 32 bits", {{"FullScreenMode", "1"}, {"BitsPerPixel", "32"}}, true, true, 32, 70, 60, 0},
        ValueCase{"full screen 24 bits is refused", {{"FullScreenMode", "1"}, {"BitsPerPixel", "24"}}, true, true, 32, 70, 60, 1},
        ValueCase{"only 1 means full screen", {{"FullScreenMode", "2"}, {"BitsPerPixel", "16"}}, true, false, 32, 70, 60, 0},
        ValueCase{"archive off", {{"FromFileFolder", "0"}}, false, false, 32, 70, 60, 0},
        ValueCase{"only 1 means the archive", {{"FromFileFolder", "2"}}, false, false, 32, 70, 60, 0},
        ValueCase{"volumes at the ends", {{"MusicVolume", "0"}, {"SoundVolume", "100"}}, true, false, 32, 0, 100, 0},
        ValueCase{"volumes out of range are clamped", {{"MusicVolume", "-5"}, {"SoundVolume", "500"}}, true, false, 32, 0, 100, 2}));

// The log is cleared just before saving, so the single hint must come from SaveOptions. A second
// holder then reloads the file. DebugMode 913 and TestingMode 482 differ from every default, so
// reading them back shows they came from the file.
TEST_F(OptionsHolderTest, SaveWritesTheCurrentValuesAndLoadGivesThemBack) {
  WriteTemplate(OptionsTemplate(3));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  options.SetFullScreen(true);
  options.SetBitsPerPixel(16);
  options.SetFromFileFolder(false);
  options.SetMusicVolume(33);
  options.SetSoundVolume(44);
  options.SetDebugMode(913);
  options.SetTestingMode(482);
  options.SetCopyN(1234);
  ForgetLog();
  ASSERT_TRUE(options.SaveOptions());
  EXPECT_EQ(Lines('H'), (std::vector<std::string>{"TKavGameEngine.SaveOptions - Done"}));
  EXPECT_EQ(FileValue("FullScreenMode"), 1);
  EXPECT_EQ(FileValue("FromFileFolder"), 0);
  EXPECT_EQ(FileValue("Copy_n"), 1234);

  TOptionsHolder again;
  again.PrefDir = User();
  again.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(again.LoadOptions());
  EXPECT_TRUE(again.FullScreen());
  EXPECT_EQ(again.BitsPerPixel(), 16);
  EXPECT_FALSE(again.FromFileFolder());
  EXPECT_EQ(again.MusicVolume(), 33);
  EXPECT_EQ(again.SoundVolume(), 44);
  EXPECT_EQ(again.DebugMode(), 913);
  EXPECT_EQ(again.TestingMode(), 482);
  EXPECT_EQ(again.CopyN(), 1234);
}

// A folder is put where the temporary file would go. This pins that SaveOptions returns false,
// logs an error, skips the Done hint and leaves options.cfg as it was.
TEST_F(OptionsHolderTest, ASaveThatFailsKeepsThePreviousFile) {
  WriteTemplate(OptionsTemplate(3));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  const std::string before = ReadAll(File());
  fs::create_directories(File().string() + ".temp/in-the-way");  // the temporary file cannot be written
  options.SetMusicVolume(1);
  EXPECT_FALSE(options.SaveOptions());
  EXPECT_EQ(ReadAll(File()), before);
  EXPECT_FALSE(Lines('E').empty());
  const std::vector<std::string> hints = Lines('H');
  EXPECT_EQ(std::count(hints.begin(), hints.end(), "TKavGameEngine.SaveOptions - Done"), 0);
}

// The Player_id counter lives only in memory between load and save. Deleting the file must not
// make SaveOptions fail or fall back to the default 5.
TEST_F(OptionsHolderTest, AFileDeletedWhileRunningIsWrittenAgainWithoutLosingTheIdCounter) {
  WriteTemplate(OptionsTemplate(3));
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  options.SetPlayerIdCounter(8);
  options.SetMusicVolume(15);
  fs::remove(File());
  ASSERT_TRUE(options.SaveOptions());
  EXPECT_EQ(FileValue("Player_id"), 8);
  EXPECT_EQ(FileValue("MusicVolume"), 15);
}

// The truncated XML is treated as unreadable. The defaults are loaded, the damaged bytes go to
// .bak, a new file is written and exactly one error is logged.
TEST_F(OptionsHolderTest, ADamagedFileGivesTheDefaultsAndIsKeptAsTheBackup) {
  WriteTemplate(OptionsTemplate(3));
  const std::string damaged = "<Root CurrentState=\"0\"><State Name=\"Options\"><Version>3</Vers";
  WriteAll(File(), damaged);
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.MusicVolume(), 70);
  EXPECT_EQ(ReadAll(File().string() + ".bak"), damaged);
  EXPECT_EQ(FileValue("MusicVolume"), 70) << "a sound file replaced the damaged one";
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"TKavGameEngine.LoadOptions (" + User() +
                                                  ") - the file cannot be read; the defaults are used"}));
  // The next start reads the new file without complaint.
  ForgetLog();
  TOptionsHolder again;
  again.PrefDir = User();
  again.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(again.LoadOptions());
  EXPECT_TRUE(Lines('E').empty());
  EXPECT_TRUE(Lines('W').empty());
}

// A root with no state at all: LoadOptions must add the Options state, or the later save would
// have nowhere to put MusicVolume.
TEST_F(OptionsHolderTest, AFileWithoutTheOptionsStateGetsOne) {
  WriteTemplate(OptionsTemplate(3));
  WriteAll(File(), "<Root CurrentState=\"-1\" />\r\n");
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  options.SetMusicVolume(42);
  ASSERT_TRUE(options.SaveOptions());
  EXPECT_EQ(FileValue("MusicVolume"), 42) << "the values have a state to be saved in";
}

// At first the game folder has no template, so the archive's copy (Version 7) is used, looked up
// by its bare file name. The second holder sees both sources and takes the disk copy's 8. No
// warning is logged in either case.
TEST_F(OptionsHolderTest, TheTemplateComesFromTheArchiveWhenTheGameFolderHasNone) {
  FakeArchive archive;
  archive.files["OptionsTemplate.xml"] = OptionsTemplate(7);
  options.ApplyTemplate(Game(), &archive);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(FileValue("Version"), 7);

  // The game folder's template is preferred.
  WriteTemplate(OptionsTemplate(8));
  TOptionsHolder disk;
  disk.ApplyTemplate(Game(), &archive);
  EXPECT_EQ(disk.Holder.GetProperty("Version")->GetDefaultValueAsString(), "8");
  EXPECT_TRUE(Lines('W').empty());
}

// The cut-off template is rejected with a warning naming the options it fails to declare. With no
// template Version to compare against, the file's values and its Version 12 are kept and saved
// back unchanged.
TEST_F(OptionsHolderTest, WithoutAUsableTemplateTheBuiltInOptionsServeAndTheFileIsKept) {
  WriteAll(File(), OptionsFile({{"Version", "12"}, {"MusicVolume", "25"}, {"Player_id", "40"}}));
  WriteTemplate("<OptionsTemplate><Property Type=\"INTEGER\" Name=\"Vers");  // cut off
  options.ApplyTemplate(Game(), nullptr);
  const auto warnings = Lines('W');
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("OptionsTemplate.xml does not declare Version, FromFileFolder"), std::string::npos)
      << warnings.back();
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.MusicVolume(), 25) << "without a template version the file's values stand";
  EXPECT_EQ(options.PlayerIdCounter(), 40);
  ASSERT_TRUE(options.SaveOptions());
  EXPECT_EQ(FileValue("Version"), 12);
}

// The options the template declares take its defaults (MusicVolume 55). The rest fall back to
// built-in values: SoundVolume 80, FromFileFolder on and Player_id 1. This logs one warning and no
// error.
TEST_F(OptionsHolderTest, ATemplateMissingSomeOptionsGetsTheRestBuiltIn) {
  WriteTemplate("<OptionsTemplate><Property Type=\"INTEGER\" Name=\"Version\" Default=\"2\"/>"
                "<Property Type=\"INTEGER\" Name=\"MusicVolume\" Default=\"55\"/></OptionsTemplate>");
  options.ApplyTemplate(Game(), nullptr);
  ASSERT_TRUE(options.LoadOptions());
  EXPECT_EQ(options.MusicVolume(), 55);
  EXPECT_EQ(options.SoundVolume(), 80);
  EXPECT_TRUE(options.FromFileFolder());
  EXPECT_EQ(options.PlayerIdCounter(), 1);
  EXPECT_EQ(Lines('W').size(), 1u);
  EXPECT_TRUE(Lines('E').empty());
}
