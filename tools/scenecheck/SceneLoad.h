#pragma once
// Reads an episode with the game's own loader, from a game folder on disk, the way the
// game reads it in disk mode: every file found by its bare name in an index of the
// folder, every effect description of Data/Effects and every catalogue of Data/XMLS
// loaded first. The loader's warnings and errors are caught from the log and become
// findings.
#include <memory>
#include <string>

#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"
#include "tools/scenecheck/LogCatch.h"
#include "tools/scenecheck/SceneChecks.h"
#include "tools/scenecheck/SceneModel.h"

namespace scenecheck {

class TSceneSession {
 public:
  // gameFolder: the game folder (holding Data/); indexed at once.
  explicit TSceneSession(const std::string& gameFolder);
  TSceneSession(const TSceneSession&) = delete;
  TSceneSession& operator=(const TSceneSession&) = delete;

  // scene: a bare name looked up in the episode folder, or a path. Runs the loader
  // (every level too), adds the log's warnings and errors to `findings` as errors and
  // keeps the file's text. False when the file could not be read at all.
  bool Load(const std::string& scene, TFindings& findings);

  const std::string& FileName() const { return fileName_; }  // bare name of the episode
  const std::string& Text() const { return text_; }          // the file as written
  const TGameFiles& Files() const { return files_; }
  kav::TKavSurfaceEngine& Surfaces() { return surfaces_; }
  const TGame& Game() const { return game_; }

  // The loaded episode as the checks see it.
  TSceneModel Model() const;

 private:
  void LoadEffects();
  void LoadEpisodeEffectPictures();

  TLogCatch startUp_;    // what the set-up logs is no fault of the episode
  std::string gameDir_;  // with a trailing '/'
  std::string fileName_;
  std::string text_;
  kav::TKavSurfaceEngine surfaces_;
  TGameFiles files_;
  TGameServices services_;
  TGame game_;
};

}  // namespace scenecheck
