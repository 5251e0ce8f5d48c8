// The map of the episodes with a clock the test moves: where it opens, scrolling by time
// (arrows, the screen edges, the wheel) with the effects following, the level markers,
// damaged map data, a press on the map, Play into the next level or the notice of an
// episode still to come, and the end of the story.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/fx/KavParticleEffect.h"
#include "engine/ui/KavInterfaceOwner.h"
#include "game/GameEntry.h"
#include "game/Map.h"
#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;

// The profile in memory: saves counted, the game's finish as the holder does it.
class TMapPlayer : public IGamePlayerData {
 public:
  int Saves = 0, Finishes = 0;
  void Load(TGame&) override {}
  bool Save(const TGame&) override { return ++Saves, true; }
  void ClearGame() override {}
  bool FinishGame(TGame& game) override {
    ++Finishes;
    game.TotalCoins = game.GameCompleteTotals().Total;
    game.CurrentEpisod = 1;
    game.CurrentLevel = 0;
    game.WinGame = 1;
    return Save(game);
  }
  std::int32_t GetInteger(const std::string&) const override { return 0; }
  void SetInteger(const std::string&, std::int32_t) override {}
};

// A point of the standard map: episode e (1..7) spans x 228 (e - 1) .. 228 e, its levels
// 40 px apart from 100 px into it.
TGamePoint StandardPoint(int e, int level) { return {228 * (e - 1) + 100 + 40 * level, 300}; }

// MapPoints.xml with `episodes` entries of `points` points each, placed by `at`; each
// episode has one completion effect at (10 e, 20) and the area of its district.
std::string MapText(int episodes, int points, TGamePoint (*at)(int, int) = StandardPoint) {
  std::string text = "<MapPoints>";
  for (int e = 1; e <= episodes; ++e) {
    const std::string n = std::to_string(e);
    text += "<Episode RectOnMap=\"" + std::to_string(228 * (e - 1)) + ",100," + std::to_string(228 * e) +
            ",500\" HintOnMap=\"1,2\"><Points>";
    for (int l = 0; l < points; ++l) {
      const TGamePoint p = at(e, l);
      text += "<P pos=\"" + std::to_string(p.X) + "," + std::to_string(p.Y) + "\"/>";
    }
    text += "</Points><EffectsInMapIfComplete><E FileName=\"efDone" + n + ".xml\" pos=\"" + std::to_string(10 * e) +
            ",20\"/></EffectsInMapIfComplete></Episode>";
  }
  return text + "</MapPoints>";
}

const char* const kFixedEffects[] = {"efMap_Korabl.xml", "efMap_Samolet.xml", "efMap_Smoke.xml",
                                     "efMap_Stars.xml",  "efMap_Vint.xml",    "efMap_Yahta1.xml",
                                     "efMap_Yahta2.xml", "efMap_Yahta3.xml",  "efMap_Yahta4.xml"};
const char* const kNames[] = {"West", "Pirat", "Fam", "Skaska", "Fant", "Sport", "Indeec"};

class MapScreen : public day_test::WorkingDay {
 protected:
  MapScreen() {
    services_.Player = &player_;
    services_.MousePos = [this] { return mouse_; };
    services_.BackToTitle = [this] {
      ++titles_;
      game_.State = TGameState::Title;
    };
    services_.FadeToBlack = [this] { ++fades_; };
    services_.Notify = [this](const std::string& text) { notices_.push_back(text); };
    services_.LastWheel = [this] { return wheel_; };
    services_.DebugOverlay = [this] { return overlay_; };
    services_.UiHandlers = &handlers_;
    services_.Methods = &methods_;
    RegisterMap(services_, game_);
    RegisterGameEntry(services_, game_);
    for (const char* s : {"MemorySurface", "BackGround"}) Picture(s, 800, 600, false);
    Picture(TGame::kMapPicture, 1600, 600, false);
    for (const char* s : {"MapPoint.png", "MapPointDone.png", "MapPointDoneSuper.png"}) Picture(s, 32, 32);
    Picture(TGame::kMapFigure, 40, 60);
    for (int i = 1; i <= 8; ++i) Picture("Rador_D" + std::to_string(i) + "_map.png", 40, 60);
    // Effects that last long enough for every scroll of a test.
    const std::string effect = folder_.Write("Data/Effects/efLong.xml", Replaced(episode_test::kEffect, "Lifetime=\"1\"", "Lifetime=\"100\""));
    std::vector<std::string> effects(std::begin(kFixedEffects), std::end(kFixedEffects));
    for (const char* n : kNames)
      for (const char* part : {"_Rays.xml", ".xml", "_Stars.xml"}) effects.push_back(std::string("efMap_Afisa_") + n + part);
    for (int e = 1; e <= 7; ++e) effects.push_back("efDone" + std::to_string(e) + ".xml");
    effects.push_back("efMirelOnMap.xml");
    for (const std::string& name : effects) EXPECT_TRUE(surfaces_.LoadEffectFromFile(name, effect)) << name;
  }

  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return episode_test::Replaced(std::move(text), from, to);
  }
  void Picture(const std::string& name, int w, int h, bool alpha = true) {
    ASSERT_TRUE(surfaces_.CreateSurface(name, w, h, "", alpha, 255)) << name;
  }
  void Points(const std::string& text) {
    ASSERT_TRUE(game_.LoadCatalogueText(TGame::TCatalogue::MapPoints, "MapPoints.xml", TGame::kCatalogueFolder, text));
  }
  // The map opened at episode e, level l.
  void Open(int e, int l) {
    game_.CurrentEpisod = e;
    game_.CurrentLevel = l;
    game_.ShowStoryMap();
  }
  void Press(const std::string& handler) { EXPECT_TRUE(handlers_.ExecMethod(handler, nullptr)) << handler; }
  // Map frames every `step` ms for `ms` ms.
  void Frames(Tick ms, Tick step) {
    for (const Tick end = now_ + ms; now_ < end;) {
      now_ += step;
      game_.TickMap();
    }
  }
  std::string Prop(const std::string& w, const std::string& p) { return windows_.GetProperty(w, p); }
  // The screen x of an effect instance of the list "Map" (NaN when it is not there).
  double EffectX(const std::string& name) {
    const kav::TKavParticleEffect* e = surfaces_.GetEffectFromList(name, TGame::kMapList);
    return e ? e->OffsetX : std::nan("");
  }
  std::vector<std::string> Warnings(const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : Lines('W'))
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }

  TMapPlayer player_;
  kav::TKavHandlerTable handlers_;
  TMethodRegistry methods_;
  TGamePoint mouse_{400, 300};
  int wheel_ = 0, titles_ = 0, fades_ = 0;
  bool overlay_ = false;
  std::vector<std::string> notices_;
};

// ---- Where the map opens -----------------------------------------------------------------

TEST_F(MapScreen, OpensWithTheCurrentLevelCentredWithinTheMap) {
  struct Case {
    std::int32_t x;
    double scroll;
    bool left, right;  // the arrows shown
  };
  const Case cases[] = {{300, 0, false, true}, {400, 0, false, true}, {650, 250, true, true},
                        {1200, 800, true, false}, {1500, 800, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Points("<MapPoints><E><Points><P pos=\"" + std::to_string(c.x) + ",300\"/></Points></E></MapPoints>");
    Open(1, 0);
    EXPECT_DOUBLE_EQ(game_.MapScroll, c.scroll);
    EXPECT_EQ(Prop("WMap_BLeft", "Visible"), c.left ? "True" : "False");
    EXPECT_EQ(Prop("WMap_BRight", "Visible"), c.right ? "True" : "False");
    EXPECT_EQ(game_.State, TGameState::Map);
    EXPECT_EQ(windows_.TopWindow(), "WMap");
    EXPECT_EQ(Prop("WMap_TFStory", "Visible"), "True");
  }
}

TEST_F(MapScreen, OpeningStartsTheDecorationsPostersCompletionEffectsAndTheFigure) {
  Points(MapText(7, 4));
  Open(3, 1);  // episodes 1 and 2 finished; point (3, 1) at x 596: scroll 196
  ASSERT_DOUBLE_EQ(game_.MapScroll, 196);
  std::vector<std::string> expected(std::begin(kFixedEffects), std::end(kFixedEffects));
  for (const char* n : {"West", "Pirat"})
    for (const char* part : {"_Rays.xml", ".xml", "_Stars.xml"}) expected.push_back(std::string("efMap_Afisa_") + n + part);
  expected.insert(expected.end(), {"efDone1.xml", "efDone2.xml", "efMirelOnMap.xml"});
  ASSERT_EQ(game_.MapEffectNames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(game_.MapEffectNames[i].Name, expected[i]);
  EXPECT_EQ(surfaces_.EffectListSize(TGame::kMapList), static_cast<int>(expected.size()));
  EXPECT_EQ(EffectX("efMap_Korabl.xml"), -196);
  EXPECT_EQ(EffectX("efDone2.xml"), 20 - 196);
  // The figure stands 3 px right of the point and its middle 3 px below it.
  EXPECT_EQ(game_.MarkerPos, (TGamePoint{596 + 3, 300 + 3 - 30}));
  EXPECT_EQ(EffectX("efMirelOnMap.xml"), 599 - 196);
  EXPECT_EQ(Prop("WMap_BPlay", "Visible"), "True");
  EXPECT_EQ(Prop("WMap_BPrizesRoom", "Visible"), "True");
}

TEST_F(MapScreen, AWonGameShowsEveryEpisodesPosters) {
  Points(MapText(7, 4));
  game_.WinGame = 1;
  Open(2, 0);
  int posters = 0;
  for (const auto& e : game_.MapEffectNames) posters += e.Name.rfind("efMap_Afisa_", 0) == 0;
  EXPECT_EQ(posters, 21);
}

// ---- Scrolling ---------------------------------------------------------------------------

// 200 px a second whatever the frame rate: two seconds move 400 px.
TEST_F(MapScreen, ScrollingMovesByTimeAtAnyFrameRate) {
  struct Case {
    const char* how;
    std::int32_t pointX;  // where the map opens: 300 -> scroll 0, 1500 -> 800
    TGamePoint mouse;
    const char* arrow;  // held down, or null
    double to;
  };
  const Case cases[] = {
      {"mouse at the right edge", 300, {799, 300}, nullptr, 400},
      {"mouse at the left edge", 1500, {0, 300}, nullptr, 400},
      {"right arrow held", 300, {400, 300}, "WMap_BRight", 400},
      {"left arrow held", 1500, {400, 300}, "WMap_BLeft", 400},
  };
  for (const Case& c : cases)
    for (const Tick step : {Tick{20}, Tick{1}}) {
      SCOPED_TRACE(std::string(c.how) + " every " + std::to_string(step) + " ms");
      Points("<MapPoints><E><Points><P pos=\"" + std::to_string(c.pointX) + ",300\"/></Points></E></MapPoints>");
      mouse_ = {400, 300};
      Open(1, 0);
      mouse_ = c.mouse;
      if (c.arrow) Press(std::string(c.arrow) + "_MouseDown");
      Frames(2000, step);
      EXPECT_NEAR(game_.MapScroll, c.to, 1e-6);
      if (c.arrow) Press(std::string(c.arrow) + "_MouseUp");
      mouse_ = {400, 300};
      Frames(500, step);
      EXPECT_NEAR(game_.MapScroll, c.to, 1e-6) << "still once let go";
      EXPECT_EQ(Prop("WMap_BLeft", "Visible"), "True");
      EXPECT_EQ(Prop("WMap_BRight", "Visible"), "True");
    }
}

// A frame after a long stall (the window was in the background) moves the map by at
// most a second's worth; a clock going back moves it not at all.
TEST_F(MapScreen, AStalledFrameMovesAtMostASecondsWorth) {
  struct Case {
    Tick gap;
    double to;
  };
  const Case cases[] = {{5000, 200}, {1000, 200}, {250, 50}, {-3000, 0}};
  Points(MapText(7, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    mouse_ = {400, 300};
    Open(1, 0);
    mouse_ = {799, 300};
    now_ += c.gap;
    game_.TickMap();
    EXPECT_DOUBLE_EQ(game_.MapScroll, c.to);
  }
}

TEST_F(MapScreen, ScrollingStopsAtTheMapsEndsAndTheArrowThereGoes) {
  Points(MapText(7, 4));
  Open(1, 0);
  mouse_ = {799, 300};
  Frames(6000, 20);
  EXPECT_DOUBLE_EQ(game_.MapScroll, 800);
  EXPECT_EQ(Prop("WMap_BRight", "Visible"), "False");
  EXPECT_EQ(Prop("WMap_BLeft", "Visible"), "True");
  mouse_ = {1, 300};
  Frames(6000, 20);
  EXPECT_DOUBLE_EQ(game_.MapScroll, 0);
  EXPECT_EQ(Prop("WMap_BLeft", "Visible"), "False");
}

// An arrow held to its end disappears under the mouse and never hears the release: the
// map must not run on by itself afterwards.
TEST_F(MapScreen, AnArrowHeldToItsEndLetsGo) {
  Points(MapText(7, 4));
  Open(1, 0);
  Press("WMap_BRight_MouseDown");
  Frames(5000, 20);
  ASSERT_DOUBLE_EQ(game_.MapScroll, 800);
  mouse_ = {1, 300};
  Frames(1000, 20);
  mouse_ = {400, 300};
  const double at = game_.MapScroll;
  Frames(1000, 20);
  EXPECT_DOUBLE_EQ(game_.MapScroll, at);
  EXPECT_DOUBLE_EQ(at, 600);
}

TEST_F(MapScreen, TheWheelScrollsAHundredPixelsAStep) {
  struct Case {
    std::int32_t steps;
    double from, to;
  };
  const Case cases[] = {{1, 400, 300}, {-1, 400, 500}, {3, 400, 100}, {-2, 0, 200}, {5, 300, 0}, {-9, 300, 800}};
  Points(MapText(7, 4));
  Open(1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " from " + std::to_string(c.from));
    game_.ScrollMapTo(c.from);
    wheel_ = c.steps;
    EXPECT_TRUE(methods_.Find("_MouseWheel_Map"));
    (*methods_.Find("_MouseWheel_Map"))();
    EXPECT_DOUBLE_EQ(game_.MapScroll, c.to);
  }
}

// The figure, the decorations and the completion effects keep their place on the map.
TEST_F(MapScreen, EffectsFollowTheScroll) {
  Points(MapText(7, 4));
  Open(2, 2);
  for (const double scroll : {0.0, 333.4, 800.0, 12.6}) {
    SCOPED_TRACE(scroll);
    game_.ScrollMapTo(scroll);
    const double dx = std::lround(scroll);
    EXPECT_EQ(EffectX("efMirelOnMap.xml"), game_.MarkerPos.X - dx);
    EXPECT_EQ(EffectX("efMap_Yahta4.xml"), -dx);
    EXPECT_EQ(EffectX("efMap_Afisa_West_Stars.xml"), -dx);
    EXPECT_EQ(EffectX("efDone1.xml"), 10 - dx);
  }
}

// ---- Markers -----------------------------------------------------------------------------

TEST_F(MapScreen, MarkersShowWhatIsDoneAndWhatIsToPlay) {
  Points(MapText(7, 4));
  game_.LevelMarks.assign(49, 0);
  game_.LevelMarks[1] = 1;          // episode 1 level 1 won at the expert goal
  game_.LevelMarks[7 + 3] = 1;      // episode 2 level 3
  game_.LevelMarks[14 + 2] = 1;     // episode 3 level 2: not played yet, still a plain marker
  Open(3, 2);
  struct Expect {
    int e, l;
    const char* picture;
  };
  const Expect expected[] = {
      {1, 0, "MapPointDone.png"}, {1, 1, "MapPointDoneSuper.png"}, {1, 2, "MapPointDone.png"},
      {1, 3, "MapPointDone.png"}, {2, 0, "MapPointDone.png"},      {2, 1, "MapPointDone.png"},
      {2, 2, "MapPointDone.png"}, {2, 3, "MapPointDoneSuper.png"}, {3, 0, "MapPointDone.png"},
      {3, 1, "MapPointDone.png"}, {3, 2, "MapPoint.png"},          {3, 3, "MapPoint.png"},
  };
  const std::vector<TGame::TMapMarker> markers = game_.MapMarkers(false);
  ASSERT_EQ(markers.size(), std::size(expected));
  for (std::size_t i = 0; i < markers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(markers[i].Picture, expected[i].picture);
    EXPECT_EQ(markers[i].Centre, StandardPoint(expected[i].e, expected[i].l));
  }
  EXPECT_EQ(game_.MapMarkers(true).size(), 28u) << "the debug overlay shows all seven episodes";
}

// The markers as drawn: a bright marker picture shows at its place on the dark map, and
// the debug overlay darkens the episodes' areas.
TEST_F(MapScreen, DrawingPutsTheMarkersAtTheirScrolledPlaces) {
  Points(MapText(7, 4));
  surfaces_.FillSurfaceByValue("MapPoint.png", 250);
  surfaces_.FillSurfaceByValue(TGame::kMapPicture, 40);
  Open(1, 1);  // point (1, 1) at x 140: scroll 0
  game_.ScrollMapTo(100);
  const auto pixel = [this](int x, int y) { return surfaces_.GetSurface("MemorySurface")->Row(y)[x * 3]; };
  game_.DrawMap();
  EXPECT_EQ(pixel(140 - 100, 300), 250) << "level 1's marker";
  EXPECT_EQ(pixel(220 - 100, 300), 250) << "level 3's marker";
  EXPECT_EQ(pixel(328 - 100, 300), 40) << "no marker in episode 2";
  EXPECT_EQ(pixel(500, 50), 40);
  overlay_ = true;
  game_.DrawMap();
  EXPECT_LT(pixel(328 - 100, 300), 250) << "episode 2's markers under its darkened area";
  EXPECT_LT(pixel(500, 200), 40) << "the areas darkened";
  EXPECT_EQ(pixel(500, 50), 40) << "outside every area";
}

TEST_F(MapScreen, TheMapIsDrawnOnlyUnderItsOwnWindows) {
  Points(MapText(7, 4));
  surfaces_.FillSurfaceByValue(TGame::kMapPicture, 40);
  Open(1, 0);
  const auto pixel = [this] { return surfaces_.GetSurface("MemorySurface")->Row(10)[30]; };
  for (const char* top : {"WComingSoon", "WAbortLevel", "WGameComplete"}) {
    windows_.ShowModal(top);
    surfaces_.FillSurfaceByValue("MemorySurface", 7);
    game_.DrawMap();
    EXPECT_EQ(pixel(), 40) << top;
    windows_.HideModal(top);
  }
  windows_.ShowModal("WSkillsUpgrade");
  game_.DrawMap();
  EXPECT_EQ(pixel(), 0) << "the black background";
}

// ---- Damaged map data --------------------------------------------------------------------

// Fewer episodes or points than the player needs, a stored level past the fourth: the
// missing points draw nothing, each said once, and the map still opens.
TEST_F(MapScreen, MissingPointsDrawNothingAndAreSaidOnce) {
  struct Case {
    const char* name;
    int episodes, points, e, l;
    std::size_t markers, warnings;  // the warnings: one per missing point asked for
    TGamePoint figure;
  };
  const Case cases[] = {
      {"two episodes of two points, episode 3", 2, 2, 3, 1, 4, 8, {-100, -100}},
      {"two episodes of two points, episode 2 level 5", 2, 2, 2, 5, 4, 5, {-100, -100}},
      {"a level past the fourth", 7, 4, 1, 4, 4, 1, {-100, -100}},
      {"no episodes at all", 0, 0, 1, 0, 0, 4, {-100, -100}},
      {"two points, level 1", 2, 2, 1, 1, 2, 2, {StandardPoint(1, 1).X + 3, 300 + 3 - 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points(MapText(c.episodes, c.points));
    ForgetLog();
    Open(c.e, c.l);
    EXPECT_EQ(game_.State, TGameState::Map);
    EXPECT_EQ(game_.MarkerPos, c.figure);
    for (int i = 0; i < 3; ++i) game_.DrawMap();
    EXPECT_EQ(game_.MapMarkers(false).size(), c.markers);
    EXPECT_EQ(Warnings("MapPoints.xml has no point").size(), c.warnings) << "each missing point once";
    EXPECT_TRUE(Lines('E').empty()) << Lines('E').front();
    mouse_ = {5, 5};
    (*methods_.Find("_MouseDown_Map"))();  // nothing breaks
  }
}

// A marker picture missing from a damaged installation is said once, when the map
// opens, not at every frame.
TEST_F(MapScreen, AMissingMarkerPictureIsSaidOnceNotEveryFrame) {
  Points(MapText(7, 4));
  surfaces_.DeleteSurface("MapPoint.png");
  ForgetLog();
  Open(1, 1);
  const std::size_t errors = Lines('E').size(), warnings = Lines('W').size();
  EXPECT_EQ(errors, 1u) << "the picture's load";
  for (int i = 0; i < 5; ++i) game_.DrawMap();
  EXPECT_EQ(Lines('E').size(), errors);
  EXPECT_EQ(Lines('W').size(), warnings);
  EXPECT_EQ(game_.MapMarkers(false).size(), 4u);
}

// ---- Pressing on the map -----------------------------------------------------------------

TEST_F(MapScreen, AFinishedEpisodesAreaOffersOnlyAHint) {
  Points(MapText(7, 4) + "");
  Open(3, 0);  // episodes 1 and 2 finished
  game_.ScrollMapTo(0);
  struct Case {
    TGamePoint at;
    bool hint;
  };
  const Case cases[] = {{{50, 150}, true}, {{300, 450}, true}, {{500, 150}, false}, {{50, 50}, false},
                        {{50, 550}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.X) + "," + std::to_string(c.at.Y));
    ForgetLog();
    mouse_ = c.at;
    (*methods_.Find("_MouseDown_Map"))();
    EXPECT_EQ(Hints("TKavGameEngine._MouseDown_Map - the Ultimate mode").size(), c.hint ? 1u : 0u);
    EXPECT_EQ(game_.State, TGameState::Map);
    EXPECT_EQ(windows_.TopWindow(), "WMap");
    EXPECT_EQ(player_.Saves, 0);
  }
}

TEST_F(MapScreen, AnEmptyAreaIsNeverHit) {
  Points("<MapPoints><E RectOnMap=\"100,100,100,400\"><Points><P pos=\"1000,300\"/></Points></E>"
         "<E RectOnMap=\"300,400,200,100\"><Points><P pos=\"1000,300\"/></Points></E>"
         "<E><Points><P pos=\"1000,300\"/></Points></E></MapPoints>");
  Open(4, 0);
  for (const TGamePoint at : {TGamePoint{100, 200}, TGamePoint{250, 200}, TGamePoint{0, 0}}) {
    mouse_ = at;
    (*methods_.Find("_MouseDown_Map"))();
  }
  EXPECT_TRUE(Hints("TKavGameEngine._MouseDown_Map").empty());
}

// ---- Play --------------------------------------------------------------------------------

// Episode 2 does not come with this version: the notice opens over the map and nothing
// changes, nothing is saved; its OK returns to the map.
TEST_F(MapScreen, PlayOnAnEpisodeStillToComeOpensTheNoticeOverTheMap) {
  WriteScene(episode_test::kScene);
  Points(MapText(7, 4));
  Open(2, 0);
  const std::vector<std::int32_t> owned = game_.Upgrades;
  for (const bool figure : {false, true}) {
    SCOPED_TRACE(figure ? "the figure" : "the Play button");
    ForgetLog();
    if (figure) {
      mouse_ = {game_.MarkerPos.X - game_.MapScrollPixels(), game_.MarkerPos.Y};
      (*methods_.Find("_MouseDown_Map"))();
    } else {
      Press("WMap_BPlay_MouseUp");
    }
    EXPECT_EQ(Hints("TKavGameEngine.WMap_BPlay_MouseUp - Scene2.xml is not part of this version of the game yet").size(),
              1u);
    EXPECT_EQ(windows_.Stack, (std::vector<std::string>{"WMap", "WComingSoon"}));
    EXPECT_EQ(game_.State, TGameState::Map);
    EXPECT_EQ(game_.CurrentEpisod, 2);
    EXPECT_EQ(game_.CurrentLevel, 0);
    EXPECT_EQ(game_.Upgrades, owned);
    EXPECT_EQ(player_.Saves, 0);
    EXPECT_TRUE(surfaces_.GetSurface(TGame::kMapPicture));
    Press("WComingSoon_BOk_MouseUp");
    EXPECT_EQ(windows_.Stack, (std::vector<std::string>{"WMap"}));
    EXPECT_EQ(titles_, 0);
    EXPECT_EQ(game_.State, TGameState::Map);
  }
}

TEST_F(MapScreen, PlayStartsTheLevelTheFigureStandsOn) {
  WriteScene(episode_test::kScene);
  Points(MapText(7, 4));
  game_.CurrentCoins = 0;  // nothing affordable: no shop
  Open(1, 1);
  Press("WMap_BPlay_MouseUp");
  EXPECT_EQ(game_.Episod.FileName, "Scene1.xml");
  EXPECT_EQ(game_.LevelIndex, 1);
  EXPECT_NE(game_.State, TGameState::Map);
  EXPECT_EQ(fades_, 0);
  EXPECT_EQ(player_.Saves, 0) << "only the first level of an episode saves";
  EXPECT_FALSE(surfaces_.GetSurface(TGame::kMapPicture)) << "the map picture is freed";
  EXPECT_TRUE(game_.MapEffectNames.empty());
}

TEST_F(MapScreen, PlayOnAnEpisodesFirstLevelAddsItsStartZonesAndSaves) {
  WriteScene(episode_test::kScene);
  Points(MapText(7, 4));
  game_.CurrentCoins = 0;
  game_.Upgrades = {20};
  Open(1, 0);
  Press("WMap_BPlay_MouseUp");
  EXPECT_EQ(game_.Upgrades, (std::vector<std::int32_t>{20, 101, 15, 30}));
  EXPECT_EQ(player_.Saves, 1);
}

TEST_F(MapScreen, PlayWithADamagedEpisodeGoesBackToTheTitle) {
  WriteScene(std::string(episode_test::kScene).substr(0, 300));
  Points(MapText(7, 4));
  Open(1, 2);
  Press("WMap_BPlay_MouseUp");
  EXPECT_EQ(titles_, 1);
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(player_.Saves, 0);
}

// ---- The end of the story ----------------------------------------------------------------

TEST_F(MapScreen, TheFinishedGameShowsItsTotalsAndIsSavedAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> caps;
    std::int32_t vips, coins;
    std::string prizes, prizesMoney, vipMoney, total;
    bool clamped;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"ordinary", {1, 2, 0, 0, 0, 0, 0, 0, 3}, 4, 10000, "6", "3000", "4000", "17000", false},
      {"huge awards", {kMax, kMax, 5}, 0, 10, "4294967299", "2147483649500", "0", std::to_string(kMax), true},
      {"huge VIPs", {0}, kMax, kMax, "0", "0", "2147483647000", std::to_string(kMax), true},
      {"negative edits", {-kMax, -kMax}, 0, 0, "-4294967294", "-2147483647000", "0",
       std::to_string(std::numeric_limits<std::int32_t>::min()), true},
  };
  Points(MapText(7, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetLog();
    player_ = TMapPlayer{};
    windows_.HideAllWindows();
    game_.Caps = c.caps;
    game_.VipCount = c.vips;
    game_.TotalCoins = c.coins;
    game_.WinGame = 0;
    game_.PlayerName = "Zoë";
    Open(8, 0);
    EXPECT_EQ(windows_.TopWindow(), "WGameComplete");
    EXPECT_EQ(Prop("WMap_BPlay", "Visible"), "False");
    EXPECT_EQ(Prop("WMap_BPrizesRoom", "Visible"), "False");
    EXPECT_EQ(Prop("WGameComplete_LMoneyCount", "Caption"), std::to_string(c.coins));
    EXPECT_EQ(Prop("WGameComplete_EName", "Caption"), "Zoë");
    EXPECT_EQ(Prop("WGameComplete_LPrizesCount", "Caption"), c.prizes);
    EXPECT_EQ(Prop("WGameComplete_LPrizesMoneyCount", "Caption"), c.prizesMoney);
    EXPECT_EQ(Prop("WGameComplete_LVIPMoneyCount", "Caption"), c.vipMoney);
    EXPECT_EQ(Prop("WGameComplete_LTotalCount", "Caption"), c.total);
    EXPECT_EQ(Warnings("the game's total is beyond").size(), c.clamped ? 1u : 0u);
    EXPECT_EQ(player_.Finishes, 1);
    EXPECT_EQ(player_.Saves, 1) << "the reset, the bonus and the win in one save";
    EXPECT_EQ(game_.WinGame, 1);
    EXPECT_EQ(game_.CurrentEpisod, 1);
    EXPECT_EQ(std::to_string(game_.TotalCoins), c.total);
    EXPECT_EQ(game_.MarkerPos, (TGamePoint{-100, -100}));
  }
}

// The trophy room and the skills window (only to look at) come back to the map.
TEST_F(MapScreen, TheTrophyRoomAndTheSkillsReturnToTheMap) {
  struct Case {
    const char* button;
    TGameState state;
    const char* window;
  };
  const Case cases[] = {{"WMap_BPrizesRoom_MouseUp", TGameState::Prizes, "WDecorations"},
                        {"WMap_BSkills_MouseUp", TGameState::Upgrade, "WSkillsUpgrade"}};
  Points(MapText(7, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open(1, 0);
    game_.ReturnMarker = TGame::kReturnTitle;
    Press(c.button);
    EXPECT_EQ(game_.State, c.state);
    EXPECT_EQ(windows_.TopWindow(), c.window);
    EXPECT_EQ(game_.ReturnMarker, TGame::kReturnMap);
  }
}

TEST_F(MapScreen, QuitAsksFirst) {
  Points(MapText(7, 4));
  Open(1, 0);
  Press("WMap_BQuit_MouseUp");
  EXPECT_EQ(windows_.TopWindow(), "WAbortLevel");
  EXPECT_EQ(game_.State, TGameState::Map);
}

}  // namespace
