// What a customer wants next: a weighted draw over the level's wish weights, shaped
// by what the customer has already had.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

// True when any visited zone type is one of the given types.
bool Had(const std::vector<tZoneTypes>& visited, std::initializer_list<tZoneTypes> types) {
  return std::any_of(visited.begin(), visited.end(), [&](tZoneTypes v) {
    return std::find(types.begin(), types.end(), v) != types.end();
  });
}

}  // namespace

void TGame::GeneratePersTabl(tPerson& p, bool /*first*/) {
  try {
    p.Wish = ztNone;
    // CurrentEpisod is raised to at least 1 and made zero-based; an episode past the end of
    // ZonesInShop gets three ztNone entries.
    const std::size_t episode = static_cast<std::size_t>(std::max(1, CurrentEpisod)) - 1;
    const std::array<tZoneTypes, 3> T =
        episode < ZonesInShop.size() ? ZonesInShop[episode].T : std::array<tZoneTypes, 3>{ztNone, ztNone, ztNone};
    // A VIP with no visits always wishes for the episode's first zone type.
    if (p.VIP && p.Visited.empty()) {
      p.Wish = T[0];
      return;
    }
    auto P = [this](std::size_t i) -> std::int64_t { return i < Level.PropValues.size() ? Level.PropValues[i] : 0; };
    const auto& v = p.Visited;
    const bool hadRole = Had(v, {ztKabinka}), hadFilm = Had(v, {ztFootWears}), hadFitFoto = Had(v, {ztMakeUp, ztFoto}),
               hadPreview = Had(v, {ztPreview}), hadKamera = Had(v, {ztKamera});
    // Weights 0 to 3 stand for no wish, Role, T[1] and T[2]. Example: after visits to Role and
    // Foto only w[3] is set, so the wish is T[2].
    std::vector<std::int64_t> w(4, 0);
    switch (v.size()) {
      case 0:
        w[1] = P(0), w[2] = P(1), w[3] = P(2);
        break;
      case 1:
        // After a single visit to Role, property values 3 and 4 weigh T[1] against T[2].
        if (hadRole) w[2] = P(3), w[3] = P(4);
        if (hadFitFoto || hadFilm || hadPreview) w[3] = 100;
        if (hadKamera) w[0] = 100;
        break;
      case 2:
        if (hadRole && hadFitFoto) w[3] = 100;
        if (hadFilm || hadPreview) w[3] = 100;
        if (hadKamera) w[0] = 100;
        break;
      case 3:
        (hadFilm || hadPreview ? w[3] : w[0]) = 100;
        break;
      default:
        kav::LogEngine().AddWarning("not generate tablpers");
        return;
    }
    // When no weight is positive, nothing is drawn and Wish stays ztNone.
    if (std::all_of(w.begin(), w.end(), [](std::int64_t x) { return x <= 0; })) {
      kav::LogEngine().AddWarning("not generate tablpers");
      return;
    }
    static constexpr tZoneTypes kNone = ztNone, kRole = ztKabinka;
    const std::array<tZoneTypes, 4> choice{kNone, kRole, T[1], T[2]};
    p.Wish = choice[static_cast<std::size_t>(DrawWeighted(w))];
  } catch (const std::exception&) {
    kav::LogEngine().AddError("TGame.GeneratePersTabl (Pers)");
  }
}
