#pragma once
// In-memory files: what the resource archive hands out and what loaders read.
#include <string>
#include <string_view>

namespace kav {

// A file's bytes and a read position.
struct TKavMemoryStream {
  std::string Bytes;
  std::size_t Position = 0;

  std::size_t Size() const { return Bytes.size(); }
  const char* Data() const { return Bytes.data(); }
  void Clear() {
    Bytes.clear();
    Position = 0;
  }
};

// Anything that hands out stored files by name (the resource archive). Lets the
// foundation's loaders read from the archive without depending on it.
class IKavFileSource {
 public:
  virtual ~IKavFileSource() = default;
  // The named file, loaded and at position 0; nullptr when it is not there or cannot
  // be read. Owned by the source; valid until the next request for the same name.
  virtual TKavMemoryStream* GetFileStream(std::string_view name) = 0;
};

}  // namespace kav
