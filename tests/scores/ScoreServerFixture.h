#pragma once
// An in-process score server on 127.0.0.1 for the client's tests: either the real
// service over a store in memory (or in a file), or a handler of the test's own that
// answers every POST on the score path. Listen() runs on a thread of its own; the
// destructor releases any handler held on the gate, stops the server and joins.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "scores/server/ScoreHttpServer.h"
#include "scores/server/ScoreStore.h"

namespace scores::test {

// Holds handlers until the test ends (or for at most a given time).
class Gate {
 public:
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  // Waits until released; true when it was.
  void WaitReleased() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return released_; });
  }
  // Waits until released or `ms` have passed; true when it was released.
  bool WaitFor(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return released_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

class InProcessServer {
 public:
  // The real service over `store`.
  explicit InProcessServer(ScoreStore& store, std::int64_t maxRows = kDefaultMaxRows)
      : server_(std::make_unique<ScoreHttpServer>(store, maxRows)) {
    Start();
  }
  // Every POST on the score path goes to the handler `make` returns; a handler that
  // holds on the gate is released when the server goes.
  using HandlerMaker = std::function<ScoreHttpServer::RawHandler(Gate&)>;
  explicit InProcessServer(const HandlerMaker& make) : server_(std::make_unique<ScoreHttpServer>(make(gate_))) {
    Start();
  }
  ~InProcessServer() { Finish(); }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Releases any handler held on the gate, stops the server and waits until every
  // request it took is answered and counted.
  void Finish() {
    gate_.Release();
    server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  // The requests answered; exact once Finish() has returned (a request is counted
  // just after its answer went out).
  int Requests() const { return requests_; }
  // Answers with a 5xx status, likewise.
  int ServerErrors() const { return serverErrors_; }

 private:
  void Start() {
    server_->SetAccessLog([this](const TAccessLine& line) {
      ++requests_;
      if (line.Status >= 500) ++serverErrors_;
    });
    port_ = server_->Bind("127.0.0.1", 0);
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->Listen(); });
  }

  Gate gate_;
  std::unique_ptr<ScoreHttpServer> server_;
  std::thread thread_;
  int port_ = -1;
  std::atomic<int> requests_{0};
  std::atomic<int> serverErrors_{0};
};

// A store in memory at a clock the test sets.
struct MemoryStore {
  MemoryStore() {
    std::string error;
    store = SqliteScoreStore::Open(":memory:", [this] { return now.load(); }, error);
    if (!store) throw std::runtime_error(error);
  }
  std::atomic<std::int64_t> now{1'800'000'000};
  std::unique_ptr<SqliteScoreStore> store;
};

}  // namespace scores::test
