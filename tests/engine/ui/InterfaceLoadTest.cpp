// Loading interface files: the objects, their parents and children, default lines,
// the order properties are applied in, the errors of malformed files, and loading
// from disk and from the archive.
#include <gtest/gtest.h>

#include "engine/render/FileFolder.h"
#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavHint.h"
#include "engine/ui/KavResourceStrings.h"
#include "engine/ui/KavRichLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

class FixtureTest : public ::testing::Test {
 protected:
  // Picture sizes are registered before any load, because a label without its own Width and Height
  // takes its size from its picture, as the 120 by 40 play button below does.
  FixtureTest() {
    AddTestFont(rig.fonts, "Small", 8);
    rig.graphic->Sizes["Button.png"] = {120, 40};
    rig.graphic->Sizes["ButtonOn.png"] = {120, 40};
    rig.graphic->Sizes["MainBack.png"] = {400, 300};
  }
  // Declared before rig, so it is constructed first and destroyed last and exists for the whole
  // lifetime of the rig.
  CapturedLog log;
  UiRig rig;
};

// A clean load of the shared file: no errors or warnings, every object made, children kept in file
// order, and places and sizes resolved from parents and pictures.
TEST_F(FixtureTest, LoadsWindowsWidgetsAndTheirPlaces) {
  ASSERT_TRUE(rig.ui.LoadFromFile(DataPath("Fixture.li")));
  EXPECT_EQ(log.Errors(), 0) << log.Text();
  EXPECT_EQ(log.Warnings(), 0) << log.Text();
  EXPECT_EQ(rig.ui.Count(), 14);
  EXPECT_EQ(rig.ui.InterfaceVersionText, "KavInterafce XML file: V1.3");

  auto* main = rig.Get<TKavForm>("WMain");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->Children.size(), 3u);
  EXPECT_EQ(main->Children[0]->GetName(), "WMain_LTitle");
  EXPECT_EQ(main->Children[2]->GetName(), "WMain_CBSound");
  // The head line's right edge, 400, matches the width registered for MainBack.png in the fixture.
  EXPECT_EQ(main->HeadLine.Right, 400);

  auto* title = rig.Get<TKavLabel>("WMain_LTitle");
  EXPECT_EQ(title->GetParent(), main);
  EXPECT_EQ(title->AbsLeft, 110);
  EXPECT_EQ(title->AbsTop, 80);
  auto* play = rig.Get<TKavLabel>("WMain_BPlay");
  EXPECT_EQ(play->GetWidth(), 120);  // from its picture
  EXPECT_EQ(play->GetHeight(), 40);
  ASSERT_EQ(play->HotKeys.size(), 1u);
  EXPECT_TRUE(play->HotKeys[0].Stop);

  auto* options = rig.Get<TKavForm>("WOptions");
  // Centring in 800 by 600 means these values imply a 300 by 200 window: (800 - 300) / 2 = 250 and
  // (600 - 200) / 2 = 200.
  EXPECT_EQ(options->GetLeft(), 250);  // centred in 800 x 600
  EXPECT_EQ(options->GetTop(), 200);
  EXPECT_TRUE(options->OpeningArmed);
}

// Default lines of the defaults object are matched on the exact class name, so TKavCheckBox and
// TKavRadioButton keep KavUnicode although they derive from the label. A label that sets FontName
// itself also keeps its own value.
TEST_F(FixtureTest, DefaultLinesGoToTheirClassOnlyAndNeverOverride) {
  ASSERT_TRUE(rig.ui.LoadFromFile(DataPath("Fixture.li")));
  EXPECT_EQ(rig.Get<TKavLabel>("WMain_BPlay")->GetFontName(), "Small");
  EXPECT_EQ(rig.Get<TKavLabel>("WOptions_TFSound_LVolume")->GetFontName(), "Small");
  EXPECT_EQ(rig.Get<TKavLabel>("WMain_LTitle")->GetFontName(), "KavUnicode");  // its own
  EXPECT_EQ(rig.Get<TKavCheckBox>("WMain_CBSound")->GetFontName(), "KavUnicode");  // a subclass
  EXPECT_EQ(rig.Get<TKavRadioButton>("WOptions_RBEasy")->GetFontName(), "KavUnicode");
  // The value is the rest of the line as it stands; class and property are trimmed.
  EXPECT_EQ(rig.Get<TKavLabel>("WMain_BPlay")->GetAlignment(), TTextAlignment::taCenter);
  // The check box keeps taLeft because the TKavLabel default line does not reach the subclass.
  EXPECT_EQ(rig.Get<TKavCheckBox>("WMain_CBSound")->GetAlignment(), TTextAlignment::taLeft);
}

// Each property's setter runs as it is read, so effects that cross objects, such as a radio group
// or a tab group, depend on where the properties stand in the file.
TEST_F(FixtureTest, PropertiesRunTheirSettersInDocumentOrder) {
  ASSERT_TRUE(rig.ui.LoadFromFile(DataPath("Fixture.li")));
  // The second radio button checked later unchecks the first of its group.
  EXPECT_FALSE(rig.Get<TKavRadioButton>("WOptions_RBEasy")->GetChecked());
  EXPECT_TRUE(rig.Get<TKavRadioButton>("WOptions_RBHard")->GetChecked());
  // Two tab pages of one group: the page shown later hides nothing here (hidden).
  EXPECT_TRUE(rig.Get<TKavTabForm>("WOptions_TFSound")->GetVisible());
  EXPECT_FALSE(rig.Get<TKavTabForm>("WOptions_TFVideo")->GetVisible());
  std::string value;
  auto* strings = rig.Get<TKavResourceStrings>("Strings");
  ASSERT_TRUE(strings->GetString("No", value));
  EXPECT_EQ(value, "Nein");
  // GetAddString gives every entry as key~value, joined with CRLF, while GetString looks one value
  // up by its key.
  EXPECT_EQ(strings->GetAddString(), "Yes~Ja\r\nNo~Nein");
}

// The forms tree has three top-level entries and keeps children in file order. After loading,
// InterfaceDocument holds only the xml declaration with its attributes and no tags.
TEST_F(FixtureTest, WindowTreeAndDocumentReset) {
  ASSERT_TRUE(rig.ui.LoadFromFile(DataPath("Fixture.li")));
  ASSERT_EQ(rig.ui.FormsTree.Items.size(), 3u);
  TListForm* options = rig.ui.FormsTree.Find(rig.Get<TKavForm>("WOptions"));
  ASSERT_NE(options, nullptr);
  ASSERT_EQ(options->Children.size(), 2u);
  EXPECT_EQ(options->Children[1]->Form->GetName(), "WOptions_TFVideo");
  EXPECT_EQ(rig.ui.InterfaceDocument.Name, "xml");
  EXPECT_TRUE(rig.ui.InterfaceDocument.Tags.empty());
  ASSERT_NE(rig.ui.InterfaceDocument.GetAttributeByName("encoding"), nullptr);
  EXPECT_EQ(rig.ui.InterfaceDocument.GetAttributeByName("encoding")->Value, "UTF-8");
}

// Fonts and pictures are listed once each, CRLF-joined, in the order first met, with font pictures
// such as KavUnicode.png and Small.png listed among the others.
TEST_F(FixtureTest, PictureAndFontListsWithoutDuplicates) {
  ASSERT_TRUE(rig.ui.LoadFromFile(DataPath("Fixture.li")));
  EXPECT_EQ(rig.ui.GetFontList(), "KavUnicode\r\nSmall");
  const std::string pictures = rig.ui.GetPictureList();
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(pictures.rfind("MainBack.png\r\nKavUnicode.png\r\nButton.png\r\nButtonOn.png\r\nButtonDown.png", 0), 0u)
      << pictures;
  EXPECT_NE(pictures.find("Small.png"), std::string::npos);
  // The second search starts just past the first hit; npos there means KavUnicode.png appears only
  // once.
  EXPECT_EQ(pictures.find("KavUnicode.png", pictures.find("KavUnicode.png") + 1), std::string::npos);
}

// The archive lookup ignores case: Tavorin.li is found as tavorin.li, and the log repeats the name
// as requested. A file missing on disk is reported through the exception message of LoadFromFile.
TEST_F(FixtureTest, LoadsFromTheArchiveAndReportsMissingFiles) {
  TempFolder folder;
  const std::string path =
      folder.Write("game.zxc", ArchiveBytes({{"Tavorin.li", ReadAll(DataPath("Fixture.li"))}}));
  TFileFolder archive(path);
  EXPECT_TRUE(rig.ui.LoadFromFileFolder("tavorin.li", archive));
  EXPECT_TRUE(log.Has("TKavInterfaceEngine.LoadFromFileFolder(tavorin.li,..) - Done"));
  EXPECT_EQ(rig.ui.Count(), 14);
  EXPECT_FALSE(rig.ui.LoadFromFileFolder("Other.li", archive));
  EXPECT_TRUE(log.Has("TKavInterfaceEngine.LoadFromFileFolder(Other.li) - File do not exists in folder!"));
  EXPECT_FALSE(rig.ui.LoadFromFile(folder.PathOf("nothing.li")));
  EXPECT_TRUE(log.Has("Exception error in [TKavInterfaceEngine.LoadFromFile]"));
}

// ---- Malformed files -----------------------------------------------------------------

struct MalformedCase {
  // Names the case in the failure output.
  const char* What;
  std::string Xml;
  const char* Logged;  // a part of the expected error line
  int Objects;         // objects made nonetheless
};

class MalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// Each case makes its own log and rig, so messages and object counts never carry over from one
// case to the next.
TEST_P(MalformedTest, LogsAndMakesWhatItCan) {
  const MalformedCase& c = GetParam();
  CapturedLog log;
  UiRig rig;
  // Load does not require success; a malformed file still makes whatever objects it can.
  rig.Load(c.Xml);
  EXPECT_TRUE(log.Has(c.Logged)) << c.What << "\n" << log.Text();
  EXPECT_EQ(rig.ui.Count(), c.Objects) << c.What;
}

// A valid top-level window appended after the broken part: a count of 1 then shows that reading
// goes on past the bad tag.
const std::string kWindow = Obj("TKavForm", "W", "");

// The expected counts show what still gets made: a tag with two attributes or a wrong subtag still
// yields its window, a nameless label or unknown class yields nothing, a defaults object is not
// counted, and both windows of a parent loop are kept while the loop is logged.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTest,
    ::testing::Values(
        MalformedCase{"no element", "just text", "XML file does not has tags!", 0},
        MalformedCase{"other root", "<Other>" + kWindow + "</Other>", "XML file does not has \"KavInterface\" tag!", 1},
        MalformedCase{"wrong tag", Interface("<x c=\"TKavForm\"><p n=\"Name\">A</p></x>" + kWindow),
                      "KavInterface XML file contains wrong tag!", 1},
        MalformedCase{"two attributes",
                      Interface("<o c=\"TKavForm\" d=\"1\"><p n=\"Name\">A</p><p n=\"ParentName\"></p></o>"),
                      "Tag <o> has wrong number of attributes!", 1},
        MalformedCase{"no c", Interface("<o k=\"TKavForm\"><p n=\"Name\">A</p></o>" + kWindow),
                      "Tag <o> does not has \"c\" attribute!", 1},
        MalformedCase{"no subtags", Interface("<o c=\"TKavForm\"></o>" + kWindow), "Tag <o> does not has subtags!", 1},
        MalformedCase{"wrong subtag", Interface("<o c=\"TKavForm\"><p n=\"Name\">A</p><q n=\"Left\">1</q></o>"),
                      "[ClassName:TKavInterfaceEngine] Tag <o> contains wrong subtag!", 1},
        MalformedCase{"p without n", Interface("<o c=\"TKavForm\"><p n=\"Name\">A</p><p m=\"Left\">1</p></o>"),
                      "[ClassName:TKavInterfaceEngine] Tag <p> does not has \"n\" attribute!", 1},
        MalformedCase{"nameless", Interface(Obj("TKavLabel", "", "W") + kWindow),
                      "[ClassName:TKavLabel] Attribute <n> does not has Name: \"ParentName\" or \"Name\"!", 1},
        MalformedCase{"default without ;",
                      Interface("<o c=\"TKavDefaults\"><p n=\"DefLine\">TKavLabel FontName</p></o>" + kWindow),
                      "[TKavInterfaceEngine.DefLinePars] \";\" not found!", 1},
        MalformedCase{"wrong default", Interface("<o c=\"TKavDefaults\"><p n=\"Line\">a;b;c</p></o>" + kWindow),
                      "[ClassName:TKavDefaults] Tag <p> has wrong \"n\" attribute value!", 1},
        MalformedCase{"bad value", Interface(Obj("TKavForm", "W", "", {{"Left", "abc"}})),
                      "Exception error in [TKavInterfaceEngine.SetPropByTag] [Name:W] [Property:Left] [Value:abc]", 1},
        MalformedCase{"unknown property", Interface(Obj("TKavForm", "W", "", {{"Colour", "1"}})),
                      "[Name:W] [Property:Colour] [Value:1]", 1},
        MalformedCase{"unknown class", Interface(Obj("TKavGadget", "G", "") + kWindow),
                      "KavObjectClass \"TKavGadget\" not found!", 1},
        MalformedCase{"parent loop",
                      Interface(Obj("TKavForm", "A", "B") + Obj("TKavForm", "B", "A")),
                      "TKavInterfaceEngine.SetParents (A) - Parent chain loops", 2}));

// An empty ParentName makes a top-level window without any error, and the label then finds WOne by
// name.
TEST(InterfaceLoad, TopLevelWindowsNeedNoParentName) {
  CapturedLog log;
  UiRig rig;
  rig.Load(Interface(Obj("TKavForm", "WOne", "") + Obj("TKavLabel", "WOne_L", "WOne")));
  EXPECT_EQ(log.Errors(), 0) << log.Text();
  EXPECT_EQ(rig.ui.Count(), 2);
}

// A property tag without its n attribute stops the property pass at that point. A, read earlier,
// keeps Left 5; C is still created, so objects are made in a separate earlier pass, but its Left
// is never set.
TEST(InterfaceLoad, AMalformedPropertyEndsThePropertyPass) {
  CapturedLog log;
  UiRig rig;
  rig.Load(Interface(Obj("TKavForm", "A", "", {{"Left", "5"}}) +
                     "<o c=\"TKavForm\"><p n=\"Name\">B</p><p>7</p></o>" + Obj("TKavForm", "C", "", {{"Left", "9"}})));
  EXPECT_EQ(rig.Get<TKavForm>("A")->GetLeft(), 5);
  ASSERT_NE(rig.Get<TKavForm>("C"), nullptr);
  EXPECT_EQ(rig.Get<TKavForm>("C")->GetLeft(), 0);  // never reached
}

// Extreme numbers in a window file are held to the coordinate limit where they are
// read, so the bounds of nested far-placed widgets never overflow.
TEST(InterfaceLoad, ExtremePlacesAndSizesAreClamped) {
  CapturedLog log;
  UiRig rig;
  // The largest and smallest 32-bit int values, written as text.
  const std::string big = "2147483647", small = "-2147483648";
  rig.Load(Interface(Obj("TKavForm", "A", "", {{"Left", big}, {"Top", small}, {"Width", big}, {"Height", small}}) +
                     Obj("TKavForm", "B", "A", {{"Left", big}, {"Top", big}, {"Width", big}, {"Height", big}}) +
                     Obj("TKavLabel", "C", "B", {{"ShiftLeft", small}, {"HAlign", "haLeft"}, {"Width", big}})));
  constexpr int kMax = TKavInterfaceObject::MaxCoordinate;
  auto* a = rig.Get<TKavForm>("A");
  auto* b = rig.Get<TKavForm>("B");
  auto* c = rig.Get<TKavLabel>("C");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  // Left is held at kMax, Top at -kMax rather than the int minimum, and a negative Height becomes
  // 0.
  EXPECT_EQ(a->GetLeft(), kMax);
  EXPECT_EQ(a->GetTop(), -kMax);
  EXPECT_EQ(a->GetWidth(), kMax);
  EXPECT_EQ(a->GetHeight(), 0);
  // Right is inclusive: AbsLeft kMax plus Width kMax, minus 1, gives kMax + kMax - 1.
  EXPECT_EQ(b->AbsLeft, kMax);  // 2 * kMax held at the limit
  EXPECT_EQ(b->BoundsRect.Right, kMax + kMax - 1);
  // C's shift is held at -kMax and becomes its Left with haLeft, so AbsLeft is B's kMax plus -kMax
  // = 0, and Right is 0 + kMax - 1.
  EXPECT_EQ(c->GetShiftLeft(), -kMax);
  EXPECT_EQ(c->GetLeft(), -kMax);
  EXPECT_EQ(c->AbsLeft, 0);
  EXPECT_EQ(c->BoundsRect.Right, kMax - 1);
}

// The defaults object need not come first: it is passed over wherever it stands, and
// the object before it still gets its properties.
TEST(InterfaceLoad, DefaultsObjectAnywhere) {
  CapturedLog log;
  UiRig rig;
  // The defaults line stands after the label it targets, yet W_L still gets Caption "x y" with its
  // inner space kept.
  rig.Load(Interface(Obj("TKavForm", "W", "", {{"Left", "33"}}) + Obj("TKavLabel", "W_L", "W") +
                     "<o c=\"TKavDefaults\"><p n=\"DefLine\">TKavLabel;Caption;x y</p></o>"));
  EXPECT_EQ(rig.Get<TKavForm>("W")->GetLeft(), 33);
  EXPECT_EQ(rig.Get<TKavLabel>("W_L")->GetCaption(), "x y");
  EXPECT_EQ(log.Errors(), 0);
}

// Clear empties the objects, the modal list and the script queue; TopModal gives nullptr once no
// modal window is left.
TEST(InterfaceLoad, ClearFreesEverything) {
  UiRig rig;
  rig.Load(Interface(Obj("TKavForm", "W", "") + Obj("TKavLabel", "W_L", "W", {{"OnMouseDown", "HideModal;"}})));
  // A modal window and a queued script are put in place first, so Clear has both lists to empty.
  rig.ui.ShowModal("W");
  rig.ui.AddScript("W_L", "HideModal;");
  rig.ui.Clear();
  EXPECT_EQ(rig.ui.Count(), 0);
  EXPECT_TRUE(rig.ui.ModalList.empty());
  EXPECT_TRUE(rig.ui.ScriptQueue.Tags.empty());
  EXPECT_EQ(rig.ui.TopModal(), nullptr);
}

}  // namespace
}  // namespace kav::test
