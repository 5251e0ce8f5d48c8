// Reading an episode: records, defaults, pictures, point indices, the fresh-record
// swap and the shipped episode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/render/FileFolder.h"
#include "game/EpisodeLoading.h"
#include "tests/game/EpisodeFixture.h"

namespace episode_test {
namespace {

using EpisodeLoaderTest = EpisodeFixture;

// Loads the unchanged scene and checks at least one value from every section, then checks that the
// log holds the completion hint and no error.
TEST_F(EpisodeLoaderTest, ReadsEveryPartOfTheEpisode) {
  ASSERT_TRUE(Load(kScene));
  const TEpisode& e = game_.Episod;
  EXPECT_EQ(e.FileName, "Scene1.xml");
  EXPECT_EQ(e.BackPicture, "Back.png");
  EXPECT_EQ(e.DoorRezim, 1);
  // The fixture writes Door.png at 40×70 and DoorWide.png at 50×60, so the width 50 comes from the
  // right leaf and the height 70 from the left one.
  EXPECT_DOUBLE_EQ(e.DoorOpenWidth, 0.5);
  // Both leaves get the larger width (50) and the larger height (70) of the two.
  EXPECT_EQ(e.DoorWidth, 50);
  EXPECT_EQ(e.DoorHeight, 70);
  EXPECT_EQ(e.SofitPos.size(), 4u);
  EXPECT_EQ(e.JenGraph.Points.size(), 4u);
  ASSERT_EQ(e.InGraph.Lines.size(), 5u);
  EXPECT_EQ(e.InGraph.Lines[4].A, 4);
  EXPECT_EQ(e.InGraph.Lines[4].B, 5);
  EXPECT_EQ(e.OutGraph.Points[2], (TGamePoint{370, 560}));
  // kScene lists 13 zones, and the list keeps all of them in file order.
  EXPECT_EQ(e.Zones.size(), 13u);
  EXPECT_EQ(e.FilmEffects[0].EffNoReady, "efNo.xml");
  EXPECT_EQ(e.FilmEffects[0].EffNoReadyDuration, 5000);
  EXPECT_EQ(e.FilmEffects[0].Rect, (TGameRect{1, 2, 3, 4}));
  EXPECT_EQ(e.FilmEffects[0].EffReadyPos, (TGamePoint{7, 8}));
  ASSERT_EQ(e.Pictures.size(), 1u);
  // This size is read from Deco.png, which the fixture writes at 12×14; the file only gives the
  // position.
  EXPECT_EQ(e.Pictures[0].Width, 12);
  EXPECT_EQ(e.Pictures[0].Height, 14);
  EXPECT_EQ(e.Pictures[0].Pos, (TGamePoint{5, 6}));
  EXPECT_EQ(e.StartZones, (std::vector<std::int32_t>{101, 15, 30}));
  EXPECT_EQ(e.Recommendation, (std::vector<std::int32_t>{20}));
  EXPECT_EQ(e.SofitPoints, (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(e.StartJenPos, 7);
  EXPECT_EQ(e.CharLadyPos, 8);
  EXPECT_EQ(game_.LevelCount(), 2);
  EXPECT_EQ(e.UltimateGoals, (std::vector<std::int32_t>{10, 20, 30}));
  ASSERT_EQ(e.Effects.size(), 1u);
  EXPECT_EQ(e.Effects[0].List, "Basic");
  EXPECT_EQ(e.Effects[0].Pos, (TGamePoint{100, 50}));
  // The scene has every essential zone, so MissingEssentials returns an empty string.
  EXPECT_TRUE(game_.MissingEssentials().empty());
  const std::vector<std::string> hints = Lines('H');
  EXPECT_NE(std::find(hints.begin(), hints.end(), "TGame.LoadEpisod (Scene1.xml) - Done"), hints.end());
  EXPECT_EQ(Lines('E'), std::vector<std::string>{});
}

// Checks the values filled in for attributes a zone leaves out, and how GetZoneByID maps an ID to
// a position in the list.
TEST_F(EpisodeLoaderTest, ZoneDefaultsAndLookups) {
  ASSERT_TRUE(Load(kScene));
  const TZones& film = Zone(30);
  // The word "Film" maps to ztFootWears (TypeWordsAreExact lists the whole mapping).
  EXPECT_EQ(film.Type, ztFootWears);
  EXPECT_EQ(film.PosPersIn, 5);
  EXPECT_EQ(film.PosJenIn, 2);  // no PosJenIn: the heroine serves from PosJen
  EXPECT_EQ(film.PersInZoneTime, 4000);
  // With only PersInZoneTime given, the second time copies it.
  EXPECT_EQ(film.PersInZoneTime2, 4000);
  // The fill picture and both other pictures default to the zone's own Picture, and HlamMSize
  // takes that picture's 100×80 size.
  EXPECT_EQ(film.PictureZonaFill, "Set.png");
  EXPECT_EQ(film.PictureHlamM, "Set.png");
  EXPECT_EQ(film.PictureHlamW, "Set.png");
  EXPECT_EQ(film.HlamMSize, (TGamePoint{100, 80}));
  EXPECT_EQ(film.InShop, 1);
  // The suffix 10 matches the zone's position in the list (GetZoneByID(30) is 10 in the
  // failed-load test).
  EXPECT_EQ(film.EffectList, "ZonesEffectList_10");
  const TZones& seat = Zone(102);
  EXPECT_EQ(seat.PosPersIn, 3);  // no PosPersIn: the customer is served at PosPers
  // A zone without PosJen gets -1, and without PersInZoneTime it gets 6000.
  EXPECT_EQ(seat.PosJen, -1);
  EXPECT_EQ(seat.PersInZoneTime, 6000);
  // Positions follow file order: zone 1 is written first (0), zone 201 last (12), and a missing ID
  // such as 3 gives -1.
  EXPECT_EQ(game_.GetZoneByID(1), 0);
  EXPECT_EQ(game_.GetZoneByID(201), 12);
  EXPECT_EQ(game_.GetZoneByID(3), -1);
  const TZones& kassa = Zone(15);
  EXPECT_EQ(kassa.PointsBuzy, (std::vector<std::int32_t>{3, 4}));
  // The lists keep the order written in the file ("1 0" stays 1, 0); they are not sorted.
  EXPECT_EQ(kassa.PointsAfterGo, (std::vector<std::int32_t>{1, 0}));
}

// Type words match exactly and are case-sensitive; a wrong case, a prefixed word or an empty word
// gives ztNone, and the load still succeeds.
TEST_F(EpisodeLoaderTest, TypeWordsAreExact) {
  struct Case {
    const char* word;
    tZoneTypes type;
  } cases[] = {{"Begin", ztBegin},   {"Role", ztKabinka},     {"Film", ztFootWears}, {"Fitting", ztMakeUp},
               {"Kamera", ztKamera}, {"Jen", ztJen},          {"Vedro", ztVedro},    {"role", ztNone},
               {"FILM", ztNone},     {"ztFilm", ztNone},      {"", ztNone}};
  for (const Case& c : cases) {
    // Each case reloads the scene with zone 102's type word replaced.
    ASSERT_TRUE(Load(Replaced(kScene, R"(ID="102" Type="Begin")", std::string(R"(ID="102" Type=")") + c.word + "\"")));
    EXPECT_EQ(Zone(102).Type, c.type) << c.word;
  }
}

// The picture sits at (100,100) and is 100×80. A Role zone's rectangle is therefore
// (100,100,100+100,100+80) = (100,100,200,180), and a Film zone widens it by 30 on each side to
// (70,70,230,210).
TEST_F(EpisodeLoaderTest, HitRectangles) {
  struct Case {
    const char* type;
    TGameRect rect;
  } cases[] = {
      // A film set's rectangle is 30 px larger on every side: 60 px wider and higher.
      {"Film", {70, 70, 230, 210}},
      {"Role", {100, 100, 200, 180}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(Replaced(kScene, R"(ID="30" Type="Film")", std::string(R"(ID="30" Type=")") + c.type + "\"")));
    EXPECT_EQ(Zone(30).Rect, c.rect) << c.type;
    // The picture size comes from Set.png whatever the zone type.
    EXPECT_EQ(Zone(30).PictureWidth, 100);
    EXPECT_EQ(Zone(30).PictureHeight, 80);
  }
  // Without a picture the rectangle is written in the file.
  EXPECT_EQ(Zone(20).Rect, (TGameRect{10, 20, 30, 40}));
}

// With Flip the zone uses a mirrored copy named with a "Flip" prefix. The small shop copy gets an
// "S_" prefix and is 80% of the picture: 100×80 becomes 80×64.
TEST_F(EpisodeLoaderTest, SmallShopCopyAndFlippedPicture) {
  ASSERT_TRUE(Load(Replaced(kScene, R"(Picture="Set.png" PosPicture="100,100")",
                            R"(Picture="Set.png" PosPicture="100,100" Flip="True")")));
  const TZones& film = Zone(30);
  EXPECT_EQ(film.Picture, "FlipSet.png");
  EXPECT_EQ(film.SmallPicture, "S_FlipSet.png");
  EXPECT_EQ(film.PictureZonaFill, "FlipSet.png");
  const kav::TKavSurface* small = surfaces_.GetSurface("S_FlipSet.png");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Width, 80);
  EXPECT_EQ(small->Height, 64);
  // The marked first column of the picture is the last one of the mirrored copy.
  const kav::TKavSurface* flipped = surfaces_.GetSurface("FlipSet.png");
  ASSERT_NE(flipped, nullptr);
  // Pixels take three bytes each, so (Width-1)*3 is the first byte of the last pixel in row 3. It
  // must equal the marked byte 250 of the source's first pixel.
  EXPECT_EQ(flipped->Row(3)[(flipped->Width - 1) * 3], surfaces_.GetSurface("Set.png")->Row(3)[0]);
  // The first pixel of the mirrored copy holds the plain colour 80, not the mark.
  EXPECT_NE(flipped->Row(3)[0], surfaces_.GetSurface("Set.png")->Row(3)[0]);
  // Without Flip the picture keeps its name; zone 201 shares it.
  EXPECT_EQ(Zone(201).Picture, "Set.png");
  // A small copy is also made for a picture that is not flipped.
  EXPECT_NE(surfaces_.GetSurface("S_Set.png"), nullptr);
}

// Film slots are matched to the catalogue films by ID: IDs 1 and 2 sit at catalogue positions 0
// and 1.
TEST_F(EpisodeLoaderTest, FilmSlots) {
  ASSERT_TRUE(Load(kScene));
  // A third film slot is ignored.
  ASSERT_EQ(game_.Episod.Films.size(), 2u);
  EXPECT_EQ(game_.Episod.Films[0].ID, 1);
  EXPECT_EQ(game_.Episod.Films[0].FilmIndex, 0);
  EXPECT_EQ(game_.Episod.Films[0].ReplayTime, 3);
  EXPECT_EQ(game_.Episod.Films[1].FilmIndex, 1);
  EXPECT_EQ(game_.Episod.Films[1].Sound, "Clap");
  // The log is cleared so that only the second load's warnings are compared.
  ForgetLog();
  // ID 9 is not in the catalogue, so slot 1 gets FilmIndex -1 and a warning naming the slot.
  ASSERT_TRUE(Load(Replaced(kScene, R"(<Film ID="2" Sound="Clap"/>)", R"(<Film ID="9"/>)")));
  EXPECT_EQ(game_.Episod.Films[1].FilmIndex, -1);
  EXPECT_EQ(Lines('W'), (std::vector<std::string>{"LoadEpisode FilmsID not found 1, ID=9"}));
}

// Zone references are resolved after all zones are read, so an ID written later in the file still
// resolves, and an unknown ID gives -1.
TEST_F(EpisodeLoaderTest, ForwardZoneReferencesResolve) {
  const std::string text =
      Replaced(kScene, R"(<Zone ID="102" Type="Begin" PosPers="3"/>)",
               R"(<Zone ID="102" Type="Begin" PosPers="3" UnVisibleIfZone="201 101 77"/>)");
  ASSERT_TRUE(Load(text));
  // Zone 101 names zone 30 written after it, and an unknown 999.
  EXPECT_EQ(Zone(101).AfterZonePos, (std::vector<std::int32_t>{game_.GetZoneByID(30), -1}));
  // Zone 201 sits at position 12 and zone 101 at position 7; 77 is not a zone.
  EXPECT_EQ(Zone(102).UnVisibleIfZonePos, (std::vector<std::int32_t>{12, 7, -1}));
}

// Prices come from the catalogue's ZonesPrices; zone 30 has no Buy and gets 0. With
// DrawFrameOnMouseOver the game makes an outline surface named after the picture plus "Frame5", 32
// px wider and higher than 100×80.
TEST_F(EpisodeLoaderTest, PriceCaptionAndOutline) {
  ASSERT_TRUE(Load(Replaced(kScene, R"(ID="30" Type="Film")", R"(ID="30" Type="Film" DrawFrameOnMouseOver="1")")));
  EXPECT_EQ(Zone(20).Price, 3000);
  EXPECT_EQ(Zone(201).Price, 8000);
  EXPECT_EQ(Zone(30).Price, 0);  // not sold
  const kav::TKavSurface* outline = surfaces_.GetSurface("Set.pngFrame5");
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->Width, 132);
  EXPECT_EQ(outline->Height, 112);
  EXPECT_TRUE(Lines('W').empty());
  // With no known interface names, the ShopCaption of zone 20 (position 11) is not found, and only
  // a warning is given.
  ui_.Names.clear();
  ForgetLog();
  ASSERT_TRUE(Load(kScene));
  EXPECT_EQ(Lines('W'),
            (std::vector<std::string>{"LoadZones Zobes[11] () not found ShopCaption =WResource_TFZones_LBooth"}));
}

// The fixture loaded only efNo.xml and efDust.xml into the surface engine, so each renamed effect
// gets one warning and the load still succeeds.
TEST_F(EpisodeLoaderTest, EffectsTheGameDoesNotHaveAreReported) {
  ASSERT_TRUE(Load(Replaced(Replaced(kScene, R"(FileName="efDust.xml")", R"(FileName="efGone.xml")"),
                            R"(EffNoReady="efNo.xml")", R"(EffNoReady="efNone.xml")")));
  EXPECT_EQ(Lines('W'), (std::vector<std::string>{"TGame.LoadEpisod (Scene1.xml) effect efGone.xml not found",
                                                  "TGame.LoadEpisod (Scene1.xml) effect efNone.xml not found"}));
  EXPECT_EQ(game_.Episod.Effects[0].FileName, "efGone.xml");  // kept: the game may load it later
}

// ---- Point indices ---------------------------------------------------------------------

TEST_F(EpisodeLoaderTest, OutOfRangeIndicesBecomeMinusOneAndEdgesAreDropped) {
  // Each case breaks one index and must give exactly its warning; afterwards every stored index
  // must pass EpisodeIndicesValid. The graphs have 4 Jen points, 3 street points and 6 inside
  // points.
  struct Case {
    const char* from;
    const char* to;
    const char* warning;
  } cases[] = {
      {R"(ID="15" Type="Kassa" PosPers="3" PosJen="2")", R"(ID="15" Type="Kassa" PosPers="3" PosJen="57")",
       "TGame.LoadEpisod (Scene1.xml) zone 15 PosJen 57 out of range"},
      {R"(ID="102" Type="Begin" PosPers="3")", R"(ID="102" Type="Begin" PosPers="3" PosPersIn="-4")",
       "TGame.LoadEpisod (Scene1.xml) zone 102 PosPersIn -4 out of range"},
      {R"(ID="102" Type="Begin" PosPers="3")", R"(ID="102" Type="Begin" PosPers="3" PosPers2="6" PosPersIn2="5")",
       "TGame.LoadEpisod (Scene1.xml) zone 102 PosPers2 6 out of range"},
      // The entrance stands on the street graph (3 points), not the inside one (6).
      {R"(ID="4" Type="OutSideIn" PosPers="2")", R"(ID="4" Type="OutSideIn" PosPers="4")",
       "TGame.LoadEpisod (Scene1.xml) zone 4 PosPers 4 out of range"},
      {R"(PointsBuzy="3 4")", R"(PointsBuzy="3 40")",
       "TGame.LoadEpisod (Scene1.xml) zone 15 PointsBuzy 40 out of range"},
      {"<InLines>(0,1) (1,2)", "<InLines>(0,1) (1,12)",
       "TGame.LoadEpisod (Scene1.xml) InLines 1 (1,12) out of range"},
      {"<OutLines>(0,2)", "<OutLines>(-1,2)", "TGame.LoadEpisod (Scene1.xml) OutLines 0 (-1,2) out of range"},
      {R"(SofitPoints="0 1 2 3")", R"(SofitPoints="0 1 2 4")",
       "TGame.LoadEpisod (Scene1.xml) Levels SofitPoints 4 out of range"},
      {"<SofitPos>(10,10) (20,10) (30,10) (40,10)</SofitPos>", "<SofitPos>(10,10)</SofitPos>",
       "TGame.LoadEpisod (Scene1.xml) SofitPos 1 of 4 points"},
      {"<InPoints>(370,500) (330,480) (200,300) (300,300) (400,300) (500,300)</InPoints>", "<InPoints></InPoints>",
       ""},
  };
  for (const Case& c : cases) {
    ForgetLog();
    ASSERT_TRUE(Load(Replaced(kScene, c.from, c.to))) << c.to;
    const std::vector<std::string> warnings = Lines('W');
    // An empty warning text only requires that at least one warning appears; removing every
    // InPoint makes every InLines edge invalid.
    if (*c.warning) {
      EXPECT_EQ(warnings, (std::vector<std::string>{c.warning})) << c.to;
    } else {
      EXPECT_FALSE(warnings.empty()) << c.to;
    }
    EXPECT_TRUE(EpisodeIndicesValid(game_.Episod)) << c.to;
  }
  // After the last case no inside points exist, so all five InLines edges have been dropped.
  EXPECT_EQ(game_.Episod.InGraph.Lines.size(), 0u);
}

// When PosJenIn is left out or equals a bad PosJen, it becomes -1 with only the PosJen warning. A
// different bad PosJenIn gets its own warning, and a good PosJenIn survives a bad PosJen.
TEST_F(EpisodeLoaderTest, AnInnerPlaceFollowsItsPlace) {
  struct Case {
    const char* zone;
    std::int32_t jen, jenIn;
    std::vector<std::string> warnings;
  } cases[] = {
      // PosJenIn defaults to the bad PosJen: one index written, one warning.
      {R"(PosJen="57")", -1, -1, {"TGame.LoadEpisod (Scene1.xml) zone 15 PosJen 57 out of range"}},
      {R"(PosJen="57" PosJenIn="57")", -1, -1, {"TGame.LoadEpisod (Scene1.xml) zone 15 PosJen 57 out of range"}},
      {R"(PosJen="57" PosJenIn="1")", -1, 1, {"TGame.LoadEpisod (Scene1.xml) zone 15 PosJen 57 out of range"}},
      {R"(PosJen="1" PosJenIn="57")", 1, -1, {"TGame.LoadEpisod (Scene1.xml) zone 15 PosJenIn 57 out of range"}},
      {R"(PosJen="58" PosJenIn="57")", -1, -1,
       {"TGame.LoadEpisod (Scene1.xml) zone 15 PosJen 58 out of range",
        "TGame.LoadEpisod (Scene1.xml) zone 15 PosJenIn 57 out of range"}},
  };
  // Each case rewrites zone 15's PosJen and PosJenIn attributes.
  for (const Case& c : cases) {
    ForgetLog();
    ASSERT_TRUE(Load(Replaced(kScene, R"(ID="15" Type="Kassa" PosPers="3" PosJen="2")",
                              std::string(R"(ID="15" Type="Kassa" PosPers="3" )") + c.zone)));
    EXPECT_EQ(Zone(15).PosJen, c.jen) << c.zone;
    EXPECT_EQ(Zone(15).PosJenIn, c.jenIn) << c.zone;
    EXPECT_EQ(Lines('W'), c.warnings) << c.zone;
  }
}

// ---- The fresh-record swap ----------------------------------------------------------------

TEST_F(EpisodeLoaderTest, AFailedLoadKeepsThePreviousEpisode) {
  // Each failing load must leave the episode loaded first untouched: its name, its 13 zones, zone
  // lookup, both levels and a loadable level 0.
  struct Case {
    const char* name;
    std::string text;  // empty: the file is not written
    const char* error;
    char kind;
  } cases[] = {
      {"Broken.xml", "<Scene><Zones><Zone ID=\"1\"", "TGame.LoadEpisod (Broken.xml, Data/XMLS_Levels/) Incorrect file",
       'E'},
      {"Missing.xml", "", "TGame.LoadEpisod (Missing.xml, Data/XMLS_Levels/)  File not found", 'E'},
      {"Strict.xml", Replaced(kScene, R"(DoorRezim="1")", R"(DoorRezim="abc")"),
       "TGame.LoadEpisod (Strict.xml, Data/XMLS_Levels/) 'abc' is not an integer", 'E'},
      {"Levels.xml", Replaced(kScene, R"(StartJenPos="7")", R"(StartJenPos="seven")"),
       "TGame.LoadEpisod (Levels.xml, Data/XMLS_Levels/) 'seven' is not an integer", 'E'},
      {"../Scene1.xml", "", "TGame.LoadEpisod (../Scene1.xml) not a bare file name; refused", 'W'},
  };
  ASSERT_TRUE(Load(kScene));
  for (const Case& c : cases) {
    // An empty text means the file is never written, which gives the not-found error.
    if (!c.text.empty()) WriteScene(c.text, c.name);
    ForgetLog();
    // A path that is not a bare file name is refused with a warning rather than an error, and no
    // file is read.
    EXPECT_FALSE(game_.LoadEpisod(c.name)) << c.name;
    EXPECT_EQ(Lines(c.kind), (std::vector<std::string>{c.error})) << c.name;
    EXPECT_EQ(game_.Episod.FileName, "Scene1.xml");
    EXPECT_EQ(game_.Episod.Zones.size(), 13u);
    EXPECT_EQ(game_.GetZoneByID(30), 10);
    EXPECT_EQ(game_.LevelCount(), 2);
    EXPECT_TRUE(game_.LoadLevel(0)) << c.name;
  }
}

// Once UseArchive runs, files are read from the archive by bare name. The results must match the
// folder load: the same film rectangle and door width, and level 1 loads.
TEST_F(EpisodeLoaderTest, FromTheResourceArchive) {
  WriteScene(kScene);
  UseArchive();
  ASSERT_TRUE(game_.LoadEpisod("Scene1.xml"));
  EXPECT_EQ(Zone(30).Rect, (TGameRect{70, 70, 230, 210}));
  EXPECT_EQ(game_.Episod.DoorWidth, 50);
  EXPECT_TRUE(game_.LoadLevel(1));
  ForgetLog();
  // Scene2.xml is not in the archive, so the error names the FileFolder and the earlier episode
  // stays.
  EXPECT_FALSE(game_.LoadEpisod("Scene2.xml"));
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"TGame.LoadEpisod (Scene2.xml)  File not found in FileFolder"}));
  EXPECT_EQ(game_.Episod.FileName, "Scene1.xml");
}

// A non-integer inside a zone stops only the zone list at that zone (position 10), and the load
// still succeeds. A non-integer in a Scene or Levels attribute fails the whole load instead.
TEST_F(EpisodeLoaderTest, ADamagedZoneEndsTheZoneListOnly) {
  ASSERT_TRUE(Load(Replaced(kScene, R"(ID="30" Type="Film" PosPers="4")", R"(ID="30" Type="Film" PosPers="x4")")));
  EXPECT_EQ(game_.Episod.Zones.size(), 10u);  // the zones before the damaged one
  EXPECT_EQ(Lines('E'), (std::vector<std::string>{"TGame.LoadZonesFromTag (zone 10) 'x4' is not an integer"}));
  EXPECT_EQ(game_.LevelCount(), 2);
}

TEST_F(EpisodeLoaderTest, FreeEpisodClearsEverything) {
  ASSERT_TRUE(Load(kScene));
  // Level 1 is loaded first so that the Level fields, such as AddZones="20", have values to clear.
  ASSERT_TRUE(game_.LoadLevel(1));
  game_.FreeEpisod();
  EXPECT_TRUE(game_.Episod.FileName.empty());
  EXPECT_TRUE(game_.Episod.Zones.empty());
  EXPECT_TRUE(game_.Episod.InGraph.Points.empty());
  EXPECT_TRUE(game_.Episod.StartZones.empty());
  EXPECT_TRUE(game_.Episod.Films.empty());
  EXPECT_FALSE(game_.Episod.Document);
  EXPECT_EQ(game_.LevelCount(), 0);
  // After FreeEpisod no level is selected, zone lookup finds nothing and LoadLevel fails.
  EXPECT_EQ(game_.LevelIndex, -1);
  EXPECT_TRUE(game_.Level.PersonTypes.empty());
  EXPECT_EQ(game_.Level.LevelTime, 0);
  EXPECT_TRUE(game_.Level.AddZones.empty());
  EXPECT_EQ(game_.GetZoneByID(30), -1);
  EXPECT_FALSE(game_.LoadLevel(0));
  const std::vector<std::string> hints = Lines('H');
  EXPECT_NE(std::find(hints.begin(), hints.end(), "TGame.FreeEpisod - Done"), hints.end());
}

// The episode file the game ships, from the built game folder, with the shipped
// customer types: every level loads without a warning.
TEST_F(EpisodeLoaderTest, TheShippedEpisodeLoads) {
  // Skipped when the built game folder has no episode file.
  const std::string shipped = std::string(TAVORIN_GAME_DIR) + "/Data/XMLS_Levels/Scene1.xml";
  if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no " << shipped;
  // The file index is rebuilt from every file of the built game folder instead of the temporary
  // one.
  files_.GameDir = std::string(TAVORIN_GAME_DIR) + "/";
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TAVORIN_GAME_DIR))
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  files_.IndexFolder(paths);
  // This replaces the fixture's hand-made customer types with the shipped ones, which the levels'
  // Persons lists name.
  LoadShippedCatalogue();
  // The game has every effect and every interface object at this point.
  const std::string effects = std::string(TAVORIN_GAME_DIR) + "/Data/Effects/";
  // Every ef*.xml effect of the game is loaded so that no effect reference warns.
  surfaces_.LoadEffectsFromFiles(kav::GetFileListByMask(effects, "ef*.xml"), effects);
  kav::TKavParser resources;
  ASSERT_TRUE(resources.LoadFromFile(TAVORIN_SOURCE_DIR "/content/ui/WResource.xml"));
  // Every property whose "n" attribute is "Name" gives an object name to the interface, so each
  // ShopCaption lookup finds its object.
  for (const auto& object : resources.GetTag(0)->Tags)
    for (const auto& property : object->Tags)
      if (const kav::TKavParserAttribute* n = property->GetAttributeByName("n"); n && n->Value == "Name")
        ui_.Names.insert(property->Text);
  ForgetLog();
  ASSERT_TRUE(game_.LoadEpisod("Scene1.xml"));
  EXPECT_TRUE(EpisodeIndicesValid(game_.Episod));
  EXPECT_EQ(game_.MissingEssentials(), "");
  // The shipped episode has four levels, and each must load without any error or warning.
  ASSERT_EQ(game_.LevelCount(), 4);
  for (int i = 0; i < game_.LevelCount(); ++i) EXPECT_TRUE(game_.LoadLevel(i)) << i;
  EXPECT_EQ(Lines('E'), std::vector<std::string>{});
  EXPECT_EQ(Lines('W'), std::vector<std::string>{});
}

}  // namespace
}  // namespace episode_test
