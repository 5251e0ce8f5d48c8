// The effects of the map of the seven episodes, from the built game folder, run in the list
// "Map" as the game starts them: the map's own effects at (-scroll, 0), so that their places
// are map coordinates; the completion fireworks at their "pos" of MapPoints.xml; the
// heroine's figure at her place; the Play button's glow at the button's corner. Each stays
// where the map picture keeps room for it, and the whole map with every effect running is
// written as two screens for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/KavEffectStore.h"
#include "engine/render/PngWriter.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TAVORIN_GAME_DIR) / "Data";
const char* const kEpisodes[] = {"West", "Pirat", "Fam", "Skaska", "Fant", "Sport", "Indeec"};

std::string FindPicture(const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(kData / "Pictures"))
    if (entry.path().filename() == name) return entry.path().string();
  return {};
}

struct TPointF {
  float X = 0, Y = 0;
};

// The episodes' billboards ("HintOnMap") and completion places ("pos") of the built
// MapPoints.xml, in episode order.
void ReadMapPoints(std::vector<TPointF>& billboards, std::vector<TPointF>& done) {
  std::ifstream in(kData / "XMLS" / "MapPoints.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::regex hint(R"(HintOnMap="(\d+),(\d+)\")"), effect(R"(FileName="efMapDone_\w+\.xml" pos="(\d+),(\d+)\")");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), hint); it != std::sregex_iterator(); ++it)
    billboards.push_back({std::stof((*it)[1]), std::stof((*it)[2])});
  for (auto it = std::sregex_iterator(s.begin(), s.end(), effect); it != std::sregex_iterator(); ++it)
    done.push_back({std::stof((*it)[1]), std::stof((*it)[2])});
}

class MapEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.CreateRotationBuffer(800, 800);
    engine_.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    engine_.AddEffectList("Map");
  }

  void LoadPicture(const std::string& name) {
    if (engine_.GetSurfaceIndex(name) >= 0) return;
    const std::string path = FindPicture(name);
    ASSERT_FALSE(path.empty()) << "the build makes " << name;
    const bool jpeg = name.size() > 4 && name.substr(name.size() - 4) == ".jpg";
    ASSERT_TRUE(jpeg ? engine_.CreateSurfaceByJPGFromFile(name, path) : engine_.CreateSurfaceByPNGFromFile(name, path))
        << name;
  }

  // The effect and the pictures its systems draw (once).
  void LoadEffect(const std::string& file) {
    if (!loaded_.insert(file).second) return;
    ASSERT_TRUE(engine_.LoadEffectFromFile(file, (kData / "Effects" / file).string())) << file;
    Start(file, 0, 0, 0);
    const TKavParticleEffect* e = engine_.GetEffectFromList(file, "Map");
    ASSERT_NE(e, nullptr);
    for (int s = 0; s < e->SystemCount(); ++s) LoadPicture(e->GetSystem(s)->Resource());
    engine_.DeleteEffectFromList(file, "Map");
  }

  void Start(const std::string& file, std::uint32_t time, int x, int y) {
    engine_.AddEffectToList(file, "Map", file, time, x, y);
  }

  std::vector<const TKavParticle*> Particles(const std::string& effect, int system) const {
    std::vector<const TKavParticle*> out;
    const TKavParticleEffect* e = engine_.GetEffectFromList(effect, "Map");
    if (e == nullptr || system >= e->SystemCount()) return out;
    const TKavParticleSystem* s = e->GetSystem(system);
    for (int i = 0; i < s->ParticleCount(); ++i) out.push_back(s->GetParticle(i));
    return out;
  }

  void Save(const std::string& name) {
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    WritePng(std::string(TAVORIN_TEST_OUTPUT_DIR) + "/" + name, frame->Width, frame->Height, frame->Pixels.data(),
             nullptr);
  }

  TKavSurfaceEngine engine_;
  std::set<std::string> loaded_;
};

// The things that stay in one place: the windmill's wheel turns about the hub of the
// tower drawn on the map, each yacht rides the swell at its mooring over the jetty, the heroine
// stands centred on her place under her spotlight, and the Play glow is centred on the
// button's plate.
TEST_F(MapEffects, StillThingsStayWhereTheMapKeepsRoomForThem) {
  struct Case {
    const char* File;
    int System;
    float X, Y, Slack;
  } cases[] = {
      {"efMap_Vint.xml", 0, 35, 185, 0.01f},     {"efMap_Yahta1.xml", 0, 290, 328, 1.01f},
      {"efMap_Yahta2.xml", 0, 335, 330, 1.01f},  {"efMap_Yahta3.xml", 0, 385, 327, 1.01f},
      {"efMap_Yahta4.xml", 0, 432, 329, 1.01f},  {"efMirelOnMap.xml", 1, 0, -0.7f, 0.71f},
      {"efMirelOnMap.xml", 0, 0, -14, 0.01f},    {"efMapPlayGlow.xml", 0, 118, 26, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " system " + std::to_string(c.System));
    LoadEffect(c.File);
    Start(c.File, 1000, 0, 0);
    float turned = 0, lowest = -1e9f, highest = 1e9f;
    for (std::uint32_t t = 1010; t <= 6010; t += 100) {
      engine_.UpdateEffectList("Map", t);
      const std::vector<const TKavParticle*> p = Particles(c.File, c.System);
      ASSERT_EQ(p.size(), 1u) << t;
      EXPECT_NEAR(p[0]->Position().x, c.X, c.Slack) << t;
      EXPECT_NEAR(p[0]->Position().y, c.Y, c.Slack) << t;
      turned = std::max(turned, std::abs(p[0]->Rotation()));
      lowest = std::max(lowest, p[0]->Position().y);
      highest = std::min(highest, p[0]->Position().y);
    }
    engine_.UpdateEffectList("Map", 1000 + 600000);
    ASSERT_EQ(Particles(c.File, c.System).size(), 1u) << "gone after ten minutes";
    if (std::string(c.File) == "efMap_Vint.xml") {
      EXPECT_GT(turned, 1.0f) << "the wheel turns";
    }
    if (std::string(c.File).rfind("efMap_Yahta", 0) == 0) {
      EXPECT_GT(lowest - highest, 1.5f) << "the yacht rides the swell";
    }
    engine_.DeleteEffectFromList(c.File, "Map");
  }
}

// The map draws every one of its effects in every frame, all seven episodes' posters and
// fireworks at once: nothing is scaled or tinted and only the windmill's wheel (one small
// picture) is turned, since a scaled, turned or tinted particle costs many times a plain
// one. Growing bursts and puffs step through frames of their pictures instead, and the
// bursts' colours are drawn in.
TEST_F(MapEffects, NothingIsScaledOrTintedAndOnlyTheWindmillTurns) {
  std::vector<std::string> files = {"efMap_Korabl.xml", "efMap_Samolet.xml", "efMap_Smoke.xml",  "efMap_Stars.xml",
                                    "efMap_Vint.xml",   "efMap_Yahta1.xml",  "efMap_Yahta2.xml", "efMap_Yahta3.xml",
                                    "efMap_Yahta4.xml", "efMirelOnMap.xml",  "efMapPlayGlow.xml"};
  for (const char* n : kEpisodes)
    for (const char* kind : {"_Rays.xml", ".xml", "_Stars.xml"}) files.push_back(std::string("efMap_Afisa_") + n + kind);
  for (const char* n : kEpisodes) files.push_back(std::string("efMapDone_") + n + ".xml");
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    LoadEffect(f);
    Start(f, 1000, 0, 0);
    for (std::uint32_t t = 1020; t <= 9000; t += 20) engine_.UpdateEffectList("Map", t);
    const TKavParticleEffect* e = engine_.GetEffectFromList(f, "Map");
    ASSERT_NE(e, nullptr);
    for (int s = 0; s < e->SystemCount(); ++s)
      for (const TKavParticle* p : Particles(f, s)) {
        EXPECT_FALSE(p->HasSizeMorph()) << "system " << s << " scales its picture";
        EXPECT_EQ(p->ColorValue(), 0.0f) << "system " << s << " tints its picture";
        EXPECT_EQ(p->HasRotation(), f == "efMap_Vint.xml") << "system " << s;
      }
    engine_.DeleteEffectFromList(f, "Map");
  }
}

// The ship sails right along its lane on the harbour for 36 s, faded in and out at the
// ends, and the next one sets out at once; it never sails over the lighthouse or the shore.
TEST_F(MapEffects, TheShipSailsItsLaneAndTheNextSetsOut) {
  LoadEffect("efMap_Korabl.xml");
  Start("efMap_Korabl.xml", 1000, 0, 0);
  float lastX = 0;
  for (std::uint32_t s = 0; s <= 80; s += 2) {
    engine_.UpdateEffectList("Map", 1010 + s * 1000);
    const std::vector<const TKavParticle*> ships = Particles("efMap_Korabl.xml", 0);
    ASSERT_FALSE(ships.empty()) << "the harbour is empty at " << s << " s";
    for (const TKavParticle* p : ships) {
      EXPECT_GE(p->Position().x, 330.0f) << s;
      EXPECT_LE(p->Position().x, 414.0f) << s;
      EXPECT_NEAR(p->Position().y, 286.0f, 1.5f) << s;
    }
    if (s == 18) {
      EXPECT_NEAR(ships.front()->Alpha(), 1.0f, 0.01f) << "seen in mid-harbour";
    }
    if (s > 0 && s < 34) {
      EXPECT_GT(ships.front()->Position().x, lastX) << "sailing right at " << s;
    }
    lastX = ships.front()->Position().x;
  }
}

// The plane crosses the whole map from beyond its right edge to beyond its left one in
// 45 s at the height of the flight line, once a minute, and is out of sight in between.
TEST_F(MapEffects, ThePlaneCrossesTheWholeSkyOnceAMinute) {
  LoadEffect("efMap_Samolet.xml");
  Start("efMap_Samolet.xml", 1000, 0, 0);
  // Between two flights it waits beyond the left edge, its banner's end (110 px right of
  // its centre) off the map.
  struct Moment {
    std::uint32_t Ms;
    bool OutOfSight;
    float X;
  } moments[] = {{10, false, 1730},  {22500, false, 800}, {44990, false, -130},
                 {52000, true, 0},   {60010, false, 1730}, {82500, false, 800}};
  for (const Moment& m : moments) {
    engine_.UpdateEffectList("Map", 1000 + m.Ms);
    const std::vector<const TKavParticle*> planes = Particles("efMap_Samolet.xml", 0);
    if (m.OutOfSight) {
      for (const TKavParticle* p : planes) EXPECT_LT(p->Position().x + 110, 0.0f) << m.Ms;
      continue;
    }
    ASSERT_EQ(planes.size(), 1u) << m.Ms;
    EXPECT_NEAR(planes[0]->Position().x, m.X, 2.0f) << m.Ms;
    EXPECT_NEAR(planes[0]->Position().y, 40.0f, 3.01f) << m.Ms;
  }
}

// Puffs rise from the two chimney tops of the sitcom street and drift a little right;
// the stars twinkle only in the sky above the roofs.
TEST_F(MapEffects, SmokeRisesFromTheChimneysAndStarsStayInTheSky) {
  LoadEffect("efMap_Smoke.xml");
  Start("efMap_Smoke.xml", 1000, 0, 0);
  const TPointF chimneys[] = {{525, 241}, {656, 229}};
  for (std::uint32_t t = 1500; t <= 20000; t += 500) {
    engine_.UpdateEffectList("Map", t);
    for (int c = 0; c < 2; ++c) {
      const std::vector<const TKavParticle*> puffs = Particles("efMap_Smoke.xml", c);
      EXPECT_GE(puffs.size(), 1u) << t;
      EXPECT_LE(puffs.size(), 6u) << t;
      for (const TKavParticle* p : puffs) {
        EXPECT_GE(p->Position().x, chimneys[c].X - 1) << t;
        EXPECT_LE(p->Position().x, chimneys[c].X + 15) << t;
        EXPECT_LE(p->Position().y, chimneys[c].Y + 1) << t;
        EXPECT_GE(p->Position().y, chimneys[c].Y - 43) << t;
      }
    }
  }
  LoadEffect("efMap_Stars.xml");
  Start("efMap_Stars.xml", 1000, 0, 0);
  std::size_t seen = 0;
  for (std::uint32_t t = 1100; t <= 30000; t += 300) {
    engine_.UpdateEffectList("Map", t);
    for (const TKavParticle* p : Particles("efMap_Stars.xml", 0)) {
      ++seen;
      EXPECT_GE(p->Position().x, 0.0f);
      EXPECT_LE(p->Position().x, 1600.0f);
      EXPECT_GE(p->Position().y, 6.0f);
      EXPECT_LE(p->Position().y, 230.0f) << "a star below the roofs";
    }
  }
  EXPECT_GT(seen, 100u);
}

// A finished episode's poster hangs centred on its billboard (the catalogue's HintOnMap),
// its rays are centred there too, its glints stay on the billboard's frame, and its
// fireworks burst above the billboard, three every 5.4 s.
TEST_F(MapEffects, PostersHangOnTheirBillboardsAndFireworksBurstAboveThem) {
  std::vector<TPointF> billboards, done;
  ReadMapPoints(billboards, done);
  ASSERT_EQ(billboards.size(), 7u);
  ASSERT_EQ(done.size(), 7u);
  for (std::size_t e = 0; e < 7; ++e) {
    const std::string n = kEpisodes[e];
    SCOPED_TRACE(n);
    const TPointF b = billboards[e];
    for (const std::string& file : {"efMap_Afisa_" + n + ".xml", "efMap_Afisa_" + n + "_Rays.xml"}) {
      LoadEffect(file);
      Start(file, 1000, 0, 0);
      engine_.UpdateEffectList("Map", 1000 + 600000);
      const std::vector<const TKavParticle*> p = Particles(file, 0);
      ASSERT_EQ(p.size(), 1u) << file;
      EXPECT_NEAR(p[0]->Position().x, b.X, 0.01f) << file;
      EXPECT_NEAR(p[0]->Position().y, b.Y, 0.01f) << file;
    }
    const TKavParticleEffect* poster = engine_.GetEffectFromList("efMap_Afisa_" + n + ".xml", "Map");
    ASSERT_NE(poster, nullptr);
    EXPECT_EQ(poster->GetSystem(0)->Resource(), "MapAfisa_" + n + ".png");
    const std::string stars = "efMap_Afisa_" + n + "_Stars.xml";
    LoadEffect(stars);
    Start(stars, 1000, 0, 0);
    for (std::uint32_t t = 1100; t <= 11000; t += 250) {
      engine_.UpdateEffectList("Map", t);
      for (const TKavParticle* p : Particles(stars, 0)) {
        EXPECT_LE(std::abs(p->Position().x - b.X), 50.01f) << t;
        EXPECT_LE(std::abs(p->Position().y - b.Y), 65.01f) << t;
      }
    }
    // The fireworks are drawn at their "pos"; their bursts lie above the poster.
    EXPECT_NEAR(done[e].X, b.X, 0.01f);
    EXPECT_NEAR(done[e].Y, b.Y, 0.01f);
    const std::string fireworks = "efMapDone_" + n + ".xml";
    LoadEffect(fireworks);
    Start(fireworks, 1000, static_cast<int>(done[e].X), static_cast<int>(done[e].Y));
    // Each burst keeps to the eight frames of one colour of the strip (the third to the
    // gold ones) and shows them all as it opens; outside a burst its frame is -1.
    float brightest[3] = {0, 0, 0};
    std::set<int> frames[3];
    for (std::uint32_t t = 1050; t <= 1000 + 2 * 5400; t += 20) {
      engine_.UpdateEffectList("Map", t);
      for (int s = 0; s < 3; ++s)
        for (const TKavParticle* p : Particles(fireworks, s)) {
          EXPECT_GE(p->Position().x, -86.01f);
          EXPECT_LE(p->Position().x, 86.01f);
          EXPECT_GE(p->Position().y, -118.01f);
          EXPECT_LE(p->Position().y, -34.0f) << "a burst over the poster";
          brightest[s] = std::max(brightest[s], p->Alpha());
          EXPECT_GE(p->Frame(), -1);
          EXPECT_LT(p->Frame(), 32);
          if (p->Frame() >= 0) frames[s].insert(p->Frame());
        }
    }
    for (int s = 0; s < 3; ++s) {
      EXPECT_GT(brightest[s], 0.9f) << "burst " << s << " never goes off";
      ASSERT_EQ(frames[s].size(), 8u) << "burst " << s;
      EXPECT_EQ(*frames[s].begin() % 8, 0) << "burst " << s;
      EXPECT_EQ(*frames[s].rbegin(), *frames[s].begin() + 7) << "burst " << s;
    }
    EXPECT_EQ(*frames[2].begin(), 0) << "the third burst is gold";
  }
}

// The whole map with every effect running, the three poster effects and the fireworks of
// all seven episodes and the heroine on the first level: both screens, for a person to
// look at, drawn as the game draws them (the map picture at (-scroll, 0), the list moved
// with it).
TEST_F(MapEffects, TheWholeMapWithEveryEffectIsWrittenForAPersonToLookAt) {
  std::vector<TPointF> billboards, done;
  ReadMapPoints(billboards, done);
  ASSERT_EQ(done.size(), 7u);
  LoadPicture("MapBack.jpg");
  std::vector<std::string> files = {"efMap_Korabl.xml", "efMap_Samolet.xml", "efMap_Smoke.xml",
                                    "efMap_Stars.xml",  "efMap_Vint.xml",    "efMap_Yahta1.xml",
                                    "efMap_Yahta2.xml", "efMap_Yahta3.xml",  "efMap_Yahta4.xml"};
  for (const char* n : kEpisodes)
    for (const std::string& f : {std::string("efMap_Afisa_") + n + "_Rays.xml", std::string("efMap_Afisa_") + n + ".xml",
                                 std::string("efMap_Afisa_") + n + "_Stars.xml"})
      files.push_back(f);
  for (const std::string& f : files) LoadEffect(f);
  for (const char* n : kEpisodes) LoadEffect(std::string("efMapDone_") + n + ".xml");
  LoadEffect("efMirelOnMap.xml");
  for (int scroll : {0, 800}) {
    for (const std::string& f : files) Start(f, 0, -scroll, 0);
    for (std::size_t e = 0; e < 7; ++e)
      Start(std::string("efMapDone_") + kEpisodes[e] + ".xml", 0, static_cast<int>(done[e].X) - scroll,
            static_cast<int>(done[e].Y));
    Start("efMirelOnMap.xml", 0, 33 - scroll, 423);
    // Frame by frame, as the game runs them (a system throws at most once an update).
    for (std::uint32_t t = 20; t <= 21300; t += 20) engine_.UpdateEffectList("Map", t);
    engine_.Draw("MapBack.jpg", "MemorySurface", -scroll, 0);
    engine_.DrawEffectList("Map", "MemorySurface", 21300, 0, 0);
    EXPECT_GE(engine_.EffectListSize("Map"), 30);
    Save(scroll == 0 ? "map-effects-left.png" : "map-effects-right.png");
    engine_.DeleteEffectList("Map");
    engine_.AddEffectList("Map");
  }
}

}  // namespace
}  // namespace kav
