// Pausing a working day. Nothing stops: when play resumes, every time the level keeps
// moves by the length of the pause, so each clock goes on exactly where it was.
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

// Only stamps above 0 move, because 0 marks a clock that is not running. For example, a stamp of
// 5000 with a pause from 10000 to 13000 becomes 8000, so 3000 ms of elapsed time is kept.
void Shift(Tick& stamp, Tick d) {
  if (stamp > 0) stamp += d;
}

void ShiftFigure(tPerson& p, Tick d) {
  for (Tick* t : {&p.WalkStart, &p.ServiceStart, &p.LastPatienceTick, &p.NoSeatTime, &p.WorkStart, &p.IdleSince,
                  &p.BornTime})
    Shift(*t, d);
}

}  // namespace

// A second call while already paused returns here, so PauseStart keeps the moment the first pause
// began and the resume shifts by the whole pause.
void TGame::StopTimers(Tick now) {
  if (Paused) return;
  Paused = true;
  PauseStart = now;
  kav::LogEngine().AddHint("TGame.StopTimers");
}

void TGame::ReInitTimers(Tick now) {
  if (!Paused) return;
  try {
    Paused = false;
    // With PauseStart 10000 and now 13000, d is 3000, and every listed stamp below moves by that
    // same amount.
    const Tick d = now - PauseStart;
    for (Tick* t : {&LevelStart, &LastSpawn, &LastCustomer, &ForcedArrival, &HeroineBusyUntil, &CameraTimer,
                    &SelectionRequest, &BurgerRequest, &DoorOpenStart, &DoorCloseStart, &DoorTick, &LiftStart,
                    &CompleteAt, &LoseAt, &RemovePersDeadline, &SoundLandsAt})
      Shift(*t, d);
    for (std::vector<Tick>& ticks : TrayTicks)
      for (Tick& t : ticks) Shift(t, d);
    for (Tick& t : LightTimes) Shift(t, d);
    for (TFilmEffect& f : Episod.FilmEffects) Shift(f.StartTime, d);
    ShiftFigure(Heroine, d);
    ShiftFigure(Cleaner, d);
    for (tPerson& p : Pers) ShiftFigure(p, d);
    for (TZones& z : Episod.Zones) Shift(z.DirtyTime, d);
    // Effect lists held by the surface engine move by the same d; they are skipped when no surface
    // engine is available.
    if (kav::TKavSurfaceEngine* s = Surf()) {
      for (const char* list : kLevelEffectLists) s->ShiftEffectList(list, d);
      for (const TZones& z : Episod.Zones)
        if (!z.EffectList.empty()) s->ShiftEffectList(z.EffectList, d);
      for (const tPerson& p : Pers)
        if (!p.EffectList.empty()) s->ShiftEffectList(p.EffectList, d);
    }
    kav::LogEngine().AddHint("TGame.ReInitTimers (" + kav::IntToStr(static_cast<std::int64_t>(d)) + ")");
  } catch (const std::exception&) {
    kav::LogEngine().AddError("TGame.ReInitTimers");
  }
}

// A deadline of 0 reads as not running, so ReInitTimers leaves it where it is.
void TGame::RemovePendingCustomer() { RemovePersDeadline = 0; }
