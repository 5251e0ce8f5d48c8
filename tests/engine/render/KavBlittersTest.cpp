// Blitters: byte rules, grouping, clipping, the sub-pixel blit, lines, alpha-plane
// operations, and the vector row loops against their scalar twins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/BlitRows.h"
#include "engine/render/KavSurfaceEngine.h"
#include "tests/support/TestSupport.h"

namespace {

using kav::BlitPath;
using kav::TKavSurface;
using kav::TKavSurfaceEngine;
using kav::TRect;
using Bytes = std::vector<std::uint8_t>;

// The rules written out independently, with real floor division.
int RefLerp(int d, int s, int t) { return d + static_cast<int>(std::floor((s - d) * t / 256.0)); }
// Adds the source scaled by t / 256, floored, and caps the sum at 255. For d = 100, s = 200, t =
// 255: floor(51000 / 256) = 199, and 100 + 199 = 299 is capped to 255, which is the add value of
// that row in the boundary table.
int RefAdd(int d, int s, int t) { return std::min(255, d + static_cast<int>(std::floor(s * t / 256.0))); }

// The scalar path first, then each vector path the running processor supports. Tests that loop
// over this run each expectation once per usable path.
std::vector<BlitPath> AllPaths() {
  std::vector<BlitPath> paths;
  for (BlitPath p : {BlitPath::Scalar, BlitPath::SSE2, BlitPath::AVX2})
    if (kav::BlitPathSupported(p)) paths.push_back(p);
  return paths;
}

// Holds SSE2 and AVX2 only when they are supported. On a build or processor with neither it is
// empty, and the differential tests turn that into a skip instead of comparing scalar with itself.
std::vector<BlitPath> VectorPaths() {
  std::vector<BlitPath> paths;
  for (BlitPath p : {BlitPath::SSE2, BlitPath::AVX2})
    if (kav::BlitPathSupported(p)) paths.push_back(p);
  return paths;
}

// Restores the blitters' path when a test that changed it ends.
class PathGuard {
 public:
  // Takes the active path at construction and sets it back in the destructor. The tests declare
  // one inside each loop iteration, so every SetBlitPath is undone before the next iteration or
  // test.
  PathGuard() : saved_(kav::ActiveBlitPath()) {}
  ~PathGuard() { kav::SetBlitPath(saved_); }
  // Copying is deleted so that no second object can restore the saved path at another time.
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;

 private:
  BlitPath saved_;
};

// A surface whose colour byte k of pixel (x, y) is colour(x, y, k) and whose alpha is
// alpha(x, y) (three equal bytes); no alpha plane when alpha is empty.
using PixelFn = std::function<int(int x, int y, int k)>;
using AlphaFn = std::function<int(int x, int y)>;
// Gives the alpha plane the same three-bytes-per-pixel layout and the same (y * w + x) * 3 + k
// index as the colour plane. Every colour byte and every alpha byte is written, so the result does
// not depend on what CreateSurface put there.
TKavSurface& Make(TKavSurfaceEngine& e, const std::string& name, int w, int h, const PixelFn& colour,
                  const AlphaFn& alpha = {}) {
  // An empty std::function converts to false, so leaving out the alpha callback creates the
  // surface without an alpha plane.
  e.CreateSurface(name, w, h, "", static_cast<bool>(alpha), 0);
  TKavSurface& s = *e.GetSurface(name);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        // The product is taken in size_t, so y * w is not done in int.
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3 + k;
        s.Pixels[i] = static_cast<std::uint8_t>(colour(x, y, k));
        if (alpha) s.Alpha[i] = static_cast<std::uint8_t>(alpha(x, y));
      }
  return s;
}

// A colour callback that gives the same value to every byte of every pixel.
PixelFn Flat(int v) {
  return [v](int, int, int) { return v; };
}
// Alpha 255 everywhere, which makes every pixel a wholly opaque one for the grouping rules.
AlphaFn Opaque() {
  return [](int, int) { return 255; };
}

// Reads colour byte k (0, 1 or 2) of pixel (x, y) with the plane's row-major index. There is no
// bounds check, so callers pass coordinates inside the surface.
int At(const TKavSurface& s, int x, int y, int k = 0) { return s.Pixels[(static_cast<std::size_t>(y) * s.Width + x) * 3 + k]; }
// Same index as At, on the alpha plane. The surface must have one.
int AlphaAt(const TKavSurface& s, int x, int y, int k = 0) {
  return s.Alpha[(static_cast<std::size_t>(y) * s.Width + x) * 3 + k];
}

// Captures the main log so warnings can be checked.
class BlitTest : public ::testing::Test {
 protected:
  // The warnings counted by the captured log. Tests compare a count taken before a call with one
  // taken after it.
  std::int64_t Warnings() const { return log_.Warnings(); }
  // The last message of the main log. Tests compare it as the exact text a failing operation
  // writes.
  std::string LastLine() const { return kav::LogEngine().MainLog->LastMessage; }

 private:
  // Members are built in declaration order and destroyed in reverse, so this placement holds
  // whatever access section the engine is in.
  kav::test::CapturedLog log_;  // before the engine, so that it outlives it

 protected:
  // The engine under test. Each TEST_F gets a fresh one, so surface names can be reused across
  // tests.
  TKavSurfaceEngine e;
};

// ---- byte rules ------------------------------------------------------------------

TEST(BlitRulesTest, ByteRulesAtTheirBoundaries) {
  // d is the destination byte, s the source byte, t the weight. lerp and add are the expected
  // BlendByte and AddByte results.
  struct Case {
    int d, s, t, lerp, add;
  };
  // Worked rows: (200, 0, 128) gives -200 * 128 / 256 = -100, so 100. (0, 255, 128) gives 127.5,
  // floored to 127. (0, 255, 255) gives 65025 / 256 = 254.0, so 254. An opaque weight therefore
  // does not by itself reproduce the source byte.
  const Case cases[] = {
      {200, 0, 128, 100, 200},  // the floor of a negative product
      {0, 255, 128, 127, 127},  {1, 0, 1, 0, 1},       // -1/256 floors to -1
      {255, 0, 255, 0, 255},    {0, 255, 255, 254, 254}, {37, 200, 0, 37, 37},
      {100, 200, 255, 199, 255}, {255, 255, 255, 255, 255}, {0, 0, 255, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kav::BlendByte(c.d, c.s, c.t), c.lerp) << c.d << "," << c.s << "," << c.t;
    EXPECT_EQ(kav::AddByte(c.d, c.s, c.t), c.add) << c.d << "," << c.s << "," << c.t;
  }
  // The expected values all match (a * b) >> 8. 255 * 128 >> 8 = 127, 255 * 255 >> 8 = 254, and a
  // weight of 256 leaves 200 unchanged.
  EXPECT_EQ(kav::ScaledWeight(255, 128), 127);
  EXPECT_EQ(kav::ScaledWeight(255, 255), 254);
  EXPECT_EQ(kav::ScaledWeight(200, 256), 200);
}

// Every (d, s, t) through the row kernels of every path, against the written-out rules.
// Byte i of a row holds d = i % 256 and s = i / 256; the whole row has alpha t.
int FirstDifference(const Bytes& a, const Bytes& b) {
  // Returns the index of the first byte where the two buffers differ, or -1 when they agree. b
  // must be at least as long as a.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return -1;
}

// One 65536-byte row covers every (d, s) pair, and the outer loop runs all 256 values of t. That
// makes about 16.7 million triples for each kernel on each path.
TEST(BlitRulesTest, EveryByteTripleOnEveryPath) {
  const std::vector<BlitPath> paths = AllPaths();
  // d takes the low byte of the index and s the high byte. The failure message decodes an index
  // back to d and s the same way.
  Bytes d(65536), s(65536), a(65536);
  for (int i = 0; i < 65536; ++i) {
    d[i] = static_cast<std::uint8_t>(i);
    s[i] = static_cast<std::uint8_t>(i >> 8);
  }
  Bytes lerp(65536), grouped(65536), add(65536);
  for (int t = 0; t < 256; ++t) {
    for (int i = 0; i < 65536; ++i) {
      lerp[i] = static_cast<std::uint8_t>(RefLerp(i & 255, i >> 8, t));
      // With a uniform alpha of 255 the whole row is opaque, so blendOpaque must copy s exactly.
      // For d = 0, s = 255 it gives 255, where the formula gives 254. For any t below 255 it must
      // follow the formula.
      grouped[i] = static_cast<std::uint8_t>(t == 255 ? i >> 8 : lerp[i]);  // uniform groups
      add[i] = static_cast<std::uint8_t>(RefAdd(i & 255, i >> 8, t));
    }
    // The alpha row is uniform, so every kernel sees the same weight t on every byte.
    std::fill(a.begin(), a.end(), static_cast<std::uint8_t>(t));
    for (BlitPath path : paths) {
      const kav::BlitKernels& k = kav::KernelsFor(path);
      Bytes out = d;
      // blend and add are expected to follow the floor formulas for every t, 255 included. Only
      // blendOpaque switches to an exact copy.
      k.blend(out.data(), s.data(), a.data(), 65536, 256);
      const int i = FirstDifference(out, lerp);
      // i & 255 and i >> 8 recover d and s from the failing index. ASSERT stops at the first
      // mismatch, so a broken kernel reports one triple instead of thousands.
      ASSERT_EQ(i, -1) << kav::BlitPathName(path) << " blend d=" << (i & 255) << " s=" << (i >> 8) << " t=" << t;
      out = d;
      k.blendOpaque(out.data(), s.data(), a.data(), 65536);
      ASSERT_EQ(FirstDifference(out, grouped), -1) << kav::BlitPathName(path) << " grouped t=" << t;
      out = d;
      k.add(out.data(), s.data(), a.data(), 65536, 256);
      ASSERT_EQ(FirstDifference(out, add), -1) << kav::BlitPathName(path) << " add t=" << t;
    }
  }
}

// ---- vector loops against the scalar twins ------------------------------------------

// Alpha in runs of 0, 255 and random values, as pictures have it, so every group kind
// and every boundary between them occurs.
void FillAlphaRuns(std::mt19937& rng, std::uint8_t* a, int n) {
  // Writes runs of 1 to 40 bytes that are all 0, all 255, or random each. The i < n test cuts the
  // last run at the buffer's end.
  for (int i = 0; i < n;) {
    const int run = 1 + static_cast<int>(rng() % 40), kind = static_cast<int>(rng() % 3);
    for (int j = 0; j < run && i < n; ++j, ++i)
      a[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(rng());
  }
}

// n is the row length passed to each kernel, g the group argument of the grouped kernels, amount
// and tint the tint inputs, alpha the fill's alpha, w the four mix weights. The offsets shift the
// start of the destination, source and alpha rows.
struct KernelCase {
  int n, g, amount, alpha;
  std::uint8_t tint[3];
  kav::MixWeights w;
  int dOff, sOff, aOff;
};

KernelCase RandomKernelCase(std::mt19937& rng) {
  KernelCase c{};
  // A length of 0 occurs too, so every kernel must leave the buffer unchanged for an empty row.
  c.n = static_cast<int>(rng() % 300);
  c.g = 1 + static_cast<int>(rng() % 256);
  c.amount = static_cast<int>(rng() % 256);
  c.alpha = static_cast<int>(rng() % 256);
  for (auto& t : c.tint) t = static_cast<std::uint8_t>(rng());
  // Fractions step by 0.001 from 0 to 0.999.
  const double fx = (rng() % 1000) / 1000.0, fy = (rng() % 1000) / 1000.0;
  // The four weights are the bilinear products of the fractions, scaled to 255 and truncated. For
  // fx = fy = 0.5 each is 63, and they sum to 252, not 255.
  c.w = {static_cast<int>(255 * fx * fy), static_cast<int>(255 * (1 - fx) * fy), static_cast<int>(255 * fx * (1 - fy)),
         static_cast<int>(255 * (1 - fx) * (1 - fy))};
  // Offsets of up to 63 start the rows at varying alignments, so vector loads and stores at every
  // misalignment are exercised.
  c.dOff = static_cast<int>(rng() % 64);
  c.sOff = static_cast<int>(rng() % 64);
  c.aOff = static_cast<int>(rng() % 64);
  return c;
}

// Runs every kernel of one path on copies of the same inputs; all output buffers
// concatenated, guard bytes around each row included.
Bytes RunKernels(const kav::BlitKernels& k, const KernelCase& c, const Bytes& dIn, const Bytes& sIn,
                 const Bytes& aIn) {
  // Each kernel works on a fresh copy of the destination, and the whole buffer is appended, guard
  // bytes before dOff and after the row included. Any write outside the row therefore shows up as
  // a difference.
  Bytes all;
  const std::uint8_t* s = sIn.data() + c.sOff;
  const std::uint8_t* a = aIn.data() + c.aOff;
  auto run = [&](const std::function<void(std::uint8_t*)>& op) {
    Bytes d = dIn;
    op(d.data() + c.dOff);
    all.insert(all.end(), d.begin(), d.end());
  };
  // All eight kernels run in a fixed order, so the scalar and vector concatenations line up byte
  // for byte.
  run([&](std::uint8_t* d) { k.blendOpaque(d, s, a, c.n); });
  run([&](std::uint8_t* d) { k.addOpaque(d, s, a, c.n); });
  run([&](std::uint8_t* d) { k.blend(d, s, a, c.n, c.g); });
  run([&](std::uint8_t* d) { k.add(d, s, a, c.n, c.g); });
  run([&](std::uint8_t* d) { k.blendTint(d, s, a, c.n, c.g, c.tint, c.amount); });
  run([&](std::uint8_t* d) { k.addTint(d, s, a, c.n, c.g, c.tint, c.amount); });
  run([&](std::uint8_t* d) { k.mix(d, s, a, c.n, c.w); });
  // fill reads no source or alpha row. It writes the tint colour with the case's alpha.
  run([&](std::uint8_t* d) { k.fill(d, c.n, c.tint, c.alpha); });
  return all;
}

// A fixed seed makes the 3000 rounds the same on every run. The failure message names the round, n
// and g to reproduce a case.
TEST(BlitDifferentialTest, VectorKernelsMatchScalarOnRandomRows) {
  const std::vector<BlitPath> paths = VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path in this build";
  // Printed, not failed, because a processor without AVX2 is an accepted setup.
  if (!kav::BlitPathSupported(BlitPath::AVX2)) std::printf("AVX2 not available: checking SSE2 only\n");
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    const KernelCase c = RandomKernelCase(rng);
    // 128 spare bytes hold the largest offset, 63, plus the row, and leave guard bytes after it.
    Bytes d(static_cast<std::size_t>(c.n) + 128), s(d.size()), a(d.size());
    for (auto& b : d) b = static_cast<std::uint8_t>(rng());
    for (auto& b : s) b = static_cast<std::uint8_t>(rng());
    FillAlphaRuns(rng, a.data(), static_cast<int>(a.size()));
    // The scalar kernels' output is the reference each vector path must equal exactly.
    const Bytes expected = RunKernels(kav::ScalarKernels(), c, d, s, a);
    for (BlitPath p : paths)
      ASSERT_EQ(RunKernels(kav::KernelsFor(p), c, d, s, a), expected)
          << kav::BlitPathName(p) << " round " << round << " n=" << c.n << " g=" << c.g;
  }
}

// Whole operations, with clipping, tint, same-surface sources and sub-pixel
// positions, give the same bytes on every path.
Bytes RunRandomOperation(BlitPath path, std::uint32_t seed) {
  // Restores the previous path when the function returns, so the path chosen for this run does not
  // leak into later operations or tests.
  PathGuard guard;
  kav::SetBlitPath(path);
  // The number drawn does not depend on the path, so the same seed gives every path the same
  // sizes, contents, position and operation. Only the blitters differ between the compared
  // results.
  std::mt19937 rng(seed);
  TKavSurfaceEngine e;
  const int sw = 1 + static_cast<int>(rng() % 70), sh = 1 + static_cast<int>(rng() % 8);
  const int dw = 1 + static_cast<int>(rng() % 90), dh = 1 + static_cast<int>(rng() % 10);
  // One source in eight has no alpha plane, which takes the blits without per-pixel alpha.
  const bool srcAlpha = rng() % 8 != 0;
  e.CreateSurface("s", sw, sh, "", srcAlpha, 0);
  e.CreateSurface("d", dw, dh, "", true, 0);
  for (const char* name : {"s", "d"}) {
    TKavSurface& t = *e.GetSurface(name);
    for (auto& b : t.Pixels) b = static_cast<std::uint8_t>(rng());
    // Both alpha planes start at zero. The destination always has one, so blits that write alpha
    // are compared too.
    if (t.HasAlpha())
      for (std::size_t i = 0; i < t.Alpha.size(); i += 3) t.Alpha[i] = t.Alpha[i + 1] = t.Alpha[i + 2] = 0;
  }
  TKavSurface& s = *e.GetSurface("s");
  if (srcAlpha) {
    Bytes pixelAlpha(static_cast<std::size_t>(sw) * sh);
    FillAlphaRuns(rng, pixelAlpha.data(), static_cast<int>(pixelAlpha.size()));
    // Each source pixel gets one run-based alpha value, written to all three bytes of the pixel.
    for (std::size_t i = 0; i < pixelAlpha.size(); ++i) s.Alpha[i * 3] = s.Alpha[i * 3 + 1] = s.Alpha[i * 3 + 2] = pixelAlpha[i];
  }
  // x ranges over -40..79 and y over -6..9, so many draws are clipped on one or more sides of a
  // destination at most 90 x 10.
  const int x = static_cast<int>(rng() % 120) - 40, y = static_cast<int>(rng() % 16) - 6;
  // Sub-pixel fractions are multiples of 1/8 added to the whole position.
  const double rx = x + (rng() % 8) / 8.0, ry = y + (rng() % 8) / 8.0;
  // About one draw in three uses a global alpha of exactly 255. The rest use a random alpha, 255
  // included.
  const auto alpha = static_cast<std::uint8_t>(rng() % 3 == 0 ? 255 : rng() % 256);
  // Half the draws have no tint amount. The rest use a random one, 0 included.
  const auto amount = static_cast<std::uint8_t>(rng() % 2 ? 0 : rng() % 256);
  const std::uint32_t tint = rng() & 0xFFFFFF;
  // The rectangle may start left of or above the source and reach beyond it, so source-rectangle
  // clipping is exercised too.
  const TRect r{static_cast<int>(rng() % 10) - 3, static_cast<int>(rng() % 4) - 1, static_cast<int>(rng() % 80),
                static_cast<int>(rng() % 10)};
  const TRect* rect = rng() % 2 ? &r : nullptr;
  // About one draw in ten uses the destination as its own source.
  const std::string src = rng() % 10 == 0 ? "d" : "s";
  switch (rng() % 7) {
    case 0: e.Draw(src, "d", x, y, alpha, tint, amount, rect); break;
    case 1: e.DrawAdd(src, "d", x, y, alpha, tint, amount, rect); break;
    case 2: e.DrawReal(src, "d", rx, ry, alpha, tint, amount, rect); break;
    case 3: e.DrawRealAdd(src, "d", rx, ry, alpha, tint, amount, rect); break;
    case 4: e.DrawRectangle("d", &r, tint, alpha); break;
    case 5: e.DrawCorners(src, "d", x, y, static_cast<int>(rng() % 90), static_cast<int>(rng() % 12), alpha, tint, amount); break;
    // Fills the destination first, then draws the source at full alpha with no tint.
    default: e.DrawRectangle("d", nullptr, tint, alpha); e.Draw(src, "d", x, y, 255, 0, 0, rect); break;
  }
  // The colour plane followed by the alpha plane, so a difference in either fails the comparison.
  Bytes out = e.GetSurface("d")->Pixels;
  out.insert(out.end(), e.GetSurface("d")->Alpha.begin(), e.GetSurface("d")->Alpha.end());
  return out;
}

// Each seed runs the scalar path first, and every vector path must match it byte for byte.
TEST(BlitDifferentialTest, VectorPathsMatchScalarOnWholeOperations) {
  const std::vector<BlitPath> paths = VectorPaths();
  if (paths.empty()) GTEST_SKIP() << "no vector path in this build";
  for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
    const Bytes expected = RunRandomOperation(BlitPath::Scalar, seed);
    for (BlitPath p : paths) ASSERT_EQ(RunRandomOperation(p, seed), expected) << kav::BlitPathName(p) << " seed " << seed;
  }
}

TEST(BlitPathTest, ChoosesTheBestAndRefusesWhatTheProcessorLacks) {
  PathGuard guard;
  // The engine starts on the best path. This holds only because every test that changes the path
  // restores it through a PathGuard.
  EXPECT_EQ(kav::ActiveBlitPath(), kav::BestBlitPath());
  EXPECT_TRUE(kav::SetBlitPath(BlitPath::Scalar));
  EXPECT_EQ(kav::ActiveBlitPath(), BlitPath::Scalar);
  EXPECT_EQ(&kav::ActiveKernels(), &kav::ScalarKernels());
  // Without AVX2, asking for it returns false, leaves the scalar path active, and KernelsFor hands
  // back the scalar table. With AVX2 it must be the best path.
  if (!kav::BlitPathSupported(BlitPath::AVX2)) {
    EXPECT_FALSE(kav::SetBlitPath(BlitPath::AVX2));
    EXPECT_EQ(kav::ActiveBlitPath(), BlitPath::Scalar);
    EXPECT_EQ(&kav::KernelsFor(BlitPath::AVX2), &kav::ScalarKernels());
  } else {
    EXPECT_EQ(kav::BestBlitPath(), BlitPath::AVX2);
  }
}

// ---- Draw and DrawAdd --------------------------------------------------------------

class DrawTest : public BlitTest {};

// Pixel 1 gets 10 + floor(190 * 255 / 256) = 10 + 189 = 199.
TEST_F(DrawTest, GroupsAreCountedFromTheClippedSegmentStart) {
  // Pixel 0 transparent, pixels 1..3 opaque: at x = 0 the first group mixes alpha 0
  // and 255 and follows the formula; at x = -1 the segment starts at pixel 1 and the
  // first group is wholly opaque, so it is copied exactly.
  Make(e, "s", 4, 1, Flat(200), [](int x, int) { return x == 0 ? 0 : 255; });
  // The destination is recreated in each iteration, so every path starts from the same bytes.
  for (BlitPath p : AllPaths()) {
    PathGuard guard;
    kav::SetBlitPath(p);
    Make(e, "d", 4, 1, Flat(10));
    e.Draw("s", "d", 0, 0);
    const TKavSurface& d = *e.GetSurface("d");
    EXPECT_EQ(At(d, 0, 0), 10);
    EXPECT_EQ(At(d, 1, 0), 199) << "an opaque byte in a mixed group follows the formula: L(10, 200, 255)";
    e.FillSurfaceByValue("d", 10);
    e.Draw("s", "d", -1, 0);
    EXPECT_EQ(At(d, 0, 0), 200);
    EXPECT_EQ(At(d, 2, 0, 1), 200) << "bytes 0..7 of the segment form an opaque group, copied exactly";
    EXPECT_EQ(At(d, 2, 0, 2), 199) << "byte 8 is in the byte-wise tail";
    // Deleted so that Make creates the destination anew in the next iteration.
    e.DeleteSurface("d");
  }
}

// The single draw checks the global weight alone: 255 (x) 128 = 127, and L(0, 255, 127) =
// floor(255 * 127 / 256) = 126.
TEST_F(DrawTest, WeightsAndTintFollowTheRules) {
  Make(e, "s", 1, 1, Flat(255), Opaque());
  Make(e, "d", 1, 1, Flat(0));
  e.Draw("s", "d", 0, 0, 128);
  EXPECT_EQ(At(*e.GetSurface("d"), 0, 0), RefLerp(0, 255, 127)) << "255 (x) 128 = 127";
  // Black opaque pixel tinted fully red on black: red 252, green and blue 0.
  for (BlitPath p : AllPaths()) {
    PathGuard guard;
    kav::SetBlitPath(p);
    e.DeleteSurface("s");
    e.DeleteSurface("d");
    Make(e, "s", 20, 1, Flat(0), Opaque());  // long enough for the vector loops
    Make(e, "d", 20, 1, Flat(0));
    // The red byte fits a tint to L(0, 255, 255) = 254 followed by a draw at weight 254: floor(254
    // * 254 / 256) = 252. A tinted draw is therefore not copied exactly even when it is opaque.
    e.Draw("s", "d", 0, 0, 255, 0x0000FF, 255);
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(At(*e.GetSurface("d"), x, 0, 0), 252) << kav::BlitPathName(p);
      EXPECT_EQ(At(*e.GetSurface("d"), x, 0, 1), 0);
      EXPECT_EQ(At(*e.GetSurface("d"), x, 0, 2), 0);
    }
  }
}

// Four pixels give 12 bytes: the first 8 form an opaque group where d + s is exact, and pixel 3
// lies in the tail, where the floor formula applies.
TEST_F(DrawTest, AddSaturatesAndUsesTheGroupRules) {
  Make(e, "s", 4, 1, [](int x, int, int) { return x == 0 ? 200 : 100; }, Opaque());
  Make(e, "d", 4, 1, Flat(100));
  e.DrawAdd("s", "d", 0, 0);
  const TKavSurface& d = *e.GetSurface("d");
  EXPECT_EQ(At(d, 0, 0), 255) << "200 onto 100 saturates";
  EXPECT_EQ(At(d, 1, 0), 200) << "opaque group: d + s";
  // The tail gives 100 + floor(100 * 255 / 256) = 100 + 99 = 199, not 200.
  EXPECT_EQ(At(d, 3, 0), RefAdd(100, 100, 255)) << "tail: d + floor(s * 255 / 256)";
  e.FillSurfaceByValue("d", 100);
  // A black tint at amount 128 takes 100 to 100 - 50 = 50, and the weight is 255 (x) 128 = 127.
  // That gives 100 + floor(50 * 127 / 256) = 100 + 24 = 124.
  e.DrawAdd("s", "d", 0, 0, 128, 0x000000, 128);  // source halved towards black, weight 127
  EXPECT_EQ(At(d, 1, 0), RefAdd(100, RefLerp(100, 0, 128), 127));
}

// Source alpha reaches at most 128 + 30 * 3 = 218, so no group is opaque. Every covered byte
// follows the formula with weight (alpha * 200) >> 8: column 0 gets 128 * 200 >> 8 = 100.
TEST_F(DrawTest, ClipsOnAllFourSides) {
  // 4 x 3 source with distinct pixels; global alpha 200 keeps to the formula everywhere.
  const PixelFn colour = [](int x, int y, int k) { return 20 + 40 * x + 10 * y + k; };
  Make(e, "s", 4, 3, colour, [](int x, int) { return 128 + 30 * x; });
  struct Case {
    int x, y;
  };
  // The positions push the source off each edge, off two edges at once, and wholly off the
  // destination in two cases. Uncovered pixels must keep 7.
  for (const Case c : {Case{-2, 1}, Case{4, 1}, Case{1, -2}, Case{1, 3}, Case{-3, -2}, Case{5, 4}, Case{-4, 0}}) {
    Make(e, "d", 6, 5, Flat(7));
    e.Draw("s", "d", c.x, c.y, 200);
    const TKavSurface& d = *e.GetSurface("d");
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const int sx = x - c.x, sy = y - c.y;
        const bool covered = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
        const int expected = covered ? RefLerp(7, colour(sx, sy, 1), ((128 + 30 * sx) * 200) >> 8) : 7;
        ASSERT_EQ(At(d, x, y, 1), expected) << "at (" << c.x << "," << c.y << ") pixel " << x << "," << y;
      }
    e.DeleteSurface("d");
  }
}

// DrawFlat copies bytes unblended. With x = -10, source columns 10..19 land on destination columns
// 0..9, so destination x holds 10 + x.
TEST_F(DrawTest, SourceRectangleAndNegativePosition) {
  // A 20-pixel source at x = -10 draws its right half at x = 0.
  Make(e, "s", 20, 1, [](int x, int, int) { return x; }, Opaque());
  Make(e, "d", 30, 1, Flat(99));
  e.DrawFlat("s", "d", -10, 0);
  const TKavSurface& d = *e.GetSurface("d");
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(d, x, 0), 10 + x);
  EXPECT_EQ(At(d, 10, 0), 99);
  // A rectangle reaching outside the source is cut to it first.
  const TRect r{15, -3, 40, 5};
  e.DrawFlat("s", "d", 20, 0, &r);
  for (int x = 20; x < 25; ++x) EXPECT_EQ(At(d, x, 0), x - 5);
  EXPECT_EQ(At(d, 25, 0), 99);
}

// Draws with a global alpha of 0 return before the surfaces are looked up, so absent names write
// no warning. The default alpha does look them up and warn.
TEST_F(DrawTest, ZeroAlphaLooksNothingUpAndMissingSurfacesWarn) {
  Make(e, "d", 2, 2, Flat(9));
  e.Draw("absent", "d", 0, 0, 0);
  e.DrawAdd("absent", "d", 0, 0, 0);
  e.DrawReal("absent", "d", 0, 0, 0);
  EXPECT_EQ(Warnings(), 0);
  e.Draw("absent", "d", 0, 0);
  EXPECT_EQ(LastLine(), "TKavSurfaceEngine.Draw(absent,d,...) - Src Surface does not exists!");
  e.Draw("d", "absent", 0, 0);
  EXPECT_EQ(LastLine(), "TKavSurfaceEngine.Draw(d,absent,...) - Dest Surface does not exists!");
}

// A shifted copy onto the same surface done in place would read rows and columns it had already
// written. The expected values are the surface's bytes before the call.
TEST_F(DrawTest, DrawingASurfaceOntoItselfReadsTheOriginal) {
  for (BlitPath p : AllPaths()) {
    PathGuard guard;
    kav::SetBlitPath(p);
    Make(e, "a", 40, 3, [](int x, int y, int) { return x + 50 * y; }, Opaque());
    // After the copy to (1, 1), pixel (1, 1) holds the original (0, 0), which is 0, and (39, 2)
    // holds the original (38, 1), which is 38 + 50.
    e.DrawFlat("a", "a", 1, 1);
    const TKavSurface& a = *e.GetSurface("a");
    EXPECT_EQ(At(a, 1, 1), 0);
    EXPECT_EQ(At(a, 39, 2), 38 + 50);
    // Row 0 was not touched by the copy to (1, 1), so pixel 30 mixes its own 30 with the original
    // column 27 at weight 255 (x) 128 = 127.
    e.Draw("a", "a", 3, 0, 128);
    EXPECT_EQ(At(a, 30, 0), RefLerp(30, 27, 127)) << kav::BlitPathName(p);
    e.DeleteSurface("a");
  }
}

// ---- DrawReal ---------------------------------------------------------------------

class DrawRealTest : public BlitTest {};

// With source 5 x 4, the output is 4 x 3, because the last column and row only serve as taps. For
// i = j = 0, colour(1, 1, 0) = 53 scales to (255 * 53) >> 8 = 52, and the weight is 254, giving
// floor(52 * 254 / 256) = 51.
TEST_F(DrawRealTest, WholePositionLandsOnePixelUpAndLeft) {
  const PixelFn colour = [](int x, int y, int) { return 40 + 10 * x + 3 * y; };
  Make(e, "s", 5, 4, colour, Opaque());
  Make(e, "d", 30, 30, Flat(0));
  e.DrawReal("s", "d", 10.0, 10.0);
  const TKavSurface& d = *e.GetSurface("d");
  // Zero fractions: weight w = 255 on tap (i + 1, j + 1), mixed alpha (255 * 255) >> 8.
  const int a = (255 * 255) >> 8;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(At(d, 10 + i, 10 + j), RefLerp(0, (255 * colour(i + 1, j + 1, 0)) >> 8, a)) << i << "," << j;
  EXPECT_EQ(At(d, 14, 10), 0) << "the last source column only serves as a tap";
  EXPECT_EQ(At(d, 10, 13), 0);
  EXPECT_EQ(At(d, 9, 10), 0);
}

// At 10.5 the two horizontal taps get 127 each, so the alpha is (127 * 255 * 2) >> 8 = 253. For i
// = 0: (127 * 45 + 127 * 65) >> 8 = 54.
TEST_F(DrawRealTest, HalfPositionMixesHorizontalNeighbours) {
  const PixelFn colour = [](int x, int y, int) { return 40 + 20 * x + 5 * y; };
  Make(e, "s", 5, 3, colour, Opaque());
  Make(e, "d", 30, 30, Flat(0));
  e.DrawReal("s", "d", 10.5, 10.0);
  const TKavSurface& d = *e.GetSurface("d");
  const int a = (127 * 255 + 127 * 255) >> 8;
  for (int i = 0; i < 4; ++i) {
    const int mixed = (127 * colour(i, 1, 0) + 127 * colour(i + 1, 1, 0)) >> 8;
    EXPECT_EQ(At(d, 10 + i, 10), RefLerp(0, mixed, a)) << i;
  }
}

// At -2.0 the drawn span is destination columns 0..4, fed by source columns 3..7, and column 5
// stays untouched.
TEST_F(DrawRealTest, NegativePositionsStayContinuous) {
  const PixelFn colour = [](int x, int, int) { return 10 + 20 * x; };
  Make(e, "s", 8, 2, colour, Opaque());
  Make(e, "d", 10, 4, Flat(0));
  const TKavSurface& d = *e.GetSurface("d");
  // x = -2.0: source column c reaches destination column c - 3, as x >= 0 would give,
  // and destination column 0 is drawn as it is at -1.999 and -2.001.
  e.DrawReal("s", "d", -2.0, 1.0);
  EXPECT_EQ(At(d, 0, 1), RefLerp(0, (255 * colour(3, 0, 0)) >> 8, 254));
  EXPECT_EQ(At(d, 4, 1), RefLerp(0, (255 * colour(7, 0, 0)) >> 8, 254));
  EXPECT_EQ(At(d, 5, 1), 0);
  // x = -2.5: destination column 0 mixes source columns 3 and 4.
  e.FillSurfaceByValue("d", 0);
  e.DrawReal("s", "d", -2.5, 1.0);
  EXPECT_EQ(At(d, 0, 1), RefLerp(0, (127 * colour(3, 0, 0) + 127 * colour(4, 0, 0)) >> 8, 253));
  // Positions a hair either side of -2.0 must land within 3 of colour(3) = 70, so no jump of a
  // whole pixel occurs at the integer boundary.
  for (double x : {-1.999, -2.001}) {
    e.FillSurfaceByValue("d", 0);
    e.DrawReal("s", "d", x, 1.0);
    EXPECT_NEAR(At(d, 0, 1), colour(3, 0, 0), 3) << x;
  }
}

// The 3 x 3 source at a whole position yields a 2 x 2 output at columns 1..2, so column 3 keeps
// 200. At column 1, 200 plus about 99 is capped at 255.
TEST_F(DrawRealTest, AddTintAndRejections) {
  Make(e, "s", 3, 3, Flat(100), Opaque());
  Make(e, "d", 1000, 5, Flat(200));
  const TKavSurface& d = *e.GetSurface("d");
  e.DrawRealAdd("s", "d", 1.0, 1.0);
  EXPECT_EQ(At(d, 1, 1), 255);
  EXPECT_EQ(At(d, 3, 1), 200);
  // Positions at or beyond the 800 x 600 screen draw nothing, whatever dest's size.
  e.FillSurfaceByValue("d", 0);
  // 800 and -3 are both rejected, while -2.0 and 799 are accepted, so the accepted range lies
  // between them.
  e.DrawReal("s", "d", 800.0, 1.0);
  e.DrawReal("s", "d", -3.0, 1.0);
  for (std::uint8_t b : d.Pixels) ASSERT_EQ(b, 0);
  e.DrawReal("s", "d", 799.0, 1.0);
  EXPECT_NE(At(d, 799, 1), 0);
  // Tint with global alpha: s' = L(s, C, T), weight a (x) G.
  e.FillSurfaceByValue("d", 0);
  e.DrawReal("s", "d", 1.0, 1.0, 200, 0x0000FF, 100);
  // With all weight on one tap the sample is (255 * 100) >> 8 = 99. The red byte tints 99 towards
  // 255 and the green byte towards 0, each at amount 100, and both draw at weight (254 * 200) >> 8
  // = 198.
  const int mixed = (255 * 100) >> 8, alpha = (255 * 255) >> 8;
  EXPECT_EQ(At(d, 1, 1, 0), RefLerp(0, RefLerp(mixed, 255, 100), (alpha * 200) >> 8));
  EXPECT_EQ(At(d, 1, 1, 1), RefLerp(0, RefLerp(mixed, 0, 100), (alpha * 200) >> 8));
  const auto before = Warnings();
  // NaN writes exactly one warning, and the caller gets no other signal.
  e.DrawReal("s", "d", std::nan(""), 1.0);
  EXPECT_EQ(Warnings(), before + 1);
  EXPECT_EQ(LastLine(), "TKavSurfaceEngine.DrawReal(s,d,...) - Position is not a number!");
}

// ---- copies, tiles, corners -------------------------------------------------------

TEST_F(DrawTest, FlatTileWrapsAroundForAnyOffset) {
  // The source alpha is 0 everywhere, yet it is copied in full, so tiling ignores alpha. The
  // destination's alpha plane keeps 255.
  const PixelFn colour = [](int x, int y, int k) { return 10 * x + y + 100 * k; };
  Make(e, "s", 4, 3, colour, [](int, int) { return 0; });
  // The modulo expressions wrap negative differences: for ox = 5 and x = 0, -5 % 4 is -1 in C++,
  // plus 4 gives 3. Offsets equal to the size behave as 0.
  for (auto [ox, oy] : {std::pair{1, 2}, std::pair{5, -1}, std::pair{0, 0}, std::pair{4, 3}}) {
    Make(e, "d", 4, 3, Flat(255), Opaque());
    e.DrawFlatTile("s", "d", ox, oy);
    const TKavSurface& d = *e.GetSurface("d");
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(At(d, x, y, k), colour(((x - ox) % 4 + 4) % 4, ((y - oy) % 3 + 3) % 3, k))
              << ox << "," << oy << " at " << x << "," << y;
    EXPECT_EQ(AlphaAt(d, 0, 0), 255) << "alpha untouched";
    e.DeleteSurface("d");
  }
}

// The 6 x 4 box at (1, 1) takes its left half from the source's left columns and its right half
// from the right columns. Box column 3, destination x = 4, reads source column 7, and the
// bottom-right (6, 4) reads (9, 9).
TEST_F(DrawTest, CornersBuildABoxFromTheFourCorners) {
  const PixelFn colour = [](int x, int y, int) { return 10 + 20 * x + y; };
  Make(e, "s", 10, 10, colour, Opaque());
  Make(e, "d", 8, 6, Flat(0));
  e.DrawCorners("s", "d", 1, 1, 6, 4, 254);  // weight 255 (x) 254 = 253
  const TKavSurface& d = *e.GetSurface("d");
  struct Case {
    int dx, dy, sx, sy;
  };
  for (const Case c : {Case{1, 1, 0, 0}, Case{3, 2, 2, 1}, Case{4, 1, 7, 0}, Case{6, 2, 9, 1}, Case{1, 3, 0, 8},
                       Case{6, 4, 9, 9}})
    EXPECT_EQ(At(d, c.dx, c.dy), RefLerp(0, colour(c.sx, c.sy, 0), 253)) << c.dx << "," << c.dy;
  EXPECT_EQ(At(d, 7, 1), 0);
  EXPECT_EQ(At(d, 1, 5), 0);
  // An odd width covers one column less; width or height 1 draws nothing.
  Make(e, "w", 60, 4, Flat(100), Opaque());
  Make(e, "wide", 120, 3, Flat(0));
  e.DrawCorners("w", "wide", 0, 0, 101, 2, 254);
  EXPECT_NE(At(*e.GetSurface("wide"), 99, 0), 0);
  EXPECT_EQ(At(*e.GetSurface("wide"), 100, 0), 0);
  e.DrawCorners("w", "wide", 0, 2, 50, 1);
  EXPECT_EQ(At(*e.GetSurface("wide"), 0, 2), 0);
}

// ---- lines --------------------------------------------------------------------------

class LineTest : public BlitTest {};

// The colour 0x0000FF lands in byte 0. Full coverage gives (255 * 255) >> 8 = 254 per covered
// pixel.
TEST_F(LineTest, HorizontalLineSkipsColumnZeroAndWeighsItsEnd) {
  Make(e, "d", 20, 10, Flat(0));
  e.DrawLine("d", 255, 0, 5, 10, 5, 0x0000FF);
  const TKavSurface& d = *e.GetSurface("d");
  EXPECT_EQ(At(d, 0, 5), 0) << "column 0 is never drawn";
  for (int x = 1; x < 10; ++x) EXPECT_EQ(At(d, x, 5), (255 * 255) >> 8) << x;
  EXPECT_EQ(At(d, 10, 5), (255 * 128) >> 8) << "end point covered by half: 127.5 rounds to 128";
  EXPECT_EQ(At(d, 11, 5), 0);
  EXPECT_EQ(At(d, 5, 5, 1), 0) << "green and blue of the colour are 0";
  for (int x = 0; x < 20; ++x) EXPECT_EQ(At(d, x, 6), 0) << "no coverage, no change";
}

// Swapping the end points must give identical bytes. A vertical line at x = 4 from y = 1 to 9
// fills rows 2..8 with 254 and leaves columns 3 and 5 untouched.
TEST_F(LineTest, DirectionDoesNotMatterAndSteepLinesRunVertically) {
  Make(e, "a", 12, 12, Flat(50));
  Make(e, "b", 12, 12, Flat(50));
  e.DrawLine("a", 200, 1.3, 2.2, 9.6, 7.9, 0xFFFFFF);
  e.DrawLine("b", 200, 9.6, 7.9, 1.3, 2.2, 0xFFFFFF);
  EXPECT_EQ(e.GetSurface("a")->Pixels, e.GetSurface("b")->Pixels);
  Make(e, "v", 12, 12, Flat(0));
  e.DrawLine("v", 255, 4, 1, 4, 9, 0xFFFFFF);
  const TKavSurface& v = *e.GetSurface("v");
  for (int y = 2; y < 9; ++y) {
    EXPECT_EQ(At(v, 4, y), 254) << y;
    EXPECT_EQ(At(v, 3, y), 0);
    EXPECT_EQ(At(v, 5, y), 0);
  }
}

// 0x000064 puts 100 in byte 0, so 200 plus about 99 caps at 255. Byte 2 gets 0 added and keeps
// 200.
TEST_F(LineTest, AddSaturatesAndBadLinesDrawNothing) {
  Make(e, "d", 20, 10, Flat(200));
  e.DrawLineAdd("d", 255, 2, 3, 8, 3, 0x000064);
  const TKavSurface& d = *e.GetSurface("d");
  EXPECT_EQ(At(d, 4, 3, 0), 255);
  EXPECT_EQ(At(d, 4, 3, 2), 200);
  const Bytes before = d.Pixels;
  e.DrawLine("d", 255, 5, 5, 5, 5, 0);
  EXPECT_EQ(d.Pixels, before) << "zero length";
  // An infinite coordinate warns and leaves the pixels unchanged.
  e.DrawLine("d", 255, 1, 1, INFINITY, 5, 0);
  EXPECT_EQ(d.Pixels, before);
  EXPECT_EQ(LastLine(), "TKavSurfaceEngine.DrawLine(d,...) - Coordinates are not numbers!");
  // Far-away end points only walk the visible part.
  e.DrawLine("d", 255, -1e15, 2, 1e15, 2, 0);
  EXPECT_EQ(At(d, 1, 2), 0);
  EXPECT_EQ(At(d, 19, 2), 0) << "the last column is drawn";
  EXPECT_EQ(At(d, 0, 2), 200);
}

// ---- fills and alpha planes ------------------------------------------------------------

class AlphaPlaneTest : public BlitTest {};

// The surface starts without an alpha plane. The fill creates one, the clipped rectangle covers x
// >= 2 and y < 2, and the rest of the new plane holds 255.
TEST_F(AlphaPlaneTest, FillAlphaClipsItsRectangleAndMakesAPlane) {
  Make(e, "s", 4, 3, Flat(1));  // no alpha plane yet
  const TRect r{2, -5, 10, 2};
  e.FillAlphaChannelByValue("s", 9, &r);
  const TKavSurface& s = *e.GetSurface("s");
  ASSERT_TRUE(s.HasAlpha());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(AlphaAt(s, x, y, 2), x >= 2 && y < 2 ? 9 : 255) << x << "," << y;
  // Without a rectangle the whole plane is filled. 36 bytes is 4 x 3 pixels times three, and the
  // colour bytes keep 1.
  e.FillAlphaChannelByValue("s", 4);
  EXPECT_EQ(s.Alpha, Bytes(36, 4));
  EXPECT_EQ(s.Pixels, Bytes(36, 1));
  e.FillSurfaceByValue("s", 77);
  EXPECT_EQ(s.Pixels, Bytes(36, 77));
}

// Copying at (2, 1) puts source (0, 0) = 0 at destination (2, 1) and source (1, 0) = 10 at (3, 1),
// clipping the rest. Other destination alpha keeps 255.
TEST_F(AlphaPlaneTest, CopySwapAndFlip) {
  Make(e, "s", 3, 2, Flat(5), [](int x, int y) { return 10 * x + y; });
  Make(e, "d", 4, 2, Flat(6), Opaque());
  e.CopyAlphaChannel("s", "d", 2, 1);
  const TKavSurface& d = *e.GetSurface("d");
  EXPECT_EQ(AlphaAt(d, 2, 1), 0);
  EXPECT_EQ(AlphaAt(d, 3, 1), 10);
  EXPECT_EQ(AlphaAt(d, 1, 1), 255);
  EXPECT_EQ(AlphaAt(d, 2, 0), 255);
  EXPECT_EQ(At(d, 2, 1), 6) << "colour untouched";
  // The swap exchanges the planes: colour (2, 1) becomes the old alpha 10 * 2 + 1 = 21, and the
  // alpha becomes the old colour 5.
  e.SwapAlphaChannel("s");
  const TKavSurface& s = *e.GetSurface("s");
  EXPECT_EQ(At(s, 2, 1), 21);
  EXPECT_EQ(AlphaAt(s, 2, 1), 5);
  // Rows 1 2 3 4 and 1 2 3, both planes.
  Make(e, "even", 4, 1, [](int x, int, int k) { return 1 + x + 10 * k; }, [](int x, int) { return 100 + x; });
  Make(e, "odd", 3, 1, [](int x, int, int) { return 1 + x; });
  e.FlipHorizontal("even");
  e.FlipHorizontal("odd");
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(At(*e.GetSurface("even"), x, 0, 0), 4 - x);
    EXPECT_EQ(At(*e.GetSurface("even"), x, 0, 2), 24 - x) << "a pixel's bytes stay in order";
    EXPECT_EQ(AlphaAt(*e.GetSurface("even"), x, 0), 103 - x);
  }
  for (int x = 0; x < 3; ++x) EXPECT_EQ(At(*e.GetSurface("odd"), x, 0), 3 - x);
}

// One pass sets each pixel to the floored mean of its four neighbours, without the pixel itself.
// The centre 255 gives 255 >> 2 = 63 to its four neighbours and the centre becomes 0.
TEST_F(AlphaPlaneTest, BlurAveragesTheFourNeighboursPassByPass) {
  const AlphaFn dot = [](int x, int y) { return x == 1 && y == 1 ? 255 : 0; };
  Make(e, "s", 3, 3, Flat(0), dot);
  Make(e, "one", 3, 3, Flat(8), Opaque());
  e.BlurAlphaChannel("s", "one", 1);
  const int onePass[3][3] = {{0, 63, 0}, {63, 0, 63}, {0, 63, 0}};
  const TKavSurface& one = *e.GetSurface("one");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(AlphaAt(one, x, y), onePass[y][x]) << x << "," << y;
  EXPECT_EQ(At(one, 1, 1), 8) << "colour untouched";
  // The second pass starts from the first one's result; outside neighbours are the
  // pixel itself. A smaller dest takes the top-left part.
  Make(e, "two", 2, 2, Flat(0), Opaque());
  e.BlurAlphaChannel("s", "two", 2);
  const TKavSurface& two = *e.GetSurface("two");
  EXPECT_EQ(AlphaAt(two, 0, 0), (63 + 0 + 0 + 63) >> 2);
  EXPECT_EQ(AlphaAt(two, 1, 0), (0 + 0 + 63 + 0) >> 2);
  EXPECT_EQ(AlphaAt(two, 1, 1), (63 * 4) >> 2);
  // A pass count of 0 returns before the lookup, so even a missing source writes no warning.
  e.BlurAlphaChannel("s", "two", 0);
  e.BlurAlphaChannel("nothing", "two", 0);
  EXPECT_EQ(Warnings(), 0) << "no passes, nothing at all";
  e.BlurAlphaChannel("nothing", "two", 3);
  EXPECT_EQ(LastLine(), "TKavSurfaceEngine.BlurAlphaChannel(nothing,two,3) - Src Surface does not exists!");
}

// The grey is the integer mean: (10 + 20 + 31) / 3 = 20, written to all three bytes. Pixels the 3
// x 2 source does not cover keep 1, and the destination's alpha keeps 255.
TEST_F(AlphaPlaneTest, BlackAndWhiteWritesTheGreyIntoDest) {
  Make(e, "s", 3, 2, [](int x, int, int k) { return x == 0 ? (k == 0 ? 10 : k == 1 ? 20 : 31) : 255; });
  Make(e, "d", 2, 3, Flat(1), Opaque());
  e.BlackAndWhite("s", "d");
  const TKavSurface& d = *e.GetSurface("d");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(At(d, 0, 1, k), 20) << "(10 + 20 + 31) div 3";
  EXPECT_EQ(At(d, 1, 0), 255);
  EXPECT_EQ(At(d, 0, 2), 1) << "beyond the source";
  EXPECT_EQ(AlphaAt(d, 0, 0), 255);
}

class FrameTest : public BlitTest {};

// The expected alphas rise from 0 at 10 to 255 at 100 and fall back to 0 at 200: 55 is halfway up
// (127.5 to 128) and 150 halfway down. Radius 0 puts the source one pixel in, so the 6 x 1 source
// gives an 8 x 3 frame filled with the colour, low byte first.
TEST_F(FrameTest, RampMapsTheUnblurredAlphaWithRadiusZero) {
  const int values[] = {100, 55, 200, 10, 9, 150};
  Make(e, "s", 6, 1, Flat(0), [&](int x, int) { return values[x]; });
  Make(e, "d", 9, 4, Flat(0));
  e.DrawFrame("s", "d", 0x123456, 0, 10, 100, 200, 255, false);
  const TKavSurface& d = *e.GetSurface("d");
  const int expected[] = {255, 128, 0, 0, 0, 128};  // 127.5 rounds to even 128; 150: 255 * 50 / 100
  for (int x = 0; x < 6; ++x) EXPECT_EQ(AlphaAt(d, 1 + x, 1), expected[x]) << values[x];
  EXPECT_EQ(AlphaAt(d, 0, 0), 0);
  EXPECT_EQ(AlphaAt(d, 8, 3), 255) << "beyond the 8 x 3 frame dest keeps its (opaque) alpha";
  EXPECT_EQ(At(d, 0, 0, 0), 0x56);
  EXPECT_EQ(At(d, 7, 2, 2), 0x12);
  EXPECT_EQ(At(d, 8, 0, 0), 0) << "colour only within the frame";
}

// When low equals mid the peak 200 sits at 50, and values above it fall towards 52: 51 gives 100
// and 52 gives 0. A low above mid leaves the alpha plane unchanged.
TEST_F(FrameTest, ZeroWidthRampGivesThePeakAtLow) {
  Make(e, "s", 3, 1, Flat(0), [](int x, int) { return 50 + x; });
  Make(e, "d", 5, 3, Flat(0), Opaque());
  e.DrawFrame("s", "d", 0, 0, 50, 50, 52, 200, false);
  const TKavSurface& d = *e.GetSurface("d");
  EXPECT_EQ(AlphaAt(d, 1, 1), 200);
  EXPECT_EQ(AlphaAt(d, 2, 1), 100);
  EXPECT_EQ(AlphaAt(d, 3, 1), 0);
  const Bytes before = d.Alpha;
  e.DrawFrame("s", "d", 0, 0, 60, 50, 70, 200, false);
  EXPECT_EQ(d.Alpha, before) << "low > mid: nothing";
}

// A 2 x 2 opaque shape blurred with radius 5 must give an alpha symmetric under the left-right
// mirror and across the diagonal. The source then drawn on top gives L(0, 30, 255) = 29 in its
// mixed group.
TEST_F(FrameTest, GlowSurroundsTheShapeAndKeepsTheSource) {
  // The game's call: red glow, radius 5, ramp 0..50..255.
  Make(e, "s", 4, 4, Flat(30), [](int x, int y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? 255 : 0; });
  Make(e, "d", 16, 16, Flat(0));
  e.DrawFrame("s", "d", 0xFF0000, 5, 0, 50, 255, 255, true);
  const TKavSurface& d = *e.GetSurface("d");
  EXPECT_EQ(AlphaAt(d, 0, 0), 0);
  EXPECT_GT(AlphaAt(d, 7, 5), 0) << "the glow reaches beyond the shape";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(AlphaAt(d, x, y), AlphaAt(d, 15 - x, y)) << "symmetric";
      ASSERT_EQ(AlphaAt(d, x, y), AlphaAt(d, y, x));
    }
  EXPECT_EQ(AlphaAt(d, 7, 7), 255) << "the unblurred shape's alpha is kept";
  EXPECT_EQ(At(d, 7, 7, 0), RefLerp(0, 30, 255)) << "and the source drawn over the glow (a mixed group)";
  EXPECT_EQ(At(d, 0, 0, 2), 0xFF);
  // A radius of 20000 is refused with a warning.
  e.DrawFrame("s", "d", 0, 20000, 0, 50, 255, 255, false);
  EXPECT_EQ(LastLine(), "TKavSurfaceEngine.DrawFrame(s,d,...) - Frame is too large!");
}

// ---- warnings ------------------------------------------------------------------------

TEST_F(BlitTest, MissingSurfacesWarnWithTheOperationsOwnText) {
  // Every case names a missing surface, so each call must write exactly one warning with its own
  // text. The end check shows that no case touched x's pixels.
  Make(e, "x", 2, 2, Flat(0), Opaque());
  struct Case {
    std::function<void()> call;
    std::string text;
  };
  const std::string p = "TKavSurfaceEngine.";
  const TRect r{0, 0, 1, 1};
  const Case cases[] = {
      {[&] { e.DrawAdd("m", "x", 0, 0); }, p + "DrawAdd(m,x,...) - Src Surface does not exists!"},
      {[&] { e.DrawAdd("x", "m", 0, 0); }, p + "DrawAdd(x,m,...) - Dest Surface does not exists!"},
      {[&] { e.DrawReal("m", "x", 0, 0); }, p + "DrawReal(m,x,...) - Src Surface does not exists!"},
      {[&] { e.DrawRealAdd("x", "m", 0, 0); }, p + "DrawRealAdd(x,m,...) - Dest Surface does not exists!"},
      {[&] { e.DrawFlat("m", "m2", 0, 0); }, p + "DrawFlat(m,m2,...) - Src Surface does not exists!"},
      {[&] { e.DrawFlatTile("x", "m", 0, 0); }, p + "DrawFlatTile(x,m,...) - Dest Surface does not exists!"},
      {[&] { e.DrawCorners("m", "x", 0, 0, 4, 4); }, p + "DrawCorners(m,x,...) - Src Surface does not exists!"},
      {[&] { e.DrawRectangle("m", &r, 0, 1); }, p + "DrawRectangle(m,...) - Dest Surface does not exists!"},
      {[&] { e.DrawLine("m", 1, 0, 0, 1, 1, 0); }, p + "DrawLine(m,...) - Dest Surface does not exists!"},
      {[&] { e.DrawLineAdd("m", 1, 0, 0, 1, 1, 0); }, p + "DrawLineAdd(m,...) - Dest Surface does not exists!"},
      {[&] { e.FillSurfaceByValue("m", 1); }, p + "FillSurfaceByValue(m,..) - Surface does not exists!"},
      {[&] { e.FillAlphaChannelByValue("m", 1); }, p + "FillAlphaChannelByValue(m,...) - Surface does not exists!"},
      {[&] { e.CopyAlphaChannel("m", "x", 0, 0); }, p + "CopyAlphaChannel(m,x) - Src Surface does not exists!"},
      {[&] { e.CopyAlphaChannel("x", "m", 0, 0); }, p + "CopyAlphaChannel(x,m) - Dest Surface does not exists!"},
      {[&] { e.SwapAlphaChannel("m"); }, p + "SwapAlphaChannel(m) - Surface does not exists!"},
      {[&] { e.MoveBits("x", "m"); }, p + "MoveBits(x,m) - Dest Surface does not exists!"},
      {[&] { e.BlurAlphaChannel("x", "m", 2); }, p + "BlurAlphaChannel(x,m,2) - Dest Surface does not exists!"},
      {[&] { e.BlackAndWhite("m", "x"); }, p + "BlackAndWhite(m,x) - Src Surface does not exists!"},
      {[&] { e.DrawFrame("m", "x", 0, 1, 0, 1, 2, 3, false); }, p + "DrawFrame(m,x,...) - Src Surface does not exists!"},
      {[&] { e.FlipHorizontal("m"); }, p + "FlipHorizontal(m) - Surface does not exists!"},
  };
  // Taken before the calls, so a case that wrote into x despite its missing partner would fail the
  // last check.
  const Bytes before = e.GetSurface("x")->Pixels;
  for (const Case& c : cases) {
    const auto count = Warnings();
    c.call();
    EXPECT_EQ(Warnings(), count + 1) << c.text;
    EXPECT_EQ(LastLine(), c.text);
  }
  EXPECT_EQ(e.GetSurface("x")->Pixels, before);
}

}  // namespace
