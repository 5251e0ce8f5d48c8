#pragma once
// Row kernels of the blitters and the choice between their scalar, SSE2 and AVX2
// versions.
//
// Every kernel works on one row segment of n bytes: colour bytes (red, green, blue per
// pixel) and the matching alpha bytes side by side, so byte k of a segment is blended
// with alpha byte k. A segment always starts at a pixel boundary, which makes byte k
// belong to channel k % 3.
//
// The per-byte rules, for a destination byte d, source byte s and weight t in 0..255:
//   Lerp(d, s, t) = d + floor((s - d) * t / 256)   (always between d and s)
//   AddSat(d, s, t) = min(255, d + floor(s * t / 256))
//   Scaled(t, g) = floor(t * g / 256)               (g = 256 leaves t as it is)
// Written as (d * (256 - t) + s * t) / 256, the blend never leaves 0..65280, which is
// what lets the vector versions work in unsigned 16-bit lanes and still match the
// scalar ones byte for byte.
//
// The scalar kernels are the reference; the vector ones must give identical bytes for
// every input (the differential tests check that).
#include <cstdint>

namespace kav {

enum class BlitPath { Scalar, SSE2, AVX2 };

// The byte rules, shared by every version (static: each file keeps its own copy, so no
// copy compiled for AVX2 can stand in for the others).
static inline std::uint8_t BlendByte(int d, int s, int t) {
  return static_cast<std::uint8_t>((d * (256 - t) + s * t) >> 8);
}
static inline std::uint8_t AddByte(int d, int s, int t) {
  const int v = d + ((s * t) >> 8);
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}
static inline int ScaledWeight(int t, int g) { return (t * g) >> 8; }

// Weights of the four-tap mix of sub-pixel blits: out = (p*s00 + q*s10 + r*s01 + w*s11) >> 8
// with s10 the next pixel to the right and s01 the pixel below; p + q + r + w <= 255.
struct MixWeights {
  int p, q, r, w;
};

struct BlitKernels {
  // Blend with the pixel alpha, in groups of eight bytes from the segment start: a
  // group whose alpha bytes are all 0 stays, one whose alpha bytes are all 255 becomes
  // the source, every other byte (the tail of fewer than eight too) is Lerp(d, s, a).
  void (*blendOpaque)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n);
  // The same grouping for the saturated add; an opaque group becomes min(255, d + s).
  void (*addOpaque)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n);
  // Lerp(d, s, Scaled(a, g)) for g in 1..256.
  void (*blend)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g);
  // AddSat(d, s, Scaled(a, g)) for g in 1..256.
  void (*add)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g);
  // Source first pulled towards the tint: s' = Lerp(s, tint[k % 3], amount), then as
  // blend / add.
  void (*blendTint)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
                    const std::uint8_t tint[3], int amount);
  void (*addTint)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
                  const std::uint8_t tint[3], int amount);
  // Four-tap mix of rows r0 and r1 (the row below) into out; reads n + 3 bytes of each.
  void (*mix)(std::uint8_t* out, const std::uint8_t* r0, const std::uint8_t* r1, int n, MixWeights w);
  // Filled rectangle: d := (color[k % 3] * alpha + (255 - alpha) * d) >> 8.
  void (*fill)(std::uint8_t* d, int n, const std::uint8_t color[3], int alpha);
};

// The kernels of one path. Asking for a path the processor lacks gives the scalar ones.
const BlitKernels& KernelsFor(BlitPath path);
const BlitKernels& ScalarKernels();
const BlitKernels* Sse2Kernels();  // nullptr where the build has no x86 vector code
const BlitKernels* Avx2Kernels();

// True when this build has the path and the processor runs it.
bool BlitPathSupported(BlitPath path);
// The fastest supported path, detected once.
BlitPath BestBlitPath();
// The path the blitters use (the best one until changed). Returns false and leaves the
// choice alone when the path is not supported.
bool SetBlitPath(BlitPath path);
BlitPath ActiveBlitPath();
const BlitKernels& ActiveKernels();
const char* BlitPathName(BlitPath path);

}  // namespace kav
