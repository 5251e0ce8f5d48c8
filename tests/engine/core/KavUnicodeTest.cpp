// UTF-8 <-> 16-bit text: round trips of the game's languages and names, and damaged
// input turned into replacement characters instead of failures.
#include <gtest/gtest.h>

#include "engine/core/KavUnicode.h"

namespace kav {
namespace {

TEST(Unicode, RoundTripsText) {
  const char* texts[] = {"", "Tavorin", "Jürgen Ørsted", "Größe — „Zitat“ …", "Юлия Петрова", "€ 12,50",
                         "emoji \xF0\x9F\x98\x80 outside the basic plane"};
  for (const char* t : texts) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(t)), t) << t;
  EXPECT_EQ(Utf8ToUtf16("Gr\xC3\xB6\xC3\x9F" "e"), u"Größe");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}

TEST(Unicode, DamagedInputGivesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\x80" "b", u"a\xFFFD" "b"},               // stray continuation byte
      {"\xC3", u"\xFFFD"},                         // truncated at the end
      {"\xC3(", u"\xFFFD("},                       // truncated before another character
      {"\xC0\xAF", u"\xFFFD\xFFFD"},               // overlong lead byte, then a stray byte
      {"\xE0\x80\xAF", u"\xFFFD"},                 // overlong three-byte form
      {"\xED\xA0\x80", u"\xFFFD"},                 // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD"},             // beyond U+10FFFF
      {"\xFF\xFE", u"\xFFFD\xFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"x\xD800y")), "x\xEF\xBF\xBDy");  // lone surrogate
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kav
