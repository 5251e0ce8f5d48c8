// The trophy room: a niche for each of the nine awards a working day can bring, its cup
// lit once it has been won, with the count when it was won more than once. It opens
// over the title, the game menu, the invoice and the map, and goes back there.
#include <array>
#include <exception>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kWindow = "WDecorations";
constexpr const char* kList = "Decoration";

// Niche i + 1 shows award i.
struct TNiche {
  const char* Cup;
  const char* Count;
};
constexpr std::array<TNiche, 9> kNiches = {{
    {"WDecorations_LCup1", "WDecorations_LCup1_Count"},
    {"WDecorations_LCup2", "WDecorations_LCup2_Count"},
    {"WDecorations_LCup3", "WDecorations_LCup3_Count"},
    {"WDecorations_LCup4", "WDecorations_LCup4_Count"},
    {"WDecorations_LCup5", "WDecorations_LCup5_Count"},
    {"WDecorations_LCup6", "WDecorations_LCup6_Count"},
    {"WDecorations_LCup7", "WDecorations_LCup7_Count"},
    {"WDecorations_LCup8", "WDecorations_LCup8_Count"},
    {"WDecorations_LCup9", "WDecorations_LCup9_Count"},
}};

}  // namespace

void TGame::FillDecorations() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  try {
    for (std::size_t i = 0; i < kNiches.size(); ++i) {
      const std::int32_t won = i < Caps.size() ? Caps[i] : 0;
      // The cup keeps its place (and its hover) while it is not won; it is not drawn.
      ui->SetProperty(kNiches[i].Cup, "Visible", "True");
      if (i < Cups.size() && !Cups[i].Picture.empty()) ui->SetPicture(kNiches[i].Cup, Cups[i].Picture);
      ui->SetProperty(kNiches[i].Cup, "PictureAlpha", won >= 1 ? "255" : "0");
      ui->SetProperty(kNiches[i].Count, "Caption", kav::IntToStr(won));
      ui->SetProperty(kNiches[i].Count, "Visible", won > 1 ? "True" : "False");
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.FillDecorations ") + e.what());
  }
}

void TGame::ShowTrophyRoom(std::uint8_t marker) {
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    if (ui && ui->TopWindow() == kWindow) return;
    ReturnMarker = marker;
    TrophyReturnState = State;
    RecreateEffectList(kList);
    FillDecorations();
    // From the title the room takes the title's place; elsewhere it lies over the
    // window it was opened from.
    if (ui && marker == kReturnTitle) ui->HideAllWindows();
    if (ui) ui->ShowModal(kWindow);
    State = marker == kReturnInvoice ? TGameState::Menu : TGameState::Prizes;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ShowTrophyRoom ") + e.what());
  }
}

void TGame::LeaveTrophyRoom() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui || ui->TopWindow() != kWindow) return;
  switch (ReturnMarker) {
    case kReturnTitle:
      ui->HideAllWindows();
      ui->ShowModal("WTitle");
      State = TGameState::Title;
      break;
    case kReturnInvoice:
      // The invoice comes back as it was left, without flying in a second time.
      ui->HideAllWindows();
      State = TGameState::Complete;
      ui->ShowModal("WGame");
      ui->SetProperty("WLevelComplete", "OpeningEffectName", "");
      ui->ShowModal("WLevelComplete");
      break;
    default:
      // The game menu or the map, as they were; the level under the game menu stays
      // paused until its Resume.
      ui->HideModal(kWindow);
      State = TrophyReturnState;
      if (State == TGameState::Menu) StopTimers(NowTick());
      break;
  }
}

void TGame::DrawPrizes() {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    if (s) s->Draw("BackGround", "MemorySurface", 0, 0);
    if (Services && Services->Ui) Services->Ui->DrawWindows();
    if (s && s->GetEffectListIndex(kList) >= 0)
      s->DrawEffectList(kList, "MemorySurface", static_cast<std::uint32_t>(NowTick()), 0, 0);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine._DrawMemorySurface_Prizes ") + e.what());
  }
}
