// The real program opening a new game with its story, under a fixed frame clock:
//   - the story plays: the street, the curtain whose relief scrolls, twelve balloons
//     clicked through once each has typed, then the first day starts with the play
//     panel back and the balloon and Skip gone;
//   - Skip at any moment (on the street, on the curtain, while a line types, at the
//     last line, and a second Skip during the clean-up) starts the day within 1.5 s;
//   - a missing or damaged scene file (in a private copy of the game played from the
//     game folder on disk) gives one error or warning naming it, and the day starts;
//   - in German the balloons speak German.
//
// Screen positions: title Play (134, 234); Skip, the balloon and the play panel's goal
// from the window file WGame.xml; where each balloon stands from the scene itself.
// A click on a waiting balloon goes to the middle of the screen (400, 300), away from
// Skip. The first line appears about 7 s after the Play click; every line has typed
// within 3.5 s of the click before it, so the clicks come 4 s apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/render/PngWriter.h"
#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"

namespace {

namespace fs = std::filesystem;
using kav::test::IndexOf;
using kav::test::MsAt;
using kav::test::TimedLines;
using kav::test::TLogLine;
using kav::test::WidgetRect;

constexpr long kPlay = 3000;                // the title's Play click
constexpr long kFirstLineClick = kPlay + 10600;
constexpr long kClickEvery = 4000;
constexpr int kLines = 12;
constexpr const char* kStory = "Dialog_Story_1.xml";
constexpr const char* kLoaded = "TDialog.LoadFromFile (Dialog_Story_1.xml, -1,...) - Done";
constexpr const char* kStarted = "TDialog.Start - Done";
constexpr const char* kLevelStart = "TGame.StartLevel (1-1)";
constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_SEED=1 TAVORIN_FRAME_MS=16 LC_ALL= LC_MESSAGES= "
    "TAVORIN_EXIT_AFTER_MS=120000 ";

// The click that moves on from line k (1-based).
long LineClick(int k) { return kFirstLineClick + (k - 1) * kClickEvery; }

std::string At(long ms, const std::string& action) { return std::to_string(ms) + " " + action + "\n"; }

// The name prompt of a first start answered and Play clicked: a new game begins.
std::string NewGame() {
  return At(2600, "expect WYourName") + At(2700, "text Anna") + At(2800, "key 13") + At(2900, "expect WTitle") +
         At(kPlay, "click 134 234");
}

std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "StoryRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

// A rectangle of the screen: left, top, right, bottom (right and bottom outside).
struct TBox {
  int L = 0, T = 0, R = 0, B = 0;
  int Area() const { return (R - L) * (B - T); }
};

// A snapshot's pixels.
struct TImage {
  int W = 0, H = 0;
  std::string Rgb;
  bool Read(const std::string& path) {
    std::string alpha;
    return kav::ReadPngForTest(path, W, H, Rgb, alpha) && W == 800 && H == 600;
  }
  int At(int x, int y, int c) const { return static_cast<unsigned char>(Rgb[static_cast<std::size_t>((y * W + x) * 3 + c)]); }
};

// How many pixels of `box` differ between two snapshots by more than `threshold` (the
// sum of the three colour channels' differences).
int Differing(const TImage& a, const TImage& b, const TBox& box, int threshold = 48) {
  int n = 0;
  for (int y = box.T; y < box.B; ++y)
    for (int x = box.L; x < box.R; ++x) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(a.At(x, y, c) - b.At(x, y, c));
      n += d > threshold ? 1 : 0;
    }
  return n;
}

// The share of `box` in the balloon's ivory.
double IvoryShare(const TImage& image, const TBox& box) {
  int n = 0;
  for (int y = box.T; y < box.B; ++y)
    for (int x = box.L; x < box.R; ++x)
      n += image.At(x, y, 0) > 215 && image.At(x, y, 1) > 195 && image.At(x, y, 2) > 150 ? 1 : 0;
  return static_cast<double>(n) / box.Area();
}

// The share of `box` in the ruby face of a button that can be pressed (a disabled one
// is grey).
double RubyShare(const TImage& image, const TBox& box) {
  int n = 0;
  for (int y = box.T; y < box.B; ++y)
    for (int x = box.L; x < box.R; ++x) n += image.At(x, y, 0) > 150 && image.At(x, y, 1) < 90 && image.At(x, y, 2) < 90 ? 1 : 0;
  return static_cast<double>(n) / box.Area();
}

TBox WidgetBox(const std::string& name) {
  const std::vector<int> r = WidgetRect("WGame", name);
  return {r[0], r[1], r[2], r[3]};
}

// Inside the balloon of each line: where the scene puts it (its pattern's VPos), the
// balloon's size from the window file, less its rim.
std::vector<TBox> BalloonTexts() {
  const std::string scene = kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / "Data" / "Dialogs" / kStory).string());
  const TBox balloon = WidgetBox("WGame_LDialog1");
  std::vector<TBox> boxes;
  static const std::regex kLine(R"re(<Pattern ID="Line" VText="WDialogTexts_LStory1_\d+" VPos="(-?\d+),(-?\d+)")re");
  for (auto it = std::sregex_iterator(scene.begin(), scene.end(), kLine); it != std::sregex_iterator(); ++it) {
    const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]);
    boxes.push_back({x + 20, y + 16, x + (balloon.R - balloon.L) - 12, y + (balloon.B - balloon.T) - 16});
  }
  return boxes;
}

// The error and warning lines of the log from line `from` on, before line `end` (-1: all).
std::vector<std::string> Faults(const std::vector<TLogLine>& lines, long end = -1, long from = 0) {
  std::vector<std::string> faults;
  const std::size_t stop = end < 0 ? lines.size() : static_cast<std::size_t>(end);
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0L)); i < stop && i < lines.size(); ++i)
    if (lines[i].Text.find("ERROR !!!") != std::string::npos || lines[i].Text.find("Warning!") != std::string::npos)
      faults.push_back(lines[i].Text);
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "\n  " + l;
  return text;
}

// A private copy of the built program for a test that takes a file out or damages one:
// bin/ and GameFolder/ hard-linked into a folder of its own in the tests' output folder.
// A file is unlinked before it is written, so the shared build tree is never changed
// and tests running side by side do not meet.
class TLinkedInstall {
 public:
  TLinkedInstall() {
    std::random_device random;
    const fs::path parent = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "StoryRun";
    fs::create_directories(parent);
    do {
      root_ = parent / ("install-" + std::to_string(random()) + "-" + std::to_string(random()));
    } while (!fs::create_directories(root_));
    const auto links = fs::copy_options::recursive | fs::copy_options::create_hard_links;
    std::error_code ec;
    fs::copy(fs::path(TAVORIN_EXE).parent_path(), root_ / "bin", links, ec);
    if (!ec) fs::copy(TAVORIN_GAME_DIR, root_ / "GameFolder", links, ec);
    if (ec) error_ = ec.message();
  }
  ~TLinkedInstall() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TLinkedInstall(const TLinkedInstall&) = delete;
  TLinkedInstall& operator=(const TLinkedInstall&) = delete;

  const std::string& Error() const { return error_; }
  std::string Exe() const { return (root_ / "bin" / fs::path(TAVORIN_EXE).filename()).string(); }
  fs::path GameFile(const std::string& relative) const { return root_ / "GameFolder" / relative; }
  // Takes the file out of the copy; with `bytes`, puts a new file of its own in its place.
  bool Replace(const std::string& relative, const std::string* bytes) const {
    std::error_code ec;
    if (!fs::remove(GameFile(relative), ec)) return false;
    if (bytes != nullptr) kav::test::WriteAll(GameFile(relative).string(), *bytes);
    return true;
  }

 private:
  fs::path root_;
  std::string error_;
};

class StoryRun : public ProgramRunTest {
 protected:
  std::string Play(const std::string& script, const std::string& locale = "en_US.UTF-8", const std::string& exe = "") {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    const std::string environment =
        std::string(kEnvironment) + "LANG=" + locale + " TAVORIN_INPUT='" + Path("input.txt") + "'";
    exitCode_ = exe.empty() ? Run(environment) : RunExe(exe, environment);
    return Log();
  }
  // The clicks through lines 1 .. upTo, each with a snapshot just before its click
  // ("<prefix>NN.png") when a prefix is given.
  static std::string ClickLines(int upTo, const std::string& prefix = "") {
    std::string script;
    for (int k = 1; k <= upTo; ++k) {
      if (!prefix.empty()) {
        const std::string name = prefix + (k < 10 ? "0" : "") + std::to_string(k) + ".png";
        fs::remove(SnapshotPath(name));
        script += At(LineClick(k) - 100, "snapshot " + SnapshotPath(name));
      }
      script += At(LineClick(k), "click 400 300");
    }
    return script;
  }
  // False, with a failure, when the program wrote no such snapshot.
  static bool Snapshot(const std::string& name, TImage& image) {
    const bool read = image.Read(SnapshotPath(name));
    EXPECT_TRUE(read) << "no snapshot " << name;
    return read;
  }

  int exitCode_ = -1;
};

// ---- The opening plays ---------------------------------------------------------------

TEST_F(StoryRun, OpeningPlaysAndTheFirstDayBegins) {
  for (const char* name : {"street.png", "curtain-a.png", "curtain-b.png", "day.png"}) fs::remove(SnapshotPath(name));
  const long day = LineClick(kLines) + 5000;
  const std::string log =
      Play(NewGame() + At(kPlay + 1000, "snapshot " + SnapshotPath("street.png")) +
           At(kPlay + 6000, "snapshot " + SnapshotPath("curtain-a.png")) +
           At(kPlay + 6300, "snapshot " + SnapshotPath("curtain-b.png")) + ClickLines(kLines, "line-") +
           At(day, "snapshot " + SnapshotPath("day.png")) + At(day + 200, "quit"));
  ASSERT_EQ(exitCode_, 0) << Output();
  const std::vector<TLogLine> lines = TimedLines(log);
  const long loaded = IndexOf(lines, kLoaded), started = IndexOf(lines, kStarted, loaded);
  const long level = IndexOf(lines, kLevelStart, started);
  ASSERT_GE(loaded, 0) << "no \"" << kLoaded << "\"\n" << log;
  ASSERT_GE(started, 0) << log;
  ASSERT_GE(level, 0) << "the first day never started\n" << log;
  EXPECT_TRUE(Faults(lines, level).empty()) << "errors or warnings before the day starts:" << Joined(Faults(lines, level));
  // The day starts only after the last click (the log counts from the program's start,
  // the script from the end of the loading, which is earlier: never later).
  EXPECT_GT(MsAt(lines, level), LineClick(kLines)) << log;

  TImage street, curtainA, curtainB, dayShot;
  if (!Snapshot("street.png", street) || !Snapshot("curtain-a.png", curtainA) ||
      !Snapshot("curtain-b.png", curtainB) || !Snapshot("day.png", dayShot))
    return;
  // Only the curtain is in the top left corner; its relief scrolls, 5 pixels in 300 ms,
  // and its soft folds shade a little differently.
  const TBox corner{0, 60, 380, 280};
  EXPECT_GT(Differing(curtainA, curtainB, corner, 12), corner.Area() / 100) << "the curtain's relief did not move";
  EXPECT_GT(Differing(street, curtainA, corner), corner.Area() / 4) << "the street and the curtain look alike";
  // The play bar goes with the page the story hides: over the curtain its band shows the
  // curtain, not the bar the day shows there.
  const TBox bar{0, 0, 800, 56};
  EXPECT_GT(Differing(curtainA, dayShot, bar), bar.Area() / 2) << "the play bar stays over the story";
  EXPECT_GT(Differing(street, dayShot, bar), bar.Area() / 2) << "the play bar stays over the street";

  const std::vector<TBox> balloons = BalloonTexts();
  ASSERT_EQ(balloons.size(), static_cast<std::size_t>(kLines)) << "the story no longer has twelve lines";
  TImage before;
  for (int k = 1; k <= kLines; ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    TImage shot;
    if (!Snapshot(std::string("line-") + (k < 10 ? "0" : "") + std::to_string(k) + ".png", shot)) return;
    const TBox& box = balloons[static_cast<std::size_t>(k - 1)];
    EXPECT_GT(IvoryShare(shot, box), 0.5) << "no balloon where line " << k << " stands";
    if (k > 1) {
      EXPECT_GT(Differing(before, shot, box), box.Area() / 40) << "the balloon did not change after the click";
    }
    before = shot;
  }
  // The day: the play panel back, the balloon and Skip gone.
  for (const TBox& box : balloons) EXPECT_LT(IvoryShare(dayShot, box), 0.3) << "a balloon is still shown";
  const TBox skip = WidgetBox("WGame_BSkip"), goal = WidgetBox("WGame_TFStandart_LGoal");
  ASSERT_GT(skip.Area(), 0);
  ASSERT_GT(goal.Area(), 0);
  EXPECT_GT(Differing(before, dayShot, skip), skip.Area() / 3) << "Skip is still shown";
  EXPECT_GT(Differing(before, dayShot, goal), goal.Area() / 20) << "the play panel's goal is not shown";

  const std::string players = UserFile("Players.dat");
  EXPECT_NE(players.find("<State Name=\"Anna\">"), std::string::npos) << players;
  EXPECT_EQ(TagValue(players, "CurrentEpisod"), "1") << players;
  EXPECT_EQ(TagValue(players, "CurrentLevel"), "0") << players;
}

// ---- Skip ----------------------------------------------------------------------------

struct TSkipCase {
  const char* Name;
  int LinesFirst;   // lines clicked through before the skip
  long SkipAt;      // after the Play click
  long SecondSkip;  // a second Skip click this long after the first (0: none)
};

TEST_F(StoryRun, SkipStartsTheDayAtAnyMoment) {
  const TSkipCase cases[] = {
      {"on the street", 0, kPlay + 300, 0},
      {"on the curtain before the first line", 0, kPlay + 6000, 0},
      {"while line 3 types", 2, LineClick(2) + 1000, 0},
      {"at line 12", 11, LineClick(12) - 500, 0},
      {"twice, the second time during the clean-up", 0, kPlay + 6000, 400},
  };
  const TBox skip = WidgetBox("WGame_BSkip"), menu = WidgetBox("WGame_BMenu");
  ASSERT_GT(skip.Area(), 0);
  ASSERT_GT(menu.Area(), 0);
  const std::string skipClick = "click " + std::to_string((skip.L + skip.R) / 2) + " " + std::to_string((skip.T + skip.B) / 2);
  const std::vector<TBox> balloons = BalloonTexts();
  for (const TSkipCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(SnapshotPath("skip-before.png"));
    fs::remove(SnapshotPath("skip-after.png"));
    std::string script = NewGame() + ClickLines(c.LinesFirst) + At(c.SkipAt - 50, "snapshot " + SnapshotPath("skip-before.png")) +
                         At(c.SkipAt, skipClick);
    if (c.SecondSkip > 0) script += At(c.SkipAt + c.SecondSkip, skipClick);
    script += At(c.SkipAt + 2500, "snapshot " + SnapshotPath("skip-after.png")) + At(c.SkipAt + 2700, "quit");
    std::filesystem::remove_all(User());
    const std::string log = Play(script);
    ASSERT_EQ(exitCode_, 0) << Output();
    const std::vector<TLogLine> lines = TimedLines(log);
    const long started = IndexOf(lines, kStarted), level = IndexOf(lines, kLevelStart, started);
    ASSERT_GE(started, 0) << log;
    ASSERT_GE(level, 0) << "the first day never started\n" << log;
    EXPECT_EQ(kav::test::CountOf(lines, kLevelStart), 1) << log;
    EXPECT_TRUE(Faults(lines).empty()) << Joined(Faults(lines));
    // The log's clock runs ahead of the script's by the loading: measured at the Play click.
    const long skipInLog = c.SkipAt + (MsAt(lines, started) - kPlay);
    EXPECT_LE(MsAt(lines, level) - skipInLog, 1500) << "the day started " << MsAt(lines, level) - skipInLog
                                                    << " ms after Skip";
    EXPECT_GE(MsAt(lines, level), skipInLog) << "the day started before Skip";
    TImage before, after;
    if (!Snapshot("skip-before.png", before) || !Snapshot("skip-after.png", after)) continue;
    for (const TBox& box : balloons) EXPECT_LT(IvoryShare(after, box), 0.3) << "a balloon is still shown";
    EXPECT_GT(Differing(before, after, skip), skip.Area() / 3) << "Skip is still shown";
    EXPECT_LT(RubyShare(before, menu), 0.02) << "the menu button is shown during the story";
    EXPECT_GT(RubyShare(after, menu), 0.08) << "the menu button is not shown and enabled for the day";
  }
}

// ---- A missing or damaged scene --------------------------------------------------------

// The copy played from its game folder on disk: a first start makes the options, which
// are then set to read the game folder instead of the archive. Loading the effects from
// disk complains of its own (each effect's pictures are looked for in several folders),
// so the faults that count are those after it.
class DamagedStoryRun : public StoryRun {
 protected:
  static std::vector<std::string> FaultsAfterLoading(const std::vector<TLogLine>& lines) {
    const long loaded = IndexOf(lines, "TKavGameEngine.CreateEffects - Done");
    EXPECT_GE(loaded, 0) << "the effects were never loaded";
    return Faults(lines, -1, loaded);
  }
  // `ms`: how long the program runs after Play (what a damaged scene read still plays).
  std::string PlayFromDisk(const TLinkedInstall& copy, long ms = 4000) {
    Play(At(2600, "quit"), "en_US.UTF-8", copy.Exe());
    EXPECT_EQ(exitCode_, 0) << Output();
    SetValue("options.cfg", "FromFileFolder", "0");
    return Play(NewGame() + At(kPlay + ms, "quit"), "en_US.UTF-8", copy.Exe());
  }
};

TEST_F(DamagedStoryRun, AMissingSceneIsOneErrorAndTheDayStarts) {
  TLinkedInstall copy;
  ASSERT_TRUE(copy.Error().empty()) << copy.Error();
  ASSERT_TRUE(copy.Replace(std::string("Data/Dialogs/") + kStory, nullptr));
  const std::string log = PlayFromDisk(copy);
  EXPECT_EQ(exitCode_, 0) << Output();
  const std::vector<TLogLine> lines = TimedLines(log);
  const std::vector<std::string> faults = FaultsAfterLoading(lines);
  ASSERT_EQ(faults.size(), 1u) << Joined(faults);
  EXPECT_NE(faults[0].find("TDialog.LoadFromFile (Dialog_Story_1.xml, 0,...) File not found"), std::string::npos)
      << faults[0];
  EXPECT_GE(IndexOf(lines, kLevelStart), 0) << "the first day never started\n" << log;
  // The shared build tree still has the scene.
  EXPECT_TRUE(fs::exists(fs::path(TAVORIN_GAME_DIR) / "Data" / "Dialogs" / kStory));
}

TEST_F(DamagedStoryRun, ADamagedSceneIsOneComplaintAndTheDayStarts) {
  const std::string story = kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / "Data" / "Dialogs" / kStory).string());
  const std::size_t cut = story.find("<CreateBump ID=\"Curt");
  ASSERT_NE(cut, std::string::npos);
  std::string renamed = story;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"<Dialog>", "<Dlg>"}, {"</Dialog>", "</Dlg>"}}) {
    const std::size_t at = renamed.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    renamed.replace(at, from.size(), to);
  }
  // The cut scene still plays the street up to its timed pause (about 7.3 s) and then ends.
  const struct {
    const char* Name;
    std::string Text;
    long Ms;
  } cases[] = {
      {"cut inside a tag", story.substr(0, cut + 20), 9000},
      {"root Dlg", renamed, 4000},
  };
  for (const auto& [name, text, ms] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(User());
    TLinkedInstall copy;
    ASSERT_TRUE(copy.Error().empty()) << copy.Error();
    ASSERT_TRUE(copy.Replace(std::string("Data/Dialogs/") + kStory, &text));
    const std::string log = PlayFromDisk(copy, ms);
    EXPECT_EQ(exitCode_, 0) << Output();
    const std::vector<TLogLine> lines = TimedLines(log);
    const std::vector<std::string> faults = FaultsAfterLoading(lines);
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    EXPECT_NE(faults[0].find(kStory), std::string::npos) << faults[0];
    EXPECT_GE(IndexOf(lines, kLevelStart), 0) << "the first day never started\n" << log;
  }
  EXPECT_EQ(kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / "Data" / "Dialogs" / kStory).string()), story)
      << "the shared build tree's scene was changed";
}

// ---- German -----------------------------------------------------------------------------

TEST_F(StoryRun, TheBalloonsSpeakGerman) {
  const std::vector<TBox> balloons = BalloonTexts();
  ASSERT_FALSE(balloons.empty());
  TImage first[2];
  const char* const locales[2] = {"en_US.UTF-8", "de_DE.UTF-8"};
  for (int i = 0; i < 2; ++i) {
    const std::string name = std::string("first-line-") + (i == 0 ? "enu" : "deu") + ".png";
    fs::remove(SnapshotPath(name));
    std::filesystem::remove_all(User());
    Play(NewGame() + At(LineClick(1) - 100, "snapshot " + SnapshotPath(name)) + At(LineClick(1), "quit"), locales[i]);
    ASSERT_EQ(exitCode_, 0) << Output();
    if (!Snapshot(name, first[i])) return;
    EXPECT_GT(IvoryShare(first[i], balloons[0]), 0.5) << locales[i] << ": no balloon";
  }
  EXPECT_GT(Differing(first[0], first[1], balloons[0]), balloons[0].Area() / 40)
      << "the first balloon reads the same in English and German";
}

}  // namespace
