#pragma once
// The sound card: SDL2 audio output at 44.1 kHz, float stereo, about 1024 frames per
// block. The device thread asks a render function for every block; the function does
// its own locking (the mixer's), so the game thread never waits for the device.
#include <string>

namespace platform {

// Fills `frames` interleaved stereo float frames at out.
using AudioRenderFunction = void (*)(void* user, float* out, int frames);

class AudioDevice {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kBlockFrames = 1024;

  AudioDevice() = default;
  ~AudioDevice() { Close(); }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the default output (SDL_AUDIODRIVER chooses the driver) and starts it.
  // False when there is no usable device; Error() then says why.
  bool Open(AudioRenderFunction render, void* user);
  // Stops the device; no render call runs after it returns.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // Holds or restarts the render calls (no-op while closed).
  void SetPaused(bool paused);
  const std::string& Error() const { return error_; }

 private:
  static void Callback(void* self, unsigned char* stream, int bytes);

  unsigned device_ = 0;  // SDL_AudioDeviceID
  bool subsystem_ = false;
  AudioRenderFunction render_ = nullptr;
  void* user_ = nullptr;
  std::string error_;
};

}  // namespace platform
