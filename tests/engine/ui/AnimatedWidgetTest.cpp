// Interface effects and their timelines, sprite-sheet animations and figures: what
// they do at each tick of the clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/KavInterfaceEffect.h"
#include "engine/ui/KavMoving.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

// Each test builds one window W of 400 × 300 from the widget text it passes to Open and shows it
// modally. `log` collects the engine's log lines. `rig` holds the interface engine and a fake
// renderer: its Log records calls, and its EffectFinished lets a test say when an effect has
// ended.
class AnimatedTest : public ::testing::Test {
 protected:
  void Open(const std::string& widgets) {
    ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) + widgets)));
    rig.ui.ShowModal("W");
  }
  // The log lines of the fake renderer that name the effect.
  std::vector<std::string> EffectLog(const std::string& effect) const {
    // The name is matched with a space on each side, so "Restart Spark 1000" counts for "Spark"
    // but a longer name that begins with "Spark" does not.
    std::vector<std::string> out;
    for (const std::string& line : rig.graphic->Log)
      if (line.find(" " + effect + " ") != std::string::npos) out.push_back(line);
    return out;
  }
  // True only when the log holds the exact line "Restart <effect> <tick>", for example "Restart
  // Spark 1000"; a restart at any other tick does not count.
  bool Restarted(const std::string& effect, std::int64_t tick) const {
    const auto log = EffectLog(effect);
    return std::find(log.begin(), log.end(), "Restart " + effect + " " + std::to_string(tick)) != log.end();
  }
  // Counts the effect's lines that begin with "Restart" (rfind at position 0 is a prefix test).
  // The renderer's Clear empties Log, so the count covers only the calls since the last Clear.
  int Restarts(const std::string& effect) const {
    const auto log = EffectLog(effect);
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Restart", 0) == 0; }));
  }

  CapturedLog log;
  WidgetRig rig;
};

// An interface effect inside W at (50, 60); autoRun picks "True" or "False" for AutoRun.
std::string Effect(const std::string& name, const std::string& effect, bool autoRun) {
  return Obj("TKavInterfaceEffect", name, "W",
             {{"Left", "50"}, {"Top", "60"}, {"KavEffectName", effect}, {"AutoRun", autoRun ? "True" : "False"},
              {"Visible", "True"}});
}

// ---- Interface effects ------------------------------------------------------------------

TEST_F(AnimatedTest, AnAutoRunEffectLoops) {
  Open(Effect("W_IESpark", "Spark", true));
  auto* fx = rig.Get<TKavInterfaceEffect>("W_IESpark");
  // The first update starts an auto-run effect at that update's tick.
  rig.ui.UpDateObjects(1000);
  EXPECT_TRUE(Restarted("Spark", 1000));
  EXPECT_TRUE(fx->Started);
  // The log is cleared before Draw, so the single Effect record comes from this frame and sits at
  // the widget's Left and Top.
  rig.graphic->Clear();
  rig.ui.Draw();
  ASSERT_EQ(rig.graphic->Of("Effect", "Spark").size(), 1u);
  EXPECT_EQ(rig.graphic->Of("Effect", "Spark")[0].X, 50);
  EXPECT_EQ(rig.graphic->Of("Effect", "Spark")[0].Y, 60);
  rig.ui.UpDateObjects(1400);
  EXPECT_EQ(Restarts("Spark"), 0);  // none since the log was cleared
  // The fake renderer now reports Spark as finished, so the next update ends it: Started turns
  // false and Finished turns true.
  rig.graphic->EffectFinished["Spark"] = true;
  rig.ui.UpDateObjects(1800);  // ends
  EXPECT_FALSE(fx->Started);
  EXPECT_TRUE(fx->Finished);
  // With the flag lowered again, the following update 16 ms later restarts the effect, which is
  // how AutoRun loops.
  rig.graphic->EffectFinished["Spark"] = false;
  rig.ui.UpDateObjects(1816);  // and starts again on the next frame
  EXPECT_TRUE(Restarted("Spark", 1816));
}

TEST_F(AnimatedTest, AnEffectWithoutAutoRunPlaysOncePerRun) {
  // Without AutoRun the effect neither draws nor reaches the renderer until Run is set to "True".
  Open(Effect("W_IEOnce", "Once", false));
  auto* fx = rig.Get<TKavInterfaceEffect>("W_IEOnce");
  rig.ui.UpDateObjects(1000);
  rig.graphic->Clear();
  rig.ui.Draw();
  EXPECT_TRUE(rig.graphic->Log.empty());
  EXPECT_TRUE(rig.graphic->Of("Effect").empty());
  ASSERT_TRUE(rig.ui.SetObjectProperty("W_IEOnce", "Run", "True"));
  rig.ui.UpDateObjects(2000);
  EXPECT_TRUE(Restarted("Once", 2000));
  rig.graphic->EffectFinished["Once"] = true;
  // Once the effect finishes, Run reads back "False", so every further playing needs another Run.
  rig.ui.UpDateObjects(2300);
  EXPECT_EQ(ValueToText(rig.ui.GetObjectValue("W_IEOnce", "Run")), "False");
  rig.graphic->Clear();
  rig.ui.UpDateObjects(2400);
  rig.ui.Draw();
  EXPECT_TRUE(rig.graphic->Log.empty());
  EXPECT_TRUE(rig.graphic->Of("Effect").empty());
  EXPECT_FALSE(fx->Started);
}

// ---- Timelines ------------------------------------------------------------------------------

std::string Script(const std::string& script, bool replay) {
  // A timeline W_IEScript inside W; Replay picks whether it starts again once its entries are
  // done.
  return Obj("TKavInterfaceEffectScript", "W_IEScript", "W",
             {{"Script", script}, {"Replay", replay ? "True" : "False"}, {"Visible", "True"}});
}

TEST_F(AnimatedTest, AScriptRunsAndStopsEffectsAfterTheirDelays) {
  // The entries are separated by a space, by nothing and by a semicolon, and quoted with &quot;
  // entities. All three forms must parse into the three actions checked below.
  Open(Effect("W_IENext", "Next", false) + Effect("W_IEGlow", "Glow", false) +
       Script("0:RunEff=&quot;W_IENext&quot; 1500:StopEff=&quot;W_IENext&quot;700:RunEff=&quot;W_IEGlow&quot;", false));
  auto* script = rig.Get<TKavInterfaceEffectScript>("W_IEScript");
  ASSERT_EQ(script->Actions.size(), 3u);
  EXPECT_EQ(script->Actions[1].Delay, 1500);
  auto* next = rig.Get<TKavInterfaceEffect>("W_IENext");
  auto* glow = rig.Get<TKavInterfaceEffect>("W_IEGlow");
  struct Step {
    std::int64_t Tick;
    bool NextPlays, GlowPlays;
  };
  // Each delay counts from the timeline's first update and not from the entry before it. Next
  // stops at 10000 + 1500 = 11500 and Glow starts at 10000 + 700 = 10700, even though the 700
  // entry comes after the 1500 one. The pairs 10699/10700 and 11499/11500 check that an entry
  // falls due exactly at its delay.
  const Step steps[] = {{10000, true, false}, {10699, true, false}, {10700, true, true},
                        {11499, true, true},  {11500, false, true}, {12000, false, true}};
  for (const Step& s : steps) {
    rig.ui.UpDateObjects(s.Tick);
    EXPECT_EQ(next->Started, s.NextPlays) << s.Tick;
    EXPECT_EQ(glow->Started, s.GlowPlays) << s.Tick;
  }
  EXPECT_TRUE(Restarted("Next", 10000));
  EXPECT_TRUE(Restarted("Glow", 10700));
  // Log is never cleared in this test, so one restart means the later updates did not start Next
  // again while it was playing.
  EXPECT_EQ(Restarts("Next"), 1);
}

TEST_F(AnimatedTest, AReplayedScriptStartsAgainWhenItsEffectsHaveFinished) {
  Open(Effect("W_IEStar", "Star", false) + Script("0:RunEff=\"W_IEStar\";", true));
  rig.ui.UpDateObjects(1000);
  EXPECT_TRUE(Restarted("Star", 1000));
  // While Star plays, the replayed timeline does not restart it.
  rig.ui.UpDateObjects(1100);
  EXPECT_EQ(Restarts("Star"), 1);
  rig.graphic->EffectFinished["Star"] = true;
  rig.ui.UpDateObjects(1200);  // the effect ends
  // The timeline resets one update after its last effect has ended. Here that is 1210, because
  // Star ended at 1200.
  rig.ui.UpDateObjects(1210);  // every entry done: the timeline resets
  EXPECT_FALSE(rig.Get<TKavInterfaceEffectScript>("W_IEScript")->Started);
  rig.graphic->EffectFinished["Star"] = false;
  rig.ui.UpDateObjects(1220);  // and starts from its first entry
  EXPECT_TRUE(Restarted("Star", 1220));
  EXPECT_EQ(Restarts("Star"), 2);
}

TEST_F(AnimatedTest, AScriptNamingAMissingWidgetLogsOnceAndIgnoresIt) {
  Open(Effect("W_IEReal", "Real", false) + Obj("TKavLabel", "W_LText", "W") +
       Script("0:RunEff=\"W_Nope\" 0:RunEff=\"W_LText\" 100:RunEff=\"W_IEReal\"", true));
  EXPECT_EQ(log.Lines("[TKavInterfaceEffectScript.SetScript] - Effect: \"W_Nope\" not found!").size(), 1u);
  EXPECT_EQ(log.Lines("\"W_LText\" is not an interface effect").size(), 1u);
  // The errors after loading are saved, so the comparison below proves that updates from 1000 to
  // 1300 add no error for the skipped entries.
  const auto errors = log.Errors();
  for (std::int64_t t = 1000; t <= 1300; t += 50) rig.ui.UpDateObjects(t);
  EXPECT_EQ(log.Errors(), errors);
  // The valid entry's 100 ms delay makes it due at 1000 + 100 = 1100.
  EXPECT_TRUE(Restarted("Real", 1100));
}

TEST_F(AnimatedTest, ClosingTheWindowResetsScriptsAndEffects) {
  Open(Effect("W_IEA", "A", false) + Script("0:RunEff=\"W_IEA\"", false));
  rig.ui.UpDateObjects(1000);
  auto* a = rig.Get<TKavInterfaceEffect>("W_IEA");
  ASSERT_TRUE(a->Started);
  ASSERT_TRUE(a->GetRun());
  // Hiding the window clears the effect's Started and Run and the timeline's Started. Showing it
  // again therefore runs entry 0 anew, measured from the update at 5000.
  rig.ui.HideModal("W");
  EXPECT_FALSE(a->Started);
  EXPECT_FALSE(a->GetRun());
  EXPECT_FALSE(rig.Get<TKavInterfaceEffectScript>("W_IEScript")->Started);
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(5000);  // the timeline starts over
  EXPECT_TRUE(Restarted("A", 5000));
}

// ---- Sprite-sheet animations ------------------------------------------------------------------

std::string Moving(const std::string& name, const std::string& picture,
                   const std::vector<std::pair<std::string, std::string>>& extra = {},
                   const std::string& parent = "W") {
  // Every Moving starts at (10, 20) with a size of 50 × 50. The extra properties are appended
  // after these defaults. AMovingSizesAndPlacesByOneCell relies on its later Width and Height
  // taking effect.
  std::vector<std::pair<std::string, std::string>> props = {{"Left", "10"}, {"Top", "20"}, {"Width", "50"},
                                                            {"Height", "50"}, {"Picture", picture}, {"Visible", "True"}};
  props.insert(props.end(), extra.begin(), extra.end());
  return Obj("TKavMoving", name, parent, props);
}

TEST_F(AnimatedTest, AMovingShowsTheFrameOfTheTick) {
  rig.graphic->Sizes["Fish.png"] = {200, 100};  // 2 rows of 4 cells of 50 x 50
  // As the cases in this file show, the fields are name:rows:columns:frames:still frame:frame
  // time:delay, and each segment ends with ";".
  Open(Moving("W_Fish", "Fish.png:2:4:8:0:100:0;"));
  struct Frame {
    std::int64_t Tick;
    int Index;
    TRect Cell;
  };
  // The frame is (tick mod 800) / 100, because there are 8 frames of 100 ms. The cell's column is
  // frame mod 4 and its row is frame / 4. For example, 1034 mod 800 = 234 gives frame 2, which is
  // column 2, x 100 to 150 of row 0. Tick 450 gives frame 4, which is row 1, column 0.
  const Frame frames[] = {{0, 0, {0, 0, 50, 50}},     {99, 0, {0, 0, 50, 50}},    {100, 1, {50, 0, 100, 50}},
                          {450, 4, {0, 50, 50, 100}}, {799, 7, {150, 50, 200, 100}}, {800, 0, {0, 0, 50, 50}},
                          {1034, 2, {100, 0, 150, 50}}};
  auto* fish = rig.Get<TKavMoving>("W_Fish");
  for (const Frame& f : frames) {
    rig.ui.UpDateObjects(f.Tick);
    EXPECT_EQ(fish->CurrentFrame, f.Index) << f.Tick;
    rig.blits->Blits.clear();
    rig.ui.Draw();
    const auto drawn = rig.blits->BlitsOf("Fish.png");
    // Each Draw blits only the current cell, as a source rectangle, at the widget's own position.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].X, 10);
    EXPECT_EQ(drawn[0].Y, 20);
    EXPECT_EQ(drawn[0].Rect.Left, f.Cell.Left) << f.Tick;
    EXPECT_EQ(drawn[0].Rect.Top, f.Cell.Top) << f.Tick;
    EXPECT_EQ(drawn[0].Rect.Right, f.Cell.Right) << f.Tick;
    EXPECT_EQ(drawn[0].Rect.Bottom, f.Cell.Bottom) << f.Tick;
  }
  std::vector<std::string> names;
  // Only the sheet's file name is reported, without the description after it.
  fish->GetPictureNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"Fish.png"});
}

TEST_F(AnimatedTest, SegmentsFollowEachOtherInALoop) {
  rig.graphic->Sizes["A.png"] = {40, 20};
  rig.graphic->Sizes["B.png"] = {30, 30};
  // A: 2 frames of 100 ms, ends at 200; B: a still picture after a 300 ms delay, ends
  // at 500.
  Open(Moving("W_Walk", "A.png:1:2:2:0:100:0;B.png:1:1:1:0:0:300;"));
  auto* walk = rig.Get<TKavMoving>("W_Walk");
  struct At {
    std::int64_t Tick;
    int Segment, Frame;
  };
  // Tick 200 still belongs to A, and its frame wraps to 0 (200 / 100 mod 2). B begins at 201. At
  // 500 the loop starts over, so 650 is 150 ms into A, which is frame 1.
  const At ats[] = {{0, 0, 0}, {150, 0, 1}, {200, 0, 0}, {201, 1, 0}, {499, 1, 0}, {500, 0, 0}, {650, 0, 1}};
  for (const At& a : ats) {
    rig.ui.UpDateObjects(a.Tick);
    EXPECT_EQ(walk->CurrentSegment, a.Segment) << a.Tick;
    EXPECT_EQ(walk->CurrentFrame, a.Frame) << a.Tick;
  }
}

TEST_F(AnimatedTest, ASegmentWithoutFrameTimeShowsItsStillFrameForever) {
  rig.graphic->Sizes["S.png"] = {80, 20};
  // A frame time of 0 holds the still frame at every tick. W_Late asks for still frame 9 of 4
  // frames and shows frame 3.
  Open(Moving("W_Still", "S.png:1:4:4:2:0:0;") + Moving("W_Late", "S.png:1:4:4:9:0:0;"));
  for (std::int64_t t : {1000, 1001, 5555, 99999}) {
    rig.ui.UpDateObjects(t);
    EXPECT_EQ(rig.Get<TKavMoving>("W_Still")->CurrentFrame, 2) << t;
    EXPECT_EQ(rig.Get<TKavMoving>("W_Late")->CurrentFrame, 3) << t;  // still frame past the end: the last
  }
}

TEST_F(AnimatedTest, TwoWindowsShowTheSameFrameAtTheSameMoment) {
  rig.graphic->Sizes["Fish.png"] = {200, 100};
  ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W1", "") + Moving("W1_Fish", "Fish.png:2:4:8:0:100:0;", {}, "W1") +
                                 Obj("TKavForm", "W2", "") + Moving("W2_Fish", "Fish.png:2:4:8:0:100:0;", {}, "W2"))));
  rig.ui.ShowModal("W1");
  rig.ui.UpDateObjects(1030);
  rig.ui.ShowModal("W2");  // opened 250 ms later
  // The frame comes from the absolute tick, not from when the window opened, so both fish agree.
  // For example, 1333 mod 800 = 533 gives frame 5.
  for (std::int64_t t : {1280, 1333, 1710}) {
    rig.ui.UpDateObjects(t);
    EXPECT_EQ(rig.Get<TKavMoving>("W1_Fish")->CurrentFrame, rig.Get<TKavMoving>("W2_Fish")->CurrentFrame) << t;
    EXPECT_EQ(rig.Get<TKavMoving>("W2_Fish")->CurrentFrame, (t % 800) / 100) << t;
  }
}

TEST_F(AnimatedTest, AMovingSizesAndPlacesByOneCell) {
  rig.graphic->Sizes["Fish.png"] = {200, 100};
  // asPicture sizes the widget to one 50 × 50 cell, not to the whole 200 × 100 sheet. At 90 × 70,
  // centred and bottom-aligned, the cell lands at ((90 − 50) / 2, 70 − 50) = (20, 20).
  Open(Moving("W_Fish", "Fish.png:2:4:8:0:100:0;", {{"AutoSize", "asPicture"}}) +
       Moving("W_Centred", "Fish.png:2:4:8:0:100:0;",
              {{"Width", "90"}, {"Height", "70"}, {"PictureHAlign", "phaCenter"}, {"PictureVAlign", "pvaBottom"}}));
  auto* fish = rig.Get<TKavMoving>("W_Fish");
  EXPECT_EQ(fish->GetWidth(), 50);
  EXPECT_EQ(fish->GetHeight(), 50);
  auto* centred = rig.Get<TKavMoving>("W_Centred");
  EXPECT_EQ(centred->PictureX, 20);
  EXPECT_EQ(centred->PictureY, 20);
}

TEST_F(AnimatedTest, ABrokenDescriptionIsLoggedAndShowsNothing) {
  rig.graphic->Sizes["Fish.png"] = {200, 100};
  // The three descriptions hold a field that is not a number, a last segment without ";", and 20
  // frames on a sheet of 8 cells.
  Open(Moving("W_Bad", "Fish.png:x:4:8:0:100:0;") + Moving("W_Open", "Fish.png:2:4:8:0:100:0") +
       Moving("W_Many", "Fish.png:2:4:20:0:100:0;"));
  EXPECT_TRUE(log.Has("TKavMoving.SetPicture (Fish.png:x:4:8:0:100:0;) - \"x\" is not a number"));
  EXPECT_TRUE(log.Has("TKavMoving.SetPicture (Fish.png:2:4:8:0:100:0) - no segment ends with"));
  EXPECT_TRUE(log.Has("TKavMoving.SetPicture (Fish.png:2:4:20:0:100:0;) - more frames than cells"));
  EXPECT_TRUE(rig.Get<TKavMoving>("W_Open")->Segments.empty());
  // Three seconds of updates and draws must go through with these widgets in place.
  for (std::int64_t t = 0; t < 3000; t += 100) {
    rig.ui.UpDateObjects(t);
    rig.ui.Draw();
  }
  // The frame list is cut to the 8 cells the sheet has, rather than dropped.
  EXPECT_EQ(rig.Get<TKavMoving>("W_Many")->Segments[0].Frames.size(), 8u);
}

// ---- Figures --------------------------------------------------------------------------------

TEST_F(AnimatedTest, FiguresDrawLinesAndRectangles) {
  // Each figure is 30 × 5 at (10, 20), drawn in $00FF00 at alpha 128.
  const auto figure = [](const std::string& name, const std::string& type, const std::string& fill) {
    return Obj("TKavFigure", name, "W",
               {{"Left", "10"}, {"Top", "20"}, {"Width", "30"}, {"Height", "5"}, {"FigureType", type},
                {"LineColor", "$00FF00"}, {"LineAlpha", "128"}, {"Fill", fill}, {"Visible", "True"}});
  };
  Open(figure("W_FLine", "fLine", "False") + figure("W_FFrame", "fRectangle", "False") +
       figure("W_FBox", "fRectangle", "True"));
  rig.ui.Draw();
  const auto lines = rig.graphic->Of("Line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].X, 10);
  EXPECT_EQ(lines[0].Y, 20);
  // The second point is (10 + 30 − 1, 20 + 5 − 1) = (39, 24).
  EXPECT_EQ(lines[0].W, 39);  // the second point
  EXPECT_EQ(lines[0].H, 24);
  EXPECT_EQ(lines[0].Alpha, 128);
  const auto frames = rig.graphic->Of("Frame");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].W, 29);  // corners (10, 20) and (39, 24)
  EXPECT_EQ(frames[0].H, 4);
  // The filled box spans x 10 to 40. Colour $00FF00 comes through unchanged as 0x00FF00.
  const auto boxes = rig.graphic->Of("Rect");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].W, 30);  // filled: right and bottom exclusive
  EXPECT_EQ(boxes[0].Color, 0x00FF00u);
}

}  // namespace
}  // namespace kav::test
