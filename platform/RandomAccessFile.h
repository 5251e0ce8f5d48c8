#pragma once
// Read-only files read at any position, and the plain files of a folder.
//
// The resource archive keeps its file open and reads each stored file at its offset;
// the listing of a folder on disk needs to tell plain files from sub-folders.
//
// An open file is also mapped into memory when the system allows it: copying a
// stored file out of the mapping is faster than a read call into a buffer that must
// first be cleared. Reads fall back to positioned reads when there is no mapping or
// the bytes lie beyond it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A regular file opened read-only. Reads never move a shared position, so any number
// of ReadAt calls may follow each other in any order.
class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  ~RandomAccessFile();
  RandomAccessFile(RandomAccessFile&& other) noexcept;
  RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // Opens the file at path (after ResolvePath). False, and closed, when it cannot be
  // opened or is not a regular file (a folder or a pipe is refused without blocking).
  bool Open(std::string_view path);
  bool IsOpen() const { return fd_ >= 0; }
  // The file's length now, or -1 when closed or unknown.
  std::int64_t Size() const;
  // Reads up to size bytes at offset into buffer; got is the number read, smaller than
  // size only at the end of the file. False on a read error or a negative offset
  // (got then counts what arrived before it).
  bool ReadAt(std::int64_t offset, void* buffer, std::size_t size, std::size_t& got) const;
  // Replaces out with exactly size bytes from offset. False, with out empty, when the
  // file does not hold them (now: a file cut short since opening is noticed) or
  // reading fails. May throw std::bad_alloc.
  bool ReadExact(std::int64_t offset, std::size_t size, std::string& out) const;
  void Close();

 private:
  void Map();

  int fd_ = -1;
  const char* map_ = nullptr;
  std::size_t mapSize_ = 0;
};

// Names of the regular files in a folder (a symbolic link counts as what it points
// to), sorted bytewise; sub-folders and other entries are left out. False when the
// folder cannot be read (names is then empty).
bool ListFiles(std::string_view folder, std::vector<std::string>& names);

}  // namespace platform
