#include "tests/app/SceneWorld.h"

#include <random>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavInterfaceMethods.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

namespace fs = std::filesystem;

TSceneWorld::TSceneWorld(const fs::path& gameDir, const fs::path& languageFile) : GameDir(gameDir) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(GameDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files_.emplace(LowerCaseAscii(it->path().filename().string()), it->path());
  Surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
  Surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
  Fonts.Renderer = Surfaces.Renderer();
  Ui.Renderer = Surfaces.Renderer();
  Ui.FontEngine = &Fonts;
  Ui.SoundInterface = Sound.SoundInterface();
  LoadInterface(languageFile);
  const fs::path sounds = GameDir / "Data" / "Sounds";
  Sound.LoadSoundsEventsFromFile("Sounds.xml", sounds.string() + "/", false);
}

void TSceneWorld::LoadInterface(const fs::path& languageFile) {
  const fs::path* interface = Find("Tavorin.li");
  if (interface == nullptr) {
    LogEngine().AddError("TSceneWorld: the game folder " + GameDir.string() + " has no Tavorin.li");
    return;
  }
  Ui.LoadFromFile(interface->string());
  for (const std::string& font : NonBlankLines(Ui.GetFontList()))
    if (const fs::path* path = Find(font + ".xml")) Fonts.LoadFromFile(path->string());
  for (const std::string& picture : NonBlankLines(Fonts.GetPictureList())) LoadPicture(picture);
  if (!languageFile.empty()) Ui.LoadModificator(languageFile.string());
  for (const std::string& picture : NonBlankLines(Ui.GetPictureList())) LoadPicture(picture);
  Ui.RecalcForms();
}

const fs::path* TSceneWorld::Find(const std::string& name) const {
  const auto found = files_.find(LowerCaseAscii(name));
  return found == files_.end() ? nullptr : &found->second;
}

bool TSceneWorld::LoadPicture(const std::string& name) {
  if (Surfaces.GetSurfaceIndex(name) >= 0) return true;
  const fs::path* path = Find(name);
  if (path == nullptr) {
    LogEngine().AddError("TSceneWorld.LoadPicture (" + name + ") File not found");
    return false;
  }
  return Surfaces.CreateSurfaceFromFile(name, path->string());
}

void TSceneWorld::LoadEffects(const std::vector<std::string>& names) {
  const fs::path folder = GameDir / "Data" / "Effects";
  std::string list;
  for (const std::string& name : names)
    if (Surfaces.GetEffectIndex(name) < 0 && fs::exists(folder / name)) list += name + "\n";
  if (list.empty()) return;
  Surfaces.LoadEffectsFromFiles(list, folder.string() + "/");
  for (const char* pictures : {"Effects", "Fishes", "Title", "Dialogs", "Interface"}) {
    const fs::path from = GameDir / "Data" / "Pictures" / pictures;
    if (fs::is_directory(from)) Surfaces.CreateSurfacesForAllEffectsFromFiles(from.string() + "/");
  }
}

// An event names one file ("Step.ogg"), or with VerCount N the files "Step1.ogg" ..
// "StepN.ogg", one of which plays at random.
void TSceneWorld::LoadEventSounds(const std::vector<std::string>& events) {
  const std::string folder = (GameDir / "Data" / "Sounds").string() + "/";
  for (const std::string& event : events) {
    const TKavXMLTag* tag = Sound.Events().FindTag(event);
    if (tag == nullptr) continue;
    const std::string file(Trim(tag->Text));
    const int variants = Sound.GetEventSoundVolume(event, "VerCount");
    std::vector<std::string> names;
    if (variants <= 1) {
      names.push_back(file);
    } else {
      const std::size_t dot = file.rfind('.');
      const std::string stem = file.substr(0, dot), extension = dot == std::string::npos ? "" : file.substr(dot);
      for (int v = 1; v <= variants; ++v) names.push_back(stem + std::to_string(v) + extension);
    }
    for (const std::string& name : names)
      if (Sound.FindMusicByName(name) < 0) Sound.LoadSoundsOrMusicFromDir(name, folder);
  }
}

void TSceneWorld::LoadMusic(const std::string& name) {
  if (Sound.FindMusicByName(name) >= 0) return;
  const fs::path* path = Find(name);
  if (path == nullptr) {
    LogEngine().AddError("TSceneWorld.LoadMusic (" + name + ") File not found");
    return;
  }
  Sound.LoadSoundsOrMusicFromDir(name, path->parent_path().string() + "/");
}

fs::path UniqueLogPath(const std::string& folder, const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / folder;
  fs::create_directories(dir);
  std::random_device random;
  return dir / (name + "-" + std::to_string(random()) + std::to_string(random()) + ".log");
}

std::unique_ptr<FakeDialogHost> MakeSceneHost(TSceneWorld& world, const std::string& fileName,
                                              const std::string& text) {
  auto host = std::make_unique<FakeDialogHost>(&world.Surfaces);
  host->Archive = false;
  if (!text.empty())
    host->Files[fileName] = text;
  else if (const fs::path* path = world.Find(fileName))
    host->Files[fileName] = ReadAll(path->string());
  host->PictureLoader = [&world](const std::string& name) { return world.LoadPicture(name); };
  host->MusicLoader = [&world](const std::string& name) { world.LoadMusic(name); };
  return host;
}

std::string LastBlockedLabel(const FakeDialogHost& host) {
  const std::vector<std::string> blocks = host.CallsOf("BlockClicks ");
  return blocks.empty() ? std::string() : blocks.back().substr(12);
}

}  // namespace kav::test
