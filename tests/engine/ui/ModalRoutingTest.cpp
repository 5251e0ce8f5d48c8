// The modal list (the stack of open windows), input reaching only the top window,
// dragging windows by their headline, and deleting widgets and windows.
#include <gtest/gtest.h>

#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

std::vector<std::string> Names(const std::vector<TKavForm*>& list) {
  std::vector<std::string> names;
  for (const TKavForm* f : list) names.push_back(f->GetName());
  return names;
}

// Three windows, each with a button that counts its clicks through a handler.
class ModalTest : public ::testing::Test {
 protected:
  ModalTest() {
    std::string body;
    for (const char* w : {"WA", "WB", "WC"}) {
      const std::string name(w);
      body += Obj("TKavForm", name, "", {{"Width", "200"}, {"Height", "100"}, {"HeadLine", "0;0;200;20;"}});
      body += Obj("TKavLabel", name + "_BOk", name,
                  {{"Left", "10"}, {"Top", "30"}, {"Width", "50"}, {"Height", "20"}, {"Visible", "True"},
                   {"OnMouseUp", "ExecMethod Method=\"" + name + "_BOk_MouseUp\";"}, {"OnMouseUpHotKey", "13;"}});
      rig.handlers.Register(name + "_BOk_MouseUp", [this, name](TKavObject*) { clicks.push_back(name); });
    }
    rig.Load(Interface(body));
  }
  void Click(int x, int y) {
    rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    rig.ui.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  CapturedLog log;
  UiRig rig;
  std::vector<std::string> clicks;
};

TEST_F(ModalTest, ShowStacksAndIgnoresAnOpenWindow) {
  rig.ui.ShowModal("WA");
  rig.ui.ShowModal("WB");
  rig.ui.ShowModal("WA");  // already open: does not move to the top
  EXPECT_EQ(Names(rig.ui.ModalList), (std::vector<std::string>{"WA", "WB"}));
  EXPECT_EQ(rig.ui.TopModal()->GetName(), "WB");
  EXPECT_TRUE(rig.Get<TKavForm>("WA")->GetVisible());
  EXPECT_TRUE(rig.ui.IsModal("WA"));
  EXPECT_FALSE(rig.ui.IsModal("WC"));
  EXPECT_FALSE(rig.ui.IsModal("wa"));
}

TEST_F(ModalTest, HideClosesTheWindowAndEverythingAbove) {
  for (const char* w : {"WA", "WB", "WC"}) rig.ui.ShowModal(w);
  rig.ui.HideModal("WB");
  EXPECT_EQ(Names(rig.ui.ModalList), std::vector<std::string>{"WA"});
  EXPECT_FALSE(rig.Get<TKavForm>("WB")->GetVisible());
  EXPECT_FALSE(rig.Get<TKavForm>("WC")->GetVisible());
  EXPECT_TRUE(rig.Get<TKavForm>("WA")->NeedsRedraw);
}

TEST_F(ModalTest, HideTopAndHideList) {
  for (const char* w : {"WA", "WB", "WC"}) rig.ui.ShowModal(w);
  rig.ui.HideTopModal();
  EXPECT_EQ(Names(rig.ui.ModalList), (std::vector<std::string>{"WA", "WB"}));
  rig.ui.HideModalList();  // the bottom window: all close
  EXPECT_TRUE(rig.ui.ModalList.empty());
  rig.ui.HideTopModal();  // nothing open: nothing happens, nothing logged
  rig.ui.HideModalList();
  EXPECT_EQ(log.Errors(), 0) << log.Text();
}

TEST_F(ModalTest, ChangeReplacesAWindow) {
  rig.ui.ShowModal("WA");
  rig.ui.ShowModal("WB");
  rig.ui.ChangeModal("WB", "WC");
  EXPECT_EQ(Names(rig.ui.ModalList), (std::vector<std::string>{"WA", "WC"}));
  rig.ui.ChangeTopModal("WB");
  EXPECT_EQ(Names(rig.ui.ModalList), (std::vector<std::string>{"WA", "WB"}));
  EXPECT_EQ(rig.ui.RedrawArea.Right, 800);
}

TEST_F(ModalTest, HidingOrChangingAClosedWindowLogsAndShowsNothing) {
  rig.ui.ShowModal("WA");
  rig.ui.ChangeModal("WB", "WC");
  EXPECT_EQ(Names(rig.ui.ModalList), std::vector<std::string>{"WA"});
  EXPECT_TRUE(log.Has("Exception error in [TKavInterfaceEngine.HideModal] [Name:WB] not present in ModalList!"));
  rig.ui.HideModal("WC");
  EXPECT_TRUE(log.Has("[Name:WC] not present in ModalList!"));
  rig.ui.ShowModal("WNone");
  EXPECT_TRUE(log.Has("TKavInterfaceEngine.ShowModal(WNone) - Window not found!"));
  EXPECT_EQ(Names(rig.ui.ModalList), std::vector<std::string>{"WA"});
}

// Every window lies at (0, 0), the buttons at (10..59, 30..49): only the top one hears.
TEST_F(ModalTest, OnlyTheTopWindowGetsInput) {
  rig.ui.ShowModal("WA");
  rig.ui.ShowModal("WB");
  Click(20, 40);
  EXPECT_EQ(clicks, std::vector<std::string>{"WB"});
  rig.ui.KeyDown(13, 0);
  EXPECT_EQ(clicks, (std::vector<std::string>{"WB", "WB"}));
  rig.ui.HideTopModal();
  Click(20, 40);
  EXPECT_EQ(clicks.back(), "WA");
  rig.ui.HideModalList();
  Click(20, 40);  // nothing open: nothing happens
  rig.ui.KeyDown(13, 0);
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(ModalTest, AnOpeningWindowTakesKeysButNoMouse) {
  auto* b = rig.Get<TKavForm>("WB");
  b->SetOpeningEffectName("efOpen");
  rig.ui.ShowModal("WB");
  rig.ui.UpDateObjects(1000);  // the effect starts
  ASSERT_TRUE(b->OpeningRunning);
  Click(20, 40);
  EXPECT_TRUE(clicks.empty());
  rig.ui.KeyDown(13, 0);
  EXPECT_EQ(clicks, std::vector<std::string>{"WB"});
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.UpDateObjects(1100);
  EXPECT_FALSE(b->OpeningRunning);
  Click(20, 40);
  EXPECT_EQ(clicks.size(), 2u);
}

// The game opens a window from a press (the press then goes on to the widgets, and its
// release follows): until the opening's first frame the new window takes no press or
// release either, and none while the effect runs.
TEST_F(ModalTest, AWindowAboutToOpenTakesNoPressOrRelease) {
  auto* b = rig.Get<TKavForm>("WB");
  b->SetOpeningEffectName("efOpen");
  rig.ui.ShowModal("WB");
  ASSERT_TRUE(b->OpeningArmed);
  ASSERT_FALSE(b->OpeningRunning);
  Click(20, 40);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 20, 40);
  EXPECT_TRUE(clicks.empty());
  rig.ui.UpDateObjects(1000);
  Click(20, 40);
  EXPECT_TRUE(clicks.empty());
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.UpDateObjects(1100);
  Click(20, 40);
  EXPECT_EQ(clicks, std::vector<std::string>{"WB"});
  // A window without an opening effect takes the click at once.
  rig.ui.ShowModal("WC");
  Click(20, 40);
  EXPECT_EQ(clicks.back(), "WC");
}

TEST_F(ModalTest, DraggingByTheHeadlineStopsAtTheScreenEdge) {
  auto* a = rig.Get<TKavForm>("WA");
  a->SetLeft(100), a->SetTop(100);
  rig.ui.ShowModal("WA");
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 150, 110);  // inside the headline
  ASSERT_TRUE(a->Dragging);
  rig.ui.MouseMove(ssLeft, 130, 150);
  EXPECT_EQ(a->GetLeft(), 80);
  EXPECT_EQ(a->GetTop(), 140);
  auto* button = rig.Get<TKavLabel>("WA_BOk");
  EXPECT_EQ(button->AbsLeft, 90);  // children follow
  rig.ui.MouseMove(ssLeft, 10, 150);
  EXPECT_EQ(a->GetLeft(), 0);  // stops at the edge
  EXPECT_EQ(button->AbsLeft, 10);
  rig.ui.MouseMove(ssLeft, 790, 590);
  EXPECT_EQ(a->GetLeft(), 600);  // 800 - width
  EXPECT_EQ(a->GetTop(), 500);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 790, 590);
  EXPECT_FALSE(a->Dragging);
  rig.ui.MouseMove(ssLeft, 10, 10);  // no drag any more
  EXPECT_EQ(a->GetLeft(), 600);
}

TEST_F(ModalTest, ClimbOutLetsAWindowLeaveTheScreen) {
  auto* a = rig.Get<TKavForm>("WA");
  a->ClimbOut = true;
  rig.ui.ShowModal("WA");
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 100, 10);
  rig.ui.MouseMove(ssLeft, 20, 5);
  EXPECT_EQ(a->GetLeft(), -80);
  EXPECT_EQ(a->GetTop(), -5);
}

TEST_F(ModalTest, DeletingAWindowTakesItsWidgetsAndItsPlace) {
  rig.ui.ShowModal("WA");
  rig.ui.ShowModal("WB");
  rig.ui.DeleteObject("WB");
  EXPECT_EQ(rig.ui.GetObjectByName("WB"), nullptr);
  EXPECT_EQ(rig.ui.GetObjectByName("WB_BOk"), nullptr);
  EXPECT_EQ(Names(rig.ui.ModalList), std::vector<std::string>{"WA"});
  rig.ui.DeleteObject("WA_BOk");
  EXPECT_TRUE(rig.Get<TKavForm>("WA")->Children.empty());
  rig.ui.DeleteObject("WA");  // open, and the top window
  EXPECT_TRUE(rig.ui.ModalList.empty());
  EXPECT_EQ(rig.ui.Count(), 2);
  rig.ui.TKavEngine::DeleteObject(0);  // the plain index form leaves nothing dangling either
  rig.ui.Draw();
  EXPECT_EQ(rig.ui.Count(), 1);
}

TEST_F(ModalTest, DrawsOpenWindowsBottomUp) {
  for (const char* w : {"WA", "WB"}) {
    rig.Get<TKavForm>(w)->SetPicture(std::string(w) + ".png");
    rig.ui.ShowModal(w);
  }
  rig.ui.Draw();
  const auto pictures = rig.graphic->Of("Surface");
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].Name, "WA.png");
  EXPECT_EQ(pictures[1].Name, "WB.png");
}

}  // namespace
}  // namespace kav::test
