// Named objects, engines, the class registry and the base objects of the effect
// libraries, shown with a small widget family declared the way the real widgets are.
#include "engine/core/KavBaseClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"

namespace fs = std::filesystem;
using namespace kav;

namespace {

// Sends the global log to a file of this test and reads it back, one message a line:
// "E text" for errors, "W text" for warnings, "H text" for hints.
class LogCapture {
 public:
  // Builds a directory named after the suite and test and wipes it first, so lines from an earlier
  // run cannot show up in Lines. It then adds a log file there, strips it down to bare message
  // lines and makes it the main log, keeping the previous main log for the destructor.
  LogCapture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("tavorin-objects-" + std::string(info->test_suite_name()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Saved before MainLog is replaced so the destructor can put the previous log back; without it
    // every later test would keep writing into this test's file.
    old_ = LogEngine().MainLog;
    file_ = LogEngine().AddLogFile((dir_ / "log.txt").string());
    // Header and footer are emptied so Lines sees message lines only. With the prefix
    // "%MessageType; " and the texts E, W and H, an error "x" is written as "E x", which is the
    // form the tests compare against.
    file_->HeaderTemplate.clear();
    file_->FooterTemplate.clear();
    file_->LinePrefix = "%MessageType; ";
    file_->ErrorText = "E";
    file_->WarningText = "W";
    file_->HintText = "H";
    LogEngine().MainLog = file_;
  }
  // MainLog is restored before the entry is erased from LogFiles, so the main log never refers to
  // a file the list no longer holds. The entry is matched by pointer, so other log files stay.
  ~LogCapture() {
    LogEngine().MainLog = old_;
    auto& files = LogEngine().LogFiles;
    files.erase(std::remove_if(files.begin(), files.end(), [this](const auto& f) { return f.get() == file_; }),
                files.end());
    fs::remove_all(dir_);
  }
  // Copying is forbidden because two captures would both restore MainLog and erase the same file
  // from LogFiles.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Reads the whole file again on each call, so the result holds every message since the capture
  // began, not just the new ones.
  std::vector<std::string> Lines() {
    file_->Close();  // writes a pending repeat
    std::ifstream in(dir_ / "log.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // Drops a trailing carriage return so files with CRLF line endings compare equal to the
      // plain expected strings.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // Counts whole lines that equal the argument exactly. A message that is a longer line only
  // matches when the full text is given, prefix letter included.
  int Count(const std::string& line) {
    const auto lines = Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool Empty() { return Lines().empty(); }

 private:
  // Both log pointers are borrowed; file_ stays in LogEngine().LogFiles until the destructor
  // erases it.
  fs::path dir_;
  TLogFile* old_ = nullptr;
  TLogFile* file_ = nullptr;
};

// ---- A small widget family -----------------------------------------------------------

enum class THorzAlign { phaLeft, phaCenter, phaRight };

// Published properties follow TKavObject's own (ParentName, Name, Tag) in the order Publish lists
// them, as the first test checks.
class TTestWidget : public TKavObject {
  KAV_OBJECT(TTestWidget, TKavObject)
 public:
  // Width gets a getter and a setter, so text writes run SetWidth. Area gets only a getter and is
  // therefore read-only; Alignment maps names to enum positions in list order.
  static void Publish(TKavPublisher<TTestWidget>& p) {
    p.Integer("Width", &TTestWidget::GetWidth, &TTestWidget::SetWidth);
    p.Boolean("Visible", &TTestWidget::Visible);
    p.Byte("Alpha", &TTestWidget::Alpha);
    p.Cardinal("Color", &TTestWidget::Color);
    p.Enumeration("Alignment", {"phaLeft", "phaCenter", "phaRight"}, &TTestWidget::Alignment);
    p.UTF8String("Caption", &TTestWidget::Caption, &TTestWidget::SetCaption);
    p.WideString("Hint", &TTestWidget::Hint);
    p.Integer("Area", &TTestWidget::Area);  // a getter alone: read-only
  }

  // Width 100 is what an object created by class name must report, which shows the registry's
  // factory runs this constructor.
  TTestWidget() { width_ = 100; }  // the class's own initial values
  int GetWidth() const { return width_; }
  // sizeRecomputed counts setter calls, letting a test tell a write through the setter (count 1)
  // from a direct store (count 0).
  void SetWidth(int w) {
    width_ = w;
    ++sizeRecomputed;  // the side effect a real widget has
  }
  // captionLength records the byte length; writing "Hello" leaves 5.
  void SetCaption(const std::string& c) {
    Caption = c;
    captionLength = static_cast<int>(c.size());
  }
  // Derived from width: after Width is written as 30, Area reads 60.
  int Area() const { return width_ * 2; }

  bool Visible = true;
  std::uint8_t Alpha = 255;
  std::uint32_t Color = 0;
  THorzAlign Alignment = THorzAlign::phaLeft;
  std::string Caption;
  std::string Hint;
  int sizeRecomputed = 0;
  int captionLength = 0;

 private:
  int width_ = 0;
};

// Adds Text and publishes Width again with its own setter. The property list keeps Width at its
// inherited position and appends Text at the end.
class TTestLabel : public TTestWidget {
  KAV_OBJECT(TTestLabel, TTestWidget)
 public:
  static void Publish(TKavPublisher<TTestLabel>& p) {
    p.String("Text", &TTestLabel::Text);
    // Published again with another setter: keeps its place in the list.
    p.Integer("Width", &TTestLabel::GetWidth, &TTestLabel::SetLabelWidth);
  }
  // Clamps widths below 10 up to 10 (a write of 3 gives 10) and still goes through SetWidth, so
  // sizeRecomputed counts it.
  void SetLabelWidth(int w) { SetWidth(w < 10 ? 10 : w); }
  std::string Text;
};

// Adds no properties of its own.
class TTestPanel : public TTestWidget {
  KAV_OBJECT(TTestPanel, TTestWidget)
 public:
  // Counts destructor runs; a test resets it to 0 before creating panels.
  static int destroyed;
  ~TTestPanel() override { ++destroyed; }
};
int TTestPanel::destroyed = 0;

// The pure virtual Draw makes the class abstract, so the registry reports it as not creatable and
// refuses it.
class TTestAbstract : public TKavObject {
  KAV_OBJECT(TTestAbstract, TKavObject)
 public:
  virtual void Draw() = 0;
};

// A field narrower than its kind.
class TTestNarrow : public TKavObject {
  // Layer is only 16 bits wide but published as Integer: -300 fits, 40000 is above 32767 and must
  // be refused.
  KAV_OBJECT(TTestNarrow, TKavObject)
 public:
  static void Publish(TKavPublisher<TTestNarrow>& p) { p.Integer("Layer", &TTestNarrow::Layer); }
  std::int16_t Layer = 0;
};

// Only these three are registered here; TTestAbstract is added inside a test, and TTestNarrow is
// used directly and never registered.
KAV_REGISTER_CLASS(TTestWidget);
KAV_REGISTER_CLASS(TTestLabel);
KAV_REGISTER_CLASS(TTestPanel);

// Lists the property names of a class in the order the class info stores them.
std::vector<std::string> PropertyNames(const TKavClassInfo& info) {
  std::vector<std::string> names;
  for (const auto& p : info.Properties()) names.push_back(p.Name);
  return names;
}

using Names = std::vector<std::string>;

}  // namespace

// ---------------------------------------------------------------------------------
// Classes and the registry

TEST(KavObjectClassInfo, BaseClassPropertiesComeFirstAndRepublishingKeepsThePlace) {
  // The root class has exactly these three properties, and every derived list must start with
  // them.
  EXPECT_EQ(PropertyNames(TKavObject::StaticClassInfo()), (Names{"ParentName", "Name", "Tag"}));
  const Names widget{"ParentName", "Name", "Tag", "Width", "Visible", "Alpha",
                     "Color", "Alignment", "Caption", "Hint", "Area"};
  EXPECT_EQ(PropertyNames(TTestWidget::StaticClassInfo()), widget);
  EXPECT_EQ(PropertyNames(TTestPanel::StaticClassInfo()), widget);
  Names label = widget;
  label.push_back("Text");
  EXPECT_EQ(PropertyNames(TTestLabel::StaticClassInfo()), label);

  EXPECT_EQ(TTestLabel::StaticClassInfo().FindProperty("Caption")->Kind, TKavPropertyKind::UTF8String);
  // Property lookup ignores case and yields the same entry object for both spellings.
  EXPECT_EQ(TTestLabel::StaticClassInfo().FindProperty("caption"), TTestLabel::StaticClassInfo().FindProperty("Caption"));
  EXPECT_FALSE(TTestLabel::StaticClassInfo().FindProperty("Area")->IsWritable());
  EXPECT_TRUE(TTestLabel::StaticClassInfo().InheritsFrom(TTestWidget::StaticClassInfo()));
  EXPECT_FALSE(TTestWidget::StaticClassInfo().InheritsFrom(TTestLabel::StaticClassInfo()));
  TTestLabel label1;
  EXPECT_EQ(label1.ClassName(), "TTestLabel");
  // ClassInfo is reached through a base reference yet reports the most derived class.
  EXPECT_EQ(static_cast<TKavObject&>(label1).ClassInfo().Name(), "TTestLabel");
}

TEST(KavObjectClassReg, TKavObjectIsFirstAndNamesCompareExactly) {
  LogCapture log;
  // The registry is not empty, and TKavObject is its first entry.
  ASSERT_FALSE(ClassReg().Classes().empty());
  EXPECT_EQ(ClassReg().Classes().front(), &TKavObject::StaticClassInfo());
  EXPECT_EQ(ClassReg().GetClassByName("TTestLabel"), &TTestLabel::StaticClassInfo());
  EXPECT_TRUE(log.Empty());
  // Class lookup compares case exactly, so the lower-case name misses and logs one hint line.
  EXPECT_EQ(ClassReg().GetClassByName("ttestlabel"), nullptr);
  EXPECT_EQ(log.Count("H KavObjectClass \"ttestlabel\" not found! [TKavClassReg.GetClassByName]"), 1);
}

TEST(KavObjectClassReg, RegistersEachClassOnceAndRefusesAbstractOrClashingOnes) {
  LogCapture log;
  const std::size_t before = ClassReg().Classes().size();
  // A second Add of a class already present changes nothing and logs nothing.
  ClassReg().Add<TTestLabel>();
  EXPECT_EQ(ClassReg().Classes().size(), before);
  EXPECT_TRUE(log.Empty());

  // The abstract class is refused with a warning and the count stays at before.
  ClassReg().Add<TTestAbstract>();
  EXPECT_FALSE(TTestAbstract::StaticClassInfo().CanCreate());
  // A different class info under an already used name is refused, and lookup still returns the
  // original TTestWidget entry.
  const TKavClassInfo clash("TTestWidget", &TKavObject::StaticClassInfo(),
                            +[]() -> std::unique_ptr<TKavObject> { return std::make_unique<TKavObject>(); });
  ClassReg().Add(clash);
  EXPECT_EQ(ClassReg().Classes().size(), before);
  EXPECT_EQ(ClassReg().GetClassByName("TTestWidget"), &TTestWidget::StaticClassInfo());
  EXPECT_EQ(log.Count("W TKavClassReg.Add (TTestAbstract) Abstract class"), 1);
  EXPECT_EQ(log.Count("W TKavClassReg.Add (TTestWidget) Class name already registered"), 1);
}

// ---------------------------------------------------------------------------------
// Engines

class KavObjectEngine : public ::testing::Test {
 protected:
  // Creates an object through the class registry; the result is its index in the engine, or -1
  // when nothing was added.
  int Add(const std::string& name, const std::string& cls = "TTestWidget", const std::string& parent = "") {
    return engine.AddObject(name, parent, cls);
  }
  // Collects object names in list order, showing both order and duplicate names.
  std::vector<std::string> NamesInOrder() const {
    std::vector<std::string> names;
    for (const auto& o : engine.Objects()) names.push_back(o->GetName());
    return names;
  }

  // Declared before engine, so the engine is destroyed first while the capture still holds the
  // main log.
  LogCapture log;
  TKavEngine engine;
};

TEST_F(KavObjectEngine, AddObjectByClassNameUsesTheClassConstructorAndSetsEverything) {
  // Indexes count up from 0 in the order of adding.
  EXPECT_EQ(Add("WTitle"), 0);
  EXPECT_EQ(Add("WTitle_LCaption", "TTestLabel", "WTitle"), 1);
  auto* label = engine.GetObjectAs<TTestLabel>("WTitle_LCaption");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetWidth(), 100);
  EXPECT_EQ(label->ParentName, "WTitle");
  EXPECT_EQ(label->GetEngine(), &engine);
  // AddObject stores only ParentName; the parent pointer stays null until SetParents resolves it
  // by name.
  EXPECT_EQ(label->GetParent(), nullptr) << "parents are resolved by SetParents";
  engine.SetParents();
  EXPECT_EQ(label->GetParent(), engine.GetObjectByName("WTitle"));
  EXPECT_TRUE(log.Empty());
}

TEST_F(KavObjectEngine, AddObjectOfUnknownClassAppendsNothing) {
  Add("A");
  // An unregistered class name returns -1, appends nothing and logs a hint from the registry
  // lookup.
  EXPECT_EQ(Add("B", "TKavLabel"), -1);
  EXPECT_EQ(engine.Count(), 1);
  EXPECT_EQ(log.Count("H KavObjectClass \"TKavLabel\" not found! [TKavClassReg.GetClassByName]"), 1);
}

TEST_F(KavObjectEngine, AddObjectInstanceJoinsTheEngineAndNoneIsRefused) {
  EXPECT_EQ(engine.AddObject(std::make_unique<TTestLabel>()), 0);
  EXPECT_EQ(engine.GetObject(0)->GetEngine(), &engine);
  // A null instance is refused with -1 and one error line; the count stays 1.
  EXPECT_EQ(engine.AddObject(std::unique_ptr<TKavObject>()), -1);
  EXPECT_EQ(engine.Count(), 1);
  EXPECT_EQ(log.Count("E Exception error in [TKavEngine.AddObject]"), 1);
}

TEST_F(KavObjectEngine, LookupFindsTheFirstOfEqualNamesAndRenamingToATakenNameWarns) {
  Add("A");
  Add("B");
  Add("a");
  // "A" and "a" are different names, so the lookup finds the third object at index 2.
  EXPECT_EQ(engine.GetObjectIndexByName("a"), 2) << "names compare with regard to case";
  EXPECT_EQ(engine.GetObjectIndexByName("C"), -1);
  EXPECT_EQ(engine.GetObjectByName("C"), nullptr);
  EXPECT_TRUE(log.Empty());

  // Renaming to a name already in use logs a warning but still renames, leaving two objects named
  // "A"; lookup then returns the first.
  engine.GetObject(1)->SetName("A");
  EXPECT_EQ(NamesInOrder(), (Names{"A", "A", "a"}));
  EXPECT_EQ(engine.GetObjectIndexByName("A"), 0);
  EXPECT_EQ(log.Count("W The name \"A\" already exists! [TKavEngine.SetName]"), 1);

  engine.GetObject(1)->SetName("A");  // unchanged: no question asked
  EXPECT_EQ(log.Lines().size(), 1u);
  // AddObject names the new object through SetName, so the taken name "A" adds a second warning,
  // and the object is still appended at index 3.
  EXPECT_EQ(Add("A"), 3) << "AddObject sets the name through SetName";
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(KavObjectEngine, DeleteObjectOutsideTheListDoesNothingAndInsideClosesTheGap) {
  Add("A");
  Add("B");
  Add("C");
  // Indexes -1 and 3 lie outside a list of three and are ignored without any log line.
  engine.DeleteObject(-1);
  engine.DeleteObject(3);
  EXPECT_EQ(NamesInOrder(), (Names{"A", "B", "C"}));
  engine.DeleteObject(0);
  EXPECT_EQ(NamesInOrder(), (Names{"B", "C"}));
  // Deleting by name removes the object if found; an unknown name changes nothing.
  engine.DeleteObject(std::string_view("C"));
  engine.DeleteObject(std::string_view("nobody"));
  EXPECT_EQ(NamesInOrder(), (Names{"B"}));
  EXPECT_TRUE(log.Empty());
}

// Deleting a parent must clear the child's parent pointer, not leave it pointing at the freed
// object.
TEST_F(KavObjectEngine, DeletingAParentLeavesNoDanglingParent) {
  Add("WMenu");
  Add("WMenu_BOk", "TTestLabel", "WMenu");
  engine.SetParents();
  ASSERT_NE(engine.GetObjectByName("WMenu_BOk")->GetParent(), nullptr);
  engine.DeleteObject(std::string_view("WMenu"));
  EXPECT_EQ(engine.GetObjectByName("WMenu_BOk")->GetParent(), nullptr);
  // The child keeps ParentName "WMenu", so a new object with that name becomes its parent at the
  // next SetParents.
  Add("WMenu");  // a new parent of the same name is found by the next SetParents
  engine.SetParents();
  EXPECT_EQ(engine.GetObjectByName("WMenu_BOk")->GetParent(), engine.GetObjectByName("WMenu"));
}

// Clear destroys both panels (count 2); the engine's destructor then destroys P3, bringing the
// count to 3.
TEST_F(KavObjectEngine, ClearAndDestructionFreeEveryObject) {
  TTestPanel::destroyed = 0;
  {
    TKavEngine local;
    local.AddObject("P1", "", "TTestPanel");
    local.AddObject("P2", "", "TTestPanel");
    local.Clear();
    EXPECT_EQ(local.Count(), 0);
    EXPECT_EQ(TTestPanel::destroyed, 2);
    local.AddObject("P3", "", "TTestPanel");
  }
  EXPECT_EQ(TTestPanel::destroyed, 3);
}

// Assign takes Tag and the engine from the source but keeps the target's own name.
TEST_F(KavObjectEngine, AssignCopiesTagAndEngineButNotTheName) {
  Add("Source");
  engine.GetObject(0)->Tag = 7;
  TTestWidget copy;
  copy.SetName("Copy");
  copy.Assign(*engine.GetObject(0));
  EXPECT_EQ(copy.Tag, 7);
  EXPECT_EQ(copy.GetEngine(), &engine);
  EXPECT_EQ(copy.GetName(), "Copy");
}

// ---- Writing properties from text -------------------------------------------------------

struct PropertyWrite {
  const char* property;
  const char* text;
  // Whether SetObjectProperty should return true; on false the value must be left unchanged.
  bool ok;
  // Compared only when ok is true.
  const char* readBack;  // the value as GetObjectValue gives it, as text
};

// Lets gtest name a failing case as Width := "12px" instead of dumping raw bytes.
void PrintTo(const PropertyWrite& c, std::ostream* os) { *os << c.property << " := \"" << c.text << "\""; }

// Each table row runs with a fresh engine and log capture from the fixture.
class KavObjectPropertyWrite : public KavObjectEngine, public ::testing::WithParamInterface<PropertyWrite> {};

TEST_P(KavObjectPropertyWrite, ConvertsAsTheTypeDemands) {
  const PropertyWrite& c = GetParam();
  Add("W", "TTestLabel");
  const TKavObject& object = *engine.GetObject(0);
  // An unpublished property reads as "", so the Nope row compares "" before and after without
  // throwing.
  auto read = [&] {
    return object.HasProperty(c.property) ? ValueToText(object.GetPropertyValue(c.property)) : "";
  };
  const std::string before = read();
  EXPECT_EQ(engine.SetObjectProperty("W", c.property, c.text), c.ok);
  EXPECT_EQ(read(), c.ok ? c.readBack : before);
  // A failed write logs exactly this line, with object, property and the raw value text.
  const std::string error = "E Exception error in [TKavEngine.SetObjectProperty] Object Name: \"W\" Property: \"" +
                            std::string(c.property) + "\" Value: " + c.text;
  EXPECT_EQ(log.Count(error), c.ok ? 0 : 1);
  // A success logs nothing, and a failure logs this single line and no other.
  EXPECT_EQ(log.Lines().size(), c.ok ? 0u : 1u);
}

// Integers take decimal or $hex ("$1F" gives 31) with outer spaces ignored; 2147483648 is one
// above the int maximum and fails, while -2147483648 fits. Alpha takes 0 to 255, Color 0 to
// 4294967295. Booleans take only true or false in any case and read back as "True" or "False".
// Enums take names in any case but not ordinals.
INSTANTIATE_TEST_SUITE_P(
    Table, KavObjectPropertyWrite,
    ::testing::Values(
        PropertyWrite{"Width", "42", true, "42"}, PropertyWrite{"Tag", "-7", true, "-7"},
        PropertyWrite{"Width", "$1F", true, "31"}, PropertyWrite{"Width", " 12 ", true, "12"},
        PropertyWrite{"Width", "12px", false, ""}, PropertyWrite{"Width", "", false, ""},
        PropertyWrite{"Width", "2147483648", false, ""}, PropertyWrite{"Tag", "-2147483648", true, "-2147483648"},
        PropertyWrite{"Alpha", "0", true, "0"}, PropertyWrite{"Alpha", "$FF", true, "255"},
        PropertyWrite{"Alpha", "256", false, ""}, PropertyWrite{"Alpha", "-1", false, ""},
        PropertyWrite{"Color", "4294967295", true, "4294967295"}, PropertyWrite{"Color", "$00FF00", true, "65280"},
        PropertyWrite{"Color", "-1", false, ""}, PropertyWrite{"Color", "4294967296", false, ""},
        PropertyWrite{"Visible", "false", true, "False"}, PropertyWrite{"Visible", "true", true, "True"},
        PropertyWrite{"Visible", "True", true, "True"}, PropertyWrite{"Visible", "TRUE", true, "True"},
        PropertyWrite{"Visible", "yes", false, ""}, PropertyWrite{"Visible", "1", false, ""},
        PropertyWrite{"Alignment", "phaRight", true, "phaRight"}, PropertyWrite{"Alignment", "PHACENTER", true, "phaCenter"},
        PropertyWrite{"Alignment", "phaMiddle", false, ""}, PropertyWrite{"Alignment", "1", false, ""},
        PropertyWrite{"Caption", "Grüße, \"Anna\"", true, "Grüße, \"Anna\""}, PropertyWrite{"Caption", "", true, ""},
        PropertyWrite{"Hint", "  spaced  ", true, "  spaced  "}, PropertyWrite{"Text", "label text", true, "label text"},
        PropertyWrite{"Name", "W", true, "W"}, PropertyWrite{"ParentName", "WTitle", true, "WTitle"},
        PropertyWrite{"visible", "false", true, "False"},  // property names ignore case
        PropertyWrite{"Area", "5", false, ""},             // read-only
        PropertyWrite{"Nope", "5", false, ""}));           // not published

// Each write through the engine runs the property's setter, so side effects such as counters, the
// label's clamp and caption length happen.
TEST_F(KavObjectEngine, WritesGoThroughTheSettersWithTheirSideEffects) {
  Add("W", "TTestWidget");
  Add("L", "TTestLabel");
  auto* widget = engine.GetObjectAs<TTestWidget>("W");
  auto* label = engine.GetObjectAs<TTestLabel>("L");
  ASSERT_TRUE(engine.SetObjectProperty("W", "Width", "30"));
  EXPECT_EQ(widget->sizeRecomputed, 1);
  EXPECT_EQ(ValueToText(engine.GetObjectValue("W", "Area")), "60");
  ASSERT_TRUE(engine.SetObjectProperty("L", "Width", "3"));
  EXPECT_EQ(label->GetWidth(), 10) << "the label's own setter is used";
  ASSERT_TRUE(engine.SetObjectProperty("L", "Caption", "Hello"));
  EXPECT_EQ(label->captionLength, 5);
  ASSERT_TRUE(engine.SetObjectProperty("L", "Alignment", "phaCenter"));
  EXPECT_EQ(label->Alignment, THorzAlign::phaCenter);

  Add("Taken");
  // Writing Name to a taken name succeeds but warns, the same as SetName.
  EXPECT_TRUE(engine.SetObjectProperty("L", "Name", "Taken"));
  EXPECT_EQ(log.Count("W The name \"Taken\" already exists! [TKavEngine.SetName]"), 1);
}

// Integers come back as int64; booleans, enums and names come back as text.
TEST_F(KavObjectEngine, ReadsGiveNumbersNamesAndTexts) {
  Add("W");
  EXPECT_EQ(std::get<std::int64_t>(engine.GetObjectValue("W", "Width")), 100);
  EXPECT_EQ(std::get<std::string>(engine.GetObjectValue("W", "Visible")), "True");
  EXPECT_EQ(std::get<std::string>(engine.GetObjectValue("W", "Alignment")), "phaLeft");
  EXPECT_EQ(std::get<std::string>(engine.GetObjectValue("W", "Name")), "W");
  // Ordinal 7 has no name in the enum list, so it reads as the number "7".
  engine.GetObjectAs<TTestWidget>("W")->Alignment = static_cast<THorzAlign>(7);
  EXPECT_EQ(ValueToText(engine.GetObjectValue("W", "Alignment")), "7") << "an ordinal without a name";
  EXPECT_TRUE(log.Empty());
}

TEST_F(KavObjectEngine, MissingObjectsAndPropertiesGiveNeutralResults) {
  Add("W");
  // A missing object reads as monostate and logs nothing, unlike a missing property on an existing
  // object, which logs an error.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(engine.GetObjectValue("Nobody", "Width")));
  EXPECT_TRUE(log.Empty()) << "an absent object reads as an empty value";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(engine.GetObjectValue("W", "Nope")));
  EXPECT_EQ(log.Count("E Exception error in [TKavEngine.GetObjectValue] Object Name: \"W\" Property: \"Nope"), 1);
  // Writing to a missing object returns false and logs the same error form as a failed conversion.
  EXPECT_FALSE(engine.SetObjectProperty("Nobody", "Width", "1"));
  EXPECT_EQ(log.Count("E Exception error in [TKavEngine.SetObjectProperty] Object Name: \"Nobody\" Property: "
                      "\"Width\" Value: 1"),
            1);
}

// Direct calls on an object throw TKavPropertyError where the engine would log and return false.
TEST(KavObjectProperties, DirectAccessThrowsForWhatCannotBeWritten) {
  TTestLabel label;
  label.SetPropertyText("Width", "55");
  EXPECT_EQ(ValueToText(label.GetPropertyValue("Width")), "55");
  EXPECT_TRUE(label.HasProperty("TEXT"));
  EXPECT_THROW(label.SetPropertyText("Area", "1"), TKavPropertyError);
  EXPECT_THROW(label.SetPropertyText("Alpha", "x"), TKavPropertyError);
  EXPECT_THROW(label.GetPropertyValue("Nope"), TKavPropertyError);
  TKavObject plain;
  // TKavObject publishes no Width, so the write throws.
  EXPECT_THROW(plain.SetPropertyText("Width", "1"), TKavPropertyError);
  TTestNarrow narrow;
  narrow.SetPropertyText("Layer", "-300");
  EXPECT_EQ(narrow.Layer, -300);
  // The failed write leaves Layer at its earlier -300.
  EXPECT_THROW(narrow.SetPropertyText("Layer", "40000"), TKavPropertyError);
  EXPECT_EQ(narrow.Layer, -300);
}

// ---------------------------------------------------------------------------------
// Base objects and collections

namespace {

// Copies only from another TTestMorph, and only when the source allows it and the base Assign
// succeeds; Speed and initializes follow.
class TTestMorph : public TKavBaseObject {
  KAV_BASE_OBJECT(TTestMorph, TKavBaseObject)
 public:
  bool Assign(const TKavBaseObject* source) override {
    const auto* morph = dynamic_cast<const TTestMorph*>(source);
    // The cast comes first, so a null source or one of another class returns false before the base
    // Assign is called.
    if (morph == nullptr || morph->refuseCopy || !TKavBaseObject::Assign(source)) return false;
    Speed = morph->Speed;
    initializes = morph->initializes;
    return true;
  }
  // Counts every call in the shared counter, and the result is the object's own initializes flag.
  bool Initialize() override {
    ++initialized;
    return initializes;
  }
  int Speed = 0;
  bool initializes = true;
  bool refuseCopy = false;
  static int initialized;
};
int TTestMorph::initialized = 0;

// Declares KAV_BASE_OBJECT, so a collection copy of a rotator is again a TTestRotator.
class TTestRotator : public TTestMorph {
  KAV_BASE_OBJECT(TTestRotator, TTestMorph)
};

// Forgot KAV_BASE_OBJECT: a copy would silently come back as a TTestMorph.
class TForgetfulMorph : public TTestMorph {};

// A default name longer than 32 bytes is cut to 32 bytes.
class TVeryLongClassNameForAParticleEmitter : public TKavBaseObject {
  KAV_BASE_OBJECT(TVeryLongClassNameForAParticleEmitter, TKavBaseObject)
};

// Builds a named morph with a given speed for collection tests.
std::unique_ptr<TTestMorph> Morph(const std::string& name, int speed) {
  auto m = std::make_unique<TTestMorph>();
  m->SetName(name);
  m->Speed = speed;
  return m;
}

}  // namespace

// The default name is the class name without its leading T plus "_Default", cut to 32 bytes:
// VeryLongClassNameForAParticleEmitter_Default keeps its first 32 bytes.
TEST(KavBaseObject, DefaultNameComesFromTheClassAndNamesAreCutTo32Bytes) {
  EXPECT_EQ(TKavBaseObject().GetName(), "KavBaseObject_Default");
  EXPECT_EQ(TTestRotator().GetName(), "TestRotator_Default");
  EXPECT_EQ(TKavStaticCollection().GetName(), "KavStaticCollection_Default");
  EXPECT_EQ(TVeryLongClassNameForAParticleEmitter().GetName(), "VeryLongClassNameForAParticleEmi");

  TTestMorph m;
  m.SetName(std::string(40, 'x'));
  EXPECT_EQ(m.GetName(), std::string(32, 'x'));
  // Bytes 32 and 33 are the two bytes of "é", so the cut drops the whole character rather than
  // half of it, leaving 31 bytes.
  m.SetName(std::string(31, 'a') + "\xC3\xA9" + "b");  // "é" would straddle byte 32
  EXPECT_EQ(m.GetName(), std::string(31, 'a'));
  // An empty name set on purpose is kept rather than replaced by the default.
  m.SetName("");
  EXPECT_EQ(m.GetName(), "") << "a name that was set stays, even empty";
  EXPECT_FALSE(m.Assign(nullptr));
}

TEST(KavBaseObject, CollectionLooksUpNamesIgnoringCaseAndGuardsIndexes) {
  TKavStaticCollection c;
  // Add returns the new index even for a null entry; GetItem yields null for such entries and for
  // indexes outside 0..Count-1.
  EXPECT_EQ(c.Add(Morph("Wave", 1)), 0);
  EXPECT_EQ(c.Add(nullptr), 1);
  EXPECT_EQ(c.Add(Morph("Spin", 2)), 2);
  EXPECT_EQ(c.IndexOfName("SPIN"), 2);
  EXPECT_EQ(c.IndexOfName("none"), -1);
  EXPECT_EQ(c.GetItem(1), nullptr);
  EXPECT_EQ(c.GetItem(-1), nullptr);
  EXPECT_EQ(c.GetItem(3), nullptr);
  EXPECT_EQ(c.GetItem(2)->GetName(), "Spin");

  std::vector<std::string> seen;
  c.Add(Morph("Stop", 3));
  c.Add(Morph("Never", 4));
  // ForEach skips the null entry and stops after the callback returns false for "Stop", so "Never"
  // is not visited.
  c.ForEach([&](TKavBaseObject& item) {
    seen.push_back(item.GetName());
    return item.GetName() != "Stop";
  });
  EXPECT_EQ(seen, (Names{"Wave", "Spin", "Stop"}));
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

// The target's old entry is dropped: after the copy it holds exactly the source's four entries and
// the source's name.
TEST(KavBaseObject, AssignMakesADeepCopyThatKeepsClassesAndEmptyEntries) {
  TKavStaticCollection source;
  source.SetName("Effects");
  source.Add(Morph("Wave", 5));
  source.Add(nullptr);
  auto rotator = std::make_unique<TTestRotator>();
  rotator->Speed = 9;
  source.Add(std::move(rotator));
  auto inner = std::make_unique<TKavStaticCollection>();
  inner->Add(Morph("Inner", 1));
  source.Add(std::move(inner));

  TKavStaticCollection copy;
  copy.Add(Morph("Old", 0));
  ASSERT_TRUE(copy.Assign(&source));
  EXPECT_EQ(copy.GetName(), "Effects");
  ASSERT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.GetItem(1), nullptr);
  auto* wave = dynamic_cast<TTestMorph*>(copy.GetItem(0));
  ASSERT_NE(wave, nullptr);
  // The entry is a new object, not the source's pointer.
  EXPECT_NE(wave, source.GetItem(0));
  EXPECT_EQ(wave->Speed, 5);
  auto* rotatorCopy = dynamic_cast<TTestRotator*>(copy.GetItem(2));
  ASSERT_NE(rotatorCopy, nullptr);
  EXPECT_EQ(rotatorCopy->Speed, 9);
  auto* innerCopy = dynamic_cast<TKavStaticCollection*>(copy.GetItem(3));
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_EQ(innerCopy->GetItem(0)->GetName(), "Inner");
  // The nested collection is copied deeply, down to its own items.
  EXPECT_NE(innerCopy->GetItem(0), static_cast<TKavStaticCollection*>(source.GetItem(3))->GetItem(0));
}

// A null or non-collection source returns false and leaves the entries alone.
TEST(KavBaseObject, AssignRefusesNoneAndOtherClassesAndEmptiesOnAFailedEntry) {
  TKavStaticCollection c;
  c.Add(Morph("Keep", 1));
  EXPECT_FALSE(c.Assign(nullptr));
  TTestMorph notACollection;
  EXPECT_FALSE(c.Assign(&notACollection));
  EXPECT_EQ(c.Count(), 1) << "a refused source changes nothing";

  TKavStaticCollection bad;
  bad.Add(Morph("Fine", 1));
  bad.Add(Morph("Refuses", 2));
  // This entry's copy will fail, and the whole assignment then fails and leaves the target empty,
  // not half filled.
  static_cast<TTestMorph*>(bad.GetItem(1))->refuseCopy = true;
  EXPECT_FALSE(c.Assign(&bad));
  EXPECT_EQ(c.Count(), 0);

  TKavStaticCollection forgetful;
  forgetful.Add(std::make_unique<TForgetfulMorph>());
  // The class without its own KAV_BASE_OBJECT would be copied as a TTestMorph, and Assign treats
  // that class change as a failure.
  EXPECT_FALSE(c.Assign(&forgetful)) << "a copy of another class is no copy";
}

TEST(KavBaseObject, AssignToItselfOrFromItsOwnEntryIsSafe) {
  TKavStaticCollection c;
  c.Add(Morph("A", 1));
  // Assigning a collection to itself succeeds and keeps its single entry.
  EXPECT_TRUE(c.Assign(&c));
  EXPECT_EQ(c.Count(), 1);

  auto inner = std::make_unique<TKavStaticCollection>();
  inner->Add(Morph("B", 2));
  inner->Add(Morph("C", 3));
  // innerRaw becomes entry 1 of c, so the next Assign copies from an object that c itself owns.
  TKavStaticCollection* innerRaw = inner.get();
  c.Add(std::move(inner));
  ASSERT_TRUE(c.Assign(innerRaw));  // the source is freed by the assignment itself
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.GetItem(0)->GetName(), "B");
  EXPECT_EQ(c.GetItem(1)->GetName(), "C");
}

// Initialize skips null entries and stops at the first false result.
TEST(KavBaseObject, InitializeStopsAtTheFirstFailure) {
  TKavStaticCollection c;
  c.Add(Morph("A", 1));
  c.Add(nullptr);
  c.Add(Morph("B", 2));
  c.Add(Morph("C", 3));
  TTestMorph::initialized = 0;
  // A, B and C each run once, the null entry is skipped: 3 calls.
  EXPECT_TRUE(c.Initialize());
  EXPECT_EQ(TTestMorph::initialized, 3);
  static_cast<TTestMorph*>(c.GetItem(2))->initializes = false;
  TTestMorph::initialized = 0;
  // B now fails, so only A and B run: 2 calls and false.
  EXPECT_FALSE(c.Initialize());
  EXPECT_EQ(TTestMorph::initialized, 2);
}

// ---------------------------------------------------------------------------------
// Text helpers

struct SplitCase {
  const char* text;
  char delimiter;
  bool inParentheses;
  // The expected fields; count must come back as their number.
  Names parts;
};

class KavBaseClassesSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(KavBaseClassesSplit, KeepsEmptyFields) {
  const SplitCase& c = GetParam();
  // Both outputs start with wrong values to show that SplitString replaces the list and the count
  // rather than adding to them.
  std::vector<std::string> parts{"stale"};
  int count = 2;  // an expected count is only a hint
  SplitString(c.text, c.delimiter, parts, c.inParentheses, count);
  EXPECT_EQ(parts, c.parts);
  EXPECT_EQ(count, static_cast<int>(c.parts.size()));
}

// Empty text gives no fields; a trailing delimiter adds an empty field, and "," gives two. With
// inParentheses only the text inside the first bracket is split; nested brackets stay in a field,
// a missing close bracket runs to the end, and text without brackets is split whole. Spaces at the
// ends of the bracketed text are dropped but inner ones stay, so "2 " keeps its space.
INSTANTIATE_TEST_SUITE_P(
    Table, KavBaseClassesSplit,
    ::testing::Values(SplitCase{"", ',', false, {}}, SplitCase{"a", ',', false, {"a"}},
                      SplitCase{"a,b,,c", ',', false, {"a", "b", "", "c"}},
                      SplitCase{"a,b,", ',', false, {"a", "b", ""}}, SplitCase{",", ',', false, {"", ""}},
                      SplitCase{"Move( 1;2 ;3 )", ';', true, {"1", "2 ", "3"}},
                      SplitCase{"f(a,(b),c) tail", ',', true, {"a", "(b)", "c"}},
                      SplitCase{"f(1,2", ',', true, {"1", "2"}}, SplitCase{"f()", ',', true, {}},
                      SplitCase{"1,2", ',', true, {"1", "2"}}));

// Counts each occurrence, adjacent ones too: "a;b;;c" has three semicolons.
TEST(KavBaseClassesText, CountChar) {
  EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
  EXPECT_EQ(CountChar("", ';'), 0);
}
