#pragma once
// What the main form needs of the engines that sit above the spine. Each is optional:
// the frame checks for presence, so the program runs with whatever has been built.
#include <cstdint>
#include <string>

// The interface engine as the main loop sees it.
class IFrameInterface {
 public:
  virtual ~IFrameInterface() = default;
  virtual void UpDateObjects(std::int64_t now) = 0;
  virtual std::string TopWindowName() const = 0;
  // Applies a language (modificator) file to the loaded windows.
  virtual void LoadModificator(const std::string& path) = 0;
};

// The sound engine as the main loop sees it.
class IFrameSound {
 public:
  virtual ~IFrameSound() = default;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void TickMusicTimer(std::int64_t now) = 0;
};
