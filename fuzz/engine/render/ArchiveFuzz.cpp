// Feeds arbitrary bytes to the resource archive reader as an archive file. Beyond
// "never crash, never read or allocate outside the file", it checks that
// - only whole directory entries that lie inside the file are kept,
// - every entry's name finds the first entry equal to it without regard to case,
// - an entry loads exactly when its bytes lie inside the file, and then holds the
//   bytes the input has there, at position 0,
// - the wildcard matcher accepts a name as its own mask and "*" for everything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The input goes through a real file, rewritten for every run: in memory when the
// system offers a memory file system (a disk file system flushes a truncated and
// rewritten file on close, which slows the run a hundredfold).
const std::string& TempPath() {
  static const std::string path = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return (folder / ("tavorin-fuzz-archive-" + std::to_string(std::random_device{}()) + ".zxc")).string();
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } remover;
  return path;
}

// What the reader must do with entry i of the input, worked out from the bytes alone.
void CheckEntry(kav::TFileFolder& archive, int i, std::string_view input) {
  const kav::TDir entry = archive.Entry(i);
  Check(entry.Name.size() <= 35);
  const int found = archive.GetFileIndex(entry.Name);
  Check(found >= 0 && found <= i && kav::SameTextAscii(archive.Entry(found).Name, entry.Name));
  kav::TKavMemoryStream* stream = archive.GetFileStream(entry.Name);
  if (found != i) return;  // an earlier entry answers to this name
  const std::int64_t start = 8 + 48 * static_cast<std::int64_t>(archive.Header().FileCount) + entry.Offset;
  const bool inside = entry.Offset >= 0 && entry.Size >= 0 &&
                      (entry.Size == 0 || start + entry.Size <= static_cast<std::int64_t>(input.size()));
  Check((stream != nullptr) == inside);
  if (stream == nullptr || entry.Size == 0) return;
  Check(stream->Position == 0);
  Check(stream->Bytes == input.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(entry.Size)));
}

void CheckMasks(const kav::TFileFolder& archive, std::string_view mask) {
  for (int i = 0; i < archive.FileCount(); ++i) {
    const std::string& name = archive.Entry(i).Name;
    Check(kav::MatchesMask(name, "*"));
    if (name.find_first_of("*?[") == std::string::npos) Check(kav::MatchesMask(name, name));
    kav::MatchesMask(name, mask);
  }
  kav::GetFileListByMaskFromFolder(archive, std::string(mask));
  kav::GetFileListByMaskFromFolder(archive, "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kav::LogEngine().MainLog = nullptr;  // the reader's log lines would only slow the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(TempPath(), std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  kav::TFileFolder archive(TempPath());
  Check(archive.Path() == TempPath());
  Check(archive.FileCount() <= archive.Header().FileCount);
  Check(8 + 48 * static_cast<std::size_t>(archive.FileCount()) <= std::max<std::size_t>(size, 8));
  for (int i = 0; i < archive.FileCount(); ++i) CheckEntry(archive, i, input);
  Check(archive.GetFileStream("") == nullptr || archive.GetFileIndex("") >= 0);
  Check(archive.GetFileIndex(std::string(36, 'a')) == -1);
  if (archive.FileCount() > 0) {
    Check(archive.GetFileIndex(kav::UpperCaseAscii(archive.Entry(0).Name)) == 0);
  }
  CheckMasks(archive, input.substr(size > 8 ? size - 8 : 0));
  return 0;
}
