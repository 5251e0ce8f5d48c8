#pragma once
// The rules an episode must meet so that every walk the game makes has a path (the
// rules themselves are listed at the top of tools/scenecheck/main.cpp).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scenecheck/SceneModel.h"

namespace scenecheck {

struct TFinding {
  bool Error = true;  // false: a warning
  std::string Text;
};

class TFindings {
 public:
  void Error(std::string text) { List.push_back({true, std::move(text)}); }
  void Warning(std::string text) { List.push_back({false, std::move(text)}); }
  std::size_t Errors() const;
  std::size_t Warnings() const { return List.size() - Errors(); }

  std::vector<TFinding> List;
};

// The episode file's word for a zone type ("Role" for ztKabinka); "None" for ztNone.
std::string_view ZoneTypeWord(tZoneTypes type);
// A zone a customer is sent to for a wish: role booth, film set, fitting, photo,
// preview, camera.
bool IsStation(tZoneTypes type);
// The structural zones every agency has whatever the player owns.
bool IsStructural(tZoneTypes type);
// The zone can be in the agency in some level: structural, or owned from the start, added
// by a level, or sold in the shop; never the cleaner's shop items 201-203.
bool CanBePresent(const TSceneModel& scene, const TSceneZone& zone);

void CheckScene(const TSceneModel& scene, TFindings& findings);

}  // namespace scenecheck
