/*
 * The shared generator and TKavRandom take the same step, and each draw advances the seed once
 * first, so a draw with n <= 0 still uses up one step.
 */
#include "engine/core/KavRandom.h"

namespace kav {

namespace {
std::uint32_t g_seed = 0;
void Step() { g_seed = g_seed * 134775813u + 1u; }
}  // namespace

void RandSeed(std::uint32_t seed) { g_seed = seed; }
std::uint32_t GetRandSeed() { return g_seed; }

int Random(int n) {
  Step();
  if (n <= 0) return 0;
  // Maps the seed into 0..n-1: a seed of 2^31 with n 10 gives (2^31 * 10) >> 32 = 5.
  return static_cast<int>((static_cast<std::uint64_t>(g_seed) * static_cast<std::uint32_t>(n)) >> 32);
}

double RandomFloat() {
  Step();
  return static_cast<double>(g_seed) / 4294967296.0;
}

int TKavRandom::Random(int n) {
  seed_ = seed_ * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int>((static_cast<std::uint64_t>(seed_) * static_cast<std::uint32_t>(n)) >> 32);
}

}  // namespace kav
