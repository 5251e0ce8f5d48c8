#pragma once
// The error the effect loaders raise, and the text conversions they share.
//
// Malformed effect descriptions raise TKavFxError carrying the message text; nothing
// in the effect libraries logs. The owner of an effect (the surface engine) catches
// the error, abandons the half-built effect and logs its own loading error.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kav {

class TKavFxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text between double-quote characters.
std::string Quoted(std::string_view text);

// Trimmed text read as a number with "." as the decimal separator. Raises the
// conversion error "'text' is not a valid floating point value" when it is no number
// or does not fit a float.
float FxStrToFloat(std::string_view text);
// The same as a double (for seconds that become milliseconds).
double FxStrToDouble(std::string_view text);
// Trimmed text read as a 32-bit integer (decimal, or "$" hexadecimal). Raises
// "'text' is not a valid integer value" otherwise.
std::int32_t FxStrToInt(std::string_view text);
// Seconds as text to milliseconds: round(seconds * 1000), clamped to the int32 range.
std::int32_t FxSecondsToMs(std::string_view text);
// Trimmed text read as a float; 0 when it is no number (path scripts).
float FxStrToFloatZero(std::string_view text);

// At most 32 bytes of the text, never cutting a UTF-8 character in half.
std::string CutTo32(std::string_view text);

}  // namespace kav
