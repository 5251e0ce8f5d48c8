// Feeds arbitrary bytes to the reader of "PersUltimate.txt". Beyond "never crash", it
// checks that every plan kept is three one-digit numbers and that no more plans are
// kept than the text has lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "game/TGame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kav::LogEngine().MainLog = nullptr;  // no log file for the run
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TGame game;
  game.LoadUltimatePersText(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  Check(game.UltimatePers.size() <= lines);
  for (const TUltimatePers& plan : game.UltimatePers)
    for (std::int32_t v : plan) Check(v >= 0 && v <= 9);
  return 0;
}
