// The switches of automated runs read from the environment: values that do not fit
// are one warning each and leave the switch off.
#include "app/TestHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

class TestHooksTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TAVORIN_FRAME_MS");
    unsetenv("TAVORIN_SKIP_STORY");
  }
  kav::test::TempFolder folder_;
};

TEST_F(TestHooksTest, TheFrameClockStepIsOneToOneThousandMilliseconds) {
  const struct {
    const char* value;
    int expected;  // 0: the switch stays off with one warning
  } cases[] = {
      {"20", 20}, {"1", 1}, {"1000", 1000}, {" 16 ", 16},
      {"0", 0},   {"1001", 0}, {"-5", 0},   {"fast", 0}, {"20ms", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    kav::test::MarkedLog log(folder_.PathOf(std::string("log-") + std::to_string(&c - cases) + ".txt"));
    setenv("TAVORIN_FRAME_MS", c.value, 1);
    const TTestHooks hooks = TTestHooks::FromEnvironment();
    if (c.expected > 0) {
      ASSERT_TRUE(hooks.frameMs.has_value());
      EXPECT_EQ(*hooks.frameMs, c.expected);
      EXPECT_TRUE(log.Lines('W').empty());
    } else {
      EXPECT_FALSE(hooks.frameMs.has_value());
      EXPECT_EQ(log.Lines('W').size(), 1u);
    }
  }
  unsetenv("TAVORIN_FRAME_MS");
  EXPECT_FALSE(TTestHooks::FromEnvironment().frameMs.has_value()) << "inert when unset";
}

// Only "1" switches the opening story off.
TEST_F(TestHooksTest, TheStoryIsSkippedOnlyWhenTheSwitchIsOne) {
  const struct {
    const char* value;  // nullptr: unset
    bool skip;
  } cases[] = {{"1", true}, {nullptr, false}, {"0", false}, {"", false}, {"yes", false}, {" 1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value)
      setenv("TAVORIN_SKIP_STORY", c.value, 1);
    else
      unsetenv("TAVORIN_SKIP_STORY");
    EXPECT_EQ(TTestHooks::FromEnvironment().skipStory, c.skip);
  }
}

}  // namespace
