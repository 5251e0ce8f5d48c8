// The story scenes in the game: a scene is started by name, ticked, drawn and given the
// presses in the state Dialog; in AfterDialog it is freed and its name decides what
// follows (the first day after the opening story, the map after an episode's story,
// else the state the scene was started from).
#include "game/StoryScene.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>

#include "engine/core/KavLogEngine.h"
#include "engine/dialog/TDialog.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "game/GameEntry.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

constexpr const char* kFrame = "MemorySurface";
constexpr Tick kMrakOut = 700;      // the fade to black
constexpr Tick kMrakInStart = 650;  // the fade back begins just before black is reached
constexpr Tick kMrakIn = 700;

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// The buttons a scene may have shown over the play panel (the tutorial's among them);
// those this version lacks are left alone.
constexpr const char* kSceneButtons[] = {"WGame_BSkipDialog", "WGame_BSkipTutorial", "WGame_BNext", "WGame_IENext"};

void HideSceneButtons(IGameInterface* ui) {
  if (!ui) return;
  for (const char* widget : kSceneButtons)
    if (ui->HasObject(widget)) ui->SetProperty(widget, "Visible", "False");
}

// The scene's Skip buttons: click areas that skip the scene instead of taking a press.
bool IsSkipArea(const kav::TDialogObject& o) { return o.ButtonName == "WGame_BSkip" || o.ButtonName == "WMap_BSkip"; }

// The scene would take a press at (x, y) as Skip: its first click area there skips.
bool OnSkip(const kav::TDialog& d, int x, int y) {
  for (const kav::TDialogObject& o : d.Objects)
    if (o.Kind == kav::okClickArea && o.ClickRect.Contains(x, y)) return IsSkipArea(o);
  return false;
}

kav::TMouseButton ButtonOf(int lastButton) {
  return lastButton == 1 ? kav::TMouseButton::mbRight
         : lastButton == 2 ? kav::TMouseButton::mbMiddle
                           : kav::TMouseButton::mbLeft;
}

}  // namespace

// ---- The game as the scene's host ---------------------------------------------------

kav::IDialogHost::TRead TStoryHost::ReadContentFile(const std::string& name, std::string& bytes) {
  const TGameFiles* files = game_.Services ? game_.Services->Files : nullptr;
  if (!files) return TRead::Missing;
  switch (files->ReadFile(name, kDialogFolder, bytes)) {
    case TGameFiles::TRead::Ok: return TRead::Ok;
    case TGameFiles::TRead::Refused: return TRead::Refused;
    case TGameFiles::TRead::Missing: break;
  }
  return TRead::Missing;
}

bool TStoryHost::FromArchive() const {
  const TGameFiles* files = game_.Services ? game_.Services->Files : nullptr;
  return files && files->FromArchive;
}

bool TStoryHost::LoadPicture(const std::string& name) {
  const TGameFiles* files = game_.Services ? game_.Services->Files : nullptr;
  kav::TKavSurfaceEngine* surfaces = game_.Surf();
  return files && surfaces && files->LoadPicture(*surfaces, name);
}

void TStoryHost::LoadMusic(const std::string& name) {
  if (game_.Services && game_.Services->Sound) game_.Services->Sound->LoadMusic(name);
}

void TStoryHost::SetAfterDialog() { game_.State = TGameState::AfterDialog; }

kav::TDialogPrevState TStoryHost::PrevState() const { return game_.DialogPrevState(); }

void TStoryHost::BlockClicks(const std::string& label) { game_.TypingLabel = label; }

void TStoryHost::ShowMrak() { game_.ShowMrak(game_.NowTick()); }

int TStoryHost::AddCoins(int coins) {
  const std::int64_t total = static_cast<std::int64_t>(game_.TotalCoins) + coins;
  game_.TotalCoins = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return game_.TotalCoins;
}

void TStoryHost::LeftMouseDownInGame() { game_.LeftMouseDownInGame(); }

void TStoryHost::RightMouseDownInGame() { game_.RightMouseDownInGame(); }

void TStoryHost::PressWidgets(kav::TMouseButton button, kav::TShiftState shift, int x, int y) {
  kav::TKavInterfaceEngine* ui = game_.Services ? game_.Services->Interface : nullptr;
  if (!ui) return;
  ui->MouseDown(button, shift, x, y);
  ui->MouseUp(button, shift, x, y);
}

bool IsEpisodeStoryName(const std::string& name) {
  static constexpr std::string_view kPrefix = "Dialog_Story_";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  const std::string number = name.substr(kPrefix.size());
  if (!std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
  const std::size_t first = number.find_first_not_of('0');
  // Beyond nine digits it is no episode of ours, but a number of 2 or more all the same.
  return first != std::string::npos && (number.size() - first > 1 || number[first] >= '2');
}

// ---- The game's side of a scene ------------------------------------------------------

void TGame::ShowMrak(Tick now) {
  FadeOutStart = now;
  FadeOutEnd = now + kMrakOut;
  FadeInPending = true;
  FadeInStart = now + kMrakInStart;
  FadeInEnd = now + kMrakInStart + kMrakIn;
}

kav::TDialogPrevState TGame::DialogPrevState() const {
  switch (PrevState) {
    case TGameState::GamePlay: return kav::TDialogPrevState::GamePlay;
    case TGameState::Shop: return kav::TDialogPrevState::Shop;
    default: return kav::TDialogPrevState::Other;
  }
}

void TGame::StartDialog(const std::string& fileName, const std::string& name, std::uint8_t mode) {
  FreeDialog();
  DialogName = name;
  // A scene started from a scene keeps the state the first one came from, so that the
  // last one never returns into a scene that is gone.
  if (State != TGameState::Dialog && State != TGameState::AfterDialog) PrevState = State;
  // The state is Dialog before the scene starts: a scene that ends at once (nothing
  // could be read) sets AfterDialog itself, and that must stand.
  State = TGameState::Dialog;
  kav::TKavSurfaceEngine* surfaces = Surf();
  kav::TKavInterfaceEngine* ui = Services ? Services->Interface : nullptr;
  if (!surfaces || !ui) {
    Log().AddError("TGame.StartDialog (" + fileName + ") - there is no interface to play it on");
    return;
  }
  try {
    if (!DialogHost) DialogHost = std::make_shared<TStoryHost>(*this);
    Dialog = std::make_shared<kav::TDialog>(*surfaces, *ui, Services->SoundEngine, *DialogHost);
    Dialog->LoadFromFile(fileName);
    Dialog->Name = name;
    Dialog->Mode = mode;
    Dialog->Start(NowTick());
  } catch (const std::exception& e) {
    Log().AddError("TGame.StartDialog (" + fileName + ") " + e.what());
    Dialog.reset();
  }
}

void TGame::FreeDialog() {
  if (Dialog) {
    Dialog->StopSounds();
    Dialog->Free();
  }
  Dialog.reset();
  TypingLabel.clear();
  PressBlocked = false;
}

void TGame::SkipDialog() {
  if (Dialog && State == TGameState::Dialog) Dialog->Skip(NowTick());
}

// The frame: the background, in mode 1 the level as play draws it, the scene, the
// windows, and in mode 1 the customer carried under the mouse over all of it.
void TGame::DrawDialog() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  try {
    const Tick now = NowTick();
    const bool overLevel = Dialog && Dialog->Mode == 1;
    s->Draw("BackGround", kFrame, 0, 0);
    if (overLevel) {
      DrawScene(now);
      if (s->GetEffectListIndex("High") >= 0) s->DrawEffectList("High", kFrame, static_cast<std::uint32_t>(now), 0, 0);
    }
    if (Dialog) Dialog->Draw(kFrame, now);
    if (Services && Services->Ui) Services->Ui->DrawWindows();
    if (overLevel)
      for (const std::int32_t held : Held)
        if (held >= 0 && static_cast<std::size_t>(held) < Pers.size())
          DrawPers(Pers[static_cast<std::size_t>(held)], held, kFrame, now);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.DrawDialog ") + e.what());
  }
}

void TGame::TickDialog() {
  const Tick now = NowTick();
  if (!Dialog) {
    State = TGameState::AfterDialog;
    return;
  }
  try {
    Dialog->TickTimer(now);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.TickDialog ") + e.what());
    State = TGameState::AfterDialog;
  }
  PressBlocked = false;
  if (!TypingLabel.empty() && !Dialog->LabelTyping(TypingLabel)) TypingLabel.clear();
  if (Dialog->Mode == 1) MouseMoveInGame();
  if (kav::TKavSurfaceEngine* s = Surf(); s && (Dialog->Mode == 1 || Dialog->Mode == 2))
    for (const char* list : {"Basic", "Coins"})
      if (s->GetEffectListIndex(list) >= 0) s->UpdateEffectList(list, static_cast<std::uint32_t>(now));
  TickLights(now);
}

// While a balloon types, the press only completes its text (the scene does not see it)
// and goes to the widgets as far as the scene lets clicks through; so does a second
// press before the next tick. Otherwise the scene takes it, and only a click area of
// the scene other than a skip lets it reach its widget. Skip works at any moment: a
// press on the scene's Skip always goes to the scene, which skips and keeps it.
void TGame::MouseDownDialog(kav::TMouseButton button, kav::TShiftState shift, std::int32_t x, std::int32_t y) {
  if (!Dialog) return;
  const bool typing = !TypingLabel.empty() && Dialog->LabelTyping(TypingLabel);
  if (!OnSkip(*Dialog, x, y) && (typing || PressBlocked)) {
    if (typing) Dialog->CompleteTyping(TypingLabel);
    PassToWidgets = Dialog->PassClicksToWidgets;
  } else {
    PassToWidgets = Dialog->MouseDown(button, shift, x, y, NowTick());
  }
  // A scene over the shop gives the presses to the widgets itself, when its pause lets
  // them through.
  if (PrevState == TGameState::Shop) PassToWidgets = false;
  PressBlocked = true;
}

void TGame::TickAfterDialog() {
  const std::string name = DialogName;
  FreeDialog();
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  // The scene's start switched the menu button off; every day after it needs it, also
  // the one played from the map after an episode's story.
  if (ui) ui->SetProperty("WGame_BMenu", "Enabled", "True");
  if (name == kStoryOpening) {
    if (Services && Services->LoadingBar) Services->LoadingBar(0);
    State = TGameState::Menu;
    const bool started = StartLevel();
    HideSceneButtons(ui);
    if (!started) {
      NotifyDayCannotStart(*this);
      if (Services && Services->BackToTitle) Services->BackToTitle();
    }
    return;
  }
  if (IsEpisodeStoryName(name)) {
    ShowStoryMap();
    return;
  }
  State = PrevState;
  HideSceneButtons(ui);
}

void RegisterStoryScenes(TGameServices& services, TGame& game) {
  for (const TGameState state : {TGameState::Dialog, TGameState::AfterDialog})
    services.State(THandlerKind::DrawMemorySurface, state, [&game] { game.DrawDialog(); });
  services.State(THandlerKind::TickTimer, TGameState::Dialog, [&game] { game.TickDialog(); });
  services.State(THandlerKind::TickTimer, TGameState::AfterDialog, [&game] { game.TickAfterDialog(); });
  services.State(THandlerKind::MouseDown, TGameState::Dialog, [&services, &game] {
    const TGamePoint at = services.MousePos ? services.MousePos() : TGamePoint{};
    const kav::TShiftState shift = services.LastShift ? services.LastShift() : 0;
    game.MouseDownDialog(ButtonOf(services.LastButton ? services.LastButton() : 0), shift, at.X, at.Y);
  });
  services.Widget("WMap_TFDialog_BSkip_MouseUp", [&game] { game.SkipDialog(); });
  // The tutorial's part of this button comes with the tutorial's hints.
  services.Widget("WGame_BSkipDialog_MouseUp", [&game] { game.SkipDialog(); });
}
