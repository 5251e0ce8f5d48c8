// The audio device end to end: a separate run of the engine (sound_probe) with SDL's
// disk driver writes the played sound into a file; with no usable driver the run is
// silent, logs one line and still ends normally.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/sound/SoundTestSupport.h"

namespace kav {
namespace {

using ::testing::SizeIs;

struct ProbeRun {
  int status = -1;
  std::string printed;
};

class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("Sounds.xml", "<Sounds><Beep>Beep.wav</Beep></Sounds>");
    folder_.Write("Beep.wav", test::StereoWav(test::Sine(13230, 440.0, 44100, 0.5f)));  // 0.3 s
  }

  // Runs the probe with the given environment settings in front of it.
  ProbeRun Run(const std::string& environment) {
    const std::string printed = folder_.PathOf("printed.txt");
    const std::string command = environment + " '" + TAVORIN_SOUND_PROBE + "' '" + folder_.Dir() + "' Beep '" +
                                folder_.PathOf("log.txt") + "' > '" + printed + "'";
    ProbeRun run;
    run.status = std::system(command.c_str());
    run.printed = test::ReadAll(printed);
    return run;
  }

  std::vector<std::string> LogLines(const std::string& part) const {
    std::vector<std::string> out;
    std::istringstream in(test::ReadAll(folder_.PathOf("log.txt")));
    for (std::string line; std::getline(in, line);)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }

  test::TempFolder folder_;
};

TEST_F(AudioDevice, DiskDriverRecordsThePlayedSound) {
  const std::string raw = folder_.PathOf("out.raw");
  const ProbeRun run = Run("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "'");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.printed, "device played\n");
  const std::string bytes = test::ReadAll(raw);
  ASSERT_GE(bytes.size(), 13230u * 8);  // at least the whole sound, float stereo
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  float peak = 0.0f;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  EXPECT_GT(test::Rms(samples.data(), samples.size()), 0.05);
  EXPECT_TRUE(LogLines("BASS_Init").empty());
  EXPECT_TRUE(LogLines("No audio device").empty());
}

TEST_F(AudioDevice, WithoutADeviceTheGameRunsSilent) {
  const ProbeRun run = Run("SDL_AUDIODRIVER=no-such-driver");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.printed, "silent played\n");
  EXPECT_THAT(LogLines("BASS_Init"), SizeIs(1));
  // The player's own words besides it, with the reason SDL gives.
  const std::vector<std::string> noDevice = LogLines("No audio device (SDL_");
  ASSERT_THAT(noDevice, SizeIs(1));
  EXPECT_NE(noDevice[0].find("no-such-driver"), std::string::npos) << noDevice[0];
  EXPECT_TRUE(LogLines("ERROR").empty());
}

}  // namespace
}  // namespace kav
