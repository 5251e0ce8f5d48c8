#pragma once
// The real engines, headless, loaded with the built game folder the way the program
// loads it from disk: the interface with its fonts and pictures in one language, the
// sound events, and on request the effects, pictures and sounds a scene names. A host
// for scenes plays the game's part: the scene file, pictures loaded as surfaces of their
// own name, and a record of what the scene asked of the game.
//
// The scene content check reads the shipped scenes against it, and the dry run plays
// them on it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "tests/engine/dialog/FakeDialogHost.h"

namespace kav::test {

class TSceneWorld {
 public:
  // `languageFile` empty: the interface's own captions.
  TSceneWorld(const std::filesystem::path& gameDir, const std::filesystem::path& languageFile);
  TSceneWorld(const TSceneWorld&) = delete;
  TSceneWorld& operator=(const TSceneWorld&) = delete;

  // The file of that bare name in the game folder (compared without regard to case);
  // nullptr when there is none.
  const std::filesystem::path* Find(const std::string& name) const;
  // The picture as the surface of its own name, unless that exists; one error when the
  // game folder has no such file. False when there is no surface after.
  bool LoadPicture(const std::string& name);
  // The effect descriptions of Data/Effects with these names, and their particles.
  void LoadEffects(const std::vector<std::string>& names);
  // The sound files of these events (every variant), so that playing them finds them.
  void LoadEventSounds(const std::vector<std::string>& events);
  // A music file of the game folder, unless it is loaded.
  void LoadMusic(const std::string& name);

  const std::filesystem::path GameDir;
  TKavSurfaceEngine Surfaces;
  TKavFontEngine Fonts;
  TKavInterfaceEngine Ui;
  TKavSound Sound;

 private:
  void LoadInterface(const std::filesystem::path& languageFile);
  std::map<std::string, std::filesystem::path> files_;  // lower-case bare name
};

// A log file of its own in the tests' output folder, under `folder`: parallel test
// processes never share one.
std::filesystem::path UniqueLogPath(const std::string& folder, const std::string& name);

// The game's side of a scene on the world above: the engine tests' fake host, reading the
// scene `fileName` (its `text`, or the game folder's file when that is empty) and loading
// pictures and music from the game folder, on disk as the program does without archive.
std::unique_ptr<FakeDialogHost> MakeSceneHost(TSceneWorld& world, const std::string& fileName,
                                              const std::string& text = {});
// The label the scene's last click block named; empty when it blocked none.
std::string LastBlockedLabel(const FakeDialogHost& host);

}  // namespace kav::test
