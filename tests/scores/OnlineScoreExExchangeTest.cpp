// The exchange with the reference server in this process: a view, a submission (the
// rows stored, the copy number assigned and kept), the answer cached by mode and
// period, the debug dumps, and what goes over the wire.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpPost.h"
#include "scores/OnlineScoreEx.h"
#include "scores/ScoreWire.h"
#include "tests/scores/ScoreClientSupport.h"
#include "tests/scores/ScoreServerFixture.h"

namespace {

using scores::test::InProcessServer;
using scores::test::MemoryStore;

// The answer the in-process server gives to a first view with no rows stored: copy number 1 and
// one mode 0 whose CurrentPlayer has place 0 and an empty name. It is byte for byte, with CRLF
// line ends and tab indents, because ex.Data is compared with it exactly.
const std::string kVector2 =
    "<HighestScores copy_number=\"1\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"0\" name=\"\" />\r\n"
    "\t</Mode>\r\n</HighestScores>\r\n";

// The id is the profile id that Submission's ProfileId gives for the name, so Anna's rows carry 1
// and Bert's 2.
scores::THighScore Entry(std::string name, std::int32_t score, std::int32_t mode, std::int32_t id) {
  scores::THighScore e;
  e.Name = std::move(name);
  e.Score = score;
  e.Mode = mode;
  e.Id = id;
  return e;
}

// Members are built in declaration order, and the constructor relies on it: log_ takes a path from
// folder_, and server_ takes memory_.store, so both must be declared after what they use.
class Exchange : public ::testing::Test {
 protected:
  Exchange() : folder_("exchange"), log_(folder_.PathOf("log.txt")), server_(*memory_.store) {}

  // StoreCopyNumber records every copy number the client asks to save. Tests can then check both
  // which numbers were saved and how many times.
  scores::TOnlineScoreEx::TSettings Settings() {
    scores::TOnlineScoreEx::TSettings s;
    s.Server = scores::ParseScoreServer(server_.Base());
    s.ConnectTimeoutMs = 1000;
    s.TotalTimeoutMs = 5000;
    s.StoreCopyNumber = [this](std::int32_t n) { stored_.push_back(n); };
    return s;
  }

  // Builds a view rather than a submission, with one mode shown and asked for. A copy of -1 is
  // what the tests send before any number is known, and the server then issues 1.
  scores::TScoreRequest View(int mode, const char* period, std::int32_t copy) {
    scores::TScoreRequest r;
    r.Modes = {mode};
    r.Period = period;
    r.SenderId = 1;
    r.CurrentPlayerName = "Anna";
    r.ShownMode = mode;
    r.CopyNumber = copy;
    return r;
  }

  // Starts from a Day view and asks for all eight modes. The submitted name decides whose rows go
  // out. ProfileId maps Anna to 1, Bert to 2 and any other name to -1. The request keeps a pointer
  // to table, so the table must outlive every use of the request.
  scores::TScoreRequest Submission(const scores::THighScores& table, std::int32_t copy) {
    scores::TScoreRequest r = View(0, "Day", copy);
    r.Modes = {0, 1, 2, 3, 4, 5, 6, 7};
    r.Submit = true;
    r.SubmitName = "Anna";
    r.SubmitComment = "Hallo";
    r.Table = &table;
    r.ProfileId = [](const std::string& name) { return name == "Anna" ? 1 : name == "Bert" ? 2 : -1; };
    return r;
  }

  scores::test::OutputFolder folder_;
  scores::test::TestLog log_;
  MemoryStore memory_;
  InProcessServer server_;
  std::vector<std::int32_t> stored_;
};

TEST_F(Exchange, AViewGetsTheReferenceAnswerAndANewCopyNumber) {
  scores::TOnlineScoreEx ex(Settings(), log_.Engine());
  std::vector<std::size_t> sent = {7};
  ASSERT_TRUE(ex.Connection(View(0, "Day", -1), &sent));
  EXPECT_TRUE(ex.Sent);
  EXPECT_TRUE(ex.Received);
  EXPECT_EQ(ex.Data, kVector2);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(stored_, std::vector<std::int32_t>{1});
  // Period "Day" is slot 0; the other tests use Week as 1, Month as 2 and "all" as 3.
  const scores::TScoreAnswer* a = ex.Response(0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->CopyNumber, 1);
  ASSERT_EQ(a->Modes.size(), 1u);
  EXPECT_EQ(a->Modes[0].Place, 0);
  EXPECT_TRUE(a->Modes[0].Rows.empty());
  EXPECT_EQ(log_.Errors() + log_.Warnings(), 0);
  // A successful exchange logs exactly these two H lines.
  EXPECT_EQ(log_.Lines('H'), (std::vector<std::string>{"TInternetCore.Connection - Start", "TInternetCore.Connection - 1"}));
  ex.ResetConnection();
  EXPECT_FALSE(ex.Sent);
  EXPECT_FALSE(ex.Received);
  EXPECT_EQ(ex.Data, "");
  EXPECT_NE(ex.Response(0, 0), nullptr);
}

TEST_F(Exchange, ASubmissionIsStoredOnceAndTheCopyNumberKept) {
  // The table indexes are 0 for Bert, 1 for Anna in mode 0 and 2 for Anna in mode 3, so the
  // reported sent rows can be matched against them.
  const scores::THighScores table = {Entry("Bert", 9000, 0, 2), Entry("Anna", 5000, 0, 1), Entry("Anna", 700, 3, 1)};
  scores::TOnlineScoreEx ex(Settings(), log_.Engine());
  std::vector<std::size_t> sent;
  ASSERT_TRUE(ex.Connection(Submission(table, -1), &sent));
  // Only the two rows under the submitted name are reported, at indexes 1 and 2; Bert's row at
  // index 0 is not.
  EXPECT_EQ(sent, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(stored_, std::vector<std::int32_t>{1});
  // Only Anna's rows were stored, so she is first in shown mode 0.
  EXPECT_EQ(ex.Place, 1);
  const scores::TScoreAnswer* a = ex.Response(0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Modes.size(), 8u);
  // In the shown mode, the submit comment is appended to the name inside <small> tags.
  EXPECT_EQ(a->Modes[0].OnlineName, "Anna<small>Hallo</small>");
  ASSERT_EQ(a->Modes[0].Rows.size(), 1u);
  EXPECT_EQ(a->Modes[0].Rows[0].Name, "Anna<small>Hallo</small>");
  EXPECT_EQ(a->Modes[0].Rows[0].Score, 5000);
  EXPECT_EQ(a->Modes[0].Rows[0].Id, 1);
  ASSERT_EQ(a->Modes[3].Rows.size(), 1u);
  EXPECT_EQ(a->Modes[3].Rows[0].Name, "Anna");  // not the shown mode: its own name
  EXPECT_EQ(a->Modes[3].Place, 1);
  // The answer covers eight modes but is cached under mode 0 only, so slot (3, Day) stays empty.
  EXPECT_EQ(ex.Response(3, 0), nullptr);  // an all-modes answer goes to its first mode's slot

  // The same rows again (an answer that was lost) under the copy number now known.
  ASSERT_TRUE(ex.Connection(Submission(table, 1), &sent));
  EXPECT_EQ(stored_, std::vector<std::int32_t>{1}) << "an echoed copy number is not saved again";
  // The resent submission adds no rows: the store still holds the two rows from the first
  // exchange.
  EXPECT_EQ(memory_.store->RowCount(), 2);
  server_.Finish();
  EXPECT_EQ(server_.Requests(), 2);
  EXPECT_EQ(log_.Errors() + log_.Warnings(), 0);
}

TEST_F(Exchange, TheAnswerIsCachedByModeAndPeriodUntilDropped) {
  scores::TOnlineScoreEx ex(Settings(), log_.Engine());
  ASSERT_TRUE(ex.Connection(View(2, "Week", 4), nullptr));
  // A copy number the server never issued is replaced, and the new number is saved.
  EXPECT_EQ(stored_, std::vector<std::int32_t>{1}) << "copy 4 was never issued: the server gives 1";
  ASSERT_TRUE(ex.Connection(View(5, "all", 1), nullptr));
  EXPECT_EQ(ex.CurrentMode, 5);
  EXPECT_EQ(ex.CurrentPeriod, 3);
  // Every mode/period slot is checked. Only the two views fill a slot, each under the mode it
  // asked for: 2 with Week gives (2,1), and 5 with "all" gives (5,3).
  for (int m = 0; m < scores::kModeCount; ++m)
    for (int p = 0; p < scores::kPeriodCount; ++p)
      EXPECT_EQ(ex.Response(m, p) != nullptr, (m == 2 && p == 1) || (m == 5 && p == 3)) << m << " " << p;
  ASSERT_NE(ex.Response(2, 1), nullptr);
  // The cached answer's first mode is 2, so the slot holds the reply to that view and not the
  // later one.
  EXPECT_EQ(ex.Response(2, 1)->Modes.at(0).Mode, 2);
  ex.DropResponse(2, 1);
  EXPECT_EQ(ex.Response(2, 1), nullptr);
  EXPECT_NE(ex.Response(5, 3), nullptr);
  // A mode outside 0..kModeCount-1 is ignored, and the other slots are left as they were.
  ex.DropResponse(9, 0);  // out of range: nothing happens
  ex.ClearResponses();
  EXPECT_EQ(ex.Response(5, 3), nullptr);
  // ClearResponses also resets Place to 0.
  EXPECT_EQ(ex.Place, 0);
  server_.Finish();
  EXPECT_EQ(server_.Requests(), 2) << "reading the cache sends nothing";
}

TEST_F(Exchange, DebugModeDumpsTheRequestAndTheAnswer) {
  // The player name is multi-byte UTF-8. It checks that a name outside ASCII survives the dump,
  // the wire and the reading back.
  const scores::THighScores table = {Entry("\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0", 300, 0, 1)};
  scores::TOnlineScoreEx::TSettings settings = Settings();
  settings.Debug = true;
  // Both dump file names follow the pattern below: the send dump lists every requested mode, 0 to
  // 7, then the period.
  settings.DumpFolder = folder_.Dir() + "user";
  scores::TOnlineScoreEx ex(settings, log_.Engine());
  scores::TScoreRequest request = Submission(table, -1);
  request.CurrentPlayerName = request.SubmitName = "\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0";
  request.SubmitComment.clear();
  ASSERT_TRUE(ex.Connection(request, nullptr));
  const std::string send = kav::test::ReadAll(folder_.PathOf("user/online_score_send_0_1_2_3_4_5_6_7_Day.xml"));
  // The send dump is the request XML before EncodeData, not the hex that goes on the wire.
  EXPECT_EQ(send, scores::FormXMLTabl(request, nullptr));
  // Non-ASCII characters go out as numeric references whose "&" is escaped once more, so the XML
  // holds "&amp;#" sequences.
  EXPECT_NE(send.find("<Player name=\"&amp;#1044;&amp;#1080;&amp;#1084;&amp;#1072;\""), std::string::npos) << send;
  const std::string get = kav::test::ReadAll(folder_.PathOf("user/online_score_get_0_Day.xml"));
  // The get dump is the decoded answer text, identical to ex.Data.
  EXPECT_EQ(get, ex.Data);
  EXPECT_NE(get.find("<CurrentPlayer score=\"1\" name=\"&amp;#1044;&amp;#1080;&amp;#1084;&amp;#1072;\" />"),
            std::string::npos)
      << get;
  ASSERT_NE(ex.Response(0, 0), nullptr);
  // Reading the double-escaped reference back gives the original UTF-8 bytes.
  EXPECT_EQ(ex.Response(0, 0)->Modes.at(0).OnlineName, "\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0");
}

// What the transport puts on the wire, seen by a handler of the test's own.
TEST(ExchangeWire, OnePostWithTheHeadersAndTheScrambledRequest) {
  std::mutex mutex;
  // Each request's method, path, chosen headers and body are copied out. The copying is done under
  // the mutex because the handler runs on a server thread while the test thread reads seen.
  std::vector<std::map<std::string, std::string>> seen;
  InProcessServer server([&](scores::test::Gate&) {
    return [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back({{"method", req.method},
                      {"path", req.path},
                      {"type", req.get_header_value("Content-Type")},
                      {"length", req.get_header_value("Content-Length")},
                      {"agent", req.get_header_value("User-Agent")},
                      {"expect", req.get_header_value("Expect")},
                      {"body", req.body}});
      // The answer is sent as application/octet-stream, yet the exchange still succeeds.
      res.set_content(scores::EncodeData(kVector2), "application/octet-stream");
    };
  });
  scores::TOnlineScoreEx::TSettings settings;
  settings.Server = scores::ParseScoreServer(server.Base());
  settings.UserAgent = "Tavorin/7";
  // No log engine is given: the client must run with none.
  scores::TOnlineScoreEx ex(settings, nullptr);
  scores::TScoreRequest request;
  request.Modes = {0};
  request.Period = "Day";
  request.SenderId = 1;
  ASSERT_TRUE(ex.Connection(request, nullptr));
  ASSERT_EQ(seen.size(), 1u);
  // The expected form body is "dat=" followed by the encoded request XML, built from the same
  // request with the same two functions.
  const std::string body = "dat=" + scores::EncodeData(scores::FormXMLTabl(request, nullptr));
  EXPECT_EQ(seen[0].at("method"), "POST");
  EXPECT_EQ(seen[0].at("path"), "/scores/quillory.php");
  EXPECT_EQ(seen[0].at("type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].at("length"), std::to_string(body.size()));
  EXPECT_EQ(seen[0].at("agent"), "Tavorin/7");
  // get_header_value returns "" for an absent header, so this asserts that no Expect header is
  // sent.
  EXPECT_EQ(seen[0].at("expect"), "");
  EXPECT_EQ(seen[0].at("body"), body);
  // "dat=" is 4 bytes and the encoding uses two characters per byte, so this request's XML is 197
  // bytes long.
  EXPECT_EQ(body.size(), 4 + 2 * 197u);
}

// An answer with rows to skip and a copy number that is no number: the table is
// taken with what could be read, one warning says what was not, the copy number kept.
TEST(ExchangeWire, AnAnswerWithGarbageIsReadWithOneWarning) {
  const std::string answer =
      "<HighestScores copy_number=\"abc\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"x\" name=\"Me\" />\r\n"
      "\t\t<Player name=\"A\" score=\"10\" id=\"1\" />\r\n\t\t<Player name=\"B\" score=\"ten\" id=\"2\" />\r\n"
      "\t</Mode>\r\n\t<Mode name=\"12\" />\r\n</HighestScores>\r\n";
  InProcessServer server([&](scores::test::Gate&) {
    return [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(scores::EncodeData(answer), "text/plain");
    };
  });
  scores::test::OutputFolder folder("garbage");
  scores::test::TestLog log(folder.PathOf("log.txt"));
  int stored = 0;
  scores::TOnlineScoreEx::TSettings settings;
  settings.Server = scores::ParseScoreServer(server.Base());
  settings.StoreCopyNumber = [&](std::int32_t) { ++stored; };
  scores::TOnlineScoreEx ex(settings, log.Engine());
  scores::TScoreRequest request;
  request.Modes = {0};
  request.Period = "Month";
  // Copy 5 is sent, and the answer's unreadable copy number leaves nothing to store, so stored
  // stays 0.
  request.CopyNumber = 5;
  ASSERT_TRUE(ex.Connection(request, nullptr));
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(ex.Place, 0);
  // Period Month is slot 2.
  const scores::TScoreAnswer* a = ex.Response(0, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Modes.size(), 1u);
  ASSERT_EQ(a->Modes[0].Rows.size(), 1u);
  EXPECT_EQ(a->Modes[0].Rows[0].Name, "A");
  EXPECT_EQ(log.Lines('W'), std::vector<std::string>{
                                "TOnlineScoreEx.ParseResponse - 1 Mode elements without a mode 0..7 skipped; 1 Player "
                                "rows with a bad score skipped; 1 bad CurrentPlayer places read as 0; copy_number "
                                "\"abc\" ignored"});
  EXPECT_EQ(log.Errors(), 0);
}

// Several exchanges at once, each with its own connection.
TEST(ExchangeWire, HttpPostMayRunOnSeveralThreadsAtOnce) {
  MemoryStore memory;
  InProcessServer server(*memory.store);
  // A hand-written request for mode 4 with copy_number -1. Every thread is a first contact that
  // should be issued a copy number of its own.
  const std::string body = "dat=" + scores::EncodeData(
                                        "<HighestScores application=\"Tavorin\" sender_name=\"\" sender_id=\"1\" "
                                        "modes=\"1\" extracts=\"All\" copy_number=\"-1\">\r\n\t<Mode name=\"4\" "
                                        "length=\"0\" />\r\n</HighestScores>\r\n");
  // The results vector is sized before the threads start, and each thread writes only its own slot
  // t. This lets the threads fill it without a lock.
  std::vector<platform::HttpPostResult> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      results[t] = platform::HttpPost(server.Base() + "scores/quillory.php", body, "application/x-www-form-urlencoded",
                                      "Tavorin/1", 2000, 10000, 1 << 20);
    });
  for (auto& t : threads) t.join();
  std::vector<std::int32_t> copies;
  for (const auto& r : results) {
    EXPECT_TRUE(r.Complete) << r.Error;
    EXPECT_EQ(r.Status, 200);
    const std::optional<std::string> text = scores::DecodeData(r.Body);
    ASSERT_TRUE(text);
    scores::TScoreAnswer answer;
    std::string warning;
    std::string error;
    ASSERT_TRUE(scores::ReadScoreAnswer(*text, answer, warning, error)) << error;
    ASSERT_TRUE(answer.CopyNumber);
    copies.push_back(*answer.CopyNumber);
  }
  std::sort(copies.begin(), copies.end());
  // After sorting, the copies are exactly 1 to 8. The concurrent first contacts got eight
  // different numbers, none repeated and none skipped.
  EXPECT_EQ(copies, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
