/*
 * Runs one episode file through the whole scene check and collects everything in one result. A
 * missing game folder or an unreadable file ends it early. After that the written text is checked,
 * and only an episode the loader accepted becomes a model that is checked and drawn.
 */
#include "tools/scenecheck/SceneCheck.h"

#include <filesystem>

#include "tools/scenecheck/ReviewPicture.h"
#include "tools/scenecheck/SceneLoad.h"
#include "tools/scenecheck/SceneRaw.h"

namespace scenecheck {

TSceneCheckResult CheckSceneFile(const std::string& gameFolder, const std::string& scene,
                                 const std::string& picturePath) {
  TSceneCheckResult result;
  result.FileName = std::filesystem::path(scene).filename().string();
  std::error_code ec;
  if (!std::filesystem::is_directory(gameFolder, ec)) {
    result.Findings.Error("no game folder at " + gameFolder);
    return result;
  }
  TSceneSession session(gameFolder);
  if (!session.Load(scene, result.Findings)) return result;
  CheckRawScene(session.Text(), session.Files(), result.Findings);
  if (session.Game().Episod.FileName.empty()) return result;  // the loader refused it (reported)
  const TSceneModel model = session.Model();
  CheckScene(model, result.Findings);
  // A picture failure lands in PictureError, kept apart from the findings.
  if (!picturePath.empty()) WriteReviewPicture(session.Surfaces(), model, picturePath, result.PictureError);
  return result;
}

}  // namespace scenecheck
