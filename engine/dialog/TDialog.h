#pragma once
// TDialog: a scripted scene. A scene file is a flat list of timed commands (show a
// picture, move or fade it, change a widget, start a particle effect, play a sound,
// change the music, wait for a click, tell the game something). The scene runs them
// against the clock the caller passes, keeps the objects it made, draws them, and
// takes the mouse presses of the game's Dialog state.
//
// Every time in here is the caller's clock, in ms: the scene reads no clock of its own.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialog/IDialogHost.h"
#include "engine/ui/KavInterfaceTypes.h"

namespace kav {

class TKavInterfaceEngine;
class TKavSound;
class TKavSurfaceEngine;

struct TDialogPoint {
  std::int32_t X = 0, Y = 0;
  bool operator==(const TDialogPoint&) const = default;
};
struct TDialogRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
};

// The command kinds, numbered as the scene format numbers them.
enum TDialogKind : std::uint8_t {
  dkNone = 0, dkCreatePicture = 1, dkChangePicture = 2, dkPlaySound = 3, dkStopSound = 4, dkPlayMusic = 5,
  dkStopMusic = 6, dkCreateEffect = 7, dkDeleteEffect = 8, dkChangeInterfaceObject = 9, dkPause = 10,
  dkCreateButton = 11, dkSendMessage = 13, dkCreateBump = 14, dkDeleteBump = 15,
};

enum class TDialogButton : std::uint8_t { Left, Right, Middle };

// The buttons that may end a pause: at most the three, in the order Left, Right, Middle.
class TDialogButtons {
 public:
  void push_back(TDialogButton b) {
    if (count_ < items_.size()) items_[count_++] = b;
  }
  void clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  const TDialogButton* begin() const { return items_.data(); }
  const TDialogButton* end() const { return items_.data() + count_; }
  TDialogButton operator[](std::size_t i) const { return items_[i]; }

 private:
  std::array<TDialogButton, 3> items_{};
  std::uint8_t count_ = 0;
};

// The element name of a command kind ("" for dkNone).
std::string_view DialogKindName(std::uint8_t kind);

// One command of a scene file.
struct TDialogList {
  // Written out so that a new command is not cleared byte by byte before the members
  // take their own initial values (a scene reads many of them).
  TDialogList() {}
  std::uint8_t Kind = dkNone;
  // The element's name as written when Kind is dkNone (EndForSkip, unknown names); the
  // other kinds are named by DialogKindName.
  std::string Element;
  std::string ID;
  std::int32_t Time = 0;  // ms from the start of the step; negative reads as 0
  std::string FileName;
  std::string BlikName;
  TDialogPoint Pos;
  std::uint8_t Alpha = 0;
  bool Visible = false;
  bool Enabled = false;
  std::string PictureOutputMode;
  TDialogPoint PosFrom, PosTo;
  TDialogPoint Size;
  std::int32_t Width = 0;
  std::int32_t TextShiftLeft = 0;
  std::uint8_t AlphaFrom = 0, AlphaTo = 0;
  std::int32_t Duration = 0;
  std::string InterfaceObject;
  TDialogButtons Mouse;
  TDialogRect MouseDownRect{0, 0, 800, 600};
  std::string Caption;
  bool HasVisible = false, HasCaption = false, HasFileName = false, HasTextShiftLeft = false, HasEnabled = false;
  std::int32_t SelectOnFish = -1;
  std::string AnimeFiles;
  std::string Type;
  std::string Corner;
};

struct TOneAnime {
  std::string Picture;
  std::int32_t Time = 100;  // display time, ms
};
using TAnime = std::vector<TOneAnime>;

enum TDialogObjectKind : std::uint8_t { okPicture = 0, okWidget = 1, okClickArea = 2, okBump = 3, okEffect = 4 };

// One object a scene made; the list's order is the drawing order.
struct TDialogObject {
  std::uint8_t Kind = okPicture;
  std::string ID;
  std::string FileName;
  std::string BlikName;
  std::int32_t Width = 0, Height = 0;
  std::int32_t X = 0, Y = 0;
  double FX = 0, FY = 0;
  double FAlpha = 0;
  std::uint8_t Alpha = 0, AlphaTo = 0;
  std::uint8_t AlphaFrom = 0;
  bool Visible = false;
  bool Moving = false, Fading = false;
  TDialogPoint PosFrom, PosTo;
  std::int64_t StartTime = 0;
  std::int64_t MoveEnd = 0, FadeEnd = 0;
  std::int32_t Duration = 0;
  double SpeedX = 0, SpeedY = 0;
  double AlphaSpeed = 0;
  std::string ButtonName;
  TDialogRect ClickRect;
  std::string AnimeFiles;
  std::int64_t NextFrameTime = 0;
  std::int32_t FrameIndex = 0;
  TAnime Frames;
  std::int64_t AppearTime = 0;
};

// "Picture.png:ms;Picture.png:ms;": entries split at ';', picture and display time at
// ':'; a missing time is 100 ms. A malformed entry is skipped and counted in `bad`.
TAnime ParseAnimeFiles(std::string_view text, int* bad = nullptr);

class TDialog {
 public:
  TDialog(TKavSurfaceEngine& surfaces, TKavInterfaceEngine& ui, TKavSound* sound, IDialogHost& host);
  ~TDialog();  // Free()
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;

  std::vector<TDialogList> Commands;
  std::vector<TDialogObject> Objects;
  std::int32_t Current = 0;    // the last command performed
  std::int64_t StepStart = 0;  // command times count from here
  std::int32_t SkipIndex = -1; // the EndForSkip command; -1 when the scene has none
  std::string SavedMusic;
  std::string Name;            // set by the caller ("Dialog_Story_1")
  std::string FileName;        // set by LoadFromFile
  std::uint8_t Mode = 2;       // 1 over a running level, 2 alone
  bool PassClicksToWidgets = true;

  // Reads a scene by its bare name through the host. A missing file logs the error
  // "TDialog.LoadFromFile (NAME, FLAG,...) File not found" and leaves no commands.
  bool LoadFromFile(const std::string& fileName);
  // The same from text already read (fromArchive only sets the log's flag).
  bool LoadFromText(const std::string& fileName, std::string_view text, bool fromArchive);

  void Start(std::int64_t now);
  void TickTimer(std::int64_t now);
  void Draw(const std::string& target, std::int64_t now);
  // A press in the Dialog state; true when it hit a click area other than a skip.
  bool MouseDown(TMouseButton button, TShiftState shift, int x, int y, std::int64_t now);
  // Every skip path: Current := SkipIndex (the last command without EndForSkip),
  // StepStart := now. Never moves backwards.
  void Skip(std::int64_t now);

  // The effect label `label` still types its text.
  bool LabelTyping(const std::string& label) const;
  // The label's text shows complete at once (as a press on the balloon does).
  void CompleteTyping(const std::string& label);

  // Stops the periodic sounds this scene started.
  void StopSounds();
  // Deletes the bump surfaces and effect lists this scene made that still exist and
  // stops its periodic sounds. Safe to call twice.
  void Free();

  // The periodic sound events this scene started and has not stopped.
  const std::vector<std::string>& PeriodicSounds() const { return periodic_; }

 private:
  struct TImpl;
  friend struct TImpl;
  TKavSurfaceEngine& surfaces_;
  TKavInterfaceEngine& ui_;
  TKavSound* sound_;
  IDialogHost& host_;
  std::int64_t lastTick_ = 0;   // the previous tick (moves and fades advance by the difference)
  bool musicPlayed_ = false;    // a PlayMusic of this scene ran
  bool freed_ = false;
  std::vector<std::string> periodic_;
  std::int32_t releasedPause_ = -1;        // the pause a click or skip has ended
  bool ended_ = false;                     // AfterDialog has been set
  std::vector<std::string> madeLists_;     // effect lists this scene created
  std::vector<std::string> madeSurfaces_;  // bump surfaces this scene created
};

}  // namespace kav
