#pragma once
// The score exchange's wire format, shared by the game and the score server.
//
// A message travels as hex: byte i (counted from 0 in every message) is XORed with
// (K + i) mod 256 and written as two upper-case hex digits, high digit first. The
// scrambling only hides the text from a casual look; it is no protection.
//
// Names travel as ASCII: every non-ASCII character is written "&#<decimal>;" by
// EntityEncode and read back by EntityDecode. Everything else is UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

inline constexpr std::uint8_t K = 0x4B;

// Modes 0 (the story) to 7 (the Ultimate modes); periods 0 "Day", 1 "Week", 2 "Month",
// 3 "All".
inline constexpr int kModeCount = 8;
inline constexpr int kPeriodCount = 4;
// "Day", "Week", "Month", "All" for 0..3; empty for anything else.
const char* PeriodName(int period);
// The period of a name, compared without regard to ASCII case; -1 for any other name.
int PeriodIndex(std::string_view name);

// `s` without the ASCII whitespace around it.
std::string_view TrimAsciiSpace(std::string_view s);
// A whole decimal int32 as both sides write numbers: an optional "-" and digits,
// nothing else around them; nullopt for anything else or a value out of range.
std::optional<std::int32_t> ParseInt32(std::string_view s);

// The hex text of `plain` (twice as long).
std::string EncodeData(std::string_view plain);
// The bytes of a hex text. ASCII whitespace around it is trimmed; digits may be upper
// or lower case; a last unpaired digit is ignored. nullopt when any other character
// is found.
std::optional<std::string> DecodeData(std::string_view hex);
// A whole message body as both sides accept it: after trimming, only hex digits and
// an even number of them (an empty body is clean).
bool IsCleanHexBody(std::string_view hex);

// `text` (UTF-8) as ASCII with "&#<decimal>;" for every other character, cut before
// the first character that would make the result longer than `limit` bytes (an entity
// is kept or dropped whole). Invalid UTF-8 counts as U+FFFD.
std::string EntityEncode(std::string_view text, std::size_t limit);
// Every "&#" + 1..7 decimal digits + ";" naming a code point 1..0x10FFFF that is not a
// surrogate becomes that character in UTF-8; everything else is copied as it is (raw
// UTF-8 passes through unchanged).
std::string EntityDecode(std::string_view text);
// While the text holds a "<" and a ">" and the first ">" comes after the first "<":
// removes from the first "<" to the first ">", both included. A text whose first ">"
// comes before its first "<" is returned as it is.
std::string StripTags(std::string_view text);

}  // namespace scores
