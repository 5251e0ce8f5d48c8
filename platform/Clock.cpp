/*
 * Supplies the program's millisecond tick from the steady clock, shifted so a MonotonicClock's
 * first reading is about kTickOrigin, plus local wall time. CurrentClock returns an installed
 * override or a monotonic clock built on first use.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {

namespace {
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
Clock* g_override = nullptr;
}  // namespace

MonotonicClock::MonotonicClock() : startNs_(SteadyNs()) {}

// Integer division truncates: 1,999,999 ns elapsed gives kTickOrigin + 1.
Tick MonotonicClock::Now() { return kTickOrigin + (SteadyNs() - startNs_) / 1'000'000; }

void SetClock(Clock* clock) { g_override = clock; }

Clock& CurrentClock() {
  // Built on the first CurrentClock call, so ticks count from that moment.
  static MonotonicClock monotonic;
  return g_override ? *g_override : monotonic;
}

LocalDateTime LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalDateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.dayOfWeek = tm.tm_wday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  // The sub-second part of the same instant that gave t.
  d.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return d;
}

}  // namespace platform
