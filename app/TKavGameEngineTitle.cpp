// The title screen: its drawing and ticking, RefreshTitle, the name prompt, the
// language switch with its translated pictures, and the handlers of the title's
// buttons and of the game menu.
#include <algorithm>

#include "app/TKavGameEngine.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/ui/KavCheckBox.h"
#include "platform/Clock.h"
#include "platform/KeyMap.h"
#include "platform/Paths.h"

namespace {

// Every error and hint in this file goes through this one shared log engine.
kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// DrawTitle composes the background and every effect list onto the surface with this name.
const char* const kMemorySurface = "MemorySurface";
// KeyDownTitle and CycleContinueLevel act only while TestingMode equals this value; any other
// value leaves them inert.
constexpr int kTestingCode = 482;

// The window a title button leads to, before the game behind it exists.
struct TLaterButton {
  const char* handler;
  const char* what;
};
// RegisterTitleHandlers registers each entry's handler so that a click only logs a hint built from
// the entry's `what`.
constexpr TLaterButton kLaterButtons[] = {
    {"WTitle_BUltimateMode_MouseUp", "the Ultimate mode map"},
    {"WTitle_BPlayMovie_MouseUp", "the story replay"},
    {"WTitle_BStatistics_MouseUp", "the posters window"},
    {"WGameMenu_BInstructions_MouseUp", "the instructions"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Widget access

std::string TKavGameEngine::WidgetText(const std::string& widget) const {
  // A missing interface or widget yields an empty string, so callers cannot tell an absent widget
  // from an empty caption.
  if (!Ui || Ui->GetObjectByName(widget) == nullptr) return {};
  return kav::ValueToText(Ui->GetObjectValue(widget, "Caption"));
}

void TKavGameEngine::SetWidget(const std::string& widget, const std::string& property, const std::string& value) {
  // A missing interface or widget makes this do nothing, so the title code can set widgets that a
  // layout may lack.
  if (Ui && Ui->GetObjectByName(widget) != nullptr) Ui->SetObjectProperty(widget, property, value);
}

bool TKavGameEngine::WidgetChecked(const std::string& widget) const {
  if (!Ui) return false;
  // A check box is tried first and then a radio button; any other kind of widget, or a missing
  // one, reads as unchecked.
  if (const auto* box = Ui->GetObjectAs<kav::TKavCheckBox>(widget)) return box->GetChecked();
  if (const auto* radio = Ui->GetObjectAs<kav::TKavRadioButton>(widget)) return radio->GetChecked();
  return false;
}

// Registers a widget handler whose failures are logged under its own name.
void TKavGameEngine::Handle(const std::string& name, const std::function<void()>& body) {
  // The name is captured by value, so the log line can still name the handler after the caller's
  // string is gone; the sender object is ignored.
  UiHandlers.Register(name, [name, body](kav::TKavObject*) {
    try {
      // No exception from the body reaches the interface engine: a standard exception logs its
      // message, and anything else logs the handler name alone.
      body();
    } catch (const std::exception& e) {
      Log().AddError("TKavGameEngine." + name + " " + e.what());
    } catch (...) {
      Log().AddError("TKavGameEngine." + name);
    }
  });
}

void TKavGameEngine::NotInThisBuild(const std::string& handler, const std::string& what) {
  // This is logged as a hint, not as an error.
  Log().AddHint(handler + " - " + what + " is not part of this version of the game yet");
}

void TKavGameEngine::RegisterWidgetHandlers() {
  // The logo buttons' labels name this handler; it needs the label that was clicked.
  UiHandlers.Register("AddLogoMouseUp", [this](kav::TKavObject* sender) {
    // A null sender passes an empty name; nothing happens when LogoButtons is absent.
    if (LogoButtons) LogoButtons->AddLogoMouseUp(sender ? sender->GetName() : std::string());
  });
  RegisterTitleHandlers();
  RegisterGameMenuHandlers();
  RegisterOptionsHandlers();
  RegisterPlayerHandlers();
  // GameServices must point at this form's handler and method tables before RegisterGameplay
  // receives it and adds the gameplay handlers through it.
  GameServices.UiHandlers = &UiHandlers;
  GameServices.Methods = &Methods;
  RegisterGameplay(GameServices, Game);
}

// ---------------------------------------------------------------------------
// Title screen

void TKavGameEngine::RefreshTitle() {
  try {
    SetWidget("WTitle_LPlayerName", "Caption", Game.PlayerName);
    // Replay and posters unlock past episode 1, or when the current player's WinGame is 1; for
    // example, episode 1 with WinGame 0 leaves both disabled.
    const bool unlocked =
        Game.CurrentEpisod > 1 || (Players.HasCurrentPlayer() && Players.Holder.GetInteger("WinGame") == 1);
    for (const char* button : {"WTitle_BPlayMovie", "WTitle_BStatistics"})
      SetWidget(button, "Enabled", unlocked ? "True" : "False");
    // The chain labels are shown exactly when the two buttons are disabled.
    for (const char* chain : {"WTitle_LChain1", "WTitle_LChain2"}) SetWidget(chain, "Visible", unlocked ? "False" : "True");
    // The Ultimate lock label is hidden whatever the unlock state.
    SetWidget("WTitle_LLockOnUltimate", "Visible", "False");
  } catch (...) {
    // The title shows what it can; a failure here must not stop the screen.
  }
}

void TKavGameEngine::DrawTitle() {
  // Order sets the layers: background, then the title effects, then the interface, then the
  // high-score effects over it.
  Surfaces->Draw("BackGround", kMemorySurface, 0, 0);
  // The effect lists take the low 32 bits of the tick.
  const auto tick = static_cast<std::uint32_t>(CurrentTick);
  if (Surfaces->GetEffectListIndex("Title") >= 0) Surfaces->DrawEffectList("Title", kMemorySurface, tick, 0, 0);
  Ui->Draw();
  // High-score effects are drawn only while WHighScores is the top window and that effect list
  // exists.
  if (Interface && Interface->TopWindowName() == "WHighScores" && Surfaces->GetEffectListIndex("HighScores") >= 0)
    Surfaces->DrawEffectList("HighScores", kMemorySurface, tick, 0, 0);
}

// Opens the name prompt with an empty edit box.
void TKavGameEngine::AskForName() {
  Ui->ShowModal("WYourName");
  // The caption is cleared after the window is shown, so a name left from an earlier prompt does
  // not remain.
  SetWidget("WYourName_EYourName", "Caption", "");
}

void TKavGameEngine::TickTitle() {
  const std::string top = Interface ? Interface->TopWindowName() : std::string();
  // The prompt opens once the title has been on top for more than 2000 ticks past RunStartTick
  // with no player chosen; a RunStartTick of 0 disables it, and once the prompt is on top the
  // title no longer is, so it is not reopened on the next tick.
  if (top == "WTitle" && RunStartTick > 0 && CurrentTick - RunStartTick > 2000 && !Players.HasCurrentPlayer())
    AskForName();
  const auto tick = static_cast<std::uint32_t>(CurrentTick);
  for (const char* list : {"Title", "HighScores"})
    if (Surfaces->GetEffectListIndex(list) >= 0) Surfaces->UpdateEffectList(list, tick);
}

void TKavGameEngine::KeyDownTitle() {
  if (TestingMode != kTestingCode || LastKey != platform::vk::F1) return;
  if (!Interface || Interface->TopWindowName() != "WTitle") return;
  // Without that window the key only logs a hint.
  if (Ui->GetObjectByName("WSelectMiniGameLevel") == nullptr)
    return NotInThisBuild("_KeyDown_Title", "the mini-game level list");
  Ui->ShowModal("WSelectMiniGameLevel");
}

// ---------------------------------------------------------------------------
// Language

void TKavGameEngine::ChangeLanguage() {
  try {
    const TLanguageFiles files = ListLanguageFiles(ExeDir, LangStr);
    // Without the language's folder nothing changes, and LangStr keeps its value;
    // ListLanguageFiles reads LangStr, which ChangeLanguageTo sets beforehand.
    if (!files.FolderExists) return;
    // The previous language's modifications are undone before the new files apply on top.
    Ui->RestoreModifications();
    for (const std::string& path : files.Paths()) {
      // Before each file, pictures with no surface are reloaded, so a picture that an earlier file
      // deleted exists again before this file replaces it.
      ReLoadSurfaceFromFolder();
      ReLoadSurfaceByModificators(path);
      Ui->LoadModificator(path);
    }
    // Pictures a previous language replaced come back even when no file applies now.
    ReLoadSurfaceFromFolder();
    LangStr = kav::LowerCaseAscii(files.Code);
    // The radio button for the loaded language is checked.
    SetWidget(files.RadioButton, "Checked", "true");
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.ChangeLanguage ") + e.what());
  }
}

void TKavGameEngine::ChangeLanguageTo(const std::string& code) {
  // An empty code, or the current one in any letter case, does nothing.
  if (code.empty() || kav::SameTextAscii(code, LangStr)) return;
  LangStr = kav::LowerCaseAscii(code);
  SaveLanguageChoice(CurrentPrefDir, LangStr);
  ChangeLanguage();
  // The player name and lock states are applied again after the language files are loaded.
  RefreshTitle();
}

void TKavGameEngine::ReLoadSurfaceFromFolder() {
  try {
    // Font and interface pictures are merged into one list; a name found in both lists is loaded
    // only once when the first load succeeds, because its surface then exists.
    std::vector<std::string> names = kav::NonBlankLines(Fonts->GetPictureList());
    for (std::string& picture : kav::NonBlankLines(Ui->GetPictureList())) names.push_back(std::move(picture));
    for (const std::string& name : names)
      if (Surfaces->GetSurfaceIndex(name) < 0) LoadSurfFromFileOrFileFolder(name);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.ReLoadSurfaceFromFolder ") + e.what());
  }
}

// The translated pictures a language file names: each replaces the picture its widget
// shows now, loaded from the language folder under the file's name.
void TKavGameEngine::ReLoadSurfaceByModificators(const std::string& file) {
  try {
    kav::TKavParser parser;
    // Tag 0 is the document root; a file that fails to load, or has no root, changes nothing.
    const kav::TKavXMLTag* document = parser.LoadFromFile(file) ? parser.GetTag(0) : nullptr;
    if (document == nullptr) return;
    const std::string folder = platform::ResolvePath(ExeDir + "lng") + "/";
    for (const auto& object : document->Tags) {
      if (object->Name != "o") continue;
      const kav::TKavParserAttribute* cls = object->GetAttributeByName("c");
      // Objects of class TKavDefaults name no widget and are skipped.
      if (cls && cls->Value == "TKavDefaults") continue;
      std::string widget;
      for (const auto& p : object->Tags)
        if (const auto* n = p->GetAttributeByName("n"); n && n->Value == "Name") widget = kav::TrimCopy(p->Text);
      if (widget.empty() || Ui->GetObjectByName(widget) == nullptr) continue;
      for (const auto& p : object->Tags) {
        const kav::TKavParserAttribute* n = p->GetAttributeByName("n");
        // Only the three picture properties are replaced; every other property is left to
        // LoadModificator.
        if (!n || (n->Value != "Picture" && n->Value != "MouseOverPicture" && n->Value != "MouseDownPicture")) continue;
        const std::string picture = kav::TrimCopy(p->Text);
        // A picture is replaced only when its file exists in the language folder.
        if (picture.empty() || !platform::FileExists(folder + picture)) continue;
        // The surface the widget shows now and any surface already under the new name are deleted
        // first, so that the file is loaded as a fresh surface under the picture's name.
        Surfaces->DeleteSurface(kav::ValueToText(Ui->GetObjectValue(widget, n->Value)));
        Surfaces->DeleteSurface(picture);
        Surfaces->CreateSurfaceFromFile(picture, platform::ResolvePath(folder + picture));
      }
    }
  } catch (...) {
    // A language whose pictures cannot be read keeps the pictures it has.
  }
}

// ---------------------------------------------------------------------------
// The title's buttons

void TKavGameEngine::PlayFromTitle() {
  // The loading window is placed at 180,240 before any of the branches below.
  SetWidget("WLoading", "Left", "180");
  SetWidget("WLoading", "Top", "240");
  const bool wonGame = Players.HasCurrentPlayer() && Players.Holder.GetInteger("WinGame") == 1;
  // A player who has won and is back at episode 1, level 0 is asked to play once more, and
  // UltimateMode is left as it was.
  if (Game.CurrentEpisod == 1 && Game.CurrentLevel == 0 && wonGame) return Ui->ShowModal("WOnceMorePlay");
  Game.UltimateMode = false;
  if (!Players.HasCurrentPlayer()) return;
  if (Game.CurrentEpisod == 1 && Game.CurrentLevel == 0) return StartNewGame();
  // Levels are counted from 0 but shown from 1: episode 3, level 1 shows as "3-2".
  SetWidget("WContinue_LLevelCount", "Caption",
            kav::IntToStr(Game.CurrentEpisod) + "-" + kav::IntToStr(Game.CurrentLevel + 1));
  SetWidget("WContinue_LMoneyCount", "Caption", kav::IntToStr(Game.CurrentCoins));
  Ui->ShowModal("WContinue");
  // The mini-games group is hidden after the window is shown.
  SetWidget("WContinue_GMiniGames", "Visible", "False");
}

// A new game for the current player: the gameplay's own handler of the button.
void TKavGameEngine::StartNewGame() { UiHandlers.ExecMethod("WContinue_BNewGame_MouseUp", nullptr); }

// Testing aid: a click on the level label picks the level (with Ctrl) or the episode.
void TKavGameEngine::CycleContinueLevel() {
  if (TestingMode != kTestingCode) return;
  // With Ctrl the level cycles 0 to 4 and wraps (4 becomes 0); otherwise the episode cycles 1 to 7
  // (7 % 7 + 1 gives 1).
  if (LastShift & platform::kCtrl)
    Game.CurrentLevel = (Game.CurrentLevel + 1) % 5;
  else
    Game.CurrentEpisod = Game.CurrentEpisod % 7 + 1;
  SetWidget("WContinue_LLevelCount", "Caption",
            kav::IntToStr(Game.CurrentEpisod) + "-" + kav::IntToStr(Game.CurrentLevel + 1));
}

void TKavGameEngine::QuitGame() {
  FormClose();
  closing_ = true;
}

void TKavGameEngine::AbortLevel() {
  // Leaving the bonus menu of episode 8 saves the player back at episode 7, level 3.
  if (Game.State == TGameState::MenuBonus && Game.CurrentEpisod == 8) {
    Game.CurrentEpisod = 7;
    Game.CurrentLevel = 3;
    Players.SavePlayer(Game);
  }
  // Every modal window is closed before the title is shown as the only one.
  Ui->HideModalList();
  Ui->ShowModal("WTitle");
  // Timers restart from the current tick before the level is ended.
  Game.ReInitTimers(platform::TickCount());
  Game.EndLevel();
  Game.State = TGameState::Title;
  ShowTitle(false, false);
}

void TKavGameEngine::ResumeLevel() {
  Game.ReInitTimers(platform::TickCount());
  // The state goes back to the one saved in PrevState, after the timers restart from the current
  // tick.
  Game.State = Game.PrevState;
}

void TKavGameEngine::RegisterTitleHandlers() {
  Handle("WTitle_BPlay_MouseUp", [this] { PlayFromTitle(); });
  Handle("WTitle_BQuit_MouseUp", [this] { QuitGame(); });
  // Both quit buttons run the same shutdown.
  Handle("WQuit_BOk_MouseUp", [this] { QuitGame(); });
  Handle("WOnceMorePlay_BOk_MouseUp", [this] {
    // The prompt is hidden before the new game starts.
    Ui->HideTopModal();
    StartNewGame();
  });
  Handle("WOnceMorePlay_BCancel_MouseUp", [this] { Ui->HideTopModal(); });
  Handle("WContinue_LLevel_MouseUp", [this] { CycleContinueLevel(); });
  for (const TLaterButton& b : kLaterButtons) {
    // The strings are copied into the lambda so that each registered handler owns its own text.
    const std::string handler = b.handler, what = b.what;
    Handle(handler, [this, handler, what] { NotInThisBuild(handler, what); });
  }
}

void TKavGameEngine::RegisterGameMenuHandlers() {
  Handle("WGameMenu_BResume_MouseUp", [this] { ResumeLevel(); });
  Handle("WGameMenu_BOptions_MouseUp", [this] { OpenOptions(); });
  // The window itself is opened by the buttons' scripts.
  Handle("WGameMenu_BAbortLevel_MouseUp", [this] { Ui->ShowModal("WAbortLevel"); });
  // Quitting from the game menu opens the same confirmation as aborting, and its OK aborts the
  // level rather than closing the program.
  Handle("WGameMenu_BQuitGame_MouseUp", [this] { Ui->ShowModal("WAbortLevel"); });
  Handle("WAbortLevel_BOk_MouseUp", [this] { AbortLevel(); });
}
