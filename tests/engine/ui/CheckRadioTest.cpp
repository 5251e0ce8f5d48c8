// Check boxes and radio buttons: toggling, the box picture and text placement, and
// radio groups, which reach only the buttons of the same window.
#include <gtest/gtest.h>

#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavForm.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// Window W holds the check box W_CB at the top (100 × 20, picture 16 × 16), radios W_RB1 and W_RB2
// of group 1 at y 40 and 60, and W_RB3 of group 2 at y 80. Window V holds V_RB1 of group 1. Only W
// is shown. Each run of the "Toggled" handler adds one to toggles.
class CheckRadioTest : public ::testing::Test {
 protected:
  CheckRadioTest() {
    rig.graphic->Sizes["Box.png"] = {16, 16};
    rig.graphic->Sizes["BoxOn.png"] = {16, 16};
    auto radio = [](const std::string& name, const std::string& window, const char* group, const char* top) {
      return Obj("TKavRadioButton", name, window,
                 {{"RadioGroup", group}, {"Top", top}, {"Width", "100"}, {"Height", "20"}, {"Visible", "True"},
                  {"Picture", "Box.png"}, {"MouseDownPicture", "BoxOn.png"}, {"Caption", name}});
    };
    rig.Load(Interface(
        Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
        Obj("TKavCheckBox", "W_CB", "W",
            {{"Width", "100"}, {"Height", "20"}, {"Picture", "Box.png"}, {"MouseDownPicture", "BoxOn.png"},
             {"Caption", "Sound"}, {"Visible", "True"}, {"OnMouseUp", "ExecMethod Method=\"Toggled\";"}}) +
        radio("W_RB1", "W", "1", "40") + radio("W_RB2", "W", "1", "60") + radio("W_RB3", "W", "2", "80") +
        Obj("TKavForm", "V", "") + radio("V_RB1", "V", "1", "0")));
    rig.handlers.Register("Toggled", [this](TKavObject*) { ++toggles; });
    rig.ui.ShowModal("W");
  }
  void Click(int x, int y) {
    // A full click is a left press and then a release at the same point.
    rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    rig.ui.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  bool Checked(const std::string& name) const { return rig.Get<TKavRadioButton>(name)->GetChecked(); }

  UiRig rig;
  int toggles = 0;
};

TEST_F(CheckRadioTest, CheckBoxTogglesOnAClickInside) {
  auto* box = rig.Get<TKavCheckBox>("W_CB");
  Click(50, 10);
  EXPECT_TRUE(box->GetChecked());
  Click(50, 10);
  EXPECT_FALSE(box->GetChecked());
  EXPECT_EQ(toggles, 2);
  // A press inside followed by a release at x 250, outside the 100-wide box, does not toggle.
  // Neither does a release that follows no press.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 50, 10);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 250, 10);  // released outside
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 50, 10);   // a release without a press
  EXPECT_FALSE(box->GetChecked());
  // A disabled box ignores a full click.
  box->SetEnabled(false);
  Click(50, 10);
  EXPECT_FALSE(box->GetChecked());
}

TEST_F(CheckRadioTest, CheckBoxDrawsItsBoxAndTextBesideIt) {
  auto* box = rig.Get<TKavCheckBox>("W_CB");
  // The text area is the width left beside the box: 100 − 16 = 84.
  EXPECT_EQ(box->TextAreaWidth(), 84);
  ASSERT_EQ(box->TextBlocks.size(), 1u);
  EXPECT_EQ(box->TextBlocks[0].X, 16);  // after the box
  box->SetChecked(true);
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface").at(0).Name, "BoxOn.png");
  EXPECT_EQ(rig.graphic->Of("Surface").at(0).X, 0);
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).X, 16);
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).Amount, 255);
  // bpRight puts the box at 100 − 16 = 84 and moves the text to x 0.
  box->SetBoxPlace(TBoxPlace::bpRight);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_EQ(rig.graphic->Of("Surface").at(0).X, 84);
  EXPECT_EQ(rig.graphic->Of("Chars").at(0).X, 0);
}

TEST_F(CheckRadioTest, CheckingARadioButtonUnchecksItsGroupInThatWindowOnly) {
  rig.Get<TKavRadioButton>("V_RB1")->SetChecked(true);
  rig.Get<TKavRadioButton>("W_RB3")->SetChecked(true);
  // y 45 falls in W_RB1 (40 to 60) and y 65 falls in W_RB2 (60 to 80). V_RB1 and W_RB3 were
  // checked first to show that they stay checked.
  Click(50, 45);
  EXPECT_TRUE(Checked("W_RB1"));
  Click(50, 65);
  EXPECT_TRUE(Checked("W_RB2"));
  EXPECT_FALSE(Checked("W_RB1"));
  EXPECT_TRUE(Checked("W_RB3"));  // another group
  EXPECT_TRUE(Checked("V_RB1"));  // another window
}

TEST_F(CheckRadioTest, ACheckedRadioButtonIgnoresClicks) {
  auto* rb = rig.Get<TKavRadioButton>("W_RB1");
  // The handler now counts presses, so the second click shows that a checked radio button runs no
  // script.
  rb->OnMouseDown = "ExecMethod Method=\"Toggled\";";
  Click(50, 45);
  EXPECT_EQ(toggles, 1);
  Click(50, 45);
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(rb->GetChecked());
}

TEST_F(CheckRadioTest, CheckedTextTakesItsColourAndIsLowered) {
  auto* rb = rig.Get<TKavRadioButton>("W_RB1");
  rb->CheckedColor = 0x00FF00;
  rb->TextDownShiftTop = 3;
  rb->SetTextShiftLeft(20);
  rig.ui.Draw();
  const auto unchecked = rig.graphic->Of("Chars").at(1);  // W_CB draws first
  rb->SetChecked(true);
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto checked = rig.graphic->Of("Chars").at(1);
  EXPECT_EQ(checked.Color, 0x00FF00u);
  EXPECT_EQ(checked.Y, unchecked.Y + 3);
  // The text block already starts at x 20, the shift, and the checked state adds it once more: 20
  // + 20 = 40.
  EXPECT_EQ(checked.X, 40);  // block x (20) plus the shift once more
  EXPECT_EQ(rig.graphic->Of("Surface", "BoxOn.png").size(), 1u);
}

}  // namespace
}  // namespace kav::test
