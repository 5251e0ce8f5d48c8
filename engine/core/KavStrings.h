#pragma once
// Text helpers shared by every loader. Text is 8-bit (UTF-8 on this platform) and is
// never converted. Numbers are read and written without the C locale: "." is always
// the decimal separator, whatever the user's environment says.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// Removes characters up to and including the space (codes 0..32) from both ends.
std::string_view Trim(std::string_view s);
std::string TrimCopy(std::string_view s);

// The lines of a list text (CR LF, CR or LF), each trimmed, blank ones left out.
std::vector<std::string> NonBlankLines(std::string_view text);

std::string UpperCaseAscii(std::string_view s);
std::string LowerCaseAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);  // case-insensitive ASCII

// Strict integer: optional sign, decimal digits, or "$" / "0x" followed by hex digits;
// no surrounding spaces; must fit in 32 bits. nullopt otherwise.
std::optional<std::int32_t> ParseInt(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback);

// Strict real with "." as separator and an optional exponent; no surrounding spaces.
std::optional<double> ParseFloat(std::string_view s);

std::string IntToStr(std::int64_t v);
// Shortest text that reads back as the same double, with "." as separator.
std::string FloatToStr(double v);

// Formats v with a picture of '0' digits, an optional '.' and literal characters
// around them, as the game's texts do: FormatFixed(" 00.00", 5.3) == " 05.30".
// Rounds half away from zero; negative values get a leading '-' before the digits.
std::string FormatFixed(std::string_view picture, double v);

}  // namespace kav
