/*
 * Checks the platform clock. The machine's monotonic clock starts near the tick origin and never
 * decreases. While a scoped guard holds a fake clock, TickCount reads that fake clock. The local
 * calendar time has each field in its normal range.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, MonotonicClockStartsAtTheOriginAndNeverGoesBack) {
  platform::MonotonicClock c;
  const platform::Tick first = c.Now();
  EXPECT_GE(first, platform::kTickOrigin);
  // A fresh clock's first reading must fall less than 1000 ticks above the origin.
  EXPECT_LT(first, platform::kTickOrigin + 1000);
  platform::Tick last = first;
  for (int i = 0; i < 1000; ++i) {
    const platform::Tick t = c.Now();
    ASSERT_GE(t, last);
    last = t;
  }
}

TEST(ClockTest, ScopedFakeClockDrivesTickCountAndIsRemovedAfterwards) {
  {
    platform::FakeClock fake(5'000'000);
    platform::ScopedClock scope(fake);
    EXPECT_EQ(platform::TickCount(), 5'000'000);
    fake.Advance(700);
    EXPECT_EQ(platform::TickCount(), 5'000'700);
    fake.Set(42);
    EXPECT_EQ(platform::TickCount(), 42);
  }
  // Back on the machine's clock, which never reads below the origin.
  EXPECT_GE(platform::TickCount(), platform::kTickOrigin);
}

TEST(ClockTest, LocalDateTimeIsInRange) {
  const platform::LocalDateTime d = platform::LocalNow();
  EXPECT_GE(d.year, 2020);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GE(d.day, 1);
  EXPECT_LE(d.day, 31);
  EXPECT_GE(d.dayOfWeek, 0);
  EXPECT_LE(d.dayOfWeek, 6);
  EXPECT_LE(d.hour, 23);
  EXPECT_LE(d.minute, 59);
  // A value of 60 is allowed so that a leap second passes.
  EXPECT_LE(d.second, 60);
  EXPECT_LE(d.millisecond, 999);
}

}  // namespace
