#pragma once
// The review picture of an episode (800 x 600 PNG): the background, every zone picture
// at its place with its hit rectangle and ID (faint when no level can hold the zone),
// and the four path graphs with their lines
// and numbered points, one colour per graph, with a legend in the top-right corner.
// The ceiling-light graph is drawn 3 pixels right of and below its place, since the
// agencies make it a copy of the heroine graph.
#include <cstdint>
#include <string>

#include "tools/scenecheck/SceneModel.h"

namespace kav {
class TKavSurfaceEngine;
}

namespace scenecheck {

// Colours (0x00BBGGRR) of the graphs, in TGraphKind order.
inline constexpr std::uint32_t kGraphColours[kGraphCount] = {0x3C5AFF, 0x00E6FF, 0xFFD200, 0x3CFF3C};

// Draws into a surface `surfaceName` of `surfaces` (made, 800 x 600) and writes it to
// `path`. Pictures the model names are taken from `surfaces` when they are there.
// False, with `error` set, when the file cannot be written.
bool WriteReviewPicture(kav::TKavSurfaceEngine& surfaces, const TSceneModel& scene, const std::string& path,
                        std::string& error);

}  // namespace scenecheck
