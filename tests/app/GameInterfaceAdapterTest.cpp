// The gameplay's view of the interface engine: effect paths handed to a window,
// rectangles of centred windows and their widgets (before the window was ever shown
// too), whether a window's effect runs, and a mouse move made by the game.
#include <gtest/gtest.h>

#include "app/GameServiceAdapters.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

class GameInterfaceAdapterTest : public ::testing::Test {
 protected:
  GameInterfaceAdapterTest() {
    rig.graphic->Sizes["SelectWindow.png"] = {440, 400};
    rig.graphic->Sizes["Portrait.png"] = {70, 70};
    rig.graphic->Sizes["PortraitOn.png"] = {70, 70};
    rig.Load(Interface(
        Obj("TKavForm", "WSel", "",
            {{"AutoSize", "asPicture"}, {"Picture", "SelectWindow.png"}, {"HAlign", "haCenter"},
             {"VAlign", "vaCenter"}, {"OpeningEffectName", "efOpen"}, {"ClosingEffectName", "efClose"}}) +
        Obj("TKavLabel", "WSel_BSelect1", "WSel",
            {{"Left", "45"}, {"Top", "244"}, {"AutoSize", "asPicture"}, {"Picture", "Portrait.png"},
             {"MouseOverPicture", "PortraitOn.png"}, {"Visible", "True"}}) +
        Obj("TKavForm", "WPlain", "", {{"Left", "10"}, {"Top", "20"}, {"Width", "30"}, {"Height", "40"}}) +
        Obj("TKavGridPlus", "WPlain_GList", "WPlain",
            {{"Width", "30"}, {"Height", "40"}, {"RowsHeight", "10"},
             {"AddColumns", "Width=\"10\" FontName=\"Bold\";Width=\"20\" FontName=\"Plain\";"}})));
    rig.ui.RecalcForms();
  }
  CapturedLog log;
  UiRig rig;
  TGameInterfaceAdapter adapter{rig.ui};
};

TEST_F(GameInterfaceAdapterTest, RectanglesOfCentredWindowsAreRightBeforeTheyAreShown) {
  EXPECT_EQ(adapter.WidgetRect("WSel"), (TGameRect{180, 100, 620, 500}));
  EXPECT_EQ(adapter.WidgetRect("WSel_BSelect1"), (TGameRect{225, 344, 295, 414}));
  EXPECT_EQ(adapter.WidgetRect("WPlain"), (TGameRect{10, 20, 40, 60}));
  EXPECT_EQ(adapter.WidgetRect("WNone"), TGameRect{});
  adapter.ShowModal("WSel");
  EXPECT_EQ(adapter.WidgetRect("WSel"), (TGameRect{180, 100, 620, 500}));
  EXPECT_EQ(adapter.WidgetRect("WSel_BSelect1"), (TGameRect{225, 344, 295, 414}));
}

// A grid's rows grow with every "AddCells" until the game clears them; its columns' fonts
// are what the game wraps long texts in.
TEST_F(GameInterfaceAdapterTest, GridsAreClearedAndTellTheirColumnsFonts) {
  adapter.SetProperty("WPlain_GList", "AddCells", "Text=\"a\";Text=\"b\";");
  adapter.SetProperty("WPlain_GList", "AddCells", "Text=\"c\";Text=\"d\";");
  const auto* grid = rig.Get<TKavGridBase>("WPlain_GList");
  EXPECT_EQ(grid->RowCount, 2);
  adapter.ClearGrid("WPlain_GList");
  EXPECT_EQ(grid->RowCount, 0);
  adapter.ClearGrid("WNone");  // nothing to clear
  EXPECT_EQ(adapter.GridColumnFont("WPlain_GList", 0), "Bold");
  EXPECT_EQ(adapter.GridColumnFont("WPlain_GList", 1), "Plain");
  EXPECT_EQ(adapter.GridColumnFont("WPlain_GList", 2), "");
  EXPECT_EQ(adapter.GridColumnFont("WNone", 0), "");
}

TEST_F(GameInterfaceAdapterTest, EffectPathsReachTheWindowAndTheEffect) {
  adapter.SetWindowEffectPaths("WSel", "Path (1,2) -- (0,0);", "Path (0,0) -- (1,2);");
  adapter.SetWindowEffectPaths("WNone", "x", "y");  // nothing to set
  const auto* w = rig.Get<TKavForm>("WSel");
  EXPECT_EQ(w->OpeningEffectPath, "Path (1,2) -- (0,0);");
  EXPECT_EQ(w->ClosingEffectPath, "Path (0,0) -- (1,2);");
  adapter.ShowModal("WSel");
  rig.ui.UpDateObjects(1000);
  const auto& calls = rig.graphic->Log;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Path efOpen FPath Path (1,2) -- (0,0);"), calls.end());
  adapter.SetWindowEffectPaths("WSel", "", "");
  EXPECT_TRUE(w->OpeningEffectPath.empty());
  EXPECT_TRUE(w->ClosingEffectPath.empty());
}

// From the show until the opening's end, and while the closing plays.
TEST_F(GameInterfaceAdapterTest, AWindowAnimatesWhileItsEffectsRun) {
  EXPECT_FALSE(adapter.WindowAnimating("WSel"));
  adapter.ShowModal("WSel");
  EXPECT_TRUE(adapter.WindowAnimating("WSel")) << "shown, its opening about to start";
  rig.ui.UpDateObjects(1000);
  EXPECT_TRUE(adapter.WindowAnimating("WSel"));
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.UpDateObjects(1100);
  EXPECT_FALSE(adapter.WindowAnimating("WSel"));
  adapter.HideModal("WSel");
  rig.ui.UpDateObjects(1200);
  EXPECT_TRUE(adapter.WindowAnimating("WSel"));
  rig.graphic->EffectFinished["efClose"] = true;
  rig.ui.UpDateObjects(1300);
  EXPECT_FALSE(adapter.WindowAnimating("WSel"));
  adapter.ShowModal("WPlain");
  EXPECT_FALSE(adapter.WindowAnimating("WPlain"));  // no effects at all
  EXPECT_FALSE(adapter.WindowAnimating("WNone"));
}

// The move of a window shown under the mouse: the button under it shows its hover
// picture once the window stands.
TEST_F(GameInterfaceAdapterTest, AMouseMoveOfTheGameLightsTheWidgetUnderIt) {
  adapter.ShowModal("WSel");
  adapter.MouseMoveAt(250, 370);
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.UpDateObjects(1000);
  rig.ui.UpDateObjects(1100);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface", "PortraitOn.png").size(), 1u);
  adapter.MouseMoveAt(10, 10);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface", "PortraitOn.png").size(), 0u);
  EXPECT_EQ(rig.graphic->Of("Surface", "Portrait.png").size(), 1u);
}

}  // namespace
}  // namespace kav::test
