#pragma once
// Rendering one layer of a recipe: oscillators (band-limited saw and square, FM sine,
// plucked string, noise), pitch glide and vibrato, an ADSR envelope, a resonant
// state-variable filter with a cutoff sweep, saturation and pan, plus the layer's
// repeated or scattered copies.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/sfxgen/Recipe.h"

namespace sfxgen {

inline constexpr int kRate = 44100;

// Two channels of float samples that grow as they are written to.
struct Stereo {
  std::vector<float> l, r;
  std::size_t Frames() const { return l.size(); }
  void Grow(std::size_t frames) {
    if (frames > l.size()) l.resize(frames, 0.0f), r.resize(frames, 0.0f);
  }
};

// A small deterministic generator (xorshift64*), so every build makes the same files.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }  // [0, 1)
  double Signed() { return 2.0 * Uniform() - 1.0; }                                      // [-1, 1)

 private:
  std::uint64_t s_;
};

// How one note plays a layer.
struct NoteParams {
  double freq = 0.0;      // the note; 0 = the layer's own frequency (or 440 Hz)
  double gate = -1.0;     // seconds held; < 0 = attack + hold + decay
  double start = 0.0;     // seconds into the output
  double gain = 1.0;
  double pan = 0.0;       // added to the layer's pan
};

// Envelope level at time t of a note held for `gate` seconds; 0 after the release.
double EnvelopeAt(const Envelope& e, double t, double gate);
// Seconds a note held for `gate` lasts, release included.
double NoteLength(const Envelope& e, double gate);

// Adds the layer (with its copies) into out.
void RenderLayer(const Layer& layer, const NoteParams& note, Stereo& out, Rng& rng);

}  // namespace sfxgen
