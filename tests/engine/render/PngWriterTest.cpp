/*
 * Checks WritePng and ReadPngForTest by writing RGB and RGB-plus-alpha images into a per-test
 * temporary folder, then reading each file back two ways: as raw bytes to inspect the signature
 * and header fields, and through the reader to compare pixels. The tests cover round trips,
 * overwriting a file, the largest accepted side, refused sizes and null pixels, a missing folder,
 * an empty path and unreadable files. The reader's outputs are seeded with stale values so the
 * tests can see that it resets them.
 */
#include "engine/render/PngWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class PngWriterTest : public ::testing::Test {
 protected:
  // Each test gets its own folder_, so names never collide across tests, while the same name
  // within one test names the same file, which ReplacesAnExistingFile relies on.
  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }

  test::TempFolder folder_;
};

// Colour bytes that differ per pixel and per channel.
std::vector<std::uint8_t> Pattern(int width, int height, int seed) {
  // The size is computed in size_t after the cast, so width*height*3 is not multiplied in int. For
  // seed 1 the first bytes are 101, 138, 175, and i 5 gives 286 & 0xFF = 30.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>((i * 37 + i / 7 + seed * 101) & 0xFF);
  return bytes;
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// IHDR follows the 8-byte signature and the chunk's length and type.
struct Header {
  int bitDepth;
  int colorType;
};
// Offsets 24 and 25 hold the IHDR bit depth and colour type: 8 signature bytes, then 4 each of
// length, type, width and height come first. Files shorter than 26 bytes give -1 for both, so the
// comparisons fail instead of reading past the end.
Header HeaderOf(const std::string& file) {
  if (file.size() < 26) return {-1, -1};
  return {static_cast<unsigned char>(file[24]), static_cast<unsigned char>(file[25])};
}

TEST_F(PngWriterTest, RgbRoundTripWritesAnOpaqueTruecolourFile) {
  const int width = 7;
  const int height = 5;
  const std::vector<std::uint8_t> rgb = Pattern(width, height, 1);
  const std::string path = PathOf("opaque.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, width, height, rgb.data(), nullptr, &error)) << error;

  const std::string file = test::ReadAll(path);
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(HeaderOf(file).bitDepth, 8);
  // Colour type 2 is truecolour without alpha, which is what a null alpha pointer must produce.
  EXPECT_EQ(HeaderOf(file).colorType, 2);

  int w = 0;
  int h = 0;
  std::string readRgb;
  // Seeded non-empty to show that the reader empties the alpha output for a file without alpha.
  std::string readAlpha = "stale";
  ASSERT_TRUE(ReadPngForTest(path, w, h, readRgb, readAlpha));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  EXPECT_EQ(readRgb, AsString(rgb));
  EXPECT_TRUE(readAlpha.empty());
  // No file with the .temp suffix may remain beside the target after a successful write.
  EXPECT_FALSE(fs::exists(path + ".temp"));
}

TEST_F(PngWriterTest, RgbaRoundTripTakesAlphaFromTheFirstByteOfEachAlphaPixel) {
  const int width = 800;
  const int height = 600;
  const std::vector<std::uint8_t> rgb = Pattern(width, height, 2);
  // The second and third byte of each alpha pixel differ from the first and must be ignored.
  std::vector<std::uint8_t> alphaPlane(rgb.size());
  std::string expectedAlpha;
  for (std::size_t i = 0; i < alphaPlane.size() / 3; ++i) {
    // For example, pixel 801 gets (801*13 + 1) & 0xFF = 10414 & 255 = 174.
    const auto a = static_cast<std::uint8_t>((i * 13 + i / 800) & 0xFF);
    alphaPlane[i * 3] = a;
    alphaPlane[i * 3 + 1] = static_cast<std::uint8_t>(a ^ 0x5A);
    alphaPlane[i * 3 + 2] = static_cast<std::uint8_t>(~a);
    expectedAlpha += static_cast<char>(a);
  }
  const std::string path = PathOf("frame.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, width, height, rgb.data(), alphaPlane.data(), &error)) << error;
  // Colour type 6 is truecolour with alpha.
  EXPECT_EQ(HeaderOf(test::ReadAll(path)).colorType, 6);

  int w = 0;
  int h = 0;
  std::string readRgb;
  std::string readAlpha;
  ASSERT_TRUE(ReadPngForTest(path, w, h, readRgb, readAlpha));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  // Comparing with == inside EXPECT_TRUE means a failure prints none of the 1,440,000 bytes.
  EXPECT_TRUE(readRgb == AsString(rgb));
  EXPECT_TRUE(readAlpha == expectedAlpha);
}

TEST_F(PngWriterTest, ReplacesAnExistingFile) {
  const std::string path = PathOf("snap.png");
  const std::vector<std::uint8_t> first = Pattern(4, 4, 3);
  const std::vector<std::uint8_t> second = Pattern(3, 2, 4);
  ASSERT_TRUE(WritePng(path, 4, 4, first.data(), nullptr));
  ASSERT_TRUE(WritePng(path, 3, 2, second.data(), nullptr));
  int w = 0;
  int h = 0;
  std::string rgb;
  std::string alpha;
  ASSERT_TRUE(ReadPngForTest(path, w, h, rgb, alpha));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(rgb, AsString(second));
}

TEST_F(PngWriterTest, LargestSideIsAccepted) {
  // 16384 is accepted, while RefusesBadSizesAndMissingPixels shows that 16385 is refused.
  const std::vector<std::uint8_t> row = Pattern(16384, 1, 5);
  ASSERT_TRUE(WritePng(PathOf("wide.png"), 16384, 1, row.data(), nullptr));
  int w = 0;
  int h = 0;
  std::string rgb;
  std::string alpha;
  ASSERT_TRUE(ReadPngForTest(PathOf("wide.png"), w, h, rgb, alpha));
  EXPECT_EQ(w, 16384);
  EXPECT_EQ(h, 1);
}

TEST_F(PngWriterTest, RefusesBadSizesAndMissingPixels) {
  struct Case {
    int width;
    int height;
    bool pixels;
  };
  // The cases are zero, negative, one-over-limit, INT_MAX-squared and INT_MIN sides, plus a valid
  // 2 x 2 with null pixels. tiny holds only 12 bytes, enough for 2 x 2 RGB, so larger sizes must
  // be rejected before any pixel is read.
  const Case cases[] = {{0, 5, true},     {5, 0, true},      {-1, 5, true},
                        {5, -1, true},    {16385, 1, true},  {1, 16385, true},
                        {INT_MAX, INT_MAX, true}, {INT_MIN, 1, true}, {2, 2, false}};
  const std::vector<std::uint8_t> tiny(12, 0x80);
  for (const Case& c : cases) {
    const std::string path = PathOf("bad.png");
    std::string error;
    const std::uint8_t* pixels = c.pixels ? tiny.data() : nullptr;
    // The same pointer serves as both RGB and alpha. Every case must fail, set the error text and
    // create no file.
    EXPECT_FALSE(WritePng(path, c.width, c.height, pixels, pixels, &error))
        << c.width << " x " << c.height;
    EXPECT_FALSE(error.empty()) << c.width << " x " << c.height;
    EXPECT_FALSE(fs::exists(path));
    // The error text is optional.
    EXPECT_FALSE(WritePng(path, c.width, c.height, pixels, nullptr));
  }
}

TEST_F(PngWriterTest, MissingFolderFailsAndLeavesNothingBehind) {
  // The parent folder is never created, so the write fails. The error must name the file, and the
  // test folder must stay empty afterwards.
  const fs::path missing = folder_.Path() / "no-such-folder";
  const std::string path = (missing / "shot.png").string();
  const std::vector<std::uint8_t> rgb = Pattern(2, 2, 6);
  std::string error;
  EXPECT_FALSE(WritePng(path, 2, 2, rgb.data(), nullptr, &error));
  EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(PngWriterTest, EmptyPathFails) {
  const std::vector<std::uint8_t> rgb = Pattern(1, 1, 7);
  std::string error;
  EXPECT_FALSE(WritePng("", 1, 1, rgb.data(), nullptr, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(PngWriterTest, ReaderRejectsMissingBrokenAndTruncatedFiles) {
  const std::vector<std::uint8_t> rgb = Pattern(16, 16, 8);
  const std::string good = PathOf("good.png");
  ASSERT_TRUE(WritePng(good, 16, 16, rgb.data(), nullptr));
  const std::string bytes = test::ReadAll(good);
  {
    // truncated.png keeps only the first half of a valid file's bytes, and empty.png is created
    // with no bytes at all.
    std::ofstream(PathOf("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(PathOf("garbage.png"), std::ios::binary) << "not a picture at all";
    std::ofstream(PathOf("empty.png"), std::ios::binary);
  }
  for (const char* name : {"missing.png", "truncated.png", "garbage.png", "empty.png"}) {
    int w = -1;
    int h = -1;
    std::string readRgb = "stale";
    std::string readAlpha;
    EXPECT_FALSE(ReadPngForTest(PathOf(name), w, h, readRgb, readAlpha)) << name;
    // A failed read must reset the width to 0 and empty the RGB output rather than leave the -1
    // and stale seeds.
    EXPECT_EQ(w, 0) << name;
    EXPECT_TRUE(readRgb.empty()) << name;
  }
}

}  // namespace
}  // namespace kav
