// Presentation without a display: memory surfaces converted into a presenter's back
// buffer held in memory, in the 32- and 16-bit layouts a display may have.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/DebugFont.h"
#include "engine/render/KavPresentRows.h"
#include "engine/render/KavSurfaceEngine.h"
#include "tests/app/FakeWindow.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace kav {
namespace {

using test::CapturedLog;

// One display layout: its masks, the format name the engine should detect, and the raw value the
// test pixel must become.
struct FormatCase {
  const char* name;
  platform::PixelFormat format;
  const char* formatName;
  std::uint32_t expected;  // raw value of the pixel (red 255, green 128, blue 1)
};

class PresentationTest : public ::testing::Test {
 protected:
  // Initialises the engine over the fake presenter in the given format.
  void Init(const platform::PixelFormat& format) {
    // The fake presenter reports this format. These tests always detect the format after a
    // successful init.
    presenter_.custom = format;
    ASSERT_TRUE(engine_.InitDirectDraw(presenter_, false, format.bitsPerPixel));
    engine_.DetectPixelFormat();
  }
  // The back buffer's raw value at (x, y), without presenting.
  std::uint32_t Back(int x, int y) const {
    // Raw value at (x, y): the byte count comes from the format, rows are pitch bytes apart, and
    // byte i supplies bits 8i and up. For example, 32-bit bytes 01 80 FF 00 give 0x00FF8001.
    const int bytes = presenter_.format.bitsPerPixel / 8;
    const std::uint8_t* p = presenter_.back.data() + static_cast<std::size_t>(y) * presenter_.pitch + x * bytes;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t{p[i]} << (8 * i);
    return v;
  }
  TKavSurface& Surface(const std::string& name, int w, int h) {
    EXPECT_TRUE(engine_.CreateSurface(name, w, h, "", false, 0));
    return *engine_.GetSurface(name);
  }

  // Declared before engine_, so the engine is destroyed first and never outlives the presenter it
  // was initialised over.
  FakePresenter presenter_;
  TKavSurfaceEngine engine_;
};

// 32-bit with red in bits 16 to 23, and 16-bit 5-6-5 with red in the top five bits.
constexpr platform::PixelFormat kXrgb{32, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr platform::PixelFormat kRgb565{16, 0xF800, 0x07E0, 0x001F};

TEST_F(PresentationTest, PixelsConvertToEveryDisplayLayout) {
  // The test pixel is (255, 128, 1); 16-bit layouts keep the top bits, e.g. 255 >> 3 = 31 and 128
  // >> 2 = 32. Format names list the channels from the lowest bits up, so "blue lowest" is B8G8R8.
  const FormatCase cases[] = {
      {"32 bits, blue lowest", kXrgb, "B8G8R8", 0x00FF8001},
      {"16 bits 5-6-5", kRgb565, "B5G6R5", 0xFC00},  // 31 << 11 | 32 << 5 | 0
      {"32 bits, red lowest", {32, 0x0000FF, 0x00FF00, 0xFF0000}, "R8G8B8", 0x000180FF},
      {"16 bits 5-5-5", {16, 0x7C00, 0x03E0, 0x001F}, "B5G5R5", 0x7E00},  // 31 << 10 | 16 << 5 | 0
      {"16 bits, red lowest", {16, 0x001F, 0x07E0, 0xF800}, "R5G6B5", 0x041F},  // 31 | 32 << 5 | 0 << 11
  };
  for (const FormatCase& c : cases) {
    FakePresenter presenter;
    presenter.custom = c.format;
    TKavSurfaceEngine e;
    ASSERT_TRUE(e.InitDirectDraw(presenter, false, c.format.bitsPerPixel)) << c.name;
    e.DetectPixelFormat();
    EXPECT_EQ(e.DisplayFormat().Name, c.formatName) << c.name;
    ASSERT_TRUE(e.CreateSurface("MemorySurface", 800, 600, "", false, 0));
    TKavSurface& s = *e.GetSurface("MemorySurface");
    // The first and last pixels of the 800 by 600 frame both carry the test colour, showing the
    // whole frame is converted. Pixel (1, 0) stays 0.
    std::uint8_t* last = s.Row(599) + 799 * 3;
    s.Pixels[0] = last[0] = 255;
    s.Pixels[1] = last[1] = 128;
    s.Pixels[2] = last[2] = 1;
    // A null rectangle sends the whole surface to (0, 0) of the back buffer. The next call
    // presents it, and Raw reads the presented result.
    e.DrawToDDrawBack("MemorySurface", 0, 0, nullptr);
    e.DDrawBackToPrimary(false);
    EXPECT_EQ(presenter.Raw(0, 0), c.expected) << c.name;
    EXPECT_EQ(presenter.Raw(799, 599), c.expected) << c.name;
    EXPECT_EQ(presenter.Raw(1, 0), 0u) << c.name;
    // Every lock taken while converting must have been released.
    EXPECT_EQ(presenter.lockCount, presenter.unlockCount) << c.name;
  }
}

TEST_F(PresentationTest, FormatStateFollowsTheMasks) {
  Init(kRgb565);
  const TKavSurfaceEngine::TDisplayFormat& f = engine_.DisplayFormat();
  EXPECT_EQ(f.BitsPerPixel, 16);
  // Shifts and bit counts come from the masks: 0xF800 starts at bit 11 and is 5 bits wide, and
  // 0x07E0 starts at bit 5 and is 6 wide.
  EXPECT_EQ(f.RShift, 11);
  EXPECT_EQ(f.GShift, 5);
  EXPECT_EQ(f.BShift, 0);
  EXPECT_EQ(f.RBits, 5);
  EXPECT_EQ(f.GBits, 6);
  EXPECT_EQ(f.BBits, 5);
  // Release clears the detected format to 0 bits and leaves the engine not ready to present.
  engine_.DDrawRelease();
  EXPECT_EQ(engine_.DisplayFormat().BitsPerPixel, 0);
  EXPECT_FALSE(engine_.PresentationReady());
}

// Every row length around the 16-pixel steps of the fast path, against the formula;
// bytes outside the written span (row padding included) stay as they were.
TEST_F(PresentationTest, FastPathMatchesTheFormulaAndWritesOnlyItsSpan) {
  Init(kXrgb);
  TKavSurface& s = Surface("pic", 64, 40);
  std::mt19937 random(5);
  for (auto& b : s.Pixels) b = static_cast<std::uint8_t>(random());
  for (int width = 1; width <= 40; ++width) {
    std::fill(presenter_.back.begin(), presenter_.back.end(), std::uint8_t{0xEE});
    // Right and Bottom are exclusive, so this is row width - 1 from column 3, width pixels long.
    // It is drawn at x = 790 - width, y = width, so even at width 40 it ends at column 789, inside
    // the display.
    const TRect r{3, width - 1, 3 + width, width};  // one row, `width` pixels
    engine_.DrawToDDrawBack("pic", 790 - width, width, &r);
    const int x0 = 790 - width;
    for (int i = 0; i < width; ++i) {
      const std::uint8_t* p = s.Row(width - 1) + (3 + i) * 3;
      // XRGB formula: surface byte 0 (red) goes to bits 16 to 23, byte 1 to 8 to 15, and byte 2 to
      // 0 to 7.
      ASSERT_EQ(Back(x0 + i, width), std::uint32_t(p[0] << 16 | p[1] << 8 | p[2])) << width << " at " << i;
    }
    // The pixels left, right, above and below the span keep the 0xEE fill on all four bytes.
    EXPECT_EQ(Back(x0 - 1, width), 0xEEEEEEEEu) << width;
    EXPECT_EQ(Back(x0 + width, width), 0xEEEEEEEEu) << width;
    EXPECT_EQ(Back(x0, width - 1), 0xEEEEEEEEu) << width;
    EXPECT_EQ(Back(x0, width + 1), 0xEEEEEEEEu) << width;
  }
  // Bytes between 800 * 4 and the pitch are row padding; those after row 0 must still hold the
  // fill.
  const std::size_t padding = static_cast<std::size_t>(presenter_.pitch) - 800 * 4;
  for (std::size_t i = 0; i < padding; ++i) EXPECT_EQ(presenter_.back[800 * 4 + i], 0xEE);
}

// Every row converter this processor offers, for every length around its steps,
// against the formula; not one byte beyond the row is written.
TEST(PresentRowsTest, EveryKernelMatchesTheFormula) {
  std::mt19937 random(9);
  std::vector<std::uint8_t> rgb(70 * 3);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(random());
  // A list of row converters; the first is always "scalar", and the others depend on the
  // processor.
  const std::vector<TXrgbRowKernel> kernels = XrgbRowKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_STREQ(kernels.front().name, "scalar");
  for (const TXrgbRowKernel& k : kernels) {
    for (int n = 0; n <= 70; ++n) {
      // Eight spare bytes past 70 pixels, all 0xEE, expose any write beyond n pixels.
      std::vector<std::uint8_t> out(70 * 4 + 8, 0xEE);
      k.convert(rgb.data(), out.data(), n);
      for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = rgb.data() + i * 3;
        const std::uint8_t* q = out.data() + i * 4;
        // Output is blue, green, red and a fourth byte in memory order. The formula has nothing
        // above red, so the fourth byte must be written as 0.
        ASSERT_EQ(std::uint32_t(q[0] | q[1] << 8 | q[2] << 16 | std::uint32_t(q[3]) << 24),
                  std::uint32_t(p[0] << 16 | p[1] << 8 | p[2]))
            << k.name << " n=" << n << " i=" << i;
      }
      // From byte n * 4 to the end, nothing may change, even when n is 0.
      for (std::size_t i = static_cast<std::size_t>(n) * 4; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xEE) << k.name << " n=" << n << " wrote byte " << i;
    }
  }
}

struct ClipCase {
  const char* name;
  int x, y;
  bool hasRect;
  TRect rect;
  // Expected: display pixel (dx, dy) comes from surface pixel (sx, sy); -1 = untouched.
  int dx, dy, sx, sy;
};

// The surface's pixel (x, y) carries its own position: red x, green y, blue 7.
std::uint32_t Coded(int x, int y) { return std::uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | 7); }

TEST_F(PresentationTest, ClippingFollowsTheBlitRules) {
  Init(kXrgb);
  TKavSurface& s = Surface("pic", 200, 150);
  // Fills each pixel per Coded: byte 0 = x, byte 1 = y, byte 2 = 7; both 200 and 150 fit in a
  // byte.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      std::uint8_t* p = s.Row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
    }
  // At x = -100, display column 0 shows surface column 100; at x = 700, only columns 0 to 99 fit
  // before 800. The rectangle {10, 20, 60, 70} is 50 by 50, so its last pixel (59, 69) lands at
  // (79, 89). With x = -5, the rectangle's column 10 is cut by 5 more, so column 15 lands at 0.
  const ClipCase cases[] = {
      {"left of the display: from the 101st column", -100, 0, false, {}, 0, 0, 100, 0},
      {"left, last column", -100, 0, false, {}, 99, 149, 199, 149},
      {"above the display", 10, -20, false, {}, 10, 0, 0, 20},
      {"right edge", 700, 5, false, {}, 799, 5, 99, 0},
      {"bottom edge", 0, 550, false, {}, 0, 599, 0, 49},
      {"source rectangle", 30, 40, true, {10, 20, 60, 70}, 30, 40, 10, 20},
      {"source rectangle, last pixel", 30, 40, true, {10, 20, 60, 70}, 79, 89, 59, 69},
      {"rectangle larger than the surface is cut", 0, 0, true, {-5, -5, 500, 500}, 199, 149, 199, 149},
      {"rectangle and negative x", -5, 0, true, {10, 0, 20, 10}, 0, 0, 15, 0},
  };
  for (const ClipCase& c : cases) {
    std::fill(presenter_.back.begin(), presenter_.back.end(), std::uint8_t{0xEE});
    engine_.DrawToDDrawBack("pic", c.x, c.y, c.hasRect ? &c.rect : nullptr);
    EXPECT_EQ(Back(c.dx, c.dy), Coded(c.sx, c.sy)) << c.name;
  }
  // Cases where nothing may be written at all.
  const ClipCase none[] = {
      {"right of the display", 800, 0, false, {}, 0, 0, 0, 0},
      {"below the display", 0, 600, false, {}, 0, 0, 0, 0},
      {"fully left", -200, 0, false, {}, 0, 0, 0, 0},
      {"inverted rectangle", 0, 0, true, {50, 0, 10, 10}, 0, 0, 0, 0},
      {"rectangle outside the surface", 0, 0, true, {300, 0, 400, 10}, 0, 0, 0, 0},
      {"extreme position", -2147483647 - 1, -2147483647 - 1, false, {}, 0, 0, 0, 0},
  };
  // Each case here must leave every back-buffer byte at 0xEE, including the most negative int as
  // position.
  for (const ClipCase& c : none) {
    std::fill(presenter_.back.begin(), presenter_.back.end(), std::uint8_t{0xEE});
    engine_.DrawToDDrawBack("pic", c.x, c.y, c.hasRect ? &c.rect : nullptr);
    EXPECT_TRUE(std::all_of(presenter_.back.begin(), presenter_.back.end(), [](std::uint8_t b) { return b == 0xEE; }))
        << c.name;
  }
  // Locks stay balanced across all draws, including the ones that wrote nothing.
  EXPECT_EQ(presenter_.lockCount, presenter_.unlockCount);
}

TEST_F(PresentationTest, MissingSurfaceIsAWarningAndNothingElse) {
  Init(kXrgb);
  CapturedLog log;
  std::fill(presenter_.back.begin(), presenter_.back.end(), std::uint8_t{0xEE});
  // A missing surface logs exactly one warning and leaves the back buffer untouched.
  engine_.DrawToDDrawBack("nothing", 0, 0, nullptr);
  EXPECT_EQ(log.Lines("Warning! TKavSurfaceEngine.DrawToDDrawSurface(nothing,..) - Surface does not exists!").size(), 1u)
      << log.Text();
  EXPECT_EQ(presenter_.back.front(), 0xEE);
}

// The overlay text is the debug font's own picture, in the display's format, over the
// frame; nothing else changes.
TEST_F(PresentationTest, OverlayTextIsTheDebugFontInTheDisplayFormat) {
  const platform::PixelFormat formats[] = {kXrgb, kRgb565};
  for (const platform::PixelFormat& format : formats) {
    FakePresenter presenter;
    presenter.custom = format;
    TKavSurfaceEngine e;
    ASSERT_TRUE(e.InitDirectDraw(presenter, false, format.bitsPerPixel));
    e.DetectPixelFormat();
    ASSERT_TRUE(e.CreateSurface("MemorySurface", 800, 600, "", false, 0));
    std::vector<std::uint8_t>& frame = e.GetSurface("MemorySurface")->Pixels;
    std::fill(frame.begin(), frame.end(), std::uint8_t{0x80});
    // The reference is the same frame with the text drawn straight into RGB memory. The presented
    // display must match it pixel for pixel.
    std::vector<std::uint8_t> reference = frame;
    const std::string text = " FPS = 61  60.25";
    const RgbView view{reference.data(), 800, 600};
    DrawDebugText(view, -4, 590, text, 0xFFFFFF, 3, true);  // cut at the left and bottom
    DrawDebugText(view, 20, 18, text, 0x0000FF, 3, true);
    e.DrawToDDrawBack("MemorySurface");
    e.OutTextToDDrawSurface(-4, 590, text, 0xFFFFFF);
    e.OutTextToDDrawSurface(20, 18, text, 0x0000FF, 24);
    e.OutTextToDDrawSurface(900, 10, text, 0xFFFFFF);  // wholly outside
    e.DDrawBackToPrimary(false);
    int textPixels = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const std::uint8_t* p = reference.data() + (static_cast<std::size_t>(y) * 800 + x) * 3;
        // Reference bytes assembled as byte 0 low, byte 2 high, the same layout Pixel is compared
        // in.
        const std::uint32_t want = p[0] | p[1] << 8 | p[2] << 16;
        // 16 bits keep the top 5 or 6 bits of each channel.
        const std::uint32_t mask = format.bitsPerPixel == 16 ? 0xF8FCF8 : 0xFFFFFF;
        ASSERT_EQ(presenter.Pixel(x, y), want & mask) << format.bitsPerPixel << " bits at " << x << "," << y;
        // Counts pixels that differ from the 0x80 grey fill; more than 500 shows the text really
        // appeared.
        textPixels += want != 0x808080;
      }
    EXPECT_GT(textPixels, 500);
    EXPECT_EQ(presenter.lockCount, presenter.unlockCount);
  }
}

TEST_F(PresentationTest, InitFailureGivesTheReasonAndRestoreRereadsTheFormat) {
  // The fake refuses a 32-bit display; init must fail and replace the old reason with its own.
  presenter_.fail32 = true;
  std::string why = "old";
  EXPECT_FALSE(engine_.InitDirectDraw(presenter_, true, 32, &why));
  EXPECT_EQ(why, "no 32-bit display");
  EXPECT_FALSE(engine_.PresentationReady());
  // With no presentation ready, drawing, text and presenting all do nothing, so nothing is
  // presented.
  Surface("MemorySurface", 800, 600);
  engine_.DrawToDDrawBack("MemorySurface");  // nothing to draw on: no effect
  engine_.OutTextToDDrawSurface(0, 0, "x", 0);
  engine_.DDrawBackToPrimary(true);
  EXPECT_EQ(presenter_.presentCount, 0);

  CapturedLog log;
  // A 16-bit full-screen init succeeds, empties the reason and logs its completion once.
  ASSERT_TRUE(engine_.InitDirectDraw(presenter_, true, 16, &why));
  EXPECT_EQ(why, "");
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.InitDirectDraw for full screen - Done").size(), 1u);
  engine_.DetectPixelFormat();
  EXPECT_EQ(engine_.DisplayFormat().Name, "B5G6R5");
  // After a reset the display may come back in another layout.
  presenter_.custom = kXrgb;
  presenter_.format = kXrgb;
  engine_.RestoreDDrawSurfaces();
  EXPECT_EQ(presenter_.restoreCount, 1);
  EXPECT_EQ(engine_.DisplayFormat().Name, "B8G8R8");
  // With locking failing, text output logs the error once instead of drawing.
  presenter_.failLock = true;
  engine_.OutTextToDDrawSurface(0, 0, "x", 0);
  EXPECT_EQ(log.Lines("ERROR !!! TKavSurfaceEngine.OutTextToDDrawSurface() - Error getting DC!").size(), 1u);
  // Release logs its completion and leaves the presenter not ready.
  engine_.DDrawRelease();
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DDrawRelease - Done").size(), 1u);
  EXPECT_FALSE(presenter_.Ready());
}

}  // namespace
}  // namespace kav
