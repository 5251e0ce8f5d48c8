// The money of a working day while it runs: the goals reached, the cups of the
// awards, and the amounts that float up from every paying customer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/fx/KavParticleSystem.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kGoalEffect = "efGoal.xml";
constexpr const char* kExGoalEffect = "efExGoal.xml";
constexpr const char* kMoneyEffect = "efCustomerMoney.xml";
// The search for a free efMoney name gives up after this index.
constexpr int kLastMoneyName = 1000;

// Returns the digits most significant first, and a negative value counts as 0. For example, 305
// gives {3,0,5} and 0 gives {0}.
std::vector<std::int32_t> Digits(std::int32_t value) {
  std::vector<std::int32_t> digits;
  for (std::int64_t v = std::max<std::int64_t>(0, value);; v /= 10) {
    digits.insert(digits.begin(), static_cast<std::int32_t>(v % 10));
    if (v < 10) break;
  }
  return digits;
}

// Copies `src` with its alpha into `dst` at (x, 0); both exist.
void Paste(const kav::TKavSurface& src, kav::TKavSurface& dst, int x) {
  // Columns are clipped to what fits right of x, and rows to the shorter surface. Negative x or
  // nothing left to copy draws nothing.
  const int w = std::min(src.Width, dst.Width - x), h = std::min(src.Height, dst.Height);
  if (w <= 0 || x < 0) return;
  // Both the colour and alpha buffers are addressed at three bytes per pixel, so one offset serves
  // both.
  const auto bytes = static_cast<std::size_t>(w) * 3;
  for (int row = 0; row < h; ++row) {
    const std::size_t from = static_cast<std::size_t>(row) * src.Width * 3;
    const std::size_t to = (static_cast<std::size_t>(row) * dst.Width + x) * 3;
    std::memcpy(dst.Pixels.data() + to, src.Pixels.data() + from, bytes);
    // A source without alpha is made fully opaque where it lands.
    if (src.HasAlpha())
      std::memcpy(dst.Alpha.data() + to, src.Alpha.data() + from, bytes);
    else
      std::memset(dst.Alpha.data() + to, 255, bytes);
  }
}

}  // namespace

// Grows Caps with zeros so any award index can be counted. For example, with size 2, CapAt(3)
// resizes Caps to 4.
std::int32_t& TGame::CapAt(std::size_t n) {
  if (Caps.size() <= n) Caps.resize(n + 1, 0);
  return Caps[n];
}

void TGame::AddMoney(std::int32_t amount) {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    const Tick now = NowTick();
    const auto time = static_cast<std::uint32_t>(now);
    // Served is read once, so every check below sees the same count. The comparisons are exact, so
    // each fires only on the one customer that hits its number.
    const std::int32_t served = Served;
    const bool coins = s && s->GetEffectListIndex("Coins") >= 0;
    std::string reached;
    // Award 3 comes at 1.2 times the expert goal, rounded. For example, ExGoal 25 gives 30. It
    // also sets AwardMarks[3], which GrantAward does not.
    if (!UltimateMode && served == static_cast<std::int32_t>(std::nearbyint(Level.ExGoal * 1.2))) {
      AwardMarks[3] = 1;
      ++CapAt(3);
      CreateCupEffect(3);
    }
    if (served == Level.Goal) {
      const char* effect = UltimateMode ? "efUltimateGoal.xml" : kGoalEffect;
      if (coins && s->GetEffectIndex(effect) >= 0) s->AddEffectToList(effect, "Coins", effect, time, 0, 0);
      if (!UltimateMode) PlaySound("GoalRiached");
      reached = " goal";
    }
    // While the goal's effect is still in the Coins list, the expert effect waits with
    // ExGoalPending set. StartExGoalEffect later runs it and clears the flag. The flag check keeps
    // it from being queued twice.
    if (!UltimateMode && served == Level.ExGoal && !ExGoalPending) {
      if (coins && s->GetEffectFromList(kGoalEffect, "Coins") != nullptr)
        ExGoalPending = true;
      else
        StartExGoalEffect();
      reached += " expert";
    }
    // LevelMoney counts money, while the panel below shows Served.
    LevelMoney += amount;
    CreateStarsSurf();
    // Skill 10 raises the discount cap from 3 to 5. This only lowers Discount to the cap and never
    // raises it.
    const std::int32_t discountCap = PlayerSkills.size() > 10 && PlayerSkills[10] == 1 ? 5 : 3;
    Discount = std::min(Discount, discountCap);
    ShowServedOnPanel();
    Log().AddHint("TGame.AddMoney (" + kav::IntToStr(amount) + ") Served=" + kav::IntToStr(served) + reached);
  } catch (const std::exception&) {
    Log().AddError("TGame.AddMoney (" + kav::IntToStr(amount) + ")");
  }
}

// The panel counts customers, not money; it shows the expert goal once the goal is reached.
void TGame::ShowServedOnPanel() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  ui->SetProperty("WGame_TFStandart_LCurrentCashCount", "Caption", kav::IntToStr(Served));
  // The two goal labels swap at the goal. For example, with Goal 20, 19 served shows LGoal and 20
  // shows LExGoal.
  ui->SetProperty("WGame_TFStandart_LExGoal", "Visible", Served >= Level.Goal ? "True" : "False");
  ui->SetProperty("WGame_TFStandart_LGoal", "Visible", Served < Level.Goal ? "True" : "False");
  ui->SetProperty("WGame_TFUltimate_LGoalCount", "Caption", kav::IntToStr(Level.Goal));
  ui->SetProperty("WGame_TFUltimate_LRevenueCount", "Caption", kav::IntToStr(Served));
}

void TGame::StartExGoalEffect() {
  kav::TKavSurfaceEngine* s = Surf();
  if (s && s->GetEffectListIndex("Coins") >= 0 && s->GetEffectIndex(kExGoalEffect) >= 0)
    s->AddEffectToList(kExGoalEffect, "Coins", kExGoalEffect, static_cast<std::uint32_t>(NowTick()), 0, 0);
  PlaySound("ExGoalRiached");
  // The flag is cleared even if the effect could not be added, so it is not retried.
  ExGoalPending = false;
}

void TGame::GrantAward(std::int32_t n) {
  ++CapAt(static_cast<std::size_t>(n));
  CreateCupEffect(n);
}

void TGame::CreateCupEffect(std::int32_t n) {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    const Tick now = NowTick();
    std::string name = "GetCup" + kav::IntToStr(now);
    // Two awards of the same moment (a VIP's and the expert's) rise side by side.
    for (int k = 2; s && s->GetEffectFromList(name, "Coins") != nullptr; ++k)
      name = "GetCup" + kav::IntToStr(now) + "_" + kav::IntToStr(k);
    if (s && s->GetEffectListIndex("Coins") >= 0 && s->GetEffectIndex("efCup.xml") >= 0) {
      // The cup effect starts at (400,300).
      s->AddEffectToList(name, "Coins", "efCup.xml", static_cast<std::uint32_t>(now), 400, 300);
      // Without a Cups entry, the effect still rises but only a warning is logged.
      if (n >= 0 && static_cast<std::size_t>(n) < Cups.size())
        s->SetResourceForEffectFromList(name, "Coins", "Picture", "%Picture;" + Cups[static_cast<std::size_t>(n)].Picture);
      else
        Log().AddWarning("TGame.CreateCupEffect(" + kav::IntToStr(n) + ") - Cups.xml has no entry " +
                         kav::IntToStr(n) + "; the cup rises without its picture");
    }
    // The sound plays even when no effect could be added.
    PlaySound("ItemInShopShow", 500);
    Log().AddHint("TGame.CreateCupEffect(" + kav::IntToStr(n) + ")");
  } catch (const std::exception&) {
    Log().AddError("TGame.CreateCupEffect(" + kav::IntToStr(n) + ")");
  }
}

// ---- The floating amounts

void TGame::CreateMoneyEffect(std::int32_t bill, std::int32_t tip, std::int32_t x, std::int32_t y) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || s->GetEffectListIndex("Coins") < 0) return;
  if (s->GetEffectIndex(kMoneyEffect) < 0) {
    // One flag covers both this case and missing digit pictures, so only the first of them is
    // logged.
    if (!MoneyEffectMissingLogged)
      Log().AddWarning(std::string("TGame.CreateMoneyEffect - ") + kMoneyEffect +
                       " is not loaded; the paid amounts are not shown");
    MoneyEffectMissingLogged = true;
    return;
  }
  try {
    // The bill is built as dollar then digits. A tip adds a plus and a dollar, each 10 pixels
    // after what precedes it, then its digits. For example, bill 12 and tip 3 give gaps
    // 0,0,0,10,10,0.
    std::vector<std::string> pictures{"CashDigitDollar.png"};
    for (std::int32_t d : Digits(bill)) pictures.push_back("CashDigit" + kav::IntToStr(d) + ".png");
    std::vector<int> gapsBefore(pictures.size(), 0);
    if (tip >= 1) {
      pictures.push_back("CashDigitPlus.png");
      gapsBefore.push_back(10);
      pictures.push_back("CashDigitDollar.png");
      gapsBefore.push_back(10);
      for (std::int32_t d : Digits(tip)) {
        pictures.push_back("CashDigit" + kav::IntToStr(d) + ".png");
        gapsBefore.push_back(0);
      }
    }
    // A picture that is not loaded adds only its gap. The total is the sum of widths and gaps, and
    // the height is the tallest picture.
    int width = 0, height = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      int w = 0, h = 0;
      if (s->GetSurfaceIndex(pictures[i]) >= 0) s->GetSurfaceSize(pictures[i], w, h);
      width += w + gapsBefore[i];
      height = std::max(height, h);
    }
    if (width <= 0 || height <= 0) {
      if (!MoneyEffectMissingLogged)
        Log().AddWarning("TGame.CreateMoneyEffect - the CashDigit pictures are missing; the paid amounts are not shown");
      MoneyEffectMissingLogged = true;
      return;
    }
    // A record whose amount has floated away is used again with its surface name.
    std::int32_t n;
    if (!FreeMoney.empty()) {
      n = FreeMoney.back();
      FreeMoney.pop_back();
    } else {
      n = static_cast<std::int32_t>(MoneyEffects.size());
      MoneyEffects.emplace_back();
    }
    TMoneyEffect& m = MoneyEffects[static_cast<std::size_t>(n)];
    // The surface name comes from the index, so a reused record gets back the same name, and its
    // old surface is deleted first.
    m.Surface = "Money" + kav::IntToStr(n);
    s->DeleteSurface(m.Surface);
    if (!s->CreateSurface(m.Surface, width, height, "", true, 0)) {
      // On failure the index goes back to FreeMoney so it is not lost.
      FreeMoney.push_back(n);
      return;
    }
    kav::TKavSurface* target = s->GetSurface(m.Surface);
    int at = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      at += gapsBefore[i];
      if (const kav::TKavSurface* p = s->GetSurface(pictures[i])) {
        Paste(*p, *target, at);
        at += p->Width;
      }
    }
    // Takes the first efMoney name not in the Coins list, trying up to kLastMoneyName.
    int k = 0;
    while (k <= kLastMoneyName && s->GetEffectFromList("efMoney" + kav::IntToStr(k), "Coins") != nullptr) ++k;
    m.EffectName = "efMoney" + kav::IntToStr(k);
    m.Active = true;
    m.Bill = bill;
    m.Tip = tip;
    m.Width = width;
    m.Height = height;
    // DrawMoneyEffect places every index in ActiveMoney once per call.
    ActiveMoney.push_back(n);
    // A customer at the right edge of the screen still shows the whole amount.
    const int left = std::clamp(x, 0, std::max(0, kav::TKavSurfaceEngine::kScreenWidth - width));
    s->AddEffectToList(m.EffectName, "Coins", kMoneyEffect, static_cast<std::uint32_t>(NowTick()), left, y);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.CreateMoneyEffect ") + e.what());
  }
}

void TGame::DrawMoneyEffect(const std::string& target) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || ActiveMoney.empty()) return;
  try {
    // ActiveMoney is compacted in place. A record whose effect has left the Coins list is freed
    // for reuse, and the rest keep their order.
    std::size_t kept = 0;
    for (std::int32_t n : ActiveMoney) {
      TMoneyEffect& m = MoneyEffects[static_cast<std::size_t>(n)];
      const kav::TKavParticleEffect* e = s->GetEffectFromList(m.EffectName, "Coins");
      if (e == nullptr) {
        m.Active = false;
        FreeMoney.push_back(n);
        continue;
      }
      ActiveMoney[kept++] = n;
      const kav::TKavParticleSystem* system = e->Systems().Count() > 0 ? e->Systems().GetSystem(0) : nullptr;
      if (system == nullptr || system->Particles().empty()) continue;  // nothing to place it by this frame
      // The amount follows the first particle of the first system, shifted by the effect's offset.
      // Its alpha is scaled by 255 and clamped.
      const kav::TKavParticle& p = *system->Particles().front();
      const kav::TKavVector at = p.Position();
      const double alpha = std::clamp(static_cast<double>(p.Alpha()) * 255.0, 0.0, 255.0);
      s->Draw(m.Surface, target, static_cast<int>(std::lround(at.x + e->OffsetX)),
              static_cast<int>(std::lround(at.y + e->OffsetY)), static_cast<std::uint8_t>(std::lround(alpha)));
    }
    ActiveMoney.resize(kept);
  } catch (const std::exception&) {
    Log().AddError("TGame.DrawMoneyEffect (" + target + ")");
  }
}

// Every record's surface is deleted and all three lists are emptied, so new indices start again at
// 0.
void TGame::FreeMoneyEffects() {
  if (kav::TKavSurfaceEngine* s = Surf())
    for (const TMoneyEffect& m : MoneyEffects) s->DeleteSurface(m.Surface);
  MoneyEffects.clear();
  ActiveMoney.clear();
  FreeMoney.clear();
}
