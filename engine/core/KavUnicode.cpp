/*
 * Converts between UTF-8 and UTF-16 through single code points. DecodeOne reads one UTF-8 sequence
 * and AppendUtf8ToUtf16 splits points above the basic plane into surrogate pairs. Utf16ToUtf8
 * joins pairs back and AppendUtf8 writes one to four bytes. Malformed input yields U+FFFD instead
 * of failing.
 */
#include "engine/core/KavUnicode.h"

#include <cstdint>

namespace kav {

namespace {

// Decodes one sequence starting at s[i]; advances i past it. Returns U+FFFD for a
// malformed sequence, consuming its lead byte and any valid continuation bytes.
char32_t DecodeOne(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(s[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // Leads C0 and C1 are refused because they could only start overlong two-byte forms; F4 is the
  // last lead able to reach U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) extra = 1, cp = lead & 0x1F, minimum = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, cp = lead & 0x0F, minimum = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, cp = lead & 0x07, minimum = 0x10000;
  else return kReplacementChar;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return kReplacementChar;
    const auto c = static_cast<std::uint8_t>(s[i]);
    // A byte that is no continuation is not consumed, so it starts the next sequence; only the
    // lead and continuations already read are dropped.
    if ((c & 0xC0) != 0x80) return kReplacementChar;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  // Catches overlong three- and four-byte forms (E0 80 80 gives 0, below 0x800), values above
  // U+10FFFF from an F4 lead, and encoded surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
  return cp;
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

void AppendUtf8ToUtf16(std::string_view utf8, std::u16string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeOne(utf8, i);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // For U+1F600: v=0xF600, high unit 0xD800+0x3D=0xD83D, low unit 0xDC00+0x200=0xDE00.
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  AppendUtf8ToUtf16(utf8, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate joins only with a low one directly after it; any other surrogate, lone or
    // reversed, becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacementChar;
    }
    AppendUtf8(c, out);
  }
  return out;
}

}  // namespace kav
