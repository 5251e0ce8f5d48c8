#include "tools/scenecheck/SceneLoad.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "game/ValueParsers.h"

namespace scenecheck {

namespace {

namespace fs = std::filesystem;

// Where the frame finds effect pictures (under Data/Pictures/).
constexpr const char* kEffectPictureFolders[] = {"Effects", "Fishes", "Title", "Dialogs", "Interface"};

std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());  // the same file wins a name every run
  return out;
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

TSceneGraph GraphOf(const TGraph& g) {
  TSceneGraph out;
  for (const TGamePoint& p : g.Points) out.Points.push_back({p.X, p.Y});
  for (const TGraphLine& l : g.Lines) out.Lines.emplace_back(l.A, l.B);
  return out;
}

TSceneZone ZoneOf(const TZones& z) {
  TSceneZone out;
  out.ID = z.ID;
  out.Type = z.Type;
  out.PosPers = z.PosPers;
  out.PosPersIn = z.PosPersIn;
  out.PosPers2 = z.PosPers2;
  out.PosPersIn2 = z.PosPersIn2;
  out.PosJen = z.PosJen;
  out.PosJenIn = z.PosJenIn;
  out.PointsBuzy.assign(z.PointsBuzy.begin(), z.PointsBuzy.end());
  out.PointsAfterGo.assign(z.PointsAfterGo.begin(), z.PointsAfterGo.end());
  out.TwoPers = z.TwoPers;
  out.Buy = z.Buy;
  out.PersInZoneTime = z.PersInZoneTime;
  out.PictureSurface = z.Picture;
  out.PosPicture = {z.PosPicture.X, z.PosPicture.Y};
  out.Rect = {z.Rect.Left, z.Rect.Top, z.Rect.Right, z.Rect.Bottom};
  return out;
}

}  // namespace

TSceneSession::TSceneSession(const std::string& gameFolder) : gameDir_(gameFolder) {
  if (!gameDir_.empty() && gameDir_.back() != '/') gameDir_ += '/';
  files_.FromArchive = false;
  files_.GameDir = gameDir_;
  files_.IndexFolder(FilesUnder(gameDir_));
  services_.Surfaces = &surfaces_;
  services_.Files = &files_;
  services_.Log = &kav::LogEngine();
  services_.Now = [] { return std::int64_t{0}; };
  services_.Random = [](int) { return 0; };
  game_.Services = &services_;
}

// Every effect description of the game and their pictures, as the frame loads them at
// start-up; faults of effects the episode does not use are not its faults and are not
// caught.
void TSceneSession::LoadEffects() {
  const std::string folder = gameDir_ + "Data/Effects/";
  surfaces_.LoadEffectsFromFiles(kav::GetFileListByMask(folder, "ef*.xml"), folder);
  for (const char* pictures : kEffectPictureFolders) {
    const std::string from = gameDir_ + "Data/Pictures/" + pictures + "/";
    if (fs::is_directory(from)) surfaces_.CreateSurfacesForAllEffectsFromFiles(from);
  }
}

// The pictures of the effects the episode names: a missing one is logged by the
// surface engine (and so caught).
void TSceneSession::LoadEpisodeEffectPictures() {
  const TEpisode& e = game_.Episod;
  std::vector<std::string> names;
  for (const auto* list : {&e.Effects, &e.EffectsInMap})
    for (const TEpisodeEffect& effect : *list) names.push_back(effect.FileName);
  for (const TFilmEffect& f : e.FilmEffects)
    for (const std::string* name : {&f.EffNoReady, &f.EffReady, &f.EffAction, &f.EffAction2}) names.push_back(*name);
  for (const TZones& z : e.Zones) names.push_back(z.EffInZone);
  for (const std::string& name : names)
    if (!name.empty() && surfaces_.GetEffectIndex(name) >= 0)
      surfaces_.CreateSurfacesForEffectFromFiles(name, gameDir_ + "Data/Pictures/Effects/");
}

bool TSceneSession::Load(const std::string& scene, TFindings& findings) {
  const bool bare = TGameFiles::IsBareName(scene);
  std::error_code ec;
  const fs::path path = bare ? fs::path(gameDir_ + kEpisodeFolder + scene) : fs::absolute(fs::path(scene), ec);
  fileName_ = path.filename().string();
  if (ec || !ReadText(path.string(), text_)) {
    findings.Error("cannot read " + path.string());
    return false;
  }
  LoadEffects();
  game_.LoadCatalogues();  // customer types, films and prices the episode refers to
  TLogCatch log;
  if (bare) {
    game_.LoadEpisod(fileName_, kEpisodeFolder);
  } else {
    // A file given by its path is read from its own folder; the files it names still
    // come from the game folder's index.
    files_.GameDir.clear();
    game_.LoadEpisod(fileName_, path.parent_path().string() + "/");
    files_.GameDir = gameDir_;
  }
  LoadEpisodeEffectPictures();
  for (int i = 0; i < game_.LevelCount(); ++i) game_.LoadLevel(i);
  for (const std::string& line : log.Problems()) findings.Error("game log: " + line);
  return true;
}

TSceneModel TSceneSession::Model() const {
  const TEpisode& e = game_.Episod;
  TSceneModel m;
  m.BackPictureSurface = e.BackPicture;
  m.Graphs[kJenGraph] = GraphOf(e.JenGraph);
  m.Graphs[kSofitGraph] = GraphOf(e.SofitGraph);
  m.Graphs[kOutGraph] = GraphOf(e.OutGraph);
  m.Graphs[kInGraph] = GraphOf(e.InGraph);
  for (const TZones& z : e.Zones) m.Zones.push_back(ZoneOf(z));
  m.SofitPoints.assign(e.SofitPoints.begin(), e.SofitPoints.end());
  m.StartZones.assign(e.StartZones.begin(), e.StartZones.end());
  m.StartJenPos = e.StartJenPos;
  m.CharLadyPos = e.CharLadyPos;
  for (const kav::TKavXMLTag* level : e.LevelTags) {
    std::vector<std::int32_t> add;
    try {
      add = AttrIntList(*level, "AddZones");
    } catch (const std::exception&) {
      // LoadLevel has reported it
    }
    m.LevelAddZones.emplace_back(add.begin(), add.end());
  }
  return m;
}

}  // namespace scenecheck
