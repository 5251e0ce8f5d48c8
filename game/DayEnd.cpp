// The end of a working day: the agency closes when the clock runs out, the customers
// still inside are served, and the day ends in the invoice or in game over. Also the
// testers' statistics line.
#include <algorithm>
#include <exception>
#include <fstream>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr Tick kLeastDayBeforeLoss = 30000;

}  // namespace

// The heart count is clamped to 0..5 before indexing, so the table is never read out of range: 3
// hearts pays 250, while 7 hearts pays 500 like 5 and -1 pays 0.
std::int32_t TGame::InvoicePrice(std::int32_t hearts) {
  static constexpr std::int32_t kPrices[] = {0, 50, 100, 250, 400, 500};
  return kPrices[std::clamp(hearts, 0, 5)];
}

// The clamp is done in 64 bits before the cast to 32 bits, so a negative loss becomes 0 and a loss
// above kMaxLoss becomes kMaxLoss.
std::int32_t TGame::ClampLoss(std::int64_t loss) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(loss, 0, kMaxLoss));
}

// Called repeatedly. The first block closes the agency and decides the day's ending once. The
// second block, which runs in every mode, turns a pending loss into the game-over state once its
// moment has passed.
void TGame::CheckEndLevel(Tick now) {
  try {
    if (!UltimateMode && Heroine.Graph == 1 && DayStarted) {
      // Closed is set first, so the closing sound and the closed effect happen only once per day.
      if (!Closed && TimeLeft <= 0) {
        Closed = true;
        PlaySound("ShopClose");
        kav::TKavSurfaceEngine* s = Surf();
        // The effect is added only when its list and its description exist and it is not already
        // in the list, so repeated calls never stack copies.
        if (s && s->GetEffectListIndex("High") >= 0 && s->GetEffectIndex("efClosed.xml") >= 0 &&
            s->GetEffectFromList("efClosed.xml", "High") == nullptr)
          s->AddEffectToList("efClosed.xml", "High", "efClosed.xml", static_cast<std::uint32_t>(now), 0, 0);
        Log().AddHint("TGame.CheckEndLevel - closed");
      }
      // Ending is 0 until CreateCompleteEffect or CreateLoseLevelEvent sets it to 1, so the day is
      // judged at most once.
      if (Closed && Ending == 0) {
        // The day is judged only when no figure has Graph 1 or is in the entrance state.
        const bool someoneLeft = std::any_of(Pers.begin(), Pers.end(), [](const tPerson& p) {
          return p.Graph == 1 || p.State == kStEntrance;
        });
        if (!someoneLeft) {
          // With Goal 20, a day ending with 18 served is lost and a day with 20 or more is
          // completed.
          if (Served < Level.Goal) {
            // Before 30000 ms since LevelStart nothing happens; Ending stays 0, so the check
            // repeats on the next call.
            if (now - LevelStart > kLeastDayBeforeLoss) CreateLoseLevelEvent();
          } else {
            CreateCompleteEffect();
          }
        }
      }
    }
    // LoseAt is cleared before the switch, so the game-over window and the statistics line happen
    // once.
    if (LoseAt > 0 && LoseAt < now) {
      LoseAt = 0;
      PrevState = State;
      State = TGameState::Lose;
      FreeResultScene();
      if (Services && Services->Ui) Services->Ui->ShowModal("WGameOver");
      // State is already Lose here, so SaveStat writes the losing line.
      SaveStat(0);
    }
  } catch (const std::exception&) {
    Log().AddError("TGame.CheckEndLevel");
  }
}

// Does not look at Ending itself; its callers check Ending before calling. Setting Ending to 1
// stops CheckEndLevel from judging the day again.
void TGame::CreateCompleteEffect() {
  try {
    PlaySound("LevelComplete");
    CompleteAt = NowTick() + 2000;
    Ending = 1;
    Log().AddHint("TGame.CreateCompleteEffect - Done");
  } catch (const std::exception&) {
    Log().AddError("TGame.CreateCompleteEffect");
  }
}

void TGame::CreateLoseLevelEvent() {
  try {
    // A loss already pending keeps its original moment; a second call changes nothing.
    if (LoseAt != 0) return;
    LoseAt = NowTick() + 500;
    Ending = 1;
    PlaySound("LevelFaled");
    // The captions are filled now, 500 ms before CheckEndLevel shows the window.
    if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
      ui->SetProperty("WGameOver_LRevenueCount", "Caption", kav::IntToStr(Served));
      ui->SetProperty("WGameOver_LGoalCount", "Caption", kav::IntToStr(Level.Goal));
      ui->SetProperty("WGameOver_LExGoalCount", "Caption", kav::IntToStr(Level.ExGoal));
    }
    Log().AddHint("TGame.CreateLoseLevelEvent - Done");
  } catch (const std::exception&) {
    Log().AddError("TGame.CreateLoseLevelEvent");
  }
}

// Every customer of the expert goal paid with five hearts.
void TGame::CompleteLevelNow() {
  // Does nothing once an ending is under way or a loss is pending.
  if (Ending != 0 || LoseAt != 0) return;
  Served = Level.ExGoal;
  // The histogram is reset so all ExGoal customers count as five-heart payments; with ExGoal 30,
  // LevelMoney becomes 3000.
  HeartHistogram.fill(0);
  HeartHistogram[5] = Level.ExGoal;
  LevelMoney = 100 * Level.ExGoal;
  ShowServedOnPanel();
  CreateCompleteEffect();
}

void TGame::SaveStat(std::int32_t kind) {
  try {
    // Writes only for kind 0, and only when the TestingKeys callback exists and returns true.
    if (kind != 0 || !Services || !Services->TestingKeys || !Services->TestingKeys()) return;
    const std::string where = kav::IntToStr(CurrentEpisod) + " - " + kav::IntToStr(LevelIndex + 1);
    std::string line;
    if (State == TGameState::Lose) {
      line = PlayerName + " lose level " + where;
    } else {
      // A negative span counts as 0. For example, 125400 ms gives 125 s, printed as "2:05" after
      // the padding below.
      const Tick seconds = std::max<Tick>(0, NowTick() - LevelStart) / 1000;
      const std::string ss = kav::IntToStr(seconds % 60);
      std::int32_t fiveAndMore = 0;
      // Hearts of 5 and above share one column, followed by the counts for 4 down to 1.
      for (std::size_t h = 5; h < HeartHistogram.size(); ++h) fiveAndMore += HeartHistogram[h];
      line = PlayerName + " WIN  level " + where + " time = " + kav::IntToStr(seconds / 60) + ":" +
             (ss.size() < 2 ? "0" + ss : ss) + " Money = " + kav::IntToStr(LevelMoney) +
             " PersCount = " + kav::IntToStr(Served) + " (" + kav::IntToStr(fiveAndMore) + " " +
             kav::IntToStr(HeartHistogram[4]) + " " + kav::IntToStr(HeartHistogram[3]) + " " +
             kav::IntToStr(HeartHistogram[2]) + " " + kav::IntToStr(HeartHistogram[1]) + ")";
    }
    const std::string path = (Services->UserFolder ? Services->UserFolder() : std::string()) + "StatGame.log";
    // Opened for appending; binary mode keeps "\n" untranslated.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << "\n";
    // A failed open or write only shows in the stream state and is logged as a warning, not
    // thrown.
    if (!out) Log().AddWarning("TGame.SaveStat - " + path + " cannot be written");
  } catch (const std::exception&) {
    Log().AddError("TGame.SaveStat");
  }
}
