#include "app/TKavGameEngine.h"

#include <chrono>
#include <thread>

#include "app/ScreenFade.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavRandom.h"
#include "engine/core/KavStrings.h"
#include "engine/render/PngWriter.h"
#include "platform/Clock.h"
#include "platform/KeyMap.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/SysInfo.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

const char* const kMemorySurface = "MemorySurface";

// Runs one operation of the form; any exception becomes one error line in the log.
template <typename F>
void Guarded(const char* errorText, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log().AddError(std::string(errorText) + ": " + e.what());
  } catch (...) {
    Log().AddError(errorText);
  }
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// A fixed frame clock is installed before anything of the form reads the clock, and
// the log counts its times from the clock's start, so that two runs write the same
// times.
TKavGameEngine::TKavGameEngine(TFormConfig config) : config_(std::move(config)) {
  if (!config_.hooks.frameMs) return;
  frameClock_ = std::make_unique<platform::FakeClock>(platform::kTickOrigin);
  platform::SetClock(frameClock_.get());
  Log().StartTick = frameClock_->Now();
}

TKavGameEngine::~TKavGameEngine() {
  FormDestroy();
  if (frameClock_) platform::SetClock(nullptr);
}

void TKavGameEngine::AdvanceFrameClock() {
  if (frameClock_) frameClock_->Advance(*config_.hooks.frameMs);
}

// ---------------------------------------------------------------------------
// Start-up

bool TKavGameEngine::AlredyRun() {
  try {
    return !instanceLock_.Acquire(config_.instanceName);
  } catch (...) {
    Log().AddError("TKavGameEngine.AlredyRun:boolean");
    return false;
  }
}

void TKavGameEngine::FindFolders() {
  ExeDir = WithSlash(config_.exeDir.empty() ? platform::ExecutableDir() : config_.exeDir);
  GameDir = platform::NormalizePath(ExeDir + "../GameFolder/");
  CurrentPrefDir = config_.useUserDataFolder ? platform::UserDataFolder(MakerName, ProjectName, ExeDir) : ExeDir;
}

void TKavGameEngine::OpenLog() {
  // The log file is opened before the parameters are read (they set its detail
  // level), so that nothing read on the way is written to a stray log beside the
  // executable.
  kav::TLogFile* file = Log().AddLogFile(CurrentPrefDir + ProjectName + ".log");
  if (file) Log().MainLog = file;
  ReadGameParams(ExeDir + "GameParams.xml", GameParams);
  int level = GameParams.DetalizationMode;
  if (level < 1 || level > 3) {
    Log().AddWarning("DetalizationMode " + kav::IntToStr(level) + " is outside 1..3; using 2");
    level = 2;
  }
  if (file) file->Detalization = level;
}

bool TKavGameEngine::FormCreate() {
  ProjectName = "Tavorin";
  MakerName = "Quillory";
  if (AlredyRun()) return false;  // silently: the running copy keeps the user folder
  bool ok = false;
  Guarded("TKavGameEngine.FormCreate", [&] {
    FindFolders();
    OpenLog();
    Log().AddMessage("Start");
    Log().AddHint("CurrentPrefDir=" + CurrentPrefDir);
    PublishFormMethods();
    Handlers.FillArrayOfAdressMetods(Methods);
    WindowLeft = 100;
    WindowTop = 100;
    kav::RandSeed(config_.hooks.seed ? *config_.hooks.seed
                                     : static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    CreateResources();
    LoadInputScript();
    ok = window_ != nullptr;
    if (ok) Log().AddHint("TKavGameEngine.FormCreate - Done");
  });
  created_ = true;
  if (!ok) exitCode_ = 1;
  return ok;
}

void TKavGameEngine::CreateWindow() {
  platform::WindowOptions options;
  options.title = ProjectName;
  options.left = WindowLeft;
  options.top = WindowTop;
  options.fullScreen = FullScreen;
  std::string error;
  window_ = config_.makeWindow ? config_.makeWindow() : platform::CreateSdlWindow(options, &error);
  if (!window_) {
    Log().AddError("TKavGameEngine.CreateResources - the window cannot be opened: " + error);
    platform::ShowMessageBox(ProjectName, "The game window cannot be opened: " + error);
  }
}

void TKavGameEngine::CreateMainSurfaces() {
  Surfaces->CreateSurface(kMemorySurface, platform::kScreenWidth, platform::kScreenHeight, "", false, 0);
  Surfaces->CreateSurface("BackGround", platform::kScreenWidth, platform::kScreenHeight, "", false, 0);
}

bool TKavGameEngine::InitPresentation() {
  platform::Presenter& p = window_->GetPresenter();
  if (!Surfaces->InitDirectDraw(p, FullScreen, BitsPerPixel) && !Surfaces->InitDirectDraw(p, FullScreen, 16)) {
    Surfaces->DDrawRelease();
    return false;
  }
  Surfaces->DetectPixelFormat();
  return true;
}

void TKavGameEngine::RunGame() {
  Guarded("RunGame", [&] {
    Started = true;
    PlayTitleMusic();
    if (!InitPresentation()) {
      Log().AddError(std::string("Error in init DirectX mode FullScreen=") + (FullScreen ? "True" : "False"));
      Terminate(1);
      return;
    }
    WM_DIRECTX_ACTIVATEProc();
    if (!Surfaces->PresentationReady()) return;
    RunStartTick = platform::TickCount();
    StartLoading();
  });
}

void TKavGameEngine::Terminate(int exitCode) {
  exitCode_ = exitCode;
  closing_ = true;
}

// ---------------------------------------------------------------------------
// Message loop

int TKavGameEngine::Run() {
  while (Pump()) {
  }
  FormDestroy();
  return exitCode_;
}

bool TKavGameEngine::Pump() {
  if (closing_ || !window_) return false;
  AdvanceFrameClock();
  platform::Event e;
  if (IdleInstalled) {
    while (!closing_ && window_->PollEvent(e)) HandleEvent(e);
    if (!closing_ && IdleInstalled) AppIdle();
  } else if (config_.hooks.exitAfterMs || (inputScript_ && !inputScript_->Finished())) {
    // An automated run must end even while the window is inactive, and a replayed
    // script goes on (its "focus in" is what activates the window again).
    while (!closing_ && window_->PollEvent(e)) HandleEvent(e);
    if (config_.hooks.exitAfterMs && firstFrameTick_ == 0) firstFrameTick_ = platform::TickCount();
    if (!closing_ && !IdleInstalled && loadingDone_) {
      CurrentTick = platform::TickCount();  // this pass is the script's frame
      ReplayInput();
    }
    // Under a fixed frame clock nothing waits for real time.
    if (!frameClock_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } else if (window_->WaitEvent(e)) {
    HandleEvent(e);
  } else {
    // The event queue itself failed: without it the program can neither be woken
    // nor closed, so end through the normal shutdown instead of spinning.
    Log().AddError("TKavGameEngine.Run - waiting for window events failed");
    FormClose();
    Terminate(1);
  }
  CheckExitHook();
  return !closing_;
}

void TKavGameEngine::CheckExitHook() {
  if (!config_.hooks.exitAfterMs || firstFrameTick_ == 0 || closing_) return;
  if (platform::TickCount() - firstFrameTick_ >= *config_.hooks.exitAfterMs) {
    Log().AddHint("TAVORIN_EXIT_AFTER_MS has passed");
    FormClose();
    closing_ = true;
  }
}

void TKavGameEngine::HandleEvent(const platform::Event& e) {
  using platform::EventKind;
  switch (e.kind) {
    case EventKind::Activate:
      if (!Started) FormActivate(); else AppActivate();
      return;
    case EventKind::Deactivate: return AppDeactivate();
    case EventKind::Private:
      if (e.message == WM_DIRECTX_ACTIVATE) WM_DIRECTX_ACTIVATEProc();
      else if (e.message == WM_DIRECTX_DE_ACTIVATE) WM_DIRECTX_DE_ACTIVATEProc();
      return;
    case EventKind::Close:
      FormClose();
      closing_ = true;
      return;
    case EventKind::Move:
      if (!FullScreen) {
        WindowLeft = e.x;
        WindowTop = e.y;
      }
      return;
    case EventKind::KeyDown: return HandleKeyDown(e);
    case EventKind::KeyUp: return;
    case EventKind::KeyPress: return HandleKeyPress(e);
    default: return HandleMouse(e);
  }
}

void TKavGameEngine::HandleKeyDown(const platform::Event& e) {
  if (e.key == platform::vk::Return && (e.shift & platform::kAlt)) return ChangeWindowMode();
  if (DebugMode == kDebugCode) {
    if (e.key == platform::vk::F5) ReloadLanguageFile();
    if (e.key == platform::vk::F9) WriteInfoCurrentSurfacesInLog();
    if (e.key == 'M') ShowDebugInfo = !ShowDebugInfo;
  }
  LastKey = e.key;
  LastShift = e.shift;
  try {
    // As with presses, a state handler that used the key keeps it from the widgets
    // (Escape opens the game menu, whose own Escape would close it at once).
    Game.PassToWidgets = true;
    ExecMethod(THandlerKind::KeyDown);
    if (Game.PassToWidgets && WidgetsOpen()) Ui->KeyDown(e.key, e.shift);
  } catch (...) {
    Log().AddError("TKavGameEngine.FormKeyDown (..., " + kav::IntToStr(e.key) + ")");
  }
}

// Widgets take input once the first second after the loading has passed.
bool TKavGameEngine::WidgetsOpen() const {
  return Ui != nullptr && Started && platform::TickCount() - RunStartTick > 1000;
}

// While a demo plays, a selection window on top is the demo's: the player's mouse
// stays away from it.
bool TKavGameEngine::DemoHoldsSelection() const {
  return Game.State == TGameState::PlayDemo && Interface != nullptr &&
         Interface->TopWindowName().find("WSelect") != std::string::npos;
}

// A press or release goes to the widgets unless a dialog scene opened from the shop
// holds the screen, or a demo holds a selection window.
bool TKavGameEngine::ClicksReachWidgets() const {
  return WidgetsOpen() && !(Game.State == TGameState::Dialog && Game.PrevState == TGameState::Shop) &&
         !DemoHoldsSelection();
}

void TKavGameEngine::TrackRestingPoint(int x, int y) {
  const long dx = x - RestX, dy = y - RestY;
  if (dx * dx + dy * dy > 100) {
    RestX = MouseX;
    RestY = MouseY;
    RestTick = platform::TickCount();
  }
}

void TKavGameEngine::HandleMouse(const platform::Event& e) {
  using platform::EventKind;
  if (e.kind == EventKind::MouseMove) TrackRestingPoint(e.x, e.y);
  MouseX = e.x;
  MouseY = e.y;
  const kav::TMouseButton button = e.button == platform::MouseButton::Right    ? kav::TMouseButton::mbRight
                                   : e.button == platform::MouseButton::Middle ? kav::TMouseButton::mbMiddle
                                                                               : kav::TMouseButton::mbLeft;
  if (e.kind == EventKind::MouseDown && e.button == platform::MouseButton::Left) mouseHeld_ = true;
  if (e.kind == EventKind::MouseUp && e.button == platform::MouseButton::Left) mouseHeld_ = false;
  if (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp) {
    LastShift = e.shift;
    LastButton = e.button;
  }
  if (e.kind == EventKind::MouseDown) LastPressTick = platform::TickCount();
  // The platform's shift bits (and its double-click bit) are the interface's own.
  const kav::TShiftState shift = e.shift | (mouseHeld_ ? kav::ssLeft : 0);
  try {
    switch (e.kind) {
      case EventKind::MouseMove:
        if (WidgetsOpen() && !DemoHoldsSelection()) Ui->MouseMove(shift, e.x, e.y);
        return ExecMethod(THandlerKind::MouseMove);
      case EventKind::MouseDown:
        Game.PassToWidgets = true;
        ExecMethod(THandlerKind::MouseDown);
        if (Game.PassToWidgets && ClicksReachWidgets()) Ui->MouseDown(button, shift, e.x, e.y);
        return;
      case EventKind::MouseUp:
        ExecMethod(THandlerKind::MouseUp);
        if (ClicksReachWidgets()) Ui->MouseUp(button, shift, e.x, e.y);
        return;
      case EventKind::MouseWheel:
        LastWheel = e.wheel;
        ExecMethod(THandlerKind::MouseWheel);
        if (WidgetsOpen()) Ui->MouseWheel(shift, e.wheel, kav::TKavPoint{e.x, e.y});
        return;
      case EventKind::DoubleClick: return ExecMethod(THandlerKind::FormDblClick);
      default: return;
    }
  } catch (...) {
    const std::string at = kav::IntToStr(e.x) + ", " + kav::IntToStr(e.y) + ")";
    switch (e.kind) {
      case EventKind::MouseMove: return Log().AddError(" TKavGameEngine.FormMouseMove (..., ..., " + at);
      case EventKind::MouseDown: return Log().AddError(" TKavGameEngine.FormMouseDown (..., ..., ..., " + at);
      case EventKind::MouseUp: return Log().AddError(" TKavGameEngine.FormMouseUp (..., ..., ..., " + at);
      case EventKind::MouseWheel:
        return Log().AddError(" TKavGameEngine.FormMouseWheel (..., ..., " + kav::IntToStr(e.wheel) + ", " + at);
      default: return Log().AddError(" TKavGameEngine.FormDblClick");
    }
  }
}

void TKavGameEngine::HandleKeyPress(const platform::Event& e) {
  try {
    if (Ui) Ui->KeyPress(e.character);
  } catch (...) {
    Log().AddError("TKavGameEngine.FormKeyPress");
  }
}

// ---------------------------------------------------------------------------
// Activation

void TKavGameEngine::FormActivate() {
  window_->PostMessage(WM_DIRECTX_ACTIVATE);
  if (!Started) RunGame();
  Log().AddHint("TKavGameEngine.FormActivate - Done");
}

void TKavGameEngine::AppActivate() {
  window_->PostMessage(WM_DIRECTX_ACTIVATE);
  Log().AddHint("TKavGameEngine.AppActivate - Done");
}

void TKavGameEngine::AppDeactivate() {
  window_->PostMessage(WM_DIRECTX_DE_ACTIVATE);
  Log().AddHint("TKavGameEngine.DeAppActivate - Done");
}

void TKavGameEngine::WM_DIRECTX_ACTIVATEProc() {
  Guarded("TKavGameEngine.WM_DIRECTX_ACTIVATEProc", [&] {
    const std::int64_t now = platform::TickCount();
    // Activations come in bursts (focus, restore, our own re-posts); only the first of
    // a burst counts.
    if (!(now - LastDeactivateTick > 800 || now - LastActivateTick > 100)) return;
    IdleInstalled = true;
    // The display resources may have been lost while the window was inactive.
    Surfaces->RestoreDDrawSurfaces();
    // A level paused under a window stays paused until the window lets it go on; so
    // does one under the skills window or the trophy room opened from the game menu.
    const std::string top = Interface ? Interface->TopWindowName() : std::string();
    const bool overGameMenu = (Game.State == TGameState::Upgrade || Game.State == TGameState::Prizes) &&
                              Game.ReturnMarker == TGame::kReturnGameMenu;
    if (top != "WGameMenu" && top != "WGameMenuBonus" && Game.State != TGameState::Menu && !overGameMenu)
      Game.ReInitTimers(now);
    if (FullScreen && !window_->IsVisible()) {
      window_->Minimize();
      window_->ShowNormal();
      if (NeedShowCount == 0) window_->PostMessage(WM_DIRECTX_ACTIVATE);
      ++NeedShowCount;
      Log().AddHint("NeedShow = " + kav::IntToStr(NeedShowCount));
    }
    LastActivateTick = platform::TickCount();
    Log().AddMessage("WM_DIRECTX_ACTIVATEProc");
  });
}

void TKavGameEngine::WM_DIRECTX_DE_ACTIVATEProc() {
  Guarded("TKavGameEngine.WM_DIRECTX_DE_ACTIVATEProc", [&] {
    const std::int64_t now = platform::TickCount();
    // A window manager may take the focus away right after it gave it.
    if (!FullScreen && now - LastActivateTick < 500) return;
    IdleInstalled = false;
    Game.StopTimers(now);
    if (Game.State == TGameState::GamePlay) {
      OpenGameMenu();
    }
    if (Sound) Sound->Pause();
    window_->ShowSystemCursor(true);
    // Full screen: minimise rather than hide, so the taskbar can bring the game back.
    if (FullScreen) {
      window_->Minimize();
      NeedShowCount = 0;
    }
    LastDeactivateTick = now;
    Log().AddMessage("WM_DIRECTX_DE_ACTIVATEProc");
  });
}

// The game menu's button handler pauses the level and opens the menu; it is a widget
// handler like any other, registered by the gameplay.
void TKavGameEngine::OpenGameMenu() {
  if (UiHandlers.Has("WGame_BMenu_MouseUp")) UiHandlers.ExecMethod("WGame_BMenu_MouseUp", nullptr);
}

// ---------------------------------------------------------------------------
// Window mode

void TKavGameEngine::ChangeWindowAccordingDirectDrawMode() {
  window_->SetFullScreen(FullScreen);
  if (!FullScreen) window_->SetPosition(WindowLeft, WindowTop);
  Log().AddHint("TKavGameEngine.ChangeWindowAccordingDirectDrawMode - Done");
}

void TKavGameEngine::ChangeWindowMode() {
  Guarded("TKavGameEngine.ChangeWindowMode", [&] {
    FullScreen = !FullScreen;
    Surfaces->DDrawRelease();
    ChangeWindowAccordingDirectDrawMode();
    if (!InitPresentation()) return Terminate(1);
    ExecMethod(THandlerKind::DoPostChangeWindowMode);
    Options.SetFullScreen(FullScreen);
    Options.SaveOptions();
    if (Game.State == TGameState::GamePlay) {
      OpenGameMenu();
    }
    window_->PostMessage(WM_DIRECTX_ACTIVATE);
    Log().AddHint("TKavGameEngine.ChangeWindowMode - Done");
  });
}

// ---------------------------------------------------------------------------
// Main loop

void TKavGameEngine::AppIdle() {
  try {
    if (Sound) window_->IsActive() ? Sound->Resume() : Sound->Pause();
    CursorOffsetX = CursorOffsetY = 0;
    CursorPicture = "Cursor.png";
    CurrentTick = platform::TickCount();
    if (!Surfaces->PresentationReady()) return;
    TickElements.TickInterfaceElement(CurrentTick);
    if (Game.RemovePersDeadline > 0 && Game.RemovePersDeadline < CurrentTick) Game.RemovePendingCustomer();
    if (Game.State == TGameState::PlayDemo) {
      ExecMethod(THandlerKind::TickTimer);
      if (Interface) Interface->UpDateObjects(CurrentTick);
    } else {
      if (Interface) Interface->UpDateObjects(CurrentTick);
      ExecMethod(THandlerKind::TickTimer);
    }
    DrawToMemorySurface(true);
    ApplyScreenFade();
    Timing.TickFPS(CurrentTick);
    DrawDebugOverlay();
    Surfaces->DDrawBackToPrimary(FullScreen);
    if (Sound) Sound->TickMusicTimer(CurrentTick);
    LastFrameTick = CurrentTick;
    // The exit hook counts from the first frame drawn (from the first pass of the loop
    // while the window has never been active).
    if (!firstFrameDrawn_) {
      firstFrameDrawn_ = true;
      firstFrameTick_ = CurrentTick;
      Log().AddHint("TKavGameEngine.AppIdle - the first frame");
    }
    if (config_.hooks.exitAtTitle && loadingDone_ && !closing_) {
      FormClose();
      closing_ = true;
    }
    ReplayInput();
  } catch (...) {
    Log().AddError("AppIdle");
  }
}

void TKavGameEngine::DrawToMemorySurface(bool drawCursor) {
  Guarded("TKavGameEngine.DrawToMemorySurface", [&] {
    ExecMethod(THandlerKind::DrawMemorySurface);
    if (!drawCursor) return window_->ShowSystemCursor(false);
    if (Game.State != TGameState::GamePlay) {
      CursorOffsetX = CursorOffsetY = 0;
      CursorPicture = "Cursor.png";
    } else {
      // A customer in the player's hand: the grabbing hand, lifted to hold it.
      CursorPicture = Game.DragCursor() ? "CursorDrag.png" : "Cursor.png";
      CursorOffsetX = 0;
      CursorOffsetY = Game.DragCursorOffsetY();
    }
    const int x = MouseX + CursorOffsetX, y = MouseY + CursorOffsetY;
    if (Game.DiscountCarried) {
      CursorPicture = "CursorDrag.png";
      Surfaces->Draw("Shop_Discount5%.png", kMemorySurface, x - 9, y);
    }
    // Until the cursor pictures are loaded the system cursor stays visible, so that
    // the player always has a pointer.
    const bool haveCursor = Surfaces->GetSurface(CursorPicture) != nullptr;
    window_->ShowSystemCursor(!haveCursor);
    if (haveCursor) Surfaces->Draw(CursorPicture, kMemorySurface, x, y, 255);
  });
}

void TKavGameEngine::ApplyScreenFade() {
  const FadeStep step = ScreenFadeStep(Game, CurrentTick);
  if (!step.handOver) return;
  if (step.blackOpacity > 0) {
    // The whole frame, last row and column included.
    const kav::TRect all{0, 0, platform::kScreenWidth, platform::kScreenHeight};
    Surfaces->DrawRectangle(kMemorySurface, &all, 0x000000, static_cast<std::uint8_t>(step.blackOpacity));
  }
  Surfaces->DrawToDDrawBack(kMemorySurface);
}

void TKavGameEngine::DrawDebugOverlay() {
  if (DebugMode != kDebugCode || !ShowDebugInfo) return;
  const std::string mouse = "Mouse = (" + kav::IntToStr(MouseX) + ", " + kav::IntToStr(MouseY) + ")";
  const std::string fps =
      " FPS = " + kav::IntToStr(TKavTiming::FPS()) + " " + kav::FormatFixed(" 00.00", TKavTiming::AverageFPS());
  Surfaces->OutTextToDDrawSurface(22, 20, mouse, 0xFFFFFF);
  Surfaces->OutTextToDDrawSurface(20, 18, mouse, 0x000000);
  Surfaces->OutTextToDDrawSurface(22, 50, fps, 0xFFFFFF);
  Surfaces->OutTextToDDrawSurface(20, 48, fps, 0x000000);
}

void TKavGameEngine::ReloadLanguageFile() {
  const std::string path = platform::ResolvePath(ExeDir + "lng/enu_10.lng");
  if (Interface && platform::FileExists(path)) Interface->LoadModificator(path);
}

void TKavGameEngine::WriteInfoCurrentSurfacesInLog() {
  std::int64_t total = 0;
  for (int i = 0; i < Surfaces->SurfaceCount(); ++i) {
    const kav::TKavSurface& s = Surfaces->SurfaceAt(i);
    const std::int64_t bytes = std::int64_t{s.Width} * s.Height * 6;
    total += bytes;
    Log().AddMessage("Surface " + s.Name + " " + kav::IntToStr(s.Width) + "x" + kav::IntToStr(s.Height) + " " +
                     kav::IntToStr(bytes) + " bytes");
  }
  Log().AddMessage("Surfaces: " + kav::IntToStr(Surfaces->SurfaceCount()) + ", " + kav::IntToStr(total) + " bytes");
}

// ---------------------------------------------------------------------------
// Shutdown

void TKavGameEngine::FormClose() { Log().AddHint("TKavGameEngine.FormClose - Done"); }

bool TKavGameEngine::WriteFramePng(const std::string& path) {
  const kav::TKavSurface* s = Surfaces ? Surfaces->GetSurface(kMemorySurface) : nullptr;
  if (!s) return false;
  std::string error;
  if (kav::WritePng(path, s->Width, s->Height, s->Pixels.data(), nullptr, &error)) return true;
  Log().AddError("TKavGameEngine.WriteSnapshot (" + path + ") - " + error);
  return false;
}

void TKavGameEngine::WriteSnapshot() {
  if (!config_.hooks.snapshotPath.empty()) WriteFramePng(config_.hooks.snapshotPath);
}

// ---------------------------------------------------------------------------
// Replayed input (automated runs)

void TKavGameEngine::LoadInputScript() {
  if (config_.hooks.inputScript.empty()) return;
  auto script = std::make_unique<TInputScript>();
  std::string error;
  if (!script->Load(config_.hooks.inputScript, &error)) {
    Log().AddError("TAVORIN_INPUT=" + config_.hooks.inputScript + " - " + error);
    return;
  }
  Log().AddHint("TAVORIN_INPUT=" + config_.hooks.inputScript + " - " +
                kav::IntToStr(static_cast<std::int64_t>(script->Actions().size())) + " actions");
  inputScript_ = std::move(script);
}

void TKavGameEngine::ReplayInput() {
  if (!inputScript_ || !loadingDone_ || closing_) return;
  const TInputAction* a = inputScript_->Next(CurrentTick - RunStartTick);
  if (!a) return;
  const std::string where = "Input script line " + kav::IntToStr(a->Line);
  switch (a->Kind) {
    case TInputAction::TKind::Events:
      for (const platform::Event& e : a->Events)
        if (!closing_) HandleEvent(e);
      return;
    case TInputAction::TKind::Snapshot:
      if (WriteFramePng(a->Argument)) Log().AddHint(where + ": snapshot " + a->Argument);
      return;
    case TInputAction::TKind::Expect: {
      const std::string top = Interface ? Interface->TopWindowName() : std::string();
      if (top == a->Argument)
        Log().AddHint(where + ": the top window is " + top);
      else
        Log().AddError(where + ": the top window is " + (top.empty() ? "none" : top) + ", not " + a->Argument);
      return;
    }
  }
}

void TKavGameEngine::FormDestroy() {
  if (destroyed_ || !created_) return;
  destroyed_ = true;
  Guarded(" TKavGameEngine.FormDestroy", [&] {
    Log().AddMessage("EverageFPS " + kav::FormatFixed(" 00.00", TKavTiming::AverageFPS()));
    IdleInstalled = false;
    WriteSnapshot();
    if (Surfaces) Surfaces->DDrawRelease();
    DestroyResources();
    window_.reset();
  });
}

