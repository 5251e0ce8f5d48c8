#pragma once
// One running copy of the game per user.
//
// An exclusive, non-blocking flock on a lock file, held for the life of the object.
// Unlike counting processes by name this has no race: of two simultaneous starts
// exactly one gets the lock. The lock goes away with the process, even after a crash.
#include <string>
#include <string_view>

namespace platform {

class SingleInstanceLock {
 public:
  SingleInstanceLock() = default;
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // True when this process now holds the lock for `name`. False when another process
  // holds it. When the lock file cannot be created at all, returns true (better to
  // run twice than not at all) and leaves Held() false.
  bool Acquire(std::string_view name);
  bool Held() const { return fd_ >= 0; }
  void Release();

  // $XDG_RUNTIME_DIR/<name>.lock, else <temp folder>/<name>-<uid>.lock.
  static std::string LockPath(std::string_view name);

 private:
  int fd_ = -1;
};

}  // namespace platform
