// The exchange against servers that fail in every way the network and a broken server
// can: each ends within its bound with one error line naming the step and the reason,
// nothing cached, no copy number stored, no sent rows reported, and the files an
// exchange could lead to (options, table, players) untouched.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "scores/OnlineScoreEx.h"
#include "scores/ScoreWire.h"
#include "tests/scores/ScoreClientSupport.h"
#include "tests/scores/ScoreServerFixture.h"

namespace {

using scores::test::Gate;
using scores::test::InProcessServer;
using RawHandler = scores::ScoreHttpServer::RawHandler;

// A well-formed answer. The handlers below serve it under a bad status, slowly, or only half, so
// that only the fault under test can fail the exchange.
const std::string kAnswer =
    "<HighestScores copy_number=\"1\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"0\" name=\"\" />\r\n"
    "\t</Mode>\r\n</HighestScores>\r\n";

// The body is a valid encoded answer, so the status alone has to make the exchange fail.
RawHandler Status(int status) {
  return [status](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(scores::EncodeData(kAnswer), "text/plain");
  };
}

// The body goes out exactly as given, without EncodeData, so a case can send text that is not hex
// or is malformed.
RawHandler Body(std::string body, std::string type = "text/plain") {
  return [body, type](const httplib::Request&, httplib::Response& res) { res.set_content(body, type); };
}

// The handler for each fault, given the gate that holds handlers until the test ends.
using Maker = InProcessServer::HandlerMaker;

Maker Plain(RawHandler h) {
  return [h](Gate&) { return h; };
}

// The handler blocks until the gate is released at the test's end. The client must give up on its
// own timeout, and the 500 status is set only after the release.
Maker NeverAnswers() {
  return [](Gate& gate) {
    return [&gate](const httplib::Request&, httplib::Response& res) {
      gate.WaitReleased();
      res.status = 500;
    };
  };
}

// Each call writes one byte, then waits up to 200 ms on the gate. An encoded answer hundreds of
// bytes long would take tens of seconds, far past the 1 s total bound. Returning false ends the
// response, which happens once WaitFor reports true.
Maker Trickles() {
  return [](Gate& gate) {
    return [&gate](const httplib::Request&, httplib::Response& res) {
      const std::string body = scores::EncodeData(kAnswer);
      res.set_content_provider(body.size(), "text/plain",
                               [body, &gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (!sink.write(body.data() + offset, 1)) return false;
                                 return !gate.WaitFor(200);
                               });
    };
  };
}

// Announces the whole answer and closes the connection half way.
RawHandler CutShort() {
  // The full body length is announced, but only half is written on the first call. Every later
  // call returns false, so the connection closes with the body short.
  return [](const httplib::Request&, httplib::Response& res) {
    const std::string body = scores::EncodeData(kAnswer);
    res.set_content_provider(body.size(), "text/plain", [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;
      return sink.write(body.data(), body.size() / 2);
    });
  };
}

// Every byte is the hex digit 'A', so the size alone, not the content, can trip the reader.
std::string Hex(std::size_t bytes) { return std::string(bytes, 'A'); }

// 10 MB sent without announcing its length.
RawHandler TenMegabytesChunked() {
  // The provider writes 64 KiB blocks until offset reaches 10u << 20, which is 10485760 bytes, and
  // then calls done(). No length is sent, so the size cap must hold while the body streams in.
  return [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
      static const std::string block = Hex(64 * 1024);
      if (offset >= 10u << 20) {
        sink.done();
        return true;
      }
      return sink.write(block.data(), block.size());
    });
  };
}

// A redirect to the same path with a query that would answer well: never followed.
RawHandler Redirects() {
  // The first request gets a 302 to the score path with again=1. That target would return the good
  // answer, so the exchange fails only because the redirect is not followed.
  return [](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("again")) {
      res.set_content(scores::EncodeData(kAnswer), "text/plain");
      return;
    }
    res.set_redirect(std::string(scores::kScorePath) + "?again=1", 302);
  };
}

struct FaultCase {
  const char* label;
  Maker make;           // empty: a port that was just closed
  bool sent;            // a 2xx status arrived
  bool received;        // the whole body arrived as clean hex
  std::string error;    // the start of the one error line
};
// Lets gtest print a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

// Every expected error line starts with this prefix, then a digit and a space. The digit groups
// the cases: 6 for no connection or a non-2xx status, 7 for a body that is slow, short or too
// large, 8 for bad hex, 9 for text that is not a readable table.
const char* kEx = "TInternetCore.ConnectionThread Ex= ";

std::vector<FaultCase> Cases() {
  const std::string hexAnswer = scores::EncodeData(kAnswer);
  // sent is true exactly when a 2xx status arrived. received is true only for WrongRoot,
  // RawGreaterThan and Empty, whose bodies decoded cleanly. An empty body decodes to empty text
  // and then fails at step 9.
  return {
      {"Refused", nullptr, false, false, std::string(kEx) + "6 "},
      {"NeverAnswers", NeverAnswers(), false, false, std::string(kEx) + "6 "},
      {"Trickles", Trickles(), true, false, std::string(kEx) + "7 "},
      {"NotFound", Plain(Status(404)), false, false, std::string(kEx) + "6 status 404"},
      {"ServerError", Plain(Status(500)), false, false, std::string(kEx) + "6 status 500"},
      {"Redirect", Plain(Redirects()), false, false, std::string(kEx) + "6 status 302"},
      {"Html", Plain(Body("<html><body>Scores</body></html>", "text/html")), true, false,
       std::string(kEx) + "8 answer is not hex"},
      {"NotHex", Plain(Body(hexAnswer.substr(0, 20) + "XY" + hexAnswer.substr(22))), true, false,
       std::string(kEx) + "8 answer is not hex"},
      {"OddLength", Plain(Body(hexAnswer.substr(0, hexAnswer.size() - 1))), true, false,
       std::string(kEx) + "8 answer has an odd number of hex digits"},
      {"CutShort", Plain(CutShort()), true, false, std::string(kEx) + "7 answer cut short"},
      {"TenMegabytes", Plain(Body(Hex(10u << 20))), true, false, std::string(kEx) + "7 answer larger than 4194304 bytes"},
      {"TenMegabytesChunked", Plain(TenMegabytesChunked()), true, false,
       std::string(kEx) + "7 answer larger than 4194304 bytes"},
      {"WrongRoot", Plain(Body(scores::EncodeData("<html><body>Scores</body></html>"))), true, true,
       std::string(kEx) + "9 wrong root \"html\""},
      {"RawGreaterThan",
       Plain(Body(scores::EncodeData("<HighestScores copy_number=\"9\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer "
                                     "score=\"1\" name=\"Ann<small>hi</small>\" />\r\n\t</Mode>\r\n</HighestScores>\r\n"))),
       true, true, std::string(kEx) + "9 damaged answer"},
      {"Empty", Plain(Body("")), true, true, std::string(kEx) + "9 "},
  };
}

class ExchangeFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ExchangeFault, EndsWithOneErrorAndChangesNothing) {
  const FaultCase& c = GetParam();
  scores::test::OutputFolder folder("fault");
  scores::test::TestLog log(folder.PathOf("log.txt"));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"options.cfg", "Version=1\r\nCopy_n=-1\r\n"},
      {"HighScores.dat", "<High name=\"Anna\" Message=\"\" score=\"900\" Ultimate=\"0\" Caps=\"0 0 0 0 0 0 0 0 0 \" "
                         "Id=\"1\" Submit=\"0\" />\r\n"},
      {"Players.dat", "<Root><Player Name=\"Anna\"><Submit>0</Submit></Player></Root>"}};
  for (const auto& [name, text] : files) kav::test::WriteAll(folder.PathOf(name), text);

  std::unique_ptr<InProcessServer> server;
  std::string base;
  if (c.make) {
    server = std::make_unique<InProcessServer>(c.make);
    base = server->Base();
  } else {
    // A server is built and destroyed within this statement. Only its address remains, so
    // connecting to it hits a port that was just closed.
    base = InProcessServer(Plain(Status(200))).Base();  // bound, then closed again
  }
  scores::TOnlineScoreEx::TSettings settings;
  settings.Server = scores::ParseScoreServer(base);
  settings.ConnectTimeoutMs = 1000;
  settings.TotalTimeoutMs = 1000;
  settings.Debug = true;  // an answer that is no table is still dumped; nothing else is written
  settings.DumpFolder = folder.Dir() + "dumps";
  // Saving a copy number would rewrite options.cfg, so the unchanged-file check at the end also
  // proves no number was stored.
  settings.StoreCopyNumber = [&](std::int32_t n) {
    kav::test::WriteAll(folder.PathOf("options.cfg"), "Copy_n=" + std::to_string(n) + "\r\n");
  };
  scores::TOnlineScoreEx ex(settings, log.Engine());

  // A submission with one row of Anna's, so that a successful exchange would have reported a sent
  // row.
  scores::THighScores table(1);
  table[0].Name = "Anna";
  table[0].Score = 900;
  table[0].Id = 1;
  scores::TScoreRequest request;
  request.Modes = {0, 1, 2, 3, 4, 5, 6, 7};
  request.Period = "Day";
  request.Submit = true;
  request.SenderId = 1;
  request.CurrentPlayerName = "Anna";
  request.SubmitName = "Anna";
  request.Table = &table;
  std::vector<std::size_t> sentRows;
  // A guard against a hang only: the exchange's own bound is 2 s.
  auto exchange = std::async(std::launch::async, [&] { return ex.Connection(request, &sentRows); });
  ASSERT_EQ(exchange.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the exchange hangs";
  // get() is only called after the wait above has shown the future is ready, so it cannot block.
  EXPECT_FALSE(exchange.get());

  EXPECT_EQ(ex.Sent, c.sent);
  EXPECT_EQ(ex.Received, c.received);
  EXPECT_TRUE(sentRows.empty());
  EXPECT_EQ(ex.Place, 0);
  // No mode/period slot may hold an answer after a failed exchange.
  for (int m = 0; m < scores::kModeCount; ++m)
    for (int p = 0; p < scores::kPeriodCount; ++p) EXPECT_EQ(ex.Response(m, p), nullptr);
  const std::vector<std::string> errors = log.Lines('E');
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 equals 0 only when the line starts with c.error.
  EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  // At least two characters must follow the prefix, the step digit and one more, so a line with no
  // reason after the digit fails.
  EXPECT_GT(errors[0].size(), std::string(kEx).size() + 2) << "the reason is missing";
  EXPECT_EQ(log.Warnings(), 0);
  // Even a failed exchange logs the same two H lines as a successful one.
  EXPECT_EQ(log.Lines('H'), (std::vector<std::string>{"TInternetCore.Connection - Start", "TInternetCore.Connection - 1"}));
  for (const auto& [name, text] : files) EXPECT_EQ(kav::test::ReadAll(folder.PathOf(name)), text) << name;
}

// Each instantiated test is named by its case label.
INSTANTIATE_TEST_SUITE_P(Table, ExchangeFault, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
