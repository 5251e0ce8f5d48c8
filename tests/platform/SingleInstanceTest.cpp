/*
 * Checks where SingleInstanceLock::LockPath places the lock file for given XDG_RUNTIME_DIR and
 * TMPDIR values. It also checks how Acquire, Held and Release behave across lock objects, names,
 * existing files and another process. TempFolder gives the fixture a fresh directory that is
 * removed afterwards, and ScopedEnv changes an environment variable for one scope and puts back
 * the old value. The fixture points XDG_RUNTIME_DIR at its directory, so a lock named Tavorin
 * lands at the known path lockFile_.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using platform::SingleInstanceLock;

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tavorin-lock-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the created path; on failure the
    // test is only marked failed and the template is kept.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& str() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Sets or unsets an environment variable and restores the old value afterwards.
class ScopedEnv {
 public:
  // The old value is saved before the change, and a null value unsets the variable; only the name
  // pointer is kept, so the name must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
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
  // Empty when the variable was unset at construction, so the destructor unsets it again.
  std::optional<std::string> old_;
};

// The real user id, read from the process status so the test needs no system header.
std::string RealUid() {
  // The first number after Uid: is the real user id; "?" comes back when no such line is read.
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "Uid:") {
      std::string uid;
      status >> uid;
      return uid;
    }
  }
  return "?";
}

// Exit code of the system's flock(1) trying the lock without waiting: 0 when it got
// the lock, 99 when another holder blocked it.
int ExternalTryLock(const std::string& path) {
  // -n refuses to wait and -E 99 sets the exit code for a held lock; the path is single-quoted for
  // the shell, and -1 means the command did not exit normally.
  const std::string cmd = "flock -n -E 99 '" + path + "' true";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// ---------------------------------------------------------------------------
// LockPath

TEST(SingleInstanceLockPath, UsesRuntimeFolderWhenSet) {
  // TMPDIR is set to show that XDG_RUNTIME_DIR wins over it; the second case shows that a trailing
  // slash is not doubled.
  ScopedEnv tmpdir("TMPDIR", "/var/tmp/elsewhere");
  {
    ScopedEnv xdg("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(SingleInstanceLock::LockPath("Tavorin"), "/run/user/1000/Tavorin.lock");
  }
  ScopedEnv xdg("XDG_RUNTIME_DIR", "/run/user/1000/");
  EXPECT_EQ(SingleInstanceLock::LockPath("Tavorin"), "/run/user/1000/Tavorin.lock");
}

TEST(SingleInstanceLockPath, UsesTempFolderWithUserIdOtherwise) {
  const std::string uid = RealUid();
  ASSERT_NE(uid, "?");
  // Unset, empty and relative XDG_RUNTIME_DIR all fall back to TMPDIR, and an unset or empty
  // TMPDIR falls back to /tmp; the uid suffix appears in every fallback.
  for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    ScopedEnv xdg("XDG_RUNTIME_DIR", xdgValue);
    {
      ScopedEnv tmpdir("TMPDIR", "/var/tmp/mine/");
      EXPECT_EQ(SingleInstanceLock::LockPath("Tavorin"), "/var/tmp/mine/Tavorin-" + uid + ".lock");
    }
    for (const char* tmpValue : {static_cast<const char*>(nullptr), ""}) {
      ScopedEnv tmpdir("TMPDIR", tmpValue);
      EXPECT_EQ(SingleInstanceLock::LockPath("Tavorin"), "/tmp/Tavorin-" + uid + ".lock");
    }
  }
}

TEST(SingleInstanceLockPath, NameCannotLeaveTheFolder) {
  ScopedEnv xdg("XDG_RUNTIME_DIR", "/run/user/7");
  // Both slash kinds become underscores, so "../etc\x" turns into ".._etc_x" and the file stays in
  // the runtime folder.
  EXPECT_EQ(SingleInstanceLock::LockPath("../etc\\x"), "/run/user/7/.._etc_x.lock");
}

// ---------------------------------------------------------------------------
// Acquire and Release

class SingleInstanceTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  // Members are built in declaration order: tmp_ must exist before runtime_ reads its path, and
  // lockFile_ is joined onto it.
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", tmp_.str().c_str()};
  std::string lockFile_ = tmp_ / "Tavorin.lock";
};

// flock locks belong to an open file description, so a second lock object in the
// same process competes exactly as a second process would.
TEST_F(SingleInstanceTest, SecondInstanceFailsUntilFirstReleases) {
  SingleInstanceLock first;
  ASSERT_TRUE(first.Acquire("Tavorin"));
  EXPECT_TRUE(first.Held());

  SingleInstanceLock second;
  EXPECT_FALSE(second.Acquire("Tavorin"));
  EXPECT_FALSE(second.Held());
  EXPECT_FALSE(second.Acquire("Tavorin"));  // a failed try leaves the holder's lock alone

  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(second.Acquire("Tavorin"));
  EXPECT_TRUE(second.Held());
}

TEST_F(SingleInstanceTest, DestructorReleasesTheLock) {
  {
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire("Tavorin"));
  }
  SingleInstanceLock second;
  EXPECT_TRUE(second.Acquire("Tavorin"));
}

TEST_F(SingleInstanceTest, DifferentNamesDoNotCompete) {
  SingleInstanceLock a, b;
  EXPECT_TRUE(a.Acquire("Tavorin"));
  EXPECT_TRUE(b.Acquire("Editor"));
  EXPECT_TRUE(a.Held());
  EXPECT_TRUE(b.Held());
}

TEST_F(SingleInstanceTest, AcquiringAgainKeepsOneLock) {
  SingleInstanceLock lock;
  ASSERT_TRUE(lock.Acquire("Tavorin"));
  // Acquiring twice on one object succeeds both times and still blocks another object.
  ASSERT_TRUE(lock.Acquire("Tavorin"));
  EXPECT_TRUE(lock.Held());
  SingleInstanceLock other;
  EXPECT_FALSE(other.Acquire("Tavorin"));
}

TEST_F(SingleInstanceTest, LockFileIsPrivateAndNeverTruncatedOrRemoved) {
  // A file with content and owner-only permissions is left behind, as an earlier run might leave
  // one; acquiring must neither truncate it nor remove it on release.
  std::ofstream(lockFile_) << "left by an earlier run";
  fs::permissions(lockFile_, fs::perms::owner_read | fs::perms::owner_write);
  {
    SingleInstanceLock first, second;
    ASSERT_TRUE(first.Acquire("Tavorin"));
    EXPECT_FALSE(second.Acquire("Tavorin"));
  }
  EXPECT_EQ(Slurp(lockFile_), "left by an earlier run");

  fs::remove(lockFile_);
  SingleInstanceLock fresh;
  ASSERT_TRUE(fresh.Acquire("Tavorin"));
  fresh.Release();
  ASSERT_TRUE(fs::exists(lockFile_));
  const fs::perms mode = fs::status(lockFile_).permissions();
  // A file the lock creates itself must give no permissions to group or others.
  EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(SingleInstanceTest, UncreatableLockFileStillLetsTheGameRun) {
  // Acquire returns true so the caller carries on, while Held reports that no lock was taken.
  ScopedEnv missing("XDG_RUNTIME_DIR", (tmp_ / "no/such/folder").c_str());
  SingleInstanceLock lock;
  EXPECT_TRUE(lock.Acquire("Tavorin"));
  EXPECT_FALSE(lock.Held());
}

TEST_F(SingleInstanceTest, OtherProcessesSeeTheLock) {
  if (std::system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock(1) not installed";
  SingleInstanceLock lock;
  ASSERT_TRUE(lock.Acquire("Tavorin"));
  // 99 means flock(1) in another process found the lock held; after Release it gets 0.
  EXPECT_EQ(ExternalTryLock(lockFile_), 99);
  lock.Release();
  EXPECT_EQ(ExternalTryLock(lockFile_), 0);
  // The other process's lock ended with it.
  EXPECT_TRUE(lock.Acquire("Tavorin"));
}
