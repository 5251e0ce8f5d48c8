// Scalar row kernels: the reference every vector version must match byte for byte.
#include "engine/render/BlitRows.h"

namespace kav {

namespace {

enum class Group { Transparent, Opaque, Mixed };

// Sorts eight alpha bytes: all 0 is transparent, all 255 is opaque, anything else is mixed.
Group Classify(const std::uint8_t* a) {
  bool all0 = true, all255 = true;
  for (int k = 0; k < 8; ++k) {
    all0 = all0 && a[k] == 0;
    all255 = all255 && a[k] == 255;
  }
  return all0 ? Group::Transparent : (all255 ? Group::Opaque : Group::Mixed);
}

void BlendOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const Group g = Classify(a + i);
    if (g == Group::Transparent) continue;
    // Only a fully opaque group copies the source. Inside a mixed group, a byte with alpha 255
    // still goes through Lerp, so d = 0, s = 255 gives 254.
    for (int k = i; k < i + 8; ++k) d[k] = g == Group::Opaque ? s[k] : BlendByte(d[k], s[k], a[k]);
  }
  // The last fewer than eight bytes get no shortcut, whatever their alpha.
  for (; i < n; ++i) d[i] = BlendByte(d[i], s[i], a[i]);
}

void AddOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const Group g = Classify(a + i);
    if (g == Group::Transparent) continue;
    for (int k = i; k < i + 8; ++k) {
      const int sum = d[k] + s[k];
      // An opaque group adds the full source, a mixed one adds floor(s * a / 256): d = 200, s =
      // 100, a = 128 gives 250.
      d[k] = g == Group::Opaque ? static_cast<std::uint8_t>(sum > 255 ? 255 : sum) : AddByte(d[k], s[k], a[k]);
    }
  }
  for (; i < n; ++i) d[i] = AddByte(d[i], s[i], a[i]);
}

void Blend(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g) {
  for (int i = 0; i < n; ++i) d[i] = BlendByte(d[i], s[i], ScaledWeight(a[i], g));
}

void Add(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g) {
  for (int i = 0; i < n; ++i) d[i] = AddByte(d[i], s[i], ScaledWeight(a[i], g));
}

void BlendTint(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
               const std::uint8_t tint[3], int amount) {
  // The tint is applied first, with i % 3 as the channel because the segment starts at a pixel
  // boundary; the result is then weighted as in Blend.
  for (int i = 0; i < n; ++i)
    d[i] = BlendByte(d[i], BlendByte(s[i], tint[i % 3], amount), ScaledWeight(a[i], g));
}

void AddTint(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
             const std::uint8_t tint[3], int amount) {
  for (int i = 0; i < n; ++i)
    d[i] = AddByte(d[i], BlendByte(s[i], tint[i % 3], amount), ScaledWeight(a[i], g));
}

void Mix(std::uint8_t* out, const std::uint8_t* r0, const std::uint8_t* r1, int n, MixWeights w) {
  // Index i + 3 is the same channel of the next pixel, so each row is read for n + 3 bytes.
  for (int i = 0; i < n; ++i)
    out[i] = static_cast<std::uint8_t>((w.p * r0[i] + w.q * r0[i + 3] + w.r * r1[i] + w.w * r1[i + 3]) >> 8);
}

void Fill(std::uint8_t* d, int n, const std::uint8_t color[3], int alpha) {
  // color 200, alpha 128, d 100 gives (25600 + 12700) >> 8 = 149.
  for (int i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>((color[i % 3] * alpha + (255 - alpha) * d[i]) >> 8);
}

// Initialiser order must follow the BlitKernels fields.
constexpr BlitKernels kScalar{BlendOpaque, AddOpaque, Blend, Add, BlendTint, AddTint, Mix, Fill};

}  // namespace

const BlitKernels& ScalarKernels() { return kScalar; }

}  // namespace kav
