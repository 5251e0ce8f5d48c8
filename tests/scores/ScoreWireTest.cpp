// The wire format: the scrambled hex of both directions (with the exchange's reference
// messages), names as ASCII with numeric entities and back, and tags taken out of
// typed text.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "scores/ScoreWire.h"

namespace scores {
namespace {

// A view request of player 1 from a new installation, and a fresh server's answer.
const char kViewRequest[] =
    "<HighestScores application=\"Tavorin\" sender_name=\"\" sender_id=\"1\" modes=\"1\" extracts=\"Day\" "
    "birthmark=\"Real Eng 1\" copy_number=\"-1\" betta_mark=\"0\">\r\n\t<Mode name=\"0\" length=\"0\" />\r\n"
    "</HighestScores>\r\n";
// The encoded form of kViewRequest: two uppercase hex digits per byte, so 394 digits for the 197
// bytes the test below checks.
const char kViewRequestHex[] =
    "770424292735222600373A24322B793B2B2C31373C01150B0C0A584433091F051905034C4F03141C171107291919141F465E5F5E0C"
    "E5EFE6E6F6DAEFE3B5ABBBA9ACE0E1EBF5E2AFB1A5B7B6F2E0EDE8FAFFE9EDA282E5C3DA8685C4CEDADDC2C6CDDFC59292E3D7D2D8"
    "95F3D9DF998B999CDED1CFB99EACB6A9A7A3B5F5EBE7FAEEEDACAAA4A5B38CB9B4A4BCE5FBEAF9E2D0D4D6DCAC8D8781C58886858C"
    "D7C9DCCFCE83959F95879CC8D4C7DAD9D5C5F1F7C2D04868656B617672546B66786E7F330305";
// The new installation is given copy number 1, and the mode's current player comes back with score
// 0 and an empty name.
const char kFreshAnswer[] =
    "<HighestScores copy_number=\"1\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"0\" name=\"\" />\r\n"
    "\t</Mode>\r\n</HighestScores>\r\n";
// The encoded form of kFreshAnswer: 236 digits for its 118 bytes.
const char kFreshAnswerHex[] =
    "770424292735222600373A24322B7939342C240131150C0006165844564A576761655123001414521D1518134A5A49584571777776"
    "BCC2F7F1F6E0E8F3D8E5EBF2E9FFAEFCF3FEE0F6A9B7A6B5B8F7FBF6F9A0BCBD808E9CAEAEAC9A88E5C6CECE92A0A4939FF9DBD4DC"
    "D0C5C3EBDAD5C9D9CE80B2CA";

// Each reference message must encode to exactly its hex and decode back. The byte count pins the
// plain text's length, so a changed literal fails here before the hex comparisons do.
TEST(ScoreWireHex, ReferenceMessagesEncodeAndDecode) {
  struct Case {
    std::string plain;
    std::string hex;
    std::size_t bytes;
  };
  // A worked example for "abc": 0x61 ^ 0x4B = 0x2A, 0x62 ^ 0x4C = 0x2E and 0x63 ^ 0x4D = 0x2E.
  // This matches each byte XORed with the mask that the next test exposes.
  const Case cases[] = {
      {"abc", "2A2E2E", 3},
      {kViewRequest, kViewRequestHex, 197},
      {kFreshAnswer, kFreshAnswerHex, 118},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.plain.size(), c.bytes);
    EXPECT_EQ(EncodeData(c.plain), c.hex);
    EXPECT_EQ(DecodeData(c.hex), c.plain);
    // Decoding accepts lowercase digits too, although encoding writes them in uppercase here.
    std::string lower = c.hex;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(DecodeData(lower), c.plain);
    // Each encoded body also counts as clean: nothing before it, after it or between its digits.
    EXPECT_TRUE(IsCleanHexBody(c.hex));
  }
}

// Encoding zero bytes exposes the mask itself. Byte i comes out as (0x4B + i) mod 256, and each
// call starts again at 0x4B.
TEST(ScoreWireHex, MaskRestartsPerMessageAndWrapsAfter256Bytes) {
  const std::string zeros(300, '\0');
  const std::string hex = EncodeData(zeros);
  ASSERT_EQ(hex.size(), 600u);
  EXPECT_EQ(hex.substr(0, 4), "4B4C");
  EXPECT_EQ(hex.substr(2 * 180, 2), "FF");  // 0x4B + 180 = 0xFF
  // At 181 the sum is 0x4B + 181 = 0x100, which wraps to 00.
  EXPECT_EQ(hex.substr(2 * 181, 2), "00");
  // After 256 bytes the mask has gone full circle back to 0x4B.
  EXPECT_EQ(hex.substr(2 * 256, 2), "4B");
  EXPECT_EQ(EncodeData(std::string(1, '\0')), "4B");  // a second message starts again at K

  // The input is 768 bytes, every byte value three times. It crosses the mask's wrap at 256 and
  // 512 and must survive a round trip.
  std::string every;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  }
  EXPECT_EQ(DecodeData(EncodeData(every)), every);
}

// DecodeData gives nullopt for anything that is not hex. IsCleanHexBody is stricter and also
// refuses an odd digit count.
TEST(ScoreWireHex, DirtyAndOddBodies) {
  struct Case {
    std::string hex;
    std::optional<std::string> decoded;
    bool clean;
  };
  // Whitespace is tolerated only at the ends, by both functions. An odd final digit is dropped by
  // decoding but makes the body unclean, and "2A2E2Z" shows that the unpaired character is still
  // checked.
  const Case cases[] = {
      {"", std::string(), true},
      {" \t2a2E2e\r\n", std::string("abc"), true},
      {"2A2E2", std::string("ab"), false},       // the unpaired digit is ignored
      {"2", std::string(), false},
      {"2A2G", std::nullopt, false},
      {"2A 2E", std::nullopt, false},            // whitespace inside
      {"dat=2A2E2E", std::nullopt, false},
      {"<html>", std::nullopt, false},
      {"2A2E2Z", std::nullopt, false},           // the bad character is the unpaired one
      {"0x2A2E", std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeData(c.hex), c.decoded) << c.hex;
    EXPECT_EQ(IsCleanHexBody(c.hex), c.clean) << c.hex;
  }
  // An embedded NUL is neither a hex digit nor whitespace, so it fails both checks.
  EXPECT_EQ(DecodeData(std::string("2A\0", 3)), std::nullopt);
  EXPECT_FALSE(IsCleanHexBody(std::string("2A\0", 3)));
}

// EntityEncode writes ASCII unchanged and every other code point as a decimal entity. Bytes that
// are not valid UTF-8, and encoded surrogates, become 65533. The limit is a byte budget for the
// whole result.
TEST(ScoreWireEntities, EncodeWithinBudget) {
  const std::string a235(235, 'a');
  const std::string a234(234, 'a');
  struct Case {
    std::string text;
    std::size_t limit;
    std::string encoded;
  };
  // An entity that would pass the limit is dropped whole and encoding stops there. 234 a's plus
  // the 6-byte "&#252;" make exactly 240. With 235 a's the total would be 241, so the ü and the
  // "b" after it are both left out. 238 a's plus the 9-byte "&#128512;" reach 247 exactly.
  const Case cases[] = {
      {"Anna", 240, "Anna"},
      {"J\xC3\xBCrgen", 240, "J&#252;rgen"},
      {"\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0", 240, "&#1044;&#1080;&#1084;&#1072;"},
      {"Ab\xD0\x94", 240, "Ab&#1044;"},
      {"\xEF\xBC\xA1", 240, "&#65313;"},                        // five digits, basic plane
      {"\xF0\x90\x8D\x88", 240, "&#66376;"},                    // five digits, supplementary
      {"x\xF0\x9F\x98\x80", 240, "x&#128512;"},                 // six digits
      {"\xF4\x8F\xBF\xBF", 240, "&#1114111;"},                  // the last code point
      {"a\xFF" "b", 240, "a&#65533;b"},                         // invalid UTF-8
      {"\xED\xA0\x80", 240, "&#65533;"},                        // an encoded surrogate
      {"<&\">", 240, "<&\">"},                                  // ASCII as it is
      {a234 + "\xC3\xBC", 240, a234 + "&#252;"},               // the entity fits exactly
      {a235 + "\xC3\xBC" "b", 240, a235},                      // dropped whole, and what follows too
      {std::string(238, 'a') + "\xF0\x9F\x98\x80", 247, std::string(238, 'a') + "&#128512;"},  // 247 exactly
      {std::string(239, 'a') + "\xF0\x9F\x98\x80", 247, std::string(239, 'a')},                // 248: dropped
      {"Hallo", 0, ""},
      {"\xC3\xBC", 5, ""},
      {"\xC3\xBC", 6, "&#252;"},
  };
  // ASCII is cut by the budget as well, as the "Hallo" case with limit 0 shows.
  for (const Case& c : cases) EXPECT_EQ(EntityEncode(c.text, c.limit), c.encoded) << c.text << " / " << c.limit;
}

// Long names are filled with whole units only. 300 ü entities of 6 bytes each fit 40 times in 240
// and 41 times (246) in 247, since a 42nd would need 252. The 9-byte emoji entity fits 26 times
// (234) in 240 and 27 times (243) in 247.
TEST(ScoreWireEntities, LongNamesAreCutToTheBudget) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::size_t bytes;
  };
  std::string umlauts;
  for (int i = 0; i < 300; ++i) umlauts += "\xC3\xBC";
  std::string emoji;
  for (int i = 0; i < 300; ++i) emoji += "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {std::string(300, 'n'), 240, 240},
      {std::string(300, 'n'), 247, 247},
      {umlauts, 240, 240},    // 40 entities of 6
      {umlauts, 247, 246},    // 41 entities; the 42nd would need 252
      {emoji, 240, 234},      // 26 entities of 9
      {emoji, 247, 243},
  };
  for (const Case& c : cases) {
    const std::string encoded = EntityEncode(c.text, c.limit);
    EXPECT_EQ(encoded.size(), c.bytes);
    // Decoding the cut result must give a prefix of the input, which holds only when no character
    // was split by the cut.
    EXPECT_EQ(EntityDecode(encoded), c.text.substr(0, EntityDecode(encoded).size()));  // a prefix, cut whole
  }
}

// Only "&#digits;" is decoded, and only with one to seven decimal digits and a value from 1 to
// 1114111 outside the surrogates 55296..57343. Anything else, named entities and the hex form
// included, is copied literally.
TEST(ScoreWireEntities, DecodeNumericEntitiesOnly) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // After a failed match, decoding resumes at the next character. So "&&#65;" keeps the first
  // ampersand and still decodes the entity after it, and "&#6&#65;" keeps "&#6".
  const Case cases[] = {
      {"J&#252;rgen", "J\xC3\xBCrgen"},
      {"&#1044;&#1080;&#1084;&#1072;", "\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0"},
      {"Ab&#1044;", "Ab\xD0\x94"},                                   // at the very end
      {"&#65313;", "\xEF\xBC\xA1"},
      {"&#66376;", "\xF0\x90\x8D\x88"},
      {"&#128512;x", "\xF0\x9F\x98\x80x"},
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},
      {"&#0000065;", "A"},                                            // seven digits
      {"&#1;", "\x01"},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},                             // raw UTF-8 passes
      {"&#55296;", "&#55296;"},                                       // surrogates stay
      {"&#57343;", "&#57343;"},
      {"&#1114112;", "&#1114112;"},                                   // beyond U+10FFFF
      {"&#0;", "&#0;"},
      {"&#00000065;", "&#00000065;"},                                 // eight digits
      {"&#;", "&#;"},
      {"&#65", "&#65"},
      {"&#x41;", "&#x41;"},
      {"&amp;&lt;", "&amp;&lt;"},
      {"&&#65;", "&A"},
      {"&#&#65;", "&#A"},
      {"&#6&#65;", "&#6A"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EntityDecode(c.text), c.decoded) << c.text;
}

// A budget of 1000 cuts none of these names, and decoding restores each UTF-8 name. Markup and "&"
// survive because encoding leaves ASCII alone, and "a&b" has no digits to be taken for an entity.
TEST(ScoreWireEntities, EncodeThenDecodeGivesTheName) {
  const char* names[] = {"Anna", "J\xC3\xBCrgen<small>Hallo</small>", "\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0",
                         "\xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80", "a&b"};
  for (const char* n : names) EXPECT_EQ(EntityDecode(EntityEncode(n, 1000)), n) << n;
}

// StripTags removes a span from "<" to the first ">" after it. A "<" that is never closed stays,
// and so does a ">" before any "<".
TEST(ScoreWireStripTags, RemovesOnlyOpenedAndClosedTags) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  // Stripping stops once the next ">" comes before the next "<". In "a<b>c>d<e>f" the "<e>"
  // survives after "<b>" is removed, while "<><><>" loses all three pairs.
  const Case cases[] = {
      {"a<b>c", "ac"},
      {"a>b<c", "a>b<c"},
      {"Ann<small>hi</small>", "Annhi"},
      {"a<b<c>d>e", "ad>e"},           // nested: up to the first ">"
      {"a<b", "a<b"},                  // never closed
      {"a<b>c<d", "ac<d"},
      {"x<y>z>w", "xz>w"},
      {"a<b>c>d<e>f", "ac>d<e>f"},     // after the first removal ">" comes first
      {"<>", ""},
      {"<><><>", ""},
      {"", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripTags(c.text), c.stripped) << c.text;
}

}  // namespace
}  // namespace scores
