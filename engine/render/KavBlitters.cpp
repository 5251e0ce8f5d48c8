// Drawing operations of the surface engine that combine surfaces.
#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"

namespace kav {

namespace {

const char* kClass = "TKavSurfaceEngine.";

// d + floor((s - d) * t / 256): the blend that always lands between d and s.
inline std::uint8_t Lerp(int d, int s, int t) {
  const int p = (s - d) * t;
  return static_cast<std::uint8_t>(d + (p >= 0 ? p >> 8 : -((-p + 255) >> 8)));
}

inline int Scaled(int t, int g) { return (t * g) >> 8; }

// Clips src rect r at (x, y) against the destination; false when nothing is left.
bool ClipBlit(const TKavSurface& s, const TKavSurface& d, int& x, int& y, TRect& r) {
  if (x >= d.Width || y >= d.Height || r.Right - r.Left + x <= 0 || r.Bottom - r.Top + y <= 0 ||
      r.Left >= s.Width || r.Top >= s.Height)
    return false;
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, s.Width);
  r.Bottom = std::min(r.Bottom, s.Height);
  if (x < 0) { r.Left -= x; x = 0; }
  if (y < 0) { r.Top -= y; y = 0; }
  if (x + (r.Right - r.Left) > d.Width) r.Right = r.Left + d.Width - x;
  if (y + (r.Bottom - r.Top) > d.Height) r.Bottom = r.Top + d.Height - y;
  return r.Right > r.Left && r.Bottom > r.Top;
}

// Full-opacity row: groups of eight bytes that are fully transparent are skipped and
// fully opaque ones copied exactly; everything else blends byte by byte.
void BlendRowOpaque(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    bool all0 = true, all255 = true;
    for (int k = 0; k < 8; ++k) {
      all0 &= a[i + k] == 0;
      all255 &= a[i + k] == 255;
    }
    if (all0) continue;
    if (all255) {
      std::copy(s + i, s + i + 8, d + i);
      continue;
    }
    for (int k = i; k < i + 8; ++k) d[k] = Lerp(d[k], s[k], a[k]);
  }
  for (; i < n; ++i) d[i] = Lerp(d[i], s[i], a[i]);
}

void BlendRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n, int g,
              const std::uint8_t tint[3], int tintAmount) {
  for (int i = 0; i < n; ++i) {
    const int src = tintAmount > 0 ? Lerp(s[i], tint[i % 3], tintAmount) : s[i];
    d[i] = Lerp(d[i], src, Scaled(a[i], g));
  }
}

}  // namespace

void TKavSurfaceEngine::FillSurfaceByValue(const std::string& name, std::uint8_t value) {
  TKavSurface* s = GetSurface(name);
  if (!s) {
    LogEngine().AddWarning(std::string(kClass) + "FillSurfaceByValue(" + name + ",..) - Surface does not exists!");
    return;
  }
  std::fill(s->Pixels.begin(), s->Pixels.end(), value);
}

void TKavSurfaceEngine::DrawRectangle(const std::string& dest, const TRect* rect, std::uint32_t color,
                                      std::uint8_t alpha) {
  if (!rect || alpha == 0) return;
  TKavSurface* d = GetSurface(dest);
  if (!d) {
    LogEngine().AddWarning(std::string(kClass) + "DrawRectangle(" + dest + ",...) - Dest Surface does not exists!");
    return;
  }
  const int l = std::max(rect->Left, 0), t = std::max(rect->Top, 0);
  const int r = std::min(rect->Right, d->Width), b = std::min(rect->Bottom, d->Height);
  if (l >= r || t >= b) return;
  const int c[3] = {static_cast<int>(color & 0xFF) * alpha, static_cast<int>((color >> 8) & 0xFF) * alpha,
                    static_cast<int>((color >> 16) & 0xFF) * alpha};
  const int keep = 255 - alpha;
  for (int y = t; y < b; ++y) {
    std::uint8_t* p = d->Row(y) + l * 3;
    for (int x = l; x < r; ++x, p += 3)
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((c[k] + keep * p[k]) >> 8);
  }
}

void TKavSurfaceEngine::MoveBits(const std::string& src, const std::string& dest) {
  const TKavSurface* s = GetSurface(src);
  if (!s) {
    LogEngine().AddWarning(std::string(kClass) + "MoveBits(" + src + "," + dest + ") - Src Surface does not exists!");
    return;
  }
  TKavSurface* d = GetSurface(dest);
  if (!d) {
    LogEngine().AddWarning(std::string(kClass) + "MoveBits(" + src + "," + dest + ") - Dest Surface does not exists!");
    return;
  }
  if (s->Width == d->Width && s->Height == d->Height) d->Pixels = s->Pixels;
}

void TKavSurfaceEngine::Draw(const std::string& src, const std::string& dest, int x, int y,
                             std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount,
                             const TRect* srcRect) {
  if (alpha == 0) return;
  const TKavSurface* s = GetSurface(src);
  if (!s) {
    LogEngine().AddWarning(std::string(kClass) + "Draw(" + src + "," + dest + ",...) - Src Surface does not exists!");
    return;
  }
  TKavSurface* d = GetSurface(dest);
  if (!d) {
    LogEngine().AddWarning(std::string(kClass) + "Draw(" + src + "," + dest + ",...) - Dest Surface does not exists!");
    return;
  }
  TRect r = srcRect ? *srcRect : TRect{0, 0, s->Width, s->Height};
  if (!ClipBlit(*s, *d, x, y, r)) return;
  // A surface without an alpha plane is opaque.
  const int n = (r.Right - r.Left) * 3;
  std::vector<std::uint8_t> opaque;
  if (!s->HasAlpha()) opaque.assign(static_cast<std::size_t>(n), 255);
  const std::uint8_t tint[3] = {static_cast<std::uint8_t>(tintColor), static_cast<std::uint8_t>(tintColor >> 8),
                                static_cast<std::uint8_t>(tintColor >> 16)};
  for (int j = 0; j < r.Bottom - r.Top; ++j) {
    const std::size_t so = (static_cast<std::size_t>(r.Top + j) * s->Width + r.Left) * 3;
    const std::uint8_t* sp = s->Pixels.data() + so;
    const std::uint8_t* ap = s->HasAlpha() ? s->Alpha.data() + so : opaque.data();
    std::uint8_t* dp = d->Row(y + j) + x * 3;
    if (tintAmount == 0 && alpha == 255)
      BlendRowOpaque(dp, sp, ap, n);
    else
      BlendRow(dp, sp, ap, n, alpha, tint, tintAmount);
  }
}

}  // namespace kav
