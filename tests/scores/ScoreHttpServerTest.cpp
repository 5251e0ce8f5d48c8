// The score server over HTTP on 127.0.0.1 with a plain client: the status of each kind
// of request, the answer's bytes on the wire, a server that goes on serving after
// hostile requests, a caller's own handler, and a stop that comes before the loop.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scores/ScoreWire.h"
#include "scores/server/ScoreHttpServer.h"
#include "scores/server/ScoreStore.h"
#include "tests/scores/ScoreServerSupport.h"

namespace scores {
namespace {

using namespace scores::test;

const char kForm[] = "application/x-www-form-urlencoded";

// A server on a :memory: store, listening on a thread of its own for the test's life.
class ScoreHttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = SqliteScoreStore::Open(":memory:", [] { return std::int64_t{1'800'000'000}; }, error);
    ASSERT_TRUE(store_) << error;
    server_ = std::make_unique<ScoreHttpServer>(*store_);
    server_->SetAccessLog([this](const TAccessLine& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(line);
    });
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->Listen(); });
  }
  void TearDown() override {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  // The access lines once at least one is written: the server writes a request's line
  // just after its answer went out, so the client may hold the answer a moment earlier.
  std::vector<TAccessLine> Log() {
    for (int wait = 0; wait < 500; ++wait) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!log_.empty()) return log_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

  std::unique_ptr<SqliteScoreStore> store_;
  std::unique_ptr<ScoreHttpServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<TAccessLine> log_;
};

TEST_F(ScoreHttpServerTest, EachKindOfRequestGetsItsStatus) {
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    int status;
  };
  const std::string tooLarge = Dat(kViewRequest) + std::string(kMaxRequestBytes, '0');
  const Case cases[] = {
      {"GET", kScorePath, "", 405},
      {"PUT", kScorePath, Dat(kViewRequest), 405},
      {"DELETE", kScorePath, "", 405},
      {"GET", "/", "", 404},
      {"GET", "/scores/quillory.phpx", "", 404},
      {"POST", "/scores/quilloryXphp", Dat(kViewRequest), 404},
      {"POST", "/scores/", Dat(kViewRequest), 404},
      {"POST", kScorePath, tooLarge, 413},
      {"POST", kScorePath, "dat=XYZ", 400},
      {"POST", kScorePath, Dat("<Html><Body /></Html>"), 400},
      {"POST", kScorePath, Dat(kViewRequest), 200},
  };
  httplib::Client client("127.0.0.1", port_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    httplib::Result r = c.method == "GET"    ? client.Get(c.path.c_str())
                        : c.method == "PUT"  ? client.Put(c.path.c_str(), c.body, kForm)
                        : c.method == "POST" ? client.Post(c.path.c_str(), c.body, kForm)
                                             : client.Delete(c.path.c_str());
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status);
  }
  EXPECT_EQ(store_->RowCount(), 0);
  EXPECT_EQ(store_->AssignCopy(-1), 2);  // only the last request was served a number
}

TEST_F(ScoreHttpServerTest, AnswersTheReferenceRequestWithTheReferenceBytes) {
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result r = client.Post(kScorePath, Dat(kViewRequest), kForm);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, EncodeData(kFreshAnswer));
  EXPECT_EQ(r->body.substr(0, 12), "770424292735");
  const std::vector<TAccessLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Method, "POST");
  EXPECT_EQ(log[0].Path, kScorePath);
  EXPECT_EQ(log[0].Status, 200);
  EXPECT_EQ(log[0].RequestBytes, Dat(kViewRequest).size());
  EXPECT_EQ(log[0].AnswerBytes, 2 * kFreshAnswer.size());
}

// A submission of every mode's 100 rows is a form body of about 100 KiB: read whole.
TEST_F(ScoreHttpServerTest, ReadsALargeSubmissionWhole) {
  std::string modes;
  for (int m = 0; m < 8; ++m) {
    std::string rows;
    for (int i = 0; i < 100; ++i)
      rows += SentRow("Player with a long name " + std::to_string(i), "1", std::to_string(m * 1000 + i));
    modes += SubmitMode(std::to_string(m), rows, 100);
  }
  const std::string body = Dat(Request("Day", "-1", "1", modes));
  ASSERT_GT(body.size(), 64u * 1024);
  httplib::Client client("127.0.0.1", port_);
  const httplib::Result r = client.Post(kScorePath, body, kForm);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(store_->RowCount(), 800);
  const std::vector<TAccessLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].RequestBytes, body.size());
}

// A chunked body announces no length: it is cut off once it passes 256 KiB, however
// much more the client would send.
TEST_F(ScoreHttpServerTest, RefusesAChunkedBodyOverTheBound) {
  httplib::Client client("127.0.0.1", port_);
  const std::string chunk(64 * 1024, '0');
  std::size_t sent = 0;
  const httplib::Result r = client.Post(
      kScorePath,
      [&](std::size_t, httplib::DataSink& sink) {
        if (sent >= 64 * chunk.size()) {
          sink.done();
          return true;
        }
        sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
      },
      kForm);
  if (r) {
    EXPECT_EQ(r->status, 413);  // or the connection was closed while the client still sent
  }
  EXPECT_LT(sent, 64 * chunk.size());
  const std::vector<TAccessLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Status, 413);
  EXPECT_LE(log[0].RequestBytes, kMaxRequestBytes);
  const httplib::Result after = client.Post(kScorePath, Dat(kViewRequest), kForm);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

TEST_F(ScoreHttpServerTest, GoesOnServingAfterHostileRequests) {
  httplib::Client client("127.0.0.1", port_);
  const std::string submit = Dat(Request("All", "-1", "1", SubmitMode("0", SentRow("Anna", "1", "5"), 1)));
  struct Case {
    std::string body;
    int status;
  };
  const Case cases[] = {
      {Dat(kViewRequest) + std::string(kMaxRequestBytes, 'F'), 413},
      {"dat=1", 400},
      {Dat(std::string(5000, '<')), 400},
      {Dat(std::string(100000, '\0')), 400},
      // A raw ">" ends the tag early: the row is lost, never stored wrongly.
      {Dat("<HighestScores extracts=\"Day\"><Mode name=\"0\"><Player name=\"a>b\" score=\"1\" /></Mode>"), 200},
  };
  for (const Case& c : cases) {
    const httplib::Result r = client.Post(kScorePath, c.body, kForm);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.body.size();
  }
  EXPECT_EQ(store_->RowCount(), 0);
  const httplib::Result r = client.Post(kScorePath, submit, kForm);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(store_->RowCount(), 1);
}

TEST(ScoreHttpServerRaw, ServesTheCallersHandlerOnThePath) {
  ScoreHttpServer server([](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "http://elsewhere.invalid/");
    res.set_content("moved " + req.body, "text/html");
  });
  const int port = server.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.Listen(); });
  httplib::Client client("127.0.0.1", port);
  const httplib::Result post = client.Post(kScorePath, "dat=00", kForm);
  const httplib::Result get = client.Get(kScorePath);
  server.Stop();
  thread.join();
  ASSERT_TRUE(post && get);
  EXPECT_EQ(post->status, 302);
  EXPECT_EQ(post->body, "moved dat=00");
  EXPECT_EQ(get->status, 405);
}

// Stop() before, or at any point around, the start of Listen() ends it: no test hangs on
// a server it never saw serve.
TEST(ScoreHttpServerRaw, StopBeforeOrWhileListenStartsEndsIt) {
  std::string error;
  auto store = SqliteScoreStore::Open(":memory:", nullptr, error);
  ASSERT_TRUE(store);
  {
    ScoreHttpServer server(*store);
    ASSERT_GT(server.Bind("127.0.0.1", 0), 0);
    server.Stop();
    EXPECT_FALSE(server.Listen());
  }
  for (int i = 0; i < 50; ++i) {
    ScoreHttpServer server(*store);
    ASSERT_GT(server.Bind("127.0.0.1", 0), 0);
    std::thread thread([&] { server.Listen(); });
    server.Stop();
    thread.join();
  }
}

TEST(ScoreHttpServerRaw, BindFailsOnAPortInUse) {
  std::string error;
  auto store = SqliteScoreStore::Open(":memory:", nullptr, error);
  ScoreHttpServer first(*store);
  const int port = first.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  ScoreHttpServer second(*store);
  EXPECT_EQ(second.Bind("127.0.0.1", port), -1);
  EXPECT_EQ(second.Bind("192.0.2.1", 0), -1);  // an address of no interface here
}

}  // namespace
}  // namespace scores
