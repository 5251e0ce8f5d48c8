// Modificators (language files): applying them records the values from before, and
// RestoreModifications gives back the values from before the first one.
#include <gtest/gtest.h>

#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// Registers the test font "Small" and loads Fixture.li for each test, so every test starts from
// the original captions and positions.
class ModificatorTest : public ::testing::Test {
 protected:
  ModificatorTest() {
    AddTestFont(rig.fonts, "Small", 8);
    rig.ui.LoadFromFile(DataPath("Fixture.li"));
  }
  std::string Caption(const std::string& name) const { return rig.Get<TKavLabel>(name)->GetCaption(); }

  CapturedLog log;
  UiRig rig;
};

// German changes two captions and moves Left from 10 to 12, and three records are kept. The first
// is a ModProp tag that names the object and the property, with the value from before as its text.
TEST_F(ModificatorTest, AppliesAndRecordsTheFirstValues) {
  ASSERT_TRUE(rig.ui.LoadModificator(DataPath("Fixture_deu.lng")));
  EXPECT_EQ(Caption("WMain_LTitle"), "Hallo Welt");
  EXPECT_EQ(Caption("WMain_BPlay"), "Spielen");
  EXPECT_EQ(rig.Get<TKavLabel>("WMain_LTitle")->GetLeft(), 12);
  EXPECT_EQ(rig.ui.GetObjectByName("WMain_LMissing"), nullptr);  // unknown names are skipped
  ASSERT_EQ(rig.ui.Modifications.Tags.size(), 3u);
  const TKavXMLTag& first = *rig.ui.Modifications.Tags[0];
  EXPECT_EQ(first.Name, "ModProp");
  EXPECT_EQ(first.GetAttributeByName("Object")->Value, "WMain_LTitle");
  EXPECT_EQ(first.GetAttributeByName("Prop")->Value, "Caption");
  EXPECT_EQ(first.Text, "Hello world");
  EXPECT_EQ(log.Errors(), 0) << log.Text();
}

// WMain_BPlay is changed only by German and WMain_CBSound only by French. Even so, one restore
// gives back every original.
TEST_F(ModificatorTest, RestoringAfterTwoModificatorsGivesTheOriginals) {
  rig.ui.LoadModificator(DataPath("Fixture_deu.lng"));
  rig.ui.LoadModificator(DataPath("Fixture_fra.lng"));
  EXPECT_EQ(Caption("WMain_LTitle"), "Bonjour le monde");
  EXPECT_EQ(Caption("WMain_CBSound"), "Son");
  EXPECT_EQ(Caption("WMain_BPlay"), "Spielen");  // French leaves it as German set it
  rig.ui.RestoreModifications();
  EXPECT_EQ(Caption("WMain_LTitle"), "Hello world");
  EXPECT_EQ(Caption("WMain_BPlay"), "Play");
  EXPECT_EQ(Caption("WMain_CBSound"), "Sound");
  EXPECT_EQ(rig.Get<TKavLabel>("WMain_LTitle")->GetLeft(), 10);
  // The records stay: restoring again, or after another language, still gives them.
  rig.ui.LoadModificator(DataPath("Fixture_fra.lng"));
  rig.ui.RestoreModifications();
  EXPECT_EQ(Caption("WMain_LTitle"), "Hello world");
  // The three German records plus one for WMain_CBSound make four. A property that is already
  // recorded is therefore not recorded again, even after a restore.
  EXPECT_EQ(rig.ui.Modifications.Tags.size(), 4u);
}

// The delimiter groups digits with spaces in Caption16. The record keeps the caption as it was
// set, "1500", not its displayed form. The restored label therefore shows "1 500" again.
TEST_F(ModificatorTest, TheRestoredCaptionIsTheTextAsSet) {
  auto* label = rig.Get<TKavLabel>("WMain_LTitle");
  label->SetDelimiter("\" \"");
  label->SetCaption("1500");
  TKavMemoryStream stream;
  stream.Bytes = "<KavModificator>" + Obj("TKavLabel", "WMain_LTitle", "WMain", {{"Caption", "2500000"}}) +
                 "</KavModificator>";
  rig.ui.LoadModificatorFromStream(stream);
  EXPECT_EQ(Utf16ToUtf8(label->Caption16), "2 500 000");
  rig.ui.RestoreModifications();
  EXPECT_EQ(label->GetCaption(), "1500");
  EXPECT_EQ(Utf16ToUtf8(label->Caption16), "1 500");
}

// A missing file returns false. A value that does not parse is logged with its object, property
// and value, and Width stays at 200. A stream in the interface format is not applied.
TEST_F(ModificatorTest, BadFilesAndValuesAreLogged) {
  EXPECT_FALSE(rig.ui.LoadModificator(DataPath("NoSuchFile.lng")));
  EXPECT_TRUE(log.Has("TKavInterfaceEngine.LoadModificator(" + DataPath("NoSuchFile.lng") + ") - Error loading file!"));
  TKavMemoryStream stream;
  stream.Bytes = "<KavModificator>" + Obj("TKavLabel", "WMain_LTitle", "WMain", {{"Width", "wide"}}) +
                 "</KavModificator>";
  rig.ui.LoadModificatorFromStream(stream);
  EXPECT_TRUE(log.Has("[Name:WMain_LTitle] [Property:Width] [Value:wide]"));
  EXPECT_EQ(rig.Get<TKavLabel>("WMain_LTitle")->GetWidth(), 200);
  // An interface file is no modificator: nothing changes.
  stream.Bytes = Interface(Obj("TKavLabel", "WMain_LTitle", "WMain", {{"Caption", "x"}}));
  rig.ui.LoadModificatorFromStream(stream);
  EXPECT_EQ(Caption("WMain_LTitle"), "Hello world");
}

}  // namespace
}  // namespace kav::test
