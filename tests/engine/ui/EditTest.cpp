// The edit box: keyboard editing as the platform delivers keys, the clipboard, the
// length and width limits, filtering, the mouse, the caret and drawing, and names with
// accented and Cyrillic letters through typing, saving and loading.
#include <gtest/gtest.h>

#include "engine/core/KavPropertyHolder.h"
#include "engine/ui/KavEdit.h"
#include "engine/ui/KavForm.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

// One window with the edit "WTest_EName" at (10, 20), 200 x 20, font "Wide" (8 pixels
// a character, 4 the space).
std::string EditWindow(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  // The defaults give a 20-character and 200-pixel limit, colours and a caret picture; the extra
  // pairs come after them, and the limit tests pass MaxLength and MaxWidth again this way.
  std::vector<std::pair<std::string, std::string>> props = {
      {"Left", "10"},     {"Top", "20"},         {"Width", "200"},     {"Height", "20"},
      {"FontName", "Wide"}, {"MaxLength", "20"}, {"MaxWidth", "200"}, {"Alpha", "255"},
      {"Color", "$102030"}, {"SelectColor", "$FFFFFF"}, {"SelectBackColor", "$800000"},
      {"CursorPicture", "Caret.png"}, {"Visible", "True"}};
  props.insert(props.end(), extra.begin(), extra.end());
  // The second edit has TabOrder 1, so Tab moves the focus from WTest_EName to WTest_EOther.
  return Interface(Obj("TKavForm", "WTest", "", {{"Width", "400"}, {"Height", "100"}}) +
                   Obj("TKavEdit", "WTest_EName", "WTest", props) +
                   Obj("TKavEdit", "WTest_EOther", "WTest",
                       {{"Left", "10"}, {"Top", "50"}, {"Width", "200"}, {"Height", "20"}, {"FontName", "Wide"},
                        {"MaxLength", "20"}, {"MaxWidth", "200"}, {"TabOrder", "1"}, {"Visible", "True"}}));
}

// Each test loads the window through Open, which shows it modally and focuses WTest_EName; the
// edit pointers come from the rig and are looked up again after every Load.
class EditTest : public ::testing::Test {
 protected:
  void Open(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    ASSERT_TRUE(rig.Load(EditWindow(extra)));
    rig.ui.ShowModal("WTest");
    edit = rig.Get<TKavEdit>("WTest_EName");
    other = rig.Get<TKavEdit>("WTest_EOther");
    ASSERT_NE(edit, nullptr);
    // Taking the focus selects the whole caption, so a test that types at once replaces its
    // caption unless it first moves the caret.
    edit->SetFocused(true);
  }
  std::string Text() const { return edit->GetCaption(); }

  // Collects the log for the test's duration.
  CapturedLog log;
  WidgetRig rig;
  TKavEdit* edit = nullptr;
  TKavEdit* other = nullptr;
};

// ---- Keys ---------------------------------------------------------------------------------

struct KeyCase {
  const char* Name;
  const char* Caption;  // set before the edit takes the focus (which selects it all)
  const char* Keys;
  const char* Text;
  // Positions are 1-based: 1 lies before the first character and n+1 after the n-th; SelStart is
  // the anchor and may exceed SelEnd, and equal values mean nothing is selected.
  int Caret, SelStart, SelEnd;
  const char* ClipboardBefore = "";
  // A null ClipboardAfter requires the clipboard to still hold ClipboardBefore after the keys.
  const char* ClipboardAfter = nullptr;  // null: unchanged
};

class EditKeysTest : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

// Open is not used because the caption must be in the file before the focus selects it all; the
// clipboard is filled before the keys play.
TEST_P(EditKeysTest, GivesTextCaretAndSelection) {
  const KeyCase& c = GetParam();
  rig.clipboard.SetText(c.ClipboardBefore);
  ASSERT_TRUE(rig.Load(EditWindow({{"Caption", c.Caption}})));
  rig.ui.ShowModal("WTest");
  edit = rig.Get<TKavEdit>("WTest_EName");
  edit->SetFocused(true);
  Play(rig.ui, c.Keys);
  EXPECT_EQ(Text(), c.Text);
  EXPECT_EQ(edit->CaretPos, c.Caret);
  EXPECT_EQ(edit->SelStart, c.SelStart);
  EXPECT_EQ(edit->SelEnd, c.SelEnd);
  EXPECT_EQ(rig.clipboard.GetText(), c.ClipboardAfter != nullptr ? c.ClipboardAfter : c.ClipboardBefore);
}

// Worked example for ShiftLeftSelectsLeftwards: typing "abc" leaves the caret at 4, and two
// Shift+Left move the caret to 2 while the anchor stays at 4, giving 2, 4, 2. Positions count
// characters, not bytes, so "Jürgen Ørsted" (13 characters) ends at 14.
const KeyCase kKeyCases[] = {
    {"Typing", "", "abc", "abc", 4, 4, 4},
    {"TypingReplacesTheFocusSelection", "old", "x", "x", 2, 2, 2},
    {"BackspaceAtTheEnd", "abc", "{End}{BS}", "ab", 3, 3, 3},
    {"BackspaceAtTheStartDoesNothing", "abc", "{Home}{BS}", "abc", 1, 1, 1},
    {"DeleteAtTheCaret", "abc", "{Home}{Del}", "bc", 1, 1, 1},
    {"DeleteAtTheEndDoesNothing", "abc", "{End}{Del}", "abc", 4, 4, 4},
    {"BackspaceRemovesTheSelectionOnly", "abcd", "{End}{Left}{S-Left}{S-Left}{BS}", "ad", 2, 2, 2},
    {"DeleteRemovesTheSelectionOnly", "abcd", "{Home}{S-Right}{S-Right}{Del}", "cd", 1, 1, 1},
    {"LeftAndRightMoveTheCaret", "", "abc{Left}{Left}X", "aXbc", 3, 3, 3},
    {"RightStopsAtTheEnd", "ab", "{End}{Right}", "ab", 3, 3, 3},
    {"LeftStopsAtTheStart", "ab", "{Home}{Left}", "ab", 1, 1, 1},
    {"ShiftLeftSelectsLeftwards", "", "abc{S-Left}{S-Left}", "abc", 2, 4, 2},
    {"TypingOverAShiftSelection", "", "abc{S-Left}{S-Left}Z", "aZ", 3, 3, 3},
    {"LeftWithoutShiftDropsTheSelection", "", "abc{S-Left}{S-Left}{Left}", "abc", 1, 1, 1},
    {"ShiftHomeSelectsToTheStart", "abc", "{End}{Left}{S-Home}", "abc", 1, 3, 1},
    {"ShiftEndSelectsToTheEnd", "abc", "{Home}{Right}{S-End}", "abc", 4, 2, 4},
    {"CtrlASelectsAll", "abc", "{Home}{C-A}", "abc", 4, 1, 4},
    {"CtrlAThenTyping", "abc", "{End}{C-A}x", "x", 2, 2, 2},
    {"CtrlCCopiesTheSelection", "abcd", "{End}{S-Left}{S-Left}{C-C}", "abcd", 3, 5, 3, "", "cd"},
    {"CtrlCWithoutSelectionKeepsTheClipboard", "abcd", "{End}{C-C}", "abcd", 5, 5, 5, "kept"},
    {"CtrlXCuts", "abcd", "{Home}{S-Right}{C-X}", "bcd", 1, 1, 1, "", "a"},
    {"CtrlVPastesAtTheCaret", "ab", "{End}{Left}{C-V}", "a12b", 4, 4, 4, "12"},
    {"CtrlVReplacesTheSelection", "abcd", "{Home}{S-Right}{S-Right}{C-V}", "Ьcd", 2, 2, 2, "Ь"},
    {"EnterTabEscapeTypeNothing", "", "ab{Enter}", "ab", 3, 3, 3},
    {"AccentedLetters", "", "Jürgen Ørsted", "Jürgen Ørsted", 14, 14, 14},
    {"CyrillicLetters", "", "Юлия{BS}я", "Юлия", 5, 5, 5},
    {"GlyphlessCharactersAreRefused", "", "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80", "ab", 3, 3, 3},
};

// The name generator turns each case's Name into the test's name, so a failing case is reported by
// name.
INSTANTIATE_TEST_SUITE_P(Keys, EditKeysTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

// A read-only edit ignores typing, Backspace and cut; after losing the focus the edit takes no
// keys and reports its selection as 0, 0.
TEST_F(EditTest, ReadOnlyAndUnfocusedEditsTakeNoKeys) {
  Open({{"Caption", "abc"}});
  edit->ReadOnly = true;
  Play(rig.ui, "{BS}x{C-A}{C-X}");
  EXPECT_EQ(Text(), "abc");
  edit->ReadOnly = false;
  edit->SetFocused(false);
  Play(rig.ui, "{BS}x");
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(edit->SelStart, 0);
  EXPECT_EQ(edit->SelEnd, 0);
}

// The focus selects all of "abc" (1 to 4, caret at 4); Tab passes the focus by tab order, clears
// the old edit's selection and selects all of "xy" (1 to 3) in the new one.
TEST_F(EditTest, FocusSelectsEverythingAndTabMovesIt) {
  Open({{"Caption", "abc"}});
  EXPECT_EQ(edit->SelStart, 1);
  EXPECT_EQ(edit->SelEnd, 4);
  EXPECT_EQ(edit->CaretPos, 4);
  other->SetCaption("xy");
  rig.ui.KeyDown(kKeyTab, 0);
  EXPECT_FALSE(edit->GetFocused());
  EXPECT_TRUE(other->GetFocused());
  EXPECT_EQ(edit->SelStart, 0);
  EXPECT_EQ(other->SelStart, 1);
  EXPECT_EQ(other->SelEnd, 3);
  Type(rig.ui, "q");  // only the focused edit takes characters
  EXPECT_EQ(other->GetCaption(), "q");
  EXPECT_EQ(Text(), "abc");
}

// ---- Clipboard ------------------------------------------------------------------------------

TEST_F(EditTest, CopyAndPasteBetweenEditsKeepEveryCharacter) {
  // The focus selected the whole caption, so Ctrl+C copies all of it, Cyrillic and accented
  // letters included.
  Open({{"Caption", "Юлия Jürgen Ørsted"}});
  Press(rig.ui, 'C', ssCtrl);
  EXPECT_EQ(rig.clipboard.GetText(), "Юлия Jürgen Ørsted");
  // Tab gives the focus to the empty WTest_EOther, where the paste lands.
  rig.ui.KeyDown(kKeyTab, 0);
  Press(rig.ui, 'V', ssCtrl);
  EXPECT_EQ(other->GetCaption(), "Юлия Jürgen Ørsted");
  Play(rig.ui, "{C-A}{C-X}");
  EXPECT_EQ(other->GetCaption(), "");
  EXPECT_EQ(rig.clipboard.GetText(), "Юлия Jürgen Ørsted");
}

TEST_F(EditTest, PasteTurnsLineBreaksAndTabsIntoSpaces) {
  Open();
  // The literal is split after "\x01" so that "f" is not read as a further hex digit of that
  // escape; the expected text shows "\r\n" as one space, "\t", "\n" and "\r" alone as one space
  // each, and "\x01" dropped.
  rig.clipboard.SetText("a\r\nb\tc\nd\re\x01" "f");
  Play(rig.ui, "{C-V}");
  EXPECT_EQ(Text(), "a b c d ef");
}

TEST_F(EditTest, PasteLeavesOutForbiddenAndGlyphlessCharacters) {
  Open({{"ForbiddenChars", ";\""}});
  // Splitting the literal before "d" keeps "d" out of the preceding hex escape; the escaped bytes
  // are a character the fixture font has no glyph for.
  rig.clipboard.SetText("a;b\"c\xE2\x82\xAC" "d");
  Play(rig.ui, "{C-V}");
  EXPECT_EQ(Text(), "abcd");
}

// In numbers-only mode a paste keeps only the digits, in their order: "a1b2" gives "12".
TEST_F(EditTest, PasteIntoANumbersEditTakesTheDigitsOnly) {
  Open({{"InputMode", "imNumbersOnly"}});
  rig.clipboard.SetText("a1b2");
  Play(rig.ui, "{C-V}");
  EXPECT_EQ(Text(), "12");
}

// A password edit refuses to copy but still cuts, placing the real text, not the stars, on the
// clipboard.
TEST_F(EditTest, PasswordEditsCutButDoNotCopy) {
  Open({{"PasswordChar", "*"}, {"Caption", "secret"}});
  rig.clipboard.SetText("before");
  Play(rig.ui, "{C-A}{C-C}");
  EXPECT_EQ(rig.clipboard.GetText(), "before");
  Play(rig.ui, "{C-X}");
  EXPECT_EQ(rig.clipboard.GetText(), "secret");
  EXPECT_EQ(Text(), "");
}

// ---- Limits ---------------------------------------------------------------------------------

struct LimitCase {
  const char* Name;
  // MaxLength counts characters, while MaxWidth and TextShiftLeft are in pixels.
  int MaxLength, MaxWidth, TextShiftLeft;
  const char* PasswordChar;
  const char* Caption;
  const char* Clipboard;
  const char* Keys;
  const char* Text;
};

class EditLimitTest : public EditTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EditLimitTest, KeepsTheTextWithinItsLimits) {
  const LimitCase& c = GetParam();
  // All five values are passed as extras, so each case overrides the limits of EditWindow.
  Open({{"MaxLength", std::to_string(c.MaxLength)},
        {"MaxWidth", std::to_string(c.MaxWidth)},
        {"TextShiftLeft", std::to_string(c.TextShiftLeft)},
        {"PasswordChar", c.PasswordChar},
        {"Caption", c.Caption}});
  rig.clipboard.SetText(c.Clipboard);
  Play(rig.ui, c.Keys);
  // Traced with 8 pixels a character: at MaxWidth 32 a fourth character would make 32 pixels,
  // equal to the limit, so "abc" stays; a TextShiftLeft of 8 with MaxWidth 40 refuses the fourth
  // character the same way (8 + 32 = 40); a PasswordChar of "**" makes each character 16 pixels,
  // so four need 64 of 50. Zero for either limit blocks all typing and pasting.
  EXPECT_EQ(Text(), c.Text);
}

// "Wide" characters are 8 pixels wide: a text of n characters is 8n wide.
const LimitCase kLimitCases[] = {
    {"MaxLengthStopsTyping", 3, 200, 0, "", "", "", "abcd", "abc"},
    {"AtTheLengthLimitASelectionCanBeTypedOver", 3, 200, 0, "", "abc", "", "{C-A}x", "x"},
    {"AtTheLengthLimitCtrlXStillWorks", 3, 200, 0, "", "abc", "", "{End}{S-Left}{C-X}", "ab"},
    {"WidthBelowTheLimitIsTaken", 3, 33, 0, "", "", "", "abcde", "abc"},
    {"WidthEqualToTheLimitIsRefused", 20, 32, 0, "", "", "", "abcde", "abc"},
    {"TextShiftLeftCountsAgainstTheWidth", 20, 40, 8, "", "", "", "abcde", "abc"},
    {"ASelectionTypedOverIsDeletedFirst", 20, 25, 0, "", "abc", "", "{End}d{S-Left}xy", "abx"},
    {"PasswordWidthIsTheWidthOfTheStars", 20, 50, 0, "**", "", "", "abcd", "abc"},
    {"PasteIsCutToTheLengthLeft", 5, 200, 0, "", "ab", "12345", "{End}{C-V}", "ab123"},
    {"PasteIsCutToTheWidthLeft", 20, 41, 0, "", "ab", "12345", "{End}{C-V}", "ab123"},
    {"PasteIsCutToThePasswordWidth", 20, 41, 0, "*", "ab", "12345", "{End}{C-V}", "ab123"},
    {"PasteAtTheLengthLimitPastesNothing", 2, 200, 0, "", "ab", "12", "{End}{C-V}", "ab"},
    {"NoLimitsNoTyping", 0, 0, 0, "", "", "", "abc", ""},
    {"NoLimitsNoPasting", 0, 0, 0, "", "", "xy", "{C-V}", ""},
    {"NoLengthNoTyping", 0, 200, 0, "", "", "", "abc", ""},
    {"NoWidthNoTyping", 20, 0, 0, "", "", "", "abc", ""},
};

INSTANTIATE_TEST_SUITE_P(Limits, EditLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.Name); });

// With both limits zero, Ctrl+C and Ctrl+X also leave the clipboard and the text unchanged.
TEST_F(EditTest, WithoutLimitsNothingIsCopied) {
  Open({{"MaxLength", "0"}, {"MaxWidth", "0"}, {"Caption", "abc"}});
  rig.clipboard.SetText("kept");
  Play(rig.ui, "{C-A}{C-C}{C-X}");
  EXPECT_EQ(rig.clipboard.GetText(), "kept");
  EXPECT_EQ(Text(), "abc");
}

// ---- Filtering ------------------------------------------------------------------------------

TEST_F(EditTest, NumbersOnlyFiltersTheCaptionAndTyping) {
  // The caption is filtered when loaded, "a1b2" becoming "12", and the focus selection leaves the
  // caret at 3, after the two digits.
  Open({{"InputMode", "imNumbersOnly"}, {"Caption", "a1b2"}});
  EXPECT_EQ(Text(), "12");
  EXPECT_EQ(edit->CaretPos, 3);
  Play(rig.ui, "{End}x");
  EXPECT_EQ(Text(), "12");
  Play(rig.ui, "7");
  EXPECT_EQ(Text(), "127");
}

// Setting forbidden characters after loading filters the existing caption too, and switching to
// numbers only afterwards removes every letter, leaving the caret at 1.
TEST_F(EditTest, ForbiddenCharsAreDroppedFromTheTextAndRefused) {
  Open({{"Caption", "a;b;c"}});
  edit->SetForbiddenChars(";");
  EXPECT_EQ(Text(), "abc");
  EXPECT_LE(edit->CaretPos, 4);
  Play(rig.ui, "{End};d");
  EXPECT_EQ(Text(), "abcd");
  edit->SetInputMode(TInputMode::imNumbersOnly);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(edit->CaretPos, 1);
}

// ---- Mouse ----------------------------------------------------------------------------------

TEST_F(EditTest, ClicksPlaceTheCaret) {
  // The edit starts unfocused so that the clicks also show that a click gives it the focus.
  Open({{"Caption", "abcd"}, {"TextShiftLeft", "2"}});
  edit->SetFocused(false);
  // The text starts at 10 + 2 = 12; "a" covers 12..19, "b" 20..27.
  struct Click {
    int X;
    TShiftState Shift;
    int Caret, SelStart, SelEnd;
  };
  // A click inside a character puts the caret before it: 19 is still in "a" (12..19) and gives 1,
  // 21 in "b" gives 2, 43 in "d" (36..43) gives 4, and 44 or more gives 5, past the end. The Shift
  // click at 29, inside "c", moves the caret to 3 and selects from 1 to 3.
  const Click clicks[] = {{13, 0, 1, 1, 1},  {19, 0, 1, 1, 1},       {21, 0, 2, 2, 2},         {43, 0, 4, 4, 4},
                          {44, 0, 5, 5, 5},  {150, 0, 5, 5, 5},      {5, 0, 5, 1, 1},  // outside
                          {29, ssShift, 3, 1, 3}};
  for (const Click& c : clicks) {
    // y = 25 lies inside the edit, whose top is at 20 and height 20.
    rig.ui.MouseDown(TMouseButton::mbLeft, c.Shift, c.X, 25);
    rig.ui.MouseUp(TMouseButton::mbLeft, c.Shift, c.X, 25);
    EXPECT_EQ(edit->CaretPos, c.Caret) << c.X;
    EXPECT_EQ(edit->SelStart, c.SelStart) << c.X;
    EXPECT_EQ(edit->SelEnd, c.SelEnd) << c.X;
  }
  EXPECT_TRUE(edit->GetFocused());
}

TEST_F(EditTest, DoubleClickSelectsAllAndDraggingSelects) {
  Open({{"Caption", "abcd"}});
  // A double click selects all four characters (1 to 5), and the move that follows does not start
  // a drag.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssDouble, 20, 25);
  EXPECT_EQ(edit->SelStart, 1);
  EXPECT_EQ(edit->SelEnd, 5);
  rig.ui.MouseMove(ssLeft, 12, 25);  // no drag after a double click
  EXPECT_EQ(edit->SelEnd, 5);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 12, 25);
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 12, 25);
  // Without TextShiftLeft the text starts at 10, so 12 falls in "a" (caret 1) and 27 in "c"
  // (26..33), leaving the caret at 3 and selecting "ab".
  rig.ui.MouseMove(ssLeft, 27, 25);
  EXPECT_EQ(edit->CaretPos, 3);
  EXPECT_EQ(edit->SelStart, 1);
  EXPECT_EQ(edit->SelEnd, 3);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 27, 25);
  // A move with no button held changes nothing after the release.
  rig.ui.MouseMove(0, 40, 25);  // released: no more dragging
  EXPECT_EQ(edit->SelEnd, 3);
  Press(rig.ui, 'C', ssCtrl);
  EXPECT_EQ(rig.clipboard.GetText(), "ab");
}

// ---- Caret and drawing ---------------------------------------------------------------------

TEST_F(EditTest, TheCaretBlinksWithTheTick) {
  Open({{"Caption", "ab"}});
  // The caret shows and hides in half-second phases: shown from 1000 to 1499, hidden from 1500 to
  // 1999, shown again at 2000 and hidden at 2600.
  const std::pair<std::int64_t, bool> ticks[] = {{1000, true}, {1499, true}, {1500, false}, {1999, false},
                                                 {2000, true}, {2600, false}};
  for (const auto& [tick, on] : ticks) {
    rig.ui.UpDateObjects(tick);
    // ShownCursor holds the caret picture's name while the caret is visible and is empty
    // otherwise.
    EXPECT_EQ(edit->ShownCursor, on ? "Caret.png" : "") << tick;
  }
  // While the mouse button is held the caret stays visible, even at a tick where it would blink
  // off.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 12, 25);  // held down: shown
  rig.ui.UpDateObjects(2600);
  EXPECT_EQ(edit->ShownCursor, "Caret.png");
}

TEST_F(EditTest, DrawsTextSelectionAndCaret) {
  // The fake graphic is given the caret picture's size, 2 x 12.
  rig.graphic->Sizes["Caret.png"] = {2, 12};
  Open({{"Caption", "abcd"}, {"TextShiftLeft", "3"}, {"TextShiftTop", "2"}, {"CursorShiftTop", "1"}});
  Play(rig.ui, "{End}{Left}{S-Left}{S-Left}");  // "bc" selected, caret before "b"
  rig.ui.UpDateObjects(1000);
  rig.graphic->Clear();
  rig.ui.Draw();
  // Each run of one colour is one Chars record: "a", the selected "bc" and "d", drawn at y = 20 +
  // 2.
  const auto chars = rig.graphic->Of("Chars");
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].X, 13);  // "a"
  EXPECT_EQ(chars[0].Y, 22);
  EXPECT_EQ(chars[1].X, 21);  // "bc" in the selection colour
  // In the fake graphic W is the run's character count: 2 for "bc".
  EXPECT_EQ(chars[1].W, 2);
  EXPECT_EQ(chars[1].Color, 0xFFFFFFu);
  EXPECT_EQ(chars[2].X, 37);  // "d"
  EXPECT_EQ(chars[2].Color, 0x102030u);
  // The selection background starts where "b" does, at 13 + 8 = 21, and spans two characters, 2 x
  // 8 = 16 pixels.
  const auto rects = rig.graphic->Of("Rect");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].X, 21);
  EXPECT_EQ(rects[0].W, 16);
  EXPECT_EQ(rects[0].H, 10);
  EXPECT_EQ(rects[0].Color, 0x800000u);
  const auto caret = rig.graphic->Of("Surface", "Caret.png");
  ASSERT_EQ(caret.size(), 1u);
  // 10 + 3 + 8 - 1 - 1 = 19, just left of where "b" starts at 21.
  EXPECT_EQ(caret[0].X, 10 + 3 + 8 - 1 - 1);
  EXPECT_EQ(caret[0].Y, 20 + 2 + 1);
}

// A password edit draws one run of three "#" characters; with the caret before the third one it
// lies at 10 + 16 - 1 - 1 = 24.
TEST_F(EditTest, PasswordEditsDrawTheStars) {
  rig.graphic->Sizes["Caret.png"] = {2, 12};
  Open({{"Caption", "abc"}, {"PasswordChar", "#"}});
  Play(rig.ui, "{End}{Left}");
  rig.ui.UpDateObjects(1000);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto chars = rig.graphic->Of("Chars");
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].W, 3);
  EXPECT_EQ(rig.graphic->Of("Surface", "Caret.png").at(0).X, 10 + 16 - 1 - 1);
}

// ---- Names through typing, saving and loading ---------------------------------------------------

TEST_F(EditTest, TypedNamesSurviveSavingAndLoading) {
  const std::vector<std::string> names = {"Jürgen Ørsted", "Юлия", "Zoë Ñandú-Çelik", "Ärger ÿ ß"};
  Open();
  for (const std::string& name : names) {
    // Ctrl+A then Backspace empties the edit before each name is typed.
    Play(rig.ui, "{C-A}{BS}");
    Type(rig.ui, name);
    EXPECT_EQ(Text(), name);
  }
  // The players file keeps one state per player name.
  TempFolder folder;
  const std::string path = folder.PathOf("Players.dat");
  {
    // The holder lives in its own block so that loading reads only what SaveToFile wrote.
    TKavPropertyHolder players;
    // The Score property is declared on both holders, since the loaded file is read into a holder
    // with the same property list.
    players.AddProperty("Score", kPropInteger, "0");
    for (const std::string& name : names) {
      Play(rig.ui, "{C-A}{BS}");
      Type(rig.ui, name);
      players.AddState(edit->GetCaption());
    }
    ASSERT_TRUE(players.SaveToFile(path));
  }
  TKavPropertyHolder loaded;
  loaded.AddProperty("Score", kPropInteger, "0");
  ASSERT_TRUE(loaded.LoadFromFile(path));
  // The states come back in the order they were added, so index i matches names[i].
  ASSERT_EQ(loaded.StatesCount(), static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string back = loaded.FindStateByIndex(static_cast<int>(i));
    EXPECT_EQ(back, names[i]);
    // And into an edit of an interface file, as a caption.
    WidgetRig other;
    // EncodeXMLEntities escapes characters special in XML, so the name arrives unchanged in the
    // interface file as a caption attribute.
    ASSERT_TRUE(other.Load(Interface(Obj("TKavForm", "W", "") +
                                     Obj("TKavEdit", "W_E", "W", {{"Caption", EncodeXMLEntities(back)}}))));
    EXPECT_EQ(ValueToText(other.ui.GetObjectValue("W_E", "Caption")), names[i]);
  }
}

}  // namespace
}  // namespace kav::test
