#pragma once
// What a scene needs from the game that runs it. The scene reaches the surface, sound
// and interface engines itself; everything else goes through this interface, so the
// engine knows nothing of the game.
#include <string>

#include "engine/ui/KavInterfaceTypes.h"

namespace kav {

// The screen state the game was in before the scene: it decides where a click that
// ends a pause also goes.
enum class TDialogPrevState { GamePlay, Shop, Other };

class IDialogHost {
 public:
  virtual ~IDialogHost() = default;

  enum class TRead { Ok, Missing, Refused };
  // The bytes of a content file found by its bare name: the archive in archive mode,
  // the game folder's name list on disk. Missing and refused names are not logged here.
  virtual TRead ReadContentFile(const std::string& name, std::string& bytes) = 0;
  // True in archive mode (the load hint's flag is then "-1", else "0").
  virtual bool FromArchive() const = 0;
  // Loads a picture by its bare name as the surface of that name, unless it exists.
  // The loader logs a missing picture; false when there is no surface after.
  virtual bool LoadPicture(const std::string& name) = 0;
  // Makes sure a music of the game folder is loaded before it is played.
  virtual void LoadMusic(const std::string& name) = 0;

  // The scene has ended: the game's screen state becomes AfterDialog.
  virtual void SetAfterDialog() = 0;
  virtual TDialogPrevState PrevState() const = 0;
  // The game's clicks are blocked while the effect label `label` types its text.
  virtual void BlockClicks(const std::string& label) = 0;
  // The frame's dip to black (700 ms out, then in).
  virtual void ShowMrak() = 0;
  // Adds coins to the player's total and returns the new total.
  virtual int AddCoins(int coins) = 0;
  // A click of the scene given to the running level.
  virtual void LeftMouseDownInGame() = 0;
  virtual void RightMouseDownInGame() = 0;
  // A press given to the interface: a down followed at once by an up.
  virtual void PressWidgets(TMouseButton button, TShiftState shift, int x, int y) = 0;
};

}  // namespace kav
