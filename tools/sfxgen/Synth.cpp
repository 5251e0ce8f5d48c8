/*
 * Renders recipe layers by synthesis, sample by sample, adding them into a Stereo buffer at kRate.
 * RenderLayer works out pitch, glide target and gate from the layer and note, then expands repeats
 * or scattered copies into Voices. RenderVoice builds each voice's unison oscillators or plucked
 * string, steps pitch, FM index, envelope and filter cutoff every frame, and adds the saturated,
 * panned result to the output. EnvelopeAt and NoteLength share one envelope, so a voice renders
 * through gate plus release, where its level reaches zero. Phases, noise and scatter all draw on
 * the passed Rng.
 */
#include "tools/sfxgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Also the floor for release, so a note never stops in less than this time.
constexpr double kMinAttack = 0.0004;  // a sudden start would click
constexpr double kDecayTimeConstants = 4.6;  // exp(-4.6) ~ 1 %

// Correction around the wrap of a phase in [0, 1) that removes most of the aliasing of
// a hard edge (polyBLEP).
double PolyBlep(double t, double dt) {
  // t is the phase and dt the phase step per sample: just after the wrap t = 0 gives -1, just
  // before it t near 1 gives +1, and both corrections reach 0 one step away, smoothing the jump
  // over two samples.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Keeps the fractional part, also for negative input: Wrap(-0.25) = 0.75.
double Wrap(double phase) { return phase - std::floor(phase); }

// Resonant state-variable filter (trapezoidal integration): stable under fast
// cutoff changes.
class Svf {
 public:
  // The cutoff is clamped below Nyquist so tan stays away from its pole at half the rate; q is
  // floored at 0.1 so k = 1/q stays finite.
  void Set(double cutoff, double q) {
    const double fc = std::clamp(cutoff, 20.0, 0.45 * kRate);
    const double g = std::tan(std::numbers::pi * fc / kRate);
    k_ = 1.0 / std::max(q, 0.1);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  // Each call advances both integrator states once; high-pass is input minus k times band minus
  // low. Other types return the input but still advance the state.
  double Process(double v0, FilterType type) {
    const double v3 = v0 - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (type) {
      case FilterType::LowPass: return v2;
      case FilterType::HighPass: return v0 - k_ * v1 - v2;
      case FilterType::BandPass: return v1;
      default: return v0;
    }
  }

 private:
  double k_ = 1.4, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Karplus-Strong string: a noise burst circulating in a delay line one period long,
// softened a little on every pass.
class Pluck {
 public:
  // smooth_ runs from 0.5 (dull) to 0.05 (bright) and is the previous sample's weight in the loop
  // filter; the delay is shortened by it to make up for that filter's lag. The buffer starts as
  // noise through a one-pole filter whose coefficient rises with brightness.
  Pluck(double freq, double brightness, Rng& rng) {
    const double b = std::clamp(brightness, 0.0, 1.0);
    smooth_ = 0.5 - 0.45 * b;
    delay_ = std::max(2.0, kRate / std::max(freq, 20.0) - smooth_);
    buf_.assign(static_cast<std::size_t>(delay_) + 3, 0.0);
    double y = 0.0;
    const double colour = 0.15 + 0.85 * b;
    for (double& v : buf_) v = y += colour * (rng.Signed() - y);
  }
  double Next() {
    const std::size_t n = buf_.size();
    // Reads delay_ samples behind the write position with linear interpolation, so the period need
    // not be a whole number of samples; adding n keeps readPos positive.
    const double readPos = static_cast<double>(w_) + static_cast<double>(n) - delay_;
    const auto i = static_cast<std::size_t>(readPos);
    const double f = readPos - std::floor(readPos);
    const double y = buf_[i % n] * (1.0 - f) + buf_[(i + 1) % n] * f;
    const double fed = (1.0 - smooth_) * y + smooth_ * last_;
    last_ = y;
    // The 0.9995 loss on every pass makes the string die away even with no smoothing.
    buf_[w_] = 0.9995 * fed;
    w_ = (w_ + 1) % n;
    return y;
  }

 private:
  std::vector<double> buf_;
  double delay_;
  double smooth_;
  double last_ = 0.0;
  std::size_t w_ = 0;
};

// One oscillator copy of a layer.
struct Osc {
  double phase = 0.0;
  double modPhase = 0.0;
  double ratio = 1.0;  // detune
  double gl = 1.0, gr = 1.0;
};

// Only Sine uses fmIndex and modPhase; dt is this copy's phase step and sizes the polyBLEP
// corrections. Square's second correction is shifted so it lands on the falling edge at p = pw.
// Pluck is rendered by RenderVoice, not here.
double WaveSample(const Layer& l, Osc& o, double dt, double fmIndex, Rng& rng) {
  const double p = o.phase;
  switch (l.wave) {
    case Wave::Sine: return std::sin(kTwoPi * p + fmIndex * std::sin(kTwoPi * o.modPhase));
    case Wave::Triangle: return 1.0 - 4.0 * std::fabs(Wrap(p + 0.25) - 0.5);
    case Wave::Saw: return 2.0 * p - 1.0 - PolyBlep(p, dt);
    case Wave::Square: {
      const double pw = std::clamp(l.pulseWidth, 0.05, 0.95);
      return (p < pw ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(Wrap(p + 1.0 - pw), dt);
    }
    case Wave::Noise: return rng.Signed();
    default: return 0.0;
  }
}

// Everything one copy of a layer needs while it renders.
struct Voice {
  // A reference to the layer, so a Voice must not outlive it.
  const Layer& l;
  double base;     // start frequency
  double end;      // glide target, 0 = none
  double noteGate;
  double gain;
  double pan;
  std::size_t offset;
};

// Glide is exponential, base * (end / base)^(t / glide), held at end once glide has passed: base
// 200, end 800, glide 0.1 give 400 Hz at 0.05 s. Vibrato depth fades in over 0.15 s after
// vibratoDelay.
double PitchAt(const Voice& v, double t) {
  double f = v.base;
  if (v.end > 0.0) f *= std::pow(v.end / v.base, std::min(1.0, t / std::max(v.l.glide, 1e-4)));
  if (v.l.vibratoRate > 0.0 && v.l.vibratoDepth != 0.0) {
    const double fadeIn = std::clamp((t - v.l.vibratoDelay) / 0.15, 0.0, 1.0);
    f *= std::pow(2.0, fadeIn * v.l.vibratoDepth * std::sin(kTwoPi * v.l.vibratoRate * t) / 12.0);
  }
  return f;
}

// Key tracking scales by pitch / 440, so an 880 Hz note doubles the cutoff; the sweep ratio uses
// the untracked cutoff, so tracking scales the whole curve.
double CutoffAt(const Voice& v, double t, double pitch) {
  double c = v.l.cutoff * (v.l.keyTrack ? pitch / 440.0 : 1.0);
  if (v.l.cutoffEnd > 0.0) c *= std::pow(v.l.cutoffEnd / v.l.cutoff, std::min(1.0, t / std::max(v.l.sweep, 1e-4)));
  return c;
}

// Copies sit evenly at x = -0.5..0.5 times the spread around detune: unison 3 with spread 20 gives
// -10, 0 and +10 cents. Equal-power gains use an angle of 0..pi/2 times sqrt2, so a centred copy
// gets 1 per side.
std::vector<Osc> MakeOscillators(const Layer& l, Rng& rng) {
  std::vector<Osc> oscs(static_cast<std::size_t>(l.unison));
  const double width = oscs.size() > 1 ? 0.8 : 0.0;
  for (std::size_t u = 0; u < oscs.size(); ++u) {
    const double x = oscs.size() > 1 ? static_cast<double>(u) / (oscs.size() - 1) - 0.5 : 0.0;
    oscs[u].ratio = std::pow(2.0, (l.detune + l.spread * x) / 1200.0);
    if (oscs.size() > 1) oscs[u].phase = rng.Uniform();  // free-running copies
    const double theta = (std::clamp(x * width, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    oscs[u].gl = std::cos(theta) * std::numbers::sqrt2;
    oscs[u].gr = std::sin(theta) * std::numbers::sqrt2;
  }
  return oscs;
}

// Dividing by tanh(k) maps 1 to 1, so full scale stays full scale while smaller values are lifted;
// drive 1 gives k = 5.
double Saturate(double x, double drive) {
  if (drive <= 0.0) return x;
  const double k = 1.0 + 4.0 * drive;
  return std::tanh(k * x) / std::tanh(k);
}

void RenderVoice(const Voice& v, Stereo& out, Rng& rng) {
  const Layer& l = v.l;
  const double length = NoteLength(l.env, v.noteGate);
  // One frame beyond the note length so the last release sample is included.
  const auto frames = static_cast<std::size_t>(length * kRate) + 1;
  out.Grow(v.offset + frames);
  std::vector<Osc> oscs = MakeOscillators(l, rng);
  // Built for every voice, Pluck or not, so it always draws from rng and shifts later random
  // values.
  Pluck pluck(v.base, l.brightness, rng);
  Svf fl, fr;
  const double theta = (std::clamp(v.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
  const double panL = std::cos(theta) * std::numbers::sqrt2, panR = std::sin(theta) * std::numbers::sqrt2;
  // N summed copies are scaled by 1/sqrt(N): 4 copies by 0.5.
  const double norm = 1.0 / std::sqrt(static_cast<double>(oscs.size()));
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = EnvelopeAt(l.env, t, v.noteGate);
    const double f = PitchAt(v, t);
    const double dt = f / kRate;
    // The FM index decays exponentially from fmIndex towards fmIndexEnd with time constant
    // fmDecay.
    const double fm = l.fmIndexEnd + (l.fmIndex - l.fmIndexEnd) * std::exp(-t / std::max(l.fmDecay, 1e-4));
    double sl = 0.0, sr = 0.0;
    if (l.wave == Wave::Pluck) {
      sl = sr = pluck.Next();
    } else {
      for (Osc& o : oscs) {
        const double s = WaveSample(l, o, dt * o.ratio, fm, rng);
        sl += s * o.gl;
        sr += s * o.gr;
        o.phase = Wrap(o.phase + dt * o.ratio);
        o.modPhase = Wrap(o.modPhase + dt * o.ratio * l.fmRatio);
      }
      sl *= norm;
      sr *= norm;
    }
    if (l.filter != FilterType::None) {
      // The cutoff is recomputed every 16 frames to spare the tan in Set; both channels get the
      // same value but keep their own filter state.
      if ((i & 15) == 0) {
        const double c = CutoffAt(v, t, f);
        fl.Set(c, l.q);
        fr.Set(c, l.q);
      }
      sl = fl.Process(sl, l.filter);
      sr = fr.Process(sr, l.filter);
    }
    const double g = env * v.gain;
    // Saturation comes before the envelope and gain, so drive acts on the raw oscillator level
    // whatever the note's loudness.
    out.l[v.offset + i] += static_cast<float>(Saturate(sl, l.drive) * g * panL);
    out.r[v.offset + i] += static_cast<float>(Saturate(sr, l.drive) * g * panR);
  }
}

// Negative times start at frame 0; the rest round to the nearest frame.
std::size_t FrameOf(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * kRate + 0.5); }

}  // namespace

// Before the gate: linear attack, flat hold, then exponential decay that has covered about 99 % of
// the way to sustain after decay seconds. After the gate the level at the gate falls as (1 - x)^3
// over the release, so halfway through it is 0.125 of that level and then 0.
double EnvelopeAt(const Envelope& e, double t, double gate) {
  const double attack = std::max(e.attack, kMinAttack);
  auto held = [&](double s) {
    if (s < attack) return s / attack;
    if (s < attack + e.hold) return 1.0;
    if (e.decay <= 0.0) return e.sustain;
    return e.sustain + (1.0 - e.sustain) * std::exp(-(s - attack - e.hold) * kDecayTimeConstants / e.decay);
  };
  if (t < gate) return held(t);
  const double release = std::max(e.release, kMinAttack);
  const double x = (t - gate) / release;
  if (x >= 1.0) return 0.0;
  const double fall = 1.0 - x;
  return held(gate) * fall * fall * fall;
}

double NoteLength(const Envelope& e, double gate) { return gate + std::max(e.release, kMinAttack); }

// A note freq of 0 or less means 440 Hz, and a layer freq above 0 ignores the note. A negative
// gate lets the envelope run through attack, hold and decay before releasing. Scatter above 0
// replaces repeats entirely.
void RenderLayer(const Layer& layer, const NoteParams& note, Stereo& out, Rng& rng) {
  const double noteFreq = note.freq > 0.0 ? note.freq : 440.0;
  const double base = layer.freq > 0.0 ? layer.freq : noteFreq * layer.ratio;
  const double end = layer.freqEnd > 0.0 ? layer.freqEnd : (layer.ratioEnd > 0.0 ? noteFreq * layer.ratioEnd : 0.0);
  const double gate =
      note.gate >= 0.0 ? note.gate : std::max(layer.env.attack, kMinAttack) + layer.env.hold + layer.env.decay;
  auto play = [&](double shift, double gain, double pan, double at) {
    // The shift scales base and glide target alike, so a target of 0 stays "no glide".
    const double k = std::pow(2.0, shift / 12.0);
    const Voice v{layer, base * k, end * k, gate, note.gain * layer.gain * gain, note.pan + pan, FrameOf(at)};
    RenderVoice(v, out, rng);
  };
  const double at = note.start + layer.start;
  if (layer.scatter > 0) {
    for (int s = 0; s < layer.scatter; ++s) {
      const double when = at + rng.Uniform() * layer.span;
      const double gain = 0.55 + 0.45 * rng.Uniform();
      const double pan = layer.pan + layer.panSpread * rng.Signed();
      play(layer.pitchJitter * rng.Signed(), gain, pan, when);
    }
    return;
  }
  // Repeat 3, every 0.1, repeatGain 0.5 and repeatPitch 2 give copies at at, at + 0.1 and at + 0.2
  // with gains 1, 0.5 and 0.25, shifted 0, 2 and 4 semitones.
  for (int k = 0; k < layer.repeat; ++k)
    play(k * layer.repeatPitch, std::pow(layer.repeatGain, k), layer.pan, at + k * layer.every);
}

}  // namespace sfxgen
