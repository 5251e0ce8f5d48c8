#pragma once
// Finding the game's files on disk by bare name: the full path list of the game
// folder (every file of the tree, in listing order) and the recursive search.
// Names compare without regard to case, as the content was made for a file system
// that ignores it.
#include <string>
#include <string_view>
#include <vector>

// Every plain file under `folder`, in listing order: each folder's entries sorted,
// a sub-folder's files listed where the sub-folder stands.
std::vector<std::string> CreateFullPathStringList(const std::string& folder);

// The first path of the list whose bare file name equals `name` without regard to
// case; empty when none does.
std::string FindInFullPathList(const std::vector<std::string>& list, std::string_view name);

// folder + name when that exists, else the first match in the sub-folders, depth
// first in sorted order. False when nothing matches, and for a name that is not a bare
// file name ("../x.png", "a/b.png"): refused with a warning.
bool FindFileInFolder(const std::string& folder, const std::string& name, std::string& path);
