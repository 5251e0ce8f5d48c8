/*
 * Finds the three-letter language code, saves the player's choice and picks the language files.
 * ReadLanguageCode tries the user's settings.ini, then the installation's, then LC_ALL,
 * LC_MESSAGES and LANG; each settings file goes through LanguageCodeFromSettings, which stops at
 * the first LangStr line. ListLanguageFiles lists the plain files of the lng folder and hands
 * their names to SelectLanguageFiles, which retries with "ENU" when none matches the code.
 */
#include "app/Language.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

namespace {

constexpr std::string_view kFallbackCode = "ENU";

bool IsCodeCharacter(char c) {
  // Upper-case letters are not accepted here because CodeFromValue lowers the value first.
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "key = value" with the value's quotes removed; false for other lines.
bool SplitSetting(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = kav::Trim(line.substr(0, eq));
  value = kav::Trim(line.substr(eq + 1));
  // Only a matching pair is removed: "deu" and 'deu' give deu, while "deu' keeps its quote and
  // then fails the code check.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return true;
}

std::string CodeFromValue(std::string_view value) {
  // "Deutsch" gives "deu" and "de" gives "de"; a character outside a-z and 0-9 within the first
  // three, such as in "de-", gives empty.
  const std::string code = kav::LowerCaseAscii(value.substr(0, 3));
  for (const char c : code)
    if (!IsCodeCharacter(c)) return {};
  return code;
}

}  // namespace

std::string LanguageCodeFromSettings(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = kav::Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Sections are not tracked, so a LangStr line under any header counts.
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') continue;
    std::string_view key, value;
    // The first LangStr line decides even when its value yields no code; later LangStr lines are
    // never read.
    if (SplitSetting(line, key, value) && kav::SameTextAscii(key, "LangStr")) return CodeFromValue(value);
  }
  return {};
}

std::string LanguageCodeFromLocale(std::string_view locale) {
  // Only the part before '_', '.' or '@' is compared: "de_AT@euro" gives "de"; an empty locale
  // gives "enu".
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return kav::SameTextAscii(language, "de") ? "deu" : "enu";
}

namespace {

// The code a settings.ini names; empty when the file is absent, unreadable or names none.
std::string CodeFromSettingsFile(const std::string& ini) {
  if (!platform::FileExists(ini)) return {};
  std::string text;
  if (!platform::ReadFile(ini, text)) {
    kav::LogEngine().AddWarning("ReadLanguageCode (" + ini + ") - the file cannot be read");
    return {};
  }
  return LanguageCodeFromSettings(text);
}

}  // namespace

std::string ReadLanguageCode(const std::string& exeDir, const std::string& userDir) {
  if (!userDir.empty())
    if (std::string code = CodeFromSettingsFile(userDir + "settings.ini"); !code.empty()) return code;
  if (std::string code = CodeFromSettingsFile(exeDir + "settings.ini"); !code.empty()) return code;
  // The locale categories in the order the C library weighs them for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = platform::GetEnv(name);
    if (!value.empty()) return LanguageCodeFromLocale(value);
  }
  return LanguageCodeFromLocale("");
}

bool SaveLanguageChoice(const std::string& userDir, std::string_view code) {
  const std::string path = userDir + "settings.ini";
  // The file is rewritten whole; any other setting it held is not kept.
  const std::string text = "; The language the player picked in the options.\nLangStr=" + kav::LowerCaseAscii(code) + "\n";
  if (platform::WriteFileAtomic(path, text)) return true;
  kav::LogEngine().AddWarning("SaveLanguageChoice (" + path + ") - the file cannot be written");
  return false;
}

// ---------------------------------------------------------------------------

std::vector<std::string> TLanguageFiles::Paths() const {
  std::vector<std::string> paths;
  for (const std::string& name : Names) paths.push_back(Folder + name);
  return paths;
}

bool IsLanguageFileFor(std::string_view fileName, std::string_view code) {
  const std::string lower = kav::LowerCaseAscii(fileName);
  // The prefix is compared without regard to case and the suffix needs no dot: "ENU_10.lng"
  // belongs to "enu", "enu_levels.lng" to none.
  return lower.ends_with("lng") && fileName.size() >= 3 && kav::SameTextAscii(fileName.substr(0, 3), code) &&
         lower.find("levels") == std::string::npos;
}

TLanguageFiles SelectLanguageFiles(const std::vector<std::string>& fileNames, std::string_view code) {
  TLanguageFiles files;
  // When neither code matches, Code stays "ENU" and Names stays empty.
  for (const std::string_view tryCode : {code, kFallbackCode}) {
    files.Code = std::string(tryCode);
    for (const std::string& name : fileNames)
      if (IsLanguageFileFor(name, tryCode)) files.Names.push_back(name);
    if (!files.Names.empty()) break;
  }
  // The names this builds for the shipped languages are listed in game/RuntimeWidgetNames.h.
  files.RadioButton = "WLanguage_RB" + kav::UpperCaseAscii(files.Code);
  return files;
}

TLanguageFiles ListLanguageFiles(const std::string& exeDir, std::string_view code) {
  const std::string folder = platform::ResolvePath(exeDir + "lng");
  // Without the folder, Code stays the requested code and RadioButton stays empty.
  if (!platform::FolderExists(folder)) {
    TLanguageFiles none;
    none.Code = std::string(code);
    return none;
  }
  std::vector<std::string> plainFiles;
  for (const std::string& name : platform::ListFolder(folder))
    if (platform::FileExists(folder + "/" + name)) plainFiles.push_back(name);
  TLanguageFiles files = SelectLanguageFiles(plainFiles, code);
  files.FolderExists = true;
  files.Folder = folder + "/";
  return files;
}
