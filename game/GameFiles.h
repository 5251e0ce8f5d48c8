#pragma once
// Where the gameplay's files come from: the resource archive, or the game folder on
// disk, where a file is found by its bare name (without regard to case) in an index
// of the folder built once at start.
//
// Names that come from content are bare file names. A name with a folder part ("/",
// "\\" or "..") is refused: content must never reach outside the game folder.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kav {
class TFileFolder;
class TKavSurfaceEngine;
}  // namespace kav

class TGameFiles {
 public:
  kav::TFileFolder* Archive = nullptr;  // not owned; used when FromArchive
  bool FromArchive = true;
  std::string GameDir;                  // the game folder, ending in '/'

  // Indexes every path of the game folder's full path list by lower-case bare name
  // (the first path of a name wins).
  void IndexFolder(const std::vector<std::string>& fullPathList);

  // True for a bare file name: not empty, no '/', '\\' and no "..".
  static bool IsBareName(std::string_view name);

  // The path of a bare name in the game folder index; empty when absent or refused.
  std::string FindOnDisk(std::string_view name) const;

  enum class TRead { Ok, Missing, Refused };
  // The bytes of a content file: by name from the archive, or from folder + name on
  // disk (folder relative to GameDir, e.g. "Data/XMLS/"), falling back to the index.
  TRead ReadFile(const std::string& name, const std::string& folder, std::string& bytes) const;

  // Loads a picture as the surface `surfaceName` (the file name when empty) unless a
  // surface of that name exists. A missing picture is one error line, in archive and
  // in disk mode; a refused name one warning. False when there is no surface after.
  bool LoadPicture(kav::TKavSurfaceEngine& surfaces, const std::string& fileName,
                   const std::string& surfaceName = "") const;

 private:
  std::unordered_map<std::string, std::string> index_;
};
