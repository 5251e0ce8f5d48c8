// SSE2 row kernels (every x86-64 processor has SSE2).
#include "engine/render/BlitRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include "engine/render/BlitRowsSse2Ops.h"

namespace kav {

namespace {

// Every SSE2 kernel forwards to the shared loops, the same ones the AVX2 kernels use for their
// last bytes.
void BlendOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  sse2::BlendOpaqueRow(d, s, a, n);
}

void AddOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  sse2::AddOpaqueRow(d, s, a, n);
}

// Only fills the tint argument of the untinted loops, which never read it.
const std::uint8_t kNoTint[3] = {0, 0, 0};

void Blend(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g) {
  // Phase 0 because a segment starts at a pixel boundary, so its first byte is channel 0.
  sse2::WeightedRow<false, false>(d, s, a, n, g, kNoTint, 0, 0);
}

void Add(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g) {
  sse2::WeightedRow<true, false>(d, s, a, n, g, kNoTint, 0, 0);
}

void BlendTint(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
               const std::uint8_t tint[3], int amount) {
  sse2::WeightedRow<false, true>(d, s, a, n, g, tint, amount, 0);
}

void AddTint(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
             const std::uint8_t tint[3], int amount) {
  sse2::WeightedRow<true, true>(d, s, a, n, g, tint, amount, 0);
}

void Mix(std::uint8_t* out, const std::uint8_t* r0, const std::uint8_t* r1, int n, MixWeights w) {
  sse2::MixRow(out, r0, r1, n, w);
}

void Fill(std::uint8_t* d, int n, const std::uint8_t color[3], int alpha) { sse2::FillRow(d, n, color, alpha, 0); }

// Entries are listed in the order of the BlitKernels fields.
constexpr BlitKernels kSse2{BlendOpaque, AddOpaque, Blend, Add, BlendTint, AddTint, Mix, Fill};

}  // namespace

const BlitKernels* Sse2Kernels() { return &kSse2; }

}  // namespace kav

#else

namespace kav {
// Without x86 vector code there is no table, so SSE2 counts as unsupported and BestBlitPath falls
// back to Scalar.
const BlitKernels* Sse2Kernels() { return nullptr; }
}  // namespace kav

#endif
