// sfxgen: renders a sound recipe (content/sounds) into an OGG Vorbis file.
//
//   sfxgen [--instruments FILE] [--quality Q] [--wav] RECIPE OUTPUT
//
// --instruments names the shared instrument library, --quality the Vorbis quality
// (-0.1..1, default 0.5), --wav writes a 16-bit WAV instead (for listening). Exit
// code 0 on success, 1 with a message on standard error otherwise.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavStrings.h"
#include "tools/sfxgen/Generator.h"
#include "tools/sfxgen/OggWriter.h"
#include "tools/sfxgen/RecipeParser.h"

namespace {

// Filled by ParseArgs; quality is only used for Ogg output, and instruments stays empty unless the
// flag is given.
struct Options {
  std::string instruments;
  std::string recipe;
  std::string output;
  float quality = 0.5f;
  bool wav = false;
};

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// Needs exactly two plain arguments, recipe then output, in any position among the flags. A value
// flag given as the last argument fails its own test and falls to the leading-dash branch, so for
// example "sfxgen a b --quality" is rejected rather than ignored.
bool ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--instruments" && i + 1 < argc) {
      o.instruments = argv[++i];
    } else if (a == "--quality" && i + 1 < argc) {
      // A value that does not parse rejects the whole command line; its range is not checked here.
      const auto q = kav::ParseFloat(argv[++i]);
      if (!q) return false;
      o.quality = static_cast<float>(*q);
    } else if (a == "--wav") {
      o.wav = true;
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() != 2) return false;
  o.recipe = plain[0];
  o.output = plain[1];
  return true;
}

// The library is read first because ParseRecipe takes it, and Generate takes it as well; text is
// reused for both reads. Every failure is thrown and reported by main.
int Run(const Options& o) {
  std::vector<sfxgen::Instrument> library;
  std::string text;
  if (!o.instruments.empty()) {
    if (!ReadText(o.instruments, text)) throw sfxgen::RecipeError("cannot read " + o.instruments);
    library = sfxgen::ParseInstruments(text);
  }
  if (!ReadText(o.recipe, text)) throw sfxgen::RecipeError("cannot read " + o.recipe);
  const sfxgen::Recipe recipe = sfxgen::ParseRecipe(text, library);
  const sfxgen::Stereo audio = sfxgen::Generate(recipe, library);
  std::string bytes, error;
  // WAV output ignores the quality option.
  if (o.wav)
    bytes = sfxgen::EncodeWav16(audio.l, audio.r, sfxgen::kRate);
  else if (!sfxgen::EncodeOggVorbis(audio.l, audio.r, sfxgen::kRate, o.quality, bytes, error))
    throw sfxgen::RecipeError(error);
  // The output is opened only after encoding succeeds, so a failed parse or encode leaves any
  // existing file as it was.
  std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
    throw sfxgen::RecipeError("cannot write " + o.output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::cerr << "usage: sfxgen [--instruments FILE] [--quality Q] [--wav] RECIPE OUTPUT\n";
    return 1;
  }
  try {
    return Run(o);
  } catch (const std::exception& e) {
    // Each message is prefixed with the recipe path, even when the failure concerns the
    // instruments or output file.
    std::cerr << "sfxgen: " << o.recipe << ": " << e.what() << "\n";
    return 1;
  }
}
