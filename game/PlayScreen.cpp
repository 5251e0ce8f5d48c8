// The play screen's handlers: the working day's tick, its drawing, the keys, the menu
// button, the paused level under a window, and the windows before play.
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/PlayScreen.h"
#include "game/TGame.h"

namespace {

constexpr int kKeyEscape = 27;
constexpr int kKeyF1 = 112;
constexpr int kKeyF2 = 113;
constexpr int kKeyF4 = 115;
constexpr int kKeyF5 = 116;
constexpr int kKeyF6 = 117;
constexpr TGame::Tick kDebugClockStep = 10000;

// Without a LastKey callback this returns 0, which matches none of the key constants.
int Key(const TGameServices& s) { return s.LastKey ? s.LastKey() : 0; }
bool DebugKeys(const TGameServices& s) { return s.DebugKeys && s.DebugKeys(); }
bool TestingKeys(const TGameServices& s) { return s.TestingKeys && s.TestingKeys(); }

// Escape on the game menu goes back to work.
void KeyDownMenu(TGameServices& services, TGame& game) {
  const int key = Key(services);
  // F4 works in the menu as well, moving LevelStart back by kDebugClockStep.
  if (key == kKeyF4 && DebugKeys(services)) game.LevelStart -= kDebugClockStep;
  if (key != kKeyEscape || !services.Ui || services.Ui->TopWindow() != "WGameMenu") return;
  // The timers stopped by MenuButton restart from now before play resumes in PrevState.
  game.ReInitTimers(game.NowTick());
  game.State = game.PrevState;
  services.Ui->HideTopModal();
  game.PassToWidgets = false;
}

}  // namespace

// One frame of play: the level's effect lists, then the day's tick.
void TGame::TickLevelFrame(Tick now) {
  // Level effect lists are advanced before the day's tick, and lists not loaded are skipped.
  if (kav::TKavSurfaceEngine* s = Surf())
    for (const char* list : kLevelEffectLists)
      if (s->GetEffectListIndex(list) >= 0) s->UpdateEffectList(list, static_cast<std::uint32_t>(now));
  TickGame(now);
}

// The developer's keys in play.
void TGame::KeyDownInGame(int key) {
  // This is reached only when DebugKeys is on. F4 moves LevelStart back, and F5 counts one more
  // served customer with AddMoney(0).
  if (key == kKeyF4) LevelStart -= kDebugClockStep;
  if (key == kKeyF5) {
    ++Served;
    AddMoney(0);
  }
  if (key == kKeyF6)
    kav::LogEngine().AddHint("_KeyDown_GamePlay - demo recording is not part of this version of the game yet");
}

void TGame::MenuButton() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  // The menu opens only after the day has started and TutorialStep is not 0, and not over a paused
  // WGrannyAdvice window.
  if (!DayStarted || TutorialStep == 0) return;
  if (Paused && ui && ui->TopWindow() == "WGrannyAdvice") return;
  // Timers stop before the Menu check, so a second Escape while already in Menu still stops them.
  StopTimers(NowTick());
  if (State == TGameState::Menu) return;  // already paused under a window
  auto off = [ui](const char* property) {
    const std::string v = ui ? ui->GetProperty("WGame_BMenu", property) : std::string();
    // The button counts as off only when the property reads "0" or "False". Without a ui, the
    // value is empty and the button stays on.
    return v == "0" || v == "False";
  };
  if (off("Visible") || off("Enabled")) return;
  // PrevState is kept so KeyDownMenu can return to it on Escape.
  PrevState = State;
  State = TGameState::Menu;
  if (ui) ui->ShowModal("WGameMenu");
}

void RegisterPlayScreen(TGameServices& services, TGame& game) {
  services.State(THandlerKind::TickTimer, TGameState::GamePlay, [&game] { game.TickLevelFrame(game.NowTick()); });
  services.State(THandlerKind::DrawMemorySurface, TGameState::GamePlay, [&game] {
    game.DrawProgress("MemorySurface");
    game.DrawLevel(false);
  });
  services.State(THandlerKind::MouseMove, TGameState::GamePlay, [&game] { game.MouseMoveInGame(); });
  services.State(THandlerKind::MouseDown, TGameState::GamePlay, [&services, &game] {
    game.MouseMoveInGame();
    const int button = services.LastButton ? services.LastButton() : 0;
    // Button 0 is the left button and 1 the right. With no LastButton callback, a press counts as
    // left.
    if (button == 0) game.LeftMouseDownInGame();
    if (button == 1) game.RightMouseDownInGame();
  });
  services.State(THandlerKind::MouseUp, TGameState::GamePlay, [&services, &game] {
    game.MouseMoveInGame();
    // A release counts as left when no LastButton callback exists.
    if (!services.LastButton || services.LastButton() == 0) game.LeftUpInGame();
  });
  // The second press of a double click already came as a press of its own.
  services.State(THandlerKind::FormDblClick, TGameState::GamePlay, [] {});
  services.State(THandlerKind::KeyDown, TGameState::GamePlay, [&services, &game] {
    const int key = Key(services);
    if (key == kKeyEscape) {
      game.MenuButton();
      game.PassToWidgets = false;
    }
    if (key == kKeyF1 && TestingKeys(services)) game.CompleteLevelNow();
    if (key == kKeyF2 && DebugKeys(services)) game.CreateLoseLevelEvent();
    if (DebugKeys(services)) game.KeyDownInGame(key);
  });
  // Under the menu the level is drawn with DrawLevel(true), and only the menu's keys are handled.
  services.State(THandlerKind::DrawMemorySurface, TGameState::Menu, [&game] { game.DrawLevel(true); });
  services.State(THandlerKind::KeyDown, TGameState::Menu, [&services, &game] { KeyDownMenu(services, game); });

  services.Widget("WGame_BMenu_MouseUp", [&game] { game.MenuButton(); });
  services.Widget("WBeforeMovie_BPlay_MouseUp", [&game] { game.WBeforeMoviePlay(); });
  services.Widget("WBeforeLevel_BOk_MouseUp", [&game] { game.WBeforeLevelOk(); });
  services.Widget("WAboutCustomer_BOK_MouseUp", [&game] { game.WAboutCustomerOk(); });
  services.Widget("WNewFeature_BOK_MouseUp", [&game] { game.WNewFeatureOk(); });
}
