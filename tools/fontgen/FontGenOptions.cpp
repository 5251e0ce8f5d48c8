/*
 * Parses the font generator's command line into TOptions. ParseOptions walks argv; TakeOption
 * splits "--opt=value" or, for options listed in the ValueOptions table, takes the next argument
 * as the value. The matching handler then checks and stores that value. Unknown options fail, and
 * so does any option given twice except --codes. After the loop the picture name defaults from the
 * name, and CheckRequired demands face, size, name and output folder.
 */
#include "tools/fontgen/FontGenOptions.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "engine/core/KavStrings.h"

namespace fontgen {
namespace {

constexpr std::uint32_t kMaxCode = 0xFFFF;  // the font's code map holds 16-bit codes

// On failure `out` keeps its old value, so an option's default survives a rejected value.
bool ReadInt(const std::string& text, int low, int high, int& out) {
  const std::optional<std::int32_t> v = kav::ParseInt(text);
  if (!v || *v < low || *v > high) return false;
  out = *v;
  return true;
}

// The isfinite test is needed because NaN compares false against both bounds and would otherwise
// pass the range check.
bool ReadReal(const std::string& text, double low, double high, double& out) {
  const std::optional<double> v = kav::ParseFloat(text);
  if (!v || !std::isfinite(*v) || *v < low || *v > high) return false;
  out = *v;
  return true;
}

// Letters, digits and "_-." only: the name becomes a file name in the game folder.
bool IsPlainFileName(const std::string& s) {
  // A leading '.' also rules out "." and "..", which would name a folder instead of a file.
  if (s.empty() || s.size() > 100 || s[0] == '.') return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six digits at most keeps the value within 0xFFFFFF, so `out` cannot overflow; "20AC" gives 8364.
// `out` holds a partial value when a digit is bad.
bool ReadHex(std::string_view s, std::uint32_t& out) {
  if (s.empty() || s.size() > 6) return false;
  out = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    out = out * 16 + static_cast<std::uint32_t>(d);
  }
  return true;
}

// "U+" and "0x" need at least one digit after them to take the hex path. Decimal codes only reject
// negatives here; the caller checks the upper bound.
bool ReadCode(std::string_view s, std::uint32_t& code) {
  if (s.size() > 2 && (s[0] == 'U' || s[0] == 'u') && s[1] == '+') return ReadHex(s.substr(2), code);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ReadHex(s.substr(2), code);
  const std::optional<std::int32_t> v = kav::ParseInt(s);
  if (!v || *v < 0) return false;
  code = static_cast<std::uint32_t>(*v);
  return true;
}

bool ReadCodeItem(std::string_view item, std::vector<std::uint32_t>& codes, std::string& error) {
  // Searching from index 1 keeps a leading '-' from being read as the range separator, so "-5"
  // reaches ReadCode and fails as negative. For example, "U+2018-U+201E" splits at index 6 into
  // 0x2018 and 0x201E.
  const std::size_t dash = item.find('-', 1);
  std::uint32_t first = 0, last = 0;
  // For a single code, the comma expression copies `first` into `last` and stays true.
  const bool ok = dash == std::string_view::npos
                      ? ReadCode(item, first) && (last = first, true)
                      : ReadCode(item.substr(0, dash), first) && ReadCode(item.substr(dash + 1), last);
  if (!ok) {
    error = "not a character code or range: \"" + std::string(item) + "\"";
    return false;
  }
  // Code 0 is refused because it is the replacement box. A reversed range such as "0x41-0x40" is
  // an error, not swapped.
  if (first == 0 || first > last || last > kMaxCode) {
    error = "character codes must lie in 1..65535 (U+0001..U+FFFF): \"" + std::string(item) + "\"";
    return false;
  }
  // Because `last` is at most 0xFFFF, `c` cannot wrap around. Duplicates are not removed here, so
  // "65,0x41" pushes 65 twice.
  for (std::uint32_t c = first; c <= last; ++c) codes.push_back(c);
  return true;
}

// Both parts must lie in -32..32; "3" without a comma fails. When DY is bad, shadowDx is already
// written.
bool ReadShadowOffset(const std::string& text, TOptions& o) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ReadInt(text.substr(0, comma), -32, 32, o.shadowDx) &&
         ReadInt(text.substr(comma + 1), -32, 32, o.shadowDy);
}

bool ReadHinting(const std::string& text, THinting& hinting) {
  static const std::map<std::string, THinting> kModes = {
      {"normal", THinting::Normal}, {"light", THinting::Light}, {"none", THinting::None}};
  const auto it = kModes.find(text);
  if (it == kModes.end()) return false;
  hinting = it->second;
  return true;
}

// One handler per option taking a value; false means "bad value".
using Text = std::string;
using THandler = std::function<bool(const std::string&, TOptions&, std::string&)>;

const std::map<std::string, THandler>& ValueOptions() {
  // The table is built once, and its keys also tell TakeOption which options consume the next
  // argument. Because --shadow stores the parse result in `o.shadow`, a bad offset leaves the
  // shadow off. --codes appends to extraCodes, so repeated lists add up.
  static const std::map<std::string, THandler> kOptions = {
      {"--face", [](const Text& v, TOptions& o, Text&) { o.face = v; return !v.empty(); }},
      {"--size", [](const Text& v, TOptions& o, Text&) { return ReadInt(v, 4, 256, o.size); }},
      {"--name", [](const Text& v, TOptions& o, Text&) { o.name = v; return IsPlainFileName(v); }},
      {"--picture", [](const Text& v, TOptions& o, Text&) { o.picture = v; return IsPlainFileName(v); }},
      {"--out", [](const Text& v, TOptions& o, Text&) { o.outDir = v; return !v.empty(); }},
      {"--width", [](const Text& v, TOptions& o, Text&) { return ReadInt(v, 16, 16384, o.sheetWidth); }},
      {"--padding", [](const Text& v, TOptions& o, Text&) { return ReadInt(v, 0, 64, o.padding); }},
      {"--hinting", [](const Text& v, TOptions& o, Text&) { return ReadHinting(v, o.hinting); }},
      {"--outline", [](const Text& v, TOptions& o, Text&) { return ReadReal(v, 0, 16, o.outlineRadius); }},
      {"--outline-color", [](const Text& v, TOptions& o, Text&) { return ParseColor(v, o.outlineColor); }},
      {"--shadow", [](const Text& v, TOptions& o, Text&) { return o.shadow = ReadShadowOffset(v, o); }},
      {"--shadow-blur", [](const Text& v, TOptions& o, Text&) { return ReadInt(v, 0, 8, o.shadowBlur); }},
      {"--shadow-color", [](const Text& v, TOptions& o, Text&) { return ParseColor(v, o.shadowColor); }},
      {"--codes", [](const Text& v, TOptions& o, Text& e) { return ParseCodeList(v, o.extraCodes, e); }},
  };
  return kOptions;
}

// Splits "--opt=value"; otherwise the value is the next argument.
bool TakeOption(int argc, const char* const* argv, int& i, std::string& name, std::string& value,
                bool& hasValue) {
  const std::string arg = argv[i];
  const std::size_t eq = arg.find('=');
  name = arg.substr(0, eq);
  hasValue = eq != std::string::npos;
  if (hasValue) value = arg.substr(eq + 1);
  // Options outside the table (--quiet, --help, unknown ones) never take the next argument, so in
  // "--quiet x" the "x" is read as its own option. "--size=" gives an empty value.
  if (hasValue || ValueOptions().count(name) == 0) return true;
  // A value option at the end of argv fails here and is reported as a missing value.
  if (i + 1 >= argc) return false;
  value = argv[++i];
  hasValue = true;
  return true;
}

bool CheckRequired(const TOptions& o, std::string& error) {
  // Only the first missing option is reported. A size of 0 can only mean --size was absent,
  // because its handler accepts 4..256.
  if (o.face.empty()) error = "missing --face";
  else if (o.size == 0) error = "missing --size";
  else if (o.name.empty()) error = "missing --name";
  else if (o.outDir.empty()) error = "missing --out";
  return error.empty();
}

}  // namespace

const char* UsageText() {
  return "usage: fontgen --face FILE --size PX --name NAME --out DIR [options]\n"
         "  --face FILE           TrueType/OpenType face to render\n"
         "  --size PX             em size in pixels (4..256)\n"
         "  --name NAME           font name; writes NAME.xml and the sheet NAME.png\n"
         "  --out DIR             output folder (created when missing)\n"
         "  --picture FILE        sheet file name and Picture attribute (default NAME.png)\n"
         "  --width PX            sheet width the rows are packed in (default 1024)\n"
         "  --padding PX          transparent columns left and right of each glyph and rows\n"
         "                        between the rows of cells (default 1)\n"
         "  --hinting MODE        normal (default), light or none\n"
         "  --outline R           outline ring of radius R pixels (may be fractional)\n"
         "  --outline-color C     RRGGBB or RRGGBBAA (default 000000FF)\n"
         "  --shadow DX,DY        drop shadow offset in pixels\n"
         "  --shadow-blur N       shadow softness: blur of half-width N, 0..8 (default 0)\n"
         "  --shadow-color C      RRGGBB or RRGGBBAA (default 000000A0)\n"
         "  --codes LIST          extra codes: U+20AC,0x2013,8364,U+2018-U+201E (repeatable)\n"
         "  --quiet               no summary line\n"
         "Always rendered: U+0020..U+007E, U+00A0..U+017F; code 0 is a replacement box.\n";
}

std::string CodeText(std::uint32_t code) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // Codes up to 0xFFFF get four digits and larger ones six: 8364 gives "U+20AC" and 0x1F600 gives
  // "U+01F600".
  for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex += kDigits[(code >> shift) & 15];
  return "U+" + hex;
}

bool ParseColor(const std::string& text, TColor& color) {
  std::string_view s = text;
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  std::uint32_t v = 0;
  // Only the first six digits are read here, and alpha defaults to opaque. For example, "#FF8000"
  // gives 255, 128, 0, 255.
  if ((s.size() != 6 && s.size() != 8) || !ReadHex(s.substr(0, 6), v)) return false;
  color.r = static_cast<std::uint8_t>(v >> 16);
  color.g = static_cast<std::uint8_t>(v >> 8);
  color.b = static_cast<std::uint8_t>(v);
  color.a = 255;
  if (s.size() == 8) {
    // With "00000080" alpha becomes 128. When the alpha digits are bad, r, g and b have already
    // been overwritten.
    if (!ReadHex(s.substr(6), v)) return false;
    color.a = static_cast<std::uint8_t>(v);
  }
  return true;
}

// Items are trimmed and empty ones skipped, so "U+20AC,,8364," is accepted. Codes are appended to
// `codes`, not replacing earlier ones.
bool ParseCodeList(const std::string& text, std::vector<std::uint32_t>& codes, std::string& error) {
  std::string_view rest = text;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = kav::Trim(rest.substr(0, comma));
    if (!item.empty() && !ReadCodeItem(item, codes, error)) return false;
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
}

bool ParseOptions(int argc, const char* const* argv, TOptions& options, bool& help,
                  std::string& error) {
  help = false;
  std::set<std::string> seen;
  for (int i = 1; i < argc; ++i) {
    std::string name, value;
    bool hasValue = false;
    if (!TakeOption(argc, argv, i, name, value, hasValue)) {
      error = "missing value for " + name;
      return false;
    }
    // Help returns at once, so arguments after it are neither read nor checked.
    if (name == "--help" || name == "-h") {
      help = true;
      return true;
    }
    // "--quiet=x" carries a value, skips this branch and is then rejected as unknown.
    if (name == "--quiet" && !hasValue) {
      options.quiet = true;
      continue;
    }
    const auto it = ValueOptions().find(name);
    if (it == ValueOptions().end()) {
      error = "unknown option \"" + name + "\"";
      return false;
    }
    // --codes is exempt from the duplicate check because it is meant to be repeated.
    if (name != "--codes" && !seen.insert(name).second) {
      error = "option given twice: " + name;
      return false;
    }
    std::string detail;
    if (!it->second(value, options, detail)) {
      // A handler's own message (from --codes) is preferred over the generic one.
      error = detail.empty() ? "bad value for " + name + ": \"" + value + "\"" : detail;
      return false;
    }
  }
  // Setting the default after the loop makes it independent of whether --name comes before or
  // after --picture.
  if (options.picture.empty()) options.picture = options.name + ".png";
  return CheckRequired(options, error);
}

}  // namespace fontgen
