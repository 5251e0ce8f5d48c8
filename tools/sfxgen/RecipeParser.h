#pragma once
// Reading recipes from their XML text. A recipe file's root is <Sound> (an effect:
// <Layer>s and <Notes> sequences) or <Music> (<Pattern>s of <Track>s played in the
// order of <Song>); both may define <Instrument>s of their own beside the shared
// library file (root <Instruments>). Every attribute is checked: an unknown name or
// a value that is no number stops the reading with a RecipeError that says where.
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/sfxgen/Recipe.h"

namespace sfxgen {

class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Frequency of a note name ("A4" = 440 Hz, "C#5", "Bb2"); throws on anything else.
double NoteFrequency(const std::string& name);

std::vector<Instrument> ParseInstruments(const std::string& xml);
// The library's instruments are available to the recipe by name (its own come first).
Recipe ParseRecipe(const std::string& xml, const std::vector<Instrument>& library);

}  // namespace sfxgen
