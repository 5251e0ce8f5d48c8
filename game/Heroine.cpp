// The heroine and the cleaner: how they come in at the start of the day, where they
// go on arriving, and the heroine's pictures.
#include <cstdlib>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

}  // namespace

// At the entrance, outside, with a walk that ends at once: the first tick lets her in.
void TGame::PlaceHeroineAtStart(Tick now) {
  // The whole person is reset to defaults before the heroine's flags are set.
  Heroine = tPerson{};
  Heroine.IsHeroine = true;
  Heroine.Present = true;
  Heroine.TypeIndex = 0;
  Heroine.BornTime = now;
  const std::int32_t entrance = EntranceZone();
  const std::int32_t at = entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].PosPers : -1;
  // The position is set only when PointAt returns a point; otherwise X and Y keep their defaults.
  if (const TGamePoint* p = Episod.OutGraph.PointAt(at)) {
    Heroine.X = p->X;
    Heroine.Y = p->Y;
  }
  // The zone ID passed is the entrance's, or -1 when there is no entrance zone.
  MovePers(Heroine, at, 0, "", {}, kStEntrance, 0, entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].ID : -1,
           at);
  SetStandingPicture(Heroine, now);
}

// The cleaner works in the agency when the player has hired one: each level of her
// service sets its flag, the last one found chooses her dress.
void TGame::PlaceCleanerAtStart(Tick now) {
  Cleaner = tPerson{};
  // These are zone IDs the player may own, each paired with a person type name.
  static constexpr std::pair<std::int32_t, const char*> kLevels[] = {
      {201, "Charlady"}, {202, "CharladyO"}, {203, "CharladyOO"}};
  std::int32_t type = -1;
  for (const auto& [id, name] : kLevels) {
    if (!OwnsZone(id)) continue;
    (id == 201 ? Cleaner.CleanerLevel1 : id == 202 ? Cleaner.CleanerLevel2 : Cleaner.CleanerLevel3) = true;
    // The type comes from the last owned level whose name is known. For example, owning 201 and
    // 203 picks "CharladyOO" if that type exists, and "Charlady" otherwise.
    if (FindPersTypeByName(name) >= 0) type = FindPersTypeByName(name);
  }
  // With no level flag set or no known type, the cleaner is reset to defaults, which leaves her
  // not present.
  if (!Cleaner.IsCleaner() || type < 0) {
    Cleaner = tPerson{};
    return;
  }
  Cleaner.Present = true;
  Cleaner.TypeIndex = type;
  Cleaner.BornTime = now;
  std::int32_t lastEnd = -1;
  // lastEnd is the ID of the last outside zone in the zone list, or -1 when there is none.
  for (const TZones& z : Episod.Zones)
    if (z.Type == ztOutSide) lastEnd = z.ID;
  const std::int32_t entrance = EntranceZone();
  const std::int32_t at = entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].PosPers : -1;
  if (const TGamePoint* p = Episod.OutGraph.PointAt(at)) {
    Cleaner.X = p->X;
    Cleaner.Y = p->Y;
  }
  MovePers(Cleaner, at, 1000, "", {}, kStEntrance, 0, lastEnd, at);
  SetStandingPicture(Cleaner, now);
  Log().AddHint("TGame.PlaceCleanerAtStart - the cleaner " + PersTypes[static_cast<std::size_t>(type)].ID +
                " comes in");
}

// Runs when a walk ends and continues according to the state the walk was given.
void TGame::ArriveHeroine(tPerson& p, Tick now) {
  const std::int32_t entrance = EntranceZone();
  switch (p.State) {
    case kStEntrance: {
      // The lights are staggered 500 ticks apart from now: the first at now, the second at now +
      // 500, and so on.
      for (std::size_t i = 0; i < LightTimes.size(); ++i) LightTimes[i] = now + 500 * static_cast<Tick>(i);
      Closed = false;
      DayStarted = true;
      OpenDoor(kHeroineIndex, now);
      Log().AddHint("TGame.SetPersPos heroine opened the agency");
      const std::int32_t place = GetZoneByID(Episod.StartJenPos);
      // She walks from the entrance's PosJen to the PosJen of the zone StartJenPos, by way of
      // SofitPoints, and arrives idle.
      MovePers(p, entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].PosJen : -1, 0, "",
               Episod.SofitPoints, kStIdle, 1, Episod.StartJenPos,
               place >= 0 ? Episod.Zones[static_cast<std::size_t>(place)].PosJen : -1);
      return;
    }
    case kStIdle:
      // OpeningDone is set on the first idle arrival only; TickHeroine starts counting idle time
      // only after this.
      if (!OpeningDone) {
        OpeningDone = true;
        Log().AddHint("TGame.SetPersPos heroine ready");
      }
      // Queued actions come first. With none left and the bucket in her hand, a trip from where
      // she stands back to the bucket zone is queued.
      if (!JenActions.empty())
        ContinueQueue();
      else if (const std::int32_t bucket = GetZoneByID(kBucketZoneID); p.HasBucket && bucket >= 0) {
        JenActions.push_back({p.X, p.Y, bucket});  // nothing left to do: the bucket goes back
        ContinueQueue();
      }
      return;
    case kStHeroineZone:
      return ArriveHeroineAtZone(p, now);
    case kStLitter: {
      // The litter entry is removed from the queue. If the zone no longer exists she moves on; if
      // it is still dirty and nobody is cleaning, she cleans it; otherwise she walks idle to the
      // zone's PosJen.
      const std::int32_t zone = GetZoneByID(p.ZoneID);
      RemoveQueueEntry(zone);
      if (zone < 0) return ContinueQueue();
      const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
      if (z.Dirty && !z.Cleaning) return StartCleaning(p, zone, now);
      MovePers(p, p.CurrentPoint, 0, "", {}, kStIdle, 1, z.ID, z.PosJen);
      return;
    }
    case kStTakeBucket:
    case kStBucketBack:
      return ArriveHeroineAtBucket(p, now);
    case kStBurgerTray:
    case kStBurgerServe:
      return ArriveHeroineAtCounter(p);
    default:
      return;
  }
}

// Only litter, next-path and entrance arrivals do anything; every other state is ignored.
void TGame::ArriveCleaner(tPerson& p, Tick now) {
  if (p.State == kStLitter) return ArriveCleanerAtLitter(p, now);
  if (p.State == kStCleanerNext) return GenerateCharLadyPath();
  if (p.State != kStEntrance) return;
  OpenDoor(kCleanerIndex, now);
  PlaySound("goodmorning");
  const std::int32_t entrance = EntranceZone();
  const std::int32_t place = GetZoneByID(Episod.CharLadyPos);
  // She walks from the entrance to the PosJen of the zone CharLadyPos and arrives in
  // kStCleanerWaits.
  MovePers(p, entrance >= 0 ? Episod.Zones[static_cast<std::size_t>(entrance)].PosJen : -1, 0, "", {},
           kStCleanerWaits, 1, Episod.CharLadyPos, place >= 0 ? Episod.Zones[static_cast<std::size_t>(place)].PosJen : -1);
}

// The heroine's step between walks: idle after a while, at work while busy.
void TGame::TickHeroine(Tick now) {
  if (!Heroine.Present) return;
  // IdleSince is stamped once, when it is 0 and she stands after opening with no busy time or
  // camera running. SetPersPos then runs on every tick.
  if (!Heroine.Walking && OpeningDone && Heroine.IdleSince == 0 && HeroineBusyUntil == 0 && CameraTimer == 0)
    Heroine.IdleSince = now;
  SetPersPos(Heroine, kHeroineIndex, now);
}

void TGame::SetHeroinePicture(tPerson& p, Tick now) {
  if (p.TypeIndex < 0 || static_cast<std::size_t>(p.TypeIndex) >= PersTypes.size()) return;
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  const AnimePictures* anim = nullptr;
  std::int64_t frame = 0;
  // While busy, the animation follows the type of her zone; any other zone type passes no
  // animation.
  if (HeroineBusyUntil > now || CameraTimer > now) {
    const std::int32_t zone = GetZoneByID(p.ZoneID);
    const tZoneTypes type = zone >= 0 ? Episod.Zones[static_cast<std::size_t>(zone)].Type : ztNone;
    anim = type == ztFoto ? &t.PictureHat : type == ztKamera ? &t.PictureBags : type == ztMakeUp ? &t.PictureSit : nullptr;
    // Busy frames count from BornTime, and a ChangeTime of 0 keeps frame 0.
    if (anim && anim->ChangeTime > 0) frame = std::llabs(now - p.BornTime) / anim->ChangeTime;
  } else if (p.IdleSince > 0 && p.IdleSince + 5000 < now) {
    anim = &t.PictureStay;
    if (anim->ChangeTime > 0) frame = (now - p.IdleSince - 5000) / anim->ChangeTime;
  }
  ShowAnimationFrame(p, t, anim, frame);
}
