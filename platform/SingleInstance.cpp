#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string WithTrailingSlash(std::string dir) {
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The name becomes one file name: separators in it must not point into other folders.
std::string FileNamePart(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '/' || c == '\\') c = '_';
  }
  return out;
}

}  // namespace

SingleInstanceLock::~SingleInstanceLock() { Release(); }

// A relative XDG_RUNTIME_DIR is invalid under the base-directory rules and ignored.
std::string SingleInstanceLock::LockPath(std::string_view name) {
  const std::string file = FileNamePart(name);
  const std::string runtimeDir = EnvValue("XDG_RUNTIME_DIR");
  if (!runtimeDir.empty() && runtimeDir.front() == '/') return WithTrailingSlash(runtimeDir) + file + ".lock";
  std::string tempDir = EnvValue("TMPDIR");
  if (tempDir.empty()) tempDir = "/tmp";
  return WithTrailingSlash(tempDir) + file + "-" + std::to_string(::getuid()) + ".lock";
}

bool SingleInstanceLock::Acquire(std::string_view name) {
  Release();  // a second Acquire replaces the lock this object held
  // Never truncated or removed: another instance may hold a lock on this very file.
  // O_NOFOLLOW keeps a link planted in a shared temp folder from redirecting us.
  const int fd = ::open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock file possible: better to run twice than not at all
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    fd_ = fd;
    return true;
  }
  const bool heldElsewhere = (errno == EWOULDBLOCK);
  ::close(fd);
  return !heldElsewhere;  // locking unsupported here: run, without holding anything
}

void SingleInstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
