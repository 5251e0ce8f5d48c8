/*
 * Turns an episode's shop data into a plain TShopContent and checks it, each fault reported as a
 * readable sentence. ShopContentOf copies the episode's zones, start and recommended zones,
 * prices, and what LoadLevel reads for each level. ShopContentFindings then runs the reference,
 * zone and level checks over that copy, with a caller's predicate telling which captions the
 * interface knows. OffersAt answers from the same copy which zones the shop offers at a level.
 */
#include "tests/game/ShopContentCheck.h"

#include <algorithm>

#include "game/TGame.h"

namespace tavorin::test {

namespace {

using Ids = std::vector<std::int32_t>;
using Has = std::function<bool(const std::string&)>;

std::string Str(std::int32_t v) { return std::to_string(v); }

// Linear search returning the first zone with the ID, or nullptr, which every caller reads as a
// missing zone.
const TShopZone* FindZone(const TShopContent& c, std::int32_t id) {
  for (const TShopZone& z : c.Zones)
    if (z.ID == id) return &z;
  return nullptr;
}

void CheckList(const TShopContent& c, const Ids& ids, const std::string& what, std::vector<std::string>& out) {
  for (std::int32_t id : ids)
    if (FindZone(c, id) == nullptr) out.push_back(what + " names zone " + Str(id) + ", which the episode lacks");
}

void CheckReferences(const TShopContent& c, std::vector<std::string>& out) {
  CheckList(c, c.StartZones, "StartZones", out);
  CheckList(c, c.Recommendation, "Recommendation", out);
  for (const TShopZone& z : c.Zones) {
    const std::string zone = "zone " + Str(z.ID);
    CheckList(c, z.AfterZone, zone + ": AfterZone", out);
    CheckList(c, z.UnVisibleIfZone, zone + ": UnVisibleIfZone", out);
    // A zone listed in its own AfterZone can never have all its prerequisites owned, so OffersAt
    // would skip it forever.
    if (std::find(z.AfterZone.begin(), z.AfterZone.end(), z.ID) != z.AfterZone.end())
      out.push_back(zone + " waits for itself (AfterZone), so it is never offered");
  }
}

// The value of the last row of the zone, as the game reads it; nothing when none.
const std::int32_t* PriceOf(const TShopContent& c, std::int32_t id) {
  const std::int32_t* found = nullptr;
  // Rows are not unique per zone: with rows (35,400) and (35,500) the pointer ends at 500. It
  // points into c.Prices, so it is valid only while c lives.
  for (const auto& row : c.Prices)
    if (row.first == id) found = &row.second;
  return found;
}

void CheckSoldZone(const TShopZone& z, const TShopContent& c, const Has& has, std::vector<std::string>& out) {
  const std::string zone = "zone " + Str(z.ID);
  const std::int32_t* price = PriceOf(c, z.ID);
  // Price and caption are checked separately, so one sold zone can yield two findings.
  if (price == nullptr)
    out.push_back(zone + " is sold but has no price row");
  else if (*price <= 0)
    out.push_back(zone + " is sold for " + Str(*price));
  if (z.ShopCaption.empty())
    out.push_back(zone + " is sold without a ShopCaption");
  else if (!has(z.ShopCaption))
    out.push_back(zone + ": ShopCaption " + z.ShopCaption + " is not in the interface");
}

void CheckZones(const TShopContent& c, const Has& has, std::vector<std::string>& out) {
  for (const TShopZone& z : c.Zones) {
    if (z.Buy) CheckSoldZone(z, c, has, out);
    // Checked for every zone, sold or not, but only when a NewCaption is set.
    if (!z.NewCaption.empty() && !has(z.NewCaption))
      out.push_back("zone " + Str(z.ID) + ": NewCaption " + z.NewCaption + " is not in the interface");
  }
}

void CheckLevel(const TShopContent& c, std::size_t index, std::vector<std::string>& out) {
  const TShopLevel& l = c.Levels[index];
  const std::string level = "level " + Str(static_cast<std::int32_t>(index));
  for (std::int32_t id : l.AddZones) {
    const TShopZone* z = FindZone(c, id);
    if (z == nullptr)
      out.push_back(level + ": AddZones names zone " + Str(id) + ", which the episode lacks");
    else if (z->Buy && z->Level <= static_cast<std::int32_t>(index))
      out.push_back(level + " gives zone " + Str(id) + " away (AddZones), yet it is sold from level " +
                    Str(z->Level));
  }
  // A negative NewZoneInShop means the level announces no new zone.
  if (l.NewZoneInShop >= 0) {
    const TShopZone* z = FindZone(c, l.NewZoneInShop);
    if (z == nullptr || !z->Buy)
      out.push_back(level + ": NewZoneInShop " + Str(l.NewZoneInShop) + " is not a zone on sale");
    else if (z->Level > static_cast<std::int32_t>(index))
      out.push_back(level + ": NewZoneInShop " + Str(l.NewZoneInShop) + " is sold only from level " + Str(z->Level));
  }
  if (l.NeedUpgrade && !l.MiniGame.empty())
    out.push_back(level + " has NeedUpgrade and the mini-game " + l.MiniGame + " (its skills window never opens)");
}

}  // namespace

TShopContent ShopContentOf(TGame& game) {
  TShopContent c;
  for (const TZones& z : game.Episod.Zones)
    c.Zones.push_back({z.ID, z.Buy, z.Level, z.AfterZone, z.UnVisibleIfZone, z.ShopCaption, z.NewCaption});
  c.StartZones = game.Episod.StartZones;
  c.Recommendation = game.Episod.Recommendation;
  for (int i = 0; i < game.LevelCount(); ++i) {
    TShopLevel l;
    // A failed load still pushes a default level, so Levels stays indexed by level number;
    // game.Level is left holding the last level loaded.
    if (game.LoadLevel(i)) l = {game.Level.AddZones, game.Level.NewZoneInShop, game.Level.NeedUpgrade, game.Level.MiniGame};
    c.Levels.push_back(l);
  }
  for (const TZonePrice& p : game.ZonesPrices) c.Prices.emplace_back(p.ZoneID, p.Value);
  return c;
}

std::vector<std::int32_t> OffersAt(const TShopContent& content, std::int32_t level, const Ids& owned) {
  auto has = [&owned](std::int32_t id) { return std::find(owned.begin(), owned.end(), id) != owned.end(); };
  Ids out;
  for (const TShopZone& z : content.Zones)
    if (z.Buy && level >= z.Level && !has(z.ID) && std::all_of(z.AfterZone.begin(), z.AfterZone.end(), has))
      out.push_back(z.ID);
  return out;
}

std::vector<std::string> ShopContentFindings(const TShopContent& content, const Has& interfaceHas) {
  std::vector<std::string> out;
  CheckReferences(content, out);
  CheckZones(content, interfaceHas, out);
  for (std::size_t i = 0; i < content.Levels.size(); ++i) CheckLevel(content, i, out);
  return out;
}

}  // namespace tavorin::test
