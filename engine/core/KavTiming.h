#pragma once
// Frames per second and their running average, measured from the millisecond tick.
// The counters are process-wide: every TKavTiming object reads and writes one set.
#include <cstdint>

class TKavTiming {
 public:
  // Counts one frame; closes a one-second window when more than 1000 ms have passed
  // since the last one closed. A counter that would overflow logs
  // "TKavTiming.TickFPS (" + now + ")" and leaves all counters as they were.
  void TickFPS(std::int64_t now);

  // Frames of the last finished window, and the running average: the sum of all
  // finished windows divided by their number plus one.
  static int GetFPS();
  static double GetAverageFPS();
  static int FPS() { return GetFPS(); }
  static double AverageFPS() { return GetAverageFPS(); }
  static void ResetForTest();
};
