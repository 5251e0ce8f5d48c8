// The frame every catalogue is read through: the file from the archive or the disk,
// the failure texts, the entry loop that stops at a malformed strict value, and the
// look-ups over the catalogues.
#include <exception>
#include <stdexcept>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/CatalogueEntry.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"

namespace {

// Links a catalogue to its loader's name, which is used only in log lines, and to its file in the
// catalogue folder.
struct TCatalogueFile {
  TGame::TCatalogue Which;
  const char* Loader;
  const char* File;
};

// In the order LoadCatalogues reads them.
constexpr TCatalogueFile kCatalogueFiles[] = {
    {TGame::TCatalogue::Persons, "LoadPersons", "Pers.xml"},
    {TGame::TCatalogue::Films, "LoadFilm", "Films.xml"},
    {TGame::TCatalogue::Roles, "LoadRole", "Roles.xml"},
    {TGame::TCatalogue::Icons, "LoadIcon", "Icons.xml"},
    {TGame::TCatalogue::Cups, "LoadCups", "Cups.xml"},
    {TGame::TCatalogue::ZonesPrices, "LoadZonesPrices", "ZonesPrices.xml"},
    {TGame::TCatalogue::Burgers, "LoadBurgers", "Burgers.xml"},
    {TGame::TCatalogue::Frames, "LoadFrames", "Frames.xml"},
    {TGame::TCatalogue::Skills, "LoadSkills", "Skills.xml"},
    {TGame::TCatalogue::ZonesInShop, "LoadZonesInShop", "Zones.xml"},
    {TGame::TCatalogue::MapPoints, "LoadMapPoints", "MapPoints.xml"},
};

// A linear search of the table. A catalogue value missing from the table throws std::logic_error.
const TCatalogueFile& FileOf(TGame::TCatalogue which) {
  for (const TCatalogueFile& f : kCatalogueFiles)
    if (f.Which == which) return f;
  throw std::logic_error("unknown catalogue");
}

}  // namespace

// ---- Which catalogues this version ships ----------------------------------------------

bool IsShippedCatalogue(std::string_view file) {
  // A shipped catalogue that is missing means a broken install: an error. The others
  // arrive with later content and are only noted; each is added here when it ships.
  static constexpr std::string_view kShipped[] = {"Pers.xml",  "Films.xml",   "Roles.xml",
                                                  "Icons.xml", "Cups.xml",    "ZonesPrices.xml",
                                                  "Zones.xml", "Burgers.xml", "Frames.xml",
                                                  "Skills.xml", "MapPoints.xml"};
  // An exact, case-sensitive match on the bare file name; a folder is never part of it.
  for (std::string_view f : kShipped)
    if (f == file) return true;
  return false;
}

// ---- The entry being read --------------------------------------------------------------

kav::TKavLogEngine& CatalogueLog(const TGameServices* services) {
  // Uses the global log both when there are no services and when the services carry no log.
  return services && services->Log ? *services->Log : kav::LogEngine();
}

void TGame::TCatalogueEntry::Warn(const std::string& text) const { CatalogueLog(Services).AddWarning(text); }

std::string TGame::TCatalogueEntry::CheckName(const std::string& name) const {
  // An empty name passes through as absent. A name that is not bare is logged with the entry's
  // position and comes back empty, so callers treat it like a missing attribute.
  if (name.empty() || TGameFiles::IsBareName(name)) return name;
  Warn(Where + ": '" + name + "' is not a bare file name; ignored");
  return {};
}

std::string TGame::TCatalogueEntry::Name(const kav::TKavXMLTag& tag, std::string_view attribute) const {
  return CheckName(AttrText(tag, attribute));
}

TGamePoint TGame::TCatalogueEntry::Picture(const std::string& name) const {
  // An empty name or missing services gives (0,0) without loading anything.
  if (name.empty() || !Services || !Services->Surfaces || !Services->Files) return {};
  Services->Files->LoadPicture(*Services->Surfaces, name);
  return SurfaceSize(*Services->Surfaces, name);
}

TGamePoint TGame::TCatalogueEntry::ZoomedCopy(const std::string& source, const std::string& name,
                                              double zoom) const {
  if (!Services || !Services->Surfaces) return {};
  MakeZoomedCopy(*Services->Surfaces, source, name, zoom);
  return SurfaceSize(*Services->Surfaces, name);
}

// ---- Reading a catalogue ---------------------------------------------------------------

bool TGame::LoadPersons(const std::string& fileName, const std::string& folder) {
  // All eleven loaders take the same path, reading the file from disk or archive. Each returns
  // true only when the whole file was read without an entry failure.
  return ReadCatalogue(TCatalogue::Persons, fileName, folder, nullptr);
}

bool TGame::LoadFilm(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Films, fileName, folder, nullptr);
}

bool TGame::LoadRole(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Roles, fileName, folder, nullptr);
}

bool TGame::LoadIcon(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Icons, fileName, folder, nullptr);
}

bool TGame::LoadCups(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Cups, fileName, folder, nullptr);
}

bool TGame::LoadZonesPrices(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::ZonesPrices, fileName, folder, nullptr);
}

bool TGame::LoadBurgers(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Burgers, fileName, folder, nullptr);
}

bool TGame::LoadFrames(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Frames, fileName, folder, nullptr);
}

bool TGame::LoadSkills(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::Skills, fileName, folder, nullptr);
}

bool TGame::LoadZonesInShop(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::ZonesInShop, fileName, folder, nullptr);
}

bool TGame::LoadMapPoints(const std::string& fileName, const std::string& folder) {
  return ReadCatalogue(TCatalogue::MapPoints, fileName, folder, nullptr);
}

bool TGame::LoadCatalogueText(TCatalogue which, const std::string& fileName, const std::string& folder,
                              std::string_view text) {
  // The given text stands in for the file's bytes. fileName and folder then serve only the log
  // lines.
  return ReadCatalogue(which, fileName, folder, &text);
}

// The file's bytes (or the given text), then its entries. Nothing of a failure leaves
// this function: a catalogue that cannot be read is logged and stays empty.
bool TGame::ReadCatalogue(TCatalogue which, const std::string& fileName, const std::string& folder,
                          const std::string_view* text) {
  // The prefix is built before the try, so FileOf's logic_error is not caught here.
  const std::string prefix = std::string("TGame.") + FileOf(which).Loader + " (";
  kav::TKavLogEngine& log = CatalogueLog(Services);
  try {
    if (text) return ReadCatalogueEntries(which, fileName, folder, *text);
    std::string bytes;
    // No services or no file service reads as Missing, which produces the not-found line.
    const TGameFiles::TRead read =
        Services && Services->Files ? Services->Files->ReadFile(fileName, folder, bytes) : TGameFiles::TRead::Missing;
    if (read == TGameFiles::TRead::Ok) return ReadCatalogueEntries(which, fileName, folder, bytes);
    // The catalogue's lists are cleared, so reloading with the file gone leaves no stale entries
    // from an earlier load.
    StartCatalogue(which);  // an absent catalogue is an empty one
    std::string line;
    // The text tells apart a refused name, a file missing from the archive, and a file missing
    // from a disk folder, which names the folder too.
    if (read == TGameFiles::TRead::Refused)
      line = prefix + fileName + ") not a bare file name; refused";
    else if (Services && Services->Files && Services->Files->FromArchive)
      line = prefix + fileName + ")  File not found in FileFolder";
    else
      line = prefix + fileName + ", " + folder + ")  File not found";
    // The level depends only on whether the file ships, not on why it failed.
    if (IsShippedCatalogue(fileName))
      log.AddError(line);
    else
      log.AddHint(line);
  } catch (const std::exception& e) {
    log.AddError(prefix + fileName + ", " + folder + ") " + e.what());
  }
  // Success returns from inside the try, so every other path, including a caught exception, ends
  // here with false.
  return false;
}

// Empties the catalogue's lists; the reader of its entries.
TGame::TEntryReader TGame::StartCatalogue(TCatalogue which) {
  // Every catalogue in kCatalogueFiles has a case. Icons also clears RolelessIcons, the second
  // list that reader fills.
  TEntryReader reader = nullptr;
  switch (which) {
    case TCatalogue::Persons: PersTypes.clear(); reader = &TGame::ReadPerson; break;
    case TCatalogue::Films: Films.clear(); reader = &TGame::ReadFilm; break;
    case TCatalogue::Roles: Roles.clear(); reader = &TGame::ReadRole; break;
    case TCatalogue::Icons: Icons.clear(); RolelessIcons.clear(); reader = &TGame::ReadIcon; break;
    case TCatalogue::Cups: Cups.clear(); reader = &TGame::ReadCup; break;
    case TCatalogue::ZonesPrices: ZonesPrices.clear(); reader = &TGame::ReadZonePrice; break;
    case TCatalogue::Burgers: Burgers.clear(); reader = &TGame::ReadBurger; break;
    case TCatalogue::Frames: PhotoFrames.clear(); reader = &TGame::ReadPhotoFrame; break;
    case TCatalogue::Skills: Skills.clear(); reader = &TGame::ReadSkill; break;
    case TCatalogue::ZonesInShop: ZonesInShop.clear(); reader = &TGame::ReadEpisodeServices; break;
    case TCatalogue::MapPoints: MapPoints.clear(); reader = &TGame::ReadMapPoint; break;
  }
  return reader;
}

bool TGame::ReadCatalogueEntries(TCatalogue which, const std::string& fileName, const std::string& folder,
                                 std::string_view bytes) {
  // The lists are emptied first, so a file that fails to parse still leaves them empty rather than
  // holding an earlier load.
  const TEntryReader reader = StartCatalogue(which);
  const std::string prefix = std::string("TGame.") + FileOf(which).Loader + " (";
  const std::string withFolder = prefix + fileName + ", " + folder + ")";
  kav::TKavLogEngine& log = CatalogueLog(Services);
  kav::TKavParser doc;
  const bool parsed = doc.LoadFromMemory(bytes.data(), bytes.size());
  // The file counts as whole only when parsing succeeded, no parser error was recorded and
  // IsWholeDocument agrees. Otherwise reading still goes on.
  bool whole = parsed && doc.LastError.empty() && IsWholeDocument(doc);
  // A damaged file keeps whatever could be read of it.
  if (!whole) log.AddError(withFolder + " Incorrect file");
  // Entries are the children of the first top-level tag. With no tags at all, no entry is read,
  // but FinishCatalogue still runs.
  const kav::TKavXMLTag* root = doc.Tags.empty() ? nullptr : doc.Tags.front().get();
  TCatalogueEntry where;
  where.Head = prefix + fileName + ")";
  where.Services = Services;
  for (std::size_t i = 0; root && i < root->Tags.size(); ++i) {
    where.Where = where.Head + " entry " + std::to_string(i + 1);
    try {
      (this->*reader)(*root->Tags[i], where);
    } catch (const std::runtime_error& e) {
      log.AddError(withFolder + " entry " + std::to_string(i + 1) + ": " + e.what());
      whole = false;
      break;
    }
  }
  // Runs after a break or a damaged file as well, so a partial list is still finished.
  FinishCatalogue(which);
  // "Done" is logged only for a whole file. A damaged file has already logged its error.
  if (whole) log.AddHint(where.Head + " - Done");
  return whole;
}

// ---- All of them -----------------------------------------------------------------------

void TGame::LoadCatalogues() {
  const std::string folder = kCatalogueFolder;
  // The return values are ignored: one failed catalogue does not stop the others. The Ultimate
  // text and the surfaces are loaded after all eleven.
  for (const TCatalogueFile& f : kCatalogueFiles) ReadCatalogue(f.Which, f.File, folder, nullptr);
  LoadUltimatePers(folder);
  ReLoadSurf();
}

// ---- Look-ups --------------------------------------------------------------------------

namespace {

// Returns the index of the first match, or -1. With duplicate keys the earliest entry wins.
template <class List, class Match>
std::int32_t FirstOf(const List& list, Match match) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (match(list[i])) return static_cast<std::int32_t>(i);
  return -1;
}

}  // namespace

std::int32_t TGame::FindPersTypeByName(std::string_view id) const {
  return FirstOf(PersTypes, [&](const TPersonType& t) { return t.ID == id; });
}

std::int32_t TGame::FindFilmByID(std::int32_t id) const {
  return FirstOf(Films, [&](const TFilm& f) { return f.ID == id; });
}

std::int32_t TGame::FindRoleByID(std::int32_t id) const {
  return FirstOf(Roles, [&](const TRole& r) { return r.ID == id; });
}

std::int32_t TGame::FindIconByRoleID(std::int32_t roleId) const {
  // A role with several icons yields the first one in the file.
  return FirstOf(Icons, [&](const TIcon& i) { return i.RoleID == roleId; });
}

std::int32_t TGame::FindIconByName(std::string_view name) const {
  return FirstOf(Icons, [&](const TIcon& i) { return i.Name == name; });
}

std::int32_t TGame::FindPriceByZoneID(std::int32_t zoneId) const {
  // Searched from the end, so for a duplicated zone the last price in the file wins. A zone with
  // no price logs a warning and costs 0.
  for (auto it = ZonesPrices.rbegin(); it != ZonesPrices.rend(); ++it)
    if (it->ZoneID == zoneId) return it->Value;
  CatalogueLog(Services).AddWarning("TGame.FindPriceByZoneID(" + std::to_string(zoneId) + ") not found price");
  return 0;
}
