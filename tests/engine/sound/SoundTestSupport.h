/*
 * Builds test sounds in memory and measures them. Interleaved stereo buffers, either constant or a
 * sine, are fed to Wav or to Ogg. Wav writes a RIFF file with integer samples of any width, 32- or
 * 64-bit float samples, or the extensible header. Ogg splits the channels and hands them to the
 * generator's encoder. PutLE writes every little-endian field, and Rms gives the loudness of any
 * buffer.
 */
#pragma once
// Helpers for the sound tests: sounds made on the spot (WAV bytes of any coding,
// OGG through the generator's encoder) and their loudness. The temporary folder, the
// captured log and file reading come from tests/support/TestSupport.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/sfxgen/OggWriter.h"

namespace kav::test {

// Appends the lowest `bytes` bytes of v, least significant first; 0x1234 with 2 bytes gives 0x34
// then 0x12.
inline void PutLE(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Interleaved stereo frames.
inline std::vector<float> Constant(std::size_t frames, float left, float right) {
  std::vector<float> s(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) s[2 * i] = left, s[2 * i + 1] = right;
  return s;
}

inline std::vector<float> Sine(std::size_t frames, double freq, int rate, float amplitude) {
  std::vector<float> s(2 * frames);
  for (std::size_t i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] =
        amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * freq * static_cast<double>(i) / rate));
  return s;
}

enum class Coding { Int, Float, Extensible };

// A WAV file of `channels` channels holding `samples` (interleaved, -1..1).
inline std::string Wav(const std::vector<float>& samples, int channels, int rate, int bits = 16,
                       Coding coding = Coding::Int) {
  const bool isFloat = coding == Coding::Float;
  const int bytesPerSample = bits / 8;
  std::string data;
  for (float v : samples) {
    if (isFloat && bits == 32) {
      std::uint32_t u;
      std::memcpy(&u, &v, 4);
      PutLE(data, u, 4);
    } else if (isFloat) {
      const double d = v;
      std::uint64_t u;
      std::memcpy(&u, &d, 8);
      PutLE(data, u, 8);
    } else if (bits == 8) {
      // Eight-bit samples are unsigned around 128: -1 gives 0 and 0 gives 128. The top is clamped
      // to 0.99, so 1.0 gives 255 rather than 256.
      PutLE(data, static_cast<std::uint64_t>(std::lround(std::clamp(v, -1.0f, 0.99f) * 128.0f) + 128), 1);
    } else {
      // For 16 bits the scale is 32768; clamping to 1 - 1/32768 keeps 1.0 at 32767, and negative
      // values keep their two's-complement low bytes.
      const double scale = std::ldexp(1.0, bits - 1);
      const auto q = static_cast<std::int64_t>(std::llround(std::clamp(static_cast<double>(v), -1.0, 1.0 - 1.0 / scale) * scale));
      PutLE(data, static_cast<std::uint64_t>(q), bytesPerSample);
    }
  }
  std::string fmt;
  const bool ext = coding == Coding::Extensible;
  // Format tag 1 is integer PCM, 3 is IEEE float and 0xFFFE is extensible.
  PutLE(fmt, ext ? 0xFFFE : (isFloat ? 3 : 1), 2);
  PutLE(fmt, static_cast<std::uint64_t>(channels), 2);
  PutLE(fmt, static_cast<std::uint64_t>(rate), 4);
  PutLE(fmt, static_cast<std::uint64_t>(rate * channels * bytesPerSample), 4);
  PutLE(fmt, static_cast<std::uint64_t>(channels * bytesPerSample), 2);
  PutLE(fmt, static_cast<std::uint64_t>(bits), 2);
  if (ext) {
    PutLE(fmt, 22, 2);
    PutLE(fmt, static_cast<std::uint64_t>(bits), 2);
    PutLE(fmt, 3, 4);
    PutLE(fmt, 1, 2);  // PCM sub-format
    fmt += std::string(14, '\x01');
  }
  std::string out = "RIFF";
  // The RIFF size counts everything after its own field: "WAVE", the fmt header and body, and the
  // data header and data. A 16-byte fmt with 400 data bytes gives 4+8+16+8+400 = 436.
  PutLE(out, 4 + 8 + fmt.size() + 8 + data.size(), 4);
  out += "WAVEfmt ";
  PutLE(out, fmt.size(), 4);
  out += fmt;
  out += "data";
  PutLE(out, data.size(), 4);
  return out + data;
}

// Stereo 16-bit WAV of interleaved stereo frames at 44.1 kHz.
inline std::string StereoWav(const std::vector<float>& stereo, int rate = 44100) { return Wav(stereo, 2, rate); }

inline std::string Ogg(const std::vector<float>& stereo, int rate = 44100, float quality = 0.6f) {
  std::vector<float> l(stereo.size() / 2), r(stereo.size() / 2);
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i], r[i] = stereo[2 * i + 1];
  std::string out, error;
  EXPECT_TRUE(sfxgen::EncodeOggVorbis(l, r, rate, quality, out, error)) << error;
  return out;
}

inline double Rms(const float* s, std::size_t n) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  // An empty buffer gives 0 instead of dividing by zero; the samples 0.5 and -0.5 give 0.5.
  return n == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(n));
}

}  // namespace kav::test
