// Presentation: memory surfaces converted into the presenter's back buffer (16 or 32
// bits per pixel), overlay text on it, and the back buffer to the screen.
//
// The conversion writes straight into the back buffer in one pass over the source
// rows, with no 24-bit copy of the frame in between (overlay text is drawn onto the
// converted pixels instead). The usual 32-bit layout ("B8G8R8", R << 16 | G << 8 | B)
// has byte-shuffle row loops (SSSE3, AVX2, chosen at run time; KavPresentRows.h), the
// usual 16-bit layout (B5G6R5) a loop with fixed shifts, and every other layout goes
// through the shift formulas.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/DebugFont.h"
#include "engine/render/KavPresentRows.h"
#include "engine/render/KavSurfaceEngine.h"
#include "platform/Window.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KAV_PRESENT_X86 1
#endif

namespace kav {

namespace {

const char* kClass = "TKavSurfaceEngine.";

using Format = TKavSurfaceEngine::TDisplayFormat;

// ---- Format description ------------------------------------------------------

int LowestSetBit(std::uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

// Channels in order of increasing shift, each as its letter and bit count ("B8G8R8").
std::string FormatName(const Format& f) {
  struct Channel {
    int shift;
    char letter;
    int bits;
  };
  Channel c[3] = {{f.RShift, 'R', f.RBits}, {f.GShift, 'G', f.GBits}, {f.BShift, 'B', f.BBits}};
  std::stable_sort(std::begin(c), std::end(c), [](const Channel& a, const Channel& b) { return a.shift < b.shift; });
  std::string name;
  for (const Channel& ch : c) {
    name += ch.letter;
    name += static_cast<char>('0' + std::clamp(ch.bits, 0, 9));
  }
  return name;
}

// ---- Pixel conversion ------------------------------------------------------------

enum class Kind { None, Xrgb32, Shifted32, Rgb565, Shifted16 };

// Everything the row loops need, taken from the format once per call.
struct Converter {
  Kind kind = Kind::None;
  int rDrop = 0, gDrop = 0, bDrop = 0;  // 8 - bits: low bits the 16-bit format truncates
  int rShift = 0, gShift = 0, bShift = 0;
  int bytesPerPixel = 0;
};

Converter MakeConverter(const Format& f) {
  Converter c;
  c.rShift = f.RShift;
  c.gShift = f.GShift;
  c.bShift = f.BShift;
  if (f.BitsPerPixel == 32) {
    c.kind = f.Name == "B8G8R8" ? Kind::Xrgb32 : Kind::Shifted32;
    c.bytesPerPixel = 4;
  } else if (f.BitsPerPixel == 16) {
    c.kind = f.Name == "B5G6R5" ? Kind::Rgb565 : Kind::Shifted16;
    c.bytesPerPixel = 2;
    // Counts above 8 cannot widen an 8-bit channel; they keep all its bits.
    c.rDrop = 8 - std::min(f.RBits, 8);
    c.gDrop = 8 - std::min(f.GBits, 8);
    c.bDrop = 8 - std::min(f.BBits, 8);
  }
  return c;
}

inline std::uint32_t PixelValue(const Converter& c, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  switch (c.kind) {
    case Kind::Xrgb32: return r << 16 | g << 8 | b;
    case Kind::Shifted32: return r << c.rShift | g << c.gShift | b << c.bShift;
    case Kind::Rgb565:
    case Kind::Shifted16:
      return (r >> c.rDrop) << c.rShift | (g >> c.gDrop) << c.gShift | (b >> c.bDrop) << c.bShift;
    case Kind::None: break;
  }
  return 0;
}

inline void StorePixel(const Converter& c, std::uint8_t* dst, std::uint32_t value) {
  if (c.bytesPerPixel == 4) {
    std::memcpy(dst, &value, 4);
  } else {
    const auto v16 = static_cast<std::uint16_t>(value);
    std::memcpy(dst, &v16, 2);
  }
}

void ConvertRowXrgbScalar(const std::uint8_t* src, std::uint8_t* dst, int n) {
  for (int i = 0; i < n; ++i, src += 3, dst += 4) {
    const std::uint32_t v = std::uint32_t{src[0]} << 16 | std::uint32_t{src[1]} << 8 | src[2];
    std::memcpy(dst, &v, 4);
  }
}

#ifdef KAV_PRESENT_X86
// Sixteen pixels per step: three 16-byte loads give 48 colour bytes, four shuffles
// turn each run of 4 pixels (R, G, B) into 4 little-endian words (B, G, R, 0).
__attribute__((target("ssse3"))) void ConvertRowXrgbSsse3(const std::uint8_t* src, std::uint8_t* dst, int n) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
  int i = 0;
  for (; i + 16 <= n; i += 16, src += 48, dst += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(a, order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), _mm_shuffle_epi8(_mm_srli_si128(c, 4), order));
  }
  ConvertRowXrgbScalar(src, dst, n - i);
}

// The same shuffle on two 4-pixel groups per 32-byte register: half as many stores.
// The fourth group is taken from the third load shifted, so no byte past the 48 of
// the sixteen pixels is read.
__attribute__((target("avx2"))) void ConvertRowXrgbAvx2(const std::uint8_t* src, std::uint8_t* dst, int n) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128,  //
                                         2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
  int i = 0;
  for (; i + 16 <= n; i += 16, src += 48, dst += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 24));
    const __m128i d = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32)), 4);
    const __m256i ab = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
    const __m256i cd = _mm256_inserti128_si256(_mm256_castsi128_si256(c), d, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(ab, order));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), _mm256_shuffle_epi8(cd, order));
  }
  ConvertRowXrgbScalar(src, dst, n - i);
}
#endif

TXrgbRowFunction XrgbRowFunction() {
  static const TXrgbRowFunction chosen = XrgbRowKernels().back().convert;
  return chosen;
}

// The general layouts, with the format's shifts held in locals for the loop.
void ConvertRowShifted32(const Converter& c, const std::uint8_t* src, std::uint8_t* dst, int n) {
  const int rs = c.rShift, gs = c.gShift, bs = c.bShift;
  for (int i = 0; i < n; ++i, src += 3, dst += 4) {
    const std::uint32_t v = std::uint32_t{src[0]} << rs | std::uint32_t{src[1]} << gs | std::uint32_t{src[2]} << bs;
    std::memcpy(dst, &v, 4);
  }
}

void ConvertRowShifted16(const Converter& c, const std::uint8_t* src, std::uint8_t* dst, int n) {
  const int rd = c.rDrop, gd = c.gDrop, bd = c.bDrop, rs = c.rShift, gs = c.gShift, bs = c.bShift;
  for (int i = 0; i < n; ++i, src += 3, dst += 2) {
    const auto v = static_cast<std::uint16_t>((src[0] >> rd) << rs | (src[1] >> gd) << gs | (src[2] >> bd) << bs);
    std::memcpy(dst, &v, 2);
  }
}

// The usual 16-bit layout with its shifts known to the compiler.
void ConvertRowRgb565(const std::uint8_t* src, std::uint8_t* dst, int n) {
  for (int i = 0; i < n; ++i, src += 3, dst += 2) {
    const auto v = static_cast<std::uint16_t>((src[0] & 0xF8) << 8 | (src[1] & 0xFC) << 3 | src[2] >> 3);
    std::memcpy(dst, &v, 2);
  }
}

void ConvertRow(const Converter& c, const std::uint8_t* src, std::uint8_t* dst, int n) {
  switch (c.kind) {
    case Kind::Rgb565: return ConvertRowRgb565(src, dst, n);
    case Kind::Xrgb32: return XrgbRowFunction()(src, dst, n);
    case Kind::Shifted32: return ConvertRowShifted32(c, src, dst, n);
    case Kind::Shifted16: return ConvertRowShifted16(c, src, dst, n);
    case Kind::None: return;
  }
}

// ---- Clipping ----------------------------------------------------------------------

// The blits' clipping: r is cut to the source, moved right/down when (x, y) is left
// of or above the display, and cut to the display. False when nothing is left.
// 64-bit arithmetic, so that no position or rectangle can overflow.
bool ClipToDisplay(const TKavSurface& s, int width, int height, std::int64_t& x, std::int64_t& y, TRect& r) {
  std::int64_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  std::int64_t right = std::min(r.Right, s.Width), bottom = std::min(r.Bottom, s.Height);
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  if (x >= width || y >= height) return false;
  right = std::min(right, left + (width - x));
  bottom = std::min(bottom, top + (height - y));
  if (right <= left || bottom <= top) return false;
  r = TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  return true;
}

void ConvertRect(const Converter& c, const TKavSurface& s, const TRect& r, const platform::PixelBuffer& b,
                 std::int64_t x, std::int64_t y) {
  const int n = r.Right - r.Left;
  for (int j = r.Top; j < r.Bottom; ++j) {
    const std::uint8_t* src = s.Row(j) + static_cast<std::size_t>(r.Left) * 3;
    std::uint8_t* dst = b.pixels + (y + j - r.Top) * b.pitch + x * c.bytesPerPixel;
    ConvertRow(c, src, dst, n);
  }
}

}  // namespace

std::vector<TXrgbRowKernel> XrgbRowKernels() {
  std::vector<TXrgbRowKernel> kernels = {{"scalar", ConvertRowXrgbScalar}};
#ifdef KAV_PRESENT_X86
  if (__builtin_cpu_supports("ssse3")) kernels.push_back({"ssse3", ConvertRowXrgbSsse3});
  if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", ConvertRowXrgbAvx2});
#endif
  return kernels;
}


// ---- Set-up and release ------------------------------------------------------------

bool TKavSurfaceEngine::InitDirectDraw(platform::Presenter& presenter, bool fullScreen, int bitsPerPixel,
                                       std::string* errorText) {
  if (errorText) errorText->clear();
  if (presenter_) presenter_->Release();
  presenter_ = nullptr;
  format_ = TDisplayFormat{};
  if (!presenter.Init(fullScreen, bitsPerPixel)) {
    const std::string reason = presenter.LastError();
    if (errorText) *errorText = reason;
    // The frame decides what a failure means (it retries with 16 bits per pixel).
    LogEngine().AddHint(std::string(kClass) + "InitDirectDraw - Failed : " + reason);
    return false;
  }
  presenter_ = &presenter;
  LogEngine().AddHint(std::string(kClass) + (fullScreen ? "InitDirectDraw for full screen - Done"
                                                        : "InitDirectDraw for windowed mode - Done"));
  return true;
}

void TKavSurfaceEngine::DetectPixelFormat() {
  format_ = TDisplayFormat{};
  if (!presenter_) return;
  const platform::PixelFormat pf = presenter_->Format();
  TDisplayFormat f;
  f.BitsPerPixel = pf.bitsPerPixel;
  f.RMask = pf.redMask;
  f.GMask = pf.greenMask;
  f.BMask = pf.blueMask;
  f.RShift = LowestSetBit(f.RMask);
  f.GShift = LowestSetBit(f.GMask);
  f.BShift = LowestSetBit(f.BMask);
  if (f.BitsPerPixel == 16) {
    f.RBits = std::popcount(f.RMask & 0xFFFFu);
    f.GBits = std::popcount(f.GMask & 0xFFFFu);
    f.BBits = std::popcount(f.BMask & 0xFFFFu);
  } else {
    f.RBits = f.GBits = f.BBits = 8;
  }
  f.Name = FormatName(f);
  format_ = f;
}

void TKavSurfaceEngine::DDrawRelease() {
  if (presenter_) presenter_->Release();
  presenter_ = nullptr;
  format_ = TDisplayFormat{};
  LogEngine().AddHint(std::string(kClass) + "DDrawRelease - Done");
}

bool TKavSurfaceEngine::PresentationReady() const { return presenter_ && presenter_->Ready(); }

void TKavSurfaceEngine::RestoreDDrawSurfaces() {
  if (!presenter_) return;
  if (!presenter_->Restore()) {
    LogEngine().AddError(std::string(kClass) + "RestoreDDrawSurfaces - Failed : " + presenter_->LastError());
    return;
  }
  DetectPixelFormat();
}

// ---- Per frame ---------------------------------------------------------------------

void TKavSurfaceEngine::DrawToDDrawBack(const std::string& name, int x, int y, const TRect* srcRect) {
  try {
    const TKavSurface* s = GetSurface(name);
    if (!s) {
      LogEngine().AddWarning(std::string(kClass) + "DrawToDDrawSurface(" + name + ",..) - Surface does not exists!");
      return;
    }
    if (!PresentationReady()) return;
    if (format_.BitsPerPixel == 0) DetectPixelFormat();
    const Converter c = MakeConverter(format_);
    if (c.kind == Kind::None) return;
    TRect r = srcRect ? *srcRect : TRect{0, 0, s->Width, s->Height};
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;  // inverted or empty
    platform::PixelBuffer b;
    if (!presenter_->Lock(b)) return;
    std::int64_t px = x, py = y;
    if (ClipToDisplay(*s, b.width, b.height, px, py, r)) ConvertRect(c, *s, r, b, px, py);
    presenter_->Unlock();
  } catch (const std::exception&) {
    LogEngine().AddError(std::string(kClass) + "DrawToDDrawBack (" + name + ")");
  }
}

// The debug font draws into a 24-bit picture; the text is drawn white onto a black
// mask of its clipped box, and every white mask pixel becomes the colour in the
// display format. Only the text's own pixels change.
void TKavSurfaceEngine::OutTextToDDrawSurface(int x, int y, const std::string& text, std::uint32_t color,
                                              int height) {
  if (!PresentationReady() || text.empty()) return;
  if (format_.BitsPerPixel == 0) DetectPixelFormat();
  const Converter c = MakeConverter(format_);
  if (c.kind == Kind::None) return;
  platform::PixelBuffer b;
  if (!presenter_->Lock(b)) {
    LogEngine().AddError(std::string(kClass) + "OutTextToDDrawSurface() - Error getting DC!");
    return;
  }
  const int scale = std::max(1, height / 8);
  const std::int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + DebugTextWidth(text, scale, true), b.width);
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t{y} + std::int64_t{DebugFontMetrics::kGlyphHeight} * scale, b.height);
  if (x1 > x0 && y1 > y0) {
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h * 3, 0);
    DrawDebugText(RgbView{mask.data(), w, h}, static_cast<int>(x - x0), static_cast<int>(y - y0), text, 0xFFFFFF,
                  scale, true);
    const std::uint32_t value = PixelValue(c, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    for (int j = 0; j < h; ++j) {
      const std::uint8_t* m = mask.data() + static_cast<std::size_t>(j) * w * 3;
      std::uint8_t* dst = b.pixels + (y0 + j) * b.pitch + x0 * c.bytesPerPixel;
      for (int i = 0; i < w; ++i, m += 3, dst += c.bytesPerPixel)
        if (m[0] != 0) StorePixel(c, dst, value);
    }
  }
  presenter_->Unlock();
}

void TKavSurfaceEngine::DDrawBackToPrimary(bool /*fullScreen: the presenter letterboxes either way*/) {
  try {
    // A frame that cannot be shown is simply missed; the next one tries again.
    if (PresentationReady()) presenter_->Present();
  } catch (const std::exception&) {
    LogEngine().AddError(std::string(kClass) + "DDrawBackToPrimary");
  }
}

}  // namespace kav
