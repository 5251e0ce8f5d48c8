// The tree: which nodes show, opening and closing, selecting, the wheel, a linked
// slider, its text and its drawing.
#include <gtest/gtest.h>

#include "engine/ui/KavSlider.h"
#include "engine/ui/KavTree.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

// Episode 1 (closed: no "c") with two levels; Episode 2 open with Level 3 and the
// closed Level 4 (one child); Episode 3 without children.
const char* const kEpisodes =
    "<Items><n t=\"Episode 1\"><n t=\"Level 1\"/><n t=\"Level 2\"/></n>"
    "<n t=\"Episode 2\" c=\"False\"><n t=\"Level 3\" p=\"Star.png\"/><n t=\"Level 4\" c=\"True\"><n t=\"Deep\"/></n></n>"
    "<n t=\"Episode 3\"/></Items>";

// The tree "W_TLevels" at (10, 10), 200 x 50, font "Wide" (10 high): 5 lines a page.
class TreeTest : public ::testing::Test {
 protected:
  TreeTest() {
    // The expander pictures are 8 wide and the star 12 wide; ClickText, ClickExpander and the
    // drawing test add these widths to find captions and pictures.
    rig.graphic->Sizes["Open.png"] = {8, 6};
    rig.graphic->Sizes["Closed.png"] = {8, 6};
    rig.graphic->Sizes["Star.png"] = {12, 10};
  }
  // Loads form W (400 x 300) with the tree and any objects in `more`, shows W modally and keeps
  // the tree; the items text is entity-encoded because it sits inside a <p> value of the interface
  // markup.
  void Open(const std::string& text, const std::string& more = "") {
    ASSERT_TRUE(rig.Load(Interface(
        Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
        Obj("TKavTree", "W_TLevels", "W",
            {{"Left", "10"}, {"Top", "10"}, {"Width", "200"}, {"Height", "50"}, {"FontName", "Wide"},
             {"ExpandedImage", "Open.png"}, {"CollapsedImage", "Closed.png"}, {"Color", "$101010"},
             {"ColorSelected", "$FFFFFF"}, {"CursorColor", "$0000FF"}, {"CursorAlpha", "128"},
             {"Text", EncodeXMLEntities(text)}, {"Visible", "True"}}) +
        more)));
    rig.ui.ShowModal("W");
    tree = rig.Get<TKavTree>("W_TLevels");
    ASSERT_NE(tree, nullptr);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    // Each shown line is indented two spaces per Depth level, so "  Level 3" means depth 1.
    for (const TTreeLine& l : tree->Lines) out.push_back(std::string(l.Depth * 2, ' ') + Utf16ToUtf8(l.Text));
    return out;
  }
  // A click on the caption of shown line `line`.
  void ClickText(int line, TShiftState shift = 0) {
    const TTreeLine& l = tree->Lines.at(static_cast<std::size_t>(line));
    // Tree left 10 + line X + expander 8 + gap 3 + picture width + gap 3, then 2 into the caption;
    // y is the tree top 10 + line Y + 5, the middle of a 10-high line. For "Level 3" (X 30, star
    // 12): x = 10+30+8+3+12+3+2 = 68, y = 10+20+5 = 35.
    const int x = 10 + l.X + 8 + 3 + l.PictureWidth + 3 + 2, y = 10 + l.Y + 5;
    rig.ui.MouseDown(TMouseButton::mbLeft, shift, x, y);
    rig.ui.MouseUp(TMouseButton::mbLeft, shift, x, y);
  }
  void ClickExpander(int line) {
    const TTreeLine& l = tree->Lines.at(static_cast<std::size_t>(line));
    const int x = 10 + l.X + 4, y = 10 + l.Y + 5;
    rig.ui.MouseDown(TMouseButton::mbLeft, 0, x, y);
    rig.ui.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  // Declared before the rig, so it is constructed first and already captures whatever the rig logs
  // while loading.
  CapturedLog log;
  WidgetRig rig;
  TKavTree* tree = nullptr;
};

// A node with no "c" attribute starts closed; LinesPerPage is the height 50 over the font height
// 10.
TEST_F(TreeTest, NodesWithoutCShowOnlyTheTopNodes) {
  Open("<Items><n t=\"A\"><n t=\"A1\"/></n><n t=\"B\"><n t=\"B1\"/></n></Items>");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(tree->TotalLines, 2);
  EXPECT_EQ(tree->LinesPerPage, 5);
  ClickExpander(0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "  A1", "B"}));
  ClickExpander(0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TreeTest, OpenNodesShowTheirChildrenDepthFirst) {
  Open(kEpisodes);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Episode 1", "Episode 2", "  Level 3", "  Level 4", "Episode 3"}));
  EXPECT_EQ(tree->TotalLines, 5);
  EXPECT_EQ(tree->Lines[2].X, 30);
  EXPECT_EQ(tree->Lines[2].Y, 20);
  EXPECT_TRUE(tree->Lines[1].HasChildren);
  EXPECT_FALSE(tree->Lines[1].Collapsed);
  EXPECT_FALSE(tree->Lines[4].HasChildren);
}

TEST_F(TreeTest, AClickOnACaptionSelectsAndADoubleClickOpens) {
  Open(kEpisodes);
  ClickText(2);
  ASSERT_NE(tree->SelectedNode, nullptr);
  EXPECT_EQ(tree->GetSelectedText(), "Level 3");
  EXPECT_EQ(tree->SelectedLine, 2);
  ClickText(0);
  EXPECT_EQ(tree->GetSelectedText(), "Episode 1");
  // find and rfind agree only when the selection marker appears at most once, so picking a new
  // node drops the old mark.
  EXPECT_EQ(tree->GetText().find("s=\"True\""), tree->GetText().rfind("s=\"True\""));  // only one
  // A double click opens Episode 1: 5 lines plus Level 1 and Level 2 gives 7.
  ClickText(0, ssDouble);
  EXPECT_EQ(tree->TotalLines, 7);
  EXPECT_EQ(Shown()[1], "  Level 1");
}

TEST_F(TreeTest, ClosingTheParentOfTheSelectedNodeSelectsTheParent) {
  Open(kEpisodes);
  ClickText(3);
  EXPECT_EQ(tree->GetSelectedText(), "Level 4");
  // Closing Episode 2 hides the selected Level 4, so the selection moves up to its parent.
  ClickExpander(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Episode 1", "Episode 2", "Episode 3"}));
  EXPECT_EQ(tree->GetSelectedText(), "Episode 2");
  EXPECT_EQ(tree->SelectedLine, 1);
}

TEST_F(TreeTest, TheWheelScrollsOnlyOverTheTree) {
  Open(kEpisodes);
  // With Episode 1 open there are 7 lines and 5 per page, so TopLine can reach at most 7 - 5 = 2.
  ClickExpander(0);  // 7 lines now, 5 a page
  ASSERT_EQ(tree->TotalLines, 7);
  // x 300 lies outside the tree, which spans 10 to 209, so nothing scrolls.
  rig.ui.MouseWheel(0, -120, TKavPoint{300, 20});  // elsewhere
  EXPECT_EQ(tree->TopLine, 0);
  // Four notches down would reach 4, but TopLine stops at 2; Lines then starts at the third line,
  // "  Level 2".
  for (int i = 0; i < 4; ++i) rig.ui.MouseWheel(0, -120, TKavPoint{50, 20});
  EXPECT_EQ(tree->TopLine, 2);
  EXPECT_EQ(Shown().front(), "  Level 2");
  rig.ui.MouseWheel(0, 120, TKavPoint{50, 20});
  EXPECT_EQ(tree->TopLine, 1);
  // Closing Episode 1 while scrolled: the tree fits again and goes back to the top.
  tree->Toggle(tree->Items()->GetTag(0));
  EXPECT_EQ(tree->TopLine, 0);
}

TEST_F(TreeTest, ALinkedSliderScrollsTheTreeAndFollowsIt) {
  rig.graphic->Sizes["Track.png"] = {20, 50};
  Open(kEpisodes, Obj("TKavSlider", "W_SLevels", "W",
                      {{"Left", "215"}, {"Top", "10"}, {"Width", "20"}, {"Height", "50"}, {"Picture", "Track.png"},
                       {"Orientation", "trVertical"}, {"LinkedObjectName", "W_TLevels"}, {"Visible", "True"}}));
  auto* slider = rig.Get<TKavSlider>("W_SLevels");
  // LinkedObjectName on the slider ties it to the tree object.
  ASSERT_EQ(slider->Tree, tree);
  // Max is TotalLines - LinesPerPage, and 0 while all 5 lines fit; after the expander it is 7 - 5
  // = 2.
  EXPECT_EQ(slider->GetMax(), 0);
  ClickExpander(0);
  EXPECT_EQ(slider->GetMax(), 2);
  slider->SetPosition(2);
  EXPECT_EQ(tree->TopLine, 2);
  // A notch up over the tree scrolls to TopLine 1, and the linked slider's position follows.
  rig.ui.MouseWheel(0, 120, TKavPoint{50, 20});
  EXPECT_EQ(slider->GetPosition(), 1);
}

TEST_F(TreeTest, TheTextReadsBackAsItsItems) {
  Open(kEpisodes);
  ClickExpander(0);
  ClickText(1);
  const std::string text = tree->GetText();
  // GetText keeps each node's open state, here c="False" for the open Episode 2.
  EXPECT_NE(text.find("c=\"False\""), std::string::npos);
  WidgetRig other;
  ASSERT_TRUE(other.Load(Interface(Obj("TKavForm", "W", "") +
                                   Obj("TKavTree", "W_T", "W",
                                       {{"Height", "100"}, {"FontName", "Wide"}, {"Text", EncodeXMLEntities(text)}}))));
  auto* copy = other.Get<TKavTree>("W_T");
  EXPECT_EQ(copy->TotalLines, 7);
  EXPECT_EQ(copy->GetSelectedText(), "Level 1");
}

TEST_F(TreeTest, AnUnreadableTextGivesAnEmptyTree) {
  // The root element is not "Items", so the text is rejected, the tree stays empty and an error is
  // logged.
  Open("<Things><n t=\"x\"/></Things>");
  EXPECT_TRUE(tree->Lines.empty());
  EXPECT_TRUE(log.Has("TKavTree.SetText (W_TLevels) - no \"Items\" element in the text"));
  // No expectations follow: a press, a wheel notch and a draw only have to run on the empty tree.
  rig.ui.MouseDown(TMouseButton::mbLeft, 0, 20, 15);
  rig.ui.MouseWheel(0, -120, TKavPoint{20, 15});
  rig.ui.Draw();
}

TEST_F(TreeTest, DrawsExpandersPicturesAndTheSelection) {
  Open(kEpisodes);
  ClickText(2);
  // Clearing the recorded calls keeps only the calls of the next Draw.
  rig.graphic->Clear();
  rig.ui.Draw();
  const auto open = rig.graphic->Of("Surface", "Open.png");
  ASSERT_EQ(open.size(), 1u);  // Episode 2
  EXPECT_EQ(open[0].X, 10);
  // Tree top 10 + Episode 2's Y of 10 + 2, which centres the 6-high expander in the 10-high line.
  EXPECT_EQ(open[0].Y, 10 + 10 + 2);
  // Level 3 and Episode 3 have no children and so get no expander.
  EXPECT_EQ(rig.graphic->Of("Surface", "Closed.png").size(), 2u);  // Episode 1, Level 4
  const auto star = rig.graphic->Of("Surface", "Star.png");
  ASSERT_EQ(star.size(), 1u);
  EXPECT_EQ(star[0].X, 10 + 30 + 8 + 3);
  const auto rects = rig.graphic->Of("Rect");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].X, 10 + 30 + 8 + 3 + 12 + 3);
  // The selection rectangle starts at the caption x 66; its y is the tree top 10 + Level 3's Y of
  // 20.
  EXPECT_EQ(rects[0].Y, 30);
  EXPECT_EQ(rects[0].W, 52);  // "Level 3": 6 x 8 + 4
  EXPECT_EQ(rects[0].Color, 0x0000FFu);
  const auto chars = rig.graphic->Of("Chars");
  // There is one text run per shown line; the selected caption takes ColorSelected and the others
  // take Color.
  ASSERT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[2].X, 10 + 30 + 8 + 3 + 12 + 3);
  EXPECT_EQ(chars[2].Color, 0xFFFFFFu);
  EXPECT_EQ(chars[0].Color, 0x101010u);
}

}  // namespace
}  // namespace kav::test
