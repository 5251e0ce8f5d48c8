#pragma once
// The whole scene check of one episode file: the game's loader, the checks of the file
// as written, the checks of what was loaded, and the review picture.
#include <string>

#include "tools/scenecheck/SceneChecks.h"

namespace scenecheck {

struct TSceneCheckResult {
  std::string FileName;  // the episode's bare name, for the report lines
  TFindings Findings;
  std::string PictureError;  // the review picture could not be written
};

// gameFolder: the game folder; scene: a bare name in its episode folder or a path;
// picturePath: where the review picture goes (empty: none).
TSceneCheckResult CheckSceneFile(const std::string& gameFolder, const std::string& scene,
                                 const std::string& picturePath);

}  // namespace scenecheck
