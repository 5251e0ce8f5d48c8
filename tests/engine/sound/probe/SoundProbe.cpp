// A small program for the audio device tests: starts the sound engine as the game
// does (device, events file), plays one event and ends once it has been heard out.
//
//   sound_probe FOLDER EVENT LOG
//
// FOLDER holds "Sounds.xml" and its sounds; LOG receives the engine's log. Prints
// "device" or "silent" and "played" or "queued" on one line.
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/KavLogEngine.h"
#include "engine/sound/KavSound.h"
#include "platform/Clock.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sound_probe FOLDER EVENT LOG\n");
    return 2;
  }
  kav::LogEngine().MainLog = kav::LogEngine().AddLogFile(argv[3]);
  bool played = false;
  bool device = false;
  {
    kav::TKavSound sound;
    sound.Init(0, argv[1]);
    device = sound.DeviceOpen();
    sound.LoadSoundsEventsFromFile("Sounds.xml", argv[1], true);
    sound.AddSoundEffect(argv[2]);
    const platform::Tick start = platform::TickCount();
    while (platform::TickCount() - start < 5000) {
      sound.TickMusicTimer(platform::TickCount());
      played = played || sound.SoundEffects().empty();
      if (played && sound.Mixer().VoiceCount() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::printf("%s %s\n", device ? "device" : "silent", played ? "played" : "queued");
  return 0;
}
