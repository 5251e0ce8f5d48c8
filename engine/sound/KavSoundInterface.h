#pragma once
// What the interface engine needs of the sound engine: widgets and scripts play
// sounds by event name and nothing more. Header only, so the interface engine can
// hold one without linking the sound engine.
#include <string>

namespace kav {

class IKavMusic {
 public:
  virtual ~IKavMusic() = default;
  // Plays the sound event `name` (an event of "Sounds.xml"; a trailing ".ogg" in any
  // case is ignored). An empty name does nothing.
  virtual void PlayMusic(const std::string& name) = 0;
};

}  // namespace kav
