#pragma once
// Counting labels: a label's number runs from one value to another over a time, the
// way the invoice windows count money and customers up. While it counts, the label
// shakes by up to two pixels, a tick sound plays at most once per sound interval,
// and at the end the label shows the last value, returns to its place and plays the
// end sound. Widgets named in a reveal list become visible when the count begins.
//
// Set-up (the main form, once the interface engine exists):
//   TickElements.Ui = Ui.get();
//   TickElements.PlaySound = [&](const std::string& event, int volume) { ... };
// Per frame: TickElements.TickInterfaceElement(now).
//
// Widgets are looked up by name on every tick, so a widget freed while it counts only
// ends its own count (with one log line).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kav {
class TKavInterfaceEngine;
}

// One label being counted.
struct TCountingLabel {
  std::string Widget;
  std::int64_t Start = 0;     // tick at which counting begins
  std::int64_t Duration = 0;  // counting time, ms
  std::int64_t From = 0, To = 0;
  std::int64_t Current = 0;   // value shown now
  bool AsTime = false;        // shows the clock text of (To - Current)
  std::string Prefix;
  std::string TickSound, EndSound;  // sound events; empty = none
  std::int64_t SoundInterval = 0;   // least time between two tick sounds, ms
  std::int64_t NextSound = 0;       // tick after which the next tick sound may play
  std::int32_t HomeLeft = 0, HomeTop = 0;
  std::vector<std::string> RevealList;  // widget names made visible when counting begins
  bool Active = true;
  bool Begun = false;
  bool Stopped = false;  // finish on the next tick, whatever its times say
};

class TTickElements {
 public:
  // Plays a sound event at a volume 0..100.
  using TSoundPlayer = std::function<void(const std::string& event, int volume)>;

  kav::TKavInterfaceEngine* Ui = nullptr;  // not owned; without it no widget exists
  TSoundPlayer PlaySound;                  // may stay empty: silent

  // Starts counting the label `widget` from `from` to `to` over `duration` ms from the
  // tick `start`. A count whose ends are equal shows its value on its first tick,
  // silently. A missing widget logs "AddTickElement not found " + widget.
  void AddTickElement(const std::string& widget, std::int64_t from, bool asTime,
                      const std::vector<std::string>& revealList, const std::string& endSound,
                      const std::string& tickSound, const std::string& prefix, std::int64_t soundInterval,
                      std::int64_t start, std::int64_t duration, std::int64_t to);
  // Advances every running count to the tick `now`; finished counts are dropped.
  void TickInterfaceElement(std::int64_t now);
  // Every count finishes on the next tick, at its last value and without sounds.
  void StopTickInterfaceElement();

  // Minutes, ":" and two digits of seconds ("1:05"); negative times show "0:00".
  static std::string ClockText(std::int64_t ms);
  // The value at tick `now` of a count that has begun: `From` while the duration is
  // below 1 ms, else the straight line from From to To, rounded half to even and never
  // past To.
  static std::int64_t ValueAt(const TCountingLabel& record, std::int64_t now);

  const std::vector<TCountingLabel>& Records() const { return records_; }
  bool Running() const { return !records_.empty(); }

 private:
  // False when the record's label is gone (the record is then ended).
  bool TickRecord(TCountingLabel& record, std::int64_t now);
  void Reveal(const TCountingLabel& record);
  void Play(const std::string& event) const;

  std::vector<TCountingLabel> records_;
};
