// Feeds arbitrary bytes through the path a scrambled data file takes: the text test,
// unscrambling when the bytes are not text, and the XML reader. Beyond "never crash"
// it checks that
// - scrambling is its own inverse for any bytes and keys, keeps the length, and only
//   XORs a tail shorter than 8 bytes;
// - the text test says "text" exactly when no byte is a control byte other than tab,
//   CR and LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStreams.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool AllText(std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

void CheckRoundTrip(std::string_view input, std::string_view key) {
  std::string source(input), once, twice;
  CryptStream(source, once, key);
  Check(source.empty());
  Check(once.size() == input.size());
  if (input.size() < 8) {
    const std::string_view k = key.empty() ? std::string_view("1") : key;
    for (std::size_t i = 0; i < input.size(); ++i)
      Check(static_cast<unsigned char>(once[i] ^ input[i]) ==
            static_cast<unsigned char>(k[i % k.size()]));
  }
  CryptStream(once, twice, key);
  Check(twice == input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The text test logs two hints per call; keep the fuzzer off the disk.
  kav::LogEngine().MainLog = nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The parameters file's key, the empty key, and a key taken from the input itself.
  CheckRoundTrip(input, "qmvrx82<");
  CheckRoundTrip(input, "");
  CheckRoundTrip(input, input.substr(0, size % 9));

  const bool text = IsTextStream(input);
  Check(text == AllText(input));
  std::string bytes(input), plain;
  if (text) {
    plain = std::move(bytes);
  } else {
    CryptStream(bytes, plain, "qmvrx82<");
  }
  kav::TKavParser parser;
  parser.LoadFromString(plain);
  return 0;
}
