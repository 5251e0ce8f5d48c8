// The real program through whole working days under a fixed frame clock:
//   - the amount a customer pays floating up over it at the till;
//   - a day nobody is served in running out: the agency closes, only passers-by come
//     by, the customers left inside lose their patience and leave, and the day is lost;
//   - ten customers counted by the debug key: the goal, the expert goal and a cup;
//   - three days in a row played by a blind player generated from the scene file, to
//     show that days follow each other without errors and without piling up surfaces.
// Screen positions come from the scene file: a zone's picture rectangle (PosPicture and
// the picture's size) and the inside-graph point its customer stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/KavImageDecoders.h"
#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"

namespace {

namespace fs = std::filesystem;
using kav::test::ButtonCentre;
using kav::test::ErrorCount;
using kav::test::IndexOf;
using kav::test::TimedLines;
using kav::test::TLogLine;
using kav::test::TPoint;
using kav::test::AllOf;
using kav::test::AttributeOf;
using kav::test::MsAt;
using kav::test::PairOf;
using kav::test::PngSize;
using kav::test::WidgetRect;

constexpr long kFrameMs = 20;

// ---- The log ---------------------------------------------------------------------------

std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "DayEndSoakRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The log's clock minus the script's at the snapshot `name` (taken at a known script
// time); LONG_MIN when it was not taken.
long ScriptToLog(const std::vector<TLogLine>& lines, const std::string& name, long scriptMs) {
  const long i = IndexOf(lines, "snapshot " + SnapshotPath(name));
  return i < 0 ? LONG_MIN : MsAt(lines, i) - scriptMs;
}

// ---- Snapshots' pixels ---------------------------------------------------------------------

struct TFrame {
  int W = 0, H = 0;
  std::vector<std::uint8_t> Rgb;  // 3 bytes a pixel
};

TFrame LoadFrame(const std::string& path) {
  const std::string bytes = kav::test::ReadAll(path);
  kav::TPngDecoder decoder(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  TFrame f;
  if (bytes.empty() || !decoder.ReadHeader()) return f;
  f.W = decoder.Width();
  f.H = decoder.Height();
  f.Rgb.assign(static_cast<std::size_t>(f.W) * static_cast<std::size_t>(f.H) * 3, 0);
  const bool ok = decoder.ReadRows(
      kav::TPngDecoder::Layout::Colour,
      [](void* context, int y, const std::uint8_t* row, int channels) noexcept {
        TFrame& frame = *static_cast<TFrame*>(context);
        for (int x = 0; x < frame.W; ++x)
          for (int c = 0; c < 3; ++c)
            frame.Rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.W) + static_cast<std::size_t>(x)) * 3 +
                      static_cast<std::size_t>(c)] = row[x * channels + c];
      },
      &f);
  if (!ok) f.W = f.H = 0;
  return f;
}

// How many pixels in the box [x0, x1) x [y0, y1) have the gold of the cash digits.
int GoldPixels(const TFrame& f, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, f.H); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, f.W); ++x) {
      const std::uint8_t* p = &f.Rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(f.W) + static_cast<std::size_t>(x)) * 3];
      if (p[0] >= 190 && p[1] >= 130 && p[2] <= 150 && p[0] - p[2] >= 70) ++n;
    }
  return n;
}

// ---- Screen positions from the scene file ------------------------------------------------

fs::path FindIn(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().filename() == name) return entry.path();
  return {};
}

// The first episode's scene file of a game folder: its zones and where they lie.
class TScene {
 public:
  explicit TScene(fs::path gameFolder) : folder_(std::move(gameFolder)) {
    text_ = kav::test::ReadAll((folder_ / "Data" / "XMLS_Levels" / "Scene1.xml").string());
  }
  const std::string& Text() const { return text_; }

  // The zones of `type` that the first levels open (StartZones and every AddZones), in
  // the file's order.
  std::vector<int> ZonesOfType(const std::string& type) const {
    std::vector<int> open;
    static const std::regex kLists(R"(\s(?:StartZones|AddZones)="([^"]*)\")");
    for (auto it = std::sregex_iterator(text_.begin(), text_.end(), kLists); it != std::sregex_iterator(); ++it) {
      std::istringstream ids((*it)[1].str());
      for (int id = 0; ids >> id;) open.push_back(id);
    }
    std::vector<int> zones;
    static const std::regex kZone(R"re(<Zone ID="(\d+)" Type="(\w+)")re");
    for (auto it = std::sregex_iterator(text_.begin(), text_.end(), kZone); it != std::sregex_iterator(); ++it) {
      const int id = std::stoi((*it)[1]);
      if ((*it)[2] == type && std::find(open.begin(), open.end(), id) != open.end()) zones.push_back(id);
    }
    return zones;
  }
  std::string Zone(int id) const {
    const std::size_t at = text_.find("<Zone ID=\"" + std::to_string(id) + "\"");
    return at == std::string::npos ? std::string() : text_.substr(at, text_.find("/>", at) - at);
  }
  int ZoneInt(int id, const std::string& name) const {
    const std::string v = AttributeOf(Zone(id), name);
    return v.empty() ? -1 : std::stoi(v);
  }
  // The zone's picture centre on the screen.
  TPoint Centre(int id) const {
    const std::string zone = Zone(id);
    const TPoint pos = PairOf(AttributeOf(zone, "PosPicture"));
    const TPoint size = PngSize(FindIn(folder_, AttributeOf(zone, "Picture")));
    if (pos.X < 0 || size.X <= 0) return {};
    return {pos.X + size.X / 2, pos.Y + size.Y / 2};
  }
  // The carried picture is drawn 25 pixels right of and below the pointer.
  TPoint DropAt(int id) const {
    const TPoint c = Centre(id);
    return c.X < 0 ? c : TPoint{c.X - 25, c.Y - 25};
  }
  // Where the customer of the zone stands (the inside-graph point).
  TPoint Standing(int id) const {
    const int point = ZoneInt(id, "PosPers");
    const std::size_t a = text_.find("<InPoints>");
    if (a == std::string::npos || point < 0) return {};
    const std::string list = text_.substr(a, text_.find("</InPoints>", a) - a);
    static const std::regex kPair(R"(\((-?\d+),(-?\d+)\))");
    int k = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kPair); it != std::sregex_iterator(); ++it, ++k)
      if (k == point) return {std::stoi((*it)[1]), std::stoi((*it)[2])};
    return {};
  }
  // A point on the body of the customer standing (or sitting) at the zone.
  TPoint CustomerAt(int id) const {
    const TPoint p = Standing(id);
    return p.X < 0 ? p : TPoint{p.X, p.Y - 40};
  }

 private:
  fs::path folder_;
  std::string text_;
};

// ---- Scripts -------------------------------------------------------------------------------

class TScript {
 public:
  explicit TScript(std::string start) : text_(std::move(start)) {}
  TScript& At(long ms, const std::string& action) {
    text_ += std::to_string(ms) + " " + action + "\n";
    return *this;
  }
  TScript& Click(long ms, TPoint p) {
    EXPECT_GE(p.X, 0) << "a position the scene file does not give";
    return At(ms, "click " + std::to_string(p.X) + " " + std::to_string(p.Y));
  }
  TScript& Snapshot(long ms, const std::string& name) { return At(ms, "snapshot " + SnapshotPath(name)); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The name prompt of a first start answered and Play on the title: the first level
// starts; play begins about at 3000.
constexpr const char* kNewGame =
    "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 expect WTitle\n3000 click 134 234\n";
// A player who exists already at the first level.
constexpr const char* kTitlePlay = "2600 expect WTitle\n2700 click 134 234\n3500 expect WGame\n";
constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";

constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_SKIP_STORY=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 "
    "TAVORIN_SEED=1 ";

// The lines of a script put in the order of their times (the program refuses a time
// that goes back); lines of the same time keep their order.
std::string InTimeOrder(const std::string& script) {
  std::vector<std::pair<long, std::string>> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.emplace_back(std::stol(line), line);
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& l : lines) text += l.second + "\n";
  return text;
}

class DayEndSoakRun : public ProgramRunTest {
 protected:
  // Runs the built program, or the copy when there is one; `exitAfterMs` closes it.
  std::string Play(const std::string& script, long exitAfterMs) {
    std::ofstream(Path("input.txt"), std::ios::trunc) << InTimeOrder(script);
    const std::string environment = std::string(kEnvironment) + "TAVORIN_EXIT_AFTER_MS=" +
                                    std::to_string(exitAfterMs) + " TAVORIN_INPUT='" + Path("input.txt") + "'";
    const auto start = std::chrono::steady_clock::now();
    exitCode_ = copy_ ? Run(*copy_, environment) : Run(environment);
    wallMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return Log();
  }
  // A player made through the name prompt, standing at the first level, with the
  // developer keys on.
  void MakePlayer() {
    fs::remove_all(User());
    Play(kNewPlayer, 60000);
    ASSERT_EQ(exitCode_, 0) << Output();
    SetValue("options.cfg", "DebugMode", "913");
    SetValue("options.cfg", "TestingMode", "482");
  }
  fs::path GameFolder() const { return copy_ ? copy_->GameFolder() : fs::path(TAVORIN_GAME_DIR); }
  // The surfaces at the start of `level` ("1-3") by a new player continuing there; -1
  // when the level did not start.
  int FreshStartSurfaces(const std::string& level);

  std::unique_ptr<kav::test::CopiedInstall> copy_;
  int exitCode_ = -1;
  long wallMs_ = 0;
};

// ---- The floating money ------------------------------------------------------------------

// Sets attribute `name` of the first level's element (`element` "Level" or "Params").
void SetFirstLevel(std::string& text, const std::string& element, const std::string& name, const std::string& value) {
  const std::size_t level = text.find("<Level ");
  const std::size_t at = element == "Level" ? level : text.find("<" + element + " ", level);
  ASSERT_NE(at, std::string::npos) << element;
  const std::size_t end = text.find('>', at);
  std::string tag = text.substr(at, end - at);
  const std::regex attr("\\s" + name + "=\"[^\"]*\"");
  if (std::regex_search(tag, attr))
    tag = std::regex_replace(tag, attr, " " + name + "=\"" + value + "\"");
  else
    tag.insert(tag.back() == '/' ? tag.size() - 1 : tag.size(), " " + name + "=\"" + value + "\"");
  text.replace(at, end - at, tag);
}

// A copied installation whose first level sends every customer to the role booth, then
// a fitting, then a fitting again, then the till, with the second fitting owned: the
// first customer is carried through them and pays at the till.
class FloatingMoney : public DayEndSoakRun {
 protected:
  void SetUp() override {
    DayEndSoakRun::SetUp();
    copy_ = CopyInstallation();
    ASSERT_TRUE(copy_->Error().empty()) << copy_->Error();
    std::string scene = copy_->ReadGameFile("Scene1.xml");
    SetFirstLevel(scene, "Level", "AddZones", "41");
    SetFirstLevel(scene, "Params", "Prop", "100 0 0 0 100 20 50 50");
    copy_->PutGameFile("Scene1.xml", scene, "Data/XMLS_Levels");
  }
  // Men1#1 sits on seat 101 at about 9.6 s; the heroine serves it at about 15.0 s and a
  // face of the casting window, open from then on, is clicked. `extra` adds lines of the
  // second run.
  std::string Script(const TScene& s, const std::string& extra) const {
    TScript script(kNewGame);
    script.Snapshot(5000, "m6-start.png");
    script.Click(10500, s.CustomerAt(101)).Click(11000, s.DropAt(20)).Click(11500, s.Centre(20));
    script.At(15400, "expect WSelectRole").Click(15500, ButtonCentre("WSelectRole", "WSelectRole_BSelect1"));
    script.Click(23000, s.CustomerAt(20)).Click(23400, s.DropAt(40)).Click(23800, s.Centre(40));
    script.Click(34000, s.CustomerAt(40)).Click(34400, s.DropAt(41)).Click(34800, s.Centre(41));
    for (long t = 39700; t <= 60000; t += 5000) script.Click(t, s.Centre(15));
    return script.Text() + extra;
  }
};

// M6: the bill and the tip float up in gold digits over the paying customer.
TEST_F(FloatingMoney, TheAmountFloatsUpOverThePayingCustomer) {
  const TScene scene(GameFolder());
  // The first run finds when the customer pays.
  std::vector<TLogLine> lines = TimedLines(Play(Script(scene, "70000 quit\n"), 200000));
  ASSERT_EQ(exitCode_, 0) << Output();
  const long paid = IndexOf(lines, "TGame.Payment Men1#1 ");
  ASSERT_GE(paid, 0) << Log();
  const long offset = ScriptToLog(lines, "m6-start.png", 5000);
  ASSERT_NE(offset, LONG_MIN);
  const long payAt = MsAt(lines, paid) - offset;
  std::cout << "[ payment ] " << lines[static_cast<std::size_t>(paid)].Text << " at " << payAt << " ms of the script\n";
  // The second run, the same day, with snapshots just before and 300 ms after.
  TScript extra("");
  extra.Snapshot(payAt - 2 * kFrameMs, "m6-before-payment.png").Snapshot(payAt + 300, "m6-floating-money.png");
  extra.At(payAt + 1000, "quit");
  fs::remove_all(User());
  const std::string log = Play(Script(scene, extra.Text()), 200000);
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  lines = TimedLines(log);
  const long paidAgain = IndexOf(lines, "TGame.Payment Men1#1 ");
  ASSERT_GE(paidAgain, 0) << log;
  EXPECT_EQ(MsAt(lines, paidAgain) - ScriptToLog(lines, "m6-start.png", 5000), payAt) << "the same day twice";
  const long money = IndexOf(lines, "TGame.AddMoney (", paidAgain);
  ASSERT_GE(money, 0);
  EXPECT_NE(lines[static_cast<std::size_t>(money)].Text.find(") Served=1"), std::string::npos)
      << lines[static_cast<std::size_t>(money)].Text;
  const long before = IndexOf(lines, "snapshot " + SnapshotPath("m6-before-payment.png"));
  const long after = IndexOf(lines, "snapshot " + SnapshotPath("m6-floating-money.png"));
  ASSERT_GE(before, 0);
  ASSERT_GT(after, paidAgain);
  EXPECT_LT(before, paidAgain);
  EXPECT_NEAR(MsAt(lines, after) - MsAt(lines, paidAgain), 300, kFrameMs);
  // The digits start 20 pixels right of and 50 above the customer and rise.
  const TPoint at = scene.Standing(15);
  ASSERT_GE(at.X, 0);
  const TFrame was = LoadFrame(SnapshotPath("m6-before-payment.png"));
  const TFrame now = LoadFrame(SnapshotPath("m6-floating-money.png"));
  ASSERT_GT(was.W, 0);
  ASSERT_GT(now.W, 0);
  const int goldBefore = GoldPixels(was, at.X - 40, at.Y - 130, at.X + 120, at.Y - 20);
  const int goldAfter = GoldPixels(now, at.X - 40, at.Y - 130, at.X + 120, at.Y - 20);
  EXPECT_GT(goldAfter, goldBefore + 40) << "gold pixels over the customer at (" << at.X << ", " << at.Y << ")";
}

// ---- The natural end of a day ------------------------------------------------------------------

// M7: the first level, nobody served, the clock run out by F4 while customers sit and
// wait. The agency closes at once with the closed clock; afterwards only passers-by
// come; the seated customers lose their hearts and leave; then the day is lost and game
// over opens half a second later.
TEST_F(DayEndSoakRun, ADayNobodyIsServedInClosesAndIsLost) {
  const long kF4 = 20000, kClosedShot = kF4 + 24 * 100 + 1000;
  auto script = [&](const std::string& extra) {
    TScript s(kTitlePlay);
    for (int i = 0; i < 24; ++i) s.At(kF4 + i * 100, "key 115");
    s.Snapshot(kClosedShot, "m7-closed.png");
    return s.Text() + extra;
  };
  // The first run finds when the day is lost.
  MakePlayer();
  std::vector<TLogLine> lines = TimedLines(Play(script("240000 quit\n"), 400000));
  ASSERT_EQ(exitCode_, 0) << Output();
  const long lost = IndexOf(lines, "TGame.CreateLoseLevelEvent - Done");
  ASSERT_GE(lost, 0) << Log();
  const long offset = ScriptToLog(lines, "m7-closed.png", kClosedShot);
  ASSERT_NE(offset, LONG_MIN);
  const long lostAt = MsAt(lines, lost) - offset;
  // The second run, the same day, with game over expected 0.5 s after the loss.
  MakePlayer();
  TScript extra("");
  extra.At(lostAt + 400, "expect WGame").At(lostAt + 500 + 2 * kFrameMs, "expect WGameOver");
  extra.Snapshot(lostAt + 1500, "m7-game-over.png").At(lostAt + 2000, "quit");
  const std::string log = Play(script(extra.Text()), 400000);
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  lines = TimedLines(log);
  const long closed = IndexOf(lines, "TGame.CheckEndLevel - closed");
  ASSERT_GE(closed, 0) << log;
  EXPECT_EQ(AllOf(lines, "TGame.CheckEndLevel - closed").size(), 1u);
  const long clock = IndexOf(lines, "TGame.DrawProgress (Clock11)", closed);
  ASSERT_GE(clock, 0);
  EXPECT_LE(MsAt(lines, clock) - MsAt(lines, closed), kFrameMs) << "the closed clock at once";
  EXPECT_LT(MsAt(lines, closed), kF4 + 24 * 100 + offset + kFrameMs) << "closes with the last F4";
  EXPECT_GT(IndexOf(lines, "snapshot " + SnapshotPath("m7-closed.png")), closed);
  // Only passers-by from the closing on.
  EXPECT_GT(AllOf(lines, "TGame.AddNewPersOut customer ").size(), 0u);
  EXPECT_EQ(AllOf(lines, "TGame.AddNewPersOut customer ", closed).size(), 0u) << "a new customer after closing";
  EXPECT_GT(AllOf(lines, "TGame.AddNewPersOut passer-by ", closed).size(), 0u);
  // Every customer who sat down loses its patience and leaves before the day is lost.
  const long lostAgain = IndexOf(lines, "TGame.CreateLoseLevelEvent - Done");
  ASSERT_GT(lostAgain, closed);
  EXPECT_EQ(MsAt(lines, lostAgain) - offset, lostAt) << "the same day twice";
  static const std::regex kSeated(R"(^TGame\.SetPersPos seated (\S+) zone)");
  int seated = 0;
  for (const TLogLine& l : lines) {
    std::smatch m;
    if (!std::regex_search(l.Text, m, kSeated)) continue;
    ++seated;
    const std::string who = m[1];
    const long gone = IndexOf(lines, "TGame.TickPers lost " + who);
    ASSERT_GE(gone, 0) << who << " never lost its patience";
    EXPECT_LT(gone, lostAgain) << who;
    EXPECT_GE(IndexOf(lines, "TGame.TickPers heart " + who + " 0"), 0) << who;
    const long waited = MsAt(lines, gone) - l.Ms;
    EXPECT_GT(waited, 60000) << who;
    EXPECT_LT(waited, 180000) << who;
    std::cout << "[ patience ] " << who << " sat at " << l.Ms - offset << " ms, left after " << waited << " ms\n";
  }
  EXPECT_GT(seated, 0) << "nobody sat down before the closing";
  EXPECT_EQ(AllOf(lines, "TGame.AddMoney (").size(), 0u) << "nobody was served";
  EXPECT_GE(IndexOf(lines, "the top window is WGameOver", lostAgain), 0);
  EXPECT_GE(IndexOf(lines, "snapshot " + SnapshotPath("m7-game-over.png"), lostAgain), 0);
}

// ---- A cup --------------------------------------------------------------------------------------

// The debug key that counts a served customer, pressed ten times in the first level
// (expert goal 8): the goal at the fifth, the expert goal at the eighth, and at the tenth
// (1.2 times the expert goal) award 3 rises as a cup. The last two come once the goal's
// and the expert goal's effects are over, so that the cup rises alone.
TEST_F(DayEndSoakRun, TenServedCustomersBringTheCupOfAward3) {
  MakePlayer();
  constexpr long kFirst = 6000, kStep = 300, kLater = 8000;
  TScript script(kTitlePlay);
  for (int i = 0; i < 10; ++i) script.At(kFirst + i * kStep + (i >= 8 ? kLater : 0), "key 116");
  const long tenth = kFirst + 9 * kStep + kLater;
  script.Snapshot(tenth + 600, "cup-rising.png").Snapshot(tenth + 1500, "cup-high.png").At(tenth + 2500, "quit");
  const std::string log = Play(script.Text(), 60000);
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  const std::vector<long> served = AllOf(lines, "TGame.AddMoney (0) Served=");
  ASSERT_EQ(served.size(), 10u) << log;
  EXPECT_NE(lines[static_cast<std::size_t>(served[4])].Text.find("Served=5 goal"), std::string::npos);
  EXPECT_NE(lines[static_cast<std::size_t>(served[7])].Text.find("Served=8 expert"), std::string::npos);
  const std::vector<long> cups = AllOf(lines, "TGame.CreateCupEffect(3)");
  ASSERT_EQ(cups.size(), 1u) << log;
  EXPECT_GT(cups[0], served[8]);
  EXPECT_LE(MsAt(lines, cups[0]) - MsAt(lines, served[9]), kFrameMs);
  EXPECT_GT(IndexOf(lines, "snapshot " + SnapshotPath("cup-rising.png")), cups[0]);
  EXPECT_GT(IndexOf(lines, "snapshot " + SnapshotPath("cup-high.png")), cups[0]);
}

// ---- Three days in a row -------------------------------------------------------------------------

// A blind player: over and over it takes whoever sits on each seat and presses each
// station with it (the station that fits the wish takes the customer, the others refuse
// and send it back), takes whoever stepped out of each station with a next wish the same
// way, then presses every station again (sending the heroine to the customers put
// there) and the cash desk. Enter every second takes whichever window ends or opens a
// day. Presses never land on the invoice's Quit and Trophies buttons nor the menu button.
std::string BlindPlayer(const TScene& scene, long endMs) {
  const std::vector<int> seats = scene.ZonesOfType("Begin");
  std::vector<int> stations;
  for (const char* type : {"Role", "Film", "Fitting"})
    for (int id : scene.ZonesOfType(type)) stations.push_back(id);
  const std::vector<int> desks = scene.ZonesOfType("Kassa");
  EXPECT_FALSE(seats.empty());
  EXPECT_FALSE(stations.empty());
  EXPECT_FALSE(desks.empty());
  std::vector<TPoint> round;
  for (int seat : seats)
    for (int to : stations) round.insert(round.end(), {scene.CustomerAt(seat), scene.DropAt(to)});
  for (int from : stations)
    for (int to : stations)
      if (to != from) round.insert(round.end(), {scene.CustomerAt(from), scene.DropAt(to)});
  for (int id : stations) round.push_back(scene.Centre(id));
  if (!desks.empty()) round.push_back(scene.Centre(desks.front()));
  const std::vector<std::vector<int>> avoid = {WidgetRect("WLevelComplete", "WLevelComplete_BQuit"),
                                               WidgetRect("WLevelComplete", "WLevelComplete_BDecorations"),
                                               WidgetRect("WGame", "WGame_BMenu")};
  for (const auto& r : avoid) EXPECT_GE(r[0], 0) << "a button the window files do not give";
  std::erase_if(round, [&avoid](TPoint p) {
    return std::any_of(avoid.begin(), avoid.end(),
                       [p](const std::vector<int>& r) { return p.X >= r[0] && p.X < r[2] && p.Y >= r[1] && p.Y < r[3]; });
  });
  TScript script(kNewGame);
  long t = 4000;
  for (long enter = 4500; enter < endMs; enter += 1000) {
    for (; t < enter + 1000 && t < endMs; t += 100) script.Click(t, round[static_cast<std::size_t>(t / 100) % round.size()]);
    script.At(enter, "key 13");
  }
  return script.At(endMs, "quit").Text();
}

// The level starts of a log: the level ("1-2") and the surfaces then.
std::vector<std::pair<std::string, int>> LevelStarts(const std::vector<TLogLine>& lines) {
  static const std::regex kStart(R"(^TGame\.StartLevel \((\d+-\d+)\).*Surfaces=(\d+))");
  std::vector<std::pair<std::string, int>> starts;
  for (const TLogLine& l : lines) {
    std::smatch m;
    if (std::regex_search(l.Text, m, kStart)) starts.emplace_back(m[1], std::stoi(m[2]));
  }
  return starts;
}

int DayEndSoakRun::FreshStartSurfaces(const std::string& level) {
  MakePlayer();
  const int index = std::stoi(level.substr(level.find('-') + 1)) - 1;
  SetValue("Players.dat", "CurrentEpisod", level.substr(0, level.find('-')));
  SetValue("Players.dat", "CurrentLevel", std::to_string(index));
  // Play on the title; past the first level the continue window's Play saved and the
  // map's Play.
  const std::string script = level == "1-1" ? "2600 expect WTitle\n2700 click 134 234\n5000 quit\n"
                                            : "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n"
                                              "2900 click 400 330\n2920 expect WMap\n2920 key 13\n5000 quit\n";
  const std::vector<std::pair<std::string, int>> alone = LevelStarts(TimedLines(Play(script, 60000)));
  EXPECT_EQ(ErrorCount(Log()), 0) << Log();
  EXPECT_EQ(alone.size(), 1u) << Log();
  return alone.size() == 1 && alone[0].first == level ? alone[0].second : -1;
}

// Three days from a new game: no error, and no surfaces piling up from day to day.
// A level's own content (a new customer type's pictures, say) changes the count, so
// each start is set against a fresh start of the same level by a player continuing
// there: what a played day (won or lost) leaves behind must be the same after every
// day. The run goes on until the third day has ended. The time a frame takes is printed.
TEST_F(DayEndSoakRun, ThreeDaysInARowByABlindPlayer) {
  constexpr long kEndMs = 1150000;
  const TScene scene(GameFolder());
  const std::string log = Play(BlindPlayer(scene, kEndMs), kEndMs + 60000);
  std::ofstream(SnapshotPath("soak-Tavorin.log"), std::ios::binary | std::ios::trunc) << log;
  const long wallMs = wallMs_;
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log.substr(0, 20000);
  const std::vector<TLogLine> lines = TimedLines(log);
  ASSERT_FALSE(lines.empty());
  const std::vector<std::pair<std::string, int>> starts = LevelStarts(lines);
  std::ostringstream days;
  for (const auto& [level, surfaces] : starts) days << " " << level << ":" << surfaces;
  ASSERT_GE(starts.size(), 3u) << "level starts (level:surfaces):" << days.str();
  // Each level's count at a fresh start, once per level.
  std::map<std::string, int> freshCount;
  std::ostringstream fresh, behind;
  std::vector<int> leftBehind;
  for (const auto& [level, surfaces] : starts) {
    if (!freshCount.count(level)) {
      const int count = FreshStartSurfaces(level);
      ASSERT_GT(count, 0) << level;
      freshCount[level] = count;
      fresh << " " << level << ":" << count;
    }
    leftBehind.push_back(surfaces - freshCount[level]);
    behind << " " << leftBehind.back();
  }
  EXPECT_EQ(leftBehind[0], 0) << "the first day starts as a fresh start does";
  for (std::size_t i = 2; i < leftBehind.size(); ++i)
    EXPECT_EQ(leftBehind[i], leftBehind[1]) << "surfaces piling up from day to day: after the days" << days.str()
                                            << ", fresh starts" << fresh.str();
  const long frames = (lines.back().Ms - lines.front().Ms) / kFrameMs;
  std::cout << "[ soak ] level starts (level:surfaces):" << days.str() << "; fresh starts:" << fresh.str()
            << "; more than a fresh start:" << behind.str() << "\n"
            << "[ soak ] days won " << AllOf(lines, "TGame.CreateCompleteLevelEvent - Done").size() << ", lost "
            << AllOf(lines, "TGame.CreateLoseLevelEvent - Done").size() << ", payments "
            << AllOf(lines, "TGame.Payment ").size() << "\n"
            << "[ soak ] " << frames << " frames in " << wallMs << " ms of wall time: "
            << (frames > 0 ? static_cast<double>(wallMs) / static_cast<double>(frames) : 0.0) << " ms a frame\n";
}

}  // namespace
