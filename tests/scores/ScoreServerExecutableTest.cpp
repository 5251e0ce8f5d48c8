// The score server as a program: started on a free port with its store in memory, it
// answers the reference view request with the reference answer and, at the end of
// its time, exits with status 0.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/HttpPost.h"
#include "platform/Process.h"
#include "scores/ScoreWire.h"
#include "tests/scores/ScoreClientSupport.h"

namespace {

// The request body this test posts to the score path, fixed byte for byte. Only the server's reply
// to it is checked here.
const std::string kVector1Body =
    "dat=770424292735222600373A24322B793B2B2C31373C01150B0C0A584433091F051905034C4F03141C171107291919141F465E5F5E0CE5"
    "EFE6E6F6DAEFE3B5ABBBA9ACE0E1EBF5E2AFB1A5B7B6F2E0EDE8FAFFE9EDA282E5C3DA8685C4CEDADDC2C6CDDFC59292E3D7D2D895F3D9DF"
    "998B999CDED1CFB99EACB6A9A7A3B5F5EBE7FAEEEDACAAA4A5B38CB9B4A4BCE5FBEAF9E2D0D4D6DCAC8D8781C58886858CD7C9DCCFCE8395"
    "9F95879CC8D4C7DAD9D5C5F1F7C2D04868656B617672546B66786E7F330305";
// The exact body the reply must carry. The test also checks that DecodeData turns this reply into
// the fresh-server XML answer.
const std::string kVector2Body =
    "770424292735222600373A24322B7939342C240131150C0006165844564A576761655123001414521D1518134A5A49584571777776BCC2F7"
    "F1F6E0E8F3D8E5EBF2E9FFAEFCF3FEE0F6A9B7A6B5B8F7FBF6F9A0BCBD808E9CAEAEAC9A88E5C6CECE92A0A4939FF9DBD4DCD0C5C3EBDAD5"
    "C9D9CE80B2CA";

// The port the program wrote, once the file holds a whole number; 0 until then.
int ReadPort(const std::string& path) {
  // Trailing CR and LF are dropped, so a file holding "5123\n" reads as 5123.
  std::string text = kav::test::ReadAll(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  int port = 0;
  // from_chars accepts no leading whitespace or sign. An empty text fails and gives 0. Trailing
  // bytes such as "12x" also give 0, because the parse must end exactly at the text's end.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc() && end == text.data() + text.size() ? port : 0;
}

TEST(ScoreServerExecutable, AnswersTheReferenceRequestAndExitsCleanly) {
  scores::test::OutputFolder folder("exe");
  const std::string portFile = folder.PathOf("port");
  platform::ProcessOptions options;
  // Port 0 lets the system pick a free port, which the server writes to the port file. The exit
  // time lets run.get() return without a signal, and TimeoutMs is only a backstop.
  options.Arguments = {"--listen", "127.0.0.1:0", "--db", ":memory:", "--port-file", portFile, "--exit-after-ms", "5000"};
  options.OutputPath = folder.PathOf("server.txt");
  options.TimeoutMs = 20000;
  // RunProcess blocks until the program ends, so it runs on its own thread while this thread polls
  // the port file.
  auto run = std::async(std::launch::async, [&] { return platform::RunProcess(TAVORIN_SCORESERVER_PATH, options); });

  int port = 0;
  while (port == 0 && run.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout) port = ReadPort(portFile);
  ASSERT_GT(port, 0) << "no port file; the server said:\n" << kav::test::ReadAll(options.OutputPath);

  const platform::HttpPostResult r =
      platform::HttpPost("http://127.0.0.1:" + std::to_string(port) + "/scores/quillory.php", kVector1Body,
                         "application/x-www-form-urlencoded", "Tavorin/1", 2000, 5000, 4u << 20);
  EXPECT_TRUE(r.Complete) << r.Error;
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, kVector2Body);
  EXPECT_EQ(scores::DecodeData(r.Body),
            "<HighestScores copy_number=\"1\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"0\" name=\"\" />\r\n"
            "\t</Mode>\r\n</HighestScores>\r\n");

  // Waits for the server to exit by itself once its 5000 ms are up.
  const platform::ProcessResult end = run.get();
  ASSERT_TRUE(end.Started) << end.Error;
  EXPECT_FALSE(end.TimedOut);
  EXPECT_EQ(end.ExitStatus, 0);
  const std::string said = kav::test::ReadAll(options.OutputPath);
  // The printed line must name the same port the file held.
  EXPECT_NE(said.find("listening on 127.0.0.1:" + std::to_string(port)), std::string::npos) << said;
}

}  // namespace
