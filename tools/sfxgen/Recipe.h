#pragma once
// What a sound recipe describes: layers of synthesis (oscillator, pitch movement,
// envelope, filter), instruments made of layers, note sequences and, for music,
// patterns of tracks played in an order. Times are in seconds, frequencies in Hz,
// pitch offsets in semitones, gains linear.
#include <string>
#include <vector>

namespace sfxgen {

enum class Wave { Sine, Triangle, Saw, Square, Noise, Pluck };
enum class FilterType { None, LowPass, HighPass, BandPass };

struct Envelope {
  double attack = 0.005;
  double hold = 0.0;
  double decay = 0.2;    // time to fall to about 1 % of the way to the sustain level
  double sustain = 0.0;  // level held while a note is held
  double release = 0.05;
};

struct Layer {
  Wave wave = Wave::Sine;
  // Pitch: in an instrument `ratio` times the note; `freq` > 0 fixes it instead.
  double freq = 0.0;
  double ratio = 1.0;
  double freqEnd = 0.0;  // glide target (0 = none), as a frequency or, in an
  double ratioEnd = 0.0; // instrument, as a ratio of the note
  double glide = 0.1;    // seconds to reach it (exponential in pitch)
  double detune = 0.0;   // cents
  int unison = 1;        // detuned copies
  double spread = 0.0;   // cents between the outermost copies
  double pulseWidth = 0.5;
  // Phase modulation by a sine at ratio x the pitch, its index falling from fmIndex
  // to fmIndexEnd with time constant fmDecay.
  double fmRatio = 0.0;
  double fmIndex = 0.0;
  double fmIndexEnd = 0.0;
  double fmDecay = 0.2;
  double vibratoRate = 0.0;
  double vibratoDepth = 0.0;  // semitones
  double vibratoDelay = 0.0;
  double brightness = 0.5;    // pluck: 0 dull .. 1 bright
  Envelope env;
  FilterType filter = FilterType::None;
  double cutoff = 1000.0;
  double cutoffEnd = 0.0;  // 0 = fixed
  double sweep = 0.1;
  double q = 0.707;
  bool keyTrack = false;   // cutoff scales with the note (relative to A4)
  double drive = 0.0;      // soft saturation amount
  double gain = 1.0;
  double pan = 0.0;        // -1 left .. 1 right
  double start = 0.0;
  // Copies: `repeat` plays `every` seconds apart, each `repeatGain` times the last
  // and `repeatPitch` semitones higher; `scatter` copies at random times within
  // `span`, with random gain, pan (`panSpread`) and pitch (`pitchJitter`).
  int repeat = 1;
  double every = 0.1;
  double repeatGain = 1.0;
  double repeatPitch = 0.0;
  int scatter = 0;
  double span = 1.0;
  double panSpread = 0.0;
  double pitchJitter = 0.0;
};

struct Instrument {
  std::string name;
  std::vector<Layer> layers;
  double gain = 1.0;
  double legato = 0.9;  // share of a note's steps it sounds for
  std::string note = "A4";  // pitch of an 'x' hit
};

// Notes of a track or of an effect: one token per step, '-' holds the previous note,
// '.' rests, '|' is only for the eye. A token is a note (C4, F#3, Bb2), several
// joined by '+' (a chord), or a hit 'x' / 'X' (accent) / 'o' (soft) at the
// instrument's own pitch. A note may end in '!' (accent) or '\'' (soft).
struct Track {
  std::string instrument;
  std::string notes;
  double stepBeats = 0.5;  // from Step="8" (eighth notes)
  double stepSeconds = 0.0;  // effects: the step in seconds
  double gain = 1.0;
  double pan = 0.0;
  int transpose = 0;
  double start = 0.0;  // effects: seconds before the first step
  double legato = 0.0; // 0 = the instrument's
};

struct Pattern {
  std::string name;
  int bars = 4;  // of four beats
  std::vector<Track> tracks;
};

struct Effects {
  double reverb = 0.0;  // wet share
  double room = 0.6;
  double damp = 0.4;
  double delay = 0.0;   // seconds; 0 = none
  double delayFeedback = 0.3;
  double delayMix = 0.0;
  double lowCut = 30.0; // high-pass of the finished mix, Hz
};

struct Recipe {
  bool music = false;
  std::string name;
  double length = 0.0;  // seconds; 0 = as long as the sound
  double peak = 0.7;    // the loudest sample after normalising
  double glue = 0.0;    // soft saturation of the whole mix (0 = none): denser, louder
  unsigned seed = 1;
  Effects fx;
  std::vector<Instrument> instruments;
  // Sound effects
  std::vector<Layer> layers;
  std::vector<Track> sequences;
  // Music
  double tempo = 120.0;
  bool loop = false;
  double swing = 0.0;     // delay of every second eighth, as a share of it
  double humanize = 0.0;  // random timing, seconds
  std::vector<Pattern> patterns;
  std::vector<std::string> order;
};

}  // namespace sfxgen
