// The story scenes in the game, with a real scene on the real headless interface and
// sound engines over the small agency, and a clock the test moves: where a press in the
// state Dialog goes (the scene, the game, the widgets) while a balloon types and after,
// where the game goes when a scene ends (by its name and mode), the skip buttons, and
// the new game that opens with the story and reaches its first day even without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/dialog/TDialog.h"
#include "engine/sound/KavSound.h"
#include "game/GameEntry.h"
#include "game/StoryScene.h"
#include "tests/engine/dialog/DialogTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;
using kav::test::Obj;

// The play window as the scenes use it: a backdrop label over the whole screen (it
// tells whether a press reached the widgets at all), the balloon, Skip, another button
// and the scene buttons of the tutorial, and the hidden line labels.
std::string StoryInterface() {
  const std::string shown = "True";
  return kav::test::Interface(
      Obj("TKavForm", "WGame", "", {{"Width", "800"}, {"Height", "600"}}) +
      Obj("TKavLabel", "WGame_LBack", "WGame",
          {{"Width", "800"}, {"Height", "600"}, {"Visible", shown},
           {"OnMouseUp", "ExecMethod Method=\"WGame_LBack_MouseUp\";"}}) +
      Obj("TKavEffectLabel", "WGame_LDialog1", "WGame",
          {{"Left", "40"}, {"Top", "150"}, {"Width", "200"}, {"Height", "80"}, {"OutputDelayTime", "30"}}) +
      Obj("TKavLabel", "WGame_BSkip", "WGame",
          {{"Left", "546"}, {"Top", "532"}, {"Width", "100"}, {"Height", "30"}, {"Visible", shown}}) +
      Obj("TKavLabel", "WGame_BOther", "WGame",
          {{"Left", "10"}, {"Top", "100"}, {"Width", "50"}, {"Height", "20"}, {"Visible", shown},
           {"OnMouseUp", "ExecMethod Method=\"WGame_BOther_MouseUp\";"}}) +
      Obj("TKavForm", "WDialogTexts", "") +
      Obj("TKavLabel", "WDialogTexts_L1", "WDialogTexts", {{"Caption", "Hello there"}}) +
      Obj("TKavLabel", "WDialogTexts_L2", "WDialogTexts", {{"Caption", "Second line"}}));
}

// Two balloon lines, each followed by an untimed pause, Skip and another click area,
// and a clean-up after EndForSkip that hides the balloon and waits under a timed pause.
constexpr const char* kTwoLines = R"(<Dialog>
  <CreateButton InterfaceObject="WGame_BSkip"/>
  <CreateButton InterfaceObject="WGame_BOther"/>
  <ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Caption="WDialogTexts_L1" Visible="True"/>
  <Pause Mouse="Left"/>
  <ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Caption="WDialogTexts_L2" Visible="True" Time="50"/>
  <Pause Mouse="Left"/>
  <EndForSkip/>
  <ChangeInterfaceObject InterfaceObject="WGame_LDialog1" Visible="False"/>
  <Pause Time="100000"/>
</Dialog>)";
constexpr int kFirstPause = 3, kSecondPause = 5, kEndForSkip = 6;

// A scene that starts a periodic sound and ends by itself.
constexpr const char* kShort = R"(<Dialog>
  <CreateButton InterfaceObject="WGame_BSkip"/>
  <PlaySound FileName="Step" Caption="Periodic" ID="450" Time="10"/>
  <Pause Time="200"/>
</Dialog>)";

// The sound as the game asks for it: the events, and the music loaded and changed to.
class TStorySound : public day_test::TRecordingSound {
 public:
  std::vector<std::string> Loaded, Changed;
  void ChangeMusic(const std::string& name) override { Changed.push_back(name); }
  void LoadMusic(const std::string& name) override { Loaded.push_back(name); }
};

class StoryScene : public day_test::WorkingDay {
 protected:
  StoryScene() {
    rig_.ui.Owner = &rig_.handlers;
    EXPECT_TRUE(rig_.Load(StoryInterface()));
    rig_.ui.ShowModal("WGame");
    rig_.handlers.Register("WGame_LBack_MouseUp", [this](kav::TKavObject*) { ++widgetPresses_; });
    rig_.handlers.Register("WGame_BOther_MouseUp", [this](kav::TKavObject*) { ++otherPresses_; });
    folder_.Write("Step.wav", kav::test::SilentWav());
    folder_.Write("Sounds.xml", "<Sounds><Step>Step.wav</Step></Sounds>");
    engineSound_.LoadSoundsEventsFromFile("Sounds.xml", folder_.Dir(), true);
    services_.Interface = &rig_.ui;
    services_.SoundEngine = &engineSound_;
    services_.Sound = &sound_;
    services_.Player = &player_;
    services_.LoadingBar = [this](int percent) { loadingBar_.push_back(percent); };
    for (const char* w : {"WGame_BSkipDialog", "WGame_BMenu", "WGame_TFStandart", "WResource_TFZones_LBooth"})
      windows_.Objects.insert(w);
    for (const char* frame : {"MemorySurface", "BackGround"}) surfaces_.CreateSurface(frame, 800, 600, "", false, 200);
  }
  ~StoryScene() override { game_.FreeDialog(); }  // the scene goes before the engines it uses

  // A scene file of the game folder's Data/Dialogs/, indexed with the rest.
  void WriteDialog(const std::string& name, const std::string& text) {
    folder_.Write("Data/Dialogs/" + name, text);
    Reindex();
  }
  void Reindex() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
    files_.IndexFolder(paths);
  }
  // The error and warning lines, but for the gameplay pictures the small game folder
  // lacks.
  std::vector<std::string> Problems() {
    std::vector<std::string> out;
    for (const char kind : {'E', 'W'})
      for (const std::string& l : Lines(kind))
        if (l.find("LoadSurfFromFileOrFileFolder") == std::string::npos) out.push_back(l);
    return out;
  }
  // One frame as the program runs it: the interface, then the state's tick.
  void Frame(Tick ms = 16) {
    now_ += ms;
    rig_.ui.UpDateObjects(now_);
    if (game_.State == TGameState::Dialog) game_.TickDialog();
    else if (game_.State == TGameState::AfterDialog) game_.TickAfterDialog();
  }
  void Frames(Tick ms) {
    for (Tick t = 0; t < ms; t += 16) Frame();
  }
  // A press as the frame gives it: PassToWidgets set, then the state's handler.
  void Press(int x, int y) {
    game_.PassToWidgets = true;
    game_.MouseDownDialog(kav::TMouseButton::mbLeft, kav::ssLeft, x, y);
  }
  // The scene over the level read (episode 1, level 0), started from `from`.
  void StartOver(TGameState from, const std::string& name, std::uint8_t mode, const char* text = kTwoLines) {
    ASSERT_TRUE(Load(episode_test::kScene));
    ASSERT_TRUE(game_.LoadLevel(0));
    WriteDialog("Story.xml", text);
    game_.State = from;
    game_.StartDialog("Story.xml", name, mode);
  }
  std::string Prop(const std::string& w, const std::string& p) { return windows_.GetProperty(w, p); }
  int Queued(const std::string& event) const {
    int n = 0;
    for (const kav::TSoundEffect& e : engineSound_.SoundEffects()) n += e.Event == event;
    return n;
  }

  kav::test::UiRig rig_;
  kav::TKavSound engineSound_;
  TStorySound sound_;
  day_test::TMemoryPlayer player_;
  std::vector<int> loadingBar_;
  int widgetPresses_ = 0, otherPresses_ = 0;
};

// ---- A press in the state Dialog --------------------------------------------------------

enum class THit { Skip, Other, None };
enum class TScene { Waits, GoesOn, Skipped };  // the first pause: still held, ended, skipped over

struct TPressCase {
  bool typing;        // the balloon still types its first line
  bool passClicks;    // the scene's PassClicksToWidgets
  TGameState prev;    // the state the scene was started from
  THit hit;
  TScene scene;       // what the scene does
  bool game;          // the press reaches play (LeftMouseDownInGame)
  bool router;        // the frame gives the press to the widgets (PassToWidgets)
  int pressed;        // presses the scene gives the widgets itself (down and up)
};

std::string Describe(const TPressCase& c) {
  const char* hit = c.hit == THit::Skip ? "skip area" : c.hit == THit::Other ? "other area" : "no area";
  return std::string(c.typing ? "typing" : "not typing") + ", " + (c.passClicks ? "pass" : "no pass") + ", from " +
         std::string(GameStateName(c.prev)) + ", " + hit;
}

constexpr TGameState kPlay = TGameState::GamePlay, kShop = TGameState::Shop, kTitle = TGameState::Title;
constexpr TScene kWaits = TScene::Waits, kOn = TScene::GoesOn, kSkipped = TScene::Skipped;
constexpr THit kSkip = THit::Skip, kOther = THit::Other, kNone = THit::None;

// Skip skips at any moment, and nothing else gets that press. Otherwise, while the
// balloon types, the scene sees nothing (the text is completed), play sees nothing, and
// the frame gives the press to the widgets as far as the scene lets clicks through,
// never over the shop. Once the line stands, a press ends the pause: from play it
// reaches play, over the shop the scene gives it to the widgets itself (when it lets
// clicks through), and only a click area other than Skip lets the frame give it to its
// widget.
const TPressCase kPressCases[] = {
    // typing  pass   prev    hit     scene     game   router pressed
    {true, true, kPlay, kSkip, kSkipped, false, false, 0},
    {true, true, kPlay, kOther, kWaits, false, true, 0},
    {true, true, kPlay, kNone, kWaits, false, true, 0},
    {true, true, kShop, kSkip, kSkipped, false, false, 0},
    {true, true, kShop, kOther, kWaits, false, false, 0},
    {true, true, kShop, kNone, kWaits, false, false, 0},
    {true, true, kTitle, kSkip, kSkipped, false, false, 0},
    {true, true, kTitle, kOther, kWaits, false, true, 0},
    {true, true, kTitle, kNone, kWaits, false, true, 0},
    {true, false, kPlay, kSkip, kSkipped, false, false, 0},
    {true, false, kPlay, kOther, kWaits, false, false, 0},
    {true, false, kPlay, kNone, kWaits, false, false, 0},
    {true, false, kShop, kSkip, kSkipped, false, false, 0},
    {true, false, kShop, kOther, kWaits, false, false, 0},
    {true, false, kShop, kNone, kWaits, false, false, 0},
    {true, false, kTitle, kSkip, kSkipped, false, false, 0},
    {true, false, kTitle, kOther, kWaits, false, false, 0},
    {true, false, kTitle, kNone, kWaits, false, false, 0},
    {false, true, kPlay, kSkip, kSkipped, false, false, 0},
    {false, true, kPlay, kOther, kOn, true, true, 0},
    {false, true, kPlay, kNone, kOn, true, false, 0},
    {false, true, kShop, kSkip, kSkipped, false, false, 0},
    {false, true, kShop, kOther, kOn, false, false, 1},
    {false, true, kShop, kNone, kOn, false, false, 1},
    {false, true, kTitle, kSkip, kSkipped, false, false, 0},
    {false, true, kTitle, kOther, kOn, false, true, 0},
    {false, true, kTitle, kNone, kOn, false, false, 0},
    {false, false, kPlay, kSkip, kSkipped, false, false, 0},
    {false, false, kPlay, kOther, kOn, true, true, 0},
    {false, false, kPlay, kNone, kOn, true, false, 0},
    {false, false, kShop, kSkip, kSkipped, false, false, 0},
    {false, false, kShop, kOther, kOn, false, false, 0},
    {false, false, kShop, kNone, kOn, false, false, 0},
    {false, false, kTitle, kSkip, kSkipped, false, false, 0},
    {false, false, kTitle, kOther, kOn, false, true, 0},
    {false, false, kTitle, kNone, kOn, false, false, 0},
};

class StoryScenePress : public StoryScene, public ::testing::WithParamInterface<TPressCase> {};

TEST_P(StoryScenePress, GoesWhereTheBlockThePassAndThePreviousStateSay) {
  const TPressCase& c = GetParam();
  SCOPED_TRACE(Describe(c));
  StartOver(c.prev, "Dialog_1", 2);
  ASSERT_TRUE(game_.Dialog);
  EXPECT_EQ(game_.State, TGameState::Dialog);
  EXPECT_EQ(game_.PrevState, c.prev);
  Frame();
  ASSERT_EQ(game_.Dialog->Current, kFirstPause) << "the first line shows and the scene waits";
  EXPECT_EQ(game_.TypingLabel, "WGame_LDialog1") << "the typing balloon blocks the presses";
  if (!c.typing) {
    Frames(600);  // 11 characters of 30 ms have typed
    EXPECT_EQ(game_.TypingLabel, "") << "the block ends with the typing";
  }
  game_.Dialog->PassClicksToWidgets = c.passClicks;
  game_.PressSeen = true;  // a left press in play clears it
  const int x = c.hit == THit::Skip ? 560 : c.hit == THit::Other ? 20 : 400;
  const int y = c.hit == THit::Skip ? 540 : c.hit == THit::Other ? 105 : 300;
  Press(x, y);

  EXPECT_EQ(game_.PassToWidgets, c.router);
  EXPECT_EQ(widgetPresses_, c.pressed);
  EXPECT_EQ(otherPresses_, c.hit == THit::Other ? c.pressed : 0);
  EXPECT_EQ(!game_.PressSeen, c.game);
  if (c.hit != THit::Skip) {
    EXPECT_FALSE(game_.Dialog->LabelTyping("WGame_LDialog1")) << "a press shows the whole line";
  }
  Frames(100);
  switch (c.scene) {
    case TScene::Waits: EXPECT_EQ(game_.Dialog->Current, kFirstPause); break;
    case TScene::GoesOn: EXPECT_EQ(game_.Dialog->Current, kSecondPause) << "the second line came"; break;
    case TScene::Skipped: EXPECT_GT(game_.Dialog->Current, kEndForSkip) << "the clean-up ran"; break;
  }
  EXPECT_EQ(game_.State, TGameState::Dialog);
}

INSTANTIATE_TEST_SUITE_P(Table, StoryScenePress, ::testing::ValuesIn(kPressCases));

// A second press before the next tick is held like a press while a balloon types: it
// reaches neither the scene nor, when the scene lets no clicks through, its widget.
// Skip is not held.
TEST_F(StoryScene, ASecondPressBeforeTheNextTickIsHeldFromTheScene) {
  StartOver(kTitle, "Dialog_1", 2);
  Frame();
  Frames(600);
  game_.Dialog->PassClicksToWidgets = false;
  Press(400, 300);
  EXPECT_FALSE(game_.PassToWidgets);
  Press(20, 105);
  EXPECT_FALSE(game_.PassToWidgets) << "held: the scene did not see the click area";
  Frame();
  Press(20, 105);
  EXPECT_TRUE(game_.PassToWidgets) << "after a tick the click area takes it";
  Press(560, 540);
  EXPECT_FALSE(game_.PassToWidgets);
  EXPECT_EQ(game_.Dialog->Current, kEndForSkip) << "Skip is never held";
}

// ---- The end of a scene ----------------------------------------------------------------

struct TEndCase {
  const char* name;
  std::uint8_t mode;
  TGameState prev;
  TGameState next;
  bool dayStarted;  // the first day began (the panel shown, the level's hint)
  bool map;         // the story map opened
};

// The opening story goes on to the first day, an episode's story to the map, any
// other scene back to where it was started from; the mode changes nothing of that.
const TEndCase kEndCases[] = {
    {"Dialog_Story_1", 2, kTitle, TGameState::GamePlay, true, false},
    {"Dialog_Story_1", 1, kTitle, TGameState::GamePlay, true, false},
    {"Dialog_Story_2", 2, TGameState::Map, TGameState::Map, false, true},
    {"Dialog_Story_7", 1, kTitle, TGameState::Map, false, true},
    {"Dialog_Story_12", 2, kTitle, TGameState::Map, false, true},
    {"Dialog_1", 1, kPlay, kPlay, false, false},
    {"Dialog_1", 2, kShop, kShop, false, false},
    {"Dialog_Story_", 2, kTitle, kTitle, false, false},
    {"Dialog_Story_0", 2, kTitle, kTitle, false, false},
    {"Dialog_Story_1b", 2, kPlay, kPlay, false, false},
    {"", 2, kTitle, kTitle, false, false},
};

class StorySceneEnd : public StoryScene, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(StorySceneEnd, TheNameDecidesWhatFollows) {
  const TEndCase& c = GetParam();
  SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(c.mode));
  windows_.SetProperty("WGame_BSkipDialog", "Visible", "True");
  windows_.SetProperty("WGame_BMenu", "Enabled", "False");
  StartOver(c.prev, c.name, c.mode, kShort);
  Frames(100);
  EXPECT_EQ(game_.State, TGameState::Dialog);
  EXPECT_EQ(Queued("Step"), 1) << "the scene's periodic sound is queued";
  ForgetLog();
  Frames(200);  // the end is reached, then AfterDialog is ticked
  EXPECT_EQ(game_.State, c.next);
  EXPECT_FALSE(game_.Dialog) << "the scene is freed";
  EXPECT_EQ(Queued("Step"), 0) << "its periodic sound is stopped";
  EXPECT_EQ(Prop("WGame_BSkipDialog", "Visible"), c.map ? "True" : "False");
  for (const char* absent : {"WGame_BSkipTutorial", "WGame_BNext", "WGame_IENext"})
    EXPECT_EQ(Prop(absent, "Visible"), "") << absent << " does not exist and is left alone";
  EXPECT_EQ(Prop("WGame_BMenu", "Enabled"), "True") << "the scene switched it off";
  EXPECT_EQ(!Hints("TGame.StartLevel (1-1)").empty(), c.dayStarted);
  EXPECT_EQ(loadingBar_, c.dayStarted ? std::vector<int>{0} : std::vector<int>{});
  EXPECT_EQ(Prop("WMap_TFStory", "Visible"), c.map ? "True" : "");
  EXPECT_EQ(windows_.TopWindow(), c.dayStarted ? "WGame" : c.map ? "WMap" : "");
  if (!c.map) {
    EXPECT_EQ(Problems(), std::vector<std::string>{});  // the small agency has no map pictures
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StorySceneEnd, ::testing::ValuesIn(kEndCases));

// ---- The frame ---------------------------------------------------------------------------

// Over a running level (mode 1) the frame shows the agency as play draws it under the
// scene; a scene alone (mode 2) shows the background and the scene only.
TEST_F(StoryScene, ModeOneDrawsTheLevelUnderTheScene) {
  for (const std::uint8_t mode : {1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    StartOver(kPlay, "Dialog_1", mode);
    surfaces_.FillSurfaceByValue("BackGround", 0);
    surfaces_.FillSurfaceByValue("MemorySurface", 200);
    game_.DrawDialog();
    const kav::TKavSurface* frame = surfaces_.GetSurface("MemorySurface");
    ASSERT_NE(frame, nullptr);
    // The decoration Deco.png (12 x 14, grey with a light first column) stands at (5, 6).
    const std::uint8_t shown = frame->Row(6 + 7)[(5 + 6) * 3], corner = frame->Row(599)[799 * 3];
    EXPECT_EQ(corner, 0) << "the background is copied first";
    if (mode == 1) {
      EXPECT_NE(shown, 0) << "the level's decoration is drawn";
    } else {
      EXPECT_EQ(shown, 0) << "nothing of the level is drawn";
    }
  }
}

// ---- Skip buttons ------------------------------------------------------------------------

// Both skip buttons skip the running scene to its clean-up, once; outside a scene they
// do nothing.
TEST_F(StoryScene, TheSkipButtonsSkipToTheCleanUpOnce) {
  kav::TKavHandlerTable handlers;
  TMethodRegistry methods;
  services_.UiHandlers = &handlers;
  services_.Methods = &methods;
  RegisterStoryScenes(services_, game_);
  for (const char* handler : {"WMap_TFDialog_BSkip_MouseUp", "WGame_BSkipDialog_MouseUp"}) {
    SCOPED_TRACE(handler);
    StartOver(kTitle, "Dialog_1", 2);
    Frame();
    ASSERT_EQ(game_.Dialog->Current, kFirstPause);
    EXPECT_TRUE(handlers.ExecMethod(handler, nullptr));
    EXPECT_EQ(game_.Dialog->Current, kEndForSkip);
    Frame();
    const int after = game_.Dialog->Current;
    EXPECT_GT(after, kEndForSkip);
    EXPECT_TRUE(handlers.ExecMethod(handler, nullptr));
    EXPECT_EQ(game_.Dialog->Current, after) << "a second skip does not run the clean-up again";
  }
  game_.FreeDialog();
  game_.State = kTitle;
  EXPECT_TRUE(handlers.ExecMethod("WGame_BSkipDialog_MouseUp", nullptr));
  EXPECT_EQ(game_.State, kTitle);
  for (const TGameState state : {TGameState::Dialog, TGameState::AfterDialog})
    EXPECT_NE(methods.Find(THandlerTable::MethodName(THandlerKind::TickTimer, state)), nullptr);
}

// ---- The new game ------------------------------------------------------------------------

// A new game reads the first day, then opens the story over black: the scene runs in
// the state Dialog over the play window, the map's music is loaded and playing, and the
// loading background is black. Its end starts the first day.
TEST_F(StoryScene, ANewGameOpensWithTheStoryAndThenStartsTheFirstDay) {
  WriteScene(episode_test::kScene);
  WriteDialog("Dialog_Story_1.xml", kShort);
  game_.State = kTitle;
  windows_.ShowModal("WTitle");
  windows_.ShowModal("WContinue");
  ASSERT_TRUE(StartNewGame(game_));
  EXPECT_EQ(game_.State, TGameState::Dialog);
  EXPECT_EQ(game_.PrevState, kTitle);
  ASSERT_TRUE(game_.Dialog);
  EXPECT_EQ(game_.Dialog->Name, "Dialog_Story_1");
  EXPECT_EQ(game_.Dialog->Mode, 2);
  EXPECT_EQ(windows_.Stack, (std::vector<std::string>{"WGame"}));
  EXPECT_EQ(sound_.Loaded, (std::vector<std::string>{"_map.ogg"}));
  EXPECT_EQ(sound_.Changed, (std::vector<std::string>{"_map.ogg"}));
  for (const char* black : {"BackGroundProc", "BackGround"}) {
    const kav::TKavSurface* s = surfaces_.GetSurface(black);
    ASSERT_NE(s, nullptr) << black;
    EXPECT_EQ(s->Pixels.front(), 0) << black;
  }
  EXPECT_EQ(player_.Stored.Episode, 1);
  EXPECT_EQ(player_.Saves.size(), 1u);
  EXPECT_TRUE(Hints("TGame.StartLevel").empty()) << "the day waits for the story";
  Frames(400);
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_EQ(Hints("TGame.StartLevel (1-1)").size(), 1u);
}

// Without its scene, or with a damaged one, the story says so once and the first day
// starts all the same.
TEST_F(StoryScene, ANewGameWithoutItsStoryReachesTheFirstDay) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* error;
  };
  const Case cases[] = {
      {"missing", nullptr, "TDialog.LoadFromFile (Dialog_Story_1.xml, 0,...) File not found"},
      {"root not Dialog", "<Dlg><CreateButton InterfaceObject=\"WGame_BSkip\"/></Dlg>", "root is Dlg, not Dialog"},
      {"not XML", "just some words", "Dialog_Story_1.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.PathOf("Data/Dialogs/Dialog_Story_1.xml"));
    Reindex();
    if (c.text) WriteDialog("Dialog_Story_1.xml", c.text);
    WriteScene(episode_test::kScene);
    game_.State = kTitle;
    ForgetLog();
    ASSERT_TRUE(StartNewGame(game_));
    Frames(100);
    EXPECT_EQ(game_.State, TGameState::GamePlay);
    EXPECT_EQ(Hints("TGame.StartLevel (1-1)").size(), 1u);
    const std::vector<std::string> problems = Problems();
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find(c.error), std::string::npos) << problems[0];
  }
}

// Runs about the working day switch the story off: the day starts at once.
TEST_F(StoryScene, ANewGameWithTheStorySwitchedOffStartsTheDayAtOnce) {
  WriteScene(episode_test::kScene);
  WriteDialog("Dialog_Story_1.xml", kShort);
  services_.SkipStory = true;
  game_.State = kTitle;
  ASSERT_TRUE(StartNewGame(game_));
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_FALSE(game_.Dialog);
  EXPECT_EQ(Hints("TGame.StartLevel (1-1)").size(), 1u);
  EXPECT_TRUE(Hints("TDialog").empty());
}

}  // namespace
