// Window opening and closing effects through the renderer: the snapshot surface, the
// effect's restart and resource, drawing the effect instead of the window, the end of
// the transition, and effects that never report their end.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

class WindowEffectTest : public ::testing::Test {
 protected:
  WindowEffectTest() {
    rig.graphic->Sizes["Back.png"] = {200, 100};
    rig.Load(Interface(
        Obj("TKavForm", "W", "", {{"Left", "100"}, {"Top", "50"}, {"Width", "200"}, {"Height", "100"},
                                  {"Picture", "Back.png"}, {"OpeningEffectName", "efOpen"},
                                  {"ClosingEffectName", "efClose"}}) +
        Obj("TKavLabel", "W_B", "W", {{"Left", "10"}, {"Top", "20"}, {"Picture", "Btn.png"}, {"Visible", "True"}}) +
        Obj("TKavForm", "V", "", {{"Width", "50"}, {"Height", "40"}, {"ClosingEffectName", "efGone"}}) +
        Obj("TKavForm", "U", "", {{"Width", "50"}, {"Height", "40"}})));
    w = rig.Get<TKavForm>("W");
    rig.ui.RecalcForms();
  }
  bool Logged(const std::string& line) const {
    const auto& log = rig.graphic->Log;
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  CapturedLog log;
  UiRig rig;
  TKavForm* w = nullptr;
};

TEST_F(WindowEffectTest, SnapshotSurfacesForWindowsWithEffects) {
  EXPECT_TRUE(Logged("Create W_Surface 200x100"));
  EXPECT_TRUE(Logged("Create V_Surface 50x40"));  // a closing effect needs one too
  EXPECT_FALSE(Logged("Create U_Surface 50x40"));
}

// The game gives a window its opening effect at run time: the snapshot surface is made
// when the effect first starts, once, and made again by nobody.
TEST_F(WindowEffectTest, AnEffectSetAtRunTimeGetsItsSnapshotSurfaceWhenItFirstStarts) {
  TKavForm* u = rig.Get<TKavForm>("U");
  u->SetOpeningEffectName("efOpen");
  rig.graphic->Clear();
  rig.ui.ShowModal("U");
  rig.ui.UpDateObjects(1000);
  EXPECT_TRUE(u->OpeningRunning);
  EXPECT_TRUE(Logged("Create U_Surface 50x40"));
  EXPECT_TRUE(Logged("Resource efOpen Picture %Picture;U_Surface"));
  rig.graphic->Clear();
  rig.ui.RecalcForms();
  rig.ui.HideModal("U");
  rig.ui.ShowModal("U");
  rig.ui.UpDateObjects(3000);
  EXPECT_FALSE(Logged("Create U_Surface 50x40"));
  EXPECT_FALSE(Logged("Create W_Surface 200x100"));
}

TEST_F(WindowEffectTest, OpeningPlaysTheEffectOnASnapshot) {
  rig.ui.ShowModal("W");
  EXPECT_EQ(rig.ui.TransitionForm, w);
  EXPECT_TRUE(rig.ui.TransitionShowing);
  rig.graphic->Clear();
  rig.ui.UpDateObjects(1000);
  EXPECT_TRUE(w->OpeningRunning);
  // The window's picture and shape, then its children at their places in the window.
  const auto snapshot = rig.graphic->Of("SurfaceAndAlpha");
  ASSERT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(snapshot[0].Name, "Back.png");
  EXPECT_EQ(snapshot[0].Dest, "W_Surface");
  const auto button = rig.graphic->Of("Surface", "Btn.png");
  ASSERT_EQ(button.size(), 1u);
  EXPECT_EQ(button[0].Dest, "W_Surface");
  EXPECT_EQ(button[0].X, 10);
  EXPECT_EQ(button[0].Y, 20);
  EXPECT_TRUE(Logged("Restart efOpen 1000"));
  EXPECT_TRUE(Logged("Resource efOpen Picture %Picture;W_Surface"));
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto effects = rig.graphic->Of("Effect");
  ASSERT_EQ(effects.size(), 1u);  // once, although it is also the transition window
  EXPECT_EQ(effects[0].Name, "efOpen");
  EXPECT_EQ(effects[0].X, 200);  // centred on the window
  EXPECT_EQ(effects[0].Y, 100);
  EXPECT_TRUE(rig.graphic->Of("Surface").empty());
}

TEST_F(WindowEffectTest, TheEndOfTheEffectShowsTheWindow) {
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(1000);
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.UpDateObjects(1500);
  EXPECT_FALSE(w->OpeningRunning);
  EXPECT_FALSE(w->OpeningArmed);
  EXPECT_EQ(rig.ui.TransitionForm, nullptr);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_TRUE(rig.graphic->Of("Effect").empty());
  EXPECT_EQ(rig.graphic->Of("Surface").size(), 2u);  // picture and button
  rig.graphic->Clear();
  rig.ui.UpDateObjects(1600);  // nothing more to play
  EXPECT_TRUE(rig.graphic->Log.empty());
}

TEST_F(WindowEffectTest, ClosingPlaysAfterTheWindowLeftTheList) {
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(1000);
  rig.ui.HideModal("W");
  EXPECT_TRUE(w->OpeningArmed);  // armed again for the next opening
  EXPECT_EQ(rig.ui.TransitionForm, w);
  EXPECT_FALSE(rig.ui.TransitionShowing);
  rig.ui.UpDateObjects(2000);
  EXPECT_TRUE(w->ClosingRunning);
  EXPECT_TRUE(Logged("Restart efClose 2000"));
  rig.graphic->Clear();
  rig.ui.Draw();
  ASSERT_EQ(rig.graphic->Of("Effect").size(), 1u);
  EXPECT_EQ(rig.graphic->Of("Effect")[0].Name, "efClose");
  rig.graphic->EffectFinished["efClose"] = true;
  rig.ui.UpDateObjects(2100);
  EXPECT_EQ(rig.ui.TransitionForm, nullptr);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_TRUE(rig.graphic->Calls.empty());
}

TEST_F(WindowEffectTest, ReopeningDuringTheClosingEffectShowsTheWindow) {
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(1000);
  rig.ui.HideModal("W");
  rig.ui.UpDateObjects(2000);
  rig.ui.HideModal("V");  // another transition takes over before efClose ends
  rig.ui.ShowModal("V");
  rig.ui.HideModal("V");
  rig.ui.ShowModal("W");
  EXPECT_FALSE(w->ClosingRunning);
  rig.ui.UpDateObjects(3000);
  rig.ui.UpDateObjects(3100);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface", "Back.png").size(), 1u);
}

TEST_F(WindowEffectTest, AnEffectThatNeverEndsIsCutAfterTheTimeLimit) {
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(1000);
  rig.ui.UpDateObjects(1000 + TKavForm::kEffectTimeLimit - 1);
  EXPECT_TRUE(w->OpeningRunning);
  rig.ui.UpDateObjects(1000 + TKavForm::kEffectTimeLimit);
  EXPECT_FALSE(w->OpeningRunning);
  EXPECT_TRUE(log.Has("TKavForm.EffectStep (W, efOpen) - Effect did not finish in time!"));
}

TEST_F(WindowEffectTest, AnOpaqueWindowAboveDrawsTheOneBelowPlainly) {
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(1000);  // W's opening effect runs
  rig.Get<TKavForm>("U")->UseOpaqueRect = true;
  rig.ui.ShowModal("U");
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface", "Back.png").size(), 1u);  // plainly
  // and W, still the transition window and not the last drawn, once more with its effect
  EXPECT_EQ(rig.graphic->Of("Effect", "efOpen").size(), 1u);
}

TEST_F(WindowEffectTest, LoadingShowsNoTransitions) {
  UiRig other;
  other.Load(Interface(Obj("TKavForm", "X", "", {{"OpeningEffectName", "e"}, {"Visible", "True"}})));
  EXPECT_EQ(other.ui.TransitionForm, nullptr);
}

}  // namespace
}  // namespace kav::test
