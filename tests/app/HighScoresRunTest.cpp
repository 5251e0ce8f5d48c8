// The real program's high-score window, under a fixed frame clock:
//   - the local table of the file and the profiles' running totals, per mode;
//   - clearing the story's table (the running totals hidden, the file's backup kept);
//   - a won game entering its result and opening the table;
//   - the world table of a score server running in this test's process: the player's
//     place below the 500 listed and "Find me"; a submission with a comment; every way
//     the server can fail; no server at all; a name beyond ASCII.
// Profiles are written by the test: a player made through the name prompt, a second one
// copied from it in Players.dat. The score server is the reference service behind a
// handler that also keeps every request it decoded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "scores/ScoreWire.h"
#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"
#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"
#include "tests/scores/ScoreServerFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kav::test::CountOf;
using kav::test::ErrorCount;
using kav::test::TimedLines;
using kav::test::TPoint;

// Each script line is a time in ms on the program's clock and an action: at 2600 the name window
// must be up, a name is typed, key 13 confirms, and the run quits.
constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";
// Common switches for every run, among them SDL's dummy audio driver and emptied LC_ALL and
// LC_MESSAGES, so the LANG that Play appends alone chooses the language.
constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 TAVORIN_SEED=1 "
    "TAVORIN_EXIT_AFTER_MS=60000 ";
// The point clicked to open the high-score window, in the 800x600 screen.
constexpr TPoint kHighScoresButton{666, 358};

// Formats one script line; Click turns a point into a "click x y" action at that time.
std::string At(long ms, const std::string& action) { return std::to_string(ms) + " " + action + "\n"; }
std::string Click(long ms, TPoint p) { return At(ms, "click " + std::to_string(p.X) + " " + std::to_string(p.Y)); }

// The centre of a widget on the screen: its window centred, the widget's Left and Top
// added up along its parents (content/ui/<window>.xml).
TPoint Centre(const std::string& window, const std::string& widget) {
  // Three levels up from the test data directory lies the content folder holding the window's XML.
  const fs::path file = fs::path(TAVORIN_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "content" /
                        "ui" / (window + ".xml");
  const std::string ui = kav::test::ReadAll(file.string());
  const auto property = [&ui](const std::string& object, const std::string& key) -> std::string {
    // An object's properties span from its Name property to the next "</o>"; a property is the
    // text of its "<p n=...>" element within that span, empty when either is missing.
    const std::size_t at = ui.find("<p n=\"Name\">" + object + "</p>");
    if (at == std::string::npos) return {};
    const std::string body = ui.substr(at, ui.find("</o>", at) - at);
    std::smatch m;
    if (!std::regex_search(body, m, std::regex("<p n=\"" + key + "\">([^<]*)</p>"))) return {};
    return m[1];
  };
  const auto number = [&](const std::string& object, const std::string& key) {
    const std::string v = property(object, key);
    // An absent property counts as 0; std::stoi throws on text that does not start with a number.
    return v.empty() ? 0 : std::stoi(v);
  };
  // A widget not found, or without a Width, gives the point (0,0).
  if (property(widget, "Width").empty()) return {};
  int x = number(widget, "Width") / 2, y = number(widget, "Height") / 2;
  // Adds each object's Left and Top while following ParentName upward, stopping at the window or
  // at an object with no parent.
  for (std::string o = widget; !o.empty() && o != window; o = property(o, "ParentName")) {
    x += number(o, "Left");
    y += number(o, "Top");
  }
  // The window is centred on an 800x600 screen: a 440x400 window adds (180,100), so a 70x70 widget
  // at Left 45, Top 244 centres at (35+45+180, 35+244+100) = (260,379).
  return {x + (800 - number(window, "Width")) / 2, y + (600 - number(window, "Height")) / 2};
}

// All snapshots go to one folder under the test output directory, created when missing, so tests
// can remove them beforehand and check them by name afterwards.
std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "HighScoresRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

// One HighScores.dat line with its attributes in the fixed order the tests compare against: the
// mode goes into Ultimate, Submit is "1" or "0", and the line ends in "\r\n".
std::string Line(const std::string& name, int score, int mode, int id, const std::string& caps = "0 0 0 0 0 0 0 0 0 ",
                 bool submitted = false, const std::string& message = "") {
  return "<High name=\"" + name + "\" Message=\"" + message + "\" score=\"" + std::to_string(score) +
         "\" Ultimate=\"" + std::to_string(mode) + "\" Caps=\"" + caps + "\" Id=\"" + std::to_string(id) +
         "\" Submit=\"" + (submitted ? "1" : "0") + "\" />\r\n";
}

// The reference service behind a handler that keeps every request it could decode.
class RecordingServer {
 public:
  // For a body starting with "dat=" the decoded text is recorded; then the whole body goes to
  // ScoreService with the store's own clock, so every answer is the reference service's. Bodies
  // that do not decode are answered but not recorded.
  RecordingServer()
      : server_([this](scores::test::Gate&) {
          return [this](const httplib::Request& req, httplib::Response& res) {
            const std::string_view body(req.body);
            if (body.substr(0, 4) == "dat=")
              if (auto text = scores::DecodeData(body.substr(4))) {
                // Requests are handled on the server's threads while the test reads from its own,
                // so the list is guarded here and in Requests.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(*text);
              }
            const scores::TServiceAnswer answer =
                scores::ScoreService(req.body, memory_.store->Now(), *memory_.store, scores::kDefaultMaxRows);
            res.status = answer.Status;
            res.set_content(answer.Body, "text/plain");
          };
        }) {}
  std::string Base() const { return server_.Base(); }
  scores::ScoreStore& Store() { return *memory_.store; }
  std::int64_t Now() const { return memory_.now.load(); }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so the caller can read it while the server keeps
    // running.
    return requests_;
  }

 private:
  scores::test::MemoryStore memory_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  // Declared last, so it is built after the store, the lock and the list it uses and destroyed
  // before them.
  scores::test::InProcessServer server_;
};

class HighScoresRun : public ProgramRunTest {
 protected:
  // Writes the script to input.txt, runs the program with the common switches, any extra ones and
  // the locale, keeps the exit code and returns the run's log.
  std::string Play(const std::string& script, const std::string& extra = "", const std::string& locale = "en_US.UTF-8") {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(std::string(kEnvironment) + extra + " LANG=" + locale + " TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // Anna (id 1, `annaCoins`) made through the name prompt, Bert (id 2, no money) copied
  // from her; Anna stays the current player.
  void MakePlayers(int annaCoins) {
    // The first run makes the first profile through the name prompt; it must exit cleanly before
    // Players.dat can be edited.
    Play(kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
    SetValue("Players.dat", "TotalCoins", std::to_string(annaCoins));
    std::string players = UserFile("Players.dat");
    // The copy reaches from that profile's State element to the first "</State>", 8 being that
    // tag's length; this holds because the first run leaves a single profile.
    const std::size_t begin = players.find("\t<State Name=\"Anna\">"), end = players.find("</State>");
    ASSERT_NE(begin, std::string::npos);
    std::string bert = players.substr(begin, end + 8 - begin);
    // The copy gets the second name, id 2 and zero coins, and is inserted right after the
    // original's closing tag.
    bert = std::regex_replace(bert, std::regex("Name=\"Anna\""), "Name=\"Bert\"");
    bert = std::regex_replace(bert, std::regex("<Player_id>1</Player_id>"), "<Player_id>2</Player_id>");
    bert = std::regex_replace(bert, std::regex("<TotalCoins>\\d+</TotalCoins>"), "<TotalCoins>0</TotalCoins>");
    players.insert(end + 8, "\r\n" + bert);
    WriteUser("Players.dat", players);
  }
  void WriteUser(const std::string& name, const std::string& text) {
    std::ofstream((User() / name).string(), std::ios::binary | std::ios::trunc) << text;
  }
  std::string Players() const { return UserFile("Players.dat"); }
  // Bert's profile element.
  std::string Bert() const {
    const std::string p = Players();
    const std::size_t at = p.find("<State Name=\"Bert\">");
    // Empty when the profile is missing, else its element without the closing tag.
    return at == std::string::npos ? std::string() : p.substr(at, p.find("</State>", at) - at);
  }
  // Quoted so that an empty base still sets the variable, which ScoreServerOf takes as no server
  // at all.
  std::string Server(const std::string& base) const { return "TAVORIN_SCORE_SERVER='" + base + "'"; }

  // -1 until a run sets it.
  int exitCode_ = -1;
};

// The widget names of the high-score window all carry its "WHighScores_" prefix.
TPoint HS(const std::string& widget) { return Centre("WHighScores", "WHighScores_" + widget); }

// ---- The local table ---------------------------------------------------------------------

TEST_F(HighScoresRun, TheLocalTableShowsTheFileAndTheRunningTotalsPerMode) {
  MakePlayers(5000);
  // Four mode-0 entries, one mode-3 entry and one line whose score is no number, which each load
  // skips with a warning.
  const std::string table = Line("Cleo", 9000, 0, 3, "1 2 3 4 5 6 7 8 9 10 ", false, "What a day!") +
                            Line("Dan", 300, 0, 4) + Line("Eve", 200, 0, 5) + Line("Ultra", 70, 3, 1) +
                            "<High name=\"Broken\" score=\"x\" />\r\n";
  WriteUser("HighScores.dat", table);
  for (const char* name : {"local-enu.png", "local-mode3-enu.png"}) fs::remove(SnapshotPath(name));
  // Three clicks on BRight move the shown mode from 0 to 3, as the second FillHighScores line in
  // the log confirms.
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                               At(3100, "snapshot " + SnapshotPath("local-enu.png")) + Click(3200, HS("BRight")) +
                               Click(3400, HS("BRight")) + Click(3600, HS("BRight")) +
                               At(3800, "snapshot " + SnapshotPath("local-mode3-enu.png")) + Click(3900, HS("BOk")) +
                               At(4400, "expect WTitle") + At(4500, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_NE(log.find("TKavGameEngine.FillHighScores (0) - 13 rows, 4 entries"), std::string::npos) << log;
  EXPECT_NE(log.find("TKavGameEngine.FillHighScores (3) - 13 rows, 1 entries"), std::string::npos) << log;
  // The file is loaded four times, once on opening and once per BRight click, and each load warns
  // once about the broken line.
  EXPECT_EQ(CountOf(TimedLines(log), "broken line(s) skipped"), 4) << "one warning per load: " << log;
  EXPECT_EQ(UserFile("HighScores.dat"), table) << "looking never writes";
  EXPECT_TRUE(fs::exists(SnapshotPath("local-enu.png")));
}

TEST_F(HighScoresRun, ClearingTheStoryTableHidesTheRunningTotalsAndKeepsTheBackup) {
  MakePlayers(5000);
  // One mode-0 entry and one mode-3 entry; clearing the story table must drop only the first.
  const std::string table = Line("Cleo", 9000, 0, 3) + Line("Nine", 70, 3, 1, "1 2 3 4 5 6 7 8 9 ");
  WriteUser("HighScores.dat", table);
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                               Click(3100, HS("BClear")) + At(3500, "expect WClearHighScores") +
                               Click(3600, Centre("WClearHighScores", "WClearHighScores_BOk")) +
                               At(4100, "expect WHighScores") + At(4200, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  // The mode-3 entry survives, the old file is kept whole as the backup, and both profiles'
  // ShowInHighScores become 0, so the table then shows no entries.
  EXPECT_EQ(UserFile("HighScores.dat"), Line("Nine", 70, 3, 1, "1 2 3 4 5 6 7 8 9 "));
  EXPECT_EQ(UserFile("HighScores.dat.bak"), table);
  EXPECT_EQ(TagValue(Players(), "ShowInHighScores"), "0");
  EXPECT_EQ(TagValue(Bert(), "ShowInHighScores"), "0");
  EXPECT_NE(log.find("TKavGameEngine.FillHighScores (0) - 13 rows, 0 entries"), std::string::npos) << log;
}

// ---- A won game ----------------------------------------------------------------------------

TEST_F(HighScoresRun, AWonGameEntersItsResultAndShowsTheTable) {
  // Episode 8, level 0 with 1000 coins: continuing leads straight to the game-complete window, and
  // 1000 becomes the score entered.
  MakePlayers(1000);
  SetValue("Players.dat", "CurrentEpisod", "8");
  SetValue("Players.dat", "CurrentLevel", "0");
  fs::remove(SnapshotPath("won-enu.png"));
  // The key presses between clicking the name field and typing "Zed" leave none of the field's
  // earlier text, as the entry written shows.
  const std::string log =
      Play(std::string("2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n") +
           At(3400, "expect WGameComplete") + Click(3450, Centre("WGameComplete", "WGameComplete_EName")) +
           At(3480, "key 35") + At(3500, "key 8") + At(3520, "key 8") + At(3540, "key 8") +
           At(3560, "key 8") + At(3600, "text Zed") + At(3700, "key 13") + At(4300, "expect WHighScores") +
           At(4400, "snapshot " + SnapshotPath("won-enu.png")) + At(4500, "quit"));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::string players = Players();
  EXPECT_EQ(TagValue(players, "WinGame"), "1");
  EXPECT_EQ(TagValue(players, "ShowInHighScores"), "0");
  // The won game's entry is written with the typed name, the coins as score, mode 0 and the first
  // profile's id 1.
  EXPECT_EQ(UserFile("HighScores.dat"), Line("Zed", 1000, 0, 1));
}

// ---- The world table -------------------------------------------------------------------

class WorldRun : public HighScoresRun {
 protected:
  // Each world test gets its own recording server, started with the fixture and stopped after the
  // test.
  RecordingServer server_;
};

// 800 players of other installations today, 741 of them above Anna (copy 5, id 1):
// Anna is 742nd, below the 500 listed.
TEST_F(WorldRun, APlaceBelowTheListedOnesIsShownAndFound) {
  MakePlayers(5000);
  scores::ScoreStore& store = server_.Store();
  // One copy for the 800 results, then four more so that the last assigned is copy 5, the number
  // Copy_n gives the game below.
  store.AssignCopy(-1);
  for (int i = 0; i < 800; ++i)
    store.AddResult({1, 100 + i, "Star " + std::to_string(i), 0, 100000 - i * 100, server_.Now() - 3600, 100 + i});
  for (int copy = 2; copy <= 5; ++copy) store.AssignCopy(-1);
  // 100000-741*100+50 = 25950 lies between star 740 (26000) and star 741 (25900), so the 741 stars
  // 0 to 740 stand above this entry.
  store.AddResult({5, 1, "Anna", 0, 100000 - 741 * 100 + 50, server_.Now() - 60, 1});
  SetValue("options.cfg", "Copy_n", "5");
  for (const char* name : {"world-enu.png", "world-findme-enu.png"}) fs::remove(SnapshotPath(name));
  const std::string log =
      Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") + Click(3100, HS("TFLocal_BViewGlobal")) +
               At(3300, "snapshot " + SnapshotPath("world-enu.png")) + Click(3400, HS("TFGlobal_BFindMe")) +
               At(3700, "snapshot " + SnapshotPath("world-findme-enu.png")) + At(3800, "quit"),
           Server(server_.Base()));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<std::string> requests = server_.Requests();
  // A single request: Find me is answered from the list already fetched, without asking again.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("sender_id=\"1\" modes=\"1\" extracts=\"Day\""), std::string::npos) << requests[0];
  EXPECT_NE(requests[0].find("copy_number=\"5\""), std::string::npos) << requests[0];
  // 500 listed rows and one more for the player's own place below them.
  EXPECT_NE(log.find("TKavGameEngine.FillHighScores (0) - 501 rows"), std::string::npos) << log;
  EXPECT_EQ(TagValue(UserFile("options.cfg"), "Copy_n"), "5");
}

TEST_F(WorldRun, ASubmissionSendsTheCurrentPlayersRowsWithTheComment) {
  MakePlayers(5000);
  // -1 stands for no copy number yet; after the submission the test expects the one the server
  // gave, 1.
  SetValue("options.cfg", "Copy_n", "-1");
  WriteUser("HighScores.dat", Line("Anna", 700, 0, 1) + Line("Bert", 600, 0, 2));
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                                   Click(3100, HS("TFLocal_BSubmit")) + At(3500, "expect WPlayerComments") +
                                   Click(3600, Centre("WPlayerComments", "WPlayerComments_Memo5")) +
                                   At(3700, "text Hallo") +
                                   Click(3800, Centre("WPlayerComments", "WPlayerComments_BOk")) +
                                   At(4300, "expect WHighScores") + At(4400, "quit"),
                               Server(server_.Base()));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  std::vector<std::string> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("modes=\"8\""), std::string::npos) << requests[0];
  // Both the table's row (700) and the running total (5000) are sent under the name with the
  // comment appended in escaped small tags; the second profile's row is not sent at all.
  EXPECT_NE(requests[0].find("<Player name=\"Anna&lt;small&gt;Hallo&lt;/small&gt;\" id=\"1\" score=\"700\" />"),
            std::string::npos)
      << requests[0];
  EXPECT_NE(requests[0].find("<Player name=\"Anna&lt;small&gt;Hallo&lt;/small&gt;\" id=\"1\" score=\"5000\" />"),
            std::string::npos)
      << "Anna's running total: " << requests[0];
  EXPECT_EQ(requests[0].find("Bert"), std::string::npos) << requests[0];
  EXPECT_EQ(TagValue(UserFile("options.cfg"), "Copy_n"), "1");
  // The sent row is marked Submit "1" and keeps the comment, while the second profile's row stays
  // as it was.
  EXPECT_EQ(UserFile("HighScores.dat"), Line("Anna", 700, 0, 1, "0 0 0 0 0 0 0 0 0 ", true, "Hallo") +
                                            Line("Bert", 600, 0, 2));
  EXPECT_EQ(TagValue(Players(), "Submit"), "1") << "Anna's running total was sent";
  EXPECT_EQ(TagValue(Bert(), "Submit"), "0");
  // The server stores the name with the comment unescaped and ranks it first.
  const auto ranking = server_.Store().Rank(0, 0, 1, 1, 500);
  ASSERT_TRUE(ranking.has_value());
  EXPECT_EQ(ranking->Place, 1);
  EXPECT_EQ(ranking->Name, "Anna<small>Hallo</small>");

  // A second view sends nothing to store.
  Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") + Click(3100, HS("TFLocal_BViewGlobal")) +
           At(3400, "quit"),
       Server(server_.Base()));
  // The second run's request holds no Player element, and the store still holds just the two rows
  // from the first.
  requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].find("<Player "), std::string::npos) << requests[1];
  EXPECT_EQ(server_.Store().RowCount(), 2) << "nothing stored twice";
}

// Every failure: the notice, one error line, and nothing written anywhere.
TEST_F(HighScoresRun, AServerThatFailsShowsTheNoticeAndChangesNothing) {
  MakePlayers(5000);
  WriteUser("HighScores.dat", Line("Anna", 700, 0, 1));
  // Each fault is the whole handler: a 404, a 500, an HTML page, a body that is not hex, a body
  // cut off after 4 of 1000 announced bytes, and 10 MB of data.
  struct TFault {
    const char* what;
    std::function<void(const httplib::Request&, httplib::Response&)> answer;
  };
  const std::vector<TFault> faults = {
      {"404", [](const httplib::Request&, httplib::Response& r) { r.status = 404; }},
      {"500", [](const httplib::Request&, httplib::Response& r) { r.status = 500; }},
      {"HTML", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>busy</html>", "text/html"); }},
      {"not hex", [](const httplib::Request&, httplib::Response& r) { r.set_content("ZZZZ", "text/plain"); }},
      {"cut short",
       [](const httplib::Request&, httplib::Response& r) {
         // Returning false after four bytes makes the server abandon the response short of the
         // announced length.
         r.set_content_provider(1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
           sink.write("2A2E", 4);
           return false;
         });
       }},
      {"10 MB", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(10 << 20, 'A'), "text/plain"); }},
  };
  // Taken before the faults, so each failed run can be shown to have written nothing.
  const std::string before[] = {UserFile("options.cfg"), UserFile("HighScores.dat"), Players()};
  for (const TFault& f : faults) {
    SCOPED_TRACE(f.what);
    scores::test::InProcessServer server([&f](scores::test::Gate&) { return f.answer; });
    const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                                     Click(3100, HS("TFLocal_BViewGlobal")) + At(3400, "quit"),
                                 Server(server.Base()));
    EXPECT_EQ(exitCode_, 0) << Output();
    // One error from the connection thread per run, and the table shown with no entries.
    EXPECT_EQ(ErrorCount(log), 1) << log;
    EXPECT_EQ(CountOf(TimedLines(log), "TInternetCore.ConnectionThread Ex="), 1) << log;
    EXPECT_NE(log.find("TKavGameEngine.FillHighScores (0) - 13 rows, 0 entries"), std::string::npos) << log;
    EXPECT_EQ(UserFile("options.cfg"), before[0]);
    EXPECT_EQ(UserFile("HighScores.dat"), before[1]);
    EXPECT_EQ(Players(), before[2]);
  }
  // Refused: a port that was just closed.
  int closed = 0;
  {
    // Started and destroyed within this block only to learn a port that then has nothing listening
    // on it.
    scores::test::InProcessServer gone([](scores::test::Gate&) {
      return [](const httplib::Request&, httplib::Response&) {};
    });
    closed = gone.Port();
  }
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                                   Click(3100, HS("TFLocal_BViewGlobal")) + At(3300, "snapshot " + SnapshotPath("unreachable-enu.png")) +
                                   Click(3400, HS("TFGlobal_RBThisWeek")) + At(3600, "quit"),
                               Server("http://127.0.0.1:" + std::to_string(closed) + "/"));
  // Choosing the week's period sends a new request, which fails the same way and refills an empty
  // table.
  EXPECT_EQ(CountOf(TimedLines(log), "TInternetCore.ConnectionThread Ex="), 2) << "the period asks again: " << log;
  EXPECT_EQ(CountOf(TimedLines(log), "TKavGameEngine.FillHighScores (0) - 13 rows, 0 entries"), 2) << log;
}

TEST_F(HighScoresRun, AServerThatNeverAnswersIsGivenUpWithinTheBound) {
  MakePlayers(5000);
  // The handler holds each request for up to 30000 ms, longer than the run may take for the test
  // to pass.
  scores::test::InProcessServer silent([](scores::test::Gate& gate) {
    return [&gate](const httplib::Request&, httplib::Response&) { gate.WaitFor(30000); };
  });
  // Wall time, not the program's frame clock, measures how long the run waited.
  const auto start = std::chrono::steady_clock::now();
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                                   Click(3100, HS("TFLocal_BViewGlobal")) + At(3400, "quit"),
                               Server(silent.Base()));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_LT(seconds, 30) << "the exchange gives up after 15 s";
  EXPECT_EQ(CountOf(TimedLines(log), "TInternetCore.ConnectionThread Ex="), 1) << log;
  silent.Finish();
}

TEST_F(HighScoresRun, WithoutAServerTheWorldTableIsSwitchedOff) {
  MakePlayers(5000);
  fs::remove(SnapshotPath("switched-off-enu.png"));
  // An empty address in the environment switches the world table off: one notice and no connection
  // started.
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                                   Click(3100, HS("TFLocal_BViewGlobal")) +
                                   At(3300, "snapshot " + SnapshotPath("switched-off-enu.png")) + At(3400, "quit"),
                               Server(""));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_EQ(CountOf(TimedLines(log), "TOnlineScoreEx - no score server configured"), 1) << log;
  EXPECT_EQ(log.find("TInternetCore.Connection - Start"), std::string::npos) << log;
}

// A name beyond ASCII travels as numeric entities and comes back as itself.
TEST_F(WorldRun, ANameBeyondAsciiTravelsAsEntitiesAndComesBack) {
  MakePlayers(0);
  // Set before the run; the test then reads the exchange files the run leaves in the user folder.
  SetValue("options.cfg", "DebugMode", "913");
  std::string players = Players();
  // The profile and its table entry get a Cyrillic name, written in UTF-8.
  players = std::regex_replace(players, std::regex("Name=\"Anna\""), "Name=\"Дима\"");
  WriteUser("Players.dat", players);
  WriteUser("HighScores.dat", Line("Дима", 900, 0, 1));
  const std::string log = Play(Click(2600, kHighScoresButton) + At(3000, "expect WHighScores") +
                                   Click(3100, HS("TFLocal_BSubmit")) + At(3500, "expect WPlayerComments") +
                                   Click(3800, Centre("WPlayerComments", "WPlayerComments_BOk")) +
                                   At(4300, "expect WHighScores") +
                                   At(4400, "snapshot " + SnapshotPath("world-cyrillic.png")) + At(4500, "quit"),
                               Server(server_.Base()));
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::string dump = UserFile("online_score_send_0_1_2_3_4_5_6_7_Day.xml");
  // In the sent file each letter is a numeric entity whose "&" is itself escaped as "&amp;"; the
  // server's stored name shows it decodes them back to the UTF-8 name.
  EXPECT_NE(dump.find("name=\"&amp;#1044;&amp;#1080;&amp;#1084;&amp;#1072;\""), std::string::npos) << dump;
  EXPECT_FALSE(UserFile("online_score_get_0_Day.xml").empty());
  const auto ranking = server_.Store().Rank(0, 0, 1, 1, 500);
  ASSERT_TRUE(ranking.has_value());
  EXPECT_EQ(ranking->Name, "Дима");
}

}  // namespace
