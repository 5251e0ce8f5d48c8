/*
 * Implements the wire helpers declared with it: period names, ASCII trimming and int32 parsing,
 * the XOR-and-hex scrambling of message bytes, numeric-entity encoding of names, and tag
 * stripping. EncodeData and DecodeData share Mask, which is keyed by the index of the plain byte,
 * so decoding must count bytes from 0 just as encoding did. EntityEncode turns UTF-8 into code
 * points and writes ASCII with entities; EntityDecode finds entities with ParseEntity and writes
 * them back as UTF-8 with AppendUtf8.
 */
#include "scores/ScoreWire.h"

#include <climits>

#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"

namespace scores {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The index is the period number, so PeriodName and PeriodIndex both read this one table and
// cannot disagree.
constexpr const char* kPeriodNames[kPeriodCount] = {"Day", "Week", "Month", "All"};

// Only these six ASCII characters count; no locale is consulted, so a byte of 0x80 or above is
// never treated as space.
bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// 0..15 for a hex digit of either case, -1 for anything else.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The key byte for plain byte i; the & 0xFF wraps, so byte 300 uses (K + 44) & 0xFF, the same key
// as byte 44.
std::uint8_t Mask(std::size_t i) { return static_cast<std::uint8_t>((K + i) & 0xFF); }

// Callers pass only code points that ParseEntity accepted (1..0x10FFFF, no surrogates), so four
// bytes always suffice; e.g. U+00E9 takes the two-byte branch: 0xC0|3 = 0xC3, then 0x80|0x29 =
// 0xA9.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code points of UTF-8 text; the engine's conversion already turns every bad
// sequence into U+FFFD.
std::u32string CodePoints(std::string_view text) {
  const std::u16string units = kav::Utf8ToUtf16(text);
  std::u32string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    // A high surrogate is joined with the unit after it; a high surrogate that is the last unit
    // falls to the else branch and is kept as it is.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
      // E.g. D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else {
      out += u;
    }
  }
  return out;
}

// Always decimal, e.g. U+00E9 becomes "&#233;".
std::string EntityOf(char32_t cp) {
  return "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
}

// The length of "&#<digits>;" at the start of `s` when it names a character that may
// be decoded, with that character in `cp`; 0 otherwise.
std::size_t ParseEntity(std::string_view s, char32_t& cp) {
  // "&#", one digit and ";" need at least 4 bytes.
  if (s.size() < 4 || s[0] != '&' || s[1] != '#') return 0;
  std::size_t n = 2;
  std::uint32_t value = 0;
  while (n < s.size() && n - 2 < 7 && s[n] >= '0' && s[n] <= '9') value = value * 10 + (s[n++] - '0');
  const std::size_t digits = n - 2;
  if (digits == 0 || n >= s.size() || s[n] != ';') return 0;
  // Zero, values beyond Unicode and surrogates are refused, so AppendUtf8 only ever sees code
  // points it can encode.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  cp = value;
  // The count covers "&#", the digits and ";": "&#65;" gives 5.
  return n + 1;
}

}  // namespace

const char* PeriodName(int period) { return period >= 0 && period < kPeriodCount ? kPeriodNames[period] : ""; }

int PeriodIndex(std::string_view name) {
  for (int p = 0; p < kPeriodCount; ++p)
    if (kav::SameTextAscii(name, kPeriodNames[p])) return p;
  return -1;
}

std::string_view TrimAsciiSpace(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Every row of an answer and of the file has a few of these, so this is a plain loop.
std::optional<std::int32_t> ParseInt32(std::string_view s) {
  // Only one leading "-" is taken; "-" alone empties s and is refused below, and "+" fails as a
  // non-digit.
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  // At most 10 digits keeps value within int64; the range check below catches 2147483648 up to
  // 9999999999.
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // The sign is applied before this check, so "-2147483648" is accepted.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string EncodeData(std::string_view plain) {
  std::string out;
  out.reserve(plain.size() * 2);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // The key depends on the byte's position i, so equal plain bytes at different positions give
    // different hex.
    const std::uint8_t b = static_cast<std::uint8_t>(plain[i]) ^ Mask(i);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

std::optional<std::string> DecodeData(std::string_view hex) {
  hex = TrimAsciiSpace(hex);
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    if (high < 0) return std::nullopt;
    // An odd final digit has already been checked above, so "41A" decodes to one byte while "41Z"
    // gives nullopt.
    if (i + 1 == hex.size()) break;  // a last unpaired digit
    const int low = HexValue(hex[i + 1]);
    if (low < 0) return std::nullopt;
    // out.size() equals i / 2 here, the same index EncodeData used for this byte.
    out += static_cast<char>(static_cast<std::uint8_t>(high << 4 | low) ^ Mask(out.size()));
  }
  return out;
}

bool IsCleanHexBody(std::string_view hex) {
  hex = TrimAsciiSpace(hex);
  // Stricter than DecodeData, which accepts an odd length by ignoring the last digit.
  if (hex.size() % 2 != 0) return false;
  for (char c : hex) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

std::string EntityEncode(std::string_view text, std::size_t limit) {
  std::string out;
  for (char32_t cp : CodePoints(text)) {
    const std::string piece = cp < 0x80 ? std::string(1, static_cast<char>(cp)) : EntityOf(cp);
    // The loop stops instead of skipping, so a later shorter piece never fills the remaining room;
    // a limit of npos never cuts.
    if (out.size() + piece.size() > limit) break;
    out += piece;
  }
  return out;
}

std::string EntityDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    // Only "&" tries an entity; when it fails, the "&" alone is copied and the scan goes on at the
    // next byte, so "&&#65;" becomes "&A".
    const std::size_t n = text[i] == '&' ? ParseEntity(text.substr(i), cp) : 0;
    if (n == 0) {
      out += text[i++];
      continue;
    }
    AppendUtf8(cp, out);
    i += n;
  }
  return out;
}

std::string StripTags(std::string_view text) {
  // Whatever precedes a removed "<" holds neither "<" nor ">", so after each removal
  // the search goes on in the rest alone: one pass over the text.
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('<', pos);
    const std::size_t close = text.find('>', pos);
    // E.g. "a<b>c<d": the first pass drops "<b>", the second finds no ">" and stops, giving
    // "ac<d".
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) break;
    out.append(text.substr(pos, open - pos));
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace scores
