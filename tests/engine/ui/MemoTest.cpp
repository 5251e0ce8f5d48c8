// The memo: wrapping into lines, the caret over lines and breaks, keys, limits of
// characters and lines, the clipboard, the mouse and drawing.
#include <gtest/gtest.h>

#include "engine/ui/KavMemo.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

// The memo "W_MText" at (10, 10), 100 x 60, font "Wide": 12 characters of 8 pixels fit
// a line (the space is 4).
class MemoTest : public ::testing::Test {
 protected:
  // Builds a 300 x 200 form "W" that holds the memo, and opens it with ShowModal. Extra properties
  // such as Caption or the limits are appended after the shared ones. The ASSERTs here end only
  // this helper, not the calling test.
  void Open(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    std::vector<std::pair<std::string, std::string>> props = {
        {"Left", "10"},  {"Top", "10"},      {"Width", "100"},      {"Height", "60"},
        {"FontName", "Wide"}, {"Alpha", "255"}, {"Color", "$112233"}, {"SelectColor", "$FFFFFF"},
        {"SelectBackColor", "$0000FF"}, {"CursorPicture", "Caret.png"}, {"Visible", "True"}};
    props.insert(props.end(), extra.begin(), extra.end());
    ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "300"}, {"Height", "200"}}) +
                                   Obj("TKavMemo", "W_MText", "W", props))));
    rig.ui.ShowModal("W");
    memo = rig.Get<TKavMemo>("W_MText");
    ASSERT_NE(memo, nullptr);
    // Keys played through rig.ui are expected to reach the memo, so every test starts with the
    // memo focused.
    memo->SetFocused(true);
  }
  // Returns the wrapped lines as UTF-8, so expectations can be written as plain literals, Cyrillic
  // included.
  std::vector<std::string> LineTexts() const {
    std::vector<std::string> out;
    for (const TMemoLine& l : memo->Lines) out.push_back(Utf16ToUtf8(l.Text));
    return out;
  }
  // Returns the raw-text index where each line starts. A "%." break counts as two characters, so
  // "ab%.c" gives offsets 0 and 4.
  std::vector<int> Offsets() const {
    std::vector<int> out;
    for (const TMemoLine& l : memo->Lines) out.push_back(l.Offset);
    return out;
  }

  CapturedLog log;
  WidgetRig rig;
  TKavMemo* memo = nullptr;
};

// Traced: "hello world " is 10 letters of 8 and 2 spaces of 4, which is 88 pixels. "foo" would
// pass 100, so it wraps and the trailing space stays on the first line. "foo" starts at 12 and its
// break takes 15-16. "bar" starts at 17, and the second break at 20-21 opens an empty line at 22.
// That line's break takes 22-23, so the long word starts at 24. It has no space, so it is cut
// after 12 characters, at 36.
TEST_F(MemoTest, WrapsAtSpacesAndBreaksAtThePercentDot) {
  Open({{"Caption", "hello world foo%.bar%.%.abcdefghijklmnop"}});
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"hello world ", "foo", "bar", "", "abcdefghijkl", "mnop"}));
  EXPECT_EQ(Offsets(), (std::vector<int>{0, 12, 17, 22, 24, 36}));
  // GetCaption gives back the raw text with its breaks, not the wrapped lines.
  EXPECT_EQ(memo->GetCaption(), "hello world foo%.bar%.%.abcdefghijklmnop");
}

TEST_F(MemoTest, ATextEndingInABreakEndsInAnEmptyLine) {
  Open({{"Caption", "ab%."}});
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"ab", ""}));
  // 99 lies past the end and is clamped to 4, the raw length. The caret lands on the empty last
  // line at column 0, one line height of 10 down.
  memo->SetCursorPosition(99);
  EXPECT_EQ(memo->CursorPosition, 4);
  EXPECT_EQ(memo->CaretLine, 1);
  EXPECT_EQ(memo->CaretX, 0);
  EXPECT_EQ(memo->CaretY, 10);
}

TEST_F(MemoTest, TheCaretNeverStandsInsideABreak) {
  Open({{"Caption", "abc%.def"}});
  struct Place {
    int Set, Cursor, Line, Column, X;
  };
  const Place places[] = {{0, 0, 0, 0, 0}, {3, 3, 0, 3, 24}, {4, 5, 1, 0, 0}, {5, 5, 1, 0, 0},
                          {7, 7, 1, 2, 16}, {8, 8, 1, 3, 24}, {-5, 0, 0, 0, 0}};
  for (const Place& p : places) {
    memo->SetCursorPosition(p.Set);
    EXPECT_EQ(memo->CursorPosition, p.Cursor) << p.Set;
    EXPECT_EQ(memo->CaretLine, p.Line) << p.Set;
    EXPECT_EQ(memo->CaretColumn, p.Column) << p.Set;
    EXPECT_EQ(memo->CaretX, p.X) << p.Set;
  }
}

// One key test: the caption to open with, the caret to start from, the keys Play types, and the
// raw text and caret expected afterwards.
struct MemoKeyCase {
  const char* Name;
  const char* Caption;
  int Cursor;
  const char* Keys;
  const char* Raw;
  int After;
  int SelStart = -1, SelEnd = -1;  // -1: collapsed at the caret
};

class MemoKeysTest : public MemoTest, public ::testing::WithParamInterface<MemoKeyCase> {};

// Traced cases: from 4 in "abcdef", Down lands at the end of the short line "ab", which is 10,
// column 2. The next Down keeps column 2 and lands at 14. From 17, column 5 of the last line, Up
// lands at 10. "Юлия%.Jürgen" ends at 12, so positions count characters, not UTF-8 bytes.
TEST_P(MemoKeysTest, EditsTheRawText) {
  const MemoKeyCase& c = GetParam();
  Open({{"Caption", c.Caption}});
  memo->SetCursorPosition(c.Cursor);
  Play(rig.ui, c.Keys);
  EXPECT_EQ(memo->GetCaption(), c.Raw);
  EXPECT_EQ(memo->CursorPosition, c.After);
  // Selection ends are checked one above the raw positions. A collapsed selection sits at After +
  // 1, and selecting the break 6..8 gives 7 and 9.
  EXPECT_EQ(memo->SelStart, c.SelStart < 0 ? c.After + 1 : c.SelStart);
  EXPECT_EQ(memo->SelEnd, c.SelEnd < 0 ? c.After + 1 : c.SelEnd);
}

// "abcdef%.ab%.abcdef": lines "abcdef" (0), "ab" (8), "abcdef" (12).
const MemoKeyCase kMemoKeys[] = {
    {"EnterSplitsTheLine", "abcdef", 3, "{Enter}", "abc%.def", 5},
    {"BackspaceAfterABreakJoinsTheLines", "abc%.def", 5, "{BS}", "abcdef", 3},
    {"DeleteBeforeABreakJoinsTheLines", "abc%.def", 3, "{Del}", "abcdef", 3},
    {"BackspaceAtTheStartDoesNothing", "abc", 0, "{BS}", "abc", 0},
    {"LeftJumpsOverABreak", "abc%.def", 5, "{Left}", "abc%.def", 3},
    {"RightJumpsOverABreak", "abc%.def", 3, "{Right}", "abc%.def", 5},
    {"DownAndUpKeepTheNearestColumn", "abcdef%.ab%.abcdef", 4, "{Down}{Down}", "abcdef%.ab%.abcdef", 14},
    {"UpFromTheLastLine", "abcdef%.ab%.abcdef", 17, "{Up}", "abcdef%.ab%.abcdef", 10},
    {"UpOnTheFirstLineStays", "abcdef%.ab", 2, "{Up}", "abcdef%.ab", 2},
    {"EndAndHomeOfTheLine", "abcdef%.ab%.abcdef", 9, "{End}", "abcdef%.ab%.abcdef", 10},
    {"HomeOfTheLine", "abcdef%.ab%.abcdef", 9, "{Home}", "abcdef%.ab%.abcdef", 8},
    {"CtrlEndAndCtrlHome", "abcdef%.ab%.abcdef", 9, "{C-End}", "abcdef%.ab%.abcdef", 18},
    {"CtrlHome", "abcdef%.ab%.abcdef", 9, "{C-Home}", "abcdef%.ab%.abcdef", 0},
    {"EndOfAWrappedLineStopsBeforeItsLastSpace", "hello world foo", 0, "{End}", "hello world foo", 11},
    {"ShiftRightSelectsABreakAsOne", "abcdef%.ab", 6, "{S-Right}", "abcdef%.ab", 8, 7, 9},
    {"DeletingASelectedBreak", "abcdef%.ab", 6, "{S-Right}{BS}", "abcdefab", 6},
    {"TypingInsertsAtTheCaret", "ac", 1, "b", "abc", 2},
    {"TypingPercentDotMakesABreak", "ab", 2, "%.c", "ab%.c", 5},
    {"CtrlASelectsAll", "ab%.c", 1, "{C-A}", "ab%.c", 5, 1, 6},
    {"CtrlAThenTypingReplacesAll", "ab%.c", 1, "{C-A}Ю", "Ю", 1},
    {"CyrillicAndAccents", "", 0, "Юлия{Enter}Jürgen", "Юлия%.Jürgen", 12},
};

// Each case is reported under its Name. The names must therefore stay unique and use only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Keys, MemoKeysTest, ::testing::ValuesIn(kMemoKeys),
                         [](const ::testing::TestParamInfo<MemoKeyCase>& info) { return std::string(info.param.Name); });

// The lines "a" (0), "b" (3) and twelve c's (6) fill the three allowed lines. 99 clamps to the
// end, 18.
TEST_F(MemoTest, MaxLinesCountRefusesTheFourthLine) {
  Open({{"MaxLinesCount", "3"}, {"Caption", "a%.b%.cccccccccccc"}});
  memo->SetCursorPosition(99);
  ASSERT_EQ(memo->Lines.size(), 3u);
  // A fourth line is refused outright: both the text and the caret at 18 stay as they were.
  Play(rig.ui, "{Enter}");
  EXPECT_EQ(memo->GetCaption(), "a%.b%.cccccccccccc");
  EXPECT_EQ(memo->CursorPosition, 18);
  Play(rig.ui, "c");  // would wrap into a fourth line
  EXPECT_EQ(memo->GetCaption(), "a%.b%.cccccccccccc");
  Play(rig.ui, "{Home}{Up}{End}b");  // the second line still has room
  // The keys went Home to 6, Up to 3 and End to 4, just after "b". The line had room, so the
  // insert is kept.
  EXPECT_EQ(memo->GetCaption(), "a%.bb%.cccccccccccc");
  EXPECT_EQ(memo->Lines.size(), 3u);
}

TEST_F(MemoTest, JoiningLinesThatWouldWrapPastMaxLinesCountIsRefused) {
  // Joined, "bbbbb" and the twelve c's make one word of 17 characters: three lines.
  Open({{"MaxLinesCount", "2"}, {"Caption", "aaaaa bbbbb%.cccccccccccc"}});
  ASSERT_EQ(memo->Lines.size(), 2u);
  // 11 is just before the break. Delete would join the lines, so it is refused and the caret
  // stays.
  memo->SetCursorPosition(11);
  Play(rig.ui, "{Del}");
  EXPECT_EQ(memo->GetCaption(), "aaaaa bbbbb%.cccccccccccc");
  EXPECT_EQ(memo->CursorPosition, 11);
  // Right jumps over the break to 13. Backspace from there would join the same lines, so it is
  // refused too.
  Play(rig.ui, "{Right}{BS}");
  EXPECT_EQ(memo->GetCaption(), "aaaaa bbbbb%.cccccccccccc");
  // Selecting the break and cutting it is refused in the same way.
  Play(rig.ui, "{S-Left}{C-X}");
  EXPECT_EQ(memo->GetCaption(), "aaaaa bbbbb%.cccccccccccc");
  memo->SetCursorPosition(11);
  Play(rig.ui, "{BS}{BS}{BS}{BS}{BS}{Del}");  // without "bbbbb" the lines fit
  // Five Backspaces remove "bbbbb" and leave the caret at 6. The Delete then joins "aaaaa " with
  // the c's, which wrap onto a second line.
  EXPECT_EQ(memo->GetCaption(), "aaaaa cccccccccccc");
  EXPECT_EQ(memo->Lines.size(), 2u);
}

// The limit counts the raw text, so each break costs two characters.
TEST_F(MemoTest, MaxCharsCountCountsTheRawText) {
  Open({{"MaxCharsCount", "5"}});
  Play(rig.ui, "ab{Enter}");  // 2 + 2 < 5
  EXPECT_EQ(memo->GetCaption(), "ab%.");
  Play(rig.ui, "{Enter}");  // 4 + 2 would not stay below 5
  EXPECT_EQ(memo->GetCaption(), "ab%.");
  // "c" brings the raw length to 5, and "d" is refused.
  Play(rig.ui, "cd");
  EXPECT_EQ(memo->GetCaption(), "ab%.c");
  // Two Backspaces remove "c" and then the whole two-character break. That leaves "ab" and room
  // for the three letters.
  Play(rig.ui, "{BS}{BS}xyz");
  EXPECT_EQ(memo->GetCaption(), "abxyz");
}

// Copying turns each break into "\n". Pasting turns a line break into a space, so the pasted text
// adds no line.
TEST_F(MemoTest, ClipboardCopiesBreaksAsLineBreaksAndPastesThemAsSpaces) {
  Open({{"Caption", "Юлия%.Ørsted"}});
  Play(rig.ui, "{C-A}{C-C}");
  EXPECT_EQ(rig.clipboard.GetText(), "Юлия\nØrsted");
  Play(rig.ui, "{C-End}{C-V}");
  EXPECT_EQ(memo->GetCaption(), "Юлия%.ØrstedЮлия Ørsted");
  // Cutting everything empties the memo. The clipboard then holds the whole text, with its one
  // break again as "\n".
  Play(rig.ui, "{C-A}{C-X}");
  EXPECT_EQ(memo->GetCaption(), "");
  EXPECT_EQ(rig.clipboard.GetText(), "Юлия\nØrstedЮлия Ørsted");
}

// "ab" leaves 6 of the 8 characters, so only "123456" is inserted.
TEST_F(MemoTest, PasteIsCutToTheCharactersLeft) {
  Open({{"MaxCharsCount", "8"}, {"Caption", "ab"}});
  rig.clipboard.SetText("123456789");
  Play(rig.ui, "{C-End}{C-V}");
  EXPECT_EQ(memo->GetCaption(), "ab123456");
}

// The second line, "ab", is the last one allowed and holds 12 characters, so 10 more fit. The
// paste keeps "abcdefghij", and the caret ends at 5 + 10 = 15.
TEST_F(MemoTest, PasteIsCutToTheLinesLeft) {
  Open({{"MaxLinesCount", "2"}, {"Caption", "x%.ab"}});
  rig.clipboard.SetText("abcdefghijklmnopqrstuvwxyz");
  Play(rig.ui, "{C-End}{C-V}");
  EXPECT_EQ(memo->GetCaption(), "x%.ababcdefghij");
  EXPECT_EQ(memo->Lines.size(), 2u);
  EXPECT_EQ(memo->CursorPosition, 15);
}

// The lines are "abcdef" (0), an empty line (8) and "ab" (10). A click picks the boundary nearest
// its X. At 17, 5 pixels into the text, it is past the middle of "a" and gives 1. At 35 it gives
// 3, since 24 is nearer than 32. A click past the end of a line gives the line's end. A click
// below the text, at 65, takes the last line, where 8 pixels in gives 11.
TEST_F(MemoTest, ClicksPickTheLineAndTheNearestBoundary) {
  Open({{"Caption", "abcdef%.%.ab"}, {"TextShiftLeft", "2"}, {"TextShiftTop", "4"}});
  // Text from (12, 14); lines 10 high.
  struct Click {
    int X, Y, Cursor;
  };
  const Click clicks[] = {{12, 15, 0}, {15, 15, 0}, {17, 15, 1}, {35, 15, 3},  {99, 15, 6},
                          {30, 25, 8}, {13, 35, 10}, {40, 35, 12}, {20, 65, 11}};
  for (const Click& c : clicks) {
    rig.ui.MouseDown(TMouseButton::mbLeft, 0, c.X, c.Y);
    rig.ui.MouseUp(TMouseButton::mbLeft, 0, c.X, c.Y);
    EXPECT_EQ(memo->CursorPosition, c.Cursor) << c.X << "," << c.Y;
  }
}

// The selection runs from 2 over "c", the two-character break and "d", to 6. Each line is drawn as
// runs split at the selection, and the selected run "c" uses SelectColor.
TEST_F(MemoTest, DrawsEveryLineWithTheSelectionAndTheCaret) {
  // Caret.png is given a 2 x 10 size before the memo loads.
  rig.graphic->Sizes["Caret.png"] = {2, 10};
  Open({{"Caption", "abc%.def"}});
  memo->SetCursorPosition(2);
  Play(rig.ui, "{S-Right}{S-Right}{S-Right}");  // "c", the break and "d"
  // One engine update runs before the recorded calls are cleared, so only the calls of this Draw
  // are counted.
  rig.ui.UpDateObjects(1000);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto chars = rig.graphic->Of("Chars");
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].X, 10);  // "ab"
  EXPECT_EQ(chars[1].X, 26);  // "c" selected
  EXPECT_EQ(chars[1].Color, 0xFFFFFFu);
  EXPECT_EQ(chars[2].Y, 20);  // "d" selected, second line
  EXPECT_EQ(chars[2].X, 10);
  EXPECT_EQ(chars[3].X, 18);  // "ef"
  EXPECT_EQ(chars[3].Color, 0x112233u);
  EXPECT_EQ(rig.graphic->Of("Rect").size(), 2u);
  const auto caret = rig.graphic->Of("Surface", "Caret.png");
  ASSERT_EQ(caret.size(), 1u);
  EXPECT_EQ(caret[0].X, 10 + 8 - 2);
  EXPECT_EQ(caret[0].Y, 20);
}

}  // namespace
}  // namespace kav::test
