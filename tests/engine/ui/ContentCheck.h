#pragma once
// The content check of the game's interface: load the interface file and every
// language file, open and draw every window with the real surface engine and the
// game's fonts and pictures, and report every log error or warning, every script
// that names a missing window, object or handler, every picture or font the game
// folder lacks, and every modificator line that names nothing.
//
// Other test folders may reuse it (add ContentCheck.cpp to their sources), for
// example with the handler names the application registers.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kav::test {

struct TContentInput {
  std::filesystem::path GameDir;            // pictures and fonts are searched here, recursively
  std::filesystem::path InterfaceFile;      // "Tavorin.li"
  std::vector<std::filesystem::path> LanguageFiles;
  // The handler names the application registers; without them the handlers named by
  // scripts are only listed.
  std::optional<std::vector<std::string>> RegisteredHandlers;
};

struct TContentReport {
  std::vector<std::string> LogLines;        // errors and warnings of the log
  std::vector<std::string> Problems;        // scripts, classes, parents, modificators
  std::vector<std::string> MissingPictures;
  std::vector<std::string> MissingFonts;
  std::vector<std::string> UnregisteredHandlers;
  std::vector<std::string> HandlersNamed;   // every handler scripts name, for the record
  std::vector<std::string> EffectsNamed;    // window effects the renderer was asked for
  int Windows = 0;                          // windows opened and drawn

  bool Failed() const;
  std::string Text() const;
};

TContentReport CheckContent(const TContentInput& input);

// The file of that bare name below `folder`, compared without regard to case.
std::optional<std::filesystem::path> FindFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace kav::test
