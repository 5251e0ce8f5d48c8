// The catalogues the game ships, read from the content sources as the game reads them:
// every entry whole, no repair needed, and the records later parts of the game count on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"
#include "game/TGame.h"
#include "tests/support/TestSupport.h"

namespace {

class ShippedCataloguesTest : public ::testing::Test {
 protected:
  ShippedCataloguesTest() : log_(folder_.PathOf("test.log")) {
    files_.FromArchive = false;
    files_.GameDir = TAVORIN_CONTENT_GAME_DIR;
    services_.Files = &files_;
    services_.Surfaces = &surfaces_;
    game_.Services = &services_;
  }

  // The catalogue's lines of one kind (the pictures are made by the build, not here).
  std::vector<std::string> CatalogueLines(char kind) {
    std::vector<std::string> out;
    for (std::string& l : log_.Lines(kind))
      if (l.rfind("TGame.", 0) == 0) out.push_back(std::move(l));
    return out;
  }

  kav::test::TempFolder folder_;
  kav::test::MarkedLog log_;
  kav::TKavSurfaceEngine surfaces_;
  TGameFiles files_;
  TGameServices services_;
  TGame game_;
};

TEST_F(ShippedCataloguesTest, EveryShippedCatalogueIsReadWholeWithoutRepairs) {
  const std::string folder = TGame::kCatalogueFolder;
  EXPECT_TRUE(game_.LoadPersons("Pers.xml", folder));
  EXPECT_TRUE(game_.LoadFilm("Films.xml", folder));
  EXPECT_TRUE(game_.LoadCups("Cups.xml", folder));
  EXPECT_TRUE(game_.LoadZonesPrices("ZonesPrices.xml", folder));
  EXPECT_TRUE(game_.LoadZonesInShop("Zones.xml", folder));
  EXPECT_EQ(CatalogueLines('E'), std::vector<std::string>{});
  EXPECT_EQ(CatalogueLines('W'), std::vector<std::string>{});
}

TEST_F(ShippedCataloguesTest, TheHeroineComesFirstAndEveryTypeCanBeSentAsACustomer) {
  ASSERT_TRUE(game_.LoadPersons("Pers.xml", TGame::kCatalogueFolder));
  std::vector<std::string> ids;
  for (const TPersonType& t : game_.PersTypes) ids.push_back(t.ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"Rador", "Charlady", "CharladyO", "CharladyOO", "Men1", "Girl1", "Girl2",
                                           "Men2"}));
  for (const TPersonType& t : game_.PersTypes) {
    SCOPED_TRACE(t.ID);
    EXPECT_TRUE(t.HasPatient);
    EXPECT_EQ((std::vector<int>{t.LengthAnime_U, t.LengthAnime_R, t.LengthAnime_D}), (std::vector<int>{6, 6, 6}));
    EXPECT_EQ((std::vector<int>{t.Speed, t.SpeedAnimeV, t.SpeedAnimeH, t.SpeedAnimeDrag}),
              (std::vector<int>{150, 8, 9, 9}));
    EXPECT_EQ((std::vector<int>{t.IconCount, t.MaxIconCount, t.PatientKoef}), (std::vector<int>{6, 6, 100}));
    EXPECT_EQ(t.Luck, "Luck");
  }
}

TEST_F(ShippedCataloguesTest, TheServiceTableGivesEveryEpisodeItsThreeServices) {
  ASSERT_TRUE(game_.LoadZonesInShop("Zones.xml", TGame::kCatalogueFolder));
  using Row = std::array<tZoneTypes, 3>;
  const std::vector<Row> expected = {
      {ztMakeUp, ztFootWears, ztMakeUp}, {ztMakeUp, ztFootWears, ztFoto}, {ztFoto, ztMakeUp, ztKamera},
      {ztMakeUp, ztFoto, ztFootWears},   {ztFoto, ztMakeUp, ztPreview},   {ztKamera, ztFoto, ztPreview},
      {ztFootWears, ztKamera, ztPreview}};
  std::vector<Row> rows;
  for (const TEpisodeServices& r : game_.ZonesInShop) rows.push_back(r.T);
  EXPECT_EQ(rows, expected);
}

TEST_F(ShippedCataloguesTest, CupsFilmsAndPricesAreThere) {
  ASSERT_TRUE(game_.LoadCups("Cups.xml", TGame::kCatalogueFolder));
  ASSERT_EQ(game_.Cups.size(), 9u);
  for (std::size_t i = 0; i < game_.Cups.size(); ++i)
    EXPECT_EQ(game_.Cups[i].Picture, "Cup" + std::to_string(i) + ".png");
  ASSERT_TRUE(game_.LoadFilm("Films.xml", TGame::kCatalogueFolder));
  EXPECT_EQ(game_.FindFilmByID(1), 0);
  EXPECT_EQ(game_.FindFilmByID(2), 1);
  ASSERT_TRUE(game_.LoadZonesPrices("ZonesPrices.xml", TGame::kCatalogueFolder));
  const std::pair<int, int> prices[] = {{35, 400},   {36, 600},   {37, 800},   {21, 1000},  {41, 1200},  {31, 1500},
                                        {251, 600},  {110, 800},  {111, 1200}, {112, 2400}, {201, 1500}, {202, 2500},
                                        {203, 4000}, {151, 3000}, {152, 4000}, {153, 2500}, {154, 3000}};
  for (const auto& [zone, value] : prices) EXPECT_EQ(game_.FindPriceByZoneID(zone), value) << zone;
}

// The bare names of the pictures the build renders (the targets of Pictures.txt).
std::set<std::string> RenderedPictures() {
  std::ifstream in(TAVORIN_CONTENT_PICTURES_LIST);
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string target;
    if (!(words >> target) || target[0] == '#' || target == "palette") continue;
    names.insert(target.substr(target.find_last_of('/') + 1));
  }
  return names;
}

TEST_F(ShippedCataloguesTest, TheBuildMakesEveryPictureOfTheHeroineAndTheCatalogues) {
  const std::set<std::string> rendered = RenderedPictures();
  ASSERT_FALSE(rendered.empty());
  ASSERT_TRUE(game_.LoadPersons("Pers.xml", TGame::kCatalogueFolder));
  ASSERT_TRUE(game_.LoadCups("Cups.xml", TGame::kCatalogueFolder));
  std::vector<std::string> needed = game_.PersPictureFiles(0);  // the heroine's, loaded at start-up
  for (const TGameplayPicture& p : game_.GameplayPictures())
    if (p.CopyOf.empty()) needed.push_back(p.File);
  EXPECT_GT(needed.size(), 30u);
  for (const std::string& name : needed) EXPECT_TRUE(rendered.count(name)) << name << " is not made by the build";
}

// ---- The awards of the skills window ------------------------------------------------------

struct SkillRow {
  int id;
  std::vector<std::int32_t> after;
  const char* picture;
  const char* caption;
};

// Each column's basic award first, its Pro award after it; public relations after every Pro.
const std::vector<SkillRow> kSkillRows = {
    {0, {}, "CupClothes.png", "BestClothingStyle.png"},
    {1, {0}, "CupDressPro.png", "BestClothingStylePro.png"},
    {2, {}, "CupHat.png", "BestHatStyle.png"},
    {3, {2}, "CupHatPro.png", "BestHatStylePro.png"},
    {4, {}, "CupAccess.png", "BestAccessoriesStyle.png"},
    {5, {4}, "CupAccessPro.png", "BestAccessoriesStylePro.png"},
    {6, {}, "CupService.png", "BestServiceSpeed.png"},
    {7, {6}, "CupServiceSpeedPro.png", "BestServiceSpeedPro.png"},
    {8, {}, "CupShoes.png", "BestFootwearStyle.png"},
    {9, {8}, "CupShoesPro.png", "BestFootwearStylePro.png"},
    {10, {1, 3, 5, 7, 9}, "CupLockedPro.png", "BestPublicRelationsPro.png"}};

TEST_F(ShippedCataloguesTest, SkillsHoldElevenAwardsInOrderEachAfterTheSkillsItNeeds) {
  ASSERT_TRUE(game_.LoadSkills("Skills.xml", TGame::kCatalogueFolder));
  EXPECT_EQ(CatalogueLines('E'), std::vector<std::string>{});
  EXPECT_EQ(CatalogueLines('W'), std::vector<std::string>{});
  ASSERT_EQ(game_.Skills.size(), kSkillRows.size());
  std::set<int> ids;
  for (const TSkill& s : game_.Skills) ids.insert(s.ID);
  for (std::size_t i = 0; i < kSkillRows.size(); ++i) {
    const SkillRow& row = kSkillRows[i];
    const TSkill& s = game_.Skills[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(s.ID, row.id) << "the entries stand in skill order";
    EXPECT_EQ(s.AfterSkill, row.after);
    EXPECT_EQ(s.Picture, row.picture);
    EXPECT_EQ(s.CaptionPicture, row.caption);
    for (std::int32_t before : s.AfterSkill) {
      EXPECT_NE(before, s.ID) << "a skill cannot wait for itself";
      EXPECT_TRUE(ids.count(before)) << "AfterSkill names the unknown skill " << before;
    }
  }
}

// The cups and ribbons are made by the build, each name once, and none is an award's cup.
TEST_F(ShippedCataloguesTest, TheBuildMakesEverySkillPictureAndNoneIsAnAwardsCup) {
  const std::set<std::string> rendered = RenderedPictures();
  ASSERT_TRUE(game_.LoadSkills("Skills.xml", TGame::kCatalogueFolder));
  ASSERT_TRUE(game_.LoadCups("Cups.xml", TGame::kCatalogueFolder));
  ASSERT_EQ(game_.Skills.size(), 11u);
  std::set<std::string> names;
  for (const TCup& c : game_.Cups) names.insert(c.Picture);
  for (const TSkill& s : game_.Skills) {
    SCOPED_TRACE(s.ID);
    for (const std::string& picture : {s.Picture, s.CaptionPicture}) {
      ASSERT_FALSE(picture.empty());
      EXPECT_TRUE(rendered.count(picture)) << picture << " is not made by the build";
      EXPECT_TRUE(names.insert(picture).second) << picture << " is named twice";
    }
  }
}

// ---- The burger counter's ingredients ---------------------------------------------------

struct BurgerRule {
  int id;
  std::vector<std::int32_t> needs, embargo;
};

// The counter's rules: a bun base first (the one or the other), then fillings on it, a bun
// top (the one or the other) over a filling; drinks go on any tray.
const std::vector<BurgerRule> kBurgerRules = {
    {0, {}, {1}},     {1, {}, {0}},     {2, {0, 1}, {}},          {3, {0, 1}, {}},
    {4, {0, 1}, {}},  {5, {0, 1}, {}},  {6, {2, 3, 4, 5}, {7}},   {7, {2, 3, 4, 5}, {6}},
    {8, {}, {}},      {9, {}, {}},      {10, {}, {}}};

const TBurgerItem* BurgerByID(const std::vector<TBurgerItem>& items, int id) {
  const auto it = std::find_if(items.begin(), items.end(), [id](const TBurgerItem& b) { return b.ID == id; });
  return it == items.end() ? nullptr : &*it;
}

TEST_F(ShippedCataloguesTest, BurgersHoldEachIngredientOnceWithTheCountersRules) {
  ASSERT_TRUE(game_.LoadBurgers("Burgers.xml", TGame::kCatalogueFolder));
  EXPECT_EQ(CatalogueLines('E'), std::vector<std::string>{});
  EXPECT_EQ(CatalogueLines('W'), std::vector<std::string>{});
  std::multiset<int> ids;
  for (const TBurgerItem& b : game_.Burgers) ids.insert(b.ID);
  EXPECT_EQ(ids, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (const BurgerRule& rule : kBurgerRules) {
    SCOPED_TRACE(rule.id);
    const TBurgerItem* b = BurgerByID(game_.Burgers, rule.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Needs, rule.needs);
    EXPECT_EQ(b->Embargo, rule.embargo);
    // Bread and fillings stack on the tray's centre; a drink stands beside them.
    const bool drink = rule.id >= 8;
    EXPECT_EQ(b->PosOnTray1 == TGamePoint{}, !drink);
    EXPECT_EQ(b->PosOnTray2, b->PosOnTray1);
  }
}

TEST_F(ShippedCataloguesTest, TheBuildMakesEveryBurgerPictureInItsFourSizes) {
  const std::set<std::string> rendered = RenderedPictures();
  ASSERT_TRUE(game_.LoadBurgers("Burgers.xml", TGame::kCatalogueFolder));
  ASSERT_EQ(game_.Burgers.size(), 11u);
  for (const TBurgerItem& b : game_.Burgers) {
    ASSERT_FALSE(b.Picture.empty()) << b.ID;
    EXPECT_TRUE(rendered.count(b.Picture)) << b.Picture << " is not made by the build";
    EXPECT_EQ(b.SizedPictures, (std::array<std::string, 3>{"b_" + b.Picture, "m_" + b.Picture, "s_" + b.Picture}));
    for (const std::string& sized : b.SizedPictures)
      EXPECT_TRUE(rendered.count(sized)) << sized << " is not made by the build";
  }
}

// The ingredients' pictures as the build made them, read through the game's own files.
class BuiltBurgerPictures : public ShippedCataloguesTest {
 protected:
  BuiltBurgerPictures() {
    files_.GameDir = std::string(TAVORIN_GAME_DIR) + "/";
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(TAVORIN_GAME_DIR))
      if (e.is_regular_file()) paths.push_back(e.path().string());
    files_.IndexFolder(paths);
  }

  TGamePoint Size(const std::string& name) {
    files_.LoadPicture(surfaces_, name);
    return SurfaceSize(surfaces_, name);
  }
};

TEST_F(BuiltBurgerPictures, ButtonsAre72SquareAndTheSizesStackInProportion) {
  ASSERT_TRUE(game_.LoadBurgers("Burgers.xml", TGame::kCatalogueFolder));
  ASSERT_EQ(game_.Burgers.size(), 11u);
  // Heights of the tray pictures: what each ingredient adds to a stack.
  const std::map<int, int> stackHeight = {{0, 22}, {1, 22}, {2, 18}, {3, 8},  {4, 18}, {5, 10},
                                          {6, 34}, {7, 34}, {8, 70}, {9, 70}, {10, 70}};
  for (const TBurgerItem& b : game_.Burgers) {
    SCOPED_TRACE(b.Picture);
    EXPECT_EQ(Size(b.Picture), (TGamePoint{72, 72}));
    const TGamePoint flight = b.SizedSizes[0], order = b.SizedSizes[1], tray = b.SizedSizes[2];
    EXPECT_EQ(tray, (TGamePoint{80, stackHeight.at(b.ID)}));
    EXPECT_EQ(flight.X, 96);
    EXPECT_EQ(order.X, 48);
    // The flight and the order panel show the tray picture scaled, not reshaped.
    EXPECT_NEAR(flight.Y, tray.Y * 96.0 / 80.0, 1.0);
    EXPECT_NEAR(order.Y, tray.Y * 48.0 / 80.0, 1.0);
  }
}

// ---- Small roles: the actions each customer type plays --------------------------------------

// The bare names of the pictures in the built game folder.
std::set<std::string> BuiltPictures() {
  std::set<std::string> names;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(TAVORIN_GAME_DIR) / "Data" / "Pictures";
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, error))
    if (e.is_regular_file()) names.insert(e.path().filename().string());
  return names;
}

// Every customer type (one the customers' page names) acts small roles: each action shows one
// of the eighteen pictograms, no two of a type the same, and its still is in the built game
// folder with every pictogram the buttons show.
TEST_F(ShippedCataloguesTest, EveryCustomerTypeActsSmallRolesWhoseStillsAndPictogramsAreBuilt) {
  const std::set<std::string> built = BuiltPictures();
  ASSERT_TRUE(game_.LoadPersons("Pers.xml", TGame::kCatalogueFolder));
  std::set<std::string> customers;
  for (const TPersonType& t : game_.PersTypes) {
    if (t.Caption.empty()) continue;  // the heroine and the cleaner are never cast
    customers.insert(t.ID);
    SCOPED_TRACE(t.ID);
    EXPECT_GE(t.Actions.size(), 1u);
    std::set<std::int32_t> pictograms;
    for (const TPersAction& a : t.Actions) {
      EXPECT_GE(a.TypeInky, 1) << a.FileName;
      EXPECT_LE(a.TypeInky, 18) << a.FileName;
      EXPECT_TRUE(pictograms.insert(a.TypeInky).second) << a.FileName << " repeats pictogram " << a.TypeInky;
      EXPECT_TRUE(built.count(a.FileName)) << a.FileName << " is not in the built game folder";
    }
  }
  EXPECT_EQ(customers, (std::set<std::string>{"Girl1", "Girl2", "Men1", "Men2"}));
  for (int k = 1; k <= 18; ++k) {
    const std::string inky = "Inky_" + std::to_string(k) + ".png";
    EXPECT_TRUE(built.count(inky)) << inky << " is not in the built game folder";
  }
}

// The role game fills its five buttons from these: each film needs men's and women's roles
// of its own (the right icon and one same-film distractor), and each role exactly one face.
TEST_F(ShippedCataloguesTest, RolesAndIconsCastEveryFilmAndGiveEachRoleOneIcon) {
  const std::string folder = TGame::kCatalogueFolder;
  ASSERT_TRUE(game_.LoadFilm("Films.xml", folder));
  ASSERT_TRUE(game_.LoadRole("Roles.xml", folder));
  ASSERT_TRUE(game_.LoadIcon("Icons.xml", folder));
  EXPECT_EQ(CatalogueLines('E'), std::vector<std::string>{});
  EXPECT_EQ(CatalogueLines('W'), std::vector<std::string>{});
  ASSERT_FALSE(game_.Films.empty());
  for (const TFilm& film : game_.Films) {
    int men = 0, women = 0;
    for (const TRole& r : game_.Roles)
      if (r.FilmID == film.ID) (r.Male ? men : women)++;
    EXPECT_GE(men, 2) << film.Name;
    EXPECT_GE(women, 2) << film.Name;
  }
  std::set<int> roleIds;
  for (const TRole& r : game_.Roles) {
    SCOPED_TRACE(r.Name);
    EXPECT_TRUE(roleIds.insert(r.ID).second) << "duplicate role ID " << r.ID;
    EXPECT_GE(r.FilmIndex, 0);
    EXPECT_EQ(r.Group, r.FilmID);
    EXPECT_FALSE(r.Picture.empty());
    int icons = 0;
    for (const TIcon& i : game_.Icons) icons += i.RoleID == r.ID;
    EXPECT_EQ(icons, 1);
  }
  EXPECT_EQ(game_.RolelessIcons, std::vector<std::int32_t>{});
  const std::set<std::string> rendered = RenderedPictures();
  for (const TRole& r : game_.Roles) EXPECT_TRUE(rendered.count(r.Picture)) << r.Picture << " is not made by the build";
  for (const TIcon& i : game_.Icons) EXPECT_TRUE(rendered.count(i.Picture)) << i.Picture << " is not made by the build";
}

// ---- The photo frames ------------------------------------------------------------------------

// The photo frames read as the game reads them, their pictures as the build made them.
class BuiltFramePictures : public BuiltBurgerPictures {};

// The photo window shows three frames; each frame's opening lies inside its picture, and the
// mask an opening names (one that is no rectangle) has the opening's size.
TEST_F(BuiltFramePictures, EveryFrameOpensInsideItsPictureAndMasksFitTheOpenings) {
  ASSERT_TRUE(game_.LoadFrames("Frames.xml", TGame::kCatalogueFolder));
  EXPECT_EQ(CatalogueLines('E'), std::vector<std::string>{});
  EXPECT_EQ(CatalogueLines('W'), std::vector<std::string>{});
  ASSERT_GE(game_.PhotoFrames.size(), 3u);
  for (const TPhotoFrame& f : game_.PhotoFrames) {
    SCOPED_TRACE(f.Picture);
    ASSERT_GT(f.Width, 0) << "no picture in the built game folder";
    const TGameRect& r = f.Rect;
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LT(r.Left, r.Right);
    EXPECT_LT(r.Top, r.Bottom);
    EXPECT_LE(r.Right, f.Width);
    EXPECT_LE(r.Bottom, f.Height);
    if (!f.Mask.empty()) {
      EXPECT_EQ(Size(f.Mask), (TGamePoint{r.Right - r.Left, r.Bottom - r.Top})) << f.Mask;
    }
  }
}

// ---- The map of the seven episodes ---------------------------------------------------------

// The map's catalogue and effects, read from the built game folder as the game reads them.
class BuiltMap : public BuiltBurgerPictures {
 protected:
  static constexpr int kMapWidth = 1600, kMapHeight = 600;
  static constexpr int kTopKept = 60, kButtonsTop = 490;  // the map's buttons cover y > 490

  static std::vector<std::string> EpisodeNames() {
    return {"West", "Pirat", "Fam", "Skaska", "Fant", "Sport", "Indeec"};
  }

  // Every effect the map starts: the nine of its own, the three poster effects and the
  // completion effect of every episode, the heroine's figure and the Play button's glow.
  static std::vector<std::string> MapEffectFiles() {
    std::vector<std::string> files = {"efMap_Korabl.xml", "efMap_Samolet.xml", "efMap_Smoke.xml",
                                      "efMap_Stars.xml",  "efMap_Vint.xml",    "efMap_Yahta1.xml",
                                      "efMap_Yahta2.xml", "efMap_Yahta3.xml",  "efMap_Yahta4.xml",
                                      "efMirelOnMap.xml", "efMapPlayGlow.xml"};
    for (const std::string& n : EpisodeNames())
      for (const std::string& f : {"efMap_Afisa_" + n + "_Rays.xml", "efMap_Afisa_" + n + ".xml",
                                   "efMap_Afisa_" + n + "_Stars.xml", "efMapDone_" + n + ".xml"})
        files.push_back(f);
    return files;
  }

  // The bare names of the built pictures a particle effect may draw (its picture folders).
  static std::set<std::string> EffectPictures() {
    std::set<std::string> names;
    const std::filesystem::path pictures = std::filesystem::path(TAVORIN_GAME_DIR) / "Data" / "Pictures";
    for (const char* folder : {"Effects", "Fishes", "Title", "Dialogs", "Interface"}) {
      if (!std::filesystem::is_directory(pictures / folder)) continue;
      for (const auto& e : std::filesystem::directory_iterator(pictures / folder))
        names.insert(e.path().filename().string());
    }
    return names;
  }

  static bool Inside(const TGamePoint& p, const TGameRect& r) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  }
};

TEST_F(BuiltMap, MapPointsHoldSevenEpisodesOfFourLevelsInsideTheirDistricts) {
  ASSERT_TRUE(game_.LoadMapPoints("MapPoints.xml", TGame::kCatalogueFolder));
  EXPECT_EQ(CatalogueLines('E'), std::vector<std::string>{});
  EXPECT_EQ(CatalogueLines('W'), std::vector<std::string>{});
  const std::vector<std::string> names = EpisodeNames();
  ASSERT_EQ(game_.MapPoints.size(), names.size());
  int lastRight = 0;
  for (std::size_t e = 0; e < names.size(); ++e) {
    const TMapPoint& m = game_.MapPoints[e];
    SCOPED_TRACE(names[e]);
    const TGameRect& r = m.RectOnMap;
    // The districts lie side by side from left to right, inside the map.
    EXPECT_GE(r.Left, lastRight);
    EXPECT_LT(r.Left, r.Right);
    EXPECT_LT(r.Top, r.Bottom);
    EXPECT_LE(r.Right, kMapWidth);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Bottom, kMapHeight);
    lastRight = r.Right;
    EXPECT_TRUE(Inside(m.HintOnMap, r)) << "the billboard is in its district";
    ASSERT_EQ(m.Points.size(), 4u);
    for (const TGamePoint& p : m.Points) {
      EXPECT_TRUE(Inside(p, r)) << p.X << "," << p.Y << " lies outside its district";
      EXPECT_GE(p.Y, kTopKept) << p.X;
      EXPECT_LE(p.Y, kButtonsTop) << p.X << ": under the map's buttons";
    }
    ASSERT_EQ(m.EffectsInMapIfComplete.size(), 1u);
    const TMapEffect& done = m.EffectsInMapIfComplete[0];
    EXPECT_EQ(done.FileName, "efMapDone_" + names[e] + ".xml");
    EXPECT_TRUE(Inside(done.Pos, r)) << "the completion effect plays over its own district";
  }
}

// The points follow the bulb road from left to right, each at least 40 px from any other,
// and each is one of the road's calm level spots of MapBack.jpg (its plain velvet disc,
// where the markers and the heroine stand), so a point moved off the picture's spots fails.
TEST_F(BuiltMap, TheLevelPointsAreTheCalmSpotsOfTheBulbRoad) {
  ASSERT_TRUE(game_.LoadMapPoints("MapPoints.xml", TGame::kCatalogueFolder));
  std::vector<TGamePoint> points;
  for (const TMapPoint& m : game_.MapPoints) points.insert(points.end(), m.Points.begin(), m.Points.end());
  ASSERT_EQ(points.size(), 28u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(points[i - 1].X, points[i].X) << "the road runs from left to right";
    }
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const double d = std::hypot(points[i].X - points[j].X, points[i].Y - points[j].Y);
      EXPECT_GE(d, 40.0) << "points " << i << " and " << j;
    }
  }
  ASSERT_EQ(Size("MapBack.jpg"), (TGamePoint{kMapWidth, kMapHeight}));
  const kav::TKavSurface* map = surfaces_.GetSurface("MapBack.jpg");
  ASSERT_NE(map, nullptr);
  constexpr int kSpot[3] = {0x2c, 0x0b, 0x3d};  // the spot's velvet
  constexpr int kRadius = 10, kTolerance = 24;
  for (const TGamePoint& p : points) {
    int off = 0;
    for (int dy = -kRadius; dy <= kRadius; ++dy)
      for (int dx = -kRadius; dx <= kRadius; ++dx) {
        if (dx * dx + dy * dy > kRadius * kRadius) continue;
        const std::uint8_t* px = map->Row(p.Y + dy) + (p.X + dx) * 3;
        for (int c = 0; c < 3; ++c)
          if (std::abs(px[c] - kSpot[c]) > kTolerance) {
            ++off;
            break;
          }
      }
    EXPECT_EQ(off, 0) << "no calm level spot at " << p.X << "," << p.Y;
  }
}

// Every map effect is in the built game folder, loads as an effect, and draws only
// pictures the build made in an effect picture folder.
TEST_F(BuiltMap, EveryMapEffectIsBuiltLoadsAndFindsItsPictures) {
  ASSERT_TRUE(game_.LoadMapPoints("MapPoints.xml", TGame::kCatalogueFolder));
  std::vector<std::string> files = MapEffectFiles();
  for (const TMapPoint& m : game_.MapPoints)
    for (const TMapEffect& e : m.EffectsInMapIfComplete) files.push_back(e.FileName);
  const std::set<std::string> pictures = EffectPictures();
  ASSERT_FALSE(pictures.empty());
  const std::filesystem::path folder = std::filesystem::path(TAVORIN_GAME_DIR) / "Data" / "Effects";
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / f)) << "not in the built game folder";
    kav::TKavParticleEffect effect;
    EXPECT_NO_THROW(effect.LoadFromFile((folder / f).string()));
    EXPECT_GT(effect.SystemCount(), 0);
    for (int s = 0; s < effect.SystemCount(); ++s) {
      const std::string& picture = effect.GetSystem(s)->Resource();
      EXPECT_TRUE(pictures.count(picture)) << picture << " is no built effect picture";
    }
  }
}

}  // namespace
