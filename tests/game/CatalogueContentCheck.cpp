/*
 * Works out which pictures, effects and sound events the loaded catalogues name, then which of
 * them an installation cannot provide. NamedContent walks the catalogues of a TGame and gathers
 * names in the order they are first met. MissingContent then tries to load each name the way the
 * game does, from disk or from the archive as TGameFiles says, and keeps the ones that fail.
 * Pictures and effects each get a new surface engine per check. One sound engine, with the event
 * list read once, serves every sound event.
 */
#include "tests/game/CatalogueContentCheck.h"

#include <algorithm>

#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/sound/KavSound.h"
#include "game/GameFiles.h"
#include "game/TGame.h"

namespace tavorin::test {

namespace {

constexpr const char* kSoundFolder = "Data/Sounds/";

// Empty names are skipped as well as duplicates, so an entry with no file or no sound event adds
// nothing and the first naming keeps its place.
void AddOnce(std::vector<std::string>& list, const std::string& name) {
  if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

bool PictureLoads(const TGameFiles& files, const std::string& name) {
  // A new surface engine per name means no surface loaded for one check can make another name
  // pass.
  kav::TKavSurfaceEngine surfaces;
  return files.LoadPicture(surfaces, name);
}

bool EffectLoads(const TGameFiles& files, const std::string& name) {
  kav::TKavSurfaceEngine surfaces;
  // In archive mode the name is both the effect's key and its path inside the archive, and the
  // check fails when there is no archive. In disk mode an empty path from FindOnDisk means the
  // file is absent.
  if (files.FromArchive) return files.Archive && surfaces.LoadEffectFromFileFolder(name, name, *files.Archive);
  const std::string path = files.FindOnDisk(name);
  return !path.empty() && surfaces.LoadEffectFromFile(name, path);
}

// The sound engine with the events of "Sounds.xml" (no sound loaded yet).
void LoadEvents(kav::TKavSound& sound, const TGameFiles& files) {
  // The engine must know the archive and the mode before the event list is read, because the
  // sounds are later loaded through the same settings.
  sound.Archive = files.Archive;
  sound.FromArchive = files.FromArchive;
  if (files.FromArchive)
    sound.LoadSoundsEventsFromFileFolder("Sounds.xml", files.Archive, false);
  else
    sound.LoadSoundsEventsFromFile("Sounds.xml", files.GameDir + kSoundFolder, false);
}

bool EventSounds(kav::TKavSound& sound, const TGameFiles& files, const std::string& event) {
  const std::string name = sound.GetEventSoundName(event);
  // An event that Sounds.xml does not list has no sound name and counts as missing without any
  // load being tried.
  if (name.empty()) return false;
  // A sound is loaded only when the engine does not hold it yet, so events that share one sound
  // load it once. A load that fails leaves it unfound, and the check below reports it.
  if (sound.FindMusicByName(name) < 0) {
    if (files.FromArchive)
      sound.LoadSoundsOrMusicFromFolder(name, files.Archive);
    else
      sound.LoadSoundsOrMusicFromDir(name, files.GameDir + kSoundFolder);
  }
  return sound.GetMusicByName(name) != 0;
}

}  // namespace

std::vector<std::int32_t> TypesLoadedAtStart(const TGame& game) {
  // Type 0 is named only when any person types were loaded. With no types the list is empty, so
  // NamedContent then names no person pictures.
  return game.PersTypes.empty() ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{0};
}

TNamedContent NamedContent(const TGame& game, const std::vector<std::int32_t>& types) {
  TNamedContent named;
  for (std::int32_t type : types)
    for (const std::string& name : game.PersPictureFiles(type)) AddOnce(named.Pictures, name);
  for (const TGameplayPicture& p : game.GameplayPictures())
    if (p.CopyOf.empty()) AddOnce(named.Pictures, p.File);
  for (const TMapPoint& point : game.MapPoints)
    for (const TMapEffect& e : point.EffectsInMapIfComplete) AddOnce(named.Effects, e.FileName);
  // Each person type's Luck sound event is collected. Types that share an event name it once.
  for (const TPersonType& t : game.PersTypes) AddOnce(named.SoundEvents, t.Luck);
  return named;
}

TNamedContent MissingContent(const TNamedContent& named, const TGameFiles& files) {
  TNamedContent missing;
  // The checks run in a fixed order (pictures, then effects, then sound events), and each keeps
  // the order of its input list.
  for (const std::string& name : named.Pictures)
    if (!PictureLoads(files, name)) missing.Pictures.push_back(name);
  for (const std::string& name : named.Effects)
    if (!EffectLoads(files, name)) missing.Effects.push_back(name);
  kav::TKavSound sound;
  LoadEvents(sound, files);
  for (const std::string& event : named.SoundEvents)
    if (!EventSounds(sound, files, event)) missing.SoundEvents.push_back(event);
  return missing;
}

}  // namespace tavorin::test
