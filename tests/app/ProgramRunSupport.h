#pragma once
// Running the real program headless on the generated content: a user folder and a
// lock folder of its own per test, SDL's dummy video driver, a fixed seed and no
// message boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.Path() / "data");
    std::filesystem::create_directories(folder_.Path() / "runtime");
  }
  // Runs the program with `environment` (NAME=value words) before it; its exit status.
  // Standard output and error go to out.txt.
  int Run(const std::string& environment) {
    const std::string command = "XDG_DATA_HOME='" + Path("data") + "' XDG_RUNTIME_DIR='" + Path("runtime") +
                                "' SDL_VIDEODRIVER=dummy TAVORIN_SEED=1 TAVORIN_NO_MESSAGE_BOX=1 " + environment +
                                " '" + TAVORIN_EXE + "' > '" + Path("out.txt") + "' 2>&1";
    return std::system(command.c_str());
  }
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  std::filesystem::path User() const { return folder_.Path() / "data" / "Quillory" / "Tavorin"; }
  std::string UserFile(const std::string& name) const { return kav::test::ReadAll((User() / name).string()); }
  std::string Log() const { return UserFile("Tavorin.log"); }
  std::string Output() const { return kav::test::ReadAll(Path("out.txt")); }

  kav::test::TempFolder folder_;
};
