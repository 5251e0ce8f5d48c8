// Feeds arbitrary text to the path-script language (and to the periodic expression
// reader). The first byte picks the dimension, the rest is the script. Beyond "never
// crash", it checks that
// - a script never raises, and a periodic expression raises only TKavFxError,
// - the durations stay non-negative and a copy evaluates exactly as its source,
// - moving key points and recomputing handles works on whatever path came out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavMorphFunc.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(kav::TKavVector a, kav::TKavVector b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

constexpr std::uint32_t kTimes[] = {0, 1, 499, 500, 999, 1000, 1001, 2500, 65536, 2147483648u, 4294967295u};

void CheckCopy(const kav::TKavPiecewiseFunc& f) {
  kav::TKavPiecewiseFunc copy;
  Check(copy.Assign(&f));
  Check(copy.TotalDuration() == f.TotalDuration());
  Check(copy.KeyPointTotal() == f.KeyPointTotal());
  for (std::uint32_t t : kTimes) Check(Same(copy.GetValue(t), f.GetValue(t)));
}

void Exercise(kav::TKavPiecewiseFunc& f) {
  const int points = f.KeyPointTotal();
  for (int k = 0; k <= points + 1 && k < 64; ++k) {
    const float to[3] = {static_cast<float>(k), -1.5f, 2.0f};
    f.TrySetParam(k, to);
    f.UpdateHandles(k, 0.3f, -0.7f, 1.5f, 0.5f);
  }
  for (std::uint32_t t : kTimes) (void)f.GetValue(t);
  Check(f.TotalDuration() >= 0);
}

void Periodic(std::string_view text) {
  kav::TKavPeriodicFunc p;
  try {
    p.SetExpression(0, text);
  } catch (const kav::TKavFxError&) {
  }
  for (std::uint32_t t : kTimes) (void)p.GetValue(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view script(reinterpret_cast<const char*>(data) + 1, size - 1);
  kav::TKavPiecewiseFunc f;
  f.SetDim(data[0] % 3 + 1);
  f.ApplyScript(script);
  Check(f.TotalDuration() >= 0);
  CheckCopy(f);
  f.ApplyScript(script);  // a second script appends
  CheckCopy(f);
  Exercise(f);
  f.ClearPath();
  Check(f.Pieces().empty() && f.TotalDuration() == 0 && f.KeyPointCount() == 0);
  Periodic(script);
  return 0;
}
