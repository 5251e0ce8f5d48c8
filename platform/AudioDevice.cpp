/*
 * Opens an SDL audio output that pulls interleaved float stereo blocks from a registered render
 * function on SDL's device thread, and tears it down again. Open first resets any earlier state
 * through Close, starts the audio subsystem, stores the render function and its user pointer, then
 * opens and unpauses the device. Callback turns SDL's byte count into frames and forwards them.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>

#include <cstring>

namespace platform {

bool AudioDevice::Open(AudioRenderFunction render, void* user) {
  // Close first, so a second Open releases the earlier device and subsystem before taking new
  // ones.
  Close();
  error_.clear();
  // The comma expression stores the message and returns false.
  if (render == nullptr) return error_ = "no render function", false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = std::string("SDL_InitSubSystem(audio): ") + SDL_GetError();
    return false;
  }
  subsystem_ = true;
  render_ = render;
  user_ = user;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error_ = std::string("SDL_OpenAudioDevice: ") + SDL_GetError();
    // Close also quits the subsystem started above, so a failed Open holds nothing.
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  render_ = nullptr;
  user_ = nullptr;
}

void AudioDevice::SetPaused(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  // Each frame is two floats; with 4-byte floats, 8192 bytes give 1024 frames.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  // With no render function or a block too small for one frame, the buffer is filled with silence.
  if (device->render_ != nullptr && frames > 0)
    device->render_(device->user_, reinterpret_cast<float*>(stream), frames);
  else
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace platform
