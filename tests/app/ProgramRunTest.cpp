// The real program on the real generated content, headless: started with SDL's disk
// audio driver, it plays the title music into the driver's file, then closes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ProgramRunSupport.h"

namespace {

namespace fs = std::filesystem;

TEST_F(ProgramRunTest, PlaysTheTitleMusicThroughTheAudioDevice) {
  const fs::path raw = Path("audio.raw");
  ASSERT_EQ(Run("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "' TAVORIN_EXIT_AFTER_MS=2500"), 0)
      << Output();
  const std::string bytes = kav::test::ReadAll(raw.string());
  ASSERT_GE(bytes.size(), 44100u * 8 / 2) << "at least half a second of float stereo";
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  double sum = 0;
  for (float v : samples) {
    ASSERT_TRUE(std::isfinite(v));
    sum += static_cast<double>(v) * v;
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(samples.size())), 0.02) << "the title music is heard";
  const std::string log = Log();
  EXPECT_NE(log.find("Init Sounds - Done"), std::string::npos) << log;
  EXPECT_EQ(log.find("BASS_Init"), std::string::npos) << "the device opened";
}

}  // namespace
