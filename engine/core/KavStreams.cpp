/*
 * CryptStream XORs each byte with a key repeated to 8 bytes. Each full 8-byte block is also
 * bit-transposed and XORed again, so a second pass with the same key restores the input.
 * IsTextStream scans for the first byte that is not text.
 */
#include "engine/core/KavStreams.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"

namespace {

// Bit k of input byte j becomes bit j of output byte k. This transposes the 8x8 bit matrix, and
// applying it twice gives back the input.
void Transpose8(const std::uint8_t b[8], std::uint8_t d[8]) {
  for (int k = 0; k < 8; ++k) {
    std::uint8_t v = 0;
    for (int j = 0; j < 8; ++j) v |= static_cast<std::uint8_t>(((b[j] >> k) & 1u) << j);
    d[k] = v;
  }
}

}  // namespace

void CryptStream(std::string& source, std::string& destination, std::string_view key) {
  if (key.empty()) key = "1";
  std::uint8_t k[8];
  // The key bytes repeat in a cycle: the key "ab" gives a b a b a b a b.
  for (int i = 0; i < 8; ++i) k[i] = static_cast<std::uint8_t>(key[static_cast<std::size_t>(i) % key.size()]);
  std::string out;
  out.reserve(source.size());
  std::size_t pos = 0;
  while (pos < source.size()) {
    const std::size_t n = std::min<std::size_t>(8, source.size() - pos);
    std::uint8_t b[8] = {};
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(source[pos + i]) ^ k[i];
    if (n == 8) {
      std::uint8_t d[8];
      Transpose8(b, d);
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(d[i] ^ k[i]));
    } else {
      // A tail shorter than 8 bytes is only XORed, because the transpose needs a full block.
      out.append(reinterpret_cast<const char*>(b), n);
    }
    pos += n;
  }
  // When both name the same buffer it now holds the result; emptying the source
  // as well would throw the data away.
  const bool sameBuffer = &source == &destination;
  destination = std::move(out);
  if (!sameBuffer) source.clear();
}

bool IsTextStream(std::string_view bytes) {
  kav::LogEngine().AddHint("TextMemoryStream - Start ms.size=" + kav::IntToStr(static_cast<std::int64_t>(bytes.size())));
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 || c == 9 || c == 13 || c == 10) continue;
    kav::LogEngine().AddHint("TextMemoryStream - 1 break");
    return false;
  }
  return true;
}
