// The start sequence after the first activation: the splash pictures, the loading
// screen with its progress bar, the rest of the loading, and the title screen; the
// blocking cross-fade the screen changes use.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/ResourceLookup.h"
#include "app/TKavGameEngine.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "engine/ui/KavForm.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// The off-screen surface each frame is composed on before it goes to the back buffer and the
// screen.
const char* const kMemorySurface = "MemorySurface";
const char* const kTitleBackground = "title.jpg";
// The whole-screen rectangle that the splash and loading veils cover.
const kav::TRect kScreen{0, 0, platform::kScreenWidth, platform::kScreenHeight};

// Reads a tag attribute as a whole number. A missing tag, a missing attribute or text that is not
// a number all give 0.
int IntAttribute(const kav::TKavXMLTag* tag, const char* name) {
  const kav::TKavParserAttribute* a = tag ? tag->GetAttributeByName(name) : nullptr;
  return a ? kav::StrToIntDef(kav::Trim(a->Value), 0) : 0;
}

// A splash phase lasts 0 .. 10 minutes, so that the phases add up without overflow.
int SplashTime(const kav::TKavXMLTag* tag, const char* name) {
  // With each of the three phases at most 600000 ms, their sum stays at or below 1800000, far
  // inside int.
  constexpr int kMaxSplashTime = 10 * 60 * 1000;
  return std::clamp(IntAttribute(tag, name), 0, kMaxSplashTime);
}

// Only the text True counts, ignoring case and surrounding spaces; anything else, or a missing
// attribute, gives false.
bool BoolAttribute(const kav::TKavXMLTag* tag, const char* name) {
  const kav::TKavParserAttribute* a = tag ? tag->GetAttributeByName(name) : nullptr;
  return a && kav::SameTextAscii(kav::Trim(a->Value), "True");
}

// Rounds to the nearest whole value and clamps it to 0..255; for example, 300.4 gives 255 and -3
// gives 0.
std::uint8_t Opacity(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

// ---------------------------------------------------------------------------
// Splash pictures

void TKavGameEngine::LoadSplash(const std::string& fileName) {
  // The list is emptied first. A missing or unreadable file then leaves no splashes, and
  // StartLoading goes straight on to the loading.
  Splashes.clear();
  try {
    kav::TKavParser parser;
    if (!platform::FileExists(ExeDir + fileName)) return;
    if (!parser.LoadFromFile(platform::ResolvePath(ExeDir + fileName))) {
      Log().AddError("TKavGameEngine.LoadSplash (" + fileName + ") " + parser.LastError);
      return;
    }
    // Each child of the Splashs tag is one splash; a file without that tag gives an empty list.
    const kav::TKavXMLTag* list = parser.FindTag("Splashs");
    for (int i = 0; list && i < static_cast<int>(list->Tags.size()); ++i) {
      const kav::TKavXMLTag* item = list->GetTag(i);
      TSplashItem s;
      if (const kav::TKavXMLTag* picture = item->GetTagByName("Picture")) s.Picture = kav::TrimCopy(picture->Text);
      // The colours, stop flags and times come from attributes of the Color, Stop and Time child
      // tags; any missing one gives 0 or false.
      s.ColorShow = IntAttribute(item->GetTagByName("Color"), "ColorShow");
      s.ColorHide = IntAttribute(item->GetTagByName("Color"), "ColorHide");
      s.StopOnMouseDown = BoolAttribute(item->GetTagByName("Stop"), "MouseDown");
      s.StopOnKeyDown = BoolAttribute(item->GetTagByName("Stop"), "KeyDown");
      s.TimeStart = SplashTime(item->GetTagByName("Time"), "TimeStart");
      s.TimeShow = SplashTime(item->GetTagByName("Time"), "TimeShow");
      s.TimeHide = SplashTime(item->GetTagByName("Time"), "TimeHide");
      // The picture is looked up in the program folder and decoded only when no surface of that
      // name exists yet. A splash whose picture is not found is still added to the list.
      if (std::string path; FindFileInFolder(ExeDir, s.Picture, path) && Surfaces->GetSurfaceIndex(s.Picture) < 0)
        Surfaces->CreateSurfaceFromFile(s.Picture, path);
      Splashes.push_back(s);
    }
  } catch (const std::exception& e) {
    Log().AddError("TKavGameEngine.LoadSplash (" + fileName + ") " + e.what());
  }
}

void TKavGameEngine::DrawSplash() {
  // An index past the end, as after the last splash, draws nothing.
  if (SplashIndex < 0 || SplashIndex >= static_cast<int>(Splashes.size())) return;
  const TSplashItem& s = Splashes[static_cast<std::size_t>(SplashIndex)];
  // t counts ms since this splash began. The ColorShow veil fades out over TimeStart, the picture
  // then stands clear for TimeShow, and the ColorHide veil fades in over TimeHide.
  const std::int64_t t = CurrentTick - SplashStart;
  Surfaces->Draw(s.Picture, kMemorySurface, 0, 0);
  if (t < s.TimeStart) {
    // For example, TimeStart 1000 at t 250 gives 255 - 250*255/1000 = 191.25, drawn as 191. The
    // zero check keeps a non-positive TimeStart from dividing.
    const double opacity = s.TimeStart <= 0 ? 0 : 255.0 - t * 255.0 / s.TimeStart;
    Surfaces->DrawRectangle(kMemorySurface, &kScreen, static_cast<std::uint32_t>(s.ColorShow), Opacity(opacity));
  } else if (t > s.TimeStart + s.TimeShow) {
    // For example, TimeStart 1000, TimeShow 2000 and TimeHide 500 at t 3250 give
    // (3250-3000)*255/500 = 127.5, drawn as 128. Past the end the value exceeds 255 and is
    // clamped.
    const double opacity = s.TimeHide <= 0 ? 0 : (t - s.TimeStart - s.TimeShow) * 255.0 / s.TimeHide;
    Surfaces->DrawRectangle(kMemorySurface, &kScreen, static_cast<std::uint32_t>(s.ColorHide), Opacity(opacity));
  }
}

void TKavGameEngine::TickSplash() {
  const int count = static_cast<int>(Splashes.size());
  // Once all three phases of the current splash are over, it moves to the next one and restarts
  // the clock for it. While any splash remains, the tick ends here.
  if (SplashIndex < count) {
    const TSplashItem& s = Splashes[static_cast<std::size_t>(SplashIndex)];
    if (CurrentTick > SplashStart + s.TimeStart + s.TimeShow + s.TimeHide) {
      ++SplashIndex;
      SplashStart = CurrentTick;
    }
    if (SplashIndex < count) return;
  }
  // The loading screen fades in from white, then the loading goes on behind its bar.
  BlockingFrames(1000, [&](double remaining) {
    Surfaces->Draw("BackGroundProc", kMemorySurface, 0, 0);
    Surfaces->DrawRectangle(kMemorySurface, &kScreen, 0xFFFFFF, Opacity(255.0 * remaining));
  });
  // The bar first shows at 1; RunGameAfterSplash moves it on from 15.
  LoadSceneTimerProc(1);
  RunGameAfterSplash();
}

void TKavGameEngine::SkipSplash(bool mouse) {
  // Only the splash now shown can be skipped, and only by the kind of press it allows.
  if (SplashIndex < 0 || SplashIndex >= static_cast<int>(Splashes.size())) return;
  TSplashItem& s = Splashes[static_cast<std::size_t>(SplashIndex)];
  if (!(mouse ? s.StopOnMouseDown : s.StopOnKeyDown)) return;
  // Moves the start back so that this splash stands at the end of its show phase, and its hide
  // fade begins.
  SplashStart = platform::TickCount() - s.TimeShow - s.TimeStart;
  // Both flags are cleared, so a second press cannot restart the hide fade.
  s.StopOnMouseDown = s.StopOnKeyDown = false;
}

// ---------------------------------------------------------------------------
// Loading screen and screen changes

// Runs frames for `duration` ms, each drawn by `draw` (given the remaining share, 1
// down to 0) and presented at once. The frame count is bounded too, so that a clock
// that stands still (a test's) cannot hold the program.
void TKavGameEngine::BlockingFrames(int duration, const std::function<void(double)>& draw) {
  // In a fast start no frame is drawn, and the presses made meanwhile are not dropped either.
  if (config_.hooks.fastStart) return;
  const std::int64_t start = platform::TickCount();
  // The loop also stops after duration+1 frames, for example 1001 for 1000 ms, even if the clock
  // never reaches the end.
  for (int frame = 0; frame <= duration; ++frame) {
    const std::int64_t elapsed = platform::TickCount() - start;
    if (elapsed >= duration) break;
    // For example, 250 ms into a 1000 ms run, draw gets 0.75.
    draw(1.0 - static_cast<double>(elapsed) / duration);
    Surfaces->DrawToDDrawBack(kMemorySurface);
    Surfaces->DDrawBackToPrimary(FullScreen);
    AdvanceFrameClock();
  }
  // The input that arrived during the frames is sorted out only after the last one.
  DropPressesMadeMeanwhile();
}

// What the player pressed while a blocking transition ran was aimed at the screen that
// was fading away: presses and keys are dropped with their releases; anything else (a
// release of what was pressed before, a move, the window's own events) is handled.
void TKavGameEngine::DropPressesMadeMeanwhile() {
  // Without a window there is no event queue to read.
  if (!window_) return;
  using K = platform::EventKind;
  // Buttons and keys whose press was dropped in this pass; their releases are dropped too, so no
  // widget sees a release without its press.
  std::set<int> droppedButtons, droppedKeys;
  platform::Event e;
  // Reads until the queue is empty or the window starts closing; any events left after that stay
  // queued.
  while (!closing_ && window_->PollEvent(e)) {
    const int button = static_cast<int>(e.button);
    bool drop = false;
    switch (e.kind) {
      case K::MouseDown:
      case K::DoubleClick:
        droppedButtons.insert(button);
        drop = true;
        break;
      case K::KeyDown:
        droppedKeys.insert(e.key);
        drop = true;
        break;
      // Wheel turns and typed characters are always dropped, as they have no release to pair with.
      case K::MouseWheel:
      case K::KeyPress:
        drop = true;
        break;
      // A release whose press came before the transition is still handled, so a button held across
      // it is let go.
      case K::MouseUp:
        drop = droppedButtons.count(button) > 0;
        break;
      case K::KeyUp:
        drop = droppedKeys.count(e.key) > 0;
        break;
      default:
        break;
    }
    if (!drop) HandleEvent(e);
  }
}

void TKavGameEngine::LoadSceneTimerProc(int percent) {
  // A repeated percent draws nothing; a caller that needs the redraw sets lastLoadPercent_ to -1
  // first, as the LoadingBar service does.
  if (percent == lastLoadPercent_) return;
  lastLoadPercent_ = percent;
  try {
    Log().AddHint("LoadSceneTimerProc(" + kav::IntToStr(percent) + ")");
    // The bar is made visible only when the loading form has one; the background and the form are
    // drawn either way.
    if (Ui->GetObjectByName("WLoading_PBLoading") != nullptr) {
      Ui->SetObjectProperty("WLoading_PBLoading", "Visible", "True");
      Ui->SetObjectProperty("WLoading_PBLoading", "Position", kav::IntToStr(percent));
    }
    Surfaces->Draw("BackGroundProc", kMemorySurface, 0, 0);
    if (kav::TKavForm* loading = Ui->GetObjectAs<kav::TKavForm>("WLoading")) loading->Draw(kav::TKavDrawTarget{});
    // At 60 the frame is written to a PNG, but only when a snapshot path is configured; this
    // happens before the frame is presented.
    if (percent == 60 && !config_.hooks.loadingSnapshotPath.empty()) WriteFramePng(config_.hooks.loadingSnapshotPath);
    Surfaces->DrawToDDrawBack(kMemorySurface);
    Surfaces->DDrawBackToPrimary(FullScreen);
  } catch (const std::exception& e) {
    Log().AddError("LoadSceneTimerProc (" + kav::IntToStr(percent) + ") " + e.what());
  }
}

void TKavGameEngine::DrawChangeState(const std::string& from, const std::string& via, int duration) {
  try {
    // Each frame draws the target picture, then the old one over it with opacity falling from 255
    // to 0, so the old screen dissolves into the new one.
    BlockingFrames(duration, [&](double remaining) {
      Surfaces->Draw(via, kMemorySurface, 0, 0);
      Surfaces->Draw(from, kMemorySurface, 0, 0, Opacity(255.0 * remaining));
    });
    // All three change-state surfaces are deleted after the fade, whichever of them it used.
    for (const char* name : {"ChangeState1", "ChangeState2", "ChangeState3"}) Surfaces->DeleteSurface(name);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.DrawChangeState ") + e.what());
  }
}

void TKavGameEngine::FadeFrameToBlack() {
  // The old copies are dropped first, so the copies below are taken fresh from this frame.
  Surfaces->DeleteSurface("ChangeState1");
  Surfaces->DeleteSurface("ChangeState2");
  Surfaces->CreateSurfaceAsCopy("ChangeState1", kMemorySurface);
  // ChangeState2 starts as a copy of BackGround and is then filled with the value 0, the screen
  // the frame fades into.
  Surfaces->CreateSurfaceAsCopy("ChangeState2", "BackGround");
  Surfaces->FillSurfaceByValue("ChangeState2", 0);
  // 700 ms, the same span as the title's fade-in that RunGameAfterSplash schedules.
  DrawChangeState("ChangeState1", "ChangeState2", 700);
}

void TKavGameEngine::ShowMrak() { Game.ShowMrak(platform::TickCount()); }

// ---------------------------------------------------------------------------
// After the first activation

// The rest of RunGame once the presentation is up: the loading screen's pictures, the
// splash list, then the splashes or straight on to the loading.
void TKavGameEngine::StartLoading() {
  // The loading picture was decoded while the resources were created; our surfaces
  // are never lost, so it is only loaded here when that failed.
  LoadSurfFromFileOrFileFolder("LoadingScreen.jpg", "BackGroundProc");
  for (const char* picture : {"ProgressLine.png", "LoadingLine.jpg", "LoadingBar.png"})
    LoadSurfFromFileOrFileFolder(picture);
  Ui->RecalcForms();
  LoadSplash("AddSplash.xml");
  // A fast start skips the splashes, though the list is still read.
  if (config_.hooks.fastStart) Splashes.clear();
  Ui->HideModalList();
  // With no splash the loading runs at once. Otherwise the splash state takes over, and TickSplash
  // starts the loading after the last splash.
  if (Splashes.empty()) {
    RunGameAfterSplash();
    return;
  }
  Game.State = TGameState::Splash;
  SplashIndex = 0;
  SplashStart = platform::TickCount();
}

void TKavGameEngine::RunGameAfterSplash() {
  try {
    ChangeLanguage();
    LoadSceneTimerProc(15);
    const std::vector<std::string> pictures = kav::NonBlankLines(Ui->GetPictureList());
    const std::size_t n = pictures.size();
    for (std::size_t i = 0; i < n; ++i) {
      LoadSurfFromFileOrFileFolder(pictures[i]);
      // With 9 pictures the bar moves to 30 at i 3 and to 40 at i 6. With 1 picture both steps
      // fire at i 0; with none, neither fires.
      if (i == n / 3) LoadSceneTimerProc(30);
      if (i == 2 * n / 3) LoadSceneTimerProc(40);
    }
    Ui->RecalcForms();
    CreateEffects();
    LoadSceneTimerProc(60);
    LogoButtons = std::make_unique<TAdditionalButtons>(*Ui, *Surfaces);
    LogoButtons->LoadAdditionalButtons(ExeDir + "AddLogo.xml");
    LoadSceneTimerProc(65);
    for (const char* picture : {"MagazineOutfitMan.png", "MagazineOutfitWoman.png", "MagazineHatMan.png",
                                "MagazineHatWoman.png", "MagazineGlassMan.png", "MagazineGlassWoman.png",
                                "MagazineGlovesMan.png", "MagazineGlovesWoman.png", "MagazineBrelokMan.png",
                                "MagazineBejuWoman.png"})
      LoadSurfFromFileOrFileFolder(picture);
    LoadSceneTimerProc(70);
    // A missing title background ends the program, and the rest of the loading is skipped.
    if (!TitleBackgroundLoaded()) return;
    // keepMusic is true, so whatever music plays is left alone here.
    ShowTitle(false, true);
    LoadGameCatalogues();
    LoadSceneTimerProc(90);
    LoadSceneTimerProc(100);
    // The loading picture is freed once the bar has reached 100.
    Surfaces->DeleteSurface("BackGroundProc");
    // Into the title: the last loading frame fades to black, the title fades in.
    FadeFrameToBlack();
    // The fade-in is timed from after the blocking fade to black has finished, so the title rises
    // from black over the next 700 ms.
    const std::int64_t now = platform::TickCount();
    Game.FadeInPending = true;
    Game.FadeInStart = now;
    Game.FadeInEnd = now + 700;
    for (const char* picture : {"W_LT.png", "W_LD.png", "W_RT.png", "W_RD.png", "W_TL.png", "W_DL.png", "W_TR.png",
                                "W_DR.png", "Shop_Discount_Place.png"})
      LoadSurfFromFileOrFileFolder(picture);
    CursorOffsetX = CursorOffsetY = 0;
    RunStartTick = now;
    loadingDone_ = true;
    Log().AddMessage("Run");
    // In a window, the activation handler is run once here.
    if (!FullScreen) WM_DIRECTX_ACTIVATEProc();
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.RunGameAfterSplash ") + e.what());
  }
}

// The title cannot be shown without its background: rather than a black screen that
// nothing ends, the player is told and the program ends.
bool TKavGameEngine::TitleBackgroundLoaded() {
  // The picture is loaded first so that a missing file shows up as a missing surface.
  LoadSurfFromFileOrFileFolder(kTitleBackground);
  if (Surfaces->GetSurfaceIndex(kTitleBackground) >= 0) return true;
  const std::string text = std::string(kTitleBackground) +
                           " - file not exist. The title cannot be shown; please reinstall the game.";
  Log().AddError(text);
  platform::ShowMessageBox(ProjectName, text);
  Terminate(1);
  return false;
}

// The gameplay catalogues and the gameplay's own pictures; the heroine's pictures
// come with the customer types.
void TKavGameEngine::LoadGameCatalogues() {
  Game.SetPersDelayBase(GameParams.PersDelay);
  Game.LoadCatalogues();
}

// Every effect description of the game, their pictures, and the title's effect list.
void TKavGameEngine::CreateEffects() {
  try {
    // From the archive, every ef*.xml is read and each effect gets its surfaces from the archive.
    // From the folder, the effect files come from Data/Effects and the pictures from whichever of
    // the five picture folders exist.
    if (FromFileFolder) {
      const std::string list = kav::GetFileListByMaskFromFolder(*Archive, "ef*.xml");
      Surfaces->LoadEffectsFromFileFolder(list, *Archive);
      for (const std::string& effect : kav::NonBlankLines(list))
        Surfaces->CreateSurfacesForEffectFromFileFolder(effect, *Archive);
    } else {
      const std::string folder = GameDir + "Data/Effects/";
      Surfaces->LoadEffectsFromFiles(kav::GetFileListByMask(folder, "ef*.xml"), folder);
      for (const char* pictures : {"Effects", "Fishes", "Title", "Dialogs", "Interface"}) {
        const std::string from = GameDir + "Data/Pictures/" + pictures + "/";
        if (platform::FolderExists(from)) Surfaces->CreateSurfacesForAllEffectsFromFiles(from);
      }
    }
    // The Title list is recreated empty on each call; ShowTitle fills it with the sparkles later.
    if (Surfaces->GetEffectListIndex("Title") >= 0) Surfaces->DeleteEffectList("Title");
    Surfaces->AddEffectList("Title");
    Log().AddHint("TKavGameEngine.CreateEffects - Done");
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.CreateEffects ") + e.what());
  }
}

// ---------------------------------------------------------------------------
// Title screen

void TKavGameEngine::ShowTitle(bool playMusic, bool keepMusic) {
  try {
    // The current profile is loaded into the game each time the title opens.
    Players.LoadPlayer(Game);
    LoadSurfFromFileOrFileFolder(kTitleBackground);
    Surfaces->Draw(kTitleBackground, "BackGround", 0, 0);
    Game.State = TGameState::Title;
    Ui->HideModalList();
    Ui->ShowModal("WTitle");
    RefreshTitle();
    // The sparkles are added only when the Title list exists, is empty and the effect was loaded,
    // so returning to the title does not add them twice.
    if (Surfaces->GetEffectListIndex("Title") >= 0 && Surfaces->EffectListSize("Title") == 0 &&
        Surfaces->GetEffectIndex("efTitleSparkles.xml") >= 0)
      Surfaces->AddEffectToList("efTitleSparkles.xml", "Title", "efTitleSparkles.xml",
                                static_cast<std::uint32_t>(platform::TickCount()), 0, 0);
    // With keepMusic, whatever plays is left alone. Otherwise playMusic starts the title track
    // (loading it if needed), while false only asks the engine to change to it. Either way, the
    // game's sound adapter is told which music is current.
    if (!keepMusic) {
      if (playMusic)
        PlayTitleMusic();
      else if (SoundEngine)
        SoundEngine->ChangeMusic(GameParams.MusicInTitle);
      if (gameSound_) gameSound_->NoteMusic(GameParams.MusicInTitle);
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.ShowTitle ") + e.what());
  }
}

void TKavGameEngine::PublishFormMethods() {
  // The frame calls these by name, with the suffix naming the game state, so the splash and title
  // drawing, ticks and presses reach these methods. The widget handlers are registered after them.
  Methods.Publish("_DrawMemorySurface_Splash", [this] { DrawSplash(); });
  Methods.Publish("_TickTimer_Splash", [this] { TickSplash(); });
  Methods.Publish("_MouseDown_Splash", [this] { SkipSplash(true); });
  Methods.Publish("_KeyDown_Splash", [this] { SkipSplash(false); });
  Methods.Publish("_DrawMemorySurface_Title", [this] { DrawTitle(); });
  Methods.Publish("_TickTimer_Title", [this] { TickTitle(); });
  Methods.Publish("_KeyDown_Title", [this] { KeyDownTitle(); });
  RegisterWidgetHandlers();
}
