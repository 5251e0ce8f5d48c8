#pragma once
// Checks of the episode file as written, before the loader mends it: the loader turns
// an index out of range into -1 (and drops such a line), so only the text still shows
// it; and every file the episode names must be in the game folder.
#include <string>

#include "tools/scenecheck/SceneChecks.h"

class TGameFiles;

namespace scenecheck {

// xmlText: the episode file; files: the game folder's index (disk mode).
void CheckRawScene(const std::string& xmlText, const TGameFiles& files, TFindings& findings);

}  // namespace scenecheck
