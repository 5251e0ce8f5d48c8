#pragma once
// Frames per second and their running average, measured from the millisecond tick.
// The counters are process-wide: every TKavTiming object reads and writes one set.
#include <cstdint>

class TKavTiming {
 public:
  // Counts one frame; closes a one-second window when more than 1000 ms have passed
  // since the last one closed.
  void TickFPS(std::int64_t now);

  static int FPS();
  static double AverageFPS();
  static void ResetForTest();
};
