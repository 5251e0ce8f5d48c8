/*
 * Checks the string helpers in kav with table-driven cases: trimming, strict integer and float
 * parsing, fixed-point formatting from a picture, ASCII-only case handling and line splitting.
 * Each case pairs an input with the exact output expected. An empty optional marks input that must
 * be rejected, and the stream operator after each check names the failing input.
 */
#include "engine/core/KavStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(KavStringsTest, TrimRemovesControlCharactersAndSpaces) {
  EXPECT_EQ(kav::Trim("  x  y \t\r\n"), "x  y");
  // The view is built with an explicit length of 3 so that the leading NUL byte stays in the
  // input.
  EXPECT_EQ(kav::Trim(std::string_view("\0a\x1f", 3)), "a");
  EXPECT_EQ(kav::Trim("   "), "");
  EXPECT_EQ(kav::Trim("\xC3\xA9"), "\xC3\xA9") << "bytes above 127 are text";
}

TEST(KavStringsTest, ParseIntIsStrict) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Hex is read as a 32-bit pattern: "$FFFFFFFF" gives -1, while "$1FFFFFFFF" needs 33 bits and is
  // rejected. Decimal 2147483648 is one past INT32_MAX, so it fails instead of wrapping.
  const Case cases[] = {
      {"0", 0},          {"-17", -17},  {"+5", 5},          {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},        {"2147483648", std::nullopt},    {"$FF", 255},
      {"0x10", 16},      {"$FFFFFFFF", -1}, {"-$10", -16},    {"", std::nullopt},
      {"-", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1.5", std::nullopt},
      {"12abc", std::nullopt}, {"$", std::nullopt}, {"$1FFFFFFFF", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kav::ParseInt(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(kav::StrToIntDef("x", -3), -3);
}

TEST(KavStringsTest, ParseFloatUsesAPointWhateverTheLocale) {
  EXPECT_EQ(kav::ParseFloat("0.04"), 0.04);
  EXPECT_EQ(kav::ParseFloat("-1.5e2"), -150.0);
  EXPECT_EQ(kav::ParseFloat("+3"), 3.0);
  EXPECT_EQ(kav::ParseFloat("0,5"), std::nullopt);
  EXPECT_EQ(kav::ParseFloat(""), std::nullopt);
  EXPECT_EQ(kav::ParseFloat("+"), std::nullopt);
  EXPECT_EQ(kav::ParseFloat("nan"), std::nullopt);
  // 1e999 overflows a double, so it counts as a failure rather than as infinity.
  EXPECT_EQ(kav::ParseFloat("1e999"), std::nullopt);
  EXPECT_EQ(kav::FloatToStr(0.1), "0.1");
  // FloatToStr must write enough digits for 1/3 to parse back to the identical double.
  EXPECT_EQ(kav::ParseFloat(kav::FloatToStr(1.0 / 3)), 1.0 / 3);
}

TEST(KavStringsTest, FormatFixedPictures) {
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  };
  // The integer part grows past the picture: 299 keeps three digits under "00". The minus sign
  // goes after the leading space.
  const Case cases[] = {
      {" 00.00", 5.3, " 05.30"},   {" 00.00", 299.0, " 299.00"}, {" 00.00", 0, " 00.00"},
      {" 00.00", 0.005, " 00.01"}, {" 00.00", -2.5, " -02.50"},  {"0", 2.5, "3"},
      {"000", 7, "007"},           {"x0.0y", 1.25, "x1.3y"},     {"0.000", 1.0005, "1.001"},
  };
  for (const Case& c : cases) EXPECT_EQ(kav::FormatFixed(c.picture, c.value), c.expected) << c.picture << " " << c.value;
}

TEST(KavStringsTest, CaseHelpersTouchAsciiOnly) {
  EXPECT_EQ(kav::UpperCaseAscii("tavorin.exe \xC3\xA9"), "TAVORIN.EXE \xC3\xA9");
  EXPECT_EQ(kav::LowerCaseAscii("ENU_10.LNG"), "enu_10.lng");
  EXPECT_TRUE(kav::SameTextAscii("Options.cfg", "options.CFG"));
  EXPECT_FALSE(kav::SameTextAscii("Options.cfg", "Options.cf"));
}

}  // namespace

namespace kav {
namespace {

TEST(NonBlankLines, SplitsAtEveryLineEndAndDropsBlanks) {
  EXPECT_EQ(NonBlankLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Lines are trimmed before the blank check.
  EXPECT_EQ(NonBlankLines("  One.xml \r\n\r\n \t\r\nTwo.xml\r\n"), (std::vector<std::string>{"One.xml", "Two.xml"}));
  EXPECT_TRUE(NonBlankLines("").empty());
  EXPECT_TRUE(NonBlankLines(" \r\n ").empty());
}

}  // namespace
}  // namespace kav
