#pragma once
// PNG and JPEG decoding from memory for the surface loaders.
//
// Both decoders treat their input as hostile: every failure of the decoding library
// comes back as `false` with a reason (never an exit or an exception), pictures wider
// or taller than kMaxSurfaceSide, or larger than kMaxSurfacePixels in all, are refused
// after reading the header, and nothing is
// allocated for a picture before its header has been checked. Rows are handed out
// one by one as they are decoded, so the caller can store them directly.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kav {

// PNG colour types as the file states them.
inline constexpr int kPngGrey = 0, kPngRgb = 2, kPngPalette = 3, kPngGreyAlpha = 4, kPngRgbAlpha = 6;

// Called for every decoded row, top row first, with the row's bytes per pixel. Must
// not throw.
using TDecodedRowFunction = void (*)(void* context, int y, const std::uint8_t* row, int channels) noexcept;

class TPngDecoder {
 public:
  // What the rows look like: Colour gives 3 bytes (red, green, blue) per pixel, or 4
  // (with alpha) when the file has an alpha channel or palette transparency; Grey
  // gives the 8-bit grey sample of a grey file (its alpha channel dropped).
  enum class Layout { Colour, Grey };

  // `data` must stay valid for the decoder's life.
  TPngDecoder(const std::uint8_t* data, std::size_t size);
  ~TPngDecoder();
  TPngDecoder(const TPngDecoder&) = delete;
  TPngDecoder& operator=(const TPngDecoder&) = delete;

  // Reads and checks the header. False for anything that is not a readable PNG within
  // the size limits, or whose data is too short to hold the picture it announces.
  bool ReadHeader();
  int Width() const;
  int Height() const;
  int ColorType() const;
  int BitDepth() const;

  // Decodes every row in the layout and hands each to `row`. Grey is for 8-bit grey
  // files only. May be called once, after ReadHeader succeeded; when it fails, some
  // rows may already have been handed out.
  bool ReadRows(Layout layout, TDecodedRowFunction row, void* context);

  // Why the last step failed.
  const char* Error() const;

  struct Impl;  // the library's state, defined with the code

 private:
  std::unique_ptr<Impl> impl_;
};

class TJpegDecoder {
 public:
  // `data` must stay valid for the decoder's life.
  TJpegDecoder(const std::uint8_t* data, std::size_t size);
  ~TJpegDecoder();
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;

  // Reads the header and prepares 24-bit output (red, green, blue). False for
  // anything that is not a decodable JPEG within the size limits.
  bool ReadHeader();
  int Width() const;
  int Height() const;

  // Decodes every row into rgb (Width * 3 bytes per row, rows without gaps). A
  // truncated or damaged picture fails; rgb may then hold part of the picture.
  bool ReadRows(std::uint8_t* rgb);

  const char* Error() const;

  struct Impl;  // the library's state, defined with the code

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kav
