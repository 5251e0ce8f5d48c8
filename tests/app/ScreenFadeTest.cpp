#include "app/ScreenFade.h"

#include <gtest/gtest.h>

#include "game/TGame.h"

namespace {

struct FadeCase {
  const char* name;
  std::int64_t outStart, outEnd, inStart, inEnd;
  bool pending;
  std::int64_t t;
  bool handOver;
  int opacity;
  bool pendingAfter;
};

TEST(ScreenFadeTest, BoundariesOfBothFades) {
  const FadeCase cases[] = {
      // The fade-out interval is open at both ends.
      {"out at its start", 1000, 2000, 0, 0, false, 1000, true, 0, false},
      {"out just after start", 1000, 2000, 0, 0, false, 1001, true, 0, false},      // a = round(254.745) = 255
      {"out just before end", 1000, 2000, 0, 0, false, 1999, true, 255, false},     // a = round(0.255) = 0
      {"out at its end", 1000, 2000, 0, 0, false, 2000, true, 0, false},
      {"out one third", 0, 3, 0, 0, false, 1, true, 85, false},                      // a = round(170) = 170
      {"out half, rounds to even", 1000, 1002, 0, 0, false, 1001, true, 127, false}, // a = round(127.5) = 128
      // Fade-in: the flag decides; it clears itself once the end is reached.
      {"in before start", 0, 0, 1000, 2000, true, 999, false, 0, true},
      {"in at start", 0, 0, 1000, 2000, true, 1000, false, 0, true},
      {"in just after start", 0, 0, 1000, 2000, true, 1001, true, 255, true},       // a = round(0.255) = 0
      {"in just before end", 0, 0, 1000, 2000, true, 1999, true, 0, true},          // a = round(254.745) = 255
      {"in at end", 0, 0, 1000, 2000, true, 2000, true, 0, false},
      {"in, flag off", 0, 0, 1000, 2000, false, 1500, true, 0, false},
      // A running fade-out wins over a pending fade-in and leaves its flag alone.
      {"out over pending in", 1000, 2000, 3000, 4000, true, 1500, true, 127, true},  // a = round(127.5) = 128
  };
  for (const FadeCase& c : cases) {
    TGame g;
    g.FadeOutStart = c.outStart;
    g.FadeOutEnd = c.outEnd;
    g.FadeInStart = c.inStart;
    g.FadeInEnd = c.inEnd;
    g.FadeInPending = c.pending;
    const FadeStep s = ScreenFadeStep(g, c.t);
    EXPECT_EQ(s.handOver, c.handOver) << c.name;
    EXPECT_EQ(s.blackOpacity, c.opacity) << c.name;
    EXPECT_EQ(g.FadeInPending, c.pendingAfter) << c.name;
  }
}

}  // namespace
