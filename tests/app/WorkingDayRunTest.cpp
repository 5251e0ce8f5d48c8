// The real program playing a working day on the generated content under a fixed frame
// clock: the start of the first level, the heroine opening up, the first customer's
// patience running out, the windows before play, the pause and the game menu, the
// player's day extension, the debug clock key and the repeatability of a run.
//
// Screen positions used below (800 x 600, windows centred):
//   title:    Play (134, 234)
//   continue: Play saved (400, 330)
// The game menu's and the abort window's buttons are read from their window files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/RunLogAndScreen.h"
#include "tests/app/ProgramRunSupport.h"

namespace {

namespace fs = std::filesystem;
using kav::test::ErrorCount;
using kav::test::IndexOf;
using kav::test::TimedLines;
using kav::test::TLogLine;
using kav::test::ButtonCentre;
using kav::test::TPoint;

constexpr long kFrameMs = 20;

// The times of the lines that contain `needle`, in order.
std::vector<long> TimesOf(const std::vector<TLogLine>& lines, const std::string& needle) {
  std::vector<long> times;
  for (const TLogLine& l : lines)
    if (l.Text.find(needle) != std::string::npos) times.push_back(l.Ms);
  return times;
}

long TimeOf(const std::vector<TLogLine>& lines, const std::string& needle) {
  const long i = IndexOf(lines, needle);
  return i < 0 ? -1 : lines[static_cast<std::size_t>(i)].Ms;
}

std::string GameFile(const std::string& relative) {
  return kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / relative).string());
}

// The value of attribute `name` in the first element that matches `element` (a regex
// of its opening text); empty when there is none.
std::string Attribute(const std::string& text, const std::string& element, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(element + R"([^>]*)"))) return {};
  const std::string tag = m[0];
  std::smatch a;
  if (!std::regex_search(tag, a, std::regex("\\b" + name + R"(="([^"]*)\")"))) return {};
  return a[1];
}

// The first level's numbers as Scene1.xml gives them.
struct TLevelParams {
  long LevelTimeMs = -1;
  std::string Goal, ExGoal;
};

TLevelParams FirstLevel() {
  const std::string scene = GameFile("Data/XMLS_Levels/Scene1.xml");
  TLevelParams p;
  const std::string seconds = Attribute(scene, "<Params ", "LevelTime");
  if (!seconds.empty()) p.LevelTimeMs = std::stol(seconds) * 1000;
  p.Goal = Attribute(scene, "<Params ", "Goal");
  p.ExGoal = Attribute(scene, "<Params ", "ExGoal");
  return p;
}

// A customer type's patience from Pers.xml: the hearts it arrives with and the length
// of one of the ten steps that cost a heart.
struct TPatience {
  int Hearts = -1;
  long StepMs = -1;
};

TPatience PatienceOf(const std::string& type) {
  const std::string pers = GameFile("Data/XMLS/Pers.xml");
  const std::size_t at = pers.find("<Pers ID=\"" + type + "\"");
  if (at == std::string::npos) return {};
  const std::string entry = pers.substr(at, pers.find("</Pers>", at) - at);
  TPatience p;
  const std::string hearts = Attribute(entry, "<Patient ", "IconCount");
  const std::string koef = Attribute(entry, "<Patient ", "PatientKoef");
  if (!hearts.empty()) p.Hearts = std::stoi(hearts);
  if (!koef.empty()) p.StepMs = std::stol(koef) * 2000 / 100;
  return p;
}

std::string Click(long at, TPoint p) {
  return std::to_string(at) + " click " + std::to_string(p.X) + " " + std::to_string(p.Y) + "\n";
}

// The name prompt of a first start answered and Play on the title: the first level
// starts; play begins about at 3000.
constexpr const char* kNewGame =
    "2600 expect WYourName\n"
    "2700 text Anna\n"
    "2800 key 13\n"
    "2900 expect WTitle\n"
    "3000 click 134 234\n";

// Only the name prompt answered: the player exists at the first level.
constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";

// Title Play, then the continue window's Play saved: the map opens, Enter plays.
constexpr const char* kContinue = "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n2920 expect WMap\n2920 key 13\n";

// A snapshot's path in the tests' output folder.
std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "WorkingDayRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

void ExpectSnapshot(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  EXPECT_FALSE(ec) << path;
  EXPECT_GT(size, 1000u) << path;
}

constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_SKIP_STORY=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 "
    "TAVORIN_SEED=1 TAVORIN_EXIT_AFTER_MS=200000 ";

class WorkingDayRun : public ProgramRunTest {
 protected:
  std::string Play(const std::string& script) {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(std::string(kEnvironment) + "TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // A player made through the name prompt, standing at the first level.
  void MakePlayer() {
    Play(kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
  }
  int exitCode_ = -1;
};

// --- The start of the first level -------------------------------------------------

TEST_F(WorkingDayRun, ANewGameStartsTheFirstLevelWithItsNumbers) {
  const std::string shot = SnapshotPath("t1-play.png");
  fs::remove(shot);
  const std::string log = Play(std::string(kNewGame) + "4000 expect WGame\n4100 snapshot " + shot + "\n4200 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  const TLevelParams level = FirstLevel();
  ASSERT_GT(level.LevelTimeMs, 0);
  const std::string time = std::to_string(level.LevelTimeMs);
  EXPECT_NE(log.find("TGame.StartLevel (1-1) LevelTime=" + time + " DayLength=" + time + " Goal=" + level.Goal +
                     " ExGoal=" + level.ExGoal + " Surfaces="),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("TDialog.Start"), std::string::npos) << "the run skips the opening story";
  ExpectSnapshot(shot);
  EXPECT_EQ(ErrorCount(log), 0) << log;
}

// The losses in the profile lengthen the day: 20 give 288 s for a 240 s level. (A new
// game clears them, so the day is the second one, continued.)
TEST_F(WorkingDayRun, ThePlayersLossesLengthenTheDay) {
  MakePlayer();
  SetValue("Players.dat", "CurrentLevel", "1");
  SetValue("Players.dat", "Loss", "20");
  const std::string log = Play(std::string(kContinue) + "3900 expect WBeforeLevel\n4000 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_NE(log.find("TGame.StartLevel (1-2) LevelTime=240000 DayLength=288000 "), std::string::npos) << log;
  EXPECT_EQ(ErrorCount(log), 0) << log;
}

// --- The windows before play ------------------------------------------------------

struct TBeforePlayCase {
  const char* Name;
  const char* Level;          // CurrentLevel in the profile
  const char* SecondWindow;   // after Enter on WBeforeLevel
};

void PrintTo(const TBeforePlayCase& c, std::ostream* os) { *os << c.Name; }

class WindowsBeforePlay : public WorkingDayRun, public ::testing::WithParamInterface<TBeforePlayCase> {};

TEST_P(WindowsBeforePlay, EnterLeadsThroughThemIntoPlay) {
  const TBeforePlayCase& c = GetParam();
  MakePlayer();
  SetValue("Players.dat", "CurrentLevel", c.Level);
  const std::string log = Play(std::string(kContinue) + "3900 expect WBeforeLevel\n4000 key 13\n4500 expect " +
                               c.SecondWindow + "\n4600 key 13\n5100 expect WGame\n5200 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_NE(log.find("TGame.StartLevel (1-" + std::to_string(std::stoi(c.Level) + 1) + ")"), std::string::npos) << log;
  EXPECT_EQ(ErrorCount(log), 0) << log;
}

INSTANTIATE_TEST_SUITE_P(Levels, WindowsBeforePlay,
                         ::testing::Values(TBeforePlayCase{"NewCustomer", "1", "WAboutCustomer"},
                                           TBeforePlayCase{"NewFeature", "2", "WNewFeature"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- The heroine and the first customer, over one long quiet day ------------------

// Each part of the day is checked by a function of its own; the one run is read by all.
class QuietDay : public WorkingDayRun {
 protected:
  // The index of the snapshot line of `name`.
  static long SnapshotLine(const std::vector<TLogLine>& lines, const std::string& name) {
    return IndexOf(lines, "snapshot " + SnapshotPath(name));
  }
  void HeroineOpensUp(const std::vector<TLogLine>& lines) const;
  void FirstCustomerSitsDown(const std::vector<TLogLine>& lines) const;
  void FirstCustomerLosesPatience(const std::vector<TLogLine>& lines) const;

  std::string log_;
};

// The heroine opens up and the four lights come on half a second apart.
void QuietDay::HeroineOpensUp(const std::vector<TLogLine>& lines) const {
  const long opened = IndexOf(lines, "TGame.SetPersPos heroine opened the agency");
  ASSERT_GE(opened, 0) << log_;
  EXPECT_LT(IndexOf(lines, "TGame.OpenDoor (heroine)"), opened);
  long at = opened, previous = -1;
  for (int n = 1; n <= 4; ++n) {
    at = IndexOf(lines, "TGame.TickGame light " + std::to_string(n), at);
    ASSERT_GT(at, opened) << "light " << n << "\n" << log_;
    const long ms = lines[static_cast<std::size_t>(at)].Ms;
    if (previous >= 0) {
      EXPECT_NEAR(ms - previous, 500, kFrameMs) << "light " << n;
    }
    previous = ms;
  }
  EXPECT_EQ(TimesOf(lines, "TGame.TickGame light ").size(), 4u);
  const long ready = IndexOf(lines, "TGame.SetPersPos heroine ready");
  EXPECT_GT(ready, opened) << log_;
  // Snapshots: just after the entrance, while the lights come on, once she is ready.
  const long entrance = SnapshotLine(lines, "h1-entrance.png");
  const long duringLights = SnapshotLine(lines, "h1-lights.png");
  EXPECT_GT(entrance, opened);
  EXPECT_LT(entrance, IndexOf(lines, "TGame.TickGame light 2"));
  EXPECT_GT(duringLights, IndexOf(lines, "TGame.TickGame light 1"));
  EXPECT_LT(duringLights, IndexOf(lines, "TGame.TickGame light 4"));
  EXPECT_GT(SnapshotLine(lines, "h1-ready.png"), ready);
  for (const char* name : {"h1-entrance.png", "h1-lights.png", "h1-ready.png"}) ExpectSnapshot(SnapshotPath(name));
}

// The first customer comes in through the door, then sits down.
void QuietDay::FirstCustomerSitsDown(const std::vector<TLogLine>& lines) const {
  const long spawned = IndexOf(lines, "TGame.AddNewPersOut customer Men1#1");
  const long door = IndexOf(lines, "TGame.OpenDoor (Men1#1)");
  const long seated = IndexOf(lines, "TGame.SetPersPos seated Men1#1 zone ");
  ASSERT_GE(spawned, 0) << log_;
  EXPECT_GT(door, spawned);
  EXPECT_GT(seated, door) << log_;
  EXPECT_GT(SnapshotLine(lines, "c1-seated.png"), seated);
  ExpectSnapshot(SnapshotPath("c1-seated.png"));
}

// Its hearts go one by one, a heart every ten patience steps; a step is taken at the
// first frame past its length, the first one at once on sitting down. With the last
// heart it storms out through the door.
void QuietDay::FirstCustomerLosesPatience(const std::vector<TLogLine>& lines) const {
  const TPatience patience = PatienceOf("Men1");
  ASSERT_GT(patience.Hearts, 0);
  ASSERT_GT(patience.StepMs, 0);
  const long seated = IndexOf(lines, "TGame.SetPersPos seated Men1#1 zone ");
  ASSERT_GE(seated, 0) << log_;
  std::vector<long> hearts;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].Text.rfind("TGame.TickPers heart Men1#1 ", 0) == 0) hearts.push_back(static_cast<long>(i));
  ASSERT_EQ(hearts.size(), static_cast<std::size_t>(patience.Hearts)) << log_;
  const long heartMin = 10 * patience.StepMs, heartMax = 10 * (patience.StepMs + kFrameMs);
  long previous = lines[static_cast<std::size_t>(seated)].Ms;
  for (std::size_t k = 0; k < hearts.size(); ++k) {
    const TLogLine& line = lines[static_cast<std::size_t>(hearts[k])];
    EXPECT_EQ(line.Text, "TGame.TickPers heart Men1#1 " + std::to_string(patience.Hearts - 1 - static_cast<int>(k)));
    const long gap = line.Ms - previous;
    EXPECT_GE(gap, k == 0 ? heartMin - patience.StepMs : heartMin) << line.Text;
    EXPECT_LE(gap, heartMax) << line.Text;
    previous = line.Ms;
  }
  const long lost = IndexOf(lines, "TGame.TickPers lost Men1#1");
  ASSERT_GT(lost, hearts.back()) << log_;
  EXPECT_EQ(lines[static_cast<std::size_t>(lost)].Text, "TGame.TickPers lost Men1#1");
  EXPECT_EQ(IndexOf(lines, "TGame.TickPers lost Men1#1", lost + 1), -1) << "lost once";
  EXPECT_GT(IndexOf(lines, "TGame.OpenDoor (Men1#1)", lost), lost) << "it walks out through the door\n" << log_;
}

// Nobody touches anything for over two minutes of play; snapshots along the way.
TEST_F(QuietDay, TheHeroineOpensUpAndTheFirstCustomerWaitsUntilItsHeartsAreGone) {
  for (const char* name : {"h1-entrance.png", "h1-lights.png", "h1-ready.png", "c1-seated.png"})
    fs::remove(SnapshotPath(name));
  log_ = Play(std::string(kNewGame) + "3100 snapshot " + SnapshotPath("h1-entrance.png") + "\n3700 snapshot " +
              SnapshotPath("h1-lights.png") + "\n9000 snapshot " + SnapshotPath("h1-ready.png") +
              "\n11000 snapshot " + SnapshotPath("c1-seated.png") + "\n136000 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log_), 0) << log_;
  const std::vector<TLogLine> lines = TimedLines(log_);
  {
    SCOPED_TRACE("the heroine");
    HeroineOpensUp(lines);
  }
  {
    SCOPED_TRACE("the first customer arrives");
    FirstCustomerSitsDown(lines);
  }
  {
    SCOPED_TRACE("the first customer's patience");
    FirstCustomerLosesPatience(lines);
  }
}

// --- The pause --------------------------------------------------------------------

// Escape at 20 s of play, a minute in the game menu, then its Resume button: every
// time of the day after it comes a minute later than in a run without the pause.
TEST_F(WorkingDayRun, AMinuteInTheGameMenuPutsTheRestOfTheDayAMinuteLater) {
  const TPoint resume = ButtonCentre("WGameMenu", "WGameMenu_BResume");
  ASSERT_GE(resume.X, 0);
  const std::vector<TLogLine> quiet = TimedLines(Play(std::string(kNewGame) + "37000 quit\n"));
  ASSERT_EQ(exitCode_, 0) << Output();
  fs::remove_all(User());
  const std::string log = Play(std::string(kNewGame) + "23000 key 27\n23500 expect WGameMenu\n" +
                               Click(83000, resume) + "83500 expect WGame\n95000 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> paused = TimedLines(log);
  const long stop = IndexOf(paused, "TGame.StopTimers");
  ASSERT_GE(stop, 0) << log;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(TGame\.ReInitTimers \((\d+)\))"))) << log;
  const long shift = std::stol(m[1]);
  EXPECT_GE(shift, 60000 - kFrameMs);
  EXPECT_LE(shift, 60000 + kFrameMs);
  const long resumed = IndexOf(paused, "TGame.ReInitTimers (");
  ASSERT_GT(resumed, stop);
  int compared = 0;
  for (std::size_t i = static_cast<std::size_t>(resumed); i < paused.size(); ++i) {
    const TLogLine& line = paused[i];
    if (line.Text.find("TGame.TickPers heart ") == std::string::npos &&
        line.Text.find("TGame.DrawProgress (") == std::string::npos)
      continue;
    const long before = TimeOf(quiet, line.Text);
    ASSERT_GE(before, 0) << line.Text << " is not on the quiet day";
    EXPECT_NEAR(line.Ms - before, 60000, 2 * kFrameMs) << line.Text;
    ++compared;
  }
  EXPECT_GE(compared, 2) << log;
}

// Losing the focus in play opens the game menu; Escape goes back to work and opens it
// again; Abort, confirmed, leaves the day for the title.
TEST_F(WorkingDayRun, TheFocusLostInPlayOpensTheMenuAndAbortLeadsToTheTitle) {
  const TPoint abort = ButtonCentre("WGameMenu", "WGameMenu_BAbortLevel");
  const TPoint ok = ButtonCentre("WAbortLevel", "WAbortLevel_BOk");
  ASSERT_GE(abort.X, 0);
  ASSERT_GE(ok.X, 0);
  const std::string log =
      Play(std::string(kNewGame) + "5000 focus out\n6000 focus in\n6500 expect WGameMenu\n7000 key 27\n"
           "7500 expect WGame\n8000 key 27\n8500 expect WGameMenu\n" + Click(9000, abort) +
           "9500 expect WAbortLevel\n" + Click(10000, ok) + "10500 expect WTitle\n11000 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  EXPECT_NE(log.find("the top window is WTitle"), std::string::npos) << log;
}

// --- The debug clock key ------------------------------------------------------------

struct TDebugClockCase {
  const char* Name;
  const char* DebugMode;
  bool DayRunsOut;
};

void PrintTo(const TDebugClockCase& c, std::ostream* os) { *os << c.Name; }

class DebugClock : public WorkingDayRun, public ::testing::WithParamInterface<TDebugClockCase> {};

// F4 in debug mode moves the day's clock on by ten seconds; 24 presses run out a 240 s
// day: the agency closes once and the clock shows its closed picture. Outside debug
// mode F4 does nothing.
TEST_P(DebugClock, F4RunsTheDayOutOnlyInDebugMode) {
  const TDebugClockCase& c = GetParam();
  MakePlayer();
  SetValue("options.cfg", "DebugMode", c.DebugMode);
  std::string script = "2600 expect WTitle\n2700 click 134 234\n3500 expect WGame\n";
  for (int i = 0; i < 24; ++i) script += std::to_string(4000 + i * 100) + " key 115\n";
  const std::string log = Play(script + "9000 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  const std::size_t ends = TimesOf(lines, "TGame.CheckEndLevel - closed").size();
  EXPECT_EQ(ends, c.DayRunsOut ? 1u : 0u) << log;
  EXPECT_EQ(IndexOf(lines, "TGame.DrawProgress (Clock11)") >= 0, c.DayRunsOut) << log;
  if (!c.DayRunsOut) {
    EXPECT_EQ(IndexOf(lines, "TGame.DrawProgress (Clock2)"), -1) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, DebugClock,
                         ::testing::Values(TDebugClockCase{"Debug", "913", true},
                                           TDebugClockCase{"Normal", "0", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Repeatability ------------------------------------------------------------------

// The same script twice: the same events of the day in the same order.
TEST_F(WorkingDayRun, TheSameScriptPlaysTheSameDay) {
  const std::string script = std::string(kNewGame) + "12000 quit\n";
  auto events = [](const std::string& log) {
    std::vector<std::string> texts;
    for (const TLogLine& l : TimedLines(log))
      if (l.Text.rfind("TGame.", 0) == 0) texts.push_back(l.Text);
    return texts;
  };
  const std::vector<std::string> first = events(Play(script));
  ASSERT_EQ(exitCode_, 0) << Output();
  fs::remove_all(User());
  const std::vector<std::string> second = events(Play(script));
  ASSERT_EQ(exitCode_, 0) << Output();
  EXPECT_GT(std::count_if(first.begin(), first.end(),
                          [](const std::string& t) { return t.find("TGame.SetPersPos seated ") == 0; }),
            0);
  EXPECT_EQ(first, second);
}

}  // namespace
