#include "app/OptionsHolder.h"

#include <algorithm>
#include <vector>

#include "app/HolderTemplate.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "platform/Paths.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// The options the program reads and writes, as a template would declare them.
constexpr TRequiredProperty kOptions[] = {
    {"Version", kav::kPropInteger, "1"},       {"FromFileFolder", kav::kPropInteger, "1"},
    {"FullScreenMode", kav::kPropInteger, "0"}, {"BitsPerPixel", kav::kPropInteger, "32"},
    {"MusicVolume", kav::kPropInteger, "80"},   {"SoundVolume", kav::kPropInteger, "80"},
    {"DebugMode", kav::kPropInteger, "0"},      {"TestingMode", kav::kPropInteger, "0"},
    {"Player_id", kav::kPropInteger, "1"},      {"Copy_n", kav::kPropInteger, "-1"},
};

constexpr int kMaxVolume = 100;

}  // namespace

void TOptionsHolder::ApplyTemplate(const std::string& gameDir, kav::IKavFileSource* archive) {
  const std::vector<std::string> added =
      ApplyHolderTemplate(Holder, gameDir + "Data/Scripts/" + kTemplateName, archive, kTemplateName, kOptions);
  versionDeclared_ = std::find(added.begin(), added.end(), "Version") == added.end();
}

// The state "Options" exists and is current. Adding or selecting it loads its values
// from the document; the values held before are kept.
void TOptionsHolder::EnsureOptionsState() {
  const int index = Holder.FindStateByName(kStateName);
  if (index >= 0 && index == Holder.CurrentState()) return;
  const TValueSnapshot values(Holder);
  if (index < 0) Holder.AddState(kStateName);
  if (Holder.CurrentState() != Holder.FindStateByName(kStateName)) Holder.SelectStateByName(kStateName);
  values.Restore(Holder);
}

// Step 1 of loading: the defaults in the state "Options", written to the file.
void TOptionsHolder::WriteDefaults(const std::string& path) {
  Holder.SetDefault();
  EnsureOptionsState();
  Holder.SaveToFile(path);
}

// Loads the file (or its backup); true when it gave a state "Options" to read.
bool TOptionsHolder::LoadUsable(const std::string& path) {
  if (!Holder.LoadFromFile(path)) return false;
  const int index = Holder.FindStateByName(kStateName);
  if (index < 0) return false;
  if (index != Holder.CurrentState()) Holder.SelectStateByName(kStateName);
  return true;
}

bool TOptionsHolder::LoadOptions(const std::string& folderArg) {
  const std::string folder = folderArg.empty() ? PrefDir : folderArg;
  const std::string what = "TKavGameEngine.LoadOptions (" + folder + ")";
  try {
    const std::string path = folder + kFileName;
    if (!platform::FileExists(path)) WriteDefaults(path);
    const bool usable = LoadUsable(path);
    const std::int32_t fileVersion = usable ? Holder.GetInteger("Version") : 0;
    // The installation's number at the score server is its identity there: it
    // survives a reset of the options.
    const std::int32_t fileCopy = usable ? Holder.GetInteger("Copy_n") : -1;
    Holder.SetDefault();
    const std::int32_t templateVersion = Holder.GetInteger("Version");
    if (usable && (fileVersion == templateVersion || !versionDeclared_)) {
      LoadUsable(path);  // the file's values over the defaults
    } else {
      // Another version, or a file that cannot be read (it becomes the backup): the
      // defaults replace it.
      if (!usable) Log().AddError(what + " - the file cannot be read; the defaults are used");
      EnsureOptionsState();
      Holder.SetDefault();
      if (fileCopy >= 1) Holder.SetInteger("Copy_n", fileCopy);
      if (Holder.SaveToFile(path)) LoadUsable(path);
    }
    ReadValues(what);
    Log().AddHint(what + " - Done");
    return true;
  } catch (...) {
    Log().AddError(what);
    return false;
  }
}

int TOptionsHolder::ReadVolume(const char* key, const std::string& what) {
  const std::int32_t v = Holder.GetInteger(key);
  if (v >= 0 && v <= kMaxVolume) return v;
  const int clamped = std::clamp<std::int32_t>(v, 0, kMaxVolume);
  Log().AddWarning(what + " " + key + "=" + kav::IntToStr(v) + " is outside 0..100; " + kav::IntToStr(clamped) +
                   " is used");
  return clamped;
}

void TOptionsHolder::ReadValues(const std::string& what) {
  fromFileFolder_ = Holder.GetInteger("FromFileFolder") == 1;
  debugMode_ = Holder.GetInteger("DebugMode");
  testingMode_ = Holder.GetInteger("TestingMode");
  musicVolume_ = ReadVolume("MusicVolume", what);
  soundVolume_ = ReadVolume("SoundVolume", what);
  fullScreen_ = Holder.GetInteger("FullScreenMode") == 1;
  bitsPerPixel_ = Holder.GetInteger("BitsPerPixel");
  if (!fullScreen_) {
    bitsPerPixel_ = kDefaultDepth;
  } else if (bitsPerPixel_ != 16 && bitsPerPixel_ != 32) {
    Log().AddWarning(what + " BitsPerPixel=" + kav::IntToStr(bitsPerPixel_) + " is neither 16 nor 32; 32 is used");
    bitsPerPixel_ = kDefaultDepth;
  }
}

bool TOptionsHolder::SaveOptions() {
  try {
    // A file that went missing is written anew from the values in memory: resetting
    // them to the defaults first would also reset the player id counter.
    EnsureOptionsState();
    Holder.SetInteger("DebugMode", debugMode_);
    Holder.SetInteger("TestingMode", testingMode_);
    Holder.SetInteger("FromFileFolder", fromFileFolder_ ? 1 : 0);
    Holder.SetInteger("MusicVolume", musicVolume_);
    Holder.SetInteger("SoundVolume", soundVolume_);
    Holder.SetInteger("FullScreenMode", fullScreen_ ? 1 : 0);
    Holder.SetInteger("BitsPerPixel", bitsPerPixel_);
    if (!Holder.SaveToFile(PrefDir + kFileName)) return false;  // the holder said why
    Log().AddHint("TKavGameEngine.SaveOptions - Done");
    return true;
  } catch (...) {
    Log().AddError("TKavGameEngine.SaveOptions )");
    return false;
  }
}
