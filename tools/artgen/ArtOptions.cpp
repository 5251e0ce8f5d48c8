/*
 * Turns the command-line words that control a rendered picture into a TPictureOptions: its size,
 * slot colours given one at a time or from a named palette, layers to show or hide, JPEG quality
 * and background, and the pair flag. ParsePictureOptions reads the words left to right. It looks
 * each option up in a table of setter functions and passes it the next word. Parsing stops at the
 * first bad word and leaves a message in `error`. Palettes exist only when a recipe file supplies
 * them; ParseColour, IsName and ParseAssignment are exported alongside.
 */
#include "tools/artgen/ArtOptions.h"

#include <cctype>
#include <charconv>

namespace artgen {

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// from_chars must use up the whole text, so "", " 5", "+5" and "5px" all fail.
bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// "WxH" with both sides 1..8192.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Splits at the first 'x': "640x480" gives 640 and 480, while "0x10" fails the 1..8192 range.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), width) && ParseInt(text.substr(x + 1), height) && width >= 1 &&
         height >= 1 && width <= 8192 && height <= 8192;
}

void Assign(TSlotColours& colours, const std::pair<std::string, std::string>& assignment,
            const std::string& palette) {
  // An existing slot is overwritten where it stands; otherwise the slot is appended. So the last
  // assignment to a slot wins, whether it comes from --set or --palette; `palette` records which
  // palette set it and is empty for --set.
  for (TSlotColour& existing : colours) {
    if (existing.slot == assignment.first) {
      existing = {assignment.first, assignment.second, palette};
      return;
    }
  }
  colours.push_back({assignment.first, assignment.second, palette});
}

// The options that take a value. Each returns false with `error` set on a bad value.
using TOptionSetter = bool (*)(const std::string& value, const TPalettes* palettes, TPictureOptions& options,
                               std::string& error);

bool SetSize(const std::string& value, const TPalettes*, TPictureOptions& options, std::string& error) {
  if (ParseSize(value, options.width, options.height)) return true;
  error = "--size wants WIDTHxHEIGHT (1..8192 each), not \"" + value + "\"";
  return false;
}

bool SetColour(const std::string& value, const TPalettes*, TPictureOptions& options, std::string& error) {
  std::pair<std::string, std::string> assignment;
  if (!ParseAssignment(value, assignment, error)) return false;
  Assign(options.colours, assignment, "");
  return true;
}

bool SetPalette(const std::string& value, const TPalettes* palettes, TPictureOptions& options,
                std::string& error) {
  // Null when parsing plain command lines; only a recipe file supplies palettes.
  if (!palettes) {
    error = "--palette is only known in a recipe file";
    return false;
  }
  const auto found = palettes->find(value);
  if (found == palettes->end()) {
    error = "no palette named \"" + value + "\"";
    return false;
  }
  for (const auto& assignment : found->second) {
    Assign(options.colours, assignment, value);
    // Records, under the palette's name, which slots this palette set.
    options.paletteSlots[value].push_back(assignment.first);
  }
  return true;
}

bool AddLayer(const std::string& value, std::vector<std::string>& layers, const char* option, std::string& error) {
  if (IsName(value)) {
    layers.push_back(value);
    return true;
  }
  error = std::string(option) + " wants an element id (letters, digits, '-', '_'), not \"" + value + "\"";
  return false;
}

bool SetShow(const std::string& value, const TPalettes*, TPictureOptions& options, std::string& error) {
  return AddLayer(value, options.show, "--show", error);
}

bool SetHide(const std::string& value, const TPalettes*, TPictureOptions& options, std::string& error) {
  return AddLayer(value, options.hide, "--hide", error);
}

bool SetQuality(const std::string& value, const TPalettes*, TPictureOptions& options, std::string& error) {
  if (ParseInt(value, options.quality) && options.quality >= 90 && options.quality <= 100) return true;
  error = "--quality wants 90..100, not \"" + value + "\"";
  return false;
}

bool SetBackground(const std::string& value, const TPalettes*, TPictureOptions& options, std::string& error) {
  std::string colour;
  if (!ParseColour(value, colour)) {
    error = "--background wants #rrggbb, not \"" + value + "\"";
    return false;
  }
  // ParseColour has checked for six hex digits after '#', so base-16 parsing of them succeeds:
  // "#FF8000" becomes "#ff8000" and then 0xff8000.
  std::from_chars(colour.data() + 1, colour.data() + colour.size(), options.background, 16);
  return true;
}

// Option names and their setters; --pair is left out because it takes no value and is handled in
// ParsePictureOptions.
const struct {
  const char* name;
  TOptionSetter set;
} kOptions[] = {{"--size", SetSize},         {"--set", SetColour},   {"--palette", SetPalette},
                {"--show", SetShow},         {"--hide", SetHide},    {"--quality", SetQuality},
                {"--background", SetBackground}};

// Looks the name up by exact match; returns nullptr for an unknown name.
TOptionSetter FindOption(const std::string& name) {
  for (const auto& option : kOptions)
    if (name == option.name) return option.set;
  return nullptr;
}

}  // namespace

bool ParseColour(const std::string& text, std::string& colour) {
  // Needs '#' plus exactly six characters; the lower-case copy is swapped in only on success, so
  // `colour` is untouched on failure.
  if (text.size() != 7 || text[0] != '#') return false;
  std::string lower(text);
  for (std::size_t i = 1; i < 7; ++i) {
    if (!IsHex(text[i])) return false;
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  colour.swap(lower);
  return true;
}

bool IsName(const std::string& text) {
  // Refuses an empty name; otherwise accepts only characters isalnum allows, plus '-' and '_'.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

bool ParseAssignment(const std::string& text, std::pair<std::string, std::string>& assignment,
                     std::string& error) {
  // Splits at the first '=', so a slot name cannot contain '='; "sky=#AABBCC" yields {"sky",
  // "#aabbcc"}. On failure `error` is set and assignment.first is left alone.
  const std::size_t eq = text.find('=');
  if (eq != std::string::npos && IsName(text.substr(0, eq)) && ParseColour(text.substr(eq + 1), assignment.second)) {
    assignment.first = text.substr(0, eq);
    return true;
  }
  error = "a colour is written SLOT=#rrggbb, not \"" + text + "\"";
  return false;
}

bool ParsePictureOptions(const std::vector<std::string>& words, const TPalettes* palettes,
                         TPictureOptions& options, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& option = words[i];
    if (option == "--pair") {
      options.pair = true;
      continue;
    }
    const TOptionSetter set = FindOption(option);
    if (!set) {
      // The message tells an unknown "--" option apart from a stray word, such as a value without
      // its option.
      error = option.rfind("--", 0) == 0 ? "unknown option \"" + option + "\""
                                         : "expected an option, found \"" + option + "\"";
      return false;
    }
    // A value-taking option given as the last word is an error rather than being ignored.
    if (i + 1 >= words.size()) {
      error = option + " needs a value";
      return false;
    }
    // ++i uses up the value word so the loop resumes at the next option; changes made by earlier
    // words stay in `options` even if a later one fails.
    if (!set(words[++i], palettes, options, error)) return false;
  }
  return true;
}

// The text covers the options in kOptions plus the --pair branch, and must follow any change to
// either.
const char* PictureOptionsHelp() {
  return "  --size WxH          render at this size (default: the SVG's width and height)\n"
         "  --set SLOT=#rrggbb  colour of a palette slot of the template\n"
         "  --palette NAME      the colours of a palette of the recipe file for the slots the\n"
         "                      drawing has (recipes only)\n"
         "  --show ID           show the element (layer) with this id\n"
         "  --hide ID           hide the element (layer) with this id\n"
         "  --quality N         JPEG quality 90..100 (default 92)\n"
         "  --background #rrggbb  colour under transparent parts of a JPEG (default #000000)\n"
         "  --pair              write X.png as the archive pair X._JPG (colour) + X._PNG (mask)\n";
}

}  // namespace artgen
