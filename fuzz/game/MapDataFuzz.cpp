// Builds a MapPoints.xml and a player from the bytes and opens the map with them: the
// file through the catalogue loader (episodes, points, areas and completion effects,
// some attributes malformed, or the raw bytes as the file), the player's episode and
// level (in and out of range), Levels, Caps, VIPs, money and the won flag. Then the
// map's index work runs: ShowMap (the scroll centring the level, the effects, the
// figure, the finished game), scrolling by frames, the wheel and the edges, the
// markers and the drawing with and without the debug overlay, presses on the map. It
// checks:
// - every marker stands on a loaded point of an episode 1..7 and level 0..3, the
//   figure on the loaded point of the player's level or nowhere (-100, -100);
// - the scroll stays within 0..800 and every map effect where its map place says;
// - the finished game's totals: the 64-bit sums exact and the total the sum clamped
//   to 32 bits, flagged exactly when it had to be.
//
// Layout: one byte per decision, in the order below; missing bytes read as 0.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Below(int n) { return Byte() % n; }
  std::int32_t Int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<std::int32_t>(v);
  }
  std::string Rest() {
    std::string out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Windows as a stack; "Visible" written is read back.
class StackUi : public IGameInterface {
 public:
  std::vector<std::string> Stack;
  std::vector<std::pair<std::string, std::string>> Visible;
  void ShowModal(const std::string& w) override { Stack.push_back(w); }
  void HideModal(const std::string& w) override {
    const auto it = std::find(Stack.rbegin(), Stack.rend(), w);
    if (it != Stack.rend()) Stack.erase(std::next(it).base());
  }
  std::string TopWindow() const override { return Stack.empty() ? std::string() : Stack.back(); }
  bool HasObject(const std::string&) const override { return true; }
  void SetProperty(const std::string& w, const std::string& p, const std::string& v) override {
    if (p != "Visible") return;
    for (auto& e : Visible)
      if (e.first == w) return void(e.second = v);
    Visible.emplace_back(w, v);
  }
  std::string GetProperty(const std::string& w, const std::string& p) const override {
    if (p == "Visible")
      for (const auto& e : Visible)
        if (e.first == w) return e.second;
    return {};
  }
  void HideAllWindows() override { Stack.clear(); }
  TGameRect WidgetRect(const std::string& w) const override {
    if (w == "WMap_BLeft") return {0, 252, 48, 348};
    if (w == "WMap_BRight") return {752, 252, 800, 348};
    return {};
  }
};

const char* const kEffectNames[] = {"efMap_Korabl.xml", "efMap_Samolet.xml", "efMap_Smoke.xml",
                                    "efMap_Stars.xml",  "efMap_Vint.xml",    "efMap_Yahta1.xml",
                                    "efMap_Yahta2.xml", "efMap_Yahta3.xml",  "efMap_Yahta4.xml",
                                    "efMap_Afisa_West.xml", "efMirelOnMap.xml", "efDone0.xml",
                                    "efDone1.xml",      "efDone2.xml"};

// One particle that stays for a long time.
const char* const kEffect = R"(<ParticleEffect Name="Any" Lifetime="100">
  <Functions><Function Name="Still" Dim="1" Type="piecewise"><Script>Path (1) -- "1" (1); Ending Stop (1);</Script></Function></Functions>
  <Morphs><Morph Name="Keep" Dim="1"><Functions><Function Name="Still"/></Functions></Morph></Morphs>
  <Particles><Particle Name="Dot"><Parameter Name="Alpha" Dim="1" Morph="Keep"/></Particle></Particles>
  <ParticleSystems><ParticleSystem Name="Dot" Template="Dot"><InitParticles>1</InitParticles></ParticleSystem></ParticleSystems>
</ParticleEffect>)";

// The surfaces and effects every run shares (made once: they are what the shipped map
// has, and making them per run would only slow the search down).
kav::TKavSurfaceEngine& Surfaces() {
  static kav::TKavSurfaceEngine* s = [] {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    auto* e = new kav::TKavSurfaceEngine;
    e->CreateSurface("MemorySurface", 800, 600, "", false, 0);
    e->CreateSurface("BackGround", 800, 600, "", false, 0);
    for (const char* p : {"MapPoint.png", "MapPointDone.png", "MapPointDoneSuper.png"}) e->CreateSurface(p, 32, 32, "", true, 255);
    e->CreateSurface(TGame::kMapFigure, 40, 60, "", true, 255);
    const std::string path = (std::filesystem::temp_directory_path() / "tavorin-map-fuzz-effect.xml").string();
    std::ofstream(path) << kEffect;
    for (const char* name : kEffectNames) e->LoadEffectFromFile(name, path);
    return e;
  }();
  return *s;
}

struct World {
  TGameFiles files;
  StackUi ui;
  TGameServices services;
  TGame game;
  TGame::Tick now = 100000;
  TGamePoint mouse{400, 300};
  int wheel = 0;
  bool overlay = false;

  World() {
    files.FromArchive = true;  // an archive that holds nothing
    services.Files = &files;
    services.Surfaces = &Surfaces();
    services.Ui = &ui;
    services.Now = [this] { return now; };
    services.MousePos = [this] { return mouse; };
    services.LastWheel = [this] { return wheel; };
    services.DebugOverlay = [this] { return overlay; };
    services.Random = [](int) { return 0; };
    game.Services = &services;
    // The map picture: the whole width, or one too small to cover the screen.
    if (!Surfaces().GetSurface(TGame::kMapPicture)) Surfaces().CreateSurface(TGame::kMapPicture, 1600, 600, "", false, 0);
  }
};

std::string Number(Reader& in) {
  switch (in.Below(8)) {
    case 0: return "";
    case 1: return "x";
    case 2: return std::to_string(in.Int32());
    default: return std::to_string(in.Below(1800) - 100);
  }
}

std::string MapText(Reader& in) {
  if (in.Below(8) == 0) return in.Rest();
  std::string text = "<MapPoints>";
  const int episodes = in.Below(10);
  for (int e = 0; e < episodes; ++e) {
    text += "<Episode RectOnMap=\"" + Number(in) + "," + Number(in) + "," + Number(in) + "," + Number(in) +
            "\" HintOnMap=\"" + Number(in) + "," + Number(in) + "\"><Points>";
    const int points = in.Below(7);
    for (int p = 0; p < points; ++p) text += "<P pos=\"" + Number(in) + "," + Number(in) + "\"/>";
    text += "</Points><EffectsInMapIfComplete>";
    const int effects = in.Below(3);
    for (int k = 0; k < effects; ++k)
      text += "<E FileName=\"efDone" + std::to_string(in.Below(4)) + ".xml\" pos=\"" + Number(in) + "," + Number(in) +
              "\"/>";
    text += "</EffectsInMapIfComplete></Episode>";
  }
  return text + "</MapPoints>";
}

void MakePlayer(Reader& in, TGame& g) {
  g.CurrentEpisod = in.Below(13) - 2;
  g.CurrentLevel = in.Below(11) - 2;
  g.WinGame = in.Below(2);
  g.LevelMarks.resize(static_cast<std::size_t>(in.Below(60)));
  for (std::int32_t& m : g.LevelMarks) m = in.Below(3);
  g.Caps.resize(static_cast<std::size_t>(in.Below(13)));
  for (std::int32_t& c : g.Caps) c = in.Byte() & 1 ? in.Int32() : in.Below(5);
  g.VipCount = in.Byte() & 1 ? in.Int32() : in.Below(50);
  g.TotalCoins = in.Byte() & 1 ? in.Int32() : in.Below(100000);
}

bool IsLoadedPoint(const TGame& g, TGamePoint p) {
  for (std::size_t e = 0; e < g.MapPoints.size() && e < 7; ++e)
    for (std::size_t l = 0; l < g.MapPoints[e].Points.size() && l < 4; ++l)
      if (g.MapPoints[e].Points[l] == p) return true;
  return false;
}

void CheckMarkers(const TGame& g) {
  for (const bool all : {false, true})
    for (const TGame::TMapMarker& m : g.MapMarkers(all)) Check(IsLoadedPoint(g, m.Centre));
}

void CheckPlaces(World& w) {
  TGame& g = w.game;
  Check(g.MapScroll >= 0.0 && g.MapScroll <= TGame::kMapScrollMax);
  for (const TGame::TMapEffectPlace& e : g.MapEffectNames) {
    const kav::TKavParticleEffect* fx = Surfaces().GetEffectFromList(e.Name, TGame::kMapList);
    Check(fx != nullptr);
    Check(fx->OffsetX == static_cast<float>(e.Pos.X - g.MapScrollPixels()) && fx->OffsetY == static_cast<float>(e.Pos.Y));
  }
}

void CheckTotals(const TGame& g) {
  long double prizes = 0;
  for (const std::int32_t c : g.Caps) prizes += c;
  const TGame::TGameCompleteTotals t = g.GameCompleteTotals();
  Check(static_cast<long double>(t.Prizes) == prizes);
  Check(t.PrizesMoney == t.Prizes * 500 && t.VipMoney == std::int64_t{g.VipCount} * 1000);
  const long double total = static_cast<long double>(g.TotalCoins) + prizes * 500 + static_cast<long double>(g.VipCount) * 1000;
  const long double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  Check(t.Clamped == (total < lo || total > hi));
  Check(static_cast<long double>(t.Total) == std::clamp(total, lo, hi));
}

void RunMap(Reader& in, World& w) {
  TGame& g = w.game;
  const std::int32_t episode = g.CurrentEpisod, level = g.CurrentLevel;
  CheckTotals(g);
  g.ShowStoryMap();
  CheckMarkers(g);
  const TGamePoint* point = episode >= 1 && episode <= 7 ? g.MapPointAt(episode, level) : nullptr;
  if (point && episode <= 7)
    Check(g.MarkerPos.X == point->X + 3 && g.MarkerPos.Y == point->Y + 3 - 30);
  else
    Check(g.MarkerPos == (TGamePoint{-100, -100}));
  CheckPlaces(w);
  const int steps = in.Below(12);
  for (int k = 0; k < steps; ++k) {
    w.now += in.Below(200);
    w.mouse = {in.Below(4) == 0 ? 0 : in.Below(4) == 0 ? 799 : in.Below(800), in.Below(600)};
    w.overlay = in.Byte() & 1;
    switch (in.Below(4)) {
      case 0: g.TickMap(); break;
      case 1: g.MouseWheelMap(in.Below(21) - 10); break;
      case 2: g.DrawMap(); break;
      default: g.MouseDownMap(); break;
    }
    if (g.State != TGameState::Map) break;  // a press played: the map is gone
    CheckPlaces(w);
    CheckMarkers(g);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  World w;
  MakePlayer(in, w.game);
  const std::string text = MapText(in);
  w.game.LoadCatalogueText(TGame::TCatalogue::MapPoints, "MapPoints.xml", TGame::kCatalogueFolder, text);
  RunMap(in, w);
  return 0;
}
