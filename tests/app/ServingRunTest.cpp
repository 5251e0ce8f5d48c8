// The real program serving customers under a fixed frame clock, on copied installations
// whose scene file is the shipped first episode with the wishes forced by the level's
// Prop, litter certain, and extra stations owned, so that every press of the script
// meets a customer where the scene file puts it:
//   - a customer carried from the seat, put down on empty floor, then through the role
//     booth, two fitting stations and the cash desk, with queue markers, a right press,
//     a minute's pause and two refused drops on the way;
//   - the cleaner sweeping the booth, the film set and the debug key that counts a
//     served customer;
//   - a combo of three film customers in a fixture second episode.
// The choice windows of the role booth and the film set are answered as a player does,
// by a click on their first face once they are open; right or wrong, the hearts that
// follow are read from the logged outcome.
// Screen positions come from the scene file: a zone's picture rectangle (PosPicture and
// the picture's size) and the inside-graph point its customer stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using kav::test::AttributeOf;
using kav::test::CountOf;
using kav::test::MsAt;
using kav::test::PairOf;
using kav::test::PngSize;

constexpr long kFrameMs = 20;

// ---- The log ---------------------------------------------------------------------------

// The indexes of `needles`, each searched after the one before; the first missing
// one fails and ends the list there.
std::vector<long> InOrder(const std::vector<TLogLine>& lines, const std::vector<std::string>& needles,
                          long from = 0) {
  std::vector<long> found;
  for (const std::string& needle : needles) {
    const long i = IndexOf(lines, needle, found.empty() ? from : found.back() + 1);
    if (i < 0) {
      ADD_FAILURE() << "no \"" << needle << "\" after \"" << (found.empty() ? "(start)" : needles[found.size() - 1])
                    << "\"";
      break;
    }
    found.push_back(i);
  }
  return found;
}

// "TGame.SelectResult (type, right|wrong|neutral, h -> h')" at `index`: its parts.
struct TResult {
  int Type = -1;
  std::string Kind;
  int Before = -1, After = -1;
};

TResult ResultAt(const std::vector<TLogLine>& lines, long index) {
  TResult r;
  if (index < 0) return r;
  std::smatch m;
  static const std::regex kResult(R"(^TGame\.SelectResult \((\d+), (\w+), (-?\d+) -> (-?\d+)\)$)");
  if (std::regex_match(lines[static_cast<std::size_t>(index)].Text, m, kResult))
    r = {std::stoi(m[1]), m[2], std::stoi(m[3]), std::stoi(m[4])};
  return r;
}

// A choice of station type `type` answered in its window: right or wrong, a right one
// gains `gain` hearts up to `most`, a wrong one costs one.
void ExpectAnswered(const TResult& r, int type, int gain, int most) {
  EXPECT_EQ(r.Type, type);
  EXPECT_TRUE(r.Kind == "right" || r.Kind == "wrong") << r.Kind;
  EXPECT_EQ(r.After, r.Kind == "right" ? std::min(r.Before + gain, most) : r.Before - 1);
}

// ---- Snapshots -------------------------------------------------------------------------

std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "ServingRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

// The snapshot was written after the line at index `after` of the log.
void ExpectSnapshot(const std::vector<TLogLine>& lines, const std::string& name, long after) {
  const std::string path = SnapshotPath(name);
  const long line = IndexOf(lines, "snapshot " + path);
  EXPECT_GT(line, after) << name << " is taken after what it shows";
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  EXPECT_FALSE(ec) << path;
  EXPECT_GT(size, 1000u) << path;
}

// ---- Screen positions from the scene file ------------------------------------------------

// A scene file of a copied installation, changed by the test and written back.
class TSceneFixture {
 public:
  TSceneFixture(kav::test::CopiedInstall& copy, std::string name) : copy_(copy), name_(std::move(name)) {
    text_ = copy_.ReadGameFile("Scene1.xml");
  }
  std::string& Text() { return text_; }
  void Save() { copy_.PutGameFile(name_, text_, "Data/XMLS_Levels"); }

  // Sets attribute `name` of the first level's element (`element` "Level" or "Params").
  void SetFirstLevel(const std::string& element, const std::string& name, const std::string& value) {
    const std::size_t level = text_.find("<Level ");
    const std::size_t at = element == "Level" ? level : text_.find("<" + element + " ", level);
    ASSERT_NE(at, std::string::npos) << element;
    const std::size_t end = text_.find('>', at);
    std::string tag = text_.substr(at, end - at);
    const std::regex attr("\\s" + name + "=\"[^\"]*\"");
    if (std::regex_search(tag, attr))
      tag = std::regex_replace(tag, attr, " " + name + "=\"" + value + "\"");
    else
      tag.insert(tag.back() == '/' ? tag.size() - 1 : tag.size(), " " + name + "=\"" + value + "\"");
    text_.replace(at, end - at, tag);
  }
  // Sets an attribute of zone `id`.
  void SetZone(int id, const std::string& name, const std::string& value) {
    const std::size_t at = ZoneAt(id);
    ASSERT_NE(at, std::string::npos) << "zone " << id;
    text_.insert(text_.find(' ', at + 1), " " + name + "=\"" + value + "\"");
  }
  void AddZone(const std::string& element) { text_.insert(text_.find("</Zones>"), element + "\n  "); }
  void ReplaceZone(int id, const std::string& element) {
    const std::size_t at = ZoneAt(id);
    ASSERT_NE(at, std::string::npos) << "zone " << id;
    text_.replace(at, text_.find("/>", at) + 2 - at, element);
  }

  std::string Zone(int id) const {
    const std::size_t at = ZoneAt(id);
    return at == std::string::npos ? std::string() : text_.substr(at, text_.find("/>", at) - at);
  }
  int ZoneInt(int id, const std::string& name) const {
    const std::string v = AttributeOf(Zone(id), name);
    return v.empty() ? -1 : std::stoi(v);
  }
  // The zone's picture rectangle on the screen.
  TPoint Centre(int id) const {
    const std::string zone = Zone(id);
    const TPoint pos = PairOf(AttributeOf(zone, "PosPicture"));
    const TPoint size = PngSize(copy_.FindGameFile(AttributeOf(zone, "Picture")));
    if (pos.X < 0 || size.X <= 0) return {};
    return {pos.X + size.X / 2, pos.Y + size.Y / 2};
  }
  // Where to press to put a carried customer down on the zone: the carried picture is
  // drawn 25 pixels right of and below the pointer.
  TPoint DropAt(int id) const {
    const TPoint c = Centre(id);
    return c.X < 0 ? c : TPoint{c.X - 25, c.Y - 25};
  }
  // A point on the body of the customer standing (or sitting) at the zone.
  TPoint CustomerAt(int id) const {
    const int point = ZoneInt(id, "PosPers");
    const std::string list = Between("<InPoints>", "</InPoints>");
    std::vector<TPoint> points;
    static const std::regex kPair(R"(\((-?\d+),(-?\d+)\))");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kPair); it != std::sregex_iterator(); ++it)
      points.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
    if (point < 0 || static_cast<std::size_t>(point) >= points.size()) return {};
    return {points[static_cast<std::size_t>(point)].X, points[static_cast<std::size_t>(point)].Y - 40};
  }

 private:
  std::size_t ZoneAt(int id) const { return text_.find("<Zone ID=\"" + std::to_string(id) + "\""); }
  std::string Between(const std::string& open, const std::string& close) const {
    const std::size_t a = text_.find(open);
    if (a == std::string::npos) return {};
    return text_.substr(a + open.size(), text_.find(close, a) - a - open.size());
  }

  kav::test::CopiedInstall& copy_;
  std::string name_;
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
  // A press and release at `p` (a customer is picked up or put down by the press).
  TScript& Click(long ms, TPoint p) { return At(ms, "click " + Where(p)); }
  TScript& Move(long ms, TPoint p) { return At(ms, "move " + Where(p)); }
  TScript& RightPress(long ms) { return At(ms, "down right").At(ms, "up right"); }
  TScript& Snapshot(long ms, const std::string& name) { return At(ms, "snapshot " + SnapshotPath(name)); }
  // The choice window `window` is open at `ms`, grown out of its station; its first face
  // is clicked 100 ms later.
  TScript& Answer(long ms, const std::string& window) {
    return At(ms, "expect " + window).Click(ms + 100, ButtonCentre(window, window + "_BSelect1"));
  }
  const std::string& Text() const { return text_; }

 private:
  static std::string Where(TPoint p) {
    EXPECT_GE(p.X, 0) << "a position the scene file does not give";
    return std::to_string(p.X) + " " + std::to_string(p.Y);
  }
  std::string text_;
};

// The name prompt of a first start answered and Play on the title: the first level
// starts; play begins about at 3000.
constexpr const char* kNewGame =
    "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 expect WTitle\n3000 click 134 234\n";
// A player who exists already at the first level: play begins about at 2700.
constexpr const char* kTitlePlay = "2600 expect WTitle\n2700 click 134 234\n3500 expect WGame\n";
constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";

constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_SKIP_STORY=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 "
    "TAVORIN_SEED=1 TAVORIN_EXIT_AFTER_MS=200000 ";

class ServingRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    copy_ = CopyInstallation();
    ASSERT_TRUE(copy_->Error().empty()) << copy_->Error();
    scene_ = std::make_unique<TSceneFixture>(*copy_, "Scene1.xml");
  }
  std::string Play(const std::string& script) {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(*copy_, std::string(kEnvironment) + "TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // A player made through the name prompt, standing at the first level.
  void MakePlayer() {
    Play(kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
  }
  // The copy's customer type: the hearts it arrives with and its most.
  std::pair<int, int> HeartsOf(const std::string& type) const {
    const std::string pers = copy_->ReadGameFile("Pers.xml");
    const std::size_t at = pers.find("<Pers ID=\"" + type + "\"");
    if (at == std::string::npos) return {-1, -1};
    const std::size_t patient = pers.find("<Patient ", at);
    const std::string tag = pers.substr(patient, pers.find('>', patient) - patient);
    return {std::stoi(AttributeOf(tag, "IconCount")), std::stoi(AttributeOf(tag, "MaxIconCount"))};
  }

  std::unique_ptr<kav::test::CopiedInstall> copy_;
  std::unique_ptr<TSceneFixture> scene_;
  int exitCode_ = -1;
};

// ---- One customer's way from the seat to the till ----------------------------------------------

// The first level with every customer wanting the role booth, then a fitting, then a
// fitting again, then the till; litter after every service; the second booth, the
// second fitting and a VIP fitting owned. One run, read by the checks below.
class CustomersWay : public ServingRun {
 protected:
  static constexpr int kVipFitting = 42;

  void MakeFixture() {
    scene_->SetFirstLevel("Level", "AddZones", "21 41 " + std::to_string(kVipFitting));
    scene_->SetFirstLevel("Params", "Prop", "100 0 0 0 100 20 50 50");
    scene_->SetFirstLevel("Params", "PGarbage", "100");
    // The VIP fitting stands where the shop's two-person film set would.
    scene_->AddZone("<Zone ID=\"" + std::to_string(kVipFitting) +
                    "\" Type=\"Fitting\" VIP=\"True\" PosPicture=\"276,150\" Picture=\"West_Fitting.png\" "
                    "PictureZonaFill=\"West_FittingFill.png\" PictureAfterPers=\"West_FittingFront.png\" "
                    "PictureHlamM=\"West_LitterM.png\" PictureHlamW=\"West_LitterW.png\" PicturePosHlamM=\"36,152\" "
                    "CheckPos=\"84,20\" PosPers=\"26\" PosPersIn=\"33\" PosJen=\"10\" PosJenIn=\"9\" Money=\"70\" "
                    "PersInZoneTime=\"5000\"/>");
    scene_->Save();
  }

  // The script: the first customer (Men1#1) sits down on seat 101 at about 9.6 s, the
  // second (Girl1#2) at about 25.6 s; the pause runs from 42 s to 102 s. Each casting
  // window is answered by its first face once it has opened.
  std::string Script() const {
    const TSceneFixture& s = *scene_;
    const TPoint seat = s.CustomerAt(101), floor{400, 250};
    TScript script(kNewGame);
    // Picked up, carried over the floor, put down where no station is.
    script.Click(10500, seat).Move(10800, floor).Snapshot(11000, "i1-carried.png");
    script.Click(11200, floor).Snapshot(11500, "i2-refused.png");
    // To the role booth, and the heroine sent there: she serves it at about 16.5 s.
    script.Click(12000, seat).Click(12400, s.DropAt(20)).Click(13000, s.Centre(20)).Answer(17000, "WSelectRole");
    script.Snapshot(18000, "h2-in-booth.png").Snapshot(23500, "h2-out-of-booth.png");
    // To the first fitting; the second customer to the second booth.
    script.Click(24000, s.CustomerAt(20)).Click(24400, s.DropAt(40)).Click(24800, s.Centre(40));
    script.Click(26500, seat).Click(27000, s.DropAt(21));
    // While the heroine works at the fitting: the littered booth queued, then let go.
    script.Click(30000, s.Centre(20)).Snapshot(30500, "q-one-marker.png");
    script.RightPress(31000).Snapshot(31500, "q-cleared.png");
    script.Click(32000, s.Centre(21));
    // To the second fitting; the heroine first serves the second customer at about
    // 36.8 s.
    script.Click(35000, s.CustomerAt(40)).Click(35400, s.DropAt(41)).Click(35800, s.Centre(41));
    script.Answer(37000, "WSelectRole");
    // While she works there: the littered booth, the littered first fitting, the till.
    script.Click(41500, s.Centre(20)).Click(41600, s.Centre(40)).Click(41700, s.Centre(15));
    script.Snapshot(41900, "h3-three-markers.png");
    // A minute in the game menu while the second customer is inside the booth.
    script.At(42000, "key 27").At(42500, "expect WGameMenu").Click(102000, ButtonCentre("WGameMenu", "WGameMenu_BResume"));
    script.At(102500, "expect WGame");
    // The second customer, out of its booth and wanting a fitting: refused by the VIP
    // fitting, then by the littered one.
    script.Click(104000, s.CustomerAt(21)).Click(104400, s.DropAt(kVipFitting));
    script.Click(104800, s.CustomerAt(21)).Click(105200, s.DropAt(40)).Snapshot(105500, "i4-refused.png");
    // The first customer has paid at the till by now.
    script.Snapshot(119300, "m6-paid.png").At(120000, "quit");
    return script.Text();
  }

  void CarriedAndRefused(const std::vector<TLogLine>& lines) const;
  void ServedInTheBooth(const std::vector<TLogLine>& lines) const;
  void QueueMarkersAndTheRightPress(const std::vector<TLogLine>& lines) const;
  void PauseShiftsServiceAndWork(const std::vector<TLogLine>& lines) const;
  void RefusedByVipAndLitter(const std::vector<TLogLine>& lines) const;
  void PaysAtTheTill(const std::vector<TLogLine>& lines) const;
};

// I1, I2: the press takes the seated customer and the release that ends it keeps it on
// the pointer (sparkling booths in the snapshot); a press on the floor refuses the drop.
void CustomersWay::CarriedAndRefused(const std::vector<TLogLine>& lines) const {
  const std::vector<long> at = InOrder(lines, {"TGame.SetPersPos seated Men1#1 zone 101 wish Casting",
                                               "TGame.LeftMouseDownInGame take Men1#1",
                                               "TGame.LeftUpInGame refused Men1#1"});
  ASSERT_EQ(at.size(), 3u);
  ExpectSnapshot(lines, "i1-carried.png", at[1]);
  EXPECT_LT(IndexOf(lines, "snapshot " + SnapshotPath("i1-carried.png")), at[2]) << "still carried at the snapshot";
  ExpectSnapshot(lines, "i2-refused.png", at[2]);
  EXPECT_EQ(CountOf(lines, "TGame.LeftUpInGame drop Men1#1", at[1], at[2]), 0);
}

// H2: put down at the booth, the heroine sent by a press on it; the choice is settled,
// the customer sits inside for the booth's time and comes out wanting a fitting.
void CustomersWay::ServedInTheBooth(const std::vector<TLogLine>& lines) const {
  const std::vector<long> at =
      InOrder(lines, {"TGame.LeftUpInGame drop Men1#1 zone 20", "TGame.ActionJen zone 20 State 3",
                      "TGame.ServeCustomer Men1#1 zone 20", "TGame.SelectResult (2, ",
                      "TGame.SetPersPos inside Men1#1 zone 20", "TGame.TickPers service end Men1#1 zone 20 next Fitting",
                      "TGame.TickPers litter zone 20 (M)", "TGame.SetPersPos out Men1#1 zone 20 wish Fitting"},
              IndexOf(lines, "TGame.LeftUpInGame refused Men1#1"));
  ASSERT_EQ(at.size(), 8u);
  // The casting window opened for it and a face was clicked; the hearts follow.
  const long shown = IndexOf(lines, "TGame.ShowSelect (2, 20, Men1) - Done", at[2]);
  EXPECT_GT(shown, at[2]);
  EXPECT_LT(shown, at[3]);
  EXPECT_EQ(IndexOf(lines, "WSelectRole_BSelect1_MouseUp", shown), at[3] - 1) << "the click settles it";
  ExpectAnswered(ResultAt(lines, at[3]), 2, 1, HeartsOf("Men1").second);
  const long stay = MsAt(lines, at[5]) - MsAt(lines, at[4]);
  const int time = scene_->ZoneInt(20, "PersInZoneTime");
  EXPECT_GE(stay, time);
  EXPECT_LE(stay, time + 2 * kFrameMs);
  ExpectSnapshot(lines, "h2-in-booth.png", at[4]);
  EXPECT_LT(IndexOf(lines, "snapshot " + SnapshotPath("h2-in-booth.png")), at[5]);
  ExpectSnapshot(lines, "h2-out-of-booth.png", at[7]);
}

// H3: presses while the heroine is busy at a fitting only queue; a right press empties
// the queue; three stations queued later are visited in click order once she is free.
void CustomersWay::QueueMarkersAndTheRightPress(const std::vector<TLogLine>& lines) const {
  const long inFitting = IndexOf(lines, "TGame.ServeCustomer Men1#1 zone 40");
  const long cleared = IndexOf(lines, "TGame.RightMouseDownInGame - queue cleared");
  ASSERT_GE(inFitting, 0);
  ASSERT_GT(cleared, inFitting);
  ExpectSnapshot(lines, "q-one-marker.png", inFitting);
  EXPECT_LT(IndexOf(lines, "snapshot " + SnapshotPath("q-one-marker.png")), cleared);
  ExpectSnapshot(lines, "q-cleared.png", cleared);
  // The cleared booth is not visited until it is queued again.
  const long threeQueued = IndexOf(lines, "snapshot " + SnapshotPath("h3-three-markers.png"));
  ASSERT_GT(threeQueued, cleared);
  EXPECT_EQ(CountOf(lines, "TGame.ActionJen zone 20 ", cleared, threeQueued), 0);
  EXPECT_GE(IndexOf(lines, "TGame.ActionJen zone 21 State 3", cleared), 0) << "queued after the clear";
  // The three markers: she is busy at the second fitting when they are queued.
  const long second = IndexOf(lines, "TGame.ServeCustomer Men1#1 zone 41");
  ASSERT_GE(second, 0);
  EXPECT_LT(second, threeQueued);
  EXPECT_EQ(CountOf(lines, "TGame.ActionJen ", second + 1, threeQueued), 0) << "busy: presses only queue";
  std::vector<std::string> next;
  for (long i = threeQueued; i < static_cast<long>(lines.size()) && next.size() < 3; ++i)
    if (lines[static_cast<std::size_t>(i)].Text.rfind("TGame.ActionJen ", 0) == 0)
      next.push_back(lines[static_cast<std::size_t>(i)].Text);
  EXPECT_EQ(next, (std::vector<std::string>{"TGame.ActionJen zone 20 State 8", "TGame.ActionJen zone 40 State 8",
                                             "TGame.ActionJen zone 15 State 3"}));
  InOrder(lines, {"TGame.SetPersPos cleaning zone 20 (heroine)", "TGame.TickPers cleaned zone 20 (heroine)",
                  "TGame.SetPersPos cleaning zone 40 (heroine)", "TGame.TickPers cleaned zone 40 (heroine)"},
          threeQueued);
  ExpectSnapshot(lines, "h3-three-markers.png", second);
}

// The pause: the second customer's stay in the booth and the heroine's work at the
// second fitting, both running at the Escape, end later by the pause's length than
// the same stay and the same work without a pause.
void CustomersWay::PauseShiftsServiceAndWork(const std::vector<TLogLine>& lines) const {
  const long stop = IndexOf(lines, "TGame.StopTimers");
  const long resume = IndexOf(lines, "TGame.ReInitTimers (", stop);
  ASSERT_GE(stop, 0);
  ASSERT_GT(resume, stop);
  std::smatch m;
  const std::string& text = lines[static_cast<std::size_t>(resume)].Text;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(\((\d+)\))"))) << text;
  const long shift = std::stol(m[1]);
  EXPECT_NEAR(shift, 60000, 2 * kFrameMs);
  // The stays in a booth: Men1#1's without a pause, Girl1#2's over it.
  auto stay = [&lines](const std::string& who, int zone) {
    const std::string where = who + " zone " + std::to_string(zone);
    return MsAt(lines, IndexOf(lines, "TGame.TickPers service end " + where)) -
           MsAt(lines, IndexOf(lines, "TGame.SetPersPos inside " + where));
  };
  const long inside = IndexOf(lines, "TGame.SetPersPos inside Girl1#2 zone 21");
  ASSERT_GE(inside, 0);
  EXPECT_LT(inside, stop);
  EXPECT_GT(IndexOf(lines, "TGame.TickPers service end Girl1#2 zone 21"), resume);
  EXPECT_NEAR(stay("Girl1#2", 21) - stay("Men1#1", 20), shift, 2 * kFrameMs);
  // The heroine's work at a fitting ends with her next walk: at the first one without
  // a pause, at the second over it.
  auto work = [&lines](int zone) {
    const long served = IndexOf(lines, "TGame.ServeCustomer Men1#1 zone " + std::to_string(zone));
    return MsAt(lines, IndexOf(lines, "TGame.ActionJen ", served)) - MsAt(lines, served);
  };
  EXPECT_LT(IndexOf(lines, "TGame.ServeCustomer Men1#1 zone 41"), stop);
  EXPECT_NEAR(work(41) - work(40), shift, 2 * kFrameMs);
  EXPECT_NEAR(stay("Men1#1", 41) - stay("Men1#1", 40), shift, 2 * kFrameMs);
}

// I4: a normal customer is refused by the VIP fitting and by a littered one and stays
// where it stood (it is picked up there again).
void CustomersWay::RefusedByVipAndLitter(const std::vector<TLogLine>& lines) const {
  const long out = IndexOf(lines, "TGame.SetPersPos out Girl1#2 zone 21 wish Fitting");
  ASSERT_GE(out, 0);
  const std::vector<long> at = InOrder(lines, {"TGame.LeftMouseDownInGame take Girl1#2", "TGame.LeftUpInGame refused Girl1#2",
                                               "TGame.LeftMouseDownInGame take Girl1#2", "TGame.LeftUpInGame refused Girl1#2"},
                                       out);
  ASSERT_EQ(at.size(), 4u);
  EXPECT_EQ(CountOf(lines, "TGame.LeftUpInGame drop Girl1#2 zone 4"), 0);
  EXPECT_LT(at[3], IndexOf(lines, "TGame.TickPers cleaned zone 40 (heroine)")) << "the fitting was littered";
  ExpectSnapshot(lines, "i4-refused.png", at[3]);
}

// M6: after the second fitting the customer walks to the head of the till queue; the
// heroine queued there takes the bill of the three stations with the hearts the casting
// left it (the fittings neither add nor cost one): a tenth of the bill a heart as the
// tip, happy with all it came with, else less so.
void CustomersWay::PaysAtTheTill(const std::vector<TLogLine>& lines) const {
  const int bill = scene_->ZoneInt(20, "Money") + scene_->ZoneInt(40, "Money") + scene_->ZoneInt(41, "Money");
  const TResult casting = ResultAt(lines, IndexOf(lines, "TGame.SelectResult (2, "));
  ASSERT_GT(casting.After, 0);
  EXPECT_EQ(CountOf(lines, "TGame.TickPers heart Men1#1 "), 0) << "no heart lost waiting";
  for (int fitting : {40, 41}) {
    const long served = IndexOf(lines, "TGame.ServeCustomer Men1#1 zone " + std::to_string(fitting));
    EXPECT_EQ(ResultAt(lines, IndexOf(lines, "TGame.SelectResult (", served)).Kind, "neutral") << fitting;
  }
  const int hearts = casting.After;
  const int tip = static_cast<int>(std::lround(bill * hearts * 10 / 100.0));
  const std::string mood = hearts >= HeartsOf("Men1").first ? "happy" : hearts < 3 ? "unhappy" : "medium";
  const std::string payment = "TGame.Payment Men1#1 Bill=" + std::to_string(bill) + " Hearts=" +
                              std::to_string(hearts) + " Tip=" + std::to_string(tip) + " " + mood;
  const std::vector<long> at = InOrder(lines, {"TGame.TickPers service end Men1#1 zone 41 next pay",
                                               "TGame.SetPersPos to pay Men1#1 place 15", "TGame.ActionJen zone 15 State 3"});
  ASSERT_EQ(at.size(), 3u);
  const long paid = IndexOf(lines, payment, at[1]);
  const long money = IndexOf(lines, "TGame.AddMoney (" + std::to_string(bill) + ") Served=1", at[1]);
  EXPECT_GE(paid, 0) << payment;
  EXPECT_GE(money, 0);
  EXPECT_EQ(CountOf(lines, "TGame.Payment "), 1);
  ExpectSnapshot(lines, "m6-paid.png", std::max(paid, money));
}

TEST_F(CustomersWay, FromTheSeatThroughBoothAndFittingsToTheTill) {
  MakeFixture();
  const std::string log = Play(Script());
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  {
    SCOPED_TRACE("carried, then refused on the floor");
    CarriedAndRefused(lines);
  }
  {
    SCOPED_TRACE("served in the role booth");
    ServedInTheBooth(lines);
  }
  {
    SCOPED_TRACE("queue markers and the right press");
    QueueMarkersAndTheRightPress(lines);
  }
  {
    SCOPED_TRACE("the pause");
    PauseShiftsServiceAndWork(lines);
  }
  {
    SCOPED_TRACE("refused by the VIP and the littered fitting");
    RefusedByVipAndLitter(lines);
  }
  {
    SCOPED_TRACE("payment");
    PaysAtTheTill(lines);
  }
}

// ---- The cleaner, the film set and the debug key -----------------------------------------------

// The first level with customers wanting the booth, then the film set, then a fitting;
// litter after every service; the cleaner of all three levels owned; debug keys on.
TEST_F(ServingRun, TheCleanerSweepsTheBoothTheFilmSetTakesOneCustomerAndF5CountsOne) {
  scene_->SetFirstLevel("Level", "AddZones", "201 202 203");
  scene_->SetFirstLevel("Params", "Prop", "100 0 0 100 0 20 50 50");
  scene_->SetFirstLevel("Params", "PGarbage", "100");
  scene_->Save();
  MakePlayer();
  SetValue("options.cfg", "DebugMode", "913");
  const TSceneFixture& s = *scene_;
  TScript script(kTitlePlay);
  // Men1#1 sits on seat 101 at about 9.3 s; the heroine serves it at about 15.0 s and
  // the casting window opens.
  script.Click(10500, s.CustomerAt(101)).Click(11000, s.DropAt(20)).Click(11500, s.Centre(20));
  script.Answer(15400, "WSelectRole");
  // Out of the booth at about 20.9 s, wanting the film set; the cleaner sweeps the
  // booth from about 22.7 s.
  script.Click(21300, s.CustomerAt(20)).Click(21700, s.DropAt(30)).Snapshot(22100, "film-and-litter.png");
  script.Snapshot(23400, "cleaner-sweeping.png");
  // Its take over at about 27.9 s, the heroine sent to the set; the small-role window
  // opens when she serves it at about 30.8 s.
  script.Click(28700, s.Centre(30)).Answer(31400, "WSelectRoleSmall");
  // Out of the set with its next wish: picked up again.
  script.Click(35000, s.CustomerAt(30));
  script.At(35500, "key 116").Snapshot(36000, "f5-served.png").At(36500, "quit");
  const std::string log = Play(script.Text());
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  {
    SCOPED_TRACE("H4: litter and the cleaner");
    EXPECT_GE(IndexOf(lines, "TGame.OpenDoor (cleaner)"), 0) << "she comes in";
    const std::vector<long> at =
        InOrder(lines, {"TGame.TickPers service end Men1#1 zone 20 next Film", "TGame.TickPers litter zone 20 (M)",
                        "TGame.SetPersPos cleaning zone 20 (cleaner)", "TGame.TickPers cleaned zone 20 (cleaner)"});
    ASSERT_EQ(at.size(), 4u);
    const long sweep = MsAt(lines, at[3]) - MsAt(lines, at[2]);
    EXPECT_GE(sweep, 1500) << "all three levels: 1.5 s";
    EXPECT_LE(sweep, 1500 + kFrameMs);
    ExpectSnapshot(lines, "film-and-litter.png", at[1]);
    EXPECT_LT(IndexOf(lines, "snapshot " + SnapshotPath("film-and-litter.png")), at[2]);
    ExpectSnapshot(lines, "cleaner-sweeping.png", at[2]);
    EXPECT_LT(IndexOf(lines, "snapshot " + SnapshotPath("cleaner-sweeping.png")), at[3]);
    EXPECT_EQ(CountOf(lines, "zone 20 (heroine)"), 0) << "the heroine never sweeps here";
  }
  {
    SCOPED_TRACE("the film set");
    const long drop = IndexOf(lines, "TGame.LeftUpInGame drop Men1#1 zone 30");
    ASSERT_GE(drop, 0);
    const std::vector<long> at =
        InOrder(lines, {"TGame.SetPersPos inside Men1#1 zone 30", "TGame.TickPers service end Men1#1 zone 30 next Fitting",
                        "TGame.ActionJen zone 30 State 3", "TGame.ServeCustomer Men1#1 zone 30",
                        "TGame.SelectResult (3, ", "TGame.SetPersPos out Men1#1 zone 30 wish Fitting"},
                drop);
    ASSERT_EQ(at.size(), 6u);
    // The small role answered in its window: the hearts follow from right or wrong.
    EXPECT_GE(IndexOf(lines, "TGame.ShowSelect (3, 30, Men1) - Done", at[3]), 0);
    EXPECT_LT(IndexOf(lines, "TGame.ShowSelect (3, 30, Men1) - Done", at[3]), at[4]);
    ExpectAnswered(ResultAt(lines, at[4]), 3, 2, HeartsOf("Men1").second);
    EXPECT_EQ(CountOf(lines, "TGame.SetPersPos inside Men1#1 zone 30"), 1) << "walks in once, straight from the drop";
    EXPECT_EQ(CountOf(lines, "TGame.TickPers service end Men1#1 zone 30"), 1);
    const long acting = MsAt(lines, at[1]) - MsAt(lines, at[0]);
    EXPECT_GE(acting, s.ZoneInt(30, "PersInZoneTime"));
    EXPECT_LE(acting, s.ZoneInt(30, "PersInZoneTime") + 2 * kFrameMs);
    ExpectSnapshot(lines, "film-and-litter.png", at[0]);
    // Stepped out with a fitting wish, it waits to be carried on like any customer.
    EXPECT_GE(IndexOf(lines, "TGame.LeftMouseDownInGame take Men1#1", at[5]), 0)
        << "the customer out of the film set cannot be picked up";
  }
  {
    SCOPED_TRACE("F5");
    const long served = IndexOf(lines, "TGame.AddMoney (0) Served=1");
    EXPECT_GE(served, 0);
    EXPECT_EQ(CountOf(lines, "TGame.AddMoney ("), 1);
    ExpectSnapshot(lines, "f5-served.png", served);
  }
}

// ---- A combo of three ----------------------------------------------------------------------------

// A second episode made from the first: three film sets side by side along the back
// wall, customers who want the film set first, and a Men1 type arriving with 4 of its
// 6 hearts. Three presses take three seated customers, a press on the middle set puts
// them down together: one in each set, and each gains two hearts, capped.
TEST_F(ServingRun, ThreeFilmCustomersPutDownTogetherMakeACombo) {
  const std::string set = "Type=\"Film\" Picture=\"West_FilmSet.png\" PictureZonaFill=\"West_FilmSetFill.png\" "
                          "PictureAfterPers=\"West_FilmSetFront.png\" PictureFrame=\"West_FilmSetFrame.png\" "
                          "CheckPos=\"140,10\" Money=\"90\" PersInZoneTime=\"6000\"";
  scene_->ReplaceZone(30, "<Zone ID=\"30\" " + set + " PosPicture=\"86,150\" PosPers=\"24\" PosPersIn=\"32\" "
                                                    "PosJen=\"6\" PosJenIn=\"5\"/>");
  scene_->ReplaceZone(31, "<Zone ID=\"31\" " + set + " PosPicture=\"276,150\" PosPers=\"26\" PosPersIn=\"33\" "
                                                    "PosJen=\"10\" PosJenIn=\"9\"/>");
  scene_->AddZone("<Zone ID=\"32\" " + set + " PosPicture=\"466,150\" PosPers=\"28\" PosPersIn=\"35\" "
                                             "PosJen=\"11\" PosJenIn=\"12\"/>");
  std::string& text = scene_->Text();
  const std::size_t levels = text.find("<Levels ");
  ASSERT_NE(levels, std::string::npos);
  const std::string zones = "101 102 103 104 15 16 17 30 31 32";
  text.replace(levels, text.find("</Levels>") - levels,
               "<Levels SofitPoints=\"2 4 11 16\" StartZones=\"" + zones +
                   "\" Recommendation=\"\" StartJenPos=\"7\" CharLadyPos=\"8\">\n"
                   "    <Level Music=\"_agency.ogg\"><Params LevelTime=\"240\" Goal=\"5\" ExGoal=\"8\" "
                   "Persons=\"Men1;Girl1\"/></Level>\n"
                   "    <Level Music=\"_agency.ogg\" AddZones=\"" + zones +
                   "\"><Params LevelTime=\"240\" PersDelay=\"1.0\" PGarbage=\"0\" Goal=\"5\" ExGoal=\"8\" "
                   "Persons=\"Men1;Girl1\" Prop=\"0 100 0 0 100 20 50 50\"/></Level>\n  ");
  TSceneFixture episode2(*copy_, "Scene2.xml");
  episode2.Text() = text;
  episode2.Save();
  std::string pers = copy_->ReadGameFile("Pers.xml");
  const std::size_t men1 = pers.find("<Pers ID=\"Men1\"");
  ASSERT_NE(men1, std::string::npos);
  const std::size_t hearts = pers.find("IconCount=\"", men1);
  pers.replace(hearts, pers.find('"', hearts + 11) + 1 - hearts, "IconCount=\"4\"");
  copy_->PutGameFile("Pers.xml", pers);
  MakePlayer();
  SetValue("Players.dat", "CurrentEpisod", "2");
  SetValue("Players.dat", "CurrentLevel", "1");

  const TSceneFixture& s = episode2;
  TScript script("2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n2920 expect WMap\n2920 key 13\n"
                 "3900 expect WBeforeLevel\n4000 key 13\n4500 expect WNewFeature\n4600 key 13\n5100 expect WGame\n");
  // Seated on 101, 102 and 103 by about 32 s; each press lays the carried pictures over
  // the next customer.
  script.Click(33000, s.CustomerAt(101)).Click(33300, s.CustomerAt(102)).Click(33600, s.CustomerAt(103));
  script.Click(34000, s.DropAt(31)).Snapshot(35000, "i3-combo.png");
  // Their takes end at about 40.6 s; the heroine sent to each set. She serves them one
  // after the other, the small-role window opening at each: at about 45.5, 48.6 and
  // 49.5 s.
  script.Click(42000, s.Centre(30)).Click(42200, s.Centre(31)).Click(42400, s.Centre(32));
  script.Answer(46000, "WSelectRoleSmall").Answer(49000, "WSelectRoleSmall").Answer(50000, "WSelectRoleSmall");
  script.At(51000, "quit");
  const std::string log = Play(script.Text());
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  ASSERT_GE(IndexOf(lines, "TGame.StartLevel (2-2)"), 0) << log;
  // Who was taken, and where each was put.
  static const std::regex kTake(R"(^TGame\.LeftMouseDownInGame take (\S+)$)");
  static const std::regex kDrop(R"(^TGame\.LeftUpInGame drop (\S+) zone (\d+)$)");
  std::vector<std::string> taken;
  std::vector<std::pair<std::string, std::string>> put;
  long dropLine = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i].Text, m, kTake)) taken.push_back(m[1]);
    if (std::regex_match(lines[i].Text, m, kDrop)) {
      put.emplace_back(m[1], m[2]);
      dropLine = static_cast<long>(i);
    }
  }
  ASSERT_EQ(taken.size(), 3u) << log;
  ASSERT_EQ(put.size(), 3u) << log;
  std::vector<std::string> sets;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(put[k].first, taken[k]);
    sets.push_back(put[k].second);
  }
  EXPECT_EQ(sets, (std::vector<std::string>{"31", "30", "32"})) << "the pressed set, then the nearest in zone order";
  EXPECT_EQ(CountOf(lines, "TGame.LeftUpInGame combo 3"), 1);
  EXPECT_EQ(CountOf(lines, "TGame.LeftUpInGame combo 2"), 0);
  EXPECT_EQ(IndexOf(lines, "TGame.LeftUpInGame combo 3"), dropLine + 1);
  ExpectSnapshot(lines, "i3-combo.png", dropLine);
  // Each one's hearts when its small role is chosen: those it had at the drop plus two,
  // at most its type's most, less any lost since; the choice then adds or costs its own.
  for (const std::string& who : taken) {
    SCOPED_TRACE(who);
    const auto [arrival, most] = HeartsOf(who.substr(0, who.find('#')));
    ASSERT_GT(arrival, 0);
    const int before = arrival - CountOf(lines, "TGame.TickPers heart " + who + " ", 0, dropLine);
    const long served = IndexOf(lines, "TGame.ServeCustomer " + who + " zone 3");
    ASSERT_GT(served, dropLine) << log;
    const long result = IndexOf(lines, "TGame.SelectResult (", served);
    ASSERT_GT(result, served);
    const int atChoice = std::min(most, before + 2) - CountOf(lines, "TGame.TickPers heart " + who + " ", dropLine, result);
    const TResult r = ResultAt(lines, result);
    EXPECT_EQ(r.Before, atChoice) << lines[static_cast<std::size_t>(result)].Text;
    ExpectAnswered(r, 3, 2, most);
  }
}

}  // namespace
