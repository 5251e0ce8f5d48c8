#pragma once
// The gameplay object. It holds the screen state, the screen fade that the main loop
// applies every frame, and the level's clock with its pause.
#include <cstdint>
#include <string>
#include <vector>

#include "game/TGameState.h"

struct TGameServices;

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

  // Set before a mouse press goes to the state handler; a handler clears it to keep
  // the press away from the widgets.
  bool PassToWidgets = false;

  // The discount token of the shop is being carried with the mouse.
  bool DiscountCarried = false;

  // Deadline after which the customer marked for removal leaves (0 = none).
  Tick RemovePersDeadline = 0;

  // Level clock: a pause shifts every stored level time by its length.
  Tick LevelStart = 0;
  bool Paused = false;
  Tick PauseStart = 0;

  // The current player's profile values, copied from the players holder by LoadPlayer
  // and back by SavePlayer. The name is UTF-8; empty when no player is current.
  std::string PlayerName;
  std::int32_t PlayerId = 0;
  std::int32_t CurrentEpisod = 1;
  std::int32_t CurrentLevel = 0;
  std::int32_t CurrentCoins = 0;
  std::int32_t TotalCoins = 0;
  std::int32_t VipCount = 0;
  std::int32_t Discount = 0;
  std::int32_t Loss = 0;
  std::int32_t Trays = 1;
  bool UltimateMode = false;
  std::vector<std::int32_t> Upgrades;
  std::vector<std::int32_t> Caps;
  std::vector<std::int32_t> MG;

  // The frame's services (not owned), set once by the main form before anything is
  // loaded; tests set their own.
  TGameServices* Services = nullptr;

  // ---- Catalogues: read once at start-up ------------------------------------------

  // ---- end of catalogues

  // ---- Episode and level: read when an episode is entered ---------------------------

  // ---- end of episode and level

  void StopTimers(Tick now);
  void ReInitTimers(Tick now);
  // Removes the customer whose removal deadline has passed.
  void RemovePendingCustomer();
};
