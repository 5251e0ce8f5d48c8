// tavorin-scoreserver as a program: its exit status for each way a run can go, the
// port file, the lines it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Process.h"
#include "scores/server/ScoreHttpServer.h"
#include "scores/server/ScoreStore.h"
#include "tests/support/TestSupport.h"

namespace scores {
namespace {

struct TRun {
  platform::ProcessResult Result;
  std::string Output;
};

TRun RunServer(const kav::test::TempFolder& folder, std::vector<std::string> arguments) {
  platform::ProcessOptions options;
  options.Arguments = std::move(arguments);
  options.OutputPath = folder.PathOf("output.txt");
  options.TimeoutMs = 20000;  // a hang fails the test instead of blocking the run
  TRun run{platform::RunProcess(TAVORIN_SCORESERVER_PATH, options), {}};
  run.Output = kav::test::ReadAll(options.OutputPath);
  return run;
}

TEST(ScoreServerProgram, ExitStatusForEachWayARunEnds) {
  kav::test::TempFolder folder;
  std::string error;
  auto store = SqliteScoreStore::Open(":memory:", nullptr, error);
  ScoreHttpServer occupant(*store);
  const int taken = occupant.Bind("127.0.0.1", 0);
  ASSERT_GT(taken, 0);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string printed;
  };
  const Case cases[] = {
      {{}, 2, "usage: tavorin-scoreserver"},
      {{"--listen", "127.0.0.1:0"}, 2, "usage:"},
      {{"--db", ":memory:"}, 2, "usage:"},
      {{"--listen", "127.0.0.1", "--db", ":memory:"}, 2, "bad argument --listen 127.0.0.1"},
      {{"--listen", "127.0.0.1:70000", "--db", ":memory:"}, 2, "bad argument"},
      {{"--listen", "127.0.0.1:0", "--db", ":memory:", "--max-rows", "-1"}, 2, "bad argument --max-rows -1"},
      {{"--listen", "127.0.0.1:0", "--db", ":memory:", "--exit-after-ms"}, 2, "usage:"},
      {{"--listen", "127.0.0.1:0", "--db", ":memory:", "--verbose", "1"}, 2, "bad argument --verbose"},
      {{"--listen", "127.0.0.1:0", "--db", folder.PathOf("no/such/folder/s.db")}, 1, "cannot open the score store"},
      {{"--listen", "127.0.0.1:" + std::to_string(taken), "--db", ":memory:"}, 1, "cannot listen on 127.0.0.1"},
      {{"--listen", "127.0.0.1:0", "--db", folder.PathOf("s.db"), "--exit-after-ms", "100", "--port-file",
        folder.PathOf("port")},
       0, "listening on 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const TRun run = RunServer(folder, c.arguments);
    ASSERT_TRUE(run.Result.Started) << run.Result.Error;
    EXPECT_FALSE(run.Result.TimedOut);
    EXPECT_EQ(run.Result.ExitStatus, c.status);
    EXPECT_NE(run.Output.find(c.printed), std::string::npos) << run.Output;
  }
  const std::string port = kav::test::ReadAll(folder.PathOf("port"));
  EXPECT_NE(port, "0\n");
  const TRun last = RunServer(folder, cases[std::size(cases) - 1].arguments);
  EXPECT_NE(last.Output.find("listening on 127.0.0.1:" + kav::test::ReadAll(folder.PathOf("port"))), std::string::npos)
      << last.Output;  // the port printed is the port written
}

// Started in the background by a shell (which starts it with SIGINT ignored: the
// watcher must still get it), sent the signal once its port file is there: it stops
// and says so, with exit status 0.
TEST(ScoreServerProgram, StopsCleanlyOnSigintAndSigterm) {
  const char kScript[] =
      "\"$0\" --listen 127.0.0.1:0 --db :memory: --port-file \"$1\" & pid=$!\n"
      "while [ ! -s \"$1\" ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done\n"
      "kill -$2 $pid\n"
      "wait $pid\n"
      "echo \"exit $?\"\n";
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    kav::test::TempFolder folder;
    platform::ProcessOptions options;
    options.Arguments = {"-c", kScript, TAVORIN_SCORESERVER_PATH, folder.PathOf("port"), signal};
    options.OutputPath = folder.PathOf("output.txt");
    options.TimeoutMs = 20000;
    const platform::ProcessResult result = platform::RunProcess("/bin/sh", options);
    ASSERT_TRUE(result.Started) << result.Error;
    EXPECT_FALSE(result.TimedOut);
    const std::string output = kav::test::ReadAll(options.OutputPath);
    EXPECT_NE(output.find("listening on 127.0.0.1:"), std::string::npos) << output;
    EXPECT_NE(output.find("stopped\nexit 0\n"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace scores
