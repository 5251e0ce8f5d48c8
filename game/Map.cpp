// The map of the episodes: opening it, scrolling it, its buttons, the way from it into
// the next level, and the end of the story.
#include "game/Map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameEntry.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// The handler name used in the log and in NotYet notices.
constexpr const char* kPlayHandler = "TKavGameEngine.WMap_BPlay_MouseUp";

// The decorations every map shows, placed at the map's top left corner.
constexpr const char* kFixedMapEffects[] = {
    "efMap_Korabl.xml", "efMap_Samolet.xml", "efMap_Smoke.xml",   "efMap_Stars.xml",   "efMap_Vint.xml",
    "efMap_Yahta1.xml", "efMap_Yahta2.xml",  "efMap_Yahta3.xml", "efMap_Yahta4.xml",
};

// The episodes' names in the effect files, episode 1 first.
constexpr const char* kEpisodeNames[TGame::kMapEpisodes] = {"West", "Pirat", "Fam", "Skaska",
                                                            "Fant", "Sport", "Indeec"};

// The pictures the map measures when it opens.
constexpr const char* kMarkerPictures[] = {"MapPointDone.png", "MapPoint.png", "MapPointDoneSuper.png",
                                           TGame::kMapFigure};

// The size is read into a default TGamePoint by GetSurfaceSize.
TGamePoint SizeOf(const kav::TKavSurfaceEngine& s, const std::string& name) {
  TGamePoint size;
  s.GetSurfaceSize(name, size.X, size.Y);
  return size;
}

// Does nothing when there is no UI.
void SetVisible(IGameInterface* ui, const std::string& widget, bool visible) {
  if (ui) ui->SetProperty(widget, "Visible", visible ? "True" : "False");
}

}  // namespace

// ---- Opening -----------------------------------------------------------------------------

void TGame::ShowStoryMap() {
  // The story frame and the episode points are turned on before ShowMap builds the rest.
  if (Services && Services->Ui) Services->Ui->SetProperty("WMap_TFStory", "Visible", "True");
  MapPointsVisible = true;
  ShowMap();
}

void TGame::ShowMap() {
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    kav::TKavSurfaceEngine* s = Surf();
    MapPointsWarned.clear();
    if (Services && Services->Sound) Services->Sound->PlayLevelMusic("_map.ogg");
    // Once CurrentEpisod goes past kMapEpisodes, for example after LevelCompleteOk increments it
    // at the end of the last episode, the play and prize buttons are hidden and the game-complete
    // window follows.
    const bool playing = CurrentEpisod < kMapEpisodes + 1;
    for (const char* widget : {"WMap_BPlay", "WMap_IEPlay", "WMap_BPrizesRoom"}) SetVisible(ui, widget, playing);
    UltimateMode = false;
    LoadMapPictures();
    if (ui) {
      ui->HideAllWindows();
      ui->ShowModal("WMap");
    }
    if (s && s->GetSurfaceIndex("BackGround") >= 0) s->FillSurfaceByValue("BackGround", 0);
    const Tick now = NowTick();
    // The episode is capped at kMapEpisodes, so a finished story centres on the last episode. The
    // point is placed 400 px from the left edge; for example, a point at X 1000 gives a scroll of
    // 600, clamped to 0..kMapScrollMax.
    const TGamePoint* centre = MapPointAt(std::min(kMapEpisodes, CurrentEpisod), CurrentLevel);
    MapScroll = std::clamp(centre ? centre->X - 400.0 : 0.0, 0.0, kMapScrollMax);
    MapScrollSpeed = 0.0;
    MapArrowHeld = false;
    MapLastTick = now;
    MapAdviceStep = 0;
    StartMapEffects(now);
    ChangeVisibleArrowInMap();
    State = TGameState::Map;
    // This comes after State is set to Map, so the game-complete window opens over the map.
    if (!playing) ShowGameComplete();
  } catch (...) {
    Log().AddError("TGame.ShowMap");
  }
}

// Besides the loading, each picture's size is recorded. The Rador pictures are numbered from 1;
// for example, index 0 loads "Rador_D1_map.png".
void TGame::LoadMapPictures() {
  kav::TKavSurfaceEngine* s = Surf();
  const TGameFiles* files = Services ? Services->Files : nullptr;
  if (!s || !files) return;
  s->DeleteSurface("title.jpg");
  for (std::size_t i = 0; i < RadorMapSizes.size(); ++i) {
    const std::string name = "Rador_D" + kav::IntToStr(static_cast<int>(i + 1)) + "_map.png";
    files->LoadPicture(*s, name);
    RadorMapSizes[i] = SizeOf(*s, name);
  }
  files->LoadPicture(*s, kMapPicture);
  for (const char* name : kMarkerPictures) files->LoadPicture(*s, name);
  MapPointDoneSize = SizeOf(*s, kMarkerPictures[0]);
  MapPointSize = SizeOf(*s, kMarkerPictures[1]);
  MapPointSuperSize = SizeOf(*s, kMarkerPictures[2]);
  MapFigureSize = SizeOf(*s, kMapFigure);
}

std::int32_t TGame::FinishedEpisodes() const {
  // A won game counts every episode as finished. Otherwise the count is the current episode minus
  // one, clamped; for example, episode 3 gives 2 and episode 1 gives 0.
  return WinGame == 1 ? kMapEpisodes : std::clamp(CurrentEpisod - 1, 0, kMapEpisodes);
}

// The list "Map" anew: the fixed decorations, the posters and completion effects of the
// finished episodes, and the heroine's figure on the level to play.
void TGame::StartMapEffects(Tick now) {
  // The name list is cleared even without a surface engine, so ScrollMapTo then has nothing to
  // move.
  MapEffectNames.clear();
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  RecreateEffectList(kMapList);
  for (const char* file : kFixedMapEffects) AddMapEffect(file, {0, 0}, now);
  const std::int32_t finished = FinishedEpisodes();
  for (std::int32_t i = 0; i < finished; ++i) {
    // For example, i = 1 adds efMap_Afisa_Pirat_Rays.xml, efMap_Afisa_Pirat.xml and
    // efMap_Afisa_Pirat_Stars.xml.
    const std::string poster = std::string("efMap_Afisa_") + kEpisodeNames[i];
    for (const char* part : {"_Rays.xml", ".xml", "_Stars.xml"}) AddMapEffect(poster + part, {0, 0}, now);
  }
  for (std::int32_t i = 0; i < finished && i < static_cast<std::int32_t>(MapPoints.size()); ++i)
    for (const TMapEffect& e : MapPoints[static_cast<std::size_t>(i)].EffectsInMapIfComplete)
      AddMapEffect(e.FileName, e.Pos, now);
  // The marker stays off-screen when no map point exists for the current episode and level.
  MarkerPos = {-100, -100};
  const TGamePoint* point = CurrentEpisod <= kMapEpisodes ? MapPointAt(CurrentEpisod, CurrentLevel) : nullptr;
  if (!point) return;
  // The figure is placed 3 px right and 3 px down of the point, raised by half its height.
  MarkerPos = {point->X + 3, point->Y + 3 - MapFigureSize.Y / 2};
  if (!(Services && Services->Ui && Services->Ui->GetProperty("WMap_TFUltimate", "Visible") == "True"))
    AddMapEffect("efMirelOnMap.xml", MarkerPos, now);
}

// One effect of the list, at its map place; a file named twice gets a second name.
void TGame::AddMapEffect(const std::string& file, TGamePoint pos, Tick now) {
  // Numbering starts at 2; for example, efMap_Smoke.xml added twice becomes "efMap_Smoke.xml#2"
  // the second time. Each effect is drawn at its map X minus the current scroll. Only effects the
  // list really holds are recorded for ScrollMapTo to move.
  std::string name = file;
  const auto taken = [&name](const TMapEffectPlace& p) { return p.Name == name; };
  for (int n = 2; std::any_of(MapEffectNames.begin(), MapEffectNames.end(), taken); ++n)
    name = file + "#" + kav::IntToStr(n);
  Surf()->AddEffectToList(name, kMapList, file, static_cast<std::uint32_t>(now), pos.X - MapScrollPixels(), pos.Y);
  if (Surf()->GetEffectFromList(name, kMapList)) MapEffectNames.push_back({name, pos});
}

// ---- Scrolling ---------------------------------------------------------------------------

std::int32_t TGame::MapScrollPixels() const { return static_cast<std::int32_t>(std::lround(MapScroll)); }

void TGame::ScrollMapTo(double scroll) {
  // NaN becomes 0. Each recorded effect moves to its map X minus the rounded scroll; for example,
  // Pos.X 900 with a scroll of 600.4 is drawn at 300.
  MapScroll = std::isnan(scroll) ? 0.0 : std::clamp(scroll, 0.0, kMapScrollMax);
  if (kav::TKavSurfaceEngine* s = Surf()) {
    const std::int32_t dx = MapScrollPixels();
    for (const TMapEffectPlace& e : MapEffectNames)
      if (s->GetEffectFromList(e.Name, kMapList)) s->SetPositionForEffectFromList(e.Name, kMapList, e.Pos.X - dx, e.Pos.Y);
  }
  ChangeVisibleArrowInMap();
}

// An arrow that goes away at its end of the map lets go of the scroll, since its
// release may never reach it.
void TGame::ChangeVisibleArrowInMap() {
  const std::int32_t scroll = MapScrollPixels();
  // The left arrow shows only when the scroll is above 0, and the right arrow only while the
  // scroll is below the whole-pixel maximum.
  const bool left = scroll > 0, right = scroll < static_cast<std::int32_t>(kMapScrollMax);
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  SetVisible(ui, "WMap_BLeft", left);
  SetVisible(ui, "WMap_BRight", right);
  if (MapArrowHeld && ((MapScrollSpeed < 0 && !left) || (MapScrollSpeed > 0 && !right))) {
    MapArrowHeld = false;
    MapScrollSpeed = 0.0;
  }
}

// The speed follows the arrows held and the mouse at a screen edge; the map moves by
// the speed times the time since the last frame, whatever the frame rate.
void TGame::TickMap() {
  const Tick now = NowTick();
  kav::TKavSurfaceEngine* s = Surf();
  if (s && s->GetEffectListIndex(kMapList) >= 0) s->UpdateEffectList(kMapList, static_cast<std::uint32_t>(now));
  // Elapsed time is kept within 0..1000 ms, so a long stall or a clock going backwards moves the
  // map by at most one second's worth of speed.
  const Tick elapsed = std::clamp<Tick>(now - MapLastTick, 0, 1000);
  MapLastTick = now;
  // With no mouse service the pointer is taken to be at the centre, so the screen edges never
  // scroll the map.
  const TGamePoint mouse = Services && Services->MousePos ? Services->MousePos() : TGamePoint{400, 300};
  // The leftmost two pixels and X 799 or more scroll the map. Elsewhere the speed drops to 0
  // unless an arrow button is held.
  if (mouse.X <= 1)
    MapScrollSpeed = -kMapScrollSpeed;
  else if (mouse.X >= 799)
    MapScrollSpeed = kMapScrollSpeed;
  else if (!MapArrowHeld)
    MapScrollSpeed = 0.0;
  if (MapScrollSpeed != 0.0) ScrollMapTo(MapScroll + MapScrollSpeed * static_cast<double>(elapsed) / 1000.0);
}

// A step away from the player scrolls towards the first episode.
void TGame::MouseWheelMap(std::int32_t steps) {
  // A positive step count lowers the scroll; each step moves the map by kMapWheelStep.
  if (steps != 0) ScrollMapTo(MapScroll - kMapWheelStep * steps);
}

// ---- Into the next level -----------------------------------------------------------------

// An episode this version does not ship changes nothing: the notice opens over the map.
void TGame::MapPlay() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  const auto backToTitle = [this] {
    if (Services && Services->BackToTitle) Services->BackToTitle();
  };
  // Once the story is finished, play leads back to the title.
  if (CurrentEpisod > kMapEpisodes) return backToTitle();
  if (!EpisodeInThisVersion(*this, CurrentEpisod)) {
    NotYet(kPlayHandler, EpisodeFileName(CurrentEpisod));
    if (ui) ui->ShowModal("WComingSoon");
    return;
  }
  // The map's picture and effect list are dropped before the episode loads.
  ReLoadSurf();
  if (kav::TKavSurfaceEngine* s = Surf()) {
    s->DeleteSurface(kMapPicture);
    if (s->GetEffectListIndex(kMapList) >= 0) s->DeleteEffectList(kMapList);
  }
  MapEffectNames.clear();
  // If either load fails, the player is told that the day cannot start and goes back to the title.
  if (!LoadEpisod(EpisodeFileName(CurrentEpisod)) || !LoadLevel(CurrentLevel)) {
    NotifyDayCannotStart(*this);
    return backToTitle();
  }
  // Only the first level of an episode adds the start zones, and it saves them at once.
  if (CurrentLevel == 0) {
    AddStartZones();
    if (Services && Services->Player) Services->Player->Save(*this);
  }
  // The shop opens only when the level allows it and at least one offer is affordable; only that
  // route fades to black.
  if (!Level.NotShowShop && AffordableOffers() > 0) {
    if (Services && Services->FadeToBlack) Services->FadeToBlack();
    ShowShop();
  } else {
    StartLevel();
  }
}

// ---- The end of the story ----------------------------------------------------------------

TGame::TGameCompleteTotals TGame::GameCompleteTotals() const {
  // Each prize counts 500 and each VIP 1000. The sum is taken in 64 bits and clamped to the int32
  // range, and Clamped records when that happened. For example, 10000 coins with 3 prizes and 2
  // VIPs make 10000 + 1500 + 2000 = 13500.
  TGameCompleteTotals t;
  for (const std::int32_t n : Caps) t.Prizes += n;
  t.PrizesMoney = t.Prizes * 500;
  t.VipMoney = std::int64_t{VipCount} * 1000;
  const std::int64_t total = std::int64_t{TotalCoins} + t.PrizesMoney + t.VipMoney;
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  t.Total = static_cast<std::int32_t>(std::clamp(total, lo, hi));
  t.Clamped = total < lo || total > hi;
  return t;
}

// The window shows what the story earned; the bonus, the story's reset and the win are
// saved at once, before the player may close the program.
void TGame::ShowGameComplete() {
  const TGameCompleteTotals t = GameCompleteTotals();
  if (t.Clamped)
    Log().AddWarning("TGame.ShowMap - the game's total is beyond the range of the money; shown as " +
                     kav::IntToStr(t.Total));
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
    const auto set = [ui](const char* widget, std::int64_t value) {
      ui->SetProperty(widget, "Caption", std::to_string(value));
    };
    set("WGameComplete_LMoneyCount", TotalCoins);
    ui->SetProperty("WGameComplete_EName", "Caption", PlayerName);
    set("WGameComplete_LVIPCount", VipCount);
    set("WGameComplete_LVIPMoneyCount", t.VipMoney);
    set("WGameComplete_LCustomersCount", PersCount);
    set("WGameComplete_LPrizesCount", t.Prizes);
    set("WGameComplete_LPrizesMoneyCount", t.PrizesMoney);
    set("WGameComplete_LTotalCount", t.Total);
  }
  // The saving is done before the window opens. Without a player object it is only logged.
  if (Services && Services->Player)
    Services->Player->FinishGame(*this);
  else
    Log().AddWarning("TGame.ShowMap - no player: the finished game is not saved");
  if (Services && Services->Ui) Services->Ui->ShowModal("WGameComplete");
}

// ---- Registration ------------------------------------------------------------------------

void RegisterMap(TGameServices& services, TGame& game) {
  services.State(THandlerKind::DrawMemorySurface, TGameState::Map, [&game] { game.DrawMap(); });
  services.State(THandlerKind::TickTimer, TGameState::Map, [&game] { game.TickMap(); });
  services.State(THandlerKind::MouseDown, TGameState::Map, [&game] { game.MouseDownMap(); });
  // With no wheel service the step count is 0, and MouseWheelMap ignores it.
  services.State(THandlerKind::MouseWheel, TGameState::Map,
                 [&services, &game] { game.MouseWheelMap(services.LastWheel ? services.LastWheel() : 0); });

  services.Widget("WMap_BPlay_MouseUp", [&game] { game.MapPlay(); });
  // A non-zero speed marks the arrow as held, which keeps TickMap from zeroing the speed.
  // Releasing an arrow sets the speed to 0 and clears the held flag.
  const auto arrow = [&game](double speed) {
    game.MapScrollSpeed = speed;
    game.MapArrowHeld = speed != 0.0;
  };
  services.Widget("WMap_BLeft_MouseDown", [arrow] { arrow(-TGame::kMapScrollSpeed); });
  services.Widget("WMap_BRight_MouseDown", [arrow] { arrow(TGame::kMapScrollSpeed); });
  services.Widget("WMap_BLeft_MouseUp", [arrow] { arrow(0.0); });
  services.Widget("WMap_BRight_MouseUp", [arrow] { arrow(0.0); });
  services.Widget("WMap_BQuit_MouseUp", [&services] {
    if (services.Ui) services.Ui->ShowModal("WAbortLevel");
  });
  // The trophy room and the skills view get kReturnMap so they can tell that they were opened from
  // the map.
  services.Widget("WMap_BPrizesRoom_MouseUp", [&game] { game.ShowTrophyRoom(TGame::kReturnMap); });
  services.Widget("WMap_BSkills_MouseUp", [&game] { game.ShowSkillsViewOnly(TGame::kReturnMap); });
}
