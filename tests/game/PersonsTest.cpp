// Customer types: the record read from "Pers.xml", the repairs of unplayable values, the
// pictures of a type; and the Ultimate text table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/PictureCopies.h"
#include "tests/game/GameTestSupport.h"

namespace {

using tavorin::test::TTestGame;

// Wraps the given Pers elements in the Persons root with a final line break; callers pass only the
// entries, never the root.
std::string Pers(const std::string& entries) { return "<Persons>\n" + entries + "</Persons>\n"; }

// Every test writes its catalogue as "Pers.xml", so that name appears in every expected log line;
// the result is whatever LoadPersons returns.
bool LoadPers(TTestGame& t, const std::string& entries) {
  t.WriteCatalogue("Pers.xml", Pers(entries));
  return t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
}

TEST(PersonsTest, EveryFieldOfATypeIsRead) {
  TTestGame t;
  ASSERT_TRUE(LoadPers(t, R"~(
  <Pers ID="Girl1">
    <Anime LengthAnime_U="2" LengthAnime_R="3" LengthAnime_D="4" Speed="120" SpeedAnimeV="7" SpeedAnimeH="10" SpeedAnimeDrag="11"/>
    <Pictures Face="Girl1_Face.png">
      <PictureSit ChangeTime="500" Shift="(1,2) (3,4)" Pictures="S1.png;S2.png"/>
      <PictureGarbage Pictures="G1.png;"/>
    </Pictures>
    <Patient IconCount="5" MaxIconCount="7" PatientKoef="80" VIP="True"/>
    <Sounds Luck="Luck"/>
    <Shifts ShiftHeartsSit="-36,-118" ShiftHeartsStand="-36,-140" ShiftIconSit="30,-96" ShiftIconStand="30,-118" DeltaBetweenHeart="12"/>
    <Caption>Miss Lily</Caption>
    <Actions><A FileName="efWave.xml" TypeInky="2"/></Actions>
  </Pers>
  <Pers ID="Plain"><Caption>Ignored without shifts</Caption></Pers>)~"));
  // The second type is kept even though it carries only a Caption.
  ASSERT_EQ(t.game.PersTypes.size(), 2u);
  const TPersonType& p = t.game.PersTypes[0];
  EXPECT_EQ(p.ID, "Girl1");
  // No attribute names this picture: it is the ID plus ".png".
  EXPECT_EQ(p.Picture, "Girl1.png");
  EXPECT_EQ(p.Face, "Girl1_Face.png");
  EXPECT_EQ((std::vector<int>{p.LengthAnime_U, p.LengthAnime_R, p.LengthAnime_D}), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ((std::vector<int>{p.Speed, p.SpeedAnimeV, p.SpeedAnimeH, p.SpeedAnimeDrag}),
            (std::vector<int>{120, 7, 10, 11}));
  // The Pictures attribute is split at ';', keeping the order of the names.
  EXPECT_EQ(p.PictureSit.Pictures, (std::vector<std::string>{"S1.png", "S2.png"}));
  EXPECT_EQ(p.PictureSit.ChangeTime, 500);
  EXPECT_EQ(p.PictureSit.Shift, (std::vector<TGamePoint>{{1, 2}, {3, 4}}));
  // A trailing ';' adds no empty name: "G1.png;" gives one picture.
  EXPECT_EQ(p.PictureGarbage.Pictures, (std::vector<std::string>{"G1.png"}));
  // Without a ChangeTime attribute the change time is 2000.
  EXPECT_EQ(p.PictureGarbage.ChangeTime, 2000);
  EXPECT_TRUE(p.PictureHat.Pictures.empty());
  EXPECT_TRUE(p.HasPatient);
  EXPECT_EQ((std::vector<int>{p.IconCount, p.MaxIconCount, p.PatientKoef}), (std::vector<int>{5, 7, 80}));
  EXPECT_TRUE(p.VIP);
  EXPECT_EQ(p.Luck, "Luck");
  EXPECT_EQ(p.ShiftHeartsSit, (TGamePoint{-36, -118}));
  // The heart shifts are kept as written, but both icon shifts move 2 up: -96 becomes -98 and -118
  // becomes -120.
  EXPECT_EQ(p.ShiftIconSit, (TGamePoint{30, -98}));     // icon shifts sit 2 px higher
  EXPECT_EQ(p.ShiftIconStand, (TGamePoint{30, -120}));
  EXPECT_EQ(p.DeltaBetweenHeart, 12);
  EXPECT_EQ(p.Caption, "Miss Lily");
  ASSERT_EQ(p.Actions.size(), 1u);
  EXPECT_EQ(p.Actions[0].FileName, "efWave.xml");
  EXPECT_EQ(p.Actions[0].TypeInky, 2);
  // "Plain" has a Caption but no Shifts element, and its caption stays empty.
  EXPECT_EQ(t.game.PersTypes[1].Caption, "");
  // The lookup returns the index in PersTypes and is case-sensitive: "plain" finds nothing and
  // gives -1.
  EXPECT_EQ(t.game.FindPersTypeByName("Plain"), 1);
  EXPECT_EQ(t.game.FindPersTypeByName("plain"), -1);
  EXPECT_TRUE(t.Has('H', "TGame.LoadPersons (Pers.xml) - Done"));
}

TEST(PersonsTest, DefaultsWithAndWithoutTheirElements) {
  TTestGame t;
  // "A" has empty Anime and Patient elements; "B" has no elements at all, so each default can be
  // seen with and without its element.
  ASSERT_TRUE(LoadPers(t, R"(<Pers ID="A"><Anime/><Patient/></Pers><Pers ID="B"/>)"));
  const TPersonType& a = t.game.PersTypes[0];
  EXPECT_EQ((std::vector<int>{a.LengthAnime_U, a.LengthAnime_R, a.LengthAnime_D}), (std::vector<int>{7, 8, 8}));
  EXPECT_EQ((std::vector<int>{a.Speed, a.SpeedAnimeH, a.SpeedAnimeV, a.SpeedAnimeDrag}),
            (std::vector<int>{150, 9, 8, 9}));
  // An empty Patient element still sets HasPatient and gives 6, 6 and 100.
  EXPECT_EQ((std::vector<int>{a.IconCount, a.MaxIconCount, a.PatientKoef}), (std::vector<int>{6, 6, 100}));
  // Without "Patient" a type has no patience of its own; a level that sends it gives it one.
  const TPersonType& b = t.game.PersTypes[1];
  EXPECT_FALSE(b.HasPatient);
  EXPECT_EQ((std::vector<int>{b.IconCount, b.MaxIconCount, b.PatientKoef}), (std::vector<int>{0, 0, 0}));
  // The walk lengths take the same defaults 7, 8, 8 whether or not Anime is present.
  EXPECT_EQ((std::vector<int>{b.LengthAnime_U, b.LengthAnime_R, b.LengthAnime_D}), (std::vector<int>{7, 8, 8}));
}

TEST(PersonsTest, UnplayableValuesAreRepairedWithOneWarningEach) {
  // Each case loads one entry into a fresh game. The warnings are compared whole and in order, so
  // every repaired value must give exactly one warning and an untouched value none.
  struct Case {
    const char* name;
    const char* entry;
    std::vector<std::string> warnings;
    std::function<void(const TPersonType&)> check;
  } cases[] = {
      {"no Anime", R"(<Pers ID="Men1"/>)",
       {"TGame.LoadPersons (Pers.xml) Men1: no Anime, Speed 150",
        "TGame.LoadPersons (Pers.xml) Men1: SpeedAnimeH 0, 9", "TGame.LoadPersons (Pers.xml) Men1: SpeedAnimeV 0, 8",
        "TGame.LoadPersons (Pers.xml) Men1: SpeedAnimeDrag 0, 9"},
       [](const TPersonType& p) {
         // Without Anime all four speeds start at 0. Each is replaced by its default with its own
         // warning of the form "name old, new", Speed first.
         EXPECT_EQ((std::vector<int>{p.Speed, p.SpeedAnimeH, p.SpeedAnimeV, p.SpeedAnimeDrag}),
                   (std::vector<int>{150, 9, 8, 9}));
       }},
      {"zero speed", R"(<Pers ID="Men1"><Anime Speed="0"/></Pers>)",
       {"TGame.LoadPersons (Pers.xml) Men1: no Anime, Speed 150"},
       [](const TPersonType& p) { EXPECT_EQ(p.Speed, 150); }},
      {"negative steps", R"(<Pers ID="G"><Anime SpeedAnimeH="-1" SpeedAnimeV="0" SpeedAnimeDrag="3"/></Pers>)",
       {"TGame.LoadPersons (Pers.xml) G: SpeedAnimeH -1, 9", "TGame.LoadPersons (Pers.xml) G: SpeedAnimeV 0, 8"},
       [](const TPersonType& p) {
         // Steps below 1 are replaced (-1 to 9, 0 to 8); 3 is kept.
         EXPECT_EQ((std::vector<int>{p.SpeedAnimeH, p.SpeedAnimeV, p.SpeedAnimeDrag}), (std::vector<int>{9, 8, 3}));
       }},
      {"change times", R"(<Pers ID="G"><Anime/><Pictures><PictureSit ChangeTime="0" Pictures="a.png"/>
                          <PictureStay ChangeTime="-5" Pictures="b.png"/><PictureHat ChangeTime="1" Pictures="c.png"/></Pictures></Pers>)",
       {"TGame.LoadPersons (Pers.xml) G: PictureSit ChangeTime 0, 2000",
        "TGame.LoadPersons (Pers.xml) G: PictureStay ChangeTime -5, 2000"},
       [](const TPersonType& p) {
         // A change time of 0 or less becomes 2000; 1 is kept, so only values of at least 1 count
         // as playable.
         EXPECT_EQ(p.PictureSit.ChangeTime, 2000);
         EXPECT_EQ(p.PictureStay.ChangeTime, 2000);
         EXPECT_EQ(p.PictureHat.ChangeTime, 1);
       }},
      {"an animation without pictures", R"(<Pers ID="G"><Anime/><Pictures><PictureHat Pictures=""/></Pictures></Pers>)",
       {"TGame.LoadPersons (Pers.xml) G: PictureHat has no pictures; the standing picture is shown"},
       [](const TPersonType& p) { EXPECT_TRUE(p.PictureHat.Pictures.empty()); }},
      {"walk lengths", R"(<Pers ID="G"><Anime LengthAnime_U="-2" LengthAnime_R="100000" LengthAnime_D="0"/></Pers>)",
       {"TGame.LoadPersons (Pers.xml) G: LengthAnime_U -2, 0", "TGame.LoadPersons (Pers.xml) G: LengthAnime_R 100000, 99"},
       [](const TPersonType& p) {
         // Walk lengths are kept within 0..99: -2 becomes 0, 100000 becomes 99, and a written 0 is
         // kept without a warning.
         EXPECT_EQ((std::vector<int>{p.LengthAnime_U, p.LengthAnime_R, p.LengthAnime_D}), (std::vector<int>{0, 99, 0}));
       }},
      {"names with folders",
       R"(<Pers ID="G"><Anime/><Pictures Face="../F.png"><PictureSit Pictures="a.png;../b.png;c/d.png;e.png"/></Pictures>
          <Shifts/><Actions><A FileName="..\x.xml"/><A FileName="ok.xml"/></Actions></Pers>)",
       {"TGame.LoadPersons (Pers.xml) entry 1: '../F.png' is not a bare file name; ignored",
        "TGame.LoadPersons (Pers.xml) entry 1: '../b.png' is not a bare file name; ignored",
        "TGame.LoadPersons (Pers.xml) entry 1: 'c/d.png' is not a bare file name; ignored",
        "TGame.LoadPersons (Pers.xml) entry 1: '..\\x.xml' is not a bare file name; ignored"},
       [](const TPersonType& p) {
         EXPECT_EQ(p.Face, "");
         // Any name with ".." or a '/' or '\' separator is dropped with a warning naming the
         // 1-based entry. The rest of the list keeps its order, and the dropped Face leaves an
         // empty name.
         EXPECT_EQ(p.PictureSit.Pictures, (std::vector<std::string>{"a.png", "e.png"}));
         ASSERT_EQ(p.Actions.size(), 1u);
         EXPECT_EQ(p.Actions[0].FileName, "ok.xml");
       }},
      {"nothing to repair", R"(<Pers ID="G"><Anime/></Pers>)", {}, [](const TPersonType&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestGame t;
    // The load result is not checked; a repaired type must still be loaded, as the size check
    // asserts.
    LoadPers(t, c.entry);
    ASSERT_EQ(t.game.PersTypes.size(), 1u);
    c.check(t.game.PersTypes[0]);
    EXPECT_EQ(t.Lines('W'), c.warnings);
  }
}

TEST(PersonsTest, ATypeWhoseIDIsNoBareNameIsLeftOut) {
  // A type with an empty ID or a folder in its ID is dropped. The load still succeeds and the
  // following type is kept, now at index 0.
  for (const char* id : {"../Rador", "", "a/b"}) {
    SCOPED_TRACE(id);
    TTestGame t;
    EXPECT_TRUE(LoadPers(t, std::string("<Pers ID=\"") + id + "\"><Anime/></Pers><Pers ID=\"Men1\"><Anime/></Pers>"));
    ASSERT_EQ(t.game.PersTypes.size(), 1u);
    EXPECT_EQ(t.game.PersTypes[0].ID, "Men1");
    EXPECT_TRUE(t.Has('W', std::string("TGame.LoadPersons (Pers.xml) entry 1: '") + id +
                               "' is not a usable type ID; the type is ignored"));
  }
}

// ---- Pictures -------------------------------------------------------------------------------

// The walk of a two-frame type with face, standing picture and one animation.
void WriteFigure(TTestGame& t, const std::string& base, bool withLeft) {
  // Each of the right, down and up walks gets two 16x32 frames. These match the walk lengths of 2
  // used with these figures.
  for (const char* dir : {"_R", "_D", "_U"})
    for (int n = 1; n <= 2; ++n) t.WritePicture(base + dir + std::to_string(n) + ".png", 16, 32);
  // A left frame is written only on request, and at 18 pixels wide. A loaded frame can then be
  // told from a frame mirrored from a 16-wide right frame.
  if (withLeft) t.WritePicture(base + "_L1.png", 18, 32);  // a drawn frame of its own size
}

// kFigure names Face.png, Stay1.png and Stay2.png but writes none of them; callers must write
// those pictures themselves.
const char* kFigure = R"(<Anime LengthAnime_U="2" LengthAnime_R="2" LengthAnime_D="2"/>
    <Pictures Face="Face.png"><PictureStay ChangeTime="700" Pictures="Stay1.png;Stay2.png"/></Pictures>)";

TEST(PersonsTest, LoadPersPictureMakesTheMissingLeftFramesByMirroring) {
  // The same pictures are loaded once from disk and once after UseArchive. The result must not
  // depend on the source.
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    TTestGame t;
    WriteFigure(t, "Rador", true);
    t.WritePicture("Rador.png", 40, 60);
    t.WritePicture("Face.png", 80, 80);
    t.WritePicture("Stay1.png", 10, 12);
    t.WritePicture("Stay2.png", 11, 13);
    t.WriteCatalogue("Pers.xml", Pers(std::string("<Pers ID=\"Rador\">") + kFigure + "</Pers>"));
    if (archive) t.UseArchive();
    ASSERT_TRUE(t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder));  // type 0 gets its pictures
    const TPersonType& p = t.game.PersTypes[0];
    // The left walk has both frames even though only "_L1" was drawn.
    ASSERT_EQ(p.Anime[AnimeArray::kL].size(), 2u);
    // "_L1" exists: loaded as it is. "_L2" does not: the mirrored "_R2".
    EXPECT_EQ(p.Anime[AnimeArray::kL][0].Width, 18);
    EXPECT_EQ(p.Anime[AnimeArray::kL][1].Name, "Rador_L2.png");
    EXPECT_EQ(p.Anime[AnimeArray::kL][1].Width, 16);
    const kav::TKavSurface* right = t.Surfaces().GetSurface("Rador_R2.png");
    const kav::TKavSurface* left = t.Surfaces().GetSurface("Rador_L2.png");
    ASSERT_TRUE(right && left);
    // Row(16) holds 3 bytes per pixel. A horizontal mirror of a 16-wide frame sends x to 15 - x,
    // so byte 2 of pixel 0 in the right frame must match pixel 15 in the left frame.
    EXPECT_EQ(right->Row(16)[0 * 3 + 2], left->Row(16)[15 * 3 + 2]);  // red on the right of the mirror
    // The two ends of the left row differ, so the picture is not symmetric and the mirror check
    // above can fail.
    EXPECT_NE(left->Row(16)[0 * 3 + 2], left->Row(16)[15 * 3 + 2]);
    EXPECT_EQ(p.Anime[AnimeArray::kR].size(), 2u);
    EXPECT_EQ(p.Anime[AnimeArray::kD][1].Name, "Rador_D2.png");
    EXPECT_EQ(p.Anime[AnimeArray::kU][0].Height, 32);
    // The type's size comes from Rador.png, the face size from Face.png.
    EXPECT_EQ((std::vector<int>{p.Width, p.Height, p.FaceWidth, p.FaceHeight}), (std::vector<int>{40, 60, 80, 80}));
    // Sizes holds one size for each PictureStay frame, in the order of the names.
    EXPECT_EQ(p.PictureStay.Sizes, (std::vector<TGamePoint>{{10, 12}, {11, 13}}));
    // The streamed front() runs only on failure, when the list is known to be non-empty.
    EXPECT_TRUE(t.Lines('E').empty()) << t.Lines('E').front();
  }
}

TEST(PersonsTest, TheOutlineIsLargerByItsMarginAndLinesUpWithTheFigure) {
  TTestGame t;
  WriteFigure(t, "Rador", false);
  t.WritePicture("Rador.png", 40, 60);
  t.WriteCatalogue("Pers.xml", Pers(R"(<Pers ID="Rador"><Anime LengthAnime_U="2" LengthAnime_R="2" LengthAnime_D="2"/></Pers>)"));
  t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
  // The outline is a surface named after the type picture plus "Frame5", made by LoadPersons with
  // no extra call.
  const kav::TKavSurface* outline = t.Surfaces().GetSurface("Rador.pngFrame5");
  ASSERT_NE(outline, nullptr);
  // It is 32 pixels larger in each dimension: 40 + 32 = 72 by 60 + 32 = 92.
  EXPECT_EQ(outline->Width, 40 + 32);
  EXPECT_EQ(outline->Height, 60 + 32);
  // The band surrounds the figure's disc: weighted by alpha, its centre is the figure's
  // centre moved by the outline's offset.
  double sum = 0, sx = 0, sy = 0;
  for (int y = 0; y < outline->Height; ++y)
    for (int x = 0; x < outline->Width; ++x) {
      // Alpha is stored with 3 bytes per pixel; the first byte of each pixel is used as its
      // weight, taken at the pixel's centre (+0.5).
      const double a = outline->Alpha[(static_cast<std::size_t>(y) * outline->Width + x) * 3];
      sum += a;
      sx += a * (x + 0.5);
      sy += a * (y + 0.5);
    }
  ASSERT_GT(sum, 0);
  // The figure's centre is (20, 30), half of 40x60.
  EXPECT_NEAR(sx / sum, 20 + kOutlineOffset, 0.5);
  EXPECT_NEAR(sy / sum, 30 + kOutlineOffset, 0.5);
  // Inside the figure nothing glows; the colour is the gold.
  const std::size_t centre = (static_cast<std::size_t>(30 + kOutlineOffset) * outline->Width + 20 + kOutlineOffset) * 3;
  EXPECT_EQ(outline->Alpha[centre], 0);
  // OutlinePosition moves a drawing position by (-6, -6): (100, 200) gives (94, 194).
  EXPECT_EQ(OutlinePosition({100, 200}), (TGamePoint{94, 194}));
  EXPECT_EQ(outline->Pixels[centre], 0xF3);  // 0x00BBGGRR: red byte first
}

TEST(PersonsTest, TheCleanersHigherLevelsWalkWithTheFirstLevelsFrames) {
  // Each cleaner level has its own type picture, but only Charlady walk frames are written. A
  // search for "CharladyO_R1.png" would log an error and fail the check at the end of the loop.
  for (const char* id : {"Charlady", "CharladyO", "CharladyOO"}) {
    SCOPED_TRACE(id);
    TTestGame t;
    WriteFigure(t, "Charlady", false);
    t.WritePicture(std::string(id) + ".png", 30, 30);
    t.WriteCatalogue("Pers.xml", Pers(std::string("<Pers ID=\"") + id +
                                      "\"><Anime LengthAnime_U=\"2\" LengthAnime_R=\"2\" LengthAnime_D=\"2\"/></Pers>"));
    t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
    const TPersonType& p = t.game.PersTypes[0];
    EXPECT_EQ(p.Anime[AnimeArray::kR][0].Name, "Charlady_R1.png");
    EXPECT_EQ(p.Anime[AnimeArray::kR][0].Width, 16);
    EXPECT_EQ(p.Picture, std::string(id) + ".png");
    // Each level still gets an outline of its own picture; an index of 0 or more means the surface
    // exists.
    EXPECT_GE(t.Surfaces().GetSurfaceIndex(std::string(id) + ".pngFrame5"), 0);
    EXPECT_TRUE(t.Lines('E').empty()) << t.Lines('E').front();
  }
}

TEST(PersonsTest, MissingWalkFramesAreOneErrorEachAndNoMirror) {
  TTestGame t;
  t.WritePicture("Men1.png", 30, 30);
  // Only one right frame is asked for and none is written, so exactly one error names it.
  t.WriteCatalogue("Pers.xml", Pers(R"(<Pers ID="Men1"><Anime LengthAnime_U="0" LengthAnime_R="1" LengthAnime_D="0"/></Pers>)"));
  t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
  EXPECT_EQ(t.Lines('E').size(), 1u);
  EXPECT_EQ(t.Lines('E', "Men1_R1.png").size(), 1u);
  // With no right frame there is nothing to mirror, and no left surface is made.
  EXPECT_LT(t.Surfaces().GetSurfaceIndex("Men1_L1.png"), 0);
  // The left list still gets its entry, matching the right walk's length, with a width of 0.
  EXPECT_EQ(t.game.PersTypes[0].Anime[AnimeArray::kL][0].Width, 0);
}

TEST(PersonsTest, LoadPersPictureTwiceKeepsTheSurfaces) {
  TTestGame t;
  WriteFigure(t, "Rador", false);
  t.WritePicture("Rador.png", 40, 60);
  t.WriteCatalogue("Pers.xml", Pers(R"(<Pers ID="Rador"><Anime LengthAnime_U="2" LengthAnime_R="2" LengthAnime_D="2"/></Pers>)"));
  t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
  // LoadPersons already loaded type 0's pictures, so the surface count is taken after the first
  // load.
  const int count = t.Surfaces().SurfaceCount();
  t.game.LoadPersPicture(0);
  // Indices outside PersTypes, 5 and -1, are ignored without a change.
  t.game.LoadPersPicture(5);  // no such type: nothing
  t.game.LoadPersPicture(-1);
  EXPECT_EQ(t.Surfaces().SurfaceCount(), count);
  // A second load neither adds surfaces nor appends frames: the left walk still has 2.
  EXPECT_EQ(t.game.PersTypes[0].Anime[AnimeArray::kL].size(), 2u);
}

// ---- The Ultimate text table ------------------------------------------------------------------

TEST(PersonsTest, UltimatePlansReadDigitsAtPositionsOneThreeAndFive) {
  // Characters 1, 3 and 5 of each line (indexes 0, 2 and 4) must be digits; the characters between
  // them and anything after the fifth are ignored. "7x8y9 tail" gives 7, 8, 9, and "12345" gives
  // 1, 3, 5.
  struct Case {
    const char* name;
    std::string text;
    std::vector<TUltimatePers> plans;
    std::vector<std::string> skipped;  // the line numbers and texts named by warnings
  } cases[] = {
      {"plain", "1 2 3\n4,5,6\n", {{1, 2, 3}, {4, 5, 6}}, {}},
      {"CR LF, no final break", "1 2 3\r\n7x8y9 tail", {{1, 2, 3}, {7, 8, 9}}, {}},
      {"short and blank lines", "1 2\n\n\r\n3 4 5\n", {{3, 4, 5}}, {"line 1 '1 2'", "line 2 ''", "line 3 ''"}},
      {"non-digits", "a 2 3\n1 b 3\n1 2 c\n12345\n", {{1, 3, 5}},
       {"line 1 'a 2 3'", "line 2 '1 b 3'", "line 3 '1 2 c'"}},
      {"empty file", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestGame t;
    t.WriteCatalogue("PersUltimate.txt", c.text);
    // The result is true only when no line was skipped; an empty file gives true and no plans.
    EXPECT_EQ(t.game.LoadUltimatePers(), c.skipped.empty());
    EXPECT_EQ(t.game.UltimatePers, c.plans);
    std::vector<std::string> expected;
    for (const std::string& s : c.skipped)
      expected.push_back("TGame.LoadUltimatePers (PersUltimate.txt) " + s +
                         " skipped: not three digits at positions 1, 3 and 5");
    EXPECT_EQ(t.Lines('W'), expected);
    // The Done line is written even when lines were skipped.
    EXPECT_TRUE(t.Has('H', "TGame.LoadUltimatePers (PersUltimate.txt) - Done"));
  }
}

}  // namespace

namespace {

// Type 0 is a cleaner level, "CharladyO", so its walk frames are Charlady's.
TEST(PersonsTest, PersPictureFilesNamesWhatLoadPersPictureLoads) {
  TTestGame t;
  WriteFigure(t, "Charlady", false);
  for (const char* p : {"CharladyO.png", "Face.png", "Stay1.png", "Stay2.png"}) t.WritePicture(p, 12, 12);
  t.WriteCatalogue("Pers.xml", Pers(std::string("<Pers ID=\"CharladyO\">") + kFigure + "</Pers>"));
  t.game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
  // The list is right, down and up frames in that order, numbered 1..n, then the face, the type
  // picture and the standing pictures. It names no left frame and no outline.
  const std::vector<std::string> files = t.game.PersPictureFiles(0);
  EXPECT_EQ(files, (std::vector<std::string>{"Charlady_R1.png", "Charlady_R2.png", "Charlady_D1.png",
                                             "Charlady_D2.png", "Charlady_U1.png", "Charlady_U2.png", "Face.png",
                                             "CharladyO.png", "Stay1.png", "Stay2.png"}));
  // Each listed name has a surface after LoadPersons.
  for (const std::string& f : files) EXPECT_GE(t.Surfaces().GetSurfaceIndex(f), 0) << f;
  EXPECT_TRUE(t.Lines('E').empty()) << t.Lines('E').front();
  // An index with no type gives an empty list.
  EXPECT_TRUE(t.game.PersPictureFiles(1).empty());
}

}  // namespace
