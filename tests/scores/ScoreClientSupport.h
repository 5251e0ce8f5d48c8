#pragma once
// What the client's tests share: a folder of their own under the test output folder
// and a log engine of their own, written one message a line with its kind first.
#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "tests/support/TestSupport.h"

namespace scores::test {

// A fresh folder under TAVORIN_TEST_OUTPUT_DIR for the life of the object.
class OutputFolder {
 public:
  explicit OutputFolder(const std::string& label) {
    static std::atomic<int> counter{0};
    const std::filesystem::path base = std::filesystem::path(TAVORIN_TEST_OUTPUT_DIR) / "scores";
    std::random_device random;
    do {
      path_ = base / (label + "-" + std::to_string(random()) + "-" + std::to_string(counter++));
    } while (!std::filesystem::create_directories(path_));
  }
  ~OutputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  std::string Dir() const { return path_.string() + "/"; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A log engine whose main file holds "E text", "W text" and "H text" lines.
class TestLog {
 public:
  explicit TestLog(const std::string& path) : path_(path), engine_(std::make_unique<kav::TKavLogEngine>(path)) {
    kav::TLogFile* log = engine_->MainLog;
    log->HeaderTemplate.clear();
    log->FooterTemplate.clear();
    log->LinePrefix = "%MessageType; ";
    log->ErrorText = "E";
    log->WarningText = "W";
    log->HintText = "H";
  }
  kav::TKavLogEngine* Engine() { return engine_.get(); }
  // The messages of one kind ('E', 'W' or 'H') written so far.
  std::vector<std::string> Lines(char kind) {
    engine_->MainLog->Close();
    return kav::test::LogLinesOfKind(path_, kind);
  }
  std::int64_t Errors() const { return engine_->MainLog->ErrorsCount; }
  std::int64_t Warnings() const { return engine_->MainLog->WarningsCount; }

 private:
  std::string path_;
  std::unique_ptr<kav::TKavLogEngine> engine_;
};

}  // namespace scores::test
