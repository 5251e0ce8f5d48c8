/*
 * Counts frames in one process-wide counter: each TickFPS call adds a frame, and once more than
 * 1000 ticks have passed since the last close it publishes the count as FPS and folds it into the
 * running average.
 */
#include "engine/core/KavTiming.h"

#include <limits>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"

namespace {
struct FrameCounter {
  std::int64_t LastSecondTick = 0;
  int FrameCounter = 0;
  int FPS = 0;
  int SecondsCount = 0;
  double AverageFPS = 0;
};
FrameCounter g_counter;

// now - last > 1000 without overflowing for ticks far apart.
bool WindowOver(std::int64_t now, std::int64_t last) {
  return now > last && static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(last) > 1000u;
}
}  // namespace

void TKavTiming::TickFPS(std::int64_t now) {
  FrameCounter& c = g_counter;
  const bool closes = WindowOver(now, c.LastSecondTick);
  constexpr int kMax = std::numeric_limits<int>::max();
  // Checked before any change, so a refused tick leaves every counter as it was.
  if (c.FrameCounter == kMax || (closes && c.SecondsCount == kMax)) {
    kav::LogEngine().AddError("TKavTiming.TickFPS (" + kav::IntToStr(now) + ")");
    return;
  }
  ++c.FrameCounter;
  if (!closes) return;
  c.LastSecondTick = now;
  c.FPS = c.FrameCounter;
  ++c.SecondsCount;
  const double n = c.SecondsCount;
  // With windows of 60 and 60 frames: n=1 gives 0+60/2=30, then n=2 gives 2*30/3+60/3=40.
  c.AverageFPS = n * c.AverageFPS / (n + 1) + c.FPS / (n + 1);
  c.FrameCounter = 0;
}

int TKavTiming::GetFPS() { return g_counter.FPS; }
double TKavTiming::GetAverageFPS() { return g_counter.AverageFPS; }
void TKavTiming::ResetForTest() { g_counter = FrameCounter{}; }
