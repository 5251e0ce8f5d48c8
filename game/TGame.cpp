/*
 * Pauses and resumes the level clock; resuming shifts the level start and the pending removal
 * deadline by the pause's length.
 */
#include "game/TGame.h"

void TGame::StopTimers(Tick now) {
  if (Paused) return;
  Paused = true;
  PauseStart = now;
}

void TGame::ReInitTimers(Tick now) {
  if (!Paused) return;
  Paused = false;
  const Tick d = now - PauseStart;
  // A zero time is unset and stays zero; e.g. a 3000 ms pause moves a deadline of 10000 to 13000.
  if (LevelStart > 0) LevelStart += d;
  if (RemovePersDeadline > 0) RemovePersDeadline += d;
}

void TGame::RemovePendingCustomer() { RemovePersDeadline = 0; }
