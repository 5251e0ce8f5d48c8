#pragma once
// Writing finished audio: OGG Vorbis through libvorbisenc (what the game ships) and
// 16-bit WAV (for listening to a recipe while working on it).
#include <string>
#include <vector>

namespace sfxgen {

// Stereo float samples (-1..1) at `rate` into an OGG Vorbis file in memory, at VBR
// quality -0.1..1. The stream serial is fixed, so the same audio gives the same bytes.
// False with `error` set when the encoder refuses the settings.
bool EncodeOggVorbis(const std::vector<float>& left, const std::vector<float>& right, int rate, float quality,
                     std::string& out, std::string& error);

// 16-bit stereo PCM WAV.
std::string EncodeWav16(const std::vector<float>& left, const std::vector<float>& right, int rate);

}  // namespace sfxgen
