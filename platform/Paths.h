#pragma once
// File-system paths as the game's code and content write them.
//
// Content and code write Windows-style paths: backslashes, doubled separators and
// names whose case differs from the file on disk ("options.cfg" is written,
// "Options.cfg" is read). Every path the game opens goes through ResolvePath, which
// turns them into a Linux path to the file that is really there.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "\" becomes "/", runs of separators collapse to one. A leading "/" is kept, a
// trailing separator is kept. No case folding, no file-system access.
std::string NormalizePath(std::string_view path);

// NormalizePath, then each component that does not exist as written is looked up
// case-insensitively (ASCII) in its parent folder; the first match in sorted order
// wins. Components that match nothing are kept as written (so the result can name a
// file that is about to be created). Listings are cached per folder and re-read when
// the folder's modification time changes.
std::string ResolvePath(std::string_view path);
void ClearPathCache();

// Names in a folder (files and folders), sorted bytewise, without "." and "..".
// Empty when the folder cannot be read.
std::vector<std::string> ListFolder(std::string_view folder);

bool FileExists(std::string_view path);    // a regular file (after ResolvePath)
bool FolderExists(std::string_view path);  // a folder (after ResolvePath)
// Creates the folder and all missing parents; true when it exists afterwards.
bool MakeFolders(std::string_view path);
// Writes the bytes to path + ".temp", then renames it over path. The old file is
// untouched when any step fails.
bool WriteFileAtomic(std::string_view path, std::string_view bytes);
// Reads a whole file; false when it cannot be opened or read.
bool ReadFile(std::string_view path, std::string& out);
// Why path cannot be read as a file, in words for the log: "not found", "a folder is
// in its place", or the system's reason ("Permission denied"); empty when it opens.
std::string FileReadProblem(std::string_view path);

// The outcome of ReplaceFileKeepingBackup.
enum class ReplaceResult {
  Failed,                 // the new bytes are not in place; the old file is untouched
  Replaced,               // the new bytes are in place (and the old file is the backup
                          // when one was asked for and the old file existed)
  ReplacedWithoutBackup,  // the new bytes are in place, but the old file could not be
                          // kept: the backup is whatever it was before
};

// Saves a file that must never be lost half-written: the bytes go to path + ".temp" in
// the same folder, every write is checked and the file is flushed to the disk; then,
// when `backupPrevious` is set and the file exists, the file being replaced becomes
// path + ".bak" (replacing an older backup in one step); finally the new file is renamed
// into place. At every moment path names a complete file, either the old or the new one.
ReplaceResult ReplaceFileKeepingBackup(std::string_view path, std::string_view bytes,
                                       bool backupPrevious = true);

// The user's data folder for this game: $XDG_DATA_HOME/<maker>/<project>/, else
// $HOME/.local/share/<maker>/<project>/, created with its parents; with neither
// variable set (or when creation fails), fallbackDir. Always ends with '/'.
std::string UserDataFolder(std::string_view maker, std::string_view project,
                           std::string_view fallbackDir);

}  // namespace platform
