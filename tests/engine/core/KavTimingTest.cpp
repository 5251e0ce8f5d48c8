#include "engine/core/KavTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/KavRandom.h"

namespace {

TEST(KavTimingTest, WindowsCloseAfterMoreThanASecond) {
  TKavTiming::ResetForTest();
  TKavTiming t;
  t.TickFPS(1'000'000);  // first call closes a window of one frame
  EXPECT_EQ(TKavTiming::FPS(), 1);
  EXPECT_DOUBLE_EQ(TKavTiming::AverageFPS(), 0.5);
  for (int i = 1; i <= 59; ++i) t.TickFPS(1'000'000 + i * 16);
  t.TickFPS(1'001'000);  // exactly 1000 ms later: not yet
  EXPECT_EQ(TKavTiming::FPS(), 1);
  t.TickFPS(1'001'001);
  EXPECT_EQ(TKavTiming::FPS(), 61);
  EXPECT_DOUBLE_EQ(TKavTiming::AverageFPS(), (1 + 61) / 3.0);
  // Two timing objects share one set of counters.
  TKavTiming other;
  other.TickFPS(1'002'002);
  EXPECT_EQ(TKavTiming::FPS(), 1);
  TKavTiming::ResetForTest();
}

TEST(KavTimingTest, AverageIsTheSumOfWindowsOverTheirNumberPlusOne) {
  TKavTiming::ResetForTest();
  TKavTiming t;
  std::int64_t now = 5'000;
  t.TickFPS(now);  // a window of one frame
  double sum = 1;
  int windows = 1;
  for (const int frames : {30, 60, 45}) {
    for (int f = 1; f < frames; ++f) t.TickFPS(now + f);
    now += 1001;
    t.TickFPS(now);
    sum += frames;
    ++windows;
    EXPECT_EQ(t.GetFPS(), frames);
    EXPECT_NEAR(t.GetAverageFPS(), sum / (windows + 1), 1e-9) << frames;
  }
  TKavTiming::ResetForTest();
}

TEST(KavTimingTest, TicksFarApartOrBackwardsDoNotOverflow) {
  TKavTiming::ResetForTest();
  TKavTiming t;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  t.TickFPS(kMax);  // closes the first window
  EXPECT_EQ(t.GetFPS(), 1);
  t.TickFPS(kMin);  // backwards: counted, no window closes
  t.TickFPS(0);
  EXPECT_EQ(t.GetFPS(), 1);
  EXPECT_DOUBLE_EQ(t.GetAverageFPS(), 0.5);
  TKavTiming::ResetForTest();
  t.TickFPS(kMin);  // before the start: not more than 1000 ms later
  EXPECT_EQ(t.GetFPS(), 0);
  t.TickFPS(1001);
  EXPECT_EQ(t.GetFPS(), 2);
  TKavTiming::ResetForTest();
}

TEST(KavRandomTest, FixedSeedReplaysAndStaysInRange) {
  kav::RandSeed(12345);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(kav::Random(10));
  kav::RandSeed(12345);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(kav::Random(10), first[static_cast<std::size_t>(i)]);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
  }
  // seed 0: next seed is 1, and 1 * 255 >> 32 = 0; then 134775814 * 255 >> 32 = 8.
  kav::RandSeed(0);
  EXPECT_EQ(kav::Random(255), 0);
  EXPECT_EQ(kav::Random(255), 8);
  EXPECT_EQ(kav::Random(0), 0);
  EXPECT_EQ(kav::Random(-5), 0);
}

}  // namespace
