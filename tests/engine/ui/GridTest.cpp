// TKavGrid: filling through the cell lists, keys, clicks, double clicks, the wheel,
// the header row, drawing, and a linked slider.
#include <gtest/gtest.h>

#include "engine/sound/KavSoundInterface.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavSlider.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

// Keeps every name passed to PlayMusic, in call order, so a test can check which sounds played and
// how many; the fixture puts it into the UI as its sound interface.
class RecordingSound final : public IKavMusic {
 public:
  void PlayMusic(const std::string& name) override { Played.push_back(name); }
  std::vector<std::string> Played;
};

// "Text=\"Player 1\";Text=\"Player 2\";..." for rows first .. last.
std::string Players(int first, int last) {
  // Builds the list by appending one quoted item per row, each ending in ";"; for example
  // Players(1, 2) gives Text="Player 1";Text="Player 2"; and first greater than last gives an
  // empty list.
  std::string list;
  for (int i = first; i <= last; ++i) list += "Text=\"Player " + std::to_string(i) + "\";";
  return list;
}

// The grid "W_GPlayers" at (10, 20), 200 x 100, rows 20 high: 5 rows show.
class GridTest : public ::testing::Test {
 protected:
  // The sound interface is set before Open loads the form, so the grid's SoundMouseDown plays into
  // this recorder.
  GridTest() { rig.ui.SoundInterface = &sound; }
  void Open(const std::vector<std::pair<std::string, std::string>>& extra = {}, const std::string& more = "") {
    std::vector<std::pair<std::string, std::string>> props = {
        {"Left", "10"},        {"Top", "20"},
        {"Width", "200"},      {"Height", "100"},
        {"RowsHeight", "20"},  {"CursorPicture", "Cursor.png"},
        {"SoundMouseDown", "click"},
        {"OnDblClick", "ExecMethod Method=\"WChangePlayer_GPlayers_DblClick\";"},
        {"OnMouseDown", "ExecMethod Method=\"WChangePlayer_GPlayers_MouseDown\";"},
        {"Visible", "True"}};
    // Properties from a test are appended after the defaults; the more text is appended after the
    // grid object, so any extra objects it holds are loaded as children of the same form.
    props.insert(props.end(), extra.begin(), extra.end());
    ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
                                   Obj("TKavGrid", "W_GPlayers", "W", props) + more)));
    // The form is shown and the grid is focused, so key and wheel tests act without a click first.
    rig.ui.ShowModal("W");
    grid = rig.Get<TKavGrid>("W_GPlayers");
    ASSERT_NE(grid, nullptr);
    grid->SetFocused(true);
    // These are pointers into the rig's counters for the two script methods, so a test reads them
    // after events to see how often each script ran.
    dblClicks = rig.Count("WChangePlayer_GPlayers_DblClick");
    mouseDowns = rig.Count("WChangePlayer_GPlayers_MouseDown");
  }
  // One column in "Wide", then the players.
  void Fill(int rows) {
    // With a single column each cell is one row, so Fill(n) gives n rows, all drawn in the column
    // colour 0x0000FF unless hovered.
    grid->AddColumns("FontName=\"Wide\" Color=\"$0000FF\";");
    grid->AddCells(Players(1, rows));
  }
  // Scrolls and selects, then forgets the events that queued.
  void Place(int top, int position) {
    // TopRow is set before SetPosition; the assertion then checks that selecting position did not
    // scroll, so position must already be inside the five shown rows.
    grid->TopRow = top;
    grid->SetPosition(position);
    ASSERT_EQ(grid->TopRow, top);
    // Running the scripts and clearing the counter and the sound log drops the OnMouseDown and
    // click that SetPosition caused, so a test counts only what its own input causes.
    rig.ui.RunScripts();
    *mouseDowns = 0;
    sound.Played.clear();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // Reads ShownText, the text after digit grouping, not the source text.
    for (const TGridCell& c : grid->Cells) out.push_back(Utf16ToUtf8(c.ShownText));
    return out;
  }

  // Declared before the rig, so the log exists before the rig is built and is destroyed after it.
  CapturedLog log;
  WidgetRig rig;
  RecordingSound sound;
  TKavGrid* grid = nullptr;
  int* dblClicks = nullptr;
  int* mouseDowns = nullptr;
};

// ---- Filling ----------------------------------------------------------------------------

TEST_F(GridTest, AddCellsFillsWholeRows) {
  Open();
  grid->AddCells("Text=\"lost\";");  // no columns yet: nothing
  EXPECT_TRUE(grid->Cells.empty());
  EXPECT_TRUE(log.Has("TKavGrid.AddCells (W_GPlayers) - the grid has no columns"));
  // The list ";;" holds two empty items, so it makes two columns; only the first item sets a
  // width.
  grid->AddColumns("Width=\"120\";;");
  EXPECT_EQ(grid->ColumnCount, 2);
  EXPECT_EQ(grid->Columns[0].Width, 120);
  EXPECT_EQ(grid->Columns[1].Width, 200);  // the grid's width less the borders
  // With 2 columns, 5 cells give 2 complete rows, and the fifth cell is a row that is not yet
  // full.
  grid->AddCells("Text=\"a\";Text=\"b\";Text=\"c\";Text=\"d\";Text=\"e\";");
  EXPECT_EQ(grid->Cells.size(), 5u);
  EXPECT_EQ(grid->RowCount, 2);  // the fifth cell starts a row that is not counted
  // This sixth cell completes the third row.
  grid->AddCells("Text=\"f;g\"");  // a ";" in quotes does not separate; no final ";" needed
  EXPECT_EQ(grid->RowCount, 3);
  EXPECT_EQ(Texts().back(), "f;g");
  // GetCells returns the last list passed to AddCells, not the text of all the cells.
  EXPECT_EQ(grid->GetAddCells(), "");
  EXPECT_EQ(grid->GetCells(), "Text=\"f;g\"");
}

TEST_F(GridTest, CellsAndColumnsChangeWhatExists) {
  Open();
  grid->AddColumns(";;");
  grid->AddCells("Text=\"a\";Text=\"b\";Text=\"c\";Text=\"d\";");
  // An empty item, such as the one between "A" and "C", leaves its cell as it was.
  grid->SetCells("Text=\"A\";;Text=\"C\";");  // fewer items than cells: only the first change
  EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "b", "C", "d"}));
  grid->SetCells(Players(1, 9));  // items past the last cell are ignored
  EXPECT_EQ(grid->Cells.size(), 4u);
  // Column items apply to every cell in that column: with 2 columns, item 2 styles cells 1 and 3,
  // and the empty item 1 leaves column 0 at colour 0. The third item has no column, so it adds
  // none.
  grid->SetColumns(";Color=\"255\" Alignment=\"taRight\" FontName=\"Wide\";Width=\"5\";");
  EXPECT_EQ(grid->Cells[1].Style.Color, 255);
  EXPECT_EQ(grid->Cells[3].Style.Alignment, TTextAlignment::taRight);
  EXPECT_EQ(grid->Cells[3].Style.FontName, "Wide");
  EXPECT_EQ(grid->Cells[0].Style.Color, 0);
  EXPECT_EQ(grid->ColumnCount, 2);
  EXPECT_EQ(grid->GetColumns(), ";Color=\"255\" Alignment=\"taRight\" FontName=\"Wide\";Width=\"5\";");
}

TEST_F(GridTest, DigitsAreGroupedWithTheGridsDelimiter) {
  // The grid's own delimiter is a quoted space, and it is used wherever grouping is turned on.
  Open({{"Delimiter", "\" \""}});
  grid->AddColumns("Delimiter=\"True\";;");
  // Column 0 groups, so cells 0 and 2 group their digits, but "999" is too short to group. Column
  // 1 does not group, so only the cell-level Delimiter on cell 3 groups "12345".
  grid->AddCells("Text=\"1234567\";Text=\"1234567\";Text=\"999\" ;Text=\"12345\" Delimiter=\"True\";");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1 234 567", "1234567", "999", "12 345"}));
  // Changing the delimiter regroups the cells from SourceText, which keeps the digits without
  // grouping.
  grid->SetDelimiter("'.'");
  EXPECT_EQ(Texts()[0], "1.234.567");
  EXPECT_EQ(Utf16ToUtf8(grid->Cells[0].SourceText), "1234567");
}

TEST_F(GridTest, AFaultyListIsLoggedOnceAndTheRestApplies) {
  Open();
  grid->AddColumns(";");
  const auto warnings = log.Warnings();
  // The list holds three doubtful attributes, but the warning count may rise by only one, and
  // every Text still applies.
  grid->AddCells("Text=\"a\" Colr=\"1\";Text=\"b\" Color=\"red\";Text=\"c\" Layout=\"tlMiddle\";");
  EXPECT_EQ(log.Warnings(), warnings + 1);
  EXPECT_TRUE(log.Has("TKavGrid.AddCells (W_GPlayers) - unknown attribute \"Colr\""));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
}

// ---- Keys -------------------------------------------------------------------------------

struct GridKeyCase {
  // Rows is the number of filled rows; Top and Position are placed before the Keys are played, and
  // the two After fields are the expected results.
  const char* Name;
  int Rows, Top, Position;
  const char* Keys;
  int TopAfter, PositionAfter;
};

class GridKeysTest : public GridTest, public ::testing::WithParamInterface<GridKeyCase> {};

TEST_P(GridKeysTest, MoveTheSelectionAndScroll) {
  const GridKeyCase& c = GetParam();
  Open();
  Fill(c.Rows);
  Place(c.Top, c.Position);
  Play(rig.ui, c.Keys);
  EXPECT_EQ(grid->TopRow, c.TopAfter);
  EXPECT_EQ(grid->GetPosition(), c.PositionAfter);
}

// Five rows show (100 / 20). A page moves both top and selection by 4: from (0, 1) to (4, 5), and
// from (15, 19) to (11, 15). Near an end, the move is cut so that top stays within 0..Rows-5: from
// (12, 13) it goes to (15, 16). Once top cannot move, the selection jumps to the first or last
// row.
const GridKeyCase kGridKeys[] = {
    {"DownInsideTheView", 20, 0, 0, "{Down}{Down}", 0, 2},
    {"DownOnTheLastVisibleRowScrollsByOne", 20, 0, 4, "{Down}", 1, 5},
    {"DownOnTheLastRowStays", 20, 15, 19, "{Down}", 15, 19},
    {"UpOnTheFirstVisibleRowScrolls", 20, 5, 5, "{Up}", 4, 4},
    {"UpOnTheFirstRowStays", 20, 0, 0, "{Up}", 0, 0},
    {"HomeAndEnd", 20, 7, 9, "{End}", 15, 19},
    {"Home", 20, 7, 9, "{Home}", 0, 0},
    {"PageDownMovesAPageLessOne", 20, 0, 1, "{PgDn}", 4, 5},
    {"PageDownNearTheEndStopsThere", 20, 12, 13, "{PgDn}", 15, 16},
    {"PageDownAtTheEndSelectsTheLastRow", 20, 15, 16, "{PgDn}", 15, 19},
    {"PageUpMovesAPageLessOne", 20, 15, 19, "{PgUp}", 11, 15},
    {"PageUpNearTheTopStopsThere", 20, 3, 5, "{PgUp}", 0, 2},
    {"PageUpAtTheTopSelectsTheFirstRow", 20, 0, 3, "{PgUp}", 0, 0},
    {"AShortListDoesNotScroll", 3, 0, 0, "{PgDn}", 0, 2},
    {"AShortListEnd", 3, 0, 0, "{End}{Down}", 0, 2},
    {"AnEmptyListStaysAtZero", 0, 0, 0, "{Down}{End}{PgDn}{PgUp}{Up}", 0, 0},
};

// Each case is named after its Name field, so a failure shows which key case broke.
INSTANTIATE_TEST_SUITE_P(Keys, GridKeysTest, ::testing::ValuesIn(kGridKeys),
                         [](const ::testing::TestParamInfo<GridKeyCase>& info) { return std::string(info.param.Name); });

TEST_F(GridTest, KeysNeedTheFocusAndQueueMouseDown) {
  Open();
  Fill(20);
  grid->SetFocused(false);
  // Without focus the key is ignored: no move and no queued script.
  Play(rig.ui, "{Down}");
  EXPECT_EQ(grid->GetPosition(), 0);
  EXPECT_EQ(*mouseDowns, 0);
  grid->SetFocused(true);
  // Each Down that moves the selection queues one OnMouseDown and plays one click; the "x" key
  // changes neither.
  Play(rig.ui, "{Down}{Down}x");
  EXPECT_EQ(grid->GetPosition(), 2);
  EXPECT_EQ(*mouseDowns, 2);
  EXPECT_EQ(sound.Played, (std::vector<std::string>{"click", "click"}));
}

// ---- Mouse ------------------------------------------------------------------------------

TEST_F(GridTest, AClickSelectsTheRowUnderIt) {
  Open();
  Fill(20);
  Place(3, 3);
  // Rows start at y 20; the third shown row covers 60..79.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 50, 65);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 50, 65);
  EXPECT_EQ(grid->GetPosition(), 5);
  EXPECT_EQ(grid->GetSelectedText(), "Player 6");
  EXPECT_EQ(*mouseDowns, 1);
  EXPECT_EQ(sound.Played.size(), 1u);
  // Clicking the selected row again still queues OnMouseDown, but the sound plays only when the
  // selection changes.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 50, 65);  // the same row again: no sound
  EXPECT_EQ(*mouseDowns, 2);
  EXPECT_EQ(sound.Played.size(), 1u);
  // x 250 is past the grid's right edge at 10 + 200, so the click misses it.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 250, 65);  // beside the grid
  EXPECT_EQ(grid->GetPosition(), 5);
  EXPECT_EQ(*dblClicks, 0);
}

TEST_F(GridTest, ADoubleClickOnARowQueuesOnDblClick) {
  Open();
  Fill(20);
  // y 105 gives (105 - 20) div 20 = 4, so with top 0 the click selects position 4.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 50, 105);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 50, 105);
  rig.ui.MouseDown(TMouseButton::mbLeft, ssDouble, 50, 105);
  EXPECT_EQ(*dblClicks, 1);
  EXPECT_EQ(grid->GetPosition(), 4);
  EXPECT_EQ(grid->GetSelectedText(), "Player 5");
  grid->ClearCells();
  // After ClearCells a double click finds no row, so no OnDblClick is queued.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssDouble, 50, 25);  // no rows: nothing to open
  EXPECT_EQ(*dblClicks, 1);
}

TEST_F(GridTest, TheWheelMovesTheSelectionWhileFocused) {
  Open();
  Fill(20);
  // Each wheel step of -120 moves the selection down one row and +120 moves it up one; each step
  // queues one OnMouseDown, which makes 3 in all.
  rig.ui.MouseWheel(0, -120, TKavPoint{50, 50});
  rig.ui.MouseWheel(0, -120, TKavPoint{50, 50});
  EXPECT_EQ(grid->GetPosition(), 2);
  rig.ui.MouseWheel(0, 120, TKavPoint{50, 50});
  EXPECT_EQ(grid->GetPosition(), 1);
  EXPECT_EQ(*mouseDowns, 3);
  grid->SetFocused(false);
  rig.ui.MouseWheel(0, -120, TKavPoint{50, 50});
  EXPECT_EQ(grid->GetPosition(), 1);
}

TEST_F(GridTest, TheHoveredRowIsDrawnInTheHoverColour) {
  Open({{"RowMouseOverColor", "$00FF00"}});
  Fill(20);
  // (45 - 20) div 20 = 1, so Hovered holds the index among the shown rows.
  rig.ui.MouseMove(0, 50, 45);  // the second shown row
  EXPECT_EQ(grid->Hovered, 1);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto chars = rig.graphic->Of("Chars");
  // One Chars draw is made per shown row: row 0 keeps the column colour and the hovered row 1
  // takes the hover colour.
  ASSERT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[0].Color, 0x0000FFu);
  EXPECT_EQ(chars[1].Color, 0x00FF00u);
  rig.ui.MouseMove(0, 300, 45);  // out of the grid
  EXPECT_EQ(grid->Hovered, -1);
}

// ---- Header row --------------------------------------------------------------------------

TEST_F(GridTest, AHeaderRowStaysAndDataRowsStartBelowIt) {
  Open({{"FixedRow", "True"}, {"DivisorHeight", "4"}, {"FixedFontName", "KavUnicode"}, {"FixedColor", "$808080"}});
  grid->AddColumns("FontName=\"Wide\";");
  grid->AddCells("Text=\"Name\";" + Players(1, 12));
  // The first row is the header, so 13 rows hold 12 data rows, and position 0 is the first data
  // row.
  EXPECT_EQ(grid->RowCount, 13);
  EXPECT_EQ(grid->DataRows(), 12);
  EXPECT_EQ(grid->VisibleRows(), 3);  // (100 - 24) div 20
  EXPECT_EQ(grid->GetSelectedText(), "Player 1");
  // End selects data row 11 and scrolls top to 12 - 3 = 9.
  Play(rig.ui, "{End}");
  EXPECT_EQ(grid->GetPosition(), 11);
  EXPECT_EQ(grid->TopRow, 9);
  // Data rows start at 20 + 20 + 4 = 44.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 50, 45);
  // (45 - 44) div 20 = 0, so the click selects top + 0 = 9.
  EXPECT_EQ(grid->GetPosition(), 9);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto chars = rig.graphic->Of("Chars");
  // Four Chars draws are made: the header, then 3 data rows.
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].Name, "KavUnicode.png");  // the header in the fixed font
  EXPECT_EQ(chars[0].Color, 0x808080u);
  EXPECT_EQ(chars[0].Y, 20);
  EXPECT_EQ(chars[1].Y, 44);
  grid->ClearCells();
  // ClearCells keeps the header row and removes only the data rows, so nothing is selected.
  EXPECT_EQ(grid->RowCount, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Name"});
  EXPECT_EQ(grid->GetPosition(), 0);
  EXPECT_EQ(grid->GetSelectedText(), "");
}

// ---- Drawing -------------------------------------------------------------------------------

TEST_F(GridTest, CellsAndTheCursorArePlacedByTheirAlignment) {
  rig.graphic->Sizes["Cursor.png"] = {180, 16};
  rig.graphic->Sizes["Cup.png"] = {12, 10};
  // BorderWidth 5 moves the contents to x 15 and y 25. The cursor is 16 high in a 20-high row, so
  // it sits 2 lower, at 47.
  Open({{"BorderWidth", "5"}, {"NotActiveCursorAlpha", "100"}});
  grid->AddColumns(
      "Width=\"60\" FontName=\"Wide\" Alignment=\"taRight\" Layout=\"tlCenter\" TextShiftLeft=\"-2\";"
      "Width=\"40\" FontName=\"Wide\" Alignment=\"taCenter\" PictureHAlign=\"phaCenter\" PictureVAlign=\"pvaBottom\";");
  grid->AddCells("Text=\"ab\";Text=\"c\" Picture=\"Cup.png\";Text=\"de\";Text=\"f\";");
  Place(0, 1);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto cursor = rig.graphic->Of("Surface", "Cursor.png");
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor[0].X, 15);
  EXPECT_EQ(cursor[0].Y, 25 + 20 + 2);
  // Alpha is 255 while focused; after SetFocused(false) it is NotActiveCursorAlpha, 100.
  EXPECT_EQ(cursor[0].Alpha, 255);
  const auto cup = rig.graphic->Of("Surface", "Cup.png");
  ASSERT_EQ(cup.size(), 1u);
  // Column 1 starts at 15 + 60 = 75; the 12-wide picture centred in 40 adds (40 - 12) / 2 = 14,
  // and pvaBottom puts the 10-high picture at 20 - 10 = 10 down the row.
  EXPECT_EQ(cup[0].X, 15 + 60 + 14);
  EXPECT_EQ(cup[0].Y, 25 + 10);
  const auto chars = rig.graphic->Of("Chars");
  ASSERT_EQ(chars.size(), 4u);
  // "ab" is 16 wide in Wide. Right alignment in the 60-wide column puts it at 75 - 16, and
  // TextShiftLeft -2 adds -2 to that.
  EXPECT_EQ(chars[0].X, 15 + 60 - 16 - 2);  // right-aligned, shifted
  EXPECT_EQ(chars[0].Y, 25 + 5);            // centred in the row
  // "c", 8 wide, centred in 40, starts (40 - 8) / 2 = 16 into column 1.
  EXPECT_EQ(chars[1].X, 15 + 60 + 16);      // centred in its column
  EXPECT_EQ(chars[2].Y, 45 + 5);
  grid->SetFocused(false);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface", "Cursor.png").at(0).Alpha, 100);
}

// ---- Linked slider ------------------------------------------------------------------------

TEST_F(GridTest, ALinkedSliderAndTheGridMoveEachOther) {
  rig.graphic->Sizes["Track.png"] = {20, 200};
  rig.graphic->Sizes["Thumb.png"] = {20, 20};
  Open({{"LinkedObjectName", "W_SPlayers"}},
       Obj("TKavSlider", "W_SPlayers", "W",
           {{"Left", "220"}, {"Top", "20"}, {"Width", "20"}, {"Height", "200"}, {"Picture", "Track.png"},
            {"BarPicture", "Thumb.png"}, {"Orientation", "trVertical"}, {"Max", "100"}, {"Visible", "True"}}));
  auto* slider = rig.Get<TKavSlider>("W_SPlayers");
  // LinkedObjectName links both ways: the slider points at the grid and the grid at the slider.
  ASSERT_EQ(slider->Grid, grid);
  ASSERT_EQ(grid->Slider, slider);
  // The slider's Max follows the grid's rows less one, overriding the loaded Max of 100; with no
  // rows it is -1.
  EXPECT_EQ(slider->GetMax(), -1);  // no rows yet
  Fill(20);
  EXPECT_EQ(slider->GetMax(), 19);
  Play(rig.ui, "{Down}{Down}{Down}");
  EXPECT_EQ(slider->GetPosition(), 3);
  // Moving the slider selects row 12 and scrolls so that it is the last shown row: 12 - 5 + 1 = 8.
  slider->SetPosition(12);
  EXPECT_EQ(grid->GetPosition(), 12);
  EXPECT_EQ(grid->TopRow, 8);
  grid->ClearCells();
  EXPECT_EQ(slider->GetPosition(), 0);
  EXPECT_EQ(slider->GetMax(), -1);
  // Deleting the slider clears the grid's link, and the keys keep working without it.
  rig.ui.DeleteObject("W_SPlayers");
  EXPECT_EQ(grid->Slider, nullptr);
  grid->AddCells(Players(1, 5));
  Play(rig.ui, "{Down}");
  EXPECT_EQ(grid->GetPosition(), 1);
}

}  // namespace
}  // namespace kav::test
