// Feeds arbitrary bytes to the sound loaders. The first byte chooses the path:
// - even: the bytes are a sound file (OGG Vorbis or WAV) loaded as a mixer asset and,
//   when it loads, played looping and once through the mixer for a few blocks;
// - odd: the bytes are an event list "Sounds.xml", read from an archive by the sound
//   engine (no device: silent), whose events are then queued and ticked.
// Beyond "never crash, never read outside the input", it checks that the mixer's
// output stays within -1..1 and holds no NaN, and that a sound that loads has frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "engine/sound/KavMixer.h"
#include "engine/sound/KavSound.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const std::string& ArchivePath() {
  static const std::string path = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return (folder / ("tavorin-fuzz-sound-" + std::to_string(std::random_device{}()) + ".zxc")).string();
  }();
  return path;
}

// A one-file archive holding "Sounds.xml".
void WriteArchive(const std::string& bytes) {
  auto put16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  std::string out;
  put16(out, 12345), put16(out, 0), put16(out, 1), put16(out, 1 ^ 0xFFFF);
  std::string entry(1, static_cast<char>(10));
  entry += "Sounds.xml";
  entry.resize(36, '\0');
  put16(entry, 0), put16(entry, 0);
  put16(entry, static_cast<std::uint32_t>(bytes.size() & 0xFFFF)), put16(entry, static_cast<std::uint32_t>(bytes.size() >> 16));
  put16(entry, 0), put16(entry, 0);
  std::ofstream(ArchivePath(), std::ios::binary | std::ios::trunc) << out << entry << bytes;
}

void PlayAsset(std::string bytes) {
  std::string error;
  const auto asset = kav::TKavSoundAsset::Load(std::move(bytes), error, 4096);
  if (!asset) return;
  Check(asset->Frames() > 0 || asset->Streamed());
  kav::TKavMixer mixer;
  mixer.Play(asset, 1, 0.8f, true, true);
  mixer.Play(asset, 2, 1.0f, false, false);
  std::vector<float> out(2 * 512);
  for (int block = 0; block < 8; ++block) {
    mixer.Render(out.data(), 512);
    for (float v : out) Check(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
  }
}

void ReadEvents(const std::string& bytes) {
  WriteArchive(bytes);
  kav::TFileFolder archive(ArchivePath());
  kav::TKavSound sound;
  sound.LoadSoundsEventsFromFileFolder("Sounds.xml", &archive, true);
  for (const char* event : {"Click", "Coin", "", "Title"}) {
    (void)sound.GetEventSoundName(event);
    sound.AddSoundEffect(event, 100, 10, true, 5, 20, 5);
  }
  for (std::int64_t now = 0; now < 3000; now += 250) sound.TickMusicTimer(now);
  sound.StopMusic(true, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    kav::LogEngine().MainLog = nullptr;
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    PlayAsset(std::move(bytes));
  else
    ReadEvents(bytes);
  return 0;
}
