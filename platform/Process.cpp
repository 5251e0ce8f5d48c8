/*
 * Runs one child program to its end and reports how it ended and what it used. RunProcess builds
 * argv as the program path followed by the arguments, and an environment merged from this
 * process's own. It then starts the child with posix_spawn, optionally sending standard output and
 * error into a truncated file. WaitReady only waits for the child to become reapable, without
 * reaping it, and a timed-out child is killed. The single blocking wait4 afterwards collects the
 * exit status together with that child's own resource usage, which is why nothing earlier may reap
 * it.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Read by MergedEnvironment to copy this process's current environment.
extern char** environ;

namespace platform {
namespace {

// This process's environment with the extra entries added or replacing theirs.
std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry(*e);
    // The name is the text before the first '='; an entry without '=' counts as a name in full.
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [n, v] : extra) replaced = replaced || n == name;
    if (!replaced) out.push_back(entry);
  }
  // Extra entries go last. For example, {("LANG","C")} drops an inherited "LANG=..." and appends
  // "LANG=C"; a name given twice in extra is appended twice.
  for (const auto& [n, v] : extra) out.push_back(n + "=" + v);
  return out;
}

// The pointers refer into each string's buffer, so `strings` must outlive them and must not be
// resized; the trailing nullptr ends argv or envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Waits until the child can be reaped or `timeoutMs` has passed (<= 0: no limit).
// False on timeout.
bool WaitReady(pid_t pid, std::int64_t timeoutMs) {
  // With no limit this returns at once, and the blocking wait4 in RunProcess does all the waiting.
  if (timeoutMs <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
#ifdef SYS_pidfd_open
  // A process descriptor turns readable when the child exits, and polling it does not reap the
  // child.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int r = -1;
    do {
      const auto left = deadline - std::chrono::steady_clock::now();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
      // The remaining time is computed again after each interruption, and clamped to 0 once the
      // deadline has passed so poll returns at once.
      r = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(ms, 0)));
    } while (r < 0 && errno == EINTR);
    close(fd);
    // Only a readable descriptor counts as ready; a poll error counts as a timeout, and the child
    // is then killed.
    return r > 0;
  }
#endif
  // Without process descriptors: look every millisecond.
  while (std::chrono::steady_clock::now() < deadline) {
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so wait4 can still collect its status and usage.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (signal 9) reports 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  ProcessResult result;
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), options.Arguments.begin(), options.Arguments.end());
  std::vector<std::string> envStrings = MergedEnvironment(options.Environment);
  std::vector<char*> argv = Pointers(argStrings), envp = Pointers(envStrings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.OutputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.OutputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The duplicate is made after the open, so standard error shares standard output's file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, and the path is used as given.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.Error = "cannot start " + program + ": " + std::strerror(spawned);
    return result;
  }
  result.Started = true;
  if (!WaitReady(pid, options.TimeoutMs)) {
    result.TimedOut = true;
    // The killed child is still reaped below, so ExitStatus becomes 137 and usage is filled in.
    kill(pid, SIGKILL);
  }
  int status = 0;
  rusage usage{};
  pid_t waited = -1;
  do {
    waited = wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid) {
    result.Error = std::string("wait4: ") + std::strerror(errno);
    return result;
  }
  result.ExitStatus = StatusOf(status);
  result.PeakMemoryKiB = usage.ru_maxrss;  // kilobytes on Linux
  // Seconds and microseconds are combined: 1 s plus 250000 µs gives 1250000.
  result.UserCpuUs = std::int64_t{usage.ru_utime.tv_sec} * 1000000 + usage.ru_utime.tv_usec;
  result.SystemCpuUs = std::int64_t{usage.ru_stime.tv_sec} * 1000000 + usage.ru_stime.tv_usec;
  return result;
}

}  // namespace platform
