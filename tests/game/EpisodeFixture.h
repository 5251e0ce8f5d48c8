#pragma once
// A small agency written as an episode file, and a game that reads it from a
// temporary game folder on disk: every essential zone, a film set with a picture,
// four graphs and two levels. Tests change single attributes of the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"
#include "tests/support/TestSupport.h"

namespace episode_test {

// An interface that knows a fixed set of object names.
class TNamesUi : public IGameInterface {
 public:
  std::set<std::string> Names;
  void ShowModal(const std::string&) override {}
  void HideModal(const std::string&) override {}
  std::string TopWindow() const override { return {}; }
  bool HasObject(const std::string& name) const override { return Names.count(name) > 0; }
  void SetProperty(const std::string&, const std::string&, const std::string&) override {}
  std::string GetProperty(const std::string&, const std::string&) const override { return {}; }
};

// Zones: 1, 2 street ends, 4 entrance, 5 exit, 6 no-seat place, 7 and 8 the heroine's
// and the cleaner's places, 101 and 102 seats, 15 cash desk, 30 film set with a
// 100 × 80 picture at (100,100), 20 role booth (Buy, shop caption), 201 cleaner.
inline const char* kScene = R"SCENE(<?xml version="1.0"?>
<Scene BackPicture="Back.png" DoorL="Door.png" DoorR="DoorWide.png" DoorRezim="1" DoorOpenWidth="0.5">
  <SofitPos>(10,10) (20,10) (30,10) (40,10)</SofitPos>
  <Graph>
    <JenPoints>(370,520) (300,400) (500,400) (600,400)</JenPoints>
    <JenLines>(0,1) (1,2) (2,3)</JenLines>
    <SofitPoints>(370,520) (300,400) (500,400) (600,400)</SofitPoints>
    <SofitLines>(0,1) (1,2) (2,3)</SofitLines>
    <OutPoints>(0,580) (800,580) (370,560)</OutPoints>
    <OutLines>(0,2) (2,1)</OutLines>
    <InPoints>(370,500) (330,480) (200,300) (300,300) (400,300) (500,300)</InPoints>
    <InLines>(0,1) (1,2) (2,3) (3,4) (4,5)</InLines>
  </Graph>
  <Films>
    <Film ID="1" ReplayTime="3"/>
    <Film ID="2" Sound="Clap"/>
    <Film ID="1"/>
  </Films>
  <FilmEffect1 Rect="1,2,3,4" EffNoReady="efNo.xml" EffNoReadyDuration="5000" EffReadyPos="7,8"/>
  <Zones>
    <Zone ID="1" Type="OutSide" PosPers="0"/>
    <Zone ID="2" Type="OutSide" PosPers="1"/>
    <Zone ID="4" Type="OutSideIn" PosPers="2" PosJen="0"/>
    <Zone ID="5" Type="InSideOut" PosPers="0"/>
    <Zone ID="6" Type="NoPlase" PosPers="1"/>
    <Zone ID="7" Type="Jen" PosJen="1"/>
    <Zone ID="8" Type="Jen" PosJen="3"/>
    <Zone ID="101" Type="Begin" PosPers="2" AfterZone="30 999"/>
    <Zone ID="102" Type="Begin" PosPers="3"/>
    <Zone ID="15" Type="Kassa" PosPers="3" PosJen="2" PointsBuzy="3 4" PointsAfterGo="1 0"/>
    <Zone ID="30" Type="Film" PosPers="4" PosPersIn="5" PosJen="2" Picture="Set.png" PosPicture="100,100" PersInZoneTime="4000"/>
    <Zone ID="20" Type="Role" PosPers="4" PosJen="2" Rect="10,20,30,40" Buy="True" ShopCaption="WResource_TFZones_LBooth"/>
    <Zone ID="201" Type="Picture" Picture="Set.png" PosPicture="0,0" Buy="1"/>
  </Zones>
  <Pictures>
    <Picture FileName="Deco.png" Pos="5,6"/>
  </Pictures>
  <Levels SofitPoints="0 1 2 3" StartZones="101 15 30" Recommendation="20" StartJenPos="7" CharLadyPos="8">
    <Level Music="_agency.ogg" VipTime="90">
      <Params LevelTime="240" PersDelay="3.0" Goal="5" ExGoal="8" PGarbage="0" Persons="Men1;Girl1"/>
    </Level>
    <Level NewPers="Girl1" AddZones="20" PosVip="(1,2) (3,4)" Vip="Girl1;Men1">
      <Params LevelTime="240" PersDelay="1.5" Goal="6" ExGoal="8" PGarbage="20" Persons="Men1;Girl1;Nobody" Prop="1 2 3"/>
    </Level>
  </Levels>
  <Ultimate><Goals>10 20 30</Goals></Ultimate>
  <Effects>
    <Effect FileName="efDust.xml" Pos="100,50" Time="0" List="Basic"/>
  </Effects>
</Scene>
)SCENE";

// One particle that stays put for a second.
inline const char* kEffect = R"(<ParticleEffect Name="Any" Lifetime="1">
  <Functions><Function Name="Still" Dim="1" Type="piecewise"><Script>Path (1) -- "1" (1); Ending Stop (1);</Script></Function></Functions>
  <Morphs><Morph Name="Keep" Dim="1"><Functions><Function Name="Still"/></Functions></Morph></Morphs>
  <Particles><Particle Name="Dot"><Parameter Name="Alpha" Dim="1" Morph="Keep"/></Particle></Particles>
  <ParticleSystems><ParticleSystem Name="Dot" Template="Dot"><InitParticles>1</InitParticles></ParticleSystem></ParticleSystems>
</ParticleEffect>)";

// The text with the first `from` replaced by `to` (the test fails when absent).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A picture of one colour, with a marked first column so a mirrored copy shows.
inline void WritePicture(const std::string& path, int w, int h) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 80);
  for (int y = 0; y < h; ++y) rgb[static_cast<std::size_t>(y) * w * 3] = 250;
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * h * 3, 255);
  ASSERT_TRUE(kav::WritePng(path, w, h, rgb.data(), alpha.data())) << path;
}

class EpisodeFixture : public ::testing::Test {
 protected:
  EpisodeFixture() : log_(folder_.PathOf("marked.log")) {
    WritePicture(folder_.PathOf("Data/Pictures/Set.png"), 100, 80);
    WritePicture(folder_.PathOf("Data/Pictures/Door.png"), 40, 70);
    WritePicture(folder_.PathOf("Data/Pictures/DoorWide.png"), 50, 60);
    WritePicture(folder_.PathOf("Data/Pictures/Deco.png"), 12, 14);
    WritePicture(folder_.PathOf("Data/Pictures/Back.png"), 8, 6);
    // The effects the scene names; the game loads every effect at start-up.
    const std::string effect = folder_.Write("Data/Effects/efAny.xml", kEffect);
    for (const char* name : {"efNo.xml", "efDust.xml"}) EXPECT_TRUE(surfaces_.LoadEffectFromFile(name, effect));
    files_.FromArchive = false;
    files_.GameDir = folder_.Dir();
    services_.Surfaces = &surfaces_;
    services_.Ui = &ui_;
    services_.Files = &files_;
    ui_.Names.insert("WResource_TFZones_LBooth");
    game_.Services = &services_;
    AddCatalogue();
  }

  // Customer types (the heroine first), films 1 and 2, prices of zones 20 and 201.
  void AddCatalogue();
  // The catalogues the game ships, from the game folder the files read from.
  void LoadShippedCatalogue();

  // Writes the episode under `name` and indexes the game folder.
  void WriteScene(const std::string& text, const std::string& name = "Scene1.xml") {
    folder_.Write("Data/XMLS_Levels/" + name, text);
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
    files_.IndexFolder(paths);
  }
  // From now on every file of the game folder comes from a resource archive, under its
  // bare name, as the shipped game reads them.
  void UseArchive() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.PathOf("Data")))
      if (entry.is_regular_file())
        entries.emplace_back(entry.path().filename().string(), kav::test::ReadAll(entry.path().string()));
    const std::string path = archiveFolder_.PathOf("game.zxc");
    kav::test::WriteAll(path, kav::test::ArchiveBytes(entries));
    archive_ = std::make_unique<kav::TFileFolder>(path);
    files_.Archive = archive_.get();
    files_.FromArchive = true;
  }
  bool Load(const std::string& text, const std::string& name = "Scene1.xml") {
    WriteScene(text, name);
    return game_.LoadEpisod(name);
  }
  const TZones& Zone(std::int32_t id) {
    const std::int32_t at = game_.GetZoneByID(id);
    EXPECT_GE(at, 0) << "zone " << id;
    return game_.Episod.Zones.at(static_cast<std::size_t>(at < 0 ? 0 : at));
  }
  std::vector<std::string> Lines(char kind) { return log_.Lines(kind); }
  void ForgetLog() { log_.Forget(); }

  kav::test::TempFolder folder_;
  kav::test::TempFolder archiveFolder_;
  std::unique_ptr<kav::TFileFolder> archive_;
  kav::test::MarkedLog log_;
  kav::TKavSurfaceEngine surfaces_;
  TNamesUi ui_;
  TGameFiles files_;
  TGameServices services_;
  TGame game_;
};

}  // namespace episode_test
