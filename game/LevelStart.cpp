// The start of a working day: counters and clocks, the figures' pictures, the panel,
// the effect lists, the heroine and the cleaner at the door, and the window before
// play. Also the end of a level that is left from the game menu.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// True for every zone type from ztKabinka through ztFoto in enum order, plus ztPreview and
// ztKamera. Only present zones of these types get their own effect list in CreateLevelEffectLists.
bool IsServiceZone(tZoneTypes t) {
  return (t >= ztKabinka && t <= ztFoto) || t == ztPreview || t == ztKamera;
}

}  // namespace

// With no clock service the time is 0, so every timestamp taken from it during a level is 0 as
// well.
Tick TGame::NowTick() const { return Services && Services->Now ? Services->Now() : 0; }

kav::TKavSurfaceEngine* TGame::Surf() const { return Services ? Services->Surfaces : nullptr; }

void TGame::PlaySound(const std::string& event, int delayMs) const {
  if (Services && Services->Sound) Services->Sound->PlayEvent(event, delayMs);
}

// Returns 0 when no random service is set.
int TGame::GameRandom(int n) const { return Services && Services->Random ? Services->Random(n) : 0; }

// Loss is a percentage added to the level's length in seconds, rounded to whole seconds before the
// conversion to ms. For example, levelTime 120 and loss 20 give (1 + 0.2) × 120 = 144 s, so 144000
// ms.
std::int32_t TGame::DayLengthFor(std::int32_t levelTime, std::int32_t loss) {
  const double seconds = std::nearbyint((1.0 + loss / 100.0) * levelTime);
  return static_cast<std::int32_t>(seconds) * 1000;
}

// Deleting first makes sure the list starts empty even if a previous level left one behind.
// Without a surface engine nothing happens.
void TGame::RecreateEffectList(const std::string& list) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  if (s->GetEffectListIndex(list) >= 0) s->DeleteEffectList(list);
  s->AddEffectList(list);
}

void TGame::CreateLevelEffectLists() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  for (const char* list : kLevelEffectLists) RecreateEffectList(list);
  // Each zone's old list is dropped and its name cleared, so absent or non-service zones end with
  // an empty EffectList. Present service zones get a name from their position in Episod.Zones; for
  // example, zone 4 gets "ZonesEffectList_4".
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
    TZones& z = Episod.Zones[i];
    if (!z.EffectList.empty() && s->GetEffectListIndex(z.EffectList) >= 0) s->DeleteEffectList(z.EffectList);
    z.EffectList.clear();
    if (!z.Present || !IsServiceZone(z.Type)) continue;
    z.EffectList = "ZonesEffectList_" + kav::IntToStr(static_cast<int>(i));
    s->AddEffectList(z.EffectList);
  }
}

// Mirrors CreateLevelEffectLists. A list that no longer exists is skipped, and every zone's name
// is cleared so the next creation starts fresh.
void TGame::DeleteLevelEffectLists() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  for (const char* list : kLevelEffectLists)
    if (s->GetEffectListIndex(list) >= 0) s->DeleteEffectList(list);
  for (TZones& z : Episod.Zones) {
    if (!z.EffectList.empty() && s->GetEffectListIndex(z.EffectList) >= 0) s->DeleteEffectList(z.EffectList);
    z.EffectList.clear();
  }
}

void TGame::DrawLevelBackGround() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || Episod.BackPicture.empty()) return;
  // The back picture is loaded only when no surface of that name exists yet. It is then drawn onto
  // the "BackGround" surface at 0,0.
  if (s->GetSurfaceIndex(Episod.BackPicture) < 0 && Services->Files)
    Services->Files->LoadPicture(*s, Episod.BackPicture);
  s->Draw(Episod.BackPicture, "BackGround", 0, 0);
}

// Restores every per-day value. In the heroine, selection and Held fields, -1 stands for none.
// CountUpStopped and LevelResultTaken return to false, so the invoice and game-over handlers act
// once again for the new day.
void TGame::ResetLevelCounters() {
  Served = LevelMoney = LevelVips = Tips = 0;
  HeartHistogram.fill(0);
  HappyCount = MediumCount = UnhappyCount = GoneCount = 0;
  ProgressWidth = 0;
  AwardMarks.fill(0);
  Ending = 0;
  CompleteAt = LoseAt = 0;
  ExGoalPending = false;
  CountUpStopped = LevelResultTaken = false;
  DayStarted = OpeningDone = false;
  EndOfDayLogged = false;
  LightsOn.fill(false);
  LightTimes.fill(0);
  ForcedArrival = 0;
  ArrivalCount = CustomerSerial = 0;
  NewPersSent = false;
  HeroineBusyUntil = CameraTimer = SelectionRequest = BurgerRequest = 0;
  HeroineCustomer = HeroineZone = SelectionCustomer = -1;
  Held.fill(-1);
  DoorOpenStart = DoorCloseStart = DoorTick = 0;
  DoorUsers.clear();
  DoorOpening = 0;
  LiftStart = 0;
  LiftDoor = 100;
  CleanerTargets.clear();
  BucketState = 0;
  JenActions.clear();
  AllowedType = ztAny;
  PressSeen = false;
  FilmCount = PhotoCount = 0;
  HeroineStopped = false;
  ResetSelection();
  FotoEffect.clear();
  ClockPicture.clear();
  Paused = false;
  PauseStart = 0;
}

// Award 7 needs at least nine service places in the agency today.
void TGame::CheckAward7Places() {
  // A present ztFoto zone counts as two places and the other service types as one each. Episodes
  // 2, 3 and 6 count one place less. For example, five single places plus one photo zone make 7,
  // which is under 9, so mark 7 becomes -1.
  std::int32_t places = 0;
  for (const TZones& z : Episod.Zones) {
    if (!z.Present) continue;
    if (z.Type == ztKabinka || z.Type == ztFootWears || z.Type == ztMakeUp || z.Type == ztPreview ||
        z.Type == ztKamera)
      places += 1;
    else if (z.Type == ztFoto)
      places += 2;
  }
  if (CurrentEpisod == 2 || CurrentEpisod == 3 || CurrentEpisod == 6) places -= 1;
  if (places < 9) AwardMarks[7] = -1;
}

void TGame::SetPanelLabels() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  const std::string goal = kav::IntToStr(Level.Goal), exGoal = kav::IntToStr(Level.ExGoal);
  // Exactly one of the two panels is shown, chosen by UltimateMode; the week and day labels of the
  // standard panel are always hidden.
  ui->SetProperty("WGame_TFStandart", "Visible", UltimateMode ? "False" : "True");
  ui->SetProperty("WGame_TFUltimate", "Visible", UltimateMode ? "True" : "False");
  for (const char* w : {"WGame_TFStandart_LPanelWeek", "WGame_TFStandart_LDays", "WGame_TFStandart_LMon",
                        "WGame_TFStandart_LTue", "WGame_TFStandart_LWed", "WGame_TFStandart_LThu",
                        "WGame_TFStandart_LFri", "WGame_TFStandart_LSat", "WGame_TFStandart_LSun"})
    ui->SetProperty(w, "Visible", "False");
  ui->SetProperty("WGame_TFStandart_LGoalCount", "Caption", goal);
  ui->SetProperty("WGame_TFStandart_LExGoalCount", "Caption", exGoal);
  ui->SetProperty("WGame_TFStandart_LCurrentCashCount", "Caption", "0");
  ui->SetProperty("WGame_TFStandart_LExGoal", "Visible", "False");
  ui->SetProperty("WGame_TFStandart_LGoal", "Visible", "True");
  ui->SetProperty("WGame_TFUltimate_LGoalCount", "Caption", goal);
  ui->SetProperty("WGame_TFUltimate_LRevenueCount", "Caption", "0");
}

void TGame::LoadLevelPersPictures() {
  // Type 0 is always included. Cleaner types that FindPersTypeByName cannot find come back as -1
  // and are filtered out below. Sorting and unique make sure a type that is both a customer and a
  // VIP loads its picture only once.
  std::vector<std::int32_t> types{0};
  types.insert(types.end(), Level.PersonTypes.begin(), Level.PersonTypes.end());
  types.insert(types.end(), Level.VipTypes.begin(), Level.VipTypes.end());
  if (Level.NewPersType >= 0) types.push_back(Level.NewPersType);
  for (const char* cleaner : {"Charlady", "CharladyO", "CharladyOO"}) types.push_back(FindPersTypeByName(cleaner));
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  for (std::int32_t t : types)
    if (t >= 0) LoadPersPicture(t);
}

bool TGame::StartLevel() {
  // The level is shown 1-based in the log; for example, LevelIndex 0 in episode 2 logs "2-1".
  const std::string where = "TGame.StartLevel (" + kav::IntToStr(CurrentEpisod) + "-" +
                            kav::IntToStr(LevelIndex + 1) + ")";
  try {
    // A LoadLevel that fails leaves LevelIndex at -1, so a day cannot start from a level that
    // failed to load.
    if (Episod.FileName.empty() || LevelIndex < 0 || PersTypes.empty()) {
      Log().AddError(where + " - no level is loaded");
      return false;
    }
    const Tick now = NowTick();
    if (Services && Services->SeedRandom) Services->SeedRandom();
    FreeFigures();
    FreeMoneyEffects();
    FreeResultScene();
    Loss = ClampLoss(Loss);
    // In standard mode the level's AddZones that are not owned yet are appended to Upgrades before
    // SetZonesPresent runs.
    if (!UltimateMode)
      for (std::int32_t id : Level.AddZones)
        if (!OwnsZone(id)) Upgrades.push_back(id);
    SetZonesPresent();
    SetStandPoints(Episod.Zones);
    PathCache.Clear();
    LoadLevelPersPictures();
    // Must run before CheckAward7Places, because it zeroes AwardMarks and would wipe the -1 that
    // check sets.
    ResetLevelCounters();
    ReLoadSurf();
    if (Services && Services->Ui) {
      Services->Ui->HideAllWindows();
      Services->Ui->ShowModal("WGame");
    }
    SetPanelLabels();
    if (!UltimateMode) CheckAward7Places();
    for (TZones& z : Episod.Zones) {
      z.Busy = false;
      z.Dirty = z.Cleaning = z.DirtyMale = false;
      z.DirtyTime = 0;
    }
    Closed = true;
    LevelStart = now;
    DayLength = DayLengthFor(Level.LevelTime, Loss);
    TimeLeft = DayLength;
    // The last-event times are set in the past. Measured against the 5000 ms passer-by interval,
    // 1500 ms remain until the next passer-by; measured against the level's ArrivalInterval, 100
    // ms remain until the next customer.
    LastSpawn = now - 5000 + 1500;
    LastCustomer = now - Level.ArrivalInterval + 100;
    TutorialStep = kNoTutorial;
    CreateLevelEffectLists();
    DrawLevelBackGround();
    StartFilmEffects(now);
    if (Episod.LiftExist) LiftStart = now;
    PlaceHeroineAtStart(now);
    PlaceCleanerAtStart(now);
    DrawProgress("WGame");
    CreateStarsSurf();
    // The day's effects scale and turn particles: their work surface is made now rather
    // than in the middle of a frame.
    if (Surf()) Surf()->EnsureRotationBuffer(800, 800);
    // LevelTime is printed in ms so it can be compared with DayLength; the difference between them
    // is the Loss bonus.
    Log().AddHint(where + " LevelTime=" + kav::IntToStr(Level.LevelTime * 1000) + " DayLength=" +
                  kav::IntToStr(DayLength) + " Goal=" + kav::IntToStr(Level.Goal) + " ExGoal=" +
                  kav::IntToStr(Level.ExGoal) + " Surfaces=" + kav::IntToStr(Surf() ? Surf()->SurfaceCount() : 0) +
                  " - Done");
    // This runs last, because it either switches the state to play or to the menu window.
    OpenWindowBeforePlay(now);
    return true;
  } catch (const std::exception& e) {
    Log().AddError(where + " " + e.what());
    return false;
  }
}

// Every film effect starts out not pending and with StartTime 0. Only an effect whose EffNoReady
// effect exists gets a start time and joins the "Basic" list. With a clock at 0, StartTime stays
// 0.
void TGame::StartFilmEffects(Tick now) {
  for (TFilmEffect& f : Episod.FilmEffects) {
    f.Pending = false;
    f.StartTime = 0;
    if (f.EffNoReady.empty() || !Surf() || Surf()->GetEffectIndex(f.EffNoReady) < 0) continue;
    f.StartTime = now;
    Surf()->AddEffectToList(f.EffNoReady, "Basic", f.EffNoReady, static_cast<std::uint32_t>(now), f.EffNoReadyPos.X,
                            f.EffNoReadyPos.Y);
  }
}

// The first level of the first episode starts at once; the first level of a later
// episode shows its film, every other level the day's goals.
void TGame::OpenWindowBeforePlay(Tick now) {
  if (CurrentEpisod == 1 && LevelIndex == 0 && !UltimateMode) {
    BeginPlay();
    return;
  }
  // Timers are stopped and the previous state is kept before the menu window takes over. Ultimate
  // mode always goes through OpenBeforeLevel.
  StopTimers(now);
  PrevState = State;
  State = TGameState::Menu;
  if (!UltimateMode && LevelIndex == 0 && CurrentEpisod >= 2 && CurrentEpisod <= 7)
    OpenBeforeMovie();
  else
    OpenBeforeLevel();
}

// LevelStart is set again here, so the day counts from the moment play begins rather than from
// StartLevel. The first film effect is moved to that start time only if StartFilmEffects gave it
// one.
void TGame::BeginPlay() {
  const Tick now = NowTick();
  ReInitTimers(now);
  State = TGameState::GamePlay;
  LevelStart = now;
  if (Episod.FilmEffects[0].StartTime > 0) Episod.FilmEffects[0].StartTime = LevelStart;
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  // Any window over WGame, such as the one opened by OpenWindowBeforePlay, is closed.
  if (ui && ui->TopWindow() != "WGame" && !ui->TopWindow().empty()) ui->HideTopModal();
  if (Services && Services->Sound && !Level.Music.empty()) Services->Sound->PlayLevelMusic(Level.Music);
}

void TGame::FreeFigures() {
  kav::TKavSurfaceEngine* s = Surf();
  // Each figure's effect list is deleted before the figures are dropped. The heroine and the
  // cleaner go back to default figures.
  for (tPerson& p : Pers)
    if (s && !p.EffectList.empty() && s->GetEffectListIndex(p.EffectList) >= 0) s->DeleteEffectList(p.EffectList);
  Pers.clear();
  Heroine = tPerson{};
  Cleaner = tPerson{};
}

// LevelCompleteOk calls this before it banks the day's money. An exception is only logged, so the
// caller goes on.
void TGame::EndLevel() {
  try {
    FreeFigures();
    FreeMoneyEffects();
    ResetSelection();
    FreeResultScene();
    DeleteLevelEffectLists();
    Paused = false;
    PauseStart = 0;
    DayStarted = OpeningDone = false;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.EndLevel ") + e.what());
  }
}
