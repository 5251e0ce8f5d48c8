#pragma once
// The resource archive "game.zxc": one file holding every content file of the game,
// stored plain (no compression), found by bare file name without regard to case.
//
// Layout (little-endian): an 8-byte header (label 12345, version 0, file count N,
// N xor 0xFFFF), N directory entries of 48 bytes (name length, 35 name bytes, offset
// and size relative to the data area, 4 reserved bytes), then the data area.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavMemoryStream.h"

namespace kav {

struct THeader {
  std::uint16_t FolderLabel = 0;
  std::uint16_t Version = 0;
  std::uint16_t FileCount = 0;
  std::uint16_t NotFileCount = 0;
};

struct TDir {
  std::string Name;  // the L significant bytes
  std::int32_t Offset = 0;
  std::int32_t Size = 0;
};

inline constexpr std::uint16_t FolderLabelConst = 12345;
inline constexpr std::uint16_t FolderVersionConst = 0;
inline constexpr int kHeaderSize = 8;
inline constexpr int kDirEntrySize = 48;
inline constexpr int kMaxArchiveName = 35;

// Raised by LoadFileToMemory: "Cannot load file (wrong file name)" or
// "Cannot load file (wrong file size)".
class TFileFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFileFolder final : public IKavFileSource {
 public:
  // Opens the archive and reads its directory; never throws, problems are logged.
  explicit TFileFolder(const std::string& path);
  ~TFileFolder() override;
  TFileFolder(const TFileFolder&) = delete;
  TFileFolder& operator=(const TFileFolder&) = delete;

  // The archive's path; empty when no file existed at creation.
  const std::string& Path() const { return path_; }
  const THeader& Header() const { return header_; }
  // Empty when the header and the directory are sound (or no file existed); else the
  // first fault found at opening: a label, version or count that does not check, a
  // directory cut short, a name that cannot be one, an entry lying outside the file.
  // Such an archive cannot be trusted as a whole, although its sound entries load.
  const std::string& Damage() const { return damage_; }
  bool Damaged() const { return !damage_.empty(); }
  int FileCount() const { return static_cast<int>(dir_.size()); }
  const TDir& Entry(int index) const { return dir_[static_cast<std::size_t>(index)]; }

  // Index of the first entry whose name equals `name` without regard to case, or -1.
  int GetFileIndex(std::string_view name) const;
  // Reads the entry's bytes anew into its stream; throws TFileFolderError.
  void LoadFileToMemory(std::string_view name);
  // The entry's stream, loaded and at position 0; nullptr when the name is unknown or
  // the entry cannot be read (logged). Owned by the archive; valid until the next
  // request for the same name.
  TKavMemoryStream* GetFileStream(std::string_view name) override;

 private:
  struct Impl;
  std::string path_;
  THeader header_;
  std::string damage_;
  std::vector<TDir> dir_;
  std::vector<std::unique_ptr<TKavMemoryStream>> streams_;
  std::unique_ptr<Impl> impl_;
};

// Wildcard match without regard to case: '*' any run, '?' one character, '[...]' a
// set or range ("[a-c]", "[!x]" negated).
bool MatchesMask(std::string_view name, std::string_view mask);

// Names of the plain files of a folder on disk matching any of the ';'-separated
// masks ("" means "*.*"), each followed by CR LF, in order found, without duplicates.
std::string GetFileListByMask(const std::string& folder, const std::string& masks);
// The same over the archive's directory.
std::string GetFileListByMaskFromFolder(const TFileFolder& archive, const std::string& masks);

}  // namespace kav
