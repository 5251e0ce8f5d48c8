// Runs the fontgen tool as the build does and checks what it wrote: the "KavFont"
// document read with the program's own XML parser, the metrics against the sheet and
// against FreeType's own rendering of the face, the effects, and the failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/render/PngWriter.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The face path comes from a build-time macro, and both the generated fonts and the FreeType
// reference renders use it at kSize pixels, so every expected metric is FreeType's own for this
// file.
const std::string kFace = TAVORIN_DEJAVU_SANS;
constexpr int kSize = 16;

// Reads the file as raw bytes; a file that cannot be opened yields an empty string, so callers
// comparing bytes also check for emptiness.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single-quotes an argument for the shell used by std::system; an embedded quote becomes '\''
// (close, escaped quote, reopen), so it's turns into 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One Metrics entry in its written order code:x:y:left:width:right, where x and y place the cell
// in the sheet, width is the cell's ink width, and left and right are the pen spacing before and
// after it, which may be negative.
struct Descriptor {
  int code, x, y, left, width, right;
  // The pen movement for the glyph, e.g. left -1, width 10, right 2 gives 11; an outline widens
  // width and lowers left by the same reach on each side, so this sum is unchanged.
  int Advance() const { return left + width + right; }
};

// What one run wrote, read back.
struct Font {
  // rootName and attributeOrder record the root element as parsed, so the format test can check
  // its name and attribute order, not just the values.
  std::string rootName, name, picture, metrics;
  std::vector<std::string> attributeOrder;
  // Every cell has this one height, so all per-cell row loops run from d.y to d.y + height.
  int height = 0;
  std::vector<Descriptor> descriptors;
  // Filled with emplace, so a repeated code keeps its first descriptor; repeats are detected
  // separately by scanning the sorted codes.
  std::map<int, Descriptor> byCode;
  int sheetWidth = 0, sheetHeight = 0;
  // rgb holds three bytes per pixel and alpha one, both row-major with stride sheetWidth; the
  // accessors below do no bounds checks, so callers keep coordinates inside the sheet.
  std::string rgb, alpha;

  // std::map::at throws for an absent code, which gtest reports as a failed test instead of
  // reading a default descriptor.
  const Descriptor& Of(int code) const { return byCode.at(code); }
  int Alpha(int x, int y) const {
    return static_cast<unsigned char>(alpha[static_cast<std::size_t>(y) * sheetWidth + x]);
  }
  int Channel(int x, int y, int c) const {
    return static_cast<unsigned char>(rgb[(static_cast<std::size_t>(y) * sheetWidth + x) * 3 + c]);
  }
  bool Is(int x, int y, int r, int g, int b) const {
    return Channel(x, y, 0) == r && Channel(x, y, 1) == g && Channel(x, y, 2) == b;
  }
  // First row of the cell holding ink; -1 when none.
  int FirstInkRow(const Descriptor& d) const {
    // Returns the row offset from the cell's top, not a sheet row; a zero-width cell such as the
    // space has no columns to scan and gives -1.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < d.width; ++x)
        if (Alpha(d.x + x, d.y + y) > 0) return y;
    return -1;
  }
};

// Descriptors must be exactly six strict integers each: the engine converts every field.
bool ParseMetrics(const std::string& text, std::vector<Descriptor>& out) {
  std::stringstream all(text);
  std::string item;
  while (std::getline(all, item, ',')) {
    std::vector<int> fields;
    std::stringstream one(item);
    std::string field;
    while (std::getline(one, field, ':')) {
      // Any field kav::ParseInt rejects fails the whole parse, so a value like 1.5 cannot slip
      // through as a truncated integer.
      const std::optional<std::int32_t> v = kav::ParseInt(field);
      if (!v) return false;
      fields.push_back(*v);
    }
    // An empty item between two commas yields no fields and fails here, as does any entry with too
    // few or too many colons.
    if (fields.size() != 6) return false;
    out.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
  }
  // getline yields no item after a trailing comma, so "0:0:0:0:5:1," would otherwise pass; this
  // check rejects it, and empty text, which never enters the loop, also returns false.
  return !text.empty() && text.back() != ',';
}

// The same glyph as FreeType renders it with the tool's default settings.
struct FtGlyph {
  int advance = 0;       // hinted, whole pixels
  double linear = 0;     // unhinted, pixels
  // left is the bitmap's offset from the pen origin to its first column, top the distance from the
  // baseline up to its first row.
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;
};

FtGlyph RenderWithFreeType(const std::string& face, int size, std::uint32_t code) {
  FtGlyph g;
  FT_Library library = nullptr;
  FT_Face ftFace = nullptr;
  // On any FreeType failure the zeroed FtGlyph is returned; callers assert a positive advance or
  // row count, so a failed load fails the test.
  if (FT_Init_FreeType(&library) != 0) return g;
  // NO_BITMAP ignores embedded bitmaps, TARGET_NORMAL selects normal hinting, and RENDER produces
  // an 8-bit anti-aliased coverage bitmap in the glyph slot.
  if (FT_New_Face(library, face.c_str(), 0, &ftFace) == 0 && FT_Set_Pixel_Sizes(ftFace, 0, size) == 0 &&
      FT_Load_Char(ftFace, code, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL | FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot s = ftFace->glyph;
    // advance.x is 26.6 fixed point; adding 32 before shifting by 6 rounds to the nearest pixel,
    // e.g. 633 (9.89 px) becomes 665 >> 6 = 10.
    g.advance = static_cast<int>((s->advance.x + 32) >> 6);
    // linearHoriAdvance is unhinted 16.16 fixed point, so this gives fractional pixels for the
    // tolerance check.
    g.linear = s->linearHoriAdvance / 65536.0;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = static_cast<int>(s->bitmap.width);
    g.rows = static_cast<int>(s->bitmap.rows);
    // Copies row by row through pitch because bitmap rows may be padded past width; coverage ends
    // up packed with stride width.
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x) g.coverage.push_back(s->bitmap.buffer[y * s->bitmap.pitch + x]);
  }
  // The face is released before the library that owns it.
  if (ftFace != nullptr) FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
  return g;
}

class FontGenTest : public ::testing::Test {
 protected:
  FontGenTest() {
    std::random_device rd;
    // Two random_device draws make a fresh folder per test, so tests never see each other's
    // output; the destructor removes it through an error_code so cleanup cannot throw.
    root_ = fs::temp_directory_path() / ("tavorin-fontgen-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
  }
  ~FontGenTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs fontgen with the arguments; returns its exit code, stdout in out_, stderr in err_.
  int Run(const std::vector<std::string>& args) {
    // The command runs through the shell, so every piece is quoted; stdout and stderr go to files
    // under root_ and are read back once the process has ended.
    std::string cmd = Quote(FONTGEN_PATH);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(Path("out.txt")) + " 2>" + Quote(Path("err.txt"));
    const int status = std::system(cmd.c_str());
    out_ = ReadAll(root_ / "out.txt");
    err_ = ReadAll(root_ / "err.txt");
    // A process ended by a signal gives -1, which matches no expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A DejaVu Sans font named Sample in the folder `dir`, with more options.
  int Generate(const std::string& dir, const std::vector<std::string>& more = {}) {
    // The caller's options are appended after the base arguments; the failure test bypasses this
    // and passes complete argument lists to Run.
    std::vector<std::string> args = {"--face", kFace, "--size", std::to_string(kSize), "--name", "Sample",
                                     "--out", Path(dir)};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  // Reads dir/Sample.xml and its sheet; fails the test on anything unreadable.
  Font Load(const std::string& dir) {
    Font font;
    kav::TKavParser parser;
    // Only EXPECT here, so a load failure still reaches the null check below, which ends with a
    // default Font and a recorded failure.
    EXPECT_TRUE(parser.LoadFromFile(Path(dir + "/Sample.xml"))) << parser.LastError;
    const kav::TKavXMLTag* root = parser.GetTag(0);
    if (root == nullptr) {
      ADD_FAILURE() << "no element in Sample.xml";
      return font;
    }
    font.rootName = root->Name;
    for (const kav::TKavParserAttribute& a : root->Attributes) font.attributeOrder.push_back(a.Name);
    auto attribute = [&](const char* name) {
      const kav::TKavParserAttribute* a = root->GetAttributeByName(name);
      return a != nullptr ? a->Value : std::string();
    };
    font.name = attribute("Name");
    font.picture = attribute("Picture");
    font.metrics = attribute("Metrics");
    // A missing or non-numeric Height becomes 0, which the first test's lower bound then rejects.
    font.height = kav::StrToIntDef(attribute("Height"), 0);
    EXPECT_TRUE(ParseMetrics(font.metrics, font.descriptors)) << font.metrics.substr(0, 200);
    for (const Descriptor& d : font.descriptors) font.byCode.emplace(d.code, d);
    EXPECT_TRUE(kav::ReadPngForTest(Path(dir + "/" + font.picture), font.sheetWidth, font.sheetHeight, font.rgb,
                                    font.alpha));
    // Requires exactly one alpha byte per pixel, so a sheet read without an alpha plane fails here
    // rather than in later index arithmetic.
    EXPECT_EQ(font.alpha.size(), static_cast<std::size_t>(font.sheetWidth) * font.sheetHeight) << "no alpha plane";
    return font;
  }

  fs::path root_;
  std::string out_, err_;
};

// Every cell lies inside the sheet, no two overlap, and nothing outside a cell is
// visible.
void ExpectCellsTileTheSheet(const Font& f, int maxWidth) {
  EXPECT_LE(f.sheetWidth, maxWidth);
  // Holds the code owning each sheet pixel, or -1 for free pixels; zero-width cells such as the
  // space occupy nothing and are skipped.
  std::vector<int> owner(static_cast<std::size_t>(f.sheetWidth) * f.sheetHeight, -1);
  int lowest = 0;
  for (const Descriptor& d : f.descriptors) {
    ASSERT_GE(d.width, 0) << d.code;
    if (d.width == 0) continue;
    ASSERT_TRUE(d.x >= 0 && d.y >= 0 && d.x + d.width <= f.sheetWidth && d.y + f.height <= f.sheetHeight)
        << "code " << d.code << " at " << d.x << "," << d.y << " width " << d.width;
    // Tracks the bottom edge of the lowest cell, which the sheet height must match exactly.
    lowest = std::max(lowest, d.y + f.height);
    for (int y = d.y; y < d.y + f.height; ++y)
      for (int x = d.x; x < d.x + d.width; ++x) {
        int& o = owner[static_cast<std::size_t>(y) * f.sheetWidth + x];
        // ASSERT stops at the first overlap instead of reporting every shared pixel.
        ASSERT_EQ(o, -1) << "codes " << o << " and " << d.code << " overlap at " << x << "," << y;
        o = d.code;
      }
  }
  EXPECT_EQ(f.sheetHeight, lowest) << "the sheet is higher than its rows need";
  // Every pixel outside all cells must be fully transparent.
  for (int y = 0; y < f.sheetHeight; ++y)
    for (int x = 0; x < f.sheetWidth; ++x)
      if (owner[static_cast<std::size_t>(y) * f.sheetWidth + x] == -1) {
        ASSERT_EQ(f.Alpha(x, y), 0) << x << "," << y;
      }
}

TEST_F(FontGenTest, WritesAKavFontDocumentTheParserReads) {
  ASSERT_EQ(Generate("a"), 0) << err_;
  const Font f = Load("a");
  EXPECT_EQ(f.rootName, "KavFont");
  EXPECT_THAT(f.attributeOrder, ::testing::ElementsAre("Name", "Height", "Picture", "Metrics"));
  EXPECT_EQ(f.name, "Sample");
  EXPECT_EQ(f.picture, "Sample.png");
  // The line height must be at least the pixel size and at most twice it.
  EXPECT_GE(f.height, kSize);
  EXPECT_LE(f.height, 2 * kSize);
}

TEST_F(FontGenTest, MetricsCoverTheLatinSetAndTheExtraCodes) {
  // Codes are given as U+ hex, 0x hex, decimal or a U+ range, and --codes may repeat; 8230 is
  // decimal for U+2026.
  ASSERT_EQ(Generate("a", {"--codes", "U+2013,0x20AC,8230", "--codes", "U+201C-U+201E"}), 0) << err_;
  const Font f = Load("a");
  ASSERT_FALSE(f.descriptors.empty());
  // Descriptor 0 is the fallback for missing codes: code 0 with a visible glyph.
  EXPECT_EQ(f.descriptors[0].code, 0);
  EXPECT_GT(f.descriptors[0].width, 0);
  EXPECT_GE(f.FirstInkRow(f.descriptors[0]), 0);
  std::vector<int> codes;
  for (const Descriptor& d : f.descriptors) codes.push_back(d.code);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "a code is described twice";
  std::vector<int> wanted = {0x2013, 0x20AC, 8230, 0x201C, 0x201D, 0x201E};
  for (int c = 32; c <= 126; ++c) wanted.push_back(c);
  for (int c = 160; c <= 383; ++c) wanted.push_back(c);
  for (int c : wanted) EXPECT_EQ(f.byCode.count(c), 1u) << "code " << c;
  // The extra one is descriptor 0; with no repeats, this means no code beyond the wanted ones is
  // described.
  EXPECT_EQ(f.descriptors.size(), 1 + wanted.size());
  // The space has no ink: all of its advance is in Right.
  EXPECT_EQ(f.Of(32).width, 0);
  EXPECT_GT(f.Of(32).right, 0);
}

TEST_F(FontGenTest, CellsLieInsideTheSheetWithoutOverlap) {
  ASSERT_EQ(Generate("wide"), 0) << err_;
  ExpectCellsTileTheSheet(Load("wide"), 1024);
  ASSERT_EQ(Generate("narrow", {"--width", "160"}), 0) << err_;
  const Font narrow = Load("narrow");
  ExpectCellsTileTheSheet(narrow, 160);
  EXPECT_GT(narrow.sheetHeight, 5 * narrow.height);
}

TEST_F(FontGenTest, AdvancesAreFreeTypesWholePixelAdvances) {
  ASSERT_EQ(Generate("a", {"--codes", "U+20AC,U+2014"}), 0) << err_;
  const Font f = Load("a");
  for (int code : std::vector<int>{'A', 'W', 'i', 'm', '1', ' ', '.', 0xE9, 0x141, 0x20AC, 0x2014}) {
    const FtGlyph g = RenderWithFreeType(kFace, kSize, static_cast<std::uint32_t>(code));
    ASSERT_GT(g.advance, 0) << code;
    EXPECT_EQ(f.Of(code).Advance(), g.advance) << "code " << code;
    // The hinted advance may differ from the unhinted one by less than a pixel.
    EXPECT_NEAR(f.Of(code).Advance(), g.linear, 1.0) << "code " << code;
  }
}

// The cell holds exactly FreeType's coverage, white, at FreeType's bearing, and all
// glyphs stand on one baseline row.
TEST_F(FontGenTest, GlyphsAreFreeTypesCoverageOnASharedBaseline) {
  ASSERT_EQ(Generate("a"), 0) << err_;
  const Font f = Load("a");
  const FtGlyph r = RenderWithFreeType(kFace, kSize, 'R');
  // R's first inked row inside its cell plus FreeType's top bearing gives the baseline row, e.g.
  // ink from row 3 with top 12 puts the baseline at row 15.
  const int baseline = f.FirstInkRow(f.Of('R')) + r.top;
  for (int code : std::vector<int>{'R', 'g', 'x', 'j', 0xC4, 0x15A, '_', '\''}) {
    const FtGlyph g = RenderWithFreeType(kFace, kSize, static_cast<std::uint32_t>(code));
    const Descriptor& d = f.Of(code);
    ASSERT_GT(g.rows, 0) << code;
    // The cell's left edge sits where the pen plus d.left would be, so g.left - d.left is the
    // bitmap's column within the cell, e.g. bitmap_left 1 with left 1 gives column 0.
    const int x0 = d.x + g.left - d.left, y0 = d.y + baseline - g.top;
    EXPECT_EQ(f.FirstInkRow(d), baseline - g.top) << "code " << code << " is off the baseline";
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x) {
        ASSERT_EQ(f.Alpha(x0 + x, y0 + y), g.coverage[static_cast<std::size_t>(y) * g.width + x])
            << "code " << code << " pixel " << x << "," << y;
        if (f.Alpha(x0 + x, y0 + y) > 0) {
          ASSERT_TRUE(f.Is(x0 + x, y0 + y, 255, 255, 255));
        }
      }
  }
  int partial = 0;
  // Counts pixels across the whole sheet whose alpha is strictly between 0 and 255.
  for (char a : f.alpha) partial += static_cast<unsigned char>(a) > 0 && static_cast<unsigned char>(a) < 255;
  EXPECT_GT(partial, 100) << "the glyphs are not anti-aliased";
}

// A pixel of the colour with at least this opacity exists inside the cell.
bool CellHas(const Font& f, const Descriptor& d, int r, int g, int b, int minAlpha) {
  // Scans the full cell, height rows by width columns, for a pixel of exactly that colour.
  for (int y = d.y; y < d.y + f.height; ++y)
    for (int x = d.x; x < d.x + d.width; ++x)
      if (f.Alpha(x, y) >= minAlpha && f.Is(x, y, r, g, b)) return true;
  return false;
}

TEST_F(FontGenTest, OutlineRingsTheGlyphInItsColour) {
  ASSERT_EQ(Generate("plain"), 0) << err_;
  ASSERT_EQ(Generate("ring", {"--outline", "2", "--outline-color", "#204060"}), 0) << err_;
  const Font plain = Load("plain"), ring = Load("ring");
  ExpectCellsTileTheSheet(ring, 1024);
  const Descriptor& i = ring.Of('I');
  EXPECT_TRUE(CellHas(ring, i, 0x20, 0x40, 0x60, 255)) << "no solid outline pixel";
  EXPECT_TRUE(CellHas(ring, i, 255, 255, 255, 255)) << "no white glyph pixel";
  // The ring (reach 3 = radius 2 and its soft edge) widens the cell on both sides;
  // the pen moves as before.
  for (int code : {'I', 'W', 'o'}) {
    EXPECT_EQ(ring.Of(code).width, plain.Of(code).width + 6) << code;
    EXPECT_EQ(ring.Of(code).left, plain.Of(code).left - 3) << code;
    EXPECT_EQ(ring.Of(code).Advance(), plain.Of(code).Advance()) << code;
  }
  // Left of the white stem of "I", on its middle row, lies the outline colour.
  const int row = i.y + ring.height / 2;
  int stem = i.x;
  while (stem < i.x + i.width && !ring.Is(stem, row, 255, 255, 255)) ++stem;
  ASSERT_LT(stem, i.x + i.width);
  // Two pixels out from the solid stem there is no ink left, only the ring (at
  // least half opaque: the stem's own edge may be anti-aliased).
  EXPECT_TRUE(ring.Is(stem - 2, row, 0x20, 0x40, 0x60));
  EXPECT_GE(ring.Alpha(stem - 2, row), 128);
  // The cell's first column on this row must stay fully transparent.
  EXPECT_EQ(ring.Alpha(i.x, row), 0) << "the ring reaches the cell's padding";
}

TEST_F(FontGenTest, ShadowFallsByItsOffsetInItsColour) {
  // The shadow is given as an x,y offset and an RRGGBBAA colour without '#', checked below as pure
  // green at alpha 0x80.
  ASSERT_EQ(Generate("a", {"--shadow", "3,4", "--shadow-color", "00FF0080"}), 0) << err_;
  const Font f = Load("a");
  ExpectCellsTileTheSheet(f, 1024);
  // Under the thin bar of "_", 3 right and 4 down of a fully covered pixel, the
  // shadow shows alone.
  const Descriptor& bar = f.Of('_');
  int shadowed = 0;
  // The bounds keep the shifted pixel, three right and four down, inside the same cell.
  for (int y = bar.y; y + 4 < bar.y + f.height; ++y)
    for (int x = bar.x; x + 3 < bar.x + bar.width; ++x) {
      if (f.Alpha(x, y) != 255 || !f.Is(x, y, 255, 255, 255)) continue;
      EXPECT_TRUE(f.Is(x + 3, y + 4, 0, 255, 0)) << x << "," << y;
      EXPECT_EQ(f.Alpha(x + 3, y + 4), 0x80) << x << "," << y;
      ++shadowed;
    }
  EXPECT_GT(shadowed, 0);
  // Pixels without ink have exactly the shadow colour; none of them lies above or
  // left of the ink.
  for (int code : {'T', 'o', '_'}) {
    const Descriptor& d = f.Of(code);
    // Both start past the cell and shrink to the leftmost column and topmost row of visible pixels
    // not in the shadow colour.
    int inkLeft = d.x + d.width, inkTop = d.y + f.height;
    for (int y = d.y; y < d.y + f.height; ++y)
      for (int x = d.x; x < d.x + d.width; ++x)
        if (f.Alpha(x, y) > 0 && !f.Is(x, y, 0, 255, 0)) inkLeft = std::min(inkLeft, x), inkTop = std::min(inkTop, y);
    for (int y = d.y; y < d.y + f.height; ++y)
      for (int x = d.x; x < d.x + d.width; ++x)
        if (f.Alpha(x, y) > 0) {
          // With a positive offset, every visible pixel, shadow included, must lie at or right of
          // the ink's left edge and at or below its top.
          EXPECT_TRUE(x >= inkLeft && y >= inkTop) << "code " << code << " at " << x << "," << y;
        }
  }
}

TEST_F(FontGenTest, SameInputGivesTheSameBytes) {
  // A fractional outline, a blurred shadow and an extra code are combined so that every effect's
  // output is compared byte for byte.
  const std::vector<std::string> effects = {"--outline", "1.5", "--shadow", "1,2", "--shadow-blur", "2",
                                            "--codes", "U+2026"};
  ASSERT_EQ(Generate("one", effects), 0) << err_;
  ASSERT_EQ(Generate("two", effects), 0) << err_;
  EXPECT_EQ(ReadAll(Path("one/Sample.xml")), ReadAll(Path("two/Sample.xml")));
  const std::string png = ReadAll(Path("one/Sample.png"));
  EXPECT_FALSE(png.empty());
  EXPECT_EQ(png, ReadAll(Path("two/Sample.png")));
}

TEST_F(FontGenTest, CodesTheFaceLacksAreSkippedWithAMessage) {
  ASSERT_EQ(Generate("a", {"--codes", "U+4E00,U+2026"}), 0) << err_;
  // A code missing from the face does not fail the run: the exit code stays 0 and the code is
  // named on stdout.
  EXPECT_THAT(out_, HasSubstr("U+4E00"));
  const Font f = Load("a");
  EXPECT_EQ(f.byCode.count(0x4E00), 0u);
  EXPECT_EQ(f.byCode.count(0x2026), 1u);
}

TEST_F(FontGenTest, FailuresExitNonZeroWithAMessageAndWriteNothing) {
  const std::string text = Path("not-a-font.ttf");
  // A file that exists but holds text, so the face error differs from the missing-file case.
  std::ofstream(text) << "plain text, not a face";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const std::string out = Path("out");
  // Each case gives the arguments, the expected exit code (1 for unusable input or a sheet too
  // narrow, 2 for bad usage) and a substring stderr must contain.
  const std::vector<Case> cases = {
      {{"--face", Path("missing.ttf"), "--size", "16", "--name", "F", "--out", out}, 1, "missing.ttf"},
      {{"--face", text, "--size", "16", "--name", "F", "--out", out}, 1, "not-a-font.ttf"},
      {{"--face", kFace, "--size", "64", "--name", "F", "--out", out, "--width", "20"}, 1, "sheet width"},
      {{"--size", "16", "--name", "F", "--out", out}, 2, "--face"},
      {{"--face", kFace, "--size", "0", "--name", "F", "--out", out}, 2, "--size"},
      {{"--face", kFace, "--size", "16", "--name", "F"}, 2, "--out"},
      {{"--face", kFace, "--size", "16", "--name", "../F", "--out", out}, 2, "--name"},
      {{"--face", kFace, "--size", "16", "--name", "F", "--out", out, "--outline-color", "12345"}, 2, "color"},
      {{"--face", kFace, "--size", "16", "--name", "F", "--out", out, "--codes", "U+10000"}, 2, "U+10000"},
      {{"--face", kFace, "--size", "16", "--name", "F", "--out", out, "--codes", "0"}, 2, "1..65535"},
      {{"--face", kFace, "--size", "16", "--name", "F", "--out", out, "--picture", "F.jpg"}, 2, ".png"},
      {{"--face", kFace, "--size", "16", "--name", "F", "--out", out, "--shadow", "3"}, 2, "--shadow"},
      {{"--face", kFace, "--size", "16", "--name", "F", "--out", out, "--glow"}, 2, "--glow"},
      {{"--face", kFace, "--size", "16", "--size", "17", "--name", "F", "--out", out}, 2, "twice"},
  };
  // --help exits 0 and lists the options on stdout.
  ASSERT_EQ(Run({"--help"}), 0);
  EXPECT_THAT(out_, HasSubstr("--outline-color"));
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.exitCode) << c.args.back();
    EXPECT_THAT(err_, HasSubstr(c.message)) << c.args.back();
    // No case may leave a document or sheet behind in the output folder.
    EXPECT_FALSE(fs::exists(out + "/F.xml") || fs::exists(out + "/F.png")) << c.args.back();
  }
}

}  // namespace
