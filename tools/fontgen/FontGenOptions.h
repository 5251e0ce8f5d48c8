#pragma once
// Command line of the font generator: what to render and how.
#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// A colour with its opacity, as written on the command line ("RRGGBB" or "RRGGBBAA").
struct TColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

enum class THinting { Normal, Light, None };

struct TOptions {
  std::string face;        // TrueType/OpenType file
  int size = 0;            // em size in pixels
  std::string name;        // Name attribute; also the base of the output file names
  std::string picture;     // Picture attribute; default name + ".png"
  std::string outDir;      // where name.xml and the sheet go
  int sheetWidth = 1024;   // rows are packed within this width
  int padding = 1;         // transparent columns beside every cell, rows between rows
  THinting hinting = THinting::Normal;

  double outlineRadius = 0;  // 0: no outline
  TColor outlineColor{0, 0, 0, 255};

  bool shadow = false;
  int shadowDx = 0, shadowDy = 0;
  int shadowBlur = 0;  // half-width of the binomial blur, in pixels
  TColor shadowColor{0, 0, 0, 160};

  std::vector<std::uint32_t> extraCodes;  // beyond the standard Latin set
  bool quiet = false;                      // no summary on stdout
};

// Reads argv[1..argc-1]; false with `error` set on any fault (unknown or repeated
// option, missing value, value out of range, missing required option). `help` is set
// when --help was asked for.
bool ParseOptions(int argc, const char* const* argv, TOptions& options, bool& help,
                  std::string& error);

// The usage text printed for --help and after a command-line fault.
const char* UsageText();

// Parses a code list: comma-separated items "U+20AC", "0x20AC", "8364", or a range of
// two of these joined by "-". Codes must lie in 1..65535 (the font's code map);
// false with `error` set otherwise.
bool ParseCodeList(const std::string& text, std::vector<std::uint32_t>& codes, std::string& error);

// "RRGGBB" or "RRGGBBAA", with an optional leading "#".
bool ParseColor(const std::string& text, TColor& color);

// "U+20AC": how codes are named in messages.
std::string CodeText(std::uint32_t code);

}  // namespace fontgen
