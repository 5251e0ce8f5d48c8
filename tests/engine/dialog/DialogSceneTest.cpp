// Scenes run against real engines, a fake host and a clock the test moves: one table
// of cases, each a small scene and what it must do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/KavEffectLabel.h"
#include "engine/ui/KavInterfaceObject.h"
#include "tests/engine/dialog/DialogTestSupport.h"

namespace kav::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A widget that keeps every alpha written to it.
class TRecordingWidget : public TKavInterfaceObject {
  // The macro ties the class to TKavInterfaceObject; with the registration below, SetUpFader can
  // create this widget by the class name string "TRecordingWidget".
  KAV_OBJECT(TRecordingWidget, TKavInterfaceObject)
 public:
  // Publishes Alpha as a byte property through this getter and setter pair. Every alpha the scene
  // writes to "WGame_LFader" therefore passes through SetAlpha and is recorded.
  static void Publish(TKavPublisher<TRecordingWidget>& p) {
    p.Byte("Alpha", &TRecordingWidget::GetAlpha, &TRecordingWidget::SetAlpha);
  }
  std::uint8_t GetAlpha() const { return alpha_; }
  // Stores the value and also appends it. Repeats are kept in order, so AFadeIsHeldBetweenItsEnds
  // sees every write of the fade, including any from a frame far past its end.
  void SetAlpha(std::uint8_t v) {
    alpha_ = v;
    Written.push_back(v);
  }
  // Each byte is widened to int when appended, so the Ge and Le matchers compare plain numbers.
  std::vector<int> Written;

 private:
  // Reads as 0 until the scene writes an alpha.
  std::uint8_t alpha_ = 0;
};
KAV_REGISTER_CLASS(TRecordingWidget);

// One row of the kCases table. Name becomes the gtest name of the row, so names must be unique
// identifiers.
struct SceneCase {
  const char* Name;
  // When null, TEST_P skips LoadAndStart and Check has to load and start the scene itself, as
  // AMissingFileEndsAtTheFirstTick does.
  const char* Scene;  // nullptr: the case loads by itself
  // Runs after the optional Setup and after the scene has been loaded and started, with the same
  // rig.
  void (*Check)(SceneRig& rig);
  // Defaulted, so rows without a setup list only three fields.
  void (*Setup)(SceneRig& rig) = nullptr;  // before the scene is loaded
};

// Lets gtest print a failing parameter by its Name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const SceneCase& c) { return out << c.Name; }

// ---- Waiting for clicks -------------------------------------------------------------------

// Decision on a click that ends a pause: the command right after it still runs, its Time
// counted from the click.
void TimesCountFromTheClick(SceneRig& rig) {
  // The scene opens with an untimed left-click pause, so two seconds pass and nothing is created.
  rig.Run(2000);
  EXPECT_THAT(rig.Ids(), IsEmpty());
  // The pause has no MouseDownRect, so any point on the screen ends it.
  rig.Click(400, 300);
  // Kept so the end of the case can measure total time from the click.
  const std::int64_t click = rig.now;
  // A has Time="500": at click+500 nothing exists yet.
  rig.Tick(500);
  EXPECT_THAT(rig.Ids(), IsEmpty());
  // One more millisecond, click+501, and A is created.
  rig.Tick(1);
  EXPECT_THAT(rig.Ids(), ElementsAre("A"));
  // B has Time="800". Counted from the click, not from A, B is due at click+801; at click+800 only
  // A exists.
  rig.Tick(299);
  EXPECT_THAT(rig.Ids(), ElementsAre("A"));
  rig.Tick(1);
  EXPECT_THAT(rig.Ids(), ElementsAre("A", "B"));
  // 500 + 1 + 299 + 1 = 801, so B's Time was measured from the click that ended the pause.
  EXPECT_EQ(rig.now - click, 801);
}

void OnlyTheRightClickEndsTheWait(SceneRig& rig) {
  // The pause waits for a left click inside 100,100,200,200.
  rig.Run(100);
  // The right button is not in the pause's Mouse list.
  EXPECT_FALSE(rig.Click(150, 150, TMouseButton::mbRight));
  // x=99 lies just left of the rectangle, and y=201 on the next call just below it.
  EXPECT_FALSE(rig.Click(99, 150));
  EXPECT_FALSE(rig.Click(150, 201));
  // A whole second later the rejected clicks still have not ended the pause: no pictures exist and
  // Current stays 0.
  rig.Run(1000);
  EXPECT_THAT(rig.Ids(), IsEmpty());
  EXPECT_EQ(rig.scene.Current, 0);
  rig.Click(100, 200);  // edges belong to the rectangle
  // One frame lets the command after the pause run.
  rig.Tick(16);
  EXPECT_THAT(rig.Ids(), ElementsAre("After"));
}

// The next command is a timed pause: a click passes over it and restarts the step clock.
void AClickPassesOverTheNextTimedPause(SceneRig& rig) {
  // Command 0 creates A. Command 1 is a 3000 ms pause that also accepts a left click.
  rig.Run(100);
  rig.Click(10, 10);
  // Right after the click the scene still reports command 1 as current.
  EXPECT_EQ(rig.scene.Current, 1);
  // B has Time="200". It is expected at click+201, not after the 3000 ms pause, so the click
  // restarted the step clock.
  rig.Tick(150);
  EXPECT_THAT(rig.Ids(), ElementsAre("A"));
  rig.Tick(51);
  EXPECT_THAT(rig.Ids(), ElementsAre("A", "B"));
}

void APauseForTheFishIgnoresClicks(SceneRig& rig) {
  // The pause has SelectOnFish, and the left click below is expected to leave it waiting.
  rig.Run(100);
  rig.Click(10, 10);
  // After a further second neither "Never" nor anything else has been created.
  rig.Run(1000);
  EXPECT_THAT(rig.Ids(), IsEmpty());
  // Skip is the only way past this pause here. It jumps past EndForSkip, so "Never" is never
  // created and the clean-up command creates "Clean".
  rig.scene.Skip(rig.now);
  rig.Tick(16);
  EXPECT_THAT(rig.Ids(), ElementsAre("Clean"));
}

// MouseDownRect counts wherever it stands; without it the whole screen does.
void MouseDownRectInAnyPlace(SceneRig& rig) {
  // Three pauses in turn: the first two limited to 0,0,10,10 with the attributes written in either
  // order, the third with no rectangle.
  rig.Run(50);
  // (50,50) lies outside the first rectangle, so Current stays 0.
  rig.Click(50, 50);
  rig.Run(50);
  EXPECT_EQ(rig.scene.Current, 0);
  // (5,5) is inside and moves the scene to the second pause.
  rig.Click(5, 5);
  rig.Run(50);
  EXPECT_EQ(rig.scene.Current, 1);
  rig.Click(50, 50);
  rig.Run(50);
  EXPECT_EQ(rig.scene.Current, 1);
  // (10,10) is the far corner, which still counts because edges belong to the rectangle.
  rig.Click(10, 10);
  rig.Run(50);
  EXPECT_EQ(rig.scene.Current, 2);
  // The third pause has no rectangle, so even the bottom-right screen corner ends it and "Done" is
  // created.
  rig.Click(800, 600);
  rig.Run(50);
  EXPECT_THAT(rig.Ids(), ElementsAre("Done"));
}

// The template fills the label's Caption from VText and then waits for a click. The expected
// captions "Hello there" and "Second line" are what the rig gives for the text keys
// WDialogTexts_L1 and WDialogTexts_L2.
void ALineAfterAnUntimedPauseIsNeverLost(SceneRig& rig) {
  // Line 1 types, the click ends its pause, line 2 shows: each line of the pattern.
  rig.Run(100);
  EXPECT_EQ(rig.Property("WGame_LDialog1", "Caption"), "Hello there");
  rig.Click(300, 300);
  rig.Run(100);
  EXPECT_EQ(rig.Property("WGame_LDialog1", "Caption"), "Second line");
  rig.Click(300, 300);
  rig.Run(100);
  // After the second line's pause ends there are no commands left, so the host is told once that
  // the dialog is over.
  EXPECT_EQ(rig.host.AfterDialog, 1);
}

// ---- Skips ---------------------------------------------------------------------------------

void SkipAreaJumpsToTheCleanUpOnce(SceneRig& rig) {
  // The scene creates two click areas, the skip button and another, then waits for a left click.
  rig.Run(100);
  // A click on the other area is expected to return true.
  EXPECT_TRUE(rig.Click(20, 15));            // another click area
  // A click inside the skip button returns false and moves Current straight to the command after
  // EndForSkip.
  EXPECT_FALSE(rig.Click(546 + 50, 532 + 15));  // the skip button
  EXPECT_EQ(rig.scene.Current, rig.scene.SkipIndex);
  rig.Tick(16);
  // The two buttons have no ID, hence the two empty strings. "Skipped" sits before EndForSkip and
  // is never created.
  EXPECT_THAT(rig.Ids(), ElementsAre("", "", "Clean"));
  // The clean-up part runs once, so ShowMrak is sent exactly once.
  EXPECT_EQ(rig.host.Count("ShowMrak"), 1);
  // Neither a second click on the skip button nor a direct Skip call restarts the clean-up: after
  // two more seconds the pictures and the ShowMrak count are unchanged.
  EXPECT_FALSE(rig.Click(596, 547));  // a second skip during the clean-up does nothing
  rig.scene.Skip(rig.now);
  rig.Run(2000);
  EXPECT_THAT(rig.Ids(), ElementsAre("", "", "Clean"));
  EXPECT_EQ(rig.host.Count("ShowMrak"), 1);
  // The clean-up's 800 ms pause ran out and the scene ended exactly once.
  EXPECT_EQ(rig.host.AfterDialog, 1);
}

void SkipWithoutEndForSkipEndsTheScene(SceneRig& rig) {
  // Without EndForSkip the scene has no skip target and SkipIndex stays -1.
  EXPECT_EQ(rig.scene.SkipIndex, -1);
  rig.Run(100);
  // Skip then moves to command 2, the last command, passing over "Skipped".
  rig.scene.Skip(rig.now);
  EXPECT_EQ(rig.scene.Current, 2);
  rig.Tick(16);
  // The next frame ends the scene.
  EXPECT_EQ(rig.host.AfterDialog, 1);
  EXPECT_THAT(rig.Ids(), IsEmpty());  // nothing in between ran, nothing ran twice
}

// ---- Moves, fades, patterns ------------------------------------------------------------------

void AWidgetSlidesUpAndEndsExactly(SceneRig& rig) {
  // Pos puts the panel at Top 600 the moment the command runs. It moves 200 px to 400 over
  // Duration 500.
  EXPECT_EQ(rig.Property("WGame_LPanel", "Top"), "600");
  // Halfway, at 250 ms, Top is 600 - 100 = 500.
  rig.Tick(250);
  EXPECT_EQ(rig.Property("WGame_LPanel", "Top"), "500");
  // After the rest of the duration the move stops exactly on PosTo with Moving cleared, not on an
  // overshoot.
  rig.Run(250, 50);
  EXPECT_EQ(rig.Property("WGame_LPanel", "Top"), "400");
  EXPECT_FALSE(rig.Object("WGame_LPanel")->Moving);
  EXPECT_EQ(rig.Object("WGame_LPanel")->Y, 400);
}

// Pos="0,0" places the panel at the top. The move then runs at the speed PosFrom to PosTo implies,
// (400 - 600) / 500 = -0.4 px per ms, starting from there.
void AMoveStartsWhereTheObjectIs(SceneRig& rig) {
  rig.Tick(250);
  // 250 ms at -0.4 px/ms from Y 0 gives -100, and the widget's Top shows the same value.
  EXPECT_EQ(rig.Object("WGame_LPanel")->Y, -100);  // from (0, 0) at 400 px/s
  EXPECT_EQ(rig.Property("WGame_LPanel", "Top"), "-100");
  // Once the duration is over the object lands on PosTo, 400, wherever it started.
  rig.Run(300, 50);
  EXPECT_EQ(rig.Object("WGame_LPanel")->Y, 400);
}

void AFadeEndsWithinTwentyAndSetsTheEnd(SceneRig& rig) {
  // The fade runs from 255 to 0 over 1000 ms. After 890 ms, 255 - 255 × 0.89 = 28.05, held as 28.
  rig.Run(900, 10);
  const TDialogObject* p = rig.Object("P");
  EXPECT_TRUE(p->Fading);
  EXPECT_EQ(p->Alpha, 28);  // 890 ms of the fade
  // At 920 ms, 255 × 0.08 = 20.4 is still above 20, so the fade goes on and shows 20.
  rig.Run(30, 10);
  EXPECT_TRUE(p->Fading);
  EXPECT_EQ(p->Alpha, 20);
  // At 930 ms the value 17.85 falls within 20 of the end. The fade stops and the alpha is set to
  // AlphaTo, 0, not to 17.
  rig.Run(10, 10);  // 17.85: within 20
  EXPECT_FALSE(p->Fading);
  EXPECT_EQ(p->Alpha, 0);
}

// A frame far past the end of a fade never writes a wrapped alpha.
void AFadeIsHeldBetweenItsEnds(SceneRig& rig) {
  // SetUpFader created this recording widget before the scene was loaded.
  auto* fader = rig.ui.GetObjectAs<TRecordingWidget>("WGame_LFader");
  ASSERT_NE(fader, nullptr);
  // One 1300 ms frame passes the end of the 1000 ms fade by 300 ms.
  rig.Tick(1300);
  // Every alpha written stays between AlphaFrom 100 and AlphaTo 250, and the last one is exactly
  // 250.
  EXPECT_THAT(fader->Written, ::testing::Each(::testing::AllOf(::testing::Ge(100), ::testing::Le(250))));
  EXPECT_EQ(fader->GetAlpha(), 250);
  EXPECT_FALSE(rig.Object("WGame_LFader")->Fading);
}

void DurationZeroReachesBothEndsAtTheNextTick(SceneRig& rig) {
  // On the first frame the change runs and starts both the move and the fade.
  rig.Tick(16);  // the change
  const TDialogObject* p = rig.Object("P");
  EXPECT_TRUE(p->Moving);
  EXPECT_TRUE(p->Fading);
  // With Duration 0 the next frame finishes both at PosTo 300,40 and AlphaTo 255. No error line is
  // logged for the zero duration.
  rig.Tick(16);
  EXPECT_FALSE(p->Moving);
  EXPECT_FALSE(p->Fading);
  EXPECT_EQ(p->X, 300);
  EXPECT_EQ(p->Y, 40);
  EXPECT_EQ(p->Alpha, 255);
  EXPECT_THAT(rig.log.Lines('E'), IsEmpty());
}

void AlphaAboveAByteIsClampedWithOneWarning(SceneRig& rig) {
  // Command 1 is the CreatePicture; the leading Pause is command 0. Alpha 300 and AlphaTo 999 are
  // held to 255 and AlphaFrom -4 to 0.
  EXPECT_EQ(rig.scene.Commands[1].Alpha, 255);
  EXPECT_EQ(rig.scene.Commands[1].AlphaTo, 255);
  EXPECT_EQ(rig.scene.Commands[1].AlphaFrom, 0);
  // All three held values produce a single warning for the command.
  EXPECT_THAT(rig.log.Lines('W'), ElementsAre("TDialog.GetDialogList (1) alpha held to 0..255"));
}

// Each command becomes "kind:Caption:ID". The kind is the element name when no known kind matched,
// so unexpanded entries show as "Pattern".
void PatternsExpandOneLevel(SceneRig& rig) {
  std::vector<std::string> elements;
  for (const TDialogList& c : rig.scene.Commands)
    elements.push_back((c.Kind == dkNone ? c.Element : std::string(DialogKindName(c.Kind))) + ":" + c.Caption + ":" +
                       c.ID);
  // Each Line use expands to the template's two commands plus its inner Pattern, which is kept and
  // not expanded. %%Text becomes the VText value. %%Other has no V value and stays literal. The
  // Pattern without an ID and the one naming an unknown template add nothing. The template is
  // defined after its uses and still applies.
  EXPECT_THAT(elements, ElementsAre("SendMessage::First", "ChangeInterfaceObject:WDialogTexts_L1:",
                                    "Pause:%%Other:", "Pattern::Line", "ChangeInterfaceObject:WDialogTexts_L2:",
                                    "Pause:%%Other:", "Pattern::Line", "SendMessage::Last"));
  // %%Pos was replaced with each use's VPos: 40,150 for the first and 60,40 for the second.
  EXPECT_EQ(rig.scene.Commands[1].Pos, (TDialogPoint{40, 150}));
  EXPECT_EQ(rig.scene.Commands[4].Pos, (TDialogPoint{60, 40}));
  // The nested Pattern inside the template stays a command of no known kind.
  EXPECT_EQ(rig.scene.Commands[3].Kind, dkNone);
}

// ---- Balloons and click areas ----------------------------------------------------------------

void TailsFollowTheBalloon(SceneRig& rig) {
  // The balloon's tail object has the balloon's ID plus "_" and a picture named after Corner.
  const TDialogObject* tail = rig.Object("WGame_LDialog1_");
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->FileName, "W_RD.png");
  EXPECT_EQ(tail->X, 315);
  EXPECT_EQ(tail->Y, 50);
  // The tail appears 500 ms after the balloon is shown.
  EXPECT_EQ(tail->AppearTime, rig.now + 500);
  rig.Tick(16);
  // The click ends the first pause, and the next change moves the balloon to 60,40 with Corner DL.
  rig.Click(1, 1);
  rig.Tick(16);
  std::vector<const TDialogObject*> tails;
  for (const TDialogObject& o : rig.scene.Objects)
    if (o.ID == "WGame_LDialog1_") tails.push_back(&o);
  // The old tail was replaced, not duplicated: exactly one object has the tail's ID, now with the
  // DL picture and a new place.
  ASSERT_THAT(tails, SizeIs(1));
  EXPECT_EQ(tails[0]->FileName, "W_DL.png");
  EXPECT_EQ(tails[0]->X, 60);
  EXPECT_EQ(tails[0]->Y, 40 + 80 + 15);
  // The last change hides the balloon. Its tail object is removed and the label's Visible becomes
  // False.
  rig.Click(1, 1);
  rig.Tick(16);
  EXPECT_EQ(rig.Object("WGame_LDialog1_"), nullptr);
  EXPECT_EQ(rig.Property("WGame_LDialog1", "Visible"), "False");
}

void AClickAreaOnAPageUsesTheScreenRectangle(SceneRig& rig) {
  // WBox_PPage_BGo sits on a page inside a window. The expected rectangle 125,87 to 165,107 is its
  // place on the screen.
  const TDialogObject* area = rig.Object("Go");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->ClickRect.Left, 125);
  EXPECT_EQ(area->ClickRect.Top, 87);
  EXPECT_EQ(area->ClickRect.Right, 165);
  EXPECT_EQ(area->ClickRect.Bottom, 107);
  EXPECT_TRUE(rig.Click(126, 90));
  // A click where the offset from only one parent would put the button misses.
  EXPECT_FALSE(rig.Click(30, 40));  // where one parent's place alone would put it
}

void ATypingBalloonBlocksClicksUntilComplete(SceneRig& rig) {
  // Showing the balloon with new text sent one BlockClicks call for the label as soon as the scene
  // started.
  EXPECT_THAT(rig.host.CallsOf("BlockClicks"), ElementsAre("BlockClicks WGame_LDialog1"));
  rig.Tick(16);
  EXPECT_TRUE(rig.scene.LabelTyping("WGame_LDialog1"));
  // CompleteTyping stops the typing at once. Clicks are unblocked, but the pause still needs its
  // click.
  rig.scene.CompleteTyping("WGame_LDialog1");
  EXPECT_FALSE(rig.scene.LabelTyping("WGame_LDialog1"));
  EXPECT_EQ(rig.scene.Current, 1);  // completing the text does not end the pause
  // The click ends the pause. The next change hides the label and sends no further BlockClicks.
  rig.Click(5, 5);
  rig.Tick(16);
  EXPECT_THAT(rig.host.CallsOf("BlockClicks"), SizeIs(1));  // hiding it blocks nothing
}

// ---- What the game receives -------------------------------------------------------------------

void StartDisablesTheMenuAndSaysSo(SceneRig& rig) {
  // Starting the scene disables the game's menu button. The 'H' log lines confirm both the load
  // and the start.
  EXPECT_EQ(rig.Property("WGame_BMenu", "Enabled"), "False");
  EXPECT_THAT(rig.log.Lines('H'), ElementsAre("TDialog.LoadFromFile (Scene.xml, -1,...) - Done", "TDialog.Start - Done"));
}

void CoinsAreAddedAndShown(SceneRig& rig) {
  // The host held 100 coins before the scene. AddCoins with Caption 25 makes 125, and the shop's
  // counter label shows it.
  EXPECT_EQ(rig.host.Coins, 125);
  EXPECT_EQ(rig.Property("WShop_LCoinsCount", "Caption"), "125");
}

void GetMouseDownInterfaceSwitchesWidgetDelivery(SceneRig& rig) {
  // Visible="False" on GetMouseDownInterface turns off passing clicks to widgets.
  EXPECT_FALSE(rig.scene.PassClicksToWidgets);
  rig.host.State = TDialogPrevState::Shop;
  // Even in the shop state the click is not forwarded to the widgets.
  rig.Click(10, 10);
  EXPECT_EQ(rig.host.Count("PressWidgets"), 0);
  EXPECT_EQ(rig.scene.Current, 1);  // the click still ends the pause
}

// ---- Files -----------------------------------------------------------------------------------

void AMissingFileEndsAtTheFirstTick(SceneRig& rig) {
  // With the archive off, the file cannot be found and LoadFromFile returns false.
  rig.host.Archive = false;
  EXPECT_FALSE(rig.scene.LoadFromFile("Nowhere.xml"));
  // Start is still called on the empty scene; the test expects that to work.
  rig.scene.Start(rig.now);
  EXPECT_THAT(rig.log.Lines('E'), ElementsAre("TDialog.LoadFromFile (Nowhere.xml, 0,...) File not found"));
  EXPECT_THAT(rig.scene.Commands, IsEmpty());
  // With no commands the first frame ends the scene.
  rig.Tick(16);
  EXPECT_EQ(rig.host.AfterDialog, 1);
}

void ARootOtherThanDialogGivesNoCommands(SceneRig& rig) {
  // A root named Dlg yields one warning, no commands, and an end at the first frame. "A" is never
  // created.
  EXPECT_THAT(rig.scene.Commands, IsEmpty());
  EXPECT_THAT(rig.log.Lines('W'), ElementsAre("TDialog.LoadFromFile (Scene.xml, -1,...) root is Dlg, not Dialog"));
  rig.Tick(16);
  EXPECT_EQ(rig.host.AfterDialog, 1);
  EXPECT_THAT(rig.Ids(), IsEmpty());
}

void AnUnterminatedCommentIsOneError(SceneRig& rig) {
  // An unclosed comment gives exactly one error naming the file and no warnings. The scene then
  // ends at the first frame.
  const auto errors = rig.log.Lines('E');
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr("TDialog.LoadFromFile (Scene.xml, -1,...)"));
  EXPECT_THAT(rig.log.Lines('W'), IsEmpty());
  rig.Tick(16);
  EXPECT_EQ(rig.host.AfterDialog, 1);
}

void BadAttributesKeepTheirDefaults(SceneRig& rig) {
  // Command 1 is the CreatePicture. Time="abc" logs an error and leaves Time at 0. Pos still reads
  // 7,8, and the unknown attribute is passed over without a log line.
  const TDialogList& c = rig.scene.Commands[1];
  EXPECT_EQ(c.ID, "B");
  EXPECT_EQ(c.Time, 0);
  EXPECT_EQ(c.Pos, (TDialogPoint{7, 8}));
  // An unknown element is kept as a command of no kind, with its element name.
  EXPECT_EQ(rig.scene.Commands[2].Kind, dkNone);
  EXPECT_EQ(rig.scene.Commands[2].Element, "Unknown");
  // Time="-50" becomes 0 without a log line. Visible="maybe" logs an error, yet HasVisible records
  // that the attribute was there and Visible is false.
  EXPECT_EQ(rig.scene.Commands[3].Time, 0);  // negative
  EXPECT_FALSE(rig.scene.Commands[3].Visible);
  EXPECT_TRUE(rig.scene.Commands[3].HasVisible);
  // A MouseDownRect with three numbers logs a warning and keeps the full 800×600 screen.
  EXPECT_EQ(rig.scene.Commands[4].MouseDownRect.Right, 800);
  EXPECT_EQ(rig.scene.Commands[4].MouseDownRect.Bottom, 600);
  EXPECT_THAT(rig.log.Lines('E'), ElementsAre("TDialog.GetDialogList (1) Time=\"abc\" is no number",
                                              "TDialog.GetDialogList (3) Visible=\"maybe\" is no number"));
  EXPECT_THAT(rig.log.Lines('W'), ElementsAre("TDialog.GetDialogList (4) MouseDownRect=\"1,2,3\" needs four numbers"));
}

void AnimationCyclesItsFrames(SceneRig& rig) {
  // "c.png:x" is malformed and skipped, which leaves b.png for 50 ms and c.png with the 100 ms
  // default.
  EXPECT_THAT(rig.log.Lines('W'), ElementsAre("TDialog.CreatePicture (G) AnimeFiles: 1 malformed entries skipped"));
  const TDialogObject* g = rig.Object("G");
  ASSERT_THAT(g->Frames, SizeIs(2));
  std::vector<std::string> shown;
  // Thirty 10 ms frames cover 300 ms: b for 0–50, c for 50–150, b for 150–200, c for 200–300.
  for (int i = 0; i < 30; ++i) {
    rig.Tick(10);
    // Only changes of picture are recorded, so each run of equal frames counts once.
    if (shown.empty() || shown.back() != g->FileName) shown.push_back(g->FileName);
  }
  EXPECT_THAT(shown, ElementsAre("b.png", "c.png", "b.png", "c.png"));
  EXPECT_EQ(g->Width, 30);
  // c.png is shown twice but loaded once. The base picture a.png and the two frames make three
  // loads.
  EXPECT_EQ(rig.host.Count("LoadPicture"), 3);  // a, then each frame once
}

// ---- Music and sounds -----------------------------------------------------------------------

void SavedMusicIsWhereAChangeIsHeading(SceneRig& rig) {
  // PlayMusic saves Map.wav, the target of the change still under way, not the Title.wav that is
  // audible.
  rig.Tick(16);
  EXPECT_EQ(rig.scene.SavedMusic, "Map.wav");
  EXPECT_EQ(rig.sound.TargetMusic(), "Agency.wav");
  EXPECT_THAT(rig.host.CallsOf("LoadMusic"), ElementsAre("LoadMusic Agency.wav"));
  // StopMusic returns to the saved music, so the target becomes Map.wav again.
  rig.Run(100);
  EXPECT_EQ(rig.sound.TargetMusic(), "Map.wav");
}

void StopMusicWithoutPlayMusicKeepsTheMusic(SceneRig& rig) {
  // With no PlayMusic in the scene, StopMusic leaves Title.wav as the target.
  rig.Run(100);
  EXPECT_EQ(rig.sound.TargetMusic(), "Title.wav");
  EXPECT_EQ(rig.host.AfterDialog, 1);
}

void PeriodicSoundsStopAtTheEnd(SceneRig& rig) {
  rig.Tick(16);
  // Step loops with the 450 ms interval given in its ID. DoorOpen has no interval, so it plays
  // once without Repeat.
  EXPECT_EQ(rig.Queued("Step"), 1);
  EXPECT_EQ(rig.Queued("DoorOpen"), 1);  // no positive interval: plays once
  EXPECT_FALSE(rig.sound.SoundEffects().back().Repeat);
  // Only Step is held as a periodic sound.
  EXPECT_THAT(rig.scene.PeriodicSounds(), ElementsAre("Step"));
  EXPECT_THAT(rig.log.Lines('W'), ElementsAre("TDialog.CreateEvent (1) periodic sound DoorOpen without a positive "
                                              "interval plays once"));
  // The third PlaySound has a non-numeric ID and is reported as an error.
  EXPECT_THAT(rig.log.Lines('E'), ElementsAre("TDialog.CreateEvent (2) PlaySound ID=\"soon\" is no number"));
  // The scene ends after its 300 ms pause, and ending it dequeues the periodic Step.
  rig.Run(400);
  EXPECT_EQ(rig.host.AfterDialog, 1);
  EXPECT_EQ(rig.Queued("Step"), 0);
  EXPECT_THAT(rig.scene.PeriodicSounds(), IsEmpty());
}

void StopSoundStopsItsOwnPlaySound(SceneRig& rig) {
  // Step is queued when the scene starts.
  EXPECT_EQ(rig.Queued("Step"), 1);
  // StopSound with Time 100 removes Step within these 200 ms and clears the periodic list.
  rig.Tick(200);
  EXPECT_EQ(rig.Queued("Step"), 0);
  EXPECT_THAT(rig.scene.PeriodicSounds(), IsEmpty());
}

// ---- Bump layers -----------------------------------------------------------------------------

// A relief with a slope in every direction, and a light of the same size.
void AddBumpPictures(SceneRig& rig, int lightWidth) {
  // Replaces the host's picture loader. The lambda holds rig by reference, so it must not be
  // called after rig is gone.
  rig.host.PictureLoader = [&rig, lightWidth](const std::string& name) {
    // A name that already has a surface loads again without being rebuilt.
    if (rig.surfaces.GetSurfaceIndex(name) >= 0) return true;
    const bool relief = name == "Relief.png";
    const int w = relief ? 800 : lightWidth, h = 600;
    // Names other than the two bump pictures get a 10×10 surface only if the host lists them in
    // Pictures.
    if (!relief && name != "Spot.jpg") return rig.host.Pictures.count(name) != 0 &&
                                              rig.surfaces.CreateSurface(name, 10, 10, name, true, 255);
    // Relief.png is 800×600. Spot.jpg is lightWidth×600, so a lightWidth other than 800 gives
    // pictures of two sizes.
    rig.surfaces.CreateSurface(name, w, h, name, false, 0);
    TKavSurface* s = rig.surfaces.GetSurface(name);
    // Three bytes per pixel. The relief's (7x + 3y) mod 256 slopes both ways, and the light 255 -
    // (x + y) mod 200 never falls below 56.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          s->Row(y)[3 * x + c] = static_cast<std::uint8_t>(relief ? (x * 7 + y * 3) % 256 : 255 - (x + y) % 200);
    return true;
  };
}

std::uint64_t Frame(SceneRig& rig, std::int64_t at) {
  // Clears MemorySurface, draws the scene at the given time, and returns an FNV-1a hash of the
  // pixels, so two frames compare as one number.
  rig.surfaces.FillSurfaceByValue("MemorySurface", 0);
  rig.scene.Draw("MemorySurface", at);
  return Fnv1a(rig.surfaces.GetSurface("MemorySurface")->Pixels);
}

void BumpMadeTwiceIsConvertedOnce(SceneRig& rig) {
  // The first CreateBump has already made the converted surfaces. The second, after the click,
  // uses the same files.
  const int before = rig.surfaces.SurfaceCount();
  const std::vector<std::uint8_t> first = rig.surfaces.GetSurface("Relief.pngBasic")->Pixels;
  rig.Tick(16);
  rig.Click(1, 1);
  rig.Tick(16);
  // No surface was added and Relief.pngBasic was not converted a second time.
  EXPECT_EQ(rig.surfaces.SurfaceCount(), before);
  EXPECT_EQ(rig.surfaces.GetSurface("Relief.pngBasic")->Pixels, first);
  EXPECT_THAT(rig.log.Lines('W'), IsEmpty());
  EXPECT_THAT(rig.log.Lines('E'), IsEmpty());
  // Frame a is drawn last, so MemorySurface holds frame a for the non-zero check.
  const std::uint64_t b = Frame(rig, rig.now + 60), c = Frame(rig, rig.now + 36000), a = Frame(rig, rig.now);
  const std::vector<std::uint8_t>& pixels = rig.surfaces.GetSurface("MemorySurface")->Pixels;
  EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v != 0; }));
  // At one pixel per 60 ms, 600 pixels take 36000 ms, so a frame 36000 ms later repeats a.
  EXPECT_NE(a, b);  // the relief scrolls a pixel every 60 ms
  EXPECT_EQ(a, c);  // and repeats every 600 pixels
  // Free removes the bump's source pictures along with every surface derived from them.
  rig.scene.Free();
  for (const char* name : {"Relief.png", "Relief.pngBasic", "Spot.jpg", "Spot.jpgBasic", "Relief.pngbuffer"})
    EXPECT_LT(rig.surfaces.GetSurfaceIndex(name), 0) << name;
}

void ReliefAndLightOfTwoSizesDrawNothing(SceneRig& rig) {
  // A 400-wide light against an 800-wide relief gives one error naming both files.
  const auto errors = rig.log.Lines('E');
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr("Relief.png"));
  EXPECT_THAT(errors[0], HasSubstr("Spot.jpg"));
  rig.Tick(16);
  // The bump draws nothing: two frames 60 ms apart are equal and entirely zero.
  EXPECT_EQ(Frame(rig, rig.now), Frame(rig, rig.now + 60));
  const std::vector<std::uint8_t>& pixels = rig.surfaces.GetSurface("MemorySurface")->Pixels;
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 0; }));
  // Neither the relief nor its buffer is kept after the size mismatch.
  EXPECT_LT(rig.surfaces.GetSurfaceIndex("Relief.pngbuffer"), 0);
  EXPECT_LT(rig.surfaces.GetSurfaceIndex("Relief.png"), 0);
}

// ---- Effects, pictures, messages, freeing -----------------------------------------------------

void LoadDot(SceneRig& rig) {
  // Both keys load the same file, so efSceneSpot.xml is a second effect with identical content.
  ASSERT_TRUE(rig.surfaces.LoadEffectFromFile("efSceneDot.xml", DataPath("efSceneDot.xml")));
  ASSERT_TRUE(rig.surfaces.LoadEffectFromFile("efSceneSpot.xml", DataPath("efSceneDot.xml")));
  // A 4×4 surface filled with 255.
  rig.surfaces.CreateSurface("Dot.png", 4, 4, "Dot.png", true, 255);
  rig.surfaces.FillSurfaceByValue("Dot.png", 255);
}

void LoadDotAndAList(SceneRig& rig) {
  LoadDot(rig);
  // This list exists before the scene, so the scene's Free must leave it in place.
  rig.surfaces.AddEffectList("efSceneDot.xmlList");  // the game's, before the scene
  AddBumpPictures(rig, 800);
}

void AnEffectBurstsRestartsAndIsDeleted(SceneRig& rig) {
  const std::string list = "efSceneDot.xmlList";
  // The effect list holds one running effect after the scene starts.
  EXPECT_EQ(rig.surfaces.EffectListSize(list), 1);
  rig.Tick(16);
  const std::uint64_t drawn = Frame(rig, rig.now);
  // The first frame puts something on screen near the effect's Pos of 100,120.
  EXPECT_NE(rig.surfaces.GetSurface("MemorySurface")->Pixels[(126 * 800 + 105) * 3], 0);
  // After 1200 ms the burst has burnt out and the list is empty.
  rig.Run(1200);
  EXPECT_EQ(rig.surfaces.EffectListSize(list), 0);  // burnt out
  rig.Click(1, 1);
  rig.Tick(16);
  // ChangePicture with Type Effect starts the burst again. A frame 16 ms in matches the first
  // frame.
  EXPECT_EQ(rig.surfaces.EffectListSize(list), 1);  // started again at the object's place
  EXPECT_EQ(Frame(rig, rig.now + 16), drawn);
  rig.Click(1, 1);
  rig.Tick(16);
  // DeleteEffect removes the whole list, but the Burst object stays and draws nothing.
  EXPECT_LT(rig.surfaces.GetEffectListIndex(list), 0);
  EXPECT_NE(rig.Object("Burst"), nullptr);  // stays, draws nothing
  // The reference into MemorySurface is taken before the draw below, so the check reads that
  // frame.
  const std::vector<std::uint8_t>& pixels = rig.surfaces.GetSurface("MemorySurface")->Pixels;
  Frame(rig, rig.now);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 0; }));
  EXPECT_THAT(rig.log.Lines('E'), IsEmpty());
}

void FreeRemovesWhatTheSceneMadeOnly(SceneRig& rig) {
  // After the 100 ms pause the scene has ended, yet its effect list and bump buffer remain until
  // Free.
  rig.Run(200);
  EXPECT_EQ(rig.host.AfterDialog, 1);
  EXPECT_GE(rig.surfaces.GetEffectListIndex("efSceneSpot.xmlList"), 0);
  EXPECT_GE(rig.surfaces.GetSurfaceIndex("Relief.pngbuffer"), 0);
  // A Step sound the scene did not start, which Free must keep.
  rig.sound.AddSoundEffect("Step", 100, -1, true, 450);  // the game's own step, not the scene's
  // Free is called twice. Every check below holds after the second call.
  rig.scene.Free();
  rig.scene.Free();
  EXPECT_LT(rig.surfaces.GetEffectListIndex("efSceneSpot.xmlList"), 0);
  // The game's list, which existed before the scene, survives. The scene's spot list is gone.
  EXPECT_GE(rig.surfaces.GetEffectListIndex("efSceneDot.xmlList"), 0);
  for (const char* name : {"Relief.png", "Relief.pngBasic", "Spot.jpg", "Spot.jpgBasic", "Relief.pngbuffer"})
    EXPECT_LT(rig.surfaces.GetSurfaceIndex(name), 0) << name;
  EXPECT_GE(rig.surfaces.GetSurfaceIndex("a.png"), 0);  // pictures belong to the game
  EXPECT_EQ(rig.Queued("Step"), 1);
}

void PicturesDrawInOrderFromTheirTime(SceneRig& rig) {
  // Reads the first byte of the pixel at (x, y) in an 800-wide, three-byte-per-pixel surface.
  auto pixel = [&](int x, int y) { return rig.surfaces.GetSurface("MemorySurface")->Pixels[(y * 800 + x) * 3]; };
  rig.Tick(16);
  Frame(rig, rig.now + 1);
  // b is created after a, so where they overlap b's value is seen.
  EXPECT_EQ(pixel(15, 25), 100);  // b over a
  EXPECT_EQ(pixel(12, 22), 100);
  // H has no Visible attribute and stays hidden. Z has no Alpha and draws nothing.
  EXPECT_EQ(pixel(300, 300), 0);  // the hidden one
  EXPECT_EQ(pixel(500, 500), 0);  // alpha 0
  const TDialogObject* tail = rig.Object("WGame_LDialog1_");
  ASSERT_NE(tail, nullptr);
  // At exactly AppearTime the tail is not drawn; one millisecond later it is.
  Frame(rig, tail->AppearTime);
  EXPECT_EQ(pixel(tail->X + 1, tail->Y + 1), 0);  // not yet
  Frame(rig, tail->AppearTime + 1);
  EXPECT_EQ(pixel(tail->X + 1, tail->Y + 1), 255);
}

void DrawPersInLigthDrawsTheHeroine(SceneRig& rig) {
  // The background is loaded first, then two heroine pictures. Nowhere.jpg is never requested.
  EXPECT_THAT(rig.host.CallsOf("LoadPicture"),
              ElementsAre("LoadPicture map_back_0.jpg", "LoadPicture Pers1_1_InMap.png", "LoadPicture pers1_1.png"));
  const auto& back = rig.surfaces.GetSurface("map_back_0.jpg")->Pixels;
  // The drawing starts at x=400 and ends before y=312. Pixels just outside keep the background's
  // value.
  EXPECT_EQ(back[(12 * 800 + 399) * 3], 30);  // left of her
  EXPECT_NE(back[(12 * 800 + 400) * 3], 30);
  EXPECT_NE(back[(311 * 800 + 579) * 3], 30);
  EXPECT_EQ(back[(312 * 800 + 579) * 3], 30);  // below her
  EXPECT_THAT(rig.log.Lines('E'), IsEmpty());
  EXPECT_THAT(rig.log.Lines('W'), IsEmpty());
}

void TheLastCommandRunsThenTheSceneEnds(SceneRig& rig) {
  // The pause lasts 1 ms and Last has Time 100. After 100 ms it has not run; one more millisecond
  // runs it.
  rig.Tick(100);
  EXPECT_THAT(rig.Ids(), IsEmpty());
  rig.Tick(1);
  EXPECT_THAT(rig.Ids(), ElementsAre("Last"));
  // The last command ran but the scene has not ended yet. The following frame ends it.
  EXPECT_EQ(rig.host.AfterDialog, 0);
  rig.Tick(16);
  EXPECT_EQ(rig.host.AfterDialog, 1);
}

void PlayMusicSavesTheCurrentMusic(SceneRig& rig) {
  rig.Tick(16);
  // PlayMusic saves the music that was playing, Title.wav, and StopMusic restores it.
  EXPECT_EQ(rig.scene.SavedMusic, "Title.wav");
  rig.Run(100);
  EXPECT_EQ(rig.sound.TargetMusic(), "Title.wav");
}

void SetUpPendingMusic(SceneRig& rig) {
  // Title.wav starts playing, and a change to Map.wav is begun after it.
  rig.sound.PlayMusic("Title.wav", 100, true, true, 100);
  rig.sound.ChangeMusic("Map.wav");  // the new game's change, still under way
}
void SetUpTitleMusic(SceneRig& rig) { rig.sound.PlayMusic("Title.wav", 100, true, true, 100); }
void SetUpCoins(SceneRig& rig) { rig.host.Coins = 100; }
// Adds a TRecordingWidget under WGame by class name.
void SetUpFader(SceneRig& rig) { rig.ui.AddObject("WGame_LFader", "WGame", "TRecordingWidget"); }
void SetUpBump(SceneRig& rig) { AddBumpPictures(rig, 800); }
// A 400-wide light against the 800-wide relief.
void SetUpSmallLight(SceneRig& rig) { AddBumpPictures(rig, 400); }
// Loads the background that DrawPersInLigth draws into.
void SetUpBack(SceneRig& rig) { rig.host.LoadPicture("map_back_0.jpg"); }

// ---- Prev state forwarding (its own table below) ---------------------------------------------

const SceneCase kCases[] = {
    {"TimesCountFromTheClick",
     R"(<Dialog><Pause Mouse="Left"/><CreatePicture ID="A" Time="500"/><CreatePicture ID="B" Time="800"/>
        <Pause Time="5000"/></Dialog>)",
     TimesCountFromTheClick},
    {"OnlyTheRightClickEndsTheWait",
     R"(<Dialog><Pause Mouse="Left" MouseDownRect="100,100,200,200"/><CreatePicture ID="After"/>
        <Pause Time="5000"/></Dialog>)",
     OnlyTheRightClickEndsTheWait},
    {"AClickPassesOverTheNextTimedPause",
     R"(<Dialog><CreatePicture ID="A"/><Pause Time="3000" Mouse="Left"/><CreatePicture ID="B" Time="200"/>
        <Pause Time="9000"/></Dialog>)",
     AClickPassesOverTheNextTimedPause},
    {"APauseForTheFishIgnoresClicks",
     R"(<Dialog><Pause Mouse="Left" SelectOnFish="3"/><CreatePicture ID="Never"/><EndForSkip/>
        <CreatePicture ID="Clean"/><Pause Time="100"/></Dialog>)",
     APauseForTheFishIgnoresClicks},
    {"MouseDownRectInAnyPlace",
     R"(<Dialog><Pause MouseDownRect="0,0,10,10" Mouse="Left"/><Pause Mouse="Left" MouseDownRect="0,0,10,10"/>
        <Pause Mouse="Left"/><CreatePicture ID="Done"/><Pause Time="500"/></Dialog>)",
     MouseDownRectInAnyPlace},
    {"ALineAfterAnUntimedPauseIsNeverLost",
     R"(<Dialog><CreatePattern ID="Line"><ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Caption="%%Text"
        Visible="True"/><Pause Mouse="Left"/></CreatePattern><Pattern ID="Line" VText="WDialogTexts_L1"/>
        <Pattern ID="Line" VText="WDialogTexts_L2"/></Dialog>)",
     ALineAfterAnUntimedPauseIsNeverLost},
    {"SkipAreaJumpsToTheCleanUpOnce",
     R"(<Dialog><CreateButton InterfaceObject="WGame_BSkip"/><CreateButton InterfaceObject="WGame_BOther"/>
        <Pause Mouse="Left"/><CreatePicture ID="Skipped"/><EndForSkip/><CreatePicture ID="Clean"/>
        <SendMessage ID="ShowMrak"/><Pause Time="800"/></Dialog>)",
     SkipAreaJumpsToTheCleanUpOnce},
    {"SkipWithoutEndForSkipEndsTheScene",
     R"(<Dialog><Pause Mouse="Left"/><CreatePicture ID="Skipped"/><Pause Mouse="Left"/></Dialog>)",
     SkipWithoutEndForSkipEndsTheScene},
    {"AWidgetSlidesUpAndEndsExactly",
     R"(<Dialog><ChangeInterfaceObject InterfaceObject="WGame_LPanel" Pos="0,600" PosFrom="0,600" PosTo="0,400"
        Duration="500"/><Pause Time="9000"/></Dialog>)",
     AWidgetSlidesUpAndEndsExactly},
    {"AMoveStartsWhereTheObjectIs",
     R"(<Dialog><ChangeInterfaceObject InterfaceObject="WGame_LPanel" Pos="0,0" PosFrom="0,600" PosTo="0,400"
        Duration="500"/><Pause Time="9000"/></Dialog>)",
     AMoveStartsWhereTheObjectIs},
    {"AFadeEndsWithinTwentyAndSetsTheEnd",
     R"(<Dialog><CreatePicture ID="P" FileName="a.png" Alpha="255" Visible="True"/>
        <ChangePicture ID="P" AlphaFrom="255" AlphaTo="0" Duration="1000"/><Pause Time="9000"/></Dialog>)",
     AFadeEndsWithinTwentyAndSetsTheEnd},
    {"AFadeIsHeldBetweenItsEnds",
     R"(<Dialog><ChangeInterfaceObject InterfaceObject="WGame_LFader" AlphaFrom="100" AlphaTo="250" Duration="1000"/>
        <Pause Time="9000"/></Dialog>)",
     AFadeIsHeldBetweenItsEnds, SetUpFader},
    {"DurationZeroReachesBothEndsAtTheNextTick",
     R"(<Dialog><CreatePicture ID="P" FileName="a.png" Pos="10,10" Visible="True"/>
        <ChangePicture ID="P" PosFrom="10,10" PosTo="300,40" AlphaFrom="0" AlphaTo="255" Duration="0"/>
        <Pause Time="9000"/></Dialog>)",
     DurationZeroReachesBothEndsAtTheNextTick},
    {"AlphaAboveAByteIsClampedWithOneWarning",
     R"(<Dialog><Pause Time="1"/><CreatePicture ID="P" Alpha="300" AlphaFrom="-4" AlphaTo="999"/></Dialog>)",
     AlphaAboveAByteIsClampedWithOneWarning},
    {"PatternsExpandOneLevel",
     R"(<Dialog><SendMessage ID="First"/>
        <Pattern ID="Line" VText="WDialogTexts_L1" VPos="40,150"/>
        <Pattern VText="no ID: nothing"/><Pattern ID="Unknown" VText="nothing"/>
        <Pattern ID="Line" VText="WDialogTexts_L2" VPos="60,40"/>
        <CreatePattern ID="Line"><ChangeInterfaceObject Caption="%%Text" Pos="%%Pos"/>
          <Pause Caption="%%Other"/><Pattern ID="Line" VText="not expanded"/></CreatePattern>
        <SendMessage ID="Last"/></Dialog>)",
     PatternsExpandOneLevel},
    {"TailsFollowTheBalloon",
     R"(<Dialog><ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Pos="100,50" Corner="RD" Visible="True"
        PictureOutputMode="omEffect" Width="200"/><Pause Mouse="Left"/>
        <ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Pos="60,40" Corner="DL" Visible="True"/>
        <Pause Mouse="Left"/><ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Corner="LD" Visible="False"/>
        <Pause Time="9000"/></Dialog>)",
     TailsFollowTheBalloon},
    {"AClickAreaOnAPageUsesTheScreenRectangle",
     R"(<Dialog><CreateButton ID="Go" InterfaceObject="WBox_PPage_BGo"/><Pause Time="9000"/></Dialog>)",
     AClickAreaOnAPageUsesTheScreenRectangle},
    {"ATypingBalloonBlocksClicksUntilComplete",
     R"(<Dialog><ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Caption="WDialogTexts_L1"
        Visible="True"/><Pause Mouse="Left"/><ChangeInterfaceObject InterfaceObject="WGame_LDialog1"
        Visible="False" Caption="WDialogTexts_L2"/><Pause Time="9000"/></Dialog>)",
     ATypingBalloonBlocksClicksUntilComplete},
    {"StartDisablesTheMenuAndSaysSo", R"(<Dialog><Pause Time="10"/></Dialog>)", StartDisablesTheMenuAndSaysSo},
    {"CoinsAreAddedAndShown", R"(<Dialog><SendMessage ID="AddCoins" Caption="25"/><Pause Time="10"/></Dialog>)",
     CoinsAreAddedAndShown, SetUpCoins},
    {"GetMouseDownInterfaceSwitchesWidgetDelivery",
     R"(<Dialog><SendMessage ID="GetMouseDownInterface" Visible="False"/><Pause Time="5" Mouse="Left"/>
        <Pause Time="9000"/></Dialog>)",
     GetMouseDownInterfaceSwitchesWidgetDelivery},
    {"AMissingFileEndsAtTheFirstTick", nullptr, AMissingFileEndsAtTheFirstTick},
    {"ARootOtherThanDialogGivesNoCommands", R"(<Dlg><CreatePicture ID="A"/></Dlg>)",
     ARootOtherThanDialogGivesNoCommands},
    {"AnUnterminatedCommentIsOneError", R"(<Dialog><CreatePicture ID="A"/><!-- never closed </Dialog>)",
     AnUnterminatedCommentIsOneError},
    {"BadAttributesKeepTheirDefaults",
     R"(<Dialog><Pause Time="1"/><CreatePicture ID="B" Time="abc" Pos="7,8" Unknown="x"/><Unknown A="1"/>
        <Pause Time="-50" Visible="maybe"/><Pause MouseDownRect="1,2,3"/></Dialog>)",
     BadAttributesKeepTheirDefaults},
    {"AnimationCyclesItsFrames",
     R"(<Dialog><CreatePicture ID="G" FileName="a.png" AnimeFiles="b.png:50;c.png:x;c.png;" Visible="True"
        Alpha="255"/><Pause Time="9000"/></Dialog>)",
     AnimationCyclesItsFrames},
    {"SavedMusicIsWhereAChangeIsHeading",
     R"(<Dialog><Pause Time="1"/><PlayMusic FileName="Agency.wav"/><StopMusic Time="50"/>
        <Pause Time="9000"/></Dialog>)",
     SavedMusicIsWhereAChangeIsHeading, SetUpPendingMusic},
    {"StopMusicWithoutPlayMusicKeepsTheMusic", R"(<Dialog><Pause Time="1"/><StopMusic/></Dialog>)",
     StopMusicWithoutPlayMusicKeepsTheMusic, SetUpTitleMusic},
    {"PeriodicSoundsStopAtTheEnd",
     R"(<Dialog><PlaySound FileName="Step" Caption="Periodic" ID="450"/>
        <PlaySound FileName="DoorOpen" Caption="Periodic"/><PlaySound FileName="DoorOpen" ID="soon"/>
        <Pause Time="300"/></Dialog>)",
     PeriodicSoundsStopAtTheEnd},
    {"StopSoundStopsItsOwnPlaySound",
     R"(<Dialog><PlaySound FileName="Step" Caption="Periodic" ID="450"/><StopSound FileName="Step" Time="100"/>
        <Pause Time="9000"/></Dialog>)",
     StopSoundStopsItsOwnPlaySound},
    {"BumpMadeTwiceIsConvertedOnce",
     R"(<Dialog><CreateBump ID="Curtain" FileName="Relief.png" BlikName="Spot.jpg"/><Pause Mouse="Left"/>
        <CreateBump ID="Curtain2" FileName="Relief.png" BlikName="Spot.jpg"/>
        <ChangePicture ID="Curtain" Visible="True" Time="5"/><Pause Time="9000"/></Dialog>)",
     BumpMadeTwiceIsConvertedOnce, SetUpBump},
    {"ReliefAndLightOfTwoSizesDrawNothing",
     R"(<Dialog><CreateBump ID="Curtain" FileName="Relief.png" BlikName="Spot.jpg"/>
        <ChangePicture ID="Curtain" Visible="True"/><Pause Time="9000"/></Dialog>)",
     ReliefAndLightOfTwoSizesDrawNothing, SetUpSmallLight},
    {"AnEffectBurstsRestartsAndIsDeleted",
     R"(<Dialog><CreateEffect ID="Burst" FileName="efSceneDot.xml" Pos="100,120" Visible="True"/>
        <Pause Mouse="Left"/><ChangePicture ID="Burst" Type="Effect" Visible="True"/><Pause Mouse="Left"/>
        <DeleteEffect FileName="efSceneDot.xml"/><Pause Time="9000"/></Dialog>)",
     AnEffectBurstsRestartsAndIsDeleted, LoadDot},
    {"FreeRemovesWhatTheSceneMadeOnly",
     R"(<Dialog><CreateEffect ID="A" FileName="efSceneDot.xml"/><CreateEffect ID="B" FileName="efSceneSpot.xml"/>
        <CreateBump ID="C" FileName="Relief.png" BlikName="Spot.jpg"/><CreatePicture ID="P" FileName="a.png"/>
        <PlaySound FileName="Step" Caption="Periodic" ID="450"/><Pause Time="100"/></Dialog>)",
     FreeRemovesWhatTheSceneMadeOnly, LoadDotAndAList},
    {"PicturesDrawInOrderFromTheirTime",
     R"(<Dialog><CreatePicture ID="A" FileName="a.png" Pos="10,20" Alpha="255" Visible="True"/>
        <CreatePicture ID="B" FileName="b.png" Pos="12,22" Alpha="255" Visible="True"/>
        <CreatePicture ID="H" FileName="c.png" Pos="300,300" Alpha="255"/>
        <CreatePicture ID="Z" FileName="c.png" Pos="500,500" Visible="True"/>
        <ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Pos="100,300" Corner="LT" Visible="True"
        PictureOutputMode="omEffect"/><Pause Time="9000"/></Dialog>)",
     PicturesDrawInOrderFromTheirTime},
    {"DrawPersInLigthDrawsTheHeroine",
     R"(<Dialog><SendMessage ID="DrawPersInLigth" BlikName="Nowhere.jpg"/><Pause Time="9000"/></Dialog>)",
     DrawPersInLigthDrawsTheHeroine, SetUpBack},
    {"TheLastCommandRunsThenTheSceneEnds",
     R"(<Dialog><Pause Time="1"/><CreatePicture ID="Last" Time="100"/></Dialog>)", TheLastCommandRunsThenTheSceneEnds},
    {"PlayMusicSavesTheCurrentMusic",
     R"(<Dialog><Pause Time="1"/><PlayMusic FileName="Agency.wav"/><StopMusic Time="50"/><Pause Time="9000"/></Dialog>)",
     PlayMusicSavesTheCurrentMusic, SetUpTitleMusic},
};

// Each kCases row is one test of this fixture.
class Scenes : public ::testing::TestWithParam<SceneCase> {};

// Order per row: optional setup, then load and start unless Scene is null, then the row's checks
// on a fresh rig.
TEST_P(Scenes, Run) {
  SceneRig rig;
  const SceneCase& c = GetParam();
  if (c.Setup != nullptr) c.Setup(rig);
  if (c.Scene != nullptr) rig.LoadAndStart(c.Scene);
  c.Check(rig);
}

// Names each test after its row instead of its index.
INSTANTIATE_TEST_SUITE_P(Cases, Scenes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.Name; });

// ---- Many templates --------------------------------------------------------------------------

// The first template of an ID wins, however many templates the scene has.
class ManyTemplates : public ::testing::TestWithParam<int> {};

// The scene uses T2 before any template is defined. It then defines T(n-1) down to T0, a second
// T2, and finally uses T0.
TEST_P(ManyTemplates, TheFirstOfAnIdWins) {
  SceneRig rig;
  std::string xml = "<Dialog><Pattern ID=\"T2\"/>";
  for (int i = GetParam() - 1; i >= 0; --i)
    xml += "<CreatePattern ID=\"T" + std::to_string(i) + "\"><SendMessage ID=\"first " + std::to_string(i) +
           "\"/></CreatePattern>";
  xml += "<CreatePattern ID=\"T2\"><SendMessage ID=\"second\"/></CreatePattern><Pattern ID=\"T0\"/></Dialog>";
  rig.LoadAndStart(xml);
  std::vector<std::string> ids;
  for (const TDialogList& c : rig.scene.Commands) ids.push_back(c.ID);
  // The CreatePattern elements add no commands. Only the two uses appear, and the first T2 wins
  // over the later one.
  EXPECT_THAT(ids, ElementsAre("first 2", "first 0"));
}

// Every count is at least 3, so T2 and T0 are always defined.
INSTANTIATE_TEST_SUITE_P(Counts, ManyTemplates, ::testing::Values(3, 16, 17, 40));

// ---- Where a click that ends a pause also goes -------------------------------------------------

struct ForwardCase {
  TDialogPrevState State;
  bool PassToWidgets;
  TMouseButton Button;
  // Host calls expected from the one click, in order.
  std::vector<std::string> Calls;  // what the host receives
};

// Prints the enums as numbers so a failing row can be identified.
void PrintTo(const ForwardCase& c, std::ostream* out) {
  *out << static_cast<int>(c.State) << (c.PassToWidgets ? " pass " : " keep ") << static_cast<int>(c.Button);
}

class Forwarding : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(Forwarding, ByThePreviousState) {
  SceneRig rig;
  const ForwardCase& c = GetParam();
  // The previous state is set before loading, so it is in place when GetMouseDownInterface runs.
  rig.host.State = c.State;
  // The pause accepts both left and right buttons, so each row's button ends it.
  rig.LoadAndStart(std::string("<Dialog><SendMessage ID=\"GetMouseDownInterface\" Visible=\"") +
                   (c.PassToWidgets ? "True" : "False") + "\"/><Pause Time=\"5\" Mouse=\"Left,Right\"/>" +
                   "<Pause Time=\"9000\"/></Dialog>");
  // Calls made during load and start are cleared, leaving only those of the click.
  rig.host.Calls.clear();
  rig.Click(30, 40, c.Button);
  EXPECT_EQ(rig.host.Calls, c.Calls);
  EXPECT_EQ(rig.scene.Current, 1);
  rig.host.Calls.clear();
  rig.Click(30, 40, TMouseButton::mbMiddle);  // not in the pause's list: nothing at all
  EXPECT_THAT(rig.host.Calls, IsEmpty());
}

// GamePlay forwards to the game with or without PassToWidgets. Shop reaches the widgets only when
// passing is on. Other forwards nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Forwarding,
    ::testing::Values(ForwardCase{TDialogPrevState::GamePlay, true, TMouseButton::mbLeft, {"LeftMouseDownInGame"}},
                      ForwardCase{TDialogPrevState::GamePlay, false, TMouseButton::mbRight, {"RightMouseDownInGame"}},
                      ForwardCase{TDialogPrevState::Shop, true, TMouseButton::mbLeft, {"PressWidgets Left 30 40"}},
                      ForwardCase{TDialogPrevState::Shop, false, TMouseButton::mbLeft, {}},
                      ForwardCase{TDialogPrevState::Other, true, TMouseButton::mbRight, {}}));

// ---- AnimeFiles text ----------------------------------------------------------------------------

struct AnimeCase {
  const char* Text;
  std::vector<std::pair<std::string, int>> Frames;
  // The number of entries skipped as malformed.
  int Bad;
};

class AnimeFiles : public ::testing::TestWithParam<AnimeCase> {};

TEST_P(AnimeFiles, Parse) {
  // Starts at -1 so even a count of 0 must be written by ParseAnimeFiles.
  int bad = -1;
  const TAnime frames = ParseAnimeFiles(GetParam().Text, &bad);
  std::vector<std::pair<std::string, int>> got;
  for (const TOneAnime& f : frames) got.emplace_back(f.Picture, f.Time);
  EXPECT_EQ(got, GetParam().Frames);
  EXPECT_EQ(bad, GetParam().Bad);
}

// A missing time or an empty time after the colon gives 100. Spaces are trimmed, and empty entries
// are skipped without counting. In the fourth row, x, a missing name, 0 and -5 make four bad
// entries; only d.png is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimeFiles,
    ::testing::Values(AnimeCase{"G_1.png:160;G_2.png:120;G_3.png:160;", {{"G_1.png", 160}, {"G_2.png", 120}, {"G_3.png", 160}}, 0},
                      AnimeCase{"a.png;b.png:", {{"a.png", 100}, {"b.png", 100}}, 0},
                      AnimeCase{" a.png : 40 ;;", {{"a.png", 40}}, 0},
                      AnimeCase{"a.png:x;:50;b.png:0;c.png:-5;d.png:70", {{"d.png", 70}}, 4},
                      AnimeCase{"", {}, 0}));

// ---- Damaged files ---------------------------------------------------------------------------

// A file cut short or otherwise damaged: at most one complaint naming the file, and the
// commands read before the damage still play.
struct DamagedCase {
  const char* Name;
  const char* Text;
  // Ids of the pictures on screen after the first tick.
  std::vector<std::string> Shown;  // the pictures on screen after the first tick
  bool Complaint;                  // one error or warning naming the file (else none)
};

// Prints the row by its name.
std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.Name; }

class DamagedFiles : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFiles, OneComplaintAndWhatWasReadPlays) {
  const DamagedCase& c = GetParam();
  SceneRig rig;
  rig.LoadAndStart(c.Text);
  // Errors and warnings are merged, so "one complaint" allows either kind but not both.
  std::vector<std::string> faults = rig.log.Lines('E');
  for (const std::string& w : rig.log.Lines('W')) faults.push_back(w);
  if (c.Complaint) {
    ASSERT_THAT(faults, SizeIs(1));
    EXPECT_THAT(faults[0], HasSubstr("TDialog.LoadFromFile (Scene.xml, -1,...)"));
  } else {
    EXPECT_THAT(faults, IsEmpty());
  }
  // One frame lets the commands read before the damage run.
  rig.Tick(16);
  EXPECT_EQ(rig.Ids(), c.Shown);
}

// Cuts inside a tag, after an element name, or inside the closing tag keep only whole elements. A
// whole element with no closing tag still draws a complaint. Blanks and comments after the root
// are quiet, as is a declaration with a self-closed root. The row with an unclosed comment after
// the root expects a complaint and nothing shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(
        DamagedCase{"CutInsideATag", R"(<Dialog><CreatePicture ID="A" FileName="a.png"/><CreatePicture ID="B" FileName="b.png" Pos="1)", {"A"}, true},
        DamagedCase{"CutAfterAName", R"(<Dialog><CreatePicture ID="A" FileName="a.png"/><CreatePict)", {"A"}, true},
        DamagedCase{"CutAfterAWholeElement", R"(<Dialog><CreatePicture ID="A" FileName="a.png"/><CreatePicture ID="B" FileName="b.png"/>)", {"A", "B"},
                    true},
        DamagedCase{"CutInsideTheClosingTag", R"(<Dialog><CreatePicture ID="A" FileName="a.png"/></Dia)", {"A"}, true},
        DamagedCase{"OnlyTheRootsStart", "<Dialog>\n", {}, true},
        DamagedCase{"NoElementAtAll", "just some words", {}, true},
        DamagedCase{"BrokenAttributesAndCut", R"(<Dialog><CreatePicture ID="A" FileName="a.png" Pos=7/><Pause)", {"A"}, true},
        DamagedCase{"ClosedThenBlanksAndComments",
                    "<Dialog><CreatePicture ID=\"A\" FileName=\"a.png\"/></Dialog>\r\n<!-- the end -->\n  <!-- really -->\n", {"A"},
                    false},
        DamagedCase{"ARootWrittenAsOneElement", "<?xml version=\"1.0\"?>\n<Dialog/>\n", {}, false},
        DamagedCase{"ACommentAfterTheRootCutShort", R"(<Dialog><CreatePicture ID="A" FileName="a.png"/></Dialog><!-- never)", {},
                    true}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace kav::test
