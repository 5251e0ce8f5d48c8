// Reading the server's answer: the reference answer, the caps on modes, rows and
// names, what is skipped or mended, and the one warning that sums it up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scores/OnlineScoreEx.h"

namespace {

using scores::ReadScoreAnswer;
using scores::TScoreAnswer;

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Each row is named P0, P1 and so on, with scores falling from 100000 and id 1. The tests use the
// names to see which rows survive a cap.
std::string Rows(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += "<Player name=\"P" + std::to_string(i) + "\" score=\"" + std::to_string(100000 - i) + "\" id=\"1\" />";
  return out;
}

// By default the root carries copy_number 3. Passing "" gives a root with no copy number, which
// Picture shows as "-".
std::string Answer(const std::string& modes, const std::string& rootAttributes = " copy_number=\"3\"") {
  return "<HighestScores" + rootAttributes + ">" + modes + "</HighestScores>";
}

std::string Mode(int m, const std::string& inside) {
  return "<Mode name=\"" + std::to_string(m) + "\">" + inside + "</Mode>";
}

// A compact picture of what was read: "copy=N|mode:place:name:[row name=score/id,...]|..."
std::string Picture(const TScoreAnswer& a) {
  std::string out = "copy=" + (a.CopyNumber ? std::to_string(*a.CopyNumber) : std::string("-"));
  for (const auto& m : a.Modes) {
    out += "|" + std::to_string(m.Mode) + ":" + std::to_string(m.Place) + ":" + m.OnlineName + ":[";
    for (std::size_t i = 0; i < m.Rows.size(); ++i)
      out += (i ? "," : "") + m.Rows[i].Name + "=" + std::to_string(m.Rows[i].Score) + "/" + std::to_string(m.Rows[i].Id);
    out += "]";
  }
  return out;
}

struct AnswerCase {
  const char* label;
  std::string text;
  std::string picture;  // "" when the answer must be refused
  std::vector<std::string> warning;  // parts the warning holds; empty: no warning
  std::string error = {};            // part of the error of a refused answer
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class ReadScoreAnswerReads : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ReadScoreAnswerReads, TheRowsAndOneSummary) {
  const AnswerCase& c = GetParam();
  TScoreAnswer answer;
  // Both strings start as "stale", which proves ReadScoreAnswer overwrites them instead of
  // appending.
  std::string warning = "stale";
  std::string error = "stale";
  const bool ok = ReadScoreAnswer(c.text, answer, warning, error);
  if (c.picture.empty()) {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // A refused answer leaves no modes behind.
    EXPECT_TRUE(answer.Modes.empty());
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(Picture(answer), c.picture);
  if (c.warning.empty()) {
    // With no warning expected, the reader must have cleared the stale text to "".
    EXPECT_EQ(warning, "");
  }
  for (const std::string& part : c.warning) EXPECT_NE(warning.find(part), std::string::npos) << warning;
}

const std::string kVector2 =
    "<HighestScores copy_number=\"1\">\r\n\t<Mode name=\"0\">\r\n\t\t<CurrentPlayer score=\"0\" name=\"\" />\r\n"
    "\t</Mode>\r\n</HighestScores>\r\n";

// An expected error of "" matches any error text, since find("") is always 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadScoreAnswerReads,
    ::testing::Values(
        AnswerCase{"ReferenceAnswer", kVector2, "copy=1|0:0::[]", {}},
        AnswerCase{"EntityNamesAndPlace",
                   Answer(Mode(0, "<CurrentPlayer score=\"1\" name=\"J&amp;#252;rgen&lt;small&gt;Hallo&lt;/small&gt;\" />"
                                  "<Player name=\"J&amp;#252;rgen&lt;small&gt;Hallo&lt;/small&gt;\" score=\"5000\" id=\"1\" />")),
                   "copy=3|0:1:J\xC3\xBCrgen<small>Hallo</small>:[J\xC3\xBCrgen<small>Hallo</small>=5000/1]", {}},
        AnswerCase{"RawUtf8PassesThrough", Answer(Mode(2, "<Player name=\"\xD0\x94\xD0\xB8\" score=\"7\" />"), ""),
                   "copy=-|2:0::[\xD0\x94\xD0\xB8=7/-1]", {}},
        AnswerCase{"XmlHeadIsAllowed", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + Answer(Mode(1, "")),
                   "copy=3|1:0::[]", {}},
        AnswerCase{"ModesInAnswerOrder", Answer(Mode(5, "") + Mode(0, "") + "<Other />" + Mode(3, "")),
                   "copy=3|5:0::[]|0:0::[]|3:0::[]", {}},
        AnswerCase{"WrongRoot", "<html><body>Not here</body></html>", "", {}, "wrong root \"html\""},
        AnswerCase{"EmptyText", "", "", {}, ""},
        AnswerCase{"PlainText", "scores are down", "", {}, ""},
        AnswerCase{"RootNamesAreCaseSensitive", "<highestscores />", "", {}, "wrong root"},
        AnswerCase{"CopyNumberLetters", Answer(Mode(0, ""), " copy_number=\"abc\""), "copy=-|0:0::[]",
                   {"copy_number \"abc\" ignored"}},
        AnswerCase{"CopyNumberZero", Answer(Mode(0, ""), " copy_number=\"0\""), "copy=-|0:0::[]", {"copy_number \"0\""}},
        AnswerCase{"CopyNumberNegative", Answer(Mode(0, ""), " copy_number=\"-4\""), "copy=-|0:0::[]", {"copy_number"}},
        AnswerCase{"CopyNumberTooLarge", Answer(Mode(0, ""), " copy_number=\"2147483648\""), "copy=-|0:0::[]",
                   {"copy_number"}},
        AnswerCase{"CopyNumberWithSpace", Answer(Mode(0, ""), " copy_number=\" 5\""), "copy=-|0:0::[]", {"copy_number"}},
        AnswerCase{"NineModes",
                   Answer(Mode(0, "") + Mode(1, "") + Mode(2, "") + Mode(3, "") + Mode(4, "") + Mode(5, "") +
                          Mode(6, "") + Mode(7, "") + Mode(0, "")),
                   "copy=3|0:0::[]|1:0::[]|2:0::[]|3:0::[]|4:0::[]|5:0::[]|6:0::[]|7:0::[]",
                   {"1 Mode elements over 8 skipped"}},
        AnswerCase{"ModesOutsideTheRange",
                   Answer(Mode(8, Rows(1)) + Mode(-1, "") + "<Mode name=\"x\" />" + "<Mode />" + Mode(7, "")),
                   "copy=3|7:0::[]", {"4 Mode elements without a mode 0..7 skipped"}},
        AnswerCase{"BadScoresSkipRows",
                   Answer(Mode(0, "<Player name=\"a\" score=\"x\" /><Player name=\"b\" score=\"\" />"
                                  "<Player name=\"c\" /><Player name=\"d\" score=\"99999999999\" />"
                                  "<Player name=\"e\" score=\"12\" id=\"q\" /><Player name=\"f\" score=\"1.5\" />")),
                   "copy=3|0:0::[e=12/-1]", {"5 Player rows with a bad score skipped"}},
        AnswerCase{"BadPlaceIsZero", Answer(Mode(0, "<CurrentPlayer score=\"first\" name=\"Me\" />")),
                   "copy=3|0:0:Me:[]", {"1 bad CurrentPlayer places read as 0"}},
        AnswerCase{"ControlCharactersBecomeSpaces",
                   Answer(Mode(0, "<Player name=\"A&amp;#9;B&amp;#1;C\xC2\x85" "D\x7F\" score=\"1\" />")),
                   "copy=3|0:0::[A B C D =1/-1]", {"1 names with control characters or invalid UTF-8 mended"}},
        AnswerCase{"InvalidUtf8BecomesReplacement", Answer(Mode(0, "<Player name=\"A\xFF" "B\xC3\" score=\"1\" />")),
                   "copy=3|0:0::[A\xEF\xBF\xBD" "B\xEF\xBF\xBD=1/-1]", {"1 names with"}},
        AnswerCase{"OverlongSurrogateAndTooLargeAreReplaced",
                   Answer(Mode(0, "<Player name=\"\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80\" score=\"1\" />")),
                   "copy=3|0:0::[\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD=1/-1]", {"1 names with"}},
        AnswerCase{"WellFormedCharactersStay",
                   Answer(Mode(0, "<Player name=\"\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\" score=\"1\" />")),
                   "copy=3|0:0::[\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF=1/-1]", {}},
        AnswerCase{"LongNameCutAt1024", Answer(Mode(0, "<Player name=\"" + Repeat("n", 3000) + "\" score=\"1\" />")),
                   "copy=3|0:0::[" + Repeat("n", 1024) + "=1/-1]", {"1 names cut to 1024 bytes"}},
        AnswerCase{"LongNameCutAtACharacter",
                   Answer(Mode(0, "<CurrentPlayer score=\"2\" name=\"a" + Repeat("&amp;#8364;", 400) + "\" />")),
                   "copy=3|0:2:a" + Repeat("\xE2\x82\xAC", 341) + ":[]", {"1 names cut to 1024 bytes"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ReadScoreAnswer, KeepsAThousandRowsPerMode) {
  TScoreAnswer answer;
  std::string warning;
  std::string error;
  // Mode 0 has 1500 rows and keeps the first 1000, P0 to P999. Mode 1 has exactly 1000, which is
  // at the cap and not over it, so the warning counts only mode 0's 500.
  ASSERT_TRUE(ReadScoreAnswer(Answer(Mode(0, Rows(1500)) + Mode(1, Rows(1000))), answer, warning, error));
  ASSERT_EQ(answer.Modes.size(), 2u);
  EXPECT_EQ(answer.Modes[0].Rows.size(), 1000u);
  EXPECT_EQ(answer.Modes[0].Rows.back().Name, "P999");
  EXPECT_EQ(answer.Modes[1].Rows.size(), 1000u);
  EXPECT_EQ(warning, "500 Player rows over 1000 per mode skipped");
}

TEST(ReadScoreAnswer, AMillionRowsStayCapped) {
  std::string body;
  const std::string row = "<Player name=\"x\" score=\"1\" />";
  // The body is about a million short rows. Reserving up front avoids growing the string many
  // times over while it is built.
  body.reserve(row.size() * 1000000);
  for (int i = 0; i < 1000000; ++i) body += row;
  TScoreAnswer answer;
  std::string warning;
  std::string error;
  ASSERT_TRUE(ReadScoreAnswer(Answer(Mode(0, body)), answer, warning, error));
  EXPECT_EQ(answer.Modes.at(0).Rows.size(), 1000u);
  // 999000 is 1000000 rows minus the 1000 kept.
  EXPECT_EQ(warning, "999000 Player rows over 1000 per mode skipped");
}

// The reader ends a tag at the first ">" even inside a quoted value: the broken
// element would lose its attributes and nest what follows inside it (the row after it
// and the next mode). Such an answer is refused whole rather than read wrong.
TEST(ReadScoreAnswer, ARawGreaterThanInAValueRefusesTheAnswer) {
  const std::string text = Answer(Mode(0, "<Player name=\"Ann&lt;small>hi&lt;/small>\" score=\"5\" id=\"1\" />"
                                          "<Player name=\"Bob\" score=\"4\" id=\"2\" />") +
                                  Mode(1, "<Player name=\"Cid\" score=\"3\" id=\"3\" />"));
  TScoreAnswer answer;
  std::string warning;
  std::string error;
  EXPECT_FALSE(ReadScoreAnswer(text, answer, warning, error));
  EXPECT_NE(error.find("damaged answer"), std::string::npos) << error;
  EXPECT_TRUE(answer.Modes.empty());
  // Nothing is kept from a refused answer, not even the root's copy_number 3.
  EXPECT_FALSE(answer.CopyNumber);
}

TEST(ReadScoreAnswer, TheSameRowsWithEntitiesReadWhole) {
  const std::string text = Answer(Mode(0, "<Player name=\"Ann&lt;small&gt;hi&lt;/small&gt;\" score=\"5\" id=\"1\" />"
                                          "<Player name=\"Bob\" score=\"4\" id=\"2\" />") +
                                  Mode(1, "<Player name=\"Cid\" score=\"3\" id=\"3\" />"));
  TScoreAnswer answer;
  std::string warning;
  std::string error;
  ASSERT_TRUE(ReadScoreAnswer(text, answer, warning, error)) << error;
  // The same rows with the ">" escaped read whole: Ann's name keeps its markup, and Bob and Cid
  // are kept in their modes.
  EXPECT_EQ(Picture(answer), "copy=3|0:0::[Ann<small>hi</small>=5/1,Bob=4/2]|1:0::[Cid=3/3]");
  EXPECT_EQ(warning, "");
}

}  // namespace
