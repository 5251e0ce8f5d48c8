#pragma once
// The game's own mixer: loaded sounds (assets) and the voices playing them, summed
// into 44.1 kHz float stereo by Render. No audio device is involved: the platform's
// device calls Render from its thread, tests call it directly.
//
// - An asset is shared by every voice that plays it. Short sounds are checked at load
//   (their header and first frames) and decoded into memory once, when first played
//   or asked for their frames, so that loading a game's worth of sounds stays fast
//   and sounds never played cost only their encoded bytes. Long ones keep their
//   encoded bytes and each voice decodes its own stream while it plays.
// - One voice per play: the same sound started twice is two voices. A voice ends when
//   its sound ends (or, looping, when it is stopped).
// - Every voice has a gain and a target: the gain moves towards the target by at most
//   kGainStep per sample, so fades, ducking and stops never jump (no zipper noise, no
//   click). A new voice starts at its target.
// - Voices belong to a group (the sound engine uses one per loaded sound), and gain
//   changes and stops address a group.
// - Every call locks; the game thread's calls only touch a few fields.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/KavAudioDecode.h"

namespace kav {

class TKavSoundAsset {
 public:
  // Sounds up to this many 44.1 kHz frames (about 10 s) are decoded into memory.
  static constexpr std::size_t kStreamAfterFrames = 10 * kMixRate;
  // A sound decoded at load never grows beyond this, whatever its header claims.
  static constexpr std::size_t kMaxDecodedFrames = 4 * kStreamAfterFrames;

  // The bytes of an OGG Vorbis or WAV file. nullptr with `error` set when they hold
  // no playable sound. `streamAfterFrames` moves the decode-or-stream limit (tests).
  static std::shared_ptr<const TKavSoundAsset> Load(std::string bytes, std::string& error,
                                                    std::size_t streamAfterFrames = kStreamAfterFrames);
  // Frames already at 44.1 kHz, interleaved stereo.
  static std::shared_ptr<const TKavSoundAsset> FromPcm(std::vector<float> stereo);

  bool Streamed() const { return bytes_ != nullptr && !decodeOnUse_; }
  // Length in 44.1 kHz frames (for a streamed sound, as its header gives it).
  std::size_t Frames() const { return Decode(), frames_; }
  // The decoded frames (empty for a streamed sound). The first call decodes a short
  // sound; the mixer makes it on the game's thread, before a voice plays it.
  const std::vector<float>& Pcm() const { return Decode(), pcm_; }
  // A reader over the encoded bytes (streamed sounds); nullptr when it can't open.
  std::unique_ptr<TKavPcmReader> OpenReader(bool loop) const;

 private:
  void Decode() const;

  // Filled once by Decode for a short sound (decodeOnUse_), else at creation.
  mutable std::vector<float> pcm_;
  mutable std::size_t frames_ = 0;
  mutable std::once_flag decoded_;
  std::shared_ptr<const std::string> bytes_;
  bool decodeOnUse_ = false;
};

// What a voice looks like from outside, for tests and diagnostics.
struct TKavVoiceState {
  std::uint32_t Id = 0;
  std::uint32_t Group = 0;
  bool Music = false;
  bool Loop = false;
  bool Stopping = false;
  float Gain = 0.0f;
  float Target = 0.0f;
  std::uint64_t Played = 0;  // frames rendered so far
};

class TKavMixer {
 public:
  static constexpr std::size_t kMaxVoices = 64;
  // Largest gain change per sample: a full swing takes 10 ms.
  static constexpr float kGainStep = 1.0f / 441.0f;

  TKavMixer();
  ~TKavMixer();
  TKavMixer(const TKavMixer&) = delete;
  TKavMixer& operator=(const TKavMixer&) = delete;

  // Starts a voice; its id, or 0 when the asset is missing or unreadable or every
  // voice is taken by music. With all voices in use the oldest effect voice makes
  // room. `gain` is clamped to 0..1; with `fromSilence` the voice starts at 0 and
  // glides up to it.
  std::uint32_t Play(const std::shared_ptr<const TKavSoundAsset>& asset, std::uint32_t group, float gain,
                     bool loop, bool music, bool fromSilence = false);
  // New target gain for every voice of the group.
  void SetGroupGain(std::uint32_t group, float gain);
  // The group's voices fade out within kGainStep's 10 ms and end.
  void StopGroup(std::uint32_t group);
  void StopAll();
  // While paused Render gives silence and no voice moves on.
  void SetPaused(bool paused);
  bool Paused() const;

  // Mixes `frames` frames of interleaved stereo into out (overwriting it), clamped to
  // -1..1. Safe to call from any thread.
  void Render(float* out, std::size_t frames);

  std::vector<TKavVoiceState> Voices() const;
  std::size_t VoiceCount() const;

  // For a device callback: `mixer` is a TKavMixer*.
  static void DeviceCallback(void* mixer, float* out, int frames);

 private:
  struct Voice;
  void MakeRoom();
  static void MixVoice(Voice& v, float* out, std::size_t frames);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::uint32_t nextId_ = 1;
  bool paused_ = false;
};

}  // namespace kav
