/*
 * Converts effect-description text to numbers and short names for the effect loaders. The strict
 * conversions raise TKavFxError quoting the original, untrimmed text. FxStrToFloat and
 * FxSecondsToMs both go through FxStrToDouble, so they trim and report errors the same way.
 * FxStrToFloatZero is the lenient form and returns 0 instead of raising.
 */
#include "engine/fx/KavFxErrors.h"

#include <cfloat>
#include <cmath>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxVector.h"

namespace kav {

std::string Quoted(std::string_view text) {
  std::string r;
  r.reserve(text.size() + 2);
  r.push_back('"');
  r.append(text);
  r.push_back('"');
  return r;
}

double FxStrToDouble(std::string_view text) {
  const std::optional<double> v = ParseFloat(Trim(text));
  if (!v) throw TKavFxError("'" + std::string(text) + "' is not a valid floating point value");
  return *v;
}

float FxStrToFloat(std::string_view text) {
  const double v = FxStrToDouble(text);
  // A text that parses as a double but exceeds FLT_MAX, such as 1e39, raises the same message
  // instead of becoming infinity.
  if (std::fabs(v) > FLT_MAX) throw TKavFxError("'" + std::string(text) + "' is not a valid floating point value");
  return static_cast<float>(v);
}

std::int32_t FxStrToInt(std::string_view text) {
  const std::optional<std::int32_t> v = ParseInt(Trim(text));
  if (!v) throw TKavFxError("'" + std::string(text) + "' is not a valid integer value");
  return *v;
}

// Invalid text raises in FxStrToDouble before any rounding; "1.5" gives 1500.
std::int32_t FxSecondsToMs(std::string_view text) { return RoundToInt32(FxStrToDouble(text) * 1000.0); }

float FxStrToFloatZero(std::string_view text) {
  const std::optional<double> v = ParseFloat(Trim(text));
  if (!v || std::fabs(*v) > FLT_MAX) return 0.0f;
  return static_cast<float>(*v);
}

std::string CutTo32(std::string_view text) {
  constexpr std::size_t kMax = 32;
  if (text.size() <= kMax) return std::string(text);
  // Index 32 is the first byte that would be dropped; if it is a continuation byte, the character
  // that starts before it would be split.
  std::size_t n = kMax;
  // Step back over continuation bytes so that no character is cut in half.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n));
}

}  // namespace kav
