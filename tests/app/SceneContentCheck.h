#pragma once
// The scene content check: a scene file read against the built game before anybody
// plays it. The scene engine forgives a great deal at run time (a missing picture draws
// nothing, an unknown element does nothing, a pause nobody can end waits for ever), so
// the faults a scene author makes would only show as a story that looks wrong or
// stalls. The check names each of them:
//   - the file parses and its root is Dialog; every element is a known command;
//   - there is an EndForSkip, and a skip button's click area (WGame_BSkip or
//     WMap_BSkip) is made before the first Pause;
//   - every untimed Pause can end: a mouse button, SelectOnFish -1, a MouseDownRect
//     on the screen;
//   - every Pattern has a template and supplies every "V" value the template names;
//   - every widget, caption label, picture (tails and animation frames too), effect
//     file, sound event and music file it names exists;
//   - every caption exists in every language and fits its balloon: at most 4 lines
//     at the label's width in the label's font;
//   - PlayMusic is never command 0;
//   - every widget shown before EndForSkip is hidden again after it;
//   - every CreateBump pairs a relief and a light of the same size;
//   - every periodic sound repeats at a positive interval;
//   - SendMessage names a message the game knows;
//   - Dialog_Story_1 keeps using every command kind and every feature the story
//     shows (a pattern, a move, a fade, an animation, tails, a timed and an untimed
//     pause, a restarted effect).
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kav::test {

class TSceneWorld;

struct TSceneCheckInput {
  std::filesystem::path GameDir;                      // the built game folder
  std::vector<std::filesystem::path> LanguageFiles;   // every language the game ships
};

class TSceneContentCheck {
 public:
  explicit TSceneContentCheck(TSceneCheckInput input);
  ~TSceneContentCheck();

  // Every problem of one scene file, each naming the rule, the command's index (after
  // the patterns are expanded) and what it names. Empty when the scene is sound.
  std::vector<std::string> Check(const std::string& fileName, const std::string& text);

  // The most lines a caption took in any language, from the last Check (for the record).
  int MostCaptionLines() const { return mostLines_; }

 private:
  struct TLanguage;
  TSceneCheckInput input_;
  std::vector<std::unique_ptr<TLanguage>> languages_;
  int mostLines_ = 0;
};

// The scene files of the built game folder's Data/Dialogs, by name.
std::vector<std::filesystem::path> ShippedScenes(const std::filesystem::path& gameDir);

}  // namespace kav::test
