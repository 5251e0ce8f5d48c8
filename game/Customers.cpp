// Customers and passers-by: who comes along the street and when, what a customer does
// on reaching the entrance, a seat or the exit, patience and hearts, and leaving.
#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// Every type starts from this weight, and AddNewPersOut halves it once for each figure of that
// type already present.
constexpr std::int64_t kTypeWeight = 100000000;
// A forced arrival comes this many ticks after ForcedArrival was set.
constexpr std::int64_t kForcedArrivalDelay = 7000;

// During these tutorial steps patience does not run down (see TickPatience).
bool FrozenTutorialStep(std::int32_t s) {
  return (s >= 1 && s <= 20) || (s >= 100 && s <= 105) || (s >= 110 && s <= 112) || (s >= 120 && s <= 122) ||
         (s >= 125 && s <= 127) || (s >= 130 && s <= 136) || (s >= 170 && s <= 179);
}

// During these tutorial steps only passers-by are sent.
bool PasserByTutorialStep(std::int32_t s) {
  return (s >= 1 && s <= 12) || (s >= 14 && s <= 20) || (s >= 131 && s <= 136) || (s >= 172 && s <= 179);
}

}  // namespace

std::int32_t TGame::EntranceZone() const {
  // When several entrance zones exist, the last one wins; ExitZone instead returns the first exit.
  std::int32_t found = -1;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
    if (Episod.Zones[i].Type == ztOutSideIn) found = static_cast<std::int32_t>(i);
  return found;
}

std::int32_t TGame::ExitZone() const {
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
    if (Episod.Zones[i].Type == ztInSideOut) return static_cast<std::int32_t>(i);
  return -1;
}

// A weighted draw: Random(sum) + 1, then the first index whose running sum reaches it.
// Sums beyond the generator's int range are drawn from two draws.
std::int32_t TGame::DrawWeighted(const std::vector<std::int64_t>& weights) {
  std::int64_t sum = 0;
  // Negative weights count as zero.
  for (std::int64_t w : weights) sum += std::max<std::int64_t>(0, w);
  // An empty list, or one whose weights are all zero or below, throws; AddNewPersOut catches and
  // logs it.
  if (sum <= 0) throw std::runtime_error("Generating integer from nul array!");
  std::int64_t r;
  if (sum <= std::numeric_limits<int>::max()) {
    r = GameRandom(static_cast<int>(sum)) + 1;
  } else {
    // Two 30-bit draws joined into one 60-bit value, then brought into 1..sum by the modulo.
    const std::int64_t wide = (static_cast<std::int64_t>(GameRandom(1 << 30)) << 30) | GameRandom(1 << 30);
    r = wide % sum + 1;
  }
  std::int64_t running = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    running += std::max<std::int64_t>(0, weights[i]);
    // Example: weights {100,50,50} and r 120. The running sum is 100, which is below 120, then
    // 150, which reaches it, so index 1 is returned.
    if (running >= r) return static_cast<std::int32_t>(i);
  }
  // Reached only if the loop never reaches r.
  return static_cast<std::int32_t>(weights.size()) - 1;
}

void TGame::AddNewPersOut(Tick now) {
  try {
    std::vector<std::int32_t> ends;
    for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
      if (Episod.Zones[i].Type == ztOutSide) ends.push_back(static_cast<std::int32_t>(i));
    const std::int32_t entrance = EntranceZone();
    bool customer = false;
    // Both arrival timers reset here, before the veto below. So while the shop is closed, or
    // during passer-by tutorial steps, the intervals are still used up.
    if (LastCustomer + Level.ArrivalInterval < now) {
      customer = true;
      LastCustomer = now;
      ForcedArrival = 0;
    }
    if (ForcedArrival > 0 && ForcedArrival + kForcedArrivalDelay < now) {
      customer = true;
      LastCustomer = now;
      ForcedArrival = 0;
    }
    if (Closed || entrance < 0 || PasserByTutorialStep(TutorialStep)) customer = false;
    // LastSpawn moves even when the spawn is abandoned just below, so a failed attempt still waits
    // a full passer-by interval.
    LastSpawn = now;
    if (ends.size() < 2 || Level.PersonTypes.empty()) return;
    const std::size_t s = static_cast<std::size_t>(GameRandom(static_cast<int>(ends.size())));
    const std::int32_t start = ends[s];
    ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(s));
    // The start end is removed from the list before the second draw, so the start and end are
    // always different street ends.
    const std::int32_t end = ends[static_cast<std::size_t>(GameRandom(static_cast<int>(ends.size())))];

    // The type: every figure already about halves the weight of its type.
    std::vector<std::int64_t> weights(Level.PersonTypes.size(), kTypeWeight);
    for (const tPerson& other : Pers) {
      const auto it = std::find(Level.PersonTypes.begin(), Level.PersonTypes.end(), other.TypeIndex);
      if (it != Level.PersonTypes.end()) {
        std::int64_t& w = weights[static_cast<std::size_t>(it - Level.PersonTypes.begin())];
        // Example: two figures of one type already present make its weight 100000000, then
        // 50000000, then 25000000. The weight never falls below 1.
        w = std::max<std::int64_t>(1, w / 2);
      }
    }
    tPerson p;
    p.TypeIndex = Level.PersonTypes[static_cast<std::size_t>(DrawWeighted(weights))];
    // The level's new type is sent once per level, only as a customer, and not when it is also
    // listed as a VIP type.
    if (customer && Level.NewPersType >= 0 && !NewPersSent &&
        std::find(Level.VipTypes.begin(), Level.VipTypes.end(), Level.NewPersType) == Level.VipTypes.end()) {
      p.TypeIndex = Level.NewPersType;
      NewPersSent = true;
    }
    const TPersonType& type = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
    const TZones& startZone = Episod.Zones[static_cast<std::size_t>(start)];
    const TZones& endZone = Episod.Zones[static_cast<std::size_t>(end)];
    p.BornTime = now;
    p.Graph = 0;
    p.State = kStStreet;
    p.ZoneID = endZone.ID;
    p.Arriving = true;
    p.HeartsAtArrival = p.Hearts = type.IconCount;
    // Ten patience steps are spent for each heart (see TickPatience).
    p.PatienceSteps = 10;
    p.LastPatienceTick = now;
    p.Passerby = !customer;
    p.HeartsOffset = type.ShiftHeartsStand;
    // If the start point is missing from the street graph, X and Y keep their defaults.
    if (const TGamePoint* at = Episod.OutGraph.PointAt(startZone.PosPers)) {
      p.X = at->X;
      p.Y = at->Y;
    }
    std::int32_t target = endZone.PosPers;
    std::int32_t state = kStStreet;
    const auto index = static_cast<std::int32_t>(Pers.size());
    if (customer) {
      p.Serial = ++CustomerSerial;
      p.EffectList = "PersEffectList_" + kav::IntToStr(index) + "_" + kav::IntToStr(static_cast<std::int64_t>(now));
      if (Surf()) Surf()->AddEffectList(p.EffectList);
      state = kStEntrance;
      target = Episod.Zones[static_cast<std::size_t>(entrance)].PosPers;
      // A customer's ZoneID becomes the first no-seat zone, if there is one. Otherwise it stays
      // the street end's ID.
      for (const TZones& z : Episod.Zones)
        if (z.Type == ztNoPlase) {
          p.ZoneID = z.ID;
          break;
        }
      ++ArrivalCount;
    }
    Pers.push_back(std::move(p));
    // MovePers works on the element stored in Pers. The index taken before push_back is that
    // element's index.
    tPerson& added = Pers.back();
    MovePers(added, startZone.PosPers, 0, "", {}, state, 0, added.ZoneID, target);
    Log().AddHint("TGame.AddNewPersOut " + std::string(customer ? "customer " : "passer-by ") + PersName(index));
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.AddNewPersOut ") + e.what());
  }
}

void TGame::ArriveCustomer(tPerson& p, std::int32_t index, Tick now) {
  const std::int32_t entrance = EntranceZone();
  const std::int32_t exit = ExitZone();
  // Sends the figure to a random street end. With no street ends it gets state kStStreet with
  // target -1.
  auto toStreetEnd = [&](std::int32_t fromPoint) {
    std::vector<std::int32_t> ends;
    for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
      if (Episod.Zones[i].Type == ztOutSide) ends.push_back(static_cast<std::int32_t>(i));
    if (ends.empty()) {
      MovePers(p, -1, 0, "", {}, kStStreet, 0, p.ZoneID, -1);
      return;
    }
    const TZones& end = Episod.Zones[static_cast<std::size_t>(ends[static_cast<std::size_t>(
        GameRandom(static_cast<int>(ends.size())))])];
    MovePers(p, fromPoint, 0, "", {}, kStStreet, 0, end.ID, end.PosPers);
  };
  switch (p.State) {
    case kStEntrance: {
      const std::int32_t entrancePoint = entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].PosPers : -1;
      // A closed shop or a plan without an exit sends arriving customers straight back out.
      if (Closed || exit < 0) {
        toStreetEnd(entrancePoint);
        return;
      }
      const std::int32_t exitPoint = Episod.Zones[static_cast<std::size_t>(exit)].PosPers;
      for (TZones& z : Episod.Zones) {
        if (z.Type != ztBegin || !z.Present || z.Busy) continue;
        // The seat is marked busy at once, so a customer arriving next cannot take the same seat.
        z.Busy = true;
        MovePers(p, exitPoint, 0, "", {}, kStSeat, 1, z.ID, z.PosPers);
        GeneratePersTabl(p, true);
        // BornTime restarts when the customer is given a seat.
        p.BornTime = now;
        return;
      }
      // With no free seat, the customer goes to the first no-seat zone. TickCustomer later turns
      // her round from there.
      for (const TZones& z : Episod.Zones) {
        if (z.Type != ztNoPlase) continue;
        p.NoSeat = true;
        MovePers(p, exitPoint, 0, "", {}, kStNoSeat, 1, z.ID, z.PosPers);
        Log().AddHint("TGame.SetPersPos no seat " + PersName(index));
        return;
      }
      // Nowhere to go inside: back to the street.
      toStreetEnd(entrancePoint);
      return;
    }
    case kStExit:
      // An exiting customer walks from the entrance point to a random street end. TickPers then
      // removes her once she stands still.
      toStreetEnd(entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].PosPers : -1);
      return;
    case kStSeat:
      p.AtPlace = true;
      p.Arriving = false;
      p.HeartsOffset = PersTypes[static_cast<std::size_t>(p.TypeIndex)].ShiftHeartsStand;
      SetWishPictogram(p, index, now);
      Log().AddHint("TGame.SetPersPos seated " + PersName(index) + " zone " + kav::IntToStr(p.ZoneID) + " wish " +
                    std::string(WishName(p.Wish)));
      return;
    case kStNoSeat:
      // Starts the turn-around clock that TickCustomer checks.
      p.NoSeatTime = now;
      return;
    case kStCashDesk:
      return ArriveAtCashDesk(p, index, now);
    case kStIntoZone:
      return ArriveInZone(p, index, now);
    case kStOutOfZone:
      return ArriveOutOfZone(p, index, now);
    default:
      return;  // State 1 stands at its street end and is removed by the tick.
  }
}

// The icon over a waiting customer and its pictogram in the customer's effect list.
void TGame::SetWishPictogram(tPerson& p, std::int32_t index, Tick now) {
  // The old pictogram is removed first, so each customer shows at most one.
  RemoveWishPictogram(p);
  static constexpr std::pair<tZoneTypes, const char*> kIcons[] = {
      {ztKabinka, "icon_scenary.png"}, {ztFootWears, "icon_camera.png"}, {ztMakeUp, "icon_fitting.png"},
      {ztFoto, "icon_photo.png"},      {ztKassa, "icon_signature.png"}, {ztPreview, "icon_mikrofon.png"},
      {ztKamera, "icon_camera2.png"},
  };
  std::string icon = "i_icon.png";
  // The last match in the table wins. A wish not in the table keeps "i_icon.png".
  for (const auto& [type, name] : kIcons)
    if (p.Wish == type) icon = name;
  // Wanting to pay overrides the wish icon, and waiting for the heroine overrides both.
  if (p.WantsToPay) icon = "icon_signature.png";
  const bool comeToMe = p.WaitsForHeroine || p.Wish == ztNone || p.Wish == ztKassa || p.Wish == ztBurger;
  if (p.WaitsForHeroine) icon = "i_icon.png";
  p.WishIcon = icon;
  p.WishEffectFile = comeToMe ? "efPictogramComeToMe.xml" : "efPictogramMove.xml";
  p.WishEffect = "Wish_" + kav::IntToStr(index) + "_" + kav::IntToStr(static_cast<std::int64_t>(now));
  kav::TKavSurfaceEngine* s = Surf();
  // The icon and effect fields are set even when the effect cannot be shown.
  if (!s || s->GetEffectListIndex(p.EffectList) < 0 || s->GetEffectIndex(p.WishEffectFile) < 0) return;
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  // The offset depends on whether the customer sits or stands; both then shift by 20 on each axis.
  const TGamePoint at = p.AtPlace ? t.ShiftIconSit : t.ShiftIconStand;
  s->AddEffectToList(p.WishEffect, p.EffectList, p.WishEffectFile, static_cast<std::uint32_t>(now), at.X + 20,
                     at.Y + 20);
  s->SetResourceForEffectFromList(p.WishEffect, p.EffectList, kPictogramResource, icon);
}

void TGame::RemoveWishPictogram(tPerson& p) {
  if (!p.WishEffect.empty() && Surf()) Surf()->DeleteEffectFromList(p.WishEffect, p.EffectList);
  p.WishEffect.clear();
}

void TGame::ShowHeartEffect(tPerson& p, const std::string& file, const std::string& name, Tick start,
                            std::int32_t slot) {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  p.HeartEffect = name;
  kav::TKavSurfaceEngine* s = Surf();
  // Each slot moves the heart right by DeltaBetweenHeart. For example, ShiftHeartsStand.X 10,
  // delta 15 and slot 2 give x 40.
  if (s && s->GetEffectIndex(file) >= 0 && s->GetEffectListIndex(p.EffectList) >= 0)
    s->AddEffectToList(name, p.EffectList, file, static_cast<std::uint32_t>(start),
                       t.ShiftHeartsStand.X + t.DeltaBetweenHeart * slot, t.ShiftHeartsStand.Y);
}

void TGame::LoseCustomer(tPerson& p, std::int32_t index, Tick now) {
  p.Leaving = true;
  // Losing a customer clears both award marks.
  AwardMarks[0] = AwardMarks[1] = -1;
  ++GoneCount;
  PlaySound("Pers_Leave");
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  p.LeaveEffect = "efDissatisfiedCustomer" + kav::IntToStr(index) + kav::IntToStr(static_cast<std::int64_t>(now));
  if (Surf() && Surf()->GetEffectIndex("efDissatisfiedCustomer.xml") >= 0 &&
      Surf()->GetEffectListIndex(p.EffectList) >= 0)
    Surf()->AddEffectToList(p.LeaveEffect, p.EffectList, "efDissatisfiedCustomer.xml",
                            static_cast<std::uint32_t>(now), t.ShiftIconStand.X, t.ShiftHeartsStand.Y);
  RemoveWishPictogram(p);
  p.WishIcon.clear();
  Log().AddHint("TGame.TickPers lost " + PersName(index));
  const std::int32_t zone = GetZoneByID(p.ZoneID);
  std::int32_t from = p.CurrentPoint;
  // The seat is freed, and the walk to the exit starts from the zone's point instead of where she
  // stands.
  if (zone >= 0) {
    TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
    from = z.PosPers;
    z.Busy = false;
  }
  const std::int32_t exit = ExitZone();
  p.AtPlace = false;
  MovePers(p, from, 0, "", {}, kStExit, 1, p.ZoneID,
           exit >= 0 ? Episod.Zones[static_cast<std::size_t>(exit)].PosPers : -1);
}

// One customer's clocks: a delayed walk, the no-seat turn-around, its effects, patience.
void TGame::TickCustomer(tPerson& p, std::int32_t index, Tick now) {
  if (p.Passerby) return;
  // A delayed walk starts once WalkStart is reached. Only then is the old zone freed and the
  // pending zone taken as ZoneID.
  if (!p.Walking && p.WalkStart > 0 && now >= p.WalkStart) {
    p.Walking = true;
    p.ZoneID = p.PendingZoneID;
    if (p.PendingZone >= 0 && static_cast<std::size_t>(p.PendingZone) < Episod.Zones.size())
      Episod.Zones[static_cast<std::size_t>(p.PendingZone)].Busy = false;
    p.PendingZone = -1;
  }
  if (p.NoSeatTime > 0) {
    // While someone turns round at the door, DoorCloseStart stays at least 200 ticks ahead.
    DoorCloseStart = std::max(DoorCloseStart, now + 200);
    if (p.NoSeatTime + 500 < now) {
      p.NoSeatTime = 0;
      MovePers(p, 1, 0, "", {}, kStExit, 1, p.ZoneID, 0);
      if (p.VIP && !Level.VipTypes.empty()) {
        // The front VIP type is dropped and this customer's type is put at the back. For example,
        // {A,B,C} with type X becomes {B,C,X}.
        std::rotate(Level.VipTypes.begin(), Level.VipTypes.begin() + 1, Level.VipTypes.end());
        Level.VipTypes.back() = p.TypeIndex;
      }
      if (p.VIP && !Level.VipsSent.empty()) Level.VipsSent.pop_back();
    }
  }
  if (Surf() && !p.EffectList.empty()) Surf()->UpdateEffectList(p.EffectList, static_cast<std::uint32_t>(now));
  TickPatience(p, index, now);
  // When the customer runs out of hearts she is released from a hold and from the heroine, then
  // leaves.
  if (p.Hearts < 1 && !p.Leaving) {
    if (IsHeld(index)) ReleaseHeld();
    if (index == HeroineCustomer) HeroineCustomer = HeroineZone = -1;
    LoseCustomer(p, index, now);
    return;
  }
  // Service ends on the first tick after ServiceStart + ServiceTime.
  if (p.AtPlace && p.ServiceStart > 0 && p.ServiceStart + p.ServiceTime < now) EndService(p, index, now);
  if (p.WantsToPay && !p.Leaving && !p.Walking) GoToPay(p, index);
}

void TGame::TickPatience(tPerson& p, std::int32_t index, Tick now) {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  double k = 1.0;
  if (p.ZoneID == 35 || p.ZoneID == 36 || p.ZoneID == 37) k *= 2;
  // Example: PatientKoef 50 gives a step of 1000 ticks, and 2000 in zones with IDs 35, 36 or 37.
  const double step = t.PatientKoef * 2000.0 * k / 100.0;
  if (static_cast<double>(now) <= static_cast<double>(p.LastPatienceTick) + step) return;
  // These guards return without moving LastPatienceTick. So when a pause ends, the first tick that
  // passes them counts a step at once.
  if (p.Leaving || p.Walking || index == HeroineCustomer || FrozenTutorialStep(TutorialStep)) return;
  if (std::find(Held.begin(), Held.end(), index) != Held.end()) return;
  if (p.AtPlace) {
    const std::int32_t zone = GetZoneByID(p.ZoneID);
    // A seated customer only loses patience in a seat zone (ztBegin).
    if (zone < 0 || Episod.Zones[static_cast<std::size_t>(zone)].Type != ztBegin) return;
  }
  p.LastPatienceTick = now;
  // A heart is lost every ten steps: with a 1000-tick step, one heart every 10000 ticks.
  if (--p.PatienceSteps > 0) return;
  --p.Hearts;
  p.PatienceSteps = 10;
  ShowHeartEffect(p, "efCustomerHeart-05.xml",
                  "efCustomerHeart-05_" + kav::IntToStr(static_cast<std::int64_t>(now)) + "_" + kav::IntToStr(index), now,
                  p.Hearts);
  PlaySound("Pers_MinusHeart");
  Log().AddHint("TGame.TickPers heart " + PersName(index) + " " + kav::IntToStr(p.Hearts));
}

void TGame::TickPers(Tick now) {
  try {
    // When the heroine's busy time ends, her work effect is removed and her queue continues.
    if (HeroineBusyUntil > 0 && HeroineBusyUntil < now) {
      HeroineBusyUntil = 0;
      if (Surf() && !Heroine.WorkEffect.empty()) Surf()->DeleteEffectFromList(Heroine.WorkEffect, "Coins");
      Heroine.WorkEffect.clear();
      ContinueQueue();
    }
    TickCleaning(now);
    for (tPerson* f : {&Heroine, &Cleaner}) {
      // An idle mark lapses after 11000 ticks.
      if (f->IdleSince > 0 && f->IdleSince + 11000 < now) f->IdleSince = 0;
    }
    AdvanceCashQueue();
    for (std::size_t i = 0; i < Pers.size(); ++i) TickCustomer(Pers[i], static_cast<std::int32_t>(i), now);
    if (Cleaner.Present) SetPersPos(Cleaner, kCleanerIndex, now);
    // i is not advanced after a deletion, so the figure that then stands at index i is handled
    // next.
    for (std::size_t i = 0; i < Pers.size();) {
      SetPersPos(Pers[i], static_cast<std::int32_t>(i), now);
      if (!Pers[i].Walking && Pers[i].State == kStStreet)
        DeletePers(static_cast<std::int32_t>(i));
      else
        ++i;
    }
    // A spawn happens when the passer-by interval has passed or a forced arrival is due.
    // AddNewPersOut then decides whether it is a customer.
    if (LastSpawn + Level.PasserByInterval < now || (ForcedArrival > 0 && ForcedArrival + kForcedArrivalDelay < now))
      AddNewPersOut(now);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.TickPers ") + e.what());
  }
}
