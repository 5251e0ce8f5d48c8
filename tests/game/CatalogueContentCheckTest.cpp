// The content check of the catalogues: the built installation lacks nothing its
// shipped catalogues name, read in disk mode from the game folder and in archive mode
// from game.zxc; small game folders show that the check names every kind of gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FileFolder.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/game/CatalogueContentCheck.h"
#include "tests/game/GameTestSupport.h"

namespace {

using tavorin::test::MissingContent;
using tavorin::test::NamedContent;
using tavorin::test::TNamedContent;
using tavorin::test::TypesLoadedAtStart;
using Names = std::vector<std::string>;

bool Has(const Names& list, const std::string& name) { return std::find(list.begin(), list.end(), name) != list.end(); }

// ---- The built installation -------------------------------------------------------------

// The game's files over the built game folder (disk mode) or its archive, with the
// shipped catalogues loaded as at start-up.
class BuiltInstallation : public ::testing::TestWithParam<bool> {
 protected:
  BuiltInstallation() : log_(folder_.PathOf("test.log")), archive_(TAVORIN_GAME_ARCHIVE) {
    files_.GameDir = std::string(TAVORIN_GAME_DIR) + "/";
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TAVORIN_GAME_DIR))
      if (e.is_regular_file()) paths.push_back(e.path().string());
    files_.IndexFolder(paths);
    files_.Archive = &archive_;
    files_.FromArchive = GetParam();
    services_.Files = &files_;
    services_.Surfaces = &surfaces_;
    services_.Log = &kav::LogEngine();
    game_.Services = &services_;
  }

  kav::test::TempFolder folder_;
  kav::test::MarkedLog log_;
  kav::TFileFolder archive_;
  kav::TKavSurfaceEngine surfaces_;
  TGameFiles files_;
  TGameServices services_;
  TGame game_;
};

TEST_P(BuiltInstallation, LacksNothingTheShippedCataloguesName) {
  game_.LoadCatalogues();
  const TNamedContent named = NamedContent(game_, TypesLoadedAtStart(game_));
  // The list comes from the catalogues: the heroine, the cups, the shadow, her sound.
  EXPECT_GE(named.Pictures.size(), 38u);
  for (const char* name : {"Rador.png", "Rador_R1.png", "Rador_Face.png", "Rador_Sit2.png", "Cup0.png", "Cup8.png",
                           "Pers_shadow.png"})
    EXPECT_TRUE(Has(named.Pictures, name)) << name;
  EXPECT_FALSE(Has(named.Pictures, "SmallCup0.png")) << "copies are made, not shipped";
  EXPECT_TRUE(Has(named.SoundEvents, "Luck"));

  const TNamedContent missing = MissingContent(named, files_);
  EXPECT_EQ(missing.Pictures, Names{});
  EXPECT_EQ(missing.Effects, Names{});
  EXPECT_EQ(missing.SoundEvents, Names{});
  EXPECT_EQ(log_.Lines('E'), Names{});
}

// Every shipped level's customer types (Persons, Vip, NewPers), the three cleaners,
// and the effects and sounds a working day plays.
TEST_P(BuiltInstallation, LacksNothingTheShippedLevelsName) {
  game_.LoadCatalogues();
  std::vector<std::int32_t> types = TypesLoadedAtStart(game_);
  for (const char* cleaner : {"Charlady", "CharladyO", "CharladyOO"}) {
    ASSERT_GE(game_.FindPersTypeByName(cleaner), 0) << cleaner;
    types.push_back(game_.FindPersTypeByName(cleaner));
  }
  int levels = 0;
  for (int episode = 1; episode <= 7; ++episode) {
    const std::string file = "Scene" + std::to_string(episode) + ".xml";
    if (!std::filesystem::exists(std::string(TAVORIN_GAME_DIR) + "/" + kEpisodeFolder + file)) continue;
    ASSERT_TRUE(game_.LoadEpisod(file)) << file;
    for (int level = 0; level < game_.LevelCount(); ++level, ++levels) {
      ASSERT_TRUE(game_.LoadLevel(level)) << file << " level " << level;
      ASSERT_FALSE(game_.Level.PersonTypes.empty()) << file << " level " << level;
      types.insert(types.end(), game_.Level.PersonTypes.begin(), game_.Level.PersonTypes.end());
      types.insert(types.end(), game_.Level.VipTypes.begin(), game_.Level.VipTypes.end());
      if (game_.Level.NewPersType >= 0) types.push_back(game_.Level.NewPersType);
    }
  }
  EXPECT_GE(levels, 4);
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  TNamedContent named = NamedContent(game_, types);
  for (const char* effect : {"efPictogramComeToMe.xml", "efPictogramMove.xml", "efCustomerHeart-05.xml",
                             "efDissatisfiedCustomer.xml", "efShopSofitLB.xml", "efShopSofitLT.xml",
                             "efShopSofitRT.xml", "efShopSofitRB.xml", "efAboutCustomerStars.xml"})
    named.Effects.push_back(effect);
  for (const char* event : {"DoorOpen", "SofitOn", "goodmorning", "Pers_MinusHeart", "Pers_Leave", "BeginLevel",
                            "VipCommin"})
    named.SoundEvents.push_back(event);
  const TNamedContent missing = MissingContent(named, files_);
  EXPECT_EQ(missing.Pictures, Names{});
  EXPECT_EQ(missing.Effects, Names{});
  EXPECT_EQ(missing.SoundEvents, Names{});
}

// The pictures and effects of serving customers that the game names in its code: the
// queue markers, the carried bucket and the grabbing pointer, the zone and customer
// effects, the combos and the cleaning effects at each of the three cleaning speeds.
TEST_P(BuiltInstallation, LacksNothingServingCustomersShows) {
  TNamedContent named;
  named.Pictures = {"Check1.png", "Check2.png", "Check3.png", "Check4.png", "Check5.png", "Check6.png",
                    "Check7.png", "Check8.png", "Check9.png", "i_vedro.png", "CursorDrag.png"};
  named.Effects = {"efSparkleFrame.xml",       "efHlopushka.xml",          "efCustomerTry.xml",
                   "efMakeup2.xml",            "efCameraFlash.xml",        "efCustomerHeart+1.xml",
                   "efCombo2.xml",             "efCombo3.xml",             "efRospis.xml",
                   "efCleaningOutfitsFast.xml", "efCleaningOutfitsMed.xml", "efCleaningOutfitsLow.xml",
                   "efCleaningHatFast.xml",    "efCleaningHatMed.xml",     "efCleaningHatLow.xml",
                   "efCleaningBootsFast.xml",  "efCleaningBootsMed.xml",   "efCleaningBootsLow.xml"};
  const TNamedContent missing = MissingContent(named, files_);
  EXPECT_EQ(missing.Pictures, Names{});
  EXPECT_EQ(missing.Effects, Names{});
}

// The effects of the day's end that the game names in its code (the goals, closing time,
// the award cups, the invoice's opening, its expert stamp and flash) and every particle
// picture they show, the default pictures of their "Picture" resources included.
TEST_P(BuiltInstallation, LacksNothingTheDaysEndShows) {
  TNamedContent named;
  named.Pictures = {"FxGoal.png",      "FxExpert.png",    "FxClosedSign.png", "FxExpertStamp.png",
                    "SparkleGlow.png", "West_FxStar.png", "Sparkle.png",      "FxTwinkle.png",
                    "FxFlash.png",     "FxDust.png",      "Prize1.png",       "PanelLarge.png"};
  named.Effects = {"efGoal.xml", "efExGoal.xml",        "efClosed.xml", "efCup.xml",
                   "efOpen2.xml", "efInvoiceExpert.xml", "efVIPFlash.xml"};
  const TNamedContent missing = MissingContent(named, files_);
  EXPECT_EQ(missing.Pictures, Names{});
  EXPECT_EQ(missing.Effects, Names{});
}

INSTANTIATE_TEST_SUITE_P(Modes, BuiltInstallation, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Archive" : "Disk"; });

// ---- The check itself -------------------------------------------------------------------

// A heroine of one frame per direction, two animation pictures, a face, one cup, the
// shadow, a map effect (a shipped effect's file under another name) and the sound
// events of two types with their sounds: everything present.
class CheckedGameFolder : public ::testing::Test {
 protected:
  CheckedGameFolder() {
    t_.WriteCatalogue("Pers.xml",
                      "<Persons><Pers ID=\"Rador\">"
                      "<Anime LengthAnime_U=\"1\" LengthAnime_R=\"1\" LengthAnime_D=\"1\"/>"
                      "<Pictures Face=\"Rador_Face.png\"><PictureStay Pictures=\"Rador_Stay1.png;Rador_Stay2.png;\"/>"
                      "</Pictures><Sounds Luck=\"Luck\"/></Pers>"
                      "<Pers ID=\"Men1\"><Anime LengthAnime_U=\"1\" LengthAnime_R=\"1\" LengthAnime_D=\"1\"/>"
                      "<Sounds Luck=\"Cheer\"/></Pers></Persons>");
    t_.WriteCatalogue("Cups.xml", "<Cups><Cup Picture=\"Cup0.png\"/></Cups>");
    t_.WriteCatalogue("MapPoints.xml",
                      "<MapPoints><M RectOnMap=\"1,2,3,4\" HintOnMap=\"5,6\"><EffectsInMapIfComplete>"
                      "<E pos=\"7,8\" FileName=\"efFlag.xml\"/></EffectsInMapIfComplete></M></MapPoints>");
    t_.Write("Data/Effects/efFlag.xml",
             kav::test::ReadAll(std::string(TAVORIN_GAME_DIR) + "/Data/Effects/efWestReady1.xml"));
    for (const char* p : {"Rador.png", "Rador_R1.png", "Rador_D1.png", "Rador_U1.png", "Rador_Face.png",
                          "Rador_Stay1.png", "Rador_Stay2.png", "Cup0.png"})
      t_.WritePicture(p, 8, 16);
    for (const char* p : kFixedGameplayPictures) t_.WritePicture(p, 8, 16);
    t_.Write("Data/Sounds/Sounds.xml", "<Sounds><Luck>Heart.wav</Luck><Cheer>Cheer.wav</Cheer></Sounds>");
    for (const char* s : {"Heart.wav", "Cheer.wav"})
      t_.Write(std::string("Data/Sounds/") + s, kav::test::Wav(kav::test::Constant(441, 0.1f, 0.1f), 2, 44100));
  }

  TNamedContent Missing() {
    t_.game.LoadCatalogues();
    return MissingContent(NamedContent(t_.game, TypesLoadedAtStart(t_.game)), t_.Files());
  }

  tavorin::test::TTestGame t_;
};

TEST_F(CheckedGameFolder, NamesTheHeroinesPicturesTheGameplayPicturesAndEveryTypesSound) {
  t_.game.LoadCatalogues();
  const TNamedContent named = NamedContent(t_.game, TypesLoadedAtStart(t_.game));
  Names expected{"Rador_R1.png", "Rador_D1.png", "Rador_U1.png", "Rador_Face.png", "Rador.png",
                 "Rador_Stay1.png", "Rador_Stay2.png"};
  expected.insert(expected.end(), std::begin(kFixedGameplayPictures), std::end(kFixedGameplayPictures));
  expected.push_back("Cup0.png");
  EXPECT_EQ(named.Pictures, expected);
  EXPECT_EQ(named.Effects, Names{"efFlag.xml"});
  EXPECT_EQ(named.SoundEvents, (Names{"Luck", "Cheer"}));
  EXPECT_EQ(NamedContent(t_.game, {0, 1}).Pictures.size(), named.Pictures.size() + 4) << "Men1's walk, standing";
}

TEST_F(CheckedGameFolder, ACompleteFolderLacksNothingInEitherMode) {
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    if (archive) t_.UseArchive();
    const TNamedContent missing = Missing();
    EXPECT_EQ(missing.Pictures, Names{});
    EXPECT_EQ(missing.Effects, Names{});
    EXPECT_EQ(missing.SoundEvents, Names{});
  }
}

struct GapCase {
  const char* what;
  const char* removed;  // a file of the game folder
  const char* sounds;   // Sounds.xml instead of the complete one, when not null
  Names pictures, effects, events;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.what; }

class CheckedGameFolderGaps : public CheckedGameFolder, public ::testing::WithParamInterface<GapCase> {};

TEST_P(CheckedGameFolderGaps, AreNamedInBothModes) {
  const GapCase& c = GetParam();
  if (c.removed) t_.Remove(c.removed);
  if (c.sounds) t_.Write("Data/Sounds/Sounds.xml", c.sounds);
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    if (archive) t_.UseArchive();
    const TNamedContent missing = Missing();
    EXPECT_EQ(missing.Pictures, c.pictures);
    EXPECT_EQ(missing.Effects, c.effects);
    EXPECT_EQ(missing.SoundEvents, c.events);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckedGameFolderGaps,
    ::testing::Values(
        GapCase{"walk frame", "Data/Pictures/Rador_D1.png", nullptr, {"Rador_D1.png"}, {}, {}},
        GapCase{"animation picture", "Data/Pictures/Rador_Stay2.png", nullptr, {"Rador_Stay2.png"}, {}, {}},
        GapCase{"cup", "Data/Pictures/Cup0.png", nullptr, {"Cup0.png"}, {}, {}},
        GapCase{"shadow", "Data/Pictures/Pers_shadow.png", nullptr, {"Pers_shadow.png"}, {}, {}},
        GapCase{"map effect", "Data/Effects/efFlag.xml", nullptr, {}, {"efFlag.xml"}, {}},
        GapCase{"sound file of an event", "Data/Sounds/Cheer.wav", nullptr, {}, {}, {"Cheer"}},
        GapCase{"event", nullptr, "<Sounds><Luck>Heart.wav</Luck></Sounds>", {}, {}, {"Cheer"}},
        GapCase{"event list", "Data/Sounds/Sounds.xml", nullptr, {}, {}, {"Luck", "Cheer"}}));

TEST_F(CheckedGameFolder, UnreadableFilesCountAsMissing) {
  t_.Write("Data/Pictures/Rador_U1.png", "not a picture");
  t_.Write("Data/Effects/efFlag.xml", "<Effect");
  const TNamedContent missing = Missing();
  EXPECT_EQ(missing.Pictures, Names{"Rador_U1.png"});
  EXPECT_EQ(missing.Effects, Names{"efFlag.xml"});
}

}  // namespace
