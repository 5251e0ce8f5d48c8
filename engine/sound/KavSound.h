#pragma once
// The sound engine: loaded sounds and music by file name, sound events from
// "Sounds.xml" (file, volume, variants, music ducking), a queue of delayed and
// repeating effects, music changes with a one-second fade out and in, and global
// pause. Playback goes through the game's own mixer (KavMixer.h); the platform's audio
// device pulls the mixed frames from its own thread.
//
// Where this engine differs from a channel-per-file audio library:
// - Every play of an effect is its own voice, so an effect overlaps itself and each
//   copy lasts exactly as long as its sound (no temporary copies that are cut off).
// - Tracker modules ("mo3") are not played: loading one leaves an entry with handle
//   0 and one log line, like any failed load.
// - Volume changes glide (see TKavMixer), and a fade never raises a music that is
//   already quieter than the fade's level.
// - Without an audio device (no sound card, a bogus SDL_AUDIODRIVER) everything runs
//   as usual but no voice is started; one log line tells so.
//
// Called from the game thread only. All times are platform ticks in milliseconds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavParser.h"
#include "engine/sound/KavMixer.h"
#include "engine/sound/KavSoundInterface.h"
#include "platform/AudioDevice.h"

namespace kav {

class TFileFolder;
class TKavSound;

// The interface object the interface engine holds as its sound interface.
class TKavSoundInterfaceMethods final : public IKavMusic {
 public:
  explicit TKavSoundInterfaceMethods(TKavSound& owner) : owner_(owner) {}
  // Queues the event `name` to play now.
  void PlayMusic(const std::string& name) override;

 private:
  TKavSound& owner_;
};

// One loaded sound or music.
struct TOneMusic {
  std::string Name;          // the file name it was loaded from; the lookup key
  std::uint8_t Music = 0;    // 1 = played as music, 0 = as an effect (set by every play)
  std::uint32_t Handle = 0;  // 0 = the load failed; else the mixer group of its voices
  std::int64_t Size = 0;     // bytes of the file
  int Volume = 0;            // last volume set
  std::shared_ptr<const TKavSoundAsset> Asset;
};
using TMusicList = std::vector<TOneMusic>;

// One queued effect.
struct TSoundEffect {
  std::string Name;                 // the sound file chosen for the event
  std::string Event;                // the event it was queued for
  std::int64_t NextStart = 0;       // tick at which it plays next
  bool Repeat = false;
  std::int64_t Interval = 0;        // between two plays while repeating
  std::int64_t PlayWindow = 0;      // length of a repeating period; < 1 = forever
  std::int64_t PauseWindow = 0;     // silence between two periods
  std::int64_t WindowStart = 0;     // start of the current period
  int Volume = 0;                   // event volume x sound volume / 100
  int DuckPercent = 0;              // the event's ChangeMusicPercent
  std::int64_t DuckDuration = 0;    // the event's ChangeMusicDuration
  int Pan = 0;                      // the event's Pan; kept, not applied
};
using TSoundEffects = std::vector<TSoundEffect>;

class TKavSound {
 public:
  // Logs the hint "TKavSound Created!".
  TKavSound();
  ~TKavSound();
  TKavSound(const TKavSound&) = delete;
  TKavSound& operator=(const TKavSound&) = delete;

  // Opens the audio device. Without one the engine runs silent (hint "BASS_Init").
  void Init(std::int64_t window, const std::string& folder);
  bool DeviceOpen() const { return device_.IsOpen(); }
  bool Silent() const { return silent_; }

  // The object the interface engine plays widget sounds through.
  IKavMusic* SoundInterface() { return &interface_; }

  TFileFolder* Archive = nullptr;  // not owned
  bool FromArchive = false;        // the FromFileFolder option

  // --- Loading. Folders may be written with "\" or "/" and need a trailing separator.
  void LoadSoundsEventsFromFile(const std::string& file, const std::string& folder, bool loadSounds);
  void LoadSoundsEventsFromFileFolder(const std::string& file, TFileFolder* archive, bool loadSounds);
  // Loads every sound the events name (each variant of an event with VerCount),
  // skipping names already loaded.
  void LoadSoundsFormSoundsEvents(bool fromArchive, TFileFolder* archive, const std::string& folder);
  void LoadAllSoundsAndMusicFromDir(const std::string& folder, bool sounds, bool music);
  void LoadAllSoundsAndMusicFromFileFilder(TFileFolder* archive, bool sounds, bool music);
  void LoadSoundsOrMusicFromDir(const std::string& name, const std::string& folder);
  void LoadSoundsOrMusicFromFolder(const std::string& name, TFileFolder* archive);
  // The whole stream as sound `name`: kind 0 an OGG or WAV sound, 1 a module. Index of
  // the new entry (its handle is 0 when the load failed), -1 on an exception.
  int LoadMusicFromStream(const TKavMemoryStream& stream, const std::string& name, int kind);
  int AddEmptyMusic(const std::string& name);
  // Index of the sound of that file name (compared without regard to case), or -1.
  int FindMusicByName(const std::string& name) const;
  std::uint32_t GetMusicByName(const std::string& name) const;

  // --- Events.
  // The event's file (one variant picked at random); empty for an unknown event.
  std::string GetEventSoundName(const std::string& event);
  // An integer attribute of the event: Volume (default 100), VerCount,
  // ChangeMusicPercent, ChangeMusicDuration, Pan (default 0). Volume and
  // ChangeMusicPercent are held to 0 .. 100, ChangeMusicDuration to 0 .. an hour.
  int GetEventSoundVolume(const std::string& event, const std::string& attribute);

  // --- Playing.
  // Plays a loaded sound now: as music at musicVolume (it becomes the current music;
  // with loop it loops and restarts) or as an effect at soundVolume (a new voice).
  void PlayMusic(const std::string& name, int musicVolume, bool loop, bool music, int soundVolume);
  // Queues the sound of an event. The volume and the last three arguments are taken
  // from the event; start -1 means now.
  void AddSoundEffect(const std::string& event, int volume = 100, std::int64_t start = -1, bool repeat = false,
                      std::int64_t interval = 0, std::int64_t playWindow = 0, std::int64_t pauseWindow = 0,
                      int changeMusicPercent = 0, int changeMusicDuration = 0, int pan = 0);
  // Fades the current music out over 1000 ms, then starts `name` looping and fades it
  // in over 1000 ms. A later call before the switch replaces the target.
  void ChangeMusic(const std::string& name);
  // With a name: stops that sound and drops it from the effect queue; a name that is
  // an event also drops the queued effects of that event (whatever variant each picked)
  // and stops their sounds. Without: stops every music (every sound at all when `all`).
  void StopMusic(bool all, const std::string& name);
  // The per-frame timer: ducking, music change, effect queue.
  void TickMusicTimer(std::int64_t now);
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }

  // --- Volumes 0..100 (the options MusicVolume and SoundVolume). Setting the music
  // volume applies it to the current music at once.
  int MusicVolume() const { return musicVolume_; }
  int SoundVolume() const { return soundVolume_; }
  void SetMusicVolume(int volume);
  void SetSoundVolume(int volume);
  const std::string& CurrentMusic() const { return currentMusic_; }
  // The music being changed to while a change is under way, else the current one.
  const std::string& TargetMusic() const { return changeMoment_ != -1 ? nextMusic_ : currentMusic_; }

  // --- Inspection.
  const TMusicList& MusicList() const { return list_; }
  const TSoundEffects& SoundEffects() const { return effects_; }
  const TKavParser& Events() const { return *events_; }
  TKavMixer& Mixer() { return mixer_; }

 private:
  int AddLoaded(const std::string& name, std::string bytes, int kind);
  const TKavXMLTag* FindEvent(const std::string& event) const;
  std::vector<std::string> EventFiles(const TKavXMLTag& event) const;
  void StartVoice(TOneMusic& entry, int volume, bool loop, bool music, bool fromSilence = false);
  void SetCurrentMusicVolume(int volume);
  int CurrentMusicVolume() const;
  void TickDucking(std::int64_t now);
  void TickMusicChange(std::int64_t now);
  void TickEffects(std::int64_t now);
  void PlayQueued(const TSoundEffect& e);
  void StartDucking(const TSoundEffect& e, std::int64_t now);

  TKavMixer mixer_;
  platform::AudioDevice device_;  // after the mixer: closed before the mixer goes
  TKavSoundInterfaceMethods interface_{*this};
  std::unique_ptr<TKavParser> events_;
  TMusicList list_;
  TSoundEffects effects_;
  std::uint32_t nextHandle_ = 1;
  bool silent_ = false;
  bool paused_ = false;

  int musicVolume_ = 100;
  int soundVolume_ = 100;
  std::string currentMusic_;
  std::string nextMusic_;
  std::int64_t changeMoment_ = -1;
  std::int64_t fadeIn_ = 1000;
  bool nextStarted_ = false;
  std::int64_t duckStart_ = 0;
  std::int64_t duckDuration_ = 0;
  int duckAmount_ = 0;
  int duckFrom_ = 0;  // the music's volume when the duck began
};

}  // namespace kav
