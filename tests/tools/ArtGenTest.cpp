// Runs the artgen tool as the build does and reads what it wrote back through the
// engine's own picture loaders: sizes and alpha, template colourings and layers, the
// file kind chosen by the name, the archive pair, determinism, and the failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Reads in binary mode, so CR LF and NUL bytes come back as written. The result is empty when the
// file cannot be opened.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first. The stream's default output mode truncates an existing file.
void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Single-quotes a string for the POSIX shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The channels are ints, not bytes, so EXPECT_NEAR compares them as plain numbers and a difference
// cannot wrap.
struct Rgba {
  int r, g, b, a;
};

// A picture read back through the engine's loader (colour plane + alpha plane).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels, alpha;
  // Both planes are read at (y * width + x) * 3, the red byte's offset. For (20, 5) in a 40-wide
  // picture that is 660.
  Rgba At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2], alpha[i]};
  }
};

// 40 x 30: an opaque red bar (slot "face") on top, a half-transparent gold bar (slot
// "rim") below it, a transparent bottom strip, and a blue square in the layer "badge"
// that starts hidden.
const char* kTemplate = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">
  <metadata>
    <artgen:palette xmlns:artgen="urn:tavorin:artgen">
      <artgen:slot name="face" color="#C8242F"/>
      <artgen:slot name="rim" color="#e0a93c"/>
    </artgen:palette>
  </metadata>
  <rect x="0" y="0" width="40" height="10" fill="#c8242f"/>
  <rect x="0" y="10" width="40" height="10" fill="#E0A93C" fill-opacity="0.5"/>
  <g id="badge" style="display:none"><rect x="30" y="0" width="10" height="10" fill="#0000ff"/></g>
  <g id="mark"><rect x="0" y="0" width="4" height="4" fill="#00ff00"/></g>
</svg>
)";

class ArtGenTest : public ::testing::Test {
 protected:
  // Each test gets its own randomly named folder under the system temp folder, with the template
  // already written as t.svg.
  ArtGenTest() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("tavorin-artgen-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    WriteAll(root_ / "t.svg", kTemplate);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~ArtGenTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs artgen with the arguments; returns its exit code, stderr in err_.
  int Run(const std::vector<std::string>& args) {
    // The tool's path comes from ARTGEN_PATH. Stdout goes to out.txt, which the slots test reads,
    // and stderr goes to err.txt, both in the test folder.
    std::string cmd = Quote(ARTGEN_PATH);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(Path("out.txt")) + " 2>" + Quote(Path("err.txt"));
    const int status = std::system(cmd.c_str());
    err_ = ReadAll(root_ / "err.txt");
    // Gives the exit code when the tool ended normally, and -1 when it did not, for example when a
    // signal ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Builds "render SOURCE TARGET" followed by the extra options, with both paths inside the test
  // folder.
  int Render(const std::string& target, std::vector<std::string> more = {}, const std::string& source = "t.svg") {
    std::vector<std::string> args = {"render", Path(source), Path(target)};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  // Runs "artgen recipe" over the recipe text, writing below pictures/ and exe/.
  int Recipe(const std::string& text, const std::vector<std::string>& targets = {}) {
    WriteAll(root_ / "Pictures.txt", text);
    // --sources is the test folder itself, so a recipe line's "t.svg" names the fixture's
    // template. Any targets passed in limit the run to those pictures.
    std::vector<std::string> args = {"recipe", Path("Pictures.txt"), "--sources", Path(""), "--pictures",
                                     Path("pictures"), "--exe", Path("exe"), "--quiet"};
    args.insert(args.end(), targets.begin(), targets.end());
    return Run(args);
  }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  // The picture as the game loads it from disk; fails the test when it does not load.
  Picture Load(const std::string& relative) {
    // A fresh engine for each load keeps the surface name "p" free. When loading fails, the
    // Picture stays 0 x 0 with empty planes.
    kav::TKavSurfaceEngine engine;
    Picture p;
    EXPECT_TRUE(engine.CreateSurfaceFromFile("p", Path(relative))) << relative;
    if (const kav::TKavSurface* s = engine.GetSurface("p")) {
      p.width = s->Width;
      p.height = s->Height;
      p.pixels = s->Pixels;
      p.alpha = s->Alpha;
    }
    return p;
  }

  fs::path root_;
  std::string err_;
};

// Every channel, alpha included, must lie within the tolerance; 0 asks for an exact match.
void ExpectNear(const Rgba& got, const Rgba& want, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
  EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

// ---- Rendering ------------------------------------------------------------------------

TEST_F(ArtGenTest, RendersAtTheDrawingsSizeWithItsAlpha) {
  // The template is 40 x 30: rows 0-9 are face, 10-19 rim and 20-29 transparent. The samples below
  // sit in the middle of each band.
  ASSERT_EQ(Render("a.png"), 0) << err_;
  const Picture p = Load("a.png");
  ASSERT_EQ(p.width, 40);
  ASSERT_EQ(p.height, 30);
  ExpectNear(p.At(20, 5), {0xc8, 0x24, 0x2f, 255}, 0, "opaque face");
  // fill-opacity 0.5 gives alpha 0.5 * 255 = 127.5, hence 128 within 2. The stored colour is the
  // rim's own, not darkened by the alpha.
  ExpectNear(p.At(20, 15), {0xe0, 0xa9, 0x3c, 128}, 2, "half-transparent rim keeps its own colour");
  EXPECT_EQ(p.At(20, 25).a, 0) << "transparent strip";
  ExpectNear(p.At(1, 1), {0, 255, 0, 255}, 0, "visible layer");
  // (35, 5) lies inside the badge square (x 30-39, y 0-9), which starts with display:none, so the
  // red face shows there.
  ExpectNear(p.At(35, 5), {0xc8, 0x24, 0x2f, 255}, 0, "hidden layer stays hidden");
}

TEST_F(ArtGenTest, SizeOptionScalesTheWholeDrawing) {
  // 80x60 doubles both sides. The face band becomes rows 0-19 and the transparent strip rows
  // 40-59, hence the samples at y 10 and 50.
  ASSERT_EQ(Render("big.png", {"--size", "80x60"}), 0) << err_;
  const Picture p = Load("big.png");
  ASSERT_EQ(p.width, 80);
  ASSERT_EQ(p.height, 60);
  ExpectNear(p.At(40, 10), {0xc8, 0x24, 0x2f, 255}, 0, "face, scaled");
  EXPECT_EQ(p.At(40, 50).a, 0);
}

// Transparent pixels take their visible neighbours' colour, so the picture drawn at a
// sub-pixel position or scaled blends its edges with its own colours.
TEST_F(ArtGenTest, TransparentPixelsNextToTheDrawingCarryItsColour) {
  ASSERT_EQ(Render("a.png"), 0) << err_;
  const Picture p = Load("a.png");
  // Row 20 is the first row below the rim and is fully transparent, yet its RGB must be close to
  // the rim's colour.
  const Rgba edge = p.At(20, 20);
  EXPECT_EQ(edge.a, 0);
  ExpectNear({edge.r, edge.g, edge.b, 0}, {0xe0, 0xa9, 0x3c, 0}, 2, "first transparent row under the rim");
}

// ---- Templates ------------------------------------------------------------------------

struct VariantCase {
  std::string name;
  std::vector<std::string> options;
  Rgba face, rim;  // rim compared at its own alpha (128)
  bool badge, mark;
};

TEST_F(ArtGenTest, TemplateVariantsGetTheirColoursAndLayers) {
  // In "swapped in one pass" both slots are recoloured together, so the face turned gold is not
  // turned red again by the rim's swap. A repeated --set of one slot takes the last value.
  const std::vector<VariantCase> cases = {
      {"default", {}, {0xc8, 0x24, 0x2f, 255}, {0xe0, 0xa9, 0x3c, 128}, false, true},
      {"one slot", {"--set", "face=#102030"}, {0x10, 0x20, 0x30, 255}, {0xe0, 0xa9, 0x3c, 128}, false, true},
      {"swapped in one pass",
       {"--set", "face=#E0A93C", "--set", "rim=#c8242f"},
       {0xe0, 0xa9, 0x3c, 255},
       {0xc8, 0x24, 0x2f, 128},
       false,
       true},
      {"later --set wins", {"--set", "face=#000000", "--set", "face=#ffffff"}, {255, 255, 255, 255},
       {0xe0, 0xa9, 0x3c, 128}, false, true},
      {"layers", {"--show", "badge", "--hide", "mark"}, {0xc8, 0x24, 0x2f, 255}, {0xe0, 0xa9, 0x3c, 128}, true,
       false},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Render("v.png", c.options), 0) << err_;
    const Picture p = Load("v.png");
    ExpectNear(p.At(20, 5), c.face, 0, "face");
    ExpectNear(p.At(20, 15), c.rim, 2, "rim");
    // The badge is pure blue and the mark pure green, while face and rim both carry red. These
    // checks therefore tell each layer from the bars beneath it.
    EXPECT_EQ(p.At(35, 5).b == 255 && p.At(35, 5).r == 0, c.badge) << "badge layer";
    EXPECT_EQ(p.At(1, 1).g == 255 && p.At(1, 1).r == 0, c.mark) << "mark layer";
  }
}

// The recipe expands one template into a family: a palette may carry slots a drawing
// lacks, later palettes and --set override earlier ones.
TEST_F(ArtGenTest, RecipePalettesExpandOneTemplateIntoItsVariants) {
  // Palette lines with one name add up, so "lit" carries both face and rim. "normal" also names
  // line, a slot the template lacks, and this is accepted. BOn applies normal first, then lit over
  // it.
  const std::string recipe =
      "# a family\n"
      "palette normal face=#c8242f rim=#e0a93c line=#123456\n"
      "palette lit    face=#ff8070\n"
      "palette lit    rim=#fff0b8\n"
      "Interface/B.png      t.svg --palette normal\n"
      "Interface/BOn.png    t.svg --palette normal --palette lit --show badge\n"
      "Interface/BDown.png  t.svg --palette lit --set face=#400010\n";
  ASSERT_EQ(Recipe(recipe), 0) << err_;
  ExpectNear(Load("pictures/Interface/B.png").At(20, 5), {0xc8, 0x24, 0x2f, 255}, 0, "normal");
  const Picture on = Load("pictures/Interface/BOn.png");
  ExpectNear(on.At(20, 5), {0xff, 0x80, 0x70, 255}, 0, "lit face");
  ExpectNear(on.At(20, 15), {0xff, 0xf0, 0xb8, 128}, 2, "lit rim, from the palette's second line");
  ExpectNear(on.At(35, 5), {0, 0, 255, 255}, 0, "badge shown");
  // A --set written after --palette overrides lit's face colour.
  ExpectNear(Load("pictures/Interface/BDown.png").At(20, 5), {0x40, 0x00, 0x10, 255}, 0, "--set after palette");
}

TEST_F(ArtGenTest, RecipeRendersOnlyTheNamedTargetsAndPutsExeTargetsBesideTheExecutable) {
  // A target starting with @exe/ is written below the --exe folder without that prefix, and
  // nothing is created for it below pictures/.
  const std::string recipe =
      "Title/one.png  t.svg\n"
      "Title/two.png  t.svg\n"
      "@exe/Splash.jpg t.svg --background #ffffff\n";
  ASSERT_EQ(Recipe(recipe, {"Title/two.png", "@exe/Splash.jpg"}), 0) << err_;
  EXPECT_FALSE(fs::exists(root_ / "pictures/Title/one.png"));
  EXPECT_TRUE(fs::exists(root_ / "pictures/Title/two.png"));
  EXPECT_TRUE(fs::exists(root_ / "exe/Splash.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "pictures/@exe"));
  // Naming a target the recipe lacks exits with 1 and names that target in the message.
  ASSERT_EQ(Recipe(recipe, {"Title/three.png"}), 1);
  EXPECT_THAT(err_, HasSubstr("no picture Title/three.png"));
}

// ---- File kinds ---------------------------------------------------------------------------

TEST_F(ArtGenTest, TheTargetsExtensionChoosesPngOrJpeg) {
  ASSERT_EQ(Render("a.png"), 0) << err_;
  ASSERT_EQ(Render("a.jpg", {"--background", "#ffffff"}), 0) << err_;
  // The extension is matched without regard to case: b.JPG is written as a JPEG.
  ASSERT_EQ(Render("b.JPG"), 0) << err_;
  const std::string png = ReadAll(root_ / "a.png"), jpg = ReadAll(root_ / "a.jpg");
  ASSERT_GT(png.size(), 26u);
  // The PNG signature spells PNG in bytes 1-3. IHDR's data starts at byte 16, so byte 24 is its
  // bit depth and byte 25 its colour type: 6 is RGBA, 2 RGB and 0 greyscale.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 6) << "RGBA colour type";
  // Every JPEG begins with the start-of-image marker FF D8.
  EXPECT_EQ(jpg.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(ReadAll(root_ / "b.JPG").substr(0, 2), "\xFF\xD8");
  const Picture p = Load("a.jpg");
  ASSERT_EQ(p.width, 40);
  ExpectNear(p.At(20, 4), {0xc8, 0x24, 0x2f, 255}, 6, "face");
  // The half-opaque rim over white gives 0xe0 to (224 + 255) / 2 = 239.5, about 0xf0. 0xa9 gives
  // 212 = 0xd4, and 0x3c gives 157.5, about 0x9e. The tolerances allow for JPEG loss.
  ExpectNear(p.At(20, 15), {0xf0, 0xd4, 0x9e, 255}, 8, "rim over the white background");
  ExpectNear(p.At(20, 26), {255, 255, 255, 255}, 4, "background where the drawing is transparent");
}

TEST_F(ArtGenTest, AnOpaquePictureIsWrittenWithoutAlphaChannel) {
  WriteAll(root_ / "opaque.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">
    <rect width="8" height="8" fill="#336699"/></svg>)");
  ASSERT_EQ(Render("o.png", {}, "opaque.svg"), 0) << err_;
  // A drawing with no transparent pixel is saved as colour type 2, RGB only.
  EXPECT_EQ(static_cast<unsigned char>(ReadAll(root_ / "o.png")[25]), 2) << "RGB colour type";
  ExpectNear(Load("o.png").At(3, 3), {0x33, 0x66, 0x99, 255}, 0, "opaque");
}

// The pair is written in place of X.png and loads, from the archive, as the picture
// X.png with the mask as its alpha.
TEST_F(ArtGenTest, ArchivePairRoundTripsThroughTheGamesArchiveLoader) {
  ASSERT_EQ(Render("ref.png"), 0) << err_;
  // --pair writes Soft._JPG (the colour) and Soft._PNG (an 8-bit greyscale mask) in place of
  // Soft.png.
  ASSERT_EQ(Render("game/Soft.png", {"--pair", "--quality", "95"}), 0) << err_;
  EXPECT_FALSE(fs::exists(root_ / "game/Soft.png"));
  const std::string mask = ReadAll(root_ / "game/Soft._PNG");
  ASSERT_GT(mask.size(), 26u);
  EXPECT_EQ(static_cast<unsigned char>(mask[24]), 8) << "8-bit";
  EXPECT_EQ(static_cast<unsigned char>(mask[25]), 0) << "greyscale";
  EXPECT_EQ(ReadAll(root_ / "game/Soft._JPG").substr(0, 2), "\xFF\xD8");

  // The folder is packed with ZXCPACK_PATH, and the picture is then requested from the archive by
  // its plain name Soft.png.
  const std::string pack = Quote(ZXCPACK_PATH) + " pack " + Quote(Path("game.zxc")) + " " + Quote(Path("game"));
  ASSERT_EQ(std::system((pack + " >/dev/null 2>&1").c_str()), 0);
  kav::TFileFolder archive(Path("game.zxc"));
  kav::TKavSurfaceEngine engine;
  ASSERT_TRUE(engine.CreateSurfaceFromFileFolder("Soft.png", "Soft.png", archive));
  const kav::TKavSurface* s = engine.GetSurface("Soft.png");
  ASSERT_NE(s, nullptr);
  const Picture ref = Load("ref.png");
  ASSERT_EQ(s->Width, ref.width);
  ASSERT_EQ(s->Height, ref.height);
  // The mask is lossless, so the alpha must equal the plain PNG render byte for byte. The colour
  // comes from a quality-95 JPEG and need only be within 6.
  EXPECT_EQ(s->Alpha, ref.alpha) << "the mask is the alpha, exactly";
  for (int y : {5, 15}) {
    const std::size_t i = (static_cast<std::size_t>(y) * s->Width + 20) * 3;
    const Rgba want = ref.At(20, y);
    ExpectNear({s->Pixels[i], s->Pixels[i + 1], s->Pixels[i + 2], s->Alpha[i]}, want, 6, "colour from the JPEG");
  }
}

// ---- Determinism ----------------------------------------------------------------------------

TEST_F(ArtGenTest, TheSameInputGivesTheSameBytes) {
  // Each file kind is rendered twice with identical options and must come out byte-identical.
  for (const std::string ext : {".png", ".jpg"}) {
    ASSERT_EQ(Render("one" + ext, {"--set", "face=#204060", "--show", "badge"}), 0) << err_;
    ASSERT_EQ(Render("two" + ext, {"--set", "face=#204060", "--show", "badge"}), 0) << err_;
    EXPECT_EQ(ReadAll(root_ / ("one" + ext)), ReadAll(root_ / ("two" + ext))) << ext;
  }
  // Text goes through the system's font stack, which must not vary from run to run.
  WriteAll(root_ / "text.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40">
    <text x="4" y="28" font-family="DejaVu Sans" font-size="22" fill="#f3d27a">Tavorin</text></svg>)");
  ASSERT_EQ(Render("t1.png", {}, "text.svg"), 0) << err_;
  ASSERT_EQ(Render("t2.png", {}, "text.svg"), 0) << err_;
  EXPECT_EQ(ReadAll(root_ / "t1.png"), ReadAll(root_ / "t2.png"));
  ASSERT_EQ(Render("p1.png", {"--pair"}), 0) << err_;
  ASSERT_EQ(Render("p2.png", {"--pair"}), 0) << err_;
  // The two halves of the pair are compared separately.
  EXPECT_EQ(ReadAll(root_ / "p1._JPG"), ReadAll(root_ / "p2._JPG"));
  EXPECT_EQ(ReadAll(root_ / "p1._PNG"), ReadAll(root_ / "p2._PNG"));
}

// ---- Failures ---------------------------------------------------------------------------------

struct FailureCase {
  std::string name;
  std::string svg;  // written to case.svg; empty: the file is missing
  std::vector<std::string> options;
  std::string target;
  std::string message;
};

TEST_F(ArtGenTest, ABrokenDrawingFailsWithAMessageAndWritesNothing) {
  // find is case-sensitive, so it hits the rim rect's uppercase fill and not the palette's
  // lowercase entry. After the change to #e0a93d, the rim slot's colour appears nowhere in the
  // drawing. The face slot's #C8242F already matches the rect's #c8242f, since colours are
  // compared without regard to case.
  const std::string unusedSlot = std::string(kTemplate).replace(std::string(kTemplate).find("#E0A93C"), 7, "#e0a93d");
  const std::vector<FailureCase> cases = {
      {"broken XML", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect", {}, "x.png",
       "not a readable SVG"},
      {"missing file", "", {}, "x.png", "no such file"},
      {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)", {}, "x.png",
       "gives no size in pixels"},
      {"draws nothing", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)", {}, "x.png",
       "draws nothing"},
      {"unknown slot", kTemplate, {"--set", "glow=#ffffff"}, "x.png", "no palette slot \"glow\""},
      {"unknown layer", kTemplate, {"--show", "halo"}, "x.png", "no element with id \"halo\""},
      {"slot colour not in the drawing", unusedSlot, {}, "x.png", "is not used by the drawing"},
      {"other extension", kTemplate, {}, "x.bmp", "must end in .png or .jpg"},
      {"pair of a JPEG", kTemplate, {"--pair"}, "x.jpg", "must end in .png to be stored as a pair"},
      {"unwritable folder", kTemplate, {}, "t.svg/x.png", "cannot"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Removing the previous case's file first is what makes "missing file" really find none.
    fs::remove(root_ / "case.svg", ec);
    if (!c.svg.empty()) WriteAll(root_ / "case.svg", c.svg);
    EXPECT_EQ(Render(c.target, c.options, "case.svg"), 1);
    EXPECT_THAT(err_, HasSubstr(c.message));
    EXPECT_THAT(err_, HasSubstr("artgen: "));
    // No target file may remain after a failure. For "unwritable folder" the folder would have to
    // be made inside the file t.svg.
    EXPECT_FALSE(fs::exists(root_ / c.target));
  }
}

TEST_F(ArtGenTest, RecipeMistakesNameTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A/a.png t.svg --palette nowhere\n", "line 1: no palette named \"nowhere\""},
      {"A/Logo.png t.svg\nB/logo.PNG t.svg\n", "line 2: the file name of B/logo.PNG is used twice"},
      {"A/x.png t.svg --pair\nA/x._png t.svg\n", "line 2: the picture A/x._png must end in .png or .jpg"},
      {"A/x.png t.svg --pair\nB/X.png t.svg\n", "line 2: the file name of B/X.png is used twice"},
      {"A/x.png t.svg --pair\nB/y.png t.svg --pair\n", ""},
      {"palette p face=red\n", "line 1: a colour is written SLOT=#rrggbb"},
      {"\n\nA/x.gif t.svg\n", "line 3: the picture A/x.gif must end in .png or .jpg"},
      {"A/x.png t.png\n", "must be an .svg file"},
      {"A/x.png\n", "a picture line is: TARGET SOURCE.svg"},
      {"../x.png t.svg\n", "must be a plain path"},
      {"A/x.png t.svg --size 10\n", "--size wants WIDTHxHEIGHT"},
      {"A/x.jpg t.svg --quality 80\n", "--quality wants 90..100"},
      {"palette fam line=#ffffff\nA/x.png t.svg --palette fam\n", "palette \"fam\" colours none of the drawing's"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // An empty message marks a recipe that must succeed.
    if (message.empty()) {
      EXPECT_EQ(Recipe(text), 0) << err_;
    } else {
      EXPECT_EQ(Recipe(text), 1);
      EXPECT_THAT(err_, HasSubstr(message));
    }
  }
}

// Usage errors exit with 2, unlike the 1 of a failed picture, and --help exits with 0.
TEST_F(ArtGenTest, WrongUsageExitsWithTwo) {
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({"paint", "x.svg"}), 2);
  EXPECT_EQ(Run({"render", Path("t.svg")}), 2);
  EXPECT_EQ(Run({"render", Path("t.svg"), Path("x.png"), "--size"}), 2);
  EXPECT_THAT(err_, HasSubstr("--size needs a value"));
  EXPECT_EQ(Run({"render", Path("t.svg"), Path("x.png"), "--palette", "p"}), 2);
  EXPECT_EQ(Run({"recipe", Path("Pictures.txt"), "--sources", Path("")}), 2);
  EXPECT_EQ(Run({"--help"}), 0);
}

TEST_F(ArtGenTest, SlotsListsTheTemplatesPalette) {
  ASSERT_EQ(Run({"slots", Path("t.svg")}), 0) << err_;
  // The palette is listed in the template's order with colours in lowercase, although face was
  // written #C8242F.
  EXPECT_EQ(ReadAll(root_ / "out.txt"), "face=#c8242f\nrim=#e0a93c\n");
}

}  // namespace
