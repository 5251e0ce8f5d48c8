#pragma once
// The benchmarks of the gameplay read the game folder the build lays out
// (TAVORIN_GAME_DIR), as loose files.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/GameFiles.h"

// Points `files` at the built game folder and indexes every file in it.
inline void UseBuiltGameFolder(TGameFiles& files) {
  files.FromArchive = false;
  files.GameDir = TAVORIN_GAME_DIR;
  std::vector<std::string> all;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(TAVORIN_GAME_DIR, ec))
    if (e.is_regular_file()) all.push_back(e.path().string());
  files.IndexFolder(all);
}

// The non-empty lines of a list the interface gives (its fonts, its pictures).
inline std::vector<std::string> ListLines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (const char c : text + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
    } else if (!line.empty()) {
      out.push_back(line);
      line.clear();
    }
  }
  return out;
}
