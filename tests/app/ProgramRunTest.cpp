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

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tavorin-run-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_ / "data");
    fs::create_directories(folder_ / "runtime");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Runs the program with a user folder and lock folder of its own; its exit status.
  int Run(const std::string& environment) {
    const std::string command = "XDG_DATA_HOME='" + (folder_ / "data").string() + "' XDG_RUNTIME_DIR='" +
                                (folder_ / "runtime").string() +
                                "' SDL_VIDEODRIVER=dummy TAVORIN_SEED=1 TAVORIN_NO_MESSAGE_BOX=1 " + environment +
                                " '" + TAVORIN_EXE + "' > '" + (folder_ / "out.txt").string() + "' 2>&1";
    return std::system(command.c_str());
  }
  std::string Log() const { return ReadAll(folder_ / "data" / "Quillory" / "Tavorin" / "Tavorin.log"); }

  fs::path folder_;
};

TEST_F(ProgramRun, PlaysTheTitleMusicThroughTheAudioDevice) {
  const fs::path raw = folder_ / "audio.raw";
  ASSERT_EQ(Run("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "' TAVORIN_EXIT_AFTER_MS=2500"), 0)
      << ReadAll(folder_ / "out.txt");
  const std::string bytes = ReadAll(raw);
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
