#pragma once
// The game parameters file beside the executable: plain or scrambled XML whose first
// element is <GamePlayParams>, one child element per value.
#include <optional>
#include <string>

#include "scores/OnlineScoreEx.h"

struct TGameParams {
  std::string MusicInTitle;
  double PersTimeProcInUltimateMode = 0;
  // Detail level of the main log. Starts at the documented default 2 rather than 0:
  // with 0 the log would drop even its errors whenever the file is missing or broken.
  int DetalizationMode = 2;
  int PersDelay = 0;
  int HintRestorationTime = 0;
  int AutomaticHintRestorationTime = 0;
  // The score server's address (<ScoreServer>), as written; empty: online scores off.
  std::string ScoreServer;
};

// The key the parameters file is scrambled with.
inline constexpr const char* kGameParamsKey = "qmvrx82<";

// Reads `path` into params. A missing file changes nothing; a file that is not text
// is unscrambled first. Only a file whose first element is GamePlayParams is read.
// Returns true when the element was found and read.
bool ReadGameParams(const std::string& path, TGameParams& params);

// The score server the game talks to: TAVORIN_SCORE_SERVER when it is set (set and
// empty: none), else the parameters' <ScoreServer>.
scores::TScoreServer ScoreServerOf(const TGameParams& params, const std::optional<std::string>& environment);
