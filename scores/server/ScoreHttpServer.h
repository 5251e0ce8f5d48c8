#pragma once
// The score server's HTTP side: POST on "/scores/quillory.php" is answered by
// ScoreService over a store; any other method on that path gets 405, any other path
// 404. Bodies over 256 KiB get 413 (announced or chunked), and a client that stops
// sending for 5 s is cut off.
//
// Use: Bind(), then Listen() (on a thread of its own when the caller goes on), then
// Stop() from any thread; Stop() may come before Listen() has started, and Listen()
// then returns at once.
//
// Tests of the game's side of the exchange use the same server with a handler of
// their own for the path (the second constructor): it gets every POST there, with the
// whole body in `body`, and may answer anything, e.g. through a content provider that
// trickles, cuts the answer short or blocks on a condition variable. A handler that
// blocks must be released before Stop(), which waits for the requests being answered.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <httplib.h>

#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"

namespace scores {

inline constexpr char kScorePath[] = "/scores/quillory.php";

// One request as answered, for an access log.
struct TAccessLine {
  std::string Method;
  std::string Path;
  int Status = 0;
  std::size_t RequestBytes = 0;  // the body
  std::size_t AnswerBytes = 0;   // the body; 0 when a content provider wrote it
  double Milliseconds = 0;       // from routing to the answer's end
};

class ScoreHttpServer {
 public:
  using RawHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
  using AccessLog = std::function<void(const TAccessLine&)>;

  // Answers with ScoreService over `store` (which must outlive the server), at the
  // store's clock; requests carrying rows get 503 once the store holds `maxRows`.
  explicit ScoreHttpServer(ScoreStore& store, std::int64_t maxRows = kDefaultMaxRows);
  // Answers every POST on the path with `handler`.
  explicit ScoreHttpServer(RawHandler handler);
  ~ScoreHttpServer();
  ScoreHttpServer(const ScoreHttpServer&) = delete;
  ScoreHttpServer& operator=(const ScoreHttpServer&) = delete;

  // Called for every request once it is answered, on the thread that answered it.
  // Set it before Listen().
  void SetAccessLog(AccessLog log);

  // Binds `host`:`port` (port 0: a free port). The port bound, or -1 when binding failed.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); false when it could not serve (not bound) or was stopped
  // before it began.
  bool Listen();
  // Stops serving: Listen() returns once the requests being answered are done.
  void Stop();

 private:
  void Install(RawHandler handler);

  httplib::Server server_;
  AccessLog log_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listening_{false};
};

}  // namespace scores
