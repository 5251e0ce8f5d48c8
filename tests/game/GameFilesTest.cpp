// The gameplay's file access: bare names only, the folder index, reading from the
// archive or the disk, and pictures that are missing reading the same in both modes.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/GameTestSupport.h"

namespace {

using tavorin::test::TTestGame;

// A name is bare when it has no slash, backslash or drive colon and no ".." anywhere, even inside
// as in a..b. The empty name is refused, and a leading single dot is allowed.
TEST(GameFiles, OnlyBareNamesAreAccepted) {
  const struct {
    const char* name;
    bool bare;
  } cases[] = {
      {"Pers.xml", true},  {"West_Back.jpg", true}, {"a..b.png", false}, {"../Players.dat", false},
      {"Data/x.png", false}, {"..\\x.png", false},   {"C:\\x.png", false}, {"", false},
      {"/etc/passwd", false}, {".hidden.png", true},
  };
  for (const auto& c : cases) EXPECT_EQ(TGameFiles::IsBareName(c.name), c.bare) << c.name;
}

// Lookup is by file name alone and ignores case. When two indexed paths share a name, the one
// listed first is returned, and a name with a folder gives an empty string.
TEST(GameFiles, TheFolderIndexFindsABareNameWithoutRegardToCase) {
  TGameFiles files;
  files.IndexFolder({"/g/Data/Pictures/Persons/Rador.png", "/g/Data/XMLS/Pers.xml", "/g/Other/rador.png"});
  EXPECT_EQ(files.FindOnDisk("rador.PNG"), "/g/Data/Pictures/Persons/Rador.png") << "the first path of a name wins";
  EXPECT_EQ(files.FindOnDisk("Pers.xml"), "/g/Data/XMLS/Pers.xml");
  EXPECT_EQ(files.FindOnDisk("Nobody.png"), "");
  EXPECT_EQ(files.FindOnDisk("../Data/XMLS/Pers.xml"), "") << "a path is refused, not looked up";
}

// Both modes must agree. A file is found by name even outside the folder passed, an unknown name
// is Missing, and a path is Refused without being looked up. Disk runs first because UseArchive
// switches for good.
TEST(GameFiles, ReadingComesFromTheFolderOrTheArchiveAndRefusesPaths) {
  TTestGame t;
  t.Write("Data/XMLS/Films.xml", "<Films/>");
  t.Write("Elsewhere/Cups.xml", "<Cups/>");
  std::string bytes;
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    if (archive) t.UseArchive();
    EXPECT_EQ(t.Files().ReadFile("Films.xml", "Data/XMLS/", bytes), TGameFiles::TRead::Ok);
    EXPECT_EQ(bytes, "<Films/>");
    EXPECT_EQ(t.Files().ReadFile("Cups.xml", "Data/XMLS/", bytes), TGameFiles::TRead::Ok)
        << "found by name wherever it lies in the game folder";
    EXPECT_EQ(bytes, "<Cups/>");
    EXPECT_EQ(t.Files().ReadFile("Skills.xml", "Data/XMLS/", bytes), TGameFiles::TRead::Missing);
    EXPECT_EQ(t.Files().ReadFile("../XMLS/Films.xml", "Data/XMLS/", bytes), TGameFiles::TRead::Refused);
  }
}

TEST(GameFiles, AMissingPictureIsOneErrorLineInBothModes) {
  TTestGame t;
  t.WritePicture("Here.png", 10, 8);
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive" : "disk");
    if (archive) t.UseArchive();
    // Dropping the surface makes the later load read the picture again in this mode.
    t.Surfaces().DeleteSurface("Here.png");
    t.ForgetLog();
    EXPECT_FALSE(t.Files().LoadPicture(t.Surfaces(), "Gone.png"));
    const auto errors = t.Lines('E');
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Gone.png"), std::string::npos);
    EXPECT_TRUE(t.Lines('H', "Gone.png").empty()) << "no \" - Done\" for what was not found";

    EXPECT_TRUE(t.Files().LoadPicture(t.Surfaces(), "here.PNG", "Here.png")) << "names without regard to case";
    EXPECT_NE(t.Surfaces().GetSurface("Here.png"), nullptr);
    // When the surface named by the last argument already exists, the call succeeds whatever the
    // file name.
    EXPECT_TRUE(t.Files().LoadPicture(t.Surfaces(), "Anything.png", "Here.png")) << "an existing surface is kept";
  }
}

// A folder in the name is a warning and not an error, and no surface is made under that name.
TEST(GameFiles, APictureNameWithAFolderIsRefusedWithAWarning) {
  TTestGame t;
  t.WritePicture("Here.png", 10, 8);
  t.ForgetLog();
  EXPECT_FALSE(t.Files().LoadPicture(t.Surfaces(), "../Pictures/Here.png"));
  EXPECT_EQ(t.Lines('W').size(), 1u);
  EXPECT_TRUE(t.Lines('E').empty());
  EXPECT_EQ(t.Surfaces().GetSurface("../Pictures/Here.png"), nullptr);
}

}  // namespace
