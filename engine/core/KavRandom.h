#pragma once
// The game's random generator: the 32-bit linear congruential generator
// seed := seed * 134775813 + 1, a draw in 0..n-1 being the upper 32 bits of seed * n.
// One process-wide seed, so a fixed seed replays a run exactly.
#include <cstdint>

namespace kav {

void RandSeed(std::uint32_t seed);
std::uint32_t GetRandSeed();
// 0..n-1; 0 when n <= 0.
int Random(int n);
// 0 <= r < 1.
double RandomFloat();

// A generator of its own with the same sequence as the shared one: a part of the game
// whose draws must not depend on what else draws (frame timing, effects) keeps one.
class TKavRandom {
 public:
  void Seed(std::uint32_t seed) { seed_ = seed; }
  std::uint32_t GetSeed() const { return seed_; }
  // 0..n-1; 0 when n <= 0.
  int Random(int n);

 private:
  std::uint32_t seed_ = 0;
};

}  // namespace kav
