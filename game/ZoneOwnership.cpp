// Which zones the player owns (the profile's Upgrades) and which of the episode's
// zones exist in a level. Zone IDs mean the same item in every episode, so what was
// bought in one episode is owned in the next.
#include <algorithm>

#include "game/EpisodeLoading.h"
#include "game/TGame.h"

namespace {

// The zone IDs of the cleaner's three levels: bought in the shop, never a place in
// the agency.
bool IsCleanerZone(std::int32_t id) { return id == 201 || id == 202 || id == 203; }

// Doors, street ends, the no-seat place and the heroine's places: without them no
// day can be played, so a damaged profile cannot take them away.
bool IsStructural(tZoneTypes type) {
  return type == ztOutSide || type == ztOutSideIn || type == ztInSideOut || type == ztNoPlase || type == ztJen;
}

bool Contains(const std::vector<std::int32_t>& list, std::int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool TGame::OwnsZone(std::int32_t id) const { return id != -1 && Contains(Upgrades, id); }

bool TGame::IsZonePresent(std::size_t position) const {
  if (position >= Episod.Zones.size()) return false;
  const TZones& z = Episod.Zones[position];
  if (IsStructural(z.Type)) return true;
  if (z.ID == -1 || IsCleanerZone(z.ID) || !OwnsZone(z.ID)) return false;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
    const TZones& other = Episod.Zones[i];
    if (i != position && OwnsZone(other.ID) && Contains(other.UnVisibleIfZone, z.ID)) return false;
  }
  return true;
}

void TGame::SetZonesPresent() {
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i) Episod.Zones[i].Present = IsZonePresent(i);
}

void TGame::SetStartShopUpgrade() {
  Upgrades = Episod.StartZones;
  SetStandPoints(Episod.Zones);
}

void TGame::AddStartZones() {
  for (std::int32_t id : Episod.StartZones)
    if (!Contains(Upgrades, id)) Upgrades.push_back(id);
  SetStandPoints(Episod.Zones);
}

// The customer of an owned zone stands at the bottom centre of its picture, moved by
// the zone's shift (the second customer of a two-person zone by its second shift).
void TGame::SetStandPoints(tZonesArr& zones, TGraph* inGraph) {
  TGraph& graph = inGraph ? *inGraph : Episod.InGraph;
  auto place = [&](const TZones& z, std::int32_t point, TGamePoint shift) {
    if (shift == TGamePoint{} || point < 0 || static_cast<std::size_t>(point) >= graph.Points.size()) return;
    graph.Points[static_cast<std::size_t>(point)] = {z.PosPicture.X + z.PictureWidth / 2 + shift.X,
                                                     z.PosPicture.Y + z.PictureHeight + shift.Y};
  };
  for (const TZones& z : zones) {
    if (ZoneStandsOnStreet(z) || z.PictureWidth <= 0 || !OwnsZone(z.ID)) continue;
    place(z, z.PosPersIn, z.PosPersShift);
    place(z, z.PosPersIn2, z.PosPersShift2);
  }
}
