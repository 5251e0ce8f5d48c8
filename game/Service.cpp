// Service inside a station: the choice the station asks for, walking in, the service
// time, stepping out with the next wish, and the litter a customer may leave behind.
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

// The zone ID that OwnsZone must report as owned before ArriveOutOfZone can swap a customer's wish
// for a burger.
constexpr std::int32_t kBurgerCounterID = 152;

}  // namespace

// The fitting's choice is settled at once, neither right nor wrong: the service counts,
// the station's price goes on the bill, and the customer goes on.
void TGame::SelectResultNeutral(std::int32_t customer, std::int32_t zone, Tick /*now*/) {
  tPerson& p = Pers[static_cast<std::size_t>(customer)];
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  // Film sets and previews count when the customer is put down there.
  if (!FilmLike(z.Type)) p.Visited.push_back(z.Type);
  RemoveWishPictogram(p);
  p.WishIcon.clear();
  // Gives the customer a fresh patience count of 10 steps for whatever comes after this choice.
  p.PatienceSteps = 10;
  p.Bill += z.Money;
  // The hearts appear unchanged on both sides of the arrow, because a neutral result does not
  // touch them.
  Log().AddHint("TGame.SelectResult (" + kav::IntToStr(static_cast<int>(z.Type)) + ", neutral, " +
                kav::IntToStr(p.Hearts) + " -> " + kav::IntToStr(p.Hearts) + ")");
  p.WaitsForHeroine = false;
  SendOnAfterChoice(p, z);
  // The heroine's customer and zone are released before ContinueQueue runs, so the queue goes on
  // with no pairing held.
  HeroineCustomer = HeroineZone = -1;
  ContinueQueue();
}

void TGame::WalkIntoZone(tPerson& p, const TZones& z) {
  // The second of a pair uses the station's second points only where they are set (0 or more). For
  // example, with PosPers2 = -1 and PosPers = 4, the outside point is 4.
  const std::int32_t out = p.SecondOfPair && z.PosPers2 >= 0 ? z.PosPers2 : z.PosPers;
  std::int32_t in = p.SecondOfPair && z.PosPersIn2 >= 0 ? z.PosPersIn2 : z.PosPersIn;
  // A station with no inside point takes the customer to the outside point instead.
  if (in < 0) in = out;
  // The walk starts from the customer's current point, or from the outside point when that is
  // unknown. It ends in state kStIntoZone at the inside point.
  MovePers(p, p.CurrentPoint >= 0 ? p.CurrentPoint : out, 0, "", {}, kStIntoZone, 1, z.ID, in);
}

void TGame::StepOutOfZone(tPerson& p, const TZones& z) {
  const std::int32_t out = p.SecondOfPair && z.PosPers2 >= 0 ? z.PosPers2 : z.PosPers;
  // AtPlace is dropped before the walk, so the customer no longer counts as standing in the
  // station while leaving.
  p.AtPlace = false;
  // Mirrors WalkIntoZone, but the walk ends at the outside point in state kStOutOfZone.
  MovePers(p, p.CurrentPoint >= 0 ? p.CurrentPoint : out, 0, "", {}, kStOutOfZone, 1, z.ID, out);
}

// State 6: the customer is inside the station and its service starts.
void TGame::ArriveInZone(tPerson& p, std::int32_t index, Tick now) {
  const std::int32_t zone = GetZoneByID(p.ZoneID);
  // With an unknown zone ID nothing happens: no service start is recorded and the state is left as
  // it is.
  if (zone < 0) return;
  TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  kav::TKavSurfaceEngine* s = Surf();
  // The surface engine takes 32-bit start times, so the tick is narrowed here.
  const auto time = static_cast<std::uint32_t>(now);
  p.ServiceStart = now;
  // The camera's service time is PersInZoneTime scaled by 100; every other station uses it as is.
  // For example, 30 gives 3000 for ztKamera and 30 elsewhere.
  p.ServiceTime = z.Type == ztKamera ? z.PersInZoneTime * 100 : z.PersInZoneTime;
  p.AtPlace = true;
  switch (z.Type) {
    case ztFootWears:
      ++FilmCount;
      // The try effect is named after the customer's index, so EndService can find "efCustomerTry"
      // + index in the same list and delete it. It is only added when both the effect and the
      // customer's list exist.
      if (s && s->GetEffectIndex("efCustomerTry.xml") >= 0 && s->GetEffectListIndex(p.EffectList) >= 0) {
        const std::string name = "efCustomerTry" + kav::IntToStr(index);
        const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
        s->AddEffectToList(name, p.EffectList, "efCustomerTry.xml", time, 0, 0);
        s->SetResourceForEffectFromList(name, p.EffectList, kPictogramResource, t.Picture);
      }
      break;
    case ztFoto:
      ++PhotoCount;
      // FotoEffect is one game-wide name, built from the zone position. EndService removes the
      // flash from "Coins" by this name.
      FotoEffect = "efFoto" + kav::IntToStr(zone);
      if (s && s->GetEffectIndex("efCameraFlash.xml") >= 0 && s->GetEffectListIndex("Coins") >= 0)
        s->AddEffectToList(FotoEffect, "Coins", "efCameraFlash.xml", time, z.PosPicture.X + z.PictureWidth / 2,
                           z.PosPicture.Y + z.PictureHeight / 2);
      // CameraTimer marks the end of the photo service, and EndService sets it back to 0.
      CameraTimer = now + z.PersInZoneTime;
      p.WaitsForHeroine = false;
      break;
    case ztKamera:
      HeroineBusyUntil = now + z.PersInZoneTime;
      SelectionRequest = now;
      p.WaitsForHeroine = false;
      break;
    default:
      p.WaitsForHeroine = false;
      break;
  }
  if (!z.EffInZone.empty() && s && s->GetEffectIndex(z.EffInZone) >= 0 && s->GetEffectListIndex(z.EffectList) >= 0) {
    // The name is kept on the zone, with one name per zone position, so that EndService can delete
    // exactly this effect.
    z.EffInZoneName = "EffInZone" + kav::IntToStr(zone);
    s->AddEffectToList(z.EffInZoneName, z.EffectList, z.EffInZone, time, z.PosPicture.X + z.EffInZonePos.X,
                       z.PosPicture.Y + z.EffInZonePos.Y);
  }
  Log().AddHint("TGame.SetPersPos inside " + PersName(index) + " zone " + kav::IntToStr(z.ID));
}

// The service time is over.
void TGame::EndService(tPerson& p, std::int32_t index, Tick now) {
  // ServiceStart is cleared first, so it is reset even when the zone lookup below fails.
  p.ServiceStart = 0;
  const std::int32_t zone = GetZoneByID(p.ZoneID);
  if (zone < 0) return;
  TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  kav::TKavSurfaceEngine* s = Surf();
  if (s && !z.EffInZoneName.empty() && s->GetEffectFromList(z.EffInZoneName, z.EffectList))
    s->DeleteEffectFromList(z.EffInZoneName, z.EffectList);
  std::string next;
  switch (z.Type) {
    case ztKamera:
      CameraTimer = 0;
      ContinueQueue();
      GeneratePersTabl(p, false);
      // NextWishDrawn tells ArriveOutOfZone that the next wish is already drawn, so it must not be
      // drawn a second time.
      p.NextWishDrawn = true;
      next = " next " + std::string(WishName(p.Wish));
      StepOutOfZone(p, z);
      break;
    case ztFootWears:
    case ztPreview: {
      const std::string tryEffect = "efCustomerTry" + kav::IntToStr(index);
      if (s && s->GetEffectFromList(tryEffect, p.EffectList)) s->DeleteEffectFromList(tryEffect, p.EffectList);
      GeneratePersTabl(p, false);
      p.NextWishDrawn = true;
      next = " next " + std::string(WishName(p.Wish));
      // A choice settled during the service lets the customer leave at once. Otherwise the
      // customer stays in the station, waiting for the heroine under "i_icon.png".
      if (p.ChoiceSettled) {
        p.ChoiceSettled = false;
        p.WaitsForHeroine = false;
        StepOutOfZone(p, z);
        break;
      }
      p.WaitsForHeroine = true;
      p.AtPlace = false;
      p.WishIcon = "i_icon.png";
      SetWishPictogram(p, index, now);
      break;
    }
    case ztFoto:
      // The photo stop draws no next wish and does not step the customer out here. It only clears
      // the timer and flash and stamps SelectionRequest.
      CameraTimer = 0;
      if (s && !FotoEffect.empty() && s->GetEffectFromList(FotoEffect, "Coins")) s->DeleteEffectFromList(FotoEffect, "Coins");
      SelectionRequest = now;
      break;
    default:
      GeneratePersTabl(p, false);
      p.NextWishDrawn = true;
      next = " next " + std::string(WishName(p.Wish));
      StepOutOfZone(p, z);
      break;
  }
  Log().AddHint("TGame.TickPers service end " + PersName(index) + " zone " + kav::IntToStr(z.ID) + next);
  // A customer who waits at a film-like station where the heroine already stands is served
  // straight away.
  if (FilmLike(z.Type) && p.WaitsForHeroine && HeroineStandsAt(zone)) ServeCustomer(index, zone, now);
  const bool littering = z.Type == ztKabinka || z.Type == ztMakeUp || z.Type == ztFoto;
  // Only changing rooms, make-up and photo leave litter. With PGarbage = 25, a roll below 25
  // litters, and a zero PGarbage skips the roll entirely.
  if (littering && Level.PGarbage > 0 && GameRandom(100) < Level.PGarbage) LeaveLitter(zone, p, now);
}

// State 7: out of a served station with the next wish, or off to pay.
void TGame::ArriveOutOfZone(tPerson& p, std::int32_t index, Tick now) {
  RemoveWishPictogram(p);
  // The station just served is the last visited type, or ztNone if nothing has been visited yet.
  const tZoneTypes served = p.Visited.empty() ? ztNone : p.Visited.back();
  if (!p.NextWishDrawn) GeneratePersTabl(p, false);
  // The flag is reset, so that the next station's exit draws a wish again.
  p.NextWishDrawn = false;
  p.AtPlace = false;
  p.WaitsForHeroine = false;
  // A burger wish is inserted only where the counter stands.
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  // A burger can follow only make-up or photo, for any type but "Men5", when the zone is owned and
  // the PBurger roll succeeds. The displaced wish is kept in WishBeforeBurger.
  if ((served == ztMakeUp || served == ztFoto) && Level.PBurger > 0 && t.ID != "Men5" && OwnsZone(kBurgerCounterID) &&
      GameRandom(100) < Level.PBurger) {
    p.WishBeforeBurger = p.Wish;
    p.Wish = ztBurger;
    GeneratePersBurger(p);
    p.WantsBurger = true;
    p.WaitsForHeroine = true;
  }
  WaitOrPay(p, index, now);
}

void TGame::WaitOrPay(tPerson& p, std::int32_t index, Tick now) {
  // A pending wish only puts up its pictogram, and the customer waits where they are.
  if (p.Wish != ztNone) {
    SetWishPictogram(p, index, now);
    Log().AddHint("TGame.SetPersPos out " + PersName(index) + " zone " + kav::IntToStr(p.ZoneID) + " wish " +
                  std::string(WishName(p.Wish)));
    return;
  }
  // With no wish left, the customer heads to pay. If GoToPay fails, the customer is marked
  // WantsToPay and shows a pictogram instead.
  if (!GoToPay(p, index)) {
    p.WantsToPay = true;
    SetWishPictogram(p, index, now);
  }
}

void TGame::LeaveLitter(std::int32_t zone, const tPerson& p, Tick now) {
  TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  z.Dirty = true;
  z.DirtyTime = now;
  // The match is case-sensitive and may fall anywhere in the ID, so "Men5" counts as male.
  z.DirtyMale = PersTypes[static_cast<std::size_t>(p.TypeIndex)].ID.find("Men") != std::string::npos;
  Log().AddHint("TGame.TickPers litter zone " + kav::IntToStr(z.ID) + (z.DirtyMale ? " (M)" : " (W)"));
}
