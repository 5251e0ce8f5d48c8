// Feeds arbitrary bytes to the catalogue loaders: the first byte picks the catalogue
// ("Pers.xml", "Zones.xml" and the others), the rest is the file. The game has surfaces
// but no files, so every picture is missing. Beyond "never crash, never hang", it
// checks what the loaders promise of the records they keep:
// - a customer type walks (Speed and frame steps > 0), its animations have ChangeTime
//   > 0, its walk lengths are 0..99, and every name it holds is a bare file name;
// - a service row holds at most three known services, ztNone after them;
// - film and role positions are -1 or inside their lists.
// The value parsers are run on the same bytes: strict ones fail only with
// std::runtime_error, lenient ones never.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Bare(const std::string& name) { return name.empty() || TGameFiles::IsBareName(name); }

struct World {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  TGameServices services;
  World() {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    files.FromArchive = true;            // an archive that holds nothing
    services.Surfaces = &surfaces;
    services.Files = &files;
  }
};

void CheckPerson(TPersonType& t) {
  Check(TGameFiles::IsBareName(t.ID));
  Check(t.Speed > 0 && t.SpeedAnimeH > 0 && t.SpeedAnimeV > 0 && t.SpeedAnimeDrag > 0);
  for (std::int32_t length : {t.LengthAnime_U, t.LengthAnime_R, t.LengthAnime_D})
    Check(length >= 0 && length <= kMaxAnimeLength);
  Check(Bare(t.Face));
  for (const TPersAction& a : t.Actions) Check(TGameFiles::IsBareName(a.FileName));
  for (AnimePictures* a : t.Animations()) {
    Check(a->ChangeTime > 0);
    for (const std::string& name : a->Pictures) Check(TGameFiles::IsBareName(name));
  }
}

void CheckRecords(TGame& game) {
  for (TPersonType& t : game.PersTypes) CheckPerson(t);
  for (const TEpisodeServices& row : game.ZonesInShop) {
    Check(row.Count >= 0 && row.Count <= 3);
    for (std::int32_t i = 0; i < 3; ++i)
      Check((i < row.Count) == (row.T[static_cast<std::size_t>(i)] != ztNone));
  }
  for (const TRole& r : game.Roles) Check(r.FilmIndex >= -1 && r.FilmIndex < static_cast<int>(game.Films.size()));
  for (const TIcon& i : game.Icons) Check(i.RoleIndex >= -1 && i.RoleIndex < static_cast<int>(game.Roles.size()));
  for (std::int32_t p : game.RolelessIcons) Check(p >= 0 && p < static_cast<int>(game.Icons.size()));
  for (const TCup& c : game.Cups) Check(Bare(c.Picture));
}

template <class F>
void Strict(F read) {
  try {
    read();
  } catch (const std::runtime_error&) {
  }
}

void RunParsers(std::string_view text) {
  Strict([&] { StrictInt(text); });
  Strict([&] { StrictBool(text); });
  Strict([&] { StrictFloat(text); });
  Strict([&] { ParseIntList(text); });
  LenientInt(text);
  ParsePoint(text);
  ParseRect(text);
  std::size_t opens = 0;
  for (char c : text) opens += c == '(';
  Check(ParsePointList(text).size() <= opens);
  for (const std::string& name : ParseNameList(text)) Check(!name.empty() && name.find(';') == std::string::npos);
  ZoneTypeFromWord(text);
  ServiceZoneTypeFromWord(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  static constexpr TGame::TCatalogue kKinds[] = {
      TGame::TCatalogue::Persons, TGame::TCatalogue::ZonesInShop, TGame::TCatalogue::Films,
      TGame::TCatalogue::Roles,   TGame::TCatalogue::Icons,       TGame::TCatalogue::Cups,
      TGame::TCatalogue::ZonesPrices, TGame::TCatalogue::Burgers, TGame::TCatalogue::Frames,
      TGame::TCatalogue::Skills,  TGame::TCatalogue::MapPoints};
  const TGame::TCatalogue which = kKinds[data[0] % std::size(kKinds)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  RunParsers(text);
  TGame game;
  game.Services = &world.services;
  game.LoadCatalogueText(TGame::TCatalogue::Films, "Films.xml", TGame::kCatalogueFolder,
                         R"(<Films><F ID="1"/><F ID="2"/></Films>)");
  game.LoadCatalogueText(which, "Fuzz.xml", TGame::kCatalogueFolder, text);
  CheckRecords(game);
  // Keep the surface store from growing across runs.
  while (world.surfaces.SurfaceCount() > 0) world.surfaces.DeleteSurface(world.surfaces.SurfaceAt(0).Name);
  return 0;
}
