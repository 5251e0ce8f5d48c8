#pragma once
// The ways into the story from the title: a new game, and the saved game continued.
// Both read the episode and its level; the working day itself opens once the play
// screen is part of the game.
#include <string>

class TGame;
struct TGameServices;

// The episode file of episode n: "Scene" + n + ".xml".
std::string EpisodeFileName(int episode);

// A new game for the current player: the first episode and its first level are read,
// then the player is reset to a new game that owns the episode's start zones, and
// saved. False, with the player untouched, when the level cannot start.
bool StartNewGame(TGame& game);
// The saved game: the player is saved, the episode and the level the player stands at
// are read; on the first level of an episode its start zones are added and saved.
bool ContinueSavedGame(TGame& game);

// "WContinue_BNewGame_MouseUp" and "WContinue_BPlaySaved_MouseUp".
void RegisterGameEntry(TGameServices& services, TGame& game);
