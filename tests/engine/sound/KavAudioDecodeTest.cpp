// Reading WAV and OGG Vorbis from memory, rate conversion and looping reads.
#include "engine/sound/KavAudioDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/KavMixer.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace kav {
namespace {

using test::Wav;

// Wraps the bytes in a shared const string, hands them to OpenSampleSource and copies its error
// text out only when the caller passed somewhere to put it; a null result means the bytes were
// refused.
std::unique_ptr<TKavSampleSource> Open(std::string bytes, std::string* error = nullptr) {
  std::string e;
  auto s = OpenSampleSource(std::make_shared<const std::string>(std::move(bytes)), e);
  if (error) *error = e;
  return s;
}

// Pulls 333 frames at a time into an interleaved stereo buffer of 666 floats and appends 2 * n
// floats per call until Read returns 0, so a 10-frame source gives one read of 10 and then a read
// of 0.
std::vector<float> ReadAllFrames(TKavSampleSource& s) {
  std::vector<float> out;
  float buf[2 * 333];
  for (std::size_t n; (n = s.Read(buf, 333)) > 0;) out.insert(out.end(), buf, buf + 2 * n);
  return out;
}

// Positive-going zero crossings of the left channel per second.
double Frequency(const std::vector<float>& stereo, int rate) {
  // Counts frames whose left sample is non-negative while the previous left sample was negative,
  // then scales by rate over the frame count: 1000 such crossings in 44100 frames at 44100 Hz give
  // 1000 Hz.
  int crossings = 0;
  for (std::size_t i = 1; i < stereo.size() / 2; ++i)
    if (stereo[2 * (i - 1)] < 0.0f && stereo[2 * i] >= 0.0f) ++crossings;
  return crossings * static_cast<double>(rate) / (stereo.size() / 2);
}

// ---------------------------------------------------------------------------------
// WAV codings

struct WavCase {
  const char* what;
  int channels;
  int bits;
  test::Coding coding;
  // Largest error allowed per sample: 8-bit steps are 1/128, about 0.0078, hence 0.01; 32-bit
  // float stores 0.1f and 0.2f as they are, hence 0.
  float tolerance;
};

class WavCoding : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavCoding, DecodesSamplesIntoStereo) {
  const WavCase& c = GetParam();
  // Frame i: channel k holds (k + 1) * 0.1 * (i % 2 ? -1 : 1).
  std::vector<float> samples;
  // Ten frames whose sign alternates, so a swapped frame order or a lost sign shows in the
  // comparison below.
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < c.channels; ++k) samples.push_back((k + 1) * 0.1f * (i % 2 ? -1.0f : 1.0f));
  // The source keeps the file's rate, so Rate() gives back 22050 unconverted.
  auto source = Open(Wav(samples, c.channels, 22050, c.bits, c.coding));
  ASSERT_NE(source, nullptr) << c.what;
  EXPECT_EQ(source->Rate(), 22050);
  EXPECT_EQ(source->TotalFrames(), 10);
  const std::vector<float> out = ReadAllFrames(*source);
  // Ten frames give 20 floats because the source hands out two channels whatever the file holds; a
  // third or later channel is dropped.
  ASSERT_EQ(out.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    const float sign = i % 2 ? -1.0f : 1.0f;
    EXPECT_NEAR(out[2 * i], 0.1f * sign, c.tolerance) << c.what << " frame " << i;
    // Mono is copied to both sides; from two channels on the second is the right.
    EXPECT_NEAR(out[2 * i + 1], (c.channels == 1 ? 0.1f : 0.2f) * sign, c.tolerance) << c.what << " frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codings, WavCoding,
    ::testing::Values(WavCase{"8-bit mono", 1, 8, test::Coding::Int, 0.01f},
                      WavCase{"16-bit stereo", 2, 16, test::Coding::Int, 1e-4f},
                      WavCase{"24-bit stereo", 2, 24, test::Coding::Int, 1e-6f},
                      WavCase{"32-bit int, 3 channels", 3, 32, test::Coding::Int, 1e-6f},
                      WavCase{"32-bit float mono", 1, 32, test::Coding::Float, 0.0f},
                      WavCase{"64-bit float stereo", 2, 64, test::Coding::Float, 1e-7f},
                      WavCase{"extensible 16-bit, 6 channels", 6, 16, test::Coding::Extensible, 1e-4f}));

// ---------------------------------------------------------------------------------
// Damaged files

std::string RawWav(const std::string& chunks) {
  // The RIFF size counts the 4 bytes of "WAVE" plus the chunks, but not the 8-byte RIFF header
  // itself.
  std::string out = "RIFF";
  test::PutLE(out, 4 + chunks.size(), 4);
  return out + "WAVE" + chunks;
}

// The size field can be made to lie through `claimed`; an odd body gets one zero pad byte that the
// size field does not count, as RIFF aligns chunks on even offsets.
std::string Chunk(const std::string& id, const std::string& body, std::size_t claimed = std::string::npos) {
  std::string out = id;
  test::PutLE(out, claimed == std::string::npos ? body.size() : claimed, 4);
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

// Builds the 16-byte PCM format body; the byte rate is rate * blockAlign, so Fmt(1, 2, 44100, 16,
// 4) stores 176400.
std::string Fmt(int tag, int channels, int rate, int bits, int blockAlign) {
  std::string f;
  test::PutLE(f, static_cast<std::uint64_t>(tag), 2);
  test::PutLE(f, static_cast<std::uint64_t>(channels), 2);
  test::PutLE(f, static_cast<std::uint64_t>(rate), 4);
  test::PutLE(f, static_cast<std::uint64_t>(rate * blockAlign), 4);
  test::PutLE(f, static_cast<std::uint64_t>(blockAlign), 2);
  test::PutLE(f, static_cast<std::uint64_t>(bits), 2);
  return f;
}

struct BadCase {
  const char* what;
  std::string bytes;
};

class DamagedInput : public ::testing::TestWithParam<BadCase> {};

// A refusal must come with a non-empty reason, not only a null source.
TEST_P(DamagedInput, IsRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(Open(GetParam().bytes, &error), nullptr) << GetParam().what;
  EXPECT_FALSE(error.empty()) << GetParam().what;
}

// Sixteen bytes are four frames of 16-bit stereo at 4 bytes each.
const std::string kFrames4 = std::string(16, '\x10');

// The format cases break one field each against an otherwise valid 16-bit stereo file: 2 channels
// of 16 bits need a 4-byte block, so a block align of 2 is too small, and the 10-byte format body
// is shorter than the 16 that Fmt writes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedInput,
    ::testing::Values(BadCase{"empty", ""}, BadCase{"text", "hello, this is not a sound file"},
                      BadCase{"RIFF but not WAVE", "RIFF\x04\0\0\0AVI "},
                      BadCase{"no format", RawWav(Chunk("data", kFrames4))},
                      BadCase{"data before format", RawWav(Chunk("data", kFrames4) + Chunk("fmt ", Fmt(1, 2, 44100, 16, 4)))},
                      BadCase{"no data", RawWav(Chunk("fmt ", Fmt(1, 2, 44100, 16, 4)))},
                      BadCase{"12-bit samples", RawWav(Chunk("fmt ", Fmt(1, 2, 44100, 12, 4)) + Chunk("data", kFrames4))},
                      BadCase{"compressed coding", RawWav(Chunk("fmt ", Fmt(2, 2, 44100, 4, 4)) + Chunk("data", kFrames4))},
                      BadCase{"no channels", RawWav(Chunk("fmt ", Fmt(1, 0, 44100, 16, 4)) + Chunk("data", kFrames4))},
                      BadCase{"rate 0", RawWav(Chunk("fmt ", Fmt(1, 2, 0, 16, 4)) + Chunk("data", kFrames4))},
                      BadCase{"block smaller than a frame", RawWav(Chunk("fmt ", Fmt(1, 2, 44100, 16, 2)) + Chunk("data", kFrames4))},
                      BadCase{"format chunk cut short", RawWav(Chunk("fmt ", std::string(10, '\0')))},
                      BadCase{"OGG page header only", std::string("OggS") + std::string(60, '\0')}));

TEST(WavReader, KeepsTheWholeFramesOfADataChunkCutShort) {
  // Claims 400 bytes, holds 10: two whole 4-byte frames are there.
  const std::string bytes = RawWav(Chunk("fmt ", Fmt(1, 2, 44100, 16, 4)) + "data" + std::string("\x90\x01\0\0", 4) +
                                   std::string(10, '\x20'));
  // Ten bytes make two whole 4-byte frames; the 2 bytes left over are dropped, so two frames come
  // out as 4 floats.
  auto source = Open(bytes);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->TotalFrames(), 2);
  EXPECT_EQ(ReadAllFrames(*source).size(), 4u);
}

TEST(WavReader, SkipsUnknownChunksOfOddSize) {
  // The 3-byte LIST body is padded to 4, so the reader must skip 8 + 4 bytes to land on "data";
  // the mono samples 16384 and -16384 read as 0.5 and -0.5 over 32768.
  const std::string bytes = RawWav(Chunk("fmt ", Fmt(1, 1, 44100, 16, 2)) + Chunk("LIST", "abc") +
                                   Chunk("data", std::string("\x00\x40\x00\xC0", 4)));
  auto source = Open(bytes);
  ASSERT_NE(source, nullptr);
  const std::vector<float> out = ReadAllFrames(*source);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2], -0.5f);
}

// Float samples reach the mix as numbers in [-1, 1]: not-a-number and the infinities
// as silence, anything larger as full scale; doubles beyond the float range too.
TEST(WavReader, TurnsNotANumberIntoSilenceAndClampsHugeSamples) {
  const float nan = std::nanf("");
  // Eight floats are four stereo frames; not-a-number and both infinities become 0, while 3e38 and
  // 1.5 are held to 1.
  const std::vector<float> in = {nan, 0.25f, INFINITY, -0.25f, 3e38f, -3e38f, -INFINITY, 1.5f};
  const std::vector<float> expected = {0.0f, 0.25f, 0.0f, -0.25f, 1.0f, -1.0f, 0.0f, 1.0f};
  for (const int bits : {32, 64}) {
    auto source = Open(Wav(in, 2, 44100, bits, test::Coding::Float));
    ASSERT_NE(source, nullptr) << bits;
    EXPECT_EQ(ReadAllFrames(*source), expected) << bits;
  }
  // A 64-bit float WAV of one stereo frame whose last 16 bytes, that frame's two doubles, are
  // overwritten with values beyond the float range, which must come out as full scale.
  std::string bytes = Wav({0.0f, 0.0f}, 2, 44100, 64, test::Coding::Float);
  const double huge[] = {1e300, -1e300};  // no float holds these
  std::memcpy(bytes.data() + bytes.size() - sizeof huge, huge, sizeof huge);
  auto source = Open(bytes);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(ReadAllFrames(*source), (std::vector<float>{1.0f, -1.0f}));
}

// ---------------------------------------------------------------------------------
// OGG Vorbis

TEST(VorbisReader, DecodesLengthAndPitchOfAnEncodedTone) {
  // One second of a 1000 Hz tone at amplitude 0.5; its RMS is 0.5 / sqrt(2), about 0.354.
  const std::vector<float> tone = test::Sine(44100, 1000.0, 44100, 0.5f);
  auto source = Open(test::Ogg(tone));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Rate(), 44100);
  EXPECT_EQ(source->TotalFrames(), 44100);
  const std::vector<float> out = ReadAllFrames(*source);
  ASSERT_EQ(out.size(), tone.size());
  EXPECT_NEAR(Frequency(out, 44100), 1000.0, 2.0);
  EXPECT_NEAR(test::Rms(out.data(), out.size()), 0.5 / std::sqrt(2.0), 0.02);
  // Rewind must restart the decoder so that a second pass gives the same samples exactly.
  ASSERT_TRUE(source->Rewind());
  EXPECT_EQ(ReadAllFrames(*source), out);
}

TEST(VorbisReader, SurvivesEveryCutOfAFile) {
  const std::string ogg = test::Ogg(test::Sine(8000, 440.0, 44100, 0.5f));
  // Every prefix in steps of 97 bytes, starting with the empty one, must either load with some
  // frames or fail with a reason.
  for (std::size_t cut = 0; cut < ogg.size(); cut += 97) {
    std::string error;
    auto asset = TKavSoundAsset::Load(ogg.substr(0, cut), error);
    if (asset) {
      EXPECT_GT(asset->Frames(), 0u) << cut;
    } else {
      EXPECT_FALSE(error.empty()) << cut;
    }
  }
}

TEST(VorbisReader, SurvivesDamagedBytes) {
  std::string ogg = test::Ogg(test::Sine(20000, 440.0, 44100, 0.5f));
  // A fixed seed makes the 20 rounds of 30 overwritten bytes the same on each run; any load that
  // still yields frames must hold only finite samples.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::string damaged = ogg;
    for (int k = 0; k < 30; ++k) damaged[rng() % damaged.size()] = static_cast<char>(rng());
    std::string error;
    auto asset = TKavSoundAsset::Load(damaged, error);
    if (asset && asset->Frames() > 0) {
      for (float v : asset->Pcm()) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

// ---------------------------------------------------------------------------------
// Rate conversion

struct RateCase {
  int rate;
  double freq;
};

class RateConversion : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateConversion, KeepsLengthAndPitch) {
  const auto [rate, freq] = GetParam();
  // One second at the source rate; after Load the asset is at the mix rate, so 8000 frames at 8000
  // Hz must become 44100 frames, give or take 1.
  const auto frames = static_cast<std::size_t>(rate);  // one second
  std::string error;
  auto asset = TKavSoundAsset::Load(Wav(test::Sine(frames, freq, rate, 0.5f), 2, rate), error);
  ASSERT_NE(asset, nullptr) << error;
  EXPECT_NEAR(static_cast<double>(asset->Frames()), 44100.0, 1.0);
  EXPECT_NEAR(Frequency(asset->Pcm(), kMixRate), freq, 2.0);
  EXPECT_NEAR(test::Rms(asset->Pcm().data(), asset->Pcm().size()), 0.5 / std::sqrt(2.0), 0.01);
}

// Each tone stays below half its source rate, for example 300 Hz against the 4000 Hz limit of 8000
// Hz, so it survives the conversion.
INSTANTIATE_TEST_SUITE_P(Rates, RateConversion,
                         ::testing::Values(RateCase{8000, 300.0}, RateCase{11025, 440.0}, RateCase{22050, 1000.0},
                                           RateCase{32000, 2000.0}, RateCase{48000, 3000.0},
                                           RateCase{96000, 5000.0}));

// A looping 22.05 kHz tone of whole periods read at 44.1 kHz: the output is the
// continuous tone, across every restart.
TEST(PcmReader, LoopsAResampledSoundWithoutASeam) {
  const int rate = 22050;
  // At 22050 Hz, 2205 frames are 0.1 s, exactly 50 periods of 500 Hz, so the end joins the start
  // without a jump; at 44.1 kHz one pass lasts 4410 frames.
  const std::size_t frames = 2205;  // 50 periods of 500 Hz
  auto source = Open(Wav(test::Sine(frames, 500.0, rate, 0.5f), 2, rate));
  ASSERT_NE(source, nullptr);
  TKavPcmReader reader(std::move(source), true);
  std::vector<float> out(2 * 44100);
  // 44 reads of 1001 frames and a final one of 56 fill the second, with read edges falling at
  // different points of the loop.
  for (std::size_t at = 0; at < 44100; at += 1001) reader.Read(out.data() + 2 * at, std::min<std::size_t>(1001, 44100 - at));
  float worst = 0.0f;
  // The first four frames are left out of the comparison; every later frame must stay within 0.003
  // of the ideal tone.
  for (std::size_t i = 4; i < 44100; ++i) {
    const auto ideal = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 500.0 * i / 44100.0));
    worst = std::max(worst, std::fabs(out[2 * i] - ideal));
  }
  EXPECT_LT(worst, 0.003f);
  EXPECT_FALSE(reader.Ended());
}

TEST(PcmReader, EndsAnEmptyLoopingSound) {
  // An empty WAV is not refused; a looping reader over it must report the end instead of returning
  // 0 frames forever.
  auto source = Open(Wav({}, 2, 44100));
  ASSERT_NE(source, nullptr);
  TKavPcmReader reader(std::move(source), true);
  float buf[2 * 16];
  EXPECT_EQ(reader.Read(buf, 16), 0u);
  EXPECT_TRUE(reader.Ended());
}

}  // namespace
}  // namespace kav
