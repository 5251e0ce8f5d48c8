/*
 * Finds the game's files by bare name. CreateFullPathStringList walks the resolved tree once into
 * a flat list, and FindInFullPathList scans that list by the part after each path's last slash,
 * ignoring case. FindFileInFolder searches the disk on every call, checking the folder's own file
 * before its sub-folders. Both recursive walks stop past 64 levels.
 */
#include "app/ResourceLookup.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "game/GameFiles.h"
#include "platform/Paths.h"

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

void Collect(const std::string& folder, std::vector<std::string>& out, int depth) {
  if (depth > 64) return;  // a link loop cannot run away
  for (const std::string& entry : platform::ListFolder(folder)) {
    const std::string path = folder + entry;
    if (platform::FolderExists(path))
      Collect(path + "/", out, depth + 1);
    else
      out.push_back(path);
  }
}

bool Search(const std::string& folder, const std::string& name, std::string& path, int depth) {
  // The folder's own file wins. Sub-folders are then tried depth first in ListFolder order, and
  // the first hit ends the search.
  if (platform::FileExists(folder + name)) {
    path = platform::ResolvePath(folder + name);
    return true;
  }
  if (depth > 64) return false;
  for (const std::string& entry : platform::ListFolder(folder)) {
    const std::string sub = folder + entry + "/";
    if (platform::FolderExists(sub) && Search(sub, name, path, depth + 1)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> CreateFullPathStringList(const std::string& folder) {
  std::vector<std::string> out;
  if (platform::FolderExists(folder)) Collect(WithSlash(platform::ResolvePath(folder)), out, 0);
  return out;
}

std::string FindInFullPathList(const std::vector<std::string>& list, std::string_view name) {
  for (const std::string& path : list) {
    const std::size_t slash = path.find_last_of('/');
    // A path without a slash is compared whole.
    const std::string_view bare = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (kav::SameTextAscii(bare, name)) return path;
  }
  return {};
}

bool FindFileInFolder(const std::string& folder, const std::string& name, std::string& path) {
  if (name.empty()) return false;
  // Names come from content: a folder part would reach outside the folder searched.
  if (!TGameFiles::IsBareName(name)) {
    kav::LogEngine().AddWarning("FindFileInFolder (" + folder + ", " + name + ") - not a bare file name; refused");
    return false;
  }
  return Search(WithSlash(folder), name, path, 0);
}
