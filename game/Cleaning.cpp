// Litter and cleaning: the heroine sweeps a station in a moment; the hired cleaner
// takes the oldest litter by herself, faster with every level of her service.
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// The heroine's sweep takes 1500 ticks whatever the cleaner's levels are.
constexpr Tick kHeroineCleaning = 1500;

// How long the cleaner needs for one station.
Tick CleanerTime(const tPerson& c) { return 3000 - 600 * (c.CleanerLevel2 ? 1 : 0) - 900 * (c.CleanerLevel3 ? 1 : 0); }

// Built from the zone's index, not its ID, so StartCleaning and FinishCleaning name the same
// effect. For example, index 4 gives "cleaning-4", and there is at most one sweep effect per zone
// name.
std::string EffectName(std::int32_t zone) { return "cleaning-" + kav::IntToStr(zone); }

}  // namespace

std::string TGame::CleaningEffectFile(tZoneTypes type, const tPerson& cleaner) {
  // Changing rooms get the outfits effect, footwear and bag zones get the boots effect, and every
  // other zone gets the hat effect.
  const char* kind = type == ztKabinka                        ? "efCleaningOutfits"
                     : type == ztFootWears || type == ztBags ? "efCleaningBoots"
                                                              : "efCleaningHat";
  // Example: a bags zone and a cleaner with only level 2 give "efCleaningBootsMed.xml". The
  // heroine always gets the Fast variant.
  const char* speed = cleaner.IsHeroine || cleaner.CleanerLevel3 ? "Fast.xml"
                       : cleaner.CleanerLevel2                   ? "Med.xml"
                                                                 : "Low.xml";
  return std::string(kind) + speed;
}

void TGame::StartCleaning(tPerson& f, std::int32_t zone, Tick now) {
  TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  const std::string file = CleaningEffectFile(z.Type, f);
  kav::TKavSurfaceEngine* s = Surf();
  // The sweeping goes on over the litter; a zone without a litter picture of its own is
  // swept a little above its middle.
  TGamePoint at{z.PosPicture.X + z.PictureWidth / 2 - 30, z.PosPicture.Y + z.PictureHeight / 2 - 30};
  // DirtyMale picks which of the two litter pictures is showing.
  const TGamePoint& size = z.DirtyMale ? z.HlamMSize : z.HlamWSize;
  const TGamePoint& place = z.DirtyMale ? z.PicturePosHlamM : z.PicturePosHlamW;
  // Centre of the litter picture. For example, PosPicture (100,200), place (10,20) and size
  // (40,30) give (130,235).
  if (size.X > 0 && size.Y > 0) at = {z.PosPicture.X + place.X + size.X / 2, z.PosPicture.Y + place.Y + size.Y / 2};
  // Without the effect file or the zone's effect list, nothing is drawn, but the zone and the
  // worker still switch to cleaning below.
  if (s && s->GetEffectIndex(file) >= 0 && s->GetEffectListIndex(z.EffectList) >= 0)
    s->AddEffectToList(EffectName(zone), z.EffectList, file, static_cast<std::uint32_t>(now), at.X, at.Y);
  // Cleaning stops ArriveCleanerAtLitter from starting a second sweep. WorkStart starts the timer
  // that TickCleaning checks.
  z.Cleaning = true;
  f.WorkStart = now;
  f.AtPlace = true;
  PlaySound("Garbage");
  Log().AddHint("TGame.SetPersPos cleaning zone " + kav::IntToStr(z.ID) + (f.IsHeroine ? " (heroine)" : " (cleaner)"));
}

// Step 3 of the customers' tick: cleaning that has taken its time ends.
void TGame::TickCleaning(Tick now) {
  // The check is strict: a sweep started at 1000 ends on the first tick after 2500.
  if (Heroine.WorkStart > 0 && Heroine.WorkStart + kHeroineCleaning < now) FinishCleaning(Heroine, kHeroineIndex);
  // The cleaner takes 3000 ticks, 2400 with level 2, 2100 with level 3, and 1500 with both.
  if (Cleaner.Present && Cleaner.WorkStart > 0 && Cleaner.WorkStart + CleanerTime(Cleaner) < now)
    FinishCleaning(Cleaner, kCleanerIndex);
}

void TGame::FinishCleaning(tPerson& f, std::int32_t figure) {
  // The worker is freed before the zone lookup, so an unknown ZoneID still ends her work but
  // leaves her standing without a new walk.
  f.WorkStart = 0;
  f.AtPlace = false;
  const std::int32_t zone = GetZoneByID(f.ZoneID);
  if (zone < 0) return;
  TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  z.Dirty = z.Cleaning = false;
  if (kav::TKavSurfaceEngine* s = Surf(); s && s->GetEffectFromList(EffectName(zone), z.EffectList))
    s->DeleteEffectFromList(EffectName(zone), z.EffectList);
  Log().AddHint("TGame.TickPers cleaned zone " + kav::IntToStr(z.ID) +
                (figure == kHeroineIndex ? " (heroine)" : " (cleaner)"));
  // The cleaner's current target is the front of CleanerTargets, so finishing removes it.
  if (figure == kCleanerIndex && !CleanerTargets.empty()) CleanerTargets.erase(CleanerTargets.begin());
  // The heroine goes idle. The cleaner's next state, kStCleanerNext, starts her on to the next
  // target.
  MovePers(f, f.CurrentPoint, 0, "", {}, figure == kHeroineIndex ? kStIdle : kStCleanerNext, 1, z.ID, z.PosJen);
}

// The cleaner at a station she was sent to: she sweeps it unless somebody else did.
void TGame::ArriveCleanerAtLitter(tPerson& c, Tick now) {
  // Someone else may have swept or started sweeping the station meanwhile. In that case the target
  // is dropped and a new one is chosen.
  const std::int32_t zone = GetZoneByID(c.ZoneID);
  if (zone >= 0 && Episod.Zones[static_cast<std::size_t>(zone)].Dirty &&
      !Episod.Zones[static_cast<std::size_t>(zone)].Cleaning)
    return StartCleaning(c, zone, now);
  if (!CleanerTargets.empty()) CleanerTargets.erase(CleanerTargets.begin());
  GenerateCharLadyPath();
}

void TGame::GenerateCharLadyPath() {
  try {
    tPerson& c = Cleaner;
    // A new target is chosen only when the cleaner is present, standing, not working and has no
    // pending target.
    if (!c.Present || c.Walking || c.AtPlace || c.WorkStart > 0 || !CleanerTargets.empty()) return;
    std::int32_t best = -1;
    for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
      const TZones& z = Episod.Zones[i];
      if (!ZoneCleanable(static_cast<std::int32_t>(i))) continue;
      // The oldest DirtyTime wins. On a tie the strict comparison keeps the lower zone index.
      if (best < 0 || z.DirtyTime < Episod.Zones[static_cast<std::size_t>(best)].DirtyTime)
        best = static_cast<std::int32_t>(i);
    }
    if (best < 0) {
      const std::int32_t corner = GetZoneByID(Episod.CharLadyPos);
      // With nothing to clean she walks to her corner, unless she is already waiting there or the
      // corner zone does not exist.
      if (corner < 0 || (c.ZoneID == Episod.CharLadyPos && c.State == kStCleanerWaits)) return;
      MovePers(c, c.CurrentPoint, 0, "", {}, kStCleanerWaits, 1, Episod.CharLadyPos,
               Episod.Zones[static_cast<std::size_t>(corner)].PosJen);
      return;
    }
    const TZones& z = Episod.Zones[static_cast<std::size_t>(best)];
    // The target is recorded before the walk so that later calls return at once instead of
    // choosing again.
    CleanerTargets.push_back(best);
    // PosJenIn is used when it is set, which means non-negative; otherwise PosJen.
    MovePers(c, c.CurrentPoint, 0, "", {}, kStLitter, 1, z.ID, z.PosJenIn >= 0 ? z.PosJenIn : z.PosJen);
  } catch (const std::exception&) {
    Log().AddError("TGame.GenerateCharLadyPath");
  }
}
