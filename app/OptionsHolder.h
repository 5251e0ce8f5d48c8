#pragma once
// The options of the installation: one state "Options" of a property holder, declared
// by "OptionsTemplate.xml" and kept in the user folder as "options.cfg".
//
// LoadOptions reads the file (creating it from the defaults when it is missing) and
// replaces it by the defaults when its Version differs from the template's; the values
// the main form works with are then read from it. SaveOptions writes those values back.
// Files are replaced through a temporary file, keeping the previous one as ".bak".
#include <cstdint>
#include <string>

#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavPropertyHolder.h"

class TOptionsHolder {
 public:
  static constexpr const char* kTemplateName = "OptionsTemplate.xml";
  static constexpr const char* kFileName = "options.cfg";
  static constexpr const char* kStateName = "Options";
  static constexpr int kDefaultDepth = 32;

  // Declares the options: gameDir + "Data/Scripts/OptionsTemplate.xml" when that file
  // exists, else "OptionsTemplate.xml" from the archive; options the template does not
  // declare get built-in defaults (with one warning).
  void ApplyTemplate(const std::string& gameDir, kav::IKavFileSource* archive);

  // folder + "options.cfg"; an empty folder means PrefDir. False when an exception
  // stopped it (logged); a damaged file gives the defaults and is kept as the backup.
  bool LoadOptions(const std::string& folder = {});
  // Writes the values below into PrefDir + "options.cfg". False when nothing was
  // written (logged; the previous file stays).
  bool SaveOptions();

  // The user folder, ending in '/'.
  std::string PrefDir;

  // ---- The values of the main form, as read by the last LoadOptions
  bool FromFileFolder() const { return fromFileFolder_; }
  bool FullScreen() const { return fullScreen_; }
  int BitsPerPixel() const { return bitsPerPixel_; }
  int MusicVolume() const { return musicVolume_; }
  int SoundVolume() const { return soundVolume_; }
  int DebugMode() const { return debugMode_; }
  int TestingMode() const { return testingMode_; }
  void SetFromFileFolder(bool v) { fromFileFolder_ = v; }
  void SetFullScreen(bool v) { fullScreen_ = v; }
  void SetBitsPerPixel(int v) { bitsPerPixel_ = v; }
  void SetMusicVolume(int v) { musicVolume_ = v; }
  void SetSoundVolume(int v) { soundVolume_ = v; }
  void SetDebugMode(int v) { debugMode_ = v; }
  void SetTestingMode(int v) { testingMode_ = v; }

  // ---- Values kept in the holder itself (written by the next SaveOptions)
  // The id the next new player profile receives.
  std::int32_t PlayerIdCounter() const { return Holder.GetInteger("Player_id"); }
  void SetPlayerIdCounter(std::int32_t id) { Holder.SetInteger("Player_id", id); }
  // The installation number the score server assigned.
  std::int32_t CopyN() const { return Holder.GetInteger("Copy_n"); }
  void SetCopyN(std::int32_t n) { Holder.SetInteger("Copy_n", n); }

  kav::TKavPropertyHolder Holder;

 private:
  void WriteDefaults(const std::string& path);
  bool LoadUsable(const std::string& path);
  void EnsureOptionsState();
  void ReadValues(const std::string& what);
  int ReadVolume(const char* key, const std::string& what);

  bool versionDeclared_ = true;  // false: the template gave no Version to compare with
  bool fromFileFolder_ = true;
  bool fullScreen_ = false;
  int bitsPerPixel_ = kDefaultDepth;
  int musicVolume_ = 0;
  int soundVolume_ = 0;
  int debugMode_ = 0;
  int testingMode_ = 0;
};
