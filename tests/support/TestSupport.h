#pragma once
// Helpers the engine's tests share: a temporary folder, the main log captured into a
// file of its own, whole files read back, resource archives written byte by byte and
// the hash frames are compared by.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/KavLogEngine.h"

namespace kav::test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes `text` to `path`, making its folders as needed.
inline void WriteAll(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The lines of a log file written with the given kind mark (its first character, as
// the log writes errors, warnings and hints), without the mark.
inline std::vector<std::string> LogLinesOfKind(const std::string& path, char kind) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line[0] == kind) lines.push_back(line.substr(2));
  }
  return lines;
}

// A fresh, empty folder for the life of the object; removed with all it holds.
class TempFolder {
 public:
  TempFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    // Tests run side by side: a name another run already holds is drawn again.
    do {
      path_ = base / ("tavorin-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directories(path_));
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder with a trailing separator, as the engine's folders are written.
  std::string Dir() const { return path_.string() + "/"; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  // Writes the bytes to `name` (which may name subfolders, made as needed); returns
  // the file's path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// Points the global log's main file at a file of its own for the life of the object.
class CapturedLog {
 public:
  CapturedLog() : path_(folder_.PathOf("log.txt")) {
    saved_ = LogEngine().MainLog;
    LogEngine().MainLog = LogEngine().AddLogFile(path_);
  }
  ~CapturedLog() {
    auto& engine = LogEngine();
    std::erase_if(engine.LogFiles, [&](const auto& f) { return f.get() == engine.MainLog; });
    engine.MainLog = saved_;
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string Text() const { return ReadAll(path_); }
  // Lines that contain `part`.
  std::vector<std::string> Lines(const std::string& part) const {
    std::vector<std::string> out;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }
  bool Has(const std::string& part) const { return !Lines(part).empty(); }
  std::int64_t Errors() const { return LogEngine().MainLog->ErrorsCount; }
  std::int64_t Warnings() const { return LogEngine().MainLog->WarningsCount; }

 private:
  TempFolder folder_;
  std::string path_;
  TLogFile* saved_ = nullptr;
};

// The global log's main file pointed at `path` for the life of the object, written one
// message a line with its kind first: "E text", "W text" or "H text".
class MarkedLog {
 public:
  explicit MarkedLog(const std::string& path) : path_(path) {
    saved_ = LogEngine().MainLog;
    log_ = LogEngine().AddLogFile(path);
    log_->HeaderTemplate.clear();
    log_->FooterTemplate.clear();
    log_->LinePrefix = "%MessageType; ";
    log_->ErrorText = "E";
    log_->WarningText = "W";
    log_->HintText = "H";
    LogEngine().MainLog = log_;
  }
  ~MarkedLog() {
    auto& engine = LogEngine();
    engine.MainLog = saved_;
    std::erase_if(engine.LogFiles, [this](const auto& f) { return f.get() == log_; });
  }
  MarkedLog(const MarkedLog&) = delete;
  MarkedLog& operator=(const MarkedLog&) = delete;

  // The messages of one kind ('E', 'W' or 'H') written so far.
  std::vector<std::string> Lines(char kind) {
    log_->Close();
    return LogLinesOfKind(path_, kind);
  }
  // Forgets what was written so far.
  void Forget() {
    log_->Close();
    std::ofstream(path_, std::ios::binary | std::ios::trunc);
  }

 private:
  std::string path_;
  TLogFile* log_ = nullptr;
  TLogFile* saved_ = nullptr;
};

// A resource archive: 8-byte header, 48-byte directory entries, then the data.
inline std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  auto put16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::string out;
  const auto n = static_cast<std::uint32_t>(files.size());
  put16(out, 12345);
  put16(out, 0);
  put16(out, n);
  put16(out, n ^ 0xFFFF);
  std::uint32_t offset = 0;
  for (const auto& [name, bytes] : files) {
    std::string entry(1, static_cast<char>(name.size()));
    entry += name;
    entry.resize(36, '\0');
    put32(entry, offset);
    put32(entry, static_cast<std::uint32_t>(bytes.size()));
    put32(entry, 0);
    out += entry;
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  for (const auto& file : files) out += file.second;
  return out;
}

// 64-bit FNV-1a of a frame's pixels: the value picture tests check in.
inline std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

}  // namespace kav::test
