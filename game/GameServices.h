#pragma once
// What the gameplay may use of the frame. The main form fills one TGameServices once
// its engines exist; each gameplay area registers its own widget and state handlers
// through it, so the frame does not grow with the game.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameFiles.h"
#include "game/HandlerTable.h"
#include "game/TGameState.h"
#include "game/ValueParsers.h"

namespace kav {
class TKavFontEngine;
class TKavInterfaceEngine;
class TKavSurfaceEngine;
class TKavSound;
class TKavLogEngine;
class TKavHandlerTable;
}  // namespace kav

class TGame;
namespace scores {
class TOnlineScoreEx;
struct TProfileScore;
}  // namespace scores

// The interface engine as the gameplay sees it: windows by name, widget properties.
class IGameInterface {
 public:
  virtual ~IGameInterface() = default;
  virtual void ShowModal(const std::string& window) = 0;
  virtual void HideModal(const std::string& window) = 0;
  virtual std::string TopWindow() const = 0;
  virtual bool HasObject(const std::string& name) const = 0;
  // A missing widget ignores writes and reads as empty.
  virtual void SetProperty(const std::string& widget, const std::string& property, const std::string& value) = 0;
  virtual std::string GetProperty(const std::string& widget, const std::string& property) const = 0;
  // The widget's picture in all its states (normal, under the mouse, pressed).
  void SetPicture(const std::string& widget, const std::string& picture) {
    for (const char* property : {"Picture", "MouseOverPicture", "MouseDownPicture"})
      SetProperty(widget, property, picture);
  }
  // The open windows drawn into the frame; the top window closed.
  virtual void DrawWindows() {}
  // Empties a grid's rows ("AddCells" appends to them).
  virtual void ClearGrid(const std::string& /*grid*/) {}
  // The font of a grid's column; empty when the grid or the column does not exist.
  virtual std::string GridColumnFont(const std::string& /*grid*/, int /*column*/) const { return {}; }
  virtual void HideTopModal() {}
  virtual void HideAllWindows() {}
  // The run-time paths of a window's opening and closing effects (scripts of their
  // "FPath"); an empty one gives the effect file's own path back.
  virtual void SetWindowEffectPaths(const std::string& /*window*/, const std::string& /*opening*/,
                                    const std::string& /*closing*/) {}
  // A widget's or window's rectangle on the screen; all 0 when it does not exist.
  virtual TGameRect WidgetRect(const std::string& /*widget*/) const { return {}; }
  // The window's opening or closing effect runs now.
  virtual bool WindowAnimating(const std::string& /*window*/) const { return false; }
  // A mouse move at (x, y) as if the player had moved it (hover pictures follow).
  virtual void MouseMoveAt(int /*x*/, int /*y*/) {}
};

// The sound engine: an event played after a delay, the music changed.
class IGameSound {
 public:
  virtual ~IGameSound() = default;
  virtual void PlayEvent(const std::string& name, int delayMs) = 0;
  virtual void ChangeMusic(const std::string& name) = 0;
  // Changes to a music of the game folder, loading it first when needed; nothing when
  // it already plays.
  virtual void PlayLevelMusic(const std::string& name) { ChangeMusic(name); }
  // Makes sure a music of the game folder is loaded (it does not play).
  virtual void LoadMusic(const std::string& /*name*/) {}
};

// The current player's profile.
class IGamePlayerData {
 public:
  virtual ~IGamePlayerData() = default;
  // The current player's values into the game, and back (saved to disk; false when
  // nothing could be written).
  virtual void Load(TGame& game) = 0;
  virtual bool Save(const TGame& game) = 0;
  // A new game: every value back to its default but those a player keeps for good.
  virtual void ClearGame() = 0;
  // The game won: the bonus, the story back to its start and WinGame, in one save.
  virtual bool FinishGame(TGame& game) = 0;
  virtual std::int32_t GetInteger(const std::string& key) const = 0;
  virtual void SetInteger(const std::string& key, std::int32_t value) = 0;
};

// What the high-score windows need of the frame: every profile (not only the current
// one), the options, and the screen while an exchange with the score server blocks.
class IGameScores {
 public:
  virtual ~IGameScores() = default;
  virtual std::vector<scores::TProfileScore> Profiles() const = 0;
  // The Player_id of the profile with that name; -1 when there is none.
  virtual std::int32_t ProfileId(const std::string& name) const = 0;
  // ShowInHighScores 0 in every profile (and in the game's copy of the current one),
  // saved; false when nothing could be written.
  virtual bool HideRunningTotals(TGame& game) = 0;
  // Submit 1 in the named profile (and in the game's copy when it is the current one),
  // saved.
  virtual bool MarkSubmitted(const std::string& name, TGame& game) = 0;
  virtual scores::TOnlineScoreEx* Online() = 0;
  virtual std::int32_t Version() const = 0;    // the options' Version
  virtual std::int32_t CopyNumber() const = 0; // the options' Copy_n
  // Draws and shows the screen at once (the notice before a blocking exchange).
  virtual void PresentNow() = 0;
  // Drops the presses and keys that queued while the game was blocked.
  virtual void DropQueuedInput() = 0;
};

struct TGameServices {
  kav::TKavSurfaceEngine* Surfaces = nullptr;
  IGameInterface* Ui = nullptr;
  IGameSound* Sound = nullptr;  // absent when the program runs without sound
  IGamePlayerData* Player = nullptr;
  IGameScores* Scores = nullptr;               // absent: the high-score windows do nothing
  kav::TKavFontEngine* Fonts = nullptr;
  TGameFiles* Files = nullptr;
  kav::TKavLogEngine* Log = nullptr;
  std::function<std::int64_t()> Now;      // the millisecond tick
  std::function<int(int n)> Random;       // the gameplay's generator: 0..n-1
  // Seeds that generator at the start of a level: with the fixed seed of a scripted
  // run when there is one, else from the clock.
  std::function<void()> SeedRandom;
  kav::TKavHandlerTable* UiHandlers = nullptr;  // widget handlers by name
  TMethodRegistry* Methods = nullptr;           // state handlers by name
  // The input as the frame last saw it: the mouse in screen coordinates, the last key
  // (a virtual-key code), and whether the developer's debug keys are on.
  std::function<TGamePoint()> MousePos;
  std::function<int()> LastKey;
  std::function<bool()> DebugKeys;
  // The developer's overlay is shown (the debug keys on and the overlay switched on).
  std::function<bool()> DebugOverlay;
  // The wheel steps of the last wheel event, positive away from the user.
  std::function<int()> LastWheel;
  // The button of the last press or release: 0 left, 1 right, 2 middle.
  std::function<int()> LastButton;
  // Tells the player something that stops the game from going on (a message box).
  std::function<void(const std::string& text)> Notify;
  // The testers' switches of the options ("TestingMode" 482: statistics and the
  // level-complete key).
  std::function<bool()> TestingKeys;
  // The user folder, ending in '/': every file the game writes goes there.
  std::function<std::string()> UserFolder;
  // A counting label of the interface: `widget` counts from `from` to `to` over
  // `duration` ms from the tick `start`, with `tickSound` on each step (may be empty).
  std::function<void(const std::string& widget, std::int64_t from, std::int64_t to, std::int64_t start,
                     std::int64_t duration, const std::string& tickSound)>
      CountUp;
  // Every running count shows its last value at once.
  std::function<void()> StopCounting;
  // The frame just drawn fades to black over 700 ms (blocking).
  std::function<void()> FadeToBlack;
  // Leaves the level for the title screen (the game menu's abort).
  std::function<void()> BackToTitle;
  // The shift keys and buttons held at the last press or release (the interface's bits).
  std::function<unsigned()> LastShift;
  // Draws the current screen state's frame into "MemorySurface".
  std::function<void()> DrawFrame;
  // Shows the loading window over "BackGroundProc" at once, its bar at `percent`.
  std::function<void(int percent)> LoadingBar;
  // The interface and sound engines themselves, for the story scenes, which drive them
  // directly. Absent (null) when the program runs without them: a scene then ends at
  // once. There is no sound engine without sound.
  kav::TKavInterfaceEngine* Interface = nullptr;
  kav::TKavSound* SoundEngine = nullptr;
  // A new game starts its first day at once, without the opening story (the switch
  // TAVORIN_SKIP_STORY of automated runs about the working day).
  bool SkipStory = false;

  // Registers a widget handler (window scripts call it by name). Its failures are
  // caught and logged as "TKavGameEngine." + name.
  void Widget(const std::string& name, std::function<void()> body) const;
  // Publishes the handler of one kind in one screen state.
  void State(THandlerKind kind, TGameState state, std::function<void()> body) const;
};

// Every gameplay area registers its handlers; called once by the main form.
void RegisterGameplay(TGameServices& services, TGame& game);
