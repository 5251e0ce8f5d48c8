#pragma once
// The game's language: a three-letter code and the language files of ExeDir + "lng/".
//
// The code comes from an optional "settings.ini" beside the executable (the line
// "LangStr=deu"; the first three characters, in lower case), else from the user's
// locale (LC_ALL, LC_MESSAGES, LANG: German gives "deu", anything else "enu").
// A language file's name begins with the code and ends in "lng" ("enu_10.lng"); files
// whose names contain "levels" are never applied. When no file begins with the code,
// the English files ("ENU") are used instead.
#include <string>
#include <string_view>
#include <vector>

// The code settings.ini names, or empty when it names none (no LangStr line, an empty
// value, or one that is not made of letters and digits).
std::string LanguageCodeFromSettings(std::string_view iniText);
// "deu" for a German locale name ("de", "de_DE.UTF-8", "de_AT@euro"), else "enu".
std::string LanguageCodeFromLocale(std::string_view locale);
// The player's own choice (settings.ini in userDir, written by SaveLanguageChoice),
// else settings.ini in exeDir (the installation's), else the locale of the
// environment. Never empty.
std::string ReadLanguageCode(const std::string& exeDir, const std::string& userDir = {});
// Keeps the language the player picked in userDir + "settings.ini" (replaced through
// a temporary file). False when it could not be written (logged).
bool SaveLanguageChoice(const std::string& userDir, std::string_view code);

// The language files to apply, in the order to apply them.
struct TLanguageFiles {
  bool FolderExists = false;  // false: the language switch does nothing
  std::string Folder;         // ExeDir + "lng/", as found on disk
  std::string Code;           // the code the files were chosen for ("ENU" after the fallback)
  std::vector<std::string> Names;
  std::string RadioButton;    // "WLanguage_RB" + the code in upper case

  std::vector<std::string> Paths() const;  // Folder + each name
};

// True when a file of that name belongs to the language `code`.
bool IsLanguageFileFor(std::string_view fileName, std::string_view code);
// The files among `fileNames` (plain files, in listing order) for the code, else for
// "ENU". Folder and FolderExists are left for the caller.
TLanguageFiles SelectLanguageFiles(const std::vector<std::string>& fileNames, std::string_view code);
// The same over the plain files of exeDir + "lng/" (found without regard to case).
TLanguageFiles ListLanguageFiles(const std::string& exeDir, std::string_view code);
