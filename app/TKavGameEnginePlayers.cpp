// The windows of the options and of the player profiles: the options window with its
// sliders and check boxes, the language window, the name prompt, and the player list
// with its new, rename and delete windows.
#include "app/TKavGameEngine.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavEdit.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavSlider.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// Every player-list method finds the grid by this name; when no widget has it, FillPlayersGrid
// does nothing and SelectedPlayerName gives an empty string.
const char* const kPlayersGrid = "WChangePlayer_GPlayers";
const char* const kLanguageFrame = "WLanguage_TFNames";
// A language's code is whatever follows this prefix in its radio button's name, as the language OK
// handler cuts it off.
const char* const kLanguageRadioPrefix = "WLanguage_RB";

// Widget properties are set as text, so flags go in as the words True and False.
const char* Bool(bool v) { return v ? "True" : "False"; }

}  // namespace

// ---------------------------------------------------------------------------
// Options window

void TKavGameEngine::OpenOptions() {
  // The check boxes edit only these pending copies, and OptionsOk compares them with the live
  // values. Copying them on each opening means a window left with Cancel starts fresh next time.
  PendingFullScreen = FullScreen;
  PendingBitsPerPixel = BitsPerPixel;
  SetWidget("WOptions_SMusicVolume", "Position", kav::IntToStr(Options.MusicVolume()));
  SetWidget("WOptions_SSoundVolume", "Position", kav::IntToStr(Options.SoundVolume()));
  // The depth box is greyed while the game runs in a window, but its tick still shows the pending
  // depth.
  SetWidget("WOptions_CB32bitColor", "Enabled", Bool(FullScreen));
  SetWidget("WOptions_CB32bitColor", "Checked", Bool(PendingBitsPerPixel == 32));
  SetWidget("WOptions_CBFullScreen", "Checked", Bool(PendingFullScreen));
  SetWidget("WOptions_CBHintsOff", "Checked", Bool(!HintsOn));
  // Counts the language radio buttons the player could pick. The language button is enabled only
  // from two upwards; for example, one visible and enabled plus one hidden gives 1 and a greyed
  // button.
  int languages = 0;
  for (const auto& object : Ui->Objects()) {
    const auto* radio = dynamic_cast<const kav::TKavRadioButton*>(object.get());
    if (radio && radio->ParentName == kLanguageFrame && radio->GetVisible() && radio->GetEnabled()) ++languages;
  }
  SetWidget("WOptions_BLanguage", "Enabled", Bool(languages > 1));
  Ui->ShowModal("WOptions");
}

void TKavGameEngine::OptionsOk() {
  // The mode is switched first so that FullScreen holds the mode actually in force before the
  // depth and the options are stored.
  if (PendingFullScreen != FullScreen) ChangeWindowMode();
  HintsOn = !WidgetChecked("WOptions_CBHintsOff");
  // The depth is taken from the box only in full screen; in a window the stored depth stays as it
  // was.
  if (FullScreen) BitsPerPixel = WidgetChecked("WOptions_CB32bitColor") ? 32 : 16;
  Options.SetFullScreen(FullScreen);
  Options.SetBitsPerPixel(BitsPerPixel);
  Options.SaveOptions();
  // A mode change that failed once is tried again, as the box still asks for it.
  if (WidgetChecked("WOptions_CBFullScreen") != FullScreen) ChangeWindowMode();
}

void TKavGameEngine::RegisterOptionsHandlers() {
  Handle("WTitle_BOptions_MouseUp", [this] { OpenOptions(); });
  Handle("WOptions_CBFullScreen_MouseUp", [this] { PendingFullScreen = WidgetChecked("WOptions_CBFullScreen"); });
  Handle("WOptions_CB32bitColor_MouseUp",
         [this] { PendingBitsPerPixel = WidgetChecked("WOptions_CB32bitColor") ? 32 : 16; });
  // The hints box is read only when OK is pressed, so its click does nothing here.
  Handle("WOptions_CBHintsOff_MouseUp", [] {});
  // Opening the window moves the sliders to the stored volumes; only a real change is
  // applied (and only a real change of the sound volume clicks).
  Handle("WOptions_SMusicVolume_Change", [this] {
    const auto* slider = Ui->GetObjectAs<kav::TKavSliderCommon>("WOptions_SMusicVolume");
    if (!slider || slider->GetPosition() == Options.MusicVolume()) return;
    Options.SetMusicVolume(slider->GetPosition());
    // The stored option changes even without a sound engine; only the volume heard now needs one.
    if (SoundEngine) SoundEngine->SetMusicVolume(slider->GetPosition());
  });
  Handle("WOptions_SSoundVolume_Change", [this] {
    const auto* slider = Ui->GetObjectAs<kav::TKavSliderCommon>("WOptions_SSoundVolume");
    if (!slider || slider->GetPosition() == Options.SoundVolume()) return;
    Options.SetSoundVolume(slider->GetPosition());
    if (!SoundEngine) return;
    SoundEngine->SetSoundVolume(slider->GetPosition());
    SoundEngine->AddSoundEffect("Click", 100);
  });
  Handle("WOptions_BOk_MouseUp", [this] { OptionsOk(); });
  // Cancel brings back the stored volumes, also for the music that plays now.
  Handle("WOptions_BCancel_MouseUp", [this] {
    // The sliders' change handlers have already written each move into Options, so reloading is
    // what throws those moves away.
    Options.LoadOptions();
    if (!SoundEngine) return;
    SoundEngine->SetMusicVolume(Options.MusicVolume());
    SoundEngine->SetSoundVolume(Options.SoundVolume());
  });
  Handle("WLanguage_BOk_MouseUp", [this] {
    // The first checked radio button whose name carries the language prefix decides; when none is
    // checked, the language stays.
    for (const auto& object : Ui->Objects()) {
      const auto* radio = dynamic_cast<const kav::TKavRadioButton*>(object.get());
      if (!radio || !radio->GetChecked() || !radio->GetName().starts_with(kLanguageRadioPrefix)) continue;
      // Returning the void call ends the loop at the first match.
      return ChangeLanguageTo(radio->GetName().substr(std::string_view(kLanguageRadioPrefix).size()));
    }
  });
}

// ---------------------------------------------------------------------------
// Player list

void TKavGameEngine::FillPlayersGrid() {
  // Builds one cell script per player row and adds them all in one call.
  try {
    auto* grid = Ui->GetObjectAs<kav::TKavGrid>(kPlayersGrid);
    if (!grid) return;
    grid->ClearCells();
    std::string cells;
    for (const TPlayerRow& row : Players.PlayerRows()) cells += PlayerCellScript(row.Name);
    grid->AddCells(cells);
    // Selects the current player's row; a negative index, for example -1, selects row 0.
    grid->SetPosition(std::max(0, Players.CurrentPlayerIndex()));
    // The labels are refreshed after the position is set, so they describe the row just selected.
    ShowSelectedPlayer();
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.FillPlayersGrid ") + e.what());
  }
}

// Empty when the grid is missing; the callers treat an empty name as no selection.
std::string TKavGameEngine::SelectedPlayerName() const {
  const auto* grid = Ui->GetObjectAs<kav::TKavGrid>(kPlayersGrid);
  return grid ? grid->GetSelectedText() : std::string();
}

// Rows are matched by name, so the first row with that name supplies the figures; when none
// matches, both labels are cleared.
void TKavGameEngine::ShowSelectedPlayer() {
  const std::string name = SelectedPlayerName();
  for (const TPlayerRow& row : Players.PlayerRows()) {
    if (row.Name != name) continue;
    SetWidget("WChangePlayer_LLevelCount", "Caption", row.LevelText);
    SetWidget("WChangePlayer_LMoneyCount", "Caption", row.TotalCoins);
    return;
  }
  SetWidget("WChangePlayer_LLevelCount", "Caption", "");
  SetWidget("WChangePlayer_LMoneyCount", "Caption", "");
}

// "WYourName" and "WNewPlayer": the typed name becomes a new current player.
void TKavGameEngine::CreatePlayerFrom(const std::string& window, const std::string& edit, bool fromList) {
  // Only the list's window reports a taken name. From the first-name prompt, an Exists result is
  // treated like every other result but Done: the window stays open and nothing is shown.
  const TNameResult result = Players.CreatePlayer(WidgetText(edit), fromList, Options, Game);
  if (result == TNameResult::Exists && fromList) return Ui->ShowModal("WNameExist");
  if (result != TNameResult::Done) return;
  // The window is hidden only while it is still the top one, so another modal placed above it is
  // not closed.
  if (Interface && Interface->TopWindowName() == window) Ui->HideTopModal();
  FillPlayersGrid();
  RefreshTitle();
}

void TKavGameEngine::RenamePlayerOk() {
  // Exists opens the warning above the rename box and keeps the box open; Unchanged closes the box
  // without touching the list.
  const TNameResult result = Players.RenamePlayer(SelectedPlayerName(), WidgetText("WRenamePlayer_EPlayerName"), Game);
  if (result == TNameResult::Exists) return Ui->ShowModal("WNameExist");
  if (result != TNameResult::Done && result != TNameResult::Unchanged) return;
  Ui->HideTopModal();
  if (result == TNameResult::Unchanged) return;
  auto* grid = Ui->GetObjectAs<kav::TKavGrid>(kPlayersGrid);
  // Refilling moves the grid to the current player's row. Saving the position and putting it back
  // keeps the renamed row selected, even when it is not the current player.
  const int position = grid ? grid->GetPosition() : 0;
  FillPlayersGrid();
  if (grid) grid->SetPosition(position);
  ShowSelectedPlayer();
  RefreshTitle();
}

void TKavGameEngine::DeletePlayerOk() {
  const std::string name = SelectedPlayerName();
  // A name the profiles no longer know is skipped, but the list is still refilled and the window
  // closed.
  if (!name.empty() && Players.PlayerExists(name)) Players.DeletePlayer(name, Game);
  FillPlayersGrid();
  Ui->HideTopModal();
  RefreshTitle();
  // When no profile is current after the delete, the name prompt asks for a new one at once.
  if (!Players.HasCurrentPlayer()) AskForName();
}

void TKavGameEngine::RegisterPlayerHandlers() {
  // The first-name prompt passes false, so a taken name does not bring up WNameExist there.
  Handle("WYourName_BOk_MouseUp", [this] { CreatePlayerFrom("WYourName", "WYourName_EYourName", false); });
  Handle("WNewPlayer_BOk_MouseUp", [this] { CreatePlayerFrom("WNewPlayer", "WNewPlayer_ENewPlayer", true); });
  // The window's own script closes it.
  Handle("WNameExist_BOk_MouseUp", [] {});
  // Each click on the title's change-player button refills the grid from the profiles.
  Handle("WTitle_BChangePlayer_MouseUp", [this] { FillPlayersGrid(); });
  Handle("WChangePlayer_GPlayers_MouseDown", [this] { ShowSelectedPlayer(); });
  // The double-click and the Done button share this action; the title is redrawn only when
  // SelectPlayer reports success.
  const auto done = [this] {
    if (Players.SelectPlayer(SelectedPlayerName(), Game)) RefreshTitle();
  };
  Handle("WChangePlayer_GPlayers_DblClick", done);
  Handle("WChangePlayer_BDone_MouseUp", done);
  Handle("WChangePlayer_BCancel_MouseUp", [] {});
  // The new-player box is emptied on each opening, so the name typed last time does not stay.
  Handle("WChangePlayer_BNew_MouseUp", [this] { SetWidget("WNewPlayer_ENewPlayer", "Caption", ""); });
  // The rename box opens holding the name it renames, all of it selected (also when the
  // box kept the focus from its last opening), so typing replaces it and End extends it.
  Handle("WChangePlayer_BRename_MouseUp", [this] {
    SetWidget("WRenamePlayer_EPlayerName", "Caption", SelectedPlayerName());
    if (auto* edit = Ui->GetObjectAs<kav::TKavEdit>("WRenamePlayer_EPlayerName")) edit->SelectAll();
  });
  Handle("WChangePlayer_BDelete_MouseUp", [this] {
    // With no selection, for example an empty list, the delete confirmation is not shown.
    if (!SelectedPlayerName().empty()) Ui->ShowModal("WDelete");
  });
  Handle("WRenamePlayer_BOk_MouseUp", [this] { RenamePlayerOk(); });
  Handle("WDelete_BOk_MouseUp", [this] { DeletePlayerOk(); });
}
