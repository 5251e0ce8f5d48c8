// The widget base: alignment inside the parent, absolute positions, picture
// placement, auto size, hot keys, tab order and focus, and the redraw flags.
#include <gtest/gtest.h>

#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

class WidgetBaseTest : public ::testing::Test {
 protected:
  // Pic.png measures 40 x 20. W sits at (50, 60) and is 300 x 200, and the label starts at its
  // defaults inside it.
  WidgetBaseTest() {
    rig.graphic->Sizes["Pic.png"] = {40, 20};
    rig.Load(Interface(Obj("TKavForm", "W", "", {{"Left", "50"}, {"Top", "60"}, {"Width", "300"}, {"Height", "200"}}) +
                       Obj("TKavLabel", "W_L", "W")));
    label = rig.Get<TKavLabel>("W_L");
    window = rig.Get<TKavForm>("W");
  }
  UiRig rig;
  TKavLabel* label = nullptr;
  TKavForm* window = nullptr;
};

// The two align names, then the Left, Top, Width and Height expected after applying them.
struct AlignCase {
  const char* HAlign;
  const char* VAlign;
  int Left, Top, Width, Height;
};

class AlignTest : public WidgetBaseTest, public ::testing::WithParamInterface<AlignCase> {};

// In a window of 300 x 200: Width 100, Height 30, ShiftLeft 10, ShiftTop 5.
TEST_P(AlignTest, PlacesInsideTheParent) {
  const AlignCase& c = GetParam();
  // The properties go in by name through the engine, with size and shifts set before the
  // alignments that use them.
  for (auto [p, v] : {std::pair{"Width", "100"}, {"Height", "30"}, {"ShiftLeft", "10"}, {"ShiftTop", "5"},
                      {"HAlign", c.HAlign}, {"VAlign", c.VAlign}})
    ASSERT_TRUE(rig.ui.SetObjectProperty("W_L", p, v));
  EXPECT_EQ(label->GetLeft(), c.Left);
  EXPECT_EQ(label->GetTop(), c.Top);
  EXPECT_EQ(label->GetWidth(), c.Width);
  EXPECT_EQ(label->GetHeight(), c.Height);
  // AbsLeft adds the window's left of 50; BoundsRect.Right is inclusive, hence the -1.
  EXPECT_EQ(label->AbsLeft, 50 + c.Left);
  EXPECT_EQ(label->BoundsRect.Right, 50 + c.Left + c.Width - 1);
}

// Worked: center gives (300-100)/2+10 = 110 and (200-30)/2+5 = 90; right/bottom give 300-100+10 =
// 210 and 200-30+5 = 175; with none the shifts give no offset; justify fills the whole parent and
// drops them.
INSTANTIATE_TEST_SUITE_P(Rules, AlignTest,
                         ::testing::Values(AlignCase{"haNone", "vaNone", 0, 0, 100, 30},
                                           AlignCase{"haLeft", "vaTop", 10, 5, 100, 30},
                                           AlignCase{"haCenter", "vaCenter", 110, 90, 100, 30},
                                           AlignCase{"haRight", "vaBottom", 210, 175, 100, 30},
                                           AlignCase{"haJustify", "vaJustify", 0, 0, 300, 200}));

TEST_F(WidgetBaseTest, AnAlignedAxisIgnoresItsPosition) {
  label->SetWidth(100);
  label->SetShiftLeft(10);
  label->SetHAlign(THAlign::haCenter);
  // The horizontal axis is centred, so this Left is overridden and stays (300-100)/2+10 = 110; Top
  // is free and takes 7.
  label->SetLeft(3);
  label->SetTop(7);
  EXPECT_EQ(label->GetLeft(), 110);
  EXPECT_EQ(label->GetTop(), 7);
  label->SetPosition(1, 2);  // as a drag moves it: only the free axis
  EXPECT_EQ(label->GetLeft(), 110);
  EXPECT_EQ(label->GetTop(), 2);
}

TEST_F(WidgetBaseTest, PictureSizeWinsOverWidthAndJustify) {
  // With asPicture, the size follows the picture's 40 x 20.
  label->SetAutoSize(TAutoSize::asPicture);
  label->SetPicture("Pic.png");
  EXPECT_EQ(label->GetWidth(), 40);
  label->SetWidth(99);  // ignored
  EXPECT_EQ(label->GetWidth(), 40);
  label->SetHAlign(THAlign::haJustify);  // only with AutoSize asNone
  EXPECT_EQ(label->GetWidth(), 40);
  // Under justify the label is not widened to 300, and its Left reads 0.
  EXPECT_EQ(label->GetLeft(), 0);
}

TEST_F(WidgetBaseTest, PicturePlacementNeedsAMeasuredPicture) {
  label->SetWidth(100);
  label->SetHeight(50);
  label->SetPictureHAlign(TPictureHAlign::phaCenter);
  label->SetPictureVAlign(TPictureVAlign::pvaBottom);
  label->SetPicture("NotLoaded.png");
  // Unknown pictures measure 0 x 0 in the recording renderer; centring would then give 50, so
  // staying 0 shows that placement waits.
  EXPECT_EQ(label->PictureX, 0);  // unchanged while the picture is unknown
  label->SetPicture("Pic.png");
  // Centred in 100: (100-40)/2 = 30; at the bottom of 50: 50-20 = 30; the 4 shift then gives 34.
  EXPECT_EQ(label->PictureX, 30);
  EXPECT_EQ(label->PictureY, 30);
  label->SetPictureShiftLeft(4);
  EXPECT_EQ(label->PictureX, 34);
}

TEST_F(WidgetBaseTest, TopLevelWindowsAlignInTheScreen) {
  window->SetHAlign(THAlign::haCenter);
  // A window without a parent centres in the 800-wide screen: (800-300)/2 = 250. The label at left
  // 0 follows to AbsLeft 250.
  EXPECT_EQ(window->GetLeft(), 250);
  EXPECT_EQ(label->AbsLeft, 250);  // the children follow
  rig.graphic->ScreenW = 1024;
  rig.ui.UpdateScreenSize();
  EXPECT_EQ(rig.ui.ScreenWidth, 1024);
  // After the screen width is re-read: (1024-300)/2 = 362.
  EXPECT_EQ(window->GetLeft(), 362);
}

struct HotKeyCase {
  const char* Text;
  std::vector<std::pair<int, bool>> Keys;
  const char* ReadBack;
};

class HotKeyTest : public WidgetBaseTest, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyTest, ParsesTheList) {
  const HotKeyCase& c = GetParam();
  label->SetMouseUpHotKey(c.Text);
  std::vector<std::pair<int, bool>> keys;
  for (const THotKey& k : label->HotKeys) keys.emplace_back(k.Key, k.Stop);
  EXPECT_EQ(keys, c.Keys);
  EXPECT_EQ(label->GetMouseUpHotKey(), c.ReadBack);
}

// ';' ends a key with Stop set and ',' ends one without; a trailing number with no separator is
// dropped, a value beyond int range is skipped, and the read-back is rebuilt from the parsed keys.
INSTANTIATE_TEST_SUITE_P(Lists, HotKeyTest,
                         ::testing::Values(HotKeyCase{"13;27,", {{13, true}, {27, false}}, "13;27,"},
                                           HotKeyCase{"13;27", {{13, true}}, "13;"},
                                           HotKeyCase{"", {}, ""}, HotKeyCase{"0,", {{0, false}}, "0,"},
                                           HotKeyCase{"99999999999;5;", {{5, true}}, "5;"}));

TEST_F(WidgetBaseTest, InvalidateMarksTheWidgetAndItsWindowOnce) {
  // Clearing both flags first lets the move alone be seen setting them.
  label->NeedsRedraw = window->NeedsRedraw = false;
  label->SetLeft(20);
  EXPECT_TRUE(label->NeedsRedraw);
  EXPECT_TRUE(window->NeedsRedraw);
  // The label sat at window left 50 + 0 before the move, not at its new 70.
  EXPECT_EQ(label->RedrawArea.Left, 50);  // the area before the move
  label->SetLeft(30);
  // The second move finds the flag already set, so the first area is kept.
  EXPECT_EQ(label->RedrawArea.Left, 50);  // already marked: kept
}

TEST_F(WidgetBaseTest, AssignCopiesPlaceAndEventsButNotTheName) {
  label->SetLeft(7);
  label->OnMouseUp = "HideModal;";
  label->OnDblClick = "x;";
  label->SetMouseUpHotKey("13;");
  TKavLabel copy;
  // The copy has no parent, yet its AbsLeft is 57, the original's 50 + 7.
  copy.Assign(*label);
  EXPECT_EQ(copy.GetLeft(), 7);
  EXPECT_EQ(copy.AbsLeft, 57);
  EXPECT_EQ(copy.OnMouseUp, "HideModal;");
  EXPECT_TRUE(copy.OnDblClick.empty());
  EXPECT_TRUE(copy.HotKeys.empty());
  EXPECT_TRUE(copy.GetName().empty());
}

// ---- Focus (a focusable test widget) ---------------------------------------------------

class TFocusWidget : public TKavFocusedObject {
  KAV_OBJECT(TFocusWidget, TKavFocusedObject)
};

TEST(FocusTest, TabListFocusAndTabOrder) {
  // Registers the test class so that objects of class "TFocusWidget" can be loaded.
  ClassReg().Add<TFocusWidget>();
  UiRig rig;
  rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "300"}, {"Height", "300"}}) +
                     Obj("TFocusWidget", "W_E1", "W", {{"TabOrder", "2"}, {"Width", "10"}, {"Height", "10"}}) +
                     Obj("TFocusWidget", "W_E2", "W", {{"TabOrder", "0"}, {"Top", "20"}, {"Width", "10"},
                                                       {"Height", "10"}}) +
                     Obj("TFocusWidget", "W_E3", "W", {{"TabOrder", "1"}, {"Top", "40"}, {"Width", "10"},
                                                       {"Height", "10"}})));
  auto* w = rig.Get<TKavForm>("W");
  auto* e1 = rig.Get<TFocusWidget>("W_E1");
  auto* e2 = rig.Get<TFocusWidget>("W_E2");
  auto* e3 = rig.Get<TFocusWidget>("W_E3");
  ASSERT_EQ(w->TabList.size(), 3u);
  // TabList is sorted by TabOrder: E2 (0), E3 (1), E1 (2).
  EXPECT_EQ(w->TabList[0], e2);
  EXPECT_EQ(w->TabList[2], e1);
  rig.ui.ShowModal("W");
  // With nothing focused, E2, first in TabList, counts as focused, so Tab moves on to E3.
  rig.ui.KeyDown(kKeyTab, 0);  // none focused: the first counts as focused
  EXPECT_TRUE(e3->GetFocused());
  EXPECT_FALSE(e2->GetFocused());
  rig.ui.KeyDown(kKeyTab, ssShift);
  EXPECT_TRUE(e2->GetFocused());
  rig.ui.KeyDown(kKeyTab, ssShift);  // from the first to the last
  EXPECT_TRUE(e1->GetFocused());
  e2->SetVisible(true);
  // The form sits at 0, 0 and E2 covers y 20 to 29, so a press at (5, 25) hits E2.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 5, 25);  // a press focuses
  EXPECT_TRUE(e2->GetFocused());
  EXPECT_FALSE(e1->GetFocused());
  // Moving E1 to 0 pushes E2 and E3 down one place each.
  e1->SetTabOrder(0);  // moves and renumbers
  EXPECT_EQ(w->TabList[0], e1);
  EXPECT_EQ(e2->GetTabOrder(), 1);
  EXPECT_EQ(e3->GetTabOrder(), 2);
  // 99 is past the end, so E2 lands last with order 2.
  e2->SetTabOrder(99);  // clamped to the end
  EXPECT_EQ(w->TabList.back(), e2);
  EXPECT_EQ(e2->GetTabOrder(), 2);
}

}  // namespace
}  // namespace kav::test
