#pragma once
// Running the real program headless on the generated content: a user folder and a
// lock folder of its own per test, SDL's dummy video driver, a fixed seed and no
// message boxes. The program runs as built, or from a copied installation whose content
// a test has changed (tests/support/CopiedInstall.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "tests/support/CopiedInstall.h"
#include "tests/support/TestSupport.h"

// The text of <Key>value</Key> inside a profile or options text; "(missing)" when
// the key is absent.
inline std::string TagValue(const std::string& text, const std::string& key) {
  const std::string open = "<" + key + ">", close = "</" + key + ">";
  const std::size_t a = text.find(open);
  if (a == std::string::npos) return "(missing)";
  const std::size_t b = text.find(close, a);
  return text.substr(a + open.size(), b - a - open.size());
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.Path() / "data");
    std::filesystem::create_directories(folder_.Path() / "runtime");
  }
  // Runs the program with `environment` (NAME=value words) before it; its exit status.
  // Standard output and error go to out.txt.
  int Run(const std::string& environment) { return RunExe(TAVORIN_EXE, environment); }
  // The same with the executable of a copied installation, its archive packed again
  // first when its game folder changed; -1 (and a failure) when that fails.
  int Run(kav::test::CopiedInstall& copy, const std::string& environment) {
    std::string output;
    if (!copy.Error().empty() || (copy.Stale() && !copy.Repack(&output))) {
      ADD_FAILURE() << copy.Error() << output;
      return -1;
    }
    return RunExe(copy.Exe().string(), environment);
  }
  int RunExe(const std::string& exe, const std::string& environment) {
    const std::string command = "XDG_DATA_HOME='" + Path("data") + "' XDG_RUNTIME_DIR='" + Path("runtime") +
                                "' SDL_VIDEODRIVER=dummy TAVORIN_SEED=1 TAVORIN_NO_MESSAGE_BOX=1 " + environment +
                                " '" + exe + "' > '" + Path("out.txt") + "' 2>&1";
    return std::system(command.c_str());
  }
  // A copy of the built program and its game folder in the tests' output folder, to be
  // changed and run with Run(copy, ...); removed with the object.
  std::unique_ptr<kav::test::CopiedInstall> CopyInstallation() const {
    const std::filesystem::path exe = TAVORIN_EXE;
    return std::make_unique<kav::test::CopiedInstall>(exe.parent_path(), TAVORIN_GAME_DIR, TAVORIN_ZXCPACK,
                                                      std::filesystem::path(TAVORIN_TEST_OUTPUT_DIR) / "installs",
                                                      exe.filename().string());
  }
  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  std::filesystem::path User() const { return folder_.Path() / "data" / "Quillory" / "Tavorin"; }
  std::string UserFile(const std::string& name) const { return kav::test::ReadAll((User() / name).string()); }
  std::string Log() const { return UserFile("Tavorin.log"); }
  // `key` in the user folder's `file` (the profile or the options) set to `value`.
  void SetValue(const std::string& file, const std::string& key, const std::string& value) {
    std::string text = UserFile(file);
    const std::regex tag("<" + key + ">[^<]*</" + key + ">");
    ASSERT_TRUE(std::regex_search(text, tag)) << file << " holds no " << key << "\n" << text;
    text = std::regex_replace(text, tag, "<" + key + ">" + value + "</" + key + ">",
                              std::regex_constants::format_first_only);
    std::ofstream((User() / file).string(), std::ios::binary | std::ios::trunc) << text;
  }
  std::string Output() const { return kav::test::ReadAll(Path("out.txt")); }

  kav::test::TempFolder folder_;
};
