// Rotation and zoom, normal maps, bump lighting and the shader: exact bytes on small
// pictures worked out by hand, the warnings, and hostile arguments.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/KavSurfaceEngine.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace {

using kav::TKavSurface;
using kav::TKavSurfaceEngine;
using kav::TRect;
using kav::test::CapturedLog;
using Grid = std::vector<std::vector<int>>;  // [row][column]

const std::string kBuffer = "__Rotation_Buffer@#__";

// A surface whose three colour bytes of pixel (x, y) are all colour[y][x]; alpha 255
// unless alpha is given.
TKavSurface& Grey(TKavSurfaceEngine& e, const std::string& name, const Grid& colour, const Grid& alpha = {}) {
  const int h = static_cast<int>(colour.size()), w = static_cast<int>(colour[0].size());
  e.CreateSurface(name, w, h, "", true, 255);
  TKavSurface& s = *e.GetSurface(name);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3 + k;
        s.Pixels[i] = static_cast<std::uint8_t>(colour[y][x]);
        if (!alpha.empty()) s.Alpha[i] = static_cast<std::uint8_t>(alpha[y][x]);
      }
  return s;
}

TKavSurface& Filled(TKavSurfaceEngine& e, const std::string& name, int w, int h, int value, int alpha = 255) {
  return Grey(e, name, Grid(h, std::vector<int>(w, value)), Grid(h, std::vector<int>(w, alpha)));
}

std::size_t Index(const TKavSurface& s, int x, int y) { return (static_cast<std::size_t>(y) * s.Width + x) * 3; }

// Byte k of every pixel, as a grid.
Grid Plane(const std::vector<std::uint8_t>& bytes, const TKavSurface& s, int k = 0) {
  Grid g(s.Height, std::vector<int>(s.Width));
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) g[y][x] = bytes[Index(s, x, y) + k];
  return g;
}
Grid Colour(const TKavSurface& s, int k = 0) { return Plane(s.Pixels, s, k); }
Grid AlphaGrid(const TKavSurface& s) { return Plane(s.Alpha, s); }

// Colour pictures are grey throughout these tests: all three bytes must agree.
void ExpectGrey(const TKavSurface& s, const Grid& expected) {
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Colour(s, k), expected) << "colour byte " << k;
}

// ---- RotoZoomSurface ------------------------------------------------------------------

// A 3 x 3 picture numbered in reading order, so a turned copy is easy to read.
const Grid kNumbered = {{0, 10, 20}, {30, 40, 50}, {60, 70, 80}};

TEST(RotoZoomTest, QuarterTurnsOfASquarePicture) {
  struct Case {
    double angle;
    Grid expected;
  };
  const Case cases[] = {
      {0, kNumbered},
      // Counter-clockwise on screen: the right column becomes the top row.
      {90, {{20, 50, 80}, {10, 40, 70}, {0, 30, 60}}},
      {180, {{80, 70, 60}, {50, 40, 30}, {20, 10, 0}}},
      {270, {{60, 30, 0}, {70, 40, 10}, {80, 50, 20}}},
      {-90, {{60, 30, 0}, {70, 40, 10}, {80, 50, 20}}},
      {450, {{20, 50, 80}, {10, 40, 70}, {0, 30, 60}}},
      {-3600, kNumbered},
  };
  for (const Case& c : cases)
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(testing::Message() << "angle " << c.angle << " smooth " << smooth);
      TKavSurfaceEngine e;
      Grey(e, "Src", kNumbered);
      Filled(e, "Dst", 3, 3, 255, 7);
      e.RotoZoomSurface("Src", "Dst", c.angle, 1.0, smooth, false);
      ExpectGrey(*e.GetSurface("Dst"), c.expected);
      EXPECT_EQ(AlphaGrid(*e.GetSurface("Dst")), Grid(3, {7, 7, 7})) << "blending leaves dest alpha";
    }
}

TEST(RotoZoomTest, SmallerSourceLandsInTheMiddleOfDest) {
  TKavSurfaceEngine e;
  Grey(e, "Src", {{1, 2}, {3, 4}});
  Filled(e, "Dst", 4, 4, 9);
  e.RotoZoomSurface("Src", "Dst", 0, 1.0, false, false);
  ExpectGrey(*e.GetSurface("Dst"), {{9, 9, 9, 9}, {9, 1, 2, 9}, {9, 3, 4, 9}, {9, 9, 9, 9}});
}

TEST(RotoZoomTest, ZoomTwoNearestDoublesEveryPixel) {
  TKavSurfaceEngine e;
  Grey(e, "Src", {{0, 100}, {200, 40}});
  Filled(e, "Dst", 4, 4, 10);
  e.RotoZoomSurface("Src", "Dst", 0, 2.0, false, false);
  ExpectGrey(*e.GetSurface("Dst"), {{0, 0, 100, 100}, {0, 0, 100, 100}, {200, 200, 40, 40}, {200, 200, 40, 40}});
}

// Steps of half a source pixel. Taps beyond the right and bottom edge have alpha 0 and
// the colour under them (10), so the last row and column fade into the background:
// e.g. (3, 0): top = 100 + (-90 * 0.5 floored) = 55 with alpha 255 - 128 = 127, blended
// (55 * 127 + 128 * 10) >> 8 = 32.
TEST(RotoZoomTest, ZoomTwoSmoothInterpolatesAndFadesAtTheEdges) {
  TKavSurfaceEngine e;
  Grey(e, "Src", {{0, 100}, {200, 40}});
  Filled(e, "Dst", 4, 4, 10);
  e.RotoZoomSurface("Src", "Dst", 0, 2.0, true, false);
  ExpectGrey(*e.GetSurface("Dst"), {{0, 50, 100, 32}, {100, 85, 70, 24}, {200, 120, 40, 17}, {57, 37, 17, 11}});
}

TEST(RotoZoomTest, ZoomsTooSmallOrNotANumberDrawNothing) {
  for (double zoom : {0.0005, 0.0, -1.0, -std::numeric_limits<double>::infinity()}) {
    TKavSurfaceEngine e;
    CapturedLog log;
    Filled(e, "Src", 3, 3, 200);
    Filled(e, "Dst", 3, 3, 1);
    e.RotoZoomSurface("Src", "Dst", 0, zoom, true, false);
    e.RotoZoomSurfacePos("Src", "Dst", 0, 0, 0, zoom, nullptr, false, true, false);
    ExpectGrey(*e.GetSurface("Dst"), Grid(3, {1, 1, 1}));
    EXPECT_TRUE(log.Lines("RotoZoom").empty()) << "a tiny zoom is not an error";
  }
  TKavSurfaceEngine e;
  CapturedLog log;
  Filled(e, "Src", 3, 3, 200);
  Filled(e, "Dst", 3, 3, 1);
  e.RotoZoomSurface("Src", "Dst", 0, std::nan(""), true, false);
  e.RotoZoomSurfacePos("Src", "Dst", 0, 0, std::numeric_limits<double>::infinity(), 1, nullptr, true, true, true);
  ExpectGrey(*e.GetSurface("Dst"), Grid(3, {1, 1, 1}));
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.RotoZoomSurface(Src,Dst,...) - Bad angle or zoom!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.RotoZoomSurfacePos(Src,Dst,...) - Bad angle or zoom!").size(), 1u);
}

TEST(RotoZoomTest, HugeZoomFillsDestWithTheCentrePixel) {
  TKavSurfaceEngine e;
  Grey(e, "Src", kNumbered);
  Filled(e, "Dst", 5, 4, 1);
  e.RotoZoomSurface("Src", "Dst", 33, 1e9, false, false);
  ExpectGrey(*e.GetSurface("Dst"), Grid(4, std::vector<int>(5, 40)));
  e.RotoZoomSurfacePos("Src", "Dst", 0, 0, 0, 1e300, nullptr, false, false, true);
  ExpectGrey(*e.GetSurface("Dst"), Grid(4, std::vector<int>(5, 40)));
}

// Source alpha 128: (200 * 128 + 127 * 100) >> 8 = 149; alpha 0 leaves dest.
TEST(RotoZoomTest, BlendModeFollowsSourceAlpha) {
  TKavSurfaceEngine e;
  Grey(e, "Src", {{200, 200, 200}}, {{128, 0, 255}});
  Filled(e, "Dst", 3, 1, 100, 42);
  e.RotoZoomSurface("Src", "Dst", 0, 1, false, false);
  ExpectGrey(*e.GetSurface("Dst"), {{149, 100, 200}});
  EXPECT_EQ(AlphaGrid(*e.GetSurface("Dst")), Grid({{42, 42, 42}}));
}

TEST(RotoZoomTest, RotatingASurfaceOntoItselfReadsTheOriginal) {
  TKavSurfaceEngine e;
  Grey(e, "Pic", kNumbered);
  e.RotoZoomSurface("Pic", "Pic", 90, 1, false, false);
  ExpectGrey(*e.GetSurface("Pic"), {{20, 50, 80}, {10, 40, 70}, {0, 30, 60}});
}

TEST(RotoZoomTest, MissingSurfacesAreReported) {
  TKavSurfaceEngine e;
  CapturedLog log;
  Filled(e, "A", 2, 2, 0);
  e.RotoZoomSurface("Nope", "A", 0, 1, false, false);
  e.RotoZoomSurface("A", "Nope", 0, 1, false, false);
  e.RotoZoomSurfacePos("A", "Gone", 0, 0, 0, 1, nullptr, false, false, false);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.RotoZoomSurface(Nope,A,...) - Src Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.RotoZoomSurface(A,Nope,...) - Dest Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.RotoZoomSurfacePos(A,Gone,...) - Dest Surface does not exists!").size(),
            1u);
}

// ---- RotoZoomSurfacePos ----------------------------------------------------------------

// A 2 x 2 picture at zoom 1 gets the square side Trunc(sqrt(8)) + 1 = 3 and lands at
// (1, 1) of it; copy mode writes its alpha and leaves the rest of the cleared work
// surface at alpha 0 (a sample with alpha 0 is not copied either).
TEST(RotoZoomPosTest, CopyModeIntoTheClearedWorkSurface) {
  TKavSurfaceEngine e;
  e.CreateRotationBuffer(5, 4);  // alpha 0
  for (std::uint8_t& b : e.GetSurface(kBuffer)->Pixels) b = 77;
  Grey(e, "Src", {{1, 2}, {3, 4}}, {{200, 255}, {90, 0}});
  e.RotoZoomSurfacePos("Src", kBuffer, 0, 0, 0, 1, nullptr, false, true, false);
  const TKavSurface& b = *e.GetSurface(kBuffer);
  ExpectGrey(b, {{77, 77, 77, 77, 77}, {77, 1, 2, 77, 77}, {77, 3, 77, 77, 77}, {77, 77, 77, 77, 77}});
  EXPECT_EQ(AlphaGrid(b), Grid({{0, 0, 0, 0, 0}, {0, 200, 255, 0, 0}, {0, 90, 0, 0, 0}, {0, 0, 0, 0, 0}}));
  for (int k = 1; k < 3; ++k) EXPECT_EQ(Plane(b.Alpha, b, k), AlphaGrid(b)) << "three equal alpha bytes";
}

TEST(RotoZoomPosTest, CopyModeGivesADestWithoutAlphaAnOpaquePlane) {
  TKavSurfaceEngine e;
  e.CreateSurface("Dst", 3, 3, "", false, 0);
  Grey(e, "Src", {{5, 6}, {7, 8}}, {{100, 100}, {100, 100}});
  e.RotoZoomSurfacePos("Src", "Dst", 0, 0, 0, 1, nullptr, false, true, false);
  EXPECT_EQ(AlphaGrid(*e.GetSurface("Dst")), Grid({{255, 255, 255}, {255, 100, 100}, {255, 100, 100}}));
}

TEST(RotoZoomPosTest, SquarePlacementSourceRectAndClipping) {
  struct Case {
    const char* what;
    int x, y;
    TRect rect;
    bool centred;
    Grid expected;
  };
  // Src is 4 x 2: whole square side Trunc(sqrt(20)) + 1 = 5, picture at (1, 2) of it;
  // centred moves the square up by (5 - 2) div 2 = 1 and left by (5 - 4) div 2 = 0.
  const int o = 0;
  const Case cases[] = {
      {"whole", 0, 0, {}, false, {{o, o, o, o, o}, {o, o, o, o, o}, {o, 1, 2, 3, 4}, {o, 5, 6, 7, 8}, {o, o, o, o, o}}},
      {"centred", 0, 1, {}, true, {{o, o, o, o, o}, {o, o, o, o, o}, {o, 1, 2, 3, 4}, {o, 5, 6, 7, 8}, {o, o, o, o, o}}},
      // Rect (2, 0, 4, 2): side 3, the two columns at (1, 1) of the square.
      {"rect", 1, 0, {2, 0, 4, 2}, false, {{o, o, o, o, o}, {o, o, 3, 4, o}, {o, o, 7, 8, o}, {o, o, o, o, o}, {o, o, o, o, o}}},
      // A rect reaching past the picture is cut to it first.
      {"rect cut", 1, 0, {2, -5, 9, 2}, false, {{o, o, o, o, o}, {o, o, 3, 4, o}, {o, o, 7, 8, o}, {o, o, o, o, o}, {o, o, o, o, o}}},
      // Square partly left of and above dest: only its inside part is written.
      {"clipped", -3, -3, {}, false, {{7, 8, o, o, o}, {o, o, o, o, o}, {o, o, o, o, o}, {o, o, o, o, o}, {o, o, o, o, o}}},
      {"clipped right", 3, 2, {}, false, {{o, o, o, o, o}, {o, o, o, o, o}, {o, o, o, o, o}, {o, o, o, o, o}, {o, o, o, o, 1}}},
      {"rect outside", 0, 0, {4, 0, 6, 2}, false, Grid(5, std::vector<int>(5, o))},
      {"empty rect", 0, 0, {2, 1, 2, 2}, false, Grid(5, std::vector<int>(5, o))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKavSurfaceEngine e;
    Grey(e, "Src", {{1, 2, 3, 4}, {5, 6, 7, 8}});
    Filled(e, "Dst", 5, 5, o);
    const bool whole = c.rect.Right == 0 && c.rect.Left == 0;
    e.RotoZoomSurfacePos("Src", "Dst", c.x, c.y, 0, 1, whole ? nullptr : &c.rect, false, false, c.centred);
    ExpectGrey(*e.GetSurface("Dst"), c.expected);
  }
}

TEST(RotoZoomPosTest, QuarterTurnInsideTheSquare) {
  TKavSurfaceEngine e;
  Grey(e, "Src", kNumbered);  // side Trunc(sqrt(18)) + 1 = 5, centre (2, 2)
  Filled(e, "Dst", 5, 5, 255);
  e.RotoZoomSurfacePos("Src", "Dst", 0, 0, 90, 1, nullptr, false, false, false);
  const int o = 255;
  ExpectGrey(*e.GetSurface("Dst"),
             {{o, o, o, o, o}, {o, 20, 50, 80, o}, {o, 10, 40, 70, o}, {o, 0, 30, 60, o}, {o, o, o, o, o}});
}

// ---- ConvertSurfaceToNormalMap -----------------------------------------------------------

// Heights (byte 2) of a 4 x 3 picture; only (1, 1) and (2, 1) are inside the border.
// (1, 1): 0 - 200 saturates at -127 (0x81), 20 - 60 = -40 (0xD8);
// (2, 1): 100 - 228 = -128 becomes -127, 90 - 5 = 85.
TEST(NormalMapTest, GradientsAndRunLengths) {
  TKavSurfaceEngine e;
  const Grid heights = {{10, 20, 90, 40}, {0, 100, 200, 228}, {50, 60, 5, 250}};
  TKavSurface& s = Grey(e, "Height", heights);
  e.ConvertSurfaceToNormalMap("Height");
  EXPECT_EQ(Colour(s, 0), Grid({{0, 0, 0, 0}, {0, 0x81, 0x81, 0}, {0, 0, 0, 0}}));
  EXPECT_EQ(Colour(s, 1), Grid({{0, 0, 0, 0}, {0, 0xD8, 85, 0}, {0, 0, 0, 0}}));
  // Runs in reading order: (0,0) + 2; (3,0) + (0,1); (1,1); (2,1); (3,1) + three of row 2;
  // (3,2) alone. A last-column pixel always starts a run.
  EXPECT_EQ(Colour(s, 2), Grid({{2, 0, 0, 1}, {0, 0, 0, 3}, {0, 0, 0, 0}}));
}

TEST(NormalMapTest, RunsStopAt254Repeats) {
  TKavSurfaceEngine e;
  TKavSurface& s = Filled(e, "Flat", 300, 2, 123);
  e.ConvertSurfaceToNormalMap("Flat");
  // 600 pixels = (1 + 254) + (1 + 43) + (1 + 254) + (1 + 44) + 1.
  Grid runs(2, std::vector<int>(300, 0));
  runs[0][0] = 254;
  runs[0][255] = 43;
  runs[0][299] = 254;
  runs[1][254] = 44;
  EXPECT_EQ(Colour(s, 2), runs);
  EXPECT_EQ(Colour(s, 0), Grid(2, std::vector<int>(300, 0)));
  EXPECT_EQ(Colour(s, 1), Grid(2, std::vector<int>(300, 0)));
}

TEST(NormalMapTest, ThinPicturesAreAllBorder) {
  struct Case {
    int w, h;
    Grid runs;
  };
  const Case cases[] = {
      {1, 1, {{0}}},
      {1, 4, {{0}, {0}, {0}, {0}}},  // every pixel is in the last column: runs of one
      {5, 1, {{3, 0, 0, 0, 0}}},
      {2, 2, {{0, 1}, {0, 0}}},  // (1, 0) is continued by (0, 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    TKavSurfaceEngine e;
    TKavSurface& s = Filled(e, "P", c.w, c.h, 99);
    e.ConvertSurfaceToNormalMap("P");
    EXPECT_EQ(Colour(s, 0), Grid(c.h, std::vector<int>(c.w, 0)));
    EXPECT_EQ(Colour(s, 1), Grid(c.h, std::vector<int>(c.w, 0)));
    EXPECT_EQ(Colour(s, 2), c.runs);
  }
}

TEST(NormalMapTest, MissingSurfaceIsReported) {
  TKavSurfaceEngine e;
  CapturedLog log;
  e.ConvertSurfaceToNormalMap("Nope");
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.ConvertSurfaceToNormalMap(Nope) - Surface does not exists!").size(), 1u);
}

// ---- DrawBumpFlat ------------------------------------------------------------------------

// A 5 x 5 light whose pixel (x, y) is 10 * (x + 5 y) + 1.
TKavSurface& Light(TKavSurfaceEngine& e) {
  Grid g(5, std::vector<int>(5));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) g[y][x] = 10 * (x + 5 * y) + 1;
  return Grey(e, "Light", g);
}

// Flat normals: dest (px, py) shows light (px - 3 + 2, py - 2 + 2), the light's pixel
// (2, 2) at (lightX, lightY) = (3, 2). Light column 0 and rows 0 and 4 are never
// used, and the bump's last row is not drawn.
TEST(BumpTest, FlatNormalMapShowsTheLightCentred) {
  const int o = 255;
  const Grid expected = {{o, o, o, o, o, o},
                         {o, o, 61, 71, 81, 91},
                         {o, o, 111, 121, 131, 141},
                         {o, o, 161, 171, 181, 191},
                         {o, o, o, o, o, o}};
  struct Case {
    const char* what;
    int bumpWidth, x;
    TRect rect;
  };
  const Case cases[] = {
      {"whole", 6, 0, {}},
      {"left part cut off", 8, -2, {}},
      {"source rect", 9, 0, {3, 0, 9, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKavSurfaceEngine e;
    Filled(e, "Bump", c.bumpWidth, 5, 0);
    Light(e);
    Filled(e, "Dst", 6, 5, o);
    const bool whole = c.rect.Right == 0;
    e.DrawBumpFlat("Bump", "Light", "Dst", c.x, 0, 3, 2, whole ? nullptr : &c.rect);
    ExpectGrey(*e.GetSurface("Dst"), expected);
  }
}

TEST(BumpTest, SlopesShiftTheLookup) {
  TKavSurfaceEngine e;
  Filled(e, "Bump", 6, 5, 0);
  Light(e);
  Filled(e, "Dst", 6, 5, 255);
  TKavSurface& bump = *e.GetSurface("Bump");  // slots move while surfaces are added
  const std::size_t at = Index(bump, 3, 2);
  bump.Pixels[at] = 1;        // nx = 1
  bump.Pixels[at + 1] = 255;  // ny = -1
  const std::size_t edge = Index(bump, 2, 1);
  bump.Pixels[edge] = 0x80;  // nx = -128: light column 1 - 128 is outside, dest stays
  e.DrawBumpFlat("Bump", "Light", "Dst", 0, 0, 3, 2);
  const TKavSurface& d = *e.GetSurface("Dst");
  EXPECT_EQ(d.Pixels[Index(d, 3, 2)], 81);  // light (3, 1) instead of (2, 2)
  EXPECT_EQ(d.Pixels[Index(d, 2, 1)], 255);
  EXPECT_EQ(d.Pixels[Index(d, 4, 2)], 131);
}

// The lookup written out pixel by pixel, as the drawing is defined: dest (x + i, y + j)
// shows the light at (i, j) moved by the normal, centred at (lightX, lightY).
void PlainBump(const TKavSurface& b, const TKavSurface& l, TKavSurface& d, int x, int y, int lightX, int lightY,
               TRect r) {
  for (int j = 0; j < r.Bottom - r.Top - 1; ++j)
    for (int i = 0; i < r.Right - r.Left; ++i) {
      const std::size_t n = Index(b, r.Left + i, r.Top + j);
      const long long lx = static_cast<long long>(x) - lightX + l.Width / 2 + i + static_cast<std::int8_t>(b.Pixels[n]);
      const long long ly =
          static_cast<long long>(y) + j - lightY + (l.Height - 1) / 2 + static_cast<std::int8_t>(b.Pixels[n + 1]);
      if (lx <= 0 || lx >= l.Width || ly <= 0 || ly >= l.Height - 1) continue;
      for (int c = 0; c < 3; ++c)
        d.Pixels[Index(d, x + i, y + j) + c] = l.Pixels[Index(l, static_cast<int>(lx), static_cast<int>(ly)) + c];
    }
}

TEST(BumpTest, MatchesThePlainLookupOnRandomNormals) {
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Small lights, where every lookup is tested, and lights larger than two normals'
  // reach, whose middle is copied without tests.
  for (int round = 0; round < 260; ++round) {
    TKavSurfaceEngine e;
    const bool large = round >= 200;
    const int bw = large ? pick(200, 420) : pick(1, 200), bh = large ? pick(200, 420) : pick(2, 200);
    e.CreateSurface("Bump", bw, bh, "", false, 0);
    e.CreateSurface("Light", large ? pick(256, 420) : pick(1, 200), large ? pick(258, 420) : pick(1, 200), "", false,
                    0);
    e.CreateSurface("Dst", bw, bh, "", false, 0);
    for (const char* n : {"Bump", "Light", "Dst"})
      for (std::uint8_t& v : e.GetSurface(n)->Pixels) v = static_cast<std::uint8_t>(pick(0, 255));
    TKavSurface expected = *e.GetSurface("Dst");
    const int lightX = large ? pick(bw / 2 - 60, bw / 2 + 60) : pick(-200, 500);
    const int lightY = large ? pick(bh / 2 - 60, bh / 2 + 60) : pick(-200, 500);
    e.DrawBumpFlat("Bump", "Light", "Dst", 0, 0, lightX, lightY);
    PlainBump(*e.GetSurface("Bump"), *e.GetSurface("Light"), expected, 0, 0, lightX, lightY, TRect{0, 0, bw, bh});
    ASSERT_EQ(e.GetSurface("Dst")->Pixels, expected.Pixels) << "round " << round;
  }
}

TEST(BumpTest, MissingSurfacesAreReportedInArgumentOrder) {
  TKavSurfaceEngine e;
  CapturedLog log;
  Filled(e, "B", 2, 2, 0);
  Filled(e, "L", 2, 2, 0);
  e.DrawBumpFlat("X", "L", "B", 0, 0, 0, 0);
  e.DrawBumpFlat("B", "Y", "L", 0, 0, 0, 0);
  e.DrawBumpFlat("B", "L", "Z", 0, 0, 0, 0);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DrawBumpFlat(X,L,B,...) - Bump Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DrawBumpFlat(B,Y,L,...) - Light Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DrawBumpFlat(B,L,Z,...) - Dest Surface does not exists!").size(), 1u);
}

// ---- CreateShaderOfSurface, DrawShader ------------------------------------------------------

struct WeightCase {
  int r, g, b;
  std::vector<int> weights;  // grid points (0,0) (128,0) (255,0) (0,128) ... (255,255)
};

// Worked out from d = (|gx - R| + |gy - G|) div 2, w = round(255 (1 - d / 128 / sin(B pi / 512)))
// and the scaling to a sum of 255.
const WeightCase kWeights[] = {
    {128, 128, 255, {0, 42, 1, 42, 84, 43, 1, 43, 1}},  // mostly centre and its four sides
    {0, 0, 255, {127, 63, 1, 63, 0, 0, 1, 0, 0}},       // towards the top-left
    {255, 128, 128, {0, 0, 39, 0, 41, 134, 0, 0, 41}},  // towards the right
    {200, 30, 90, {0, 99, 156, 0, 0, 0, 0, 0, 0}},
    {31, 111, 253, {47, 20, 0, 85, 58, 7, 34, 7, 0}},    // rounded weights add up to 258
    {64, 64, 1, {0, 0, 0, 0, 255, 0, 0, 0, 0}},          // every weight 0: centre only
    {128, 128, 0, {0, 0, 0, 0, 255, 0, 0, 0, 0}},        // blue 0: only an exact grid point
    {0, 0, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(ShaderTest, WeightsFromColours) {
  TKavSurfaceEngine e;
  const int n = static_cast<int>(std::size(kWeights));
  e.CreateSurface("Sh", n, 1, "", true, 255);
  TKavSurface& s = *e.GetSurface("Sh");
  for (int i = 0; i < n; ++i) {
    s.Pixels[i * 3] = static_cast<std::uint8_t>(kWeights[i].r);
    s.Pixels[i * 3 + 1] = static_cast<std::uint8_t>(kWeights[i].g);
    s.Pixels[i * 3 + 2] = static_cast<std::uint8_t>(kWeights[i].b);
  }
  e.CreateShaderOfSurface("Sh");
  ASSERT_EQ(s.ShaderPlane.size(), s.Pixels.size() * 9);
  ASSERT_EQ(s.NormalPlane.size(), s.Pixels.size());
  const std::size_t plane = s.Pixels.size();
  for (int i = 0; i < n; ++i) {
    std::vector<int> got;
    for (std::size_t k = 0; k < 9; ++k) got.push_back(s.ShaderPlane[k * plane + i * 3]);
    EXPECT_EQ(got, kWeights[i].weights) << "colour " << kWeights[i].r << "," << kWeights[i].g << "," << kWeights[i].b;
  }
}

// A 12 x 3 shader: only row 1, columns 1 .. (12 - 2) div 8 * 8 = 8 are filtered.
Grid ShadeRows(int r, int g, int b, const Grid& dest, std::uint8_t alpha) {
  TKavSurfaceEngine e;
  TKavSurface& s = Filled(e, "Sh", 12, 3, 0);
  for (std::size_t i = 0; i < s.Pixels.size(); i += 3) {
    s.Pixels[i] = static_cast<std::uint8_t>(r);
    s.Pixels[i + 1] = static_cast<std::uint8_t>(g);
    s.Pixels[i + 2] = static_cast<std::uint8_t>(b);
  }
  e.CreateShaderOfSurface("Sh");
  Grey(e, "Dst", dest);
  e.DrawShader("Sh", "Dst", 0, 0, alpha);
  return Colour(*e.GetSurface("Dst"));
}

Grid Rows(int top, int middle, int bottom) {
  return {std::vector<int>(12, top), std::vector<int>(12, middle), std::vector<int>(12, bottom)};
}

TEST(ShaderTest, FilterOfTheDestination) {
  struct Case {
    const char* what;
    int r, g, b;
    Grid dest;
    std::uint8_t alpha;
    std::vector<int> middle;  // row 1 afterwards
  };
  const Case cases[] = {
      // (127 * 200 + 63 * 200 + 1 * 200 + 63 * 100 + 1 * 0) >> 8 = 173
      {"top-left pull", 0, 0, 255, Rows(200, 100, 0), 255, {100, 173, 173, 173, 173, 173, 173, 173, 173, 100, 100, 100}},
      // (173 * 128 + 127 * 100) >> 8 = 136
      {"half alpha", 0, 0, 255, Rows(200, 100, 0), 128, {100, 136, 136, 136, 136, 136, 136, 136, 136, 100, 100, 100}},
      // weights add up to 257: a flat area keeps its value
      {"centre flat", 128, 128, 255, Rows(100, 100, 100), 255, std::vector<int>(12, 100)},
      // weights add up to 258: white stays white instead of wrapping to black
      {"sum above 255", 31, 111, 253, Rows(255, 255, 255), 255, std::vector<int>(12, 255)},
      // centre weight 255: the centre pixel exactly
      {"centre only", 64, 64, 1, Rows(200, 77, 0), 255, std::vector<int>(12, 77)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Grid out = ShadeRows(c.r, c.g, c.b, c.dest, c.alpha);
    EXPECT_EQ(out[0], c.dest[0]);
    EXPECT_EQ(out[1], c.middle);
    EXPECT_EQ(out[2], c.dest[2]);
  }
}

TEST(ShaderTest, NothingForAlphaZeroNarrowPicturesOrMissingWeights) {
  TKavSurfaceEngine e;
  CapturedLog log;
  Filled(e, "Sh", 12, 3, 0);
  Filled(e, "Dst", 12, 3, 50);
  e.DrawShader("Sh", "Dst", 0, 0, 255);  // no weight planes yet
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DrawShader(Sh,Dst,...) - Src Surface has no shader!").size(), 1u);
  e.CreateShaderOfSurface("Sh");
  e.DrawShader("Sh", "Dst", 0, 0, 0);
  const TRect narrow{0, 0, 9, 3};  // (9 - 2) div 8 = 0 columns
  e.DrawShader("Sh", "Dst", 0, 0, 255, &narrow);
  e.DrawShader("Sh", "Dst", 0, 1, 255);  // clipped to two rows: no inner row
  ExpectGrey(*e.GetSurface("Dst"), Rows(50, 50, 50));
}

TEST(ShaderTest, MissingSurfacesAreReported) {
  TKavSurfaceEngine e;
  CapturedLog log;
  Filled(e, "A", 2, 2, 0);
  e.CreateShaderOfSurface("Nope");
  e.DrawShader("Nope", "A", 0, 0, 255);
  e.DrawShader("A", "Gone", 0, 0, 255);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateShaderOfSurface(Nope) - Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DrawShader(Nope,A,...) - Src Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.DrawShader(A,Gone,...) - Dest Surface does not exists!").size(), 1u);
}

TEST(ShaderTest, CopiesOfAShaderPictureKeepTheirWeights) {
  TKavSurfaceEngine e;
  Filled(e, "Sh", 12, 3, 0);
  e.CreateShaderOfSurface("Sh");
  ASSERT_TRUE(e.CreateSurfaceAsCopy("Copy", "Sh"));
  EXPECT_EQ(e.GetSurface("Copy")->ShaderPlane, e.GetSurface("Sh")->ShaderPlane);
}

// ---- hostile arguments ------------------------------------------------------------------

// Random sizes, positions, rectangles, angles and zooms, the same surface on both sides,
// and extreme values: nothing may read or write outside a plane (checked by the
// sanitizers) and alpha planes keep three equal bytes.
TEST(RotationHostileTest, RandomArgumentsStayInBounds) {
  std::mt19937 rng(1234);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int extremes[] = {INT_MIN, INT_MIN + 1, -100000, -1, 0, 1, 100000, INT_MAX - 1, INT_MAX};
  auto coord = [&] { return pick(0, 3) == 0 ? extremes[pick(0, 8)] : pick(-30, 30); };
  const double angles[] = {0, 45, 90, -720.5, 1e9, -1e18, 359.999};
  const double zooms[] = {0.001, 0.0011, 0.5, 1, 2, 3.7, 1e6, 1e300, std::numeric_limits<double>::infinity()};
  const char* names[] = {"A", "B", "C"};
  for (int round = 0; round < 400; ++round) {
    TKavSurfaceEngine e;
    for (const char* n : names) {
      e.CreateSurface(n, pick(1, 24), pick(1, 24), "", pick(0, 3) != 0, 255);
      for (std::uint8_t& b : e.GetSurface(n)->Pixels) b = static_cast<std::uint8_t>(pick(0, 255));
    }
    auto name = [&] { return std::string(names[pick(0, 2)]); };
    TRect rect{coord(), coord(), coord(), coord()};
    const TRect* r = pick(0, 1) ? &rect : nullptr;
    const double angle = angles[pick(0, 6)] + pick(0, 359);
    const double zoom = zooms[pick(0, 8)];
    e.RotoZoomSurface(name(), name(), angle, zoom, pick(0, 1), pick(0, 1));
    e.RotoZoomSurfacePos(name(), name(), coord(), coord(), angle, zoom, r, pick(0, 1), pick(0, 1), pick(0, 1));
    e.ConvertSurfaceToNormalMap(name());
    e.DrawBumpFlat(name(), name(), name(), coord(), coord(), coord(), coord(), r);
    e.CreateShaderOfSurface(name());
    e.DrawShader(name(), name(), coord(), coord(), static_cast<std::uint8_t>(pick(0, 255)), r);
    for (const char* n : names) {
      const TKavSurface& s = *e.GetSurface(n);
      ASSERT_EQ(s.Pixels.size(), static_cast<std::size_t>(s.Width) * s.Height * 3);
      for (std::size_t i = 0; i < s.Alpha.size(); i += 3)
        ASSERT_TRUE(s.Alpha[i] == s.Alpha[i + 1] && s.Alpha[i] == s.Alpha[i + 2]);
    }
  }
}

TEST(RotationHostileTest, LargeWorkSurfaceWithExtremeZooms) {
  TKavSurfaceEngine e;
  e.CreateRotationBuffer(800, 800);
  Filled(e, "Src", 40, 30, 90);
  for (double zoom : {0.001, 0.01, 20.0, 1e5}) {
    e.FillAlphaChannelByValue(kBuffer, 0);
    e.RotoZoomSurfacePos("Src", kBuffer, -200, -200, 30, zoom, nullptr, true, true, true);
    e.RotoZoomSurface("Src", kBuffer, -30, zoom, true, false);
  }
  const TKavSurface& b = *e.GetSurface(kBuffer);
  EXPECT_EQ(b.Pixels[Index(b, 400, 400)], 90) << "the largest zoom covers the centre";
}

}  // namespace
