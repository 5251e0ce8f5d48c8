// Hints (backdrop, narrowing to the text, hiding after ShowTime) and effect labels
// (typed text fading in, typing sounds, a press completing the text, the growing and
// shrinking background).
#include <gtest/gtest.h>

#include "engine/sound/KavSoundInterface.h"
#include "engine/ui/KavEffectLabel.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavHint.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// Keeps each played sound name in call order, so the typing sounds can be counted.
class CountingSound final : public IKavMusic {
 public:
  void PlayMusic(const std::string& name) override { Played.push_back(name); }
  std::vector<std::string> Played;
};

class HintTest : public ::testing::Test {
 protected:
  HintTest() {
    // The loaded Width of 120 becomes the hint's MaxWidth, and ShowTime 1000 is the visible time
    // in ticks.
    rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
                       Obj("TKavHint", "W_H", "W",
                           {{"Left", "50"}, {"Top", "40"}, {"Width", "120"}, {"ShowTime", "1000"},
                            {"BackGroundColor", "255"}, {"BackGroundAlpha", "128"}})));
    hint = rig.Get<TKavHint>("W_H");
    rig.ui.ShowModal("W");
  }
  UiRig rig;
  TKavHint* hint = nullptr;
};

TEST_F(HintTest, NarrowsToAShortTextAndTakesItsHeight) {
  hint->SetCaption("ab cd");  // 36 pixels on one line
  // A short caption shrinks the width to the text's width, and one line is 10 high.
  EXPECT_EQ(hint->GetWidth(), 36);
  EXPECT_EQ(hint->GetHeight(), 10);
  // Before wrapping, the width goes back to MaxWidth 120; the text then needs 2 lines, which gives
  // 2 × 10 = 20.
  hint->SetCaption("aaaa bbbb cccc dddd eeee");  // back to the maximum, then wrapped
  EXPECT_EQ(hint->GetWidth(), 120);
  EXPECT_EQ(hint->LineCount, 2);
  EXPECT_EQ(hint->GetHeight(), 20);
  // SetWidth raises MaxWidth, so the same caption fits on one line.
  hint->SetWidth(200);
  hint->SetCaption("aaaa bbbb cccc dddd eeee");
  EXPECT_EQ(hint->MaxWidth, 200);
  EXPECT_EQ(hint->LineCount, 1);
}

TEST_F(HintTest, DrawsABackdropAroundItsText) {
  hint->SetCaption("tip");
  hint->Show(5000);
  rig.ui.Draw();
  const auto rects = rig.graphic->Of("Rect");
  ASSERT_EQ(rects.size(), 1u);
  // The backdrop pads the text by 16 on each side and by 10 above and below: "tip" is 24 wide, so
  // the box is 24 + 32 by 10 + 20. Its colour and alpha come from BackGroundColor and
  // BackGroundAlpha.
  EXPECT_EQ(rects[0].X, 50 - 16);
  EXPECT_EQ(rects[0].Y, 40 - 10);
  EXPECT_EQ(rects[0].W, 24 + 32);
  EXPECT_EQ(rects[0].H, 10 + 20);
  EXPECT_EQ(rects[0].Color, 255u);
  EXPECT_EQ(rects[0].Alpha, 128);
  EXPECT_EQ(rig.graphic->Of("Chars").size(), 1u);
}

TEST_F(HintTest, HidesItselfAfterShowTime) {
  hint->SetCaption("tip");
  hint->Show(5000);
  // Shown at 5000 with ShowTime 1000, the hint stays visible at 5999 and hides once the tick
  // reaches 6000.
  rig.ui.UpDateObjects(5999);
  EXPECT_TRUE(hint->GetVisible());
  rig.ui.UpDateObjects(6000);
  EXPECT_FALSE(hint->GetVisible());
  hint->SetVisible(true);  // shown without a time: timed from the next update
  rig.ui.UpDateObjects(9000);
  rig.ui.UpDateObjects(9999);
  EXPECT_TRUE(hint->GetVisible());
  rig.ui.UpDateObjects(10000);
  EXPECT_FALSE(hint->GetVisible());
  hint->ShowTime = 0;  // no time limit
  hint->Show(1);
  rig.ui.UpDateObjects(1000000);
  EXPECT_TRUE(hint->GetVisible());
}

TEST_F(HintTest, MovingIgnoresAlignmentAndCoversBothPlaces) {
  hint->SetCaption("tip");
  // Right alignment is set, yet SetLeft still places the hint at exactly 10.
  hint->SetHAlign(THAlign::haRight);
  hint->SetLeft(10);
  EXPECT_EQ(hint->GetLeft(), 10);
  // The old right-aligned place ran from 400 - 24 to 400, and the new one starts at 10, so the
  // redraw area covers both.
  EXPECT_EQ(hint->RedrawArea.Right, 400 - 24 + 24);  // the old place, right-aligned
  EXPECT_EQ(hint->RedrawArea.Left, 10);
}

// ---- Effect labels --------------------------------------------------------------------------

class EffectLabelTest : public ::testing::Test {
 protected:
  EffectLabelTest() {
    // The sound is set before loading, so SoundMouseWheel "type" reaches the recorder as the
    // typing sound.
    rig.ui.SoundInterface = &sound;
    rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
                       Obj("TKavEffectLabel", "W_EL", "W",
                           {{"Width", "200"}, {"Height", "50"}, {"Color", "$0000FF"}, {"OutputDelayTime", "100"},
                            {"CharTransTime", "100"}, {"CharColorStart", "0"}, {"PlaySoundDelay", "150"},
                            {"PlaySoundProbability", "100"}, {"SoundMouseWheel", "type"},
                            {"OnMouseDown", "ExecMethod Method=\"Pressed\";"}})));
    label = rig.Get<TKavEffectLabel>("W_EL");
    rig.handlers.Register("Pressed", [this](TKavObject*) { ++presses; });
    rig.ui.ShowModal("W");
    // The caption is set before any update; the first UpDateObjects call restarts the typing at
    // its tick.
    label->SetCaption("abc");
    label->SetVisible(true);
  }
  // Redraws the screen and returns one colour per drawn character, so the list length is the
  // number of characters shown so far.
  std::vector<std::uint32_t> DrawnColors() {
    rig.graphic->Clear();
    rig.ui.Draw();
    std::vector<std::uint32_t> colors;
    for (const auto& c : rig.graphic->Of("Chars")) colors.push_back(c.Color);
    return colors;
  }
  UiRig rig;
  CountingSound sound;
  TKavEffectLabel* label = nullptr;
  int presses = 0;
};

TEST_F(EffectLabelTest, TypesCharactersThatFadeIn) {
  rig.ui.UpDateObjects(1000);  // the restart
  // Each character takes OutputDelayTime 100, so three characters end at 1000 + 3 × 100.
  EXPECT_EQ(label->TextEnd, 1300);
  EXPECT_EQ(DrawnColors(), std::vector<std::uint32_t>{0});  // "a" just appeared, still black
  rig.ui.UpDateObjects(1050);
  // "a" fades from black to 0xFF over CharTransTime 100; 50 ticks in, 127.5 rounds to 0x80.
  EXPECT_EQ(DrawnColors(), std::vector<std::uint32_t>{0x80});  // half way to red (round half to even)
  rig.ui.UpDateObjects(1150);
  // "b" appeared at 1100, so at 1150 it is half faded, while "a" is complete.
  EXPECT_EQ(DrawnColors(), (std::vector<std::uint32_t>{0xFF, 0x80}));
  rig.ui.UpDateObjects(1400);
  EXPECT_EQ(DrawnColors(), (std::vector<std::uint32_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(label->TextRunning());
}

TEST_F(EffectLabelTest, TypingSoundsWhileTheTextRuns) {
  // PlaySoundProbability 100 means that every due sound reached while the text runs plays.
  for (int t = 1000; t <= 1600; t += 50) rig.ui.UpDateObjects(t);
  // Due at 1150 and 1300 while running (until 1300): the second comes too late.
  EXPECT_EQ(sound.Played, std::vector<std::string>{"type"});
}

TEST_F(EffectLabelTest, APressCompletesTheTextInsteadOfFiring) {
  rig.ui.UpDateObjects(1000);
  // A press while typing completes the text and does not run OnMouseDown.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10);
  EXPECT_EQ(presses, 0);
  EXPECT_FALSE(label->TextRunning());
  rig.ui.UpDateObjects(1100);  // every character fades in from the press
  EXPECT_EQ(DrawnColors(), (std::vector<std::uint32_t>{0xFF, 0xFF, 0xFF}));
  // Once the text is complete, a press runs the handler.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 10, 10);
  EXPECT_EQ(presses, 1);
}

// What the game calls when a press during a typing block completes the balloon.
TEST_F(EffectLabelTest, CompleteTextShowsEverythingAndFiresNothing) {
  // TextRunning is true before the first update because the restart is still pending.
  EXPECT_TRUE(label->TextRunning());  // the restart is still to come
  label->CompleteText();
  EXPECT_FALSE(label->TextRunning());
  // CompleteText also cancels the pending restart, so the update at 1000 does not start typing
  // again.
  rig.ui.UpDateObjects(1000);
  EXPECT_FALSE(label->TextRunning());
  rig.ui.UpDateObjects(1100);
  EXPECT_EQ(DrawnColors(), (std::vector<std::uint32_t>{0xFF, 0xFF, 0xFF}));
  label->CompleteText();  // complete already: nothing, no script
  rig.ui.RunScripts();
  EXPECT_EQ(presses, 0);
  label->SetCaption("xy");
  // A new caption restarts typing at the next update.
  rig.ui.UpDateObjects(2000);
  EXPECT_TRUE(label->TextRunning());
  label->CompleteText();
  EXPECT_FALSE(label->TextRunning());
}

TEST_F(EffectLabelTest, ANewCaptionTypesAgain) {
  rig.ui.UpDateObjects(1000);
  rig.ui.UpDateObjects(2000);
  label->SetCaption("xy");
  rig.ui.UpDateObjects(3000);
  // StartTick is the tick of the first update after SetCaption, and at that moment only "x" is
  // drawn.
  EXPECT_EQ(label->StartTick, 3000);
  EXPECT_EQ(DrawnColors().size(), 1u);
}

TEST_F(EffectLabelTest, TheBackgroundGrowsAndShrinks) {
  label->SetPicture("Back.png");
  label->PictureOutputMode = TPictureOutputMode::omEffect;
  // omEffect grows the picture from the centre over PictureOutputTime 200 ticks.
  label->PictureOutputTime = 200;
  label->SetVisible(true);
  rig.ui.UpDateObjects(1000);
  rig.ui.UpDateObjects(1100);
  auto corners = rig.graphic->Of("Corners");
  rig.graphic->Clear();
  rig.ui.Draw();
  corners = rig.graphic->Of("Corners");
  ASSERT_EQ(corners.size(), 1u);
  // At 1100, 100 of 200 ticks have passed, so the picture is half of 200 × 50, offset by (200 -
  // 100) / 2 = 50.
  EXPECT_EQ(corners[0].W, 100);  // half of 200 x 50
  EXPECT_EQ(corners[0].H, 25);
  EXPECT_EQ(corners[0].X, 50);   // centred
  EXPECT_TRUE(rig.graphic->Of("Chars").empty());  // the text waits for the picture
  rig.ui.UpDateObjects(1200);
  // The picture is complete at 1200, and typing starts then.
  EXPECT_EQ(DrawnColors().size(), 1u);
  label->SetVisible(false);
  // Hiding starts the shrink at 1300; at 1350, 50 of 200 ticks leave 3/4 of 200 = 150.
  rig.ui.UpDateObjects(1300);
  rig.ui.UpDateObjects(1350);
  rig.graphic->Clear();
  rig.ui.Draw();  // drawn although invisible: shrinking
  corners = rig.graphic->Of("Corners");
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_EQ(corners[0].W, 150);
  EXPECT_TRUE(rig.graphic->Of("Chars").empty());
  // At 1600 more than 200 ticks have passed since 1300, so the shrink is over and nothing is
  // drawn.
  rig.ui.UpDateObjects(1600);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_TRUE(rig.graphic->Of("Corners").empty());
}

}  // namespace
}  // namespace kav::test
