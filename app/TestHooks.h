#pragma once
// Switches for automated runs, read from the environment; all inert when unset.
//   TAVORIN_EXIT_AFTER_MS=N   close the main form N ms after the first frame
//   TAVORIN_SNAPSHOT=file.png write the last composed frame to a PNG at shutdown
//   TAVORIN_SEED=N            fixed seed for the random generator
//   TAVORIN_EXIT_AT_TITLE=1   close the main form once the first title frame is shown
//   TAVORIN_FAST_START=1      no splash pictures and no blocking fades: start-up time is
//                             then the loading work alone
//   TAVORIN_SKIP_STORY=1      a new game starts its first day at once, without the
//                             opening story
//   TAVORIN_LOADING_SNAPSHOT=file.png  the loading screen's frame at 60 % written to a PNG
//   TAVORIN_INPUT=script.txt  replay the timed input of a script (see InputScript.h)
//   TAVORIN_FRAME_MS=N        a fixed frame clock: time moves by exactly N ms (1..1000)
//                             per pass of the main loop, so a run is repeatable
//   TAVORIN_SCORE_SERVER=URL  the score server instead of GameParams.xml's <ScoreServer>;
//                             set and empty switches online scores off
#include <cstdint>
#include <optional>
#include <string>

struct TTestHooks {
  std::optional<std::int64_t> exitAfterMs;
  std::string snapshotPath;
  std::optional<std::uint32_t> seed;
  bool exitAtTitle = false;
  bool fastStart = false;
  bool skipStory = false;
  std::string inputScript;
  std::string loadingSnapshotPath;
  std::optional<int> frameMs;
  std::optional<std::string> scoreServer;

  static TTestHooks FromEnvironment();
};
