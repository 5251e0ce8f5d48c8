#pragma once
// Turns a recipe into finished 44.1 kHz stereo audio.
#include <vector>

#include "tools/sfxgen/Recipe.h"
#include "tools/sfxgen/Synth.h"

namespace sfxgen {

// One note of a sequence, ready to play.
struct NoteEvent {
  double time = 0.0;    // seconds
  double length = 0.0;  // seconds held
  double freq = 0.0;
  double velocity = 0.8;
};

// The notes of a track's text (see Track in Recipe.h) with `step` seconds per token;
// `hitFreq` is the pitch of 'x' hits. Throws RecipeError on a token it can't read.
std::vector<NoteEvent> ParseNotes(const std::string& text, double step, double hitFreq, int transpose);

// Steps a track's text takes (tokens other than '|').
std::size_t CountSteps(const std::string& text);

// The finished sound: layers and sequences (or the song) rendered, effects applied,
// a loop folded onto itself, normalised to the recipe's peak.
Stereo Generate(const Recipe& recipe, const std::vector<Instrument>& library);

}  // namespace sfxgen
