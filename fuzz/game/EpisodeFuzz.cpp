// Feeds arbitrary bytes to the episode loader as "Scene1.xml", then loads every level
// it has. Beyond "never crash, never hang", it checks that after loading every stored
// point index is -1 or inside its graph and every edge's ends are inside their graph,
// and that a refused file leaves the episode loaded before it untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/EpisodeLoading.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A small agency loaded before every input, so a refused input can be told apart.
constexpr std::string_view kBefore = R"(<Scene><Graph><InPoints>(1,1) (2,2)</InPoints>
<InLines>(0,1)</InLines></Graph><Zones><Zone ID="5" Type="InSideOut" PosPers="0"/></Zones>
<Levels StartZones="5"><Level/></Levels></Scene>)";

struct Fixture {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  TGameServices services;
  Fixture() {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    files.FromArchive = false;
    files.GameDir = "/nonexistent-tavorin-fuzz/";
    services.Surfaces = &surfaces;
    services.Files = &files;
  }
};

void AddTypes(TGame& game) {
  for (const char* id : {"Rador", "Men1", "Girl1", "Girl2", "Men2"}) {
    TPersonType type;
    type.ID = id;
    game.PersTypes.push_back(type);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  TGame game;
  game.Services = &fixture.services;
  AddTypes(game);
  Check(game.LoadEpisodFromText("Before.xml", kEpisodeFolder, kBefore));
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!game.LoadEpisodFromText("Scene1.xml", kEpisodeFolder, text)) {
    Check(game.Episod.FileName == "Before.xml" && game.Episod.Zones.size() == 1 && game.LevelCount() == 1);
    return 0;
  }
  Check(game.Episod.FileName == "Scene1.xml");
  Check(EpisodeIndicesValid(game.Episod));
  for (std::size_t i = 0; i < game.Episod.Zones.size(); ++i)
    Check(game.GetZoneByID(game.Episod.Zones[i].ID) <= static_cast<std::int32_t>(i));
  for (int i = 0; i < game.LevelCount(); ++i) {
    if (!game.LoadLevel(i)) continue;
    Check(game.Level.LevelTime > 0 && game.Level.Goal >= 1 && game.Level.ExGoal >= game.Level.Goal);
    Check(!game.Level.PersonTypes.empty());
    for (std::int32_t t : game.Level.PersonTypes) {
      const TPersonType& type = game.PersTypes[static_cast<std::size_t>(t)];
      Check(type.IconCount > 0 && type.MaxIconCount > 0 && type.PatientKoef > 0);
    }
  }
  game.Upgrades = game.Episod.StartZones;
  game.SetZonesPresent();
  game.SetStandPoints(game.Episod.Zones);
  Check(EpisodeIndicesValid(game.Episod));
  return 0;
}
