/*
 * Tests the platform path layer on a case-sensitive file system, each test inside a fresh
 * temporary folder. NormalizePath turns backslashes into slashes and folds runs of separators into
 * one. ResolvePath then matches each component to an existing entry regardless of case, and caches
 * folder listings until the folder's time changes or ClearPathCache is called. Existence checks,
 * listing, folder creation, reading, atomic writes through a ".temp" sibling and replacement
 * keeping a ".bak" copy all resolve their paths this way. So each fixture clears the cache in
 * SetUp, keeping one test's listings from answering another's.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the temp folder, removed with everything in it.
class TempFolder {
 public:
  // mkdtemp rewrites the trailing XXXXXX in place and creates the folder, hence the mutable
  // string. On failure the test is marked failed and the unchanged pattern is kept as the path.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tavorin-paths-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  // The error_code overload keeps the destructor from throwing when removal fails or the folder is
  // already gone.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& str() const { return path_; }
  // Joins with a plain slash, so tmp_ / "a/b" spells exactly what ResolvePath should return for a
  // path needing no case change.
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Sets or unsets an environment variable and restores the old value afterwards.
class ScopedEnv {
 public:
  // The old value is copied before any change, since the pointer from getenv may not survive
  // setenv or unsetenv. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Restores the copied value, or unsets a variable that was unset before. name_ is not copied, so
  // the caller's string must outlive the guard.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Parent folders are created first, so a nested file such as sub/inner.txt takes one call.
void Touch(const std::string& path, const std::string& content = "x") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A missing file reads as an empty string, so tests use this for content, not for existence.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Restores the current folder of the process.
class ScopedCurrentFolder {
 public:
  // The old folder is captured before switching and restored on destruction, so later tests
  // resolve relative paths from where they started.
  explicit ScopedCurrentFolder(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCurrentFolder() { fs::current_path(old_); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  fs::path old_;
};

}  // namespace

// ---------------------------------------------------------------------------
// NormalizePath

struct NormalizeCase {
  const char* in;
  const char* out;
};

class NormalizePathTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePathTest, RewritesSeparators) {
  EXPECT_EQ(platform::NormalizePath(GetParam().in), GetParam().out) << "input: " << GetParam().in;
}

// Any run of mixed separators becomes one slash: "a\\/\\/b" gives "a/b". A leading or trailing
// separator survives as a single slash, while letter case, "." and ".." stay as written.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizePathTest,
    ::testing::Values(NormalizeCase{"", ""}, NormalizeCase{"options.cfg", "options.cfg"},
                      NormalizeCase{"Data\\Pictures\\title.jpg", "Data/Pictures/title.jpg"},
                      NormalizeCase{"Data\\\\Pictures//title.jpg", "Data/Pictures/title.jpg"},
                      NormalizeCase{"a\\/\\/b", "a/b"}, NormalizeCase{"/", "/"},
                      NormalizeCase{"\\", "/"}, NormalizeCase{"///", "/"},
                      NormalizeCase{"\\\\server\\share", "/server/share"},
                      NormalizeCase{"/home//user/", "/home/user/"},
                      NormalizeCase{"Data\\Effects\\", "Data/Effects/"},
                      NormalizeCase{"Data\\Effects\\\\", "Data/Effects/"},
                      NormalizeCase{"..\\GameFolder\\", "../GameFolder/"},
                      NormalizeCase{"./MiXeD\\CaSe.PNG", "./MiXeD/CaSe.PNG"}));

// ---------------------------------------------------------------------------
// ResolvePath

class ResolvePathTest : public ::testing::Test {
 protected:
  // Listings outlive single calls, so the cache is cleared on both sides of each test.
  void SetUp() override { platform::ClearPathCache(); }
  void TearDown() override { platform::ClearPathCache(); }
  TempFolder tmp_;
};

TEST_F(ResolvePathTest, FindsFileWhoseCaseDiffers) {
  Touch(tmp_ / "Options.cfg");
  EXPECT_EQ(platform::ResolvePath(tmp_ / "options.cfg"), tmp_ / "Options.cfg");
  EXPECT_EQ(platform::ResolvePath(tmp_ / "OPTIONS.CFG"), tmp_ / "Options.cfg");
}

// Separators are normalized first, then every component is matched regardless of case; a trailing
// separator stays on the result.
TEST_F(ResolvePathTest, ResolvesEveryNestedComponentOfWindowsPath) {
  Touch(tmp_ / "GameFolder/pics/Title.jpg");
  EXPECT_EQ(platform::ResolvePath(tmp_.str() + "\\gamefolder\\PICS\\title.JPG"),
            tmp_ / "GameFolder/pics/Title.jpg");
  EXPECT_EQ(platform::ResolvePath(tmp_.str() + "//GAMEFOLDER\\\\pics\\"), tmp_ / "GameFolder/pics/");
}

// A path that exists exactly is returned untouched; its ".." component is not collapsed.
TEST_F(ResolvePathTest, ExistingPathIsReturnedAsWritten) {
  Touch(tmp_ / "GameFolder/pics/Title.jpg");
  EXPECT_EQ(platform::ResolvePath(tmp_ / "GameFolder/pics/Title.jpg"), tmp_ / "GameFolder/pics/Title.jpg");
  EXPECT_EQ(platform::ResolvePath(tmp_ / "GameFolder/../GameFolder/pics"), tmp_ / "GameFolder/../GameFolder/pics");
}

TEST_F(ResolvePathTest, MissingComponentsAreKeptAsWritten) {
  Touch(tmp_ / "Profiles/Players.dat");
  // The file about to be created: the folder is resolved, the new name stays.
  EXPECT_EQ(platform::ResolvePath(tmp_ / "profiles/New.CFG"), tmp_ / "Profiles/New.CFG");
  // Everything below a missing folder stays as written.
  EXPECT_EQ(platform::ResolvePath(tmp_ / "Nothing/profiles/players.DAT"), tmp_ / "Nothing/profiles/players.DAT");
  // A file cannot have children: the rest stays as written.
  EXPECT_EQ(platform::ResolvePath(tmp_ / "profiles/players.dat/x"), tmp_ / "Profiles/Players.dat/x");
}

TEST_F(ResolvePathTest, NamesDifferingOnlyByCasePickFirstInSortedOrder) {
  Touch(tmp_ / "data.txt", "lower");
  Touch(tmp_ / "Data.txt", "upper");
  Touch(tmp_ / "DATA.txt", "caps");
  // Bytewise order: "DATA.txt" < "Data.txt" < "data.txt".
  EXPECT_EQ(platform::ResolvePath(tmp_ / "Data.TXT"), tmp_ / "DATA.txt");
  // A spelling that matches no name exactly takes the first match in byte order.
  EXPECT_EQ(platform::ResolvePath(tmp_ / "dAtA.txt"), tmp_ / "DATA.txt");
  // An exact match wins over the sorted order.
  EXPECT_EQ(platform::ResolvePath(tmp_ / "data.txt"), tmp_ / "data.txt");
}

// The folder's time is set back after each change: file systems with coarse
// timestamps can leave it unchanged when the change follows the listing closely.
TEST_F(ResolvePathTest, FileAddedAfterListingWasCachedIsFound) {
  Touch(tmp_ / "Other.txt");
  const auto folderTime = fs::last_write_time(tmp_.str());
  EXPECT_EQ(platform::ResolvePath(tmp_ / "NEW.txt"), tmp_ / "NEW.txt");  // caches the listing
  Touch(tmp_ / "new.txt");
  // Resetting the folder time leaves the cache's time check satisfied. The listing holds only
  // Other.txt, so the miss itself must cause the reread that finds new.txt.
  fs::last_write_time(tmp_.str(), folderTime);
  EXPECT_EQ(platform::ResolvePath(tmp_ / "NEW.txt"), tmp_ / "new.txt");
}

// A cached match must still exist. After the rename Title.jpg is gone, so the listing is read
// again despite the reset time. After removal nothing matches and the name stays as written.
TEST_F(ResolvePathTest, RenamedFileIsNotServedFromStaleListing) {
  Touch(tmp_ / "Title.jpg");
  const auto folderTime = fs::last_write_time(tmp_.str());
  ASSERT_EQ(platform::ResolvePath(tmp_ / "title.jpg"), tmp_ / "Title.jpg");
  fs::rename(tmp_ / "Title.jpg", tmp_ / "TITLE.JPG");
  fs::last_write_time(tmp_.str(), folderTime);
  EXPECT_EQ(platform::ResolvePath(tmp_ / "title.jpg"), tmp_ / "TITLE.JPG");
  fs::remove(tmp_ / "TITLE.JPG");
  fs::last_write_time(tmp_.str(), folderTime);
  EXPECT_EQ(platform::ResolvePath(tmp_ / "title.jpg"), tmp_ / "title.jpg");
}

TEST_F(ResolvePathTest, ListingIsReadAgainWhenFolderTimeChangesOrCacheIsCleared) {
  Touch(tmp_ / "sound.ogg");
  const auto folderTime = fs::last_write_time(tmp_.str());
  ASSERT_EQ(platform::ResolvePath(tmp_ / "SOUND.ogg"), tmp_ / "sound.ogg");
  Touch(tmp_ / "Sound.ogg");  // sorts before "sound.ogg"

  // Same folder time: the cached listing still answers, its match is still a real file.
  fs::last_write_time(tmp_.str(), folderTime);
  EXPECT_EQ(platform::ResolvePath(tmp_ / "SOUND.ogg"), tmp_ / "sound.ogg");
  platform::ClearPathCache();
  // Only clearing drops a listing whose match still exists; the fresh listing puts Sound.ogg first
  // in byte order.
  EXPECT_EQ(platform::ResolvePath(tmp_ / "SOUND.ogg"), tmp_ / "Sound.ogg");

  // A newer folder time makes the listing be read again.
  Touch(tmp_ / "SOund.ogg");  // sorts before "Sound.ogg"
  // A folder time later than the cached one makes the listing stale, so SOund.ogg, now first in
  // byte order, is returned.
  fs::last_write_time(tmp_.str(), folderTime + std::chrono::seconds(5));
  EXPECT_EQ(platform::ResolvePath(tmp_ / "SOUND.ogg"), tmp_ / "SOund.ogg");
}

// Relative input is resolved against the current folder and stays relative, with ".." kept and TWO
// matched to two.
TEST_F(ResolvePathTest, RelativePathsFollowTheCurrentFolder) {
  Touch(tmp_ / "one/Readme.TXT");
  Touch(tmp_ / "two/README.txt");
  {
    ScopedCurrentFolder cd(tmp_ / "one");
    EXPECT_EQ(platform::ResolvePath("readme.txt"), "Readme.TXT");
    EXPECT_EQ(platform::ResolvePath("..\\TWO\\readme.txt"), "../two/README.txt");
  }
  ScopedCurrentFolder cd(tmp_ / "two");
  EXPECT_EQ(platform::ResolvePath("readme.txt"), "README.txt");
}

TEST_F(ResolvePathTest, DegenerateInputs) {
  EXPECT_EQ(platform::ResolvePath(""), "");
  EXPECT_EQ(platform::ResolvePath("\\"), "/");
}

// A C-string call would see only real.txt. Every function must use the whole string instead, so
// nothing is found, read or written, and real.txt keeps "keep".
TEST_F(ResolvePathTest, PathWithNulByteIsNeverCutShort) {
  Touch(tmp_ / "real.txt", "keep");
  const std::string withNul = (tmp_ / "real.txt") + std::string(1, '\0') + "junk";
  EXPECT_EQ(platform::ResolvePath(withNul), withNul);
  EXPECT_FALSE(platform::FileExists(withNul));
  std::string out;
  EXPECT_FALSE(platform::ReadFile(withNul, out));
  EXPECT_FALSE(platform::WriteFileAtomic(withNul, "overwritten"));
  EXPECT_EQ(Slurp(tmp_ / "real.txt"), "keep");
}

// ---------------------------------------------------------------------------
// ListFolder, FileExists, FolderExists, MakeFolders

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ClearPathCache(); }
  TempFolder tmp_;
};

// Byte order puts "." names before capitals and capitals before lower case. Only the "." and ".."
// entries are dropped; hidden names and subfolders stay.
TEST_F(FolderTest, ListFolderIsSortedWithoutDotEntries) {
  Touch(tmp_ / "b.txt");
  Touch(tmp_ / "A.txt");
  Touch(tmp_ / ".hidden");
  Touch(tmp_ / "..double");
  Touch(tmp_ / "sub/inner.txt");
  const std::vector<std::string> expected = {"..double", ".hidden", "A.txt", "b.txt", "sub"};
  EXPECT_EQ(platform::ListFolder(tmp_.str()), expected);
  EXPECT_EQ(platform::ListFolder(tmp_.str() + "\\"), expected);
  EXPECT_EQ(platform::ListFolder(tmp_ / "SUB"), std::vector<std::string>{"inner.txt"});
}

// A missing folder, a plain file or an empty path gives an empty list, not an error.
TEST_F(FolderTest, ListFolderOfUnreadableThingsIsEmpty) {
  Touch(tmp_ / "file.txt");
  fs::create_directories(tmp_ / "empty");
  EXPECT_TRUE(platform::ListFolder(tmp_ / "empty").empty());
  EXPECT_TRUE(platform::ListFolder(tmp_ / "missing").empty());
  EXPECT_TRUE(platform::ListFolder(tmp_ / "file.txt").empty());
  EXPECT_TRUE(platform::ListFolder("").empty());
}

TEST_F(FolderTest, ExistsDistinguishesFilesAndFoldersAfterResolving) {
  Touch(tmp_ / "Data/Sounds.xml");
  EXPECT_TRUE(platform::FileExists(tmp_.str() + "\\data\\sounds.XML"));
  EXPECT_FALSE(platform::FolderExists(tmp_.str() + "\\data\\sounds.XML"));
  EXPECT_TRUE(platform::FolderExists(tmp_.str() + "\\DATA\\"));
  EXPECT_FALSE(platform::FileExists(tmp_.str() + "\\DATA"));
  EXPECT_FALSE(platform::FileExists(tmp_ / "Data/none.xml"));
  EXPECT_FALSE(platform::FolderExists(tmp_ / "none"));
  EXPECT_FALSE(platform::FileExists(""));
}

// Existing components are reused with their on-disk case, so no second "my games" appears beside
// "My Games". A folder that already exists counts as success.
TEST_F(FolderTest, MakeFoldersCreatesParentsAndReusesExistingCase) {
  fs::create_directories(tmp_ / "My Games");
  EXPECT_TRUE(platform::MakeFolders(tmp_.str() + "\\my games\\Quillory\\Tavorin\\"));
  EXPECT_TRUE(fs::is_directory(tmp_ / "My Games/Quillory/Tavorin"));
  EXPECT_FALSE(fs::exists(tmp_ / "my games"));
  EXPECT_TRUE(platform::MakeFolders(tmp_ / "My Games"));  // already there
}

TEST_F(FolderTest, MakeFoldersFailsBelowAFile) {
  Touch(tmp_ / "file.txt");
  EXPECT_FALSE(platform::MakeFolders(tmp_ / "file.txt"));
  EXPECT_FALSE(platform::MakeFolders(tmp_ / "file.txt/sub"));
  EXPECT_FALSE(platform::MakeFolders(""));
}

// ---------------------------------------------------------------------------
// WriteFileAtomic, ReadFile

class PathsWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ClearPathCache(); }
  TempFolder tmp_;
};

// Shorter content after longer checks that no tail of the old content survives. The ".temp"
// sibling must be gone after every write.
TEST_F(PathsWriteTest, CreatesAndReplacesWithoutLeavingTempFile) {
  const std::string target = tmp_ / "options.cfg";
  ASSERT_TRUE(platform::WriteFileAtomic(target, "first version, longer"));
  EXPECT_EQ(Slurp(target), "first version, longer");
  ASSERT_TRUE(platform::WriteFileAtomic(target, "second"));
  EXPECT_EQ(Slurp(target), "second");
  ASSERT_TRUE(platform::WriteFileAtomic(target, ""));
  EXPECT_EQ(Slurp(target), "");
  EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(PathsWriteTest, WritesBinaryAndLargeContentExactly) {
  // Index 0 holds a zero byte and the size passes 3 MiB, so a write or read stopping at a NUL, or
  // cut short, would not round-trip.
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  ASSERT_TRUE(platform::WriteFileAtomic(tmp_ / "big.dat", bytes));
  std::string back;
  ASSERT_TRUE(platform::ReadFile(tmp_ / "big.dat", back));
  EXPECT_EQ(back, bytes);
}

// The target is resolved first, so Options.cfg is replaced under its own name and no case twin is
// created.
TEST_F(PathsWriteTest, ReplacesTheFileWhoseCaseDiffers) {
  Touch(tmp_ / "Options.cfg", "old");
  ASSERT_TRUE(platform::WriteFileAtomic(tmp_ / "options.cfg", "new"));
  EXPECT_EQ(Slurp(tmp_ / "Options.cfg"), "new");
  EXPECT_FALSE(fs::exists(tmp_ / "options.cfg"));
}

TEST_F(PathsWriteTest, StaleTempFileFromInterruptedSaveIsReplaced) {
  Touch(tmp_ / "Players.dat", "old");
  Touch(tmp_ / "Players.dat.temp", "half-written garbage from a crash");
  ASSERT_TRUE(platform::WriteFileAtomic(tmp_ / "Players.dat", "new"));
  EXPECT_EQ(Slurp(tmp_ / "Players.dat"), "new");
  EXPECT_FALSE(fs::exists(tmp_ / "Players.dat.temp"));
}

// A folder at the target is never replaced: the write fails, its content survives and no ".temp"
// is left. A trailing slash fails too.
TEST_F(PathsWriteTest, TargetThatIsAFolderFailsAndLeavesNoTempFile) {
  Touch(tmp_ / "Scores/keep.txt", "keep");
  EXPECT_FALSE(platform::WriteFileAtomic(tmp_ / "Scores", "data"));
  EXPECT_TRUE(fs::is_directory(tmp_ / "Scores"));
  EXPECT_EQ(Slurp(tmp_ / "Scores/keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(tmp_ / "Scores.temp"));
  EXPECT_FALSE(platform::WriteFileAtomic(tmp_ / "Scores/", "data"));
}

TEST_F(PathsWriteTest, UncreatableTempFileLeavesOldFileUntouched) {
  Touch(tmp_ / "HighScores.dat", "old scores");
  // Something that is not ours sits at the temp path: it must survive, and so must the file.
  Touch(tmp_ / "HighScores.dat.temp/foreign.txt", "foreign");
  EXPECT_FALSE(platform::WriteFileAtomic(tmp_ / "HighScores.dat", "new scores"));
  EXPECT_EQ(Slurp(tmp_ / "HighScores.dat"), "old scores");
  EXPECT_EQ(Slurp(tmp_ / "HighScores.dat.temp/foreign.txt"), "foreign");
}

// Unlike MakeFolders, a missing parent is not created; an empty path fails as well.
TEST_F(PathsWriteTest, MissingFolderFailsWithoutCreatingAnything) {
  EXPECT_FALSE(platform::WriteFileAtomic(tmp_ / "missing/options.cfg", "x"));
  EXPECT_FALSE(fs::exists(tmp_ / "missing"));
  EXPECT_FALSE(platform::WriteFileAtomic("", "x"));
}

// The output is emptied on failure and filled with nothing for an empty file, so "previous" never
// leaks back to the caller.
TEST_F(PathsWriteTest, ReadFileResolvesCaseAndReportsFailures) {
  Touch(tmp_ / "Data/GameParams.xml", "<Params/>");
  std::string out = "previous";
  ASSERT_TRUE(platform::ReadFile(tmp_.str() + "\\data\\gameparams.XML", out));
  EXPECT_EQ(out, "<Params/>");
  out = "previous";
  EXPECT_FALSE(platform::ReadFile(tmp_ / "Data/none.xml", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(platform::ReadFile(tmp_ / "Data", out));  // a folder cannot be read as a file
  Touch(tmp_ / "empty.txt", "");
  out = "previous";
  ASSERT_TRUE(platform::ReadFile(tmp_ / "empty.txt", out));
  EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------
// UserDataFolder

class UserDataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ClearPathCache(); }
  TempFolder tmp_;
};

// XDG_DATA_HOME wins over HOME. The folder is created and returned with a trailing slash, and
// nothing is made under HOME.
TEST_F(UserDataFolderTest, UsesXdgDataHome) {
  ScopedEnv xdg("XDG_DATA_HOME", (tmp_ / "xdg").c_str());
  ScopedEnv home("HOME", (tmp_ / "home").c_str());
  EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", "/fallback/"), tmp_ / "xdg/Quillory/Tavorin/");
  EXPECT_TRUE(fs::is_directory(tmp_ / "xdg/Quillory/Tavorin"));
  EXPECT_FALSE(fs::exists(tmp_ / "home"));
}

// An unset, empty or relative XDG_DATA_HOME falls back to HOME/.local/share. HOME's own trailing
// slash does not double in the result.
TEST_F(UserDataFolderTest, UsesHomeWhenXdgDataHomeIsUnsetEmptyOrRelative) {
  ScopedEnv home("HOME", (tmp_.str() + "/home/").c_str());
  const std::string expected = tmp_ / "home/.local/share/Quillory/Tavorin/";
  for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/data"}) {
    ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
    EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", "/fallback/"), expected)
        << "XDG_DATA_HOME=" << (xdgValue ? xdgValue : "(unset)");
    EXPECT_TRUE(fs::is_directory(expected));
  }
  EXPECT_FALSE(fs::exists("relative"));
}

// Without both variables the fallback is returned, gaining a slash only if it lacks one. An empty
// fallback becomes "./".
TEST_F(UserDataFolderTest, FallsBackWithoutEitherVariable) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", tmp_ / "bin"), tmp_ / "bin/");
  EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", tmp_ / "bin/"), tmp_ / "bin/");
  EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", ""), "./");
}

TEST_F(UserDataFolderTest, FallsBackWhenFolderCannotBeCreated) {
  Touch(tmp_ / "plain-file");
  // Below a regular file nothing can be created, not even by root.
  ScopedEnv home("HOME", (tmp_ / "plain-file/home").c_str());
  {
    ScopedEnv xdg("XDG_DATA_HOME", (tmp_ / "plain-file/data").c_str());
    // Creation fails below the plain file, so the fallback is returned, both through XDG_DATA_HOME
    // and through HOME alone.
    EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", tmp_ / "exe/"), tmp_ / "exe/");
  }
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", tmp_ / "exe/"), tmp_ / "exe/");
}

// An existing folder differing only by case is returned as spelled on disk instead of being
// created again.
TEST_F(UserDataFolderTest, ReusesExistingFolderWhoseCaseDiffers) {
  fs::create_directories(tmp_ / "xdg/quillory/tavorin");
  ScopedEnv xdg("XDG_DATA_HOME", (tmp_ / "xdg").c_str());
  EXPECT_EQ(platform::UserDataFolder("Quillory", "Tavorin", "/fallback/"), tmp_ / "xdg/quillory/tavorin/");
}

// ---------------------------------------------------------------------------
// ReplaceFileKeepingBackup

class ReplaceWithBackupTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ClearPathCache(); }
  TempFolder tmp_;
};

// The first save has nothing to back up. Each later save moves the previous content to ".bak",
// displacing the older backup, and the folder ends with just the two files.
TEST_F(ReplaceWithBackupTest, EachSaveKeepsTheFileItReplaces) {
  const std::string target = tmp_ / "Players.dat";
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(target, "first"), platform::ReplaceResult::Replaced);
  EXPECT_EQ(Slurp(target), "first");
  EXPECT_FALSE(fs::exists(target + ".bak")) << "nothing was replaced, so there is nothing to keep";
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(target, "second"), platform::ReplaceResult::Replaced);
  EXPECT_EQ(Slurp(target), "second");
  EXPECT_EQ(Slurp(target + ".bak"), "first");
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(target, "third"), platform::ReplaceResult::Replaced);
  EXPECT_EQ(Slurp(target), "third");
  EXPECT_EQ(Slurp(target + ".bak"), "second");
  EXPECT_EQ(platform::ListFolder(tmp_.str()), (std::vector<std::string>{"Players.dat", "Players.dat.bak"}));
}

// With backup off, a save over a damaged file leaves the good older ".bak" as it was.
TEST_F(ReplaceWithBackupTest, WithoutBackupTheOldBackupStays) {
  Touch(tmp_ / "options.cfg", "damaged");
  Touch(tmp_ / "options.cfg.bak", "good old");
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "options.cfg", "new", false),
            platform::ReplaceResult::Replaced);
  EXPECT_EQ(Slurp(tmp_ / "options.cfg"), "new");
  EXPECT_EQ(Slurp(tmp_ / "options.cfg.bak"), "good old");
}

// Leftover ".temp" files for both the target and its backup are overwritten and gone afterwards,
// and the backup holds the replaced content.
TEST_F(ReplaceWithBackupTest, LeftoversOfAnInterruptedSaveAreReplaced) {
  Touch(tmp_ / "Players.dat", "old");
  Touch(tmp_ / "Players.dat.temp", "half-written");
  Touch(tmp_ / "Players.dat.bak.temp", "half-made backup");
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "Players.dat", "new"), platform::ReplaceResult::Replaced);
  EXPECT_EQ(Slurp(tmp_ / "Players.dat"), "new");
  EXPECT_EQ(Slurp(tmp_ / "Players.dat.bak"), "old");
  EXPECT_FALSE(fs::exists(tmp_ / "Players.dat.temp"));
  EXPECT_FALSE(fs::exists(tmp_ / "Players.dat.bak.temp"));
}

// The backup takes the on-disk name plus ".bak", not the spelling passed in.
TEST_F(ReplaceWithBackupTest, ReplacesTheFileWhoseCaseDiffersAndBacksItUpUnderItsOwnName) {
  Touch(tmp_ / "Options.cfg", "old");
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "options.cfg", "new"), platform::ReplaceResult::Replaced);
  EXPECT_EQ(Slurp(tmp_ / "Options.cfg"), "new");
  EXPECT_EQ(Slurp(tmp_ / "Options.cfg.bak"), "old");
  EXPECT_FALSE(fs::exists(tmp_ / "options.cfg"));
}

// Four failures: a folder at the target, a folder at the temp path, a missing parent, an empty
// path. Target and backup keep their content, and nothing new is created.
TEST_F(ReplaceWithBackupTest, FailuresLeaveFileAndBackupUntouched) {
  Touch(tmp_ / "Scores/keep.txt", "keep");
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "Scores", "data"), platform::ReplaceResult::Failed);
  EXPECT_EQ(Slurp(tmp_ / "Scores/keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(tmp_ / "Scores.temp"));
  EXPECT_FALSE(fs::exists(tmp_ / "Scores.bak"));

  Touch(tmp_ / "HighScores.dat", "old scores");
  Touch(tmp_ / "HighScores.dat.bak", "older scores");
  Touch(tmp_ / "HighScores.dat.temp/foreign.txt", "foreign");  // the temp file cannot be made
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "HighScores.dat", "new"), platform::ReplaceResult::Failed);
  EXPECT_EQ(Slurp(tmp_ / "HighScores.dat"), "old scores");
  EXPECT_EQ(Slurp(tmp_ / "HighScores.dat.bak"), "older scores");
  EXPECT_EQ(Slurp(tmp_ / "HighScores.dat.temp/foreign.txt"), "foreign");

  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "missing/Players.dat", "x"), platform::ReplaceResult::Failed);
  EXPECT_FALSE(fs::exists(tmp_ / "missing"));
  EXPECT_EQ(platform::ReplaceFileKeepingBackup("", "x"), platform::ReplaceResult::Failed);
}

// A backup blocked by a folder still lets the new content through, reported as
// ReplacedWithoutBackup rather than Replaced. Neither ".temp" file remains.
TEST_F(ReplaceWithBackupTest, BackupThatCannotBeMadeStillSavesTheNewFile) {
  Touch(tmp_ / "Players.dat", "old");
  Touch(tmp_ / "Players.dat.bak/foreign.txt", "foreign");  // a folder sits where the backup goes
  EXPECT_EQ(platform::ReplaceFileKeepingBackup(tmp_ / "Players.dat", "new"),
            platform::ReplaceResult::ReplacedWithoutBackup);
  EXPECT_EQ(Slurp(tmp_ / "Players.dat"), "new");
  EXPECT_EQ(Slurp(tmp_ / "Players.dat.bak/foreign.txt"), "foreign");
  EXPECT_FALSE(fs::exists(tmp_ / "Players.dat.bak.temp"));
  EXPECT_FALSE(fs::exists(tmp_ / "Players.dat.temp"));
}
