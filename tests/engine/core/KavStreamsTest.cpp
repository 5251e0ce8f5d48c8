#include "engine/core/KavStreams.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(KavStreamsTest, CryptStreamIsItsOwnInverse) {
  std::mt19937 rng(7);
  for (std::size_t len : {0u, 1u, 5u, 7u, 8u, 9u, 16u, 17u, 1000u}) {
    std::string original(len, '\0');
    for (char& c : original) c = static_cast<char>(rng());
    std::string src = original, once, twice;
    CryptStream(src, once, "qmvrx82<");
    EXPECT_TRUE(src.empty()) << "the source is emptied";
    EXPECT_EQ(once.size(), len);
    CryptStream(once, twice, "qmvrx82<");
    EXPECT_EQ(twice, original) << len;
  }
}

TEST(KavStreamsTest, CryptStreamGoldenSamples) {
  // Five bytes: only XORed with the first five key bytes.
  std::string src = "ABCDE", out;
  CryptStream(src, out, "12345678");
  EXPECT_EQ(out, std::string("\x70\x70\x70\x70\x70"));
  // One full block of zeros with key bytes 0x01: XOR gives eight 0x01 bytes, whose
  // transpose is 0xFF, 0, 0, ...; the second XOR gives 0xFE, 1, 1, ...
  src = std::string(8, '\0');
  CryptStream(src, out, "\x01");
  EXPECT_EQ(out, std::string("\xFE\x01\x01\x01\x01\x01\x01\x01", 8));
  // An empty key counts as "1".
  std::string a = "hello world!", b = "hello world!", ra, rb;
  CryptStream(a, ra, "");
  CryptStream(b, rb, "1");
  EXPECT_EQ(ra, rb);
}

TEST(KavStreamsTest, TextTest) {
  EXPECT_TRUE(IsTextStream(""));
  EXPECT_TRUE(IsTextStream("<a>\r\n\t<b/>\r\n</a>"));
  EXPECT_TRUE(IsTextStream("<a>\n<b/>\n</a>\n")) << "bare LF, as editors here write it";
  EXPECT_TRUE(IsTextStream("\xC3\xA9t\xC3\xA9"));
  EXPECT_FALSE(IsTextStream(std::string("a\0b", 3)));
  EXPECT_FALSE(IsTextStream("a\x1b" "b"));
}

TEST(KavStreamsTest, ScrambledTextIsNotTakenForText) {
  // A typical parameters file, scrambled: the bit transposition spreads the text's
  // high zero bits into whole bytes, so control bytes appear in practice.
  std::string plain =
      "<?xml version=\"1.0\"?>\r\n<GamePlayParams>\r\n\t<DetalizationMode>2</DetalizationMode>\r\n"
      "\t<PersDelay>7000</PersDelay>\r\n</GamePlayParams>\r\n";
  std::string copy = plain, scrambled;
  CryptStream(copy, scrambled, "qmvrx82<");
  EXPECT_FALSE(IsTextStream(scrambled));
  EXPECT_TRUE(IsTextStream(plain));
}

}  // namespace
