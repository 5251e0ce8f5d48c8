/*
 * Blocks SIGINT and SIGTERM on the creating thread and receives them synchronously with sigwait on
 * a watcher thread, so the callback runs as ordinary code and not inside a signal handler. The
 * destructor wakes that thread with its own SIGTERM, joins it and restores the previous mask.
 */
#include "platform/Signals.h"

#include <pthread.h>
#include <signal.h>

namespace platform {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

struct StopSignalWatcher::Mask {
  sigset_t Set;
};

StopSignalWatcher::StopSignalWatcher(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  const sigset_t set = StopSignals();
  oldMask_ = std::make_unique<Mask>();
  pthread_sigmask(SIG_BLOCK, &set, &oldMask_->Set);
  // The thread starts after the block above, so it inherits the blocked set that sigwait needs.
  thread_ = std::thread([this] { Watch(); });
}

StopSignalWatcher::~StopSignalWatcher() {
  quitting_ = true;
  // The watcher waits for exactly these signals, so this one wakes it.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
  pthread_sigmask(SIG_SETMASK, &oldMask_->Set, nullptr);
}

void StopSignalWatcher::Watch() {
  const sigset_t set = StopSignals();
  bool stopped = false;
  for (;;) {
    int signal = 0;
    // quitting_ is set before the destructor's wake-up signal, so that signal ends the loop
    // instead of calling onStop_.
    if (sigwait(&set, &signal) != 0 || quitting_) return;
    if (!stopped && onStop_) onStop_();
    stopped = true;
  }
}

}  // namespace platform
