// Feeds arbitrary bytes to the score exchange's wire format. Beyond "never crash":
// - hex: DecodeData(EncodeData(x)) == x; a body IsCleanHexBody accepts decodes, and
//   encodes back to its own digits;
// - entities: EntityEncode keeps within its budget, writes ASCII only, and a smaller
//   budget gives a prefix of a larger one; valid UTF-8 without "&" comes back through
//   EntityDecode unchanged;
// - StripTags never lengthens a text and a second pass changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "scores/ScoreWire.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckHex(std::string_view x) {
  Check(scores::DecodeData(scores::EncodeData(x)) == x);
  const std::optional<std::string> decoded = scores::DecodeData(x);
  if (scores::IsCleanHexBody(x)) {
    Check(decoded.has_value());
    std::string_view trimmed = x;
    while (!trimmed.empty() && std::string_view(" \t\r\n\f\v").find(trimmed.front()) != std::string_view::npos)
      trimmed.remove_prefix(1);
    while (!trimmed.empty() && std::string_view(" \t\r\n\f\v").find(trimmed.back()) != std::string_view::npos)
      trimmed.remove_suffix(1);
    Check(scores::EncodeData(*decoded) == kav::UpperCaseAscii(trimmed));
  }
}

void CheckEntities(std::string_view x) {
  const std::string whole = scores::EntityEncode(x, std::string::npos);
  for (char c : whole) Check(static_cast<unsigned char>(c) < 0x80);
  for (std::size_t limit : {std::size_t{0}, std::size_t{7}, std::size_t{240}, std::size_t{247}, x.size()}) {
    const std::string cut = scores::EntityEncode(x, limit);
    Check(cut.size() <= limit);
    Check(whole.compare(0, cut.size(), cut) == 0);
  }
  const std::string decoded = scores::EntityDecode(x);
  const bool validUtf8 = kav::Utf16ToUtf8(kav::Utf8ToUtf16(x)) == x;
  if (validUtf8 && x.find('&') == std::string_view::npos) {
    Check(decoded == x);
    Check(scores::EntityDecode(whole) == x);
  }
}

void CheckStripTags(std::string_view x) {
  const std::string once = scores::StripTags(x);
  Check(once.size() <= x.size());
  Check(scores::StripTags(once) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view x(reinterpret_cast<const char*>(data), size);
  CheckHex(x);
  CheckEntities(x);
  CheckStripTags(x);
  return 0;
}
