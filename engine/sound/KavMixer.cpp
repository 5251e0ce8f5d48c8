/*
 * Holds the sound assets and voices and sums the voices into an output buffer. Play prepares a
 * voice outside the lock (a stream reader for a streamed asset, or a frame check that triggers a
 * short sound's one-time decode), then adds it under the mutex. Gain, stop and pause calls only
 * change fields under the same mutex. Render zeroes the buffer, lets each voice add its frames
 * through MixBlock, which walks the gain towards the target, then drops finished voices and clamps
 * the sum.
 */
#include "engine/sound/KavMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kav {

namespace {

// Frames a streamed voice decodes at a time.
constexpr std::size_t kStreamBlock = 1024;

// NaN fails g == g and becomes 0; 1.5 becomes 1 and -0.2 becomes 0.
float Clamp01(float g) { return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : (g == g ? g : 0.0f)); }

// Adds n frames of src times the gain to out while the gain walks towards target by
// at most kGainStep per frame; once there the gain holds and the loop is a plain
// multiply-add.
void MixBlock(float* out, const float* src, std::size_t n, float& gain, float target) {
  // Each ramped frame uses the gain after its step. From 0 to 1 takes 441 frames; a final gap
  // smaller than kGainStep snaps to the target.
  std::size_t i = 0;
  for (; i < n && gain != target; ++i) {
    const float d = target - gain;
    gain = (d > TKavMixer::kGainStep) ? gain + TKavMixer::kGainStep
           : (d < -TKavMixer::kGainStep) ? gain - TKavMixer::kGainStep
                                         : target;
    out[2 * i] += src[2 * i] * gain;
    out[2 * i + 1] += src[2 * i + 1] * gain;
  }
  const float g = gain;
  // A gain held at 0 adds nothing, so the rest of the block is skipped.
  if (g == 0.0f) return;
  for (; i < n; ++i) {
    out[2 * i] += src[2 * i] * g;
    out[2 * i + 1] += src[2 * i + 1] * g;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// TKavSoundAsset

std::shared_ptr<const TKavSoundAsset> TKavSoundAsset::Load(std::string bytes, std::string& error,
                                                           std::size_t streamAfterFrames) {
  // Shared by the probe below, Decode and every reader OpenReader makes, so the bytes are held
  // once.
  auto shared = std::make_shared<const std::string>(std::move(bytes));
  std::unique_ptr<TKavSampleSource> source = OpenSampleSource(shared, error);
  if (!source) return nullptr;
  const std::int64_t total = source->TotalFrames();
  const std::int64_t frames =
      total < 0 ? -1 : (total * kMixRate + source->Rate() - 1) / source->Rate();  // at 44.1 kHz
  auto asset = std::make_shared<TKavSoundAsset>();
  asset->bytes_ = shared;
  asset->frames_ = frames < 0 ? 0 : static_cast<std::size_t>(frames);
  // A sound of unknown length is always streamed, with Frames() 0; only a known length within the
  // limit is decoded on use.
  asset->decodeOnUse_ = frames >= 0 && static_cast<std::size_t>(frames) <= streamAfterFrames;
  // A sound that cannot give its first frames is refused now, not when it plays.
  float probe[2 * 64];
  TKavPcmReader reader(std::move(source), false);
  // The probe reads 64 frames through a non-looping reader that is discarded afterwards.
  if (reader.Read(probe, 64) == 0) return error = "sound without frames", nullptr;
  return asset;
}

// Decodes a short sound into memory, once; any later call only checks the flag.
void TKavSoundAsset::Decode() const {
  // Streamed assets and FromPcm assets have nothing to decode.
  if (!decodeOnUse_) return;
  // Concurrent first calls wait here while one thread decodes.
  std::call_once(decoded_, [this] {
    std::string error;
    std::unique_ptr<TKavSampleSource> source = OpenSampleSource(bytes_, error);
    if (!source) {
      // A sound that no longer opens gets 0 frames, and Play then refuses it.
      frames_ = 0;
      return;
    }
    TKavPcmReader reader(std::move(source), false);
    pcm_.reserve(2 * frames_);
    constexpr std::size_t kChunk = 4096;
    while (pcm_.size() / 2 < kMaxDecodedFrames) {
      const std::size_t have = pcm_.size();
      pcm_.resize(have + 2 * kChunk);
      const std::size_t n = reader.Read(pcm_.data() + have, kChunk);
      pcm_.resize(have + 2 * n);
      // A short chunk means the non-looping reader has ended.
      if (n < kChunk) break;
    }
    // The count actually decoded replaces the header's estimate.
    frames_ = pcm_.size() / 2;
  });
}

std::shared_ptr<const TKavSoundAsset> TKavSoundAsset::FromPcm(std::vector<float> stereo) {
  auto asset = std::make_shared<TKavSoundAsset>();
  // An odd trailing float is dropped: 5 floats give 2 frames.
  stereo.resize(stereo.size() & ~std::size_t{1});
  asset->frames_ = stereo.size() / 2;
  asset->pcm_ = std::move(stereo);
  return asset;
}

std::unique_ptr<TKavPcmReader> TKavSoundAsset::OpenReader(bool loop) const {
  // Each call opens a new decoder on the shared bytes, so every voice streams independently.
  if (!Streamed()) return nullptr;
  std::string error;
  std::unique_ptr<TKavSampleSource> source = OpenSampleSource(bytes_, error);
  if (!source) return nullptr;
  return std::make_unique<TKavPcmReader>(std::move(source), loop);
}

// ---------------------------------------------------------------------------------
// TKavMixer

struct TKavMixer::Voice {
  std::uint32_t id = 0;
  std::uint32_t group = 0;
  // Music voices are never removed by MakeRoom.
  bool music = false;
  bool loop = false;
  // A stopping voice keeps target 0; SetGroupGain skips it, so a fading voice cannot come back.
  bool stopping = false;
  bool finished = false;
  float gain = 0.0f;
  float target = 0.0f;
  std::uint64_t played = 0;
  std::shared_ptr<const TKavSoundAsset> asset;
  std::size_t pos = 0;                    // next frame of a decoded sound
  std::unique_ptr<TKavPcmReader> reader;  // a streamed sound's decoder
  std::vector<float> buffer;              // its decoded block
};

TKavMixer::TKavMixer() = default;
TKavMixer::~TKavMixer() = default;

std::uint32_t TKavMixer::Play(const std::shared_ptr<const TKavSoundAsset>& asset, std::uint32_t group,
                              float gain, bool loop, bool music, bool fromSilence) {
  if (!asset) return 0;
  // Everything slow (opening a decoder, allocating) happens before the lock.
  auto v = std::make_unique<Voice>();
  v->group = group;
  v->music = music;
  v->loop = loop;
  v->target = Clamp01(gain);
  v->gain = fromSilence ? 0.0f : v->target;
  v->asset = asset;
  // Frames() here runs a short sound's decode on the caller's thread, so Render only finds the
  // decode already done.
  if (asset->Streamed()) {
    v->reader = asset->OpenReader(loop);
    if (!v->reader) return 0;
    // Sized for kStreamBlock frames, the most MixVoice asks the reader for at a time.
    v->buffer.resize(2 * kStreamBlock);
  } else if (asset->Frames() == 0) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (voices_.size() >= kMaxVoices) MakeRoom();
  // Still full means every voice is music.
  if (voices_.size() >= kMaxVoices) return 0;
  v->id = nextId_++;
  // Ids skip 0, which Play returns on failure.
  if (nextId_ == 0) nextId_ = 1;
  const std::uint32_t id = v->id;
  voices_.push_back(std::move(v));
  return id;
}

// Drops the oldest effect voice (music is never taken away for an effect).
void TKavMixer::MakeRoom() {
  // The voice with the smallest id counts as the oldest; only effect voices are chosen.
  auto oldest = voices_.end();
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (!(*it)->music && (oldest == voices_.end() || (*it)->id < (*oldest)->id)) oldest = it;
  if (oldest != voices_.end()) voices_.erase(oldest);
}

void TKavMixer::SetGroupGain(std::uint32_t group, float gain) {
  const float g = Clamp01(gain);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& v : voices_)
    if (v->group == group && !v->stopping) v->target = g;
}

void TKavMixer::StopGroup(std::uint32_t group) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& v : voices_)
    if (v->group == group) v->stopping = true, v->target = 0.0f;
}

void TKavMixer::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& v : voices_) v->stopping = true, v->target = 0.0f;
}

void TKavMixer::SetPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = paused;
}

bool TKavMixer::Paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

void TKavMixer::MixVoice(Voice& v, float* out, std::size_t frames) {
  std::size_t done = 0;
  while (done < frames && !v.finished) {
    // A stopped voice that has reached silence ends before reading more frames.
    if (v.stopping && v.gain == 0.0f) {
      v.finished = true;
      break;
    }
    const float* src = nullptr;
    std::size_t n = 0;
    if (v.reader) {
      n = v.reader->Read(v.buffer.data(), std::min(frames - done, kStreamBlock));
      src = v.buffer.data();
    } else {
      const std::size_t total = v.asset->Frames();
      // A looping decoded sound starts again at frame 0; a finished non-looping one gets n = 0 and
      // ends.
      if (v.pos >= total && v.loop) v.pos = 0;
      n = std::min(frames - done, total - v.pos);
      src = v.asset->Pcm().data() + 2 * v.pos;
      v.pos += n;
    }
    if (n == 0) {
      v.finished = true;
      break;
    }
    MixBlock(out + 2 * done, src, n, v.gain, v.target);
    done += n;
    v.played += n;
  }
  // Checks again so a fade that reached 0 during this call ends the voice in this Render.
  if (v.stopping && v.gain == 0.0f) v.finished = true;
}

void TKavMixer::Render(float* out, std::size_t frames) {
  if (out == nullptr || frames == 0) return;
  // Zeroed before the lock and the pause check, so a paused mixer or one with no voices gives
  // silence.
  std::fill(out, out + 2 * frames, 0.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  if (paused_) return;
  for (auto& v : voices_) MixVoice(*v, out, frames);
  // Erasing a finished voice frees its reader and its hold on the asset.
  std::erase_if(voices_, [](const std::unique_ptr<Voice>& v) { return v->finished; });
  // Not-a-number and infinite sums become silence; other values are clamped to -1..1.
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::isfinite(out[i]) ? std::clamp(out[i], -1.0f, 1.0f) : 0.0f;
}

std::vector<TKavVoiceState> TKavMixer::Voices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<TKavVoiceState> states;
  states.reserve(voices_.size());
  for (const auto& v : voices_)
    states.push_back({v->id, v->group, v->music, v->loop, v->stopping, v->gain, v->target, v->played});
  return states;
}

std::size_t TKavMixer::VoiceCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_.size();
}

void TKavMixer::DeviceCallback(void* mixer, float* out, int frames) {
  // A null mixer or a frame count of 0 or less leaves out untouched.
  if (mixer != nullptr && frames > 0) static_cast<TKavMixer*>(mixer)->Render(out, static_cast<std::size_t>(frames));
}

}  // namespace kav
