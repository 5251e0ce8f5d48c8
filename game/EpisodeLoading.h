#pragma once
// What the episode and level readers share: the log they write to, reading a content
// file with the loaders' failure texts, pictures loaded with their size, and the
// checks that keep every stored point index usable.
#include <string>

#include "game/Episode.h"

namespace kav {
class TKavLogEngine;
}
struct TGameServices;

// The services' log, or the global one when there are no services.
kav::TKavLogEngine& GameLog(const TGameServices* services);

// The bytes of `fileName` from the archive or from folder + name. A missing file is
// one error line: prefix + file + ")  File not found in FileFolder" (archive) or
// prefix + file + ", " + folder + ")  File not found" (disk); a refused name a warning.
bool ReadGameFile(const TGameServices* services, const std::string& prefix, const std::string& fileName,
                  const std::string& folder, std::string& bytes);

// Loads a picture (nothing for an empty name) and returns its size; (0,0) when there
// is no surface engine or the picture could not be loaded.
TGamePoint LoadGamePicture(const TGameServices* services, const std::string& name);
// The size of an existing surface; (0,0) when absent.
TGamePoint GamePictureSize(const TGameServices* services, const std::string& name);

// The graph a zone's customer places (PosPers, PosPersIn and the second places)
// belong to: the street graph for street ends and the entrance, else the inside one.
bool ZoneStandsOnStreet(const TZones& zone);

// Every stored point index of the episode made usable: an index outside its graph
// becomes -1 and an edge with an end outside its graph is dropped, one warning each
// ("TGame.LoadEpisod (Scene1.xml) zone 12 PosJen 57 out of range").
void CheckEpisodeIndices(TEpisode& episode, kav::TKavLogEngine& log);

// True when every stored point index of the episode is -1 or inside its graph and
// every edge's ends are inside its graph: what CheckEpisodeIndices leaves behind.
bool EpisodeIndicesValid(const TEpisode& episode);

// What the episode lacks for a day to be played: at least two street ends, an
// entrance, an exit, a seat, a cash-desk place, and the zones named by StartJenPos
// and CharLadyPos. Empty when nothing is missing, else the parts joined by ", ".
std::string EpisodeMissingEssentials(const TEpisode& episode);
