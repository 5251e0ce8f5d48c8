// One frame of a working day, in a fixed order, and the day's clock on the panel.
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

// Holds true for the listed inclusive ranges of TutorialStep, and the clock is held at the full
// day while it does; for example, step 15 or 133 stops the clock, while step 21 lets it run.
bool ClockStandsStill(std::int32_t s) {
  return (s >= 0 && s <= 20) || (s >= 100 && s <= 105) || (s >= 110 && s <= 112) || (s >= 120 && s <= 122) ||
         (s >= 125 && s <= 127) || (s >= 130 && s <= 136) || (s >= 170 && s <= 179);
}

}  // namespace

// The steps run in the numbered order on every frame; a std::exception from any step is logged and
// skips all the steps after it for this tick only.
void TGame::TickGame(Tick now) {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    // The surface engine takes times as 32-bit ticks, so the tick is narrowed once and reused by
    // the effect calls below.
    const auto time = static_cast<std::uint32_t>(now);
    // 1. The service zones' own effects.
    if (s)
      for (const TZones& z : Episod.Zones)
        if (!z.EffectList.empty()) s->UpdateEffectList(z.EffectList, time);
    // 2. (The tutorial's hints come with the tutorial.)
    TickFilmEffects(now);
    TickLights(now);
    // 5. The expert goal's effect waited for the goal's to end.
    if (ExGoalPending && (!s || s->GetEffectFromList("efGoal.xml", "Coins") == nullptr)) StartExGoalEffect();
    // 6. (The grabbing hand while a customer is carried: DragCursor, read by the frame.)
    // 7. The episode's ambience effects repeat all day.
    if (s)
      for (const TEpisodeEffect& e : Episod.Effects) {
        // An effect waits until its start time has strictly passed; for example, LevelStart 1000
        // and Time 3000 start it from tick 4001. It is also skipped while its list or its effect
        // file is not loaded.
        if (LevelStart + e.Time >= now || s->GetEffectListIndex(e.List) < 0 || s->GetEffectIndex(e.FileName) < 0)
          continue;
        // The instance is named after its file, so there is at most one copy per list, and a new
        // copy is added only once the previous one is gone from the list.
        if (s->GetEffectFromList(e.FileName, e.List) == nullptr)
          s->AddEffectToList(e.FileName, e.List, e.FileName, time, e.Pos.X, e.Pos.Y);
      }
    TickDoorsAndLift(now);
    OpenBurgerSelection(now);
    OpenSelection(now);
    TickHeroine(now);
    TickPers(now);
    // Otherwise the time left is the day's end minus now, floored at 0; for example, LevelStart
    // 10000 and DayLength 60000 give 20000 at tick 50000 and 0 at tick 80000. It is set before
    // CheckEndLevel runs in the same tick.
    TimeLeft = ClockStandsStill(TutorialStep) ? DayLength : std::max<Tick>(0, LevelStart + DayLength - now);
    CheckEndLevel(now);
    // CompleteAt is cleared before the invoice is built so that it fires only once. While another
    // window is on top of "WGame", it keeps waiting.
    if (CompleteAt > 0 && CompleteAt < now && Services && Services->Ui && Services->Ui->TopWindow() == "WGame") {
      CompleteAt = 0;
      CreateCompleteLevelEvent();
    }
    // This runs on every tick for as long as WorkStart stays 0.
    if (Cleaner.Present && Cleaner.WorkStart == 0) GenerateCharLadyPath();
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.TickGame ") + e.what());
  }
}

// Each film effect passes through two phases in the "Basic" list. When Pending, it plays
// EffNoReady and stamps StartTime; once EffNoReadyDuration has passed, EffNoReady is swapped for
// EffReady and StartTime goes back to 0.
void TGame::TickFilmEffects(Tick now) {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    if (!s) return;
    for (TFilmEffect& f : Episod.FilmEffects) {
      // A StartTime of 0 means no phase is running. With StartTime 2000 and a duration of 1500,
      // the swap happens at the first tick after 3500.
      if (f.StartTime > 0 && f.StartTime + f.EffNoReadyDuration < now) {
        if (s->GetEffectFromList(f.EffNoReady, "Basic")) s->DeleteEffectFromList(f.EffNoReady, "Basic");
        // EffReady is added only when it is loaded and not already in the list, so repeated ticks
        // never stack copies.
        if (!f.EffReady.empty() && s->GetEffectIndex(f.EffReady) >= 0 && !s->GetEffectFromList(f.EffReady, "Basic"))
          s->AddEffectToList(f.EffReady, "Basic", f.EffReady, static_cast<std::uint32_t>(now), f.EffReadyPos.X,
                             f.EffReadyPos.Y);
        f.StartTime = 0;
      }
      // A pending film effect waits while its EffAction is still playing. If EffNoReady is not
      // loaded, it stays pending and is retried every tick.
      if (f.Pending && (f.EffAction.empty() || !s->GetEffectFromList(f.EffAction, "Basic")) &&
          s->GetEffectIndex(f.EffNoReady) >= 0) {
        s->AddEffectToList(f.EffNoReady, "Basic", f.EffNoReady, static_cast<std::uint32_t>(now), f.EffNoReadyPos.X,
                           f.EffNoReadyPos.Y);
        f.StartTime = now;
        f.Pending = false;
      }
    }
  } catch (const std::exception&) {
    Log().AddError("TGame.TickFilmEffects");
  }
}

// Maps the share of the day gone onto clock pictures 1 to 11, in steps of 8.3 percent.
std::int32_t TGame::ClockIndex() const {
  // A DayLength of zero or less counts as 1, so the division below never divides by zero.
  const double day = DayLength > 0 ? DayLength : 1;
  const double gone = 100.0 - static_cast<double>(TimeLeft) / day * 100.0;
  // For example, DayLength 60000 and TimeLeft 30000 give 50 percent gone, 50 / 8.3 = 6.02, and so
  // index 6. TimeLeft 0 gives 100 / 8.3 = 12.05, which rounds to 12 and is clamped to 11.
  auto i = static_cast<std::int32_t>(std::nearbyint(gone / 8.3));
  i = std::clamp(i, 1, 11);
  // The last picture appears only once the agency is Closed; until then the clock stops at 10.
  if (i == 11 && !Closed) i = 10;
  return i;
}

// target appears only in the error log.
void TGame::DrawProgress(const std::string& target) {
  try {
    if (UltimateMode) return;
    const std::string picture = "Clock" + kav::IntToStr(ClockIndex()) + ".png";
    // ClockPicture remembers the last picture set, so the UI and the log are touched only when the
    // index changes.
    if (picture == ClockPicture) return;
    ClockPicture = picture;
    if (Services && Services->Ui) Services->Ui->SetPicture("WGame_TFStandart_LClock", picture);
    // Drops the four characters of ".png", so the log shows a name such as "Clock6".
    Log().AddHint("TGame.DrawProgress (" + picture.substr(0, picture.size() - 4) + ")");
  } catch (const std::exception&) {
    Log().AddError("TGame.DrawProgress (" + target + ")");
  }
}

// Returns the filled width of the star bar in pixels, from 0 to 129.
std::int32_t TGame::StarsWidth() const {
  // Returns 0 when nobody has been served, once Served reaches the goal, or when the goal is not
  // positive.
  if (Served <= 0 || Served >= Level.Goal || Level.Goal <= 0) return 0;
  double e;
  // In an ultimate stage, progress counts from the previous stage's goal, which is taken as 0 when
  // the index is out of range. For example, a previous goal of 20, a goal of 40 and 30 served give
  // 50 percent, then 64.5, which rounds to 64.
  if (UltimateStage > 0) {
    const std::size_t prev = static_cast<std::size_t>(UltimateStage - 1);
    const std::int32_t g = prev < Episod.UltimateGoals.size() ? Episod.UltimateGoals[prev] : 0;
    // This case keeps the divisor Level.Goal - g above zero.
    e = Level.Goal <= g ? 1.0 : std::nearbyint(static_cast<double>(Served - g) / (Level.Goal - g) * 100.0);
  } else {
    e = std::nearbyint(static_cast<double>(Served) / Level.Goal * 100.0);
  }
  // Clamping to at least 1 percent gives any progress a width of at least 1 pixel. For example, 7
  // of 20 served gives 35 percent, then 45.15, which rounds to 45.
  return static_cast<std::int32_t>(std::nearbyint(std::clamp(e, 1.0, 100.0) * 129.0 / 100.0));
}

// Rebuilds "StarsSurf" as the left w pixels of the full panel picture, 31 pixels high, and plays
// one star effect for each mark passed since the last call.
void TGame::CreateStarsSurf() {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    if (!s) return;
    const std::int32_t w = StarsWidth();
    // The old surface is deleted first so that a surface with the same name can be created.
    s->DeleteSurface("StarsSurf");
    if (w > 0 && s->GetSurfaceIndex("Panel_Top_Full.png") >= 0) {
      s->CreateSurface("StarsSurf", w, 31, "", true, 0);
      const kav::TRect part{0, 0, w, 31};
      s->Draw("Panel_Top_Full.png", "StarsSurf", 0, 0, 255, 0, 0, &part);
    } else {
      // With no width or no panel picture, a 10 by 10 surface is made without copying from the
      // panel.
      s->CreateSurface("StarsSurf", 10, 10, "", true, 0);
    }
    // In each pair, the first number is the width at which a star fires and the second is the
    // width recorded once it has fired.
    static constexpr std::pair<std::int32_t, std::int32_t> kMarks[] = {{30, 25}, {60, 54}, {90, 84}, {120, 114}};
    const Tick now = NowTick();
    Tick at = now;
    for (std::size_t i = 0; i < std::size(kMarks); ++i) {
      // A star fires only for marks between the previous width and the new one; for example, going
      // from 20 to 65 fires marks 30 and 60.
      if (w < kMarks[i].first || ProgressWidth >= kMarks[i].first) continue;
      const std::string effect = "efPanelStar" + kav::IntToStr(static_cast<int>(i + 1)) + ".xml";
      if (s->GetEffectIndex(effect) >= 0)
        s->AddEffectToList(effect + kav::IntToStr(static_cast<std::int64_t>(at)), "High", effect,
                           static_cast<std::uint32_t>(at), 50, 0);
      // Successive stars in one call start 500 ticks apart.
      at += 500;
      ProgressWidth = kMarks[i].second;
    }
    // Recording w means the next call plays only the marks crossed after this one.
    ProgressWidth = w;
    if (Services && Services->Ui)
      for (const char* widget : {"WGame_TFStandart_LProgress", "WGame_TFUltimate_LProgress"})
        Services->Ui->SetPicture(widget, "StarsSurf");
  } catch (const std::exception&) {
    Log().AddError("CreateStarsSurf");
  }
}
