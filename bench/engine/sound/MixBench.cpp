// Mixing 32 simultaneous voices for one second of 44.1 kHz stereo through the
// game's mixer (Mix32/ours: per-voice gain ramps, looping, output clamp, locking),
// against summing the same pre-decoded buffers with a plain loop (Mix32/sum). Both
// work in blocks of 1024 frames, as the audio device asks for them. The time per
// iteration is the cost of one second of audio: divided by one second it is the share
// of one core the mixing needs.
//
// MusicStream/ours adds what a streamed music costs: decoding one OGG Vorbis voice
// (a 30 s piece) for one second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/sound/KavMixer.h"
#include "tools/sfxgen/OggWriter.h"

namespace {

constexpr int kVoices = 32;
constexpr std::size_t kSecond = 44100;
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kSoundFrames = 2 * kSecond + 777;  // loops inside the second

std::vector<float> Noise(std::size_t frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.05f, 0.05f);
  std::vector<float> s(2 * frames);
  for (float& v : s) v = d(rng);
  return s;
}

struct Voices {
  std::vector<std::vector<float>> pcm;
  std::vector<float> gain;
  Voices() {
    kav::LogEngine().MainLog = nullptr;
    for (int v = 0; v < kVoices; ++v) {
      pcm.push_back(Noise(kSoundFrames + static_cast<std::size_t>(v) * 31, static_cast<unsigned>(v)));
      gain.push_back(0.3f + 0.02f * static_cast<float>(v));
    }
  }
};

const Voices& Shared() {
  static const Voices voices;
  return voices;
}

void MixOurs(benchmark::State& state) {
  const Voices& in = Shared();
  kav::TKavMixer mixer;
  for (int v = 0; v < kVoices; ++v)
    mixer.Play(kav::TKavSoundAsset::FromPcm(in.pcm[static_cast<std::size_t>(v)]), static_cast<std::uint32_t>(v),
               in.gain[static_cast<std::size_t>(v)], true, false);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kSecond; done += kBlock) {
      mixer.Render(out.data(), std::min(kBlock, kSecond - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["voices"] = static_cast<double>(mixer.VoiceCount());
}
BENCHMARK(MixOurs)->Name("Mix32/ours")->Unit(benchmark::kMicrosecond);

void MixSum(benchmark::State& state) {
  const Voices& in = Shared();
  std::vector<std::size_t> pos(kVoices, 0);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kSecond; done += kBlock) {
      const std::size_t n = std::min(kBlock, kSecond - done);
      std::fill(out.begin(), out.end(), 0.0f);
      for (int v = 0; v < kVoices; ++v) {
        const std::vector<float>& src = in.pcm[static_cast<std::size_t>(v)];
        const float g = in.gain[static_cast<std::size_t>(v)];
        const std::size_t frames = src.size() / 2;
        std::size_t& p = pos[static_cast<std::size_t>(v)];
        for (std::size_t i = 0; i < n; ++i) {
          out[2 * i] += src[2 * p] * g;
          out[2 * i + 1] += src[2 * p + 1] * g;
          if (++p == frames) p = 0;
        }
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(MixSum)->Name("Mix32/sum")->Unit(benchmark::kMicrosecond);

void MusicStream(benchmark::State& state) {
  std::vector<float> l(30 * kSecond), r(30 * kSecond);
  for (std::size_t i = 0; i < l.size(); ++i) {
    l[i] = 0.3f * static_cast<float>(std::sin(0.031 * static_cast<double>(i)) * std::sin(0.0007 * static_cast<double>(i)));
    r[i] = 0.3f * static_cast<float>(std::sin(0.047 * static_cast<double>(i)));
  }
  std::string ogg, error;
  sfxgen::EncodeOggVorbis(l, r, 44100, 0.5f, ogg, error);
  auto asset = kav::TKavSoundAsset::Load(ogg, error);
  if (!asset || !asset->Streamed()) {
    state.SkipWithError("the music did not load as a stream");
    return;
  }
  kav::TKavMixer mixer;
  mixer.Play(asset, 1, 1.0f, true, true);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kSecond; done += kBlock) {
      mixer.Render(out.data(), std::min(kBlock, kSecond - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(MusicStream)->Name("MusicStream/ours")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
