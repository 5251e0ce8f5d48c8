#include "engine/core/KavStreams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"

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

TEST(KavStreamsTest, CryptStreamGoldenText) {
  // Worked out by hand from the rule (XOR, bit transpose, XOR; the 5-byte tail only
  // XORed), with the parameters file's key.
  std::string src = "<?xml version=\"1.0\"?>", out;
  CryptStream(src, out, "qmvrx82<");
  EXPECT_EQ(out, std::string("\xF8\x63\x2B\xDF\xC2\x38\xF1\x3C\xDC\x7A\xC8\xFC\x26\x38\x32\x3C"
                             "\x5F\x5D\x54\x4D\x46"));
  // A key shorter than 8 bytes is repeated.
  src = "GamePlayParams\r\n";
  CryptStream(src, out, "ab");
  EXPECT_EQ(out, std::string("\xFB\xC9\x4C\xC6\xF1\x73\x61\x62\x4E\x6C\x31\xB2\x44\xA3\xA1\x62"));
}

TEST(KavStreamsTest, CryptStreamInPlaceKeepsTheResult) {
  const std::string original = "<Options>\r\n\t<Sound>0.5</Sound>\r\n</Options>";
  std::string buffer = original, expected, copy = original;
  CryptStream(copy, expected, "qmvrx82<");
  CryptStream(buffer, buffer, "qmvrx82<");
  EXPECT_EQ(buffer, expected);
  CryptStream(buffer, buffer, "qmvrx82<");
  EXPECT_EQ(buffer, original);
}

TEST(KavStreamsTest, TextTest) {
  EXPECT_TRUE(IsTextStream(""));
  EXPECT_TRUE(IsTextStream("<a>\r\n\t<b/>\r\n</a>"));
  EXPECT_TRUE(IsTextStream("<a>\n<b/>\n</a>\n")) << "bare LF, as editors here write it";
  EXPECT_TRUE(IsTextStream("\xC3\xA9t\xC3\xA9"));
  EXPECT_FALSE(IsTextStream(std::string("a\0b", 3)));
  EXPECT_FALSE(IsTextStream("a\x1b" "b"));
  EXPECT_TRUE(IsTextStream("\n<a/>")) << "a bare LF at the very start too";
  struct Byte {
    char c;
    bool text;
  };
  for (const Byte b : {Byte{8, false}, Byte{11, false}, Byte{12, false}, Byte{31, false},
                       Byte{32, true}, Byte{127, true}, Byte{'\xff', true}})
    EXPECT_EQ(IsTextStream(std::string("<a>") + b.c + "</a>"), b.text) << int(b.c);
}

// Points the global log's main file at a file of its own for the life of the object.
class CapturedLog {
 public:
  CapturedLog() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = (std::filesystem::temp_directory_path() /
             ("tavorin-" + name + "-" + std::to_string(std::random_device{}()) + ".txt"))
                .string();
    saved_ = kav::LogEngine().MainLog;
    kav::LogEngine().MainLog = kav::LogEngine().AddLogFile(path_);
  }
  ~CapturedLog() {
    auto& engine = kav::LogEngine();
    std::erase_if(engine.LogFiles, [&](const auto& f) { return f.get() == engine.MainLog; });
    engine.MainLog = saved_;
    std::filesystem::remove(path_);
  }
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::string path_;
  kav::TLogFile* saved_ = nullptr;
};

TEST(KavStreamsTest, TextTestLogsItsStartAndTheBreak) {
  {
    CapturedLog log;
    EXPECT_TRUE(IsTextStream("<a>\n</a>"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("TextMemoryStream - Start ms.size=8"), std::string::npos) << text;
    EXPECT_EQ(text.find("TextMemoryStream - 1 break"), std::string::npos) << text;
  }
  CapturedLog log;
  EXPECT_FALSE(IsTextStream(std::string("<a>\0</a>", 8)));
  const std::string text = log.Text();
  EXPECT_NE(text.find("TextMemoryStream - Start ms.size=8"), std::string::npos) << text;
  EXPECT_NE(text.find("TextMemoryStream - 1 break"), std::string::npos) << text;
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

namespace {

// Scrambled data files are still told from text now that a bare LF counts as text:
// the XOR with the key and the bit transposition leave control bytes in every file
// of ordinary size, whatever its line ends.
TEST(KavStreamsTest, ScrambledFilesOfEitherLineEndAreNotText) {
  const std::vector<std::string> documents = {
      "<?xml version=\"1.0\"?>\n<GamePlayParams>\n\t<DetalizationMode>3</DetalizationMode>\n"
      "</GamePlayParams>\n",
      "<KavProperties CurrentState=\"0\">\n\t<State Name=\"Anna\">\n\t\t<o n=\"Money\" t=\"i\" "
      "v=\"1250\" />\n\t\t<o n=\"Levels\" t=\"ai\" v=\"5 7 \" />\n\t</State>\n</KavProperties>\n",
      "<HighScores>\n<Score Name=\"Bob\" Value=\"98000\" Mode=\"Ultimate\"/>\n</HighScores>\n",
  };
  for (const char* key : {"qmvrx82<", "1", "", "Tavorin!", "zz"}) {
    for (std::string doc : documents) {
      for (const bool crlf : {false, true}) {
        std::string plain = doc;
        if (crlf)
          for (std::size_t at = 0; (at = plain.find('\n', at)) != std::string::npos; at += 2)
            plain.insert(at, 1, '\r');
        ASSERT_TRUE(IsTextStream(plain));
        std::string copy = plain, scrambled;
        CryptStream(copy, scrambled, key);
        EXPECT_FALSE(IsTextStream(scrambled)) << "key " << key << ": " << plain;
      }
    }
  }
}

}  // namespace
