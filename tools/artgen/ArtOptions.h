#pragma once
// The options of one picture, as written after the picture on a recipe line or on
// the command line of "artgen render".
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace artgen {

// Slot name -> colour "#rrggbb" (lower case), as a palette of a recipe holds them.
using TColourSet = std::vector<std::pair<std::string, std::string>>;

// One slot colour of a picture. `palette` names the palette it came from, empty for
// --set: a palette may hold slots a drawing lacks (it serves a whole family of
// drawings), a --set may not.
struct TSlotColour {
  std::string slot;
  std::string colour;
  std::string palette;
};
using TSlotColours = std::vector<TSlotColour>;

struct TPictureOptions {
  int width = 0;  // 0: the SVG's own size
  int height = 0;
  TSlotColours colours;           // from --palette and --set; later ones replace earlier
  std::map<std::string, std::vector<std::string>> paletteSlots;  // each --palette: its slots
  std::vector<std::string> show;  // element ids made visible
  std::vector<std::string> hide;  // element ids hidden
  int quality = 92;               // JPEG quality, 90..100
  bool pair = false;              // "X.png" written as "X._JPG" + "X._PNG"
  std::uint32_t background = 0;   // 0xRRGGBB under JPEG pictures
};

// Named palettes of a recipe file.
using TPalettes = std::map<std::string, TColourSet>;

// "#rrggbb" (either case) -> lower-case text; false for anything else.
bool ParseColour(const std::string& text, std::string& colour);
// "SLOT=#rrggbb" -> the pair; false (error set) when malformed.
bool ParseAssignment(const std::string& text, std::pair<std::string, std::string>& assignment,
                     std::string& error);
// A slot or palette name: letters, digits, '-' and '_'.
bool IsName(const std::string& text);

// Parses the words after the target and source. `palettes` may be null (the command
// line has none). False with a message naming the bad word.
bool ParsePictureOptions(const std::vector<std::string>& words, const TPalettes* palettes,
                         TPictureOptions& options, std::string& error);

// Options text for the usage message.
const char* PictureOptionsHelp();

}  // namespace artgen
