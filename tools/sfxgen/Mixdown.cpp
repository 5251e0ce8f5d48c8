/*
 * Post-processing on a Stereo mix. ApplyEffects runs echo, reverb and a low cut in that order, and
 * the generator also uses the loop folding, trimming, tanh saturation and peak normalising here. A
 * loop is processed as two copies end to end and only the second is kept, so the echo and reverb
 * from the loop's end already sound at its start. None of the effects lengthen the buffers, so
 * callers add EffectTail's estimate before processing.
 */
#include "tools/sfxgen/Mixdown.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

// A feedback comb with a low-pass in its loop.
class Comb {
 public:
  explicit Comb(std::size_t size) : buf_(size, 0.0f) {}
  // Returns the sample written size steps ago. store_ low-passes that output by damp, and feedback
  // times store_ joins the new input, so a higher damp dulls each repeat.
  float Process(float in, float feedback, float damp) {
    const float out = buf_[i_];
    store_ = out * (1.0f - damp) + store_ * damp;
    buf_[i_] = in + store_ * feedback;
    i_ = (i_ + 1) % buf_.size();
    return out;
  }

 private:
  std::vector<float> buf_;
  float store_ = 0.0f;
  std::size_t i_ = 0;
};

class Allpass {
 public:
  explicit Allpass(std::size_t size) : buf_(size, 0.0f) {}
  // Outputs the delayed sample minus the input, and stores the input plus half the delayed sample.
  float Process(float in) {
    const float b = buf_[i_];
    const float out = b - in;
    buf_[i_] = in + b * 0.5f;
    i_ = (i_ + 1) % buf_.size();
    return out;
  }

 private:
  std::vector<float> buf_;
  std::size_t i_ = 0;
};

// A classic parallel-comb, serial-allpass room for one channel; the right channel
// uses slightly longer lines for width.
class Room {
 public:
  // spread lengthens every line by the same number of samples; Reverb passes 0 for left and 23 for
  // right.
  explicit Room(std::size_t spread) {
    static constexpr std::array<std::size_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<std::size_t, 4> kAllpasses = {556, 441, 341, 225};
    for (std::size_t c : kCombs) combs_.emplace_back(c + spread);
    for (std::size_t a : kAllpasses) allpasses_.emplace_back(a + spread);
  }
  float Process(float in, float feedback, float damp) {
    float sum = 0.0f;
    for (Comb& c : combs_) sum += c.Process(in, feedback, damp);
    for (Allpass& a : allpasses_) sum = a.Process(sum);
    return sum;
  }

 private:
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

void Reverb(const Effects& fx, Stereo& mix) {
  if (fx.reverb <= 0.0) return;
  Room left(0), right(23);
  // room 0..1 maps feedback to 0.7..0.98, and damp 0..1 maps to 0..0.4.
  const auto feedback = static_cast<float>(0.7 + 0.28 * std::clamp(fx.room, 0.0, 1.0));
  const auto damp = static_cast<float>(0.4 * std::clamp(fx.damp, 0.0, 1.0));
  const auto wet = static_cast<float>(fx.reverb * 3.0);
  for (std::size_t i = 0; i < mix.Frames(); ++i) {
    // Both rooms get the same mono sum scaled by 0.015. Each side then adds 85% of its own room
    // and 15% of the other.
    const float in = (mix.l[i] + mix.r[i]) * 0.015f;
    const float wl = left.Process(in, feedback, damp);
    const float wr = right.Process(in, feedback, damp);
    mix.l[i] += wet * (wl * 0.85f + wr * 0.15f);
    mix.r[i] += wet * (wr * 0.85f + wl * 0.15f);
  }
}

// Echo with a softened repeat, crossed between the channels.
void Echo(const Effects& fx, Stereo& mix) {
  if (fx.delay <= 0.0 || fx.delayMix <= 0.0) return;
  // A delay shorter than one frame gives n 0 and no echo, which also avoids a modulo by zero.
  const auto n = static_cast<std::size_t>(fx.delay * kRate);
  if (n == 0) return;
  std::vector<float> bl(n, 0.0f), br(n, 0.0f);
  const auto fb = static_cast<float>(std::clamp(fx.delayFeedback, 0.0, 0.95));
  const auto wet = static_cast<float>(fx.delayMix);
  float ll = 0.0f, lr = 0.0f;
  for (std::size_t i = 0; i < mix.Frames(); ++i) {
    const std::size_t k = i % n;
    const float dl = bl[k], dr = br[k];
    // ll and lr low-pass the delayed signals. Each channel's filtered repeat feeds the other's
    // buffer, so repeats alternate sides and soften each pass.
    ll += 0.5f * (dl - ll);
    lr += 0.5f * (dr - lr);
    bl[k] = mix.l[i] + lr * fb;
    br[k] = mix.r[i] + ll * fb;
    mix.l[i] += wet * dl;
    mix.r[i] += wet * dr;
  }
}

// Second-order high-pass (biquad), removes rumble and any offset.
void LowCut(double cutoff, Stereo& mix) {
  if (cutoff <= 0.0) return;
  // The Q of 0.7071 gives a flat passband. Coefficients are divided by a0 once, so the per-sample
  // loop needs no division.
  const double w = 2.0 * std::numbers::pi * cutoff / kRate;
  const double alpha = std::sin(w) / (2.0 * 0.7071);
  const double a0 = 1.0 + alpha;
  const double b0 = (1.0 + std::cos(w)) / 2.0 / a0, b1 = -(1.0 + std::cos(w)) / a0, b2 = b0;
  const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
  for (std::vector<float>* ch : {&mix.l, &mix.r}) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& s : *ch) {
      const double y = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = s, y2 = y1, y1 = y;
      s = static_cast<float>(y);
    }
  }
}

void ApplyOnce(const Effects& fx, Stereo& mix) {
  Echo(fx, mix);
  Reverb(fx, mix);
  LowCut(fx.lowCut, mix);
}

}  // namespace

// In loop mode only frames n..2n-1 of the doubled copy return, so the first pass just warms the
// effects up.
void ApplyEffects(const Effects& fx, bool loop, Stereo& mix) {
  if (!loop) return ApplyOnce(fx, mix);
  const std::size_t n = mix.Frames();
  Stereo twice;
  twice.l = mix.l;
  twice.r = mix.r;
  twice.l.insert(twice.l.end(), mix.l.begin(), mix.l.end());
  twice.r.insert(twice.r.end(), mix.r.begin(), mix.r.end());
  ApplyOnce(fx, twice);
  std::copy(twice.l.begin() + static_cast<std::ptrdiff_t>(n), twice.l.end(), mix.l.begin());
  std::copy(twice.r.begin() + static_cast<std::ptrdiff_t>(n), twice.r.end(), mix.r.begin());
}

// Adds every frame past the loop length onto i mod frames, then cuts to frames. With frames 100,
// frame 230 lands on 30.
void FoldLoop(Stereo& mix, std::size_t frames) {
  if (frames == 0) return;
  mix.Grow(frames);
  for (std::size_t i = frames; i < mix.Frames(); ++i) {
    mix.l[i % frames] += mix.l[i];
    mix.r[i % frames] += mix.r[i];
  }
  mix.l.resize(frames);
  mix.r.resize(frames);
}

// Scales so the loudest sample in either channel equals peak. A silent mix is left alone, avoiding
// a division by zero.
void Normalise(Stereo& mix, double peak) {
  float top = 0.0f;
  for (std::size_t i = 0; i < mix.Frames(); ++i) top = std::max({top, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
  if (top <= 0.0f) return;
  const auto k = static_cast<float>(peak / top);
  for (std::size_t i = 0; i < mix.Frames(); ++i) mix.l[i] *= k, mix.r[i] *= k;
}

// Normalises to 1 first, then applies tanh(g*s)/tanh(g), which keeps ±1 at ±1 and lifts quieter
// parts relative to peaks; a larger g saturates more.
void Glue(Stereo& mix, double g) {
  if (g <= 0.0) return;
  Normalise(mix, 1.0);
  const double norm = 1.0 / std::tanh(g);
  for (std::vector<float>* ch : {&mix.l, &mix.r})
    for (float& s : *ch) s = static_cast<float>(std::tanh(g * s) * norm);
}

// Trailing frames where both channels are at most 1/10000 of the peak are dropped, except for
// kRate/100 frames (10 ms) kept before CutTo fades the end.
void TrimEnd(Stereo& mix) {
  float top = 0.0f;
  for (std::size_t i = 0; i < mix.Frames(); ++i) top = std::max({top, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
  const float floor = top * 1e-4f;
  std::size_t end = mix.Frames();
  while (end > 0 && std::fabs(mix.l[end - 1]) <= floor && std::fabs(mix.r[end - 1]) <= floor) --end;
  CutTo(mix, std::min(mix.Frames(), end + kRate / 100));
}

// Pads with zeros or cuts to frames, then ramps the last kRate/50 frames (20 ms) linearly down,
// with the final frame at 0. A shorter buffer is faded over its whole length.
void CutTo(Stereo& mix, std::size_t frames) {
  mix.l.resize(frames, 0.0f);
  mix.r.resize(frames, 0.0f);
  const std::size_t fade = std::min<std::size_t>(frames, kRate / 50);
  for (std::size_t i = 0; i < fade; ++i) {
    const auto g = static_cast<float>(i) / static_cast<float>(fade);
    mix.l[frames - 1 - i] *= g;
    mix.r[frames - 1 - i] *= g;
  }
}

// Reverb adds 1 to 3.5 s depending on room. Echo adds the time its repeats take to fall to 0.001:
// delay 0.3 and feedback 0.5 give 0.3*ln(0.001)/ln(0.5), about 3.0 s. The clamp keeps ln(fb)
// finite and nonzero.
double EffectTail(const Effects& fx) {
  double tail = 0.0;
  if (fx.reverb > 0.0) tail += 1.0 + 2.5 * std::clamp(fx.room, 0.0, 1.0);
  if (fx.delay > 0.0 && fx.delayMix > 0.0) {
    const double fb = std::clamp(fx.delayFeedback, 0.05, 0.95);
    tail += fx.delay * std::log(0.001) / std::log(fb);
  }
  return tail;
}

}  // namespace sfxgen
