/*
 * Fills the fixture's game with a small hand-made catalogue of customer types, films and zone
 * prices, or swaps in the catalogues read from the game folder.
 */
#include "tests/game/EpisodeFixture.h"

namespace episode_test {

void EpisodeFixture::AddCatalogue() {
  for (const char* id : {"Rador", "Men1", "Girl1", "Girl2"}) {
    TPersonType type;
    type.ID = id;
    type.HasPatient = true;
    type.IconCount = 5;
    type.MaxIconCount = 6;
    type.PatientKoef = 80;
    game_.PersTypes.push_back(type);
  }
  game_.Films = {{1, "Dust and Glory"}, {2, "The Last Stage"}};
  // Zone 20 appears twice; the loader tests expect its price to be 3000, the later entry.
  game_.ZonesPrices = {{20, 2500}, {201, 8000}, {20, 3000}};
}

void EpisodeFixture::LoadShippedCatalogue() {
  game_.PersTypes.clear();
  ASSERT_TRUE(game_.LoadPersons("Pers.xml", TGame::kCatalogueFolder));
  ASSERT_TRUE(game_.LoadFilm("Films.xml", TGame::kCatalogueFolder));
  ASSERT_TRUE(game_.LoadZonesPrices("ZonesPrices.xml", TGame::kCatalogueFolder));
}

}  // namespace episode_test
