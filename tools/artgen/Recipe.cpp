/*
 * Parses recipe text line by line into named palettes and picture entries, and derives output
 * paths and extensions. ParseRecipe splits each line into words and skips blank and '#' lines.
 * "palette" lines go to ParsePalette; every other line goes to ParsePictureLine, which parses the
 * options against the palettes read so far, checks the target and rejects bare names already
 * claimed. The `seen` set is shared by all lines, so clashes are found across the whole file, and
 * the first error stops parsing with its line number in front.
 */
#include "tools/artgen/Recipe.h"

#include <set>
#include <string_view>

#include "engine/core/KavStrings.h"

namespace artgen {

namespace {

// Backslashes are not separators here; CheckTarget refuses them.
std::string BareName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds "palette NAME SLOT=#rrggbb ..." to the palettes.
bool ParsePalette(const std::vector<std::string>& words, TRecipe& recipe, std::string& error) {
  if (words.size() < 3 || !IsName(words[1])) {
    error = "a palette line is: palette NAME SLOT=#rrggbb ...";
    return false;
  }
  // operator[] creates the palette on first use, so a later line with the same name adds to it or
  // overrides its slots.
  TColourSet& colours = recipe.palettes[words[1]];
  for (std::size_t i = 2; i < words.size(); ++i) {
    std::pair<std::string, std::string> assignment;
    if (!ParseAssignment(words[i], assignment, error)) return false;
    // The linear search keeps slots in first-seen order, and a repeated slot keeps its place with
    // the newer colour: "palette p a=#111111 b=#222222 a=#333333" holds a=#333333, then b=#222222.
    auto existing = colours.begin();
    while (existing != colours.end() && existing->first != assignment.first) ++existing;
    if (existing != colours.end())
      existing->second = assignment.second;
    else
      colours.push_back(assignment);
  }
  return true;
}

// Tests run in order and only the first failing one sets `error`. The result is read from `error`,
// so it must arrive empty.
bool CheckTarget(const TRecipePicture& picture, bool pair, std::string& error) {
  const std::string ext = LowerExtension(picture.target);
  if (ext != ".png" && ext != ".jpg") {
    error = "the picture " + picture.target + " must end in .png or .jpg (the game loads nothing else)";
  } else if (pair && ext != ".png") {
    error = "--pair stores a .png picture; " + picture.target + " is a JPEG";
  } else if (picture.target.find("..") != std::string::npos || picture.target.find('\\') != std::string::npos ||
             picture.target.front() == '/') {
    // Parent steps, backslashes and a leading '/' are refused. front() has a character to read
    // because SplitWords yields no empty words.
    error = "the picture " + picture.target + " must be a plain path below the pictures folder";
  } else if (BareName(picture.target).size() > 35) {
    error = "the file name of " + picture.target + " is longer than the archive's 35 characters";
  } else if (LowerExtension(picture.source) != ".svg") {
    // Only the extension is checked here, not whether the file exists.
    error = "the source of " + picture.target + " must be an .svg file, not " + picture.source;
  }
  return error.empty();
}

// Lower-case bare names a picture takes, for the duplicate test: its files and, for a
// pair, also the picture's own name (the game asks for "X.png" and finds the pair).
std::vector<std::string> KeyNames(const std::string& target, bool pair) {
  // For a pair target "A/Logo.png" the keys are "logo.png", "logo._jpg" and "logo._png".
  std::vector<std::string> names{kav::LowerCaseAscii(BareName(target))};
  // OutputFiles is called with empty folders only to get the pair's file names.
  if (pair)
    for (const std::string& file : OutputFiles(target, pair, "", ""))
      names.push_back(kav::LowerCaseAscii(BareName(file)));
  return names;
}

bool ParsePictureLine(const std::vector<std::string>& words, int line, TRecipe& recipe,
                      std::set<std::string>& seen, std::string& error) {
  if (words.size() < 2) {
    error = "a picture line is: TARGET SOURCE.svg [options]";
    return false;
  }
  // The options are kept unparsed, with the line number, and parsed here only to validate them
  // against the palettes defined above this line.
  TRecipePicture picture{words[0], words[1], {words.begin() + 2, words.end()}, line};
  TPictureOptions options;
  if (!ParsePictureOptions(picture.words, &recipe.palettes, options, error) ||
      !CheckTarget(picture, options.pair, error))
    return false;
  for (const std::string& key : KeyNames(picture.target, options.pair)) {
    if (!seen.insert(key).second) {
      error = "the file name of " + picture.target + " is used twice (case and folder do not count)";
      return false;
    }
  }
  recipe.pictures.push_back(std::move(picture));
  return true;
}

}  // namespace

// Space, tab and carriage return separate words, so CRLF text splits cleanly, and runs of blanks
// yield no empty words.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool ParseRecipe(const std::string& text, TRecipe& recipe, std::string& error) {
  std::set<std::string> seen;
  std::size_t start = 0;
  // `start <= text.size()` lets a last line without '\n' be read; text ending in '\n' yields one
  // final empty line, which is skipped.
  for (int line = 1; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::vector<std::string> words = SplitWords(text.substr(start, end - start));
    start = end + 1;
    // '#' counts only as the first character of a line's first word; words[0] is never empty.
    if (words.empty() || words[0][0] == '#') continue;
    const bool ok = words[0] == "palette" ? ParsePalette(words, recipe, error)
                                          : ParsePictureLine(words, line, recipe, seen, error);
    if (!ok) {
      error = "line " + std::to_string(line) + ": " + error;
      return false;
    }
  }
  return true;
}

const TRecipePicture* FindPicture(const TRecipe& recipe, const std::string& target) {
  for (const TRecipePicture& picture : recipe.pictures)
    if (picture.target == target) return &picture;
  return nullptr;
}

std::vector<std::string> OutputFiles(const std::string& target, bool pair, const std::string& picturesDir,
                                     const std::string& exeDir) {
  // Comparing the first five characters is case-sensitive, so "@EXE/" is an ordinary folder name.
  const std::size_t prefix = std::string_view(kExePrefix).size();
  const bool exe = target.compare(0, prefix, kExePrefix) == 0;
  const std::string& dir = exe ? exeDir : picturesDir;
  // "@exe/Splash.jpg" with exeDir "bin" gives "bin/Splash.jpg"; an empty folder leaves the path
  // relative.
  std::string path = (dir.empty() ? std::string() : dir + "/") + (exe ? target.substr(prefix) : target);
  if (!pair) return {path};
  return {ReplaceExtension(path, "._JPG"), ReplaceExtension(path, "._PNG")};
}

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // A dot before the last '/' belongs to a folder, so "a.b/c" has no extension, while ".png" is
  // all extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return kav::LowerCaseAscii(std::string_view(path).substr(dot));
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const std::string ext = LowerExtension(path);
  // Cuts as many characters as the extension has, keeping the case of the rest; with no extension
  // the new one is simply appended.
  return path.substr(0, path.size() - ext.size()) + extension;
}

}  // namespace artgen
