#pragma once
// The dry run of a scene: played headless from the built game folder on the real
// engines, with a clock that moves 16 ms a tick, the interface updated and drawn every
// tick, and a left click whenever the scene waits at an untimed Pause and no balloon is
// typing (the game blocks clicks while one types). Once in a run, at the chosen
// moment, Skip is pressed: a click in the middle of the scene's click area of its skip
// button.
//
// A run reports whether the scene reached AfterDialog and what the log said from the
// start of the scene on; once its last command has run, the periodic sounds still queued
// and the bump surfaces and effect lists the scene made that still exist (the clean-up
// after EndForSkip has to take all of them away); and what is left once the game has
// handled AfterDialog and freed the scene.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::test {

enum class TSkipMoment {
  Never,             // straight through, every pause clicked
  BeforeFirstPause,  // the scene is under way, no Pause reached yet
  WhileTyping,       // a balloon is typing its text
  AtLastLine,        // the scene waits at its last untimed Pause
  DuringCleanUp,     // after EndForSkip: the skip must change nothing
};

const char* SkipMomentName(TSkipMoment moment);

struct TDryRunReport {
  bool ReachedAfterDialog = false;
  bool LastCommandRan = false;          // the leftovers below were looked for
  std::int64_t Ms = 0;                  // from Start to AfterDialog
  int Clicks = 0;                       // clicks on a waiting pause
  int UntimedPauses = 0;                // untimed pauses in the scene
  bool Skipped = false;                 // the skip moment came and Skip was pressed
  std::string SkipPressedAt;            // where
  std::int32_t CurrentBeforeSkip = -1, CurrentAfterSkip = -1;
  std::int32_t SkipIndex = -1;
  std::vector<std::string> LogFaults;      // errors and warnings from the start of the scene
  std::vector<std::string> PeriodicLeft;   // repeating sounds queued after the last command
  std::vector<std::string> SurfacesLeft;   // bump surfaces after the last command
  std::vector<std::string> ListsLeft;      // effect lists after the last command
  std::vector<std::string> LeftAfterFree;  // any of those still there once the scene is freed

  std::string Text() const;
};

// Plays the scene `fileName` of the game folder; `text`, when not empty, is played in
// its place. `language` is a language file (empty: the interface's own captions). The
// run gives up after `limitMs` of scene time.
TDryRunReport DryRunScene(const std::filesystem::path& gameDir, const std::filesystem::path& language,
                          const std::string& fileName, TSkipMoment skip, const std::string& text = {},
                          std::int64_t limitMs = 480000);

}  // namespace kav::test
