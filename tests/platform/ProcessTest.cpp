// Running a program to its end: exit codes, signals, time limits, environment and
// output, and the child's own peak memory.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs the script as /bin/sh -c script; any Arguments already in the given options are replaced,
// and the other options pass through unchanged.
platform::ProcessResult Shell(const std::string& script, platform::ProcessOptions options = {}) {
  options.Arguments = {"-c", script};
  return platform::RunProcess("/bin/sh", options);
}

struct EndCase {
  const char* script;
  int exitStatus;
};

class ProcessEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEnds, ReportTheExitCodeOrTheSignal) {
  const platform::ProcessResult r = Shell(GetParam().script);
  ASSERT_TRUE(r.Started) << r.Error;
  EXPECT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitStatus, GetParam().exitStatus);
}

// A shell killed by a signal is expected to report 128 plus the signal number: SIGTERM is 15, so
// 143, and SIGKILL is 9, so 137.
INSTANTIATE_TEST_SUITE_P(Table, ProcessEnds,
                         ::testing::Values(EndCase{"exit 0", 0}, EndCase{"exit 7", 7},
                                           EndCase{"kill -TERM $$", 128 + 15}, EndCase{"kill -KILL $$", 128 + 9}));

TEST(Process, AMissingProgramIsNotStarted) {
  const platform::ProcessResult r = platform::RunProcess("/nonexistent/tavorin-program");
  EXPECT_FALSE(r.Started);
  EXPECT_FALSE(r.Error.empty());
}

TEST(Process, ATimeLimitEndsTheProgram) {
  platform::ProcessOptions options;
  // 200 ms against a 30-second sleep, so only the limit can end the child; the test asks for a
  // nonzero status, not a particular one.
  options.TimeoutMs = 200;
  const platform::ProcessResult r = Shell("sleep 30", options);
  ASSERT_TRUE(r.Started) << r.Error;
  EXPECT_TRUE(r.TimedOut);
  EXPECT_NE(r.ExitStatus, 0);
}

TEST(Process, EnvironmentAndOutputArePassedAndMemoryIsMeasured) {
  // A random suffix keeps concurrent runs from sharing one output file.
  const fs::path out = fs::temp_directory_path() / ("tavorin-process-" + std::to_string(std::random_device{}()));
  platform::ProcessOptions options;
  options.Environment = {{"TAVORIN_PROCESS_TEST", "hello world"}, {"HOME", "/tavorin-home"}};
  options.OutputPath = out.string();
  const platform::ProcessResult r = Shell("echo \"$TAVORIN_PROCESS_TEST $HOME\"; echo err >&2", options);
  ASSERT_TRUE(r.Started) << r.Error;
  EXPECT_EQ(r.ExitStatus, 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // Standard output and standard error both land in the one file, in the order the script wrote
  // them, and HOME comes from the given environment.
  EXPECT_EQ(text.str(), "hello world /tavorin-home\nerr\n");
  EXPECT_GT(r.PeakMemoryKiB, 0);
  fs::remove(out);
}

}  // namespace
