// AVX2 row kernels, used only when the processor reports AVX2. This file alone is
// compiled with -mavx2; it holds nothing but static code, so no function compiled here
// can be picked by the linker in place of a plain x86-64 one.
//
// Thirty-two bytes per step (four of the eight-byte groups, one per 64-bit lane); the
// remaining bytes of a row go through the SSE2 loops, whose groups then still start at
// a multiple of eight from the segment start.
#include "engine/render/BlitRows.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "engine/render/BlitRowsSse2Ops.h"

namespace kav {

namespace {

// Unaligned load and store, since rows and their alpha bytes may start at any address.
inline __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// Unpacking and packing both work within 128-bit lanes, so they undo each other.
inline __m256i Lo(__m256i v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
inline __m256i Hi(__m256i v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
inline __m256i Pack(__m256i lo, __m256i hi) { return _mm256_packus_epi16(lo, hi); }

// Computes (d << 8) + (s - d) * t, which may wrap in 16 bits along the way but ends in 0..65280,
// so the low bits are exact: d = 200, s = 100, t = 128 gives 51200 - 12800 = 38400, shifted to
// 150, the same as BlendByte.
inline __m256i Lerp16(__m256i d, __m256i s, __m256i t) {
  const __m256i v = _mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(s, d), t));
  return _mm256_srli_epi16(v, 8);
}
// The product fits in unsigned 16 bits as long as a <= 255 and b <= 256: 255 * 256 = 65280,
// shifted to 255.
inline __m256i MulShift16(__m256i a, __m256i b) { return _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 8); }

// The byte compare marks alpha 255, then the 64-bit compare keeps only lanes whose eight bytes all
// matched. Since i steps by 32 from the segment start, each lane is one of the scalar eight-byte
// groups.
inline __m256i OpaqueGroups(__m256i a) {
  const __m256i ones = _mm256_set1_epi8(-1);
  return _mm256_cmpeq_epi64(_mm256_cmpeq_epi8(a, ones), ones);
}
inline bool AllEqual(__m256i a, __m256i v) { return _mm256_movemask_epi8(_mm256_cmpeq_epi8(a, v)) == -1; }

void BlendOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i av = Load(a + i);
    // Thirty-two zero alpha bytes make four transparent groups, so d stays as it is and is not
    // even loaded.
    if (AllEqual(av, _mm256_setzero_si256())) continue;
    const __m256i sv = Load(s + i);
    if (AllEqual(av, _mm256_set1_epi8(-1))) {
      Store(d + i, sv);
      continue;
    }
    const __m256i dv = Load(d + i);
    const __m256i mixed = Pack(Lerp16(Lo(dv), Lo(sv), Lo(av)), Lerp16(Hi(dv), Hi(sv), Hi(av)));
    // The group mask is needed because Lerp at alpha 255 is not the source: d = 0, s = 255 gives
    // 254, while an opaque group must copy s exactly.
    Store(d + i, _mm256_blendv_epi8(mixed, sv, OpaqueGroups(av)));
  }
  sse2::BlendOpaqueRow(d + i, s + i, a + i, n - i);
}

void AddOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i av = Load(a + i);
    if (AllEqual(av, _mm256_setzero_si256())) continue;
    const __m256i sv = Load(s + i);
    const __m256i part = Pack(MulShift16(Lo(sv), Lo(av)), MulShift16(Hi(sv), Hi(av)));
    // Opaque groups add the whole source, others floor(s * a / 256), which is 0 where a is 0. The
    // saturating add then gives min(255, d + x).
    Store(d + i, _mm256_adds_epu8(Load(d + i), _mm256_blendv_epi8(part, sv, OpaqueGroups(av))));
  }
  sse2::AddOpaqueRow(d + i, s + i, a + i, n - i);
}

template <bool kAdd, bool kTint>
void Weighted(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
              const std::uint8_t tint[3], int amount) {
  // Built even for the untinted variants, where the zero tint it copies is never read.
  const sse2::TintPattern pat(tint);
  const __m256i g16 = _mm256_set1_epi16(static_cast<short>(g));
  const __m256i amount16 = _mm256_set1_epi16(static_cast<short>(amount));
  int i = 0;
  // ph is kept equal to i mod 3 so that pattern byte ph + j has the channel of row byte i + j: i =
  // 0, 32, 64, 96 gives ph = 0, 2, 1, 0. A 32-byte load from ph <= 2 stays within the 40 pattern
  // bytes.
  for (int ph = 0; i + 32 <= n; i += 32, ph = ph == 0 ? 2 : ph - 1) {  // 32 = 2 (mod 3)
    const __m256i av = Load(a + i);
    if (AllEqual(av, _mm256_setzero_si256())) continue;
    __m256i slo = Lo(Load(s + i)), shi = Hi(Load(s + i));
    if constexpr (kTint) {
      const __m256i tv = Load(pat.bytes + ph);
      slo = Lerp16(slo, Lo(tv), amount16);
      shi = Lerp16(shi, Hi(tv), amount16);
    }
    const __m256i wlo = MulShift16(Lo(av), g16), whi = MulShift16(Hi(av), g16);
    const __m256i dv = Load(d + i);
    if constexpr (kAdd)
      Store(d + i, _mm256_adds_epu8(dv, Pack(MulShift16(slo, wlo), MulShift16(shi, whi))));
    else
      Store(d + i, Pack(Lerp16(Lo(dv), slo, wlo), Lerp16(Hi(dv), shi, whi)));
  }
  // Phase i % 3 tells the SSE2 loop which channel its first byte belongs to, so the tint stays
  // aligned with the pixels.
  sse2::WeightedRow<kAdd, kTint>(d + i, s + i, a + i, n - i, g, tint, amount, i % 3);
}

const std::uint8_t kNoTint[3] = {0, 0, 0};

void Blend(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g) {
  Weighted<false, false>(d, s, a, n, g, kNoTint, 0);
}
void Add(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g) {
  Weighted<true, false>(d, s, a, n, g, kNoTint, 0);
}

void Mix(std::uint8_t* out, const std::uint8_t* r0, const std::uint8_t* r1, int n, MixWeights mw) {
  // With p + q + r + w <= 255, the four products sum to at most 255 * 255, so unsigned 16-bit
  // lanes neither wrap nor need saturation.
  const __m256i w[4] = {_mm256_set1_epi16(static_cast<short>(mw.p)), _mm256_set1_epi16(static_cast<short>(mw.q)),
                        _mm256_set1_epi16(static_cast<short>(mw.r)), _mm256_set1_epi16(static_cast<short>(mw.w))};
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    // The loads at +3 read up to byte i + 34, which lies within the n + 3 bytes each row provides
    // because i + 32 <= n.
    const __m256i v[4] = {Load(r0 + i), Load(r0 + i + 3), Load(r1 + i), Load(r1 + i + 3)};
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
      lo = _mm256_add_epi16(lo, _mm256_mullo_epi16(Lo(v[k]), w[k]));
      hi = _mm256_add_epi16(hi, _mm256_mullo_epi16(Hi(v[k]), w[k]));
    }
    Store(out + i, Pack(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
  }
  sse2::MixRow(out + i, r0 + i, r1 + i, n - i, mw);
}

void Fill(std::uint8_t* d, int n, const std::uint8_t color[3], int alpha) {
  const sse2::TintPattern pat(color);
  const __m256i alpha16 = _mm256_set1_epi16(static_cast<short>(alpha));
  // alpha and 255 - alpha sum to 255, so color * alpha + d * keep stays below 65536.
  const __m256i keep16 = _mm256_set1_epi16(static_cast<short>(255 - alpha));
  int i = 0;
  for (int ph = 0; i + 32 <= n; i += 32, ph = ph == 0 ? 2 : ph - 1) {
    const __m256i c = Load(pat.bytes + ph), dv = Load(d + i);
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(Lo(c), alpha16), _mm256_mullo_epi16(Lo(dv), keep16));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(Hi(c), alpha16), _mm256_mullo_epi16(Hi(dv), keep16));
    Store(d + i, Pack(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
  }
  sse2::FillRow(d + i, n - i, color, alpha, i % 3);
}

// The field order must follow BlitKernels. The tinted entries are the template itself, since its
// signature matches.
constexpr BlitKernels kAvx2{BlendOpaque,
                            AddOpaque,
                            Blend,
                            Add,
                            Weighted<false, true>,
                            Weighted<true, true>,
                            Mix,
                            Fill};

}  // namespace

const BlitKernels* Avx2Kernels() { return &kAvx2; }

}  // namespace kav

#else

namespace kav {
// Builds without AVX2 code have no table, so Table never hands out AVX2.
const BlitKernels* Avx2Kernels() { return nullptr; }
}  // namespace kav

#endif
