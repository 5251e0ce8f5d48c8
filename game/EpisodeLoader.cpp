// Reading an episode file ("Scene" + N + ".xml"): the agency's pictures and doors, the
// path graphs, the film slots and their effects, the zones (ZoneLoader.cpp), the
// decorations, the ambience effects and the level list. The file is read into a
// fresh record that replaces the loaded episode only when the whole file was read,
// so a damaged file never leaves half of two episodes behind.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/EpisodeLoading.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

// The element's first child of that name, or nullptr.
const kav::TKavXMLTag* Child(const kav::TKavXMLTag& tag, std::string_view name) { return tag.GetTagByName(name); }

// Attributes missing from the root get the defaults passed here (false, 1.0, 0) or whatever
// AttrText and AttrPoint return for an absent attribute.
void ReadRootAttributes(const kav::TKavXMLTag& root, TEpisode& e) {
  e.BackPicture = AttrText(root, "BackPicture");
  e.BackPictureInMap = AttrText(root, "BackPictureInMap");
  e.DoorL = AttrText(root, "DoorL");
  e.DoorR = AttrText(root, "DoorR");
  e.DoorLClose = AttrText(root, "DoorLClose");
  e.DoorRClose = AttrText(root, "DoorRClose");
  e.BeforePicture = AttrBool(root, "BeforePicture", false);
  e.DoorOpenWidth = AttrFloat(root, "DoorOpenWidth", 1.0);
  e.DoorsPos = AttrPoint(root, "DoorsPos");
  e.DoorsShift = AttrPoint(root, "DoorsShift");
  e.DoorsShiftL = AttrPoint(root, "DoorsShiftL");
  e.DoorsShiftR = AttrPoint(root, "DoorsShiftR");
  e.DoorRezim = AttrInt(root, "DoorRezim", 0);
  e.LiftExist = AttrBool(root, "LiftExist", false);
  e.NotDrawIfOpen = AttrBool(root, "NotDrawIfOpen", false);
  e.PictureIfOpen = AttrText(root, "PictureIfOpen");
  e.PictureIfClose = AttrText(root, "PictureIfClose");
  e.PosPictureIfOpen = AttrPoint(root, "PosPictureIfOpen");
  e.PosPictureIfClose = AttrPoint(root, "PosPictureIfClose");
  e.TimeStartSofit = AttrInt(root, "TimeStartSofit", 0);
  e.PosOutfits = AttrPoint(root, "PosOutfits");
  e.PosHats = AttrPoint(root, "PosHats");
  e.PosFoots = AttrPoint(root, "PosFoots");
  e.ShiftOutfits = AttrPoint(root, "ShiftOutfits");
  e.ShiftHats = AttrPoint(root, "ShiftHats");
  e.ShiftFoots = AttrPoint(root, "ShiftFoots");
}

std::vector<TGraphLine> LinesFromPoints(const std::vector<TGamePoint>& pairs) {
  std::vector<TGraphLine> lines;
  lines.reserve(pairs.size());
  for (const TGamePoint& p : pairs) lines.push_back({p.X, p.Y});
  return lines;
}

// A missing child leaves that list of the target as it was, which is empty in a fresh record.
void ReadGraph(const kav::TKavXMLTag& graph, const char* points, const char* lines, TGraph& target) {
  if (const kav::TKavXMLTag* t = Child(graph, points)) target.Points = ParsePointList(t->Text);
  if (const kav::TKavXMLTag* t = Child(graph, lines)) target.Lines = LinesFromPoints(ParsePointList(t->Text));
}

void ReadGraphs(const kav::TKavXMLTag& graph, TEpisode& e) {
  ReadGraph(graph, "JenPoints", "JenLines", e.JenGraph);
  ReadGraph(graph, "SofitPoints", "SofitLines", e.SofitGraph);
  ReadGraph(graph, "OutPoints", "OutLines", e.OutGraph);
  ReadGraph(graph, "InPoints", "InLines", e.InGraph);
}

// Every child of the list becomes one effect, whatever the child's name.
std::vector<TEpisodeEffect> ReadEffects(const kav::TKavXMLTag& list) {
  std::vector<TEpisodeEffect> effects;
  for (const auto& child : list.Tags) {
    TEpisodeEffect effect;
    effect.FileName = AttrText(*child, "FileName");
    effect.Pos = AttrPoint(*child, "Pos");
    effect.Time = AttrInt(*child, "Time", 0);
    effect.List = AttrText(*child, "List");
    effects.push_back(std::move(effect));
  }
  return effects;
}

// LevelTags holds pointers into the parsed document. They stay valid only while the document
// lives, which is why LoadEpisodFromText moves the document into the same record.
void ReadLevelsElement(const kav::TKavXMLTag& levels, TEpisode& e) {
  e.SofitPoints = AttrIntList(levels, "SofitPoints");
  e.StartZones = AttrIntList(levels, "StartZones");
  e.Recommendation = AttrIntList(levels, "Recommendation");
  e.StartJenPos = AttrInt(levels, "StartJenPos", -1);
  e.CharLadyPos = AttrInt(levels, "CharLadyPos", -1);
  for (const auto& level : levels.Tags) e.LevelTags.push_back(level.get());
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------

bool TGame::LoadEpisod(const std::string& fileName, const std::string& folder) {
  std::string bytes;
  // ReadGameFile logs its own failure, so this path only returns false.
  if (!ReadGameFile(Services, "TGame.LoadEpisod (", fileName, folder, bytes)) return false;
  return LoadEpisodFromText(fileName, folder, bytes);
}

// Parses the text, reads it into a fresh record, repairs its point indices, and only then replaces
// the loaded episode. Every failure returns false before the loaded episode is touched.
bool TGame::LoadEpisodFromText(const std::string& fileName, const std::string& folder, std::string_view text) {
  const std::string prefix = "TGame.LoadEpisod (";
  auto document = std::make_unique<kav::TKavParser>();
  // The parser takes a file cut off in the middle for a whole one; an episode is
  // read only when it is whole.
  const bool whole = document->LoadFromString(text) && document->LastError.empty() && IsWholeDocument(*document);
  const kav::TKavXMLTag* root = whole ? document->GetTag(0) : nullptr;
  if (!root) {
    GameLog(Services).AddError(prefix + fileName + ", " + folder + ") Incorrect file");
    return false;
  }
  // Reading into a fresh record means an exception part-way through leaves Episod unchanged.
  TEpisode fresh;
  fresh.FileName = fileName;
  try {
    // An exception escaping any reader ends the load here. The film-effect and decoration readers
    // catch their own exceptions, so a fault there does not stop the load.
    ReadEpisode(*root, fresh);
  } catch (const std::exception& e) {
    GameLog(Services).AddError(prefix + fileName + ", " + folder + ") " + e.what());
    return false;
  }
  // Moving the unique_ptr does not move the parsed tags, so the LevelTags pointers taken during
  // reading stay valid.
  fresh.Document = std::move(document);
  // Indices are repaired before the swap, so the game never holds an episode with out-of-range
  // point indices.
  CheckEpisodeIndices(fresh, GameLog(Services));
  // FreeEpisod also frees the level and resets Level and LevelIndex before the new episode takes
  // over.
  FreeEpisod();
  Episod = std::move(fresh);
  GameLog(Services).AddHint(prefix + fileName + ") - Done");
  return true;
}

// The order matters. Root attributes come before the pictures because the picture names are read
// from e. The graphs come before the zones, which receive &e.InGraph. The zone index is built
// last, once all zones exist.
void TGame::ReadEpisode(const kav::TKavXMLTag& root, TEpisode& e) {
  ReadRootAttributes(root, e);
  LoadEpisodePictures(e);
  if (const kav::TKavXMLTag* t = Child(root, "SofitPos")) e.SofitPos = ParsePointList(t->Text);
  if (const kav::TKavXMLTag* t = Child(root, "Graph")) ReadGraphs(*t, e);
  if (const kav::TKavXMLTag* t = Child(root, "Films")) ReadFilms(*t, e);
  // Slot 0 is read from "FilmEffect1" and slot 1 from "FilmEffect2"; a missing element leaves that
  // slot at its defaults.
  for (std::size_t i = 0; i < e.FilmEffects.size(); ++i)
    if (const kav::TKavXMLTag* t = Child(root, i == 0 ? "FilmEffect1" : "FilmEffect2"))
      LoadFilmEffectFromTag(*t, e.FilmEffects[i]);
  if (const kav::TKavXMLTag* t = Child(root, "Zones")) LoadZonesFromTag(*t, e.Zones, true, &e.InGraph);
  if (const kav::TKavXMLTag* t = Child(root, "Pictures")) LoadPicturesFromTag(*t, e.Pictures);
  if (const kav::TKavXMLTag* t = Child(root, "Levels")) ReadLevelsElement(*t, e);
  if (const kav::TKavXMLTag* t = Child(root, "Ultimate"))
    if (const kav::TKavXMLTag* goals = Child(*t, "Goals")) e.UltimateGoals = ParseIntList(goals->Text);
  if (const kav::TKavXMLTag* t = Child(root, "Effects")) e.Effects = ReadEffects(*t);
  if (const kav::TKavXMLTag* t = Child(root, "EffectsInMap")) e.EffectsInMap = ReadEffects(*t);
  // Runs after the effects, film effects and zones are read, so every effect name the episode uses
  // is known.
  CheckEffectsLoaded(e);
  // emplace keeps an existing key, so a duplicated zone ID maps to the position of its first zone.
  for (std::size_t i = 0; i < e.Zones.size(); ++i) e.ZoneIndex.emplace(e.Zones[i].ID, static_cast<std::int32_t>(i));
}

// The background, the doors (both leaves get the larger width and height of the two)
// and the signs; a missing one is logged by the picture loader.
void TGame::LoadEpisodePictures(TEpisode& e) {
  // These pictures are loaded only to have them ready; their sizes are not kept.
  for (const std::string* name : {&e.BackPicture, &e.BackPictureInMap, &e.PictureIfOpen, &e.PictureIfClose,
                                  &e.DoorLClose, &e.DoorRClose})
    LoadGamePicture(Services, *name);
  for (const std::string* door : {&e.DoorL, &e.DoorR}) {
    const TGamePoint size = LoadGamePicture(Services, *door);
    // The sizes start at 0 in a fresh record. Left leaf 120×300 and right leaf 130×290 give
    // DoorWidth 130 and DoorHeight 300.
    e.DoorWidth = std::max(e.DoorWidth, size.X);
    e.DoorHeight = std::max(e.DoorHeight, size.Y);
  }
}

// At most the first two film slots are read.
void TGame::ReadFilms(const kav::TKavXMLTag& films, TEpisode& e) {
  // Children after the second are ignored; with fewer children, fewer slots are created.
  for (std::size_t slot = 0; slot < films.Tags.size() && slot < 2; ++slot) {
    const kav::TKavXMLTag& tag = *films.Tags[slot];
    TEpisodeFilm film;
    film.ID = AttrInt(tag, "ID", -1);
    // An unknown ID only logs a warning; the slot is still kept with FilmIndex -1.
    film.FilmIndex = FindFilmByID(film.ID);
    if (film.FilmIndex < 0)
      GameLog(Services).AddWarning("LoadEpisode FilmsID not found " + std::to_string(slot) + ", ID=" +
                                   std::to_string(film.ID));
    film.TrailerWindow = AttrText(tag, "TrailerWindow");
    film.ReplayTime = AttrInt(tag, "ReplayTime", 0);
    film.Sound = AttrText(tag, "Sound");
    e.Films.push_back(std::move(film));
  }
}

// A damaged film effect keeps what was read before the fault; the episode goes on.
void TGame::LoadFilmEffectFromTag(const kav::TKavXMLTag& tag, TFilmEffect& f) {
  try {
    f.Rect = AttrRect(tag, "Rect");
    f.EffNoReady = AttrText(tag, "EffNoReady");
    f.EffNoReadyPos = AttrPoint(tag, "EffNoReadyPos");
    f.EffNoReadyDuration = AttrInt(tag, "EffNoReadyDuration", 0);
    f.EffReady = AttrText(tag, "EffReady");
    f.EffReadyPos = AttrPoint(tag, "EffReadyPos");
    f.EffAction = AttrText(tag, "EffAction");
    f.EffActionPos = AttrPoint(tag, "EffActionPos");
    f.EffAction2 = AttrText(tag, "EffAction2");
    f.EffAction2Pos = AttrPoint(tag, "EffAction2Pos");
    f.EffAction2Time = AttrInt(tag, "EffAction2Time", 0);
  } catch (const std::exception& ex) {
    // Fields read before the fault keep their values; the rest stay at their defaults.
    GameLog(Services).AddError(std::string("TGame.LoadFilmEffectFromTag ") + tag.Name + ": " + ex.what());
  }
}

// Decorations: a damaged entry ends the list; the entries read stay.
void TGame::LoadPicturesFromTag(const kav::TKavXMLTag& list, std::vector<TDecoration>& target) {
  // An exception stops the loop; entries already pushed stay in target.
  try {
    for (const auto& child : list.Tags) {
      TDecoration d;
      d.FileName = AttrText(*child, "FileName");
      d.Pos = AttrPoint(*child, "Pos");
      const TGamePoint size = LoadGamePicture(Services, d.FileName);
      d.Width = size.X;
      d.Height = size.Y;
      target.push_back(std::move(d));
    }
  } catch (const std::exception& ex) {
    GameLog(Services).AddError(std::string("TGame.LoadPicturesFromTag ") + ex.what());
  }
}

// Every effect description is loaded at start-up; one the episode names but the game
// does not have is reported here, once.
void TGame::CheckEffectsLoaded(const TEpisode& e) const {
  // Without a surface engine there is nothing to check against, so nothing is reported.
  if (!Services || !Services->Surfaces) return;
  auto check = [&](const std::string& name) {
    // Empty names mean "no effect" and are skipped.
    if (!name.empty() && Services->Surfaces->GetEffectIndex(name) < 0)
      GameLog(Services).AddWarning("TGame.LoadEpisod (" + e.FileName + ") effect " + name + " not found");
  };
  for (const TEpisodeEffect& effect : e.Effects) check(effect.FileName);
  for (const TEpisodeEffect& effect : e.EffectsInMap) check(effect.FileName);
  for (const TFilmEffect& f : e.FilmEffects)
    for (const std::string* name : {&f.EffNoReady, &f.EffReady, &f.EffAction, &f.EffAction2}) check(*name);
  for (const TZones& z : e.Zones) check(z.EffInZone);
}

// ---- Freeing and look-ups -------------------------------------------------------------

void TGame::FreeEpisod() {
  // FreeLevel runs first, while the old episode is still in place.
  FreeLevel();
  Episod = TEpisode();
  Level = TLevel();
  LevelIndex = -1;
  GameLog(Services).AddHint("TGame.FreeEpisod - Done");
}

// Looks the ID up in ZoneIndex; an unknown ID gives -1.
std::int32_t TGame::GetZoneByID(std::int32_t id) const {
  const auto it = Episod.ZoneIndex.find(id);
  return it == Episod.ZoneIndex.end() ? -1 : it->second;
}

std::string TGame::MissingEssentials() const { return EpisodeMissingEssentials(Episod); }
