// The agency's entrance doors, the lift of the tall agencies and the ceiling lights
// that come on when the heroine opens up.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr Tick kDoorMove = 700;  // ms to open or to close

}  // namespace

// One opening per figure per cycle. A door already moving or standing open only
// stays open longer; the leaves never jump.
void TGame::OpenDoor(std::int32_t index, Tick now) {
  try {
    if (std::find(DoorUsers.begin(), DoorUsers.end(), index) != DoorUsers.end()) return;
    PlaySound("DoorOpen");
    const tPerson* p = PersByIndex(index);
    if (p && p->VIP && p->Graph == 0) PlaySound("VipCommin");
    DoorUsers.push_back(index);
    Log().AddHint("TGame.OpenDoor (" + PersName(index) + ")");
    const bool standingOpen = DoorOpenStart == 0 && DoorCloseStart > now;
    if (DoorOpenStart > 0 || standingOpen) {
      DoorCloseStart = now + kDoorMove;
    } else {
      DoorOpenStart = now;
      DoorCloseStart = now + kDoorMove;
    }
    if (DoorTick == 0) DoorTick = now;
  } catch (const std::exception&) {
    Log().AddError("TGame.OpenDoor");
  }
}

std::int32_t TGame::LiftDoorAt(Tick t) {
  t %= 40000;
  if (t < 10000) return 100;
  if (t < 20000) return static_cast<std::int32_t>(100 - (t - 10000) / 100);
  if (t < 30000) return 0;
  return static_cast<std::int32_t>((t - 30000) / 100);
}

// The door's opening moves toward open while it is being opened or held, toward shut
// afterwards, at the speed of one full swing per 700 ms.
void TGame::TickDoorsAndLift(Tick now) {
  const bool wantOpen = DoorOpenStart > 0 || (DoorCloseStart > 0 && now < DoorCloseStart);
  if (DoorTick > 0) {
    const double step = static_cast<double>(std::max<Tick>(0, now - DoorTick)) / kDoorMove;
    DoorOpening = std::clamp(DoorOpening + (wantOpen ? step : -step), 0.0, 1.0);
  }
  DoorTick = now;
  if (DoorOpenStart > 0 && now >= DoorOpenStart + kDoorMove) DoorOpenStart = 0;
  if (DoorCloseStart > 0 && now >= DoorCloseStart + kDoorMove) {
    DoorCloseStart = 0;
    DoorUsers.clear();
  }
  if (Episod.LiftExist && LiftStart > 0 && now >= LiftStart + 5000) LiftDoor = LiftDoorAt(now - LiftStart);
}

void TGame::TickLights(Tick now) {
  static constexpr const char* kEffects[] = {"efShopSofitLB.xml", "efShopSofitLT.xml", "efShopSofitRT.xml",
                                             "efShopSofitRB.xml"};
  for (std::size_t i = 0; i < LightTimes.size(); ++i) {
    if (LightTimes[i] <= 0 || LightTimes[i] >= now) continue;
    LightTimes[i] = 0;
    LightsOn[i] = true;
    PlaySound("SofitOn");
    kav::TKavSurfaceEngine* s = Surf();
    if (s && i < Episod.SofitPos.size() && s->GetEffectIndex(kEffects[i]) >= 0)
      s->AddEffectToList("Sofit" + kav::IntToStr(static_cast<int>(i + 1)), "Basic", kEffects[i],
                         static_cast<std::uint32_t>(now), Episod.SofitPos[i].X, Episod.SofitPos[i].Y);
    Log().AddHint("TGame.TickGame light " + kav::IntToStr(static_cast<int>(i + 1)));
  }
}
