// Sliders: dragging with snapping to the step, the change event, track and button
// clicks, drawing; the scroll bar of a grid plus with its thumb table, and the grid
// plus itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/sound/KavSoundInterface.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavLabel.h"
#include "engine/ui/KavSlider.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

// Keeps every name handed to PlayMusic, in call order, so button sounds can be counted.
class RecordingSound final : public IKavMusic {
 public:
  void PlayMusic(const std::string& name) override { Played.push_back(name); }
  std::vector<std::string> Played;
};

// A volume slider at (100, 50): track 200 x 20, thumb 20 x 20, buttons 10 x 20.
class SliderTest : public ::testing::Test {
 protected:
  // The sizes the fake graphic reports for each picture name. Thumb and button lengths come from
  // these, so changing them moves every expected offset below.
  SliderTest() {
    rig.ui.SoundInterface = &sound;
    rig.graphic->Sizes["Track.png"] = {200, 20};
    rig.graphic->Sizes["Thumb.png"] = {20, 20};
    rig.graphic->Sizes["Up.png"] = {10, 20};
    rig.graphic->Sizes["Down.png"] = {10, 20};
  }
  // The defaults give a horizontal range 0..10 with Step 2 and BigStep 5. Extra properties are
  // appended after the defaults, and a later duplicate wins: {"Position", "6"} gives position 6.
  void Open(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    std::vector<std::pair<std::string, std::string>> props = {
        {"Left", "100"},  {"Top", "50"},   {"Width", "200"},     {"Height", "20"},
        {"Picture", "Track.png"}, {"BarPicture", "Thumb.png"}, {"MouseOverBarPicture", "ThumbOn.png"},
        {"Min", "0"},     {"Max", "10"},   {"Step", "2"},         {"BigStep", "5"},
        {"Position", "0"}, {"OnChange", "ExecMethod Method=\"WOptions_SMusicVolume_Change\";"},
        {"Visible", "True"}};
    props.insert(props.end(), extra.begin(), extra.end());
    ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "800"}, {"Height", "600"}}) +
                                   Obj("TKavSlider", "W_SMusicVolume", "W", props))));
    // Shown modally so that mouse events reach the slider.
    rig.ui.ShowModal("W");
    slider = rig.Get<TKavSlider>("W_SMusicVolume");
    ASSERT_NE(slider, nullptr);
    // changes points at the count kept for this handler name. The handler registered below raises
    // it and records each new Position as text, read from the sender.
    changes = rig.Count("WOptions_SMusicVolume_Change");
    rig.handlers.Register("WOptions_SMusicVolume_Change", [this](TKavObject* sender) {
      ++*changes;
      seen.push_back(ValueToText(sender->GetPropertyValue("Position")));
    });
  }

  CapturedLog log;
  WidgetRig rig;
  RecordingSound sound;
  TKavSlider* slider = nullptr;
  int* changes = nullptr;
  std::vector<std::string> seen;
};

// A Position read from the interface file is set directly: no OnChange is queued, so running the
// queue with a mouse move still counts none.
TEST_F(SliderTest, LoadingSetsThePositionWithoutAChangeEvent) {
  Open({{"Position", "6"}});
  rig.ui.MouseMove(0, 0, 0);  // runs the queue
  EXPECT_EQ(slider->GetPosition(), 6);
  EXPECT_EQ(*changes, 0);
}

TEST_F(SliderTest, DraggingSnapsToTheStepAndReportsEachChange) {
  Open();
  // The thumb covers 100..120; its free travel is 180 pixels for 10 values.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 105, 60);
  ASSERT_TRUE(slider->Dragging);
  struct Drag {
    int X, Position;
  };
  // The position is the pointer's distance past 110 (the track's left edge plus half the thumb),
  // at 18 pixels per value, placed on the step of 2. Examples: x 128 gives 1 and stays at 0, x 200
  // gives 5 and lands on 4, x 210 gives about 5.6 and lands on 6, and x 350 is clamped to 10.
  const Drag drags[] = {{110, 0}, {128, 0}, {146, 2}, {200, 4}, {210, 6}, {290, 10}, {350, 10}, {140, 2}};
  for (const Drag& d : drags) {
    rig.ui.MouseMove(ssLeft, d.X, 60);
    EXPECT_EQ(slider->GetPosition(), d.Position) << d.X;
  }
  // Only moves that change the position fire OnChange. The two moves that keep 0 and the second
  // move at 10 add nothing, which leaves five events.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "4", "6", "10", "2"}));
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 120, 60);
  rig.ui.MouseMove(ssLeft, 290, 60);  // released: the thumb stays
  EXPECT_EQ(slider->GetPosition(), 2);
  EXPECT_EQ(*changes, 5);
}

TEST_F(SliderTest, DraggingWithoutAStepDoesNotSnap) {
  // With Step 0 the position is the unsnapped value, so 54 / 18 gives exactly 3.
  Open({{"Step", "0"}});
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 105, 60);
  rig.ui.MouseMove(ssLeft, 164, 60);  // p = 54: value 3
  EXPECT_EQ(slider->GetPosition(), 3);
}

TEST_F(SliderTest, TrackAndButtonClicksStep) {
  Open({{"UpPicture", "Up.png"}, {"DownPicture", "Down.png"}, {"ButtonsSound", "tick"}, {"BarShiftLeft", "10"},
        {"Position", "4"}});
  // Thumb offset: round(4 / 10 * (200 - 20 - 20)) + 10 = 74: it covers 174..194.
  EXPECT_EQ(slider->ThumbOffset(), 74);
  struct Click {
    int X, Position;
  };
  // The up button covers 100..109, the down button 290..299.
  const Click clicks[] = {{150, 0}, {150, 5}, {260, 10}, {105, 8}, {295, 10}, {298, 10}, {180, 5}};
  for (const Click& c : clicks) {
    rig.ui.MouseDown(TMouseButton::mbLeft, 0, c.X, 60);
    rig.ui.MouseUp(TMouseButton::mbLeft, 0, c.X, 60);
    EXPECT_EQ(slider->GetPosition(), c.Position) << c.X;
  }
  // Six changes, because the click at 298 leaves 10 unchanged. It still counts among the three
  // button presses that play "tick".
  EXPECT_EQ(*changes, 6);
  // The buttons sound on their presses.
  EXPECT_EQ(std::count(sound.Played.begin(), sound.Played.end(), "tick"), 3);
}

TEST_F(SliderTest, DrawsTheThumbAtItsOffset) {
  // Position 5 with no buttons and no shift: round(5 / 10 * (200 - 20)) = 90, so the thumb is
  // drawn at x 190.
  Open({{"Position", "5"}});
  rig.graphic->Clear();
  rig.ui.Draw();
  ASSERT_EQ(rig.graphic->Of("Surface", "Thumb.png").size(), 1u);
  EXPECT_EQ(rig.graphic->Of("Surface", "Thumb.png")[0].X, 100 + 90);
  EXPECT_EQ(rig.graphic->Of("Surface", "Thumb.png")[0].Y, 50);
  rig.ui.MouseMove(0, 150, 60);  // hovered: the hover thumb
  rig.graphic->Clear();
  rig.ui.Draw();
  // The pointer at x 150 is on the track, not on the thumb at 190..209, yet the hover picture is
  // still used.
  EXPECT_EQ(rig.graphic->Of("Surface", "ThumbOn.png").size(), 1u);
}

// In a vertical slider, offsets run along y: the up button sits at the top and the down button
// ends at the bottom edge.
TEST_F(SliderTest, AVerticalSliderRunsDownwards) {
  rig.graphic->Sizes["VTrack.png"] = {20, 200};
  Open({{"Width", "20"}, {"Height", "200"}, {"Picture", "VTrack.png"}, {"Orientation", "trVertical"},
        {"UpPicture", "Up.png"}, {"DownPicture", "Down.png"}, {"BarShiftTop", "20"}, {"Position", "10"},
        {"Step", "1"}});
  EXPECT_EQ(slider->ThumbOffset(), 160);  // (200 - 2 * 20 - 20) + 20
  rig.graphic->Clear();
  rig.ui.Draw();
  // Drawn 160 below the slider's top at y 50.
  EXPECT_EQ(rig.graphic->Of("Surface", "Thumb.png").at(0).Y, 50 + 160);
  EXPECT_EQ(rig.graphic->Of("Surface", "Up.png").at(0).Y, 50);
  EXPECT_EQ(rig.graphic->Of("Surface", "Down.png").at(0).Y, 50 + 200 - 20);
  // A press on the up button alone steps by Step 1, from 10 to 9, without waiting for the release.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 110, 55);  // the up button
  EXPECT_EQ(slider->GetPosition(), 9);
}

// ---- The scroll bar of a grid plus -----------------------------------------------------------

// A grid plus of 5 visible rows at (10, 10) and its scroll bar at (220, 10), 20 x 205:
// up button at the top, down button (10 high) ending at the bottom, the track from
// BarShiftTop 10 to the down button at 195.
class SliderPlusTest : public ::testing::Test {
 protected:
  // The buttons are 10 x 10. The thumb picture is 12 x 8 and is stretched to the computed
  // ThumbLength when drawn.
  SliderPlusTest() {
    rig.graphic->Sizes["Up.png"] = {10, 10};
    rig.graphic->Sizes["Down.png"] = {10, 10};
    rig.graphic->Sizes["Thumb.png"] = {12, 8};
  }
  // The grid is 100 high with 20-pixel rows, so five rows show. LinkedObjectName ties it to
  // W_SBar, and the first test checks that bar->Grid then points at this grid. Rows are added
  // after the window is shown, and the grid is focused so that key presses reach it.
  void Open(int rows, const std::vector<std::pair<std::string, std::string>>& gridProps = {}) {
    std::vector<std::pair<std::string, std::string>> props = {
        {"Left", "10"},       {"Top", "10"},       {"Width", "200"},     {"Height", "100"},
        {"RowsHeight", "20"}, {"LinkedObjectName", "W_SBar"},
        {"OnDblClick", "ExecMethod Method=\"Open\";"}, {"Visible", "True"}};
    props.insert(props.end(), gridProps.begin(), gridProps.end());
    ASSERT_TRUE(rig.Load(Interface(
        Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) + Obj("TKavGridPlus", "W_GList", "W", props) +
        Obj("TKavSliderPlus", "W_SBar", "W",
            {{"Left", "220"}, {"Top", "10"}, {"Width", "20"}, {"Height", "205"}, {"BarPicture", "Thumb.png"},
             {"BarMinHeight", "20"}, {"BarShiftLeft", "4"}, {"BarShiftTop", "10"}, {"Orientation", "trVertical"},
             {"UpPicture", "Up.png"}, {"DownPicture", "Down.png"}, {"Step", "1"}, {"BigStep", "4"},
             {"Visible", "True"}}))));
    rig.ui.ShowModal("W");
    grid = rig.Get<TKavGridPlus>("W_GList");
    bar = rig.Get<TKavSliderPlus>("W_SBar");
    grid->AddColumns("FontName=\"Wide\";");
    std::string cells;
    for (int i = 0; i < rows; ++i) cells += "Text=\"Row " + std::to_string(i) + "\";";
    grid->AddCells(cells);
    grid->SetFocused(true);
    // Counts calls of "Open", the double-click handler.
    opened = rig.Count("Open");
  }

  CapturedLog log;
  WidgetRig rig;
  TKavGridPlus* grid = nullptr;
  TKavSliderPlus* bar = nullptr;
  int* opened = nullptr;
};

// Traced: 20 rows with 5 shown give 16 possible first rows, 0..15. The track runs from 10 to 195,
// which is 185 pixels or about 9.25 per row. Each row gets 9 pixels, so the thumb is 5 x 9 = 45,
// and 15 gaps of 9 cover 135 of the 140 free pixels.
TEST_F(SliderPlusTest, TheThumbHasOnePlacePerFirstRowAndTouchesTheDownButton) {
  Open(20);
  ASSERT_EQ(bar->Grid, grid);
  EXPECT_EQ(bar->GetMax(), 20);
  EXPECT_EQ(bar->PageSize, 5);
  EXPECT_FALSE(bar->PerPixel);
  EXPECT_EQ(bar->ThumbLength, 45);  // 9 pixels a row
  ASSERT_EQ(bar->ThumbTops.size(), 16u);
  // Five leftover pixels widen the first five gaps.
  const int expected[] = {10, 20, 30, 40, 50, 60, 69, 78, 87, 96, 105, 114, 123, 132, 141, 150};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(bar->ThumbTops[i], expected[i]) << i;
  // The last place ends exactly where the down button starts, 195 below the bar's top.
  EXPECT_EQ(bar->ThumbTops.back() + bar->ThumbLength, 195);
  EXPECT_TRUE(bar->GetVisible());
}

// Three rows fit within the five shown, so the bar hides. Three more rows make it needed, and it
// shows again without reloading.
TEST_F(SliderPlusTest, AllRowsVisibleHidesTheBar) {
  Open(3);
  EXPECT_FALSE(bar->GetVisible());
  grid->AddCells("Text=\"a\";Text=\"b\";Text=\"c\";");
  EXPECT_TRUE(bar->GetVisible());
}

// At 1000 rows a row would get less than one pixel, so each pixel of travel becomes one place and
// the thumb takes BarMinHeight 20.
TEST_F(SliderPlusTest, ManyRowsGiveOnePlacePerPixel) {
  Open(1000);
  EXPECT_TRUE(bar->PerPixel);
  EXPECT_EQ(bar->ThumbLength, 20);
  ASSERT_EQ(bar->ThumbTops.size(), 166u);  // 195 - 10 - 20 + 1
  // Place 165 is the last one and maps to the last first row, 1000 - 5 = 995. Other places map in
  // proportion.
  bar->SetPosition(165);
  EXPECT_EQ(grid->GetPosition(), 995);
  bar->SetPosition(33);
  EXPECT_EQ(grid->GetPosition(), 199);  // 995 * 33 / 165
  // Home on the grid sends the bar back to place 0, whose top is BarShiftTop 10.
  Play(rig.ui, "{Home}");
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(bar->ThumbTop, 10);
}

TEST_F(SliderPlusTest, TheGridsKeysAndWheelMoveTheThumb) {
  Open(20);
  Play(rig.ui, "{Down}{Down}");
  EXPECT_EQ(grid->GetPosition(), 2);
  EXPECT_EQ(bar->GetPosition(), 2);
  // ThumbTop follows the grid's position through the place table: position 2 is ThumbTops[2] = 30,
  // position 15 is 150, and position 14 is 141.
  EXPECT_EQ(bar->ThumbTop, 30);
  Play(rig.ui, "{End}");
  EXPECT_EQ(grid->GetPosition(), 15);
  EXPECT_EQ(bar->ThumbTop, 150);
  // A wheel delta of 120 scrolls the grid back by one row.
  rig.ui.MouseWheel(0, 120, TKavPoint{50, 50});
  EXPECT_EQ(grid->GetPosition(), 14);
  EXPECT_EQ(bar->ThumbTop, 141);
}

TEST_F(SliderPlusTest, TrackButtonsAndDraggingScrollTheGrid) {
  Open(20);
  // ThumbTop is measured from the bar's top at y 10, so screen positions add 10. At position 0 the
  // thumb spans 20..64 on screen, so y 160 is below it and BigStep 4 scrolls to 4.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 230, 10 + 150);  // below the thumb
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 230, 160);
  EXPECT_EQ(grid->GetPosition(), 4);
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 230, 10 + 200);  // the down button
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 230, 210);
  // The down button moves by one Step.
  EXPECT_EQ(grid->GetPosition(), 5);
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 230, 10 + 15);  // above the thumb
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 230, 25);
  // At position 5 the thumb starts at 70 on screen, so y 25 is above it and BigStep takes 5 to 1.
  EXPECT_EQ(grid->GetPosition(), 1);
  // The thumb (top 20) is grabbed 5 pixels down and pulled by 63 pixels.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 230, 10 + 25);
  ASSERT_TRUE(bar->Dragging);
  rig.ui.MouseMove(ssLeft, 230, 10 + 25 + 63);
  EXPECT_EQ(bar->ThumbTop, 83);  // follows the pointer
  EXPECT_EQ(grid->GetPosition(), 8);  // the nearest place, 87
  // Dragging far below the track clamps to the last first row, 15. On release, the thumb moves
  // from where the pointer left it to that row's place, 150.
  rig.ui.MouseMove(ssLeft, 230, 500);
  EXPECT_EQ(grid->GetPosition(), 15);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 230, 500);
  EXPECT_EQ(bar->ThumbTop, 150);
}

TEST_F(SliderPlusTest, DrawsTheTrackButtonsAndStretchedThumb) {
  Open(20);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto corners = rig.graphic->Of("Corners");
  ASSERT_EQ(corners.size(), 1u);  // no track picture: only the thumb
  EXPECT_EQ(corners[0].Name, "Thumb.png");
  // x 224 is the bar's left edge plus BarShiftLeft 4. y 20 is the bar's top plus ThumbTop 10. The
  // 12 x 8 picture is stretched to the 45-pixel thumb.
  EXPECT_EQ(corners[0].X, 224);
  EXPECT_EQ(corners[0].Y, 20);
  EXPECT_EQ(corners[0].W, 12);
  EXPECT_EQ(corners[0].H, 45);
  // The 10-wide up button is centred in the 20-wide bar. The down button's top is 195 below the
  // bar's top.
  EXPECT_EQ(rig.graphic->Of("Surface", "Up.png").at(0).X, 220 + 5);
  EXPECT_EQ(rig.graphic->Of("Surface", "Down.png").at(0).Y, 10 + 195);
}

// ---- The grid plus --------------------------------------------------------------------------

TEST_F(SliderPlusTest, KeysScrollOrMoveTheSelectionBar) {
  Open(20);
  // Without Cursor, keys only scroll the view. Each PgDn moves four rows and SelectedRow stays 0.
  // End followed by another Down stops at the last first row, 15.
  Play(rig.ui, "{PgDn}{PgDn}");
  EXPECT_EQ(grid->GetPosition(), 8);
  EXPECT_EQ(grid->SelectedRow, 0);
  Play(rig.ui, "{End}{Down}");
  EXPECT_EQ(grid->GetPosition(), 15);
  // With Cursor on, keys move the selection and the view follows just far enough. Six Downs select
  // row 6 and scroll to 2, which leaves row 6 as the last of the five shown.
  grid->Cursor = true;
  Play(rig.ui, "{Home}");
  EXPECT_EQ(grid->GetPosition(), 0);
  Play(rig.ui, "{Down}{Down}{Down}{Down}{Down}{Down}");
  EXPECT_EQ(grid->SelectedRow, 6);
  EXPECT_EQ(grid->GetPosition(), 2);
  Play(rig.ui, "{End}");
  EXPECT_EQ(grid->SelectedRow, 19);
  EXPECT_EQ(grid->GetPosition(), 15);
  EXPECT_EQ(grid->GetSelectedText(), "Row 19");
}

TEST_F(SliderPlusTest, AClickSelectsAndADoubleClickOpens) {
  Open(20);
  grid->SetPosition(3);
  // At position 3, the click 45 pixels below the grid's top falls in the third shown row (45 /
  // 20), which is row 5.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 50, 10 + 45);
  EXPECT_EQ(grid->SelectedRow, 5);
  // A second press flagged ssDouble on the same row runs OnDblClick once and keeps the selection.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssDouble, 50, 10 + 45);
  EXPECT_EQ(*opened, 1);
  EXPECT_EQ(grid->GetSelectedText(), "Row 5");
}

TEST_F(SliderPlusTest, BackgroundsAndTheSelectionBar) {
  Open(20, {{"CursorHeight", "10"}, {"CursorColor", "$00FF00"}, {"CursorAlpha", "200"},
            {"CursorTextColor", "$FFFFFF"}});
  grid->SetColumns("ColColor=\"$202020\" ColAlpha=\"50\";");
  grid->SetCells("CellColor=\"$0000FF\" CellAlpha=\"99\";");
  rig.graphic->Clear();
  rig.ui.Draw();
  auto rects = rig.graphic->Of("Rect");
  // Without the selection bar, two rectangles are drawn: the column background over the five shown
  // rows, then the first cell's background.
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].H, 100);  // the column's background over the shown rows
  EXPECT_EQ(rects[0].Alpha, 50);
  EXPECT_EQ(rects[1].Alpha, 99);  // the first cell's own
  EXPECT_EQ(rects[1].Y, 10);
  grid->Cursor = true;
  // Row 1 starts at y 10 + 20. A 10-high bar centred in the 20-high row starts 5 below the row's
  // top.
  grid->SelectedRow = 1;
  rig.graphic->Clear();
  rig.ui.Draw();
  rects = rig.graphic->Of("Rect");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1].Y, 10 + 20 + 5);  // a bar centred in the selected row
  EXPECT_EQ(rects[1].H, 10);
  EXPECT_EQ(rects[1].Color, 0x00FF00u);
  // The text drawn second takes CursorTextColor.
  EXPECT_EQ(rig.graphic->Of("Chars").at(1).Color, 0xFFFFFFu);
}

}  // namespace
}  // namespace kav::test
