/*
 * Turns a recipe into a stereo mix along one of two paths chosen by Generate. A sound renders its
 * free layers and then each sequence at its own start in seconds. Music walks the song order,
 * placing each pattern's tracks after the previous pattern's bars, with swing and humanize. Both
 * paths read track text into NoteEvents through ParseNotes and ReadToken, then hand them to a
 * Player that renders every instrument layer into the mix with one Rng seeded from the recipe.
 */
#include "tools/sfxgen/Generator.h"

#include <cmath>
#include <sstream>

#include "tools/sfxgen/Mixdown.h"
#include "tools/sfxgen/RecipeParser.h"

namespace sfxgen {

namespace {

// One step's pitches, several for a '+'-joined chord, sharing one velocity.
struct Token {
  std::vector<double> freqs;
  double velocity = 0.8;
};

// A trailing '!' or apostrophe sets velocity 1.0 or 0.5, overriding a hit's own, so "o!" is a hit
// at 1.0. Other words are '+'-joined notes, each raised by transpose semitones; transpose 12
// doubles every frequency.
Token ReadToken(std::string word, double hitFreq, int transpose) {
  Token t;
  double accent = 0.0;  // 0 = none; else the velocity the suffix asks for
  if (!word.empty() && word.back() == '!') accent = 1.0, word.pop_back();
  else if (!word.empty() && word.back() == '\'') accent = 0.5, word.pop_back();
  if (word == "x" || word == "X" || word == "o") {
    t.freqs.push_back(hitFreq);
    t.velocity = word == "X" ? 1.0 : (word == "o" ? 0.45 : 0.8);
  } else {
    const double shift = std::pow(2.0, transpose / 12.0);
    std::istringstream parts(word);
    for (std::string note; std::getline(parts, note, '+');) t.freqs.push_back(NoteFrequency(note) * shift);
  }
  if (accent > 0.0) t.velocity = accent;
  return t;
}

// Plays every layer of an instrument for one note.
struct Player {
  Stereo& mix;
  Rng& rng;
  void Play(const Instrument& ins, const NoteEvent& e, double at, double gain, double pan, double legato) {
    // A track legato above 0 overrides the instrument's. For example, a note held 0.5 s at legato
    // 0.8 gets a 0.4 s gate.
    const double gate = e.length * (legato > 0.0 ? legato : ins.legato);
    for (const Layer& layer : ins.layers)
      RenderLayer(layer, NoteParams{e.freq, gate, at, ins.gain * gain * e.velocity, pan}, mix, rng);
  }
};

// The recipe's own instruments are searched before the library, so they shadow library ones of the
// same name. A name found in neither throws.
const Instrument& FindInstrument(const std::string& name, const Recipe& r, const std::vector<Instrument>& library) {
  for (const auto* list : {&r.instruments, &library})
    for (const Instrument& i : *list)
      if (i.name == name) return i;
  throw RecipeError("unknown instrument " + name);
}

const Pattern& FindPattern(const std::string& name, const Recipe& r) {
  for (const Pattern& p : r.patterns)
    if (p.name == name) return p;
  throw RecipeError("unknown pattern " + name);
}

// The mix grows by the effects' tail so echo and reverb can ring out before TrimEnd. A recipe
// length above 0 then cuts the mix with a short fade.
Stereo GenerateSound(const Recipe& r, const std::vector<Instrument>& library) {
  Stereo mix;
  Rng rng(r.seed);
  Player player{mix, rng};
  for (const Layer& layer : r.layers) RenderLayer(layer, NoteParams{}, mix, rng);
  for (const Track& t : r.sequences) {
    const Instrument& ins = FindInstrument(t.instrument, r, library);
    for (const NoteEvent& e : ParseNotes(t.notes, t.stepSeconds, NoteFrequency(ins.note), t.transpose))
      player.Play(ins, e, t.start + e.time, t.gain, t.pan, t.legato);
  }
  mix.Grow(mix.Frames() + static_cast<std::size_t>(EffectTail(r.fx) * kRate));
  ApplyEffects(r.fx, false, mix);
  TrimEnd(mix);
  if (r.length > 0.0) CutTo(mix, static_cast<std::size_t>(r.length * kRate));
  Glue(mix, r.glue);
  Normalise(mix, r.peak);
  return mix;
}

// Every track of every pattern in song order. Returns the song's length in seconds.
double PlaySong(const Recipe& r, const std::vector<Instrument>& library, Player& player, Rng& rng) {
  const double beat = 60.0 / r.tempo;
  double t0 = 0.0;
  for (const std::string& name : r.order) {
    const Pattern& p = FindPattern(name, r);
    for (const Track& t : p.tracks) {
      const Instrument& ins = FindInstrument(t.instrument, r, library);
      // A pattern holds bars*4 beats, so 2 bars fit 16 half-beat steps and 17 throw. The 1e-9
      // absorbs rounding in the product.
      if (static_cast<double>(CountSteps(t.notes)) * t.stepBeats > p.bars * 4 + 1e-9)
        throw RecipeError("Pattern " + p.name + ": a " + t.instrument + " track is longer than its " +
                          std::to_string(p.bars) + " bars");
      for (const NoteEvent& e : ParseNotes(t.notes, t.stepBeats * beat, NoteFrequency(ins.note), t.transpose)) {
        const double beats = e.time / beat;
        // A note exactly halfway between beats is delayed by swing times half a beat. At 120 bpm
        // (0.5 s beat) with swing 0.2, that is 0.05 s.
        const bool offbeat = std::fabs(beats - std::floor(beats) - 0.5) < 1e-6;
        double at = t0 + e.time + (offbeat ? r.swing * beat / 2.0 : 0.0);
        // A note at time 0 is never humanized, and jitter never moves a note before 0.
        if (r.humanize > 0.0 && at > 0.0) at = std::max(0.0, at + r.humanize * rng.Signed());
        player.Play(ins, e, at, t.gain, t.pan, t.legato);
      }
    }
    // The next pattern starts after this one's full bar length, even if notes or '-' holds reach
    // past it.
    t0 += p.bars * 4 * beat;
  }
  return t0;
}

// A loop folds everything past the song's length back onto its start and runs effects in loop
// mode. Otherwise the mix grows to at least the song length plus the tail, then is trimmed.
Stereo GenerateMusic(const Recipe& r, const std::vector<Instrument>& library) {
  Stereo mix;
  Rng rng(r.seed);
  Player player{mix, rng};
  const double seconds = PlaySong(r, library, player, rng);
  const auto frames = static_cast<std::size_t>(std::llround(seconds * kRate));
  if (r.loop) {
    FoldLoop(mix, frames);
    ApplyEffects(r.fx, true, mix);
  } else {
    mix.Grow(std::max(mix.Frames(), frames) + static_cast<std::size_t>(EffectTail(r.fx) * kRate));
    ApplyEffects(r.fx, false, mix);
    TrimEnd(mix);
  }
  Glue(mix, r.glue);
  Normalise(mix, r.peak);
  return mix;
}

}  // namespace

// Each word but the bar marker '|' counts, including '-' and '.'.
std::size_t CountSteps(const std::string& text) {
  std::istringstream words(text);
  std::size_t n = 0;
  for (std::string w; words >> w;) n += w != "|";
  return n;
}

// Each word but '|' advances one step. '-' lengthens every note of the last chord by a step, while
// '.' or a new note ends them. With step 0.25, "C4 - . E4" gives C4 at 0 lasting 0.5 and E4 at
// 0.75. A leading '-' extends nothing.
std::vector<NoteEvent> ParseNotes(const std::string& text, double step, double hitFreq, int transpose) {
  std::vector<NoteEvent> out;
  std::vector<std::size_t> sounding;  // notes the next '-' extends
  std::istringstream words(text);
  std::size_t index = 0;
  for (std::string w; words >> w;) {
    if (w == "|") continue;
    if (w == "-") {
      for (std::size_t k : sounding) out[k].length += step;
    } else if (w == ".") {
      sounding.clear();
    } else {
      sounding.clear();
      const Token t = ReadToken(w, hitFreq, transpose);
      for (double f : t.freqs) {
        sounding.push_back(out.size());
        out.push_back({static_cast<double>(index) * step, step, f, t.velocity});
      }
    }
    ++index;
  }
  return out;
}

Stereo Generate(const Recipe& recipe, const std::vector<Instrument>& library) {
  return recipe.music ? GenerateMusic(recipe, library) : GenerateSound(recipe, library);
}

}  // namespace sfxgen
