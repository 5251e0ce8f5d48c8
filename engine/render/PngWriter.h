#pragma once
// Writes pictures as PNG files (snapshots of the composed frame, generated content).
#include <cstdint>
#include <string>

namespace kav {

// Writes a width x height picture. rgb: 3 bytes per pixel, rows without gaps.
// alpha: nullptr for an opaque RGB file, else one byte per pixel taken from the first
// byte of each 3-byte alpha-plane pixel (the surface layout). The file is written to
// a temporary name and renamed into place; false (with error set) on any failure.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              const std::uint8_t* alphaPlane, std::string* error = nullptr);

// Reads an 8-bit RGB or RGBA PNG back into rgb (3 bytes/pixel) and, when present,
// alpha (1 byte/pixel). For tests and tools; false on any error.
bool ReadPngForTest(const std::string& path, int& width, int& height, std::string& rgb,
                    std::string& alpha);

}  // namespace kav
