// Bitmap fonts: metrics, measuring, the glyph runs handed to the renderer, wrapping,
// loading, hostile metrics, and the pixels a small font draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KavUnicode.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace kav {
namespace {

using test::CapturedLog;
using test::TempFolder;

// Records DrawChars calls; every other operation is irrelevant to fonts.
class RecordingGraphic final : public IKavGraphic {
 public:
  // The arguments of one DrawChars call. The rectangles and points are copied out of the spans so
  // that they can still be checked after the call has returned.
  struct Call {
    std::string Picture, Dest;
    std::vector<TRect> Rects;
    std::vector<TKavPoint> Points;
    std::uint32_t Tint = 0;
    std::uint8_t Amount = 0, Alpha = 0;
  };
  std::vector<Call> Calls;

  // Appends one Call per invocation. A test that checks Calls[0] must first make sure that nothing
  // else drew; TextOutRules clears the list for each case.
  void DrawChars(const std::string& picture, std::span<const TRect> rects, std::span<const TKavPoint> points,
                 const std::string& dest, std::uint32_t tint, std::uint8_t amount, std::uint8_t alpha) override {
    Calls.push_back({picture, dest, {rects.begin(), rects.end()}, {points.begin(), points.end()}, tint, amount, alpha});
  }
  // The remaining overrides do nothing and report false or zero sizes. Fonts reach the renderer
  // only through DrawChars, so any other call leaves no trace.
  void DrawSurface(const std::string&, int, int, const std::string&, std::uint8_t, const TRect*, std::uint32_t,
                   std::uint8_t) override {}
  void DrawRect(const TRect&, bool, const std::string&, std::uint32_t, std::uint8_t) override {}
  void DrawLine(int, int, int, int, const std::string&, std::uint32_t, std::uint8_t) override {}
  void GetSurfaceSize(const std::string&, int& w, int& h) override { w = h = 0; }
  void GetScreenSize(int& w, int& h) override { w = 800, h = 600; }
  bool UpdateEffect(const std::string&, std::uint32_t) override { return false; }
  void ReStartEffect(const std::string&, std::uint32_t) override {}
  void DrawEffect(const std::string&, int, int) override {}
  void DrawCorners(const std::string&, int, int, int, int, const std::string&, std::uint8_t, std::uint32_t,
                   std::uint8_t) override {}
  bool CreateSurface(const std::string&, int, int, const std::string&, bool, std::uint8_t) override { return false; }
  void DrawSurfaceAndAlpha(const std::string&, const std::string&, int, int, std::uint8_t, std::uint32_t,
                           std::uint8_t) override {}
  void SetResourceForEffect(const std::string&, const std::string&, const std::string&) override {}
  bool SetEffectPath(const std::string&, const std::string&, const std::string&) override { return false; }
};

// '?' (code 0, the fallback) = (Left 0, Width 5, Right 1); A = (1, 14, 1); B = (1, 12, 1);
// a = b = (0, 10, 0); space = (0, 0, 10).
const char* kMetrics = "0:0:0:0:5:1,65:5:0:1:14:1,66:19:0:1:12:1,97:31:0:0:10:0,98:41:0:0:10:0,32:0:0:0:0:10";

// Fixture holding one font named Test, with Height 20 and the sheet Sheet.png.
class FontTest : public ::testing::Test {
 protected:
  // The engine owns the font through AddObject, and the raw pointer stays valid while the engine
  // lives. The recording graphic is set as the renderer, so every TextOut lands in graphic->Calls.
  FontTest() {
    graphic = std::make_shared<RecordingGraphic>();
    engine.Renderer = graphic;
    auto owned = std::make_unique<TKavFont>();
    font = owned.get();
    engine.AddObject(std::move(owned));
    font->SetName("Test");
    font->Height = 20;
    font->Picture = "Sheet.png";
    // For example, A gets source X 5, Width 14 and bearings 1 and 1, so it advances the pen by 1 +
    // 14 + 1 = 16.
    font->SetMetrics(kMetrics);
  }
  // Returns the destination x of each glyph in the given call. at() throws when that call was
  // never made, so a missing draw fails the test without reading past the end.
  std::vector<int> Xs(std::size_t call = 0) const {
    std::vector<int> xs;
    for (const TKavPoint& p : graphic->Calls.at(call).Points) xs.push_back(p.X);
    return xs;
  }

  TKavFontEngine engine;
  std::shared_ptr<RecordingGraphic> graphic;
  TKavFont* font = nullptr;
};

TEST_F(FontTest, MeasuresAndPlacesGlyphsWithLetterSpacing) {
  // A is 1+14+1 = 16 and B is 1+12+1 = 14, so the total is 30. Letter spacing is not part of the
  // measured width.
  EXPECT_EQ(font->TextWidth(u"AB"), 30);
  EXPECT_EQ(font->TextWidth(u""), 0);
  EXPECT_EQ(font->TextWidth(std::string_view("AB")), 30);
  // The arguments are x 10, y 7, tint, alpha 200, text, empty destination, max width 0 (no limit),
  // amount 90 and letter spacing 2.
  font->TextOut(10, 7, 0x00112233, 200, u"AB", "", 0, 90, 2);
  ASSERT_EQ(graphic->Calls.size(), 1u);
  const auto& call = graphic->Calls[0];
  // The pen starts at 10 and A is drawn at 10+1 = 11. The pen then moves on by 16 plus the spacing
  // of 2, to 28, and B is drawn at 28+1 = 29.
  EXPECT_EQ(Xs(), (std::vector<int>{11, 29}));
  EXPECT_EQ(call.Points[0].Y, 7);
  EXPECT_EQ(call.Picture, "Sheet.png");
  EXPECT_EQ(call.Dest, "");
  EXPECT_EQ(call.Tint, 0x00112233u);
  EXPECT_EQ(call.Amount, 90);
  EXPECT_EQ(call.Alpha, 200);
  // Inclusive source rectangles, every cell Height tall.
  EXPECT_EQ(call.Rects[0].Left, 5);
  // Right is X + Width - 1, so 5 + 14 - 1 = 18. Bottom is Y + Height - 1, so 0 + 20 - 1 = 19.
  EXPECT_EQ(call.Rects[0].Right, 18);
  EXPECT_EQ(call.Rects[0].Top, 0);
  EXPECT_EQ(call.Rects[0].Bottom, 19);
  EXPECT_EQ(call.Rects[1].Left, 19);
  EXPECT_EQ(call.Rects[1].Right, 30);
}

TEST_F(FontTest, TextOutRules) {
  struct Case {
    const char16_t* text;
    int maxWidth;
    bool drawn;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {u"AB", 20, true, {1}},         // 16 fits, 30 does not: only A
      {u"AB", 30, true, {1, 17}},     // exactly the limit still fits
      {u"AB", 15, false, {}},         // not even the first character fits
      {u"   ", 0, false, {}},         // only spaces
      {u"", 0, false, {}},
      {u"Z", 0, false, {}},           // one missing character: nothing
      {u" Z ", 0, true, {0, 10, 16}}, // trimmed to one missing character, but the text's
                                      // first character (the space) is in the font
      {u"ZA", 0, true, {0, 7}},       // longer text: missing characters use the fallback glyph
      {u"A", 0, true, {1}},
  };
  // Every case draws at x 0 with spacing 0, so each expected x is just the sum of the earlier
  // advances plus the glyph's Left. For example, in ZA the fallback advances 0+5+1 = 6, so A is
  // drawn at 6+1 = 7.
  for (const Case& c : cases) {
    graphic->Calls.clear();
    font->TextOut(0, 0, 0, 255, std::u16string_view(c.text), "", c.maxWidth, 0, 0);
    const std::string label = Utf16ToUtf8(c.text) + " max " + std::to_string(c.maxWidth);
    ASSERT_EQ(graphic->Calls.size(), c.drawn ? 1u : 0u) << label;
    if (c.drawn) {
      EXPECT_EQ(Xs(), c.xs) << label;
    }
  }
}

// Lookups cover the 16-bit range only, so 0x10000 is never found.
TEST_F(FontTest, HasCharAndFallback) {
  EXPECT_FALSE(font->HasChar(0));  // the first descriptor's code maps to index 0
  EXPECT_TRUE(font->HasChar(32));
  EXPECT_TRUE(font->HasChar('A'));
  EXPECT_FALSE(font->HasChar('Z'));
  EXPECT_FALSE(font->HasChar(0x10000));
  EXPECT_EQ(font->GlyphOf(u'Z'), &font->Glyphs()[0]);
  // Z has no descriptor, so it is measured with the fallback glyph: 0 + 5 + 1 = 6.
  EXPECT_EQ(font->TextWidth(u"Z"), 6);
}

TEST(FontMetrics, ParsesDescriptors) {
  struct Case {
    const char* text;
    std::vector<TKavGlyph> glyphs;
  };
  const Case cases[] = {
      {"65:0:0:1:14:1,66:15:0:1:12:1", {{65, 0, 0, 1, 14, 1}, {66, 15, 0, 1, 12, 1}}},
      {"65:3:4", {{65, 3, 4, 0, 0, 0}}},                       // missing trailing fields are 0
      {"65:1:2:3:4:5:99:oops", {{65, 1, 2, 3, 4, 5}}},         // fields after the sixth ignored
      {"65", {{65, 0, 0, 0, 0, 0}}},
      {" 65:1:2:0:3:0, 66:$10:0:0:2:0", {{65, 1, 2, 0, 3, 0}, {66, 16, 0, 0, 2, 0}}},
      {"65:0:0:-2:5:-1", {{65, 0, 0, -2, 5, -1}}},              // negative bearings are fine
  };
  // Each case parses into a fresh font, so glyphs from one case cannot leak into the next.
  for (const Case& c : cases) {
    TKavFont font;
    font.SetMetrics(c.text);
    ASSERT_EQ(font.Glyphs().size(), c.glyphs.size()) << c.text;
    for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
      const TKavGlyph& g = font.Glyphs()[i];
      const TKavGlyph& e = c.glyphs[i];
      EXPECT_EQ(std::vector<int>({g.Code, g.X, g.Y, g.Left, g.Width, g.Right}),
                std::vector<int>({e.Code, e.X, e.Y, e.Left, e.Width, e.Right}))
          << c.text << " #" << i;
    }
  }
}

TEST(FontMetrics, RepeatedCodeEndsWithItsLastDescriptorAndMapIsKept) {
  TKavFont font;
  font.SetMetrics("0:0:0:0:1:0,65:0:0:0:5:0,66:0:0:0:6:0,65:10:0:0:7:0");
  // The second A descriptor overwrites the first one's map entry, so the lookup finds X 10 rather
  // than 0.
  EXPECT_EQ(font.GlyphOf(u'A')->X, 10);
  // A second metrics text updates the map without clearing it: B keeps index 2.
  font.SetMetrics("0:0:0:0:1:0,67:0:0:0:3:0,68:0:0:0:4:0");
  EXPECT_EQ(font.GlyphOf(u'C')->Width, 3);
  EXPECT_EQ(font.GlyphOf(u'B')->Width, 4);
}

TEST(FontMetrics, NonNumbersRaiseAndLeaveTheFontUnchanged) {
  // Each text fails in a different way: a trailing comma, a non-number, an empty text, an empty
  // field, a leading comma and an int overflow. A missing field counts as 0 in ParsesDescriptors,
  // but an empty field between colons throws.
  for (const char* bad : {"65:0:0:1:14:1,", "65:x", "", "65::1", ",65", "65:99999999999"}) {
    TKavFont font;
    font.SetMetrics("0:0:0:0:4:0,65:1:0:0:5:0");
    EXPECT_THROW(font.SetMetrics(bad), TKavPropertyError) << bad;
    // The throw must replace nothing: the two glyphs and A's Width 5 from the earlier text remain.
    ASSERT_EQ(font.Glyphs().size(), 2u) << bad;
    EXPECT_EQ(font.GlyphOf(u'A')->Width, 5) << bad;
  }
}

TEST(FontMetrics, HostileValuesAreClippedWithOneWarning) {
  struct Case {
    std::string text;
    std::size_t glyphs;
  };
  std::string many;
  // Builds 70000 descriptors with codes 0 to 69999, each 1 wide, which is more than kMaxGlyphs
  // allows.
  for (int i = 0; i < 70000; ++i) many += (i ? "," : "") + std::to_string(i) + ":0:0:0:1:0";
  const Case cases[] = {
      {"0:-5:-7:0:3:0,65:2147483647:0:2147483647:2147483647:2147483647", 2},
      {"0:0:0:0:3:0,-1:0:0:0:3:0,65536:0:0:0:3:0,-2147483648:0:0:0:3:0", 4},
      {"0:0:0:0:-40:0,66:0:2000000000:-2147483648:5:0", 2},
      {many, TKavFont::kMaxGlyphs},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    TKavFontEngine engine;
    auto graphic = std::make_shared<RecordingGraphic>();
    engine.Renderer = graphic;
    auto owned = std::make_unique<TKavFont>();
    TKavFont* font = owned.get();
    engine.AddObject(std::move(owned));
    font->Height = 2147483647;
    font->Picture = "P";
    font->SetMetrics(c.text);
    EXPECT_EQ(font->Glyphs().size(), c.glyphs);
    // However many values were clipped, each SetMetrics call writes exactly one warning line.
    EXPECT_EQ(log.Lines("TKavFont.SetMetrics").size(), 1u) << c.text.substr(0, 60);
    for (const TKavGlyph& g : font->Glyphs()) {
      ASSERT_GE(g.X, 0);
      ASSERT_LE(g.X, TKavFont::kMaxGlyphValue);
      ASSERT_GE(g.Width, 0);
      ASSERT_LE(std::abs(g.Left), TKavFont::kMaxGlyphValue);
    }
    std::u16string text(5000, u'A');  // longer than the run buffer: it grows
    // The x is near INT_MIN, the spacing is INT_MAX and the height is INT_MAX. Despite these,
    // TextOut must make a single call with all 5000 rectangles, and TextWidth must not come out
    // negative.
    font->TextOut(-2147483647, 0, 0, 255, std::u16string_view(text), "", 0, 0, 2147483647);
    EXPECT_GE(font->TextWidth(std::u16string_view(text)), 0);
    ASSERT_EQ(graphic->Calls.size(), 1u);
    EXPECT_EQ(graphic->Calls[0].Rects.size(), 5000u);
  }
}

TEST(FontMetrics, EmptyFontDrawsAndMeasuresNothing) {
  TKavFontEngine engine;
  auto graphic = std::make_shared<RecordingGraphic>();
  engine.Renderer = graphic;
  engine.AddObject(std::make_unique<TKavFont>());
  // The font never gets metrics, so it has no glyphs at all, not even the fallback.
  auto* font = static_cast<TKavFont*>(engine.GetObject(0));
  font->TextOut(0, 0, 0, 255, u"Hello", "", 0, 0, 0);
  EXPECT_TRUE(graphic->Calls.empty());
  EXPECT_EQ(font->TextWidth(u"Hello"), 0);
  EXPECT_FALSE(font->HasChar('H'));
}

// Every character 10 wide: widths in the cases are easy to follow.
class WrapTest : public ::testing::Test {
 protected:
  WrapTest() {
    auto owned = std::make_unique<TKavFont>();
    std::string metrics = "0:0:0:0:10:0";
    // Code 0 and the printable ASCII codes 32 to 126 all advance by 10, so any string's width is
    // 10 per character.
    for (int c = 32; c < 127; ++c) metrics += "," + std::to_string(c) + ":0:0:0:10:0";
    owned->SetMetrics(metrics);
    engine.AddObject(std::move(owned));
    // The name is set after AddObject, and WrapText finds the font by this name.
    engine.GetObject(0)->SetName("Ten");
  }
  TKavFontEngine engine;
};

TEST_F(WrapTest, BreaksAtTheEdges) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {"aa bb", 100, "aa bb"},             // fits: unchanged
      {"aa bb", 35, "aa \r\nbb"},          // "aa " fits, the whole does not
      {"aaaa", 25, "aa\r\naa"},            // a word wider than the width is cut
      {"one two three", 80, "one two \r\nthree"},
      {"a", 100, "a"},
      {"", 100, ""},
      {"ab cd ef gh", 60, "ab cd \r\nef gh"},
      {"ab cd ef gh", 50, "ab \r\ncd \r\nef gh"},  // a line must be narrower than the width
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine.WrapText("Ten", c.width, std::string_view(c.text)), c.expected)
        << c.text << " in " << c.width;
  // An unknown font name gives an empty result rather than the input text.
  EXPECT_EQ(engine.WrapText("Missing", 100, std::string_view("aa bb")), "");
  // The 16-bit form keeps non-ASCII text intact.
  EXPECT_EQ(engine.WrapText("Ten", 100, std::u16string_view(u"Grö ße")), u"Grö ße");
}

class FontLoadTest : public ::testing::Test {
 protected:
  // The Ignored child shows that loading tolerates unknown child elements.
  std::string FontXml(const std::string& name, const std::string& picture, const std::string& metrics) {
    return "<KavFont Name=\"" + name + "\" Height=\"12\" Picture=\"" + picture + "\" Metrics=\"" + metrics +
           "\"><Ignored/></KavFont>";
  }
  TempFolder folder;
  CapturedLog log;
  TKavFontEngine engine;
};

TEST_F(FontLoadTest, FromDiskChecksTheRootAndSetsProperties) {
  folder.Write("Small.xml", FontXml("Small", "Small.png", "0:0:0:0:4:0,65:4:0:1:5:1"));
  folder.Write("Other.xml", "<NotAFont Name=\"X\"/>");
  folder.Write("Broken.xml", "<KavFont Name=\"B\"");
  EXPECT_TRUE(engine.LoadFromFile(folder.PathOf("Small.xml")));
  EXPECT_FALSE(engine.LoadFromFile(folder.PathOf("Other.xml")));
  EXPECT_FALSE(engine.LoadFromFile(folder.PathOf("Broken.xml")));
  // Other has the wrong root element, Broken is truncated XML and None does not exist. All three
  // return false and add no font.
  EXPECT_FALSE(engine.LoadFromFile(folder.PathOf("None.xml")));
  ASSERT_EQ(engine.Count(), 1);
  TKavFont* font = engine.GetFont("Small");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Height, 12);
  EXPECT_EQ(font->Picture, "Small.png");
  // A is 1 + 5 + 1 = 7 wide, which shows that Metrics was parsed.
  EXPECT_EQ(font->TextWidth(u"A"), 7);
  // Three lines are expected, one for each failed load.
  EXPECT_EQ(log.Lines("TKavFontEngine.LoadFromFile(").size(), 3u);
}

TEST_F(FontLoadTest, ListsLoadEveryNamedFileAndGivePictures) {
  folder.Write("One.xml", FontXml("One", "One.png", "0:0:0:0:4:0"));
  folder.Write("Two.xml", FontXml("Two", "", "0:0:0:0:4:0"));
  folder.Write("Three.xml", FontXml("Three", "Three.png", "0:0:0:0:4:0"));
  // The names have no .xml, yet all three load. Blank and whitespace-only lines are skipped, and
  // both \r\n and \n separate names.
  engine.LoadFontsFromFiles(folder.PathOf("One") + "\r\n\r\n  \r\n" + folder.PathOf("Two") + "\n" +
                            folder.PathOf("Three") + "\r\n");
  EXPECT_EQ(engine.Count(), 3);
  // Two has an empty Picture and is left out of the list, which is joined with \r\n and has no
  // trailing separator.
  EXPECT_EQ(engine.GetPictureList(), "One.png\r\nThree.png");
  engine.LoadFontsFromFiles("   ");
  EXPECT_EQ(engine.Count(), 3);
}

TEST_F(FontLoadTest, FromArchiveLogsEachOutcome) {
  const std::string path = folder.Write(
      "game.zxc", test::ArchiveBytes({{"Big.xml", FontXml("Big", "Big.png", "0:0:0:0:4:0,66:4:0:0:9:0")},
                                      {"NoRoot.xml", "<Whatever Name=\"W\" Height=\"3\"/>"},
                                      {"Bad.xml", FontXml("Bad", "Bad.png", "0:0:0:0:4:0,")}}));
  TFileFolder archive(path);
  // The names carry no extension; the log lines below show .xml appended to each.
  engine.LoadFontsFromFileFolder("Big\r\nNoRoot\r\nBad\r\nMissing", archive);
  EXPECT_EQ(log.Lines("TKavFontEngine.LoadFromFileFolder(Big.xml,..) - Done").size(), 1u);
  // The archive form does not check the root's name.
  EXPECT_EQ(log.Lines("TKavFontEngine.LoadFromFileFolder(NoRoot.xml,..) - Done").size(), 1u);
  EXPECT_EQ(log.Lines("TKavFontEngine.LoadFromFileFolder(Bad.xml) - Error loading file!").size(), 1u);
  EXPECT_EQ(log.Lines("TKavFontEngine.LoadFromFileFolder(Missing.xml) - File do not exists in folder!").size(), 1u);
  // B is 0 + 9 + 0 = 9 wide in Big's metrics.
  EXPECT_EQ(engine.GetFont("Big")->TextWidth(u"B"), 9);
  EXPECT_EQ(engine.GetFont("W")->Height, 3);
  // A failed metrics text leaves the font with what was set before it.
  TKavFont* bad = engine.GetFont("Bad");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->Picture, "Bad.png");
  EXPECT_TRUE(bad->Glyphs().empty());
}

// The real renderer: a 2-glyph sheet drawn into a small surface, byte for byte.
TEST(FontPixels, DrawsGlyphsThroughTheSurfaceEngine) {
  TKavSurfaceEngine surfaces;
  // TextOut below passes an empty destination, and the drawing ends up in MemorySurface.
  surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
  ASSERT_TRUE(surfaces.CreateSurface("MemorySurface", 12, 3, "", false, 0));
  // Sheet 4 x 2: glyph 0 (fallback) is column 0, 'x' is columns 1..2, column 3 unused.
  ASSERT_TRUE(surfaces.CreateSurface("Sheet", 4, 2, "", true, 0));
  TKavSurface* sheet = surfaces.GetSurface("Sheet");
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      // Colour rows hold three bytes per pixel. The Alpha buffer uses the same three-byte layout,
      // four pixels per row, which gives the (y * 4 + x) * 3 offset.
      std::uint8_t* px = sheet->Row(y) + x * 3;
      px[0] = px[1] = px[2] = 255;
      // Column 0 (the fallback) is half covered with alpha 128, columns 1 and 2 ('x') are fully
      // covered, and column 3 is transparent.
      const std::uint8_t a = x == 0 ? 128 : (x < 3 ? 255 : 0);
      std::uint8_t* al = sheet->Alpha.data() + (static_cast<std::size_t>(y) * 4 + x) * 3;
      al[0] = al[1] = al[2] = a;
    }
  TKavFontEngine fonts;
  fonts.Renderer = surfaces.Renderer();
  auto owned = std::make_unique<TKavFont>();
  TKavFont* font = owned.get();
  fonts.AddObject(std::move(owned));
  font->Height = 2;
  font->Picture = "Sheet";
  // The glyphs are fallback (X 0, Width 1, Right 1) and 'x' (X 1, Left 1, Width 2). With Height 2,
  // each glyph copies sheet rows 0 and 1 into destination rows 1 and 2.
  font->SetMetrics("0:0:0:0:1:1,120:1:0:1:2:0");
  font->TextOut(1, 1, 0, 255, u"x?x", "", 0, 0, 1);
  // Pen: 1 -> x at 2 (2 wide), -> fallback at 5 (1 wide), -> x at 9.
  const TKavSurface* dest = surfaces.GetSurface("MemorySurface");
  std::string row1, row2;
  for (int x = 0; x < 12; ++x) {
    row1 += std::to_string(dest->Row(1)[x * 3]) + " ";
    row2 += std::to_string(dest->Row(2)[x * 3 + 1]) + " ";
  }
  // Full coverage of white lands as 254: the blend divides by 256.
  EXPECT_EQ(row1, "0 0 254 254 0 127 0 0 0 254 254 0 ");
  // Row 2 is read from the second byte of each pixel, so matching row 1 shows that both glyph rows
  // and both channels are drawn alike.
  EXPECT_EQ(row2, row1);
  // The text starts at y 1 and is 2 rows high, so row 0 must stay untouched.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(dest->Row(0)[x * 3], 0) << x;
}

}  // namespace
}  // namespace kav
