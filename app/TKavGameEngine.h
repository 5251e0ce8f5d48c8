#pragma once
// The main form: owns every engine, starts the program, runs the idle-time main loop,
// handles activation, window mode and the frame-level keys, and shuts down.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AdditionalButtons.h"
#include "app/FrameAdapters.h"
#include "app/FrameInterfaces.h"
#include "app/GameServiceAdapters.h"
#include "app/GameParams.h"
#include "game/HandlerTable.h"
#include "app/InputScript.h"
#include "app/Language.h"
#include "app/OptionsHolder.h"
#include "app/PlayersHolder.h"
#include "app/TestHooks.h"
#include "app/TickElements.h"
#include "engine/core/KavTiming.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavInterfaceOwner.h"
#include "game/GameFiles.h"
#include "engine/core/KavRandom.h"
#include "game/GameServices.h"
#include "game/TGame.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"

// One splash picture of "AddSplash.xml": fades in from ColorShow, stays, fades out
// into ColorHide (times in ms, each held to 0 .. 10 minutes when read).
struct TSplashItem {
  std::string Picture;
  int ColorShow = 0, ColorHide = 0;
  int TimeStart = 0, TimeShow = 0, TimeHide = 0;
  bool StopOnMouseDown = false, StopOnKeyDown = false;
};

struct TFormConfig {
  std::string exeDir;                 // empty: the executable's folder
  std::string instanceName = "Tavorin";
  std::function<std::unique_ptr<platform::Window>()> makeWindow;  // empty: the SDL window
  TTestHooks hooks;
  bool useUserDataFolder = true;      // false: user files beside the executable
};

class TKavGameEngine {
 public:
  static constexpr int WM_DIRECTX_ACTIVATE = 1224;
  static constexpr int WM_DIRECTX_DE_ACTIVATE = 1225;
  static constexpr int kDebugCode = 913;
  static constexpr int kTestingCode = 482;

  explicit TKavGameEngine(TFormConfig config);
  ~TKavGameEngine();
  TKavGameEngine(const TKavGameEngine&) = delete;
  TKavGameEngine& operator=(const TKavGameEngine&) = delete;

  // ---- Program flow
  // False when the program must end at once (another instance runs, or the window
  // cannot be created).
  bool FormCreate();
  // Message loop with the idle-time main loop; returns the process exit code.
  int Run();
  // One turn of the loop: pending events, then a frame when the loop is installed.
  // Returns false once the form has closed.
  bool Pump();
  void FormClose();
  void FormDestroy();
  bool AlredyRun();

  // ---- Events
  void HandleEvent(const platform::Event& e);
  void FormActivate();
  void AppActivate();
  void AppDeactivate();
  void WM_DIRECTX_ACTIVATEProc();
  void WM_DIRECTX_DE_ACTIVATEProc();
  void RunGame();
  void RunGameAfterSplash();
  void LoadSplash(const std::string& fileName);
  void LoadSceneTimerProc(int percent);
  // Presses and keys that queued while the program was blocked (a transition, an
  // exchange with the score server) are dropped with their releases.
  void DropPressesMadeMeanwhile();
  // Blocking cross-fade: `from` fades out over `via` in `duration` ms.
  void DrawChangeState(const std::string& from, const std::string& via, int duration);
  // The frame last drawn fades to black over 700 ms.
  void FadeFrameToBlack();
  void ShowMrak();
  void CreateEffects();
  void ShowTitle(bool playMusic, bool keepMusic);
  void RefreshTitle();
  // The language files of LangStr applied over the interface, with their pictures.
  void ChangeLanguage();
  void ReLoadSurfaceFromFolder();
  void ReLoadSurfaceByModificators(const std::string& file);
  void FillPlayersGrid();

  // ---- Frame
  void AppIdle();
  void DrawToMemorySurface(bool drawCursor);
  void ChangeWindowMode();
  void OpenGameMenu();
  void ChangeWindowAccordingDirectDrawMode();
  void ExecMethod(THandlerKind kind) { Handlers.Exec(kind, Game.State); }
  void WriteInfoCurrentSurfacesInLog();
  // Debug key F5: the English language file applied again, for editing texts live.
  void ReloadLanguageFile();

  // ---- State
  std::string ProjectName = "Tavorin";
  std::string MakerName = "Quillory";
  std::string ExeDir;
  std::string GameDir;
  std::string CurrentPrefDir;
  TGameParams GameParams;
  bool FullScreen = false;
  int BitsPerPixel = 32;
  int WindowLeft = 100, WindowTop = 100;
  int DebugMode = 0;
  int TestingMode = 0;
  bool ShowDebugInfo = false;
  std::int64_t CurrentTick = 0;
  std::int64_t LastFrameTick = 0;
  std::int64_t RunStartTick = 0;
  bool Started = false;
  std::int64_t LastActivateTick = 0;
  std::int64_t LastDeactivateTick = 0;
  int NeedShowCount = 1;
  bool IdleInstalled = false;
  // Input snapshot: the last key press, the last press or release of a button, the
  // last wheel turn, and the resting point (the last mouse position more than 10
  // pixels from the one before it, with the time it was taken).
  int LastKey = 0;
  unsigned LastShift = 0;
  platform::MouseButton LastButton = platform::MouseButton::None;
  std::int64_t LastPressTick = 0;
  int LastWheel = 0;
  int RestX = 0, RestY = 0;
  std::int64_t RestTick = 0;
  // The options window: hints (not stored), and the mode it will switch to on OK.
  bool HintsOn = true;
  bool PendingFullScreen = false;
  int PendingBitsPerPixel = 32;
  std::vector<TSplashItem> Splashes;
  int SplashIndex = 0;
  std::int64_t SplashStart = 0;

  // Cursor of this frame and the last mouse position (screen coordinates).
  std::string CursorPicture = "Cursor.png";
  int CursorOffsetX = 0, CursorOffsetY = 0;
  int MouseX = 0, MouseY = 0;

  TGame Game;
  TKavTiming Timing;
  TOptionsHolder Options;
  TPlayersHolder Players;
  std::string LangStr;
  // Resources: every content file comes from the archive when FromFileFolder is set,
  // else from the game folder on disk, found by bare name in FullPathList.
  std::unique_ptr<kav::TFileFolder> Archive;
  bool FromFileFolder = true;
  std::vector<std::string> FullPathList;
  std::unique_ptr<kav::TKavSurfaceEngine> Surfaces;
  std::unique_ptr<kav::TKavFontEngine> Fonts;
  std::unique_ptr<kav::TKavInterfaceEngine> Ui;
  kav::TKavHandlerTable UiHandlers;  // widget handlers by name
  std::unique_ptr<kav::TKavSound> SoundEngine;
  // Loads a picture (archive or game folder) as a surface unless one of that name
  // exists; an empty surface name means the file name.
  void LoadSurfFromFileOrFileFolder(const std::string& fileName, const std::string& surfaceName = "");
  std::unique_ptr<TAdditionalButtons> LogoButtons;  // "AddLogo.xml"
  TTickElements TickElements;                       // the counting labels
  TMethodRegistry Methods;
  THandlerTable Handlers;
  // What the gameplay may use of the frame, filled once the engines exist.
  TGameFiles GameFiles;
  TGameServices GameServices;
  kav::TKavRandom GameRandom;  // the gameplay's own generator (GameServices.Random)
  IFrameInterface* Interface = nullptr;  // not owned
  IFrameSound* Sound = nullptr;          // not owned

  platform::Window* GetWindow() { return window_.get(); }
  bool Closing() const { return closing_; }
  int ExitCode() const { return exitCode_; }

 private:
  void FindFolders();
  void OpenLog();
  void CreateResources();
  bool OpenArchive();
  bool TitleBackgroundLoaded();
  void CreateWindow();
  void CreateInterfaceAndFonts();
  void LoadOptionsAndPlayers();
  void CreateSound();
  void IndexGameFolder();
  void FillGameServices();
  void CreateScoreExchange();
  void PlayTitleMusic();
  bool LoadContentFile(const std::string& name, const std::function<bool(const std::string&)>& fromDisk,
                       const std::function<bool()>& fromArchive);
  void CreateMainSurfaces();
  void PublishFormMethods();
  void StartLoading();
  void LoadGameCatalogues();
  void DrawSplash();
  void TickSplash();
  void SkipSplash(bool mouse);
  void BlockingFrames(int duration, const std::function<void(double)>& draw);
  void DestroyResources();
  bool InitPresentation();
  void Terminate(int exitCode);
  void HandleKeyDown(const platform::Event& e);
  void HandleMouse(const platform::Event& e);
  void HandleKeyPress(const platform::Event& e);
  bool WidgetsOpen() const;
  bool ClicksReachWidgets() const;
  bool DemoHoldsSelection() const;
  void TrackRestingPoint(int x, int y);
  void ApplyScreenFade();
  void DrawDebugOverlay();
  void CheckExitHook();
 public:
  // One pass of the main loop under a fixed frame clock: time moves by its step.
  void AdvanceFrameClock();
 private:
  void WriteSnapshot();
  bool WriteFramePng(const std::string& path);
 public:
  // Widget handlers by name, for the windows' scripts (public for the content check).
  void RegisterWidgetHandlers();
 private:
  void LoadInputScript();
  void ReplayInput();
  void RegisterTitleHandlers();
  void RegisterGameMenuHandlers();
  void RegisterOptionsHandlers();
  void RegisterPlayerHandlers();
  void Handle(const std::string& name, const std::function<void()>& body);
  void DrawTitle();
  void TickTitle();
  void KeyDownTitle();
  void AskForName();
  void OpenOptions();
  void OptionsOk();
  void ChangeLanguageTo(const std::string& code);
  void PlayFromTitle();
  void StartNewGame();
  void AbortLevel();
  void ResumeLevel();
  void CycleContinueLevel();
  void QuitGame();
  void NotInThisBuild(const std::string& handler, const std::string& what);
  void CreatePlayerFrom(const std::string& window, const std::string& edit, bool fromList);
  void ShowSelectedPlayer();
  std::string SelectedPlayerName() const;
  void RenamePlayerOk();
  void DeletePlayerOk();
  // Widget access by name; a missing widget reads as empty and ignores writes.
  std::string WidgetText(const std::string& widget) const;
  void SetWidget(const std::string& widget, const std::string& property, const std::string& value);
  bool WidgetChecked(const std::string& widget) const;

  TFormConfig config_;
  platform::SingleInstanceLock instanceLock_;
  std::unique_ptr<platform::Window> window_;
  bool created_ = false;
  bool closing_ = false;
  bool destroyed_ = false;
  int exitCode_ = 0;
  std::int64_t firstFrameTick_ = 0;
  bool firstFrameDrawn_ = false;
  int lastLoadPercent_ = 0;
  bool mouseHeld_ = false;
  std::unique_ptr<TFrameInterfaceAdapter> interfaceAdapter_;
  std::unique_ptr<TFrameSoundAdapter> soundAdapter_;
  std::unique_ptr<TGameInterfaceAdapter> gameInterface_;
  std::unique_ptr<TGameSoundAdapter> gameSound_;
  std::unique_ptr<TGamePlayerAdapter> gamePlayer_;
  std::unique_ptr<TGameScoresAdapter> gameScores_;
  std::unique_ptr<scores::TOnlineScoreEx> onlineScore_;
  std::unique_ptr<TInputScript> inputScript_;
  // TAVORIN_FRAME_MS: the clock of the whole program while this form lives.
  std::unique_ptr<platform::FakeClock> frameClock_;
  bool loadingDone_ = false;  // the title's first frame has been reached
};
