// The windows before a working day: the film of a new episode, the day's goals, a new
// customer type, a new feature of the agency. Play begins when the last one closes.
#include <cmath>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

// Film pages in episode order. Page i is shown for episode i + 2, so episode 2 gets the first
// page; episode 1 and any episode past the end of the list show none.
constexpr const char* kMoviePages[] = {"WBeforeMovie_TFPirates", "WBeforeMovie_TFComedy", "WBeforeMovie_TFTale",
                                       "WBeforeMovie_TFFantastic", "WBeforeMovie_TFSport", "WBeforeMovie_TFMaya"};


}  // namespace

// Shows at most one film page, then opens the movie window modally. Without an interface it
// returns at once, so nothing opens and nothing from this chain starts play.
void TGame::OpenBeforeMovie() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  for (std::size_t i = 0; i < std::size(kMoviePages); ++i)
    ui->SetProperty(kMoviePages[i], "Visible", static_cast<int>(i) + 2 == CurrentEpisod ? "True" : "False");
  ui->ShowModal("WBeforeMovie");
}

void TGame::OpenBeforeLevel() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  // The counts are written before ShowModal, so the window opens with this level's goal and extra
  // goal.
  ui->SetProperty("WBeforeLevel_LGoalCount", "Caption", kav::IntToStr(Level.Goal));
  ui->SetProperty("WBeforeLevel_LExGoalCount", "Caption", kav::IntToStr(Level.ExGoal));
  ui->ShowModal("WBeforeLevel");
  PlaySound("BeginLevel");
}

// Handles the movie window's play button. The TopWindow check ignores a call made while another
// window is on top, such as a repeated press. Episode 1 skips the goals window and starts play at
// once.
void TGame::WBeforeMoviePlay() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui || ui->TopWindow() != "WBeforeMovie") return;
  ui->HideModal("WBeforeMovie");
  if (CurrentEpisod == 1)
    BeginPlay();
  else
    OpenBeforeLevel();
}

// Runs after each window of the chain: goals, then a new customer type when the level has one,
// otherwise a new zone when it adds any, then play. Ultimate mode skips both. fromGoals is true
// only while the goals window is on top, so a call made from the customer or feature window
// reaches BeginPlay.
void TGame::WBeforeLevelOk() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  const bool fromGoals = ui && ui->TopWindow() == "WBeforeLevel";
  if (!UltimateMode && fromGoals && Level.NewPersType >= 0) {
    ShowAboutCustomer(*ui);
    return;
  }
  if (!UltimateMode && fromGoals && !Level.AddZones.empty() && ShowNewFeature(*ui)) return;
  BeginPlay();
}

void TGame::ShowAboutCustomer(IGameInterface& ui) {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(Level.NewPersType)];
  ui.SetPicture("WAboutCustomer_LCustomerPic", t.Picture);
  // Caption names an interface object whose own caption holds the description. Its text is copied
  // only when that object exists; otherwise the label keeps its old text.
  if (!t.Caption.empty() && ui.HasObject(t.Caption))
    ui.SetProperty("WAboutCustomer_LCustomerDescription", "Caption", ui.GetProperty(t.Caption, "Caption"));
  // A type whose ID contains "Men" counts as male. Exactly one group is shown: the star labels for
  // a VIP, otherwise the actor or actress label.
  const bool man = t.ID.find("Men") != std::string::npos;
  ui.SetProperty("WAboutCustomer_LSuperStar", "Visible", t.VIP ? "True" : "False");
  ui.SetProperty("WAboutCustomer_IEStars", "Visible", t.VIP ? "True" : "False");
  ui.SetProperty("WAboutCustomer_LNewActor", "Visible", !t.VIP && man ? "True" : "False");
  ui.SetProperty("WAboutCustomer_LNewActress", "Visible", !t.VIP && !man ? "True" : "False");
  // The goals window is closed before this one opens, so only one window of the chain is on the
  // modal stack.
  ui.HideTopModal();
  ui.ShowModal("WAboutCustomer");
}

// The first new zone of the level, scaled down to the label's height when it is
// taller. False when the level names no zone of the episode (play starts at once).
bool TGame::ShowNewFeature(IGameInterface& ui) {
  // Only the first zone in AddZones gets a window. An ID that is not in the episode logs a
  // warning, and the caller then starts play.
  const std::int32_t position = GetZoneByID(Level.AddZones.front());
  if (position < 0) {
    kav::LogEngine().AddWarning("TGame.WBeforeLevel_BOk_MouseUp - zone " + kav::IntToStr(Level.AddZones.front()) +
                                " is not in the episode");
    return false;
  }
  ui.HideTopModal();
  if (!ShowFeature(ui, static_cast<std::size_t>(position))) return false;
  // Marks the feature window as part of the pre-level chain, so WNewFeatureOk continues the chain
  // instead of only closing the window.
  PrevState = TGameState::gsBeforeLevel;
  return true;
}

bool TGame::ShowFeature(IGameInterface& ui, std::size_t position) {
  if (position >= Episod.Zones.size()) return false;
  const TZones& z = Episod.Zones[position];
  // The label's height is read as text. std::atoi turns a value that is not a number into 0.
  const int labelHeight = std::atoi(ui.GetProperty("WNewFeature_LFeaturePic", "Height").c_str());
  ui.SetPicture("WNewFeature_LFeaturePic", PictureForLabel(z, labelHeight, "PictZoneBeforeLevel"));
  if (!z.NewCaption.empty() && ui.HasObject(z.NewCaption))
    ui.SetProperty("WNewFeature_LFeatureDescription", "Caption", ui.GetProperty(z.NewCaption, "Caption"));
  ui.ShowModal("WNewFeature");
  return true;
}

void TGame::WAboutCustomerOk() { WBeforeLevelOk(); }

void TGame::WNewFeatureOk() {
  // When the feature window was opened from outside the chain, OK only closes it, and only while
  // it is the top window.
  if (PrevState == TGameState::gsBeforeLevel) {
    WBeforeLevelOk();
    return;
  }
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (ui && ui->TopWindow() == "WNewFeature") ui->HideModal("WNewFeature");
}
