#pragma once
// A small built-in bitmap font for developer overlays (frame counter, mouse position).
// It needs no font files and no font library, so the overlay works before any
// content has been loaded. Glyphs cover printable ASCII (32..126); other bytes draw
// as a filled box.
#include <cstdint>
#include <string_view>

namespace kav {

// A 24-bit RGB image (red, green, blue bytes per pixel, rows without gaps).
struct RgbView {
  std::uint8_t* pixels;
  int width;
  int height;
};

struct DebugFontMetrics {
  static constexpr int kGlyphWidth = 5;    // in font cells
  static constexpr int kGlyphHeight = 7;
  static constexpr int kAdvance = 6;       // cell advance per character
};

// Draws `text` with its top-left corner at (x, y); each font cell becomes a
// scale x scale block; bold draws each glyph twice, one pixel apart. Clipped to the
// image. color is 0x00BBGGRR.
void DrawDebugText(RgbView dst, int x, int y, std::string_view text, std::uint32_t color,
                   int scale, bool bold);

// Width in pixels that DrawDebugText covers for `text`.
int DebugTextWidth(std::string_view text, int scale, bool bold);

}  // namespace kav
