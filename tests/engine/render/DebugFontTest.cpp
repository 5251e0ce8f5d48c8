/*
 * Checks the debug text renderer through pixel pictures. A Canvas holds a tightly packed image of
 * three bytes per pixel between two blocks of guard bytes. Draw renders a string into a fresh
 * Canvas, checks the guards and returns the picture as rows of '#' and '.', which the tests
 * compare with hand-drawn glyphs or with another rendering. At scale 1 a glyph is 5 by 7 pixels
 * and each character advances by six. Scale turns every pixel into a square block, and bold ORs in
 * a copy shifted one pixel right. DebugTextWidth is checked against the rightmost pixel actually
 * drawn, and the clipping tests place text past every edge of the picture, as far out as INT_MIN
 * and INT_MAX.
 */
#include "engine/render/DebugFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kav {
namespace {

// Lit only asks whether a pixel has any nonzero byte, so the exact colour matters only in the
// colour test.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint8_t kCanary = 0xA5;
constexpr std::size_t kCanaryBytes = 64;

// A black picture with guard bytes before and after its pixels: a write outside the
// picture lands in a guard byte and shows up in CanaryIntact().
class Canvas {
 public:
  // The buffer is 2 * 64 guard bytes plus width * height * 3 pixel bytes, all set to kCanary; the
  // constructor body then zeroes just the middle. For example, 13 x 9 gives 351 pixel bytes inside
  // 479.
  Canvas(int width, int height)
      : width_(width),
        height_(height),
        bytes_(kCanaryBytes * 2 + static_cast<std::size_t>(width) * height * 3, kCanary) {
    std::memset(bytes_.data() + kCanaryBytes, 0, static_cast<std::size_t>(width) * height * 3);
  }
  // The view starts past the leading guard block and carries no row stride, so the renderer has to
  // treat rows as exactly width * 3 bytes apart.
  RgbView View() { return {bytes_.data() + kCanaryBytes, width_, height_}; }
  const std::uint8_t* Pixel(int x, int y) const {
    // For example, pixel (2, 1) on a 13-wide canvas sits at 64 + (1 * 13 + 2) * 3 = 109 bytes into
    // the buffer.
    return bytes_.data() + kCanaryBytes + (static_cast<std::size_t>(y) * width_ + x) * 3;
  }
  bool Lit(int x, int y) const {
    const std::uint8_t* p = Pixel(x, y);
    return p[0] != 0 || p[1] != 0 || p[2] != 0;
  }
  // One string per row, '#' for a drawn pixel and '.' for an untouched one.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) row += Lit(x, y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  // Returns -1 when nothing is lit; the tests use that value to mean an untouched picture.
  int RightmostLit() const {
    int right = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (Lit(x, y) && x > right) right = x;
    return right;
  }
  // Both guard blocks are compared: the first kCanaryBytes bytes and the last kCanaryBytes bytes.
  bool CanaryIntact() const {
    const std::size_t tail = bytes_.size() - kCanaryBytes;
    for (std::size_t i = 0; i < kCanaryBytes; ++i)
      if (bytes_[i] != kCanary || bytes_[tail + i] != kCanary) return false;
    return true;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> bytes_;
};

// Because the guard check runs inside Draw, every test that draws through it also fails on any
// write outside the picture.
std::vector<std::string> Draw(int width, int height, int x, int y, std::string_view text,
                              int scale = 1, bool bold = false) {
  Canvas canvas(width, height);
  DrawDebugText(canvas.View(), x, y, text, kWhite, scale, bold);
  EXPECT_TRUE(canvas.CanaryIntact());
  return canvas.Rows();
}

// 'F' drawn at x = 1 covers columns 1 to 5, and '1' starts six columns later at 7 and covers 7 to
// 11. That leaves column 6 as the gap between glyphs and column 12 as a margin.
TEST(DebugFontGlyphs, TwoGlyphsAtScaleOneWithAdvanceOfSix) {
  const std::vector<std::string> expected = {
      ".............",
      ".#####...#...",
      ".#......##...",
      ".#.......#...",
      ".####....#...",
      ".#.......#...",
      ".#.......#...",
      ".#......###..",
      ".............",
  };
  EXPECT_EQ(Draw(13, 9, 1, 1, "F1"), expected);
}

// Only rows 2 to 4 differ between the two glyphs: there the zero carries its diagonal stroke.
TEST(DebugFontGlyphs, ZeroIsSlashedAndDiffersFromLetterO) {
  const std::vector<std::string> zero = {
      ".###.",
      "#...#",
      "#..##",
      "#.#.#",
      "##..#",
      "#...#",
      ".###.",
  };
  const std::vector<std::string> letterO = {
      ".###.",
      "#...#",
      "#...#",
      "#...#",
      "#...#",
      "#...#",
      ".###.",
  };
  EXPECT_EQ(Draw(5, 7, 0, 0, "0"), zero);
  EXPECT_EQ(Draw(5, 7, 0, 0, "O"), letterO);
}

// The glyph for byte 0x7F serves as the reference picture of the box that unknown bytes get. Every
// printable code must differ from it, must differ from every earlier code, and must be empty only
// for the space.
TEST(DebugFontGlyphs, EveryPrintableGlyphIsUniqueAndOnlySpaceIsEmpty) {
  const std::vector<std::string> box = Draw(5, 7, 0, 0, "\x7f");
  std::set<std::vector<std::string>> seen;
  for (int code = 32; code <= 126; ++code) {
    const std::string text(1, static_cast<char>(code));
    const std::vector<std::string> glyph = Draw(5, 7, 0, 0, text);
    bool empty = true;
    for (const std::string& row : glyph) empty = empty && row.find('#') == std::string::npos;
    EXPECT_EQ(empty, code == ' ') << "code " << code;
    EXPECT_NE(glyph, box) << "code " << code << " looks like the unknown-byte box";
    // std::set::insert returns false in .second when an equal picture is already present, which
    // marks a repeated glyph.
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats an earlier glyph";
  }
}

// Control bytes, 0x7F and bytes with the high bit set all draw the solid 5 x 7 box. The + 0
// promotes the byte to int so that the failure message prints a number rather than a raw
// character.
TEST(DebugFontGlyphs, BytesOutsidePrintableAsciiDrawAFullBox) {
  const std::vector<std::string> box(7, "#####");
  for (const char* text : {"\x01", "\n", "\x1f", "\x7f", "\x80", "\xc3", "\xff"}) {
    EXPECT_EQ(Draw(5, 7, 0, 0, text), box) << "byte " << (static_cast<unsigned char>(text[0]) + 0);
  }
}

// Each big pixel must equal the small pixel at (x / scale, y / scale). For example, at scale 3 the
// pixel (7, 20) maps to (2, 6).
TEST(DebugFontScale, ScaleTwoAndThreeAreBlocksOfTheScaleOnePattern) {
  for (int scale : {2, 3}) {
    for (int code = 33; code <= 126; ++code) {
      const std::string text(1, static_cast<char>(code));
      const std::vector<std::string> small = Draw(5, 7, 0, 0, text);
      const std::vector<std::string> big = Draw(5 * scale, 7 * scale, 0, 0, text, scale);
      for (int y = 0; y < 7 * scale; ++y)
        for (int x = 0; x < 5 * scale; ++x)
          ASSERT_EQ(big[y][x], small[y / scale][x / scale])
              << "code " << code << " scale " << scale << " at " << x << "," << y;
    }
  }
}

// At scale 1 the underscore fills only the bottom row 6, so at scale 2 it fills rows 12 and 13 and
// all ten columns.
TEST(DebugFontScale, UnderscoreAtScaleTwoFillsTheLastTwoRows) {
  std::vector<std::string> expected(14, "..........");
  expected[12] = expected[13] = "##########";
  EXPECT_EQ(Draw(10, 14, 0, 0, "_", 2), expected);
}

// Zero, negative values and the most negative int all count as no scale: nothing is drawn, the
// guards stay whole and the width is 0.
TEST(DebugFontScale, ScaleBelowOneDrawsNothingAndHasNoWidth) {
  for (int scale : {0, -1, INT_MIN}) {
    Canvas canvas(20, 10);
    DrawDebugText(canvas.View(), 0, 0, "AB", kWhite, scale, true);
    EXPECT_EQ(canvas.RightmostLit(), -1) << "scale " << scale;
    EXPECT_TRUE(canvas.CanaryIntact());
    EXPECT_EQ(DebugTextWidth("AB", scale, true), 0);
  }
}

// At scale 1 the bar is the single column 2, and bold adds column 3. At scale 3 the bar covers
// columns 6 to 8, and bold adds only column 9, because the shift is one pixel and not one scaled
// cell.
TEST(DebugFontBold, BoldAddsOneShiftedCopy) {
  const std::vector<std::string> expected(7, "..##..");
  EXPECT_EQ(Draw(6, 7, 0, 0, "|", 1, true), expected);
  // At scale 3 the three-pixel stroke becomes four pixels wide, not six.
  const std::vector<std::string> wide = Draw(15, 21, 0, 0, "|", 3, true);
  for (const std::string& row : wide) EXPECT_EQ(row, "......####.....");
}

// The two extra columns give the bold copy room; width already includes the bold pixel.
TEST(DebugFontBold, BoldIsTheUnionOfTheGlyphAndItsOnePixelShift) {
  const std::string text = "Mouse = (123, 456) FPS";
  const int width = DebugTextWidth(text, 3, true) + 2;
  const std::vector<std::string> plain = Draw(width, 21, 0, 0, text, 3, false);
  const std::vector<std::string> bold = Draw(width, 21, 0, 0, text, 3, true);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < width; ++x) {
      // A pixel in column 0 has no left neighbour, so there it can be lit only by the plain glyph
      // itself.
      const bool expected = plain[y][x] == '#' || (x > 0 && plain[y][x - 1] == '#');
      ASSERT_EQ(bold[y][x] == '#', expected) << "at " << x << "," << y;
    }
  }
}

// Both colours must give the same bytes, so the top byte of the value is ignored. The box drawn at
// (1, 1) covers columns 1 to 5 and rows 1 to 7, which puts (3, 4) inside it and (0, 0) outside.
TEST(DebugFontColour, RedIsTheLowByteAndTheFirstByteOfAPixel) {
  for (std::uint32_t color : {0x00332211u, 0xFF332211u}) {
    Canvas canvas(7, 9);
    DrawDebugText(canvas.View(), 1, 1, "\x7f", color, 1, false);
    const std::uint8_t* inside = canvas.Pixel(3, 4);
    EXPECT_EQ(inside[0], 0x11);
    EXPECT_EQ(inside[1], 0x22);
    EXPECT_EQ(inside[2], 0x33);
    const std::uint8_t* outside = canvas.Pixel(0, 0);
    EXPECT_EQ(outside[0] | outside[1] | outside[2], 0);
    EXPECT_TRUE(canvas.CanaryIntact());
  }
}

// The origin at which the text is drawn, which may lie far outside the picture.
struct ClipCase {
  const char* name;
  int x;
  int y;
};

// Text partly or wholly outside a 12 x 10 picture at scale 2, bold: the drawn part
// must be exactly what an unclipped drawing shows through that window.
TEST(DebugFontClipping, ClippedDrawingIsAWindowOfTheUnclippedOne) {
  const ClipCase cases[] = {
      {"left", -7, 1},       {"right", 5, 1},        {"top", 0, -9},
      {"bottom", 0, 4},      {"top-left", -5, -5},   {"bottom-right", 7, 6},
      {"all sides", -3, -4}, {"far left", -1000, 0}, {"far right", 1000, 0},
      {"far above", 0, -1000}, {"far below", 0, 1000}, {"extreme", INT_MIN, INT_MAX},
  };
  // The 0x7F boxes fill their whole cells, so any misplaced clip edge shows as a missing or extra
  // column.
  const std::string text = "W#\x7fM";
  const int margin = 40;
  for (const ClipCase& c : cases) {
    Canvas window(12, 10);
    DrawDebugText(window.View(), c.x, c.y, text, kWhite, 2, true);
    EXPECT_TRUE(window.CanaryIntact()) << c.name;
    // With scale 2 and bold, this text is 3 * 12 + 10 + 1 = 47 pixels wide and 14 high. The cases
    // outside this range lie far enough out that the window must stay dark.
    const bool nearby = c.x > -margin && c.x < margin && c.y > -margin && c.y < margin;
    if (!nearby) {
      EXPECT_EQ(window.RightmostLit(), -1) << c.name;
      continue;
    }
    // The reference picture is the window enlarged by 40 pixels on every side with the text moved
    // by the same amount, so window pixel (x, y) corresponds to reference pixel (x + 40, y + 40).
    // For example, the "left" case draws at (-7, 1) in the window and at (33, 41) in the
    // reference.
    const std::vector<std::string> full =
        Draw(12 + 2 * margin, 10 + 2 * margin, c.x + margin, c.y + margin, text, 2, true);
    for (int y = 0; y < 10; ++y)
      EXPECT_EQ(window.Rows()[y], full[y + margin].substr(margin, 12)) << c.name << " row " << y;
  }
}

// Every position around a tiny picture, each into a buffer of exactly the picture's
// size, so that AddressSanitizer reports any stray write.
TEST(DebugFontClipping, SweepAroundATinyExactSizePicture) {
  // The literal is split because a hex escape would otherwise take the following '8' as another
  // hex digit.
  const std::string text = "\x7f" "8\x7f";
  for (int scale : {1, 3}) {
    const int textWidth = DebugTextWidth(text, scale, true);
    const int textHeight = 7 * scale;
    const std::vector<std::string> full =
        Draw(textWidth + 4, textHeight + 2, 2, 1, text, scale, true);
    // The positions run from one pixel beyond the text's own size above and left of the picture to
    // past the 4 x 3 picture's right and bottom edges.
    for (int y = -textHeight - 1; y <= 5; ++y) {
      for (int x = -textWidth - 1; x <= 4; ++x) {
        // The buffer holds exactly the 36 bytes of 4 x 3 pixels, with no guard, so any stray write
        // leaves the heap block.
        auto pixels = std::make_unique<std::uint8_t[]>(4 * 3 * 3);
        std::memset(pixels.get(), 0, 4 * 3 * 3);
        DrawDebugText({pixels.get(), 4, 3}, x, y, text, kWhite, scale, true);
        for (int py = 0; py < 3; ++py) {
          for (int px = 0; px < 4; ++px) {
            // In the picture the text starts at x, and in the reference it starts at 2. For
            // example, x = -1 and px = 0 give fx = 3, one column into the text.
            const int fx = px - x + 2;
            const int fy = py - y + 1;
            const bool inText = fx >= 0 && fy >= 0 && fx < textWidth + 4 && fy < textHeight + 2;
            const bool expected = inText && full[fy][fx] == '#';
            // Only the first byte of each pixel is checked; kWhite sets all three.
            ASSERT_EQ(pixels[(py * 4 + px) * 3] != 0, expected)
                << "scale " << scale << " text at " << x << "," << y << " pixel " << px << ","
                << py;
          }
        }
      }
    }
  }
}

// The 16 guard bytes are the only memory behind these views, so any write at all would change one
// of them.
TEST(DebugFontClipping, EmptyOrInvalidPicturesAreLeftAlone) {
  std::uint8_t guard[16];
  std::memset(guard, kCanary, sizeof guard);
  // The views have zero or negative width or height, or null data with a positive size.
  const RgbView pictures[] = {{guard, 0, 0}, {guard, 0, 5}, {guard, 5, 0},
                              {guard, -3, 2}, {guard, 2, -3}, {nullptr, 4, 4}};
  for (const RgbView& picture : pictures) {
    DrawDebugText(picture, 0, 0, "A\x7f", kWhite, 2, true);
    for (std::uint8_t b : guard) ASSERT_EQ(b, kCanary);
  }
}

// The expected widths follow (count - 1) * 6 * scale + 5 * scale, plus 1 for bold. For example, 3
// boxes at scale 3 in bold give 2 * 18 + 15 + 1 = 52, and 4 plain boxes at scale 3 give 3 * 18 +
// 15 = 69.
TEST(DebugFontWidth, MatchesTheExtentOfBoxes) {
  struct Case {
    int count;
    int scale;
    bool bold;
    int width;
  };
  const Case cases[] = {{1, 1, false, 5},  {1, 1, true, 6},  {2, 1, false, 11},
                        {3, 2, false, 34}, {3, 3, true, 52}, {4, 3, false, 69}};
  for (const Case& c : cases) {
    const std::string text(static_cast<std::size_t>(c.count), '\x7f');
    EXPECT_EQ(DebugTextWidth(text, c.scale, c.bold), c.width) << c.count << " boxes";
    // The ten extra columns let an overshoot past the computed width show up in RightmostLit.
    Canvas canvas(c.width + 10, 7 * c.scale);
    DrawDebugText(canvas.View(), 0, 0, text, kWhite, c.scale, c.bold);
    EXPECT_EQ(canvas.RightmostLit() + 1, c.width) << c.count << " boxes";
  }
}

TEST(DebugFontWidth, OverlayLinesStayInsideTheirWidth) {
  for (std::string_view text : {"Mouse = (123, 456)", " FPS = 250 05.30", "W", "~"}) {
    for (int scale : {1, 3}) {
      for (bool bold : {false, true}) {
        const int width = DebugTextWidth(text, scale, bold);
        Canvas canvas(width + 20, 7 * scale);
        DrawDebugText(canvas.View(), 0, 0, text, kWhite, scale, bold);
        // Other final characters may leave blank columns at the end, so in general the test only
        // requires that no pixel falls at or beyond the width.
        EXPECT_LT(canvas.RightmostLit(), width) << text;
        // Zero and W reach their glyph's last column, so they end exactly at the width.
        if (text.back() == '0' || text.back() == 'W') {
          EXPECT_EQ(canvas.RightmostLit() + 1, width) << text;
        }
      }
    }
  }
}

// The width saturates at INT_MAX instead of wrapping when count times scale overflows an int.
TEST(DebugFontWidth, EmptyTextAndHugeScalesStayInRange) {
  EXPECT_EQ(DebugTextWidth("", 3, true), 0);
  EXPECT_EQ(DebugTextWidth("abc", INT_MAX, true), INT_MAX);
  EXPECT_EQ(DebugTextWidth(std::string(1000, 'x'), INT_MAX / 2, false), INT_MAX);
}

}  // namespace
}  // namespace kav
