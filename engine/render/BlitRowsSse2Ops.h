#pragma once
// SSE2 row loops, shared by the SSE2 kernels and (for the last bytes of a row) by the
// AVX2 ones. Everything here has internal linkage: the file is compiled once per
// instruction set, and no copy may be merged with another by the linker.
//
// A row is processed sixteen bytes at a time, then one more group of eight if there is
// one, then byte by byte. Sixteen bytes are two of the eight-byte groups the opaque
// blends classify, so a vector's 64-bit halves are exactly those groups.
//
// Arithmetic is done in unsigned 16-bit lanes: for the blend, 256*d + (s - d)*t lies in
// 0..65280, so the low 16 bits of the product added to d << 8 give the exact value.
#include <emmintrin.h>

#include <cstdint>

#include "engine/render/BlitRows.h"

namespace kav::sse2 {
namespace {

// Tint pattern: byte j is the tint byte of channel j % 3, long enough for a 32-byte load
// at any phase 0..2.
struct TintPattern {
  alignas(16) std::uint8_t bytes[40];
  explicit TintPattern(const std::uint8_t tint[3]) {
    for (int j = 0; j < 40; ++j) bytes[j] = tint[j % 3];
  }
};

static inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
static inline __m128i Load8(const std::uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
static inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
static inline void Store8(std::uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

static inline __m128i Lo(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
static inline __m128i Hi(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
static inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }

// Lerp in 16-bit lanes (all inputs 0..255).
static inline __m128i Lerp16(__m128i d, __m128i s, __m128i t) {
  const __m128i v = _mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(s, d), t));
  return _mm_srli_epi16(v, 8);
}
// floor(a * b / 256) in 16-bit lanes (a * b <= 65280).
static inline __m128i MulShift16(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }

static inline __m128i Lerp8(__m128i d, __m128i s, __m128i t) {
  return Pack(Lerp16(Lo(d), Lo(s), Lo(t)), Lerp16(Hi(d), Hi(s), Hi(t)));
}

// All-ones in each 64-bit half whose eight bytes of m are all set.
static inline __m128i GroupMask(__m128i m) {
  const __m128i e = _mm_cmpeq_epi32(m, _mm_set1_epi32(-1));
  return _mm_and_si128(e, _mm_shuffle_epi32(e, _MM_SHUFFLE(2, 3, 0, 1)));
}
static inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// ---- pixel-alpha blend and add with the group shortcuts ------------------------

static inline __m128i BlendOpaqueVec(__m128i d, __m128i s, __m128i a) {
  const __m128i opaque = GroupMask(_mm_cmpeq_epi8(a, _mm_set1_epi8(-1)));
  return Select(opaque, s, Lerp8(d, s, a));
}

static inline __m128i AddOpaqueVec(__m128i d, __m128i s, __m128i a) {
  const __m128i opaque = GroupMask(_mm_cmpeq_epi8(a, _mm_set1_epi8(-1)));
  const __m128i part = Pack(MulShift16(Lo(s), Lo(a)), MulShift16(Hi(s), Hi(a)));
  return _mm_adds_epu8(d, Select(opaque, s, part));
}

// Fully transparent sixteen bytes leave d alone, fully opaque ones are the source.
enum Uniform { kMixed, kClear, kSolid };
static inline Uniform Classify(__m128i a) {
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF) return kClear;
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(-1))) == 0xFFFF) return kSolid;
  return kMixed;
}

static inline void BlendOpaqueRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i av = Load(a + i);
    const Uniform u = Classify(av);
    if (u == kClear) continue;
    Store(d + i, u == kSolid ? Load(s + i) : BlendOpaqueVec(Load(d + i), Load(s + i), av));
  }
  if (i + 8 <= n) {
    Store8(d + i, BlendOpaqueVec(Load8(d + i), Load8(s + i), Load8(a + i)));
    i += 8;
  }
  for (; i < n; ++i) d[i] = BlendByte(d[i], s[i], a[i]);
}

static inline void AddOpaqueRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i av = Load(a + i);
    const Uniform u = Classify(av);
    if (u == kClear) continue;
    const __m128i dv = Load(d + i), sv = Load(s + i);
    Store(d + i, u == kSolid ? _mm_adds_epu8(dv, sv) : AddOpaqueVec(dv, sv, av));
  }
  if (i + 8 <= n) {
    Store8(d + i, AddOpaqueVec(Load8(d + i), Load8(s + i), Load8(a + i)));
    i += 8;
  }
  for (; i < n; ++i) d[i] = AddByte(d[i], s[i], a[i]);
}

// ---- weighted blend and add (global alpha), optionally tinted ------------------

struct Weighted {
  __m128i g16, amount16;  // global weight and tint amount in every lane
};

// Source bytes after the tint, in 16-bit lanes.
template <bool kTint>
static inline __m128i Tinted16(__m128i s16, __m128i tint16, const Weighted& w) {
  if constexpr (kTint) return Lerp16(s16, tint16, w.amount16);
  return s16;
}

template <bool kAdd, bool kTint>
static inline __m128i WeightedVec(__m128i d, __m128i s, __m128i a, __m128i tint, const Weighted& w) {
  const __m128i slo = Tinted16<kTint>(Lo(s), Lo(tint), w), shi = Tinted16<kTint>(Hi(s), Hi(tint), w);
  const __m128i wlo = MulShift16(Lo(a), w.g16), whi = MulShift16(Hi(a), w.g16);
  if constexpr (kAdd) return _mm_adds_epu8(d, Pack(MulShift16(slo, wlo), MulShift16(shi, whi)));
  return Pack(Lerp16(Lo(d), slo, wlo), Lerp16(Hi(d), shi, whi));
}

template <bool kAdd, bool kTint>
static inline void WeightedTail(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int from, int n,
                                int g, const std::uint8_t tint[3], int amount, int phase) {
  for (int i = from; i < n; ++i) {
    const int sv = kTint ? BlendByte(s[i], tint[(phase + i) % 3], amount) : s[i];
    d[i] = kAdd ? AddByte(d[i], sv, ScaledWeight(a[i], g)) : BlendByte(d[i], sv, ScaledWeight(a[i], g));
  }
}

// phase: channel of the row's first byte (0 red, 1 green, 2 blue). Sixteen bytes with
// alpha 0 are left alone, which is what the formula gives them too.
template <bool kAdd, bool kTint>
static inline void WeightedRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
                               const std::uint8_t tint[3], int amount, int phase) {
  const TintPattern pat(tint);
  const Weighted w{_mm_set1_epi16(static_cast<short>(g)), _mm_set1_epi16(static_cast<short>(amount))};
  int i = 0;
  for (int ph = phase; i + 16 <= n; i += 16, ph = ph == 2 ? 0 : ph + 1) {
    const __m128i av = Load(a + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(av, _mm_setzero_si128())) == 0xFFFF) continue;
    Store(d + i, WeightedVec<kAdd, kTint>(Load(d + i), Load(s + i), av, Load(pat.bytes + ph), w));
  }
  WeightedTail<kAdd, kTint>(d, s, a, i, n, g, tint, amount, phase);
}

// ---- four-tap mix and filled rectangle ------------------------------------------

static inline __m128i MixVec(const std::uint8_t* r0, const std::uint8_t* r1, const __m128i w[4]) {
  const __m128i a = Load(r0), b = Load(r0 + 3), c = Load(r1), e = Load(r1 + 3);
  const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(Lo(a), w[0]), _mm_mullo_epi16(Lo(b), w[1])),
                                   _mm_add_epi16(_mm_mullo_epi16(Lo(c), w[2]), _mm_mullo_epi16(Lo(e), w[3])));
  const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(Hi(a), w[0]), _mm_mullo_epi16(Hi(b), w[1])),
                                   _mm_add_epi16(_mm_mullo_epi16(Hi(c), w[2]), _mm_mullo_epi16(Hi(e), w[3])));
  return Pack(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

static inline void MixRow(std::uint8_t* out, const std::uint8_t* r0, const std::uint8_t* r1, int n, MixWeights mw) {
  const __m128i w[4] = {_mm_set1_epi16(static_cast<short>(mw.p)), _mm_set1_epi16(static_cast<short>(mw.q)),
                        _mm_set1_epi16(static_cast<short>(mw.r)), _mm_set1_epi16(static_cast<short>(mw.w))};
  int i = 0;
  // Each load reads sixteen bytes from i + 3; the row only guarantees n + 3.
  for (; i + 16 <= n; i += 16) Store(out + i, MixVec(r0 + i, r1 + i, w));
  for (; i < n; ++i)
    out[i] = static_cast<std::uint8_t>((mw.p * r0[i] + mw.q * r0[i + 3] + mw.r * r1[i] + mw.w * r1[i + 3]) >> 8);
}

static inline void FillRow(std::uint8_t* d, int n, const std::uint8_t color[3], int alpha, int phase) {
  const TintPattern pat(color);
  const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i keep16 = _mm_set1_epi16(static_cast<short>(255 - alpha));
  int i = 0;
  for (int ph = phase; i + 16 <= n; i += 16, ph = ph == 2 ? 0 : ph + 1) {
    const __m128i c = Load(pat.bytes + ph), dv = Load(d + i);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(Lo(c), alpha16), _mm_mullo_epi16(Lo(dv), keep16));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(Hi(c), alpha16), _mm_mullo_epi16(Hi(dv), keep16));
    Store(d + i, Pack(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  for (; i < n; ++i)
    d[i] = static_cast<std::uint8_t>((color[(phase + i) % 3] * alpha + (255 - alpha) * d[i]) >> 8);
}

}  // namespace
}  // namespace kav::sse2
