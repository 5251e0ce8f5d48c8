// tavorin-scoreserver: the reference score server.
//
//   tavorin-scoreserver --listen HOST:PORT --db PATH|:memory: [--port-file F]
//                       [--exit-after-ms N] [--max-rows N]
//
// Prints "listening on HOST:PORT" once it accepts connections (PORT 0 picks a free
// port; --port-file receives the one picked), then one line per request answered.
// Stops on SIGINT or SIGTERM, or after --exit-after-ms. Exit status: 0 after a stop,
// 2 for bad arguments, 1 when the store cannot be opened or the address not bound.
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Signals.h"
#include "scores/server/ScoreHttpServer.h"
#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"

namespace {

constexpr char kUsage[] =
    "usage: tavorin-scoreserver --listen HOST:PORT --db PATH|:memory: [--port-file F]\n"
    "                           [--exit-after-ms N] [--max-rows N]\n";

struct TServerOptions {
  std::string Host;
  int Port = -1;
  std::string Db;
  std::string PortFile;
  std::int64_t ExitAfterMs = 0;  // 0: run until a signal
  std::int64_t MaxRows = scores::kDefaultMaxRows;
};

std::optional<std::int64_t> ParseCount(std::string_view s) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

// "HOST:PORT", the host possibly in brackets ("[::1]:8080").
bool ParseListen(std::string_view s, TServerOptions& o) {
  const std::size_t colon = s.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view host = s.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::optional<std::int64_t> port = ParseCount(s.substr(colon + 1));
  if (!port || *port > 65535) return false;
  o.Host = std::string(host);
  o.Port = static_cast<int>(*port);
  return true;
}

bool TakeOption(std::string_view name, std::string_view value, TServerOptions& o) {
  if (name == "--listen") return ParseListen(value, o);
  if (name == "--db" || name == "--port-file") {
    (name == "--db" ? o.Db : o.PortFile) = std::string(value);
    return !value.empty();
  }
  const std::optional<std::int64_t> n = ParseCount(value);
  if (!n) return false;
  if (name == "--exit-after-ms") {
    o.ExitAfterMs = *n;
    return true;
  }
  if (name == "--max-rows") {
    o.MaxRows = *n;
    return true;
  }
  return false;
}

bool ParseArguments(const std::vector<std::string_view>& args, TServerOptions& o) {
  if (args.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (!TakeOption(args[i], args[i + 1], o)) {
      std::fprintf(stderr, "tavorin-scoreserver: bad argument %.*s %.*s\n", static_cast<int>(args[i].size()),
                   args[i].data(), static_cast<int>(args[i + 1].size()), args[i + 1].data());
      return false;
    }
  }
  return o.Port >= 0 && !o.Db.empty();
}

// Written beside and renamed over, so a reader never sees half a file.
bool WritePortFile(const std::string& path, int port) {
  const std::string temp = path + ".temp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << port << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

void PrintAccessLine(const scores::TAccessLine& line) {
  std::printf("%s %s %d, %zu bytes in, %zu bytes out, %.1f ms\n", line.Method.c_str(), line.Path.c_str(),
              line.Status, line.RequestBytes, line.AnswerBytes, line.Milliseconds);
  std::fflush(stdout);
}

// Stops the server after a time unless Cancel() comes first.
class StopTimer {
 public:
  StopTimer(scores::ScoreHttpServer& server, std::int64_t ms) {
    if (ms <= 0) return;
    thread_ = std::thread([this, &server, ms] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled_; })) server.Stop();
    });
  }
  ~StopTimer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  std::thread thread_;
};

int Serve(const TServerOptions& o) {
  std::string error;
  std::unique_ptr<scores::SqliteScoreStore> store =
      scores::SqliteScoreStore::Open(o.Db, scores::SqliteScoreStore::SystemSeconds, error);
  if (!store) {
    std::fprintf(stderr, "tavorin-scoreserver: %s\n", error.c_str());
    return 1;
  }
  scores::ScoreHttpServer server(*store, o.MaxRows);
  server.SetAccessLog(PrintAccessLine);
  // Before any thread starts, so that every thread leaves the signals to the watcher.
  platform::StopSignalWatcher signals([&server] { server.Stop(); });
  const int port = server.Bind(o.Host, o.Port);
  if (port < 0) {
    std::fprintf(stderr, "tavorin-scoreserver: cannot listen on %s:%d\n", o.Host.c_str(), o.Port);
    return 1;
  }
  if (!o.PortFile.empty() && !WritePortFile(o.PortFile, port)) {
    std::fprintf(stderr, "tavorin-scoreserver: cannot write the port file %s\n", o.PortFile.c_str());
    return 1;
  }
  std::printf("listening on %s:%d\n", o.Host.c_str(), port);
  std::fflush(stdout);
  StopTimer timer(server, o.ExitAfterMs);
  server.Listen();
  std::printf("stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  TServerOptions options;
  if (!ParseArguments(args, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Serve(options);
}
