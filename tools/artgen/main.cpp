// artgen: renders the game's pictures from SVG drawings with librsvg and cairo.
//
//   artgen render SOURCE.svg TARGET [options]       one picture
//   artgen recipe RECIPES --sources DIR --pictures DIR --exe DIR [--quiet] [TARGET...]
//                                                   the named pictures of a recipe file
//                                                   (all of them when none is named)
//   artgen slots SOURCE.svg                         the palette slots of a template
//
// The target's extension chooses the file: ".png" with alpha, ".jpg" as JPEG; with
// --pair "X.png" becomes the archive pair "X._JPG" + "X._PNG". Templates name some of
// their colours as palette slots that options recolour (SvgTemplate.h); Recipe.h
// describes the recipe file. The same input always gives the same bytes. Exit code 0
// on success, 1 when a drawing or file is broken or missing or cannot be written, 2 on
// wrong usage.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "tools/artgen/ArtOptions.h"
#include "tools/artgen/PictureFile.h"
#include "tools/artgen/Recipe.h"
#include "tools/artgen/SvgRender.h"
#include "tools/artgen/SvgTemplate.h"

namespace {

using namespace artgen;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void Say(const std::string& message) { std::fprintf(stderr, "artgen: %s\n", message.c_str()); }

int Usage(const std::string& problem) {
  if (!problem.empty()) Say(problem);
  std::fprintf(stderr,
               "usage: artgen render SOURCE.svg TARGET [options]\n"
               "       artgen recipe RECIPES --sources DIR --pictures DIR --exe DIR [--quiet] [TARGET...]\n"
               "       artgen slots SOURCE.svg\n"
               "options:\n%s",
               PictureOptionsHelp());
  return problem.empty() ? kOk : kUsage;
}

bool ReadSource(const std::string& path, std::string& text, std::string& error) {
  if (!platform::FileExists(path) || !platform::ReadFile(path, text)) {
    error = path + ": no such file";
    return false;
  }
  return true;
}

// Renders one picture; `written` gets the files made.
bool Make(const std::string& source, const std::string& target, const TPictureOptions& options,
          std::vector<std::string>& written, std::string& error) {
  std::string svg, expanded;
  TRgbaPicture picture;
  const TVariant variant{options.colours, options.paletteSlots, options.show, options.hide};
  if (!ReadSource(source, svg, error)) return false;
  if (!ExpandTemplate(svg, variant, expanded, error) ||
      !RenderSvg(expanded, source, options.width, options.height, picture, error)) {
    error = source + ": " + error;
    return false;
  }
  const TWriteOptions write{options.quality, options.pair, options.background};
  return WritePicture(target, picture, write, written, error);
}

int Render(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("render wants SOURCE.svg TARGET");
  TPictureOptions options;
  std::string error;
  if (!ParsePictureOptions({args.begin() + 2, args.end()}, nullptr, options, error)) return Usage(error);
  std::vector<std::string> written;
  if (!Make(args[0], args[1], options, written, error)) {
    Say(error);
    return kFailed;
  }
  return kOk;
}

struct TRecipeRun {
  std::string recipes, sources, pictures, exe;
  bool quiet = false;
  std::vector<std::string> targets;
};

// The option of `run` that `name` sets, or null.
std::string* FolderOption(TRecipeRun& run, const std::string& name) {
  if (name == "--sources") return &run.sources;
  if (name == "--pictures") return &run.pictures;
  if (name == "--exe") return &run.exe;
  return nullptr;
}

bool ParseRecipeArgs(const std::vector<std::string>& args, TRecipeRun& run, std::string& error) {
  if (args.empty()) error = "recipe wants the recipe file";
  for (std::size_t i = 1; i < args.size() && error.empty(); ++i) {
    std::string* folder = FolderOption(run, args[i]);
    if (args[i] == "--quiet")
      run.quiet = true;
    else if (folder && i + 1 < args.size())
      *folder = args[++i];
    else if (folder || args[i].rfind("--", 0) == 0)
      error = "bad option " + args[i];
    else
      run.targets.push_back(args[i]);
  }
  if (error.empty() && (run.sources.empty() || run.pictures.empty() || run.exe.empty()))
    error = "recipe needs --sources, --pictures and --exe";
  if (error.empty()) run.recipes = args[0];
  return error.empty();
}

bool MakeFromRecipe(const TRecipe& recipe, const TRecipePicture& picture, const TRecipeRun& run) {
  TPictureOptions options;
  std::string error;
  std::vector<std::string> written;
  const bool ok = ParsePictureOptions(picture.words, &recipe.palettes, options, error) &&
                  Make(run.sources + "/" + picture.source, OutputFiles(picture.target, false, run.pictures, run.exe)[0],
                       options, written, error);
  if (!ok) Say(run.recipes + ":" + std::to_string(picture.line) + ": " + picture.target + ": " + error);
  if (ok && !run.quiet)
    for (const std::string& file : written)
      std::printf("artgen: %s (%s) -> %s\n", picture.target.c_str(), picture.source.c_str(), file.c_str());
  return ok;
}

int RunRecipe(const std::vector<std::string>& args) {
  TRecipeRun run;
  std::string error, text;
  if (!ParseRecipeArgs(args, run, error)) return Usage(error);
  TRecipe recipe;
  if (!ReadSource(run.recipes, text, error) || !ParseRecipe(text, recipe, error)) {
    Say(run.recipes + ": " + error);
    return kFailed;
  }
  bool ok = true;
  if (run.targets.empty())
    for (const TRecipePicture& picture : recipe.pictures) ok = MakeFromRecipe(recipe, picture, run) && ok;
  for (const std::string& target : run.targets) {
    const TRecipePicture* picture = FindPicture(recipe, target);
    if (!picture) Say(run.recipes + ": no picture " + target);
    ok = picture && MakeFromRecipe(recipe, *picture, run) && ok;
  }
  return ok ? kOk : kFailed;
}

int ListSlots(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("slots wants SOURCE.svg");
  std::string svg, error;
  std::vector<TSlot> slots;
  if (!ReadSource(args[0], svg, error) || !ReadSlots(svg, slots, error)) {
    Say(args[0] + ": " + error);
    return kFailed;
  }
  for (const TSlot& slot : slots) std::printf("%s=%s\n", slot.name.c_str(), slot.colour.c_str());
  return kOk;
}

}  // namespace

// Fontconfig, which librsvg's text layout uses, keeps its font patterns until the process
// ends. Tells the leak checker of sanitizer builds (unused otherwise) not to count them,
// quietly; every other leak still fails the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "render") return Render(rest);
  if (args[0] == "recipe") return RunRecipe(rest);
  if (args[0] == "slots") return ListSlots(rest);
  if (args[0] == "--help" || args[0] == "-h") return Usage("");
  return Usage("unknown command " + args[0]);
}
