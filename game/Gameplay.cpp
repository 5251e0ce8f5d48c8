// The gameplay's registration with the frame: every area adds its handlers here.
#include "game/GameServices.h"
#include "game/TGame.h"

void RegisterGameplay(TGameServices& services, TGame& game) {
  (void)services;
  (void)game;
}
