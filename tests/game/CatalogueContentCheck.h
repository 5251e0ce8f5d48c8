#pragma once
// The content check of the gameplay catalogues: what the loaded catalogues name
// (pictures, effects, sound events) and which of it an installation lacks, asked for
// as the game asks for it, in disk or in archive mode.
#include <cstdint>
#include <string>
#include <vector>

class TGame;
class TGameFiles;

namespace tavorin::test {

struct TNamedContent {
  std::vector<std::string> Pictures;     // picture files
  std::vector<std::string> Effects;      // effect files ("ef*.xml")
  std::vector<std::string> SoundEvents;  // events of "Sounds.xml"
};

// The types whose pictures the game loads before any level: the heroine (type 0).
// A level adds the types it lists.
std::vector<std::int32_t> TypesLoadedAtStart(const TGame& game);

// What the game's loaded catalogues name: the picture files of the given types (as
// LoadPersPicture asks for them) and the gameplay's own pictures that are loaded
// rather than made, the effects of the map, and the sound events of every type.
// Each name once, in the order first named.
TNamedContent NamedContent(const TGame& game, const std::vector<std::int32_t>& types);

// The names of `named` that `files` cannot give: a picture that does not load as a
// surface, an effect that does not load, a sound event that "Sounds.xml" lacks or
// whose sound does not load.
TNamedContent MissingContent(const TNamedContent& named, const TGameFiles& files);

}  // namespace tavorin::test
