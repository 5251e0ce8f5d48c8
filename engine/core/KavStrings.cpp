/*
 * ASCII string helpers: trimming, case changes, case-blind comparison, whole-text number parsing
 * over std::from_chars, number formatting and line splitting. The parsers return nullopt unless
 * all of the text converts, and StrToIntDef supplies a fallback instead.
 */
#include "engine/core/KavStrings.h"

#include <charconv>
#include <cmath>

namespace kav {

std::string_view Trim(std::string_view s) {
  // Every byte up to 32 counts as blank, control characters as well as space; bytes above 127 are
  // kept.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string TrimCopy(std::string_view s) { return std::string(Trim(s)); }

std::string UpperCaseAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCaseAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Only A-Z fold, so bytes outside ASCII must match exactly; a length mismatch fails before any
// byte is compared.
bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::int32_t> ParseInt(std::string_view s) {
  bool negative = false;
  std::size_t i = 0;
  // The sign comes before any base prefix: "-$10" gives -16.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A text that holds only a sign or a prefix, such as "-" or "$", has no digits left and fails
  // here.
  if (i >= s.size()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  // Leading blanks or trailing text fail the whole parse: "12a" gives nullopt rather than 12.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (negative) value = -value;
  // Hex literals name bit patterns: "$FFFFFFFF" is -1 as a 32-bit integer.
  if (base == 16 && !negative && value > INT32_MAX && value <= UINT32_MAX)
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  // Decimal values past the 32-bit range, and hex above $FFFFFFFF, are refused rather than
  // wrapped.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback) {
  return ParseInt(s).value_or(fallback);
}

std::optional<double> ParseFloat(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = s[0] == '+' ? 1 : 0;  // from_chars refuses a leading '+'
  if (i == s.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] =
      std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // from_chars accepts "inf" and "nan", so non-finite results are refused here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string IntToStr(std::int64_t v) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::string FloatToStr(double v) {
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

// The digits run from the first '0' to the last '0' or '.': "x00.0y" with 3.14159 takes 2 integer
// and 1 decimal digits. The value scales and rounds to 31, prints as "3.1", is padded to "03.1"
// and comes out as "x03.1y".
std::string FormatFixed(std::string_view picture, double v) {
  const std::size_t first = picture.find('0');
  if (first == std::string_view::npos || !std::isfinite(v)) return std::string(picture);
  std::size_t last = picture.find_last_of("0.");
  const std::string_view number = picture.substr(first, last - first + 1);
  const std::size_t dot = number.find('.');
  const int intDigits = static_cast<int>(dot == std::string_view::npos ? number.size() : dot);
  const int fracDigits = dot == std::string_view::npos ? 0 : static_cast<int>(number.size() - dot - 1);

  const double scale = std::pow(10.0, fracDigits);
  const double scaled = std::round(std::fabs(v) * scale);  // half away from zero
  char buf[64];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, scaled / scale, std::chars_format::fixed, fracDigits);
  std::string digits = ec == std::errc() ? std::string(buf, end) : std::string("0");
  const std::size_t point = digits.find('.');
  const int have = static_cast<int>(point == std::string::npos ? digits.size() : point);
  // A number wider than the picture keeps every digit: 123 in "00" prints 123.
  if (have < intDigits) digits.insert(0, static_cast<std::size_t>(intDigits - have), '0');
  // The minus goes only on a nonzero rounded value: -0.04 with one decimal prints 0.0, not -0.0.
  if (v < 0 && scaled != 0) digits.insert(0, 1, '-');
  return std::string(picture.substr(0, first)) + digits + std::string(picture.substr(last + 1));
}

std::vector<std::string> NonBlankLines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Looping while start equals the size also checks the piece after a final break. The empty piece
  // between CR and LF trims to nothing and is dropped.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    if (!line.empty()) out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace kav
