#pragma once
// Text conversions between the files' UTF-8 and the engine's 16-bit text.
// Characters outside the basic plane become surrogate pairs; malformed UTF-8 (stray
// continuation bytes, overlong forms, truncated sequences, encoded surrogates) gives
// U+FFFD per bad sequence, so any byte string converts without failing.
#include <string>
#include <string_view>

namespace kav {

inline constexpr char16_t kReplacementChar = 0xFFFD;

// Appends the UTF-16 form of `utf8` to `out` (no allocation when out has room).
void AppendUtf8ToUtf16(std::string_view utf8, std::u16string& out);
std::u16string Utf8ToUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kav
