#include "scores/server/ScoreHttpServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/SocketOptions.h"

namespace scores {
namespace {

constexpr std::size_t kWorkerThreads = 16;
constexpr time_t kReadTimeoutSeconds = 5;
// Each request is answered on one worker thread from routing to logging.
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local std::size_t requestBytes = 0;

const char kPathPattern[] = "/scores/quillory\\.php";

void MethodNotAllowed(const httplib::Request&, httplib::Response& res) {
  res.status = 405;
  res.set_header("Allow", "POST");
  res.set_content("only POST is answered here\n", "text/plain");
}

// The body read by the handler itself: the library refuses a form body over 8 KiB
// (a value fixed when it was built) when it reads the body on its own, and requests
// come as forms. The size bound holds for every body: one announced as longer is
// refused with 413 before it is read, and a chunked one once it grows past the bound.
httplib::Server::HandlerWithContentReader ReadingBody(ScoreHttpServer::RawHandler handler) {
  return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
    httplib::Request full = req;
    bool tooLarge = false;
    const bool read = reader([&](const char* data, std::size_t size) {
      tooLarge = full.body.size() + size > kMaxRequestBytes;
      if (!tooLarge) full.body.append(data, size);
      return !tooLarge;
    });
    requestBytes = full.body.size();
    if (!read || tooLarge) {
      res.status = tooLarge || res.status == 413 ? 413 : 400;
      res.set_content("the request could not be read whole\n", "text/plain");
      return;
    }
    handler(full, res);
  };
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::int64_t maxRows) {
  Install([&store, maxRows](const httplib::Request& req, httplib::Response& res) {
    const TServiceAnswer answer = ScoreService(req.body, store.Now(), store, maxRows);
    res.status = answer.Status;
    res.set_content(answer.Body, "text/plain");
  });
}

ScoreHttpServer::ScoreHttpServer(RawHandler handler) { Install(std::move(handler)); }

ScoreHttpServer::~ScoreHttpServer() { Stop(); }

void ScoreHttpServer::Install(RawHandler handler) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server_.set_payload_max_length(kMaxRequestBytes);
  server_.set_read_timeout(kReadTimeoutSeconds, 0);
  // The library's default also sets SO_REUSEPORT: a second server would bind a port in
  // use and share its connections instead of failing.
  server_.set_socket_options([](int socket) { platform::AllowQuickRebind(socket); });
  server_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    requestBytes = 0;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.Post(kPathPattern, ReadingBody(std::move(handler)));
  server_.Get(kPathPattern, MethodNotAllowed);
  server_.Put(kPathPattern, MethodNotAllowed);
  server_.Patch(kPathPattern, MethodNotAllowed);
  server_.Delete(kPathPattern, MethodNotAllowed);
  server_.Options(kPathPattern, MethodNotAllowed);
  server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (!log_) return;
    // A request refused before routing (413) has no start of its own.
    const auto start = requestStart;
    requestStart = {};
    const double ms = start == std::chrono::steady_clock::time_point{}
                          ? 0.0
                          : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    log_({req.method, req.path, res.status, std::max(req.body.size(), requestBytes), res.body.size(), ms});
  });
}

void ScoreHttpServer::SetAccessLog(AccessLog log) { log_ = std::move(log); }

int ScoreHttpServer::Bind(const std::string& host, int port) {
  if (port == 0) return server_.bind_to_any_port(host);
  return server_.bind_to_port(host, port) ? port : -1;
}

bool ScoreHttpServer::Listen() {
  listening_ = true;
  const bool served = !stopping_ && server_.listen_after_bind();
  listening_ = false;
  return served;
}

void ScoreHttpServer::Stop() {
  stopping_ = true;
  // The library forgets a stop that comes before its loop runs: wait for the loop
  // (or for Listen() to give up) when Listen() has been entered.
  while (listening_ && !server_.is_running()) std::this_thread::yield();
  server_.stop();
}

}  // namespace scores
