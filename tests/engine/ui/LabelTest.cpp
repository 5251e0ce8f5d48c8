// Labels and buttons: wrapping and placing the text, format captions fed by other
// labels, digit grouping, the states a button goes through, disabled labels, the
// click polygon, hot keys and what a label draws.
#include <gtest/gtest.h>

#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// Each wrapped line's 16-bit text as UTF-8, so wrap results compare as plain strings.
std::vector<std::string> Lines(const TKavLabel& label) {
  std::vector<std::string> lines;
  for (const TKavTextBlock& b : label.TextBlocks) lines.push_back(Utf16ToUtf8(b.Text));
  return lines;
}

// The test font: 8 pixels per character, 4 per space, 10 high.
class LabelTest : public ::testing::Test {
 protected:
  // W stands at (100, 100) and W_L at its top left, so W_L's screen origin is (100, 100) as the
  // draw tests show; W_L2 sits 100 pixels lower. ShowModal makes W the window that gets mouse,
  // keys and drawing.
  LabelTest() {
    rig.graphic->Sizes["B.png"] = {80, 20};
    rig.graphic->Sizes["BOn.png"] = {80, 20};
    rig.graphic->Sizes["BDown.png"] = {80, 20};
    rig.Load(Interface(Obj("TKavForm", "W", "", {{"Left", "100"}, {"Top", "100"}, {"Width", "400"}, {"Height", "300"}}) +
                       Obj("TKavLabel", "W_L", "W", {{"Width", "60"}, {"Height", "40"}, {"Visible", "True"}}) +
                       Obj("TKavLabel", "W_L2", "W", {{"Visible", "True"}, {"Top", "100"}})));
    label = rig.Get<TKavLabel>("W_L");
    rig.ui.ShowModal("W");
  }
  // Press reports the left button held; Release reports no buttons; Move defaults to no button
  // held.
  void Press(int x, int y) { rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, x, y); }
  void Release(int x, int y) { rig.ui.MouseUp(TMouseButton::mbLeft, 0, x, y); }
  void Move(int x, int y, TShiftState s = 0) { rig.ui.MouseMove(s, x, y); }

  CapturedLog log;
  UiRig rig;
  // Owned by rig.ui and valid only until W_L is deleted.
  TKavLabel* label = nullptr;
  // The handler names in the order their scripts ran.
  std::vector<std::string> events;
};

struct WrapCase {
  const char* Caption;
  int Width;
  std::vector<std::string> Lines;
};

class WrapTest : public LabelTest, public ::testing::WithParamInterface<WrapCase> {};

// Width is set before the caption, and each set re-wraps the text.
TEST_P(WrapTest, BreaksBeforeTheWordThatOverflows) {
  label->SetWidth(GetParam().Width);
  label->SetCaption(GetParam().Caption);
  EXPECT_EQ(Lines(*label), GetParam().Lines);
}

using L = std::vector<std::string>;
// With 8 pixels per letter and 4 per space, "aa bb" is 8 + 8 + 4 + 8 + 8 = 36. A single word at
// width 40 takes five letters per line, and a zero width or an empty caption gives no lines at
// all.
INSTANTIATE_TEST_SUITE_P(
    Captions, WrapTest,
    ::testing::Values(WrapCase{"aa bb", 100, L{"aa bb"}},                   // 36 pixels: fits
                      WrapCase{"aa bb cc", 50, L{"aa bb", "cc"}},          // the second c would pass 50
                      WrapCase{"aa bb", 36, L{"aa bb"}},                   // exactly full
                      WrapCase{"aa bb", 35, L{"aa", "bb"}},                // one pixel short
                      WrapCase{"abcdefghij", 40, L{"abcde", "fghij"}},     // one word: cut inside
                      WrapCase{"aa   bb", 20, L{"aa", "bb"}},              // spaces never start a line
                      WrapCase{"a\r\nb\tc  \r\n", 100, L{"a  b c"}},       // breaks and tabs are spaces
                      WrapCase{"", 100, L{}}, WrapCase{"x", 0, L{}}));

// The width 52 comes from "abcd" at 32, one space at 4 and "ef" at 16. taRight gives 100 - 52 + 2
// = 50, so the text shift is added to the horizontal place only; tlBottom gives 40 - 10 = 30.
TEST_F(LabelTest, BlocksAreAlignedInsideTheLabel) {
  label->SetWidth(100);
  label->SetCaption("abcd ef");  // 32 + 4 + 16 = 52 pixels
  label->SetTextShiftLeft(2);
  ASSERT_EQ(label->TextBlocks.size(), 1u);
  EXPECT_EQ(label->TextBlocks[0].Width, 52);
  EXPECT_EQ(label->TextBlocks[0].Spaces, 1);
  label->SetAlignment(TTextAlignment::taCenter);
  EXPECT_EQ(label->TextBlocks[0].X, 26);  // (100 - 52) / 2 + 2
  label->SetAlignment(TTextAlignment::taRight);
  EXPECT_EQ(label->TextBlocks[0].X, 50);
  label->SetLayout(TTextLayout::tlCenter);
  EXPECT_EQ(label->TextBlocks[0].Y, 15);  // (40 - 10) / 2
  label->SetLayout(TTextLayout::tlBottom);
  EXPECT_EQ(label->TextBlocks[0].Y, 30);
  label->SetLetterSpace(1);
  EXPECT_EQ(label->TextBlocks[0].Width, 59);  // 52 + 7 letters
}

// %s1 and %s2 take numbered sources, %% gives one percent sign and a bare %s takes the first
// source, so "(%%%s)" becomes "(%10)".
TEST_F(LabelTest, FormatCaptionFollowsItsSources) {
  auto* l2 = rig.Get<TKavLabel>("W_L2");
  label->SetCaption("10");
  l2->SetCaption("20");
  // Renaming keeps the same object, so l2 is still valid, and the sources list then refers to it
  // by its new name.
  ASSERT_TRUE(rig.ui.SetObjectProperty("W_L2", "Name", "W_Total"));
  TKavLabel* total = l2;
  total->SetWidth(300);
  // AddObject returns an index of 0 or more on success.
  ASSERT_TRUE(rig.ui.AddObject("W_Sum", "W", "TKavLabel") >= 0);
  auto* sum = rig.Get<TKavLabel>("W_Sum");
  sum->SetFormatCaption("Score: %s1 / %s2 (%%%s)");
  sum->SetSourcesList("W_L;W_Total");
  EXPECT_EQ(sum->GetCaption(), "Score: 10 / 20 (%10)");
  label->SetCaption("11");
  EXPECT_EQ(sum->GetCaption(), "Score: 11 / 20 (%11)");
  // %s3 goes past the two sources and gives nothing, while %x is not a format and stays as text.
  sum->SetFormatCaption("%s3|%s|%x");
  EXPECT_EQ(sum->GetCaption(), "|11|%x");  // beyond the sources: nothing
  rig.ui.DeleteObject("W_L");  // the deleted source leaves the list
  EXPECT_EQ(sum->GetSourcesList(), "W_Total");
  // Once W_L is gone, W_Total becomes the first source, so the bare %s now gives 20.
  EXPECT_EQ(sum->GetCaption(), "|20|%x");
}

// C reads A and L2, D reads C, and A reads D: deleting A updates C and so D, and
// nothing reaches A while it is being freed.
TEST_F(LabelTest, DeletingASourceInAChainOfFormatCaptions) {
  for (const char* name : {"W_A", "W_C", "W_D"}) ASSERT_GE(rig.ui.AddObject(name, "W", "TKavLabel"), 0);
  auto* a = rig.Get<TKavLabel>("W_A");
  auto* c = rig.Get<TKavLabel>("W_C");
  auto* d = rig.Get<TKavLabel>("W_D");
  a->SetFormatCaption("a(%s)");
  c->SetFormatCaption("c(%s1,%s2)");
  d->SetFormatCaption("d(%s)");
  rig.Get<TKavLabel>("W_L2")->SetCaption("y");
  c->SetSourcesList("W_A;W_L2");
  d->SetSourcesList("W_C");
  a->SetSourcesList("W_D");
  // A direct SetCaption on D gives "x" in place of its formatted text, and A, which reads D,
  // follows at once.
  d->SetCaption("x");
  EXPECT_EQ(a->GetCaption(), "a(x)");
  // Deleting A removes it from C's sources and from D's destinations. C then has one source, so
  // %s2 is empty and C reads "c(y,)", and D is rebuilt from C.
  rig.ui.DeleteObject("W_A");
  EXPECT_EQ(c->Sources.size(), 1u);
  EXPECT_TRUE(d->Destinations.empty());
  EXPECT_EQ(c->GetSourcesList(), "W_L2");
  EXPECT_EQ(c->GetCaption(), "c(y,)");
  EXPECT_EQ(d->GetCaption(), "d(c(y,))");
}

// The label itself and an unknown name are each logged and skipped; the names left keep their
// order.
TEST_F(LabelTest, SourcesThatAreMissingOrSelfAreDropped) {
  label->SetSourcesList("W_L;W_Nope;W_L2");
  EXPECT_TRUE(log.Has("Exception error in [TKavLabel.SetSourceName]W_Lhave not be Source!"));
  EXPECT_TRUE(log.Has("Exception error in [TKavLabel.SetSourceName (ObjectName:\"W_L\")] W_Nope not found!"));
  EXPECT_EQ(label->GetSourcesList(), "W_L2");
  ASSERT_EQ(label->Sources.size(), 1u);
}

// The two labels read each other; setting l2 to "x" reaches W_L as "<x>", and the call returns
// instead of bouncing back and forth.
TEST_F(LabelTest, LabelsFeedingEachOtherDoNotLoop) {
  auto* l2 = rig.Get<TKavLabel>("W_L2");
  label->SetFormatCaption("<%s>");
  l2->SetFormatCaption("[%s]");
  label->SetSourcesList("W_L2");
  l2->SetSourcesList("W_L");
  l2->SetCaption("x");
  EXPECT_EQ(label->GetCaption(), "<x>");
}

// The delimiter is given in quotes. The shown Caption16 puts it every three digits from the right
// in each run of digits, so 12345 becomes "12 345" and 999 is unchanged, while GetCaption keeps
// the raw text. An empty delimiter turns grouping off.
TEST_F(LabelTest, DigitGroupingShowsSeparatorsButReadsTheRawText) {
  label->SetWidth(200);
  label->SetDelimiter("\" \"");
  label->SetCaption("1500");
  EXPECT_EQ(Utf16ToUtf8(label->Caption16), "1 500");
  EXPECT_EQ(label->GetCaption(), "1500");
  label->SetCaption("999");
  EXPECT_EQ(Utf16ToUtf8(label->Caption16), "999");
  label->SetCaption("x1234567 y12345 z");
  EXPECT_EQ(Utf16ToUtf8(label->Caption16), "x1 234 567 y12 345 z");
  label->SetDelimiter("\".\"");
  EXPECT_EQ(Utf16ToUtf8(label->Caption16), "x1.234.567 y12.345 z");
  label->SetDelimiter("");
  EXPECT_EQ(label->GetCaption(), "x1234567 y12345 z");
}

// ---- A button: over, down, up ----------------------------------------------------------------

class ButtonTest : public LabelTest {
 protected:
  // Three pictures of the registered 80 by 20 size and four scripts that call handlers by name, so
  // events records which scripts ran and in what order.
  ButtonTest() {
    label->SetPicture("B.png");
    label->SetMouseOverPicture("BOn.png");
    label->SetMouseDownPicture("BDown.png");
    label->SetWidth(80);
    label->SetHeight(20);
    label->TextDownShiftLeft = label->TextDownShiftTop = 1;
    label->OnMouseDown = "ExecMethod Method=\"Down\";";
    label->OnMouseUp = "ExecMethod Method=\"Up\";";
    label->OnMouseMove = "ExecMethod Method=\"Over\";";
    label->OnMouseGetOut = "ExecMethod Method=\"Out\";";
    for (const char* e : {"Down", "Up", "Over", "Out"})
      rig.handlers.Register(e, [this, e](TKavObject*) { events.push_back(e); });
  }
  // Clears earlier calls, draws a frame and returns the picture of the first surface drawn, or an
  // empty string when none was drawn.
  std::string PictureDrawn() {
    rig.graphic->Clear();
    rig.ui.Draw();
    const auto calls = rig.graphic->Of("Surface");
    return calls.empty() ? std::string() : calls.front().Name;
  }
};

// Over fires once on entering; the press shows the down picture; a release inside at another point
// still counts, so Up fires.
TEST_F(ButtonTest, OverDownUpInsideClicks) {
  EXPECT_EQ(PictureDrawn(), "B.png");
  Move(110, 110);
  EXPECT_TRUE(label->MouseOver);
  EXPECT_EQ(PictureDrawn(), "BOn.png");
  Move(120, 112);  // still over: no second event
  Press(120, 112);
  EXPECT_TRUE(label->MouseIsDown);
  EXPECT_EQ(PictureDrawn(), "BDown.png");
  Release(121, 113);
  EXPECT_FALSE(label->MouseIsDown);
  EXPECT_EQ(events, (std::vector<std::string>{"Over", "Down", "Up"}));
}

// Dragging out with the button held fires Out and clears the hover; the release outside still
// clears MouseIsDown but runs no Up script.
TEST_F(ButtonTest, UpOutsideIsNoClick) {
  Move(110, 110);
  Press(110, 110);
  Move(300, 300, ssLeft);
  EXPECT_FALSE(label->MouseOver);
  Release(300, 300);
  EXPECT_FALSE(label->MouseIsDown);
  Release(110, 110);  // a later release inside, without a press, is no click either
  EXPECT_EQ(events, (std::vector<std::string>{"Over", "Down", "Out"}));
}

TEST_F(ButtonTest, DraggingOverWithTheButtonHeldIsNoHover) {
  Move(110, 110, ssLeft);  // the left button is down, pressed elsewhere
  EXPECT_FALSE(label->MouseOver);
  EXPECT_TRUE(events.empty());
}

// Pressed text is drawn one pixel further right than hovered text, by TextDownShiftLeft.
TEST_F(ButtonTest, PressedTextMovesByTheDownShift) {
  label->SetCaption("Go");
  Move(110, 110);
  rig.graphic->Clear();
  rig.ui.Draw();
  const int hoverX = rig.graphic->Of("Chars").at(0).X;
  Press(110, 110);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).X, hoverX + 1);
}

// A disabled label draws its down picture with the text in the default disabled colour and ignores
// the mouse, yet its hot key still runs the mouse-up script. Once DisabledPicture is set, it is
// drawn in place of the down picture.
TEST_F(ButtonTest, DisabledShowsThePressedPictureInGreyAndTakesNoMouse) {
  label->SetCaption("Go");
  label->SetEnabled(false);
  label->SetMouseUpHotKey("13;");
  rig.graphic->Clear();
  rig.ui.Draw();
  ASSERT_EQ(rig.graphic->Of("Surface").at(0).Name, "BDown.png");
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).Color, TKavLabel::kDefaultDisabledColor);
  Move(110, 110);
  Press(110, 110);
  Release(110, 110);
  EXPECT_TRUE(events.empty());
  rig.ui.KeyDown(13, 0);  // hot keys still fire
  EXPECT_EQ(events, std::vector<std::string>{"Up"});
  label->DisabledPicture = "BOff.png";
  EXPECT_EQ(PictureDrawn(), "BOff.png");
}

// Key 65 is not listed, so nothing runs; 13 is listed and runs the mouse-up script.
TEST_F(ButtonTest, HotKeysFireTheMouseUpScript) {
  label->SetMouseUpHotKey("27,13;");
  rig.ui.KeyDown(65, 0);
  EXPECT_TRUE(events.empty());
  rig.ui.KeyDown(13, 0);
  EXPECT_EQ(events, std::vector<std::string>{"Up"});
  label->SetMouseUpHotKey("0,");  // code 0: any key
  rig.ui.KeyDown(65, 0);
  EXPECT_EQ(events.size(), 2u);
}

// A key code ending in ';' stops the key at W_L, so W_L2 never runs. With ',' it goes on to W_L2,
// whose mouse-up script calls the Down handler after W_L's Up.
TEST_F(ButtonTest, AStopFlagEndsTheKeysWayThroughTheWindow) {
  auto* l2 = rig.Get<TKavLabel>("W_L2");
  l2->OnMouseUp = "ExecMethod Method=\"Down\";";
  l2->SetMouseUpHotKey("13,");
  label->SetMouseUpHotKey("13;");
  rig.ui.KeyDown(13, 0);
  EXPECT_EQ(events, std::vector<std::string>{"Up"});  // W_L2 comes later: skipped
  label->SetMouseUpHotKey("13,");
  rig.ui.KeyDown(13, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"Up", "Up", "Down"}));
}

// Points are local to the label, and the malformed point (x,1) is dropped. (170, 118) is local
// (70, 18): inside the 80 by 20 rectangle but beyond the triangle. (105, 103) is local (5, 3),
// inside it.
TEST_F(ButtonTest, ClickPolygonLimitsClicks) {
  label->SetClickableArea("(0,0) (40,0) (0,20) (x,1)");
  EXPECT_EQ(label->GetClickableArea(), "(0,0) (40,0) (0,20)");
  Press(170, 118);  // inside the rectangle, outside the triangle
  Release(170, 118);
  EXPECT_TRUE(events.empty());
  Press(105, 103);
  Release(105, 103);
  EXPECT_EQ(events, (std::vector<std::string>{"Down", "Up"}));
}

// A down shift makes W_L2 pressable. Leaving W_L clears W_L2's hover flag too, though the pointer
// was never tracked over it.
TEST_F(ButtonTest, LeavingClearsTheHoverOfPressableSiblings) {
  auto* l2 = rig.Get<TKavLabel>("W_L2");
  l2->MouseOver = true;
  l2->TextDownShiftLeft = l2->TextDownShiftTop = 1;
  Move(110, 110);
  Move(300, 300);
  EXPECT_FALSE(l2->MouseOver);
}

// ---- What a label draws -----------------------------------------------------------------------

TEST_F(LabelTest, DrawsShadowThenTextWithItsColourAndPower) {
  // Both runs use the font picture. The shadow comes first, one pixel right and down, in
  // ShadowColor with ShadowAlpha at full amount 255; the text follows with Color, Alpha and
  // ColorPower as its amount.
  label->SetWidth(100);
  label->SetCaption("Hi");
  label->Color = 0x0000FF;
  label->ColorPower = 200;
  label->SetAlpha(150);
  label->Shadow = true;
  label->ShadowColor = 0x101010;
  label->ShadowAlpha = 90;
  rig.ui.Draw();
  const auto runs = rig.graphic->Of("Chars", "KavUnicode.png");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].X, 101);  // shadow one pixel right and down
  EXPECT_EQ(runs[0].Y, 101);
  EXPECT_EQ(runs[0].Color, 0x101010u);
  EXPECT_EQ(runs[0].Alpha, 90);
  EXPECT_EQ(runs[0].Amount, 255);
  EXPECT_EQ(runs[1].X, 100);
  EXPECT_EQ(runs[1].Color, 0x0000FFu);
  EXPECT_EQ(runs[1].Alpha, 150);
  EXPECT_EQ(runs[1].Amount, 200);
}

// Justified text is drawn one word per run, so four runs give four x places.
TEST_F(LabelTest, JustifiedLinesSpreadTheFreeWidthOverTheSpaces) {
  label->SetWidth(40);
  label->SetAlignment(TTextAlignment::taJustify);
  label->SetCaption("a b c dddd");  // "a b c" (32 px) and "dddd"
  ASSERT_EQ(Lines(*label), (L{"a b c", "dddd"}));
  rig.ui.Draw();
  std::vector<int> xs;
  for (const auto& call : rig.graphic->Of("Chars")) xs.push_back(call.X - 100);
  // 8 free pixels over 2 spaces: 4 each; the last line is left as it is.
  EXPECT_EQ(xs, (std::vector<int>{0, 16, 32, 0}));
}

// At 45 degrees each character climbs by its 8-pixel advance, one pixel up per pixel across; at
// -45 the third character sits 16 pixels lower.
TEST_F(LabelTest, TiltedTextClimbsCharacterByCharacter) {
  label->SetWidth(100);
  label->SetCaption("abc");
  label->SetCharShiftAngle(45);
  rig.ui.Draw();
  std::vector<std::pair<int, int>> points;
  for (const auto& call : rig.graphic->Of("Chars")) points.emplace_back(call.X - 100, call.Y - 100);
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {8, -8}, {16, -16}}));
  label->SetCharShiftAngle(-45);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Chars").at(2).Y - 100, 16);
}

// Captions are UTF-8 in properties and 16-bit for the font: one glyph per character.
TEST_F(LabelTest, Utf8CaptionsReachTheFontAsCharacters) {
  label->SetWidth(200);
  // The property value is UTF-8 and is stored as 16-bit characters; GetObjectValue gives the same
  // UTF-8 back.
  ASSERT_TRUE(rig.ui.SetObjectProperty("W_L", "Caption", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"));
  EXPECT_EQ(label->Caption16, u"Gr\u00F6\u00DFe \u20AC");
  // Six non-space characters at the 8-pixel fallback plus one 4-pixel space.
  EXPECT_EQ(label->TextBlocks.at(0).Width, 6 * 8 + 4);  // missing glyphs measure as the fallback
  EXPECT_EQ(ValueToText(rig.ui.GetObjectValue("W_L", "Caption")), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).W, 7);  // seven characters, the space included
}

// Pictures come in the order normal, down, disabled, then the font's picture; the mouse-over
// picture, never set here, is not listed. The only font is the default KavUnicode.
TEST_F(LabelTest, ListsItsPicturesAndFont) {
  label->SetPicture("P.png");
  label->SetMouseDownPicture("D.png");
  label->DisabledPicture = "X.png";
  std::vector<std::string> pictures, fonts;
  label->GetPictureNames(pictures);
  label->GetFontNames(fonts);
  EXPECT_EQ(pictures, (std::vector<std::string>{"P.png", "D.png", "X.png", "KavUnicode.png"}));
  EXPECT_EQ(fonts, std::vector<std::string>{"KavUnicode"});
}

}  // namespace
}  // namespace kav::test
