// The real program playing the choice games under a fixed frame clock, on copied
// installations whose scene file is the shipped first episode with the second day's
// wishes forced by its Prop (the role booth first, the film set second), a ten-minute
// day and no litter; the player stands at that day with the first day's stations
// owned and enters it by Continue:
//   - casting: the seated customer carried to the role booth, the heroine sent there,
//     the casting window; one run clicks a fixed face, a second run replays the same
//     input and clicks the other kind of answer (right when the first was wrong), and
//     the two runs lay the window out alike; then the small role on the film set;
//   - the day runs on under the open casting window: the clock and the next customer,
//     served at the second booth after the answer;
//   - no role for the day's film: the booth settles wrong at once, without a window;
//   - the camera: a fitting retyped to a camera station, the sharp colour take chosen;
//   - the sound and the photos: a fitting retyped to a preview station or a photo studio,
//     the track or the frames the logged draw calls for;
//   - the snack bar: a burger bar added and owned, the order logged after the fitting
//     laid on the tray and delivered; Escape closes the window without a choice.
// Screen positions come from the edited scene file (a zone's picture rectangle and the
// inside-graph point its customer stands on) and from the windows' interface files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/render/PngWriter.h"
#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"

namespace {

namespace fs = std::filesystem;
using kav::test::ButtonCentre;
using kav::test::CountOf;
using kav::test::ErrorCount;
using kav::test::IndexOf;
using kav::test::MsAt;
using kav::test::PairOf;
using kav::test::PngSize;
using kav::test::TimedLines;
using kav::test::TLogLine;
using kav::test::TPoint;
using kav::test::WidgetRect;

// The day the player stands at (the second of the first episode, 0-based 1).
constexpr int kLevel = 1;

// ---- Snapshots ---------------------------------------------------------------------------

std::string SnapshotPath(const std::string& name) {
  const fs::path dir = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "SelectRun";
  fs::create_directories(dir);
  return (dir / name).string();
}

struct TImage {
  int W = 0, H = 0;
  std::string Rgb;
  bool Read(const std::string& path) {
    std::string alpha;
    return kav::ReadPngForTest(path, W, H, Rgb, alpha) && W == 800 && H == 600;
  }
  int Sum(int x, int y) const {
    const std::size_t at = static_cast<std::size_t>((y * W + x) * 3);
    return static_cast<unsigned char>(Rgb[at]) + static_cast<unsigned char>(Rgb[at + 1]) +
           static_cast<unsigned char>(Rgb[at + 2]);
  }
  // How many pixels of the rectangle (left, top, right, bottom) differ from `other`'s.
  int Differing(const TImage& other, const std::vector<int>& r) const {
    int n = 0;
    for (int y = std::max(0, r[1]); y < std::min(H, r[3]); ++y)
      for (int x = std::max(0, r[0]); x < std::min(W, r[2]); ++x)
        if (std::abs(Sum(x, y) - other.Sum(x, y)) > 60) ++n;
    return n;
  }
  // How many pixels of the rectangle differ from `other`'s in any one colour by more
  // than 40 (a change of hue that keeps the brightness).
  int Recoloured(const TImage& other, const std::vector<int>& r) const {
    int n = 0;
    for (int y = std::max(0, r[1]); y < std::min(H, r[3]); ++y)
      for (int x = std::max(0, r[0]); x < std::min(W, r[2]); ++x)
        for (std::size_t c = 0, at = static_cast<std::size_t>((y * W + x) * 3); c < 3; ++c)
          if (std::abs(static_cast<unsigned char>(Rgb[at + c]) - static_cast<unsigned char>(other.Rgb[at + c])) > 40) {
            ++n;
            break;
          }
    return n;
  }
};

// The snapshot was written after the line at index `after` of the log and can be read.
void ExpectSnapshot(const std::vector<TLogLine>& lines, const std::string& name, long after, TImage* image = nullptr) {
  const std::string path = SnapshotPath(name);
  EXPECT_GT(IndexOf(lines, "snapshot " + path), after) << name << " is taken after what it shows";
  TImage read;
  EXPECT_TRUE(read.Read(path)) << path;
  if (image) *image = read;
}

// ---- The scene file, edited through the XML parser -------------------------------------------

class TSceneEdit {
 public:
  TSceneEdit(kav::test::CopiedInstall& copy, std::string name) : copy_(copy), name_(std::move(name)) {
    const std::string text = copy_.ReadGameFile(name_);
    loaded_ = !text.empty() && doc_.LoadFromString(text) && doc_.FindTag("Episode") != nullptr;
  }
  bool Loaded() const { return loaded_; }
  void Save() {
    std::ostringstream out;
    doc_.SaveToStream(out);
    copy_.PutGameFile(name_, out.str(), "Data/XMLS_Levels");
  }

  // Sets attribute `name` of the Params of level `index`.
  void SetParam(int index, const std::string& name, const std::string& value) {
    kav::TKavXMLTag* params = Level(index) ? Level(index)->GetTagByName("Params") : nullptr;
    ASSERT_NE(params, nullptr) << "level " << index;
    Set(*params, name, value);
  }
  void SetZoneType(int id, const std::string& type) {
    kav::TKavXMLTag* zone = ZoneTag(id);
    ASSERT_NE(zone, nullptr) << "zone " << id;
    Set(*zone, "Type", type);
  }
  // Appends a zone built from the inside of its start tag.
  void AddZone(const std::string& inside) {
    kav::TKavXMLTag* zones = doc_.FindTag("Zones");
    ASSERT_NE(zones, nullptr);
    std::string error;
    zones->AddTagByString(inside, &error);
    EXPECT_TRUE(error.empty()) << error;
  }
  std::string StartZones() const {
    const kav::TKavXMLTag* levels = doc_.FindTag("Levels");
    const kav::TKavParserAttribute* a = levels ? levels->GetAttributeByName("StartZones") : nullptr;
    return a ? a->Value : std::string();
  }

  // The zone's picture rectangle on the screen: its centre.
  TPoint Centre(int id) const {
    const TPoint pos = PairOf(ZoneValue(id, "PosPicture"));
    const TPoint size = PngSize(copy_.FindGameFile(ZoneValue(id, "Picture")));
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
    const std::string point = ZoneValue(id, "PosPers");
    const kav::TKavXMLTag* list = doc_.FindTag("InPoints");
    if (point.empty() || !list) return {};
    std::vector<TPoint> points;
    static const std::regex kPair(R"(\((-?\d+),(-?\d+)\))");
    for (auto it = std::sregex_iterator(list->Text.begin(), list->Text.end(), kPair); it != std::sregex_iterator(); ++it)
      points.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
    const auto i = static_cast<std::size_t>(std::stoi(point));
    return i < points.size() ? TPoint{points[i].X, points[i].Y - 40} : TPoint{};
  }

 private:
  static void Set(kav::TKavXMLTag& tag, const std::string& name, const std::string& value) {
    if (kav::TKavParserAttribute* a = tag.GetAttributeByName(name))
      a->SetValue(value);
    else
      tag.AddAttribute(name, value);
  }
  kav::TKavXMLTag* Level(int index) const {
    const kav::TKavXMLTag* levels = doc_.FindTag("Levels");
    if (!levels) return nullptr;
    int n = 0;
    for (const auto& tag : levels->Tags)
      if (tag->Name == "Level" && n++ == index) return tag.get();
    return nullptr;
  }
  kav::TKavXMLTag* ZoneTag(int id) const {
    const kav::TKavXMLTag* zones = doc_.FindTag("Zones");
    if (!zones) return nullptr;
    for (const auto& tag : zones->Tags) {
      const kav::TKavParserAttribute* zoneId = tag->GetAttributeByName("ID");
      if (tag->Name == "Zone" && zoneId && zoneId->Value == std::to_string(id)) return tag.get();
    }
    return nullptr;
  }
  std::string ZoneValue(int id, const std::string& name) const {
    const kav::TKavXMLTag* zone = ZoneTag(id);
    const kav::TKavParserAttribute* a = zone ? zone->GetAttributeByName(name) : nullptr;
    return a ? a->Value : std::string();
  }

  kav::test::CopiedInstall& copy_;
  std::string name_;
  kav::TKavParser doc_;
  bool loaded_ = false;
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
    EXPECT_GE(p.X, 0) << "a position the scene or window file does not give";
    return At(ms, "click " + std::to_string(p.X) + " " + std::to_string(p.Y));
  }
  TScript& Snapshot(long ms, const std::string& name) { return At(ms, "snapshot " + SnapshotPath(name)); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Title Play, Continue's Play saved, Enter on the map, the day's two windows: play begins
// at about 4600.
constexpr const char* kContinue =
    "2600 expect WTitle\n2700 click 134 234\n2800 expect WContinue\n2900 click 400 330\n2920 expect WMap\n2920 key 13\n"
    "3900 expect WBeforeLevel\n4000 key 13\n4500 expect WAboutCustomer\n4600 key 13\n5100 expect WGame\n";
constexpr const char* kNewPlayer = "2600 expect WYourName\n2700 text Anna\n2800 key 13\n2900 quit\n";
constexpr const char* kEnvironment =
    "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TAVORIN_FRAME_MS=20 "
    "TAVORIN_SEED=1 TAVORIN_EXIT_AFTER_MS=120000 ";

// The first customer sits on seat 101 at about 11.2 s; carried to the booth and the
// heroine sent there, its casting window opens at about 16.6 s.
constexpr long kCarry = 12000, kWindowOpen = 18000;

class SelectRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    copy_ = CopyInstallation();
    ASSERT_TRUE(copy_->Error().empty()) << copy_->Error();
    scene_ = std::make_unique<TSceneEdit>(*copy_, "Scene1.xml");
    ASSERT_TRUE(scene_->Loaded());
  }
  // The day's wishes: the role booth, then the film set; a day of `seconds`, no litter.
  void MakeDay(const std::string& seconds = "600") {
    scene_->SetParam(kLevel, "Prop", "100 0 0 100 0 20 50 50");
    scene_->SetParam(kLevel, "LevelTime", seconds);
    scene_->SetParam(kLevel, "PGarbage", "0");
    scene_->Save();
  }
  // A player made through the name prompt, standing at the day with the first day's
  // stations and `more` owned, the debug keys on.
  void MakePlayer(const std::string& more = "") {
    Play(kNewPlayer);
    ASSERT_EQ(exitCode_, 0) << Output();
    SetValue("Players.dat", "CurrentLevel", std::to_string(kLevel));
    SetValue("Players.dat", "Upgrades", scene_->StartZones() + more);
    SetValue("options.cfg", "DebugMode", "913");
  }
  std::string Play(const std::string& script) {
    std::ofstream(Path("input.txt"), std::ios::trunc) << script;
    exitCode_ = Run(*copy_, std::string(kEnvironment) + "TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // The start of every run: the seated customer carried to `station` (the role booth by
  // default), the heroine sent after it.
  TScript ToTheBooth(int station = 20) const {
    TScript script(kContinue);
    script.Click(kCarry, scene_->CustomerAt(101)).Click(kCarry + 400, scene_->DropAt(station));
    script.Click(kCarry + 1000, scene_->Centre(station));
    return script;
  }
  // The copy's customer type: the hearts it arrives with and its most.
  std::pair<int, int> HeartsOf(const std::string& type) const {
    const std::string pers = copy_->ReadGameFile("Pers.xml");
    const std::size_t at = pers.find("<Pers ID=\"" + type + "\"");
    if (at == std::string::npos) return {-1, -1};
    const std::size_t patient = pers.find("<Patient ", at);
    const std::string tag = pers.substr(patient, pers.find('>', patient) - patient);
    return {std::stoi(kav::test::AttributeOf(tag, "IconCount")), std::stoi(kav::test::AttributeOf(tag, "MaxIconCount"))};
  }
  int MostHearts(const std::string& type) const { return HeartsOf(type).second; }
  // Station `station` retyped to `sceneType` (the scene file's name of the type) and the
  // first episode's second service made `service` (the service table's name), wished
  // first by every customer; no litter.
  void WishedFirst(int station, const std::string& sceneType, const std::string& service) {
    scene_->SetZoneType(station, sceneType);
    scene_->SetParam(kLevel, "Prop", "0 100 0 0 100 20 50 50");
    scene_->SetParam(kLevel, "PGarbage", "0");
    scene_->Save();
    kav::TKavParser zones;
    ASSERT_TRUE(zones.LoadFromString(copy_->ReadGameFile("Zones.xml")));
    kav::TKavXMLTag* first = zones.FindTag("Episode");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetTag(1), nullptr);
    first->GetTag(1)->GetAttributeByName("ZType")->SetValue(service);
    std::ostringstream out;
    zones.SaveToStream(out);
    copy_->PutGameFile("Zones.xml", out.str());
  }

  std::unique_ptr<kav::test::CopiedInstall> copy_;
  std::unique_ptr<TSceneEdit> scene_;
  int exitCode_ = -1;
};

// ---- Reading the outcome -------------------------------------------------------------------

// "TGame.SelectResult (type, right|wrong, h -> h')" at `index`: its parts.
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

// The customer type of the window opened by the line "TGame.ShowSelect (t, zone, type) - Done".
std::string TypeShown(const std::string& line) {
  std::smatch m;
  return std::regex_search(line, m, std::regex(R"(ShowSelect \(\d+, \d+, (\w+)\) - Done)")) ? m[1].str() : "";
}

// The number after `key` in the first line from `from` on that has it; -1 when none.
int NumberAfter(const std::vector<TLogLine>& lines, const std::string& key, long from = 0) {
  const long i = IndexOf(lines, key, from);
  if (i < 0) return -1;
  const std::string& text = lines[static_cast<std::size_t>(i)].Text;
  return std::stoi(text.substr(text.find(key) + key.size()));
}

// ---- Casting, then the small role ----------------------------------------------------------

// The centre of face button `n` of a role window.
TPoint Face(const std::string& window, int n) { return ButtonCentre(window, window + "_BSelect" + std::to_string(n)); }

class CastingRun : public SelectRun {
 protected:
  // A run that clicks face `slot` of the casting window, carries the customer out of the
  // booth onto the film set, sends the heroine there and clicks the small role's first
  // pictogram. `tag` names its snapshots.
  std::string PlayCasting(int slot, const std::string& tag) {
    TScript script = ToTheBooth();
    script.At(kWindowOpen, "expect WSelectRole").Snapshot(kWindowOpen + 100, "casting-" + tag + ".png");
    script.Click(kWindowOpen + 1000, Face("WSelectRole", slot)).At(kWindowOpen + 1020, "expect WGame");
    // Out of the booth at about 24.4 s, wanting the film set; its take ends at about
    // 32.6 s; the small-role window opens at about 36.1 s.
    script.Click(26000, scene_->CustomerAt(20)).Click(26400, scene_->DropAt(30));
    script.Click(34000, scene_->Centre(30));
    script.At(38000, "expect WSelectRoleSmall").Snapshot(38100, "small-role-" + tag + ".png");
    script.Click(39000, Face("WSelectRoleSmall", 1)).At(39020, "expect WGame").At(40000, "quit");
    return Play(script.Text());
  }
  // The casting window of a run: its lines up to the click, with their times.
  static std::vector<TLogLine> Layout(const std::vector<TLogLine>& lines) {
    std::vector<TLogLine> layout;
    const long shown = IndexOf(lines, "TGame.ShowSelect (2, 20, ");
    for (long i = IndexOf(lines, "TGame.ServeCustomer "); i >= 0 && i <= shown; ++i)
      layout.push_back(lines[static_cast<std::size_t>(i)]);
    return layout;
  }
  // The casting outcome after face `slot` was clicked, with `right` the logged slot.
  void CheckCasting(const std::vector<TLogLine>& lines, int slot, int right, const std::string& tag) {
    const long shown = IndexOf(lines, "TGame.ShowSelect (2, 20, ");
    ASSERT_GE(shown, 0);
    ExpectSnapshot(lines, "casting-" + tag + ".png", shown);
    const long clicked = IndexOf(lines, "WSelectRole_BSelect" + std::to_string(slot) + "_MouseUp", shown);
    ASSERT_GT(clicked, shown);
    const long result = IndexOf(lines, "TGame.SelectResult (", shown);
    EXPECT_EQ(result, clicked + 1) << "the click settles it at once";
    const TResult r = ResultAt(lines, result);
    const int most = MostHearts(TypeShown(lines[static_cast<std::size_t>(shown)].Text));
    ASSERT_GT(most, 0);
    EXPECT_EQ(r.Type, 2);
    EXPECT_EQ(r.Kind, slot == right ? "right" : "wrong");
    EXPECT_EQ(r.After, slot == right ? std::min(r.Before + 1, most) : r.Before - 1);
    // The next frame has the agency on top again; the customer walks into the booth.
    const long back = IndexOf(lines, ": the top window is WGame", result);
    EXPECT_GT(back, result);
    EXPECT_EQ(MsAt(lines, back) - MsAt(lines, clicked), 20);
    EXPECT_GE(IndexOf(lines, "TGame.SetPersPos inside ", result), 0);
  }
  // The small role: button 1 is right iff the window put the right pictogram there;
  // right gains two hearts, at most the type's most, wrong costs one.
  void CheckSmallRole(const std::vector<TLogLine>& lines, const std::string& tag) {
    const long shown = IndexOf(lines, "TGame.ShowSelect (3, 30, ");
    ASSERT_GE(shown, 0);
    ExpectSnapshot(lines, "small-role-" + tag + ".png", shown);
    const int inky = NumberAfter(lines, "TGame.FillIconForRoleSmall SelectInkyIcon = ");
    EXPECT_GE(inky, 1);
    EXPECT_LE(inky, 3);
    const long clicked = IndexOf(lines, "WSelectRoleSmall_BSelect1_MouseUp", shown);
    ASSERT_GT(clicked, shown);
    const TResult r = ResultAt(lines, IndexOf(lines, "TGame.SelectResult (", clicked));
    const int most = MostHearts(TypeShown(lines[static_cast<std::size_t>(shown)].Text));
    EXPECT_EQ(r.Type, 3);
    EXPECT_EQ(r.Kind, inky == 1 ? "right" : "wrong");
    EXPECT_EQ(r.After, inky == 1 ? std::min(r.Before + 2, most) : r.Before - 1);
    const long back = IndexOf(lines, ": the top window is WGame", clicked);
    EXPECT_GT(back, clicked);
    EXPECT_EQ(MsAt(lines, back) - MsAt(lines, clicked), 20);
  }
};

// A first run clicks face 1 and logs where the right face was; a second run replays the
// same input, lays the window out alike and clicks the other kind of answer. Both go on
// to the small role on the film set.
TEST_F(CastingRun, RightAndWrongFaceThenTheSmallRole) {
  MakeDay();
  MakePlayer();
  const std::string first = PlayCasting(1, "first");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(first), 0) << first;
  const std::vector<TLogLine> a = TimedLines(first);
  const int right = NumberAfter(a, "right slot = ");
  ASSERT_GE(right, 1) << first;
  ASSERT_LE(right, 5);
  {
    SCOPED_TRACE("first run: face 1");
    CheckCasting(a, 1, right, "first");
    CheckSmallRole(a, "first");
  }
  const int other = right == 1 ? 2 : right;
  const std::string second = PlayCasting(other, "second");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(second), 0) << second;
  const std::vector<TLogLine> b = TimedLines(second);
  {
    SCOPED_TRACE("second run: face " + std::to_string(other));
    const std::vector<TLogLine> la = Layout(a), lb = Layout(b);
    ASSERT_FALSE(la.empty());
    ASSERT_EQ(la.size(), lb.size()) << "the fixed clock lays the window out alike";
    for (std::size_t i = 0; i < la.size(); ++i) {
      EXPECT_EQ(la[i].Text, lb[i].Text);
      EXPECT_EQ(la[i].Ms, lb[i].Ms) << la[i].Text;
    }
    CheckCasting(b, other, right, "second");
    CheckSmallRole(b, "second");
  }
}

// ---- The day runs on under the window ------------------------------------------------------

// A two-minute day, so that the clock's picture moves on every ten seconds: with the
// casting window open, two snapshots ten seconds apart show the clock moved, and the
// log the next customer come in and sit down between them; after the answer the heroine serves that customer at the
// second booth the same way.
TEST_F(SelectRun, TheDayRunsOnUnderTheCastingWindow) {
  MakeDay("120");
  MakePlayer(" 21");
  TScript script = ToTheBooth();
  script.Snapshot(kWindowOpen - 500, "runs-on-before.png").Snapshot(kWindowOpen + 9500, "runs-on-after.png");
  script.At(kWindowOpen + 10000, "expect WSelectRole").Click(kWindowOpen + 10500, Face("WSelectRole", 1));
  // The customer seated meanwhile, to the second booth, and the heroine after it.
  script.Click(kWindowOpen + 11000, scene_->CustomerAt(101)).Click(kWindowOpen + 11400, scene_->DropAt(21));
  script.Click(kWindowOpen + 12000, scene_->Centre(21)).At(kWindowOpen + 18000, "expect WSelectRole");
  script.Click(kWindowOpen + 18500, Face("WSelectRole", 1)).At(kWindowOpen + 19000, "quit");
  const std::string log = Play(script.Text());
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(log), 0) << log;
  const std::vector<TLogLine> lines = TimedLines(log);
  const long shown = IndexOf(lines, "TGame.ShowSelect (2, 20, ");
  ASSERT_GE(shown, 0) << log;
  const long before = IndexOf(lines, "snapshot " + SnapshotPath("runs-on-before.png"));
  const long after = IndexOf(lines, "snapshot " + SnapshotPath("runs-on-after.png"));
  const long answered = IndexOf(lines, "TGame.SelectResult (2, ", shown);
  ASSERT_GT(before, shown) << "the window was open at the first snapshot";
  ASSERT_GT(after, before);
  ASSERT_GT(answered, after) << "and still open at the second";
  EXPECT_EQ(MsAt(lines, after) - MsAt(lines, before), 10000);
  EXPECT_GE(CountOf(lines, "TGame.DrawProgress (Clock", before, after), 1) << "the clock moved on";
  EXPECT_GE(CountOf(lines, "TGame.AddNewPersOut customer ", before, after), 1) << "a customer came in";
  const long seated = IndexOf(lines, "TGame.SetPersPos seated ", before);
  EXPECT_GT(seated, before);
  EXPECT_LT(seated, after);
  TImage a, b;
  ExpectSnapshot(lines, "runs-on-before.png", shown, &a);
  ExpectSnapshot(lines, "runs-on-after.png", seated, &b);
  // The seats lie under the window; the clock above it shows its next picture.
  if (a.W > 0 && b.W > 0) {
    EXPECT_GT(b.Differing(a, WidgetRect("WGame", "WGame_TFStandart_LClock")), 20) << "the clock's picture";
  }
  // The heroine walks on to the second booth and serves its customer the same way.
  const long walk = IndexOf(lines, "TGame.ActionJen zone 21 ", answered);
  EXPECT_GT(walk, answered) << "her next walk";
  const long second = IndexOf(lines, "TGame.ShowSelect (2, 21, ", walk);
  EXPECT_GT(second, walk);
  EXPECT_GT(IndexOf(lines, "TGame.SelectResult (2, ", second), second);
}

// ---- No right answer -----------------------------------------------------------------------

// The copy's role list without the roles of the day's film: the booth's choice cannot be
// laid out, so no window opens, the choice is wrong at once and the customer walks into
// the booth; the program ends normally.
TEST_F(SelectRun, NoRoleForTheDaysFilmSettlesWrongWithoutAWindow) {
  MakeDay();
  kav::TKavParser roles;
  ASSERT_TRUE(roles.LoadFromString(copy_->ReadGameFile("Roles.xml")));
  kav::TKavXMLTag* list = roles.FindTag("Roles");
  ASSERT_NE(list, nullptr);
  int removed = 0;
  for (int i = static_cast<int>(list->Tags.size()) - 1; i >= 0; --i) {
    const kav::TKavParserAttribute* film = list->GetTag(i)->GetAttributeByName("FilmID");
    if (film && film->Value == "1") {
      list->DeleteTag(i);
      ++removed;
    }
  }
  ASSERT_GT(removed, 0);
  std::ostringstream out;
  roles.SaveToStream(out);
  copy_->PutGameFile("Roles.xml", out.str());
  MakePlayer();
  TScript script = ToTheBooth();
  // The heroine serves at about 16.5 s; a second later the agency is still on top.
  script.At(kWindowOpen - 400, "expect WGame").At(kWindowOpen + 3000, "quit");
  const std::string log = Play(script.Text());
  EXPECT_EQ(exitCode_, 0) << Output();
  const std::vector<TLogLine> lines = TimedLines(log);
  const long served = IndexOf(lines, "TGame.ServeCustomer ");
  ASSERT_GE(served, 0) << log;
  const long missing = IndexOf(lines, "ShowSelect not found role for ", served);
  EXPECT_EQ(missing, served + 1) << log;
  EXPECT_EQ(ErrorCount(log), 1) << "that line only";
  const TResult r = ResultAt(lines, IndexOf(lines, "TGame.SelectResult (", served));
  EXPECT_EQ(r.Type, 2);
  EXPECT_EQ(r.Kind, "wrong");
  EXPECT_EQ(r.After, r.Before - 1);
  EXPECT_EQ(CountOf(lines, "TGame.ShowSelect ("), 0) << "no window";
  const long back = IndexOf(lines, ": the top window is WGame", served);
  EXPECT_GT(back, served);
  EXPECT_GE(MsAt(lines, back) - MsAt(lines, served), 1000);
  EXPECT_GT(IndexOf(lines, "TGame.SetPersPos inside ", served), served) << "the customer walks on";
}

// ---- The camera ----------------------------------------------------------------------------

// The first fitting retyped to a camera station and the first episode's second service a
// camera, wished first: the seated customer carried in and the heroine sent after it
// opens the camera window at once. A first run logs the order of the four takes; a
// second run replays the same input, lays the window out alike, presses the right arrow
// until the sharp colour take shows and presses OK.
class CameraRun : public SelectRun {
 protected:
  static constexpr int kStation = 40;
  void MakeCameraDay() { WishedFirst(kStation, "Kamera", "ztKamera"); }
  std::string PlayCamera(int rightPresses, const std::string& tag) {
    TScript script = ToTheBooth(kStation);
    // The window opens at about 14.5 s.
    script.At(17000, "expect WSelectKamera").Snapshot(17100, "camera-" + tag + ".png");
    // Presses far enough apart not to make a double click.
    long at = 17500;
    for (int k = 0; k < rightPresses; ++k, at += 700)
      script.Click(at, ButtonCentre("WSelectKamera", "WSelectKamera_BRight"));
    if (rightPresses > 0) {
      script.Snapshot(at, "camera-" + tag + "-chosen.png");
      script.Click(at + 300, ButtonCentre("WSelectKamera", "WSelectKamera_BOK")).At(at + 320, "expect WGame");
    }
    script.At(at + 1000, "quit");
    return Play(script.Text());
  }
};

TEST_F(CameraRun, TheSharpColourTakeIsRight) {
  MakeCameraDay();
  MakePlayer();
  const std::string first = PlayCamera(0, "first");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(first), 0) << first;
  const std::vector<TLogLine> a = TimedLines(first);
  const long order = IndexOf(a, "TGame.FillIconForKamera order = ");
  ASSERT_GE(order, 0) << first;
  std::istringstream in(a[static_cast<std::size_t>(order)].Text.substr(32));
  std::vector<int> takes;
  for (int v = 0; in >> v;) takes.push_back(v);
  ASSERT_EQ(takes.size(), 4u) << a[static_cast<std::size_t>(order)].Text;
  const int presses = static_cast<int>(std::find(takes.begin(), takes.end(), 0) - takes.begin());
  ASSERT_GE(presses, 1) << "the first take shown is never the right one";
  ASSERT_LE(presses, 3);
  const std::string second = PlayCamera(presses, "second");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(second), 0) << second;
  const std::vector<TLogLine> b = TimedLines(second);
  const long shown = IndexOf(b, "TGame.ShowSelect (19, ");
  ASSERT_GE(shown, 0) << second;
  EXPECT_EQ(b[static_cast<std::size_t>(order)].Text, a[static_cast<std::size_t>(order)].Text) << "laid out alike";
  EXPECT_EQ(b[static_cast<std::size_t>(order)].Ms, a[static_cast<std::size_t>(order)].Ms);
  // (The log folds repeated lines into one "*n" line, so the presses are not counted.)
  EXPECT_GT(IndexOf(b, "WSelectKamera_BRight_MouseUp", shown), shown);
  const long ok = IndexOf(b, "WSelectKamera_BOK_MouseUp", shown);
  ASSERT_GT(ok, shown);
  const TResult r = ResultAt(b, IndexOf(b, "TGame.SelectResult (", ok));
  const std::string type = TypeShown(b[static_cast<std::size_t>(shown)].Text);
  EXPECT_EQ(r.Type, 19);
  EXPECT_EQ(r.Kind, "right");
  EXPECT_EQ(r.After, std::min(HeartsOf(type).first + 1, HeartsOf(type).second)) << "from the type's start";
  EXPECT_GT(IndexOf(b, ": the top window is WGame", ok), ok);
  // OK hidden until an arrow was pressed.
  TImage before, chosen;
  ExpectSnapshot(b, "camera-second.png", shown, &before);
  ExpectSnapshot(b, "camera-second-chosen.png", IndexOf(b, "WSelectKamera_BRight_MouseUp"), &chosen);
  if (before.W > 0 && chosen.W > 0) {
    std::vector<int> okRect = WidgetRect("WSelectKamera", "WSelectKamera_BOK", false);
    EXPECT_GT(chosen.Differing(before, okRect), 500) << "OK shows after an arrow";
  }
}

// ---- The sound track -----------------------------------------------------------------------

// The right middle track for the left track L and the right track R: each track is smooth
// or spiky on either side (1 smooth|smooth, 2 smooth|spiky, 3 spiky|smooth, 4 spiky|spiky),
// and the middle one goes on from L's right side and into R's left side.
int RightTrack(int l, int r) {
  const bool leftEndsSmooth = l == 1 || l == 3, rightStartsSmooth = r == 1 || r == 2;
  return leftEndsSmooth ? (rightStartsSmooth ? 1 : 2) : (rightStartsSmooth ? 3 : 4);
}

TEST(SoundTable, EveryPairHasTheTrackThatJoinsBothSides) {
  const int want[4][4] = {{1, 1, 2, 2}, {3, 3, 4, 4}, {1, 1, 2, 2}, {3, 3, 4, 4}};
  for (int l = 1; l <= 4; ++l)
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(RightTrack(l, r), want[l - 1][r - 1]) << l << " " << r;
}

// The first fitting retyped to a preview station and wished first: the customer plays
// its scene there and the heroine, waiting beside it, opens the sound window when the
// scene ends. A first run clicks the first track and OK; a second run replays the same
// input, clicks the track the logged left and right tracks call for, is snapshotted
// while that track flies to the middle and once it has landed, and presses OK.
class SoundRun : public SelectRun {
 protected:
  static constexpr int kStation = 40;
  // The window opens at about 17.6 s.
  static constexpr long kOpen = 18500;
  std::string PlaySound(int track, const std::string& tag) {
    TScript script = ToTheBooth(kStation);
    script.At(kOpen, "expect WSelectSound").Snapshot(kOpen, "sound-" + tag + ".png");
    script.Click(kOpen + 500, ButtonCentre("WSelectSound", "WSelectSound_L" + std::to_string(track)));
    // The track needs 300 ms to fly to the middle.
    script.Snapshot(kOpen + 600, "sound-" + tag + "-flying.png").Snapshot(kOpen + 1000, "sound-" + tag + "-landed.png");
    script.Click(kOpen + 1300, ButtonCentre("WSelectSound", "WSelectSound_BOK")).At(kOpen + 1320, "expect WGame");
    return Play(script.At(kOpen + 2000, "quit").Text());
  }
  // The outcome of a run that clicked `track`: right iff it is the table's.
  void CheckSound(const std::vector<TLogLine>& lines, int track, int right) {
    const long shown = IndexOf(lines, "TGame.ShowSelect (18, ");
    ASSERT_GE(shown, 0);
    const long chosen = IndexOf(lines, "WSelectSound_L" + std::to_string(track) + "_MouseUp", shown);
    const long ok = IndexOf(lines, "WSelectSound_BOK_MouseUp", shown);
    ASSERT_GT(chosen, shown);
    ASSERT_GT(ok, chosen);
    EXPECT_EQ(CountOf(lines, "TGame.SelectResult (", shown, ok), 0) << "the track alone settles nothing";
    const TResult r = ResultAt(lines, IndexOf(lines, "TGame.SelectResult (", ok));
    const std::pair<int, int> hearts = HeartsOf(TypeShown(lines[static_cast<std::size_t>(shown)].Text));
    EXPECT_EQ(r.Type, 18);
    EXPECT_EQ(r.Kind, track == right ? "right" : "wrong");
    EXPECT_EQ(r.After, track == right ? std::min(hearts.first + 1, hearts.second) : r.Before - 1);
    EXPECT_GT(IndexOf(lines, ": the top window is WGame", ok), ok);
  }
};

TEST_F(SoundRun, TheTrackThatJoinsBothNeighboursIsRight) {
  WishedFirst(kStation, "Preview", "ztPreview");
  MakePlayer();
  const std::string first = PlaySound(1, "first");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(first), 0) << first;
  const std::vector<TLogLine> a = TimedLines(first);
  const long drawn = IndexOf(a, "TGame.FillIconForSound L = ");
  ASSERT_GE(drawn, 0) << first;
  std::smatch m;
  const std::string text = a[static_cast<std::size_t>(drawn)].Text;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(L = ([1-4]) R = ([1-4])$)"))) << text;
  const int right = RightTrack(std::stoi(m[1]), std::stoi(m[2]));
  {
    SCOPED_TRACE("first run: track 1");
    CheckSound(a, 1, right);
  }
  const std::string second = PlaySound(right, "second");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(second), 0) << second;
  const std::vector<TLogLine> b = TimedLines(second);
  ASSERT_GT(b.size(), static_cast<std::size_t>(drawn));
  EXPECT_EQ(b[static_cast<std::size_t>(drawn)].Text, text) << "laid out alike";
  EXPECT_EQ(b[static_cast<std::size_t>(drawn)].Ms, a[static_cast<std::size_t>(drawn)].Ms);
  SCOPED_TRACE("second run: track " + std::to_string(right));
  CheckSound(b, right, right);
  // The middle stays empty while the track flies and shows it once it has landed; OK
  // shows with the first track clicked.
  const long chosen = IndexOf(b, "WSelectSound_L" + std::to_string(right) + "_MouseUp");
  TImage open, flying, landed;
  ExpectSnapshot(b, "sound-second.png", IndexOf(b, "TGame.ShowSelect (18, "), &open);
  ExpectSnapshot(b, "sound-second-flying.png", chosen, &flying);
  ExpectSnapshot(b, "sound-second-landed.png", chosen, &landed);
  EXPECT_EQ(MsAt(b, IndexOf(b, "snapshot " + SnapshotPath("sound-second-flying.png"))) - MsAt(b, chosen), 100);
  if (open.W > 0 && flying.W > 0 && landed.W > 0) {
    const std::vector<int> middle = WidgetRect("WSelectSound", "WSelectSound_LCenter", false);
    const std::vector<int> ok = WidgetRect("WSelectSound", "WSelectSound_BOK", false);
    EXPECT_GT(landed.Differing(open, middle), 1000) << "the track lies in the middle";
    EXPECT_LT(flying.Differing(open, middle), landed.Differing(open, middle) / 2) << "not before it has landed";
    EXPECT_GT(flying.Differing(open, ok), 500) << "OK shows";
    // A third of the way from the track clicked to the middle, 100 ms into its 300.
    const TPoint from = ButtonCentre("WSelectSound", "WSelectSound_L" + std::to_string(right));
    const TPoint to = ButtonCentre("WSelectSound", "WSelectSound_LCenter");
    const TPoint at{from.X + (to.X - from.X) / 3, from.Y + (to.Y - from.Y) / 3};
    EXPECT_GT(flying.Differing(open, {at.X - 20, at.Y - 10, at.X + 20, at.Y + 4}), 150) << "the track on its way";
  }
}

// ---- The photos ----------------------------------------------------------------------------

// One loose photo of the log: where it lies and the frame it belongs in.
struct TLoosePhoto {
  int Frame = -1;
  TPoint Spot;
};

// The three loose photos and the centres of the three frames' openings, from the log.
bool ReadPhotos(const std::vector<TLogLine>& lines, std::vector<TLoosePhoto>& photos, std::vector<TPoint>& frames) {
  static const std::regex kPhoto(R"(^TGame\.FillIconForPhoto photo ([1-3]) frame ([1-3]) at \((\d+),(\d+)\) turn -?\d+$)");
  static const std::regex kFrame(R"(^TGame\.FillIconForPhoto frame ([1-3]) at \((\d+),(\d+)\)$)");
  photos.assign(3, {});
  frames.assign(3, {});
  std::smatch m;
  for (const TLogLine& line : lines) {
    if (std::regex_match(line.Text, m, kPhoto))
      photos[static_cast<std::size_t>(std::stoi(m[1]) - 1)] = {std::stoi(m[2]), {std::stoi(m[3]), std::stoi(m[4])}};
    else if (std::regex_match(line.Text, m, kFrame))
      frames[static_cast<std::size_t>(std::stoi(m[1]) - 1)] = {std::stoi(m[2]), std::stoi(m[3])};
  }
  for (std::size_t n = 0; n < 3; ++n)
    if (photos[n].Frame < 0 || frames[n].X < 0) return false;
  return true;
}

// The first fitting retyped to a photo studio and wished first: the heroine sends the
// customer in, and when the shoot ends the photo window opens with three turned photos
// lying on the agency beside it. A first run presses the disabled OK; a second run
// replays the same input, drags each photo from its logged place onto the centre of
// its logged frame and presses OK; the page flies into the studio.
class PhotoRun : public SelectRun {
 protected:
  static constexpr int kStation = 40;
  // The window opens at about 19.5 s.
  static constexpr long kOpen = 20000;
  std::string PlayPhotos(const std::vector<TLoosePhoto>& photos, const std::vector<TPoint>& frames,
                         const std::string& tag) {
    TScript script = ToTheBooth(kStation);
    script.At(kOpen, "expect WSelectPhoto").Snapshot(kOpen, "photo-" + tag + ".png");
    const TPoint ok = ButtonCentre("WSelectPhoto", "WSelectPhoto_BOK");
    script.Click(kOpen + 300, ok).At(kOpen + 500, "expect WSelectPhoto");
    long at = kOpen + 700;
    for (const TLoosePhoto& photo : photos) {
      const TPoint to = frames[static_cast<std::size_t>(photo.Frame - 1)];
      script.At(at, "move " + std::to_string(photo.Spot.X) + " " + std::to_string(photo.Spot.Y)).At(at + 100, "down left");
      script.At(at + 200, "move " + std::to_string((photo.Spot.X + to.X) / 2) + " " + std::to_string((photo.Spot.Y + to.Y) / 2));
      script.At(at + 300, "move " + std::to_string(to.X) + " " + std::to_string(to.Y)).At(at + 400, "up left");
      at += 600;
    }
    if (!photos.empty()) {
      script.Snapshot(at, "photo-" + tag + "-filled.png");
      script.Click(at + 300, ok).Snapshot(at + 450, "photo-" + tag + "-closing.png").At(at + 500, "expect WGame");
    }
    return Play(script.At(at + 1000, "quit").Text());
  }
};

TEST_F(PhotoRun, EachPhotoDraggedIntoItsFrameIsRight) {
  WishedFirst(kStation, "Foto", "ztFoto");
  MakePlayer();
  const std::string first = PlayPhotos({}, {}, "first");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(first), 0) << first;
  const std::vector<TLogLine> a = TimedLines(first);
  const long shown = IndexOf(a, "TGame.ShowSelect (5, ");
  ASSERT_GE(shown, 0) << first;
  {
    SCOPED_TRACE("first run: OK before any photo lies in a frame");
    EXPECT_EQ(CountOf(a, "WSelectPhoto_BOK_MouseUp", shown), 0);
    EXPECT_EQ(CountOf(a, "TGame.SelectResult (", shown), 0);
  }
  std::vector<TLoosePhoto> photos;
  std::vector<TPoint> frames;
  ASSERT_TRUE(ReadPhotos(a, photos, frames)) << first;
  const std::string second = PlayPhotos(photos, frames, "second");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(second), 0) << second;
  const std::vector<TLogLine> b = TimedLines(second);
  std::vector<TLoosePhoto> again;
  std::vector<TPoint> framesAgain;
  ASSERT_TRUE(ReadPhotos(b, again, framesAgain)) << second;
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(again[n].Frame, photos[n].Frame) << "laid out alike";
    EXPECT_EQ(again[n].Spot.X, photos[n].Spot.X);
    EXPECT_EQ(framesAgain[n].X, frames[n].X);
    EXPECT_EQ(framesAgain[n].Y, frames[n].Y);
  }
  // Each photo lands in its frame, in the order dragged.
  long at = IndexOf(b, "TGame.ShowSelect (5, ");
  ASSERT_GE(at, 0);
  const long opened = at;
  for (std::size_t n = 0; n < 3; ++n) {
    const long in = IndexOf(b, "TGame.WSelectPhoto photo " + std::to_string(n + 1) + " in frame " +
                                   std::to_string(photos[n].Frame), at);
    EXPECT_GT(in, at) << "photo " << n + 1;
    at = std::max(at, in);
  }
  const long ok = IndexOf(b, "WSelectPhoto_BOK_MouseUp", opened);
  ASSERT_GT(ok, at);
  const TResult r = ResultAt(b, IndexOf(b, "TGame.SelectResult (", ok));
  const std::pair<int, int> hearts = HeartsOf(TypeShown(b[static_cast<std::size_t>(opened)].Text));
  EXPECT_EQ(r.Type, 5);
  EXPECT_EQ(r.Kind, "right");
  EXPECT_EQ(r.After, std::min(hearts.first + 1, hearts.second));
  EXPECT_GT(IndexOf(b, ": the top window is WGame", ok), ok);
  // OK is disabled while the frames are empty and enabled once they are filled; 150 ms
  // after it the page flies into the studio, the agency on top again.
  TImage open, filled, closing;
  ExpectSnapshot(b, "photo-second.png", opened, &open);
  ExpectSnapshot(b, "photo-second-filled.png", at, &filled);
  ExpectSnapshot(b, "photo-second-closing.png", ok, &closing);
  if (open.W > 0 && filled.W > 0 && closing.W > 0) {
    const std::vector<int> okRect = WidgetRect("WSelectPhoto", "WSelectPhoto_BOK", false);
    EXPECT_GT(filled.Recoloured(open, okRect), 1500) << "OK enabled";
    for (std::size_t n = 0; n < 3; ++n) {
      const TPoint c = photos[n].Spot;
      EXPECT_GT(filled.Differing(open, {c.X - 20, c.Y - 20, c.X + 20, c.Y + 20}), 200) << "photo " << n + 1 << " taken away";
    }
    for (std::size_t n = 0; n < 3; ++n) {
      const TPoint c = frames[n];
      EXPECT_GT(filled.Differing(open, {c.X - 30, c.Y - 30, c.X + 30, c.Y + 30}), 600)
          << "frame " << n + 1 << " shows the photo in place of its silhouette";
    }
    int moved = 0;
    for (const TPoint& c : frames) moved += closing.Differing(filled, {c.X - 40, c.Y - 40, c.X + 40, c.Y + 40});
    EXPECT_GT(moved, 3000) << "the page is on its way";
  }
}

// ---- The snack bar -------------------------------------------------------------------------

// A burger bar added to the scene in place of the second fitting and owned, every
// customer wishing the fitting first and ordering a burger after it; every customer
// type arrives with two hearts fewer than its most, so that a right burger shows.
// The customer out of the fitting logs its order and waits there; the heroine sent to it
// opens the snack-bar window. A first run presses Escape: the window closes without a
// choice and the customer waits again. A second run replays the same input, lays the
// logged order on the tray ingredient by ingredient and presses OK: the heroine fetches
// the tray from the bar and hands it over, right, one heart more.
class BurgerRun : public SelectRun {
 protected:
  static constexpr int kFitting = 40;
  // The order is logged at about 19.7 s; the heroine, still beside the fitting, opens
  // the window at once.
  static constexpr long kSend = 20000, kOpen = 21000;
  void MakeBurgerDay() {
    scene_->SetParam(kLevel, "Prop", "0 0 100 0 100 20 50 50");
    scene_->SetParam(kLevel, "PGarbage", "0");
    scene_->SetParam(kLevel, "PBurger", "100");
    scene_->AddZone(
        R"(Zone ID="152" Type="Burger" PosPicture="660,146" Picture="Snack_Bar.png" PictureZonaFill="Snack_BarFill.png" )"
        R"(PictureFrame="Snack_BarFrame.png" CheckPos="6,20" PosJen="15" UnVisibleIfZone="41")");
    scene_->Save();
    kav::TKavParser pers;
    ASSERT_TRUE(pers.LoadFromString(copy_->ReadGameFile("Pers.xml")));
    int lowered = 0;
    LowerHearts(pers, lowered);
    ASSERT_GT(lowered, 0);
    std::ostringstream out;
    pers.SaveToStream(out);
    copy_->PutGameFile("Pers.xml", out.str());
    MakePlayer(" 152");
  }
  static void LowerHearts(kav::TKavXMLTag& tag, int& lowered) {
    if (tag.Name == "Patient") {
      kav::TKavParserAttribute* start = tag.GetAttributeByName("IconCount");
      const kav::TKavParserAttribute* most = tag.GetAttributeByName("MaxIconCount");
      if (start && most) {
        start->SetValue(std::to_string(std::max(1, std::stoi(most->Value) - 2)));
        ++lowered;
      }
    }
    for (const auto& child : tag.Tags) LowerHearts(*child, lowered);
  }
  // Escape when `order` is empty, else the order laid on the tray and OK.
  std::string PlayBurger(const std::vector<int>& order, const std::string& tag) {
    TScript script(kContinue);
    script.Click(kCarry, scene_->CustomerAt(101)).Click(kCarry + 400, scene_->DropAt(kFitting));
    script.Click(kCarry + 1000, scene_->Centre(kFitting)).Click(kSend, scene_->Centre(kFitting));
    script.At(kOpen, "expect WSelectBurger").Snapshot(kOpen, "burger-" + tag + ".png");
    if (order.empty()) {
      script.At(kOpen + 500, "key 27").At(kOpen + 600, "expect WGame");
      return Play(script.At(kOpen + 1500, "quit").Text());
    }
    long at = kOpen + 300;
    for (int id : order) {
      script.Click(at, ButtonCentre("WSelectBurger", "WSelectBurger_LBurger" + std::to_string(id + 1)));
      at += 500;
    }
    // Each ingredient needs 350 ms to fly onto the tray.
    script.Snapshot(at, "burger-" + tag + "-laid.png");
    script.Click(at + 300, ButtonCentre("WSelectBurger", "WSelectBurger_BOK")).At(at + 320, "expect WGame");
    return Play(script.At(at + 10000, "quit").Text());
  }
};

TEST_F(BurgerRun, TheOrderLaidOnTheTrayIsDeliveredAndEscapeClosesWithoutAChoice) {
  MakeBurgerDay();
  const std::string first = PlayBurger({}, "first");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(first), 0) << first;
  const std::vector<TLogLine> a = TimedLines(first);
  const long ordered = IndexOf(a, "TGame.GeneratePersBurger (");
  ASSERT_GE(ordered, 0) << first;
  const std::string orderLine = a[static_cast<std::size_t>(ordered)].Text;
  std::vector<int> order;
  {
    std::istringstream in(orderLine.substr(orderLine.find("order = ") + 8));
    for (int id; in >> id;) order.push_back(id);
  }
  ASSERT_GE(order.size(), 3u) << orderLine;
  const long shown = IndexOf(a, "TGame.ShowSelect (21, ", ordered);
  ASSERT_GT(shown, ordered) << first;
  {
    SCOPED_TRACE("first run: Escape");
    const long closed = IndexOf(a, "TGame.WSelectBurger closed without a choice", shown);
    ASSERT_GT(closed, shown);
    EXPECT_GE(MsAt(a, closed), kOpen + 500);
    EXPECT_GT(IndexOf(a, ": the top window is WGame", closed), closed);
    EXPECT_EQ(CountOf(a, "TGame.DeliverBurger ", shown), 0);
    EXPECT_EQ(CountOf(a, "WSelectBurger_BOK_MouseUp", shown), 0);
    ExpectSnapshot(a, "burger-first.png", shown);
  }
  const std::string second = PlayBurger(order, "second");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_EQ(ErrorCount(second), 0) << second;
  const std::vector<TLogLine> b = TimedLines(second);
  ASSERT_GT(b.size(), static_cast<std::size_t>(ordered));
  EXPECT_EQ(b[static_cast<std::size_t>(ordered)].Text, orderLine) << "the same order";
  const long opened = IndexOf(b, "TGame.ShowSelect (21, ", ordered);
  ASSERT_GT(opened, ordered) << second;
  const long ok = IndexOf(b, "TGame.WSelectBurger_BOK_MouseUp tray = ", opened);
  ASSERT_GT(ok, opened) << second;
  std::string list;
  for (int id : order) list += (list.empty() ? "" : " ") + std::to_string(id);
  EXPECT_EQ(b[static_cast<std::size_t>(ok)].Text, "TGame.WSelectBurger_BOK_MouseUp tray = " + list);
  EXPECT_GT(IndexOf(b, ": the top window is WGame", ok), ok);
  // The heroine takes the tray at the bar and hands it over.
  const long taken = IndexOf(b, "TGame.SetPersPos heroine takes the tray", ok);
  EXPECT_GT(taken, ok);
  const long delivered = IndexOf(b, "TGame.DeliverBurger (", ok);
  ASSERT_GT(delivered, taken) << second;
  std::smatch m;
  const std::string text = b[static_cast<std::size_t>(delivered)].Text;
  ASSERT_TRUE(std::regex_match(text, m, std::regex(R"(^TGame\.DeliverBurger \((\w+)\) tray = ([\d ]+) order = ([\d ]+) (right|wrong) hearts (-?\d+) -> (-?\d+)$)")))
      << text;
  EXPECT_EQ(m[2], list);
  EXPECT_EQ(m[3], list);
  EXPECT_EQ(m[4], "right");
  EXPECT_EQ(std::stoi(m[6]), std::stoi(m[5]) + 1) << "one heart more";
  EXPECT_LE(std::stoi(m[6]), MostHearts(m[1]));
  TImage open, laid;
  ExpectSnapshot(b, "burger-second.png", opened, &open);
  ExpectSnapshot(b, "burger-second-laid.png", IndexOf(b, "WSelectBurger_LBurger" + std::to_string(order.back() + 1) + "_MouseUp"), &laid);
  if (open.W > 0 && laid.W > 0) {
    // The order panel's cream paper, where no ingredient of the order is drawn, in
    // place of the window's red.
    const std::vector<int> panel = WidgetRect("WSelectBurger", "WSelectBurger_LOrder", false);
    EXPECT_GT(open.Sum(panel[0] + 10, panel[1] + 55), 600) << "the order panel shows";
    const std::vector<int> tray = WidgetRect("WSelectBurger", "WSelectBurger_LTray1", false);
    EXPECT_GT(laid.Differing(open, {tray[0], tray[1] - 100, tray[2], tray[3]}), 1500) << "the burger stands on the tray";
  }
}

}  // namespace
