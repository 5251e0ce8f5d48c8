// The heroine's work: the queue of stations the player clicked, her walk to each in
// click order, what she does on arriving (serving, taking payment, cleaning, the
// bucket), and the booth or fitting a camera looks at.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

// Runs the heroine's click queue, JenActions. QueueZone appends a clicked station, with a bucket
// fetch placed first when the zone needs cleaning. SendHeroineIfFree and ContinueQueue send her
// toward the front entry through ActionJen, which picks her walk state and target point. On
// arrival, ArriveHeroineAtZone or ArriveHeroineAtBucket drops that entry, serves a waiting
// customer, takes payment or handles the bucket, then goes on with the queue. HeroineBusyUntil and
// CameraTimer hold back any new walk until they pass, and BucketState and HeroineStopped carry
// over between these calls.
kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// Zone types where her arrival looks for a customer to serve; the cash desk and the bucket are
// handled apart.
bool Serves(tZoneTypes t) {
  return t == ztKabinka || t == ztFootWears || t == ztMakeUp || t == ztFoto || t == ztPreview || t == ztKamera ||
         t == ztBurger;
}

}  // namespace

// Indexes Zones without a check, so zone must be a valid index. For the cash desk, any queued cash
// desk counts, so at most one payment trip is queued at a time.
bool TGame::QueueHolds(std::int32_t zone) const {
  const bool cash = Episod.Zones[static_cast<std::size_t>(zone)].Type == ztKassa;
  for (const tJenAction& a : JenActions) {
    if (a.Zone == zone) return true;
    // Queued entries outside Zones are skipped here rather than indexed.
    if (cash && a.Zone >= 0 && static_cast<std::size_t>(a.Zone) < Episod.Zones.size() &&
        Episod.Zones[static_cast<std::size_t>(a.Zone)].Type == ztKassa)
      return true;
  }
  return false;
}

bool TGame::QueueZone(std::int32_t zone, Tick /*now*/) {
  // A repeated click on a queued zone is refused and returns false.
  if (QueueHolds(zone)) return false;
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  // With the bucket in the agency she fetches it before cleaning.
  const std::int32_t bucket = GetZoneByID(kBucketZoneID);
  // Example: she is not carrying the bucket (BucketState 0), it is present and not queued, and a
  // dirty zone is clicked; the queue gains [bucket, zone].
  if (ZoneCleanable(zone) && bucket >= 0 && Episod.Zones[static_cast<std::size_t>(bucket)].Present &&
      BucketState == 0 && !QueueHolds(bucket))
    JenActions.push_back({MouseX, MouseY, bucket});
  JenActions.push_back({MouseX, MouseY, zone});
  // No click sound when the cash desk is clicked while she already stands at it.
  if (z.Type != ztKassa || !HeroineAtCashDesk()) PlaySound("ClickOnZone");
  CheckMultiTaskAward();
  return true;
}

void TGame::SendHeroineIfFree() {
  if (JenActions.empty() || Heroine.Walking || Heroine.AtPlace) return;
  const std::int32_t at = GetZoneByID(Heroine.ZoneID);
  // With more entries waiting, she does not leave a busy film-like station she stands at.
  if (at >= 0 && JenActions.size() > 1 && HeroineStandsAt(at) && FilmLike(Episod.Zones[static_cast<std::size_t>(at)].Type) &&
      Episod.Zones[static_cast<std::size_t>(at)].Busy)
    return;
  // The entry stays queued; it is removed only when she arrives.
  ActionJen(JenActions.front().Zone);
}

// After a piece of work she goes on with her queue; on her way or while sweeping she
// finishes that first (her arrival goes on with it).
void TGame::ContinueQueue() {
  if (!JenActions.empty() && !Heroine.Walking && !Heroine.AtPlace) ActionJen(JenActions.front().Zone);
}

void TGame::RemoveQueueEntry(std::int32_t zone) {
  if (JenActions.empty()) return;
  // Only the first matching entry is removed; the front is checked first.
  if (JenActions.front().Zone == zone) {
    JenActions.erase(JenActions.begin());
    return;
  }
  const auto it = std::find_if(JenActions.begin(), JenActions.end(), [zone](const tJenAction& a) { return a.Zone == zone; });
  if (it != JenActions.end()) JenActions.erase(it);
}

void TGame::ActionJen(std::int32_t zone) {
  try {
    const Tick now = NowTick();
    tPerson& h = Heroine;
    // While a make-up job or a camera take is still running, no walk starts; if she was walking
    // she halts, and HeroineStopped makes the next walk start from her nearest point.
    if (now < HeroineBusyUntil || now < CameraTimer) {
      if (h.Walking) {
        // Stopped on her way: the next walk sets off from the graph point nearest to her.
        h.Walking = false;
        h.WalkStart = 0;
        const TGraph& g = GraphOf(h);
        double best = std::numeric_limits<double>::max();
        // Straight-line distance to every graph point; on ties the lower index wins.
        for (std::size_t i = 0; i < g.Points.size(); ++i) {
          const double d = std::hypot(g.Points[i].X - h.X, g.Points[i].Y - h.Y);
          if (d < best) {
            best = d;
            h.CurrentPoint = static_cast<std::int32_t>(i);
          }
        }
        HeroineStopped = true;
      }
      return;
    }
    // The zone is checked only after the busy test, so a halt happens even for a bad zone.
    if (zone < 0 || static_cast<std::size_t>(zone) >= Episod.Zones.size()) return;
    const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
    std::int32_t from = h.CurrentPoint;
    // Unless halted, she sets off from her current zone's PosJen rather than her last graph point.
    if (!HeroineStopped) {
      const std::int32_t current = GetZoneByID(h.ZoneID);
      if (current >= 0 && Episod.Zones[static_cast<std::size_t>(current)].PosJen >= 0)
        from = Episod.Zones[static_cast<std::size_t>(current)].PosJen;
    }
    std::int32_t state = kStHeroineZone;
    std::int32_t target = z.PosJen;
    // Burger stand: serve if she carries a tray, else go fetch one. Bucket zone: return it if
    // carried, else take it. Cleanable zone: sweep, standing at its inner point when it has one.
    if (z.Type == ztBurger) {
      state = h.CarriesTray ? kStBurgerServe : kStBurgerTray;
    } else if (z.Type == ztVedro) {
      state = BucketState == 1 ? kStBucketBack : kStTakeBucket;
    } else if (ZoneCleanable(zone)) {
      state = kStLitter;
      target = z.PosJenIn >= 0 ? z.PosJenIn : z.PosJen;
    }
    // A customer waiting at the cash desk overrides any cleaning state, so she goes there to take
    // payment.
    if (z.Type == ztKassa && CustomerAtCashDesk() >= 0) state = kStHeroineZone;
    MovePers(h, from, 0, "", {}, state, 1, z.ID, target);
    HeroineStopped = false;
    h.IdleSince = 0;
    Log().AddHint("TGame.ActionJen zone " + kav::IntToStr(z.ID) + " State " + kav::IntToStr(state));
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ActionJen ") + e.what());
  }
}

bool TGame::HeroineStandsAt(std::int32_t zone) const {
  return zone >= 0 && !Heroine.Walking && Heroine.State == kStHeroineZone &&
         Heroine.ZoneID == Episod.Zones[static_cast<std::size_t>(zone)].ID;
}

bool TGame::HeroineAtCashDesk() const {
  const std::int32_t zone = GetZoneByID(Heroine.ZoneID);
  return zone >= 0 && Episod.Zones[static_cast<std::size_t>(zone)].Type == ztKassa && HeroineStandsAt(zone);
}

// Returns the first person holding the zone who waits for her, stands still, is not already her
// customer and is not held; -1 if none.
std::int32_t TGame::WaitingCustomerAt(std::int32_t zone) const {
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  for (std::size_t i = 0; i < Pers.size(); ++i) {
    const tPerson& p = Pers[i];
    if (!p.HoldsZone(z.ID) || !p.WaitsForHeroine || p.Walking ||
        static_cast<std::int32_t>(i) == HeroineCustomer || IsHeld(static_cast<std::int32_t>(i)))
      continue;
    // At a film-like station, a customer whose service has started is still acting and is skipped.
    if (FilmLike(z.Type) && p.ServiceStart > 0) continue;  // still acting
    return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Returns the first non-passerby at this zone who is in place, not leaving, and either in service
// or walking into the zone; -1 if none.
std::int32_t TGame::ActingCustomerAt(std::int32_t zone) const {
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  for (std::size_t i = 0; i < Pers.size(); ++i) {
    const tPerson& p = Pers[i];
    if (!p.Passerby && p.ZoneID == z.ID && p.AtPlace && !p.Leaving &&
        (p.ServiceStart > 0 || (p.Walking && p.State == kStIntoZone)))
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

// She reached a station (or the cash desk) she was sent to.
void TGame::ArriveHeroineAtZone(tPerson& h, Tick now) {
  const std::int32_t zone = GetZoneByID(h.ZoneID);
  // Her zone id no longer resolves, so she just goes on with the queue.
  if (zone < 0) return ContinueQueue();
  RemoveQueueEntry(zone);
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  if (Serves(z.Type)) {
    if (z.Busy) {
      const std::int32_t waiting = WaitingCustomerAt(zone);
      if (waiting >= 0) return ServeCustomer(waiting, zone, now);
      // A take still running: she waits at the set and serves the actor when it ends.
      if (FilmLike(z.Type) && ActingCustomerAt(zone) >= 0) return;
    }
    return ContinueQueue();
  }
  if (z.Type == ztKassa) {
    const std::int32_t customer = CustomerAtCashDesk();
    if (customer >= 0) Payment(customer, true, now);
  }
  ContinueQueue();
}

void TGame::ServeCustomer(std::int32_t customer, std::int32_t zone, Tick now) {
  tPerson& p = Pers[static_cast<std::size_t>(customer)];
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  RemoveWishPictogram(p);
  if (FilmLike(z.Type)) p.WaitsForHeroine = false;
  if (p.WantsBurger) {
    if (Heroine.CarriesTray) {
      DeliverBurger(customer, now);
      return ContinueQueue();
    }
    // She stops here; the snack-bar window opens on the next tick.
    HeroineCustomer = customer;
    HeroineZone = zone;
    BurgerRequest = now;
    Log().AddHint("TGame.ServeCustomer " + PersName(customer) + " zone " + kav::IntToStr(z.ID) + " burger");
    return;
  }
  // Serving resets the customer's patience to 10 steps.
  p.PatienceSteps = 10;
  HeroineCustomer = customer;
  HeroineZone = zone;
  SelectionRequest = now;
  Log().AddHint("TGame.ServeCustomer " + PersName(customer) + " zone " + kav::IntToStr(z.ID));
  kav::TKavSurfaceEngine* s = Surf();
  switch (z.Type) {
    case ztMakeUp:
      // Blocks ActionJen until the make-up time has passed.
      HeroineBusyUntil = now + z.PersInZoneTime;
      Heroine.WorkEffect = "efMakeup" + kav::IntToStr(zone);
      if (s && s->GetEffectIndex("efMakeup2.xml") >= 0 && s->GetEffectListIndex("Coins") >= 0)
        s->AddEffectToList(Heroine.WorkEffect, "Coins", "efMakeup2.xml", static_cast<std::uint32_t>(now),
                           z.PosPicture.X + z.PictureWidth / 2, z.PosPicture.Y + z.PictureHeight / 2);
      break;
    case ztKamera:
      WalkIntoZone(p, z);
      // The multiplication is done in Tick, not int32. Example: PersInZoneTime 50 gives a camera
      // timer 5000 ticks ahead.
      CameraTimer = now + static_cast<Tick>(z.PersInZoneTime) * 100;
      // Camera and photo stations open no selection window.
      SelectionRequest = 0;
      break;
    case ztFoto:
      WalkIntoZone(p, z);
      CameraTimer = now + z.PersInZoneTime + 200000;
      SelectionRequest = 0;
      break;
    default: break;
  }
}

void TGame::ArriveHeroineAtBucket(tPerson& h, Tick /*now*/) {
  const std::int32_t bucket = GetZoneByID(kBucketZoneID);
  RemoveQueueEntry(bucket);
  auto putBack = [&] {  // it stands at its own place again (drawn with its zone)
    BucketState = 0;
    h.HasBucket = false;
  };
  // Picking the bucket up sets BucketState 1, which ActionJen reads to send her back with it
  // later.
  if (h.State == kStTakeBucket) {
    h.HasBucket = true;
    BucketState = 1;
    return ContinueQueue();
  }
  // Nothing left to do: the bucket goes back, and she walks idle to the cleaning corner if that
  // zone exists.
  if (JenActions.empty()) {
    putBack();
    const std::int32_t corner = GetZoneByID(Episod.CharLadyPos);
    if (corner >= 0)
      MovePers(h, h.CurrentPoint, 0, "", {}, kStIdle, 1, Episod.CharLadyPos,
               Episod.Zones[static_cast<std::size_t>(corner)].PosJen);
    return;
  }
  const std::int32_t next = JenActions.front().Zone;
  // She keeps the bucket only when the next queued zone is dirty.
  if (next >= 0 && static_cast<std::size_t>(next) < Episod.Zones.size() &&
      !Episod.Zones[static_cast<std::size_t>(next)].Dirty)
    putBack();
  ContinueQueue();
}

std::int32_t TGame::GetZoneForKamera(const TGamePoint& camera) const {
  try {
    std::int32_t best = -1;
    double bestDistance = 10000;
    for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
      const TZones& z = Episod.Zones[i];
      if (!z.Present || (z.Type != ztKabinka && z.Type != ztMakeUp)) continue;
      // Only present booths and make-up zones count. Distances are rounded to whole units, so
      // near-equal zones tie and the lower index wins. Zones 10000 or more away are never chosen,
      // and -1 means none qualifies.
      const double d = std::nearbyint(
          std::hypot(z.PosPicture.X + z.KameraPos.X - camera.X, z.PosPicture.Y + z.KameraPos.Y - camera.Y));
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<std::int32_t>(i);
      }
    }
    return best;
  } catch (const std::exception&) {
    Log().AddError("TGame.GetZoneForKamera ()");
    return -1;
  }
}
