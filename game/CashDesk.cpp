// The cash desk: its places form a queue whose head pays when the heroine stands at the
// desk; payment, the tip, the day's money and the awards that follow from them.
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

// A customer standing at its cash-desk place (not on its way, not leaving).
bool StandsInQueue(const tPerson& p) {
  // A customer with a walk still scheduled (WalkStart set) or already walking does not count yet,
  // and a passerby never counts.
  return !p.Passerby && p.State == kStCashDesk && !p.Walking && !p.Leaving && p.WalkStart == 0;
}

}  // namespace

// Cash-desk zones that are present, in zone order. That order is the queue: the first entry is the
// head, where payment happens.
std::vector<std::int32_t> TGame::CashPlaces() const {
  std::vector<std::int32_t> places;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
    if (Episod.Zones[i].Type == ztKassa && Episod.Zones[i].Present) places.push_back(static_cast<std::int32_t>(i));
  return places;
}

// Gives the first free place in queue order. Returns -1 when every place is busy or the episode
// has no present cash desk.
std::int32_t TGame::FreeCashPlace() const {
  for (std::int32_t place : CashPlaces())
    if (!Episod.Zones[static_cast<std::size_t>(place)].Busy) return place;
  return -1;
}

bool TGame::GoToPay(tPerson& p, std::int32_t index) {
  const std::int32_t place = FreeCashPlace();
  // With no free place the customer is left unchanged: it keeps its wish and its pictogram.
  if (place < 0) return false;
  TZones& z = Episod.Zones[static_cast<std::size_t>(place)];
  FreeZoneOf(p, index);
  // The place is marked busy at once, before the customer walks there, so a second customer cannot
  // pick it while the first is on the way.
  z.Busy = true;
  p.WantsToPay = false;
  p.Wish = ztKassa;
  RemoveWishPictogram(p);
  p.WishIcon.clear();
  MovePers(p, p.CurrentPoint, 0, "", z.PointsBuzy, kStCashDesk, 1, z.ID, z.PosPers);
  Log().AddHint("TGame.SetPersPos to pay " + PersName(index) + " place " + kav::IntToStr(z.ID));
  return true;
}

// State 4: at a cash-desk place. At the head with the heroine at the desk it pays.
void TGame::ArriveAtCashDesk(tPerson& p, std::int32_t index, Tick now) {
  p.AtPlace = false;
  SetWishPictogram(p, index, now);
  const std::vector<std::int32_t> places = CashPlaces();
  // The customer pays at once only when its place is the head place and the heroine is already at
  // the desk; otherwise it waits in line.
  if (!places.empty() && Episod.Zones[static_cast<std::size_t>(places.front())].ID == p.ZoneID && HeroineAtCashDesk())
    Payment(index, false, now);
}

std::int32_t TGame::CustomerAtCashDesk() const {
  // Places are scanned head first, so the result is the customer standing nearest the head.
  // Customers still walking are skipped.
  for (std::int32_t place : CashPlaces()) {
    const std::int32_t id = Episod.Zones[static_cast<std::size_t>(place)].ID;
    for (std::size_t i = 0; i < Pers.size(); ++i)
      if (Pers[i].ZoneID == id && StandsInQueue(Pers[i])) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Everybody in the queue moves up to the lowest free place ahead of it.
void TGame::AdvanceCashQueue() {
  const std::vector<std::int32_t> places = CashPlaces();
  for (tPerson& p : Pers) {
    if (!StandsInQueue(p)) continue;
    const auto own = std::find_if(places.begin(), places.end(), [&](std::int32_t place) {
      return Episod.Zones[static_cast<std::size_t>(place)].ID == p.ZoneID;
    });
    if (own == places.end()) continue;
    // Takes the first free place ahead. For example, with places A, B, C, a customer at C, A busy
    // and B free, the customer moves to B and C is freed. A customer at the head has nothing ahead
    // and stays.
    for (auto ahead = places.begin(); ahead != own; ++ahead) {
      TZones& to = Episod.Zones[static_cast<std::size_t>(*ahead)];
      if (to.Busy) continue;
      Episod.Zones[static_cast<std::size_t>(*own)].Busy = false;
      to.Busy = true;
      MovePers(p, p.CurrentPoint, 0, "", {}, kStCashDesk, 1, to.ID, to.PosPers);
      break;
    }
  }
}

void TGame::Payment(std::int32_t index, bool heroineArrived, Tick now) {
  try {
    tPerson& p = Pers[static_cast<std::size_t>(index)];
    const std::int32_t place = GetZoneByID(p.ZoneID);
    const std::int32_t exit = ExitZone();
    // An unknown zone returns before anything changes. When the episode has no exit zone, the
    // customer's target is its own zone with position -1.
    if (place < 0) return;
    const TZones& z = Episod.Zones[static_cast<std::size_t>(place)];
    RemoveWishPictogram(p);
    p.WishIcon.clear();
    p.Leaving = true;
    WillMovePers(p, z.PosPers, "", z.PointsAfterGo, place, 1000, kStExit, 1,
                 exit >= 0 ? Episod.Zones[static_cast<std::size_t>(exit)].ID : p.ZoneID,
                 exit >= 0 ? Episod.Zones[static_cast<std::size_t>(exit)].PosPers : -1);
    // Mark 0 is lost when the customer leaves with fewer hearts than it arrived with; mark 1 is
    // lost unless it gained at least one heart.
    if (p.Hearts < p.HeartsAtArrival) AwardMarks[0] = -1;
    if (p.Hearts <= p.HeartsAtArrival) AwardMarks[1] = -1;
    const std::vector<std::int32_t> places = CashPlaces();
    const TZones& head = Episod.Zones[static_cast<std::size_t>(places.empty() ? place : places.front())];
    kav::TKavSurfaceEngine* s = Surf();
    // The coins effect is drawn beside the head place, at the right edge of its picture and 40 px
    // below the picture's top. It appears only when both the effect and the list exist.
    if (s && s->GetEffectIndex("efRospis.xml") >= 0 && s->GetEffectListIndex("Coins") >= 0)
      s->AddEffectToList("Podpis" + kav::IntToStr(places.empty() ? place : places.front()), "Coins", "efRospis.xml",
                         static_cast<std::uint32_t>(now), head.PosPicture.X + head.PictureWidth, head.PosPicture.Y + 40);
    PlaySound("PersonCash");
    std::int32_t others = 0;
    for (std::size_t i = 0; i < Pers.size(); ++i)
      if (static_cast<std::int32_t>(i) != index && StandsInQueue(Pers[i])) ++others;
    // The heroine stays busy 1 s, plus 1 s for each other customer standing in the queue. With two
    // others that is now + 3000.
    HeroineBusyUntil = now + 1000 + 1000 * static_cast<Tick>(others);
    for (std::string& c : p.ChoiceNames) c.clear();
    ++Served;
    if (p.VIP && !UltimateMode) {
      // A cup is awarded each time the VIP total crosses a multiple of 10. For example, a total
      // going from 19 to 20 takes the quotient from 1 to 2, which sets mark 4.
      const std::int32_t before = (VipCount + LevelVips) / 10;
      ++LevelVips;
      if ((VipCount + LevelVips) / 10 != before) {
        AwardMarks[4] = 1;
        CreateCupEffect(4);
      }
    }
    // How pleased the customer leaves; who came to the desk first decides a tie.
    std::string mood;
    // Hearts matter only when the count differs from arrival. Say 3 hearts at arrival: 3 now is
    // happy and 2 now is unhappy in both branches, but 4 now is happy when the heroine arrived and
    // medium otherwise.
    if (heroineArrived)
      mood = p.Hearts < p.HeartsAtArrival ? (p.Hearts < 3 ? "unhappy" : "medium") : "happy";
    else
      mood = p.Hearts == p.HeartsAtArrival ? "happy" : p.Hearts < 3 ? "unhappy" : "medium";
    (mood == "happy" ? HappyCount : mood == "medium" ? MediumCount : UnhappyCount) += 1;
    // Hearts are clamped to 0..5, so the six slots absorb any value out of range at the ends.
    ++HeartHistogram[static_cast<std::size_t>(std::clamp(p.Hearts, 0, 5))];
    // The tip is 10% of the bill per heart, rounded by nearbyint (ties go to even by default).
    // Bill 45 with 3 hearts gives 13.5, which rounds to 14.
    const auto tip = static_cast<std::int32_t>(std::nearbyint(p.Bill * p.Hearts * 10 / 100.0));
    Log().AddHint("TGame.Payment " + PersName(index) + " Bill=" + kav::IntToStr(p.Bill) + " Hearts=" +
                  kav::IntToStr(p.Hearts) + " Tip=" + kav::IntToStr(tip) + " " + mood);
    // Only the bill goes to the day's money; the tip is added to Tips alone.
    AddMoney(p.Bill);
    Tips += tip;
    CreateMoneyEffect(p.Bill, tip, p.X + 20, p.Y - 50);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.Payment ") + e.what());
  }
}
