#pragma once
// The ways into the story from the title: a new game opens with the story scene and
// then starts its first day, the saved game continued opens the map of the episodes.
#include <string>

class TGame;
struct TGameServices;

// The hint that `what` (a later part of the game, shown by the finished game at this
// point) is skipped by `handler`: "<handler> - <what> is not part of this version of
// the game yet".
void NotYet(const std::string& handler, const std::string& what);
// Tells the player that a working day cannot start because the game's data is damaged
// (the log has already named what failed).
void NotifyDayCannotStart(const TGame& game);

// The episode file of episode n: "Scene" + n + ".xml".
std::string EpisodeFileName(int episode);

// A new game for the current player: the first episode and its first level are read,
// then the player is reset to a new game that owns the episode's start zones, and
// saved; the opening story plays, and the first day starts when it ends. False, with
// the player untouched, when the level cannot start.
bool StartNewGame(TGame& game);
// The saved game: the player is saved and the map opens; its Play reads the episode and
// the level the player stands at.
bool ContinueSavedGame(TGame& game);

// False for an episode this version of the game does not ship: 2 to 7 unless the game
// folder holds its file, and 8 (the game won). Other numbers are no episode at all and
// fail when read.
bool EpisodeInThisVersion(const TGame& game, int episode);

// "WContinue_BNewGame_MouseUp", "WComingSoon_BOk_MouseUp" and "WContinue_BPlaySaved_MouseUp".
void RegisterGameEntry(TGameServices& services, TGame& game);
