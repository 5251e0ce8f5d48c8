#include "engine/render/KavSurfaceEngine.h"

#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/render/DebugFont.h"
#include "platform/Window.h"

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

TKavSurfaceEngine::TKavSurfaceEngine() { LogEngine().AddHint("TKavSurfaceEngine Created!"); }

TKavSurfaceEngine::~TKavSurfaceEngine() { LogEngine().AddHint("TKavSurfaceEngine Destroyed!"); }

int TKavSurfaceEngine::GetSurfaceIndex(const std::string& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

TKavSurface* TKavSurfaceEngine::GetSurface(const std::string& name) {
  const int i = GetSurfaceIndex(name);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

const TKavSurface* TKavSurfaceEngine::GetSurface(const std::string& name) const {
  const int i = GetSurfaceIndex(name);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

bool TKavSurfaceEngine::CreateSurface(const std::string& name, int width, int height,
                                      const std::string& sourceName, bool hasAlpha,
                                      std::uint8_t alphaFill) {
  if (GetSurfaceIndex(name) >= 0) {
    LogEngine().AddWarning(std::string(kClass) + "CreateSurface(" + name + ",...) - Surface already exists!");
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    LogEngine().AddWarning(std::string(kClass) + "CreateSurface(" + name + ",...) - Bad surface size!");
    return false;
  }
  TKavSurface s;
  s.Name = name;
  s.SourceName = sourceName;
  s.Width = width;
  s.Height = height;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  s.Pixels.assign(bytes, 0);
  if (hasAlpha) s.Alpha.assign(bytes, alphaFill);
  index_[name] = static_cast<int>(surfaces_.size());
  surfaces_.push_back(std::move(s));
  return true;
}

void TKavSurfaceEngine::DeleteSurface(const std::string& name) {
  const int i = GetSurfaceIndex(name);
  if (i < 0) return;
  index_.erase(name);
  const auto last = static_cast<int>(surfaces_.size()) - 1;
  if (i != last) {
    surfaces_[static_cast<std::size_t>(i)] = std::move(surfaces_.back());
    index_[surfaces_[static_cast<std::size_t>(i)].Name] = i;
  }
  surfaces_.pop_back();
}

void TKavSurfaceEngine::GetSurfaceSize(const std::string& name, int& x, int& y) const {
  const TKavSurface* s = GetSurface(name);
  if (!s) {
    x = y = 0;
    LogEngine().AddWarning(std::string(kClass) + "GetSurfaceSize(" + name + ") - Surface does not exists!");
    return;
  }
  x = s->Width;
  y = s->Height;
}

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

bool TKavSurfaceEngine::InitDirectDraw(platform::Presenter& presenter, bool fullScreen, int bitsPerPixel) {
  DDrawRelease();
  if (!presenter.Init(fullScreen, bitsPerPixel)) return false;
  presenter_ = &presenter;
  back_.assign(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight * 3, 0);
  return true;
}

void TKavSurfaceEngine::DDrawRelease() {
  if (presenter_) presenter_->Release();
  presenter_ = nullptr;
}

bool TKavSurfaceEngine::PresentationReady() const { return presenter_ && presenter_->Ready(); }

void TKavSurfaceEngine::DrawToDDrawBack(const std::string& name) {
  if (back_.empty()) return;
  const TKavSurface* s = GetSurface(name);
  if (!s) {
    LogEngine().AddWarning(std::string(kClass) + "DrawToDDrawBack(" + name + ") - Surface does not exists!");
    return;
  }
  const int w = std::min(s->Width, platform::kScreenWidth);
  const int h = std::min(s->Height, platform::kScreenHeight);
  for (int y = 0; y < h; ++y)
    std::copy_n(s->Row(y), w * 3, back_.data() + static_cast<std::size_t>(y) * platform::kScreenWidth * 3);
}

void TKavSurfaceEngine::OutTextToDDrawSurface(int x, int y, const std::string& text, std::uint32_t color) {
  if (back_.empty()) return;
  // Scale 3 with a bold stroke gives glyphs about 24 pixels high, like the overlay's
  // original 24-unit text.
  DrawDebugText(RgbView{back_.data(), platform::kScreenWidth, platform::kScreenHeight}, x, y, text, color, 3, true);
}

void TKavSurfaceEngine::DDrawBackToPrimary(bool /*fullScreen: the presenter letterboxes either way*/) {
  if (PresentationReady()) presenter_->Present(back_.data(), platform::kScreenWidth, platform::kScreenHeight);
}

}  // namespace kav
