#pragma once
// The recipe file: which pictures the game gets, from which SVG source, with which
// options. Format (one entry per line, '#' starts a comment line):
//
//   palette NAME SLOT=#rrggbb ...           a named set of slot colours; a second line
//                                           with the same name adds to it
//   TARGET SOURCE.svg [options]             one picture
//
// TARGET is the picture's path below the game folder's Data/Pictures/ ("Title/title.jpg"),
// or, beginning with "@exe/", below the executable's folder ("@exe/SplashQuillory.jpg").
// SOURCE is relative to the recipe's source folder.
#include <string>
#include <vector>

#include "tools/artgen/ArtOptions.h"

namespace artgen {

struct TRecipePicture {
  std::string target;  // as written
  std::string source;
  std::vector<std::string> words;  // the options, unparsed
  int line = 0;
};

struct TRecipe {
  TPalettes palettes;
  std::vector<TRecipePicture> pictures;
};

constexpr const char* kExePrefix = "@exe/";

// Splits a line at blanks; no quoting (names hold no blanks).
std::vector<std::string> SplitWords(const std::string& line);

// Parses the whole file text; false with "line N: ..." on the first error. Checks that
// targets end in .png or .jpg, that --pair only goes with .png, that every option
// parses, and that no two targets share a file name regardless of case and folder
// (the game finds pictures by bare name).
bool ParseRecipe(const std::string& text, TRecipe& recipe, std::string& error);

// The picture whose target equals `target`, or null.
const TRecipePicture* FindPicture(const TRecipe& recipe, const std::string& target);

// The file(s) a target is written to: `picturesDir`/TARGET, or `exeDir`/REST for
// "@exe/REST"; with --pair the ._JPG and ._PNG files instead of the .png.
std::vector<std::string> OutputFiles(const std::string& target, bool pair, const std::string& picturesDir,
                                     const std::string& exeDir);

// "X.png" -> "X" + extension.
std::string ReplaceExtension(const std::string& path, const std::string& extension);
// Lower-case extension with its dot, "" when none.
std::string LowerExtension(const std::string& path);

}  // namespace artgen
