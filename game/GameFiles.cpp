/*
 * Resolves content names to bytes or to surfaces, from the archive or from the game folder on
 * disk. IndexFolder has to run first for FindOnDisk and for the disk fallbacks of ReadFile and
 * LoadPicture to find anything. ReadFile tries GameDir + folder + name and only then the index,
 * while LoadPicture uses only the index. Each entry point refuses a name that fails IsBareName.
 */
#include "game/GameFiles.h"

#include <cctype>
#include <exception>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"

namespace {

// Folds case byte by byte; index keys and lookups both pass through it, so "Scene1.XML" finds
// "scene1.xml".
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only '/' splits: "Data/XMLS/Scene1.xml" gives "Scene1.xml".
std::string_view BareName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// On failure `bytes` is left as it was; an empty file reads as success with no bytes.
bool ReadDiskFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  bytes = s.str();
  return true;
}

// The picture itself, or its colour + mask pair.
bool HasArchivePicture(kav::TFileFolder& archive, const std::string& name) {
  // "Shop.png" is also found as the pair "Shop._JPG" and "Shop._PNG"; both halves must exist.
  if (archive.GetFileIndex(name) >= 0) return true;
  const std::size_t dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  return archive.GetFileIndex(stem + "._JPG") >= 0 && archive.GetFileIndex(stem + "._PNG") >= 0;
}

}  // namespace

// Calling again replaces the whole index; emplace keeps the first path when two paths share a
// name.
void TGameFiles::IndexFolder(const std::vector<std::string>& fullPathList) {
  index_.clear();
  index_.reserve(fullPathList.size());
  for (const std::string& path : fullPathList) index_.emplace(Lower(BareName(path)), path);
}

bool TGameFiles::IsBareName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::string TGameFiles::FindOnDisk(std::string_view name) const {
  if (!IsBareName(name)) return {};
  const auto it = index_.find(Lower(name));
  return it == index_.end() ? std::string() : it->second;
}

TGameFiles::TRead TGameFiles::ReadFile(const std::string& name, const std::string& folder, std::string& bytes) const {
  if (!IsBareName(name)) return TRead::Refused;
  // Archive mode never falls back to the disk.
  if (FromArchive) {
    if (!Archive || Archive->GetFileIndex(name) < 0) return TRead::Missing;
    kav::TKavMemoryStream* stream = Archive->GetFileStream(name);
    if (!stream) return TRead::Missing;
    // The bytes move to the caller: the archive keeps no second copy of the file.
    bytes = std::move(stream->Bytes);
    stream->Clear();
    return TRead::Ok;
  }
  // The index fallback ignores `folder`, so a file of the same name elsewhere in the game folder
  // is read instead.
  if (ReadDiskFile(GameDir + folder + name, bytes)) return TRead::Ok;
  const std::string path = FindOnDisk(name);
  return !path.empty() && ReadDiskFile(path, bytes) ? TRead::Ok : TRead::Missing;
}

bool TGameFiles::LoadPicture(kav::TKavSurfaceEngine& surfaces, const std::string& fileName,
                             const std::string& surfaceName) const {
  if (fileName.empty()) return false;
  const std::string surface = surfaceName.empty() ? fileName : surfaceName;
  // An existing surface counts as loaded, with no check of the file and no log line.
  if (surfaces.GetSurfaceIndex(surface) >= 0) return true;
  const std::string text = "TKavGameEngine.LoadSurfFromFileOrFileFolder (" + fileName + ", " + surface + ")";
  kav::TKavLogEngine& log = kav::LogEngine();
  if (!IsBareName(fileName)) {
    log.AddWarning(text + " - not a bare file name; refused");
    return false;
  }
  // A missing picture reads the same in both modes.
  const std::string path = FromArchive ? std::string() : FindOnDisk(fileName);
  // A null Archive in archive mode counts as a missing picture.
  const bool present = FromArchive ? Archive && HasArchivePicture(*Archive, fileName) : !path.empty();
  if (!present) {
    log.AddError(text + " - File does not exists in folder!");
    return false;
  }
  // Surface engine exceptions become one error line and a false result.
  try {
    if (FromArchive)
      surfaces.CreateSurfaceFromFileFolder(surface, fileName, *Archive);
    else
      surfaces.CreateSurfaceFromFile(surface, path);
  } catch (const std::exception& e) {
    log.AddError(text + " " + e.what());
    return false;
  }
  // Success is judged by whether the surface exists afterwards, not by the call returning.
  const bool ok = surfaces.GetSurfaceIndex(surface) >= 0;
  if (ok) log.AddHint(text + " - Done");
  return ok;
}
