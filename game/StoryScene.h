#pragma once
// The story scenes as the game runs them: the game as the host of a scene (files,
// pictures, music, the screen state, the blocked presses, the dip to black, coins, the
// presses given to play or to the widgets), and the registration of the scene states
// and skip buttons.
#include <string>

#include "engine/dialog/IDialogHost.h"

class TGame;
struct TGameServices;

// Scene files lie in this folder of the game folder (or in the archive, by bare name).
inline constexpr const char* kDialogFolder = "Data/Dialogs/";
// The scene a new game opens with.
inline constexpr const char* kStoryOpeningFile = "Dialog_Story_1.xml";
inline constexpr const char* kStoryOpening = "Dialog_Story_1";

class TStoryHost final : public kav::IDialogHost {
 public:
  explicit TStoryHost(TGame& game) : game_(game) {}

  TRead ReadContentFile(const std::string& name, std::string& bytes) override;
  bool FromArchive() const override;
  bool LoadPicture(const std::string& name) override;
  void LoadMusic(const std::string& name) override;
  void SetAfterDialog() override;
  kav::TDialogPrevState PrevState() const override;
  void BlockClicks(const std::string& label) override;
  void ShowMrak() override;
  int AddCoins(int coins) override;
  void LeftMouseDownInGame() override;
  void RightMouseDownInGame() override;
  void PressWidgets(kav::TMouseButton button, kav::TShiftState shift, int x, int y) override;

 private:
  TGame& game_;
};

// True for the name of an episode's opening scene after the first ("Dialog_Story_" and
// a number of 2 or more): the map follows it.
bool IsEpisodeStoryName(const std::string& name);

// "_DrawMemorySurface_Dialog", "_TickTimer_Dialog", "_MouseDown_Dialog",
// "_DrawMemorySurface_AfterDialog", "_TickTimer_AfterDialog", and the skip buttons
// "WMap_TFDialog_BSkip_MouseUp" and "WGame_BSkipDialog_MouseUp".
void RegisterStoryScenes(TGameServices& services, TGame& game);
