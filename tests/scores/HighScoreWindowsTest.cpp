// The high-score windows over a recording interface: the grid of the local and the
// world table, clearing a mode, the player's own world entry, what a submission marks,
// the switched-off server, finding the player's row, and results entering the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "engine/ui/KavInterfaceOwner.h"
#include "game/HandlerTable.h"
#include "game/TGame.h"
#include "scores/HighScoreWindows.h"
#include "scores/HighScores.h"
#include "scores/OnlineScoreEx.h"
#include "tests/scores/ScoreServerFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using kav::test::MarkedLog;
using kav::test::ReadAll;
using kav::test::TempFolder;

// Windows as a stack; every property kept as written.
class TUi : public IGameInterface {
 public:
  // ShowModal pushes onto this stack without checking for an earlier copy, so a window can be
  // listed twice. HideModal removes only the topmost copy, and TopWindow reads the back of the
  // stack.
  std::vector<std::string> Stack;
  // Every property is keyed by the pair of window name and property name, and GetProperty answers
  // an empty string for any pair never set. Tests also write entries here directly to stand in for
  // what a player typed.
  std::map<std::pair<std::string, std::string>, std::string> Props;
  // WidgetRect answers a default TGameRect for any name that has no entry here.
  std::map<std::string, TGameRect> Rects;
  void ShowModal(const std::string& w) override {
    Stack.push_back(w);
    Props[{w, "Visible"}] = "True";
  }
  void HideModal(const std::string& window) override {
    const std::string w = window;
    // The search runs from the top of the stack, so the most recently shown copy of a window is
    // the one removed. If the window is not on the stack at all, nothing changes and its Visible
    // property keeps its old value.
    const auto it = std::find(Stack.rbegin(), Stack.rend(), w);
    if (it == Stack.rend()) return;
    // std::next(it).base() turns the reverse iterator into a forward iterator that points at the
    // same element, which erase needs.
    Stack.erase(std::next(it).base());
    Props[{w, "Visible"}] = "False";
  }
  std::string TopWindow() const override { return Stack.empty() ? std::string() : Stack.back(); }
  // Every widget is reported as present, so no handler takes a branch for a missing widget.
  bool HasObject(const std::string&) const override { return true; }
  // A grid's rows grow with every "AddCells" until it is cleared, as in the interface.
  void SetProperty(const std::string& w, const std::string& p, const std::string& v) override {
    if (p == "AddCells")
      Props[{w, p}] += v;
    else
      Props[{w, p}] = v;
  }
  std::string GetProperty(const std::string& w, const std::string& p) const override {
    const auto it = Props.find({w, p});
    return it == Props.end() ? std::string() : it->second;
  }
  // Erasing the accumulated cells lets the next fill start from an empty grid. Without this, the
  // rows of an earlier fill would stay in front of the new ones.
  void ClearGrid(const std::string& grid) override { Props.erase({grid, "AddCells"}); }
  TGameRect WidgetRect(const std::string& name) const override {
    const auto it = Rects.find(name);
    return it == Rects.end() ? TGameRect{} : it->second;
  }
};

// Profiles in memory: what the windows ask of them is counted.
class TProfiles : public IGameScores {
 public:
  // ProfileId scans this list in order and returns the PlayerId of the first name that matches, or
  // -1 when none does.
  std::vector<scores::TProfileScore> List;
  scores::TOnlineScoreEx* Exchange = nullptr;
  // Starts at -1. The StoreCopyNumber callback set up in Online overwrites it, so a failed
  // submission is expected to leave -1 in place.
  std::int32_t Copy = -1;
  // These counters record how often the windows cleared the running totals, presented a notice,
  // and dropped queued input.
  int Hidden = 0, Presents = 0, Drops = 0;
  std::vector<std::string> Marked;

  std::vector<scores::TProfileScore> Profiles() const override { return List; }
  std::int32_t ProfileId(const std::string& name) const override {
    for (const auto& p : List)
      if (p.Name == name) return p.PlayerId;
    return -1;
  }
  // Clears ShowInHighScores on every profile and on the game itself, so the running totals
  // disappear from the mode-0 table until the flags are set again.
  bool HideRunningTotals(TGame& game) override {
    ++Hidden;
    for (auto& p : List) p.ShowInHighScores = false;
    game.ShowInHighScores = 0;
    return true;
  }
  // Records every name passed in, but sets game.Submit only when the name is the current player's.
  bool MarkSubmitted(const std::string& name, TGame& game) override {
    Marked.push_back(name);
    if (name == game.PlayerName) game.Submit = 1;
    return true;
  }
  scores::TOnlineScoreEx* Online() override { return Exchange; }
  std::int32_t Version() const override { return 1; }
  std::int32_t CopyNumber() const override { return Copy; }
  void PresentNow() override { ++Presents; }
  void DropQueuedInput() override { ++Drops; }
};

// Builds a profile whose running total is present. ShowInHighScores keeps the default of
// TProfileScore.
scores::TProfileScore Profile(std::string name, std::string coins, std::int32_t id) {
  scores::TProfileScore p;
  p.Name = std::move(name);
  p.TotalCoins = std::move(coins);
  p.HasTotalCoins = true;
  p.PlayerId = id;
  return p;
}

// Builds one table line in the file's format, with nine zero caps and a CRLF ending. For example,
// Line("Dan", 100, 0, 4) gives <High name="Dan" Message="" score="100" Ultimate="0" Caps="0 0 0 0
// 0 0 0 0 0 " Id="4" Submit="0" />.
std::string Line(const std::string& name, int score, int mode, int id, bool submitted = false,
                 const std::string& message = "") {
  return "<High name=\"" + name + "\" Message=\"" + message + "\" score=\"" + std::to_string(score) +
         "\" Ultimate=\"" + std::to_string(mode) + "\" Caps=\"0 0 0 0 0 0 0 0 0 \" Id=\"" + std::to_string(id) +
         "\" Submit=\"" + (submitted ? "1" : "0") + "\" />\r\n";
}

class HighScoreWindows : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder_ exists before log_ and user_ use it. Every
  // service is wired before RegisterHighScoreWindows runs. BackToTitle resets the stack to just
  // WTitle and counts each return in titles_.
  HighScoreWindows() : log_(folder_.PathOf("log.txt")) {
    services_.Ui = &ui_;
    services_.Surfaces = &surfaces_;
    services_.Log = &kav::LogEngine();
    services_.Scores = &profiles_;
    services_.UiHandlers = &handlers_;
    services_.Methods = &methods_;
    services_.Now = [] { return std::int64_t{1000}; };
    services_.UserFolder = [this] { return user_; };
    services_.BackToTitle = [this] {
      ++titles_;
      ui_.Stack = {"WTitle"};
    };
    game_.Services = &services_;
    game_.PlayerName = "Anna";
    game_.PlayerId = 1;
    game_.TotalCoins = 5000;
    profiles_.List = {Profile("Anna", "5000", 1), Profile("Bert", "0", 2)};
    // The user folder must exist before any test writes HighScores.dat into it.
    std::filesystem::create_directories(user_);
    RegisterHighScoreWindows(services_, game_);
  }

  // The exchange, with a score server (`base`) or none.
  void Online(const std::string& base) {
    scores::TOnlineScoreEx::TSettings s;
    // An empty base gives the exchange no server, which the switched-off tests rely on.
    s.Server = scores::ParseScoreServer(base);
    s.ConnectTimeoutMs = 1000;
    s.TotalTimeoutMs = 3000;
    // The copy number from a valid server answer reaches profiles_.Copy only through this
    // callback.
    s.StoreCopyNumber = [this](std::int32_t n) { profiles_.Copy = n; };
    online_ = std::make_unique<scores::TOnlineScoreEx>(std::move(s), &kav::LogEngine());
    // TProfiles::Online hands this pointer to the windows. online_ owns the exchange, so it must
    // stay alive as long as the pointer is used.
    profiles_.Exchange = online_.get();
  }

  // Runs a registered handler with no sender. The test fails at once if the handler is missing or
  // reports failure.
  void Press(const std::string& handler) { ASSERT_TRUE(handlers_.ExecMethod(handler, nullptr)) << handler; }
  std::string Prop(const std::string& w, const std::string& p) const { return ui_.GetProperty(w, p); }
  bool Visible(const std::string& w) const { return Prop(w, "Visible") == "True"; }
  void WriteTable(const std::string& text) { kav::test::WriteAll(user_ + "HighScores.dat", text); }
  std::string Table() const { return ReadAll(user_ + "HighScores.dat"); }
  // Collects the log lines marked 'H' that contain the given text.
  std::vector<std::string> Hints(const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : log_.Lines('H'))
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  // The cells of the grid, one string per row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const std::string cells = Prop("WHighScores_GHighScores", "AddCells");
    std::size_t start = 0;
    int column = 0;
    std::string row;
    bool quoted = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] == '"') quoted = !quoted;
      if (cells[i] != ';' || quoted) continue;
      row += cells.substr(start, i - start + 1);
      start = i + 1;
      if (++column == 3) {
        rows.push_back(row);
        row.clear();
        column = 0;
      }
    }
    return rows;
  }

  TempFolder folder_;
  MarkedLog log_;
  std::string user_ = folder_.Dir() + "user/";
  TUi ui_;
  kav::TKavSurfaceEngine surfaces_;
  TProfiles profiles_;
  kav::TKavHandlerTable handlers_;
  TMethodRegistry methods_;
  TGameServices services_;
  TGame game_;
  std::unique_ptr<scores::TOnlineScoreEx> online_;
  int titles_ = 0;
};

// ---- The local table ---------------------------------------------------------------------

TEST_F(HighScoreWindows, TheLocalTableListsTheFileAndTheRunningTotalsWithPlaceholders) {
  // The table holds three valid mode-0 entries, one mode-3 line and one garbage line. Anna's
  // running total of 5000 is placed between Cleo's 9000 and Dan's 100.
  Online("");
  WriteTable(Line("Cleo", 9000, 0, 3, false, "Top!") + Line("Dan", 100, 0, 4) + Line("Ultra", 70, 3, 1) +
             "garbage\r\n");
  // The file's bytes are kept so the test can show that opening the window never rewrites the
  // table.
  const std::string before = Table();
  Press("WTitle_BHighScores_MouseUp");
  EXPECT_EQ(ui_.TopWindow(), "WHighScores");
  EXPECT_TRUE(Visible("WHighScores_TFLocal"));
  EXPECT_FALSE(Visible("WHighScores_TFGlobal"));
  EXPECT_TRUE(Visible("WHighScores_TFStandartMode"));
  EXPECT_FALSE(Visible("WHighScores_TFUltimate3"));
  const std::vector<std::string> rows = Rows();
  // Four rows are filled: three entries plus the grey row for Cleo's message. Placeholders
  // numbered 4 to 12 follow them. In the expected rows, places 1 and 3 carry the pad and place 2
  // does not.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0], "Picture=\"GridTextPad.png\" Text=\"1\";Text=\" Cleo\";Text=\"9000\";");
  EXPECT_EQ(rows[1], "Picture=\"GridTextPad.png\" Text=\"\";Color=\"8421504\" Text=\" Top!\";Text=\"\";")
      << "a message is a grey row under its entry, with the entry's pad";
  EXPECT_EQ(rows[2], "Text=\"2\";Text=\" Anna\";Text=\"5000\";");
  EXPECT_EQ(rows[3], "Picture=\"GridTextPad.png\" Text=\"3\";Text=\" Dan\";Text=\"100\";");
  EXPECT_EQ(rows[4], "Text=\"4\";Text=\"----------------------\";Text=\"---------\";");
  EXPECT_EQ(rows[12], "Text=\"12\";Text=\"----------------------\";Text=\"---------\";");
  EXPECT_EQ(Prop("WHighScores_BClear", "Enabled"), "True");
  EXPECT_EQ(Hints("TKavGameEngine.FillHighScores (0) - 13 rows, 3 entries").size(), 1u);
  EXPECT_EQ(Table(), before) << "looking never writes";
}

TEST_F(HighScoreWindows, ModesWrapAndShowTheirOwnTitle) {
  // Left from mode 0 wraps to mode 7, right from mode 7 wraps back to 0, and one more right press
  // reaches mode 1.
  Online("");
  WriteTable(Line("Ultra", 70, 7, 1));
  Press("WTitle_BHighScores_MouseUp");
  Press("WHighScores_BLeft_MouseUp");
  EXPECT_EQ(game_.HighScoreMode, 7);
  EXPECT_TRUE(Visible("WHighScores_TFUltimate7"));
  EXPECT_FALSE(Visible("WHighScores_TFStandartMode"));
  EXPECT_EQ(Rows()[0], "Picture=\"GridTextPad.png\" Text=\"1\";Text=\" Ultra\";Text=\"70\";");
  Press("WHighScores_BRight_MouseUp");
  EXPECT_EQ(game_.HighScoreMode, 0);
  EXPECT_TRUE(Visible("WHighScores_TFStandartMode"));
  EXPECT_FALSE(Visible("WHighScores_TFUltimate7"));
  Press("WHighScores_BRight_MouseUp");
  EXPECT_EQ(game_.HighScoreMode, 1);
  // Mode 1 has no table line and, unlike mode 0, shows no running total, so the Clear button is
  // disabled.
  EXPECT_EQ(Prop("WHighScores_BClear", "Enabled"), "False") << "nothing to clear in mode 1";
}

TEST_F(HighScoreWindows, NamesWithQuotesAndMarkupStayInTheirCell) {
  // Clearing the profiles leaves the file's entry as the only row. The expected cell keeps &quot;
  // and &lt; escaped, so the cell holds no literal quote. The semicolon sits inside the quoted
  // text, so Rows keeps it in the name's cell.
  Online("");
  WriteTable(Line("A &quot;q&quot; &lt;b&gt;; x", 10, 0, 5));
  profiles_.List.clear();
  Press("WTitle_BHighScores_MouseUp");
  EXPECT_EQ(Rows()[0], "Picture=\"GridTextPad.png\" Text=\"1\";Text=\" A &quot;q&quot; &lt;b&gt;; x\";Text=\"10\";");
}

// ---- Clearing ------------------------------------------------------------------------------

TEST_F(HighScoreWindows, ClearingAModeRemovesItsLinesAndOnlyModeZeroHidesTheRunningTotals) {
  // In each case the mode is cleared, the number of HideRunningTotals calls is counted, and the
  // table line that should survive is given.
  struct TCase {
    int mode;
    int hidden;
    std::string left;
  };
  const std::string lines = Line("Zero", 10, 0, 1) + Line("Three", 20, 3, 1);
  // Each pass rebuilds the exchange, rewrites the table and resets the profile flags, so the first
  // case's clear cannot affect the second.
  for (const TCase& c : {TCase{0, 1, Line("Three", 20, 3, 1)}, TCase{3, 0, Line("Zero", 10, 0, 1)}}) {
    SCOPED_TRACE(c.mode);
    Online("");
    WriteTable(lines);
    profiles_.Hidden = 0;
    for (auto& p : profiles_.List) p.ShowInHighScores = true;
    Press("WTitle_BHighScores_MouseUp");
    // Each press of the right button moves one mode up, so c.mode presses reach mode c.mode from
    // mode 0.
    for (int i = 0; i < c.mode; ++i) Press("WHighScores_BRight_MouseUp");
    Press("WHighScores_BClear_MouseUp");
    EXPECT_EQ(ui_.TopWindow(), "WClearHighScores");
    Press("WClearHighScores_BOk_MouseUp");
    EXPECT_EQ(ui_.TopWindow(), "WHighScores");
    EXPECT_EQ(Table(), c.left);
    // The .bak file holds the full table as it was before the clear, including the lines of both
    // modes.
    EXPECT_EQ(ReadAll(user_ + "HighScores.dat.bak"), lines);
    EXPECT_EQ(profiles_.Hidden, c.hidden);
    EXPECT_EQ(Prop("WHighScores_BClear", "Enabled"), "False");
    // Emptying the stack lets the next pass open the high-score window fresh from the title
    // button.
    ui_.Stack.clear();
  }
}

// ---- The switched-off server ---------------------------------------------------------------

TEST_F(HighScoreWindows, WithoutAServerTheWorldTabSaysSwitchedOffAndSendsNothing) {
  // With no server, the submit button is hidden and the world tab shows the switched-off label. No
  // connection notice is presented.
  Online("");
  WriteTable(Line("Anna", 10, 0, 1));
  Press("WTitle_BHighScores_MouseUp");
  EXPECT_FALSE(Visible("WHighScores_TFLocal_BSubmit")) << "nothing to send to";
  Press("WHighScores_TFLocal_BViewGlobal_MouseUp");
  EXPECT_TRUE(Visible("WHighScores_TFGlobal"));
  EXPECT_TRUE(Visible("WHighScores_TFBadConnect"));
  EXPECT_TRUE(Visible("WHighScores_TFBadConnect_LSwitchedOff"));
  EXPECT_FALSE(Visible("WHighScores_TFBadConnect_LUnreachable"));
  EXPECT_FALSE(Visible("WHighScores_TFTryConnect"));
  EXPECT_FALSE(Visible("WHighScores_TFGlobal_BSubmit"));
  EXPECT_EQ(profiles_.Presents, 0) << "no notice: nothing is tried";
  Press("WHighScores_TFGlobal_RBThisWeek_MouseUp");
  // Choosing a period still runs through the exchange, which logs exactly one hint that no server
  // is configured.
  EXPECT_EQ(Hints("TOnlineScoreEx - no score server configured").size(), 1u);
  Press("WHighScores_TFBadConnect_BViewLocal_MouseUp");
  EXPECT_TRUE(Visible("WHighScores_TFLocal"));
  EXPECT_FALSE(Visible("WHighScores_TFGlobal"));
  EXPECT_FALSE(Visible("WHighScores_TFBadConnect"));
}

TEST_F(HighScoreWindows, ARefusedServerAddressCannotBeReachedAndSendsNothing) {
  // This address is treated as unreachable rather than switched off. Exactly one error line is
  // logged, and it names the address.
  Online("file:///etc/passwd");
  Press("WTitle_BHighScores_MouseUp");
  Press("WHighScores_TFLocal_BViewGlobal_MouseUp");
  EXPECT_TRUE(Visible("WHighScores_TFBadConnect"));
  EXPECT_TRUE(Visible("WHighScores_TFBadConnect_LUnreachable"));
  EXPECT_FALSE(Visible("WHighScores_TFBadConnect_LSwitchedOff"));
  EXPECT_FALSE(Visible("WHighScores_TFGlobal_BSubmit"));
  EXPECT_EQ(profiles_.Presents, 0);
  const auto errors = log_.Lines('E');
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("file:///etc/passwd"), std::string::npos) << errors[0];
}

// ---- The world table -------------------------------------------------------------------

class WorldTable : public HighScoreWindows {
 protected:
  // server_ is built on memory_'s store, so memory_ must be declared before server_.
  WorldTable() : server_(*memory_.store) {
    Online(server_.Base());
    // 600 players of another installation today, and Anna of installation 5.
    memory_.store->AssignCopy(-1);
    for (int i = 0; i < 600; ++i)
      memory_.store->AddResult({1, i + 10, "P" + std::to_string(i), 0, 100000 - i, memory_.now.load() - 60, i + 10});
    for (int copy = 2; copy <= 5; ++copy) memory_.store->AssignCopy(-1);
    // The game then reports copy number 5, the number used for Anna's results in the store.
    profiles_.Copy = 5;
  }
  void Anna(int mode, std::int32_t score) {
    memory_.store->AddResult({5, 1, "Anna", mode, score, memory_.now.load() - 60, 1});
  }
  scores::test::MemoryStore memory_;
  scores::test::InProcessServer server_;
};

TEST_F(WorldTable, APlayerBelowTheListedPlacesGetsAnOwnRowWithThatPlace) {
  // Anna's 50 on the server falls below all 600 other results, which gives place 601. That place
  // is beyond the 500 listed rows.
  Anna(0, 50);
  ui_.Rects["WHighScores_GHighScores"] = {100, 120, 580, 458};
  ui_.Props[{"WHighScores_GHighScores", "RowsHeight"}] = "26";
  Press("WTitle_BHighScores_MouseUp");
  Press("WHighScores_TFLocal_BViewGlobal_MouseUp");
  EXPECT_FALSE(Visible("WHighScores_TFBadConnect"));
  EXPECT_FALSE(Visible("WHighScores_TFTryConnect")) << "hidden after the exchange";
  // The exchange presents one notice and drops queued input once.
  EXPECT_EQ(profiles_.Presents, 1);
  EXPECT_EQ(profiles_.Drops, 1);
  EXPECT_EQ(Prop("WHighScores_TFGlobal_LPlaceCount", "Caption"), "601");
  EXPECT_TRUE(Visible("WHighScores_TFGlobal_BFindMe"));
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 501u);
  // The own row shows the local running total of 5000, not the server's 50, together with the
  // server's place.
  EXPECT_EQ(rows[500], "Picture=\"GridTextPad.png\" Text=\"601\";Text=\" Anna\";Text=\"5000\";")
      << "the running total, with the place";
  EXPECT_EQ(game_.HighScoreOwnRow, 500);
  EXPECT_EQ(Hints("TKavGameEngine.FillHighScores (0) - 501 rows").size(), 1u);
  // Find me: the last page, the glow on the last visible row.
  ui_.Props[{"WHighScores_GHighScores", "Position"}] = "0";
  Press("WHighScores_TFGlobal_BFindMe_MouseUp");
  // Position 488 leaves the own row, index 500, twelve rows below the first row shown. That is the
  // last visible row, given the grid rect and the row height of 26 set above.
  EXPECT_EQ(Prop("WHighScores_GHighScores", "Position"), "488");
  // Back on this computer's table nobody is listed twice.
  Press("WHighScores_TFGlobal_BViewLocal_MouseUp");
  // Back on the local table, no row may carry the world place 601.
  for (const std::string& row : Rows()) EXPECT_EQ(row.find("601"), std::string::npos) << row;
}

TEST_F(WorldTable, AnUltimateModesOwnRowIsTheBestResultOnThisComputerOrNone) {
  struct TCase {
    const char* what;
    std::string table;
    std::string own;  // the last row; empty: no own row
  };
  // For mode 2 the own row takes Anna's best local result: 30, not 20, and never Bert's 99. With
  // no local mode-2 result there is no own row, and only 500 rows remain.
  const std::vector<TCase> cases = {
      {"the best local result of mode 2", Line("Anna", 30, 2, 1) + Line("Anna", 20, 2, 1) + Line("Bert", 99, 2, 2),
       "Text=\"601\";Text=\" Anna\";Text=\"30\";"},
      {"no local result of mode 2", Line("Anna", 30, 0, 1), ""},
  };
  for (int i = 0; i < 600; ++i)
    memory_.store->AddResult({1, i + 10, "Q" + std::to_string(i), 2, 100000 - i, memory_.now.load() - 60, i + 10});
  // Anna's server score of 5 sits below the 600 mode-2 results, so her place is 601.
  Anna(2, 5);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTable(c.table);
    Press("WTitle_BHighScores_MouseUp");
    // Two presses of the right button move from mode 0 to mode 2.
    Press("WHighScores_BRight_MouseUp");
    Press("WHighScores_BRight_MouseUp");
    Press("WHighScores_TFLocal_BViewGlobal_MouseUp");
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), c.own.empty() ? 500u : 501u);
    if (!c.own.empty()) {
      EXPECT_NE(rows.back().find(c.own), std::string::npos) << rows.back();
    }
    // The OK button closes the window, so the next case opens the table from the title again.
    Press("WHighScores_BOk_MouseUp");
  }
}

TEST_F(WorldTable, ASubmissionMarksOnlyTheRowsItSentAfterAValidAnswer) {
  WriteTable(Line("Anna", 700, 0, 1) + Line("Bert", 600, 0, 2));
  // Both profiles have a running total of "0", which is not listed, so only the file's lines can
  // be sent.
  profiles_.List = {Profile("Anna", "0", 1), Profile("Bert", "0", 2)};
  Press("WTitle_BHighScores_MouseUp");
  EXPECT_TRUE(Visible("WHighScores_TFLocal_BSubmit"));
  Press("WHighScores_TFLocal_BSubmit_MouseUp");
  EXPECT_EQ(ui_.TopWindow(), "WPlayerComments");
  EXPECT_EQ(Prop("WPlayerComments_EYourName", "Caption"), "Anna");
  ui_.Props[{"WPlayerComments_Memo5", "Caption"}] = "Hallo\r\nyou";
  Press("WPlayerComments_BOk_MouseUp");
  EXPECT_EQ(ui_.TopWindow(), "WHighScores");
  EXPECT_TRUE(Visible("WHighScores_TFGlobal"));
  EXPECT_FALSE(Visible("WHighScores_TFBadConnect"));
  EXPECT_FALSE(Visible("WHighScores_TFGlobal_BSubmit"));
  EXPECT_EQ(profiles_.Copy, 5);
  // Each of CR and LF in the comment becomes one space. Only Anna's own line gets Submit="1" and
  // the message.
  EXPECT_EQ(Table(), Line("Anna", 700, 0, 1, true, "Hallo  you") + Line("Bert", 600, 0, 2))
      << "Bert's result is not Anna's to send";
  EXPECT_TRUE(profiles_.Marked.empty()) << "no running total was sent";
  // The place count is the 600 other results plus Anna's submitted entry.
  EXPECT_EQ(Prop("WHighScores_TFGlobal_LPlaceCount", "Caption"), "601");
}

TEST_F(WorldTable, ARunningTotalSentMarksThatProfileOnly) {
  // With an empty file, Anna's running total of 5000 is the only entry. Sending it marks her
  // profile through MarkSubmitted, which also sets game_.Submit.
  WriteTable("");
  Press("WTitle_BHighScores_MouseUp");
  Press("WHighScores_TFLocal_BSubmit_MouseUp");
  Press("WPlayerComments_BOk_MouseUp");
  EXPECT_EQ(profiles_.Marked, (std::vector<std::string>{"Anna"}));
  EXPECT_EQ(game_.Submit, 1);
}

TEST_F(HighScoreWindows, AFailedSubmissionMarksNothingAndShowsTheNotice) {
  // This server answers every request with status 500.
  scores::test::InProcessServer broken([](scores::test::Gate&) {
    return [](const httplib::Request&, httplib::Response& res) { res.status = 500; };
  });
  Online(broken.Base());
  const std::string lines = Line("Anna", 700, 0, 1) + Line("Bert", 600, 0, 2);
  WriteTable(lines);
  Press("WTitle_BHighScores_MouseUp");
  Press("WHighScores_TFLocal_BSubmit_MouseUp");
  Press("WPlayerComments_BOk_MouseUp");
  EXPECT_TRUE(Visible("WHighScores_TFBadConnect"));
  EXPECT_TRUE(Visible("WHighScores_TFBadConnect_LUnreachable"));
  EXPECT_FALSE(Visible("WHighScores_TFTryConnect"));
  EXPECT_EQ(Table(), lines);
  EXPECT_TRUE(profiles_.Marked.empty());
  // The copy number stays -1 because no valid answer arrived to pass one to StoreCopyNumber.
  EXPECT_EQ(profiles_.Copy, -1);
  // Another period asks again and shows no table.
  Press("WHighScores_TFGlobal_RBThisWeek_MouseUp");
  // After a failed request, the grid shows only placeholder rows.
  EXPECT_EQ(Rows()[0], "Picture=\"GridTextPad.png\" Text=\"1\";Text=\"----------------------\";Text=\"---------\";");
  broken.Finish();
  EXPECT_EQ(broken.Requests(), 2) << "the submission and the period's own request";
}

// ---- Results entering the table ------------------------------------------------------------

TEST_F(HighScoreWindows, TheWonGameEntersItsResultAndOpensTheStoryTable) {
  struct TCase {
    const char* typed;
    const char* name;
  };
  // A typed name is kept. Two spaces count as no name and give "Player".
  for (const TCase& c : {TCase{"Zed", "Zed"}, TCase{"  ", "Player"}}) {
    SCOPED_TRACE(c.typed);
    Online("");
    WriteTable(Line("Old", 10, 3, 9));
    game_.Caps = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    game_.WinGame = 0;
    game_.ShowInHighScores = 1;
    ui_.Props[{"WGameComplete_EName", "Caption"}] = c.typed;
    Press("WGameComplete_BOK_MouseUp");
    // The new line takes its score from TotalCoins, its Id from PlayerId, and only the first nine
    // of the ten caps. Its 5000 outranks Old's 10, so it is written before the mode-3 line.
    EXPECT_EQ(Table(), "<High name=\"" + std::string(c.name) +
                           "\" Message=\"\" score=\"5000\" Ultimate=\"0\" Caps=\"1 2 3 4 5 6 7 8 9 \" Id=\"1\" "
                           "Submit=\"0\" />\r\n" + Line("Old", 10, 3, 9));
    EXPECT_EQ(game_.WinGame, 1);
    EXPECT_EQ(game_.ShowInHighScores, 0);
    // BackToTitle leaves only WTitle on the stack, and then the high-score window is shown on top
    // of it.
    EXPECT_EQ(ui_.Stack, (std::vector<std::string>{"WTitle", "WHighScores"}));
    EXPECT_EQ(game_.HighScoreMode, 0);
  }
}

TEST_F(HighScoreWindows, AnUltimateResultEntersItsModeAndOpensThatTable) {
  Online("");
  game_.Caps = {4, 4};
  // The empty name becomes "Player", and the two caps are padded with zeros to nine. The result
  // goes into mode 5 with the game's PlayerId.
  game_.EnterUltimateResult(5, "", 777);
  EXPECT_EQ(Table(),
            "<High name=\"Player\" Message=\"\" score=\"777\" Ultimate=\"5\" Caps=\"4 4 0 0 0 0 0 0 0 \" Id=\"1\" "
            "Submit=\"0\" />\r\n");
  EXPECT_EQ(titles_, 1);
  EXPECT_EQ(game_.HighScoreMode, 5);
  EXPECT_TRUE(Visible("WHighScores_TFUltimate5"));
  // Anna's running total belongs to mode 0, so the mode-5 grid starts with the new result.
  EXPECT_EQ(Rows()[0], "Picture=\"GridTextPad.png\" Text=\"1\";Text=\" Player\";Text=\"777\";");
}

}  // namespace
