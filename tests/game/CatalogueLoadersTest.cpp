// The catalogue loaders on good, damaged and missing files, in disk and archive mode.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/PictureCopies.h"
#include "tests/game/GameTestSupport.h"

namespace {

using tavorin::test::TTestGame;
using TCatalogue = TGame::TCatalogue;

// Builds a catalogue file with an XML declaration and CRLF line ends around the given entries,
// which are pasted in as raw text.
std::string Xml(const std::string& root, const std::string& entries) {
  return "<?xml version=\"1.0\"?>\r\n<" + root + ">\r\n" + entries + "</" + root + ">\r\n";
}

// ---- Good files --------------------------------------------------------------------------

struct GoodCase {
  const char* name;
  TCatalogue which;
  const char* file;
  std::string text;
  // Runs after the load on the same TTestGame, so it can read the game's tables, the log and the
  // surfaces the load made.
  std::function<void(TTestGame&)> check;
};

std::vector<GoodCase> GoodCases() {
  return {
      {"Films", TCatalogue::Films, "Films.xml",
       Xml("Films", R"(<Film ID="1" Name="Dust"/><Film ID="2" Name="Spur"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.Films.size(), 2u);
         EXPECT_EQ(t.game.Films[1].ID, 2);
         EXPECT_EQ(t.game.Films[1].Name, "Spur");
         // FindFilmByID returns a position in Films and not the ID: ID 2 sits at index 1, and an
         // unknown ID gives -1.
         EXPECT_EQ(t.game.FindFilmByID(2), 1);
         EXPECT_EQ(t.game.FindFilmByID(3), -1);
       }},
      {"Prices", TCatalogue::ZonesPrices, "ZonesPrices.xml",
       Xml("ZonesPrices", R"(<P ZoneID="21" Value="3000"/><P ZoneID="35" Value="1500"/><P ZoneID="21" Value="3100"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.ZonesPrices.size(), 3u);
         EXPECT_EQ(t.game.FindPriceByZoneID(35), 1500);
         EXPECT_EQ(t.game.FindPriceByZoneID(21), 3100);  // the last row of a zone wins
         // An unknown zone gets price 0 and a warning, not an error.
         EXPECT_EQ(t.game.FindPriceByZoneID(99), 0);
         EXPECT_TRUE(t.Has('W', "TGame.FindPriceByZoneID(99) not found price"));
       }},
      {"ServiceTable", TCatalogue::ZonesInShop, "Zones.xml",
       Xml("Zones", R"(<E><S ZType="ztFitting"/><S ZType="ztFilm"/><S ZType="ztFitting"/></E>
                       <E><S ZType="ztRole"/><S ZType="Role"/><S ZType="ztKamera"/></E>
                       <E><S ZType="ztFoto"/><S ZType="ztPreview"/><S ZType="ztKamera"/><S ZType="ztRole"/></E>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.ZonesInShop.size(), 3u);
         EXPECT_EQ(t.game.ZonesInShop[0].T, (std::array<tZoneTypes, 3>{ztMakeUp, ztFootWears, ztMakeUp}));
         EXPECT_EQ(t.game.ZonesInShop[0].Count, 3);
         EXPECT_EQ(t.game.ZonesInShop[1].T, (std::array<tZoneTypes, 3>{ztKabinka, ztKamera, ztNone}));
         EXPECT_EQ(t.game.ZonesInShop[1].Count, 2);
         EXPECT_TRUE(t.Has('W', "TGame.LoadZonesInShop (Zones.xml) entry 2: unknown ZType 'Role' skipped"));
         EXPECT_EQ(t.game.ZonesInShop[2].T, (std::array<tZoneTypes, 3>{ztFoto, ztPreview, ztKamera}));
         EXPECT_TRUE(t.Has('W', "TGame.LoadZonesInShop (Zones.xml) entry 3: more than three services; 'ztRole' skipped"));
       }},
      {"Roles", TCatalogue::Roles, "Roles.xml",
       Xml("Roles", R"(<R ID="5" Name="Sheriff" sex="m" FilmID="1" Picture="Sheriff.png"/>
                       <R ID="6" Name="Belle" sex="f" FilmID="1" Group="7"/><R ID="7" Name="Nobody" FilmID="9" Group="x"/>)"),
       [](TTestGame& t) {
         // Width and Height come from Sheriff.png, which the shared fixture writes at 20×30.
         // FilmIndex is the position of film ID 1 in Films.
         ASSERT_EQ(t.game.Roles.size(), 3u);
         const TRole& r = t.game.Roles[0];
         EXPECT_TRUE(r.Male);
         EXPECT_EQ(r.FilmIndex, 0);
         EXPECT_EQ(r.Group, 1);  // the film's ID when no group is given
         EXPECT_EQ(r.Width, 20);
         EXPECT_EQ(r.Height, 30);
         EXPECT_FALSE(t.game.Roles[1].Male);
         EXPECT_EQ(t.game.Roles[1].Group, 7);
         // An unknown FilmID gives index -1 and a warning. A Group of "x" is read as 0, whereas
         // the strict values in the damaged cases end the whole file.
         EXPECT_EQ(t.game.Roles[2].FilmIndex, -1);
         EXPECT_EQ(t.game.Roles[2].Group, 0);  // lenient
         EXPECT_TRUE(t.Has('W', "TGame.LoadRole not find FilmID 9"));
         EXPECT_EQ(t.game.FindRoleByID(6), 1);
       }},
      {"Icons", TCatalogue::Icons, "Icons.xml",
       Xml("Icons", R"(<I ID="1" Name="Hat" RoleID="5" Picture="Sheriff.png"/><I ID="2" Name="Lost" RoleID="77"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.Icons.size(), 2u);
         EXPECT_EQ(t.game.Icons[0].RoleIndex, 0);
         EXPECT_EQ(t.game.Icons[0].Width, 20);
         EXPECT_EQ(t.game.Icons[1].RoleIndex, -1);
         // RolelessIcons lists the positions of icons whose RoleID matched no role, here the
         // second icon.
         EXPECT_EQ(t.game.RolelessIcons, (std::vector<std::int32_t>{1}));
         EXPECT_TRUE(t.Has('W', "TGame.LoadIcon not find RoleID 77"));
         EXPECT_EQ(t.game.FindIconByRoleID(5), 0);
         EXPECT_EQ(t.game.FindIconByName("Lost"), 1);
       }},
      {"Cups", TCatalogue::Cups, "Cups.xml", Xml("Cups", R"(<Cup Picture="Cup0.png"/><Cup Picture="Cup1.png"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.Cups.size(), 2u);
         const TCup& c = t.game.Cups[1];
         EXPECT_EQ(c.Picture, "Cup1.png");
         // The small copy's name is "Small" before the picture's name. Its size is 40% of the
         // 100×120 cup, 40×48, and loading the cups makes the surface itself.
         EXPECT_EQ(c.SmallPicture, "SmallCup1.png");
         EXPECT_EQ(c.Width, 100);
         EXPECT_EQ(c.Height, 120);
         EXPECT_EQ(c.SmallWidth, 40);
         EXPECT_EQ(c.SmallHeight, 48);
         EXPECT_GE(t.Surfaces().GetSurfaceIndex("SmallCup1.png"), 0);
       }},
      {"Burgers", TCatalogue::Burgers, "Burgers.xml",
       Xml("Burgers", R"(<B ID="3" Picture="Bun.png" PosOnTray="1,2" PosOnTray1="3,4" PosOnTray2="5,6" Needs="1 2" Embargo="4" Level="2"/>)"
                      R"(<B ID="1"/><B ID="2"/><B ID="4"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.Burgers.size(), 4u);
         const TBurgerItem& b = t.game.Burgers[0];
         // The three sized pictures are named with b_, m_ and s_ before the base name. Their sizes
         // are read from those pictures: b_Bun.png is 30×20 and s_Bun.png is 10×8.
         EXPECT_EQ(b.SizedPictures, (std::array<std::string, 3>{"b_Bun.png", "m_Bun.png", "s_Bun.png"}));
         EXPECT_EQ(b.SizedSizes[0], (TGamePoint{30, 20}));
         EXPECT_EQ(b.SizedSizes[2], (TGamePoint{10, 8}));
         EXPECT_EQ(b.PosOnTray2, (TGamePoint{5, 6}));
         EXPECT_EQ(b.Needs, (std::vector<std::int32_t>{1, 2}));
         EXPECT_EQ(b.Embargo, (std::vector<std::int32_t>{4}));
         EXPECT_EQ(b.Level, 2);
       }},
      {"Frames", TCatalogue::Frames, "Frames.xml", Xml("Frames", R"(<F Picture="Cup0.png" Rect="10,12,90,100"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.PhotoFrames.size(), 1u);
         const TPhotoFrame& f = t.game.PhotoFrames[0];
         EXPECT_EQ(f.Rect, (TGameRect{10, 12, 90, 100}));
         EXPECT_EQ(f.Width, 100);
         // CenterToRect is the rect's top-left corner minus half the 100×120 picture: (10 − 50, 12
         // − 60) = (-40, -48).
         EXPECT_EQ(f.CenterToRect, (TGamePoint{10 - 50, 12 - 60}));
       }},
      {"Skills", TCatalogue::Skills, "Skills.xml",
       Xml("Skills", R"(<S ID="4" Name="Speed" AfterSkill="1 2" Picture="Cup0.png" CaptionPicture="Bun.png"/>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.Skills.size(), 1u);
         const TSkill& s = t.game.Skills[0];
         EXPECT_EQ(s.AfterSkill, (std::vector<std::int32_t>{1, 2}));
         EXPECT_EQ(s.SmallPicture, "SmallCup0.png");
         // A skill's small copy is 80% of the 100×120 picture, 80×96, a larger scale than the
         // cups' 40%.
         EXPECT_EQ(SurfaceSize(t.Surfaces(), "SmallCup0.png"), (TGamePoint{80, 96}));
       }},
      {"MapPoints", TCatalogue::MapPoints, "MapPoints.xml",
       Xml("MapPoints", R"(<M RectOnMap="1,2,3,4" HintOnMap="5,6"><Points><P pos="10,11"/><P pos="12,13"/></Points>
                           <EffectsInMapIfComplete><E pos="7,8" FileName="efFlag.xml"/><E pos="1,1" FileName="../x.xml"/></EffectsInMapIfComplete></M>)"),
       [](TTestGame& t) {
         ASSERT_EQ(t.game.MapPoints.size(), 1u);
         const TMapPoint& m = t.game.MapPoints[0];
         EXPECT_EQ(m.RectOnMap, (TGameRect{1, 2, 3, 4}));
         EXPECT_EQ(m.HintOnMap, (TGamePoint{5, 6}));
         EXPECT_EQ(m.Points, (std::vector<TGamePoint>{{10, 11}, {12, 13}}));
         // The effect named "../x.xml" is dropped with a warning, so only efFlag.xml is left.
         ASSERT_EQ(m.EffectsInMapIfComplete.size(), 1u);
         EXPECT_EQ(m.EffectsInMapIfComplete[0].FileName, "efFlag.xml");
         EXPECT_TRUE(t.Has('W', "TGame.LoadMapPoints (MapPoints.xml) entry 1: '../x.xml' is not a bare file name; ignored"));
       }},
  };
}

// The films and roles that roles and icons refer to, and the pictures the cases name.
void WriteSharedFixture(TTestGame& t) {
  // Supplies the film that roles refer to, the role that icons refer to, and every picture the
  // good cases read sizes from.
  t.WriteCatalogue("Films.xml", Xml("Films", R"(<Film ID="1" Name="Dust"/>)"));
  t.WriteCatalogue("Roles.xml", Xml("Roles", R"(<R ID="5" Name="Sheriff" FilmID="1"/>)"));
  t.WritePicture("Sheriff.png", 20, 30);
  t.WritePicture("Cup0.png", 100, 120);
  t.WritePicture("Cup1.png", 100, 120);
  t.WritePicture("b_Bun.png", 30, 20);
  t.WritePicture("m_Bun.png", 20, 14);
  t.WritePicture("s_Bun.png", 10, 8);
  t.WritePicture("Bun.png", 10, 8);
}

// Roles look up films, and icons look up films and roles. These have to be loaded first, or the
// lookups would fail and log warnings the good cases do not expect.
void LoadPrerequisites(TTestGame& t, TCatalogue which) {
  if (which == TCatalogue::Roles || which == TCatalogue::Icons) t.game.LoadFilm("Films.xml", TGame::kCatalogueFolder);
  if (which == TCatalogue::Icons) t.game.LoadRole("Roles.xml", TGame::kCatalogueFolder);
}

bool LoadByKind(TGame& game, TCatalogue which, const std::string& file) {
  const std::string folder = TGame::kCatalogueFolder;
  switch (which) {
    case TCatalogue::Persons: return game.LoadPersons(file, folder);
    case TCatalogue::Films: return game.LoadFilm(file, folder);
    case TCatalogue::Roles: return game.LoadRole(file, folder);
    case TCatalogue::Icons: return game.LoadIcon(file, folder);
    case TCatalogue::Cups: return game.LoadCups(file, folder);
    case TCatalogue::ZonesPrices: return game.LoadZonesPrices(file, folder);
    case TCatalogue::Burgers: return game.LoadBurgers(file, folder);
    case TCatalogue::Frames: return game.LoadFrames(file, folder);
    case TCatalogue::Skills: return game.LoadSkills(file, folder);
    case TCatalogue::ZonesInShop: return game.LoadZonesInShop(file, folder);
    case TCatalogue::MapPoints: return game.LoadMapPoints(file, folder);
  }
  // Reached only for a value outside the listed enumerators; the result is the same as a failed
  // load.
  return false;
}

const char* LoaderName(TCatalogue which) {
  static const char* kNames[] = {"LoadPersons", "LoadFilm",   "LoadRole",   "LoadIcon",        "LoadCups",
                                 "LoadZonesPrices", "LoadBurgers", "LoadFrames", "LoadSkills", "LoadZonesInShop",
                                 "LoadMapPoints"};
  // kNames is indexed by the enum's integer value, so its order has to follow the declaration
  // order of TCatalogue.
  return kNames[static_cast<int>(which)];
}

// Every case gets a new TTestGame. The catalogue is written before UseArchive switches the mode,
// so both modes read the same files.
TEST(CatalogueLoadersTest, GoodFilesAreReadWholeInDiskAndArchiveMode) {
  for (bool archive : {false, true})
    for (const GoodCase& c : GoodCases()) {
      SCOPED_TRACE(std::string(c.name) + (archive ? " (archive)" : " (disk)"));
      TTestGame t;
      WriteSharedFixture(t);
      t.WriteCatalogue(c.file, c.text);
      if (archive) t.UseArchive();
      LoadPrerequisites(t, c.which);
      EXPECT_TRUE(LoadByKind(t.game, c.which, c.file));
      c.check(t);
      EXPECT_TRUE(t.Has('H', std::string("TGame.") + LoaderName(c.which) + " (" + c.file + ") - Done"));
      // gtest builds the message only when the check fails, so front() is read only from a list
      // that is not empty.
      EXPECT_TRUE(t.Lines('E').empty()) << t.Lines('E').front();
    }
}

// ---- Damaged files -------------------------------------------------------------------------

struct DamagedCase {
  TCatalogue which;
  const char* file;
  std::string text;
  const char* failure;  // what the log says after "(file, folder) entry N: "
  int entry;            // the entry that fails, counted from 1
  std::function<std::size_t(const TGame&)> count;
};

// A strict value that does not parse stops the load at that entry and returns false. The entries
// read before it stay, and the ones after are never read: Films fails at entry 3 and keeps 2, so
// ID 4 is never loaded.
TEST(CatalogueLoadersTest, AMalformedStrictValueEndsTheFileAndKeepsTheEntriesBefore) {
  const DamagedCase cases[] = {
      {TCatalogue::Films, "Films.xml", Xml("Films", R"(<F ID="1"/><F ID="2"/><F ID="abc"/><F ID="4"/>)"),
       "'abc' is not an integer", 3, [](const TGame& g) { return g.Films.size(); }},
      {TCatalogue::ZonesPrices, "ZonesPrices.xml", Xml("P", R"(<P ZoneID="1" Value="1.5"/><P ZoneID="2" Value="5"/>)"),
       "'1.5' is not an integer", 1, [](const TGame& g) { return g.ZonesPrices.size(); }},
      {TCatalogue::Persons, "Pers.xml",
       Xml("Persons", R"(<Pers ID="A"/><Pers ID="B"><Patient VIP="maybe"/></Pers><Pers ID="C"/>)"),
       "'maybe' is not a boolean", 2, [](const TGame& g) { return g.PersTypes.size(); }},
      {TCatalogue::Persons, "Pers.xml", Xml("Persons", R"(<Pers ID="A"/><Pers ID="B"><Anime Speed="fast"/></Pers>)"),
       "'fast' is not an integer", 2, [](const TGame& g) { return g.PersTypes.size(); }},
      {TCatalogue::Burgers, "Burgers.xml", Xml("B", R"(<B ID="1" Needs="1 two"/>)"), "'two' is not an integer", 1,
       [](const TGame& g) { return g.Burgers.size(); }},
      {TCatalogue::Skills, "Skills.xml", Xml("S", R"(<S ID="1"/><S ID="2"/><S ID="3" AfterSkill="x"/>)"),
       "'x' is not an integer", 3, [](const TGame& g) { return g.Skills.size(); }},
      {TCatalogue::Roles, "Roles.xml", Xml("R", R"(<R ID="1" FilmID=""/>)"), "'' is not an integer", 1,
       [](const TGame& g) { return g.Roles.size(); }},
      {TCatalogue::Icons, "Icons.xml", Xml("I", R"(<I ID="1"/><I ID="2" RoleID="-"/>)"), "'-' is not an integer", 2,
       [](const TGame& g) { return g.Icons.size(); }},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.file + std::string(" ") + c.failure);
    TTestGame t;
    t.WriteCatalogue(c.file, c.text);
    EXPECT_FALSE(LoadByKind(t.game, c.which, c.file));
    // The entries kept are the failing entry's number minus one. A failure at entry 1 leaves the
    // table empty.
    EXPECT_EQ(c.count(t.game), static_cast<std::size_t>(c.entry - 1));
    const std::string line = std::string("TGame.") + LoaderName(c.which) + " (" + c.file +
                             ", Data/XMLS/) entry " + std::to_string(c.entry) + ": " + c.failure;
    // Exactly one error line from TGame is allowed, and no " - Done" hint may follow a failed
    // load.
    EXPECT_EQ(t.Lines('E', "TGame."), std::vector<std::string>{line});
    EXPECT_TRUE(t.Lines('H', " - Done").empty());
  }
}

// A file that is cut off, badly closed, empty or followed by a second root is logged as incorrect.
// The load returns false, but the entries parsed before the break remain.
TEST(CatalogueLoadersTest, ACutOrBrokenFileIsIncorrectAndKeepsWhatWasRead) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t films;
  } cases[] = {
      {"cut in an element", "<Films><F ID=\"1\"/><F ID=\"2\"/><F I", 2},
      {"cut after an element", "<Films><F ID=\"1\"/>", 1},
      {"closed by another name", "<Films><F ID=\"1\"></Films>", 1},
      {"no element at all", "just text", 0},
      {"empty", "", 0},
      {"second root", "<Films><F ID=\"1\"/></Films><More/>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestGame t;
    t.WriteCatalogue("Films.xml", c.text);
    EXPECT_FALSE(t.game.LoadFilm("Films.xml", TGame::kCatalogueFolder));
    EXPECT_EQ(t.game.Films.size(), c.films);
    EXPECT_TRUE(t.Has('E', "TGame.LoadFilm (Films.xml, Data/XMLS/) Incorrect file"));
    EXPECT_FALSE(t.Has('H', "TGame.LoadFilm (Films.xml) - Done"));
  }
}

// Each load empties the table first. A second file replaces the first file's entries, and a load
// whose file is gone leaves Films empty.
TEST(CatalogueLoadersTest, ALoadReplacesTheEntriesOfTheLastOne) {
  TTestGame t;
  t.WriteCatalogue("Films.xml", Xml("Films", R"(<F ID="1"/><F ID="2"/>)"));
  t.game.LoadFilm("Films.xml", TGame::kCatalogueFolder);
  t.WriteCatalogue("Films.xml", Xml("Films", R"(<F ID="3"/>)"));
  t.game.LoadFilm("Films.xml", TGame::kCatalogueFolder);
  ASSERT_EQ(t.game.Films.size(), 1u);
  EXPECT_EQ(t.game.Films[0].ID, 3);
  t.Remove("Data/XMLS/Films.xml");
  t.game.LoadFilm("Films.xml", TGame::kCatalogueFolder);
  EXPECT_TRUE(t.game.Films.empty());
}

// ---- Missing files ---------------------------------------------------------------------------

TEST(CatalogueLoadersTest, AMissingShippedCatalogueIsAnErrorAndALaterOneAHint) {
  // Other.xml is written so the catalogue folder or archive exists but lacks the asked file. Every
  // listed catalogue is a shipped one, so each missing file is an error, logged with a different
  // suffix in disk and archive mode.
  struct Case {
    TCatalogue which;
    const char* file;
    char kind;
  } cases[] = {
      {TCatalogue::Persons, "Pers.xml", 'E'},     {TCatalogue::Films, "Films.xml", 'E'},
      {TCatalogue::Cups, "Cups.xml", 'E'},        {TCatalogue::ZonesPrices, "ZonesPrices.xml", 'E'},
      {TCatalogue::ZonesInShop, "Zones.xml", 'E'}, {TCatalogue::Roles, "Roles.xml", 'E'},
      {TCatalogue::Icons, "Icons.xml", 'E'},      {TCatalogue::Burgers, "Burgers.xml", 'E'},
      {TCatalogue::Frames, "Frames.xml", 'E'},    {TCatalogue::Skills, "Skills.xml", 'E'},
      {TCatalogue::MapPoints, "MapPoints.xml", 'E'},
  };
  for (bool archive : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (archive ? " (archive)" : " (disk)"));
      TTestGame t;
      t.WriteCatalogue("Other.xml", "<A/>");
      if (archive) t.UseArchive();
      EXPECT_FALSE(LoadByKind(t.game, c.which, c.file));
      const std::string prefix = std::string("TGame.") + LoaderName(c.which) + " (" + c.file;
      const std::string line = archive ? prefix + ")  File not found in FileFolder"
                                       : prefix + ", Data/XMLS/)  File not found";
      EXPECT_TRUE(t.Has(c.kind, line));
      // The other log kind must have no TGame lines. As above, the message is built only on
      // failure, so front() sees a list that is not empty.
      EXPECT_EQ(t.Lines(c.kind == 'E' ? 'H' : 'E', "TGame.").size(), 0u) << t.Lines(c.kind == 'E' ? 'H' : 'E').front();
      EXPECT_EQ(IsShippedCatalogue(c.file), c.kind == 'E');
    }
}

// ---- Names from content ---------------------------------------------------------------------

TEST(CatalogueLoadersTest, NamesWithAFolderPartAreRefusedAndTreatedAsAbsent) {
  // Any name with a folder separator or "..", even "a..png", is refused. The cup entry is kept
  // with no picture, no small copy and width 0, and the refusal is only a warning.
  const char* names[] = {"../Cup0.png", "sub/Cup0.png", "..\\Cup0.png", "a..png"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    TTestGame t;
    t.WritePicture("Cup0.png", 100, 120);
    t.WriteCatalogue("Cups.xml", Xml("Cups", std::string("<Cup Picture=\"") + name + "\"/>"));
    t.game.LoadCups("Cups.xml", TGame::kCatalogueFolder);
    ASSERT_EQ(t.game.Cups.size(), 1u);
    EXPECT_EQ(t.game.Cups[0].Picture, "");
    EXPECT_EQ(t.game.Cups[0].SmallPicture, "");
    EXPECT_EQ(t.game.Cups[0].Width, 0);
    EXPECT_TRUE(t.Has('W', std::string("TGame.LoadCups (Cups.xml) entry 1: '") + name +
                               "' is not a bare file name; ignored"));
    EXPECT_TRUE(t.Lines('E').empty());
  }
}

// ---- All catalogues ------------------------------------------------------------------------

TEST(CatalogueLoadersTest, LoadCataloguesReadsEveryCatalogueInOrder) {
  // The files use short child element names such as F and C, where the good cases used Film and
  // Cup, and the loaders read them alike. All eleven catalogues plus the pictures the load needs
  // are written, so a full load logs no error or warning.
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    TTestGame t;
    t.WriteCatalogue("Pers.xml", Xml("Persons", R"(<Pers ID="Rador"><Anime LengthAnime_U="1" LengthAnime_R="1" LengthAnime_D="1"/></Pers>)"));
    t.WriteCatalogue("Films.xml", Xml("Films", R"(<F ID="1"/>)"));
    t.WriteCatalogue("Cups.xml", Xml("Cups", R"(<C Picture="Cup0.png"/>)"));
    t.WriteCatalogue("ZonesPrices.xml", Xml("P", R"(<P ZoneID="1" Value="2"/>)"));
    t.WriteCatalogue("Zones.xml", Xml("Z", R"(<E><S ZType="ztFilm"/></E>)"));
    t.WriteCatalogue("Roles.xml", Xml("R", R"(<R ID="1" FilmID="1" Picture="Cup0.png"/>)"));
    t.WriteCatalogue("Icons.xml", Xml("I", R"(<I ID="1" RoleID="1" Picture="Cup0.png"/>)"));
    t.WriteCatalogue("Burgers.xml", Xml("B", R"(<B ID="0"/>)"));
    t.WriteCatalogue("Frames.xml", Xml("F", R"(<F Picture="Cup0.png" Rect="10,12,90,100"/>)"));
    t.WriteCatalogue("Skills.xml", Xml("S", R"(<S ID="0" Picture="Skill0.png" CaptionPicture="Ribbon0.png"/>)"));
    t.WriteCatalogue("MapPoints.xml",
                     Xml("MapPoints", R"(<E RectOnMap="0,60,228,490"><Points><P pos="30,450"/></Points></E>)"));
    t.WriteCatalogue("Upgrades.xml", "<Upgrades>");  // never read: a broken one does no harm
    t.WritePicture("Cup0.png", 100, 120);
    t.WritePicture("Skill0.png", 80, 100);
    t.WritePicture("Ribbon0.png", 160, 40);
    for (const char* p : {"Rador_R1.png", "Rador_D1.png", "Rador_U1.png", "Rador.png"}) t.WritePicture(p, 16, 32);
    for (const char* p : kFixedGameplayPictures) t.WritePicture(p, 16, 32);
    if (archive) t.UseArchive();
    t.game.LoadCatalogues();
    const std::vector<std::string> done = t.Lines('H', " - Done");
    std::vector<std::string> catalogues;
    for (const std::string& l : done)
      if (l.rfind("TGame.", 0) == 0) catalogues.push_back(l);
    // Only hints that start with "TGame." are kept, so the order checked is that of the catalogue
    // loaders, with ReLoadSurf after all of them.
    EXPECT_EQ(catalogues, (std::vector<std::string>{
                              "TGame.LoadPersons (Pers.xml) - Done", "TGame.LoadFilm (Films.xml) - Done",
                              "TGame.LoadRole (Roles.xml) - Done", "TGame.LoadIcon (Icons.xml) - Done",
                              "TGame.LoadCups (Cups.xml) - Done", "TGame.LoadZonesPrices (ZonesPrices.xml) - Done",
                              "TGame.LoadBurgers (Burgers.xml) - Done", "TGame.LoadFrames (Frames.xml) - Done",
                              "TGame.LoadSkills (Skills.xml) - Done",
                              "TGame.LoadZonesInShop (Zones.xml) - Done", "TGame.LoadMapPoints (MapPoints.xml) - Done",
                              "TGame.ReLoadSurf - Done"}));
    std::vector<std::string> notes;
    for (const std::string& l : t.Lines('H'))
      if (l.find("not found") != std::string::npos || l.find("not exist") != std::string::npos) notes.push_back(l);
    const std::string where = archive ? ")  File not found in FileFolder" : ", Data/XMLS/)  File not found";
    // The one "not found" or "not exist" hint allowed is about PersUltimate.txt, which gets " in
    // GameFolder" added in archive mode.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         std::string("TGame.LoadUltimatePers - not exist file PersUltimate.txt") +
                             (archive ? " in GameFolder" : "")}));
    EXPECT_TRUE(t.Lines('E').empty()) << t.Lines('E').front();
    EXPECT_TRUE(t.Lines('W').empty()) << t.Lines('W').front();
    // Upgrades.xml is not one of the catalogues LoadCatalogues reads, so its broken text leaves no
    // trace in the log.
    EXPECT_TRUE(t.Lines('H', "Upgrades").empty());
    EXPECT_GE(t.Surfaces().GetSurfaceIndex("Pers_shadow.png"), 0);
    EXPECT_GE(t.Surfaces().GetSurfaceIndex("Rador_L1.png"), 0);  // the heroine's pictures are loaded
  }
}

TEST(CatalogueLoadersTest, ReLoadSurfMakesAgainWhatIsMissingAndSkipsWhatExists) {
  TTestGame t;
  t.WritePicture("Cup0.png", 100, 120);
  for (const char* p : kFixedGameplayPictures) t.WritePicture(p, 12, 12);
  t.WritePicture("Pers_shadow.png", 40, 10);
  t.WriteCatalogue("Cups.xml", Xml("Cups", R"(<C Picture="Cup0.png"/>)"));
  t.game.LoadCups("Cups.xml", TGame::kCatalogueFolder);
  std::vector<std::string> listed;
  // GameplayPictures lists the fixed pictures first, then the cup and its made small copy.
  for (const TGameplayPicture& p : t.game.GameplayPictures()) listed.push_back(p.File);
  std::vector<std::string> expected(std::begin(kFixedGameplayPictures), std::end(kFixedGameplayPictures));
  expected.insert(expected.end(), {"Cup0.png", "SmallCup0.png"});
  EXPECT_EQ(listed, expected);
  // Only the cup and its copy are deleted. The shadow must survive ReLoadSurf untouched, still at
  // 40×10.
  t.Surfaces().DeleteSurface("Cup0.png");
  t.Surfaces().DeleteSurface("SmallCup0.png");
  t.ForgetLog();
  t.game.ReLoadSurf();
  EXPECT_EQ(SurfaceSize(t.Surfaces(), "Cup0.png"), (TGamePoint{100, 120}));
  EXPECT_EQ(SurfaceSize(t.Surfaces(), "SmallCup0.png"), (TGamePoint{40, 48}));
  EXPECT_EQ(SurfaceSize(t.Surfaces(), "Pers_shadow.png"), (TGamePoint{40, 10}));
  t.ForgetLog();
  // A second ReLoadSurf with every surface present must neither add surfaces nor log any file
  // load.
  const int before = t.Surfaces().SurfaceCount();
  t.game.ReLoadSurf();
  EXPECT_EQ(t.Surfaces().SurfaceCount(), before);
  EXPECT_TRUE(t.Lines('H', "LoadSurfFromFileOrFileFolder").empty());  // nothing loaded twice
}

// A cup whose picture is absent is still kept, with width 0. It logs one error naming the file and
// makes no small copy, in both modes.
TEST(CatalogueLoadersTest, AMissingPictureIsOneErrorAndNoSurface) {
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    TTestGame t;
    t.WriteCatalogue("Cups.xml", Xml("Cups", R"(<C Picture="Cup9.png"/>)"));
    if (archive) t.UseArchive();
    t.game.LoadCups("Cups.xml", TGame::kCatalogueFolder);
    ASSERT_EQ(t.game.Cups.size(), 1u);
    EXPECT_EQ(t.game.Cups[0].Width, 0);
    EXPECT_EQ(t.game.Cups[0].SmallWidth, 0);
    EXPECT_EQ(t.Lines('E', "Cup9.png").size(), 1u);
    EXPECT_LT(t.Surfaces().GetSurfaceIndex("SmallCup9.png"), 0);
  }
}

}  // namespace
