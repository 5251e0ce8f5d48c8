// The surface store's copies and work surfaces, and the PNG and JPEG loaders from
// disk and from the resource archive, with broken and hostile pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/render/FileFolder.h"
#include "engine/render/KavImageDecoders.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace kav {
namespace {

using test::ArchiveBytes;
using test::CapturedLog;
using test::Jpeg;
using test::Png;
using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// Three equal bytes per pixel, as the alpha plane keeps them.
Bytes Tripled(const Bytes& values) {
  Bytes out;
  // Each value becomes three copies, so {77, 128} gives {77, 77, 77, 128, 128, 128}, the layout
  // the Alpha plane is compared against.
  for (std::uint8_t v : values) out.insert(out.end(), 3, v);
  return out;
}

// Shorthand for a plane of count equal bytes, used for expected opaque (255) or transparent (0)
// alpha and for filler planes.
Bytes Filled(std::size_t count, std::uint8_t v) { return Bytes(count, v); }

// ---- Store -----------------------------------------------------------------------

TEST(KavSurfaceStoreTest, CopyTakesEveryPlaneAndLeavesTheSourceNameEmpty) {
  // The log is captured before the engine exists so that every line the engine writes, including
  // the two refusals checked at the end, is counted.
  CapturedLog log;
  TKavSurfaceEngine e;
  // With true and 9 the surface gets an alpha plane; the copy's Alpha is later expected as twelve
  // 9s, that is 2 * 2 * 3 bytes of that value.
  ASSERT_TRUE(e.CreateSurface("src", 2, 2, "pics/src.png", true, 9));
  TKavSurface& src = *e.GetSurface("src");
  // Twelve colour bytes, three per pixel for the four pixels; distinct values let the comparison
  // catch any reordering.
  src.Pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  src.NormalPlane = Filled(12, 4);
  // The shader plane is given 108 bytes, nine times the 12 of the other planes; the copy must keep
  // whatever length the source plane has.
  src.ShaderPlane = Filled(108, 5);
  // A surface created without alpha, to show that a copy gets only the planes its source has.
  ASSERT_TRUE(e.CreateSurface("plain", 1, 1, "", false, 0));

  ASSERT_TRUE(e.CreateSurfaceAsCopy("copy", "src"));
  const TKavSurface& copy = *e.GetSurface("copy");
  EXPECT_EQ(copy.Width, 2);
  EXPECT_EQ(copy.Height, 2);
  EXPECT_EQ(copy.Pixels, e.GetSurface("src")->Pixels);
  EXPECT_EQ(copy.Alpha, Filled(12, 9));
  EXPECT_EQ(copy.NormalPlane, Filled(12, 4));
  EXPECT_EQ(copy.ShaderPlane, Filled(108, 5));
  // The copy has no source file of its own, so SourceName stays empty even though its source was
  // created with one.
  EXPECT_EQ(copy.SourceName, "");
  ASSERT_TRUE(e.CreateSurfaceAsCopy("plainCopy", "plain"));
  EXPECT_FALSE(e.GetSurface("plainCopy")->HasAlpha()) << "only the planes the source has";
  // Writing into the source after copying; if the planes were shared, the copy's first byte would
  // change from 1 to 99.
  e.GetSurface("src")->Pixels[0] = 99;
  EXPECT_EQ(e.GetSurface("copy")->Pixels[0], 1) << "the copy owns its planes";

  // A missing source and a taken target name both fail, and each is expected to leave exactly one
  // log line, checked below.
  EXPECT_FALSE(e.CreateSurfaceAsCopy("other", "missing"));
  EXPECT_FALSE(e.CreateSurfaceAsCopy("copy", "plain"));
  // The refused copy must not have replaced the 2 x 2 copy with the 1 x 1 "plain" surface.
  EXPECT_EQ(e.GetSurface("copy")->Width, 2) << "an existing surface is kept";
  EXPECT_EQ(e.GetSurfaceIndex("other"), -1);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceAsCopy(other,missing) - Surface does not exists!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceAsCopy(copy,plain) - Surface already exists!").size(), 1u);
}

TEST(KavSurfaceStoreTest, RotationBufferIsATransparentWorkSurface) {
  TKavSurfaceEngine e;
  // The buffer is created under a fixed internal name and looked up by it below; its alpha is all
  // zero, 800 * 800 * 3 = 1,920,000 bytes.
  e.CreateRotationBuffer(800, 800);
  const TKavSurface* s = e.GetSurface("__Rotation_Buffer@#__");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Width, 800);
  EXPECT_EQ(s->Height, 800);
  EXPECT_EQ(s->Alpha, Filled(800u * 800 * 3, 0));
}

// Random creations and deletions against a plain map: every name must stay findable
// at the slot that holds it, however records move.
TEST(KavSurfaceStoreTest, IndexFollowsEveryMoveOfRecords) {
  TKavSurfaceEngine e;
  std::map<std::string, int> widths;
  std::mt19937 random(7);
  // 2000 steps over 60 names with a fixed seed, so every run is the same; about one step in three
  // deletes, which keeps the store partly full and forces records to shift.
  for (int step = 0; step < 2000; ++step) {
    const std::string name = "s" + std::to_string(random() % 60);
    if (random() % 3 == 0) {
      // Names that are not present get deleted too and that must be harmless; erasing them from
      // the map is then a no-op as well.
      e.DeleteSurface(name);
      widths.erase(name);
    } else if (!widths.count(name)) {
      // Widths from 1 to 5 act as a per-name tag, so a slot pointing at the wrong record is caught
      // by its width.
      const int w = 1 + static_cast<int>(random() % 5);
      ASSERT_TRUE(e.CreateSurface(name, w, 1, "", false, 0));
      widths[name] = w;
    }
  }
  ASSERT_EQ(e.SurfaceCount(), static_cast<int>(widths.size()));
  for (const auto& [name, width] : widths) {
    // After the churn each surviving name must resolve to a slot whose record carries that name
    // and the width it was created with.
    const int slot = e.GetSurfaceIndex(name);
    ASSERT_GE(slot, 0) << name;
    EXPECT_EQ(e.SurfaceAt(slot).Name, name);
    EXPECT_EQ(e.SurfaceAt(slot).Width, width);
  }
  // Deleting all remaining surfaces must empty the store and make lookups return -1 again.
  for (const auto& entry : widths) e.DeleteSurface(entry.first);
  EXPECT_EQ(e.SurfaceCount(), 0);
  EXPECT_EQ(e.GetSurfaceIndex("s1"), -1);
}

// ---- PNG pictures of every kind -------------------------------------------------------

struct PngCase {
  const char* name;
  // The encoded PNG bytes, written both to disk and into the archive.
  std::string file;
  int width, height;
  Bytes rgb;    // expected colour plane
  Bytes alpha;  // expected alpha values, one per pixel
};

// Each case covers one PNG colour type and bit depth; the third argument of Png is the colour type
// as PNG numbers it (2 RGB, 6 RGBA, 4 grey with alpha, 0 grey, 3 palette).
std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  // Colour types without an alpha channel are expected to load fully opaque, 255 per pixel.
  cases.push_back({"rgb", Png(2, 2, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 2, 2,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, Filled(4, 255)});
  // RGBA keeps alpha apart from colour: the two pixels' alphas 0 and 200 go to the alpha plane,
  // and only the other six bytes to the colour plane.
  cases.push_back({"rgba", Png(2, 1, 6, 8, {10, 20, 30, 0, 40, 50, 60, 200}), 2, 1, {10, 20, 30, 40, 50, 60}, {0, 200}});
  // Grey with alpha: each grey sample is copied to all three colour bytes, so grey 7 with alpha 77
  // gives colour 7, 7, 7 and alpha 77.
  cases.push_back({"grey+alpha", Png(2, 1, 4, 8, {7, 77, 250, 128}), 2, 1, {7, 7, 7, 250, 250, 250}, {77, 128}});
  cases.push_back({"grey", Png(3, 1, 0, 8, {0, 128, 255}), 3, 1, {0, 0, 0, 128, 128, 128, 255, 255, 255},
                   Filled(3, 255)});
  // At 1 bit per sample the byte 0b10100000 holds the pixels 1, 0, 1 in its top three bits; they
  // scale to 255, 0, 255 and the five low padding bits are ignored.
  cases.push_back({"grey 1 bit", Png(3, 1, 0, 1, {0b10100000}), 3, 1, {255, 255, 255, 0, 0, 0, 255, 255, 255},
                   Filled(3, 255)});
  // Indices 2, 0, 1 select the palette entries {3, 2, 1}, {9, 8, 7} and {6, 5, 4} from the
  // nine-byte palette of three RGB entries.
  cases.push_back({"palette", Png(3, 1, 3, 8, {2, 0, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1}), 3, 1,
                   {3, 2, 1, 9, 8, 7, 6, 5, 4}, Filled(3, 255)});
  // Sixteen-bit samples keep their high byte: 0x1234, 0xABCD and 0xFF00 become 0x12, 0xAB and
  // 0xFF.
  cases.push_back({"rgb 16 bit", Png(1, 1, 2, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}), 1, 1, {0x12, 0xAB, 0xFF},
                   Filled(1, 255)});
  // Adam7 spreads a 9 x 9 picture over all seven passes.
  Bytes rows, rgb, alpha;
  // Every byte of the 81 pixels stays in range: i * 3 reaches 240, i * 2 reaches 160 and 255 - i
  // stays at or above 175, so no value wraps and neighbouring pixels differ.
  for (int i = 0; i < 81; ++i) {
    const Bytes px = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 2)};
    rows.insert(rows.end(), px.begin(), px.end());
    rgb.insert(rgb.end(), px.begin(), px.begin() + 3);
    alpha.push_back(px[3]);
  }
  // The rows are given in plain order and the helper is asked for an interlaced file, so the
  // loader must put the passes back into that same order.
  cases.push_back({"rgba interlaced", Png(9, 9, 6, 8, rows, {}, true), 9, 9, rgb, alpha});
  return cases;
}

// Checks one loaded surface against a case; the case name goes with every failure because the same
// checks run for all cases and both sources.
void ExpectPicture(const TKavSurfaceEngine& e, const std::string& name, const PngCase& c, const std::string& source) {
  const TKavSurface* s = e.GetSurface(name);
  ASSERT_NE(s, nullptr) << c.name;
  EXPECT_EQ(s->Width, c.width) << c.name;
  EXPECT_EQ(s->Height, c.height) << c.name;
  EXPECT_EQ(s->Pixels, c.rgb) << c.name;
  EXPECT_EQ(s->Alpha, Tripled(c.alpha)) << c.name;
  // SourceName records what the loader was given: the full path for disk loads, the entry name for
  // archive loads.
  EXPECT_EQ(s->SourceName, source) << c.name;
}

TEST(KavSurfaceLoadersTest, PngPixelsLandInThePlanesExactlyFromDiskAndArchive) {
  TempFolder folder;
  const std::vector<PngCase> cases = PngCases();
  std::vector<std::pair<std::string, std::string>> files;
  // Entries named p0.png, p1.png and so on; the same names are used for the loose files on disk.
  for (std::size_t i = 0; i < cases.size(); ++i) files.push_back({"p" + std::to_string(i) + ".png", cases[i].file});
  const std::string archivePath = folder.Write("game.zxc", ArchiveBytes(files));
  // The archive is opened once and shared by every archive load in the loop.
  TFileFolder archive(archivePath);
  CapturedLog log;
  TKavSurfaceEngine e;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string path = folder.Write(files[i].first, cases[i].file);
    ASSERT_TRUE(e.CreateSurfaceByPNGFromFile("disk" + std::to_string(i), path)) << cases[i].name;
    ExpectPicture(e, "disk" + std::to_string(i), cases[i], path);
    ASSERT_TRUE(e.CreateSurfaceByPNGFromFileFolder("arc" + std::to_string(i), files[i].first, archive)) << cases[i].name;
    ExpectPicture(e, "arc" + std::to_string(i), cases[i], files[i].first);
  }
  // Done lines carry the full disk path, while archive lines show the entry name with ".." in
  // place of the folder.
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceByPNGFromFile(disk0," + folder.PathOf("p0.png") + ") - Done").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceByPNGFromFileFolder(arc0,p0.png,..) - Done").size(), 1u);
  EXPECT_TRUE(log.Lines("ERROR").empty()) << log.Text();
}

// What the frame's snapshot writer produces is what the loader reads back.
TEST(KavSurfaceLoadersTest, SnapshotWriterAndPngLoaderAgree) {
  TempFolder folder;
  TKavSurfaceEngine e;
  // An odd width of 31 keeps rows off any convenient byte alignment; the alpha plane is created
  // here and filled with random values below.
  ASSERT_TRUE(e.CreateSurface("frame", 31, 7, "", true, 0));
  TKavSurface& s = *e.GetSurface("frame");
  std::mt19937 random(3);
  for (auto& b : s.Pixels) b = static_cast<std::uint8_t>(random());
  // Each pixel's three alpha bytes get one shared random value, since the loader writes three
  // equal bytes per pixel and any other pattern could not come back the same.
  for (std::size_t i = 0; i < s.Alpha.size(); i += 3) s.Alpha[i] = s.Alpha[i + 1] = s.Alpha[i + 2] = static_cast<std::uint8_t>(random());
  const std::string withAlpha = folder.PathOf("a.png"), opaque = folder.PathOf("o.png");
  ASSERT_TRUE(WritePng(withAlpha, s.Width, s.Height, s.Pixels.data(), s.Alpha.data()));
  // With a null alpha pointer the writer produces an opaque picture, which must load back with
  // alpha 255 everywhere.
  ASSERT_TRUE(WritePng(opaque, s.Width, s.Height, s.Pixels.data(), nullptr));
  ASSERT_TRUE(e.CreateSurfaceByPNGFromFile("a", withAlpha));
  ASSERT_TRUE(e.CreateSurfaceByPNGFromFile("o", opaque));
  EXPECT_EQ(e.GetSurface("a")->Pixels, e.GetSurface("frame")->Pixels);
  EXPECT_EQ(e.GetSurface("a")->Alpha, e.GetSurface("frame")->Alpha);
  EXPECT_EQ(e.GetSurface("o")->Pixels, e.GetSurface("frame")->Pixels);
  EXPECT_EQ(e.GetSurface("o")->Alpha, Filled(31u * 7 * 3, 255));
}

// ---- JPEG ---------------------------------------------------------------------------

// 16 x 16 in four flat quadrants, so the lossy coding stays within a small tolerance.
Bytes Quadrants() {
  const std::uint8_t colours[4][3] = {{200, 30, 40}, {20, 180, 60}, {10, 20, 230}, {250, 250, 250}};
  Bytes rgb;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The quadrant index is (y / 8) * 2 + x / 8: pixel x 10, y 3 gives 0 * 2 + 1 = 1, the green
      // one; each quadrant is one 8 x 8 block, the block size JPEG codes, so no block mixes two
      // colours.
      const auto* c = colours[(y / 8) * 2 + x / 8];
      rgb.insert(rgb.end(), c, c + 3);
    }
  return rgb;
}

void ExpectNear(const Bytes& got, const Bytes& want, int tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  int worst = 0;
  // The largest absolute difference over all bytes, computed in int so subtracting unsigned bytes
  // cannot wrap.
  for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int{got[i]} - int{want[i]}));
  EXPECT_LE(worst, tolerance) << what;
}

TEST(KavSurfaceLoadersTest, JpegLoadsColourWithOpaqueAlphaFromDiskAndArchive) {
  TempFolder folder;
  const Bytes rgb = Quadrants();
  Bytes grey(16 * 16, 90);
  // A colour picture, the same picture with the extra flag (the progressive kind, as the broken
  // cases name it), and a one-channel grey picture.
  const std::string files[] = {Jpeg(16, 16, 3, rgb), Jpeg(16, 16, 3, rgb, true), Jpeg(16, 16, 1, grey)};
  // The grey JPEG is expected with its single value spread to all three colour bytes, 16 * 16 * 3
  // bytes of 90.
  const Bytes expected[] = {rgb, rgb, Filled(16 * 16 * 3, 90)};
  TFileFolder archive(folder.Write("game.zxc", ArchiveBytes({{"a.jpg", files[0]}, {"b.jpg", files[1]}, {"c.jpg", files[2]}})));
  CapturedLog log;
  TKavSurfaceEngine e;
  for (int i = 0; i < 3; ++i) {
    // The names a, b and c pick the file; each is loaded from disk and from the archive under the
    // prefixes "disk" and "arc".
    const std::string n = std::string(1, static_cast<char>('a' + i));
    const std::string path = folder.Write(n + ".jpg", files[i]);
    ASSERT_TRUE(e.CreateSurfaceByJPGFromFile("disk" + n, path));
    ASSERT_TRUE(e.CreateSurfaceByJPGFromFileFolder("arc" + n, n + ".jpg", archive));
    for (const std::string& name : {"disk" + n, "arc" + n}) {
      const TKavSurface& s = *e.GetSurface(name);
      EXPECT_EQ(s.Width, 16);
      EXPECT_EQ(s.Height, 16);
      // JPEG is lossy, so colour is compared with a tolerance of 4 per byte; alpha, which JPEG
      // does not carry, must be exactly opaque.
      ExpectNear(s.Pixels, expected[i], 4, name);
      EXPECT_EQ(s.Alpha, Filled(16 * 16 * 3, 255)) << name;
    }
  }
  EXPECT_EQ(e.GetSurface("arca")->SourceName, "a.jpg");
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceByJPGFromFile(diska," + folder.PathOf("a.jpg") + ") - Done").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceByJPGFromFileFolder(arca,a.jpg,..) - Done").size(), 1u);
}

// ---- Broken and hostile pictures ------------------------------------------------------

// A 48 x 48 picture with detail everywhere, so that any cut lands in picture data.
Bytes Noise(int w, int h) {
  // Width times height is widened to size_t before multiplying, then three bytes per pixel; the
  // fixed seed gives the same bytes on every call, so pictures built from it in one test match.
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  std::mt19937 random(11);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(random());
  return rgb;
}

// The first IDAT chunk's data gets one byte changed (its CRC then no longer fits).
std::string WithDamagedIdat(std::string png) {
  // The chunk tag is found by text search; idat + 4 is the first data byte and idat + 6 steps past
  // the two-byte zlib header, so the flipped byte falls in the compressed data.
  const std::size_t idat = png.find("IDAT");
  png[idat + 6] = static_cast<char>(png[idat + 6] ^ 0x55);
  return png;
}

// IHDR announcing width x height; the CRC is made to fit, so only the size is wrong.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // A valid 1 x 1 RGB file whose header is then rewritten; only its single pixel of data follows.
  std::string png = Png(1, 1, 2, 8, {1, 2, 3});
  for (int i = 0; i < 4; ++i) {
    // Width and height are written big-endian at bytes 16 and 20, after the 8-byte signature, the
    // 4-byte chunk length and the "IHDR" tag at 12.
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  std::uint32_t crc = 0xFFFFFFFF;  // CRC-32 of "IHDR" and its 13 data bytes
  // The CRC covers the tag and the 13 data bytes, bytes 12 to 28; each bit step shifts right and
  // XORs the reflected polynomial only when the low bit was set, as 0u - (crc & 1) is all ones or
  // zero.
  for (int i = 12; i < 12 + 17; ++i) {
    crc ^= static_cast<std::uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  // The finished CRC is stored big-endian at bytes 29 to 32, right after the header data, so the
  // chunk itself checks out.
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// A JPEG whose frame header announces width x height; the scan stays as it was.
std::string JpegClaiming(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  // FF C0 starts a baseline frame header and FF C2 a progressive one; after the marker come a
  // 2-byte length and a 1-byte precision, so height sits at sof + 5 and width at sof + 7, both
  // big-endian.
  std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) sof = jpeg.find("\xFF\xC2");
  jpeg[sof + 5] = static_cast<char>(height >> 8), jpeg[sof + 6] = static_cast<char>(height & 0xFF);
  jpeg[sof + 7] = static_cast<char>(width >> 8), jpeg[sof + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

struct BrokenCase {
  const char* name;
  // The complete file contents, written both to disk and into the archive.
  std::string bytes;
  bool png;  // else JPEG
};

std::vector<BrokenCase> BrokenCases() {
  // Noise keeps the compressed data large and spread out, so the cuts at one half and at 60% land
  // inside picture data rather than in headers.
  const std::string goodPng = Png(48, 48, 2, 8, Noise(48, 48));
  const std::string goodJpeg = Jpeg(48, 48, 3, Noise(48, 48));
  const std::string progressive = Jpeg(48, 48, 3, Noise(48, 48), true);
  // Some cases hand bytes of the other format to a loader on purpose: a JPEG to the PNG loader and
  // a PNG to the JPEG loader must fail like any damaged file.
  return {
      {"png with a damaged IDAT", WithDamagedIdat(goodPng), true},
      {"png cut in half", goodPng.substr(0, goodPng.size() / 2), true},
      {"png without its end", goodPng.substr(0, goodPng.size() - 20), true},
      {"png wider than the limit", PngHeaderOnly(16385, 1), true},
      {"png announcing 16384 x 16384 in a few bytes", PngHeaderOnly(16384, 16384), true},
      {"png of zero bytes", "", true},
      // Enough bytes to pass the inflate-ratio check, but 81 million pixels.
      {"png of 9000 x 9000 past the area cap", PngHeaderOnly(9000, 9000) + std::string(300000, '\0'), true},
      {"jpeg announcing 16000 x 16000", JpegClaiming(goodJpeg, 16000, 16000), false},
      {"progressive jpeg announcing 9000 x 8000", JpegClaiming(progressive, 9000, 8000), false},
      {"jpeg bytes as png", goodJpeg, true},
      {"jpeg cut at 60%", goodJpeg.substr(0, goodJpeg.size() * 6 / 10), false},
      {"progressive jpeg cut at 60%", progressive.substr(0, progressive.size() * 6 / 10), false},
      {"jpeg header only", goodJpeg.substr(0, 200), false},
      {"jpeg of zero bytes", "", false},
      {"png bytes as jpeg", goodPng, false},
  };
}

TEST(KavSurfaceLoadersTest, BrokenPicturesLeaveNoSurfaceAndOneLogLine) {
  TempFolder folder;
  const std::vector<BrokenCase> cases = BrokenCases();
  std::vector<std::pair<std::string, std::string>> files;
  // Archive entries b0, b1 and so on have no extension; the loader is chosen by the case, not by
  // the name.
  for (std::size_t i = 0; i < cases.size(); ++i) files.push_back({"b" + std::to_string(i), cases[i].bytes});
  TFileFolder archive(folder.Write("game.zxc", ArchiveBytes(files)));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const BrokenCase& c = cases[i];
    const std::string path = folder.Write(files[i].first, c.bytes);
    const std::string op = c.png ? "CreateSurfaceByPNGFrom" : "CreateSurfaceByJPGFrom";
    {
      // A fresh log and engine for the disk load, so exactly one engine line can be required for
      // this case alone.
      CapturedLog log;
      TKavSurfaceEngine e;
      EXPECT_FALSE(c.png ? e.CreateSurfaceByPNGFromFile("x", path) : e.CreateSurfaceByJPGFromFile("x", path)) << c.name;
      // A failed decode must not leave a half-made surface under the name.
      EXPECT_EQ(e.GetSurfaceIndex("x"), -1) << c.name;
      const auto lines = log.Lines("TKavSurfaceEngine.");
      ASSERT_EQ(lines.size(), 1u) << c.name << "\n" << log.Text();
      // Broken content is logged as an ERROR, unlike a missing file, which a later test expects as
      // a Warning.
      EXPECT_NE(lines[0].find("ERROR !!! TKavSurfaceEngine." + op + "File(x," + path + ") - Error loading file!"),
                std::string::npos)
          << c.name << ": " << lines[0];
    }
    // The archive load gets its own fresh log and engine, so lines from the disk load do not count
    // here.
    CapturedLog log;
    TKavSurfaceEngine e;
    EXPECT_FALSE(c.png ? e.CreateSurfaceByPNGFromFileFolder("x", files[i].first, archive)
                       : e.CreateSurfaceByJPGFromFileFolder("x", files[i].first, archive))
        << c.name;
    EXPECT_EQ(e.SurfaceCount(), 0) << c.name;
    const auto lines = log.Lines("TKavSurfaceEngine.");
    ASSERT_EQ(lines.size(), 1u) << c.name << "\n" << log.Text();
    EXPECT_NE(lines[0].find(op + "FileFolder(x," + files[i].first + ",..) - Error loading file!"), std::string::npos)
        << c.name << ": " << lines[0];
  }
}

// The decoders refuse a header whose area passes the surface cap while reading the
// header, so nothing is allocated for it; pictures within both limits still pass.
TEST(KavSurfaceLoadersTest, DecodersRefuseAreasPastTheCapAtTheHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    bool png;
    bool accepted;
  };
  const std::string jpeg = Jpeg(48, 48, 3, Noise(48, 48));
  const std::string pad(300000, '\0');  // passes the PNG inflate-ratio check
  // The area cap sits at 8192 * 8192 = 67,108,864 pixels: 16384 x 4097 = 67,125,248 is one row of
  // 16384 past it and is refused, 8193 x 8192 is 8192 pixels over, and 16384 x 1 passes both the
  // width limit and the cap.
  const Case cases[] = {
      {"png 9000 x 9000", PngHeaderOnly(9000, 9000) + pad, true, false},
      {"png 16384 x 4097", PngHeaderOnly(16384, 4097) + pad, true, false},
      {"png 8192 x 8192", PngHeaderOnly(8192, 8192) + pad, true, true},
      {"png 16384 x 1", PngHeaderOnly(16384, 1), true, true},
      {"jpeg 16000 x 16000", JpegClaiming(jpeg, 16000, 16000), false, false},
      {"jpeg 8193 x 8192", JpegClaiming(jpeg, 8193, 8192), false, false},
      {"jpeg 8192 x 8192", JpegClaiming(jpeg, 8192, 8192), false, true},
  };
  for (const Case& c : cases) {
    // The decoders are driven straight on the bytes, without the engine, so only the header
    // reading is under test.
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    if (c.png) {
      TPngDecoder decoder(data, c.bytes.size());
      // ReadHeader returns false when it refuses; the decoder's error text is printed with the
      // case name if the expectation fails.
      EXPECT_EQ(decoder.ReadHeader(), c.accepted) << c.name << ": " << decoder.Error();
      if (!c.accepted) EXPECT_STREQ(decoder.Error(), "picture size out of range") << c.name;
    } else {
      TJpegDecoder decoder(data, c.bytes.size());
      EXPECT_EQ(decoder.ReadHeader(), c.accepted) << c.name << ": " << decoder.Error();
      if (!c.accepted) EXPECT_STREQ(decoder.Error(), "picture size out of range") << c.name;
    }
  }
}

TEST(KavSurfaceLoadersTest, MissingFilesAndTakenNamesAreWarnings) {
  TempFolder folder;
  const std::string png = folder.Write("a.png", Png(1, 1, 2, 8, {1, 2, 3}));
  // The archive holds a different pixel, {4, 5, 6}, under a.png, so the later check can tell which
  // load filled surface "a".
  TFileFolder archive(folder.Write("game.zxc", ArchiveBytes({{"a.png", Png(1, 1, 2, 8, {4, 5, 6})}})));
  CapturedLog log;
  TKavSurfaceEngine e;
  const std::string nowhere = folder.PathOf("none.png");
  // A missing file fails the same way for both loaders and both sources, as a Warning rather than
  // an ERROR, and adds no surface.
  EXPECT_FALSE(e.CreateSurfaceByPNGFromFile("n", nowhere));
  EXPECT_FALSE(e.CreateSurfaceByJPGFromFile("n", nowhere));
  EXPECT_FALSE(e.CreateSurfaceByPNGFromFileFolder("n", "none.png", archive));
  EXPECT_FALSE(e.CreateSurfaceByJPGFromFileFolder("n", "none.jpg", archive));
  EXPECT_EQ(e.SurfaceCount(), 0);
  ASSERT_TRUE(e.CreateSurfaceByPNGFromFile("a", png));
  // The name "a" is already taken, so this load is refused with a warning and the disk picture
  // stays instead of {4, 5, 6}.
  EXPECT_FALSE(e.CreateSurfaceByPNGFromFileFolder("a", "A.PNG", archive));
  EXPECT_EQ(e.GetSurface("a")->Pixels, (Bytes{1, 2, 3})) << "the first surface stays";
  for (const std::string& text : {
           "Warning! TKavSurfaceEngine.CreateSurfaceByPNGFromFile(n," + nowhere + ") - File does not exists!",
           "Warning! TKavSurfaceEngine.CreateSurfaceByJPGFromFile(n," + nowhere + ") - File does not exists!",
           std::string("Warning! TKavSurfaceEngine.CreateSurfaceByPNGFromFileFolder(n,none.png,..) - File does not exists in folder!"),
           std::string("Warning! TKavSurfaceEngine.CreateSurfaceByJPGFromFileFolder(n,none.jpg,..) - File does not exists in folder!"),
           std::string("Warning! TKavSurfaceEngine.CreateSurfaceByPNGFromFileFolder(a,A.PNG,..) - Surface already exists!")})
    EXPECT_EQ(log.Lines(text).size(), 1u) << text << "\n" << log.Text();
}

// ---- The JPEG + greyscale PNG pair ------------------------------------------------------

class PairTest : public ::testing::Test {
 protected:
  // Door._JPG is the quadrant picture; masks are 16 x 16 unless a case says otherwise.
  std::string Archive(const std::vector<std::pair<std::string, std::string>>& extra) {
    // Every archive starts with the same colour picture; extra entries, usually the mask
    // Door._PNG, are appended after it.
    std::vector<std::pair<std::string, std::string>> files = {{"Door._JPG", Jpeg(16, 16, 3, Quadrants())}};
    files.insert(files.end(), extra.begin(), extra.end());
    // Each call writes a new numbered archive, so several can be open in one test without
    // overwriting one another.
    return folder_.Write("game" + std::to_string(++count_) + ".zxc", ArchiveBytes(files));
  }
  static Bytes Ramp() {
    // 256 values, one per pixel of a 16 x 16 mask, so each pixel has its own grey from 0 to 255.
    Bytes grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = static_cast<std::uint8_t>(i);
    return grey;
  }
  TempFolder folder_;
  int count_ = 0;
};

TEST_F(PairTest, PngNameFallsBackToTheJpegAndGreyMaskPair) {
  TFileFolder archive(Archive({{"Door._PNG", Png(16, 16, 0, 8, Ramp())}}));
  CapturedLog log;
  TKavSurfaceEngine e;
  // Door.png is not in the archive, so the load goes by the pair: colour from Door._JPG and alpha
  // from the grey values of Door._PNG; both the pair loader and its caller log Done.
  ASSERT_TRUE(e.CreateSurfaceFromFileFolder("Door", "Door.png", archive));
  const TKavSurface& s = *e.GetSurface("Door");
  ExpectNear(s.Pixels, Quadrants(), 4, "colour from the JPEG");
  // The grey mask value becomes each pixel's alpha, three equal bytes per pixel.
  EXPECT_EQ(s.Alpha, Tripled(Ramp()));
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceByJPGPNGFromFileFolder(Door,Door._JPG,Door._PNG,..) - Done").size(), 1u);
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.CreateSurfaceByConvolveFromFileFolder(Door,Door.png,..) - Done").size(), 1u);
  EXPECT_TRUE(log.Lines("ERROR").empty()) << log.Text();

  // A grey + alpha mask gives its grey samples, not its alpha.
  Bytes greyAlpha;
  // Each pixel is its ramp grey followed by alpha 3; the alpha samples are expected to be ignored.
  for (std::uint8_t v : Ramp()) greyAlpha.insert(greyAlpha.end(), {v, 3});
  TFileFolder second(Archive({{"Door._PNG", Png(16, 16, 4, 8, greyAlpha)}}));
  // The pair path is called here under a new name on a second archive, with the same engine as
  // before.
  ASSERT_TRUE(e.CreateSurfaceByConvolveFromFileFolder("Door2", "Door.png", second));
  EXPECT_EQ(e.GetSurface("Door2")->Alpha, Tripled(Ramp()));
}

TEST_F(PairTest, WithoutTheMaskThePictureIsMissing) {
  TFileFolder archive(Archive({}));
  CapturedLog log;
  TKavSurfaceEngine e;
  // Without Door._PNG the pair is incomplete, and with no Door.png either the file counts as
  // missing: a warning, not an error, and no surface.
  EXPECT_FALSE(e.CreateSurfaceFromFileFolder("Door", "Door.png", archive));
  EXPECT_EQ(e.SurfaceCount(), 0);
  EXPECT_EQ(log.Lines("Warning! TKavSurfaceEngine.CreateSurfaceFromFileFolder(Door,Door.png,..) - File does not exists in folder!")
                .size(),
            1u)
      << log.Text();
}

struct MaskCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // besides Door._JPG
  const char* message;
};

TEST_F(PairTest, UnfitMasksAreRejectedAndTheJpegSurfaceStays) {
  // Sixteen-bit grey takes two bytes per sample, 16 * 16 * 2 = 512 bytes.
  Bytes grey16(16 * 16 * 2, 0x80);
  const std::string goodMask = Png(16, 16, 0, 8, Ramp());
  // The 4-bit grey mask packs two pixels per byte, 8 bytes per row of 16; the palette mask has 256
  // indices of 0 into a one-entry palette.
  const MaskCase cases[] = {
      {"no mask", {}, "PNG does not exists in Folder!"},
      {"damaged mask", {{"Door._PNG", WithDamagedIdat(goodMask)}}, "Error loading PNG!"},
      {"mask cut short", {{"Door._PNG", goodMask.substr(0, goodMask.size() - 30)}}, "Error loading PNG!"},
      {"not a png", {{"Door._PNG", "hello"}}, "Error loading PNG!"},
      {"other size", {{"Door._PNG", Png(8, 16, 0, 8, Bytes(8 * 16, 1))}}, "Sizes of PNG and JPG should be equal!"},
      {"palette", {{"Door._PNG", Png(16, 16, 3, 8, Bytes(256, 0), {1, 2, 3})}}, "PNG should be Greyscale!"},
      {"rgb", {{"Door._PNG", Png(16, 16, 2, 8, Bytes(16 * 16 * 3, 0))}}, "PNG should be Greyscale!"},
      {"16-bit grey", {{"Door._PNG", Png(16, 16, 0, 16, grey16)}}, "Bitdepth of PNG should be 8 bit!"},
      {"4-bit grey", {{"Door._PNG", Png(16, 16, 0, 4, Bytes(8 * 16, 0x11))}}, "Bitdepth of PNG should be 8 bit!"},
  };
  for (const MaskCase& c : cases) {
    TFileFolder archive(Archive(c.files));
    CapturedLog log;
    TKavSurfaceEngine e;
    // The pair loader is called with explicit names and fails in every case, yet the colour
    // surface it made from the JPEG stays.
    EXPECT_FALSE(e.CreateSurfaceByJPGPNGFromFileFolder("Door", "Door._JPG", archive, "Door._PNG")) << c.name;
    const TKavSurface* s = e.GetSurface("Door");
    ASSERT_NE(s, nullptr) << c.name;
    // No failure may leave partial mask values behind: all 16 * 16 * 3 alpha bytes stay 255.
    EXPECT_EQ(s->Alpha, Filled(16 * 16 * 3, 255)) << c.name;
    const std::string text = std::string("ERROR !!! TKavSurfaceEngine.CreateSurfaceByJPGPNGFromFileFolder(Door,Door._JPG,Door._PNG,..) - ") + c.message;
    EXPECT_EQ(log.Lines(text).size(), 1u) << c.name << "\n" << log.Text();
    // The specific message is the only ERROR line, so nothing else failed on the way.
    EXPECT_EQ(log.Lines("ERROR").size(), 1u) << c.name << "\n" << log.Text();
  }
}

// A mask large enough that rows are decoded before the cut is reached: the rows
// already written must not stay behind.
TEST_F(PairTest, MaskFailingHalfwayLeavesTheSurfaceOpaque) {
  const Bytes noise = Noise(128, 128);
  // The first 16384 noise bytes serve as a 128 x 128 grey mask; noise compresses badly, which
  // keeps the file large.
  const Bytes grey(noise.begin(), noise.begin() + 128 * 128);
  const std::string mask = Png(128, 128, 0, 8, grey);
  // The size check makes sure that dropping 2000 bytes still leaves enough data ahead of the cut.
  ASSERT_GT(mask.size(), 12000u);
  // The mask loses its last 2000 bytes, so its decoding breaks late in the data.
  TFileFolder archive(folder_.Write("big.zxc", ArchiveBytes({{"Big._JPG", Jpeg(128, 128, 3, noise)},
                                                             {"Big._PNG", mask.substr(0, mask.size() - 2000)}})));
  TKavSurfaceEngine e;
  EXPECT_FALSE(e.CreateSurfaceByConvolveFromFileFolder("Big", "Big.png", archive));
  ASSERT_NE(e.GetSurface("Big"), nullptr);
  // Alpha must be exactly opaque; any mask row left behind would show here.
  EXPECT_EQ(e.GetSurface("Big")->Alpha, Filled(128 * 128 * 3, 255));
}

// ---- Choosing the loader by extension ---------------------------------------------------

TEST(KavSurfaceLoadersTest, ExtensionChoosesTheLoader) {
  TempFolder folder;
  // The extension is matched regardless of case: Pic.PNG goes to the PNG loader.
  const std::string png = folder.Write("Pic.PNG", Png(1, 1, 2, 8, {1, 2, 3}));
  const std::string jpg = folder.Write("pic.jpg", Jpeg(8, 8, 1, Bytes(64, 40)));
  // Two bytes under a .bmp extension; no loader takes it, so the call fails, and it adds no engine
  // line, as the count below shows.
  const std::string bmp = folder.Write("pic.bmp", "BM");
  TFileFolder archive(folder.Write("game.zxc", ArchiveBytes({{"a.jpg", Jpeg(8, 8, 1, Bytes(64, 40))}, {"b.png", Png(1, 1, 2, 8, {7, 8, 9})}, {"c.bmp", "BM"}})));
  CapturedLog log;
  TKavSurfaceEngine e;
  EXPECT_TRUE(e.CreateSurfaceFromFile("png", png));
  EXPECT_TRUE(e.CreateSurfaceFromFile("jpg", jpg));
  EXPECT_FALSE(e.CreateSurfaceFromFile("bmp", bmp));
  EXPECT_FALSE(e.CreateSurfaceFromFile("png", jpg)) << "an existing surface is kept, silently";
  EXPECT_FALSE(e.CreateSurfaceFromFile("none", folder.PathOf("none.png")));
  EXPECT_TRUE(e.CreateSurfaceFromFileFolder("a", "a.jpg", archive));
  EXPECT_TRUE(e.CreateSurfaceFromFileFolder("b", "b.png", archive));
  EXPECT_FALSE(e.CreateSurfaceFromFileFolder("c", "c.bmp", archive));
  // As on disk, a taken name fails without a log line, and surface "b" keeps its PNG pixels {7, 8,
  // 9}.
  EXPECT_FALSE(e.CreateSurfaceFromFileFolder("b", "a.jpg", archive));
  EXPECT_EQ(e.GetSurface("png")->Pixels, (Bytes{1, 2, 3}));
  EXPECT_EQ(e.GetSurface("b")->Pixels, (Bytes{7, 8, 9}));
  // An 8 x 8 grey JPEG of value 40 is one flat block, so a tolerance of 1 is enough.
  ExpectNear(e.GetSurface("jpg")->Pixels, Filled(8 * 8 * 3, 40), 1, "grey jpeg");
  EXPECT_EQ(e.GetSurfaceIndex("bmp"), -1);
  EXPECT_EQ(e.GetSurfaceIndex("c"), -1);
  // Five engine lines: Done for the two disk and two archive loads, plus the missing-file warning;
  // the .bmp files and the taken names add none.
  EXPECT_EQ(log.Lines("TKavSurfaceEngine.").size(), 5u) << "four loads and one missing file\n" << log.Text();
  EXPECT_EQ(log.Lines("Warning! TKavSurfaceEngine.CreateSurfaceFromFile(none," + folder.PathOf("none.png") +
                      ") - File does not exists!")
                .size(),
            1u);
}

}  // namespace
}  // namespace kav
