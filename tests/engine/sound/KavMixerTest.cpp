// The mixer rendered offline: voices, gain ramps, loops, stops, pause, limits.
#include "engine/sound/KavMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "tests/engine/sound/SoundTestSupport.h"

namespace kav {
namespace {

std::shared_ptr<const TKavSoundAsset> Dc(std::size_t frames, float left, float right) {
  return TKavSoundAsset::FromPcm(test::Constant(frames, left, right));
}

std::vector<float> Render(TKavMixer& m, std::size_t frames, std::size_t chunk = 1024) {
  std::vector<float> out(2 * frames);
  for (std::size_t at = 0; at < frames; at += chunk) m.Render(out.data() + 2 * at, std::min(chunk, frames - at));
  return out;
}

// Largest change between neighbouring samples of one channel.
float LargestStep(const std::vector<float>& out, int channel, std::size_t from = 1) {
  float worst = 0.0f;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < out.size() / 2; ++i)
    worst = std::max(worst, std::fabs(out[2 * i + channel] - out[2 * (i - 1) + channel]));
  return worst;
}

// ---------------------------------------------------------------------------------
// Gain

struct RampCase {
  float from;
  float to;
};

class GainRamp : public ::testing::TestWithParam<RampCase> {};

// A constant signal of 1 shows the gain itself: it must walk to the target in steps
// of at most kGainStep per sample and then hold it exactly.
TEST_P(GainRamp, ReachesTheTargetWithoutAStep) {
  const auto [from, to] = GetParam();
  TKavMixer m;
  const std::uint32_t id = m.Play(Dc(44100, 1.0f, 1.0f), 7, from, false, false);
  ASSERT_NE(id, 0u);
  std::vector<float> first(2);
  m.Render(first.data(), 1);
  EXPECT_FLOAT_EQ(first[0], from);  // a new voice starts at its gain
  m.SetGroupGain(7, to);
  const std::vector<float> out = Render(m, 2000, 333);
  EXPECT_LE(std::fabs(out[0] - from), TKavMixer::kGainStep * 1.001f);
  EXPECT_LE(LargestStep(out, 0), TKavMixer::kGainStep * 1.001f);
  const auto rampFrames = static_cast<std::size_t>(std::ceil(std::fabs(to - from) / TKavMixer::kGainStep - 1e-3));
  ASSERT_LT(rampFrames, 2000u);
  EXPECT_FLOAT_EQ(out[2 * rampFrames], to);
  EXPECT_FLOAT_EQ(out[2 * 1999 + 1], to);
  if (rampFrames > 1) {
    EXPECT_NE(out[2 * (rampFrames - 2)], to);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, GainRamp,
                         ::testing::Values(RampCase{0.0f, 1.0f}, RampCase{1.0f, 0.0f}, RampCase{0.3f, 0.7f},
                                           RampCase{0.9f, 0.85f}, RampCase{0.5f, 0.5f}));

TEST(Mixer, ClampsGainsAndOutput) {
  TKavMixer m;
  for (int i = 0; i < 4; ++i) m.Play(Dc(100, 0.5f, -0.5f), 1, 1.0f, false, false);
  m.Play(Dc(100, 0.5f, 0.5f), 2, 7.0f, false, false);  // gain above 1 counts as 1
  const std::vector<float> out = Render(m, 10);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], -1.0f);
  const auto voices = m.Voices();
  EXPECT_FLOAT_EQ(voices.back().Target, 1.0f);
}

// ---------------------------------------------------------------------------------
// Voices

TEST(Mixer, OverlappingPlaysOfOneSoundAreSeparateVoices) {
  TKavMixer m;
  auto asset = Dc(1000, 0.25f, 0.1f);
  m.Play(asset, 3, 1.0f, false, false);
  Render(m, 400);
  m.Play(asset, 3, 1.0f, false, false);
  const std::vector<float> out = Render(m, 1100);
  EXPECT_FLOAT_EQ(out[0], 0.5f);             // both sound
  EXPECT_FLOAT_EQ(out[2 * 700], 0.25f);      // the first ended after its 1000 frames
  EXPECT_FLOAT_EQ(out[2 * 999 + 1], 0.1f);   // the second plays its own 1000
  EXPECT_FLOAT_EQ(out[2 * 1000 + 1], 0.0f);  // and ends
  EXPECT_EQ(m.VoiceCount(), 0u);
}

TEST(Mixer, AVoiceEndsExactlyWithItsSound) {
  TKavMixer m;
  m.Play(Dc(1500, 0.5f, 0.5f), 1, 1.0f, false, false);
  const std::vector<float> out = Render(m, 2048, 512);
  EXPECT_FLOAT_EQ(out[2 * 1499], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 1500], 0.0f);
  EXPECT_EQ(m.VoiceCount(), 0u);
}

TEST(Mixer, StopFadesTheGroupOutAndEndsIt) {
  TKavMixer m;
  m.Play(Dc(44100, 1.0f, 0.0f), 1, 1.0f, true, true);
  m.Play(Dc(44100, 0.0f, 0.5f), 2, 1.0f, false, false);
  Render(m, 100);
  m.StopGroup(1);
  const std::vector<float> out = Render(m, 1000);
  EXPECT_LE(LargestStep(out, 0), TKavMixer::kGainStep * 1.001f);
  EXPECT_FLOAT_EQ(out[2 * 999], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 999 + 1], 0.5f);  // the other group plays on
  ASSERT_EQ(m.VoiceCount(), 1u);
  EXPECT_EQ(m.Voices()[0].Group, 2u);
  m.SetGroupGain(1, 1.0f);  // a stopped group does not come back
  m.StopAll();
  Render(m, 1000);
  EXPECT_EQ(m.VoiceCount(), 0u);
}

TEST(Mixer, FullVoiceListGivesWayForNewEffectsButNotForMusic) {
  TKavMixer m;
  auto asset = Dc(44100, 0.001f, 0.0f);
  const std::uint32_t music = m.Play(asset, 99, 1.0f, true, true);
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < TKavMixer::kMaxVoices + 5; ++i) ids.push_back(m.Play(asset, 1, 1.0f, false, false));
  EXPECT_EQ(m.VoiceCount(), TKavMixer::kMaxVoices);
  const auto voices = m.Voices();
  EXPECT_EQ(voices.front().Id, music);  // the music survives
  EXPECT_EQ(voices.back().Id, ids.back());
  for (const auto& v : voices) EXPECT_NE(v.Id, ids.front());  // the oldest effects went
}

TEST(Mixer, RefusesMissingAndEmptySounds) {
  TKavMixer m;
  EXPECT_EQ(m.Play(nullptr, 1, 1.0f, false, false), 0u);
  EXPECT_EQ(m.Play(TKavSoundAsset::FromPcm({}), 1, 1.0f, true, false), 0u);
  EXPECT_EQ(m.VoiceCount(), 0u);
  m.Render(nullptr, 10);  // nothing to do, nothing breaks
  float one[2] = {9.0f, 9.0f};
  m.Render(one, 1);
  EXPECT_EQ(one[0], 0.0f);
}

TEST(Mixer, PauseGivesSilenceAndHoldsEveryVoice) {
  TKavMixer m;
  m.Play(Dc(1000, 0.5f, 0.5f), 1, 1.0f, false, false);
  Render(m, 100);
  m.SetPaused(true);
  EXPECT_TRUE(m.Paused());
  const std::vector<float> out = Render(m, 5000);
  EXPECT_EQ(LargestStep(out, 0), 0.0f);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(m.Voices()[0].Played, 100u);
  m.SetPaused(false);
  EXPECT_FLOAT_EQ(Render(m, 1)[0], 0.5f);
}

// ---------------------------------------------------------------------------------
// Loops

// A tone of exactly 44 periods, looped and rendered in blocks that straddle the loop
// point: the output is the uninterrupted tone, sample for sample.
TEST(Mixer, LoopsADecodedSoundSampleExactly) {
  TKavMixer m;
  const std::size_t period = 100, frames = 44 * period;
  m.Play(TKavSoundAsset::FromPcm(test::Sine(frames, 441.0, 44100, 0.8f)), 1, 1.0f, true, true);
  const std::vector<float> out = Render(m, 3 * frames + 1234, 997);
  for (std::size_t i = 0; i < out.size() / 2; ++i) {
    const auto ideal = static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 441.0 * (i % frames) / 44100.0));
    ASSERT_FLOAT_EQ(out[2 * i], ideal) << i;
  }
  EXPECT_EQ(m.VoiceCount(), 1u);
}

// The same through the streaming path (a WAV longer than the decode limit) and
// through an OGG: the output follows the uninterrupted tone across every restart (a
// frame lost or repeated at the loop point would shift the tone by 0.05). The OGG
// differs from it only by its coding error.
TEST(Mixer, LoopsStreamedSoundsWithoutASeam) {
  const std::size_t frames = 44 * 100;
  const std::vector<float> tone = test::Sine(frames, 441.0, 44100, 0.8f);
  const std::pair<std::string, float> sources[] = {{test::StereoWav(tone), 1e-4f}, {test::Ogg(tone), 0.025f}};
  for (const auto& [bytes, tolerance] : sources) {
    std::string error;
    auto asset = TKavSoundAsset::Load(bytes, error, 1000);
    ASSERT_NE(asset, nullptr) << error;
    ASSERT_TRUE(asset->Streamed());
    EXPECT_EQ(asset->Frames(), frames);
    TKavMixer m;
    m.Play(asset, 1, 1.0f, true, true);
    const std::vector<float> out = Render(m, 3 * frames + 500, 1000);
    float worst = 0.0f;
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
      const auto ideal = static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 441.0 * (i % frames) / 44100.0));
      worst = std::max({worst, std::fabs(out[2 * i] - ideal), std::fabs(out[2 * i + 1] - ideal)});
    }
    EXPECT_LT(worst, tolerance);
  }
}

// Two float WAVs of opposite huge samples (one decoded, one streamed) mix to numbers.
TEST(Mixer, HugeFloatSamplesNeverMixToNotANumber) {
  std::string error;
  const std::vector<float> plus(2 * 3000, 3e38f), minus(2 * 3000, -3e38f);
  auto a = TKavSoundAsset::Load(test::Wav(plus, 2, 44100, 32, test::Coding::Float), error);
  auto b = TKavSoundAsset::Load(test::Wav(minus, 2, 44100, 32, test::Coding::Float), error, 100);
  ASSERT_NE(a, nullptr) << error;
  ASSERT_NE(b, nullptr) << error;
  TKavMixer m;
  m.Play(a, 1, 1.0f, false, false);
  m.Play(b, 2, 1.0f, false, false);
  m.Play(a, 3, 1.0f, false, false);
  for (const float v : Render(m, 3000)) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_LE(std::fabs(v), 1.0f);
  }
}

TEST(Mixer, AStreamedSoundEndsWhenNotLooping) {
  std::string error;
  auto asset = TKavSoundAsset::Load(test::StereoWav(test::Constant(3000, 0.5f, 0.5f)), error, 100);
  ASSERT_NE(asset, nullptr);
  TKavMixer m;
  m.Play(asset, 1, 1.0f, false, false);
  const std::vector<float> out = Render(m, 4096);
  EXPECT_NEAR(out[2 * 2999], 0.5f, 1e-4f);
  EXPECT_EQ(out[2 * 3000], 0.0f);
  EXPECT_EQ(m.VoiceCount(), 0u);
}

}  // namespace
}  // namespace kav

namespace kav {
namespace {

// Short sounds are decoded once, when first needed, whichever thread asks first; the
// result is the same as decoding at load would give.
TEST(Mixer, AShortSoundIsDecodedOnceOnFirstUseAndPlaysInFull) {
  const std::size_t frames = 4410;
  const std::vector<float> tone = test::Sine(frames, 441.0, 44100, 0.5f);
  std::string error;
  auto asset = TKavSoundAsset::Load(test::StereoWav(tone), error);
  ASSERT_NE(asset, nullptr) << error;
  EXPECT_FALSE(asset->Streamed());
  std::vector<const std::vector<float>*> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &asset->Pcm(); });
  for (std::thread& t : threads) t.join();
  for (const auto* pcm : seen) EXPECT_EQ(pcm, seen[0]);
  ASSERT_EQ(asset->Frames(), frames);
  ASSERT_EQ(asset->Pcm().size(), 2 * frames);
  for (std::size_t i = 0; i < frames; i += 97) EXPECT_NEAR(asset->Pcm()[2 * i], tone[2 * i], 1e-4f) << i;
  TKavMixer m;
  ASSERT_NE(m.Play(asset, 1, 1.0f, false, false), 0u);
  const std::vector<float> out = Render(m, frames + 100);
  EXPECT_NEAR(out[2 * 1000], tone[2 * 1000], 1e-4f);
  EXPECT_EQ(out[2 * (frames + 50)], 0.0f) << "and ends with its last frame";
  EXPECT_EQ(m.VoiceCount(), 0u);
}

}  // namespace
}  // namespace kav
