// The gameplay's registration with the frame: every area adds its handlers here.
#include "game/GameEntry.h"
#include "game/GameServices.h"
#include "game/LevelResult.h"
#include "game/Map.h"
#include "game/PlayScreen.h"
#include "game/SelectWindows.h"
#include "game/Skills.h"
#include "game/Shop.h"
#include "game/StoryScene.h"
#include "game/TGame.h"
#include "scores/HighScoreWindows.h"

// Calls each area's Register function in turn with the same services and game, from game entry
// first to the high-score windows last; a new area joins the gameplay by adding its call here.
void RegisterGameplay(TGameServices& services, TGame& game) {
  RegisterGameEntry(services, game);
  RegisterPlayScreen(services, game);
  RegisterLevelResult(services, game);
  RegisterSelect(services, game);
  RegisterSkills(services, game);
  RegisterMap(services, game);
  RegisterShop(services, game);
  RegisterStoryScenes(services, game);
  RegisterHighScoreWindows(services, game);
}
