#pragma once
// The row converters behind DrawToDDrawBack for the usual 32-bit layout ("B8G8R8":
// R << 16 | G << 8 | B, little-endian), exposed so that tests and benchmarks can run
// every one this processor offers, not only the one the engine picks.
#include <cstdint>
#include <vector>

namespace kav {

// Converts n pixels of 24-bit colour (red, green, blue bytes) into n 32-bit words.
using TXrgbRowFunction = void (*)(const std::uint8_t* rgb, std::uint8_t* out, int n);

struct TXrgbRowKernel {
  const char* name;  // "scalar", "ssse3", "avx2"
  TXrgbRowFunction convert;
};

// The kernels this processor can run, the plain one first and the one the engine
// uses last.
std::vector<TXrgbRowKernel> XrgbRowKernels();

}  // namespace kav
