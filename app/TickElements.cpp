/*
 * AddTickElement checks that the widget is a label, records its home position, keeps the
 * reveal-list names that exist and queues a record. On each frame, TickInterfaceElement skips
 * records that are not yet due. TickRecord reveals the widgets on the first tick, computes the
 * value from the elapsed time, shakes the label while the value changes, limits how often tick
 * sounds play and finishes at To. Finished or failed records are marked inactive and erased at the
 * end of the same pass. StopTickInterfaceElement only marks records; the next tick does the
 * finishing.
 */
#include "app/TickElements.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavRandom.h"
#include "engine/core/KavStrings.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavLabel.h"

namespace {

// Every tick sound and end sound plays at this volume.
constexpr int kTickVolume = 100;
constexpr int kShake = 2;  // pixels either way

kav::TKavLabel* FindLabel(const kav::TKavInterfaceEngine* ui, const std::string& name) {
  return ui == nullptr ? nullptr : ui->GetObjectAs<kav::TKavLabel>(name);
}

kav::TKavInterfaceObject* FindWidget(const kav::TKavInterfaceEngine* ui, const std::string& name) {
  return ui == nullptr ? nullptr : ui->GetObjectAs<kav::TKavInterfaceObject>(name);
}

void MoveTo(kav::TKavInterfaceObject& widget, std::int32_t left, std::int32_t top) {
  // Only a coordinate that differs is set.
  if (widget.GetLeft() != left) widget.SetLeft(left);
  if (widget.GetTop() != top) widget.SetTop(top);
}

// Whether `value` has reached the end of a count that runs from `from` to `to`, in
// either direction.
bool Reached(std::int64_t value, std::int64_t from, std::int64_t to) {
  // For example, counting from 10 to 0 has reached its end once the value is 0 or less.
  return to >= from ? value >= to : value <= to;
}

}  // namespace

void TTickElements::AddTickElement(const std::string& widget, std::int64_t from, bool asTime,
                                   const std::vector<std::string>& revealList, const std::string& endSound,
                                   const std::string& tickSound, const std::string& prefix,
                                   std::int64_t soundInterval, std::int64_t start, std::int64_t duration,
                                   std::int64_t to) {
  try {
    kav::TKavInterfaceObject* object = FindWidget(Ui, widget);
    if (object == nullptr) {
      kav::LogEngine().AddError("AddTickElement not found " + widget);
      return;
    }
    if (dynamic_cast<kav::TKavLabel*>(object) == nullptr) {  // only labels have a caption to count in
      kav::LogEngine().AddError("TKavGameEngine.AddTickElement (" + widget + "...)");
      return;
    }
    TCountingLabel r;
    r.Widget = widget;
    r.Start = start;
    r.Duration = duration;
    r.From = from;
    r.To = to;
    r.Current = from;
    r.AsTime = asTime;
    r.Prefix = prefix;
    r.TickSound = tickSound;
    r.EndSound = endSound;
    r.SoundInterval = soundInterval;
    // Shaking offsets are taken from this position, which is captured when the count is added.
    r.HomeLeft = object->GetLeft();
    r.HomeTop = object->GetTop();
    for (const std::string& name : revealList) {
      if (FindWidget(Ui, name) != nullptr) {
        r.RevealList.push_back(name);
      } else {
        kav::LogEngine().AddError("AddTickElement not found " + name);
      }
    }
    // With equal ends, the first tick shows From silently and finishes at once.
    if (to == from) {
      r.Duration = 0;
      r.TickSound.clear();
      r.EndSound.clear();
    }
    records_.push_back(std::move(r));
  } catch (...) {
    kav::LogEngine().AddError("TKavGameEngine.AddTickElement (" + widget + "...)");
  }
}

std::int64_t TTickElements::ValueAt(const TCountingLabel& r, std::int64_t now) {
  // A zero or negative duration holds the value at From.
  if (r.Duration < 1) return r.From;
  // Past the end the line would overshoot (a stopped count starts at 0): hold at To.
  const std::int64_t elapsed = std::clamp<std::int64_t>(now - r.Start, 0, r.Duration);
  const long double exact = static_cast<long double>(r.To - r.From) * static_cast<long double>(elapsed) /
                                static_cast<long double>(r.Duration) +
                            static_cast<long double>(r.From);
  // Halves go to even: 0.5 gives 0, and 1.5 gives 2.
  return static_cast<std::int64_t>(std::nearbyint(exact));  // half to even in the default rounding mode
}

void TTickElements::TickInterfaceElement(std::int64_t now) {
  for (TCountingLabel& r : records_) {
    // A record whose Start is still ahead waits, unless it has been stopped.
    if (!r.Active || (r.Start >= now && !r.Stopped)) continue;
    try {
      if (!TickRecord(r, now)) {
        r.Active = false;
        kav::LogEngine().AddError("TKavGameEngine.TickInterfaceElement (" + r.Widget + ")");
      }
    } catch (...) {
      r.Active = false;
      kav::LogEngine().AddError("TKavGameEngine.TickInterfaceElement (" + r.Widget + ")");
    }
  }
  // Records are removed after the loop, so the loop never iterates a vector that is shrinking.
  std::erase_if(records_, [](const TCountingLabel& r) { return !r.Active; });
}

bool TTickElements::TickRecord(TCountingLabel& r, std::int64_t now) {
  kav::TKavLabel* label = FindLabel(Ui, r.Widget);
  if (label == nullptr) return false;
  // The reveal list is shown only on the record's first tick.
  if (!r.Begun) {
    Reveal(r);
    r.Begun = true;
  }
  const std::int64_t v = ValueAt(r, now);
  // The label moves only on ticks where the value changes; the finishing step returns it to its
  // home position.
  if (v != r.Current) {  // the number shakes while it counts
    const int dx = kav::Random(2 * kShake + 1) - kShake;
    const int dy = kav::Random(2 * kShake + 1) - kShake;
    MoveTo(*label, r.HomeLeft + dx, r.HomeTop + dy);
  }
  r.Current = v;
  // NextSound starts at 0, so the first tick after time 0 plays a sound; after that, tick sounds
  // play at most once per SoundInterval.
  if (r.NextSound < now) {
    r.NextSound = now + r.SoundInterval;
    Play(r.TickSound);
  }
  // A count finishes when it is stopped, when its time is up, or when its value has reached To,
  // whichever comes first.
  if (r.Stopped || now - r.Start >= r.Duration || Reached(r.Current, r.From, r.To)) {
    r.Current = r.To;
    r.Active = false;
    Play(r.EndSound);
    MoveTo(*label, r.HomeLeft, r.HomeTop);
  }
  // AsTime shows the remaining amount: with From 0 and To 65000, a Current of 0 shows "1:05", and
  // the end shows "0:00".
  label->SetCaption(r.Prefix + (r.AsTime ? ClockText(r.To - r.Current) : kav::IntToStr(r.Current)));
  return true;
}

void TTickElements::Reveal(const TCountingLabel& r) {
  for (const std::string& name : r.RevealList) {
    if (kav::TKavInterfaceObject* w = FindWidget(Ui, name)) w->SetVisible(true);
  }
}

void TTickElements::Play(const std::string& event) const {
  if (!event.empty() && PlaySound) PlaySound(event, kTickVolume);
}

void TTickElements::StopTickInterfaceElement() {
  for (TCountingLabel& r : records_) {
    // A Start of 0 and the cleared sounds make the next tick finish each record at To without a
    // sound.
    r.Start = 0;
    r.Stopped = true;
    r.TickSound.clear();
    r.EndSound.clear();
  }
}

std::string TTickElements::ClockText(std::int64_t ms) {
  if (ms < 0) ms = 0;
  // For example, 125000 ms gives 2 minutes and 5 seconds: "2:05".
  const std::int64_t seconds = (ms % 60000) / 1000;
  return kav::IntToStr(ms / 60000) + ":" + (seconds < 10 ? "0" : "") + kav::IntToStr(seconds);
}
