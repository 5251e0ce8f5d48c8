// The logo buttons of "AddLogo.xml": which children become labels and how they look,
// the URLs they keep, registry-sourced URLs read from settings.ini, and the click
// handler that opens the URL of the clicked label.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "app/AdditionalButtons.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/render/PictureTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using kav::test::CapturedLog;
using kav::test::Interface;
using kav::test::Obj;
using kav::test::TempFolder;
using V = std::vector<std::string>;

// The label script every logo with a URL is expected to carry; it runs the handler the fixture
// registers under "AddLogoMouseUp", which passes the clicked widget's name on to
// buttons.AddLogoMouseUp.
constexpr const char* kScript = "ExecMethod Method=\"AddLogoMouseUp\";";

// An opaque PNG of one colour.
void WritePicture(const std::string& path, int width, int height) {
  // Three bytes a pixel, all 90, so every pixel is the same grey; width is widened to size_t
  // before the multiplication so the product is computed in size_t.
  const std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 90);
  std::string error;
  // A fatal assertion in a helper only returns from the helper, so the calling test goes on
  // without the picture.
  ASSERT_TRUE(kav::WritePng(path, width, height, rgb.data(), nullptr, &error)) << error;
}

// A grey JPEG.
void WriteJpeg(const std::string& path, int width, int height) {
  const std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * 3, 128);
  // The stream is a temporary, so it is closed and the file complete at the end of this statement,
  // before any test loads it.
  std::ofstream(path, std::ios::binary) << kav::test::Jpeg(width, height, 3, samples);
}

// The font "KavUnicode": height 10; every printable character 8 pixels wide, the
// space 4 (as the interface tests' font).
void AddFont(kav::TKavFontEngine& fonts) {
  // The character 0 and the space come first; the loop then adds one entry for each printable code
  // 33 to 126, whose second field is c * 8 (520 for 'A').
  std::string metrics = "0:0:0:0:8:0,32:0:0:0:0:4";
  for (int c = 33; c <= 126; ++c) {
    metrics += ',';
    metrics += std::to_string(c);
    metrics += ':';
    metrics += std::to_string(c * 8);
    metrics += ":0:0:8:0";
  }
  auto font = std::make_unique<kav::TKavFont>();
  // The pointer is taken before the move, because font is empty afterwards; the font is set up
  // through it inside the engine that now owns it.
  kav::TKavFont* f = font.get();
  fonts.AddObject(std::move(font));
  f->SetName("KavUnicode");
  f->Height = 10;
  f->Picture = "KavUnicode.png";
  f->SetMetrics(metrics);
}

// Place("WTitle", 10, 20) gives "<Parent>WTitle</Parent><Position x=\"10\" y=\"20\"/>"; Logo and
// Logos wrap it into a whole AddLogo.xml.
std::string Logo(const std::string& inner) { return "<Logo>" + inner + "</Logo>"; }
std::string Place(const std::string& window, int x, int y) {
  return "<Parent>" + window + "</Parent><Position x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
}
std::string Logos(const std::string& children) { return "<?xml version=\"1.0\"?>\n<Logos>" + children + "</Logos>"; }

// A real surface engine (pictures are measured as loaded) with the interface test font
// (8 pixels a character, 4 a space, 10 high) and two windows.
class AdditionalButtonsTest : public ::testing::Test {
 protected:
  AdditionalButtonsTest() {
    // The fonts and the interface draw through the surface engine's renderer, so both are set
    // before the font is added and the interface is loaded.
    fonts.Renderer = surfaces.Renderer();
    AddFont(fonts);
    ui.Renderer = surfaces.Renderer();
    ui.FontEngine = &fonts;
    ui.Owner = &handlers;
    kav::TKavMemoryStream stream;
    // WTitle is 800 by 600 at the origin and WSmall 300 by 200 at (100, 50), so a logo at (150,
    // 120) in WSmall lies at (250, 170) on screen; WTitle_BPlay is a label, used where a Parent
    // names something that is no window.
    stream.Bytes =
        Interface(Obj("TKavForm", "WTitle", "", {{"Left", "0"}, {"Top", "0"}, {"Width", "800"}, {"Height", "600"}}) +
                  Obj("TKavLabel", "WTitle_BPlay", "WTitle", {{"Left", "14"}, {"Top", "206"}, {"Visible", "True"}}) +
                  Obj("TKavForm", "WSmall", "", {{"Left", "100"}, {"Top", "50"}, {"Width", "300"}, {"Height", "200"}}));
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a constructor; a failed
    // load is still reported.
    EXPECT_TRUE(ui.LoadFromStream(stream));
    handlers.Register("AddLogoMouseUp", [this](kav::TKavObject* sender) {
      // A null sender becomes the empty name, which matches no logo, so nothing is opened.
      buttons.AddLogoMouseUp(sender ? sender->GetName() : std::string());
    });
  }

  // Writes AddLogo.xml and loads it.
  void Load(const std::string& xml) {
    // The written path is kept because the empty-file warning starts with it.
    path = folder.Write("AddLogo.xml", xml);
    buttons.LoadAdditionalButtons(path);
  }
  kav::TKavLabel* Label(const std::string& name) { return ui.GetObjectAs<kav::TKavLabel>(name); }
  // Collects every object whose name starts with "AddLogo", labels made by the buttons or not,
  // which is how a widget of the same name made beforehand is counted.
  V LabelNames() const {
    V names;
    for (const auto& object : ui.Objects())
      if (object->GetName().starts_with("AddLogo")) names.push_back(object->GetName());
    return names;
  }

  CapturedLog log;
  TempFolder folder;
  std::string path;
  kav::TKavSurfaceEngine surfaces;
  kav::TKavFontEngine fonts;
  kav::TKavHandlerTable handlers;
  kav::TKavInterfaceEngine ui;
  // Every URL passed to the opener is recorded, even when the opener then answers false.
  V opened;
  // What the opener reports back; set to false to act as a browser that did not start.
  bool openerAnswer = true;
  // Declared after ui and surfaces, because members are built in declaration order and the buttons
  // are given references to both.
  TAdditionalButtons buttons{ui, surfaces, [this](const std::string& url) {
                               opened.push_back(url);
                               return openerAnswer;
                             }};
};

// ---------------------------------------------------------------------------
// Which children become labels

struct FileCase {
  const char* Name;
  // "(empty)" stands for a file written with no content, since the empty string already means that
  // no file is written.
  std::string Xml;  // empty: no file at all
  V Labels;
  V Urls;
  int Warnings;
  int Errors;
  std::string LogPart;  // a line that must be in the log, when given
};

class LogoFileTest : public AdditionalButtonsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LogoFileTest, MakesTheLabelsAndKeepsTheUrls) {
  const FileCase& c = GetParam();
  WritePicture(folder.PathOf("badge.png"), 40, 20);
  // No file is written, so the load is pointed at a path in the folder that does not exist.
  if (c.Xml.empty())
    buttons.LoadAdditionalButtons(folder.PathOf("AddLogo.xml"));
  else
    Load(c.Xml == "(empty)" ? std::string() : c.Xml);
  EXPECT_EQ(LabelNames(), c.Labels);
  EXPECT_EQ(buttons.LogoUrls, c.Urls);
  EXPECT_EQ(log.Warnings(), c.Warnings) << log.Text();
  EXPECT_EQ(log.Errors(), c.Errors) << log.Text();
  if (!c.LogPart.empty()) {
    EXPECT_TRUE(log.Has(c.LogPart)) << log.Text();
  }
}

const std::string kUrl = "https://quillory.example.com/";

// Each case is named by its Name field in the generated test name. A NoFile load is silent, an
// empty file or one with only a head gives one warning, a logo that cannot be placed or shown
// gives one warning, except MissingPicture, which gives two (the loader's and the logo's), and
// only broken XML counts as an error.
INSTANTIATE_TEST_SUITE_P(
    Files, LogoFileTest,
    ::testing::Values(
        FileCase{"PictureAndUrl",
                 Logos(Logo(Place("WTitle", 600, 520) + "<Picture>badge.png</Picture><URL>" + kUrl + "</URL>")),
                 V{"AddLogo0"}, V{kUrl}, 0, 0, ""},
        FileCase{"CaptionOnly", Logos(Logo(Place("WTitle", 10, 20) + "<Caption>Visit us</Caption>")), V{"AddLogo0"},
                 V{}, 0, 0, ""},
        FileCase{"NoUrl", Logos(Logo(Place("WTitle", 10, 20) + "<Picture>badge.png</Picture>")), V{"AddLogo0"}, V{}, 0,
                 0, ""},
        FileCase{"EmptyUrlIsNone", Logos(Logo(Place("WTitle", 10, 20) + "<Picture>badge.png</Picture><URL> </URL>")),
                 V{"AddLogo0"}, V{}, 0, 0, ""},
        FileCase{"MissingWindow", Logos(Logo(Place("WNowhere", 10, 20) + "<Picture>badge.png</Picture><URL>x</URL>")),
                 V{}, V{}, 1, 0, "the Parent window \"WNowhere\" does not exist"},
        FileCase{"ParentIsNoWindow",
                 Logos(Logo(Place("WTitle_BPlay", 10, 20) + "<Picture>badge.png</Picture><URL>x</URL>")), V{}, V{}, 1,
                 0, "the Parent window \"WTitle_BPlay\" does not exist"},
        FileCase{"NoPosition", Logos(Logo("<Parent>WTitle</Parent><Picture>badge.png</Picture>")), V{}, V{}, 1, 0,
                 "without a Position"},
        FileCase{"PositionNotANumber",
                 Logos(Logo("<Parent>WTitle</Parent><Position x=\"ten\" y=\"5\"/><Caption>A</Caption>")), V{}, V{}, 1,
                 0, "without a Position"},
        FileCase{"NothingToShow", Logos(Logo(Place("WTitle", 10, 20) + "<URL>" + kUrl + "</URL>")), V{}, V{}, 1, 0,
                 "neither a picture nor a caption"},
        // The loader reports the missing file, the logo then has nothing to show.
        FileCase{"MissingPicture", Logos(Logo(Place("WTitle", 10, 20) + "<Picture>gone.png</Picture>")), V{}, V{}, 2, 0,
                 "File does not exists!"},
        // k counts every child; a URL outside a Logo makes no label and keeps no URL.
        FileCase{
            "IndexCountsEveryChild",
            Logos("<Note><URL>https://a.example/</URL></Note>" + Logo(Place("WTitle", 1, 2) + "<Caption>A</Caption>") +
                  Logo(Place("WSmall", 3, 4) + "<Caption>B</Caption><URL>https://b.example/</URL>")),
            V{"AddLogo1", "AddLogo2"}, V{"", "", "https://b.example/"}, 0, 0, ""},
        FileCase{"NoFile", "", V{}, V{}, 0, 0, ""},
        FileCase{"EmptyFile", "(empty)", V{}, V{}, 1, 0, "AddLogo.xmlXML file does not has tags!"},
        FileCase{"OnlyTheHead", "<?xml version=\"1.0\"?>\n<!-- nothing here -->\n", V{}, V{}, 1, 0,
                 "XML file does not has tags!"},
        FileCase{"BrokenXml", "<Logos><!-- never closed " + Logo(Place("WTitle", 1, 2) + "<Caption>A</Caption>"), V{},
                 V{}, 0, 1,
                 "TKavGameEngine.LoadAdditionalButtons! [TKavXMLTag.MakeTypifiedLines] Comments started, but never "
                 "ended!"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.Name); });

TEST_F(AdditionalButtonsTest, TheWarningOfAnEmptyFileNamesThePath) {
  // Load("") writes an empty file, unlike the parameterised NoFile case, which writes none.
  Load("");
  EXPECT_EQ(log.Lines("XML file does not has tags!").size(), 1u);
  // The path and the message run together with nothing between them, as in the EmptyFile case's
  // "AddLogo.xmlXML file does not has tags!".
  EXPECT_TRUE(log.Has(path + "XML file does not has tags!")) << log.Text();
}

TEST_F(AdditionalButtonsTest, LoadingAgainReplacesTheLabels) {
  Load(Logos(Logo(Place("WTitle", 10, 20) + "<Caption>A</Caption><URL>https://a.example/</URL>")));
  // The second file reuses the name AddLogo0; no warning is expected, so the first label has been
  // removed before the new one is made, and its URL has gone with it.
  Load(Logos(Logo(Place("WSmall", 5, 6) + "<Caption>B</Caption>")));
  EXPECT_EQ(LabelNames(), V{"AddLogo0"});
  EXPECT_EQ(Label("AddLogo0")->GetParent(), ui.GetObjectByName("WSmall"));
  EXPECT_TRUE(buttons.LogoUrls.empty());
  auto* title = ui.GetObjectAs<kav::TKavForm>("WTitle");
  // The old label must also be gone from WTitle's children, not only from the object list.
  for (const kav::TKavInterfaceObject* child : title->Children) EXPECT_NE(child->GetName(), "AddLogo0");
  EXPECT_EQ(log.Warnings(), 0) << log.Text();
}

TEST_F(AdditionalButtonsTest, AWidgetOfTheSameNameIsLeftAlone) {
  // AddObject returns a negative index on failure, hence the check for at least 0.
  ASSERT_GE(ui.AddObject("AddLogo0", "WTitle", "TKavLabel"), 0);
  Load(Logos(Logo(Place("WTitle", 10, 20) + "<Caption>A</Caption><URL>https://a.example/</URL>")));
  // The count is still one: the logo made no second object and kept no URL, and a warning names
  // the clash.
  EXPECT_EQ(LabelNames(), V{"AddLogo0"});
  EXPECT_TRUE(buttons.LogoUrls.empty());
  EXPECT_TRUE(log.Has("already has a widget of that name")) << log.Text();
}

// ---------------------------------------------------------------------------
// How a label looks

TEST_F(AdditionalButtonsTest, APictureLogoTakesThePicturesSizeAndItsScript) {
  WritePicture(folder.PathOf("badge.png"), 40, 20);
  WritePicture(folder.PathOf("badgeon.png"), 44, 24);
  // The file is named in other letter cases than those on disk; the label keeps the lower-case
  // names.
  Load(Logos(Logo(Place("WSmall", 150, 120) +
                  "<Picture>Badge.PNG</Picture><PictureMouseOn>BadgeOn.png</PictureMouseOn><URL>" + kUrl + "</URL>")));
  kav::TKavLabel* label = Label("AddLogo0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetParent(), ui.GetObjectByName("WSmall"));
  const auto& children = ui.GetObjectAs<kav::TKavForm>("WSmall")->Children;
  EXPECT_NE(std::find(children.begin(), children.end(), label), children.end());
  EXPECT_TRUE(label->GetVisible());
  EXPECT_EQ(label->GetAlpha(), 255);
  EXPECT_EQ(label->GetPictureAlpha(), 255);
  EXPECT_EQ(label->GetLeft(), 150);
  EXPECT_EQ(label->GetTop(), 120);
  // AbsLeft is WSmall's Left 100 plus 150, and AbsTop its Top 50 plus 120.
  EXPECT_EQ(label->AbsLeft, 250);
  EXPECT_EQ(label->AbsTop, 170);
  // The size comes from the normal picture (40 by 20), not from the hover picture (44 by 24).
  EXPECT_EQ(label->GetWidth(), 40);
  EXPECT_EQ(label->GetHeight(), 20);
  // Surfaces are named in lower case, as the labels name them.
  EXPECT_EQ(label->GetPicture(), "badge.png");
  EXPECT_EQ(label->GetMouseOverPicture(), "badgeon.png");
  EXPECT_EQ(label->GetMouseDownPicture(), "badge.png");  // the normal picture by default
  // Only the two files read are listed; the mouse-down picture falls back to the normal one and is
  // not listed again.
  EXPECT_EQ(buttons.LogoPictures, (V{"badge.png", "badgeon.png"}));
  EXPECT_EQ(label->OnMouseUp, kScript);
  EXPECT_EQ(log.Errors() + log.Warnings(), 0) << log.Text();
}

TEST_F(AdditionalButtonsTest, ACaptionLogoIsAsWideAsItsTextAndAsHighAsTheFont) {
  // "$E0F6FF" is read as hex, giving 0xE0F6FF, and "255" as decimal.
  Load(Logos(Logo(Place("WTitle", 10, 20) +
                  "<Caption>Visit us</Caption><Color Caption=\"$E0F6FF\" MouseOverCaption=\"255\"/>")));
  kav::TKavLabel* label = Label("AddLogo0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetCaption(), "Visit us");
  EXPECT_EQ(label->GetFontName(), "KavUnicode");
  // "Visit us" has seven printable characters at 8 pixels and one space at 4: 56 + 4 = 60.
  EXPECT_EQ(label->GetWidth(), 7 * 8 + 4);
  EXPECT_EQ(label->GetHeight(), 10);
  ASSERT_EQ(label->TextBlocks.size(), 1u);  // on one line
  EXPECT_EQ(label->Color, 0xE0F6FF);
  EXPECT_EQ(label->MouseOverColor, 255);
  EXPECT_TRUE(label->OnMouseUp.empty());  // no URL, no script
}

// Positions at the ends of the integer range are held to the interface's limit where
// the file is read, so the label's bounds never overflow.
TEST_F(AdditionalButtonsTest, PositionsAtTheEndsOfTheRangeAreClamped) {
  // The first logo's x is the largest int and its y the smallest; the second swaps them.
  constexpr int kMax = kav::TKavInterfaceObject::MaxCoordinate;
  const int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  Load(Logos(Logo(Place("WSmall", top, bottom) + "<Caption>Far</Caption>") +
             Logo(Place("WSmall", bottom, top) + "<Caption>Away</Caption>")));
  const kav::TKavLabel* first = Label("AddLogo0");
  const kav::TKavLabel* second = Label("AddLogo1");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetLeft(), kMax);
  EXPECT_EQ(first->GetTop(), -kMax);
  // "Far" is three characters, 24 pixels; the right edge is the last pixel, kMax + 24 - 1,
  // although WSmall's Left of 100 would put it beyond the limit.
  EXPECT_EQ(first->BoundsRect.Right, kMax + 3 * 8 - 1) << "its absolute place is held at the limit";
  EXPECT_EQ(second->GetLeft(), -kMax);
  EXPECT_EQ(second->GetTop(), kMax);
  // 100 - kMax is inside the range, so the second logo's absolute left is WSmall's Left plus its
  // own, unclamped.
  EXPECT_EQ(second->AbsLeft, 100 - kMax);
}

TEST_F(AdditionalButtonsTest, WithoutAHoverColourTheTextKeepsItsColour) {
  Load(Logos(Logo(Place("WTitle", 10, 20) + "<Caption>A</Caption><Color Caption=\"$123456\"/>")));
  ASSERT_NE(Label("AddLogo0"), nullptr);
  // Without MouseOverCaption the hover colour is the caption colour, 0x123456.
  EXPECT_EQ(Label("AddLogo0")->MouseOverColor, 0x123456);
}

TEST_F(AdditionalButtonsTest, ACaptionOverAPictureKeepsThePicturesSize) {
  WritePicture(folder.PathOf("badge.png"), 40, 20);
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Picture>badge.png</Picture><Caption>A rather long text</Caption>")));
  ASSERT_NE(Label("AddLogo0"), nullptr);
  // The picture sets the size even when the caption is wider, so the text is not measured here.
  EXPECT_EQ(Label("AddLogo0")->GetWidth(), 40);
  EXPECT_EQ(Label("AddLogo0")->GetHeight(), 20);
  EXPECT_EQ(Label("AddLogo0")->GetCaption(), "A rather long text");
}

// A name that does not end in "png" is read as a JPEG, whatever else it ends in; the
// file is found whatever the case of its name on disk.
TEST_F(AdditionalButtonsTest, PicturesAreReadByTheirEndingAndFoundWithoutRegardToCase) {
  // On disk the names are "Photo.JPEG" and "HOVER.PNG"; the file refers to them as "photo.jpeg",
  // "Hover.png" and "PHOTO.jpeg".
  WriteJpeg(folder.PathOf("Photo.JPEG"), 30, 16);
  WritePicture(folder.PathOf("HOVER.PNG"), 30, 16);
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Picture>photo.jpeg</Picture><PictureMouseOn>Hover.png</PictureMouseOn>"
                                          "<PictureMouseDown>PHOTO.jpeg</PictureMouseDown>")));
  ASSERT_NE(Label("AddLogo0"), nullptr);
  EXPECT_EQ(Label("AddLogo0")->GetWidth(), 30);
  EXPECT_EQ(Label("AddLogo0")->GetHeight(), 16);
  // "PHOTO.jpeg" lower-cases to the normal picture's surface name, so it is not read a second time
  // and is not listed twice.
  EXPECT_EQ(Label("AddLogo0")->GetMouseDownPicture(), "photo.jpeg");
  EXPECT_EQ(buttons.LogoPictures, (V{"photo.jpeg", "hover.png"}));
  // A non-negative index shows the hover surface was made under its lower-case name.
  EXPECT_GE(surfaces.GetSurfaceIndex("hover.png"), 0);
  EXPECT_EQ(log.Errors() + log.Warnings(), 0) << log.Text();
}

// A PNG that is named like a JPEG goes to the JPEG reader and fails there.
TEST_F(AdditionalButtonsTest, APngNamedJpgIsReadAsAJpeg) {
  // PNG bytes under a ".jpg" name.
  WritePicture(folder.PathOf("logo.jpg"), 30, 16);
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Picture>logo.jpg</Picture><Caption>A</Caption>")));
  EXPECT_TRUE(log.Has("CreateSurfaceByJPGFromFile")) << log.Text();
  ASSERT_NE(Label("AddLogo0"), nullptr);  // the caption alone is shown
  EXPECT_EQ(Label("AddLogo0")->GetPicture(), "");
  // The width is that of the caption "A" alone, 8 pixels, since no picture was made.
  EXPECT_EQ(Label("AddLogo0")->GetWidth(), 8);
}

TEST_F(AdditionalButtonsTest, APictureThatIsAlreadyASurfaceIsNotReadAgain) {
  // A 7 by 9 surface named badge.png exists before the load, and no such file is on disk.
  ASSERT_TRUE(surfaces.CreateSurface("badge.png", 7, 9, "", true, 255));
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Picture>badge.png</Picture>")));  // no such file
  ASSERT_NE(Label("AddLogo0"), nullptr);
  EXPECT_EQ(Label("AddLogo0")->GetWidth(), 7);
  EXPECT_EQ(Label("AddLogo0")->GetHeight(), 9);
  // Nothing was read, so nothing is listed, and there is no warning about a missing file.
  EXPECT_TRUE(buttons.LogoPictures.empty());
  EXPECT_EQ(log.Errors() + log.Warnings(), 0) << log.Text();
}

// ---------------------------------------------------------------------------
// Clicks

TEST(LogoIndexTest, ReadsTheNumberAfterThePrefix) {
  EXPECT_EQ(LogoIndexFromWidgetName("AddLogo0"), 0);
  EXPECT_EQ(LogoIndexFromWidgetName("AddLogo7"), 7);
  EXPECT_EQ(LogoIndexFromWidgetName("AddLogo10"), 10);
  EXPECT_EQ(LogoIndexFromWidgetName("AddLogo123"), 123);
  EXPECT_EQ(LogoIndexFromWidgetName("AddLogo1000"), 1000);  // three characters would read 100
  // Rejected: no digits, a sign, a leading zero, trailing or inner characters, lower case, another
  // widget, the empty name, a number too large for an int, and a '$' prefix.
  for (const char* name : {"AddLogo", "AddLogo-1", "AddLogo+1", "AddLogo01", "AddLogo5x", "AddLogo 5", "addlogo5",
                           "WTitle_BPlay", "", "AddLogo99999999999", "AddLogo$A"})
    EXPECT_EQ(LogoIndexFromWidgetName(name), -1) << name;
}

TEST(LogoUrlTest, OnlyWebAndMailAddressesAreOpened) {
  // Accepted: http and https in any letter case with a host after the scheme, and mailto.
  for (const char* url :
       {"https://quillory.example.com/", "http://a.example", "HTTPS://A.EXAMPLE", "mailto:x@y.example"})
    EXPECT_TRUE(IsOpenableLogoUrl(url)) << url;
  // Rejected: the empty string, a scheme with nothing after it, other schemes, a bare host, a
  // registry path, a URL with a line break, and a local path.
  for (const char* url :
       {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "quillory.example.com",
        "HKEY_CURRENT_USER\\Software\\Quillory\\Tavorin.LogoUrl", "https://a.example/\nrm", "/usr/bin/xterm"})
    EXPECT_FALSE(IsOpenableLogoUrl(url)) << url;
}

// Twelve logos, each with its own URL, then clicks on names in and out of range.
TEST_F(AdditionalButtonsTest, TheClickedLabelOpensItsOwnUrl) {
  std::string children;
  // Twelve logos, so indices 10 and 11 test two digits and 12 is the first index past the end.
  for (int k = 0; k < 12; ++k)
    children +=
        Logo(Place("WTitle", k, 0) + "<Caption>L</Caption><URL>https://e.example/" + std::to_string(k) + "</URL>");
  Load(Logos(children));
  ASSERT_EQ(buttons.LogoUrls.size(), 12u);
  struct ClickCase {
    const char* Name;
    V Opened;
  };
  for (const ClickCase& c :
       {ClickCase{"AddLogo0", V{"https://e.example/0"}}, ClickCase{"AddLogo9", V{"https://e.example/9"}},
        ClickCase{"AddLogo10", V{"https://e.example/10"}}, ClickCase{"AddLogo11", V{"https://e.example/11"}},
        ClickCase{"AddLogo12", V{}}, ClickCase{"AddLogo110", V{}}, ClickCase{"AddLogo01", V{}},
        ClickCase{"AddLogo", V{}}, ClickCase{"WTitle_BPlay", V{}}, ClickCase{"", V{}}}) {
    // Cleared before each click, so every expectation sees only that click's URL.
    opened.clear();
    buttons.AddLogoMouseUp(c.Name);
    EXPECT_EQ(opened, c.Opened) << c.Name;
  }
  EXPECT_EQ(log.Errors() + log.Warnings(), 0) << log.Text();
}

TEST_F(AdditionalButtonsTest, ALogoWithoutUrlBetweenOthersOpensNothing) {
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Caption>A</Caption>") +
             Logo(Place("WTitle", 0, 0) + "<Caption>B</Caption><URL>https://b.example/</URL>")));
  // The first logo has no URL, so its slot in LogoUrls is empty and the click opens nothing, while
  // the second logo still opens its own.
  buttons.AddLogoMouseUp("AddLogo0");
  EXPECT_TRUE(opened.empty());
  buttons.AddLogoMouseUp("AddLogo1");
  EXPECT_EQ(opened, V{"https://b.example/"});
}

// The whole way: a press and release on the logo run its script, whose handler opens
// the URL.
TEST_F(AdditionalButtonsTest, AClickOnTheLogoOpensTheUrl) {
  WritePicture(folder.PathOf("badge.png"), 40, 20);
  Load(Logos(Logo(Place("WSmall", 10, 10) + "<Picture>badge.png</Picture><URL>" + kUrl + "</URL>")));
  // The logo lies at (110, 60) on screen, WSmall's (100, 50) plus (10, 10), and covers x 110 to
  // 149 and y 60 to 79.
  ui.ShowModal("WSmall");
  // The pointer is moved onto the logo before the press and release at the same point.
  ui.MouseMove(0, 120, 70);
  ui.MouseDown(kav::TMouseButton::mbLeft, kav::ssLeft, 120, 70);
  ui.MouseUp(kav::TMouseButton::mbLeft, 0, 120, 70);
  EXPECT_EQ(opened, V{kUrl});
  // Outside the picture nothing happens.
  opened.clear();
  // x 160 is right of the logo's last column, 149.
  ui.MouseDown(kav::TMouseButton::mbLeft, kav::ssLeft, 160, 70);
  ui.MouseUp(kav::TMouseButton::mbLeft, 0, 160, 70);
  EXPECT_TRUE(opened.empty());
}

TEST_F(AdditionalButtonsTest, ARefusedOrFailedOpenIsLogged) {
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Caption>A</Caption><URL>file:///etc/passwd</URL>") +
             Logo(Place("WTitle", 0, 0) + "<Caption>B</Caption><URL>" + kUrl + "</URL>")));
  buttons.AddLogoMouseUp("AddLogo0");
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(log.Has("TKavGameEngine.AddLogoMouseUp (AddLogo0) - not a web address: file:///etc/passwd"))
      << log.Text();
  openerAnswer = false;
  // This time the opener is called but answers false, which gives the second of the two warnings.
  buttons.AddLogoMouseUp("AddLogo1");
  EXPECT_EQ(opened, V{kUrl});
  EXPECT_TRUE(log.Has("the browser did not start")) << log.Text();
  EXPECT_EQ(log.Warnings(), 2);
}

TEST_F(AdditionalButtonsTest, TheDefaultOpenerIsThePlatformsAndTheObjectWorksWithIt) {
  // Built without an opener, so the default one is used; with no file loaded there are no URLs and
  // the click opens nothing.
  TAdditionalButtons platformButtons(ui, surfaces);
  platformButtons.AddLogoMouseUp("AddLogo0");  // no URLs: nothing is opened
  EXPECT_EQ(log.Errors() + log.Warnings(), 0);
}

// ---------------------------------------------------------------------------
// Registry-sourced URLs

struct RegistryCase {
  const char* Ini;
  const char* Text;
  bool Found;
  const char* Value;
};

// Lets gtest print a failing case as its key and settings text.
void PrintTo(const RegistryCase& c, std::ostream* os) { *os << '"' << c.Text << "\" in \"" << c.Ini << '"'; }

class RegistrySettingTest : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(RegistrySettingTest, FindsTheValueOfTheKey) {
  // found starts true, so the cases that expect false show that the function clears it.
  bool found = true;
  const std::string value = ReadRegistrySetting(GetParam().Ini, GetParam().Text, found);
  EXPECT_EQ(found, GetParam().Found);
  EXPECT_EQ(value, GetParam().Value);
}

// Value names match in any letter case, with blanks around "=", quotes, CR line ends and a leading
// UTF-8 byte order mark dropped. Lines before any section match any key path. A section must name
// the key's path, with slashes or backslashes, in any case, trailing separator or not. Comment
// lines are skipped, and a key needs a root and a value name after a dot.
INSTANTIATE_TEST_SUITE_P(
    Settings, RegistrySettingTest,
    ::testing::Values(
        RegistryCase{"LangStr=deu\nLogoUrl=https://a.example/\n",
                     "HKEY_CURRENT_USER\\Software\\Quillory\\Tavorin.LogoUrl", true, "https://a.example/"},
        RegistryCase{"logourl = \"https://a.example/\"\r\n", "HKCU\\Software\\Q.LOGOURL", true, "https://a.example/"},
        RegistryCase{"\xEF\xBB\xBFLogoUrl=https://bom.example/", "HKCU\\K.LogoUrl", true, "https://bom.example/"},
        RegistryCase{"[Software/Quillory/Tavorin]\nLogoUrl=https://s.example/\n",
                     "HKEY_CURRENT_USER\\Software\\Quillory\\Tavorin.LogoUrl", true, "https://s.example/"},
        RegistryCase{"[software\\quillory\\tavorin\\]\nLogoUrl=https://s.example/\n",
                     "HKCU\\Software\\Quillory\\Tavorin.LogoUrl", true, "https://s.example/"},
        RegistryCase{"[Software\\Other]\nLogoUrl=https://o.example/\n", "HKCU\\Software\\Quillory\\Tavorin.LogoUrl",
                     false, ""},
        RegistryCase{"; LogoUrl=https://c.example/\n# LogoUrl=x\n", "HKCU\\K.LogoUrl", false, ""},
        RegistryCase{"LogoUrl=https://a.example/\n", "Software.LogoUrl", false, ""},   // no root
        RegistryCase{"LogoUrl=https://a.example/\n", "HKCU\\Software\\K", false, ""},  // no value name
        RegistryCase{"LogoUrl=https://a.example/\n", "HKCU\\K.OtherName", false, ""},
        RegistryCase{"", "HKCU\\K.LogoUrl", false, ""},
        // The value name runs from the first "." on: a dotted name stays whole.
        RegistryCase{"Logo.Url=https://d.example/\n", "HKCU\\K.Logo.Url", true, "https://d.example/"}));

TEST_F(AdditionalButtonsTest, ARegistryUrlIsReadFromTheSettingsBesideTheFile) {
  // settings.ini lies in the same folder as AddLogo.xml; the LangStr line before the section does
  // not matter.
  folder.Write("settings.ini", "LangStr=enu\n[Software\\Quillory\\Tavorin]\nLogoUrl=https://r.example/\n");
  const std::string logo =
      Logo(Place("WTitle", 0, 0) +
           "<Caption>A</Caption><URL Source=\"registry\">HKEY_CURRENT_USER\\Software\\Quillory\\Tavorin.LogoUrl</URL>");
  Load(Logos(logo));
  EXPECT_EQ(buttons.LogoUrls, V{"https://r.example/"});
  buttons.AddLogoMouseUp("AddLogo0");
  EXPECT_EQ(opened, V{"https://r.example/"});
}

// Without the setting the text stays as it is (as for a registry key that cannot be
// opened); it is no web address, so a click opens nothing.
TEST_F(AdditionalButtonsTest, AnUnknownRegistryUrlKeepsItsTextAndOpensNothing) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Quillory\\Tavorin.LogoUrl";
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Caption>A</Caption><URL Source=\"registry\">" + key + "</URL>")));
  // No settings.ini exists, so the registry path itself is kept as the URL.
  EXPECT_EQ(buttons.LogoUrls, V{key});
  buttons.AddLogoMouseUp("AddLogo0");
  EXPECT_TRUE(opened.empty());
  // One warning in all, counting the load and the refused click.
  EXPECT_EQ(log.Warnings(), 1) << log.Text();
}

// Without Source the text is the URL, even when it looks like a registry path.
TEST_F(AdditionalButtonsTest, WithoutSourceTheTextIsTheUrl) {
  // The settings hold a matching value, yet without Source="registry" they are not consulted.
  folder.Write("settings.ini", "LogoUrl=https://r.example/\n");
  Load(Logos(Logo(Place("WTitle", 0, 0) + "<Caption>A</Caption><URL>HKCU\\K.LogoUrl</URL>")));
  EXPECT_EQ(buttons.LogoUrls, V{"HKCU\\K.LogoUrl"});
}

}  // namespace
