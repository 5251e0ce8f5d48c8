#pragma once
// Millisecond time for the whole program.
//
// The tick is a monotonic 64-bit millisecond count that starts at a fixed offset
// (kTickOrigin) rather than at zero: game code uses 0 as "no time set" and computes
// things like "now - 700" from the first frame on, both of which must stay valid.
// Tests install a FakeClock to drive time by hand.
#include <cstdint>

namespace platform {

using Tick = std::int64_t;

inline constexpr Tick kTickOrigin = 1'000'000;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Tick Now() = 0;
};

// Steady clock of the machine, shifted so that its first reading is kTickOrigin.
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();
  Tick Now() override;

 private:
  std::int64_t startNs_;
};

// A clock that only moves when told to.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Tick start = kTickOrigin) : now_(start) {}
  Tick Now() override { return now_; }
  void Set(Tick t) { now_ = t; }
  void Advance(Tick ms) { now_ += ms; }

 private:
  Tick now_;
};

// The clock every part of the program reads. nullptr restores the monotonic clock.
void SetClock(Clock* clock);
Clock& CurrentClock();
inline Tick TickCount() { return CurrentClock().Now(); }

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) { SetClock(&c); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// Wall-clock local date and time, for log headers.
struct LocalDateTime {
  int year = 0, month = 1, day = 1;  // month 1..12
  int dayOfWeek = 0;                 // 0 = Sunday
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalDateTime LocalNow();

}  // namespace platform
