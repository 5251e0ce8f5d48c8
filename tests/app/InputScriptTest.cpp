/*
 * Tests the parser for timed input scripts, in which each line holds a millisecond time and an
 * action that TInputScript turns into a TInputAction. An action carries platform events, a
 * snapshot path, an expectation or a close. Parse fills Actions() from a string and Load reads a
 * file. Next(now) then hands out at most one due action per call, in script order, and Finished
 * reports when every action has been taken. A failed parse must name the offending line and keep
 * no actions.
 */
#include "app/InputScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::EventKind;

// One malformed script, with the prefix its error message must begin with; the rest of the message
// may vary.
struct BadLine {
  const char* script;
  const char* error;  // the start of the error text
};

class InputScriptFaults : public ::testing::TestWithParam<BadLine> {};

// After a failed parse nothing partial may remain: Actions() is empty, and Next gives nothing even
// at a time far past every line.
TEST_P(InputScriptFaults, NameTheLineAndKeepNothing) {
  TInputScript script;
  std::string error;
  EXPECT_FALSE(script.Parse(GetParam().script, &error));
  // rfind starting at position 0 can only match at the very start, so a result of 0 means the
  // message begins with the expected text.
  EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
  EXPECT_TRUE(script.Actions().empty());
  EXPECT_EQ(script.Next(1000000), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptFaults,
    ::testing::Values(BadLine{"move 1 2\n", "line 1: a time"}, BadLine{"-5 quit\n", "line 1: a time"},
                      BadLine{"100 quit\n50 quit\n", "line 2: the time goes back"},
                      BadLine{"# comment\n\n100 jump\n", "line 3: unknown action"},
                      BadLine{"100 move 1\n", "line 1: two coordinates"},
                      BadLine{"100 move 1 2 3\n", "line 1: unexpected text"},
                      BadLine{"100 down thumb\n", "line 1: a button"}, BadLine{"100 key 0\n", "line 1: a key code"},
                      BadLine{"100 key 13 hyper\n", "line 1: a key code"},
                      BadLine{"100 wheel up\n", "line 1: a number of wheel"},
                      BadLine{"100 snapshot\n", "line 1: snapshot needs"}, BadLine{"100 expect   \n", "line 1: expect needs"},
                      BadLine{"100 focus\n", "line 1: focus is followed by in or out"},
                      BadLine{"100 focus lost\n", "line 1: focus is followed by in or out"},
                      BadLine{"100 focus IN\n", "line 1: focus is followed by in or out"},
                      BadLine{"100 focus in now\n", "line 1: unexpected text"}));

// Due times are inclusive: an action at 100 is returned by Next(100) but not by Next(99).
TEST(InputScript, ActionsComeOncePerCallWhenTheirTimeHasCome) {
  TInputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("# a comment\n\n100 move 10 20\r\n100 down\n250 up right\n", &error)) << error;
  EXPECT_EQ(script.Next(99), nullptr);
  const TInputAction* move = script.Next(100);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->Line, 3);
  const TInputAction* down = script.Next(100);
  ASSERT_NE(down, nullptr) << "a second action of the same time comes on the next call";
  ASSERT_EQ(down->Events.size(), 1u);
  EXPECT_EQ(down->Events[0].kind, EventKind::MouseDown);
  // A press with no button name is a left press.
  EXPECT_EQ(down->Events[0].button, platform::MouseButton::Left);
  EXPECT_EQ(down->Events[0].x, 10) << "presses happen where the mouse is";
  EXPECT_EQ(down->Events[0].y, 20);
  EXPECT_EQ(script.Next(200), nullptr);
  const TInputAction* up = script.Next(5000);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->Events[0].button, platform::MouseButton::Right);
  // Finished turns true once the last action has been taken, and any later call returns null.
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(script.Next(10000), nullptr);
}

// Each action line expands into the events a real device would send. A click is move, press,
// release. A dblclick adds a second press flagged double. A key is down, press, up, with the press
// left out when the key types nothing. Text gives one event per character.
TEST(InputScript, ActionsExpandIntoTheEventsAPlayerWouldCause) {
  TInputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("0 click 5 6\n0 dblclick 7 8\n0 key 13\n0 key 65 ctrl shift\n0 key 112\n"
                           "0 text J\xC3\xBCrgen ok\n0 wheel -2\n0 snapshot /tmp/a b.png\n0 expect WTitle\n0 quit\n",
                           &error))
      << error;
  // Reduces an action to its list of event kinds, so a whole sequence compares in one expectation.
  const auto kinds = [](const TInputAction& a) {
    std::vector<EventKind> k;
    for (const platform::Event& e : a.Events) k.push_back(e.kind);
    return k;
  };
  const auto& a = script.Actions();
  ASSERT_EQ(a.size(), 10u);
  EXPECT_EQ(kinds(a[0]), (std::vector{EventKind::MouseMove, EventKind::MouseDown, EventKind::MouseUp}));
  EXPECT_EQ(kinds(a[1]), (std::vector{EventKind::MouseMove, EventKind::MouseDown, EventKind::MouseUp,
                                      EventKind::MouseDown, EventKind::DoubleClick, EventKind::MouseUp}));
  // The double flag is a bit in the shift field and is set only on the second press, event index
  // 3.
  EXPECT_EQ(a[1].Events[1].shift & platform::kDouble, 0u);
  EXPECT_EQ(a[1].Events[3].shift & platform::kDouble, platform::kDouble) << "the second press is the double one";
  EXPECT_EQ(kinds(a[2]), (std::vector{EventKind::KeyDown, EventKind::KeyPress, EventKind::KeyUp}));
  EXPECT_EQ(a[2].Events[1].character, 13u) << "Enter types its control character";
  // Code 65 with Ctrl still yields three events, and both modifier bits ride on the key-down.
  ASSERT_EQ(a[3].Events.size(), 3u) << "Ctrl+A types character 1";
  EXPECT_EQ(a[3].Events[0].shift, platform::kCtrl | platform::kShift);
  EXPECT_EQ(kinds(a[4]), (std::vector{EventKind::KeyDown, EventKind::KeyUp})) << "F1 types nothing";
  std::u32string typed;
  // Joins each event's character as a code point. Multi-byte UTF-8 input must give exactly the
  // code points of the expected UTF-32 string, with the inner space kept.
  for (const platform::Event& e : a[5].Events) typed += static_cast<char32_t>(e.character);
  EXPECT_EQ(typed, U"J\u00FCrgen ok") << "UTF-8 text, inner spaces kept";
  EXPECT_EQ(a[6].Events[0].wheel, -2);
  // The wheel takes the position left by the dblclick at 7,8.
  EXPECT_EQ(a[6].Events[0].x, 7) << "the wheel turns where the mouse is";
  EXPECT_EQ(a[7].Kind, TInputAction::TKind::Snapshot);
  // The snapshot argument is the rest of the line, so a path containing a space survives whole.
  EXPECT_EQ(a[7].Argument, "/tmp/a b.png");
  EXPECT_EQ(a[8].Kind, TInputAction::TKind::Expect);
  EXPECT_EQ(a[8].Argument, "WTitle");
  EXPECT_EQ(kinds(a[9]), (std::vector{EventKind::Close}));
}

// A focus line yields one Events action holding Activate for in or Deactivate for out. Leading
// blanks, tabs, repeated spaces and a trailing carriage return are tolerated, and no final newline
// is needed.
TEST(InputScript, FocusLinesAreTheWindowsFocusEvents) {
  struct Case {
    const char* line;
    std::int64_t at;
    EventKind kind;
  };
  const Case cases[] = {
      {"1000 focus out", 1000, EventKind::Deactivate},
      {"2500 focus in", 2500, EventKind::Activate},
      {"  0\tfocus   in  \r", 0, EventKind::Activate},
  };
  for (const Case& c : cases) {
    TInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(c.line, &error)) << c.line << ": " << error;
    ASSERT_EQ(script.Actions().size(), 1u) << c.line;
    const TInputAction& a = script.Actions()[0];
    EXPECT_EQ(a.At, c.at) << c.line;
    EXPECT_EQ(a.Kind, TInputAction::TKind::Events) << c.line;
    ASSERT_EQ(a.Events.size(), 1u) << c.line;
    EXPECT_EQ(a.Events[0].kind, c.kind) << c.line;
  }
}

// A path that cannot be opened makes Load fail, with a message containing the phrase checked
// below.
TEST(InputScript, AMissingFileIsAnError) {
  TInputScript script;
  std::string error;
  EXPECT_FALSE(script.Load("/nonexistent/tavorin-input.txt", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
