// The main form's resources: the archive, the engines in their order of creation, and
// the look-up of content files in the archive or the game folder.

#include <chrono>

#include "app/ResourceLookup.h"
#include "app/TKavGameEngine.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavRandom.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavInterfaceMethods.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

const char* const kMemorySurface = "MemorySurface";

// The pictures the start-up needs before anything else is shown.
const char* const kStartPictures[] = {"MessageWindow.png", "LongButton.png", "LongButtonOn.png",
                                      "LongButtonDown.png", "Button.png", "ButtonOn.png",
                                      "ButtonDown.png", "AvantGarde_29.png", "AvantGarde_20.png"};

}  // namespace

void TKavGameEngine::CreateResources() {
  try {
    Log().AddHint("TKavGameEngine.CreateResources - Start");
    Options.PrefDir = CurrentPrefDir;
    Log().AddHint("Options Init - Done");
    if (!OpenArchive()) return;
    Log().AddHint("GameFolder Create " + ExeDir + "game.zxc");
    LoadOptionsAndPlayers();
    FullPathList = CreateFullPathStringList(GameDir);
    IndexGameFolder();
    Surfaces = std::make_unique<kav::TKavSurfaceEngine>();
    Surfaces->CreateRotationBuffer(800, 800);
    CreateMainSurfaces();
    CreateWindow();
    if (!window_) return;
    Log().AddHint("SurfaceEngine Init - Done");
    CreateInterfaceAndFonts();
    for (const char* picture : kStartPictures) LoadSurfFromFileOrFileFolder(picture);
    Surfaces->DeleteSurface("BackGroundProc");
    LoadSurfFromFileOrFileFolder("LoadingScreen.jpg", "BackGroundProc");
    LangStr = ReadLanguageCode(ExeDir, CurrentPrefDir);
    Ui->ScreenWidth = platform::kScreenWidth;
    Ui->ScreenHeight = platform::kScreenHeight;
    Ui->RecalcForms();
    CreateSound();
    FillGameServices();
    TickElements.Ui = Ui.get();
    TickElements.PlaySound = [this](const std::string& event, int volume) {
      if (SoundEngine) SoundEngine->AddSoundEffect(event, volume);
    };
    Log().AddHint("TKavGameEngine.CreateResources - Done");
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.CreateResources: ") + e.what());
  }
}

// The archive must exist and be sound, even when the content is read from the game
// folder: a missing or damaged archive is a broken installation, and the program ends
// after telling the player.
bool TKavGameEngine::OpenArchive() {
  const std::string path = ExeDir + "game.zxc";
  Archive = std::make_unique<kav::TFileFolder>(path);
  std::string text, detail;
  if (Archive->Path().empty()) {
    text = path + " - file not exist";
  } else if (Archive->Damaged()) {
    text = path + " - file is damaged. Please reinstall the game.";
    detail = " (" + Archive->Damage() + ")";
  } else {
    return true;
  }
  Log().AddError(text + detail);
  platform::ShowMessageBox(ProjectName, text);
  Terminate(1);
  return false;
}

// The options (they decide where content comes from and the window mode) and the
// player profiles, each on its template.
void TKavGameEngine::LoadOptionsAndPlayers() {
  Options.ApplyTemplate(GameDir, Archive.get());
  Players.PrefDir = CurrentPrefDir;
  Players.ApplyTemplate(GameDir, Archive.get());
  Options.LoadOptions(CurrentPrefDir);
  FromFileFolder = Options.FromFileFolder();
  FullScreen = Options.FullScreen();
  BitsPerPixel = Options.BitsPerPixel();
  DebugMode = Options.DebugMode();
  TestingMode = Options.TestingMode();
  Options.SaveOptions();
  Players.LoadPlayersFile();
  Players.LoadPlayer(Game);
}

// Loads one content file by bare name from the archive or, through the folder index,
// from the game folder; false when it is in neither.
bool TKavGameEngine::LoadContentFile(const std::string& name, const std::function<bool(const std::string&)>& fromDisk,
                                     const std::function<bool()>& fromArchive) {
  if (FromFileFolder) return fromArchive();
  const std::string path = GameFiles.FindOnDisk(name);
  return !path.empty() && fromDisk(path);
}

void TKavGameEngine::CreateInterfaceAndFonts() {
  Fonts = std::make_unique<kav::TKavFontEngine>();
  Ui = std::make_unique<kav::TKavInterfaceEngine>();
  Fonts->Renderer = Surfaces->Renderer();
  Ui->Renderer = Surfaces->Renderer();
  Log().AddHint("Create Main Engine - Done");
  Ui->Owner = &UiHandlers;
  Ui->FontEngine = Fonts.get();
  Surfaces->InterfaceMethods().DefaultDestination = kMemorySurface;
  interfaceAdapter_ = std::make_unique<TFrameInterfaceAdapter>(*Ui);
  Interface = interfaceAdapter_.get();
  LoadContentFile(
      "Tavorin.li", [&](const std::string& path) { return Ui->LoadFromFile(path); },
      [&] { return Ui->LoadFromFileFolder("Tavorin.li", *Archive); });
  Log().AddHint("LoadInterface - Done");
  for (const std::string& font : kav::NonBlankLines(Ui->GetFontList()))
    LoadContentFile(
        font + ".xml", [&](const std::string& path) { return Fonts->LoadFromFile(path); },
        [&] { return Fonts->LoadFromFileFolder(font + ".xml", *Archive); });
  for (const std::string& picture : kav::NonBlankLines(Fonts->GetPictureList())) LoadSurfFromFileOrFileFolder(picture);
  Log().AddHint("LoadFonts - Done");
  Ui->RecalcForms();
}

void TKavGameEngine::CreateSound() {
  SoundEngine = std::make_unique<kav::TKavSound>();
  SoundEngine->Init(0, CurrentPrefDir);
  SoundEngine->Archive = Archive.get();
  SoundEngine->FromArchive = FromFileFolder;
  SoundEngine->SetMusicVolume(Options.MusicVolume());
  SoundEngine->SetSoundVolume(Options.SoundVolume());
  const std::string overrides = ExeDir + "Sounds/";
  if (platform::FileExists(overrides + "Sounds.xml")) {
    SoundEngine->LoadSoundsEventsFromFile("Sounds.xml", overrides, true);
    SoundEngine->LoadAllSoundsAndMusicFromDir(overrides, true, true);
  } else if (FromFileFolder) {
    SoundEngine->LoadSoundsEventsFromFileFolder("Sounds.xml", Archive.get(), true);
  } else if (platform::FileExists(GameDir + "Data/Sounds/Sounds.xml")) {
    SoundEngine->LoadSoundsEventsFromFile("Sounds.xml", GameDir + "Data/Sounds/", true);
  }
  Log().AddHint("Init Sounds - Done");
  Ui->SoundInterface = SoundEngine->SoundInterface();
  soundAdapter_ = std::make_unique<TFrameSoundAdapter>(*SoundEngine);
  Sound = soundAdapter_.get();
}

// The title music (game parameter MusicInTitle), loaded when the sound engine does not
// hold it yet and started looping at the music volume.
void TKavGameEngine::PlayTitleMusic() {
  const std::string& name = GameParams.MusicInTitle;
  if (!SoundEngine || name.empty()) return;
  if (SoundEngine->FindMusicByName(name) < 0) {
    if (FromFileFolder)
      SoundEngine->LoadSoundsOrMusicFromFolder(name, Archive.get());
    else
      SoundEngine->LoadSoundsOrMusicFromDir(name, GameDir + "Data/Music/");
  }
  SoundEngine->PlayMusic(name, SoundEngine->MusicVolume(), true, true, SoundEngine->SoundVolume());
}

void TKavGameEngine::LoadSurfFromFileOrFileFolder(const std::string& fileName, const std::string& surfaceName) {
  if (Surfaces) GameFiles.LoadPicture(*Surfaces, fileName, surfaceName);
}

// Where content comes from, once the options have said so: every picture and content
// file the frame loads goes through it from here on.
void TKavGameEngine::IndexGameFolder() {
  GameFiles.Archive = Archive.get();
  GameFiles.FromArchive = FromFileFolder;
  GameFiles.GameDir = GameDir;
  GameFiles.IndexFolder(FullPathList);
}

// The gameplay's view of the frame, once every engine exists: the engines, the
// profiles, the clock, the random generator and the two handler registries.
void TKavGameEngine::FillGameServices() {
  GameServices.Surfaces = Surfaces.get();
  GameServices.Files = &GameFiles;
  GameServices.Log = &Log();
  GameServices.Now = [] { return platform::TickCount(); };
  GameServices.Random = [this](int n) { return GameRandom.Random(n); };
  GameServices.SeedRandom = [this] {
    GameRandom.Seed(config_.hooks.seed ? *config_.hooks.seed
                                       : static_cast<std::uint32_t>(
                                             std::chrono::system_clock::now().time_since_epoch().count()));
  };
  GameServices.MousePos = [this] { return TGamePoint{MouseX, MouseY}; };
  GameServices.LastKey = [this] { return LastKey; };
  GameServices.DebugKeys = [this] { return DebugMode == kDebugCode; };
  GameServices.DebugOverlay = [this] { return DebugMode == kDebugCode && ShowDebugInfo; };
  GameServices.LastWheel = [this] { return LastWheel; };
  GameServices.LastButton = [this] {
    return LastButton == platform::MouseButton::Right ? 1 : LastButton == platform::MouseButton::Middle ? 2 : 0;
  };
  GameServices.Notify = [this](const std::string& text) { platform::ShowMessageBox(ProjectName, text); };
  GameServices.TestingKeys = [this] { return TestingMode == kTestingCode; };
  GameServices.UserFolder = [this] { return CurrentPrefDir; };
  GameServices.CountUp = [this](const std::string& widget, std::int64_t from, std::int64_t to, std::int64_t start,
                                std::int64_t duration, const std::string& tickSound) {
    TickElements.AddTickElement(widget, from, false, {}, "", tickSound, "", 0, start, duration, to);
  };
  GameServices.StopCounting = [this] { TickElements.StopTickInterfaceElement(); };
  GameServices.FadeToBlack = [this] { FadeFrameToBlack(); };
  GameServices.BackToTitle = [this] { AbortLevel(); };
  GameServices.LastShift = [this] { return LastShift; };
  GameServices.DrawFrame = [this] { DrawToMemorySurface(false); };
  // The bar is drawn even when it stood at that value last time (a second new game).
  GameServices.LoadingBar = [this](int percent) {
    lastLoadPercent_ = -1;
    LoadSceneTimerProc(percent);
  };
  GameServices.SkipStory = config_.hooks.skipStory;
  GameServices.Interface = Ui.get();
  GameServices.SoundEngine = SoundEngine.get();
  gamePlayer_ = std::make_unique<TGamePlayerAdapter>(Players);
  GameServices.Player = gamePlayer_.get();
  GameServices.Fonts = Fonts.get();
  CreateScoreExchange();
  if (Ui) {
    gameInterface_ = std::make_unique<TGameInterfaceAdapter>(*Ui);
    GameServices.Ui = gameInterface_.get();
  }
  if (SoundEngine) {
    gameSound_ = std::make_unique<TGameSoundAdapter>(
        *SoundEngine, [] { return platform::TickCount(); },
        [this](const std::string& name) {
          if (FromFileFolder)
            SoundEngine->LoadSoundsOrMusicFromFolder(name, Archive.get());
          else
            SoundEngine->LoadSoundsOrMusicFromDir(name, GameDir + "Data/Music/");
        });
    GameServices.Sound = gameSound_.get();
  }
  Game.Services = &GameServices;
}

// The exchange with the score server: GameParams.xml's <ScoreServer>, unless
// TAVORIN_SCORE_SERVER is set (set and empty: off).
void TKavGameEngine::CreateScoreExchange() {
  scores::TOnlineScoreEx::TSettings settings;
  settings.Server = ScoreServerOf(GameParams, config_.hooks.scoreServer);
  const std::int32_t version = Options.Holder.GetInteger("Version");
  settings.UserAgent = "Tavorin/" + kav::IntToStr(version);
  settings.Debug = DebugMode == kDebugCode;
  settings.DumpFolder = CurrentPrefDir;
  settings.StoreCopyNumber = [this](std::int32_t copy) {
    Options.SetCopyN(copy);
    Options.SaveOptions();
  };
  onlineScore_ = std::make_unique<scores::TOnlineScoreEx>(std::move(settings), &Log());
  gameScores_ = std::make_unique<TGameScoresAdapter>(
      Players, Options, onlineScore_.get(),
      [this] {
        DrawToMemorySurface(true);
        Surfaces->DrawToDDrawBack(kMemorySurface);
        Surfaces->DDrawBackToPrimary(FullScreen);
      },
      [this] { DropPressesMadeMeanwhile(); });
  GameServices.Scores = gameScores_.get();
}

void TKavGameEngine::DestroyResources() {
  try {
    // A scene still playing (the window closed during a story) frees what it made in
    // the engines while they exist.
    Game.FreeDialog();
    Interface = nullptr;
    Sound = nullptr;
    FullPathList.clear();
    Game.Services = nullptr;
    GameServices = TGameServices{};
    GameFiles = TGameFiles{};
    gameInterface_.reset();
    gameSound_.reset();
    gamePlayer_.reset();
    LogoButtons.reset();
    TickElements.Ui = nullptr;
    TickElements.PlaySound = nullptr;
    Ui.reset();
    Fonts.reset();
    soundAdapter_.reset();
    interfaceAdapter_.reset();
    SoundEngine.reset();  // closes the audio device before the archive goes
    Surfaces.reset();
    Archive.reset();
  } catch (...) {
    Log().AddError("TKavGameEngine.DestroyResources");
  }
}
