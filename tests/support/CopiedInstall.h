#pragma once
// A copied installation for tests of damaged or changed content: the executable's
// folder and the game folder are copied side by side ("bin/", "GameFolder/") into a
// fresh folder below the tests' output folder, single files are replaced or added in
// the copy, and the archive "bin/game.zxc" is packed again from the copied game folder
// with the content tool zxcpack. The shipped content is never touched.
//
//   kav::test::CopiedInstall copy(binDir, gameDir, zxcpack, outputDir);
//   copy.PutGameFile("Pers.xml", "<Persons><Pers ID=");   // replaced where it lies
//   copy.PutBinFile("GameParams.xml", params);
//   copy.Repack();                                        // or let the runner do it
//   ... run copy.Exe() (ProgramRunTest::RunCopy repacks when needed) ...
//
// The copy is removed with the object.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "engine/core/KavStrings.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

class CopiedInstall {
 public:
  // binDir: the folder of the built executable (its name is taken from `exe` or, when
  // empty, "tavorin"); gameDir: the game folder; zxcpack: the archive tool; parent: the
  // folder the copy is made in (inside the build tree).
  CopiedInstall(const std::filesystem::path& binDir, const std::filesystem::path& gameDir,
                const std::filesystem::path& zxcpack, const std::filesystem::path& parent,
                const std::string& exe = "tavorin")
      : zxcpack_(zxcpack), exeName_(exe) {
    namespace fs = std::filesystem;
    std::random_device random;
    std::error_code ec;
    fs::create_directories(parent, ec);
    do {
      root_ = parent / ("install-" + std::to_string(random()) + "-" + std::to_string(random()));
    } while (!fs::create_directories(root_, ec) && !ec);
    const auto options = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    fs::copy(binDir, Bin(), options, ec);
    if (!ec) fs::copy(gameDir, GameFolder(), options, ec);
    error_ = ec ? "copying " + binDir.string() + " and " + gameDir.string() + ": " + ec.message() : "";
    if (error_.empty() && !fs::exists(Exe())) error_ = "no " + Exe().string() + " in the copy";
  }
  ~CopiedInstall() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  CopiedInstall(const CopiedInstall&) = delete;
  CopiedInstall& operator=(const CopiedInstall&) = delete;

  // Empty when the copy is complete; else what went wrong.
  const std::string& Error() const { return error_; }
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Bin() const { return root_ / "bin"; }
  std::filesystem::path GameFolder() const { return root_ / "GameFolder"; }
  std::filesystem::path Exe() const { return Bin() / exeName_; }
  std::filesystem::path Archive() const { return Bin() / "game.zxc"; }

  // The copied game-folder file of that bare name (compared without regard to case, as
  // the archive finds names); empty when there is none.
  std::filesystem::path FindGameFile(const std::string& name) const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GameFolder(), ec))
      if (entry.is_regular_file() && SameTextAscii(entry.path().filename().string(), name)) return entry.path();
    return {};
  }
  // Writes `bytes` over the game-folder file of that bare name, or, when the game folder
  // has none, adds it in `folderForNew` (below the game folder). The archive is stale
  // until Repack. Returns the file's path.
  std::filesystem::path PutGameFile(const std::string& name, const std::string& bytes,
                                    const std::string& folderForNew = "Data") {
    std::filesystem::path path = FindGameFile(name);
    if (path.empty()) path = GameFolder() / folderForNew / name;
    WriteAll(path.string(), bytes);
    stale_ = true;
    return path;
  }
  // Removes the game-folder file of that bare name (a missing file, for damaged installs).
  bool RemoveGameFile(const std::string& name) {
    const std::filesystem::path path = FindGameFile(name);
    std::error_code ec;
    if (path.empty() || !std::filesystem::remove(path, ec)) return false;
    stale_ = true;
    return true;
  }
  // Writes `bytes` to `relative` beside the executable ("GameParams.xml", "lng/x.lng").
  std::filesystem::path PutBinFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = Bin() / relative;
    WriteAll(path.string(), bytes);
    return path;
  }
  // The copy's bytes of a game-folder file; empty when there is none.
  std::string ReadGameFile(const std::string& name) const {
    const std::filesystem::path path = FindGameFile(name);
    return path.empty() ? std::string() : ReadAll(path.string());
  }

  // True when a game-folder file changed since the archive was packed.
  bool Stale() const { return stale_; }
  // Packs the copied game folder into the copy's "game.zxc"; false when the tool
  // failed, with its output in `output`.
  bool Repack(std::string* output = nullptr) {
    const std::filesystem::path log = root_ / "zxcpack.txt";
    const std::string command = "'" + zxcpack_.string() + "' pack '" + Archive().string() + "' '" +
                                GameFolder().string() + "' > '" + log.string() + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    if (output != nullptr) *output = ReadAll(log.string());
    if (ok) stale_ = false;
    return ok;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path zxcpack_;
  std::string exeName_;
  std::string error_;
  bool stale_ = false;
};

}  // namespace kav::test
