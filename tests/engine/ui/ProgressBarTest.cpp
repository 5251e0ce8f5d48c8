// Progress bars: the steps a position fills, in both orientations, and the part of
// the bar picture a lite progress bar shows.
#include <gtest/gtest.h>

#include "engine/ui/KavProgressBar.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

class ProgressTest : public ::testing::Test {
 protected:
  // Adds the bar as "W_PBLoading" at (20, 30) inside a 400 x 300 form and opens the form. cls
  // picks TKavProgressBar or TKavLiteProgress.
  void Open(const std::string& cls, const std::vector<std::pair<std::string, std::string>>& props) {
    std::vector<std::pair<std::string, std::string>> all = {{"Left", "20"}, {"Top", "30"}, {"Visible", "True"}};
    all.insert(all.end(), props.begin(), props.end());
    ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
                                   Obj(cls, "W_PBLoading", "W", all))));
    rig.ui.ShowModal("W");
  }
  // Clears the recorded blits and draws, then returns only the Step.png blits, so each call sees
  // the steps of one frame.
  std::vector<SourceRectGraphic::Blit> Draw() {
    rig.blits->Blits.clear();
    rig.ui.Draw();
    return rig.blits->BlitsOf("Step.png");
  }

  CapturedLog log;
  WidgetRig rig;
};

struct StepCase {
  int Min, Max, Position, StepWidth, Expected;
};

TEST_F(ProgressTest, HorizontalStepsFillTheTrack) {
  // Track: 100 - 2 * 5 = 90 pixels, 9 steps of 10.
  Open("TKavProgressBar", {{"Width", "100"}, {"Height", "20"}, {"BarPicture", "Step.png"}, {"BarShiftLeft", "5"},
                           {"BarShiftTop", "3"}});
  auto* bar = rig.Get<TKavProgressBar>("W_PBLoading");
  // The count is the position's share of the 9 steps, truncated. 25 gives 2.25, so 2; 72 gives
  // 6.48, so 6; 50 gives 4.5, so 4. 15 in 10..20 is half, so also 4. Positions past the range
  // clamp to 9 or 0. A range with Min equal to Max, or a step width of 0 or less, draws nothing.
  const StepCase cases[] = {{0, 100, 0, 10, 0},   {0, 100, 40, 10, 4},  {0, 100, 100, 10, 9}, {0, 100, 150, 10, 9},
                            {0, 100, -10, 10, 0}, {0, 100, 25, 10, 2},  {0, 100, 50, 10, 4},  {0, 100, 72, 10, 6},
                            {50, 50, 50, 10, 0},  {0, 100, 50, 0, 0},   {10, 20, 15, 10, 4},  {0, 100, 100, -10, 0}};
  for (const StepCase& c : cases) {
    bar->Min = c.Min, bar->Max = c.Max, bar->StepWidth = c.StepWidth;
    bar->SetPosition(c.Position);
    const auto steps = Draw();
    ASSERT_EQ(static_cast<int>(steps.size()), c.Expected) << c.Position << " of " << c.Min << ".." << c.Max;
    for (int i = 0; i < c.Expected; ++i) {
      // Steps start at the bar's left, 20, plus the shift of 5, and are one step width apart. All
      // of them sit at top 30 + 3.
      EXPECT_EQ(steps[static_cast<std::size_t>(i)].X, 20 + 5 + i * c.StepWidth);
      EXPECT_EQ(steps[static_cast<std::size_t>(i)].Y, 30 + 3);
    }
  }
}

// Ten steps of 10 fit the 100-high track. Position 5 of 10 fills five steps: the first ends at the
// bottom, 130, and each next one sits 10 above.
TEST_F(ProgressTest, VerticalStepsGrowUpwards) {
  Open("TKavProgressBar", {{"Width", "20"}, {"Height", "100"}, {"BarPicture", "Step.png"}, {"Orientation", "prVertical"},
                           {"Min", "0"}, {"Max", "10"}, {"Position", "5"}, {"StepWidth", "10"}});
  const auto steps = Draw();
  ASSERT_EQ(steps.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(steps[static_cast<std::size_t>(i)].X, 20);
    EXPECT_EQ(steps[static_cast<std::size_t>(i)].Y, 30 + 100 - (i + 1) * 10);
  }
}

struct LiteCase {
  int Position;
  bool Vertical;
  bool Drawn;
  TRect Part;
  int Y;
};

// The lite bar draws one part of Bar.png, which is 120 x 20, at (20 + 4, 30 + 2). At 40
// horizontally the part is the left 40%, 48 pixels wide. At 40 vertically it is the bottom 40%,
// rows 12..20, drawn 12 lower at 44. 150 shows the whole picture, and 0 draws nothing.
TEST_F(ProgressTest, LiteProgressShowsItsShareOfThePicture) {
  Open("TKavLiteProgress", {{"Width", "130"}, {"Height", "30"}, {"BarPicture", "Bar.png"}, {"BarShiftLeft", "4"},
                            {"BarShiftTop", "2"}});
  rig.graphic->Sizes["Bar.png"] = {120, 20};  // loaded after the interface
  auto* bar = rig.Get<TKavLiteProgress>("W_PBLoading");
  const LiteCase cases[] = {{0, false, false, {}, 0},
                            {40, false, true, {0, 0, 48, 20}, 32},
                            {100, false, true, {0, 0, 120, 20}, 32},
                            {150, false, true, {0, 0, 120, 20}, 32},
                            {40, true, true, {0, 12, 120, 20}, 44},
                            {100, true, true, {0, 0, 120, 20}, 32},
                            {0, true, false, {}, 0}};
  for (const LiteCase& c : cases) {
    bar->Orientation = c.Vertical ? TProgressBarOrientation::prVertical : TProgressBarOrientation::prHorizontal;
    bar->SetPosition(c.Position);
    rig.blits->Blits.clear();
    rig.ui.Draw();
    const auto parts = rig.blits->BlitsOf("Bar.png");
    ASSERT_EQ(parts.size(), c.Drawn ? 1u : 0u) << c.Position;
    if (!c.Drawn) continue;
    EXPECT_TRUE(parts[0].Part);
    EXPECT_EQ(parts[0].Rect.Left, c.Part.Left);
    EXPECT_EQ(parts[0].Rect.Top, c.Part.Top);
    EXPECT_EQ(parts[0].Rect.Right, c.Part.Right) << c.Position;
    EXPECT_EQ(parts[0].Rect.Bottom, c.Part.Bottom);
    EXPECT_EQ(parts[0].X, 24);
    EXPECT_EQ(parts[0].Y, c.Y);
  }
  // The last case left the position at 0.
  EXPECT_EQ(bar->GetPosition(), 0);
  std::vector<std::string> names;
  // The bar reports Bar.png as its only picture.
  bar->GetPictureNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Bar.png"});
}

}  // namespace
}  // namespace kav::test
