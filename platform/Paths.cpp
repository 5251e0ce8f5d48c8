#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>
#include <utility>

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Small file-system helpers on real (already resolved) paths.

bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool StatPath(const std::string& path, struct stat& st) {
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Reads the names of a folder, sorted bytewise, "." and ".." left out by name.
std::vector<std::string> ReadNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Cached folder listings for ResolvePath.
//
// A folder is identified by device and inode rather than by the path it was reached
// through, so a relative path stays correct after the current folder changes. A
// listing is re-read when the folder's modification time differs. Timestamps are
// coarse (a file created a few milliseconds after the listing was read can leave the
// time unchanged), so a listing is also re-read once before a name is declared
// missing, and a match is only trusted when the entry is still there.

struct FolderKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const FolderKey& o) const { return std::tie(dev, ino) < std::tie(o.dev, o.ino); }
};

struct FolderListing {
  bool loaded = false;
  timespec mtime{};
  std::vector<std::string> names;
};

std::mutex g_cacheMutex;
std::map<FolderKey, FolderListing> g_cache;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The listing of `folder` (a real path, "" meaning the current folder), re-read when
// `forceRead` is set or the folder changed; `wasRead` tells whether it was. Null when
// the folder cannot be read.
const std::vector<std::string>* CachedNames(const std::string& folder, bool forceRead, bool& wasRead) {
  const std::string dirPath = folder.empty() ? std::string(".") : folder;
  struct stat st {};
  if (!StatPath(dirPath, st) || !S_ISDIR(st.st_mode)) return nullptr;
  FolderListing& listing = g_cache[FolderKey{st.st_dev, st.st_ino}];
  wasRead = forceRead || !listing.loaded || !SameTime(listing.mtime, st.st_mtim);
  if (wasRead) {
    listing.loaded = true;
    listing.mtime = st.st_mtim;
    listing.names = ReadNames(dirPath);
  }
  return &listing.names;
}

const std::string* FirstNoCaseMatch(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& candidate : names) {
    if (EqualNoCase(candidate, name)) return &candidate;
  }
  return nullptr;
}

// The real name of `name` inside `parent` (parent ends with '/' or is empty), or an
// empty string when nothing matches.
std::string FindInFolder(const std::string& parent, std::string_view name) {
  for (bool forceRead : {false, true}) {
    bool wasRead = false;
    const std::vector<std::string>* names = CachedNames(parent, forceRead, wasRead);
    if (names == nullptr) return {};
    const std::string* match = FirstNoCaseMatch(*names, name);
    if (match != nullptr && EntryExists(parent + *match)) return *match;
    if (wasRead) break;  // a fresh listing has answered
  }
  return {};
}

// Splits a normalized path into its components; empty components are dropped.
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string WithTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Removes the temporary file of a failed save; the target is never touched.
bool FailSave(int fd, const std::string& temp) {
  if (fd >= 0) ::close(fd);
  ::unlink(temp.c_str());
  return false;
}

// Writes every byte; a write that makes no progress or fails is an error.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes a completed rename durable; the data is already in place, so a failure here
// does not turn the save into an error.
void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The folder base/maker/project/ created with its parents, or empty when that fails.
std::string CreateDataFolder(std::string_view base, std::string_view maker, std::string_view project) {
  std::string dir = NormalizePath(WithTrailingSlash(std::string(base)) + std::string(maker) + "/" +
                                  std::string(project) + "/");
  if (!MakeFolders(dir)) return {};
  return WithTrailingSlash(ResolvePath(dir));
}

// The real path to hand to the system, or empty when the path is empty or holds a NUL
// byte (which the system would silently cut the path at).
std::string SystemPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return {};
  return ResolvePath(path);
}

std::string_view EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

// ---------------------------------------------------------------------------

std::string NormalizePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

std::string ResolvePath(std::string_view path) {
  const std::string normalized = NormalizePath(path);
  if (normalized.find('\0') != std::string::npos) return normalized;
  std::string result = (!normalized.empty() && normalized.front() == '/') ? "/" : "";
  const std::vector<std::string_view> parts = SplitComponents(normalized);
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  bool parentExists = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string name(parts[i]);
    if (parentExists && !EntryExists(result + name)) {
      std::string real = FindInFolder(result, name);
      if (real.empty()) {
        parentExists = false;  // everything below a missing name is kept as written
      } else {
        name = std::move(real);
      }
    }
    result += name;
    if (i + 1 < parts.size()) result += '/';
  }
  if (!parts.empty() && normalized.back() == '/') result += '/';
  return result;
}

void ClearPathCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.clear();
}

std::vector<std::string> ListFolder(std::string_view folder) {
  const std::string real = SystemPath(folder);
  if (real.empty()) return {};
  return ReadNames(real);
}

bool FileExists(std::string_view path) {
  struct stat st {};
  return StatPath(SystemPath(path), st) && S_ISREG(st.st_mode);
}

bool FolderExists(std::string_view path) {
  struct stat st {};
  return StatPath(SystemPath(path), st) && S_ISDIR(st.st_mode);
}

bool MakeFolders(std::string_view path) {
  const std::string real = SystemPath(path);
  if (real.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(real, ec);
  struct stat st {};
  return StatPath(real, st) && S_ISDIR(st.st_mode);
}

bool WriteFileAtomic(std::string_view path, std::string_view bytes) {
  const std::string target = SystemPath(path);
  if (target.empty() || target.back() == '/') return false;
  const std::string temp = target + ".temp";
  // A temporary file left by an interrupted save is removed first; O_EXCL with
  // O_NOFOLLOW then guarantees the bytes go into a fresh file of our own, never
  // through a link into some other file.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) return FailSave(fd, temp);
  if (::close(fd) != 0) return FailSave(-1, temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) return FailSave(-1, temp);
  SyncFolderOf(target);
  return true;
}

std::string FileReadProblem(std::string_view path) {
  const std::string real = SystemPath(path);
  struct stat st {};
  if (real.empty()) return "not found";
  if (::stat(real.c_str(), &st) != 0) return errno == ENOENT ? "not found" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "a folder is in its place";
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

bool ReadFile(std::string_view path, std::string& out) {
  out.clear();
  const std::string real = SystemPath(path);
  if (real.empty()) return false;
  const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

std::string UserDataFolder(std::string_view maker, std::string_view project,
                           std::string_view fallbackDir) {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  const std::string_view xdg = EnvValue("XDG_DATA_HOME");
  const std::string_view home = EnvValue("HOME");
  std::string dir;
  if (!xdg.empty() && xdg.front() == '/') {
    dir = CreateDataFolder(xdg, maker, project);
  } else if (!home.empty()) {
    dir = CreateDataFolder(WithTrailingSlash(std::string(home)) + ".local/share", maker, project);
  }
  if (!dir.empty()) return dir;
  const std::string fallback = NormalizePath(fallbackDir);
  return fallback.empty() ? std::string("./") : WithTrailingSlash(fallback);
}

// ---------------------------------------------------------------------------
// Saving with a backup of the replaced file.

namespace {

// Writes the bytes into a fresh `temp` (a stale one is removed first, as in
// WriteFileAtomic) and flushes it to the disk. Nothing is left behind on failure.
bool WriteFlushedTemp(const std::string& temp, std::string_view bytes) {
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) return FailSave(fd, temp);
  if (::close(fd) != 0) return FailSave(-1, temp);
  return true;
}

// Makes `bak` hold what `target` holds now: a second name for the same file where the
// file system allows it (the rename that follows gives `target` a new file and leaves
// this one to the backup), else a flushed copy. An older backup is replaced in one step.
bool KeepAsBackup(const std::string& target, bool regularFile, const std::string& bak) {
  const std::string pending = bak + ".temp";
  ::unlink(pending.c_str());
  bool made = regularFile && ::link(target.c_str(), pending.c_str()) == 0;
  if (!made) {
    std::string old;
    made = ReadFile(target, old) && WriteFlushedTemp(pending, old);
  }
  if (made && ::rename(pending.c_str(), bak.c_str()) == 0) return true;
  ::unlink(pending.c_str());
  return false;
}

}  // namespace

ReplaceResult ReplaceFileKeepingBackup(std::string_view path, std::string_view bytes,
                                       bool backupPrevious) {
  const std::string target = SystemPath(path);
  if (target.empty() || target.back() == '/') return ReplaceResult::Failed;
  struct stat st {};
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return ReplaceResult::Failed;
  const std::string temp = target + ".temp";
  if (!WriteFlushedTemp(temp, bytes)) return ReplaceResult::Failed;
  const bool kept = !backupPrevious || !exists || KeepAsBackup(target, S_ISREG(st.st_mode), target + ".bak");
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    FailSave(-1, temp);
    return ReplaceResult::Failed;
  }
  SyncFolderOf(target);
  return kept ? ReplaceResult::Replaced : ReplaceResult::ReplacedWithoutBackup;
}

}  // namespace platform
