#include "game/GameEntry.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/StoryScene.h"
#include "game/TGame.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr int kEpisodeCount = 7;
constexpr const char* kFrame = "MemorySurface";
constexpr const char* kLoadingBackground = "BackGroundProc";
constexpr const char* kStoryMusic = "_map.ogg";
// Episodes 2 to 7 come with a later version of the game.
constexpr int kShippedEpisodes = 1;

// The episode and one of its levels; the player hears of a failure, which the log
// has already named.
bool ReadEpisodeAndLevel(TGame& game, int episode, int level, const std::string& handler) {
  bool ok = episode >= 1 && episode <= kEpisodeCount;
  if (!ok)
    Log().AddError(handler + " - there is no episode " + kav::IntToStr(episode));
  else
    ok = game.LoadEpisod(EpisodeFileName(episode)) && game.LoadLevel(level);
  if (!ok) NotifyDayCannotStart(game);
  return ok;
}

void CloseContinueWindow(TGame& game) {
  IGameInterface* ui = game.Services ? game.Services->Ui : nullptr;
  if (ui && ui->TopWindow() == "WContinue") ui->HideModal("WContinue");
}

// The opening story plays over black; the first day starts when it ends (state
// AfterDialog). The loading window that follows it stands on a black "BackGroundProc",
// and the map's music, which the story leaves playing, is loaded before the story starts.
void OpenStory(TGame& game) {
  TGameServices* services = game.Services;
  if (services && services->DrawFrame) services->DrawFrame();
  if (kav::TKavSurfaceEngine* s = game.Surf(); s && s->GetSurfaceIndex(kFrame) >= 0) {
    s->DeleteSurface(kLoadingBackground);
    s->CreateSurfaceAsCopy(kLoadingBackground, kFrame);
    s->FillSurfaceByValue(kLoadingBackground, 0);
  }
  IGameSound* sound = services ? services->Sound : nullptr;
  if (sound) sound->LoadMusic(kStoryMusic);
  game.StartDialog(kStoryOpeningFile, kStoryOpening, 2);
  if (IGameInterface* ui = services ? services->Ui : nullptr) {
    ui->HideAllWindows();
    ui->ShowModal("WGame");
  }
  if (kav::TKavSurfaceEngine* s = game.Surf(); s && s->GetSurfaceIndex("BackGround") >= 0)
    s->FillSurfaceByValue("BackGround", 0);
  if (sound) sound->ChangeMusic(kStoryMusic);
}

}  // namespace

void NotYet(const std::string& handler, const std::string& what) {
  Log().AddHint(handler + " - " + what + " is not part of this version of the game yet");
}

void NotifyDayCannotStart(const TGame& game) {
  if (game.Services && game.Services->Notify)
    game.Services->Notify("This working day cannot start: the game's data is damaged. Please reinstall the game.");
}

std::string EpisodeFileName(int episode) { return "Scene" + kav::IntToStr(episode) + ".xml"; }

bool StartNewGame(TGame& game) {
  const std::string handler = "WContinue_BNewGame_MouseUp";
  // The episode is read before the player is reset, so that a damaged installation
  // costs the player nothing.
  if (!ReadEpisodeAndLevel(game, 1, 0, handler)) return false;
  IGamePlayerData* player = game.Services ? game.Services->Player : nullptr;
  if (player) {
    player->ClearGame();
    player->Load(game);
  }
  game.UltimateMode = false;
  game.CurrentEpisod = 1;
  game.CurrentLevel = 0;
  game.SetStartShopUpgrade();
  if (player) player->Save(game);
  CloseContinueWindow(game);
  if (game.Services && game.Services->SkipStory) return game.StartLevel();
  OpenStory(game);
  return true;
}

bool EpisodeInThisVersion(const TGame& game, int episode) {
  if (episode <= kShippedEpisodes || episode > kEpisodeCount + 1) return true;  // shipped, or no episode at all
  if (episode == kEpisodeCount + 1) return false;                             // the game won
  std::string bytes;
  const TGameFiles* files = game.Services ? game.Services->Files : nullptr;
  return files && files->ReadFile(EpisodeFileName(episode), kEpisodeFolder, bytes) == TGameFiles::TRead::Ok;
}

bool ContinueSavedGame(TGame& game) {
  IGamePlayerData* player = game.Services ? game.Services->Player : nullptr;
  if (player) player->Save(game);
  CloseContinueWindow(game);
  // The episode is read by the map's Play, so a missing episode file is met there.
  game.ShowStoryMap();
  return true;
}

// The loading window moves to the middle of the screen and its ring of bulbs is
// loaded: a new game shows them while the first day is prepared.
void PrepareLoadingWindow(const TGameServices& services) {
  if (services.Ui) {
    services.Ui->SetProperty("WLoading", "Left", "180");
    services.Ui->SetProperty("WLoading", "Top", "240");
  }
  if (services.Files && services.Surfaces) services.Files->LoadPicture(*services.Surfaces, "LoadingCircle.png");
}

void RegisterGameEntry(TGameServices& services, TGame& game) {
  services.Widget("WContinue_BNewGame_MouseUp", [&services, &game] {
    PrepareLoadingWindow(services);
    StartNewGame(game);
  });
  services.Widget("WContinue_BPlaySaved_MouseUp", [&game] { ContinueSavedGame(game); });
  // The notice only closes: it opens over the screen the player came from.
  services.Widget("WComingSoon_BOk_MouseUp", [&services] {
    if (services.Ui) services.Ui->HideModal("WComingSoon");
  });
}
