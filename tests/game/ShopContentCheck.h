#pragma once
// The content check of an episode's shop: the zones its lists name exist, every zone
// on sale has a price and a description the interface holds, and nothing is sold on or
// before the day a level gives it away. The episode is read into plain values first
// (ShopContentOf), so that the rules can be checked on hand-made values as well.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TGame;

namespace tavorin::test {

struct TShopZone {
  std::int32_t ID = 0;
  bool Buy = false;
  std::int32_t Level = 0;  // the first level (0-based) it is offered in
  std::vector<std::int32_t> AfterZone;
  std::vector<std::int32_t> UnVisibleIfZone;
  std::string ShopCaption;
  std::string NewCaption;
};

struct TShopLevel {
  std::vector<std::int32_t> AddZones;
  std::int32_t NewZoneInShop = -1;
  bool NeedUpgrade = false;
  std::string MiniGame;
};

struct TShopContent {
  std::vector<TShopZone> Zones;  // file order
  std::vector<std::int32_t> StartZones;
  std::vector<std::int32_t> Recommendation;
  std::vector<TShopLevel> Levels;
  std::vector<std::pair<std::int32_t, std::int32_t>> Prices;  // zone ID, value (price rows)
};

// The shop's values of the episode `game` has loaded, with its price rows; each level
// is loaded in turn to read it (the last one stays loaded).
TShopContent ShopContentOf(TGame& game);

// The IDs of the zones on sale before level `level` (0-based) to a player who owns
// `owned`, in zone order: sold, the level reached, not owned, every AfterZone owned.
std::vector<std::int32_t> OffersAt(const TShopContent& content, std::int32_t level,
                                   const std::vector<std::int32_t>& owned);

// One line per fault, in the order: zone references, prices, captions, levels. Empty
// when the shop is sound. `interfaceHas` tells whether the interface has an object.
std::vector<std::string> ShopContentFindings(const TShopContent& content,
                                             const std::function<bool(const std::string&)>& interfaceHas);

}  // namespace tavorin::test
