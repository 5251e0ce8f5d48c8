/*
 * Tests the named-surface store and its drawing routines. Surfaces are created, looked up by
 * case-sensitive name, deleted by moving the last record into the freed slot, and refused outside
 * the side and area limits. The drawing tests fill RGB byte planes with known values, call
 * DrawRectangle, Draw or MoveBits, and compare each byte with a blend computed here. RefLerp is
 * the reference for the blends, and the randomized test also models the eight-byte alpha groups
 * that the opaque path copies or skips whole.
 */
#include "engine/render/KavSurfaceEngine.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kav::TKavSurface;
using kav::TKavSurfaceEngine;
using kav::TRect;

// d + floor((s - d) * t / 256) written out the long way, as the reference.
int RefLerp(int d, int s, int t) {
  const int p = (s - d) * t;
  // Integer division truncates toward zero, so a negative product is rounded down by hand: p = -1
  // gives -((1 + 255) / 256) = -1, not 0.
  const int q = p >= 0 ? p / 256 : -((-p + 255) / 256);
  return d + q;
}

// Sets only the color bytes; an alpha plane, if present, keeps its values.
void Fill(TKavSurface& s, std::uint8_t v) { std::fill(s.Pixels.begin(), s.Pixels.end(), v); }

TEST(KavSurfaceStoreTest, CreateFindDeleteMovesTheLastSlot) {
  TKavSurfaceEngine e;
  EXPECT_EQ(e.GetSurfaceIndex("a"), -1);
  ASSERT_TRUE(e.CreateSurface("a", 2, 3, "", true, 77));
  ASSERT_TRUE(e.CreateSurface("b", 4, 1, "", false, 0));
  ASSERT_TRUE(e.CreateSurface("c", 1, 1, "pics/c.png", false, 0));
  EXPECT_FALSE(e.CreateSurface("a", 9, 9, "", false, 0)) << "an existing surface is never replaced";
  EXPECT_EQ(e.GetSurface("a")->Width, 2);
  // The alpha plane has one byte per color byte, 2 * 3 * 3 = 18, each set to the value passed at
  // creation.
  EXPECT_EQ(e.GetSurface("a")->Alpha, std::vector<std::uint8_t>(18, 77));
  EXPECT_TRUE(e.GetSurface("b")->Alpha.empty());
  EXPECT_EQ(e.GetSurfaceIndex("A"), -1) << "names compare with case";
  e.DeleteSurface("a");
  // Deleting "a" at index 0 moves "c" from index 2 into slot 0, while "b" stays at 1.
  EXPECT_EQ(e.GetSurfaceIndex("c"), 0) << "the last record moves into the freed slot";
  EXPECT_EQ(e.GetSurface("c")->SourceName, "pics/c.png");
  EXPECT_EQ(e.GetSurfaceIndex("b"), 1);
  e.DeleteSurface("nothing");
  EXPECT_EQ(e.SurfaceCount(), 2);
  int x = -1, y = -1;
  e.GetSurfaceSize("b", x, y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 1);
  // A missing name reports a size of 0 by 0 rather than leaving the outputs unchanged.
  e.GetSurfaceSize("gone", x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(KavSurfaceStoreTest, RefusesSizesOutsideTheLimits) {
  TKavSurfaceEngine e;
  EXPECT_FALSE(e.CreateSurface("zero", 0, 10, "", false, 0));
  EXPECT_FALSE(e.CreateSurface("neg", 10, -1, "", false, 0));
  EXPECT_FALSE(e.CreateSurface("huge", kav::kMaxSurfaceSide + 1, 1, "", false, 0));
  EXPECT_FALSE(e.CreateSurface("past the area cap", 8193, 8192, "", false, 0));
  EXPECT_EQ(e.SurfaceCount(), 0);
}

TEST(KavSurfaceDrawTest, DrawRectangleBlendsAndClips) {
  TKavSurfaceEngine e;
  e.CreateSurface("d", 4, 3, "", false, 0);
  Fill(*e.GetSurface("d"), 100);
  // Clipped to the 4x3 surface, this rectangle covers columns 0-1 of rows 1-2, the only bytes
  // checked for a blend below.
  const TRect r{-5, 1, 2, 10};
  e.DrawRectangle("d", &r, 0x00FF8000, 128);  // red 0, green 0x80, blue 0xFF
  const TKavSurface& d = *e.GetSurface("d");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t* p = d.Pixels.data() + (y * 4 + x) * 3;
      if (y >= 1 && x < 2) {
        // Byte k takes bits 8k of the color. For green, (128 * 128 + 127 * 100) >> 8 = 29084 >> 8
        // = 113.
        EXPECT_EQ(p[0], (0 * 128 + 127 * 100) >> 8);
        EXPECT_EQ(p[1], (0x80 * 128 + 127 * 100) >> 8);
        EXPECT_EQ(p[2], (0xFF * 128 + 127 * 100) >> 8);
      } else {
        EXPECT_EQ(p[0], 100) << x << "," << y;
      }
    }
  // Neither a null rectangle nor alpha 0 changes anything, so byte 0 still holds 100.
  e.DrawRectangle("d", nullptr, 0, 255);
  e.DrawRectangle("d", &r, 0, 0);
  EXPECT_EQ(d.Pixels[0], 100);
}

TEST(KavSurfaceDrawTest, OpaqueDrawCopiesFullyOpaqueGroupsAndBlendsTheRest) {
  TKavSurfaceEngine e;
  e.CreateSurface("s", 4, 1, "", true, 255);  // 12 bytes: one group of 8 and a tail of 4
  e.CreateSurface("d", 4, 1, "", false, 0);
  TKavSurface& s = *e.GetSurface("s");
  Fill(s, 10);
  Fill(*e.GetSurface("d"), 200);
  e.Draw("s", "d", 0, 0);
  const auto& d = e.GetSurface("d")->Pixels;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d[i], 10) << "opaque group copied exactly";
  // RefLerp(200, 10, 255) rounds down to 200 - 190 = 10, so the tail still ends at 10 but reaches
  // it by blending.
  for (int i = 8; i < 12; ++i) EXPECT_EQ(d[i], RefLerp(200, 10, 255)) << "tail blended even at 255";
  // A transparent group is skipped.
  std::fill(s.Alpha.begin(), s.Alpha.begin() + 8, 0);
  Fill(*e.GetSurface("d"), 50);
  e.Draw("s", "d", 0, 0);
  EXPECT_EQ(d[0], 50);
  // The blended tail gives RefLerp(50, 10, 255) = 50 - 40 = 10.
  EXPECT_EQ(d[8], RefLerp(50, 10, 255));
}

TEST(KavSurfaceDrawTest, DrawMatchesTheBlendRulesOnRandomInput) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    TKavSurfaceEngine e;
    const int sw = 1 + rng() % 20, sh = 1 + rng() % 6, dw = 1 + rng() % 20, dh = 1 + rng() % 6;
    e.CreateSurface("s", sw, sh, "", true, 0);
    e.CreateSurface("d", dw, dh, "", false, 0);
    TKavSurface& s = *e.GetSurface("s");
    TKavSurface& d = *e.GetSurface("d");
    for (std::size_t i = 0; i < s.Pixels.size(); i += 3) {
      // Alphas lean toward 0 and 255 so that whole transparent or opaque groups occur; all three
      // bytes of a pixel share one alpha.
      const std::uint8_t a = rng() % 3 == 0 ? 255 : (rng() % 3 == 0 ? 0 : rng() % 256);
      s.Alpha[i] = s.Alpha[i + 1] = s.Alpha[i + 2] = a;
      for (int k = 0; k < 3; ++k) s.Pixels[i + k] = static_cast<std::uint8_t>(rng());
    }
    for (auto& b : d.Pixels) b = static_cast<std::uint8_t>(rng());
    const std::vector<std::uint8_t> before = d.Pixels;
    // Offsets span -10..19 and -4..5, so the source is often partly or fully off the destination.
    const int x = static_cast<int>(rng() % 30) - 10, y = static_cast<int>(rng() % 10) - 4;
    const std::uint8_t g = rng() % 2 ? 255 : static_cast<std::uint8_t>(1 + rng() % 254);
    const std::uint8_t tintAmount = rng() % 2 ? 0 : static_cast<std::uint8_t>(rng());
    const std::uint32_t tint = rng() & 0xFFFFFF;
    e.Draw("s", "d", x, y, g, tint, tintAmount);
    // The grouped path applies only at full global alpha with no tint; otherwise the weight is (a
    // * g) >> 8.
    const bool grouped = g == 255 && tintAmount == 0;
    for (int dy = 0; dy < dh; ++dy)
      for (int dx = 0; dx < dw; ++dx)
        for (int k = 0; k < 3; ++k) {
          const std::size_t di = (static_cast<std::size_t>(dy) * dw + dx) * 3 + k;
          const int sx = dx - x, sy = dy - y;
          int expected = before[di];
          if (sx >= 0 && sy >= 0 && sx < sw && sy < sh) {
            const std::size_t si = (static_cast<std::size_t>(sy) * sw + sx) * 3 + k;
            const int a = s.Alpha[si];
            int src = s.Pixels[si];
            // The tint is mixed into the source before the alpha blend.
            if (tintAmount > 0) src = RefLerp(src, (tint >> (8 * k)) & 0xFF, tintAmount);
            expected = RefLerp(before[di], src, grouped ? a : (a * g) >> 8);
            if (grouped) {
              // Groups of eight bytes from the start of the clipped row segment.
              const int segStart = (std::max(x, 0) - x) * 3, b = (sx * 3 + k) - segStart;
              // For sw = 5, dw = 10 and x = -2, this gives (5 - 2) * 3 = 9 bytes: one group of 8
              // and a 1-byte tail.
              const int rowBytes = (std::min(sw, dw - x) - std::max(0, -x)) * 3;
              const int group = b / 8 * 8;
              // Only full groups inside the segment are overridden; tail bytes keep the plain
              // blend.
              if (group + 8 <= rowBytes) {
                bool all0 = true, all255 = true;
                for (int j = 0; j < 8; ++j) {
                  const std::uint8_t aj = s.Alpha[(static_cast<std::size_t>(sy) * sw) * 3 + segStart + group + j];
                  all0 &= aj == 0;
                  all255 &= aj == 255;
                }
                if (all0) expected = before[di];
                if (all255) expected = src;
              }
            }
          }
          // ASSERT stops the test at the first mismatch, which keeps the failure output short.
          ASSERT_EQ(d.Pixels[di], expected) << "round " << round << " at " << dx << "," << dy << " byte " << k;
        }
  }
}

TEST(KavSurfaceDrawTest, MissingSurfacesAndZeroAlphaDrawNothing) {
  TKavSurfaceEngine e;
  e.CreateSurface("d", 2, 2, "", false, 0);
  Fill(*e.GetSurface("d"), 9);
  e.Draw("absent", "d", 0, 0);
  e.Draw("d", "absent", 0, 0);
  e.CreateSurface("s", 2, 2, "", false, 0);
  // A global alpha of 0 leaves the destination untouched.
  e.Draw("s", "d", 0, 0, 0);
  EXPECT_EQ(e.GetSurface("d")->Pixels, std::vector<std::uint8_t>(12, 9));
  // A source with no alpha plane is drawn as opaque, so its zero bytes replace the destination.
  e.Draw("s", "d", 0, 0);  // no alpha plane: opaque
  EXPECT_EQ(e.GetSurface("d")->Pixels, std::vector<std::uint8_t>(12, 0));
}

TEST(KavSurfaceDrawTest, MoveBitsOnlyBetweenEqualSizes) {
  TKavSurfaceEngine e;
  e.CreateSurface("a", 2, 2, "", false, 0);
  e.CreateSurface("b", 2, 2, "", false, 0);
  e.CreateSurface("c", 3, 2, "", false, 0);
  Fill(*e.GetSurface("a"), 5);
  e.MoveBits("a", "b");
  // The sizes differ (2x2 against 3x2), so "c" keeps its zeros.
  e.MoveBits("a", "c");
  EXPECT_EQ(e.GetSurface("b")->Pixels, std::vector<std::uint8_t>(12, 5));
  EXPECT_EQ(e.GetSurface("c")->Pixels, std::vector<std::uint8_t>(18, 0));
}

}  // namespace
