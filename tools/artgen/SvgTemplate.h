#pragma once
// SVG templates: a drawing that names some of its colours as palette slots, so that a
// recipe can render it in several colourings (a button normal, lit and pressed).
//
// The slots are declared inside the SVG's <metadata>, where Inkscape keeps them:
//
//   <metadata>
//     <artgen:palette xmlns:artgen="urn:tavorin:artgen">
//       <artgen:slot name="face-top" color="#d8413a"/>
//     </artgen:palette>
//   </metadata>
//
// The drawing uses the slot's colour literally (fill:#d8413a, stop-color="#d8413a"),
// so the file shows its default colouring in any SVG editor. Expanding replaces every
// "#rrggbb" that equals a slot's colour (any case) by the colour the recipe gives.
// A slot's colour must therefore be used for that slot only, written with six digits.
#include <map>
#include <string>
#include <vector>

#include "tools/artgen/ArtOptions.h"

namespace artgen {

struct TSlot {
  std::string name;
  std::string colour;  // "#rrggbb", lower case
};

// The declared slots, in file order. False (error set) when a declaration is
// malformed, two slots share a name or a colour, or a slot's colour is not used by
// the drawing (after editing a colour in an editor, update its slot too).
bool ReadSlots(const std::string& svg, std::vector<TSlot>& slots, std::string& error);

struct TVariant {
  TSlotColours colours;
  std::map<std::string, std::vector<std::string>> paletteSlots;  // palette -> the slots it sets
  std::vector<std::string> show;
  std::vector<std::string> hide;
};

// The SVG text with the variant applied: slot colours replaced (one pass, so two
// slots may swap colours), the elements of `show` and `hide` made visible or hidden by a
// style sheet appended to the document. False when a --set colour names no slot, a
// palette colours none of the drawing's slots, or an id names no element.
bool ExpandTemplate(const std::string& svg, const TVariant& variant, std::string& out, std::string& error);

}  // namespace artgen
