#pragma once
// The gameplay object. It holds the screen state, the screen fade that the main loop
// applies every frame, and the level's clock with its pause.
#include <cstdint>

#include "game/TGameState.h"

class TGame {
 public:
  using Tick = std::int64_t;

  TGameState State = TGameState::Title;
  TGameState PrevState = TGameState::Title;

  // Screen fade, read by the main loop every frame (ticks in ms; 0 = none).
  Tick FadeOutStart = 0;
  Tick FadeOutEnd = 0;
  Tick FadeInStart = 0;
  Tick FadeInEnd = 0;
  bool FadeInPending = false;

  // The discount token of the shop is being carried with the mouse.
  bool DiscountCarried = false;

  // Deadline after which the customer marked for removal leaves (0 = none).
  Tick RemovePersDeadline = 0;

  // Level clock: a pause shifts every stored level time by its length.
  Tick LevelStart = 0;
  bool Paused = false;
  Tick PauseStart = 0;

  void StopTimers(Tick now);
  void ReInitTimers(Tick now);
  // Removes the customer whose removal deadline has passed.
  void RemovePendingCustomer();
};
