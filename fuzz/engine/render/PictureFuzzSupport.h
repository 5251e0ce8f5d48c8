#pragma once
// Shared by the picture loader fuzz targets: the input travels the way content does,
// as a file inside a resource archive on disk, and the loaded surface is checked
// against what every surface must look like.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/KavSurfaceEngine.h"

namespace fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// A file of its own for this process, in memory when the system offers a memory file
// system (a disk file system makes every run wait for a flush).
inline const std::string& ArchivePath(const char* tag) {
  static const std::string path = [tag] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return (folder / (std::string("tavorin-fuzz-") + tag + "-" + std::to_string(std::random_device{}()) + ".zxc"))
        .string();
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } remover;
  return path;
}

// Writes a resource archive holding the given files.
inline void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string_view>>& files) {
  std::string out;
  auto put16 = [&](std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto n = static_cast<std::uint32_t>(files.size());
  put16(12345);
  put16(0);
  put16(n);
  put16(n ^ 0xFFFF);
  std::uint32_t offset = 0;
  for (const auto& [name, bytes] : files) {
    out += static_cast<char>(name.size());
    out += name;
    out.append(35 - name.size(), '\0');
    for (std::uint32_t v : {offset, static_cast<std::uint32_t>(bytes.size()), 0u}) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  for (const auto& file : files) out.append(file.second);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(out.data(), static_cast<std::streamsize>(out.size()));
}

// Planes of the layout every surface has: both sides within the limit, colour and
// alpha planes of Width * Height * 3 bytes, three equal alpha bytes per pixel.
inline void CheckSurface(const kav::TKavSurface& s) {
  Check(s.Width >= 1 && s.Height >= 1 && s.Width <= kav::kMaxSurfaceSide && s.Height <= kav::kMaxSurfaceSide);
  const std::size_t bytes = static_cast<std::size_t>(s.Width) * static_cast<std::size_t>(s.Height) * 3;
  Check(s.Pixels.size() == bytes && s.Alpha.size() == bytes);
  for (std::size_t i = 0; i < bytes; i += 3) Check(s.Alpha[i] == s.Alpha[i + 1] && s.Alpha[i] == s.Alpha[i + 2]);
}

inline bool AllOpaque(const kav::TKavSurface& s) {
  for (std::uint8_t a : s.Alpha)
    if (a != 255) return false;
  return true;
}

}  // namespace fuzz
