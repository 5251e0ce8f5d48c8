/*
 * Checks the game's value readers against tables of text and expected results: strict readers that
 * throw a runtime_error naming the bad text, lenient readers that keep what they could read, the
 * point, rectangle and list splitters, the zone-type word tables, the attribute helpers, and the
 * whole-document check on parsed XML. Each test walks its own case table and streams the case's
 * text, so a failure names its input. Failure turns a thrown error into its message, so error
 * cases compare as plain strings.
 */
#include "game/ValueParsers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"

namespace {

// The message of the error a strict reader throws; empty when it does not throw.
template <class F>
std::string Failure(F read) {
  // Only std::runtime_error is caught, so a reader that throws any other type ends the test with
  // an uncaught exception instead of returning a message.
  try {
    read();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return {};
}

TEST(ValueParsersTest, StrictIntegers) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"0", 0}, {"42", 42}, {"-7", -7}, {"+3", 3}, {" 12 ", 12}, {"2147483647", 2147483647},
               {"-2147483648", INT32_MIN}, {"$10", 16}, {"0x1F", 31}};
  // The cases reach both ends of the int32 range and accept a leading plus, surrounding spaces and
  // two hex prefixes: "$10" reads as 16 and "0x1F" as 31.
  for (const Case& c : cases) EXPECT_EQ(StrictInt(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, MalformedStrictValuesNameTheText) {
  struct Case {
    std::string (*read)();
    const char* message;
  } cases[] = {
      {[] { return Failure([] { StrictInt("abc"); }); }, "'abc' is not an integer"},
      {[] { return Failure([] { StrictInt(""); }); }, "'' is not an integer"},
      {[] { return Failure([] { StrictInt("12a"); }); }, "'12a' is not an integer"},
      {[] { return Failure([] { StrictInt("1.5"); }); }, "'1.5' is not an integer"},
      {[] { return Failure([] { StrictInt("2147483648"); }); }, "'2147483648' is not an integer"},
      {[] { return Failure([] { StrictInt("-"); }); }, "'-' is not an integer"},
      {[] { return Failure([] { StrictBool("yes"); }); }, "'yes' is not a boolean"},
      {[] { return Failure([] { StrictBool(""); }); }, "'' is not a boolean"},
      {[] { return Failure([] { StrictFloat("1,5"); }); }, "'1,5' is not a number"},
      {[] { return Failure([] { StrictFloat(""); }); }, "'' is not a number"},
      {[] { return Failure([] { StrictFloat("nan"); }); }, "'nan' is not a number"},
      {[] { return Failure([] { ParseIntList("1 2 x3"); }); }, "'x3' is not an integer"},
  };
  // Each message quotes the text exactly; "2147483648", one past INT32_MAX, fails instead of
  // wrapping, and ParseIntList names only its first bad token, "x3", not the whole list.
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.message);
}

TEST(ValueParsersTest, LenientIntegersKeepTheDigitsReadSoFar) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"", 0},          {"abc", 0},    {"17", 17},     {"17abc", 17},        {"  -5", -5},
               {"-", 0},         {"+8", 8},     {"3.9", 3},     {"99999999999", 999999999},
               {"-2147483648", INT32_MIN},      {" 75", 75},    {"x12", 0}};
  // Reading stops at the first character that is not a digit: "17abc" gives 17 and "3.9" gives 3,
  // while text that opens with a non-digit, or a lone "-", gives 0; "99999999999" yields 999999999
  // instead of failing.
  for (const Case& c : cases) EXPECT_EQ(LenientInt(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, Booleans) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"fALSE", false},
               {"0", false},   {"1", true},    {"-1", true},   {"2", true}};
  // Words are matched without regard to case, and any number other than zero is true, so "-1" and
  // "2" both read as true.
  for (const Case& c : cases) EXPECT_EQ(StrictBool(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, Floats) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"3.0", 3.0}, {"1.5", 1.5}, {"-0.25", -0.25}, {"2", 2.0}, {" 2.6 ", 2.6}};
  // Only a dot separates the decimals ("1,5" fails above) and surrounding spaces are trimmed.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrictFloat(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, Points) {
  struct Case {
    const char* text;
    TGamePoint value;
  } cases[] = {{"645,75", {645, 75}}, {"-3, 4", {-3, 4}}, {"", {0, 0}},     {"12", {12, 0}},
               {"a,b", {0, 0}},       {"1,2,3", {1, 2}},  {",9", {0, 9}},   {"7x,8y", {7, 8}}};
  // A missing or unreadable part becomes 0 and parts after the second are ignored: "1,2,3" gives
  // {1,2}, and "7x,8y" gives {7,8} because each part keeps its leading digits.
  for (const Case& c : cases) EXPECT_EQ(ParsePoint(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, Rectangles) {
  struct Case {
    const char* text;
    TGameRect value;
  } cases[] = {{"1,2,3,4", {1, 2, 3, 4}}, {"10, 20, 30, 40", {10, 20, 30, 40}}, {"", {0, 0, 0, 0}},
               {"5,6", {5, 6, 0, 0}},     {"a,2,b,4", {0, 2, 0, 4}},            {"1,2,3,4,5", {1, 2, 3, 4}}};
  // The same rules with four parts: "5,6" fills the last two with 0 and "1,2,3,4,5" drops the
  // fifth.
  for (const Case& c : cases) EXPECT_EQ(ParseRect(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, IntegerLists) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> value;
  } cases[] = {{"", {}},        {"   ", {}},          {"101 102", {101, 102}}, {"1\t2  3", {1, 2, 3}},
               {"\r\n4\n5 ", {4, 5}}, {"-1", {-1}}};
  // Any run of spaces, tabs or line breaks separates entries, and blank text gives an empty list.
  for (const Case& c : cases) EXPECT_EQ(ParseIntList(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, PointLists) {
  struct Case {
    const char* text;
    std::vector<TGamePoint> value;
  } cases[] = {{"(645,75) (795,75)", {{645, 75}, {795, 75}}},
               {"", {}},
               {"645,75", {}},
               {"(1,2", {}},
               {"1,2)", {}},
               {"(1,2) junk (3,4)", {{1, 2}, {3, 4}}},
               {"(1,2)(3,4) (5,6", {{1, 2}, {3, 4}}},
               {"()", {{0, 0}}},
               {"(a,b)", {{0, 0}}}};
  // Only complete parenthesised pairs count: "(5,6" without its closing bracket is dropped, words
  // between pairs are skipped, a bare "645,75" gives nothing, and "()" still gives one {0,0}.
  for (const Case& c : cases) EXPECT_EQ(ParsePointList(c.text), c.value) << c.text;
}

TEST(ValueParsersTest, NameLists) {
  struct Case {
    const char* text;
    const char* stored;
    std::vector<std::string> names;
  } cases[] = {{"Men1;Girl1", "Men1;Girl1;", {"Men1", "Girl1"}},
               {"Men1;Girl1;", "Men1;Girl1;", {"Men1", "Girl1"}},
               {"", "", {}},
               {";", ";", {}},
               {"Vip1", "Vip1;", {"Vip1"}},
               {"A;;B", "A;;B;", {"A", "B"}},
               {" A ; B", " A ; B;", {"A", "B"}}};
  // NameListText keeps the text as given and appends ';' only when it does not already end in one,
  // leaving empty text empty; ParseNameList trims spaces and drops empty entries, so ";" gives no
  // names and "A;;B" gives two.
  for (const Case& c : cases) {
    EXPECT_EQ(NameListText(c.text), c.stored) << c.text;
    EXPECT_EQ(ParseNameList(c.text), c.names) << c.text;
  }
}

TEST(ValueParsersTest, EpisodeZoneTypeWordsAreExact) {
  struct Case {
    const char* word;
    tZoneTypes type;
  } cases[] = {{"Begin", ztBegin},         {"Role", ztKabinka},      {"Film", ztFootWears},  {"Fitting", ztMakeUp},
               {"Foto", ztFoto},           {"OutSide", ztOutSide},   {"OutSideIn", ztOutSideIn},
               {"InSideOut", ztInSideOut}, {"Kassa", ztKassa},       {"Picture", ztPicture}, {"Lift", ztLift},
               {"Glass", ztGlass},         {"Glove", ztGlove},       {"Biju", ztBiju},       {"Bags", ztBags},
               {"NoPlase", ztNoPlase},     {"Preview", ztPreview},   {"Kamera", ztKamera},   {"Vedro", ztVedro},
               {"Burger", ztBurger},       {"Jen", ztJen},           {"role", ztNone},       {"BEGIN", ztNone},
               {"Any", ztNone},            {"", ztNone},             {" Begin", ztNone},     {"ztRole", ztNone}};
  // Matching is exact and case-sensitive: "role", "BEGIN", " Begin" and the prefixed "ztRole" all
  // give ztNone, and several words map to types of other names, such as "Role" to ztKabinka.
  for (const Case& c : cases) EXPECT_EQ(ZoneTypeFromWord(c.word), c.type) << c.word;
}

TEST(ValueParsersTest, ServiceTableWords) {
  struct Case {
    const char* word;
    tZoneTypes type;
  } cases[] = {{"ztRole", ztKabinka}, {"ztFitting", ztMakeUp}, {"ztFilm", ztFootWears}, {"ztFoto", ztFoto},
               {"ztPreview", ztPreview}, {"ztKamera", ztKamera}, {"Role", ztNone}, {"ztrole", ztNone},
               {"ztBegin", ztNone}, {"", ztNone}};
  // This table accepts only the six zt-prefixed words listed; the episode word "Role", the
  // lower-case "ztrole" and "ztBegin" all give ztNone.
  for (const Case& c : cases) EXPECT_EQ(ServiceZoneTypeFromWord(c.word), c.type) << c.word;
}

// An absent attribute yields the default, but a present one is read as it stands: AttrInt throws
// on "x5", and AttrIntLenient gives 0 for it rather than the default 9. Attribute names are
// case-sensitive, as "n" shows.
TEST(ValueParsersTest, AttributesFallBackWhenAbsentAndAreStrictWhenPresent) {
  kav::TKavParser doc;
  ASSERT_TRUE(doc.LoadFromString(
      R"x(<E N="5" Bad="x5" L="12px" B="True" F="1.5" P="3,4" R="1,2,3,4" IL="1 2" PL="(1,2) (3,4)" T="Name"/>)x"));
  const kav::TKavXMLTag& e = *doc.GetTag(0);
  EXPECT_TRUE(HasAttr(e, "N"));
  EXPECT_FALSE(HasAttr(e, "n"));
  EXPECT_EQ(AttrText(e, "T"), "Name");
  EXPECT_EQ(AttrText(e, "Missing", "def"), "def");
  EXPECT_EQ(AttrInt(e, "N", -1), 5);
  EXPECT_EQ(AttrInt(e, "Missing", -1), -1);
  EXPECT_EQ(Failure([&] { AttrInt(e, "Bad", 0); }), "'x5' is not an integer");
  EXPECT_EQ(AttrIntLenient(e, "L", 0), 12);
  EXPECT_EQ(AttrIntLenient(e, "Bad", 9), 0);
  EXPECT_EQ(AttrIntLenient(e, "Missing", 9), 9);
  EXPECT_TRUE(AttrBool(e, "B", false));
  EXPECT_TRUE(AttrBool(e, "Missing", true));
  EXPECT_EQ(Failure([&] { AttrBool(e, "T", false); }), "'Name' is not a boolean");
  EXPECT_DOUBLE_EQ(AttrFloat(e, "F", 3.0), 1.5);
  EXPECT_DOUBLE_EQ(AttrFloat(e, "Missing", 3.0), 3.0);
  EXPECT_EQ(AttrPoint(e, "P"), (TGamePoint{3, 4}));
  EXPECT_EQ(AttrPoint(e, "Missing", {7, 8}), (TGamePoint{7, 8}));
  EXPECT_EQ(AttrRect(e, "R"), (TGameRect{1, 2, 3, 4}));
  EXPECT_EQ(AttrIntList(e, "IL"), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(AttrIntList(e, "Missing").empty());
  EXPECT_EQ(AttrPointList(e, "PL"), (std::vector<TGamePoint>{{1, 2}, {3, 4}}));
  EXPECT_TRUE(AttrPointList(e, "Missing").empty());
}

}  // namespace

namespace {

TEST(ValueParsersTest, AWholeDocumentClosesEveryElementItOpens) {
  struct Case {
    const char* text;
    bool whole;
  } cases[] = {
      {"<A><B x=\"1\"/></A>", true},
      {"<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<A>\r\n  <B>text</B>\r\n</A>\r\n", true},
      {"<A/>", true},
      {"<A><B x=\"1\"/><B x", false},           // cut inside a tag
      {"<A><B x=\"1\"/>", false},               // cut after an element
      {"<A><B></A>", false},                    // closed by another name
      {"<A></A><C/>", false},                   // a second top-level element
      {"<A></A> trailing words", false},
      {"", false},
      {"words only", false},
      {"</A>", false},
  };
  for (const Case& c : cases) {
    kav::TKavParser doc;
    doc.LoadFromString(c.text);
    // The load result is not checked, so IsWholeDocument alone decides each case; a prolog and a
    // comment pass, while truncated text, a mismatched closing tag, a second top-level element,
    // trailing words or empty text fail.
    EXPECT_EQ(IsWholeDocument(doc), c.whole) << c.text;
  }
}

}  // namespace
