#pragma once
// The parts of an episode the scene check looks at, as plain values: the four path
// graphs, the zones with their point indices and pictures, and the level settings that
// decide which zones can ever be in the agency. Filled from the game's own episode
// records (SceneLoad.h); the checks and the review picture read only this.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/ZoneTypes.h"

namespace scenecheck {

struct TScenePoint {
  int X = 0;
  int Y = 0;
};

struct TSceneGraph {
  std::vector<TScenePoint> Points;
  std::vector<std::pair<int, int>> Lines;  // point indices
};

// The graphs in the order the episode file lists them.
enum TGraphKind : int { kJenGraph = 0, kSofitGraph = 1, kOutGraph = 2, kInGraph = 3 };
inline constexpr int kGraphCount = 4;

struct TSceneRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TSceneZone {
  std::int32_t ID = 0;
  tZoneTypes Type = ztNone;
  // Point indices, -1 when unset: PosPers* in the inside graph (the street graph for
  // street ends and the entrance), PosJen* in the heroine graph.
  int PosPers = -1, PosPersIn = -1, PosPers2 = -1, PosPersIn2 = -1;
  int PosJen = -1, PosJenIn = -1;
  std::vector<int> PointsBuzy;     // inside points passed on the way to this cash-desk place
  std::vector<int> PointsAfterGo;  // inside points passed on the way out from it
  bool TwoPers = false;
  bool Buy = false;
  std::int32_t PersInZoneTime = 6000;
  std::string PictureSurface;  // the surface the game draws (empty: none)
  TScenePoint PosPicture;
  TSceneRect Rect;  // hit rectangle
};

struct TSceneModel {
  std::string BackPictureSurface;
  std::array<TSceneGraph, kGraphCount> Graphs;
  std::vector<TSceneZone> Zones;  // file order
  std::vector<int> SofitPoints;   // must-pass points of the opening walk
  std::vector<std::int32_t> StartZones;
  std::vector<std::vector<std::int32_t>> LevelAddZones;  // one list per level
  std::int32_t StartJenPos = -1;  // zone IDs
  std::int32_t CharLadyPos = -1;
};

}  // namespace scenecheck
