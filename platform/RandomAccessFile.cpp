#include "platform/RandomAccessFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/Paths.h"

namespace platform {

namespace {

// The real path to hand to the system, or empty when the path is empty or holds a NUL
// byte (which the system would silently cut the path at).
std::string SystemPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return {};
  return ResolvePath(path);
}

// A directory entry is a regular file, following a symbolic link; d_type saves the
// stat call where the file system provides it.
bool IsRegularEntry(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

RandomAccessFile::~RandomAccessFile() { Close(); }

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      map_(std::exchange(other.map_, nullptr)),
      mapSize_(std::exchange(other.mapSize_, 0)) {}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    map_ = std::exchange(other.map_, nullptr);
    mapSize_ = std::exchange(other.mapSize_, 0);
  }
  return *this;
}

bool RandomAccessFile::Open(std::string_view path) {
  Close();
  const std::string real = SystemPath(path);
  if (real.empty()) return false;
  // O_NONBLOCK: opening a named pipe must not wait for a writer; it is refused below.
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  if (st.st_size > 0) Map();
  return true;
}

void RandomAccessFile::Map() {
  const std::int64_t size = Size();
  if (size <= 0 || static_cast<std::uint64_t>(size) > SIZE_MAX) return;
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return;  // positioned reads still work
  map_ = static_cast<const char*>(p);
  mapSize_ = static_cast<std::size_t>(size);
}

std::int64_t RandomAccessFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool RandomAccessFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size,
                              std::size_t& got) const {
  got = 0;
  if (fd_ < 0 || offset < 0) return false;
  char* out = static_cast<char*>(buffer);
  while (got < size) {
    const ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // end of file
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool RandomAccessFile::ReadExact(std::int64_t offset, std::size_t size, std::string& out) const {
  out.clear();
  if (fd_ < 0 || offset < 0) return false;
  if (size == 0) return true;
  const auto at = static_cast<std::uint64_t>(offset);
  if (map_ != nullptr && at <= mapSize_ && size <= mapSize_ - at) {
    // Pages past the end of a file cut short since the mapping was made would fault:
    // the current length is checked first.
    if (Size() < static_cast<std::int64_t>(at + size)) return false;
    out.assign(map_ + at, size);
    return true;
  }
  out.resize(size);
  std::size_t got = 0;
  if (ReadAt(offset, out.data(), size, got) && got == size) return true;
  out.clear();
  return false;
}

void RandomAccessFile::Close() {
  if (map_ != nullptr) ::munmap(const_cast<char*>(map_), mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ListFiles(std::string_view folder, std::vector<std::string>& names) {
  names.clear();
  const std::string real = SystemPath(folder);
  if (real.empty()) return false;
  DIR* dir = ::opendir(real.c_str());
  if (dir == nullptr) return false;
  const int dirFd = ::dirfd(dir);
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsRegularEntry(dirFd, *entry)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  const bool ok = errno == 0;
  ::closedir(dir);
  if (!ok) names.clear();
  std::sort(names.begin(), names.end());
  return ok;
}

}  // namespace platform
