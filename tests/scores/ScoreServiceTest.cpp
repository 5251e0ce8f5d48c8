// The score server's answers: one table of requests, each on a store prepared for it
// at a fixed clock, with the exact status and text of the answer and what the store
// holds afterwards. Every answer must read the same with the game's reader and with
// pugixml.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scores/ScoreWire.h"
#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"
#include "tests/scores/SameXmlTree.h"
#include "tests/scores/ScoreServerSupport.h"

namespace scores {
namespace {

using namespace scores::test;

// One fixed clock for both the store and ScoreService. Seed ages and period windows therefore give
// the same answer on every run.
constexpr std::int64_t kNow = 1'800'000'000;
// Seconds in a day; the Week and Month cases use 7 and 30 of these.
constexpr std::int64_t kDay = 24 * 60 * 60;

// A result stored before the request, `Age` seconds before kNow.
struct TSeed {
  // A result belongs to the pair (Copy, Player), which a request selects with copy_number and
  // sender_id. The ranking case where player 1 of copy 2 is listed beside player 1 of copy 1 shows
  // this.
  std::int32_t Copy;
  std::int32_t Player;
  std::string Name;
  int Mode;
  std::int32_t Score;
  // Stored time is kNow - Age, so a negative Age puts the result after kNow.
  std::int64_t Age;
  // The id the answer lists for the row. It need not equal Player, as the Cy case with id -1
  // shows.
  std::int32_t ShownId;
};

// One table row. Prepare issues Copies numbers, stores Stored, then sends Before. Check then sends
// Body and compares the status, the text, the row count and the number of copies issued.
struct TServiceCase {
  std::string What = {};
  int Copies = 0;                   // copy numbers issued before
  std::vector<TSeed> Stored = {};      // then these results
  std::vector<std::string> Before = {};  // then these requests, each answered 200
  // The whole POST body, normally dat= followed by hex.
  std::string Body = {};
  int Status = 200;
  // For a 200 answer this is the XML before encoding. For any other status it is the message, and
  // the body must be that message plus a newline.
  std::string Text = {};
  // Counts seeded rows as well as rows stored by Before and Body.
  std::int64_t RowsAfter = 0;
  int CopiesAfter = 0;
  // Passed to every ScoreService call of the case, including those for Before.
  std::int64_t MaxRows = kDefaultMaxRows;
};

// Error texts, each compared exactly with the answer's Text.
const char kNotHex[] = "the data is not hex of an even length";
const char kNoDat[] = "the body is not dat=HEX";
const char kNoRoot[] = "the data is no document with the root HighestScores";
const char kNoPeriod[] = "the period (extracts) is not Day, Week, Month or All";
const char kFull[] = "the score store is full; nothing was stored";

// Jürgen with a comment, as the game sends the name and as the server writes it back.
const char kJuergenSent[] = "J&amp;#252;rgen&lt;small&gt;Hallo&lt;/small&gt;";
// Identical to kJuergenSent: a name sent in this escaped form is listed again unchanged.
const char kJuergenListed[] = "J&amp;#252;rgen&lt;small&gt;Hallo&lt;/small&gt;";

// Seven(1) gives views of modes 1 to 7, which follow a mode 0 submission to make eight Mode
// elements in all.
std::string Seven(int from) {
  std::string modes;
  for (int m = from; m < 8; ++m) modes += ViewMode(std::to_string(m));
  return modes;
}
// Each mode from `from` to 7 with no result answers with place 0 and an empty name.
std::string EmptyModes(int from) {
  std::string modes;
  for (int m = from; m < 8; ++m) modes += AnswerMode(m, 0, "");
  return modes;
}

// Copy 1, sender 1, Day period: one row in mode 0 with the given score, then views of modes 1 to
// 7.
std::string JuergenSubmits(std::string_view score) {
  return Dat(Request("Day", "1", "1", SubmitMode("0", SentRow(kJuergenSent, "1", score), 1) + Seven(1)));
}
// The score passed here is the one expected in the list, which differs from the submitted score
// when a better stored result counts.
std::string JuergenAnswer(std::int32_t score) {
  return Answer(1, AnswerMode(0, 1, kJuergenListed, Listed(kJuergenListed, score, 1)) + EmptyModes(1));
}

std::vector<TServiceCase> RequestCases() {
  // Fields left out keep their defaults: status 200, no rows and no copies after. The first case
  // issues copy 1 to a request with copy -1, hence copy_number 1 in kFreshAnswer. Error cases
  // store nothing and issue no copy. The odd-length case drops the body's last hex digit.
  std::vector<TServiceCase> cases = {
      {.What = "a fresh server answers the reference view request", .Body = Dat(kViewRequest),
       .Text = kFreshAnswer, .CopiesAfter = 1},
      {.What = "bad hex", .Body = "dat=2A2G", .Status = 400, .Text = kNotHex},
      {.What = "odd length", .Body = Dat(kViewRequest).substr(0, Dat(kViewRequest).size() - 1), .Status = 400,
       .Text = kNotHex},
      {.What = "hex with a space inside", .Body = "dat=2A 2E", .Status = 400, .Text = kNotHex},
      {.What = "another field", .Body = "data=" + EncodeData(kViewRequest), .Status = 400, .Text = kNoDat},
      {.What = "a second field first", .Body = "x=1&" + Dat(kViewRequest), .Status = 400, .Text = kNoDat},
      {.What = "no data", .Body = "dat=", .Status = 400, .Text = kNoRoot},
      {.What = "wrong root", .Body = Dat("<Scores extracts=\"Day\" />"), .Status = 400, .Text = kNoRoot},
      {.What = "the root after another element", .Body = Dat("<Other />\r\n" + kViewRequest), .Status = 400,
       .Text = kNoRoot},
      {.What = "text, no XML", .Body = Dat("hello"), .Status = 400, .Text = kNoRoot},
      {.What = "unknown period", .Body = Dat(Request("Year", "-1", "1", ViewMode("0"))), .Status = 400,
       .Text = kNoPeriod},
      {.What = "no period", .Body = Dat("<HighestScores copy_number=\"-1\">\r\n" + ViewMode("0") + "</HighestScores>"),
       .Status = 400, .Text = kNoPeriod},
      {.What = "the period in any case", .Body = Dat(Request("wEEk", "-1", "1", ViewMode("0"))),
       .Text = kFreshAnswer, .CopiesAfter = 1},
      {.What = "an XML head, and whitespace around the hex",
       .Body = "dat= \t" + EncodeData("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + kViewRequest) + "\r\n",
       .Text = kFreshAnswer, .CopiesAfter = 1},
      {.What = "a request without modes", .Body = Dat(Request("All", "-1", "1", "")),
       .Text = "<HighestScores copy_number=\"1\" />\r\n", .CopiesAfter = 1},
  };
  return cases;
}

std::vector<TServiceCase> CopyCases() {
  // A one-mode view answer that differs only in copy number, so each case tests just the number
  // given back.
  const auto copyAnswer = [](std::int32_t copy) { return Answer(copy, AnswerMode(0, 0, "")); };
  // With copies 1 to 3 issued, only a known number such as 2 is echoed. The values -1, 0, the
  // unissued 9, text, a value beyond 32 bits and hex each get the next number, 4.
  return {
      {.What = "copy -1 gets the next number", .Copies = 3, .Body = Dat(Request("Day", "-1", "1", ViewMode("0"))),
       .Text = copyAnswer(4), .CopiesAfter = 4},
      {.What = "copy 0 gets the next number", .Copies = 3, .Body = Dat(Request("Day", "0", "1", ViewMode("0"))),
       .Text = copyAnswer(4), .CopiesAfter = 4},
      {.What = "a known copy is echoed", .Copies = 3, .Body = Dat(Request("Day", "2", "1", ViewMode("0"))),
       .Text = copyAnswer(2), .CopiesAfter = 3},
      {.What = "a copy never issued gets the next number", .Copies = 3,
       .Body = Dat(Request("Day", "9", "1", ViewMode("0"))), .Text = copyAnswer(4), .CopiesAfter = 4},
      {.What = "a copy that is no number gets the next number", .Copies = 3,
       .Body = Dat(Request("Day", "abc", "1", ViewMode("0"))), .Text = copyAnswer(4), .CopiesAfter = 4},
      {.What = "a copy beyond 32 bits gets the next number", .Copies = 3,
       .Body = Dat(Request("Day", "4294967298", "1", ViewMode("0"))), .Text = copyAnswer(4), .CopiesAfter = 4},
      {.What = "a copy in hex gets the next number", .Copies = 3,
       .Body = Dat(Request("Day", "0x2", "1", ViewMode("0"))), .Text = copyAnswer(4), .CopiesAfter = 4},
  };
}

std::vector<TServiceCase> StoringCases() {
  const std::string anna = SubmitMode("0", SentRow("Anna", "1", "100"), 1);
  const std::string anna2 = SubmitMode("0", SentRow("Anna2", "1", "100"), 1);
  // An identical resend leaves one row. Scores 6000 then 5000 make two rows, with 6000 listed.
  // Anna then Anna2 with the same 100 make two rows, with the first stored name listed. A sender
  // with copy -1 has its row filed under the newly issued copy 1.
  return {
      {.What = "a submission is stored and ranked, the name written back as it came", .Copies = 1,
       .Body = JuergenSubmits("5000"), .Text = JuergenAnswer(5000), .RowsAfter = 1, .CopiesAfter = 1},
      {.What = "an exact resend is stored once", .Copies = 1, .Before = {JuergenSubmits("5000")},
       .Body = JuergenSubmits("5000"), .Text = JuergenAnswer(5000), .RowsAfter = 1, .CopiesAfter = 1},
      {.What = "another score is another result; the best one counts", .Copies = 1,
       .Before = {JuergenSubmits("6000")}, .Body = JuergenSubmits("5000"), .Text = JuergenAnswer(6000),
       .RowsAfter = 2, .CopiesAfter = 1},
      {.What = "the same score under another name is another result; the first stored counts", .Copies = 1,
       .Before = {Dat(Request("All", "1", "1", anna))}, .Body = Dat(Request("All", "1", "1", anna2)),
       .Text = Answer(1, AnswerMode(0, 1, "Anna", Listed("Anna", 100, 1))), .RowsAfter = 2, .CopiesAfter = 1},
      {.What = "a new installation's rows are stored under its new number",
       .Body = Dat(Request("All", "-1", "4", SubmitMode("2", SentRow("Bo", "4", "7"), 1))),
       .Text = Answer(1, AnswerMode(2, 1, "Bo", Listed("Bo", 7, 4))), .RowsAfter = 1, .CopiesAfter = 1},
      {.What = "the id shown is the row's own; the requester is known by sender_id", .Copies = 1,
       .Body = Dat(Request("All", "1", "3", SubmitMode("0", SentRow("Cy", "-1", "9"), 1))),
       .Text = Answer(1, AnswerMode(0, 1, "Cy", Listed("Cy", 9, -1))), .RowsAfter = 1, .CopiesAfter = 1},
  };
}

// Results at the edge of each period, looked at by player (1, 2).
std::vector<TServiceCase> WindowCases() {
  // Edge is exactly `length` seconds old, Inside one second younger, Later 60 seconds past kNow.
  // Viewed as player 2, Inside takes place 1 when Edge falls out, and place 2 under All.
  const auto edges = [](std::int64_t length) {
    return std::vector<TSeed>{{1, 1, "Edge", 0, 900, length, 1},
                              {1, 2, "Inside", 0, 800, length - 1, 2},
                              {1, 3, "Later", 0, 700, -60, 3}};  // a clock set back still counts
  };
  const std::string inside = Listed("Inside", 800, 2) + Listed("Later", 700, 3);
  const std::string all = Listed("Edge", 900, 1) + inside;
  // Player 1 has 900 exactly a day old and 500 ten seconds old. Day sees only 500 and Week finds
  // 900, and the listed name follows the chosen row.
  const std::vector<TSeed> bestOut = {{1, 1, "Old best", 0, 900, kDay, 1}, {1, 1, "Today", 0, 500, 10, 1}};
  // A result whose age equals the period length is outside the window, while one second younger is
  // inside. Later, with a negative age, stays in every window.
  return {
      {.What = "Day: exactly 24 h old is out", .Copies = 1, .Stored = edges(kDay),
       .Body = Dat(Request("Day", "1", "2", ViewMode("0"))), .Text = Answer(1, AnswerMode(0, 1, "Inside", inside)),
       .RowsAfter = 3, .CopiesAfter = 1},
      {.What = "Week: exactly 7 days old is out", .Copies = 1, .Stored = edges(7 * kDay),
       .Body = Dat(Request("Week", "1", "2", ViewMode("0"))), .Text = Answer(1, AnswerMode(0, 1, "Inside", inside)),
       .RowsAfter = 3, .CopiesAfter = 1},
      {.What = "Month: exactly 30 days old is out", .Copies = 1, .Stored = edges(30 * kDay),
       .Body = Dat(Request("Month", "1", "2", ViewMode("0"))),
       .Text = Answer(1, AnswerMode(0, 1, "Inside", inside)), .RowsAfter = 3, .CopiesAfter = 1},
      {.What = "All keeps everything", .Copies = 1, .Stored = edges(3650 * kDay),
       .Body = Dat(Request("All", "1", "2", ViewMode("0"))), .Text = Answer(1, AnswerMode(0, 2, "Inside", all)),
       .RowsAfter = 3, .CopiesAfter = 1},
      {.What = "the best row inside the window counts, with its name", .Copies = 1, .Stored = bestOut,
       .Body = Dat(Request("Day", "1", "1", ViewMode("0"))),
       .Text = Answer(1, AnswerMode(0, 1, "Today", Listed("Today", 500, 1))), .RowsAfter = 2, .CopiesAfter = 1},
      {.What = "a longer window finds the older best", .Copies = 1, .Stored = bestOut,
       .Body = Dat(Request("Week", "1", "1", ViewMode("0"))),
       .Text = Answer(1, AnswerMode(0, 1, "Old best", Listed("Old best", 900, 1))), .RowsAfter = 2,
       .CopiesAfter = 1},
  };
}

// 800 players of copy 1 with distinct scores: player i scores 10000 - i.
std::vector<TSeed> ManyPlayers() {
  // Age 100 keeps every result inside Day. Scores run from 9999 down to 9200, so player i takes
  // place i.
  std::vector<TSeed> seeds;
  for (int i = 1; i <= 800; ++i) seeds.push_back({1, i, "P" + std::to_string(i), 0, 10000 - i, 100, i});
  return seeds;
}
// The list stops after 500 rows even though 800 results exist.
std::string FirstFiveHundred() {
  std::string listed;
  for (int i = 1; i <= 500; ++i) listed += Listed("P" + std::to_string(i), 10000 - i, i);
  return listed;
}

std::vector<TServiceCase> RankingCases() {
  // In mode 0, D leads with 101. Among the 100s, the older result comes first: Copy 2 (age 300),
  // then B (200). A and C share age 100, so storing order puts A before C. E has two rows of 50,
  // and only the older one, E early, is listed.
  const std::vector<TSeed> ties = {
      {1, 1, "A", 0, 100, 100, 1},        {1, 2, "B", 0, 100, 200, 2},       // B is earlier
      {1, 3, "C", 0, 100, 100, 3},                                          // as early as A, stored later
      {1, 4, "D", 0, 101, 0, 4},          {1, 5, "E late", 0, 50, 30, 5},
      {1, 5, "E early", 0, 50, 40, 5},    {1, 6, "Other mode", 1, 999, 0, 6},
      {2, 1, "Copy 2", 0, 100, 300, 1},                                     // another player, same id
  };
  const std::string tieOrder = Listed("D", 101, 4) + Listed("Copy 2", 100, 1) + Listed("B", 100, 2) +
                               Listed("A", 100, 1) + Listed("C", 100, 3) + Listed("E early", 50, 5);
  // Sender 742 is outside the 500 but still gets place 742 and its name. Sender 801 has no result
  // and gets place 0 with an empty name. In the modes case, only 1 then 0 are answered: the
  // repeated 1, 8, -1, x and 01 are dropped.
  return {
      {.What = "500 listed, the requester's place below them", .Copies = 1, .Stored = ManyPlayers(),
       .Body = Dat(Request("Day", "1", "742", ViewMode("0"))),
       .Text = Answer(1, AnswerMode(0, 742, "P742", FirstFiveHundred())), .RowsAfter = 800, .CopiesAfter = 1},
      {.What = "500 listed, the requester without a result", .Copies = 1, .Stored = ManyPlayers(),
       .Body = Dat(Request("Day", "1", "801", ViewMode("0"))),
       .Text = Answer(1, AnswerMode(0, 0, "", FirstFiveHundred())), .RowsAfter = 800, .CopiesAfter = 1},
      {.What = "ties: earlier first, then stored first; one row per player", .Copies = 2, .Stored = ties,
       .Body = Dat(Request("Day", "1", "5", ViewMode("0"))), .Text = Answer(1, AnswerMode(0, 6, "E early", tieOrder)),
       .RowsAfter = 8, .CopiesAfter = 2},
      {.What = "modes in request order, each once, 0..7 only", .Copies = 2, .Stored = ties,
       .Body = Dat(Request("Day", "1", "6",
                           ViewMode("1") + ViewMode("0") + ViewMode("1") + ViewMode("8") + ViewMode("-1") +
                               ViewMode("x") + ViewMode("01"))),
       .Text = Answer(1, AnswerMode(1, 1, "Other mode", Listed("Other mode", 999, 6)) + AnswerMode(0, 0, "", tieOrder)),
       .RowsAfter = 8, .CopiesAfter = 2},
  };
}

std::vector<TServiceCase> CapCases() {
  std::string nine;
  // Eight views of mode 3 come before a ninth Mode that submits to mode 4. The ninth is dropped
  // with its row, and the repeated mode 3 is answered once.
  for (int i = 0; i < 8; ++i) nine += ViewMode("3");
  nine += SubmitMode("4", SentRow("Ninth", "1", "5"), 1);
  std::string hundredOne;
  // R1 to R100 score 1 to 100, then R101 scores 1000. Only 100 rows are taken, so R100 is best and
  // R101 never appears.
  for (int i = 1; i <= 100; ++i) hundredOne += SentRow("R" + std::to_string(i), "1", std::to_string(i));
  hundredOne += SentRow("R101", "1", "1000");
  std::string scores;
  // Of these ten scores only 0 and 2147483647 are plain numbers in range, so two rows are stored.
  for (const char* s : {"-1", "2147483648", "abc", "", "+5", "0x10", "1e3", " 7", "0", "2147483647"})
    scores += SentRow(std::string("S") + s, "1", s);
  // With MaxRows 3 and three rows stored, a submission gets 503 and its copy -1 gets no number.
  // With two rows stored, a two-row request is taken whole, reaching 4. A body of exactly
  // kMaxRequestBytes is read, while one past the limit gets 413.
  return {
      {.What = "a ninth Mode is ignored, its rows too", .Copies = 1, .Body = Dat(Request("All", "1", "1", nine)),
       .Text = Answer(1, AnswerMode(3, 0, "")), .CopiesAfter = 1},
      {.What = "a 101st row is ignored", .Copies = 1,
       .Body = Dat(Request("All", "1", "1", SubmitMode("0", hundredOne, 101))),
       .Text = Answer(1, AnswerMode(0, 1, "R100", Listed("R100", 100, 1))), .RowsAfter = 100, .CopiesAfter = 1},
      {.What = "scores outside 0..2^31-1 or no plain number skip the row", .Copies = 1,
       .Body = Dat(Request("All", "1", "1", SubmitMode("0", scores, 10))),
       .Text = Answer(1, AnswerMode(0, 1, "S2147483647", Listed("S2147483647", 2147483647, 1))), .RowsAfter = 2,
       .CopiesAfter = 1},
      {.What = "a full store refuses rows and issues no copy", .Copies = 1,
       .Stored = {{1, 1, "A", 0, 1, 0, 1}, {1, 2, "B", 0, 2, 0, 2}, {1, 3, "C", 0, 3, 0, 3}},
       .Body = Dat(Request("All", "-1", "1", SubmitMode("0", SentRow("D", "1", "4"), 1))), .Status = 503,
       .Text = kFull, .RowsAfter = 3, .CopiesAfter = 1, .MaxRows = 3},
      {.What = "a full store still answers views", .Copies = 1,
       .Stored = {{1, 1, "A", 0, 1, 0, 1}, {1, 2, "B", 0, 2, 0, 2}, {1, 3, "C", 0, 3, 0, 3}},
       .Body = Dat(Request("All", "1", "3", ViewMode("0"))),
       .Text = Answer(1, AnswerMode(0, 1, "C", Listed("C", 3, 3) + Listed("B", 2, 2) + Listed("A", 1, 1))),
       .RowsAfter = 3, .CopiesAfter = 1, .MaxRows = 3},
      {.What = "a store one below the bound takes a whole request", .Copies = 1,
       .Stored = {{1, 1, "A", 0, 1, 0, 1}, {1, 2, "B", 0, 2, 0, 2}},
       .Body = Dat(Request("All", "1", "9", SubmitMode("5", SentRow("X", "9", "1") + SentRow("Y", "9", "2"), 2))),
       .Text = Answer(1, AnswerMode(5, 1, "Y", Listed("Y", 2, 9))), .RowsAfter = 4, .CopiesAfter = 1, .MaxRows = 3},
      {.What = "a body of exactly 256 KiB is read", .Body = "dat=" + std::string(kMaxRequestBytes - 4, '0'),
       .Status = 400, .Text = kNoRoot},
      {.What = "a body over 256 KiB is refused unread", .Body = Dat(kViewRequest) + std::string(kMaxRequestBytes, '0'),
       .Status = 413, .Text = "the request is larger than 256 KiB"},
  };
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<TServiceCase> NameCases() {
  // Submits one row named `sent` with score 3 as player 1 of copy 1 and expects it listed as
  // `listed`.
  const auto named = [](std::string_view sent, std::string_view listed) {
    return TServiceCase{.What = "name " + std::string(sent), .Copies = 1,
                        .Body = Dat(Request("All", "1", "1", SubmitMode("0", SentRow(sent, "1", "3"), 1))),
                        .Text = Answer(1, AnswerMode(0, 1, listed, Listed(listed, 3, 1))), .RowsAfter = 1,
                        .CopiesAfter = 1};
  };
  // Non-ASCII letters are listed as escaped references, so ü comes back as &amp;#252;. Tab, bell
  // and byte 0x01 each become one space. Byte 0xFF becomes &amp;#65533;. 1023 a's plus a two-byte
  // ü would pass 1024 bytes, so ü is dropped whole. 600 two-byte letters keep 512.
  return {
      named(kJuergenSent, kJuergenListed),
      named("J\xC3\xBCrgen", "J&amp;#252;rgen"),                        // raw UTF-8 is taken too
      named("\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0", "&amp;#1044;&amp;#1080;&amp;#1084;&amp;#1072;"),
      named("&amp;#128512;!", "&amp;#128512;!"),
      named("Tab&amp;#9;Bell&amp;#7;\x01.", "Tab Bell  ."),                 // control characters become spaces
      named("bad\xFF", "bad&amp;#65533;"),                               // invalid UTF-8
      named("&amp;#55296;", "&amp;#55296;"),                             // a surrogate stays text
      named("O&apos;Neil &amp; &quot;Co&quot;", "O&apos;Neil &amp; &quot;Co&quot;"),
      named(std::string(1023, 'a') + "\xC3\xBC" "b", std::string(1023, 'a')),  // cut before the split letter
      named(Repeat("&amp;#252;", 600), Repeat("&amp;#252;", 512)),       // 1024 bytes of two-byte letters
      named("", ""),
  };
}

class ScoreServiceTable : public ::testing::Test {
 protected:
  void Prepare(const TServiceCase& c) {
    std::string error;
    // Reopening ":memory:" for each case discards the previous case's rows and copy numbers.
    store_ = SqliteScoreStore::Open(":memory:", [] { return kNow; }, error);
    ASSERT_TRUE(store_) << error;
    // Copies = 3 issues numbers 1, 2 and 3.
    for (int i = 0; i < c.Copies; ++i) ASSERT_TRUE(store_->AssignCopy(-1));
    for (const TSeed& s : c.Stored)
      ASSERT_TRUE(store_->AddResult({s.Copy, s.Player, s.Name, s.Mode, s.Score, kNow - s.Age, s.ShownId}));
    // Before requests use the same clock and row bound, and each must succeed so that a broken
    // setup shows here.
    for (const std::string& body : c.Before) ASSERT_EQ(ScoreService(body, kNow, *store_, c.MaxRows).Status, 200);
  }

  void Check(const TServiceCase& c) {
    SCOPED_TRACE(c.What);
    Prepare(c);
    const TServiceAnswer answer = ScoreService(c.Body, kNow, *store_, c.MaxRows);
    EXPECT_EQ(answer.Status, c.Status);
    EXPECT_EQ(answer.Text, c.Text);
    if (answer.Status == 200) {
      // The body is the hex of Text with no dat= prefix, and the text must also parse to the same
      // tree in both readers.
      EXPECT_EQ(answer.Body, EncodeData(answer.Text));
      std::string why;
      EXPECT_TRUE(SameXmlTree(answer.Text, why)) << why;
    } else {
      EXPECT_EQ(answer.Body, c.Text + "\n");
    }
    EXPECT_EQ(store_->RowCount(), c.RowsAfter);
    // Asking for one more number returns CopiesAfter + 1 exactly when CopiesAfter were issued. The
    // full-store case expects 2, showing that its -1 request issued none.
    EXPECT_EQ(store_->AssignCopy(-1), c.CopiesAfter + 1);  // the next number says how many were issued
  }

  std::unique_ptr<SqliteScoreStore> store_;
};

TEST_F(ScoreServiceTable, AnswersEachRequestExactly) {
  // Each group is built once, and every case in it runs on its own fresh store.
  for (const auto& group : {RequestCases(), CopyCases(), StoringCases(), WindowCases(), RankingCases(), CapCases(),
                            NameCases()}) {
    for (const TServiceCase& c : group) Check(c);
  }
}

TEST(ScoreService, StoredNames) {
  struct Case {
    std::string wire;
    std::string stored;
  };
  // &#252; becomes UTF-8 ü and markup stays plain text. &#10;, tab and DEL become spaces. A cut
  // three-byte sequence becomes U+FFFD. 1022 x plus a three-byte letter is 1025 bytes, so the
  // letter goes whole, while 1021 plus 3 fits exactly. 2000 x is cut to 1024.
  const Case cases[] = {
      {"J&#252;rgen<small>Hallo</small>", "J\xC3\xBCrgen<small>Hallo</small>"},
      {"a&#10;b\tc\x7F" "d", "a b c d"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {std::string(1022, 'x') + "\xE2\x82\xAC", std::string(1022, 'x')},
      {std::string(1021, 'x') + "\xE2\x82\xAC", std::string(1021, 'x') + "\xE2\x82\xAC"},
      {std::string(2000, 'x'), std::string(1024, 'x')},
  };
  // Only the first 40 bytes of the wire name are printed, keeping failures of the 2000-byte case
  // readable.
  for (const Case& c : cases) EXPECT_EQ(StoredName(c.wire), c.stored) << c.wire.substr(0, 40);
}

}  // namespace
}  // namespace scores
