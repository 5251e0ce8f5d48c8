// Counting labels: the values a count passes through, where it ends, its sounds, the
// shaking label, the reveal list, stopping every count, and the clock text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TickElements.h"
#include "engine/core/KavRandom.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using kav::test::CapturedLog;
using kav::test::Interface;
using kav::test::Obj;

// An interface engine with a recording renderer; no fonts are needed to set captions.
struct Rig {
  Rig() { ui.Renderer = std::make_shared<kav::test::FakeGraphic>(); }
  void Load(const std::string& xml) {
    kav::TKavMemoryStream stream;
    stream.Bytes = xml;
    // ASSERT_TRUE inside a void helper returns only from Load, so a failed load leaves the fixture
    // constructor running with an interface that lacks the test widgets.
    ASSERT_TRUE(ui.LoadFromStream(stream));
  }
  template <class T>
  T* Get(const std::string& name) const {
    return ui.GetObjectAs<T>(name);
  }
  kav::TKavInterfaceEngine ui;
};

// The count label's layout position. AtHome compares against it to tell whether the shake has
// ended and the label is back in place.
constexpr int kHomeLeft = 40, kHomeTop = 30;

class TickElementsTest : public ::testing::Test {
 protected:
  TickElementsTest() {
    // Fixes the engine's random sequence so that every test sees the same draws from run to run.
    kav::RandSeed(1);
    // The form holds the count label at its home position with caption "-", so a test can tell
    // that no tick has written yet. The two hidden labels are the reveal targets.
    rig.Load(Interface(Obj("TKavForm", "W", "", {{"Width", "400"}, {"Height", "300"}}) +
                       Obj("TKavLabel", "W_LCount", "W",
                           {{"Left", std::to_string(kHomeLeft)}, {"Top", std::to_string(kHomeTop)},
                            {"Width", "100"}, {"Height", "20"}, {"Visible", "True"}, {"Caption", "-"}}) +
                       Obj("TKavLabel", "W_LRow", "W", {{"Visible", "False"}}) +
                       Obj("TKavLabel", "W_LRowIcon", "W", {{"Visible", "False"}})));
    // The label is owned by rig.ui, so a test that deletes the object must not read through this
    // pointer afterwards.
    label = rig.Get<kav::TKavLabel>("W_LCount");
    // rig is declared before ticks, so it is built first and destroyed last, which keeps this
    // pointer valid for all of ticks' life.
    ticks.Ui = &rig.ui;
    // Each sound is recorded with the fixture's now, which TickAt sets before ticking, so a record
    // carries the time of the tick that played it.
    ticks.PlaySound = [this](const std::string& event, int volume) { sounds.push_back({event, volume, now}); };
  }

  // A count of W_LCount with the tick sound "Click" and the end sound "Done".
  void Count(std::int64_t from, std::int64_t to, std::int64_t start, std::int64_t duration,
             std::int64_t interval = 0, bool asTime = false, const std::string& prefix = "",
             const std::vector<std::string>& reveal = {}) {
    // Maps Count's arguments onto AddTickElement's order: reveal list, end sound, tick sound,
    // prefix, interval, start and duration, with the target value last.
    ticks.AddTickElement("W_LCount", from, asTime, reveal, "Done", "Click", prefix, interval, start, duration, to);
  }
  void TickAt(std::int64_t t) {
    now = t;
    ticks.TickInterfaceElement(t);
  }
  std::string Caption() const { return label->GetCaption(); }
  // Times of one event in play order, ready to be compared with an exact vector or checked for
  // spacing.
  std::vector<std::int64_t> SoundTimes(const std::string& event) const {
    std::vector<std::int64_t> out;
    for (const Sound& s : sounds)
      if (s.Event == event) out.push_back(s.At);
    return out;
  }
  bool AtHome() const { return label->GetLeft() == kHomeLeft && label->GetTop() == kHomeTop; }

  struct Sound {
    std::string Event;
    int Volume;
    std::int64_t At;
  };
  // Declared first, so it already exists when rig loads and ticks are built, and catches their
  // messages too.
  CapturedLog log;
  Rig rig;
  kav::TKavLabel* label = nullptr;
  TTickElements ticks;
  std::vector<Sound> sounds;
  std::int64_t now = 0;
};

// Counts that are over on their first tick.
struct FirstTickCase {
  const char* Name;
  std::int64_t From, To, Duration;
  const char* Caption;
  bool EndSound;
};

class FirstTickTest : public TickElementsTest, public ::testing::WithParamInterface<FirstTickCase> {};

// Every case starts at 1000 and ticks once at 1001. For example, ZeroDuration counts 0 to 40 and
// shows "40" with one Done on that tick.
TEST_P(FirstTickTest, EndsAtOnceWithTheLastValue) {
  const FirstTickCase& c = GetParam();
  Count(c.From, c.To, 1000, c.Duration);
  TickAt(1001);
  EXPECT_EQ(Caption(), c.Caption);
  EXPECT_FALSE(ticks.Running());
  EXPECT_EQ(SoundTimes("Done").size(), c.EndSound ? 1u : 0u);
  if (!c.EndSound) {
    EXPECT_TRUE(sounds.empty()) << "equal ends count silently";
  }
  EXPECT_TRUE(AtHome());
  // A second tick after the end checks that Done is not played again.
  TickAt(1100);
  EXPECT_EQ(SoundTimes("Done").size(), c.EndSound ? 1u : 0u) << "an ended count stays quiet";
}

INSTANTIATE_TEST_SUITE_P(Counts, FirstTickTest,
                         ::testing::Values(FirstTickCase{"ZeroToZero", 0, 0, 500, "0", false},
                                           FirstTickCase{"EqualEnds", 7, 7, 500, "7", false},
                                           FirstTickCase{"ZeroDuration", 0, 40, 0, "40", true},
                                           FirstTickCase{"NegativeDuration", 3, 9, -20, "9", true},
                                           FirstTickCase{"DownwardZeroDuration", 9, 3, 0, "3", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A tick exactly at the start changes nothing, so a count begins only once the clock is past its
// start. At 1001 it shows its first value.
TEST_F(TickElementsTest, NothingHappensUntilTheStartHasPassed) {
  Count(0, 10, 1000, 500, 0, false, "", {"W_LRow"});
  TickAt(999);
  TickAt(1000);
  EXPECT_EQ(Caption(), "-");
  EXPECT_FALSE(rig.Get<kav::TKavLabel>("W_LRow")->GetVisible());
  EXPECT_TRUE(sounds.empty());
  TickAt(1001);
  EXPECT_EQ(Caption(), "0");
}

TEST_F(TickElementsTest, ACountPassesThroughItsValuesShakesAndEndsOnce) {
  // Ticks come every 16 ms from 1001, which is 69 ticks up to 2089. The first tick past the end at
  // 2000 is 1001 + 63 × 16 = 2009, where Done must play.
  Count(0, 100, 1000, 1000, 100);
  std::vector<int> shown;
  bool shook = false;
  for (std::int64_t t = 1001; t <= 2100; t += 16) {
    TickAt(t);
    shown.push_back(std::stoi(Caption()));
    const int dx = label->GetLeft() - kHomeLeft, dy = label->GetTop() - kHomeTop;
    EXPECT_LE(std::abs(dx), 2);
    EXPECT_LE(std::abs(dy), 2);
    shook = shook || dx != 0 || dy != 0;
  }
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(shown.back(), 100);
  EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; }), 40);
  EXPECT_TRUE(shook) << "the label moves while the number changes";
  EXPECT_TRUE(AtHome()) << "and goes back at the end";

  const std::vector<std::int64_t> clicks = SoundTimes("Click");
  ASSERT_GE(clicks.size(), 5u);
  // With 16 ms ticks and a 100 ms interval, consecutive clicks must be strictly more than the
  // interval apart.
  for (std::size_t i = 1; i < clicks.size(); ++i) EXPECT_GT(clicks[i] - clicks[i - 1], 100);
  EXPECT_EQ(SoundTimes("Done"), std::vector<std::int64_t>{2009}) << "once, on the first tick past the end";
  for (const Sound& s : sounds) EXPECT_EQ(s.Volume, 100);
  EXPECT_FALSE(ticks.Running());
}

// 1.5 rounds up to 2 while 0.5 rounds down to 0, because halves go to the even neighbour rather
// than always up.
TEST_F(TickElementsTest, ValuesFollowTheLineRoundedHalfToEven) {
  Count(0, 3, 1000, 2);
  TickAt(1001);
  EXPECT_EQ(Caption(), "2");  // 1.5
  Count(0, 1, 2000, 2);
  TickAt(2001);
  EXPECT_EQ(Caption(), "0");  // 0.5
}

TEST_F(TickElementsTest, ADownwardCountRunsItsCourse) {
  // 10 to 0 over 1000 ms: 300 ms in, it shows 10 − 3 = 7, at 1900 it shows 1, and at 2000 it shows
  // 0 with Done.
  Count(10, 0, 1000, 1000);
  TickAt(1300);
  EXPECT_EQ(Caption(), "7");
  EXPECT_TRUE(ticks.Running()) << "a count below its first value has not reached its end";
  EXPECT_TRUE(SoundTimes("Done").empty());
  TickAt(1900);
  EXPECT_EQ(Caption(), "1");
  TickAt(2000);
  EXPECT_EQ(Caption(), "0");
  EXPECT_EQ(SoundTimes("Done").size(), 1u);
  EXPECT_FALSE(ticks.Running());
}

TEST_F(TickElementsTest, TimeCountsShowTheClockOfWhatRemains) {
  // The caption is the clock of the time left, not of the time counted. 65 ms counted leaves 64935
  // ms, which shows as 1:04.
  Count(0, 65000, 1000, 1000, 0, true, "Time ");
  TickAt(1001);
  EXPECT_EQ(Caption(), "Time 1:04");  // 65 of 65000 counted: 64935 left
  TickAt(1500);
  EXPECT_EQ(Caption(), "Time 0:32");  // 32500 counted, 32500 left
  TickAt(2000);
  EXPECT_EQ(Caption(), "Time 0:00");
}

TEST_F(TickElementsTest, PrefixStandsBeforeTheNumber) {
  // With a duration of 0 the first tick jumps straight to 250.
  Count(0, 250, 1000, 0, 0, false, "$ ");
  TickAt(1001);
  EXPECT_EQ(Caption(), "$ 250");
}

TEST_F(TickElementsTest, TheRevealListAppearsOnTheFirstTick) {
  // The reveal widgets stay hidden until the first tick past the start.
  Count(0, 10, 1000, 500, 0, false, "", {"W_LRow", "W_LRowIcon"});
  EXPECT_FALSE(rig.Get<kav::TKavLabel>("W_LRow")->GetVisible());
  TickAt(1001);
  EXPECT_TRUE(rig.Get<kav::TKavLabel>("W_LRow")->GetVisible());
  EXPECT_TRUE(rig.Get<kav::TKavLabel>("W_LRowIcon")->GetVisible());
}

TEST_F(TickElementsTest, RowsQueuedOnOneLabelCountOneAfterAnother) {
  // At 1400 the first count shows 400/500 of 3 = 2.4, which rounds to 2. The second count runs
  // from 3 at 1500 to 5 at 2000, passing 4 at 1750, and each count plays its own Done.
  Count(0, 3, 1000, 500);
  Count(3, 5, 1500, 500);
  TickAt(1400);
  EXPECT_EQ(Caption(), "2");
  TickAt(1500);
  EXPECT_EQ(Caption(), "3") << "the first count ends, the second waits";
  TickAt(1750);
  EXPECT_EQ(Caption(), "4");
  TickAt(2000);
  EXPECT_EQ(Caption(), "5");
  EXPECT_EQ(SoundTimes("Done").size(), 2u);
  EXPECT_TRUE(AtHome());
}

TEST_F(TickElementsTest, StopFinishesEveryCountSilentlyOnTheNextTick) {
  Count(0, 100, 1000, 1000, 0, false, "", {"W_LRow"});
  // This count starts at 5000, so at 1200 it has not begun. After the stop, the next tick still
  // shows its target 9.
  ticks.AddTickElement("W_LRowIcon", 0, false, {}, "Done", "Click", "", 0, 5000, 1000, 9);  // not begun yet
  TickAt(1200);
  // Clears the clicks played up to 1200, so that only sounds after the stop are checked.
  sounds.clear();
  ticks.StopTickInterfaceElement();
  TickAt(1216);
  EXPECT_EQ(Caption(), "100");
  EXPECT_EQ(rig.Get<kav::TKavLabel>("W_LRowIcon")->GetCaption(), "9");
  EXPECT_TRUE(AtHome());
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(ticks.Running());
}

TEST_F(TickElementsTest, StopEndsCountsEvenEarlyInTheClock) {
  Count(0, 50, 400, 1000);  // ticks smaller than the duration: start 0 alone would not end it
  ticks.StopTickInterfaceElement();
  TickAt(300);
  EXPECT_EQ(Caption(), "50");
  EXPECT_FALSE(ticks.Running());
}

TEST_F(TickElementsTest, MissingWidgetsAreLogged) {
  // An unknown name is logged and nothing is queued.
  ticks.AddTickElement("W_LNope", 0, false, {}, "", "", "", 0, 0, 100, 5);
  EXPECT_TRUE(log.Has("AddTickElement not found W_LNope"));
  EXPECT_FALSE(ticks.Running());

  // The form exists but is not a captioned widget, so it is logged with a different message.
  ticks.AddTickElement("W", 0, false, {}, "", "", "", 0, 0, 100, 5);  // a window has no caption
  EXPECT_TRUE(log.Has("TKavGameEngine.AddTickElement (W...)"));
  EXPECT_FALSE(ticks.Running());

  // A missing reveal widget is logged on its own. The count is still queued, and the widget that
  // exists is still shown.
  Count(0, 5, 1000, 0, 0, false, "", {"W_LGone", "W_LRow"});
  EXPECT_TRUE(log.Has("AddTickElement not found W_LGone"));
  TickAt(1001);
  EXPECT_EQ(Caption(), "5") << "the count runs without the missing reveal widget";
  EXPECT_TRUE(rig.Get<kav::TKavLabel>("W_LRow")->GetVisible());
}

TEST_F(TickElementsTest, WithoutAnInterfaceNothingExists) {
  // Without Ui every lookup fails and is logged as not found, and ticking has nothing to run.
  TTickElements bare;
  bare.AddTickElement("W_LCount", 0, false, {}, "", "", "", 0, 0, 100, 5);
  EXPECT_TRUE(log.Has("AddTickElement not found W_LCount"));
  bare.TickInterfaceElement(10);
  EXPECT_FALSE(bare.Running());
}

TEST_F(TickElementsTest, ALabelFreedWhileCountingEndsItsCount) {
  Count(0, 100, 1000, 1000);
  TickAt(1100);
  // The fixture's label pointer dangles after this call and is not read again. The next tick logs
  // the failed count and drops it.
  rig.ui.DeleteObject("W_LCount");
  TickAt(1200);
  EXPECT_TRUE(log.Has("TKavGameEngine.TickInterfaceElement (W_LCount)"));
  EXPECT_FALSE(ticks.Running());
}

TEST_F(TickElementsTest, SilentWithoutASoundPlayer) {
  // With no player set, the count still runs to its end with a duration of 0.
  ticks.PlaySound = nullptr;
  Count(0, 5, 1000, 0);
  TickAt(1001);
  EXPECT_EQ(Caption(), "5");
}

struct ClockCase {
  std::int64_t Ms;
  const char* Text;
};

class ClockTextTest : public ::testing::TestWithParam<ClockCase> {};

// Minutes are not capped (3600000 ms gives 60:00), seconds are cut rather than rounded (59999 ms
// gives 0:59), and any negative time shows 0:00.
TEST_P(ClockTextTest, MinutesAndTwoDigitSeconds) {
  EXPECT_EQ(TTickElements::ClockText(GetParam().Ms), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Times, ClockTextTest,
                         ::testing::Values(ClockCase{65000, "1:05"}, ClockCase{600000, "10:00"},
                                           ClockCase{0, "0:00"}, ClockCase{59999, "0:59"},
                                           ClockCase{3600000, "60:00"}, ClockCase{-1000, "0:00"},
                                           ClockCase{-1, "0:00"}));

}  // namespace
