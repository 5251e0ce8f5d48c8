// The built-in 5x7 developer font and its text drawing.
//
// Each glyph is seven row bytes, top row first; bit 4 (0b10000) is the leftmost
// column and bit 0 the rightmost, so the binary literals below read like the glyph.
#include "engine/render/DebugFont.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kav {
namespace {

using Glyph = std::array<std::uint8_t, DebugFontMetrics::kGlyphHeight>;

// Codes kFirstChar..kLastChar have glyphs, and kGlyphs is indexed by code - kFirstChar, so
// kGlyphCount is 126 - 32 + 1 = 95 entries.
constexpr unsigned char kFirstChar = 32;
constexpr unsigned char kLastChar = 126;
constexpr std::size_t kGlyphCount = kLastChar - kFirstChar + 1;

// Printable ASCII, 32 (space) to 126 (tilde), in code order. Zero has a slash so it
// cannot be mistaken for the letter O.
constexpr std::array<Glyph, kGlyphCount> kGlyphs = {{
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000},  // space
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100},  // !
    {0b01010, 0b01010, 0b01010, 0b00000, 0b00000, 0b00000, 0b00000},  // "
    {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010},  // #
    {0b00100, 0b01111, 0b10100, 0b01110, 0b00101, 0b11110, 0b00100},  // $
    {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011},  // %
    {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101},  // &
    {0b00100, 0b00100, 0b01000, 0b00000, 0b00000, 0b00000, 0b00000},  // '
    {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010},  // (
    {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000},  // )
    {0b00000, 0b00100, 0b10101, 0b01110, 0b10101, 0b00100, 0b00000},  // *
    {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000},  // +
    {0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000},  // ,
    {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000},  // -
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100},  // .
    {0b00000, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b00000},  // /
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110},  // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},  // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110},  // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},  // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},  // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},  // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},  // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},  // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},  // 9
    {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000},  // :
    {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b00100, 0b01000},  // ;
    {0b00010, 0b00100, 0b01000, 0b10000, 0b01000, 0b00100, 0b00010},  // <
    {0b00000, 0b00000, 0b11111, 0b00000, 0b11111, 0b00000, 0b00000},  // =
    {0b01000, 0b00100, 0b00010, 0b00001, 0b00010, 0b00100, 0b01000},  // >
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100},  // ?
    {0b01110, 0b10001, 0b10111, 0b10101, 0b10111, 0b10000, 0b01111},  // @
    {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110},  // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110},  // C
    {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100},  // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111},  // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000},  // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111},  // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100},  // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001},  // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111},  // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001},  // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001},  // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101},  // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001},  // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110},  // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010},  // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001},  // X
    {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100},  // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111},  // Z
    {0b01110, 0b01000, 0b01000, 0b01000, 0b01000, 0b01000, 0b01110},  // [
    {0b00000, 0b10000, 0b01000, 0b00100, 0b00010, 0b00001, 0b00000},  // backslash
    {0b01110, 0b00010, 0b00010, 0b00010, 0b00010, 0b00010, 0b01110},  // ]
    {0b00100, 0b01010, 0b10001, 0b00000, 0b00000, 0b00000, 0b00000},  // ^
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111},  // _
    {0b01000, 0b00100, 0b00010, 0b00000, 0b00000, 0b00000, 0b00000},  // `
    {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111},  // a
    {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b11110},  // b
    {0b00000, 0b00000, 0b01110, 0b10000, 0b10000, 0b10001, 0b01110},  // c
    {0b00001, 0b00001, 0b01101, 0b10011, 0b10001, 0b10001, 0b01111},  // d
    {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110},  // e
    {0b00110, 0b01001, 0b01000, 0b11100, 0b01000, 0b01000, 0b01000},  // f
    {0b00000, 0b01111, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110},  // g
    {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001},  // h
    {0b00100, 0b00000, 0b01100, 0b00100, 0b00100, 0b00100, 0b01110},  // i
    {0b00010, 0b00000, 0b00110, 0b00010, 0b00010, 0b10010, 0b01100},  // j
    {0b10000, 0b10000, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010},  // k
    {0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // l
    {0b00000, 0b00000, 0b11010, 0b10101, 0b10101, 0b10001, 0b10001},  // m
    {0b00000, 0b00000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001},  // n
    {0b00000, 0b00000, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110},  // o
    {0b00000, 0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000},  // p
    {0b00000, 0b01111, 0b10001, 0b10001, 0b01111, 0b00001, 0b00001},  // q
    {0b00000, 0b00000, 0b10110, 0b11001, 0b10000, 0b10000, 0b10000},  // r
    {0b00000, 0b00000, 0b01111, 0b10000, 0b01110, 0b00001, 0b11110},  // s
    {0b01000, 0b01000, 0b11100, 0b01000, 0b01000, 0b01001, 0b00110},  // t
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101},  // u
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // v
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10101, 0b10101, 0b01010},  // w
    {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001},  // x
    {0b00000, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110},  // y
    {0b00000, 0b00000, 0b11111, 0b00010, 0b00100, 0b01000, 0b11111},  // z
    {0b00110, 0b00100, 0b00100, 0b11000, 0b00100, 0b00100, 0b00110},  // {
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // |
    {0b01100, 0b00100, 0b00100, 0b00011, 0b00100, 0b00100, 0b01100},  // }
    {0b00000, 0b00000, 0b01000, 0b10101, 0b00010, 0b00000, 0b00000},  // ~
}};

// Anything outside 32..126 (control bytes, UTF-8 lead and trail bytes) is a solid box.
constexpr Glyph kUnknownGlyph = {0b11111, 0b11111, 0b11111, 0b11111,
                                 0b11111, 0b11111, 0b11111};

// Column col reads bit kLeftmostBit - col, so column 0 takes the highest glyph bit and the last
// column takes bit 0.
constexpr int kLeftmostBit = DebugFontMetrics::kGlyphWidth - 1;

const Glyph& GlyphFor(char c) {
  // Converting to unsigned char first makes bytes 128..255 large rather than negative where char
  // is signed. They then fail the range test and get the box instead of indexing before the table.
  const auto code = static_cast<unsigned char>(c);
  if (code < kFirstChar || code > kLastChar) return kUnknownGlyph;
  return kGlyphs[code - kFirstChar];
}

struct Rgb {
  std::uint8_t r, g, b;
};

// Red is the lowest byte, then green, then blue; bits 24..31 are ignored. 0x00FF8000 gives r =
// 0x00, g = 0x80, b = 0xFF.
Rgb SplitColor(std::uint32_t color) {
  return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
          static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

// Fills the size x size square at (x, y), clipped to the image. Coordinates are 64-bit
// so that large offsets or scales cannot overflow before clipping.
void FillSquare(RgbView dst, std::int64_t x, std::int64_t y, std::int64_t size, Rgb c) {
  // The square is clipped to 0..width and 0..height. A square wholly outside leaves x1 <= x0 or y1
  // <= y0, and the loops do nothing. x = -3 with size 4 keeps only column 0.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(x + size, dst.width);
  const std::int64_t y1 = std::min<std::int64_t>(y + size, dst.height);
  for (std::int64_t row = y0; row < y1; ++row) {
    // The row start (row * width + x0) * 3 treats the image as packed three-byte pixels in rows
    // exactly width pixels long; it is computed in 64 bits.
    std::uint8_t* p = dst.pixels + (row * dst.width + x0) * 3;
    for (std::int64_t col = x0; col < x1; ++col, p += 3) {
      // Bytes are written in red, green, blue order.
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
}

// Each set bit becomes a scale-by-scale square. With scale 2, the bit in column 1 of row 3 fills
// the square starting at (x + 2, y + 6).
void DrawGlyph(RgbView dst, std::int64_t x, std::int64_t y, const Glyph& glyph, int scale,
               Rgb c) {
  // Rows run top to bottom, so glyph row r lands at y + r * scale.
  for (int row = 0; row < DebugFontMetrics::kGlyphHeight; ++row) {
    for (int col = 0; col < DebugFontMetrics::kGlyphWidth; ++col) {
      if ((glyph[row] >> (kLeftmostBit - col)) & 1)
        FillSquare(dst, x + std::int64_t{col} * scale, y + std::int64_t{row} * scale, scale, c);
    }
  }
}

}  // namespace

// x, y is the top-left pixel of the first glyph's cell box. Pixels outside the image are clipped
// away rather than rejected.
void DrawDebugText(RgbView dst, int x, int y, std::string_view text, std::uint32_t color,
                   int scale, bool bold) {
  // A null or empty image, or a scale below 1, draws nothing and reports no error.
  if (dst.pixels == nullptr || dst.width <= 0 || dst.height <= 0 || scale < 1) return;
  // Glyph height in pixels, held in 64 bits so the sum in the next test cannot overflow.
  const std::int64_t glyphHeight = std::int64_t{DebugFontMetrics::kGlyphHeight} * scale;
  // Returns early when the whole glyph band starts below the image or ends at or above row 0.
  if (y >= dst.height || y + glyphHeight <= 0) return;
  const Rgb c = SplitColor(color);
  // The advance is the per-character step in pixels, gap included.
  const std::int64_t advance = std::int64_t{DebugFontMetrics::kAdvance} * scale;
  // The bold copy reaches one pixel further right than the glyph's own cells.
  const std::int64_t reach = std::int64_t{DebugFontMetrics::kGlyphWidth} * scale + (bold ? 1 : 0);
  // left is 64-bit, so long strings at large scales keep growing without int overflow.
  std::int64_t left = x;
  for (char ch : text) {
    if (left >= dst.width) break;  // this glyph and all after it lie right of the image
    // Glyphs whose reach ends at or left of column 0 are skipped but still advance. At scale 1
    // without bold, reach is kGlyphWidth, so a glyph at left = -kGlyphWidth is skipped and one at
    // left = 1 - kGlyphWidth shows its last column.
    if (left + reach > 0) {
      // Every byte is its own glyph, so each byte of a multibyte UTF-8 character draws one box and
      // takes one advance.
      const Glyph& glyph = GlyphFor(ch);
      DrawGlyph(dst, left, y, glyph, scale, c);
      // The bold copy is shifted by one pixel, not by scale, so strokes grow by one pixel at any
      // scale.
      if (bold) DrawGlyph(dst, left + 1, y, glyph, scale, c);
    }
    // left moves on even for skipped glyphs, so each glyph's position depends only on its index in
    // the text.
    left += advance;
  }
}

int DebugTextWidth(std::string_view text, int scale, bool bold) {
  // Empty text or a scale below 1 has width 0, matching DrawDebugText, which draws nothing for a
  // bad scale.
  if (text.empty() || scale < 1) return 0;
  // The last glyph ends after its own five cells, without the gap that follows it.
  constexpr auto kMax = static_cast<std::int64_t>(std::numeric_limits<int>::max());
  // std::min on size_t first, so texts longer than INT_MAX are counted as INT_MAX characters,
  // which keeps the products below in 64-bit range.
  const std::int64_t count = static_cast<std::int64_t>(std::min<std::size_t>(text.size(), kMax));
  // For three characters this is 2 * kAdvance + kGlyphWidth cells, the same span DrawDebugText
  // covers from the first left to the last glyph's reach.
  const std::int64_t cells =
      (count - 1) * DebugFontMetrics::kAdvance + DebugFontMetrics::kGlyphWidth;
  // cells > kMax / scale tests cells * scale > INT_MAX by division, so the product is only formed
  // when it fits in int; otherwise the width saturates at INT_MAX.
  const std::int64_t pixels = cells > kMax / scale ? kMax : cells * scale + (bold ? 1 : 0);
  // The clamp catches the bold pixel: cells * scale equal to INT_MAX plus 1 would pass INT_MAX.
  return static_cast<int>(std::min(pixels, kMax));
}

}  // namespace kav
