#include "engine/core/KavTiming.h"

namespace {
struct FrameCounter {
  std::int64_t LastSecondTick = 0;
  int FrameCounter = 0;
  int FPS = 0;
  int SecondsCount = 0;
  double AverageFPS = 0;
};
FrameCounter g_counter;
}  // namespace

void TKavTiming::TickFPS(std::int64_t now) {
  FrameCounter& c = g_counter;
  ++c.FrameCounter;
  if (now - c.LastSecondTick > 1000) {
    c.LastSecondTick = now;
    c.FPS = c.FrameCounter;
    ++c.SecondsCount;
    const double n = c.SecondsCount;
    // The sum of all finished windows divided by their number plus one.
    c.AverageFPS = n * c.AverageFPS / (n + 1) + c.FPS / (n + 1);
    c.FrameCounter = 0;
  }
}

int TKavTiming::FPS() { return g_counter.FPS; }
double TKavTiming::AverageFPS() { return g_counter.AverageFPS; }
void TKavTiming::ResetForTest() { g_counter = FrameCounter{}; }
