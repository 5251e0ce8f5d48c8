#pragma once
// Writes pictures as PNG files (snapshots of the composed frame, generated content).
#include <cstddef>
#include <cstdint>
#include <string>

namespace kav {

// Writes a width x height picture. rgb: 3 bytes per pixel, rows without gaps.
// alpha: nullptr for an opaque RGB file, else one byte per pixel taken from the first
// byte of each 3-byte alpha-plane pixel (the surface layout). The file is written to
// a temporary name and renamed into place; false (with error set) on any failure.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              const std::uint8_t* alphaPlane, std::string* error = nullptr);

// A picture in PNG's own sample layout, for writing pictures of every PNG kind (test
// pictures, content tools): `rows` holds `height` rows without gaps, each of
// ceil(width * channels * bitDepth / 8) bytes; 16-bit samples are big-endian and
// depths below 8 are packed from the high bit, as in the file.
struct TPngRawPicture {
  int width = 0;
  int height = 0;
  int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
  int bitDepth = 8;   // 1, 2, 4, 8 or 16, as PNG allows for the colour type
  const std::uint8_t* rows = nullptr;
  const std::uint8_t* palette = nullptr;  // colour type 3: paletteSize RGB triples
  int paletteSize = 0;
  bool interlaced = false;  // Adam7
};

// Bytes of one row of the raw picture.
std::size_t PngRawRowBytes(const TPngRawPicture& picture);

// Encodes the raw picture into `out` (replacing its content); false (with error set)
// on any failure, including a combination of colour type and depth PNG does not have.
bool EncodePng(const TPngRawPicture& picture, std::string& out, std::string* error = nullptr);

// Reads an 8-bit RGB or RGBA PNG back into rgb (3 bytes/pixel) and, when present,
// alpha (1 byte/pixel). For tests and tools; false on any error.
bool ReadPngForTest(const std::string& path, int& width, int& height, std::string& rgb,
                    std::string& alpha);

}  // namespace kav
