// The map on the screen: the picture at its scroll, the level markers, the effects and
// the figure, and what a press on the map does.
#include <algorithm>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameEntry.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

// Everything DrawMap paints goes onto this surface, in this order: the background or map picture,
// the markers, the map effect list, the windows, then the lit figure.
constexpr const char* kMemorySurface = "MemorySurface";

// The windows under which the map is drawn.
constexpr const char* kWindowsOverMap[] = {"WMap",          "WAbortLevel",    "WHint_UltimateMode",
                                           "WGameComplete", "WRadorAdvice",   "WUltimateQuest",
                                           "WHighScores",   "WComingSoon"};

// An empty or inverted rectangle holds no point. Left and Top are inside but Right and Bottom are
// not, so {0,0,10,10} holds (9,9) but not (10,0).
bool Holds(const TGameRect& r, TGamePoint p) {
  return r.Left < r.Right && r.Top < r.Bottom && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Moves a map rectangle into screen space by subtracting the scroll from its x edges only, since
// DrawMap's view scrolls sideways and always starts at y 0.
TGameRect Shifted(const TGameRect& r, std::int32_t dx) { return {r.Left - dx, r.Top, r.Right - dx, r.Bottom}; }

}  // namespace

// Episode is 1-based and level is 0-based. The pointer is into MapPoints, so it stays valid only
// while that vector is not resized.
const TGamePoint* TGame::MapPointAt(std::int32_t episode, std::int32_t level) const {
  if (episode >= 1 && static_cast<std::size_t>(episode) <= MapPoints.size() && level >= 0 &&
      level < kLevelsPerEpisode) {
    const std::vector<TGamePoint>& points = MapPoints[static_cast<std::size_t>(episode - 1)].Points;
    if (static_cast<std::size_t>(level) < points.size()) return &points[static_cast<std::size_t>(level)];
  }
  // Clamping keeps the key in range and gives each pair its own key, so each missing point warns
  // once even though drawing asks every frame. For example, episode 3, level 8 gives 3008.
  const std::int32_t key = std::clamp(episode, -1, 1000) * 1000 + std::clamp(level, -1, 999);
  if (std::find(MapPointsWarned.begin(), MapPointsWarned.end(), key) == MapPointsWarned.end()) {
    MapPointsWarned.push_back(key);
    kav::LogEngine().AddWarning("TGame.ShowMap - MapPoints.xml has no point for episode " + kav::IntToStr(episode) +
                                ", level " + kav::IntToStr(level + 1) + "; nothing is drawn there");
  }
  return nullptr;
}

std::vector<TGame::TMapMarker> TGame::MapMarkers(bool allEpisodes) const {
  std::vector<TMapMarker> markers;
  // When allEpisodes is false, only episodes up to the current one get markers. Either way the
  // count never exceeds kMapEpisodes.
  const std::int32_t episodes = allEpisodes ? kMapEpisodes : std::min(kMapEpisodes, CurrentEpisod);
  for (std::int32_t i = 1; i <= episodes; ++i)
    for (std::int32_t j = 0; j < kLevelsPerEpisode; ++j) {
      const TGamePoint* point = MapPointAt(i, j);
      if (!point) continue;
      // LevelMarks takes seven entries per episode, so episode 2, level 3 reads index 10. An index
      // past its end falls back to the plain done picture.
      const std::size_t mark = static_cast<std::size_t>((i - 1) * 7 + j);
      const char* picture = mark < LevelMarks.size() && LevelMarks[mark] == 1 ? "MapPointDoneSuper.png"
                                                                              : "MapPointDone.png";
      // Levels of the current episode at or after CurrentLevel are not done yet, so this overrides
      // either done picture.
      if (i == CurrentEpisod && j >= CurrentLevel) picture = "MapPoint.png";
      markers.push_back({picture, *point});
    }
  return markers;
}

TGameRect TGame::MapFigureRect() const {
  // MarkerPos is in map coordinates, and the rectangle is centred on its screen position. For
  // example, a 40x60 figure at (500,300) with scroll 100 covers (380,270) to (420,330).
  const std::int32_t x = MarkerPos.X - MapScrollPixels(), y = MarkerPos.Y;
  const std::int32_t left = x - MapFigureSize.X / 2, top = y - MapFigureSize.Y / 2;
  return {left, top, left + MapFigureSize.X, top + MapFigureSize.Y};
}

// Without services or a UI this is false, so DrawMap then shows only the background and effects.
bool TGame::MapDrawnUnder() const {
  if (!Services || !Services->Ui) return false;
  const std::string top = Services->Ui->TopWindow();
  return std::any_of(std::begin(kWindowsOverMap), std::end(kWindowsOverMap),
                     [&top](const char* w) { return top == w; });
}

void TGame::DrawMapPoint(const std::string& dest) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || !MapPointsVisible || UltimateMode || CurrentEpisod > kMapEpisodes) return;
  // The debug overlay shows every episode's markers and also outlines each episode's RectOnMap.
  const bool overlay = Services && Services->DebugOverlay && Services->DebugOverlay();
  const std::int32_t dx = MapScrollPixels();
  for (const TMapMarker& m : MapMarkers(overlay)) {
    // The size is picked by picture name, and the picture is centred on its point using that size.
    const TGamePoint size = m.Picture == "MapPoint.png"            ? MapPointSize
                            : m.Picture == "MapPointDoneSuper.png" ? MapPointSuperSize
                                                                   : MapPointDoneSize;
    if (size.X <= 0) continue;  // its picture is missing, as the opening said once
    s->Draw(m.Picture, dest, m.Centre.X - dx - size.X / 2, m.Centre.Y - size.Y / 2);
  }
  if (!overlay) return;
  for (std::size_t i = 0; i < MapPoints.size() && i < static_cast<std::size_t>(kMapEpisodes); ++i) {
    const TGameRect r = Shifted(MapPoints[i].RectOnMap, dx);
    const kav::TRect area{r.Left, r.Top, r.Right, r.Bottom};
    if (r.Left < r.Right && r.Top < r.Bottom) s->DrawRectangle(dest, &area, 0, 100);
  }
}

// The map picture covers the whole screen, so the black background is copied only
// when the map is not drawn or its picture is too small.
void TGame::DrawMap() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  const bool under = MapDrawnUnder();
  const std::int32_t dx = MapScrollPixels();
  // The map picture is only looked up while the map is drawn under the top window.
  const kav::TKavSurface* map = under ? s->GetSurface(kMapPicture) : nullptr;
  // The background is needed when the picture cannot fill the 800x600 view at this scroll. For
  // example, a scroll of 300 needs a picture at least 1100 wide and 600 high.
  if (!(map && map->Width >= dx + 800 && map->Height >= 600) && s->GetSurfaceIndex("BackGround") >= 0)
    s->DrawFlat("BackGround", kMemorySurface, 0, 0);
  if (under) {
    const kav::TRect view{dx, 0, dx + 800, 600};
    if (map) s->DrawFlat(kMapPicture, kMemorySurface, 0, 0, &view);
    DrawMapPoint(kMemorySurface);
  }
  // The map effects are drawn after the markers, so they appear over them.
  if (s->GetEffectListIndex(kMapList) >= 0)
    s->DrawEffectList(kMapList, kMemorySurface, static_cast<std::uint32_t>(NowTick()), 0, 0);
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  // The windows are drawn before the figure, so the lit figure stays visible over WMap.
  ui->DrawWindows();
  // The figure lights up under the mouse.
  const TGameRect figure = MapFigureRect();
  // The figure lights only on WMap with its story frame visible and the mouse inside the figure's
  // screen rectangle.
  if (ui->TopWindow() == "WMap" && ui->GetProperty("WMap_TFStory", "Visible") == "True" && Services->MousePos &&
      Holds(figure, Services->MousePos()) && s->GetSurfaceIndex(kMapFigure) >= 0)
    s->Draw(kMapFigure, kMemorySurface, figure.Left, figure.Top, 255, 0xFFFFFF, 100);
}

// The arrows are left to their buttons; the figure plays; a finished episode's area
// offers its Ultimate run, which this version does not have yet.
void TGame::MouseDownMap() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui || ui->TopWindow() != "WMap" || !Services->MousePos) return;
  const TGamePoint mouse = Services->MousePos();
  // While no advice step runs, a press on an arrow is left to its button. An arrow counts unless
  // its Visible property is exactly "False".
  if (MapAdviceStep == 0)
    for (const char* arrow : {"WMap_BLeft", "WMap_BRight"}) {
      const TGameRect r = ui->WidgetRect(arrow);
      if (ui->GetProperty(arrow, "Visible") != "False" && Holds(r, mouse)) return;
    }
  if (Holds(MapFigureRect(), mouse)) {
    // Clearing PassToWidgets keeps this press from also reaching the widgets.
    PassToWidgets = false;
    return MapPlay();
  }
  // During an advice step, only the figure answers a press.
  if (MapAdviceStep != 0) return;
  // Only the areas of finished episodes are tested, capped at the number of MapPoints entries.
  // Each area is moved into screen space first.
  const std::int32_t finished = std::min<std::int32_t>(FinishedEpisodes(), static_cast<std::int32_t>(MapPoints.size()));
  for (std::int32_t i = 0; i < finished; ++i)
    if (Holds(Shifted(MapPoints[static_cast<std::size_t>(i)].RectOnMap, MapScrollPixels()), mouse))
      return NotYet("TKavGameEngine._MouseDown_Map", "the Ultimate mode");
}
