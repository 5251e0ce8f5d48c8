// The real program started from a copied installation whose files were damaged: it
// ends at once with a message naming the damaged file (headless, the message box
// goes to standard error) and a non-zero exit status, and never waits for content
// that cannot come.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <sys/wait.h>

#include "tests/app/ProgramRunSupport.h"

namespace {

namespace fs = std::filesystem;

// Hangs end as a clean exit after this long, which the tests below count as a failure.
constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_FRAME_MS=20 TAVORIN_EXIT_AFTER_MS=8000 ";

std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

struct Damage {
  const char* what;
  std::string (*make)(const std::string& archive);
};

class DamagedArchiveRun : public ProgramRunTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedArchiveRun, EndsAtOnceNamingTheArchive) {
  const auto copy = CopyInstallation();
  ASSERT_EQ(copy->Error(), "");
  ASSERT_FALSE(copy->Stale()) << "the run must not pack the archive again over the damage";
  const std::string archive = kav::test::ReadAll(copy->Archive().string());
  ASSERT_GT(archive.size(), 100000u);
  const std::string damaged = GetParam().make(archive);
  copy->PutBinFile("game.zxc", damaged);

  const auto start = std::chrono::steady_clock::now();
  const int status = Run(*copy, kEnvironment);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status)) << Output();
  EXPECT_NE(WEXITSTATUS(status), 0) << "never a clean exit (the safety net's)\n" << Output();
  EXPECT_LT(seconds, 6.0) << "within a few seconds, not after the safety net";
  // The archive is named by its path in the copy (the program's own folder).
  const std::string message = "/bin/game.zxc - file is damaged. Please reinstall the game.";
  EXPECT_EQ(Count(Output(), message), 1u) << Output();
  const std::string log = Log();
  EXPECT_EQ(Count(log, message), 1u) << log;
  EXPECT_EQ(log.find("TKavGameEngine.AppIdle - the first frame"), std::string::npos) << "no window was shown";
  EXPECT_EQ(kav::test::ReadAll(copy->Archive().string()), damaged) << "the archive is only read";
}

std::string RandomBytes(const std::string& archive) {
  std::mt19937 random(1000);
  std::string out(archive.size(), '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}
std::string CutTo1000(const std::string& archive) { return archive.substr(0, 1000); }
std::string CutInHalf(const std::string& archive) { return archive.substr(0, archive.size() / 2); }

INSTANTIATE_TEST_SUITE_P(Archives, DamagedArchiveRun,
                         ::testing::Values(Damage{"random_bytes", RandomBytes}, Damage{"cut_to_1000_bytes", CutTo1000},
                                           Damage{"cut_in_half", CutInHalf}),
                         [](const auto& info) { return std::string(info.param.what); });

class DamagedContentRun : public ProgramRunTest {};

TEST_F(DamagedContentRun, AGameFolderWithoutTheTitleBackgroundEndsWithAMessage) {
  const auto copy = CopyInstallation();
  ASSERT_EQ(copy->Error(), "");
  ASSERT_TRUE(copy->RemoveGameFile("title.jpg"));
  const auto start = std::chrono::steady_clock::now();
  const int status = Run(*copy, kEnvironment);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status)) << Output();
  EXPECT_NE(WEXITSTATUS(status), 0) << "never a clean exit (the safety net's)\n" << Output();
  EXPECT_LT(seconds, 7.0) << "not after the safety net";
  const std::string message = "title.jpg - file not exist. The title cannot be shown; please reinstall the game.";
  EXPECT_EQ(Count(Output(), message), 1u) << Output();
  EXPECT_EQ(Count(Log(), message), 1u) << Log();
}

}  // namespace
