/*
 * Helpers for episode loading. They pick the log and read a game file, logging why a read failed,
 * and they load pictures and report their sizes. After a read they check the episode:
 * CheckEpisodeIndices repairs every out-of-range point index with a warning. EpisodeIndicesValid
 * applies the same rules but only answers true or false. EpisodeMissingEssentials lists, in one
 * comma-separated string, the zone kinds and start zones the episode lacks.
 */
#include "game/EpisodeLoading.h"

#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"

// Falls back to the global log engine when there are no services or they carry no log.
kav::TKavLogEngine& GameLog(const TGameServices* services) {
  return services && services->Log ? *services->Log : kav::LogEngine();
}

bool ReadGameFile(const TGameServices* services, const std::string& prefix, const std::string& fileName,
                  const std::string& folder, std::string& bytes) {
  const TGameFiles* files = services ? services->Files : nullptr;
  // Without a file service the read counts as Missing and is logged as such.
  const TGameFiles::TRead read = files ? files->ReadFile(fileName, folder, bytes) : TGameFiles::TRead::Missing;
  if (read == TGameFiles::TRead::Ok) return true;
  kav::TKavLogEngine& log = GameLog(services);
  // A refused name gets a warning. A missing file gets an error, worded differently when files
  // come from an archive.
  if (read == TGameFiles::TRead::Refused)
    log.AddWarning(prefix + fileName + ") not a bare file name; refused");
  else if (files && files->FromArchive)
    log.AddError(prefix + fileName + ")  File not found in FileFolder");
  else
    log.AddError(prefix + fileName + ", " + folder + ")  File not found");
  return false;
}

TGamePoint GamePictureSize(const TGameServices* services, const std::string& name) {
  if (name.empty() || !services || !services->Surfaces) return {};
  return SurfaceSize(*services->Surfaces, name);
}

// The picture is loaded and its size is read back. An empty name, or missing services, surfaces or
// files, gives a default point (0,0 if TGamePoint defaults to zero) without loading anything.
TGamePoint LoadGamePicture(const TGameServices* services, const std::string& name) {
  if (name.empty() || !services || !services->Surfaces || !services->Files) return {};
  services->Files->LoadPicture(*services->Surfaces, name);
  return GamePictureSize(services, name);
}

// Street zones place their customers on the street graph; every other zone uses the inside graph.
bool ZoneStandsOnStreet(const TZones& zone) { return zone.Type == ztOutSide || zone.Type == ztOutSideIn; }

// ---- Point indices --------------------------------------------------------------------

namespace {

// Holds the episode only so that each warning can name its file.
class TIndexCheck {
 public:
  TIndexCheck(TEpisode& e, kav::TKavLogEngine& log) : e_(e), log_(log) {}

  // An index outside `graph` becomes -1, with a warning naming what holds it.
  void Index(std::int32_t& index, const TGraph& graph, const std::string& holder, std::string_view field) {
    // -1 is a valid "no point" and is left alone.
    if (index == -1 || InRange(index, graph)) return;
    Warn(holder + " " + std::string(field) + " " + std::to_string(index) + " out of range");
    index = -1;
  }
  // A list of points a walk must pass: entries outside the graph are dropped.
  void List(std::vector<std::int32_t>& list, const TGraph& graph, const std::string& holder, std::string_view field) {
    // Bad entries are removed instead of set to -1, because every entry of these lists is a point
    // a walk must pass.
    std::erase_if(list, [&](std::int32_t index) {
      if (InRange(index, graph)) return false;
      Warn(holder + " " + std::string(field) + " " + std::to_string(index) + " out of range");
      return true;
    });
  }
  void Lines(TGraph& graph, std::string_view name) {
    std::size_t n = 0;
    std::erase_if(graph.Lines, [&](const TGraphLine& line) {
      const std::size_t at = n++;
      if (InRange(line.A, graph) && InRange(line.B, graph)) return false;
      Warn(std::string(name) + " " + std::to_string(at) + " (" + std::to_string(line.A) + "," +
           std::to_string(line.B) + ") out of range");
      return true;
    });
  }
  void Warn(const std::string& text) { log_.AddWarning("TGame.LoadEpisod (" + e_.FileName + ") " + text); }

 private:
  static bool InRange(std::int32_t index, const TGraph& graph) {
    return index >= 0 && static_cast<std::size_t>(index) < graph.Points.size();
  }
  TEpisode& e_;
  kav::TKavLogEngine& log_;
};

// A place and its inner place: the inner one defaults to the place, and an inner one
// that holds the same bad index as its place goes with it, without a second warning.
void CheckPlacePair(TIndexCheck& check, std::int32_t& place, std::int32_t& inner, const TGraph& graph,
                    const std::string& holder, std::string_view placeName, std::string_view innerName) {
  // PosPers 9 and PosPersIn 9 in a 5-point graph both become -1 with one warning. PosPersIn 3
  // would stay and be checked on its own.
  const std::int32_t written = place;
  check.Index(place, graph, holder, placeName);
  if (place != written && inner == written) inner = -1;
  check.Index(inner, graph, holder, innerName);
}

void CheckZoneIndices(TIndexCheck& check, TZones& z, const TEpisode& e) {
  // The customer places of street zones are checked against OutGraph. PointsAfterGo and PointsBuzy
  // are always checked against InGraph.
  const TGraph& pers = ZoneStandsOnStreet(z) ? e.OutGraph : e.InGraph;
  const std::string holder = "zone " + std::to_string(z.ID);
  CheckPlacePair(check, z.PosPers, z.PosPersIn, pers, holder, "PosPers", "PosPersIn");
  CheckPlacePair(check, z.PosPers2, z.PosPersIn2, pers, holder, "PosPers2", "PosPersIn2");
  CheckPlacePair(check, z.PosJen, z.PosJenIn, e.JenGraph, holder, "PosJen", "PosJenIn");
  check.List(z.PointsAfterGo, e.InGraph, holder, "PointsAfterGo");
  check.List(z.PointsBuzy, e.InGraph, holder, "PointsBuzy");
}

}  // namespace

void CheckEpisodeIndices(TEpisode& e, kav::TKavLogEngine& log) {
  TIndexCheck check(e, log);
  check.Lines(e.JenGraph, "JenLines");
  check.Lines(e.SofitGraph, "SofitLines");
  check.Lines(e.OutGraph, "OutLines");
  check.Lines(e.InGraph, "InLines");
  for (TZones& z : e.Zones) CheckZoneIndices(check, z, e);
  // A SofitPoints entry may be -1; only out-of-range entries are reset.
  for (std::int32_t& index : e.SofitPoints) check.Index(index, e.SofitGraph, "Levels", "SofitPoints");
  // The opening walk passes four ceiling points and four lights are placed; a shorter
  // list would be read past its end.
  if (e.SofitPoints.size() < 4) {
    check.Warn("Levels SofitPoints " + std::to_string(e.SofitPoints.size()) + " of 4 points");
    // Two entries become four, the last two being -1.
    e.SofitPoints.resize(4, -1);
  }
  if (e.SofitPos.size() < 4) {
    check.Warn("SofitPos " + std::to_string(e.SofitPos.size()) + " of 4 points");
    // Missing light positions are filled with default points.
    e.SofitPos.resize(4, TGamePoint{});
  }
  // A customer without a seat turns round from inside point 1 to inside point 0.
  if (e.InGraph.Points.size() < 2)
    check.Warn("InPoints " + std::to_string(e.InGraph.Points.size()) + " points; inside points 0 and 1 are needed");
}

// Follows the same rules as CheckEpisodeIndices but changes nothing. Graph line ends and walk-list
// entries must be real points, while single places may also be -1.
bool EpisodeIndicesValid(const TEpisode& e) {
  auto point = [](std::int32_t index, const TGraph& graph, bool allowNone) {
    return (allowNone && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < graph.Points.size());
  };
  for (const TGraph* graph : {&e.JenGraph, &e.SofitGraph, &e.OutGraph, &e.InGraph})
    for (const TGraphLine& line : graph->Lines)
      if (!point(line.A, *graph, false) || !point(line.B, *graph, false)) return false;
  for (const TZones& z : e.Zones) {
    const TGraph& pers = ZoneStandsOnStreet(z) ? e.OutGraph : e.InGraph;
    for (std::int32_t index : {z.PosPers, z.PosPersIn, z.PosPers2, z.PosPersIn2})
      if (!point(index, pers, true)) return false;
    for (std::int32_t index : {z.PosJen, z.PosJenIn})
      if (!point(index, e.JenGraph, true)) return false;
    for (const std::vector<std::int32_t>* list : {&z.PointsAfterGo, &z.PointsBuzy})
      for (std::int32_t index : *list)
        if (!point(index, e.InGraph, false)) return false;
  }
  for (std::int32_t index : e.SofitPoints)
    if (!point(index, e.SofitGraph, true)) return false;
  return true;
}

// ---- Essentials -----------------------------------------------------------------------

std::string EpisodeMissingEssentials(const TEpisode& e) {
  // Zone types of 23 and above are left out of the counts.
  int count[23] = {};
  for (const TZones& z : e.Zones)
    if (z.Type < 23) ++count[z.Type];
  // A linear scan over the zones, so it works whether or not ZoneIndex has been built.
  auto hasId = [&](std::int32_t id) {
    for (const TZones& z : e.Zones)
      if (z.ID == id) return true;
    return false;
  };
  std::string missing;
  auto need = [&](bool ok, const std::string& what) {
    if (ok) return;
    if (!missing.empty()) missing += ", ";
    missing += what;
  };
  // One OutSide zone and no Kassa zone give "2 street ends (OutSide), a cash-desk place (Kassa)".
  // When nothing is missing, the result stays empty.
  need(count[ztOutSide] >= 2, "2 street ends (OutSide)");
  need(count[ztOutSideIn] >= 1, "an entrance (OutSideIn)");
  need(count[ztInSideOut] >= 1, "an exit (InSideOut)");
  need(count[ztBegin] >= 1, "a seat (Begin)");
  need(count[ztKassa] >= 1, "a cash-desk place (Kassa)");
  need(hasId(e.StartJenPos), "the zone StartJenPos " + std::to_string(e.StartJenPos));
  need(hasId(e.CharLadyPos), "the zone CharLadyPos " + std::to_string(e.CharLadyPos));
  return missing;
}
