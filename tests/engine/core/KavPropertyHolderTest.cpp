// The property holder: typed properties from templates, states in an XML document,
// and files that survive being cut off or garbled between saves.
#include "engine/core/KavPropertyHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"

namespace fs = std::filesystem;
using namespace kav;

namespace {

using Ints = std::vector<std::int32_t>;
using Reals = std::vector<double>;
using Texts = std::vector<std::string>;

// Opens in binary mode so the "\r\n" line ends arrive unchanged, which the layout tests need when
// they compare saved files byte for byte.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream is flushed and closed at the end of this statement, so the file is complete
// before the next line reads or loads it; the truncate mode lets an empty text clear a file, as
// Forget does.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A fresh folder for the test, and the global log sent to a file in it, read back one
// message a line: "E text" for errors, "W text" for warnings, "H text" for hints.
class Sandbox {
 public:
  // Parameterized test names contain '/', so it is replaced to keep the folder one level deep. Any
  // folder left by an earlier run is removed first. The previous main log is saved for the
  // destructor, and the header, footer and prefix are set so each message becomes one line
  // starting with its type letter.
  Sandbox() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("tavorin-holder-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    old_ = LogEngine().MainLog;
    file_ = LogEngine().AddLogFile((dir_ / "log.txt").string());
    file_->HeaderTemplate.clear();
    file_->FooterTemplate.clear();
    file_->LinePrefix = "%MessageType; ";
    file_->ErrorText = "E";
    file_->WarningText = "W";
    file_->HintText = "H";
    LogEngine().MainLog = file_;
  }
  // The main log is restored before the file is erased from LogFiles, so MainLog never points at a
  // log object that erasing the owning entry has destroyed.
  ~Sandbox() {
    LogEngine().MainLog = old_;
    auto& files = LogEngine().LogFiles;
    files.erase(std::remove_if(files.begin(), files.end(), [this](const auto& f) { return f.get() == file_; }),
                files.end());
    fs::remove_all(dir_);
  }
  // A copy would restore the log, erase the file and remove the folder a second time in its own
  // destructor.
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // A path in the data folder.
  std::string Path(const std::string& name) const { return (dir_ / "data" / name).string(); }

  // Close flushes the log so every message is on disk before reading; later messages still reach
  // the file, as tests that read the log more than once rely on. Lines accumulate until Forget;
  // "\r" is stripped and blank lines are skipped.
  std::vector<std::string> Lines() {
    file_->Close();
    std::ifstream in(dir_ / "log.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // Counts lines that equal the given text exactly, so a message differing by a single space is
  // not counted.
  int Count(const std::string& line) {
    const auto lines = Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Joins the log lines for failure output, so a failed expectation shows which messages appeared.
  std::string All() {
    std::string s;
    for (const auto& l : Lines()) s += l + "\n";
    return s;
  }
  bool Empty() { return Lines().empty(); }
  // Empties the log so later Lines calls see only messages written after this point.
  void Forget() {
    file_->Close();
    WriteAll(dir_ / "log.txt", "");
  }

 private:
  // The per-test folder; log.txt sits at its top and test files go in its "data" subfolder.
  fs::path dir_;
  // The main log before the sandbox took over, restored by the destructor.
  TLogFile* old_ = nullptr;
  // Owned by LogEngine().LogFiles, not by the sandbox; the destructor erases that entry.
  TLogFile* file_ = nullptr;
};

// Seven declarations are well formed; the last five are refused: BOOLEAN is not an accepted type,
// one has no Type, one has no Name, and "integer" does not match in lower case. The string array
// takes its defaults from the DefaultValues children, and "&amp;" is decoded to "&".
const char kPlayersTemplate[] =
    "<PlayersTemplate>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"Version\" Default=\"2\"/>\r\n"
    "  <Property Type=\"INTEGER\" Name=\"CurrentLevel\" Default=\"0\"/>\r\n"
    "  <Property Type=\"FLOAT\" Name=\"Speed\" Default=\"1.5\"/>\r\n"
    "  <Property Type=\"STRING\" Name=\"Title\" Default=\"Rookie\"/>\r\n"
    "  <Property Type=\"INTEGER_ARRAY\" Name=\"Upgrades\" Default=\"0 0 0\"/>\r\n"
    "  <Property Type=\"FLOAT_ARRAY\" Name=\"Times\" Default=\"0.5 1.25\"/>\r\n"
    "  <Property Type=\"STRING_ARRAY\" Name=\"Names\">\r\n"
    "    <DefaultValues><V>a</V><V>b &amp; c</V></DefaultValues>\r\n"
    "  </Property>\r\n"
    "  <Property Type=\"BOOLEAN\" Name=\"Skipped\"/>\r\n"
    "  <Property Name=\"NoType\"/>\r\n"
    "  <Property Type=\"INTEGER\"/>\r\n"
    "  <Property Type=\"integer\" Name=\"WrongCase\"/>\r\n"
    "</PlayersTemplate>\r\n";

// Serves named files from the map by exact name. Every hit refills and rewinds the one shared
// stream, so a returned pointer is only good until the next call; an unknown name gives nullptr,
// which the holder reports as "File not found".
class FakeArchive : public IKavFileSource {
 public:
  TKavMemoryStream* GetFileStream(std::string_view name) override {
    const auto it = files.find(std::string(name));
    if (it == files.end()) return nullptr;
    stream.Bytes = it->second;
    stream.Position = 0;
    return &stream;
  }
  // File name to file bytes.
  std::map<std::string, std::string> files;
  // Reused for every lookup and owned by the archive, so the archive must outlive the holder's use
  // of the stream.
  TKavMemoryStream stream;
};

// box is declared before holder, so the holder is destroyed first, while the log redirection and
// folder still exist.
class KavPropertyHolderTest : public ::testing::Test {
 protected:
  // The players template applied, values at their defaults, the log emptied.
  void Declare() {
    // The template is written into the test's own folder, so each test applies it afresh.
    WriteAll(box.Path("PlayersTemplate.xml"), kPlayersTemplate);
    ASSERT_TRUE(holder.SetByTemplateFromFile(box.Path("PlayersTemplate.xml")));
    // Declaring a template sets only defaults, so SetDefault is needed before values match them.
    holder.SetDefault();
    // Clears any messages from the setup so each test's log checks see only its own calls.
    box.Forget();
  }
  // Lists the state names in index order; an index that FindStateByIndex rejects would add a
  // warning, but the loop stays within StatesCount.
  std::vector<std::string> StateNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < holder.StatesCount(); ++i) names.push_back(holder.FindStateByIndex(i));
    return names;
  }

  Sandbox box;
  TKavPropertyHolder holder;
};

}  // namespace

// ---------------------------------------------------------------------------------
// Templates

TEST_F(KavPropertyHolderTest, TemplateDeclaresPropertiesInOrderAndSkipsBadDeclarations) {
  WriteAll(box.Path("PlayersTemplate.xml"), kPlayersTemplate);
  ASSERT_TRUE(holder.SetByTemplateFromFile(box.Path("playerstemplate.XML")));  // case of the name ignored
  // Seven of the twelve declarations are kept, in file order.
  ASSERT_EQ(holder.PropertiesCount(), 7);
  std::vector<std::pair<std::string, int>> declared;
  // TypeCode is compared with the kProp constants, so a declaration read as the wrong type fails
  // here.
  for (const auto& p : holder.Properties()) declared.emplace_back(p->Name, p->TypeCode());
  EXPECT_EQ(declared, (std::vector<std::pair<std::string, int>>{{"Version", kPropInteger},
                                                                {"CurrentLevel", kPropInteger},
                                                                {"Speed", kPropFloat},
                                                                {"Title", kPropString},
                                                                {"Upgrades", kPropIntegerArray},
                                                                {"Times", kPropFloatArray},
                                                                {"Names", kPropStringArray}}));
  // The five refused declarations leave no message at all.
  EXPECT_TRUE(box.Empty()) << box.All();
  EXPECT_EQ(holder.GetInteger("Version"), 0) << "declaring sets the default, not the value";
  holder.SetDefault();
  EXPECT_EQ(holder.GetInteger("Version"), 2);
  EXPECT_DOUBLE_EQ(holder.GetFloat("Speed"), 1.5);
  EXPECT_EQ(holder.GetString("Title"), "Rookie");
  EXPECT_EQ(holder.GetIntegerArray("Upgrades"), (Ints{0, 0, 0}));
  EXPECT_EQ(holder.GetFloatArray("Times"), (Reals{0.5, 1.25}));
  // The "&amp;" in the template comes back as "&".
  EXPECT_EQ(holder.GetStringArray("Names"), (Texts{"a", "b & c"}));
}

TEST_F(KavPropertyHolderTest, TemplateProblemsAreReported) {
  const std::string missing = box.Path("None.xml");
  // Each failure mode has its own message, and the spacing after the closing parenthesis differs
  // between them, so the counts below match the exact text.
  EXPECT_FALSE(holder.SetByTemplateFromFile(missing));
  EXPECT_EQ(box.Count("W TKavPropertyHolder.SetByTemplateFromFile (" + missing + ") File not Exist"), 1);

  const std::string broken = box.Path("Broken.xml");
  // An unclosed comment makes the parse fail, which is "File not correct".
  WriteAll(broken, "<T><!-- never closed");
  EXPECT_FALSE(holder.SetByTemplateFromFile(broken));
  EXPECT_EQ(box.Count("W TKavPropertyHolder.SetByTemplateFromFile (" + broken + ")File not correct"), 1);

  const std::string textOnly = box.Path("Text.xml");
  // Text without any element parses but yields no root tag, which is reported separately as "Tag
  // is nil".
  WriteAll(textOnly, "just words");
  EXPECT_FALSE(holder.SetByTemplateFromFile(textOnly));
  EXPECT_EQ(box.Count("W TKavPropertyHolder.SetByTemplateFromFile (" + textOnly + ") Tag is nil"), 1);

  const std::string noDefaults = box.Path("NoDefaults.xml");
  // The root "T" and element "P" are accepted under any name. A string array without DefaultValues
  // children is still declared, with a warning, and its Default attribute becomes the only
  // element.
  WriteAll(noDefaults, "<T><P Type=\"STRING_ARRAY\" Name=\"Names\" Default=\"x\"/></T>");
  EXPECT_TRUE(holder.SetByTemplateFromFile(noDefaults));
  EXPECT_EQ(box.Count("W TKavPropertyHolder.SetByTemplateFromFile (" + noDefaults + ") Not default value!"), 1);
  holder.SetDefault();
  EXPECT_EQ(holder.GetStringArray("Names"), (Texts{"x"}));
  // The three failed calls above declared nothing, so this file's one property is the whole count.
  EXPECT_EQ(holder.PropertiesCount(), 1);
}

TEST_F(KavPropertyHolderTest, TemplateFromTheArchive) {
  FakeArchive archive;
  archive.files["PlayersTemplate.xml"] = kPlayersTemplate;
  archive.files["Empty.xml"] = "";
  // Reads through GetFileStream rather than the disk, so the same twelve-line template yields the
  // same seven properties.
  EXPECT_TRUE(holder.SetByTemplateFromFileFolder(archive, "PlayersTemplate.xml"));
  EXPECT_EQ(holder.PropertiesCount(), 7);
  // A name the archive lacks gives a null stream and "File not found"; nothing already declared is
  // lost.
  EXPECT_FALSE(holder.SetByTemplateFromFileFolder(archive, "OptionsTemplate.xml"));
  EXPECT_EQ(box.Count("W TKavPropertyHolder.SetByTemplateFromFileFolder (.., OptionsTemplate.xml) File not found"), 1);
  // An empty stream fails to parse and is "File not correct", unlike the missing file.
  EXPECT_FALSE(holder.SetByTemplateFromFileFolder(archive, "Empty.xml"));
  EXPECT_EQ(box.Count("W TKavPropertyHolder.SetByTemplateFromFileFolder (.., Empty.xml)File not correct"), 1);
}

// One refused AddProperty call: the name, the numeric type code, and the text expected after the
// call's arguments in the warning.
struct RefusedDeclaration {
  const char* name;
  int type;
  const char* reason;
};

class KavPropertyHolderRefusal : public KavPropertyHolderTest,
                                 public ::testing::WithParamInterface<RefusedDeclaration> {};

// "Level" is declared first so the duplicate row has a name to clash with.
TEST_P(KavPropertyHolderRefusal, AddPropertyRefusesWithAWarning) {
  const RefusedDeclaration& c = GetParam();
  ASSERT_TRUE(holder.AddProperty("Level", kPropInteger, "1"));
  // Every row passes "5" as the default; the refusal comes from the name or type alone.
  EXPECT_FALSE(holder.AddProperty(c.name, c.type, "5"));
  EXPECT_EQ(holder.PropertiesCount(), 1);
  // The log must hold exactly this one warning, listing name, type code and default.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.AddProperty (" + std::string(c.name) +
                                                   ", " + std::to_string(c.type) + ", 5) " + c.reason}));
}

// The duplicate is refused whatever its type. Codes 6 and -1 fall outside the accepted type codes.
// A space, an empty name, '<' or '"' are refused, since property names become element names in the
// saved document.
INSTANTIATE_TEST_SUITE_P(
    Table, KavPropertyHolderRefusal,
    ::testing::Values(
        RefusedDeclaration{"Level", kPropFloat, "Unable to add property because propery with such name already exists"},
        RefusedDeclaration{"Other", 6, "PropType not correct"},
        RefusedDeclaration{"Other", -1, "PropType not correct"},
        RefusedDeclaration{"My Level", kPropInteger, "Property name not correct"},
        RefusedDeclaration{"", kPropInteger, "Property name not correct"},
        RefusedDeclaration{"a<b", kPropString, "Property name not correct"},
        RefusedDeclaration{"Say\"hi\"", kPropString, "Property name not correct"}));

// Once a state exists, each state holds one element per declared property, and the holder refuses
// to add more.
TEST_F(KavPropertyHolderTest, AddPropertyIsRefusedOnceStatesExist) {
  Declare();
  holder.AddState("Anna");
  EXPECT_FALSE(holder.AddProperty("Late", kPropInteger, "1"));
  // kPropInteger is printed as 0 in the arguments of the warning.
  EXPECT_EQ(box.Count("W TKavPropertyHolder.AddProperty (Late, 0, 1) Unable to add property because states count "
                      "greater then zero"),
            1);
  // The refused property is not partly created.
  EXPECT_EQ(holder.GetProperty("Late"), nullptr);
}

// ---------------------------------------------------------------------------------
// Scalars

TEST_F(KavPropertyHolderTest, ScalarTextsAndTheirErrors) {
  TKavIntProperty i("Level");
  // A leading "$" reads the digits as hexadecimal: "$10" gives 16.
  i.SetValueByString("$10");
  EXPECT_EQ(i.Value, 16);
  // Trailing letters make the whole text fail with an error, and Value keeps 16.
  i.SetValueByString("12abc");
  EXPECT_EQ(i.Value, 16);
  // The refused "x" leaves the default alone; "-3" is then accepted.
  i.SetDefaultValueByString("x");
  i.SetDefaultValueByString("-3");
  EXPECT_EQ(i.GetDefaultValueAsString(), "-3") << "the default, not the value";
  EXPECT_EQ(i.GetValueAsString(), "16");

  TKavFloatProperty f("Speed");
  f.SetValueByString("1.5");
  // Floats are written with six decimals.
  EXPECT_EQ(f.GetValueAsString(), "1.500000");
  f.SetValueByString("-0.0000001");
  // A value that rounds to zero is written without a minus sign.
  EXPECT_EQ(f.GetValueAsString(), "0.000000");
  f.SetValueByString("2.0000005");
  // The seventh decimal rounds the sixth up: 2.0000005 is written as "2.000001".
  EXPECT_EQ(f.GetValueAsString(), "2.000001");
  // A comma decimal, "inf" and "nan" are refused with errors; Value keeps 2.0000005 and the
  // default stays at 0.
  f.SetValueByString("1,5");
  f.SetValueByString("inf");
  f.SetDefaultValueByString("nan");
  EXPECT_EQ(f.GetValueAsString(), "2.000001");
  EXPECT_EQ(f.GetDefaultValueAsString(), "0.000000");

  TKavStringProperty s("Title");
  // An empty string is a valid string value and logs nothing.
  s.SetValueByString("");
  s.SetDefaultValueByString("Boss");
  EXPECT_EQ(s.GetValueAsString(), "");
  EXPECT_EQ(s.GetDefaultValueAsString(), "Boss");

  // Exactly five errors; the integer value message alone has no parentheses around the text.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"E TKavIntProperty.SetValueByString 12abc",
                                                   "E TKavIntProperty.SetDefaultValueByString (x)",
                                                   "E TKavFloatProperty.SetValueByString (1,5)",
                                                   "E TKavFloatProperty.SetValueByString (inf)",
                                                   "E TKavFloatProperty.SetDefaultValueByString (nan)"}));
}

TEST_F(KavPropertyHolderTest, ScalarsIgnoreTheIndexAndAnswerOtherTypesNeutrally) {
  TKavIntProperty i("Level");
  // A scalar ignores the index: 99 still sets Value, and -7 still reads it.
  i.SetInteger(5, 99);
  EXPECT_EQ(i.GetInteger(-7), 5);
  // Asking a scalar for another type gives -1, "" or an empty array, with no message.
  EXPECT_EQ(i.GetFloat(-1), -1);
  EXPECT_EQ(i.GetString(-1), "");
  EXPECT_TRUE(i.GetIntegerArray().empty());
  // SetString on an integer property does not convert "7"; this call and AddElementToArray leave
  // Value at 5.
  i.SetString("7", -1);
  i.AddElementToArray(0);
  EXPECT_EQ(i.Value, 5);
  TKavStringProperty s("Title");
  EXPECT_EQ(s.GetInteger(-1), -1);
  // None of these mismatched calls logs anything.
  EXPECT_TRUE(box.Empty());
}

// ---------------------------------------------------------------------------------
// Arrays

struct ArrayText {
  // The text given to SetValueByString.
  const char* text;
  // The elements expected afterwards.
  Ints elements;
  // Each entry is the position printed after "Code=" in one error line.
  std::vector<std::string> errors;  // "Code=" positions, one per part refused
};

// Without this gtest would print the struct's raw bytes when naming a failing case; the text alone
// identifies it.
void PrintTo(const ArrayText& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class KavPropertyHolderArrayText : public KavPropertyHolderTest,
                                   public ::testing::WithParamInterface<ArrayText> {};

TEST_P(KavPropertyHolderArrayText, IntegerPartsConvertOrAreSkipped) {
  const ArrayText& c = GetParam();
  TKavIntArrayProperty a("Upgrades");
  // Starting from four 9s shows that the text replaces the array entirely, so a row with no valid
  // part ends empty.
  a.Value = {9, 9, 9, 9};
  a.SetValueByString(c.text);
  EXPECT_EQ(a.Value, c.elements);
  std::vector<std::string> expected;
  // One error line per refused part, each quoting the whole text.
  for (const auto& code : c.errors)
    expected.push_back("E TKavIntArrayProperty.SetValueByString (" + std::string(c.text) + ") Code=" + code);
  EXPECT_EQ(box.Lines(), expected);
}

// A trailing space adds no part, but a doubled or leading space makes an empty part, refused at 1.
// "99999999999" overflows 32 bits and is refused at its 11th character, while -2147483648 is
// accepted. "$FF" gives 255. "1.5" is refused at 2, the point.
INSTANTIATE_TEST_SUITE_P(
    Table, KavPropertyHolderArrayText,
    ::testing::Values(ArrayText{"5 7", {5, 7}, {}}, ArrayText{"5 7 ", {5, 7}, {}},
                      ArrayText{"5  7", {5, 7}, {"1"}}, ArrayText{" 5", {5}, {"1"}},
                      ArrayText{"1 x2 3", {1, 3}, {"1"}}, ArrayText{"12a 4", {4}, {"3"}},
                      ArrayText{"- 4", {4}, {"2"}}, ArrayText{"99999999999 -2147483648", {-2147483648}, {"11"}},
                      ArrayText{"$FF -1", {255, -1}, {}}, ArrayText{"1.5", {}, {"2"}},
                      ArrayText{"bad", {}, {"1"}}));

// Unlike non-empty text, an empty text does not clear a number array: it is refused with a warning
// and the elements stay.
TEST_F(KavPropertyHolderTest, EmptyArrayTextIsRefusedAndTheArrayKeepsItsElements) {
  TKavIntArrayProperty i("Upgrades");
  i.Value = {1, 2};
  i.SetValueByString("");
  i.SetDefaultValueByString("");
  EXPECT_EQ(i.Value, (Ints{1, 2}));
  TKavFloatArrayProperty f("Times");
  f.Value = {0.5};
  f.SetValueByString("");
  f.SetDefaultValueByString("");
  EXPECT_EQ(f.Value, (Reals{0.5}));
  // The integer default message reads "DefaultSetValueByString", unlike the float one; the exact
  // text is compared.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{
                             "W TKavIntArrayProperty.SetValueByString StringValue=''",
                             "W TKavIntArrayProperty.DefaultSetValueByString StringValue=''",
                             "W TKavFloatArrayProperty.SetValueByString StringValue=''",
                             "W TKavFloatArrayProperty.SetDefaultValueByString StringValue=''"}));
}

TEST_F(KavPropertyHolderTest, ArrayTextForms) {
  TKavIntArrayProperty i("Upgrades");
  i.SetValueByString("1 2 3");
  // Each element is followed by a space, the last one included.
  EXPECT_EQ(i.GetValueAsString(), "1 2 3 ");
  i.SetDefaultValueByString("4 x");
  // "x" is refused, so the default holds 4 alone.
  EXPECT_EQ(i.GetDefaultValueAsString(), "4 ");
  TKavFloatArrayProperty f("Times");
  f.SetValueByString("0.5 2 -1e1");
  // "-1e1" is accepted as -10; each element has six decimals and a trailing space.
  EXPECT_EQ(f.GetValueAsString(), "0.500000 2.000000 -10.000000 ");
  f.SetDefaultValueByString("1.5.2 3");
  // "1.5.2" is refused at position 4, the second point, so only 3 remains.
  EXPECT_EQ(f.DefaultValue, (Reals{3}));
  TKavStringArrayProperty s("Names");
  // "\r\n", "\n" and "\r" each end an element; writing back puts "\r\n" after every element.
  s.SetValueByString("a\r\nb\nc\rd");
  EXPECT_EQ(s.Value, (Texts{"a", "b", "c", "d"}));
  EXPECT_EQ(s.GetValueAsString(), "a\r\nb\r\nc\r\nd\r\n");
  // A final line end adds no element, but "\r\n\r\n" gives two empty elements: each line end
  // closes one.
  s.SetValueByString("a\r\n");
  EXPECT_EQ(s.Value, (Texts{"a"}));
  s.SetValueByString("\r\n\r\n");
  EXPECT_EQ(s.Value, (Texts{"", ""}));
  // Unlike the number arrays, empty text clears a string array without a warning.
  s.SetValueByString("");
  EXPECT_TRUE(s.Value.empty());
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"E TKavIntArrayProperty.SetDefaultValueByString (4 x) Code=1",
                                                   "E TKavFloatArrayProperty.SetDefaultValueByString (1.5.2 3) Code=4"}));
}

TEST_F(KavPropertyHolderTest, ElementAccessChecksTheIndex) {
  TKavIntArrayProperty i("Upgrades");
  i.Value = {4, 5, 6};
  // Valid indices run from 0 to size minus 1; setting index 1 changes the middle element only.
  i.SetInteger(8, 1);
  EXPECT_EQ(i.GetInteger(1), 8);
  // Index 3 on three elements is out of range: the set is ignored with a warning, and the read of
  // -1 gives 0.
  i.SetInteger(1, 3);
  EXPECT_EQ(i.GetInteger(-1), 0);
  TKavFloatArrayProperty f("Times");
  f.Value = {0.5};
  f.SetFloat(2.5, 0);
  EXPECT_EQ(f.GetFloat(0), 2.5);
  // An out-of-range float set is ignored; the read of 2 gives 0.
  f.SetFloat(1.5, 1);
  EXPECT_EQ(f.GetFloat(2), 0);
  TKavStringArrayProperty s("Names");
  s.Value = {"a"};
  s.SetString("b", 0);
  EXPECT_EQ(s.GetString(0), "b");
  // The string array answers a bad index with "" and leaves its element.
  s.SetString("c", -1);
  EXPECT_EQ(s.GetString(1), "");
  EXPECT_EQ(i.Value, (Ints{4, 8, 6}));
  EXPECT_EQ(f.Value, (Reals{2.5}));
  EXPECT_EQ(s.Value, (Texts{"b"}));
  // Each array type words its index warning differently; the exact texts are compared.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavIntArrayProperty.SetInteger (1, 3) Incorrect Index",
                                                   "W TKavIntArrayProperty.GetInteger (-1) Incorrect Index",
                                                   "W TKavFloatArrayProperty.SetFloat Index Error 1.5, 1",
                                                   "W TKavFloatArrayProperty.GetFloat Index Error )2)",
                                                   "W TKavStringArrayProperty.SetString (c, -1) Incorrect Index",
                                                   "W TKavStringArrayProperty.GetString (1) Incorrect Index"}));
}

TEST_F(KavPropertyHolderTest, AddAndDeleteElements) {
  TKavIntArrayProperty i("Upgrades");
  i.Value = {4, 5};
  // Inserting at a valid index copies the element there: {4, 5} at 0 becomes {4, 4, 5}.
  i.AddElementToArray(0);
  EXPECT_EQ(i.Value, (Ints{4, 4, 5}));
  i.Value = {4, 5};
  // An index past the end appends a zero element instead.
  i.AddElementToArray(9);
  EXPECT_EQ(i.Value, (Ints{4, 5, 0}));
  i.Value = {4, 5, 6};
  i.DeleteElementFromArray(1);
  EXPECT_EQ(i.Value, (Ints{4, 6}));
  i.Value = {4, 5, 6};
  // Index 3 on three elements is refused with a warning.
  i.DeleteElementFromArray(3);
  EXPECT_EQ(i.Value, (Ints{4, 5, 6})) << "a wrong index must not cost the last element";
  TKavStringArrayProperty s("Names");
  // On an empty string array, -1 appends one "" element.
  s.AddElementToArray(-1);
  EXPECT_EQ(s.Value, (Texts{""}));
  s.DeleteElementFromArray(-1);
  TKavFloatArrayProperty f("Times");
  // Deleting from an empty array is refused with a warning, like any other bad index.
  f.DeleteElementFromArray(0);  // empty array
  EXPECT_TRUE(f.Value.empty());
  // Adding never logs; each refused delete does.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavIntArrayProperty.DeleteElementFromArray (3) Incorrect index",
                                                   "W TKavStringArrayProperty.DeleteElementFromArray (-1) Incorrect index",
                                                   "W TKavFloatArrayProperty.DeleteElementFromArray (0) Incorrect index"}));
}

TEST_F(KavPropertyHolderTest, WholeArraysAreCopies) {
  Declare();
  Ints values{1, 2};
  // The holder copies the vector, so changing values afterwards does not reach it.
  holder.SetIntegerArray("Upgrades", values);
  values[0] = 99;
  // The returned vector is a copy too, so writing into got changes nothing held.
  Ints got = holder.GetIntegerArray("Upgrades");
  got[1] = 99;
  EXPECT_EQ(holder.GetIntegerArray("Upgrades"), (Ints{1, 2}));
  holder.SetDefault();
  // SetDefault restores the template's "0 0 0" over the array that was set.
  EXPECT_EQ(holder.GetIntegerArray("Upgrades"), (Ints{0, 0, 0}));
}

TEST_F(KavPropertyHolderTest, UnknownNamesGiveWarningsAndNeutralValues) {
  Declare();
  // An undeclared name gives -1, an empty array or "" and a warning; sets are ignored.
  EXPECT_EQ(holder.GetInteger("Coins"), -1);
  holder.SetInteger("Coins", 5, -1);
  EXPECT_TRUE(holder.GetIntegerArray("Caps").empty());
  holder.SetIntegerArray("Caps", {1});
  EXPECT_EQ(holder.GetString("Nick"), "");
  // Scalar calls print their index, -1 when none is passed; array calls print no index.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.GetInteger (Coins, -1) Propery not found",
                                                   "W TKavPropertyHolder.SetInteger (Coins, 5, -1) Propery not found",
                                                   "W TKavPropertyHolder.GetIntegerArray (Caps) Propery not found",
                                                   "W TKavPropertyHolder.SetIntegerArray (Caps, ... ) Propery not found",
                                                   "W TKavPropertyHolder.GetString (Nick, -1) Propery not found"}));
}

// ---------------------------------------------------------------------------------
// States

TEST_F(KavPropertyHolderTest, FirstStateBecomesCurrentAndLaterOnesDoNot) {
  Declare();
  // No state exists yet, so this value lives only in the property.
  holder.SetInteger("CurrentLevel", 4);
  // The first state is built from the defaults, becomes current and loads its values, so the 4 is
  // lost.
  holder.AddState("Anna");
  EXPECT_EQ(holder.CurrentState(), 0);
  EXPECT_EQ(holder.StatesCount(), 1);
  ASSERT_NE(holder.StatesRoot(), nullptr);
  EXPECT_EQ(holder.StatesRoot()->Name, "Root");
  // Adding the first state creates the "Root" element with a CurrentState attribute.
  EXPECT_EQ(holder.StatesRoot()->GetAttributeByName("CurrentState")->Value, "0");
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 0) << "the new state's values are loaded";

  // This value belongs to Anna, the current state, until a selection writes it into the document.
  holder.SetInteger("CurrentLevel", 6);
  // Adding a later state leaves the current state and the live values alone.
  holder.AddState("Ben");
  EXPECT_EQ(holder.CurrentState(), 0);
  EXPECT_EQ(holder.StatesCount(), 2);
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 6) << "Anna stays current with her values";
  // A duplicate name is refused with a warning and adds nothing.
  holder.AddState("Ben");
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.AddState (Ben) StateName alredy exist"}));
  EXPECT_EQ(StateNames(), (Texts{"Anna", "Ben"}));
}

TEST_F(KavPropertyHolderTest, SelectingWritesTheOutgoingValuesAndLoadsTheIncoming) {
  Declare();
  holder.AddState("Anna");
  holder.AddState("Ben");
  // These values stay in the properties until a selection writes them into Anna's element.
  holder.SetInteger("CurrentLevel", 3);
  holder.SetString("Title", "Star");
  holder.SetIntegerArray("Upgrades", {});
  holder.SetStringArray("Names", {"x <&> y", ""});
  // Selecting writes the outgoing state's values, then loads Ben's, which came from the defaults.
  holder.SelectStateByName("Ben");
  EXPECT_EQ(holder.CurrentState(), 1);
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 0);
  EXPECT_EQ(holder.GetString("Title"), "Rookie");
  EXPECT_EQ(holder.GetIntegerArray("Upgrades"), (Ints{0, 0, 0}));
  // Back to Anna: her written values are loaded, including the empty array and the characters that
  // need escaping.
  holder.SelectStateByIndex(0);
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 3);
  EXPECT_EQ(holder.GetString("Title"), "Star");
  EXPECT_TRUE(holder.GetIntegerArray("Upgrades").empty()) << "an empty array stays empty";
  EXPECT_EQ(holder.GetStringArray("Names"), (Texts{"x <&> y", ""}));
  EXPECT_EQ(holder.StatesRoot()->GetAttributeByName("CurrentState")->Value, "0");
  EXPECT_TRUE(box.Empty()) << box.All();

  // Each string-array element is stored as a child named after the property followed by its index.
  const TKavXMLTag* names = holder.StatesRoot()->GetTag(0)->GetTagByName("Names");
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->Tags.size(), 2u);
  EXPECT_EQ(names->Tags[0]->Name, "Names0");
  EXPECT_EQ(names->Tags[1]->Name, "Names1");
}

TEST_F(KavPropertyHolderTest, SelectingSomethingMissingWarns) {
  Declare();
  // With no states there is no root, so the warning is "Tag is nil".
  holder.SelectStateByIndex(0);
  holder.AddState("Anna");
  holder.SelectStateByName("Nobody");
  // With one state, 1 and -1 are out of range and leave state 0 current.
  holder.SelectStateByIndex(1);
  holder.SelectStateByIndex(-1);
  EXPECT_EQ(holder.CurrentState(), 0);
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.SelectStateByIndex (0) Tag is nil",
                                                   "W TKavPropertyHolder.SelectStateByName (Nobody)StateName not found",
                                                   "W TKavPropertyHolder.SelectStateByIndex (1) StateIndex not correct",
                                                   "W TKavPropertyHolder.SelectStateByIndex (-1) StateIndex not correct"}));
}

TEST_F(KavPropertyHolderTest, NewPlayerStartsFromTheDefaultsWhoeverWasCurrent) {
  Declare();
  // Each new state is selected at once, which writes the previous state's values before loading
  // the new one's defaults.
  for (const char* name : {"Anna", "Ben", "Cleo"}) {
    holder.AddState(name);
    holder.SelectStateByName(name);
    // The level is ten times the name's length: Cleo has 4 letters, so 40.
    holder.SetInteger("CurrentLevel", static_cast<int>(std::string(name).size()) * 10);
    holder.SetString("Title", name);
  }
  // Dora is added while Cleo is current; Cleo's live values stay.
  holder.AddState("Dora");
  EXPECT_EQ(holder.GetString("Title"), "Cleo") << "Cleo is still current";
  // Selecting Dora writes Cleo's values first, which is why Cleo still has 40 below, then loads
  // Dora's defaults.
  holder.SelectStateByName("Dora");
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 0);
  EXPECT_EQ(holder.GetString("Title"), "Rookie");
  holder.SelectStateByName("Cleo");
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 40);
  holder.SelectStateByName("Ben");
  EXPECT_EQ(holder.GetString("Title"), "Ben");
}

TEST_F(KavPropertyHolderTest, DeletingTheOnlyStateLeavesNoCurrentStateAndAnEmptyRoot) {
  Declare();
  holder.AddState("Anna");
  // Deleting the only state leaves no current state; the root stays, now empty, with CurrentState
  // "-1".
  holder.DeleteState("Anna");
  EXPECT_EQ(holder.CurrentState(), -1);
  EXPECT_EQ(holder.StatesCount(), 0);
  ASSERT_NE(holder.StatesRoot(), nullptr);
  EXPECT_TRUE(holder.StatesRoot()->Tags.empty());
  EXPECT_EQ(holder.StatesRoot()->GetAttributeByName("CurrentState")->Value, "-1");
  // A second delete of the same name only warns.
  holder.DeleteState("Anna");
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.DeleteState (Anna) StateName not found"}));
}

TEST_F(KavPropertyHolderTest, DeletingAnotherStateKeepsTheCurrentValues) {
  Declare();
  holder.AddState("Anna");
  holder.AddState("Ben");
  holder.AddState("Cleo");
  holder.SelectStateByName("Cleo");
  holder.SetInteger("CurrentLevel", 9);  // not yet written into the document
  // Deleting a state before the current one moves Cleo from index 2 to 1, without loading values,
  // so the unwritten 9 stays.
  holder.DeleteState("Anna");
  EXPECT_EQ(holder.CurrentState(), 1);
  EXPECT_EQ(holder.FindStateByIndex(holder.CurrentState()), "Cleo");
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 9);
  holder.DeleteState("Cleo");  // the current one: the one before it takes over
  EXPECT_EQ(holder.CurrentState(), 0);
  EXPECT_EQ(StateNames(), (Texts{"Ben"}));
  // Ben's values are loaded when he takes over; he was never changed, so his level is the default
  // 0.
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 0);
  EXPECT_TRUE(box.Empty()) << box.All();
}

TEST_F(KavPropertyHolderTest, RenamingReplacesTheNameAttribute) {
  Declare();
  holder.AddState("Anna");
  holder.AddState("Ben");
  // Non-ASCII names are accepted.
  holder.RenameStateByName("Anna", "Ånna");
  EXPECT_EQ(StateNames(), (Texts{"Ånna", "Ben"}));
  const TKavXMLTag* anna = holder.StatesRoot()->GetTag(0);
  // The old Name attribute is removed and the new one appended, so it ends up last.
  EXPECT_EQ(anna->Attributes.back().Name, "Name");
  // Renaming a state to its own name is accepted without a warning.
  holder.RenameStateByName("Ben", "Ben");
  holder.RenameStateByName("Ben", "Ånna");
  holder.RenameStateByName("Nobody", "X");
  EXPECT_EQ(StateNames(), (Texts{"Ånna", "Ben"}));
  // Only the clash and the missing name log; the list is unchanged.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.RenameStateByName (Ben, Ånna) StateName alredy exist",
                                                   "W TKavPropertyHolder.RenameStateByName (Nobody, X) StateName not found"}));
}

TEST_F(KavPropertyHolderTest, FindStateByIndexNamesTheStateOrWarns) {
  // Calls before Declare may log, but Declare empties the log, so only later messages are checked.
  EXPECT_EQ(holder.FindStateByIndex(0), "");
  EXPECT_EQ(holder.FindStateByName("Anna"), -1);
  Declare();
  holder.AddState("Anna");
  EXPECT_EQ(holder.FindStateByIndex(0), "Anna");
  EXPECT_EQ(holder.FindStateByIndex(1), "");
  // "anna" is not found, and the name lookup logs no warning; only the index lookup below does.
  EXPECT_EQ(holder.FindStateByName("anna"), -1) << "state names compare exactly";
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.FindStateByIndex (1) Index InCorrect"}));
}

// ---------------------------------------------------------------------------------
// Files

TEST_F(KavPropertyHolderTest, SavedFileHasTheDocumentedLayout) {
  // Declared directly, without a template; each AddProperty sets the default from its text.
  ASSERT_TRUE(holder.AddProperty("Level", kPropInteger, "3"));
  ASSERT_TRUE(holder.AddProperty("Scores", kPropIntegerArray, "10 20"));
  // The "\r\n" ends two string elements, "a" and "b & c".
  ASSERT_TRUE(holder.AddProperty("Names", kPropStringArray, "a\r\nb & c\r\n"));
  holder.SetDefault();
  holder.AddState("Anna");
  ASSERT_TRUE(holder.SaveToFile(box.Path("Players.dat")));
  // Tabs indent, "\r\n" ends every line, each property is an element named after it, the integer
  // array keeps its trailing space, and "&" is escaped.
  EXPECT_EQ(ReadAll(box.Path("Players.dat")),
            "<Root CurrentState=\"0\">\r\n"
            "\t<State Name=\"Anna\">\r\n"
            "\t\t<Level>3</Level>\r\n"
            "\t\t<Scores>10 20 </Scores>\r\n"
            "\t\t<Names>\r\n"
            "\t\t\t<Names0>a</Names0>\r\n"
            "\t\t\t<Names1>b &amp; c</Names1>\r\n"
            "\t\t</Names>\r\n"
            "\t</State>\r\n"
            "</Root>\r\n");
}

TEST_F(KavPropertyHolderTest, SaveAndLoadGiveBackEveryValueAndState) {
  Declare();
  holder.AddState("Anna");
  // This second state does not become current, so the values below belong to Anna.
  holder.AddState("Bjørn \"B\" <x>");
  holder.SetInteger("CurrentLevel", -12);
  holder.SetFloat("Speed", 0.25);
  holder.SetString("Title", "Top & <best>");
  holder.SetIntegerArray("Upgrades", {3, -1, 2147483647});
  holder.SetFloatArray("Times", {});
  holder.SetStringArray("Names", {"one", "", "three"});
  // Selecting index 1 writes Anna's values into the document.
  holder.SelectStateByIndex(1);
  holder.SetInteger("CurrentLevel", 5);
  ASSERT_TRUE(holder.SaveToFile(box.Path("Players.dat")));

  TKavPropertyHolder loaded;
  // The loaded holder needs the template first so it knows the property types.
  ASSERT_TRUE(loaded.SetByTemplateFromFile(box.Path("PlayersTemplate.xml")));
  ASSERT_TRUE(loaded.LoadFromFile(box.Path("Players.dat")));
  EXPECT_EQ(loaded.StatesCount(), 2);
  EXPECT_EQ(loaded.CurrentState(), 1);
  // Quotes and angle brackets in a state name survive in its attribute.
  EXPECT_EQ(loaded.FindStateByIndex(1), "Bjørn \"B\" <x>");
  EXPECT_EQ(loaded.GetInteger("CurrentLevel"), 5);
  loaded.SelectStateByName("Anna");
  EXPECT_EQ(loaded.GetInteger("CurrentLevel"), -12);
  EXPECT_DOUBLE_EQ(loaded.GetFloat("Speed"), 0.25);
  EXPECT_EQ(loaded.GetString("Title"), "Top & <best>");
  // The largest 32-bit integer survives the text round trip.
  EXPECT_EQ(loaded.GetIntegerArray("Upgrades"), (Ints{3, -1, 2147483647}));
  // The empty float array comes back empty, not as the template's default.
  EXPECT_TRUE(loaded.GetFloatArray("Times").empty());
  EXPECT_EQ(loaded.GetStringArray("Names"), (Texts{"one", "", "three"}));
  EXPECT_TRUE(box.Empty()) << box.All();
}

TEST_F(KavPropertyHolderTest, StatesFromAnOlderTemplateGetDefaultsForNewProperties) {
  const std::string file = box.Path("Players.dat");
  WriteAll(file,
           "<Root CurrentState=\"0\">\r\n"
           " <State Name=\"Anna\"><CurrentLevel>7</CurrentLevel><Title>Old</Title><Retired>1</Retired></State>\r\n"
           " <State Name=\"Ben\"><CurrentLevel>x</CurrentLevel></State>\r\n"
           "</Root>\r\n");
  Declare();
  // Set before loading; the load replaces it from the file's current state.
  holder.SetInteger("Version", 5);
  ASSERT_TRUE(holder.LoadFromFile(file));
  // Loading selects the file's current state, Anna; properties missing from her element take the
  // template's default.
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 7);
  EXPECT_EQ(holder.GetString("Title"), "Old");
  EXPECT_EQ(holder.GetInteger("Version"), 2) << "not in the file: the template's default";
  holder.SetInteger("Version", 3);
  // Selecting Ben writes Anna's declared values back; his "x" fails to convert, so the default is
  // used.
  holder.SelectStateByName("Ben");
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 0) << "Ben's level does not convert: the default, not Anna's";
  EXPECT_EQ(holder.GetInteger("Version"), 2) << "never the value another state left behind";
  EXPECT_EQ(holder.GetString("Title"), "Rookie");
  // The failed conversion is the only message.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"E TKavIntProperty.SetValueByString x"}));
  holder.SelectStateByName("Anna");
  // Anna's 3 was written when Ben was selected.
  EXPECT_EQ(holder.GetInteger("Version"), 3);
  // Writing Anna's element kept only declared properties, so the unknown "Retired" element is
  // gone.
  EXPECT_EQ(holder.StatesRoot()->GetTag(0)->GetTagByName("Retired"), nullptr)
      << "a saved state holds the declared properties only";
}

TEST_F(KavPropertyHolderTest, AnOptionsFileOfAnotherVersionIsReplacedByTheDefaults) {
  const std::string file = box.Path("options.cfg");
  Declare();
  holder.AddState("Options");
  holder.SetInteger("CurrentLevel", 9);
  // Stands for a version other than the template's 2.
  holder.SetInteger("Version", 1);
  ASSERT_TRUE(holder.SaveToFile(file));

  // The start-up sequence of the options: load, compare with the template's version.
  TKavPropertyHolder options;
  ASSERT_TRUE(options.SetByTemplateFromFile(box.Path("PlayersTemplate.xml")));
  // The name differs from the saved one only in letter case, and the load still finds it.
  ASSERT_TRUE(options.LoadFromFile(box.Path("Options.cfg")));
  const int fileVersion = options.GetInteger("Version");
  // The version is read before SetDefault, which restores the template's 2 for comparison.
  options.SetDefault();
  EXPECT_EQ(fileVersion, 1);
  ASSERT_NE(fileVersion, options.GetInteger("Version"));
  // The versions differ, so defaults are saved over the old file and loaded back.
  ASSERT_TRUE(options.SaveToFile(file));
  ASSERT_TRUE(options.LoadFromFile(file));
  EXPECT_EQ(options.GetInteger("CurrentLevel"), 0);
  EXPECT_EQ(options.GetInteger("Version"), 2);
}

TEST_F(KavPropertyHolderTest, ALoadedDocumentWithoutCurrentStateHasNone) {
  Declare();
  holder.AddState("Anna");
  holder.AddState("Ben");
  holder.SelectStateByName("Ben");
  const std::string file = box.Path("Players.dat");
  // This document has no CurrentState attribute.
  WriteAll(file, "<Root><State Name=\"X\"/><State Name=\"Y\"><CurrentLevel>8</CurrentLevel></State></Root>");
  ASSERT_TRUE(holder.LoadFromFile(file));
  EXPECT_EQ(holder.CurrentState(), -1) << "Ben's index means nothing in another document";
  EXPECT_EQ(holder.StatesCount(), 2);
  // No state is current, so this value belongs to no state.
  holder.SetInteger("CurrentLevel", 5);
  // The save does not write the live values into any state.
  ASSERT_TRUE(holder.SaveToFile(file));
  holder.SelectStateByName("Y");
  EXPECT_EQ(holder.GetInteger("CurrentLevel"), 8) << "Y was not overwritten by values of no state";
  EXPECT_TRUE(box.Empty()) << box.All();
}

TEST_F(KavPropertyHolderTest, AFileThatLoadsCanAlwaysBeSavedAgain) {
  Declare();
  const std::string file = box.Path("Players.dat");
  // A root that was an empty element with a control byte ending its name: once it
  // holds states, its end tag carries the byte too.
  WriteAll(file, "<Root\x01\x01 Mode=\"x\"/>");
  // The odd root name and attribute are accepted on load.
  ASSERT_TRUE(holder.LoadFromFile(file));
  holder.AddState("Anna");
  // The log is shown if the save fails.
  ASSERT_TRUE(holder.SaveToFile(file)) << box.All();
  TKavPropertyHolder loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.FindStateByIndex(0), "Anna");
}

TEST_F(KavPropertyHolderTest, LoadingAMissingFileChangesNothing) {
  Declare();
  holder.AddState("Anna");
  const std::string missing = box.Path("Players.dat");
  // The holder keeps its states, and no file is created.
  EXPECT_FALSE(holder.LoadFromFile(missing));
  EXPECT_EQ(StateNames(), (Texts{"Anna"}));
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.LoadFromFile (" + missing + ") File not found"}));
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(KavPropertyHolderTest, AHolderWithoutStatesSavesAFileThatLoadsBack) {
  Declare();
  ASSERT_TRUE(holder.SaveToFile(box.Path("Players.dat")));
  // With no states, the root is one self-closing element with a space before "/>" and CurrentState
  // -1.
  EXPECT_EQ(ReadAll(box.Path("Players.dat")), "<Root CurrentState=\"-1\" />\r\n");
  TKavPropertyHolder loaded;
  // A root with no states is a sound document and loads with zero states.
  EXPECT_TRUE(loaded.LoadFromFile(box.Path("Players.dat")));
  EXPECT_EQ(loaded.StatesCount(), 0);
  EXPECT_EQ(loaded.CurrentState(), -1);
}

TEST_F(KavPropertyHolderTest, ASaveThatCannotKeepTheBackupStillSavesAndSaysSo) {
  Declare();
  holder.AddState("Anna");
  const std::string file = box.Path("Players.dat");
  // The first save leaves no backup yet.
  ASSERT_TRUE(holder.SaveToFile(file));
  // A non-empty folder at the backup path stops the previous file from being kept.
  fs::create_directories(file + ".bak/in-the-way");
  holder.SetInteger("CurrentLevel", 4);
  // The save still writes the new file and returns true, only warning.
  EXPECT_TRUE(holder.SaveToFile(file));
  EXPECT_NE(ReadAll(file).find("<CurrentLevel>4</CurrentLevel>"), std::string::npos);
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.SaveToFile (" + file + ") Backup not kept"}));
}

TEST_F(KavPropertyHolderTest, SaveIntoAMissingFolderFailsAndSaysSo) {
  Declare();
  holder.AddState("Anna");
  const std::string path = box.Path("missing/Players.dat");
  // A missing folder makes the save fail with an error that ends at the path.
  EXPECT_FALSE(holder.SaveToFile(path));
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"E TKavPropertyHolder.SaveToFile (" + path + ")"}));
}

// ---- Damaged files -----------------------------------------------------------------------

namespace {

// A label for failure output, and a function that builds the damaged bytes from a sound saved
// file.
struct Damage {
  const char* what;
  std::string (*apply)(const std::string& good);
};

// Names the case by its label in failure output.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

// Replaces only the first occurrence; if the text is absent the file comes back unchanged, and the
// soundness check in the test would then fail.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// Each case turns a sound file into one IsSoundStatesDocument rejects. "zeros over the middle"
// keeps the length: for 301 bytes it keeps 100, writes 100 zeros, then keeps the last 101.
const Damage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut after one byte", [](const std::string& s) { return s.substr(0, 1); }},
    {"cut in half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
    {"cut before the last tag ends", [](const std::string& s) { return s.substr(0, s.rfind('>')); }},
    {"cut before the root closes", [](const std::string& s) { return s.substr(0, s.rfind("</Root>")); }},
    {"zeros over the middle",
     [](const std::string& s) { return s.substr(0, s.size() / 3) + std::string(s.size() / 3, '\0') + s.substr(2 * s.size() / 3); }},
    {"a closing tag renamed", [](const std::string& s) { return Replace(s, "</State>", "</Stbte>"); }},
    {"a closing bracket lost", [](const std::string& s) { return Replace(s, "</CurrentLevel>", "</CurrentLevel"); }},
    {"a quote lost", [](const std::string& s) { return Replace(s, "Name=\"Anna\"", "Name=\"Anna"); }},
    {"text after the root", [](const std::string& s) { return s + "garbage"; }},
    {"a head after the root", [](const std::string& s) { return s + "<?xml version=\"1.0\"?>"; }},
    {"an unclosed comment", [](const std::string& s) { return Replace(s, "<State", "<!--State"); }},
};

// file uses box, which the base class builds before this class's members.
class KavPropertyHolderDamage : public KavPropertyHolderTest, public ::testing::WithParamInterface<Damage> {
 protected:
  // Two saves: the backup holds CurrentLevel 1, the file CurrentLevel 2.
  void SaveTwice() {
    // Declare also empties the log.
    Declare();
    holder.AddState("Anna");
    holder.SetInteger("CurrentLevel", 1);
    ASSERT_TRUE(holder.SaveToFile(file));
    holder.SetInteger("CurrentLevel", 2);
    // The second save keeps the first file as ".bak", so the backup holds level 1.
    ASSERT_TRUE(holder.SaveToFile(file));
    good = ReadAll(file);
    backup = ReadAll(file + ".bak");
    // The two must differ, or the test could not tell which one was loaded.
    ASSERT_NE(good, backup);
    box.Forget();
  }

  const std::string file = box.Path("Players.dat");
  std::string good;
  std::string backup;
};

}  // namespace

TEST_P(KavPropertyHolderDamage, LoadFallsBackToTheBackupAndWritesNothing) {
  SaveTwice();
  // Only the main file is damaged; the backup stays sound.
  const std::string damaged = GetParam().apply(good);
  WriteAll(file, damaged);
  EXPECT_FALSE(IsSoundStatesDocument(damaged));

  TKavPropertyHolder loaded;
  ASSERT_TRUE(loaded.SetByTemplateFromFile(box.Path("PlayersTemplate.xml")));
  // The damaged file fails, so the load falls back to the backup and still returns true.
  ASSERT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.GetInteger("CurrentLevel"), 1);
  EXPECT_EQ(loaded.FindStateByIndex(0), "Anna");
  // One warning for the damaged file, one naming the loaded backup.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.LoadFromFile (" + file + ") File not correct",
                                                   "W TKavPropertyHolder.LoadFromFile (" + file +
                                                       ") Backup loaded: " + file + ".bak"}));
  // Loading from the backup writes neither file.
  EXPECT_EQ(ReadAll(file), damaged) << "the damaged file stays for a good save to replace";
  EXPECT_EQ(ReadAll(file + ".bak"), backup);

  // The next save replaces the damaged file and keeps the sound backup.
  loaded.SetInteger("CurrentLevel", 3);
  // This save replaces the damaged file but leaves the sound backup in place.
  ASSERT_TRUE(loaded.SaveToFile(file));
  EXPECT_EQ(ReadAll(file + ".bak"), backup);
  TKavPropertyHolder again;
  ASSERT_TRUE(again.SetByTemplateFromFile(box.Path("PlayersTemplate.xml")));
  ASSERT_TRUE(again.LoadFromFile(file));
  EXPECT_EQ(again.GetInteger("CurrentLevel"), 3);
  // From then on each save keeps the file it replaces.
  ASSERT_TRUE(again.SaveToFile(file));
  // Once the file is sound, a save moves it into ".bak".
  EXPECT_EQ(ReadAll(file + ".bak").find("<CurrentLevel>3</CurrentLevel>") != std::string::npos, true);
}

INSTANTIATE_TEST_SUITE_P(Table, KavPropertyHolderDamage, ::testing::ValuesIn(kDamages));

TEST_F(KavPropertyHolderTest, WhenFileAndBackupAreDamagedTheHolderKeepsWhatItHad) {
  Declare();
  holder.AddState("Current");
  const std::string file = box.Path("Players.dat");
  // Both files are cut off before their root closes.
  WriteAll(file, "<Root CurrentState=\"0\"><State Name=\"A\">");
  WriteAll(file + ".bak", "<Root");
  // The load fails and the states in memory stay.
  EXPECT_FALSE(holder.LoadFromFile(file));
  EXPECT_EQ(StateNames(), (Texts{"Current"}));
  // The backup's failure adds no message of its own.
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.LoadFromFile (" + file + ") File not correct"}));
}

// A file that cannot be read is logged with the reason, never as "File not correct";
// a sound backup still loads.
TEST_F(KavPropertyHolderTest, AFileThatCannotBeReadIsLoggedWithTheReason) {
  Declare();
  const std::string file = box.Path("Players.dat");
  // A folder in the file's place cannot be read.
  fs::create_directories(file);
  EXPECT_FALSE(holder.LoadFromFile(file));
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.LoadFromFile (" + file +
                                                   ") File cannot be read: a folder is in its place"}));
  box.Forget();
  // A missing path gets "File not found", not the unreadable-file message.
  EXPECT_FALSE(holder.LoadFromFile(box.Path("None.dat")));
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{"W TKavPropertyHolder.LoadFromFile (" + box.Path("None.dat") +
                                                   ") File not found"}));
  if (::geteuid() == 0) return;  // root reads every file
  // Removes the folder so the file can be written.
  fs::remove(file);
  holder.AddState("Anna");
  ASSERT_TRUE(holder.SaveToFile(file));
  ASSERT_TRUE(holder.SaveToFile(file));  // a sound backup
  // No permission bits, so only the file's read fails.
  fs::permissions(file, fs::perms::none);
  box.Forget();
  TKavPropertyHolder loaded;
  // The result is not checked; Forget next drops any messages from it.
  loaded.SetByTemplateFromFile(box.Path("PlayersTemplate.xml"));
  box.Forget();
  // The read failure is logged with its reason, then the sound backup loads.
  EXPECT_TRUE(loaded.LoadFromFile(file));
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(loaded.FindStateByIndex(0), "Anna");
  EXPECT_EQ(box.Lines(), (std::vector<std::string>{
                             "W TKavPropertyHolder.LoadFromFile (" + file + ") File cannot be read: Permission denied",
                             "W TKavPropertyHolder.LoadFromFile (" + file + ") Backup loaded: " + file + ".bak"}));
}

TEST_F(KavPropertyHolderTest, ADamagedFileWithoutBackupIsKeptAsTheBackupByTheNextSave) {
  Declare();
  const std::string file = box.Path("Players.dat");
  // Cut off inside a closing tag, with no backup beside it.
  const std::string damaged = "<Root CurrentState=\"0\"><State Name=\"Anna\"><CurrentLevel>5</Curr";
  WriteAll(file, damaged);
  // The load fails and leaves no state in the holder.
  EXPECT_FALSE(holder.LoadFromFile(file));
  holder.AddState("Anna");
  // The save moves the damaged file into ".bak" rather than deleting it.
  ASSERT_TRUE(holder.SaveToFile(file));
  EXPECT_EQ(ReadAll(file + ".bak"), damaged) << "what is left of the player's data can still be recovered";
  // The new file is sound even though the previous file was not.
  EXPECT_TRUE(IsSoundStatesDocument(ReadAll(file)));
}

// A document text and whether IsSoundStatesDocument should accept it.
struct SoundCase {
  const char* text;
  bool sound;
};

class KavPropertyHolderSoundness : public ::testing::TestWithParam<SoundCase> {};

TEST_P(KavPropertyHolderSoundness, TellsCompleteDocumentsFromDamagedOnes) {
  // The text is printed on failure so the failing row is visible.
  EXPECT_EQ(IsSoundStatesDocument(GetParam().text), GetParam().sound) << GetParam().text;
}

// A leading declaration, a comment, a space inside a closing tag and trailing line ends are
// accepted. Empty or blank text, plain words, an unclosed or mismatched root, a stray closing tag,
// an unterminated attribute, crossed nesting, and text or a declaration after the root are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, KavPropertyHolderSoundness,
    ::testing::Values(SoundCase{"<Root />", true}, SoundCase{"<Root CurrentState=\"-1\"/>\r\n", true},
                      SoundCase{"<?xml version=\"1.0\"?>\n<Root><S Name=\"a\"><L>1</L></S></Root>\n", true},
                      SoundCase{"<!-- saved --><Root><S></S ></Root>", true},
                      SoundCase{"", false}, SoundCase{"   \r\n", false}, SoundCase{"text", false},
                      SoundCase{"<Root>", false}, SoundCase{"<Root></Other>", false},
                      SoundCase{"</Root>", false}, SoundCase{"<Root a=\"1></Root>", false},
                      SoundCase{"<Root><S></Root></S>", false}, SoundCase{"<Root/>tail", false},
                      SoundCase{"<Root/><?xml?>", false}));
