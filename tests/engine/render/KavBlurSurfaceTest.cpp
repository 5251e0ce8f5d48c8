// The colour blur: BlurSurface's four-neighbour passes over the colour and the alpha
// plane, checked against BlurAlphaChannel's passes (the alpha plane, and the colour
// plane moved into an alpha plane) on random surfaces of many shapes, and by hand on a
// single lit pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/render/KavSurfaceEngine.h"
#include "tests/support/TestSupport.h"

namespace kav {
namespace {

using test::CapturedLog;

std::size_t Index(const TKavSurface& s, int x, int y) { return (static_cast<std::size_t>(y) * s.Width + x) * 3; }

// A surface with its colour bytes and one alpha byte per pixel drawn from the seed.
TKavSurface& Random(TKavSurfaceEngine& e, const std::string& name, int w, int h, unsigned seed) {
  EXPECT_TRUE(e.CreateSurface(name, w, h, "", true, 0));
  TKavSurface& s = *e.GetSurface(name);
  std::mt19937 random(seed);
  for (std::uint8_t& b : s.Pixels) b = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < s.Alpha.size(); i += 3) s.Alpha[i] = s.Alpha[i + 1] = s.Alpha[i + 2] = static_cast<std::uint8_t>(random());
  return s;
}

class BlurSurfaceTest : public ::testing::Test {
 protected:
  CapturedLog log;
  TKavSurfaceEngine e;
};

// After one pass the lit pixel is dark and its four neighbours hold a quarter; after
// three the picture is the same turned or mirrored any way.
TEST_F(BlurSurfaceTest, ASingleOpaquePixelSpreadsSymmetrically) {
  ASSERT_TRUE(e.CreateSurface("dot", 7, 7, "", true, 0));
  TKavSurface& dot = *e.GetSurface("dot");
  const std::size_t c = Index(dot, 3, 3);
  dot.Pixels[c] = 200, dot.Pixels[c + 1] = 100, dot.Pixels[c + 2] = 40;
  dot.Alpha[c] = dot.Alpha[c + 1] = dot.Alpha[c + 2] = 255;
  ASSERT_TRUE(e.CreateSurfaceAsCopy("one", "dot"));
  e.BlurSurface("dot", "one", 1);
  const TKavSurface& one = *e.GetSurface("one");
  EXPECT_EQ(one.Pixels[c], 0);
  EXPECT_EQ(one.Alpha[c], 0);
  for (const auto& [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}}) {
    const std::size_t i = Index(one, x, y);
    EXPECT_EQ(one.Pixels[i], 50) << x << "," << y;
    EXPECT_EQ(one.Pixels[i + 1], 25);
    EXPECT_EQ(one.Pixels[i + 2], 10);
    EXPECT_EQ(one.Alpha[i], 63);
  }
  EXPECT_EQ(one.Alpha[Index(one, 2, 2)], 0);
  e.BlurSurface("dot", "dot", 3);
  const TKavSurface& dot3 = *e.GetSurface("dot");  // the store may have moved "dot"
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      for (int k = 0; k < 3; ++k) {
        const std::uint8_t v = dot3.Pixels[Index(dot3, x, y) + k], a = dot3.Alpha[Index(dot3, x, y) + k];
        for (const auto& [mx, my] : {std::pair{6 - x, y}, {x, 6 - y}, {y, x}}) {
          EXPECT_EQ(dot3.Pixels[Index(dot3, mx, my) + k], v) << x << "," << y << " against " << mx << "," << my;
          EXPECT_EQ(dot3.Alpha[Index(dot3, mx, my) + k], a) << x << "," << y << " against " << mx << "," << my;
        }
      }
  // Each pass moves every share one step: after three the light lies only an odd
  // number of steps away, as far as three.
  EXPECT_EQ(dot3.Alpha[c], 0);
  EXPECT_EQ(dot3.Alpha[Index(dot3, 2, 2)], 0);
  EXPECT_GT(dot3.Alpha[Index(dot3, 3, 0)], 0);
  EXPECT_GT(dot3.Pixels[Index(dot3, 3, 0)], 0);
  EXPECT_GT(dot3.Alpha[Index(dot3, 2, 1)], 0);
}

struct Shape {
  int W, H;
};
const Shape kShapes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {2, 5}, {3, 5}, {13, 4}, {40, 3}};

TEST_F(BlurSurfaceTest, AUniformSurfaceStaysAsItIs) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
    const std::string name = "u" + std::to_string(s.W) + "x" + std::to_string(s.H);
    ASSERT_TRUE(e.CreateSurface(name, s.W, s.H, "", true, 90));
    TKavSurface& u = *e.GetSurface(name);
    for (std::size_t i = 0; i < u.Pixels.size(); i += 3) u.Pixels[i] = 17, u.Pixels[i + 1] = 130, u.Pixels[i + 2] = 255;
    const TKavSurface before = u;
    e.BlurSurface(name, name, 3);
    EXPECT_EQ(u.Pixels, before.Pixels);
    EXPECT_EQ(u.Alpha, before.Alpha);
  }
}

// The alpha plane is BlurAlphaChannel's; the colour plane is what BlurAlphaChannel
// makes of it once it is moved into the alpha plane; edges included.
TEST_F(BlurSurfaceTest, EveryPlaneIsBlurredAsBlurAlphaChannelBlursTheAlpha) {
  unsigned seed = 1;
  for (const Shape& s : kShapes)
    for (int passes : {1, 3}) {
      SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H) + " passes " + std::to_string(passes));
      Random(e, "src", s.W, s.H, seed++);
      ASSERT_TRUE(e.CreateSurface("ours", s.W, s.H, "", false, 0));
      ASSERT_TRUE(e.CreateSurfaceAsCopy("alpha", "src"));
      ASSERT_TRUE(e.CreateSurfaceAsCopy("colour", "src"));
      e.SwapAlphaChannel("colour");
      e.BlurSurface("src", "ours", passes);
      e.BlurAlphaChannel("src", "alpha", passes);
      e.BlurAlphaChannel("colour", "colour", passes);
      EXPECT_EQ(e.GetSurface("ours")->Alpha, e.GetSurface("alpha")->Alpha);
      EXPECT_EQ(e.GetSurface("ours")->Pixels, e.GetSurface("colour")->Alpha);
      // In place, the source's own planes give the same.
      e.BlurSurface("src", "src", passes);
      EXPECT_EQ(e.GetSurface("src")->Pixels, e.GetSurface("ours")->Pixels);
      EXPECT_EQ(e.GetSurface("src")->Alpha, e.GetSurface("ours")->Alpha);
      for (const char* name : {"src", "ours", "alpha", "colour"}) e.DeleteSurface(name);
    }
}

// A smaller dest takes the top-left part; a source without alpha blurs as opaque and
// leaves a dest without alpha without one.
TEST_F(BlurSurfaceTest, DestSizesAndSourcesWithoutAlpha) {
  Random(e, "src", 6, 5, 7);
  ASSERT_TRUE(e.CreateSurface("small", 3, 2, "", true, 0));
  ASSERT_TRUE(e.CreateSurface("whole", 6, 5, "", true, 0));
  e.BlurSurface("src", "small", 2);
  e.BlurSurface("src", "whole", 2);
  const TKavSurface &small = *e.GetSurface("small"), &whole = *e.GetSurface("whole");
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(small.Pixels[Index(small, x, y) + k], whole.Pixels[Index(whole, x, y) + k]);
        EXPECT_EQ(small.Alpha[Index(small, x, y) + k], whole.Alpha[Index(whole, x, y) + k]);
      }
  ASSERT_TRUE(e.CreateSurface("flat", 4, 4, "", false, 0));
  ASSERT_TRUE(e.CreateSurface("plain", 4, 4, "", false, 0));
  ASSERT_TRUE(e.CreateSurface("shaped", 4, 4, "", true, 9));
  e.FillSurfaceByValue("flat", 80);
  e.BlurSurface("flat", "plain", 2);
  e.BlurSurface("flat", "shaped", 2);
  EXPECT_FALSE(e.GetSurface("plain")->HasAlpha());
  EXPECT_EQ(e.GetSurface("plain")->Pixels, std::vector<std::uint8_t>(48, 80));
  EXPECT_EQ(e.GetSurface("shaped")->Alpha, std::vector<std::uint8_t>(48, 255));
  EXPECT_EQ(log.Warnings(), 0);
}

TEST_F(BlurSurfaceTest, AMissingSurfaceIsALoggedNoOp) {
  Random(e, "s", 3, 3, 3);
  const TKavSurface before = *e.GetSurface("s");
  e.BlurSurface("nothing", "s", 3);
  EXPECT_TRUE(log.Has("TKavSurfaceEngine.BlurSurface(nothing,s,3) - Src Surface does not exists!")) << log.Text();
  e.BlurSurface("s", "nowhere", 2);
  EXPECT_TRUE(log.Has("TKavSurfaceEngine.BlurSurface(s,nowhere,2) - Dest Surface does not exists!")) << log.Text();
  EXPECT_EQ(log.Warnings(), 2);
  e.BlurSurface("nothing", "s", 0);  // no passes: nothing at all
  e.BlurSurface("s", "s", -1);
  EXPECT_EQ(log.Warnings(), 2);
  EXPECT_EQ(e.GetSurface("s")->Pixels, before.Pixels);
  EXPECT_EQ(e.GetSurface("s")->Alpha, before.Alpha);
}

}  // namespace
}  // namespace kav
