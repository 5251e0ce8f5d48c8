// Drawing operations of the surface engine that combine surfaces.
//
// Index:
//   helpers ............ warnings, clipping, alpha rows, same-surface sources
//   Draw, DrawAdd ...... integer-position blits (row kernels from BlitRows.h)
//   DrawReal(Add) ...... sub-pixel blits with the four-tap mix
//   DrawFlat(Tile), DrawCorners, MoveBits
//   DrawRectangle, DrawLine(Add)
//   fills and alpha-plane operations, BlurAlphaChannel, BlackAndWhite, DrawFrame,
//   FlipHorizontal
//
// Surfaces without an alpha plane read as opaque. Operations that write alpha give
// such a surface an opaque plane first.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/BlitRows.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/SurfaceClip.h"

namespace kav {

namespace {

const std::string kClass = "TKavSurfaceEngine.";
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// ---- helpers ------------------------------------------------------------------

void WarnMissing(const std::string& op, const std::string& args, const char* what) {
  LogEngine().AddWarning(kClass + op + "(" + args + ") - " + what + " Surface does not exists!");
}

// Looks up a source and a destination, the source first. A warning names both and
// then tail (",..." or the pass count) inside its parentheses.
bool FindPair(TKavSurfaceEngine& e, const char* op, const std::string& src, const std::string& dest,
              const std::string& tail, const TKavSurface*& s, TKavSurface*& d) {
  s = e.GetSurface(src);
  if (!s) {
    WarnMissing(op, src + "," + dest + tail, "Src");
    return false;
  }
  d = e.GetSurface(dest);
  if (!d) {
    WarnMissing(op, src + "," + dest + tail, "Dest");
    return false;
  }
  return true;
}

TKavSurface* FindOne(TKavSurfaceEngine& e, const char* op, const std::string& name, const char* tail) {
  TKavSurface* s = e.GetSurface(name);
  if (!s) LogEngine().AddWarning(kClass + op + "(" + name + tail + ") - Surface does not exists!");
  return s;
}

TKavSurface* FindDest(TKavSurfaceEngine& e, const char* op, const std::string& dest) {
  TKavSurface* d = e.GetSurface(dest);
  if (!d) WarnMissing(op, dest + ",...", "Dest");
  return d;
}

const std::string kDots = ",...";

TRect Whole(const TKavSurface& s) { return TRect{0, 0, s.Width, s.Height}; }

std::size_t Offset(const TKavSurface& s, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.Width) + static_cast<std::size_t>(x)) * 3;
}

// n bytes of 255: the alpha of a surface without an alpha plane.
const std::uint8_t* OpaqueBytes(std::size_t n) {
  static std::vector<std::uint8_t> bytes;
  if (bytes.size() < n) bytes.assign(n, 255);
  return bytes.data();
}

const std::uint8_t* AlphaAt(const TKavSurface& s, std::size_t offset, std::size_t n) {
  return s.HasAlpha() ? s.Alpha.data() + offset : OpaqueBytes(n);
}

std::vector<std::uint8_t>& EnsureAlpha(TKavSurface& s) {
  if (!s.HasAlpha()) s.Alpha.assign(s.Pixels.size(), 255);
  return s.Alpha;
}

// Drawing a surface onto itself reads from a snapshot, so the result does not depend
// on the order in which rows and bytes are written.
class SourceView {
 public:
  SourceView(const TKavSurface& s, const TKavSurface& d) : s_(&s) {
    if (&s == &d) {
      copy_ = s;
      s_ = &copy_;
    }
  }
  const TKavSurface& operator*() const { return *s_; }
  const TKavSurface* operator->() const { return s_; }

 private:
  const TKavSurface* s_;
  TKavSurface copy_;
};

void TintBytes(std::uint32_t color, std::uint8_t out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(color >> (8 * k));
}

// Blends one row segment by the rules of Draw / DrawAdd. grouped: full opacity without
// tint, the eight-byte group rules; otherwise g is the global weight (256: the pixel
// alpha itself).
struct RowBlend {
  const BlitKernels& k;
  bool add;
  bool grouped;
  int g;
  std::uint8_t tint[3];
  int amount;

  void operator()(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int n) const {
    if (grouped)
      (add ? k.addOpaque : k.blendOpaque)(d, s, a, n);
    else if (amount == 0)
      (add ? k.add : k.blend)(d, s, a, n, g);
    else
      (add ? k.addTint : k.blendTint)(d, s, a, n, g, tint, amount);
  }
};

RowBlend MakeRowBlend(bool add, bool grouped, int g, std::uint32_t tintColor, int amount) {
  RowBlend b{ActiveKernels(), add, grouped, g, {}, amount};
  TintBytes(tintColor, b.tint);
  return b;
}

// ---- Draw, DrawAdd ------------------------------------------------------------------

void BlitAt(const TKavSurface& src, TKavSurface& d, int x, int y, TRect r, std::uint8_t alpha,
            std::uint32_t tintColor, std::uint8_t tintAmount, bool add) {
  if (alpha == 0) return;
  const SourceView s(src, d);
  if (!ClipBlit(*s, d, x, y, r)) return;
  const bool grouped = tintAmount == 0 && alpha == 255;
  const RowBlend blend = MakeRowBlend(add, grouped, alpha, tintColor, tintAmount);
  const int n = (r.Right - r.Left) * 3;
  for (int j = 0; j < r.Bottom - r.Top; ++j) {
    const std::size_t so = Offset(*s, r.Left, r.Top + j);
    blend(d.Pixels.data() + Offset(d, x, y + j), s->Pixels.data() + so, AlphaAt(*s, so, n), n);
  }
}

void DrawOrAdd(TKavSurfaceEngine& e, const char* op, const std::string& src, const std::string& dest, int x,
               int y, std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount, const TRect* srcRect,
               bool add) {
  if (alpha == 0) return;
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(e, op, src, dest, kDots, s, d)) return;
  BlitAt(*s, *d, x, y, srcRect ? *srcRect : Whole(*s), alpha, tintColor, tintAmount, add);
}

// ---- DrawReal, DrawRealAdd ------------------------------------------------------------

// Integer part and fraction of a sub-pixel position: below zero the integer part is
// the next lower whole number, so the fraction lies in [0, 1) there as well. (Taking
// Trunc(v) - 1 also for whole negative numbers would put their fraction at 1 and drop
// the picture's first column or row at exactly those positions.)
double RealIntPart(double v) { return v >= 0 ? std::trunc(v) : std::floor(v); }
double Frac(double v) { return v - std::trunc(v); }

struct RealPlacement {
  TRect r;       // source pixels taking part (the last row and column only as taps)
  int dx, dy;    // destination of r's corner
  MixWeights w;  // p, q, r, w of the four taps
};

// Where a sub-pixel blit lands, which source pixels take part and their tap weights;
// false when nothing is drawn.
bool PlaceReal(const TKavSurface& s, const TKavSurface& d, double x, double y, const TRect* srcRect,
               RealPlacement& out) {
  double xi = RealIntPart(x), yi = RealIntPart(y);
  if (!(xi + s.Width > 0 && yi + s.Height > 0 && xi < kScreenWidth && yi < kScreenHeight)) return false;
  TRect r = srcRect ? *srcRect : Whole(s);
  long long left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  long long right = std::min(r.Right, s.Width), bottom = std::min(r.Bottom, s.Height);
  double px = x, py = y;
  if (x < 0) left += static_cast<long long>(-xi), px = x - xi, xi = 0;
  if (y < 0) top += static_cast<long long>(-yi), py = y - yi, yi = 0;
  const auto xl = static_cast<long long>(xi), yl = static_cast<long long>(yi);
  if (xl + (right - left) > d.Width) right = left + d.Width - xl;
  if (yl + (bottom - top) > d.Height) bottom = top + d.Height - yl;
  if (right - left < 2 || bottom - top < 2) return false;  // positive size, less the last row and column
  const double fx = Frac(px), fy = Frac(py);
  out.w = MixWeights{static_cast<int>(std::floor(255 * fx * fy)), static_cast<int>(std::floor(255 * (1 - fx) * fy)),
                     static_cast<int>(std::floor(255 * fx * (1 - fy))),
                     static_cast<int>(std::floor(255 * (1 - fx) * (1 - fy)))};
  out.r = TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  out.dx = static_cast<int>(std::trunc(px));
  out.dy = static_cast<int>(std::trunc(py));
  return true;
}

void BlitReal(const TKavSurface& src, TKavSurface& d, double x, double y, std::uint8_t alpha,
              std::uint32_t tintColor, std::uint8_t tintAmount, const TRect* srcRect, bool add) {
  const SourceView s(src, d);
  RealPlacement pl{};
  if (!PlaceReal(*s, d, x, y, srcRect, pl)) return;
  const BlitKernels& k = ActiveKernels();
  const int g = tintAmount == 0 && alpha == 255 ? 256 : alpha;
  const RowBlend blend = MakeRowBlend(add, false, g, tintColor, tintAmount);
  const int n = (pl.r.Right - pl.r.Left - 1) * 3;
  static std::vector<std::uint8_t> colour, opacity;  // main thread only
  colour.resize(static_cast<std::size_t>(n));
  opacity.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < pl.r.Bottom - pl.r.Top - 1; ++j) {
    const std::size_t o0 = Offset(*s, pl.r.Left, pl.r.Top + j), o1 = Offset(*s, pl.r.Left, pl.r.Top + j + 1);
    k.mix(colour.data(), s->Pixels.data() + o0, s->Pixels.data() + o1, n, pl.w);
    k.mix(opacity.data(), AlphaAt(*s, o0, n + 3), AlphaAt(*s, o1, n + 3), n, pl.w);
    blend(d.Pixels.data() + Offset(d, pl.dx, pl.dy + j), colour.data(), opacity.data(), n);
  }
}

void DrawRealOrAdd(TKavSurfaceEngine& e, const char* op, const std::string& src, const std::string& dest,
                   double x, double y, std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount,
                   const TRect* srcRect, bool add) {
  if (alpha == 0) return;
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(e, op, src, dest, kDots, s, d)) return;
  if (!std::isfinite(x) || !std::isfinite(y)) {
    LogEngine().AddWarning(kClass + op + "(" + src + "," + dest + ",...) - Position is not a number!");
    return;
  }
  BlitReal(*s, *d, x, y, alpha, tintColor, tintAmount, srcRect, add);
}

// ---- DrawFlat, DrawFlatTile, DrawCorners ----------------------------------------------

void FlatAt(const TKavSurface& src, TKavSurface& d, int x, int y, TRect r) {
  const SourceView s(src, d);
  if (!ClipBlit(*s, d, x, y, r)) return;
  const std::size_t n = static_cast<std::size_t>(r.Right - r.Left) * 3;
  for (int j = 0; j < r.Bottom - r.Top; ++j)
    std::memcpy(d.Pixels.data() + Offset(d, x, y + j), s->Pixels.data() + Offset(*s, r.Left, r.Top + j), n);
}

int WrapInto(int v, int size) {
  const int m = v % size;
  return m < 0 ? m + size : m;
}

// ---- lines --------------------------------------------------------------------------

// Round half to even, independent of the floating-point environment.
double RoundHalfEven(double v) {
  const double f = std::floor(v), diff = v - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

class LinePlotter {
 public:
  LinePlotter(TKavSurface& d, std::uint8_t alpha, std::uint32_t color, bool add, bool steep)
      : d_(d), alpha_(alpha), add_(add), steep_(steep) {
    TintBytes(color, color_);
  }

  // Plots (major, minor) with the given coverage; column 0 and row 0 stay untouched.
  void Plot(double major, double minor, double coverage) const {
    const double px = steep_ ? minor : major, py = steep_ ? major : minor;
    if (!(px > 0 && px < d_.Width && py > 0 && py < d_.Height)) return;
    const int c = static_cast<int>(RoundHalfEven(alpha_ * coverage));
    if (c <= 0) return;  // no coverage: the pixel is not part of the line
    std::uint8_t* p = d_.Pixels.data() + Offset(d_, static_cast<int>(px), static_cast<int>(py));
    for (int k = 0; k < 3; ++k)
      p[k] = add_ ? AddByte(p[k], color_[k], c) : static_cast<std::uint8_t>((color_[k] * c + (255 - c) * p[k]) >> 8);
  }

  double MajorLimit() const { return steep_ ? d_.Height : d_.Width; }

 private:
  TKavSurface& d_;
  std::uint8_t alpha_;
  std::uint8_t color_[3];
  bool add_;
  bool steep_;
};

// Xiaolin Wu's line. Coordinates are finite.
void WuLine(TKavSurface& d, std::uint8_t alpha, double x1, double y1, double x2, double y2, std::uint32_t color,
            bool add) {
  if (x1 == x2 && y1 == y2) return;
  const bool steep = std::fabs(y2 - y1) > std::fabs(x2 - x1);
  if (steep) std::swap(x1, y1), std::swap(x2, y2);
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const double gradient = (y2 - y1) / (x2 - x1);
  const LinePlotter plot(d, alpha, color, add, steep);
  auto endPoint = [&](double x, double y, bool first, double& yEnd) {
    const double xEnd = std::floor(x + 0.5);
    yEnd = y + gradient * (xEnd - x);
    const double gap = first ? 1 - (x + 0.5 - std::floor(x + 0.5)) : x + 0.5 - std::floor(x + 0.5);
    const double fy = yEnd - std::floor(yEnd);
    plot.Plot(xEnd, std::floor(yEnd), (1 - fy) * gap);
    plot.Plot(xEnd, std::floor(yEnd) + 1, fy * gap);
    return xEnd;
  };
  double yEnd1 = 0, yEnd2 = 0;
  const double xStart = endPoint(x1, y1, true, yEnd1);
  const double xStop = endPoint(x2, y2, false, yEnd2);
  // Only the part of the run that can land inside the surface is walked.
  const double from = std::max(xStart + 1, 1.0), to = std::min(xStop - 1, plot.MajorLimit() - 1);
  for (double x = from; x <= to; x += 1) {
    const double y = yEnd1 + gradient * (x - xStart);
    const double fy = y - std::floor(y);
    plot.Plot(x, std::floor(y), 1 - fy);
    plot.Plot(x, std::floor(y) + 1, fy);
  }
}

void LineOp(TKavSurfaceEngine& e, const char* op, const std::string& dest, std::uint8_t alpha, double x1,
            double y1, double x2, double y2, std::uint32_t color, bool add) {
  TKavSurface* d = FindDest(e, op, dest);
  if (!d) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    LogEngine().AddWarning(kClass + op + "(" + dest + ",...) - Coordinates are not numbers!");
    return;
  }
  WuLine(*d, alpha, x1, y1, x2, y2, color, add);
}

// ---- blur and frame -----------------------------------------------------------------

// One pass: every byte := (right + left + up + down) >> 2 of its pixel's neighbours,
// a neighbour outside the surface replaced by the byte itself.
void BlurPass(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, int w, int h) {
  const std::size_t row = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* c = in.data() + row * static_cast<std::size_t>(y);
    const std::uint8_t* up = y > 0 ? c - row : c;
    const std::uint8_t* down = y + 1 < h ? c + row : c;
    std::uint8_t* o = out.data() + row * static_cast<std::size_t>(y);
    for (std::size_t b = 0; b < row; ++b) {
      const int left = b >= 3 ? c[b - 3] : c[b];
      const int right = b + 3 < row ? c[b + 3] : c[b];
      o[b] = static_cast<std::uint8_t>((left + right + up[b] + down[b]) >> 2);
    }
  }
}

// One pass over both planes of a pixel at once: six bytes a pixel, the colour in
// bytes 0-2 and the alpha in 3-5, so that one loop per row does the work of two.
void BlurPassWide(const std::uint8_t* in, std::uint8_t* out, int w, int h) {
  const std::size_t row = static_cast<std::size_t>(w) * 6;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* c = in + row * static_cast<std::size_t>(y);
    const std::uint8_t* up = y > 0 ? c - row : c;
    const std::uint8_t* down = y + 1 < h ? c + row : c;
    std::uint8_t* o = out + row * static_cast<std::size_t>(y);
    const std::size_t edge = std::min<std::size_t>(6, row);
    for (std::size_t b = 0; b < edge; ++b) {  // the first pixel: its left is itself
      const int right = b + 6 < row ? c[b + 6] : c[b];
      o[b] = static_cast<std::uint8_t>((c[b] + right + up[b] + down[b]) >> 2);
    }
    for (std::size_t b = 6; b + 6 < row; ++b)
      o[b] = static_cast<std::uint8_t>((c[b - 6] + c[b + 6] + up[b] + down[b]) >> 2);
    for (std::size_t b = std::max<std::size_t>(row, 12) - 6; b < row; ++b)  // the last pixel
      o[b] = static_cast<std::uint8_t>((c[b - 6] + c[b] + up[b] + down[b]) >> 2);
  }
}

std::vector<std::uint8_t> Blurred(std::vector<std::uint8_t> plane, int w, int h, int passes) {
  std::vector<std::uint8_t> work(plane.size(), 0);
  for (int i = 0; i < passes; ++i) {
    BlurPass(plane, work, w, h);
    plane.swap(work);
  }
  return plane;
}

// Glow ramp: 0 outside low..high, rising from low to the peak at mid, falling to 0 at
// high. Quotients round half to even. A rising ramp of no width is the peak at low.
int RampQuotient(int num, int den) {
  const int q = num / den, rem = num % den;
  if (2 * rem > den || (2 * rem == den && q % 2 != 0)) return q + 1;
  return q;
}

std::vector<std::uint8_t> FrameTable(int low, int mid, int high, int peak) {
  std::vector<std::uint8_t> t(256, 0);
  for (int v = 0; v < 256; ++v) {
    if (v < low || v > high) continue;
    int out = 0;
    if (v > mid)
      out = RampQuotient(peak * (high - v), high - mid);
    else
      out = mid == low ? peak : RampQuotient(peak * (v - low), mid - low);
    t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(out);
  }
  return t;
}

// The alpha plane of a frame around s: s's alpha at (radius + 1, radius + 1), 0 around.
TKavSurface FrameShape(const TKavSurface& s, int radius) {
  TKavSurface shape;
  shape.Width = s.Width + 2 * radius + 2;
  shape.Height = s.Height + 2 * radius + 2;
  shape.Alpha.assign(static_cast<std::size_t>(shape.Width) * static_cast<std::size_t>(shape.Height) * 3, 0);
  const std::size_t n = static_cast<std::size_t>(s.Width) * 3;
  for (int y = 0; y < s.Height; ++y)
    std::memcpy(shape.Alpha.data() + Offset(shape, radius + 1, radius + 1 + y), AlphaAt(s, Offset(s, 0, y), n), n);
  return shape;
}

// dest alpha := table[blurred] (at least the unblurred shape withSource), dest colour
// := color, over the part of dest the frame covers.
void PaintFrame(const TKavSurface& shape, const std::vector<std::uint8_t>& blurred,
                const std::vector<std::uint8_t>& table, std::uint32_t color, bool withSource, TKavSurface& d) {
  std::uint8_t c[3];
  TintBytes(color, c);
  std::vector<std::uint8_t>& alpha = EnsureAlpha(d);
  const int w = std::min(shape.Width, d.Width), h = std::min(shape.Height, d.Height);
  for (int y = 0; y < h; ++y) {
    const std::size_t fo = Offset(shape, 0, y), dO = Offset(d, 0, y);
    for (std::size_t b = 0; b < static_cast<std::size_t>(w) * 3; ++b) {
      const std::uint8_t v = table[blurred[fo + b]];
      alpha[dO + b] = withSource ? std::max(v, shape.Alpha[fo + b]) : v;
      d.Pixels[dO + b] = c[b % 3];
    }
  }
}

void FlipRow(std::uint8_t* p, int w) {
  for (int l = 0, r = w - 1; l < r; ++l, --r)
    for (int k = 0; k < 3; ++k) std::swap(p[l * 3 + k], p[r * 3 + k]);
}

}  // namespace

// ---- public operations ----------------------------------------------------------------

void TKavSurfaceEngine::Draw(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha,
                             std::uint32_t tintColor, std::uint8_t tintAmount, const TRect* srcRect) {
  DrawOrAdd(*this, "Draw", src, dest, x, y, alpha, tintColor, tintAmount, srcRect, false);
}

void TKavSurfaceEngine::DrawAdd(const std::string& src, const std::string& dest, int x, int y,
                                std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount,
                                const TRect* srcRect) {
  DrawOrAdd(*this, "DrawAdd", src, dest, x, y, alpha, tintColor, tintAmount, srcRect, true);
}

void TKavSurfaceEngine::DrawReal(const std::string& src, const std::string& dest, double x, double y,
                                 std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount,
                                 const TRect* srcRect) {
  DrawRealOrAdd(*this, "DrawReal", src, dest, x, y, alpha, tintColor, tintAmount, srcRect, false);
}

void TKavSurfaceEngine::DrawRealAdd(const std::string& src, const std::string& dest, double x, double y,
                                    std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount,
                                    const TRect* srcRect) {
  DrawRealOrAdd(*this, "DrawRealAdd", src, dest, x, y, alpha, tintColor, tintAmount, srcRect, true);
}

void TKavSurfaceEngine::DrawFlat(const std::string& src, const std::string& dest, int x, int y,
                                 const TRect* srcRect) {
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "DrawFlat", src, dest, kDots, s, d)) return;
  FlatAt(*s, *d, x, y, srcRect ? *srcRect : Whole(*s));
}

// Four flat copies; the offsets wrap into the destination, so any scroll position
// tiles the whole surface.
void TKavSurfaceEngine::DrawFlatTile(const std::string& src, const std::string& dest, int offsetX, int offsetY) {
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "DrawFlatTile", src, dest, kDots, s, d)) return;
  const int wd = d->Width, hd = d->Height, ws = s->Width, hs = s->Height;
  const int ox = WrapInto(offsetX, wd), oy = WrapInto(offsetY, hd);
  FlatAt(*s, *d, ox, oy, TRect{0, 0, wd - ox, hd - oy});
  FlatAt(*s, *d, ox, 0, TRect{0, hd - oy, wd - ox, hs});
  FlatAt(*s, *d, 0, oy, TRect{wd - ox, 0, ws, hd - oy});
  FlatAt(*s, *d, 0, 0, TRect{wd - ox, hd - oy, ws, hs});
}

void TKavSurfaceEngine::DrawCorners(const std::string& src, const std::string& dest, int x, int y, int width,
                                    int height, std::uint8_t alpha, std::uint32_t tintColor,
                                    std::uint8_t tintAmount) {
  if (width <= 1 || height <= 1) return;
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "DrawCorners", src, dest, kDots, s, d)) return;
  const int hw = width / 2, hh = height / 2, ws = s->Width, hs = s->Height;
  const auto corner = [&](TRect r, int cx, int cy) { BlitAt(*s, *d, cx, cy, r, alpha, tintColor, tintAmount, false); };
  corner(TRect{0, 0, hw, hh}, x, y);
  corner(TRect{ws - hw, 0, ws, hh}, x + hw, y);
  corner(TRect{0, hs - hh, hw, hs}, x, y + hh);
  corner(TRect{ws - hw, hs - hh, ws, hs}, x + hw, y + hh);
}

void TKavSurfaceEngine::MoveBits(const std::string& src, const std::string& dest) {
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "MoveBits", src, dest, "", s, d)) return;
  if (s->Width == d->Width && s->Height == d->Height && s != d)
    std::copy(s->Pixels.begin(), s->Pixels.end(), d->Pixels.begin());
}

void TKavSurfaceEngine::DrawRectangle(const std::string& dest, const TRect* rect, std::uint32_t color,
                                      std::uint8_t alpha) {
  if (!rect || alpha == 0) return;
  TKavSurface* d = FindDest(*this, "DrawRectangle", dest);
  if (!d) return;
  const int l = std::max(rect->Left, 0), t = std::max(rect->Top, 0);
  const int r = std::min(rect->Right, d->Width), b = std::min(rect->Bottom, d->Height);
  if (l >= r || t >= b) return;
  std::uint8_t c[3];
  TintBytes(color, c);
  const BlitKernels& k = ActiveKernels();
  for (int y = t; y < b; ++y) k.fill(d->Pixels.data() + Offset(*d, l, y), (r - l) * 3, c, alpha);
}

void TKavSurfaceEngine::DrawLine(const std::string& dest, std::uint8_t alpha, double x1, double y1, double x2,
                                 double y2, std::uint32_t color) {
  LineOp(*this, "DrawLine", dest, alpha, x1, y1, x2, y2, color, false);
}

void TKavSurfaceEngine::DrawLineAdd(const std::string& dest, std::uint8_t alpha, double x1, double y1, double x2,
                                    double y2, std::uint32_t color) {
  LineOp(*this, "DrawLineAdd", dest, alpha, x1, y1, x2, y2, color, true);
}

void TKavSurfaceEngine::FillSurfaceByValue(const std::string& name, std::uint8_t value) {
  TKavSurface* s = FindOne(*this, "FillSurfaceByValue", name, ",..");
  if (s) std::fill(s->Pixels.begin(), s->Pixels.end(), value);
}

// A rectangle reaching outside the surface is clipped to it.
void TKavSurfaceEngine::FillAlphaChannelByValue(const std::string& name, std::uint8_t value, const TRect* rect) {
  TKavSurface* s = FindOne(*this, "FillAlphaChannelByValue", name, ",...");
  if (!s) return;
  std::vector<std::uint8_t>& alpha = EnsureAlpha(*s);
  const TRect r = rect ? *rect : Whole(*s);
  const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
  const int rr = std::min(r.Right, s->Width), b = std::min(r.Bottom, s->Height);
  if (l >= rr || t >= b) return;
  for (int y = t; y < b; ++y) std::memset(alpha.data() + Offset(*s, l, y), value, static_cast<std::size_t>(rr - l) * 3);
}

void TKavSurfaceEngine::CopyAlphaChannel(const std::string& src, const std::string& dest, int x, int y,
                                         const TRect* srcRect) {
  const TKavSurface* found = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "CopyAlphaChannel", src, dest, "", found, d)) return;
  const SourceView s(*found, *d);
  TRect r = srcRect ? *srcRect : Whole(*s);
  if (!ClipBlit(*s, *d, x, y, r)) return;
  std::vector<std::uint8_t>& alpha = EnsureAlpha(*d);
  const std::size_t n = static_cast<std::size_t>(r.Right - r.Left) * 3;
  for (int j = 0; j < r.Bottom - r.Top; ++j) {
    const std::size_t so = Offset(*s, r.Left, r.Top + j);
    std::memcpy(alpha.data() + Offset(*d, x, y + j), AlphaAt(*s, so, n), n);
  }
}

void TKavSurfaceEngine::SwapAlphaChannel(const std::string& name) {
  TKavSurface* s = FindOne(*this, "SwapAlphaChannel", name, "");
  if (!s) return;
  EnsureAlpha(*s);
  s->Pixels.swap(s->Alpha);
}

void TKavSurfaceEngine::BlurAlphaChannel(const std::string& src, const std::string& dest, int passes) {
  if (passes <= 0) return;
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  std::string tail = ",";
  tail += IntToStr(passes);
  if (!FindPair(*this, "BlurAlphaChannel", src, dest, tail, s, d)) return;
  const std::vector<std::uint8_t> plane =
      s->HasAlpha() ? s->Alpha : std::vector<std::uint8_t>(s->Pixels.size(), 255);
  const std::vector<std::uint8_t> result = Blurred(plane, s->Width, s->Height, passes);
  std::vector<std::uint8_t>& alpha = EnsureAlpha(*d);
  const int w = std::min(s->Width, d->Width), h = std::min(s->Height, d->Height);
  for (int y = 0; y < h; ++y)
    std::memcpy(alpha.data() + Offset(*d, 0, y), result.data() + Offset(*s, 0, y), static_cast<std::size_t>(w) * 3);
}

// The planes are woven into one work plane of six bytes a pixel, blurred there and
// unwoven into dest.
void TKavSurfaceEngine::BlurSurface(const std::string& src, const std::string& dest, int passes) {
  if (passes <= 0) return;
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "BlurSurface", src, dest, "," + IntToStr(passes), s, d)) return;
  const std::size_t n = static_cast<std::size_t>(s->Width) * static_cast<std::size_t>(s->Height);
  std::vector<std::uint8_t> plane(n * 6), work(n * 6);
  const std::uint8_t* alpha = AlphaAt(*s, 0, n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(&plane[i * 6], &s->Pixels[i * 3], 3);
    std::memcpy(&plane[i * 6 + 3], alpha + i * 3, 3);
  }
  for (int i = 0; i < passes; ++i) {
    BlurPassWide(plane.data(), work.data(), s->Width, s->Height);
    plane.swap(work);
  }
  const bool withAlpha = s->HasAlpha() || d->HasAlpha();
  if (withAlpha) EnsureAlpha(*d);
  const int w = std::min(s->Width, d->Width), h = std::min(s->Height, d->Height);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = plane.data() + static_cast<std::size_t>(y) * s->Width * 6;
    std::uint8_t* colour = d->Pixels.data() + Offset(*d, 0, y);
    std::uint8_t* shape = withAlpha ? d->Alpha.data() + Offset(*d, 0, y) : nullptr;
    for (int x = 0; x < w; ++x, from += 6, colour += 3) {
      std::memcpy(colour, from, 3);
      if (shape != nullptr) std::memcpy(shape + static_cast<std::size_t>(x) * 3, from + 3, 3);
    }
  }
}

void TKavSurfaceEngine::BlackAndWhite(const std::string& src, const std::string& dest) {
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "BlackAndWhite", src, dest, "", s, d)) return;
  const int w = std::min(s->Width, d->Width), h = std::min(s->Height, d->Height);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* sp = s->Pixels.data() + Offset(*s, 0, y);
    std::uint8_t* dp = d->Pixels.data() + Offset(*d, 0, y);
    for (int x = 0; x < w * 3; x += 3) {
      const auto grey = static_cast<std::uint8_t>((sp[x] + sp[x + 1] + sp[x + 2]) / 3);
      dp[x] = dp[x + 1] = dp[x + 2] = grey;
    }
  }
}

// The shape's alpha is placed with a margin of radius + 1 on every side, blurred
// radius times, mapped through the ramp and written with the frame colour into dest.
// A negative radius counts as 0; a frame larger than any surface may be is refused.
void TKavSurfaceEngine::DrawFrame(const std::string& src, const std::string& dest, std::uint32_t color, int radius,
                                  int low, int mid, int high, std::uint8_t peak, bool withSource) {
  if (!(low <= mid && mid <= high)) return;
  const TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "DrawFrame", src, dest, kDots, s, d)) return;
  radius = std::max(radius, 0);
  if (s->Width + 2LL * radius + 2 > kMaxSurfaceSide || s->Height + 2LL * radius + 2 > kMaxSurfaceSide) {
    LogEngine().AddWarning(kClass + "DrawFrame(" + src + "," + dest + ",...) - Frame is too large!");
    return;
  }
  const TKavSurface shape = FrameShape(*s, radius);
  const std::vector<std::uint8_t> blurred =
      radius > 0 ? Blurred(shape.Alpha, shape.Width, shape.Height, radius) : shape.Alpha;
  PaintFrame(shape, blurred, FrameTable(low, mid, high, peak), color, withSource, *d);
  if (withSource) BlitAt(*s, *d, radius + 1, radius + 1, Whole(*s), 255, 0, 0, false);
}

void TKavSurfaceEngine::FlipHorizontal(const std::string& name) {
  TKavSurface* s = FindOne(*this, "FlipHorizontal", name, "");
  if (!s) return;
  for (int y = 0; y < s->Height; ++y) {
    FlipRow(s->Pixels.data() + Offset(*s, 0, y), s->Width);
    if (s->HasAlpha()) FlipRow(s->Alpha.data() + Offset(*s, 0, y), s->Width);
  }
}

}  // namespace kav
