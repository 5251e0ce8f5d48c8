// The main form driven by a fake window and a fake clock: start-up, the main loop's
// frame with its fades, activation timing, frame-level keys and shutdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/TKavGameEngine.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/PngWriter.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "tests/app/FakeWindow.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace fs = std::filesystem;
using platform::EventKind;

namespace {

// Reads a whole file in binary mode, so the log's \r\n endings stay intact for the searches below.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds a throw-away installation holding game parameters and an archive with only the title
// background. It points the user data root into that tree and pins time on a fake clock. The
// window the form creates is kept in window_, so tests can push events and read presented pixels.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep different runs and tests apart on disk.
    root_ = fs::temp_directory_path() / ("tavorin-form-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    std::ofstream(root_ / "bin" / "GameParams.xml")
        << "<GamePlayParams>\n\t<DetalizationMode>3</DetalizationMode>\n</GamePlayParams>\n";
    // A resource archive with the title's background alone (black, as the screen is
    // without it): the installation is whole, the game has no other content.
    kav::test::WriteAll((root_ / "bin" / "game.zxc").string(),
                        kav::test::ArchiveBytes({{"title.jpg", kav::test::Jpeg(8, 8, 1, std::vector<std::uint8_t>(64, 0))}}));
    // Moves the per-user data folder into the temporary tree, where the preference folder is
    // expected.
    platform::SetEnv("XDG_DATA_HOME", (root_ / "data").string());
    // Every test starts from the same tick, so times computed from Now() are reproducible.
    clock_.Set(platform::kTickOrigin);
  }

  void TearDown() override {
    // Destroys the form first, then closes and empties the shared log engine, whose state would
    // otherwise carry into the next test.
    form_.reset();
    kav::LogEngine().CloseAll();
    kav::LogEngine().MainLog = nullptr;
    kav::LogEngine().LogFiles.clear();
    platform::SetEnv("XDG_DATA_HOME", "");
    fs::remove_all(root_);
  }

  // The tag and the test name form the instance name, so only configs with the same tag in the
  // same test count as one instance, as SecondInstance relies on.
  TFormConfig Config(const std::string& instance) {
    TFormConfig c;
    c.exeDir = (root_ / "bin").string() + "/";
    c.instanceName = "tavorin-test-" + instance + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Ownership passes to the form, but window_ keeps a raw pointer that is only valid while form_
    // lives.
    c.makeWindow = [this] {
      auto w = std::make_unique<FakeWindow>();
      window_ = w.get();
      return w;
    };
    return c;
  }

  // Creates the form and runs until the first frame has been presented.
  void Start(TTestHooks hooks = {}) {
    TFormConfig c = Config("main");
    c.hooks = std::move(hooks);
    form_ = std::make_unique<TKavGameEngine>(std::move(c));
    ASSERT_TRUE(form_->FormCreate());
    // Pumps at most five times; if nothing has been presented by then, the assertion below fails.
    for (int i = 0; i < 5 && window_->presenter.presentCount == 0; ++i) form_->Pump();
    ASSERT_GT(window_->presenter.presentCount, 0);
  }

  // The state "Title" draws MemorySurface filled with `value`.
  void DrawFilled(std::uint8_t value) {
    fill_ = value;
    // Publishes a new Title draw method and then refills the handler table from Methods, the
    // pairing every test here uses to make the frame call a replaced method.
    form_->Methods.Publish("_DrawMemorySurface_Title", [this] { form_->Surfaces->FillSurfaceByValue("MemorySurface", fill_); });
    form_->Handlers.FillArrayOfAdressMetods(form_->Methods);
  }

  // The log is read from the preference folder the form chose, not from the installation folder.
  std::string LogText() { return ReadAll(fs::path(form_->CurrentPrefDir) / "Tavorin.log"); }

  fs::path root_;
  platform::FakeClock clock_;
  // Members are built in declaration order and destroyed in reverse, so clock_ exists before
  // scopedClock_ takes it and outlives it.
  platform::ScopedClock scopedClock_{clock_};
  std::unique_ptr<TKavGameEngine> form_;
  FakeWindow* window_ = nullptr;
  std::uint8_t fill_ = 0;
};

// The preference folder must sit under the XDG_DATA_HOME from SetUp. A Close event makes Pump
// return false, and FormDestroy adds the closing lines and the footer.
TEST_F(MainFormTest, StartsLogsAndShutsDownWithTheFooter) {
  Start();
  EXPECT_EQ(form_->CurrentPrefDir, (root_ / "data" / "Quillory" / "Tavorin").string() + "/");
  EXPECT_TRUE(form_->IdleInstalled);
  EXPECT_TRUE(form_->Started);
  window_->Push(EventKind::Close);
  EXPECT_FALSE(form_->Pump());
  form_->FormDestroy();
  // Closes the logs so they are flushed before the file is read back.
  kav::LogEngine().CloseAll();
  const std::string log = LogText();
  EXPECT_NE(log.find(")  Start\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CurrentPrefDir=" + form_->CurrentPrefDir), std::string::npos);
  EXPECT_NE(log.find("TKavGameEngine.FormCreate - Done"), std::string::npos);
  EXPECT_NE(log.find("TKavGameEngine.FormClose - Done"), std::string::npos);
  EXPECT_NE(log.find("EverageFPS "), std::string::npos);
  // The fixture's archive holds the title's background only: every other content file
  // is reported missing, and the footer counts what was reported.
  auto count = [&](const std::string& mark) {
    std::size_t n = 0;
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) ++n;
    return kav::IntToStr(static_cast<long long>(n));
  };
  EXPECT_NE(log.find("[ Errors : " + count(".ERROR !!!") + " ,  Warnings : " + count(".Warning!") + " ,  Hints : "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TKavInterfaceEngine.LoadFromFileFolder(Tavorin.li) - File do not exists in folder!"),
            std::string::npos);
  for (const char* step : {"TKavGameEngine.CreateResources - Start", "GameFolder Create ", "SurfaceEngine Init - Done",
                           "Create Main Engine - Done", "LoadInterface - Done", "LoadFonts - Done", "Init Sounds - Done",
                           "TKavGameEngine.CreateResources - Done"})
    EXPECT_NE(log.find(step), std::string::npos) << step;
  EXPECT_FALSE(fs::exists(root_ / "bin" / "Log.txt")) << "nothing may go to the start-up log";
}

// Without the archive, FormCreate fails before any window exists. It sets a non-zero exit code and
// still writes the cause to the log.
TEST_F(MainFormTest, AMissingArchiveEndsTheProgramAfterTellingThePlayer) {
  fs::remove(root_ / "bin" / "game.zxc");
  form_ = std::make_unique<TKavGameEngine>(Config("noarchive"));
  EXPECT_FALSE(form_->FormCreate());
  EXPECT_EQ(window_, nullptr);  // no window was opened
  EXPECT_NE(form_->ExitCode(), 0);
  const std::string log = LogText();
  EXPECT_NE(log.find((root_ / "bin").string() + "/game.zxc - file not exist"), std::string::npos) << log;
}

// Without the title's background the start sequence would wait on a black screen:
// it tells the player and ends instead.
TEST_F(MainFormTest, AMissingTitleBackgroundEndsTheProgramAfterTellingThePlayer) {
  // An archive with no entries: FormCreate succeeds, but the pumps stop the loop within ten calls
  // once the title background is found missing.
  kav::test::WriteAll((root_ / "bin" / "game.zxc").string(), kav::test::ArchiveBytes({}));
  form_ = std::make_unique<TKavGameEngine>(Config("notitle"));
  ASSERT_TRUE(form_->FormCreate());
  bool running = true;
  for (int i = 0; i < 10 && running; ++i) running = form_->Pump();
  EXPECT_FALSE(running);
  EXPECT_NE(form_->ExitCode(), 0);
  EXPECT_EQ(LogText().find(")  Run\r\n"), std::string::npos) << "the loading stopped before the title";
  EXPECT_NE(LogText().find("title.jpg - file not exist. The title cannot be shown; please reinstall the game."),
            std::string::npos)
      << LogText();
}

// A second form with the same instance name, created while the first still runs, must quit with
// exit code 0. It must do so before making a window or creating its data folder, which the changed
// XDG_DATA_HOME would reveal.
TEST_F(MainFormTest, SecondInstanceEndsSilentlyWithoutWindowOrLog) {
  Start();
  TFormConfig c = Config("main");  // same instance name as the running form
  platform::SetEnv("XDG_DATA_HOME", (root_ / "second").string());
  bool windowMade = false;
  c.makeWindow = [&] {
    windowMade = true;
    return std::make_unique<FakeWindow>();
  };
  TKavGameEngine second(std::move(c));
  EXPECT_FALSE(second.FormCreate());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_FALSE(windowMade);
  EXPECT_FALSE(fs::exists(root_ / "second"));
  // The first instance is untouched and still running.
  EXPECT_TRUE(form_->Pump());
}

// In a window, a deactivation less than 500 ms after the last activation is dropped, and one at
// exactly 500 ms proceeds. It uninstalls the idle loop, stamps LastDeactivateTick and shows the
// cursor. In full screen, the same event only 10 ms after an activation proceeds and minimises the
// window.
TEST_F(MainFormTest, DeactivationRulesWindowedAndFullScreen) {
  Start();
  const std::int64_t t0 = form_->LastActivateTick;
  clock_.Set(t0 + 499);
  form_->WM_DIRECTX_DE_ACTIVATEProc();
  EXPECT_TRUE(form_->IdleInstalled) << "windowed: a deactivation within 500 ms of the activation is ignored";
  clock_.Set(t0 + 500);
  form_->WM_DIRECTX_DE_ACTIVATEProc();
  EXPECT_FALSE(form_->IdleInstalled);
  EXPECT_EQ(form_->LastDeactivateTick, t0 + 500);
  EXPECT_TRUE(window_->cursorShown);
  EXPECT_EQ(window_->minimizeCount, 0);

  form_->FullScreen = true;
  clock_.Set(t0 + 2000);
  form_->WM_DIRECTX_ACTIVATEProc();
  ASSERT_TRUE(form_->IdleInstalled);
  clock_.Set(t0 + 2010);
  form_->WM_DIRECTX_DE_ACTIVATEProc();
  EXPECT_FALSE(form_->IdleInstalled) << "full screen: no grace period";
  EXPECT_EQ(window_->minimizeCount, 1) << "full screen: the window is minimised, not hidden";
  EXPECT_EQ(form_->NeedShowCount, 0);
}

// Each case first activates 1000 ms before its deactivation to settle the state. It then forces
// LastActivateTick to t before both the deactivation and the activation, so only the two gaps
// under test decide.
TEST_F(MainFormTest, ActivationBurstsAreIgnored) {
  Start();
  form_->FullScreen = true;
  const std::int64_t t = form_->LastActivateTick + 5000;
  struct Case {
    std::int64_t deactivateAt, activateAt;
    bool proceeds;
  };
  // Ignored only when within 100 ms of the last activation AND within 800 ms of the
  // last deactivation.
  const Case cases[] = {
      {t + 10, t + 50, false},    {t + 10, t + 101, true},    {t + 10, t + 100, false},
      {t - 5000, t + 50, true},   {t + 10, t + 811, true},
  };
  // Worked cases: +10/+50 is inside both limits and ignored, and +101 is past 100 ms. +100 is
  // still ignored, so the 100 ms limit is inclusive. A deactivation at -5000 is outside 800 ms,
  // and +10/+811 is 801 ms after the deactivation, just outside.
  for (const Case& c : cases) {
    clock_.Set(c.deactivateAt - 1000);
    form_->WM_DIRECTX_ACTIVATEProc();  // a settled activation well before
    clock_.Set(t);
    form_->LastActivateTick = t;
    clock_.Set(c.deactivateAt);
    form_->WM_DIRECTX_DE_ACTIVATEProc();
    form_->LastActivateTick = t;
    clock_.Set(c.activateAt);
    form_->WM_DIRECTX_ACTIVATEProc();
    EXPECT_EQ(form_->IdleInstalled, c.proceeds) << "deactivated at +" << c.deactivateAt - t << ", activated at +"
                                                << c.activateAt - t;
  }
}

// In full screen a deactivation hides the window. The next activation shows it again, counts one
// re-show and posts one more activate message, which the cleared list makes countable.
TEST_F(MainFormTest, FullScreenReactivationShowsTheMinimisedWindowAgain) {
  Start();
  form_->FullScreen = true;
  clock_.Advance(5000);
  form_->WM_DIRECTX_DE_ACTIVATEProc();
  EXPECT_FALSE(window_->visible);
  window_->posted.clear();
  clock_.Advance(2000);
  form_->WM_DIRECTX_ACTIVATEProc();
  EXPECT_TRUE(window_->visible);
  EXPECT_EQ(form_->NeedShowCount, 1);
  EXPECT_EQ(window_->posted, std::vector<int>{TKavGameEngine::WM_DIRECTX_ACTIVATE}) << "re-posted once after a re-show";
  EXPECT_NE(LogText().find("NeedShow = 1"), std::string::npos);
}

// A deactivation during play opens the game menu through the widget handler registry and pauses
// the game. Reactivating 60 s later moves LevelStart forward by the same 60000 ms, so the inactive
// minute does not count as level time.
TEST_F(MainFormTest, PauseWhileInactiveShiftsTheLevelClock) {
  Start();
  form_->Game.State = TGameState::GamePlay;
  // The level has been running for 3000 ms, and 1000 more pass before the deactivation.
  form_->Game.LevelStart = clock_.Now() - 3000;
  int menuOpened = 0;
  // The menu button's handler is a widget handler, registered the way the gameplay
  // registers it; a state-handler method of that name is not what the frame calls.
  form_->UiHandlers.Register("WGame_BMenu_MouseUp", [&](kav::TKavObject*) { ++menuOpened; });
  int wrongRegistry = 0;
  form_->Methods.Publish("WGame_BMenu_MouseUp", [&] { ++wrongRegistry; });
  clock_.Advance(1000);
  const std::int64_t levelStart = form_->Game.LevelStart;
  form_->WM_DIRECTX_DE_ACTIVATEProc();
  EXPECT_EQ(menuOpened, 1) << "deactivation during play opens the game menu";
  EXPECT_EQ(wrongRegistry, 0);
  EXPECT_TRUE(form_->Game.Paused);
  clock_.Advance(60000);
  form_->WM_DIRECTX_ACTIVATEProc();
  EXPECT_FALSE(form_->Game.Paused);
  EXPECT_EQ(form_->Game.LevelStart, levelStart + 60000);
}

TEST_F(MainFormTest, WindowModeChangeDuringPlayOpensTheGameMenu) {
  Start();
  int menuOpened = 0;
  form_->UiHandlers.Register("WGame_BMenu_MouseUp", [&](kav::TKavObject*) { ++menuOpened; });
  form_->Game.State = TGameState::Title;
  form_->ChangeWindowMode();
  EXPECT_EQ(menuOpened, 0) << "only play is paused by a mode change";
  form_->Game.State = TGameState::GamePlay;
  form_->ChangeWindowMode();
  EXPECT_EQ(menuOpened, 1);
}

// Presented value of a frame filled with 200 under a fade; -1 = previous picture kept.
struct FadeFrameCase {
  const char* name;
  // Fade-out and fade-in windows as tick pairs; zeros mean no fade.
  std::int64_t outStart, outEnd, inStart, inEnd;
  // FadeInPending before the frame.
  bool pending;
  std::int64_t t;
  // The grey level every presented pixel must have, or -1 when the previous picture must stay.
  int expected;
  // FadeInPending expected after the frame.
  bool pendingAfter;
};

// A fade-out's alpha is the remaining fraction times 255, and a fade-in's is 255 minus that, both
// rounded half to even. Each channel becomes alpha * value >> 8. A fade-in that starts exactly now
// keeps the old picture, one that ends now clears the pending flag, and one without the flag is
// ignored.
TEST_F(MainFormTest, FadesDarkenThePresentedFrame) {
  Start();
  const std::int64_t b = clock_.Now() + 10000;
  const FadeFrameCase cases[] = {
      {"no fade", 0, 0, 0, 0, false, b, 200, false},
      // a = round(500 * 255 / 1000) = round(127.5) = 128 (half to even); 128 * 200 >> 8 = 100
      {"fade out half way", b - 500, b + 500, 0, 0, false, b, 100, false},
      // a = round(191.25) = 191; 191 * 200 >> 8 = 149
      {"fade out a quarter in", b - 250, b + 750, 0, 0, false, b, 149, false},
      {"fade out not yet begun", b + 1, b + 1000, 0, 0, false, b, 200, false},
      // a = round(255 - 750 * 255 / 1000) = round(63.75) = 64; 64 * 200 >> 8 = 50
      {"fade in a quarter in", 0, 0, b - 250, b + 750, true, b, 50, true},
      {"fade in scheduled", 0, 0, b, b + 1000, true, b, -1, true},
      {"fade in over", 0, 0, b - 1000, b, true, b, 200, false},
      {"fade in without pending flag", 0, 0, b - 250, b + 750, false, b, 200, false},
  };
  // Each case first presents a frame of 7 long before any fade, so a kept picture shows as 7
  // rather than 0 or 200.
  for (const FadeFrameCase& c : cases) {
    DrawFilled(7);
    // Resets the game state, fades included, so cases do not leak into each other.
    form_->Game = TGame{};
    clock_.Set(b - 20000);
    form_->AppIdle();
    ASSERT_EQ(window_->presenter.Pixel(400, 300), 0x070707u);
    DrawFilled(200);
    form_->Game.FadeOutStart = c.outStart;
    form_->Game.FadeOutEnd = c.outEnd;
    form_->Game.FadeInStart = c.inStart;
    form_->Game.FadeInEnd = c.inEnd;
    form_->Game.FadeInPending = c.pending;
    clock_.Set(c.t);
    form_->AppIdle();
    // -1 maps to 7, the value the preparatory frame left on screen.
    const std::uint32_t v = c.expected < 0 ? 7u : static_cast<std::uint32_t>(c.expected);
    EXPECT_EQ(window_->presenter.Pixel(0, 0), v * 0x010101u) << c.name;
    // The last pixel of the 800 by 600 frame shows the fade covers the whole picture.
    EXPECT_EQ(window_->presenter.Pixel(799, 599), v * 0x010101u) << c.name << " (last pixel)";
    EXPECT_EQ(form_->Game.FadeInPending, c.pendingAfter) << c.name;
  }
}

// An IFrameInterface that records each UpDateObjects and LoadModificator call in a shared list and
// reports top as the top window's name.
struct RecordingInterface final : IFrameInterface {
  explicit RecordingInterface(std::vector<std::string>& l) : log(l) {}
  void UpDateObjects(std::int64_t) override { log.push_back("interface"); }
  std::string TopWindowName() const override { return top; }
  void LoadModificator(const std::string& path) override { log.push_back("modificator " + path); }
  // Held by reference, so the list must outlive the interface.
  std::vector<std::string>& log;
  std::string top;
};

// In PlayDemo the state's tick runs before the interface update; in Title it runs after. Interface
// is reset to null at the end because ui lives on the stack while the form outlives it.
TEST_F(MainFormTest, DemoPlaybackTicksBeforeTheInterfaceOtherStatesAfter) {
  Start();
  std::vector<std::string> order;
  RecordingInterface ui(order);
  form_->Interface = &ui;
  form_->Methods.Publish("_TickTimer_PlayDemo", [&] { order.push_back("tick"); });
  form_->Methods.Publish("_TickTimer_Title", [&] { order.push_back("tick"); });
  form_->Handlers.FillArrayOfAdressMetods(form_->Methods);
  form_->Game.State = TGameState::PlayDemo;
  form_->AppIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "interface"}));
  order.clear();
  form_->Game.State = TGameState::Title;
  form_->AppIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"interface", "tick"}));
  form_->Interface = nullptr;
}

// An activation leaves the timers stopped while the game menu is on top. The same holds when the
// skills window or the trophy room, opened from that menu with ReturnMarker set to it, covers the
// menu. With any other window on top the game resumes.
TEST_F(MainFormTest, GameMenuOnTopKeepsTheTimersStoppedOnActivation) {
  Start();
  std::vector<std::string> unused;
  RecordingInterface ui(unused);
  ui.top = "WGameMenu";
  form_->Interface = &ui;
  // Stops the timers as a pause would, so each activation below decides whether they restart.
  form_->Game.StopTimers(clock_.Now());
  clock_.Advance(5000);
  form_->WM_DIRECTX_ACTIVATEProc();
  EXPECT_TRUE(form_->Game.Paused);
  // The skills window and the trophy room opened from the game menu cover it.
  for (const TGameState state : {TGameState::Upgrade, TGameState::Prizes}) {
    ui.top = state == TGameState::Upgrade ? "WSkillsUpgrade" : "WDecorations";
    form_->Game.State = state;
    form_->Game.ReturnMarker = TGame::kReturnGameMenu;
    clock_.Advance(5000);
    form_->WM_DIRECTX_ACTIVATEProc();
    EXPECT_TRUE(form_->Game.Paused) << ui.top;
  }
  form_->Game.State = TGameState::Title;
  ui.top = "WGame";
  clock_.Advance(5000);
  form_->WM_DIRECTX_ACTIVATEProc();
  EXPECT_FALSE(form_->Game.Paused);
  form_->Interface = nullptr;
}

// Key 13 with the Alt bit switches to full screen and reinitialises the presenter exactly once. A
// second press returns to windowed mode at 100,100.
TEST_F(MainFormTest, AltEnterTogglesFullScreenAndReinitialisesThePresentation) {
  Start();
  const int inits = window_->presenter.initCount;
  window_->Push(EventKind::KeyDown, 13, platform::kAlt);
  form_->Pump();
  EXPECT_TRUE(form_->FullScreen);
  EXPECT_TRUE(window_->fullScreen);
  EXPECT_EQ(window_->presenter.initCount, inits + 1);
  EXPECT_TRUE(window_->presenter.Ready());
  window_->Push(EventKind::KeyDown, 13, platform::kAlt);
  form_->Pump();
  EXPECT_FALSE(window_->fullScreen);
  EXPECT_EQ(window_->left, 100);
  EXPECT_EQ(window_->top, 100);
  // Enter without Alt is not a mode switch.
  window_->Push(EventKind::KeyDown, 13, 0);
  form_->Pump();
  EXPECT_FALSE(window_->fullScreen);
}

// Debug keys are ignored until DebugMode holds kDebugCode. Then Shift+M shows the overlay and F9
// (120) logs each surface's size and bytes. F5 (116) reapplies the English language file, but only
// when one exists.
TEST_F(MainFormTest, DebugKeysOnlyWithTheDebugCode) {
  Start();
  clock_.Advance(1000);  // past the fade from black into the title
  DrawFilled(128);
  window_->Push(EventKind::KeyDown, 'M');
  form_->Pump();
  EXPECT_FALSE(form_->ShowDebugInfo);
  form_->DebugMode = TKavGameEngine::kDebugCode;
  window_->Push(EventKind::KeyDown, 'M', platform::kShift);
  form_->Pump();
  EXPECT_TRUE(form_->ShowDebugInfo);
  // The overlay writes white and black text at the top left; the rest is the frame.
  bool white = false, black = false;
  // Scans the top-left band for at least one white and one black pixel, while the centre must keep
  // the 128 fill.
  for (int y = 18; y < 80; ++y)
    for (int x = 20; x < 300; ++x) {
      white |= window_->presenter.Pixel(x, y) == 0xFFFFFFu;
      black |= window_->presenter.Pixel(x, y) == 0u;
    }
  EXPECT_TRUE(white);
  EXPECT_TRUE(black);
  EXPECT_EQ(window_->presenter.Pixel(400, 300), 0x808080u);
  window_->Push(EventKind::KeyDown, 120);  // F9: surface report
  form_->Pump();
  EXPECT_NE(LogText().find("Surface MemorySurface 800x600 2880000 bytes"), std::string::npos);

  // F5 applies the English language file again, when there is one.
  std::vector<std::string> calls;
  RecordingInterface ui(calls);
  form_->Interface = &ui;
  // The first F5 finds no English file yet and must load nothing.
  window_->Push(EventKind::KeyDown, 116);
  form_->Pump();
  fs::create_directories(root_ / "bin" / "lng");
  std::ofstream(root_ / "bin" / "lng" / "ENU_10.lng") << "<KavInterface/>";
  window_->Push(EventKind::KeyDown, 116);
  form_->Pump();
  // With debug mode off, F5 must again do nothing, so exactly one modificator call, from the
  // middle F5, is expected.
  form_->DebugMode = 0;
  window_->Push(EventKind::KeyDown, 116);
  form_->Pump();
  form_->Interface = nullptr;
  std::vector<std::string> modifications;
  for (const std::string& c : calls)
    if (c.rfind("modificator", 0) == 0) modifications.push_back(c);
  EXPECT_EQ(modifications, std::vector<std::string>{"modificator " + (root_ / "bin" / "lng" / "ENU_10.lng").string()});
}

// When 32-bit presentation fails, the form retries at 16 bits and runs. When both depths fail, the
// first pump ends the program with exit code 1 and an error line for windowed mode.
TEST_F(MainFormTest, PresentationFallsBackTo16BitsThenGivesUp) {
  TFormConfig c = Config("fallback");
  c.makeWindow = [this] {
    auto w = std::make_unique<FakeWindow>();
    w->presenter.fail32 = true;
    window_ = w.get();
    return w;
  };
  form_ = std::make_unique<TKavGameEngine>(std::move(c));
  ASSERT_TRUE(form_->FormCreate());
  form_->Pump();
  EXPECT_EQ(window_->presenter.lastBitsPerPixel, 16);
  EXPECT_TRUE(window_->presenter.Ready());
  // Clears the first form and its logs by hand, so the second config starts with an empty log
  // engine as TearDown would leave it.
  form_.reset();
  kav::LogEngine().CloseAll();
  kav::LogEngine().LogFiles.clear();

  c = Config("nodisplay");
  c.makeWindow = [this] {
    auto w = std::make_unique<FakeWindow>();
    w->presenter.fail32 = w->presenter.fail16 = true;
    window_ = w.get();
    return w;
  };
  form_ = std::make_unique<TKavGameEngine>(std::move(c));
  ASSERT_TRUE(form_->FormCreate());
  EXPECT_FALSE(form_->Pump());
  EXPECT_EQ(form_->ExitCode(), 1);
  EXPECT_NE(LogText().find("ERROR !!! Error in init DirectX mode FullScreen=False"), std::string::npos) << LogText();
}

// With the idle loop uninstalled, Pump waits for window events. If that wait fails, the program
// ends with exit code 1 and an error line.
TEST_F(MainFormTest, ABrokenEventQueueWhileInactiveEndsTheProgramWithALogLine) {
  Start();
  clock_.Advance(5000);
  form_->WM_DIRECTX_DE_ACTIVATEProc();
  ASSERT_FALSE(form_->IdleInstalled);
  // An empty queue means Pump has to wait instead of taking a queued event.
  window_->events.clear();
  window_->waitFails = true;
  EXPECT_FALSE(form_->Pump());
  EXPECT_EQ(form_->ExitCode(), 1);
  EXPECT_NE(LogText().find("ERROR !!! TKavGameEngine.Run - waiting for window events failed"), std::string::npos);
}

// With exitAfterMs at 2000 and 100 ms per pump, the form closes after about 20 frames, and the
// bounds allow one frame either way. The snapshot must be 800 by 600, with its first and last
// bytes both 90 from the fill.
TEST_F(MainFormTest, ExitHookClosesAfterTheGivenTimeAndWritesTheSnapshot) {
  TTestHooks hooks;
  hooks.exitAfterMs = 2000;
  hooks.snapshotPath = (root_ / "snap.png").string();
  Start(hooks);
  DrawFilled(90);
  int frames = 0;
  // The 1000 cap ends the loop even if the hook never fires.
  while (form_->Pump() && frames < 1000) {
    clock_.Advance(100);
    ++frames;
  }
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 21);
  EXPECT_TRUE(form_->Closing());
  form_->FormDestroy();
  int w = 0, h = 0;
  std::string rgb, alpha;
  ASSERT_TRUE(kav::ReadPngForTest(hooks.snapshotPath, w, h, rgb, alpha));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(static_cast<unsigned char>(rgb[0]), 90);
  EXPECT_EQ(static_cast<unsigned char>(rgb[rgb.size() - 1]), 90);
  EXPECT_NE(LogText().find("TKavGameEngine.FormClose - Done"), std::string::npos);
}

}  // namespace

// A splash fades in from its show colour, stays, fades out into its hide colour; a
// press skips to the fade-out once; after the last splash the title follows.
TEST_F(MainFormTest, SplashesFadeStayAndCanBeSkippedOnce) {
  // The splash is a 4 by 4 picture of 200. It fades in from black over 400 ms, is shown for 1000
  // ms, then fades over 400 ms into its hide colour, and only a mouse press may skip it.
  std::vector<std::uint8_t> grey(4 * 4 * 3, 200);
  ASSERT_TRUE(kav::WritePng((root_ / "bin" / "Maker.png").string(), 4, 4, grey.data(), nullptr));
  std::ofstream(root_ / "bin" / "AddSplash.xml")
      << "<Root><Splashs><Splash><Picture>Maker.png</Picture>"
         "<Color ColorShow=\"0\" ColorHide=\"16777215\"/><Stop MouseDown=\"True\" KeyDown=\"False\"/>"
         "<Time TimeStart=\"400\" TimeShow=\"1000\" TimeHide=\"400\"/></Splash></Splashs></Root>";
  Start();
  ASSERT_EQ(form_->Game.State, TGameState::Splash);
  ASSERT_EQ(form_->Splashes.size(), 1u);
  const std::int64_t t0 = form_->SplashStart;
  struct Step {
    std::int64_t at;  // ms after the splash started
    int red;          // of a pixel of the picture
  };
  // Sets the clock relative to the splash start, runs one frame and returns the red channel of a
  // picture pixel.
  auto redAt = [&](std::int64_t at) {
    clock_.Set(t0 + at);
    form_->Pump();
    return static_cast<int>(window_->presenter.Pixel(1, 1) & 0xFF);
  };
  EXPECT_EQ(redAt(0), 0);                 // fully the show colour (black)
  EXPECT_NEAR(redAt(200), 100, 3);        // half way in
  EXPECT_EQ(redAt(800), 200);             // shown as it is
  window_->PushMouse(EventKind::MouseDown, 5, 5);
  form_->Pump();                           // skipped: the fade-out starts now
  // Skipping moves SplashStart back so the elapsed 800 ms becomes 1400 (400 + 1000), the start of
  // the fade-out. It also clears StopOnMouseDown, which is why a second press changes nothing.
  EXPECT_EQ(form_->SplashStart, t0 + 800 - 1400);
  EXPECT_FALSE(form_->Splashes[0].StopOnMouseDown);
  window_->PushMouse(EventKind::MouseDown, 5, 5);
  form_->Pump();                           // a second press changes nothing
  EXPECT_EQ(form_->SplashStart, t0 + 800 - 1400);
  // At t0 + 1000 the shifted elapsed time is 1600 ms, 200 ms into the 400 ms fade-out.
  EXPECT_GT(redAt(1000), 200);            // half way out into white
  EXPECT_EQ(form_->Game.State, TGameState::Splash);
  // At t0 + 1300 the shifted elapsed time is 1900 ms, past the 1800 ms total, so the splash ends.
  redAt(1300);                             // past the end: the loading runs, the title follows
  EXPECT_EQ(form_->Game.State, TGameState::Title);
}

// Times out of range are held to 0 .. 10 minutes where the file is read, so that the
// phases add up without overflow and a splash still ends.
TEST_F(MainFormTest, SplashTimesOutOfRangeAreClamped) {
  // Each time is held between 0 and 600000 ms, and a splash whose picture file is missing is still
  // listed.
  std::ofstream(root_ / "bin" / "AddSplash.xml")
      << "<Root><Splashs><Splash><Picture>None.png</Picture>"
         "<Time TimeStart=\"2147483647\" TimeShow=\"2147483647\" TimeHide=\"-2147483648\"/></Splash></Splashs></Root>";
  Start();
  ASSERT_EQ(form_->Splashes.size(), 1u);
  EXPECT_EQ(form_->Splashes[0].TimeStart, 600000);
  EXPECT_EQ(form_->Splashes[0].TimeShow, 600000);
  EXPECT_EQ(form_->Splashes[0].TimeHide, 0);
  // The clamped phases add up to 1200000 ms, so one millisecond later the splash is over; two
  // pumps are given before the state is checked.
  clock_.Set(form_->SplashStart + 1200001);
  form_->Pump();
  form_->Pump();
  EXPECT_EQ(form_->Game.State, TGameState::Title);
}

namespace {

// A window with one button whose release runs the handler "Hit".
constexpr const char* kButtonWindow =
    "<KavInterface>"
    "<o c=\"TKavForm\"><p n=\"Name\">WTest</p><p n=\"Width\">200</p><p n=\"Height\">100</p></o>"
    "<o c=\"TKavLabel\"><p n=\"Name\">WTest_B</p><p n=\"ParentName\">WTest</p><p n=\"Left\">0</p><p n=\"Top\">0</p>"
    "<p n=\"Width\">200</p><p n=\"Height\">100</p><p n=\"Visible\">True</p>"
    "<p n=\"OnMouseUp\">ExecMethod Method=\"Hit\";</p></o>"
    "</KavInterface>";

}  // namespace

// The state handler gets presses at once, but widgets get them only from one second after
// RunStartTick. A state handler can also withhold a press by clearing PassToWidgets.
TEST_F(MainFormTest, PressesReachTheWidgetsAfterTheFirstSecondUnlessTheStateKeepsThem) {
  Start();
  ASSERT_EQ(form_->Game.State, TGameState::Title);
  const fs::path file = root_ / "Test.li";
  std::ofstream(file) << kButtonWindow;
  ASSERT_TRUE(form_->Ui->LoadFromFile(file.string()));
  form_->Ui->RecalcForms();
  form_->Ui->ShowModal("WTest");
  int hits = 0, statePresses = 0;
  bool consume = false;
  form_->UiHandlers.Register("Hit", [&](kav::TKavObject*) { ++hits; });
  // Counts every press and, when consume is set, clears PassToWidgets so that the press stops
  // here.
  form_->Methods.Publish("_MouseDown_Title", [&] {
    ++statePresses;
    if (consume) form_->Game.PassToWidgets = false;
  });
  form_->Handlers.FillArrayOfAdressMetods(form_->Methods);
  // Moves onto the button, then presses and releases at a time relative to RunStartTick. It pumps
  // twice because the button's script runs a frame later.
  const auto click = [&](std::int64_t at) {
    clock_.Set(form_->RunStartTick + at);
    window_->PushMouse(EventKind::MouseMove, 50, 50);
    window_->PushMouse(EventKind::MouseDown, 50, 50);
    window_->PushMouse(EventKind::MouseUp, 50, 50);
    form_->Pump();
    form_->Pump();  // the button's script runs with the next frame
  };
  click(500);
  EXPECT_EQ(statePresses, 1) << "the state handler sees presses at once";
  EXPECT_EQ(hits, 0) << "the widgets wait for the first second after the loading";
  click(1500);
  EXPECT_EQ(statePresses, 2);
  EXPECT_EQ(hits, 1);
  consume = true;
  click(2500);
  EXPECT_EQ(statePresses, 3);
  EXPECT_EQ(hits, 1) << "a press the state handler keeps never reaches the button";
  consume = false;
  click(3500);
  EXPECT_EQ(hits, 2);
}

// A blocking transition (the screen fading to black between two screens) draws its own
// frames: what the player pressed meanwhile was aimed at the screen going away and is
// dropped with its release; a move is still followed.
TEST_F(MainFormTest, PressesMadeDuringABlockingTransitionAreDropped) {
  Start();
  int presses = 0;
  form_->Methods.Publish("_MouseDown_Title", [&] { ++presses; });
  form_->Handlers.FillArrayOfAdressMetods(form_->Methods);
  window_->PushMouse(EventKind::MouseDown, 50, 50);
  window_->PushMouse(EventKind::MouseUp, 50, 50);
  window_->PushMouse(EventKind::MouseMove, 70, 80);
  // FadeToBlack empties the queue while it draws: the press and its release are dropped, and the
  // move updates the mouse position.
  form_->GameServices.FadeToBlack();
  EXPECT_TRUE(window_->events.empty());
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(form_->GameServices.MousePos().X, 70) << "the move was handled";
  window_->PushMouse(EventKind::MouseDown, 50, 50);
  form_->Pump();
  EXPECT_EQ(presses, 1) << "after the transition presses count again";
}

// Switching to deu applies each matching label's caption and picture from deu_10.lng and loads the
// picture from the language folder. It skips the TKavDefaults entry, tolerates the entry for the
// absent WGone, ignores the levels file and checks the language's radio button.
TEST_F(MainFormTest, TheLanguageSwitchAppliesCaptionsAndTranslatedPicturesAndUndoesThem) {
  Start();
  const fs::path file = root_ / "Test.li";
  std::ofstream(file) << "<KavInterface>"
                         "<o c=\"TKavForm\"><p n=\"Name\">WTest</p><p n=\"Width\">200</p><p n=\"Height\">100</p></o>"
                         "<o c=\"TKavLabel\"><p n=\"Name\">WTest_B</p><p n=\"ParentName\">WTest</p>"
                         "<p n=\"Picture\">Sign.png</p><p n=\"Caption\">Open</p></o>"
                         "<o c=\"TKavRadioButton\"><p n=\"Name\">WLanguage_RBENU</p></o>"
                         "<o c=\"TKavRadioButton\"><p n=\"Name\">WLanguage_RBDEU</p></o>"
                         "</KavInterface>";
  ASSERT_TRUE(form_->Ui->LoadFromFile(file.string()));
  fs::create_directories(root_ / "bin" / "lng");
  // A 4 by 2 red picture, so the loaded width can be checked.
  std::vector<std::uint8_t> red(4 * 2 * 3, 0);
  for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  ASSERT_TRUE(kav::WritePng((root_ / "bin" / "lng" / "Schild.png").string(), 4, 2, red.data(), nullptr));
  std::ofstream(root_ / "bin" / "lng" / "deu_10.lng")
      << "<KavModificator><o c=\"TKavDefaults\"><p n=\"Name\">WTest_B</p><p n=\"Picture\">Nothing.png</p></o>"
         "<o c=\"TKavLabel\"><p n=\"Name\">WTest_B</p><p n=\"Picture\">Schild.png</p><p n=\"Caption\">Offen</p></o>"
         "<o c=\"TKavLabel\"><p n=\"Name\">WGone</p><p n=\"Picture\">Schild.png</p></o></KavModificator>";
  // A levels file of the language is never applied.
  std::ofstream(root_ / "bin" / "lng" / "deu_levels.lng")
      << "<KavModificator><o c=\"TKavLabel\"><p n=\"Name\">WTest_B</p><p n=\"Caption\">Level</p></o></KavModificator>";
  const auto text = [&](const char* property) { return kav::ValueToText(form_->Ui->GetObjectValue("WTest_B", property)); };
  const auto checked = [&](const char* radio) { return kav::ValueToText(form_->Ui->GetObjectValue(radio, "Checked")); };

  form_->LangStr = "deu";
  form_->ChangeLanguage();
  EXPECT_EQ(text("Caption"), "Offen");
  EXPECT_EQ(text("Picture"), "Schild.png");
  const kav::TKavSurface* sign = form_->Surfaces->GetSurface("Schild.png");
  ASSERT_NE(sign, nullptr) << "the translated picture is loaded from the language folder";
  EXPECT_EQ(sign->Width, 4);
  EXPECT_EQ(form_->Surfaces->GetSurface("Nothing.png"), nullptr) << "the defaults object is skipped";
  EXPECT_EQ(checked("WLanguage_RBDEU"), "True");

  // No English file: the switch falls back to "ENU", undoes German and applies nothing.
  form_->LangStr = "fra";
  // There are neither French nor English files here, so LangStr becomes enu, the German values are
  // restored and nothing new is applied.
  form_->ChangeLanguage();
  EXPECT_EQ(form_->LangStr, "enu");
  EXPECT_EQ(text("Caption"), "Open");
  EXPECT_EQ(text("Picture"), "Sign.png");
  EXPECT_EQ(checked("WLanguage_RBENU"), "True");
}

// During a demo, a press over the renamed window WSelectTest never reaches its button, while in
// Title it does. The resting point stays put during small moves and jumps to the previous mouse
// position after a large one.
TEST_F(MainFormTest, ADemoKeepsThePlayersMouseAwayFromItsSelectionWindowAndTheRestingPointFollowsBigMoves) {
  Start();
  const fs::path file = root_ / "Select.li";
  std::string text = kButtonWindow;
  // Renames every WTest to WSelectTest, searching again one character past each replacement.
  for (std::size_t at = text.find("WTest"); at != std::string::npos; at = text.find("WTest", at + 1))
    text.replace(at, 5, "WSelectTest");
  std::ofstream(file) << text;
  ASSERT_TRUE(form_->Ui->LoadFromFile(file.string()));
  form_->Ui->RecalcForms();
  form_->Ui->ShowModal("WSelectTest");
  int hits = 0;
  form_->UiHandlers.Register("Hit", [&](kav::TKavObject*) { ++hits; });
  const auto click = [&](std::int64_t at) {
    clock_.Set(form_->RunStartTick + at);
    window_->PushMouse(EventKind::MouseDown, 50, 50);
    window_->PushMouse(EventKind::MouseUp, 50, 50);
    form_->Pump();
    form_->Pump();
  };
  form_->Game.State = TGameState::PlayDemo;
  click(1500);
  EXPECT_EQ(hits, 0);
  form_->Game.State = TGameState::Title;
  click(2500);
  EXPECT_EQ(hits, 1);

  struct Move {
    int x, y;
    int restX, restY;  // the resting point afterwards
  };
  form_->RestX = form_->RestY = 0;
  form_->MouseX = form_->MouseY = 0;
  // Worked moves from a rest at 0,0: 5,5 and 7,7 leave it alone. 12,7 is 12 away in x and moves it
  // to the previous position 7,7. 14,9 is within 7 of that and leaves it, and 40,40 moves it to
  // 14,9.
  for (const Move& m : {Move{5, 5, 0, 0}, Move{7, 7, 0, 0}, Move{12, 7, 7, 7}, Move{14, 9, 7, 7}, Move{40, 40, 14, 9}}) {
    window_->PushMouse(EventKind::MouseMove, m.x, m.y);
    form_->Pump();
    EXPECT_EQ(form_->RestX, m.restX) << m.x << "," << m.y;
    EXPECT_EQ(form_->RestY, m.restY) << m.x << "," << m.y;
  }
}
