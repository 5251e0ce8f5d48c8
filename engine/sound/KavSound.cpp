/*
 * Holds every loaded sound in a list keyed by file name, a parsed events document that maps event
 * names to files and numeric attributes, and a queue of timed effects. Loads from a folder or an
 * archive all go through AddLoaded, which gives each decoded sound the next mixer group handle.
 * PlayMusic and StartVoice hand voices to the mixer, while AddSoundEffect only queues.
 * TickMusicTimer, called each frame with the current tick, runs ducking, then the music change,
 * then the effect queue. A duck lowers musicVolume_ and adds the amount back when it ends, and
 * currentMusic_ names the entry whose gain the fades and ducks set.
 */
#include "engine/sound/KavSound.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavRandom.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/RandomAccessFile.h"

namespace kav {

namespace {

// These values match the kind argument of LoadMusicFromStream and AddLoaded.
constexpr int kKindSound = 0;
constexpr int kKindModule = 1;
// Upper bound on VerCount, so an events file can never make EventFiles or the loaders loop past 99
// variants.
constexpr int kMaxVariants = 99;
// Length of each ramp: the music change fade out, its fade in, and the two ends of a duck.
constexpr std::int64_t kFadeMs = 1000;

// Lower-case extension after the last '.', or empty.
std::string Extension(const std::string& name) {
  // The last dot wins, so "a.b.OGG" gives "ogg". A name without a dot gives an empty extension,
  // which KindOf rejects with -1.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : LowerCaseAscii(name.substr(dot + 1));
}

// 0 for OGG and WAV sounds, 1 for modules, -1 for any other file.
int KindOf(const std::string& name) {
  const std::string ext = Extension(name);
  if (ext == "ogg" || ext == "wav") return kKindSound;
  if (ext == "mo3") return kKindModule;
  return -1;
}

// Compared without regard to case, so "Click.OGG" also names the event "Click".
bool EndsWithOgg(const std::string& s) {
  return s.size() >= 4 && SameTextAscii(std::string_view(s).substr(s.size() - 4), ".ogg");
}

// The game's rounding: half to even.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

int Clamp100(int v) { return std::clamp(v, 0, 100); }
// Clamps before scaling, so 75 gives 0.75 and 150 gives 1.0.
float GainOf(int volume) { return static_cast<float>(Clamp100(volume)) / 100.0f; }

std::string BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

// ---------------------------------------------------------------------------------
// Creation, device, pause

TKavSound::TKavSound() : events_(std::make_unique<TKavParser>()) { LogEngine().AddHint("TKavSound Created!"); }

// The device was opened with a callback into mixer_, so it is closed here while mixer_ still
// exists.
TKavSound::~TKavSound() { device_.Close(); }

void TKavSound::Init(std::int64_t window, const std::string& folder) {
  try {
    // -1 means no music change is pending; TickMusicChange returns at once on it.
    changeMoment_ = -1;
    // silent_ is checked by StartVoice, so a failed open leaves every load and timer working but
    // never starts a voice. window and folder only appear in the error text.
    silent_ = !device_.Open(&TKavMixer::DeviceCallback, &mixer_);
    if (silent_) {
      LogEngine().AddHint("BASS_Init");
      LogEngine().AddWarning("No audio device (" + device_.Error() + "): the game runs without sound");
    }
  } catch (...) {
    LogEngine().AddError("TKavSound.Init (" + IntToStr(window) + ", " + folder + ")");
  }
}

void TKavSound::Pause() {
  // The guard keeps repeated calls from pausing twice; the mixer and the device are always paused
  // together.
  if (paused_) return;
  paused_ = true;
  mixer_.SetPaused(true);
  device_.SetPaused(true);
}

void TKavSound::Resume() {
  // Mirrors Pause, so an unpaired Resume does nothing.
  if (!paused_) return;
  paused_ = false;
  mixer_.SetPaused(false);
  device_.SetPaused(false);
}

void TKavSound::SetMusicVolume(int volume) {
  // Applied at once through SetCurrentMusicVolume, which does nothing when no music is current.
  musicVolume_ = Clamp100(volume);
  SetCurrentMusicVolume(musicVolume_);
}

// No voice changes here; the new value takes effect the next time AddSoundEffect or PlayQueued
// scales an effect volume.
void TKavSound::SetSoundVolume(int volume) { soundVolume_ = Clamp100(volume); }

// ---------------------------------------------------------------------------------
// The sound list

int TKavSound::AddEmptyMusic(const std::string& name) {
  // Never checks for an existing name, so duplicates can exist and FindMusicByName returns the
  // first.
  TOneMusic entry;
  entry.Name = name;
  list_.push_back(std::move(entry));
  return static_cast<int>(list_.size()) - 1;
}

// Appends an entry for the bytes; its handle stays 0 when they hold no sound (a
// module always: they are not played).
int TKavSound::AddLoaded(const std::string& name, std::string bytes, int kind) {
  // The new entry is always last, so its index is list_.size() - 1.
  const int index = AddEmptyMusic(name);
  TOneMusic& entry = list_[static_cast<std::size_t>(index)];
  // A module is flagged as music but never gets a handle, so PlayMusic always refuses it.
  entry.Music = kind == kKindModule ? 1 : 0;
  entry.Size = static_cast<std::int64_t>(bytes.size());
  if (kind != kKindSound) return index;
  std::string error;
  // The decoder's error text is dropped; a null asset leaves Handle 0, which callers log.
  entry.Asset = TKavSoundAsset::Load(std::move(bytes), error);
  // Handles count up from 1, so 0 always means no playable sound.
  if (entry.Asset) entry.Handle = nextHandle_++;
  return index;
}

int TKavSound::LoadMusicFromStream(const TKavMemoryStream& stream, const std::string& name, int kind) {
  const std::string context = "TKavSound.LoadMusicFromStream (..., " + name + ", ...)";
  try {
    // The stream's bytes are passed by value, so the entry does not depend on the stream after
    // this call.
    const int index = AddLoaded(name, stream.Bytes, kind);
    // Also fires for every module, since modules keep handle 0.
    if (list_[static_cast<std::size_t>(index)].Handle == 0) LogEngine().AddError(context);
    return index;
  } catch (...) {
    LogEngine().AddError(context);
    return -1;
  }
}

int TKavSound::FindMusicByName(const std::string& name) const {
  // A linear scan; the first case-insensitive match wins.
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (SameTextAscii(list_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

std::uint32_t TKavSound::GetMusicByName(const std::string& name) const {
  const int i = FindMusicByName(name);
  // An unknown name and a failed load both give 0, so callers cannot tell them apart.
  return i < 0 ? 0 : list_[static_cast<std::size_t>(i)].Handle;
}

// ---------------------------------------------------------------------------------
// Loading from disk and from the archive

void TKavSound::LoadSoundsOrMusicFromDir(const std::string& name, const std::string& folder) {
  const std::string args = "(" + name + ", " + folder + ")";
  try {
    // The folder is joined as is, which is why it needs its trailing separator.
    const std::string path = folder + name;
    if (!platform::FileExists(path)) {
      LogEngine().AddWarning("TKavSound.LoadSoundsOrMusicFromDir " + args + " File not found");
      return;
    }
    const int kind = KindOf(name);
    if (kind < 0) {
      LogEngine().AddWarning("TKavSound.LoadSoundsOrMusicFromDir " + args + " Not a sound file");
      return;
    }
    std::string bytes;
    // A read failure leaves no bytes, so the load fails and is logged below as handle 0 rather
    // than as a read error.
    if (!platform::ReadFile(path, bytes)) bytes.clear();
    const int index = AddLoaded(name, std::move(bytes), kind);
    if (list_[static_cast<std::size_t>(index)].Handle == 0)
      LogEngine().AddError("LoadSoundsOrMusicFromDir " + args + "MusicList[idx].Handle=0");
    else
      LogEngine().AddHint("TKavSound.LoadSoundsOrMusicFromDir " + args + " - Done");
  } catch (...) {
    LogEngine().AddError("TKavSound.LoadSoundsOrMusicFromDir " + args);
  }
}

void TKavSound::LoadSoundsOrMusicFromFolder(const std::string& name, TFileFolder* archive) {
  try {
    // A null archive is handled like a missing file.
    TKavMemoryStream* stream = archive != nullptr ? archive->GetFileStream(name) : nullptr;
    if (stream == nullptr) {
      LogEngine().AddWarning("TKavSound.LoadSoundsOrMusicFromFolder (" + name + ", ...) File not found");
      return;
    }
    const int kind = KindOf(name);
    if (kind < 0) {
      LogEngine().AddWarning("TKavSound.LoadSoundsOrMusicFromFolder (" + name + ", ...) Not a sound file");
      return;
    }
    LoadMusicFromStream(*stream, name, kind);
  } catch (...) {
    LogEngine().AddError("TKavSound.LoadSoundsOrMusicFromFolder (" + name + ", ...)");
  }
}

// Every sound (OGG, WAV) and/or module file of the folder, in name order; names
// already loaded are skipped.
void TKavSound::LoadAllSoundsAndMusicFromDir(const std::string& folder, bool sounds, bool music) {
  try {
    std::vector<std::string> names;
    if (!platform::FolderExists(folder) || !platform::ListFiles(folder, names)) {
      LogEngine().AddWarning("TKavSound.LoadAllSoundsFromDir (" + folder + ") Directory not Exist");
      return;
    }
    for (const std::string& name : names) {
      const int kind = KindOf(name);
      const bool wanted = (kind == kKindSound && sounds) || (kind == kKindModule && music);
      // Skipping names already in the list lets repeated calls add nothing twice.
      if (!wanted || FindMusicByName(name) >= 0) continue;
      TKavMemoryStream stream;
      // An unreadable file is skipped without a log line.
      if (platform::ReadFile(folder + name, stream.Bytes)) LoadMusicFromStream(stream, name, kind);
    }
  } catch (...) {
    LogEngine().AddError("TKavSound.LoadAllSoundsFromDir (" + folder + ")");
  }
}

void TKavSound::LoadAllSoundsAndMusicFromFileFilder(TFileFolder* archive, bool sounds, bool music) {
  try {
    if (archive == nullptr) return;
    for (int i = 0; i < archive->FileCount(); ++i) {
      const std::string name = archive->Entry(i).Name;
      const int kind = KindOf(name);
      const bool wanted = (kind == kKindSound && sounds) || (kind == kKindModule && music);
      // Same filter as the folder variant, so the two sources can be combined without duplicates.
      if (!wanted || FindMusicByName(name) >= 0) continue;
      if (TKavMemoryStream* stream = archive->GetFileStream(name)) LoadMusicFromStream(*stream, name, kind);
    }
  } catch (...) {
    LogEngine().AddError("TKavSound.LoadAllSoundsAndMusicFromFileFilder (...)");
  }
}

void TKavSound::LoadSoundsEventsFromFile(const std::string& file, const std::string& folder, bool loadSounds) {
  const std::string args = "(" + file + ", " + folder + ")";
  try {
    std::string text;
    // FileExists is checked first, so a missing file and an unreadable one get the same warning.
    if (!platform::FileExists(folder + file) || !platform::ReadFile(folder + file, text)) {
      LogEngine().AddWarning("TKavSound.LoadSoundsEventsFromFile " + args + " File not found");
      return;
    }
    auto doc = std::make_unique<TKavParser>();
    if (!doc->LoadFromString(text)) {
      LogEngine().AddError("TKavSound.LoadSoundsEventsFromFile " + args);
      return;
    }
    // events_ is replaced only after a successful parse, so a broken file keeps the previous
    // events.
    events_ = std::move(doc);
    // The folder path is used here (fromArchive false), so Archive is passed but not read on that
    // path.
    if (loadSounds) LoadSoundsFormSoundsEvents(false, Archive, folder);
  } catch (...) {
    LogEngine().AddError("TKavSound.LoadSoundsEventsFromFile " + args);
  }
}

void TKavSound::LoadSoundsEventsFromFileFolder(const std::string& file, TFileFolder* archive, bool loadSounds) {
  const std::string context = "TKavSound.LoadSoundsEventsFromFileFolder (" + file + ", ...)";
  try {
    TKavMemoryStream* stream = archive != nullptr ? archive->GetFileStream(file) : nullptr;
    if (stream == nullptr) {
      LogEngine().AddWarning(context + " File not found");
      return;
    }
    auto doc = std::make_unique<TKavParser>();
    // The stream is parsed in place from its buffer.
    if (!doc->LoadFromMemory(stream->Data(), stream->Size())) {
      LogEngine().AddError(context);
      return;
    }
    events_ = std::move(doc);
    // The archive path takes no folder, so an empty one is passed.
    if (loadSounds) LoadSoundsFormSoundsEvents(true, archive, "");
  } catch (...) {
    LogEngine().AddError(context);
  }
}

void TKavSound::LoadSoundsFormSoundsEvents(bool fromArchive, TFileFolder* archive, const std::string& folder) {
  try {
    // The first tag is the root; each child tag is one event whose text names its file.
    const TKavXMLTag* root = events_->GetTag(0);
    if (root == nullptr) return;
    for (const auto& event : root->Tags)
      for (const std::string& name : EventFiles(*event)) {
        // An event with empty text yields an empty name and loads nothing.
        if (name.empty() || FindMusicByName(name) >= 0) continue;
        if (fromArchive)
          LoadSoundsOrMusicFromFolder(name, archive);
        else
          LoadSoundsOrMusicFromDir(name, folder);
      }
  } catch (...) {
    LogEngine().AddError("TKavSound.LoadSoundsFormSoundsEvents (" + BoolText(fromArchive) + ", ..., " + folder + ")");
  }
}

// ---------------------------------------------------------------------------------
// Events

const TKavXMLTag* TKavSound::FindEvent(const std::string& event) const {
  // An empty event name never reaches the parser.
  return event.empty() ? nullptr : events_->FindTag(event);
}

namespace {

// The longest ChangeMusicDuration an event may ask for: an hour.
constexpr int kMaxDuckDuration = 60 * 60 * 1000;

// An event's number, held where it is read to the range its use allows (Volume and
// ChangeMusicPercent 0 .. 100, ChangeMusicDuration 0 .. an hour), so that a
// hand-edited events file cannot overflow the volume and ducking sums.
int AttributeInt(const TKavXMLTag& tag, const std::string& attribute) {
  // Missing or non-numeric text falls back to 100 for Volume and 0 otherwise. For example,
  // Volume="250" gives 100, ChangeMusicDuration="-5" gives 0, and Pan is returned unclamped.
  const int fallback = attribute == "Volume" ? 100 : 0;
  const TKavParserAttribute* a = tag.GetAttributeByName(attribute);
  const int value = a == nullptr ? fallback : StrToIntDef(Trim(a->Value), fallback);
  if (attribute == "Volume" || attribute == "ChangeMusicPercent") return Clamp100(value);
  if (attribute == "ChangeMusicDuration") return std::clamp(value, 0, kMaxDuckDuration);
  return value;
}

int VariantCount(const TKavXMLTag& event) { return std::clamp(AttributeInt(event, "VerCount"), 0, kMaxVariants); }

// With VerCount the files are the text without its last four characters (".ogg")
// followed by the variant number and ".ogg".
std::string VariantName(const TKavXMLTag& event, int variant) {
  const std::string text = TrimCopy(event.Text);
  // The last four characters are cut without checking them. "step.ogg" with variant 3 gives
  // "step3.ogg", "step.wav" also gives "step3.ogg", and text shorter than four characters gives
  // "1.ogg" for variant 1.
  return text.substr(0, text.size() >= 4 ? text.size() - 4 : 0) + IntToStr(variant) + ".ogg";
}

}  // namespace

std::vector<std::string> TKavSound::EventFiles(const TKavXMLTag& event) const {
  const int variants = VariantCount(event);
  // Without VerCount the trimmed text is the only file, and it may be empty.
  if (variants == 0) return {TrimCopy(event.Text)};
  std::vector<std::string> files;
  for (int v = 1; v <= variants; ++v) files.push_back(VariantName(event, v));
  return files;
}

std::string TKavSound::GetEventSoundName(const std::string& event) {
  const TKavXMLTag* tag = FindEvent(event);
  if (tag == nullptr) {
    LogEngine().AddWarning("TKavSound.GetEventSoundName (" + event + ") Not found sound event");
    return {};
  }
  const int variants = VariantCount(*tag);
  // Variant numbers start at 1, as in EventFiles, so a picked name matches one the loaders added.
  return variants > 0 ? VariantName(*tag, Random(variants) + 1) : TrimCopy(tag->Text);
}

int TKavSound::GetEventSoundVolume(const std::string& event, const std::string& attribute) {
  const TKavXMLTag* tag = FindEvent(event);
  if (tag == nullptr) {
    LogEngine().AddWarning("TKavSound.GetEventSoundVolume (" + event + ", " + attribute + ") Not found sound event");
    // These defaults equal the fallbacks of AttributeInt.
    return attribute == "Volume" ? 100 : 0;
  }
  return AttributeInt(*tag, attribute);
}

// ---------------------------------------------------------------------------------
// Playing

void TKavSound::StartVoice(TOneMusic& entry, int volume, bool loop, bool music, bool fromSilence) {
  if (silent_) return;  // nobody would ever hear (or finish) the voice
  const float gain = GainOf(volume);
  if (music) {
    // Music counts as playing while any voice of its group is not already stopping out.
    const auto voices = mixer_.Voices();
    const bool playing = std::any_of(voices.begin(), voices.end(), [&](const TKavVoiceState& v) {
      return v.Group == entry.Handle && !v.Stopping;
    });
    // A music already playing restarts only when it loops; otherwise it plays on.
    if (playing && !loop) return mixer_.SetGroupGain(entry.Handle, gain);
    // Looping or not-yet-playing music stops its whole group first, so a music has at most one
    // live voice; effects skip this branch and overlap.
    mixer_.StopGroup(entry.Handle);
  }
  mixer_.Play(entry.Asset, entry.Handle, gain, loop, music, fromSilence);
}

void TKavSound::PlayMusic(const std::string& name, int musicVolume, bool loop, bool music, int soundVolume) {
  const std::string args = name + ", " + IntToStr(musicVolume) + ", " + IntToStr(soundVolume) + ", ";
  try {
    const int i = FindMusicByName(name);
    if (i < 0) {
      LogEngine().AddWarning("TKavSound.PlayMusic (" + args + ") Music not found");
      return;
    }
    TOneMusic& entry = list_[static_cast<std::size_t>(i)];
    // Handle 0 covers failed loads and every module.
    if (entry.Handle == 0) {
      LogEngine().AddError("PlayMusic (" + name + ")" + "MusicList[idx].Handle=0 Exit;");
      return;
    }
    entry.Music = music ? 1 : 0;
    entry.Volume = Clamp100(music ? musicVolume : soundVolume);
    // Only a music play changes the current music; effects leave it alone.
    if (music) currentMusic_ = entry.Name;
    // Loop is honoured only for music, and PlayMusic never starts from silence.
    StartVoice(entry, entry.Volume, loop && music, music);
  } catch (...) {
    LogEngine().AddError("TKavSound.PlayMusic (" + args + ")");
  }
}

void TKavSound::AddSoundEffect(const std::string& event, int volume, std::int64_t start, bool repeat,
                               std::int64_t interval, std::int64_t playWindow, std::int64_t pauseWindow,
                               int changeMusicPercent, int changeMusicDuration, int pan) {
  try {
    std::string name = event;
    if (EndsWithOgg(name)) name.resize(name.size() - 4);
    // An unknown event is reported once and queues nothing: it would only fail again
    // when its time comes.
    const TKavXMLTag* tag = FindEvent(name);
    if (tag == nullptr) {
      // Called only for its warning, since it returns an empty name for an unknown event.
      GetEventSoundName(name);
      return;
    }
    TSoundEffect e;
    e.Name = GetEventSoundName(name);
    e.Event = name;
    // WindowStart starts at the first play tick; TickEffects measures repeating periods from it.
    e.NextStart = start == -1 ? platform::TickCount() : start;
    e.WindowStart = e.NextStart;
    e.Repeat = repeat;
    e.Interval = interval;
    e.PlayWindow = playWindow;
    e.PauseWindow = pauseWindow;
    // Example: event Volume 80 with soundVolume_ 50 gives 40. Both factors are at most 100, so the
    // product stays within int.
    e.Volume = Clamp100(Round(AttributeInt(*tag, "Volume") * soundVolume_ / 100.0));
    e.DuckPercent = AttributeInt(*tag, "ChangeMusicPercent");
    e.DuckDuration = AttributeInt(*tag, "ChangeMusicDuration");
    e.Pan = AttributeInt(*tag, "Pan");
    effects_.push_back(std::move(e));
  } catch (...) {
    LogEngine().AddError("TKavSound.AddSoundEffect (" + event + ", " + IntToStr(volume) + ", " + IntToStr(start) +
                         ", " + BoolText(repeat) + ", " + IntToStr(interval) + ", " + IntToStr(playWindow) + ", " +
                         IntToStr(pauseWindow) + ", " + IntToStr(changeMusicPercent) + ", " +
                         IntToStr(changeMusicDuration) + ", " + IntToStr(pan) + ")");
  }
}

void TKavSound::ChangeMusic(const std::string& name) {
  try {
    nextMusic_ = name;
    // Only state is set here; TickMusicChange does the fading and the switch. Calling again
    // restarts the one-second countdown and clears nextStarted_.
    changeMoment_ = platform::TickCount() + kFadeMs;
    fadeIn_ = kFadeMs;
    nextStarted_ = false;
  } catch (...) {
    LogEngine().AddError("TKavSound.ChangeMusic (" + name + "...");
  }
}

void TKavSound::StopMusic(bool all, const std::string& name) {
  try {
    std::vector<std::string> files;
    // The list holds the name itself plus the file each queued effect of the event called `name`
    // picked.
    if (!name.empty()) files.push_back(name);
    for (const TSoundEffect& e : effects_)
      if (!name.empty() && e.Event == name) files.push_back(e.Name);
    for (const TOneMusic& entry : list_) {
      const auto named = [&](const std::string& f) { return SameTextAscii(entry.Name, f); };
      // Without a name, only entries whose last play was as music stop, unless `all` selects every
      // entry.
      const bool stop = !name.empty() ? std::any_of(files.begin(), files.end(), named) : (all || entry.Music == 1);
      // Entries with handle 0 have no mixer group to stop.
      if (stop && entry.Handle != 0) mixer_.StopGroup(entry.Handle);
    }
    // Queue entries go when their file matches `name` or they were queued for the event `name`.
    std::erase_if(effects_, [&](const TSoundEffect& e) {
      return SameTextAscii(e.Name, name) || (!name.empty() && e.Event == name);
    });
  } catch (...) {
    LogEngine().AddError("TKavSound.StopMusic (" + BoolText(all) + ")");
  }
}

// ---------------------------------------------------------------------------------
// The per-frame timer

void TKavSound::SetCurrentMusicVolume(int volume) {
  const int i = FindMusicByName(currentMusic_);
  // With no current music, or one not in the list, nothing changes.
  if (i < 0 || currentMusic_.empty()) return;
  TOneMusic& entry = list_[static_cast<std::size_t>(i)];
  entry.Volume = Clamp100(volume);
  // The volume is stored even for handle 0, but only a loaded entry's gain reaches the mixer.
  if (entry.Handle != 0) mixer_.SetGroupGain(entry.Handle, GainOf(entry.Volume));
}

int TKavSound::CurrentMusicVolume() const {
  const int i = FindMusicByName(currentMusic_);
  // 0 when no music is current.
  return i < 0 || currentMusic_.empty() ? 0 : list_[static_cast<std::size_t>(i)].Volume;
}

void TKavSound::TickMusicTimer(std::int64_t now) {
  try {
    // Temporary copies of playing sounds do not exist here: every play is its own
    // voice and ends with its sound.
    TickDucking(now);
    TickMusicChange(now);
    TickEffects(now);
  } catch (...) {
    LogEngine().AddError("TKavSound.TickMusicTimer (" + IntToStr(now) + ")");
  }
}

// The music goes down to the lowered level over the first second of the duck and
// back up over the last second. When the two seconds overlap (a duck shorter than two
// seconds) it goes down until the ramps meet and up from there, so it never jumps.
void TKavSound::TickDucking(std::int64_t now) {
  // duckStart_ 0 means no duck. The tick that began the duck is skipped, because then duckStart_
  // equals now.
  if (duckStart_ <= 0 || duckStart_ >= now) return;
  const std::int64_t t = now - duckStart_;
  if (t > duckDuration_) {
    duckStart_ = 0;
    // The end of the duck returns the lowered amount to musicVolume_.
    musicVolume_ += duckAmount_;
    SetCurrentMusicVolume(musicVolume_);
    return;
  }
  const bool down = t < kFadeMs;
  const bool up = duckStart_ + duckDuration_ - kFadeMs < now;
  // Example: music at 80 ducked by 40 (musicVolume_ 40, duckFrom_ 80) over 3000 ms. At t=500
  // downLevel is min(80, 0.5*40+40) = 60, and at t=2500 upLevel is 40 + 500*40/1000 = 60.
  const double downLevel = std::min<double>(duckFrom_, (1.0 - t / 1000.0) * duckAmount_ + musicVolume_);
  const double upLevel = musicVolume_ + (t - duckDuration_ + kFadeMs) * duckAmount_ / 1000.0;
  // With a 1200 ms duck the ramps meet at t=600 at 56. At t=700 down gives 52 and up gives 60, so
  // the larger 60 is set. Between the ramps of a long duck nothing is set, and the level stays
  // where the down ramp left it.
  if (down && up)
    SetCurrentMusicVolume(Round(std::max(downLevel, upLevel)));
  else if (down || up)
    SetCurrentMusicVolume(Round(down ? downLevel : upLevel));
}

// Fade out the current music before the change moment, then start the next one and
// fade it in. The fade out never raises a music that is already quieter (a change
// that replaces a change still fading in).
void TKavSound::TickMusicChange(std::int64_t now) {
  if (changeMoment_ == -1) return;
  const std::int64_t c = changeMoment_ - now;
  // Example: 250 ms before the switch with musicVolume_ 80 the music is set to at most 20.
  if (c > 0 && c < kFadeMs)
    SetCurrentMusicVolume(std::min(CurrentMusicVolume(), Round(static_cast<double>(c) * musicVolume_ / 1000.0)));
  if (now <= changeMoment_) return;
  // Example: 300 ms after the switch with fadeIn_ 1000 and musicVolume_ 80 the level is (1 -
  // 700/1000)*80 = 24.
  const int fadeLevel = Round((1.0 - static_cast<double>(changeMoment_ + fadeIn_ - now) / 1000.0) * musicVolume_);
  if (!nextStarted_) {
    // Stops every entry flagged as music, so the old music is gone before the new one starts.
    StopMusic(false, "");
    nextStarted_ = true;
    const int i = FindMusicByName(nextMusic_);
    if (i < 0 || list_[static_cast<std::size_t>(i)].Handle == 0) {
      // PlayMusic returns before playing in both cases, so this only produces its log line.
      PlayMusic(nextMusic_, musicVolume_, true, true, soundVolume_);  // logs why it can't
    } else {
      // Started from silence towards the fade's level: it never sounds at full
      // volume first.
      TOneMusic& entry = list_[static_cast<std::size_t>(i)];
      entry.Music = 1;
      entry.Volume = Clamp100(fadeLevel);
      currentMusic_ = entry.Name;
      // fromSilence starts the voice at zero so it glides up to fadeLevel.
      StartVoice(entry, entry.Volume, true, true, true);
    }
  }
  // Once the fade in is over, the change ends and the full musicVolume_ is applied.
  if (now > changeMoment_ + fadeIn_) {
    changeMoment_ = -1;
    SetCurrentMusicVolume(musicVolume_);
  } else {
    SetCurrentMusicVolume(fadeLevel);
  }
}

// Queued effects sound at their volume times both volumes (the music volume for the
// music side of the call, which an effect ignores).
void TKavSound::PlayQueued(const TSoundEffect& e) {
  // Example: e.Volume 40 with soundVolume_ 50 plays the effect at 20.
  PlayMusic(e.Name, Round(e.Volume * musicVolume_ / 100.0), false, false, Round(e.Volume * soundVolume_ / 100.0));
}

// Lowers the music by the event's percentage of the smaller of the two volumes. The
// channel keeps its level for now; the first second of TickDucking brings it down.
void TKavSound::StartDucking(const TSoundEffect& e, std::int64_t now) {
  // A duck still running is undone first, so ducks never stack and musicVolume_ is the unducked
  // level again.
  if (duckStart_ > 0) musicVolume_ += duckAmount_;
  // Caps the down ramp of TickDucking, so the duck never raises the music above where it was.
  duckFrom_ = currentMusic_.empty() ? musicVolume_ : CurrentMusicVolume();
  // Example: DuckPercent 50 with musicVolume_ 80 and soundVolume_ 60 gives Round(30.0) = 30,
  // leaving musicVolume_ at 50.
  duckAmount_ = Round(e.DuckPercent * std::min(musicVolume_, soundVolume_) / 100.0);
  musicVolume_ -= duckAmount_;
  duckStart_ = now;
  duckDuration_ = e.DuckDuration;
}

void TKavSound::TickEffects(std::int64_t now) {
  // An index loop, because one-shot effects are erased while iterating.
  for (std::size_t i = 0; i < effects_.size();) {
    TSoundEffect& e = effects_[i];
    // Strictly later ticks only, so an effect queued for now plays on the next tick.
    if (e.NextStart >= now) {
      ++i;
      continue;
    }
    if (!e.Repeat) {
      // Copied before the erase, which invalidates e. No ++i follows, since the next effect has
      // moved into slot i.
      const TSoundEffect shot = e;
      effects_.erase(effects_.begin() + static_cast<std::ptrdiff_t>(i));
      PlayQueued(shot);
      // Only one-shot effects start a duck.
      if (shot.DuckPercent > 0) StartDucking(shot, now);
      continue;
    }
    if (e.PlayWindow < 1) {
      // Repeats every Interval until StopMusic drops it; Interval 0 plays it on every later tick.
      PlayMusic(e.Name, e.Volume, false, false, e.Volume);
      e.NextStart = now + e.Interval;
    } else {
      // Periods of PlayWindow ms with sound, each followed by PauseWindow ms of silence.
      const std::int64_t period = e.PlayWindow + std::max<std::int64_t>(e.PauseWindow, 0);
      // Example: PlayWindow 2000 and PauseWindow 3000 give a 5000 ms period from WindowStart 0. At
      // 10200 the start moves to 10000 and the effect plays. At 7500 it moves to 5000 and it stays
      // silent, because 7500 is past 7000.
      if (now >= e.WindowStart + e.PlayWindow) e.WindowStart += ((now - e.WindowStart) / period) * period;
      if (now >= e.WindowStart && now < e.WindowStart + e.PlayWindow) {
        PlayQueued(e);
        // Outside a window NextStart is left alone, so the effect is checked again on each tick
        // until the next window opens.
        e.NextStart = now + e.Interval;
      }
    }
    ++i;
  }
}

// ---------------------------------------------------------------------------------
// TKavSoundInterfaceMethods

void TKavSoundInterfaceMethods::PlayMusic(const std::string& name) {
  try {
    // start -1 queues the event for the current tick, and the volume argument is replaced by the
    // event's own. Empty names are ignored.
    if (!name.empty()) owner_.AddSoundEffect(name, 100, -1);
  } catch (...) {
    LogEngine().AddError("TKavSoundInterfaceMethods.PlayMusic (" + name + ")");
  }
}

}  // namespace kav
