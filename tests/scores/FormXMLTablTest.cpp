// The request the game sends: the exact reference texts, which results a submission
// carries (and which table indices it reports), and the budgets of names and comments.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scores/OnlineScoreEx.h"
#include "scores/ScoreWire.h"

namespace {

using scores::FormXMLTabl;
using scores::THighScore;
using scores::THighScores;
using scores::TScoreRequest;

// Builds one table row; Submitted marks a row already sent, and Message is its stored comment.
THighScore Entry(std::string name, std::int32_t score, std::int32_t mode, std::int32_t id, bool submitted = false,
                 std::string message = {}) {
  THighScore e;
  e.Name = std::move(name);
  e.Score = score;
  e.Mode = mode;
  e.Id = id;
  e.Submitted = submitted;
  e.Message = std::move(message);
  return e;
}

// The smallest view request: mode 0 only, period Day, no submission, and CopyNumber -1, which the
// header writes as copy_number="-1".
TScoreRequest ViewRequest() {
  TScoreRequest r;
  r.Modes = {0};
  r.Period = "Day";
  r.SenderId = 1;
  r.Version = 1;
  r.CopyNumber = -1;
  return r;
}

const std::map<std::string, std::int32_t> kProfiles = {{"Anna", 1}, {"Bert", 2}, {"J\xC3\xBCrgen", 1}};

// Profile ids by player name; any name not listed gets -1.
std::int32_t ProfileId(const std::string& name) {
  const auto it = kProfiles.find(name);
  return it == kProfiles.end() ? -1 : it->second;
}

// A submission over all eight modes 0 to 7 that sends under the current player's own name; the
// request keeps the address of table, so table must outlive it.
TScoreRequest Submission(const THighScores& table, std::string currentPlayer, std::int32_t senderId) {
  TScoreRequest r = ViewRequest();
  r.Modes = {0, 1, 2, 3, 4, 5, 6, 7};
  r.Submit = true;
  r.SenderId = senderId;
  r.CurrentPlayerName = std::move(currentPlayer);
  r.SubmitName = r.CurrentPlayerName;
  r.Table = &table;
  r.ProfileId = ProfileId;
  return r;
}

std::string EmptyModes(int from) {
  std::string out;
  // Expected lines for the empty modes from..7, each closed in place and ending in CRLF.
  for (int m = from; m < 8; ++m) out += "\t<Mode name=\"" + std::to_string(m) + "\" length=\"0\" />\r\n";
  return out;
}

TEST(FormXMLTabl, AViewRequestIsTheReferenceTextAndBody) {
  const std::string expected =
      "<HighestScores application=\"Tavorin\" sender_name=\"\" sender_id=\"1\" modes=\"1\" extracts=\"Day\" "
      "birthmark=\"Real Eng 1\" copy_number=\"-1\" betta_mark=\"0\">\r\n\t<Mode name=\"0\" length=\"0\" />\r\n"
      "</HighestScores>\r\n";
  // sent starts with a stray value to show that the function clears it.
  std::vector<std::size_t> sent = {99};
  const std::string text = FormXMLTabl(ViewRequest(), &sent);
  EXPECT_EQ(text, expected);
  // 197 bytes pins the whole text, CRLF pairs included; the encoded form below is compared as a
  // fixed reference.
  EXPECT_EQ(text.size(), 197u);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ("dat=" + scores::EncodeData(text),
            "dat=770424292735222600373A24322B793B2B2C31373C01150B0C0A584433091F051905034C4F03141C171107291919141F465E"
            "5F5E0CE5EFE6E6F6DAEFE3B5ABBBA9ACE0E1EBF5E2AFB1A5B7B6F2E0EDE8FAFFE9EDA282E5C3DA8685C4CEDADDC2C6CDDFC59292E3"
            "D7D2D895F3D9DF998B999CDED1CFB99EACB6A9A7A3B5F5EBE7FAEEEDACAAA4A5B38CB9B4A4BCE5FBEAF9E2D0D4D6DCAC8D8781C588"
            "86858CD7C9DCCFCE83959F95879CC8D4C7DAD9D5C5F1F7C2D04868656B617672546B66786E7F330305");
}

TEST(FormXMLTabl, ASubmissionWithACommentIsTheReferenceText) {
  const THighScores table = {Entry("J\xC3\xBCrgen", 5000, 0, 1)};
  TScoreRequest r = Submission(table, "J\xC3\xBCrgen", 1);
  r.SubmitComment = "Hallo";
  r.CopyNumber = 7;
  std::vector<std::size_t> sent;
  const std::string expected =
      "<HighestScores application=\"Tavorin\" sender_name=\"J\xC3\xBCrgen&lt;small&gt;Hallo&lt;/small&gt;\" "
      "sender_id=\"1\" modes=\"8\" extracts=\"Day\" birthmark=\"Real Eng 1\" copy_number=\"7\" betta_mark=\"0\">\r\n"
      "\t<Mode name=\"0\" length=\"1\">\r\n"
      "\t\t<Player name=\"J&amp;#252;rgen&lt;small&gt;Hallo&lt;/small&gt;\" id=\"1\" score=\"5000\" />\r\n"
      "\t</Mode>\r\n" +
      EmptyModes(1) + "</HighestScores>\r\n";
  EXPECT_EQ(FormXMLTabl(r, &sent), expected);
  EXPECT_EQ(sent, std::vector<std::size_t>{0});
}

TEST(FormXMLTabl, WithoutSubmitEveryModeIsEmptyWhateverTheTableHolds) {
  const THighScores table = {Entry("Anna", 900, 0, 1), Entry("Anna", 800, 3, 1)};
  TScoreRequest r = Submission(table, "Anna", 1);
  // With Submit off the table is ignored: no Player row, all eight modes empty and sent cleared.
  r.Submit = false;
  r.Period = "All";
  std::vector<std::size_t> sent = {5};
  const std::string text = FormXMLTabl(r, &sent);
  EXPECT_EQ(text.find("<Player"), std::string::npos);
  EXPECT_NE(text.find("extracts=\"All\""), std::string::npos);
  EXPECT_NE(text.find(EmptyModes(0)), std::string::npos);
  EXPECT_TRUE(sent.empty());
}

// Which entries a submission carries, mode by mode, and the table indices reported.
TEST(FormXMLTabl, ASubmissionCarriesTheCurrentPlayersUnsentEntriesInTableOrder) {
  const THighScores table = {
      Entry("Bert", 9000, 0, 2),                    // 0: another player
      Entry("Anna", 8000, 0, 1, true),              // 1: sent already
      Entry("Anna", 7000, 0, 1, false, "old"),      // 2: own entry of the shown mode
      Entry("Anna", 6000, 3, 1, false, "Mode 3"),   // 3: own entry of another mode
      Entry("Annie", 5000, 0, 1),                   // 4: same profile, former name
      Entry("Anna", 4000, 0, 1),                    // 5: a second own entry of the shown mode
      Entry("Nobody", 3000, 3, -1),                 // 6: no profile
      Entry("Anna", 2000, 9, 1),                    // 7: a mode no request names
  };
  TScoreRequest r = Submission(table, "Anna", 1);
  r.SubmitName = "Anna B.";
  r.SubmitComment = "Hi";
  std::vector<std::size_t> sent;
  const std::string text = FormXMLTabl(r, &sent);
  // Mode 0 rows under the current name take the typed name and comment, replacing the stored
  // "old"; Annie keeps her name, gets id -1 because ProfileId knows no Annie, and has no comment;
  // the mode 3 row keeps its own name and message.
  const std::string expected =
      "\t<Mode name=\"0\" length=\"3\">\r\n"
      "\t\t<Player name=\"Anna B.&lt;small&gt;Hi&lt;/small&gt;\" id=\"1\" score=\"7000\" />\r\n"
      "\t\t<Player name=\"Annie\" id=\"-1\" score=\"5000\" />\r\n"
      "\t\t<Player name=\"Anna B.&lt;small&gt;Hi&lt;/small&gt;\" id=\"1\" score=\"4000\" />\r\n"
      "\t</Mode>\r\n"
      "\t<Mode name=\"1\" length=\"0\" />\r\n\t<Mode name=\"2\" length=\"0\" />\r\n"
      "\t<Mode name=\"3\" length=\"1\">\r\n"
      "\t\t<Player name=\"Anna&lt;small&gt;Mode 3&lt;/small&gt;\" id=\"1\" score=\"6000\" />\r\n"
      "\t</Mode>\r\n" +
      EmptyModes(4) + "</HighestScores>\r\n";
  ASSERT_NE(text.find("\r\n"), std::string::npos);
  // Everything after the header line is compared here; the header's sender_name is checked on its
  // own below.
  EXPECT_EQ(text.substr(text.find("\r\n") + 2), expected);
  // Indices come mode by mode in table order: rows 2, 4 and 5 for mode 0, then row 3 for mode 3.
  // Rows 0, 1, 6 and 7 stay out: another player, already sent, no profile, and mode 9 outside 0 to
  // 7.
  EXPECT_EQ(sent, (std::vector<std::size_t>{2, 4, 5, 3}));
  EXPECT_NE(text.find("sender_name=\"Anna B.&lt;small&gt;Hi&lt;/small&gt;\""), std::string::npos);
}

TEST(FormXMLTabl, WithNoCurrentPlayerTheSenderIsMinusOne) {
  const THighScores table = {Entry("Anna", 100, 0, 1)};
  TScoreRequest r = Submission(table, "", -1);
  std::vector<std::size_t> sent;
  const std::string text = FormXMLTabl(r, &sent);
  EXPECT_NE(text.find("sender_id=\"-1\""), std::string::npos);
  // The unsent Anna row is not carried when there is no current player.
  EXPECT_TRUE(sent.empty());
}

TEST(FormXMLTabl, TagsAreTakenOutOfTheTypedNameAndComment) {
  const THighScores table = {Entry("Anna", 100, 0, 1)};
  TScoreRequest r = Submission(table, "Anna", 1);
  r.SubmitName = "<b>Anna</b>";
  r.SubmitComment = "so<i>o</i> good";
  // Tags are stripped from both typed texts, so "<b>Anna</b>" gives Anna and "so<i>o</i> good"
  // gives "soo good"; a null sent pointer is accepted.
  const std::string text = FormXMLTabl(r, nullptr);
  EXPECT_NE(text.find("sender_name=\"Anna&lt;small&gt;soo good&lt;/small&gt;\""), std::string::npos) << text;
  EXPECT_NE(text.find("<Player name=\"Anna&lt;small&gt;soo good&lt;/small&gt;\""), std::string::npos) << text;
}

TEST(FormXMLTabl, AnUnknownPeriodOrNoModeBuildsNothing) {
  TScoreRequest r = ViewRequest();
  std::vector<std::size_t> sent = {1};
  r.Period = "Year";
  // An unknown period gives an empty text and still clears sent.
  EXPECT_EQ(FormXMLTabl(r, &sent), "");
  EXPECT_TRUE(sent.empty());
  r.Period = "week";
  // Lower-case week is accepted and written as Week.
  EXPECT_NE(FormXMLTabl(r, nullptr).find("extracts=\"Week\""), std::string::npos);
  r.Modes.clear();
  EXPECT_EQ(FormXMLTabl(r, nullptr), "");
}

// The `name` attribute of a sent row (after XML decoding) for a name and a comment.
struct BudgetCase {
  const char* label;
  std::string name;
  std::string comment;
  std::string expected;
};
// Lets gtest print a case by its label instead of its long strings.
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.label; }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class FormXMLTablBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(FormXMLTablBudget, KeepsNameAndCommentWithinTheirLimits) {
  const BudgetCase& c = GetParam();
  const THighScores table = {Entry(c.name, 10, 0, 1, false, c.comment)};
  // The current player is someone else, so the row keeps its own name and stored comment.
  TScoreRequest r = Submission(table, "somebody else", 1);
  const std::string text = FormXMLTabl(r, nullptr);
  const std::size_t begin = text.find("<Player name=\"");
  ASSERT_NE(begin, std::string::npos) << text;
  // 14 is the length of <Player name=", so from is where the value starts.
  const std::size_t from = begin + 14;
  std::string value = text.substr(from, text.find('"', from) - from);
  // Undo the writer's escaping of the three characters these cases use.
  for (const auto& [entity, ch] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t p = value.find(entity); p != std::string::npos; p = value.find(entity, p + 1))
      value.replace(p, entity.size(), ch);
  }
  EXPECT_EQ(value, c.expected);
  const std::size_t small = value.find("</small>");
  // Without a comment the whole value must fit in 247 bytes; with one, only the part before
  // </small> must.
  EXPECT_LE(small == std::string::npos ? value.size() : small, 247u);
}

const std::string kA300 = Repeat("a", 300);
const std::string kUe = "\xC3\xBC";  // ü, "&#252;" (6 bytes)

// Worked budgets: the name keeps at most 240 bytes, so 300 a's become 240 and 50 ü become 40
// six-byte entities, while 236 a's plus a 6-byte entity would be 242, so the entity goes. A
// comment fills up to 247 before </small>: 230 + 7 for <small> + 10 b's. 235 + 7 + 6 = 248, so the
// whole pair is left out, and 230 + 7 + 7 for &#8364; = 244, where a second one would pass 247.
INSTANTIATE_TEST_SUITE_P(
    Table, FormXMLTablBudget,
    ::testing::Values(
        BudgetCase{"LongNameCutTo240", kA300, "", Repeat("a", 240)},
        BudgetCase{"LongNameLeavesNoRoomForTheComment", kA300, "hi", Repeat("a", 240)},
        BudgetCase{"CommentFillsUpTo247", Repeat("a", 230), Repeat("b", 50),
                   Repeat("a", 230) + "<small>" + Repeat("b", 10) + "</small>"},
        BudgetCase{"EntitiesAreKeptWhole", Repeat(kUe, 50), "", Repeat("&#252;", 40)},
        BudgetCase{"AnEntityThatDoesNotFitIsDropped", Repeat("a", 236) + kUe, "", Repeat("a", 236)},
        BudgetCase{"ACommentEntityThatDoesNotFitLeavesThePairOut", Repeat("a", 235), kUe + "x", Repeat("a", 235)},
        BudgetCase{"FiveDigitCodesCountTheirRealLength", Repeat("a", 230), "\xE2\x82\xAC\xE2\x82\xAC",
                   Repeat("a", 230) + "<small>&#8364;</small>"},
        BudgetCase{"SupplementaryCharacter", "\xF0\x9F\x98\x80", "", "&#128512;"},
        BudgetCase{"CommentTagsAreTakenOut", "Bo", "<b>big</b> win", "Bo<small>big win</small>"},
        BudgetCase{"FinalCyrillicLetter", "\xD0\x94", "", "&#1044;"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
