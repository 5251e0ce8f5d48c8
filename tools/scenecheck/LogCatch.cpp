/*
 * Installs a fresh log file as the engine's main log and keeps the one it replaced. The file is
 * named in the temporary folder with two random numbers, and its lines carry only a one-letter
 * kind prefix. The destructor puts the saved log back, drops this file from the engine and deletes
 * it. If AddLogFile fails, the main log is left alone and Problems returns nothing.
 */
#include "tools/scenecheck/LogCatch.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/core/KavLogEngine.h"

namespace scenecheck {

TLogCatch::TLogCatch() {
  std::random_device random;
  path_ = (std::filesystem::temp_directory_path() /
           ("scenecheck-" + std::to_string(random()) + "-" + std::to_string(random()) + ".log"))
              .string();
  kav::TKavLogEngine& engine = kav::LogEngine();
  saved_ = engine.MainLog;
  log_ = engine.AddLogFile(path_);
  if (!log_) return;
  log_->HeaderTemplate.clear();
  log_->FooterTemplate.clear();
  log_->LinePrefix = "%MessageType; ";
  log_->ErrorText = "E";
  log_->WarningText = "W";
  log_->HintText = "H";
  engine.MainLog = log_;
}

TLogCatch::~TLogCatch() {
  kav::TKavLogEngine& engine = kav::LogEngine();
  engine.MainLog = saved_;
  std::erase_if(engine.LogFiles, [this](const auto& f) { return f.get() == log_; });
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::vector<std::string> TLogCatch::Problems() {
  std::vector<std::string> out;
  if (!log_) return out;
  log_->Close();
  std::ifstream in(path_, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Keeps errors and warnings without their letter and space; hints are dropped.
    if (line.size() > 2 && (line[0] == 'E' || line[0] == 'W') && line[1] == ' ') out.push_back(line.substr(2));
  }
  return out;
}

}  // namespace scenecheck
