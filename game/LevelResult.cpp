// Leaving a finished day: the invoice's OK banks the day and goes on to the next
// level; game over's OK tries the same level again with a longer day. Both screens'
// handlers are registered here.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "game/GameEntry.h"
#include "game/GameServices.h"
#include "game/LevelResult.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kOkHandler = "TKavGameEngine.WLevelComplete_BOk_MouseUp";

std::int32_t AddCapped(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, 0, INT32_MAX));
}

}  // namespace

void TGame::LevelCompleteOk() {
  if (State != TGameState::Complete || LevelResultTaken) return;
  LevelResultTaken = true;
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  IGamePlayerData* player = Services ? Services->Player : nullptr;
  if (ui) ui->HideModal("WLevelComplete");
  if (Services && Services->StopCounting) Services->StopCounting();
  const std::int32_t played = LevelIndex;
  const bool expert = Served >= Level.ExGoal;
  EndLevel();
  TotalCoins = AddCapped(TotalCoins, LevelMoney);
  VipCount = AddCapped(VipCount, LevelVips);
  CurrentCoins = AddCapped(CurrentCoins, LevelMoney);
  SaveStat(0);
  const auto mark = static_cast<std::size_t>(std::max(0, (CurrentEpisod - 1) * 7 + played));
  if (LevelMarks.size() <= mark) LevelMarks.resize(mark + 1, 0);
  LevelMarks[mark] = expert ? 1 : 0;
  ShowInHighScores = 1;
  Submit = 0;
  PersCount = AddCapped(PersCount, Served);
  // The episode rolls over before the save: a profile must never stand at a level
  // that does not exist.
  const bool lastOfEpisode = played + 1 >= LevelCount();
  CurrentLevel = lastOfEpisode ? 0 : played + 1;
  if (lastOfEpisode) ++CurrentEpisod;
  Loss = ClampLoss(Loss);
  const bool saved = player && player->Save(*this);
  Log().AddHint(std::string(kOkHandler) + " - " + (saved ? "saved " : "not saved ") + kav::IntToStr(CurrentEpisod) +
                "-" + kav::IntToStr(CurrentLevel + 1));
  if (Services && Services->Sound) Services->Sound->PlayLevelMusic("vibe-waiting_room.ogg");
  if (Services && Services->FadeToBlack) Services->FadeToBlack();
  // The hidden-object scene comes later; until then the day goes on as if it had none.
  if (!Level.MiniGame.empty()) NotYet(kOkHandler, "the hidden-object scene");
  if (Level.NeedUpgrade) {
    ShowSkillUpgrade();
    ReturnMarker = kReturnMapAfterLevel;
    return;
  }
  const std::string trailer = Episod.Films.empty() ? std::string() : Episod.Films.front().TrailerWindow;
  if (lastOfEpisode && !trailer.empty() && ui && ui->HasObject(trailer))
    NotYet(kOkHandler, "the trailer of the finished episode");
  ShowStoryMap();
}

void TGame::GameOverOk() {
  if (State != TGameState::Lose || LevelResultTaken) return;
  LevelResultTaken = true;
  const std::string handler = "TKavGameEngine.WGameOver_BOk_MouseUp";
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    IGamePlayerData* player = Services ? Services->Player : nullptr;
    if (ui) ui->HideModal("WGameOver");
    const std::int32_t played = LevelIndex;
    // Nothing of the lost day is kept but a longer next attempt.
    if (player) player->Load(*this);
    Loss = ClampLoss(std::int64_t{Loss} + 20);
    if (player) player->Save(*this);
    if (!LoadLevel(played)) {
      NotifyDayCannotStart(*this);
      if (Services && Services->BackToTitle) Services->BackToTitle();
      return;
    }
    // The first two days of the story start again at once; any other goes through the
    // shop.
    if (CurrentEpisod == 1 && played <= 1 && !UltimateMode)
      StartLevel();
    else
      ShowShop();
  } catch (const std::exception& e) {
    Log().AddError(handler + " " + e.what());
  }
}

void RegisterLevelResult(TGameServices& services, TGame& game) {
  services.State(THandlerKind::DrawMemorySurface, TGameState::Complete, [&game] { game.DrawResultScreen(); });
  services.State(THandlerKind::DrawMemorySurface, TGameState::Lose, [&game] { game.DrawResultScreen(); });
  services.State(THandlerKind::TickTimer, TGameState::Complete, [&game] { game.TickResultScreen(); });
  // The first press on the invoice shows every row at its end; the press still
  // reaches the buttons.
  services.State(THandlerKind::MouseDown, TGameState::Complete, [&services, &game] {
    if (game.CountUpStopped) return;
    game.CountUpStopped = true;
    if (services.StopCounting) services.StopCounting();
  });
  // Enter and Escape reach the invoice's buttons through their hot keys.
  services.State(THandlerKind::KeyDown, TGameState::Complete, [] {});

  services.Widget("WLevelComplete_BOk_MouseUp", [&game] { game.LevelCompleteOk(); });
  services.Widget("WLevelComplete_BQuit_MouseUp", [&services] {
    if (services.Ui) services.Ui->ShowModal("WAbortLevel");
  });
  // The button and every prize label open the trophy room over the invoice.
  for (const char* name : {"WLevelComplete_BDecorations_MouseUp", "WLevelComplete_L5Items_MouseUp",
                           "WLevelComplete_LAllHappy_MouseUp", "WLevelComplete_LAllVeryHappy_MouseUp",
                           "WLevelComplete_LCombo2_MouseUp", "WLevelComplete_LCombo3_MouseUp",
                           "WLevelComplete_LDoubleGoal_MouseUp"})
    services.Widget(name, [&game] { game.ShowTrophyRoom(TGame::kReturnInvoice); });
  services.Widget("WGameOver_BOk_MouseUp", [&game] { game.GameOverOk(); });
}
