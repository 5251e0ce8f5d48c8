#pragma once
// Ending a long-running program cleanly on SIGINT and SIGTERM.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

// While it lives, the first SIGINT or SIGTERM calls `onStop` (on a thread of its own)
// instead of ending the program; later ones are ignored. Create it before any other
// thread starts, so that every thread inherits the blocked signals, and destroy it on
// the thread that created it.
class StopSignalWatcher {
 public:
  explicit StopSignalWatcher(std::function<void()> onStop);
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

 private:
  void Watch();

  std::function<void()> onStop_;
  std::atomic<bool> quitting_{false};
  struct Mask;
  std::unique_ptr<Mask> oldMask_;  // the creating thread's signal mask before
  std::thread thread_;
};

}  // namespace platform
