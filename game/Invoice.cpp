// The invoice of a won day: the rows of customers by hearts count up one after
// another, the prizes of the day light up, and the day's fee becomes the level's money.
// Also the screen behind the invoice and game over.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kInvoice = "WLevelComplete";
constexpr Tick kRowTime = 500;

// For example, W("LCash3") gives "WLevelComplete_LCash3".
std::string W(const std::string& widget) { return std::string(kInvoice) + "_" + widget; }

}  // namespace

// Switches the game to the Complete state, keeping the previous state, and fills the invoice
// window.
void TGame::CreateCompleteLevelEvent() {
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    kav::TKavSurfaceEngine* s = Surf();
    const Tick now = NowTick();
    Ending = 1;
    PrevState = State;
    State = TGameState::Complete;
    CountUpStopped = false;
    LevelResultTaken = false;
    // The kept scene is freed so that the next DrawResultScreen captures the day as it ended.
    FreeResultScene();
    if (ui) ui->SetProperty(kInvoice, "OpeningEffectName", "efOpen2.xml");
    RecreateEffectList("Coins");
    // Each active money effect is switched off and its index returned to the free pool.
    for (std::int32_t n : ActiveMoney) {
      MoneyEffects[static_cast<std::size_t>(n)].Active = false;
      FreeMoney.push_back(n);
    }
    ActiveMoney.clear();
    // A level never earns both: award 1 when every customer left happier, else award 0
    // when nobody left less happy.
    const bool award0 = AwardMarks[0] == 0 && AwardMarks[1] == -1;
    const bool award1 = AwardMarks[1] == 0;
    if (award0) ++CapAt(0);
    if (award1) ++CapAt(1);
    // The rows, five hearts down to one, half a second apart.
    Tick t = now;
    std::int32_t money = 0, counted = 0;
    if (ui) {
      ui->SetProperty(W("LHiredValue"), "Caption", "0");
      ui->SetProperty(W("LTotalMoneyCount"), "Caption", "0");
    }
    // Row h starts at now + (5 - h) * 500: hearts five at now, hearts one at now + 2000. t ends at
    // now + 2500, where the expert effects begin.
    for (std::int32_t h = 5; h >= 1; --h) {
      const std::int32_t customers = HeartHistogram[static_cast<std::size_t>(h)];
      const std::int32_t fee = customers * InvoicePrice(h);
      const std::string hired = W("LHired" + kav::IntToStr(h)), cash = W("LCash" + kav::IntToStr(h));
      if (ui) {
        ui->SetProperty(hired, "Caption", "0");
        ui->SetProperty(cash, "Caption", "0");
      }
      if (Services && Services->CountUp) {
        Services->CountUp(hired, 0, customers, t, kRowTime, "");
        Services->CountUp(cash, 0, fee, t, kRowTime, "");
        // The hired total counts on from the earlier rows' sum, with a click sound.
        Services->CountUp(W("LHiredValue"), counted, counted + customers, t, kRowTime, "Click");
      }
      counted += customers;
      money += fee;
      t += kRowTime;
    }
    const bool expert = Served >= Level.ExGoal;
    if (expert && s && s->GetEffectListIndex("High") >= 0) {
      if (s->GetEffectIndex("efInvoiceExpert.xml") >= 0)
        s->AddEffectToList("efInvoiceExpert.xml", "High", "efInvoiceExpert.xml", static_cast<std::uint32_t>(t), 480, 0);
      if (s->GetEffectIndex("efVIPFlash.xml") >= 0)
        s->AddEffectToList("efFlash_Ex", "High", "efVIPFlash.xml", static_cast<std::uint32_t>(t + 500), 606, 128);
    }
    // The sound is delayed by t + 600 - now ticks, which is 3100 after the five rows.
    if (expert) PlaySound("ItemInShopShow", static_cast<int>(t + 600 - now));
    LevelMoney = money;
    const std::int32_t oldMoneyCups = CapAt(2);
    // The sum is taken in 64 bits, then integer-divided. For example, 180000 + 30000 = 210000
    // gives 2; if the old count was 1, mark 2 lights.
    CapAt(2) = static_cast<std::int32_t>((static_cast<std::int64_t>(TotalCoins) + LevelMoney) / 100000);
    if (CapAt(2) > oldMoneyCups) AwardMarks[2] = 1;
    CapAt(4) = static_cast<std::int32_t>((static_cast<std::int64_t>(VipCount) + LevelVips) / 10);
    if (ui) {
      ui->ShowModal(kInvoice);
      // The total is written at once, while the row count-ups are still running.
      ui->SetProperty(W("LTotalMoneyCount"), "Caption", kav::IntToStr(money));
      for (const char* prize : {"LPrize1", "LPrize2", "LPrize3", "LPrize4", "LPrize5", "LPrize6", "LPrize8"})
        ui->SetProperty(W(prize), "PictureAlpha", "40");
      if (award0) ui->SetProperty(W("LPrize1"), "PictureAlpha", "255");
      if (award1) ui->SetProperty(W("LPrize2"), "PictureAlpha", "255");
      // Marks from index 2 on light LPrize3 and up, only when that widget exists.
      for (std::size_t i = 2; i < AwardMarks.size(); ++i) {
        const std::string prize = W("LPrize" + kav::IntToStr(static_cast<int>(i + 1)));
        if (AwardMarks[i] > 0 && ui->HasObject(prize)) ui->SetProperty(prize, "PictureAlpha", "255");
      }
      // The invoice hint shows only on the first level of episode 1.
      const bool firstDay = CurrentEpisod == 1 && LevelIndex == 0;
      ui->SetProperty(W("ELInvoiceHint"), "Visible", firstDay ? "True" : "False");
      ui->SetProperty(W("Label30"), "Visible", firstDay ? "True" : "False");
    }
    // Loss drops by 10, or by 20 on expert, and ClampLoss bounds the result.
    Loss = ClampLoss(std::int64_t{Loss} - 10 - (expert ? 10 : 0));
    Log().AddHint("TGame.CreateCompleteLevelEvent - Done Money=" + kav::IntToStr(money));
  } catch (const std::exception&) {
    Log().AddError("TGame.CreateCompleteLevelEvent");
  }
}

// The day as it ended stands still under the invoice or game over: it is drawn once
// and kept; the windows and the effects above them go on.
void TGame::DrawResultScreen() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  DrawProgress("MemorySurface");
  const Tick now = NowTick();
  // The first call draws the scene and copies the frame into kResultScene; later calls only copy
  // that picture back. The scene is kept only when the copy succeeds.
  if (ResultSceneKept && s->GetSurfaceIndex(kResultScene) >= 0) {
    s->DrawFlat(kResultScene, "MemorySurface", 0, 0);
  } else {
    DrawScene(now);
    s->DeleteSurface(kResultScene);
    ResultSceneKept = s->CreateSurfaceAsCopy(kResultScene, "MemorySurface");
  }
  // The windows and the upper effect layers are drawn every time, so they keep moving over the
  // still scene.
  DrawOverScene(now);
}

void TGame::FreeResultScene() {
  if (kav::TKavSurfaceEngine* s = Surf()) s->DeleteSurface(kResultScene);
  ResultSceneKept = false;
}

// Only the three shared effect lists advance here; zone and person lists stay still.
void TGame::TickResultScreen() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  const auto now = static_cast<std::uint32_t>(NowTick());
  for (const char* list : {"Basic", "Coins", "High"})
    if (s->GetEffectListIndex(list) >= 0) s->UpdateEffectList(list, now);
}
