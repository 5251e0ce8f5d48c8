// Rotation and zoom, normal maps, bump-mapped lighting and the 3 x 3 shader of the
// surface engine.
//
// Index:
//   helpers ..................... warnings, Draw's clipping, same-surface snapshots
//   RotoZoomSurface(Pos) ........ 16.16 fixed-point inverse mapping, nearest or bilinear
//   ConvertSurfaceToNormalMap ... gradients and run lengths in the colour plane
//   DrawBumpFlat ................ light picture looked up through the normal map
//   CreateShaderOfSurface ....... nine weights per pixel from its colour
//   DrawShader .................. weighted 3 x 3 neighbourhood of dest, blended back
//
// Surfaces without an alpha plane read as opaque; the copy mode of the rotation gives
// a destination without one an opaque plane before it writes alpha.
#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/SurfaceClip.h"

namespace kav {

namespace {

using i64 = long long;

const std::string kClass = "TKavSurfaceEngine.";

// ---- helpers ------------------------------------------------------------------

// "TKavSurfaceEngine.<op>(<args>,...) - <which> Surface does not exists!"
void WarnMissing(const char* op, const std::string& args, const char* which) {
  LogEngine().AddWarning(kClass + op + "(" + args + ",...) - " + which + " Surface does not exists!");
}

TKavSurface* FindOne(TKavSurfaceEngine& e, const char* op, const std::string& name) {
  TKavSurface* s = e.GetSurface(name);
  if (!s) LogEngine().AddWarning(kClass + op + "(" + name + ") - Surface does not exists!");
  return s;
}

// Looks up src, then dest; warns about the first one missing.
bool FindPair(TKavSurfaceEngine& e, const char* op, const std::string& src, const std::string& dest,
              TKavSurface*& s, TKavSurface*& d) {
  s = e.GetSurface(src);
  if (!s) {
    WarnMissing(op, src + "," + dest, "Src");
    return false;
  }
  d = e.GetSurface(dest);
  if (!d) {
    WarnMissing(op, src + "," + dest, "Dest");
    return false;
  }
  return true;
}

std::size_t Offset(const TKavSurface& s, i64 x, i64 y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.Width) + static_cast<std::size_t>(x)) * 3;
}

std::uint8_t AlphaOf(const TKavSurface& s, std::size_t offset) { return s.HasAlpha() ? s.Alpha[offset] : 255; }

TRect Whole(const TKavSurface& s) { return TRect{0, 0, s.Width, s.Height}; }

// r intersected with the bounds of s; false when nothing is left.
bool IntersectSource(const TKavSurface& s, TRect& r) {
  r = TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, s.Width), std::min(r.Bottom, s.Height)};
  return r.Left < r.Right && r.Top < r.Bottom;
}

// A surface that is read while another one is written: when both are the same, the
// reads come from a snapshot taken before the first write.
class ReadView {
 public:
  ReadView(const TKavSurface& s, const TKavSurface& written) : s_(&s) {
    if (&s == &written) {
      copy_.emplace(s);
      s_ = &*copy_;
    }
  }
  const TKavSurface& operator*() const { return *s_; }
  const TKavSurface* operator->() const { return s_; }

 private:
  const TKavSurface* s_;
  std::optional<TKavSurface> copy_;
};

// ---- RotoZoomSurface, RotoZoomSurfacePos ------------------------------------------

constexpr i64 kOne = 65536;  // 1.0 in 16.16
constexpr i64 kHalf = 32768;
// Side limit of RotoZoomSurfacePos's square. Only the part inside dest is visited; the
// limit keeps every 16.16 product far inside 64 bits for absurd zooms.
constexpr double kMaxSquare = 1 << 30;

// Column and row steps of the inverse mapping; false when nothing is to be drawn.
bool RotationSteps(double angle, double zoom, i64& dx, i64& dy) {
  if (!(zoom >= 0.001)) return false;
  const double s = 1.0 / zoom;
  const double theta = angle * std::numbers::pi / 180.0;
  dx = static_cast<i64>(std::nearbyint(s * std::cos(theta) * kOne));
  dy = static_cast<i64>(std::nearbyint(s * std::sin(theta) * kOne));
  return true;
}

// Angles and zooms that are not numbers get one warning and draw nothing.
bool NumbersFit(const char* op, const std::string& src, const std::string& dest, double angle, double zoom) {
  if (std::isfinite(angle) && !std::isnan(zoom)) return true;
  LogEngine().AddWarning(kClass + op + "(" + src + "," + dest + ",...) - Bad angle or zoom!");
  return false;
}

struct RotoJob {
  const TKavSurface* s;  // source surface
  TRect r;               // source area inside s, not empty
  i64 left, top;         // destination position of the target area's corner
  i64 wt, ht;            // target area size
  i64 dx, dy;            // 16.16 steps
  bool smooth, copy;
};

struct Sample {
  int c[3];
  int a;
};

// Nearest sample at 16.16 (sx, sy) of the source area; false outside.
bool SampleNearest(const RotoJob& j, i64 sx, i64 sy, Sample& out) {
  const i64 ix = sx >> 16, iy = sy >> 16;
  if (ix < 0 || iy < 0 || ix >= j.r.Right - j.r.Left || iy >= j.r.Bottom - j.r.Top) return false;
  const std::size_t o = Offset(*j.s, j.r.Left + ix, j.r.Top + iy);
  for (int k = 0; k < 3; ++k) out.c[k] = j.s->Pixels[o + k];
  out.a = AlphaOf(*j.s, o);
  return true;
}

// Bilinear sample; taps outside the source area have alpha 0 and the colour of the
// destination pixel `under`.
bool SampleSmooth(const RotoJob& j, i64 sx, i64 sy, const std::uint8_t* under, Sample& out) {
  const i64 ix = sx >> 16, iy = sy >> 16;
  const i64 ws = j.r.Right - j.r.Left, hs = j.r.Bottom - j.r.Top;
  if (ix < -1 || iy < -1 || ix >= ws || iy >= hs) return false;
  const i64 fx = sx & 0xFFFF, fy = sy & 0xFFFF;
  int tap[4][4];  // (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1): colour bytes, alpha
  for (int t = 0; t < 4; ++t) {
    const i64 tx = ix + (t & 1), ty = iy + (t >> 1);
    if (tx >= 0 && ty >= 0 && tx < ws && ty < hs) {
      const std::size_t o = Offset(*j.s, j.r.Left + tx, j.r.Top + ty);
      for (int k = 0; k < 3; ++k) tap[t][k] = j.s->Pixels[o + k];
      tap[t][3] = AlphaOf(*j.s, o);
    } else {
      for (int k = 0; k < 3; ++k) tap[t][k] = under[k];
      tap[t][3] = 0;
    }
  }
  int mixed[4];
  for (int k = 0; k < 4; ++k) {
    const i64 top = tap[0][k] + (((tap[1][k] - tap[0][k]) * fx) >> 16);
    const i64 bottom = tap[2][k] + (((tap[3][k] - tap[2][k]) * fx) >> 16);
    mixed[k] = static_cast<int>(top + (((bottom - top) * fy) >> 16));
  }
  for (int k = 0; k < 3; ++k) out.c[k] = mixed[k];
  out.a = mixed[3];
  return true;
}

void PutSample(TKavSurface& d, std::size_t o, const Sample& p, bool copy) {
  std::uint8_t* c = d.Pixels.data() + o;
  if (copy) {
    if (p.a == 0) return;
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(p.c[k]);
    for (int k = 0; k < 3; ++k) d.Alpha[o + k] = static_cast<std::uint8_t>(p.a);
  } else if (p.a == 255) {
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(p.c[k]);
  } else if (p.a != 0) {
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>((p.c[k] * p.a + (255 - p.a) * c[k]) >> 8);
  }
}

// Walks the part of the target area inside d. Target pixel (col, row) reads the
// source at sx = cx + dx (col - cx) + dy (cy - row) + (Ws - Wt) / 2 and
// sy = cy + dy (col - cx) - dx (cy - row) + (Hs - Ht) / 2, all in 16.16.
void RotoZoom(RotoJob j, TKavSurface& d) {
  const ReadView view(*j.s, d);
  j.s = &*view;
  if (j.copy && !d.HasAlpha()) d.Alpha.assign(d.Pixels.size(), 255);
  const i64 ws = j.r.Right - j.r.Left, hs = j.r.Bottom - j.r.Top;
  const i64 cx = j.wt / 2, cy = j.ht / 2;
  const i64 col0 = std::max<i64>(0, -j.left), col1 = std::min<i64>(j.wt, d.Width - j.left);
  const i64 row0 = std::max<i64>(0, -j.top), row1 = std::min<i64>(j.ht, d.Height - j.top);
  for (i64 row = row0; row < row1; ++row) {
    i64 sx = cx * kOne + j.dx * (col0 - cx) + j.dy * (cy - row) + (ws - j.wt) * kHalf;
    i64 sy = cy * kOne + j.dy * (col0 - cx) - j.dx * (cy - row) + (hs - j.ht) * kHalf;
    std::size_t o = Offset(d, j.left + col0, j.top + row);
    for (i64 col = col0; col < col1; ++col, sx += j.dx, sy += j.dy, o += 3) {
      Sample p;
      const bool hit = j.smooth ? SampleSmooth(j, sx, sy, d.Pixels.data() + o, p) : SampleNearest(j, sx, sy, p);
      if (hit) PutSample(d, o, p, j.copy);
    }
  }
}

// ---- DrawShader helpers ---------------------------------------------------------------

// One pixel of the filter: the nine weights w and the destination pixel the shader
// pixel covers at d's offset o (never on d's border).
void FilterPixel(const std::uint8_t w[9], const TKavSurface& d, std::size_t o, std::uint8_t out[3]) {
  const std::uint8_t* centre = d.Pixels.data() + o;
  if (w[4] == 255) {
    for (int k = 0; k < 3; ++k) out[k] = centre[k];
    return;
  }
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(d.Width) * 3;
  for (int k = 0; k < 3; ++k) {
    int sum = 0;
    for (int n = 0; n < 9; ++n) sum += w[n] * centre[(n / 3 - 1) * row + (n % 3 - 1) * 3 + k];
    // Rounded weights may add up to a little more than 255.
    out[k] = static_cast<std::uint8_t>(std::min(255, sum >> 8));
  }
}

}  // namespace

void TKavSurfaceEngine::RotoZoomSurface(const std::string& src, const std::string& dest, double angle,
                                        double zoom, bool smooth, bool copy) {
  TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "RotoZoomSurface", src, dest, s, d)) return;
  if (!NumbersFit("RotoZoomSurface", src, dest, angle, zoom)) return;
  RotoJob j{s, Whole(*s), 0, 0, d->Width, d->Height, 0, 0, smooth, copy};
  if (!RotationSteps(angle, zoom, j.dx, j.dy)) return;
  RotoZoom(j, *d);
}

void TKavSurfaceEngine::RotoZoomSurfacePos(const std::string& src, const std::string& dest, int x, int y,
                                           double angle, double zoom, const TRect* srcRect, bool smooth, bool copy,
                                           bool centred) {
  TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "RotoZoomSurfacePos", src, dest, s, d)) return;
  if (!NumbersFit("RotoZoomSurfacePos", src, dest, angle, zoom)) return;
  RotoJob j{s, srcRect ? *srcRect : Whole(*s), x, y, 0, 0, 0, 0, smooth, copy};
  if (!IntersectSource(*s, j.r) || !RotationSteps(angle, zoom, j.dx, j.dy)) return;
  const double rw = (j.r.Right - j.r.Left) * zoom, rh = (j.r.Bottom - j.r.Top) * zoom;
  const double side = std::trunc(std::sqrt(rw * rw + rh * rh)) + 1;
  j.wt = j.ht = static_cast<i64>(std::min(side, kMaxSquare));
  if (centred) {
    j.top -= (j.ht - s->Height) / 2;
    j.left -= (j.wt - s->Width) / 2;
  }
  RotoZoom(j, *d);
}

// ---- ConvertSurfaceToNormalMap ----------------------------------------------------------

namespace {

// Gradient of two heights as a signed byte of -127 .. 127 (steeper slopes saturate).
std::uint8_t Gradient(int from, int to) {
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(from - to, -127, 127)));
}

void WriteGradients(TKavSurface& s) {
  const std::size_t row = static_cast<std::size_t>(s.Width) * 3;
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) {
      std::uint8_t* p = s.Pixels.data() + Offset(s, x, y);
      if (x == 0 || y == 0 || x == s.Width - 1 || y == s.Height - 1) {
        p[0] = p[1] = 0;
        continue;
      }
      // Byte 2 of every pixel still holds its height.
      p[0] = Gradient(p[-3 + 2], p[3 + 2]);
      p[1] = Gradient(*(p + 2 - row), *(p + 2 + row));
    }
}

// Byte 2 of the first pixel of every run of equal gradients := the number of pixels
// that repeat it (at most 254). A pixel in the last column always starts a new run.
void WriteRunLengths(TKavSurface& s) {
  const std::size_t count = static_cast<std::size_t>(s.Width) * static_cast<std::size_t>(s.Height);
  std::uint8_t* px = s.Pixels.data();
  for (std::size_t i = 0; i < count; ++i) px[i * 3 + 2] = 0;
  std::size_t start = 0;
  int repeats = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint8_t* p = px + i * 3;
    const bool lastColumn = i % static_cast<std::size_t>(s.Width) == static_cast<std::size_t>(s.Width) - 1;
    if (p[0] == p[-3] && p[1] == p[-2] && repeats < 254 && !lastColumn) {
      ++repeats;
      continue;
    }
    px[start * 3 + 2] = static_cast<std::uint8_t>(repeats);
    start = i;
    repeats = 0;
  }
  if (count > 0) px[start * 3 + 2] = static_cast<std::uint8_t>(repeats);
}

}  // namespace

void TKavSurfaceEngine::ConvertSurfaceToNormalMap(const std::string& name) {
  TKavSurface* s = FindOne(*this, "ConvertSurfaceToNormalMap", name);
  if (!s) return;
  WriteGradients(*s);
  WriteRunLengths(*s);
}

// ---- DrawBumpFlat ------------------------------------------------------------------------

void TKavSurfaceEngine::DrawBumpFlat(const std::string& bump, const std::string& light, const std::string& dest,
                                     int x, int y, int lightX, int lightY, const TRect* srcRect) {
  const std::string args = bump + "," + light + "," + dest;
  const TKavSurface* b = GetSurface(bump);
  const TKavSurface* l = b ? GetSurface(light) : nullptr;
  TKavSurface* d = l ? GetSurface(dest) : nullptr;
  if (!d) {
    WarnMissing("DrawBumpFlat", args, !b ? "Bump" : !l ? "Light" : "Dest");
    return;
  }
  TRect r = srcRect ? *srcRect : Whole(*b);
  if (!ClipBlit(*b, *d, x, y, r)) return;
  const ReadView bv(*b, *d);
  const ReadView lv(*l, *d);
  const i64 lw = lv->Width, lh = lv->Height;
  if (lw < 2 || lh < 3) return;  // no light pixel lies inside its border
  // A normal moves the lookup by -128 .. 127 rows: their offsets, once per call.
  std::array<i64, 256> rowOffset;
  for (int k = 0; k < 256; ++k) rowOffset[static_cast<std::size_t>(k)] = i64{static_cast<std::int8_t>(k)} * lw * 3;
  const std::uint8_t* lightPixels = lv->Pixels.data();
  const int width = r.Right - r.Left;
  // The last row of the rectangle is left out.
  for (int j = 0; j < r.Bottom - r.Top - 1; ++j) {
    const i64 ly0 = i64{y} + j - lightY + (lh - 1) / 2;
    const i64 lx0 = i64{x} - lightX + lw / 2;
    const std::uint8_t* n = bv->Pixels.data() + Offset(*bv, r.Left, r.Top + j);
    std::uint8_t* out = d->Pixels.data() + Offset(*d, x, y + j);
    // Rows whose every lookup falls outside the light are left as they are.
    if (ly0 + 127 <= 0 || ly0 - 128 >= lh - 1) continue;
    const i64 base = (ly0 * lw + lx0) * 3;  // the unmoved lookup of pixel 0
    // Where no normal can move the lookup out of the light (rows 128 away from its top
    // and bottom, columns 128 away from its sides), the pixels need no test; all but the
    // last of them copy four bytes, the fourth being overwritten by the next pixel.
    int fastBegin = width, fastEnd = width;
    if (ly0 - 128 >= 1 && ly0 + 127 < lh - 1) {
      fastBegin = static_cast<int>(std::clamp<i64>(129 - lx0, 0, width));
      fastEnd = static_cast<int>(std::clamp<i64>(lw - 128 - lx0, fastBegin, width));
    }
    for (int i = fastBegin; i + 1 < fastEnd; ++i) {
      const std::uint8_t* np = n + i64{i} * 3;
      const std::uint8_t* c = lightPixels + (base + rowOffset[np[1]] + (i64{i} + static_cast<std::int8_t>(np[0])) * 3);
      std::memcpy(out + i64{i} * 3, c, 4);
    }
    for (int i = 0; i < width; ++i, n += 3, out += 3) {
      if (i == fastBegin && fastEnd - fastBegin > 1) {  // done above, but for its last pixel
        const int skip = fastEnd - fastBegin - 1;
        i += skip, n += i64{skip} * 3, out += i64{skip} * 3;
      }
      const i64 lx = lx0 + i + static_cast<std::int8_t>(n[0]);
      const i64 ly = ly0 + static_cast<std::int8_t>(n[1]);
      // Inside when 0 < lx < lw and 0 < ly < lh - 1 (unsigned wrap folds both ends).
      if (static_cast<std::uint64_t>(lx - 1) >= static_cast<std::uint64_t>(lw - 1) ||
          static_cast<std::uint64_t>(ly - 1) >= static_cast<std::uint64_t>(lh - 2))
        continue;
      const std::uint8_t* c = lightPixels + (base + rowOffset[n[1]] + (i64{i} + static_cast<std::int8_t>(n[0])) * 3);
      out[0] = c[0], out[1] = c[1], out[2] = c[2];
    }
  }
}

// ---- CreateShaderOfSurface ----------------------------------------------------------------

namespace {

// The nine weights of a shader pixel of colour (red, green, blue), in the order of the
// grid points (0, 0), (128, 0), (255, 0), (0, 128), ... (255, 255).
void ShaderWeights(int red, int green, int blue, std::uint8_t out[9]) {
  static constexpr int kGrid[3] = {0, 128, 255};
  // Blue 0 would divide by zero; it acts as the limit of ever smaller blue values:
  // only a grid point hit exactly keeps weight.
  const double width = std::sin(blue * std::numbers::pi / 512.0);
  double w[9];
  double sum = 0;
  for (int k = 0; k < 9; ++k) {
    const int d = (std::abs(kGrid[k % 3] - red) + std::abs(kGrid[k / 3] - green)) / 2;
    const double reach = blue == 0 ? (d == 0 ? 1.0 : 0.0) : 1.0 - (d / 128.0) / width;
    w[k] = std::nearbyint(255.0 * std::max(0.0, reach));
    sum += w[k];
  }
  for (int k = 0; k < 9; ++k)
    out[k] = sum <= 0.1 ? (k == 4 ? 255 : 0) : static_cast<std::uint8_t>(std::nearbyint(w[k] * 255.0 / sum));
}

}  // namespace

void TKavSurfaceEngine::CreateShaderOfSurface(const std::string& name) {
  TKavSurface* s = FindOne(*this, "CreateShaderOfSurface", name);
  if (!s) return;
  const std::size_t plane = s->Pixels.size();
  s->ShaderPlane.assign(plane * 9, 0);
  s->NormalPlane.assign(plane, 0);
  for (std::size_t o = 0; o < plane; o += 3) {
    std::uint8_t w[9];
    ShaderWeights(s->Pixels[o], s->Pixels[o + 1], s->Pixels[o + 2], w);
    for (int k = 0; k < 9; ++k)
      std::fill_n(s->ShaderPlane.begin() + static_cast<std::ptrdiff_t>(k * plane + o), 3, w[k]);
  }
}

// ---- DrawShader --------------------------------------------------------------------------

void TKavSurfaceEngine::DrawShader(const std::string& src, const std::string& dest, int x, int y,
                                   std::uint8_t alpha, const TRect* srcRect) {
  if (alpha == 0) return;
  TKavSurface* s = nullptr;
  TKavSurface* d = nullptr;
  if (!FindPair(*this, "DrawShader", src, dest, s, d)) return;
  const std::size_t plane = s->Pixels.size();
  if (s->ShaderPlane.size() != plane * 9 || s->NormalPlane.size() != plane) {
    LogEngine().AddWarning(kClass + "DrawShader(" + src + "," + dest + ",...) - Src Surface has no shader!");
    return;
  }
  TRect r = srcRect ? *srcRect : Whole(*s);
  if (!ClipBlit(*s, *d, x, y, r)) return;
  // Inner pixels only, over a width that is a multiple of eight.
  const int width = (r.Right - r.Left - 2) / 8 * 8, rows = r.Bottom - r.Top - 2;
  if (width <= 0 || rows <= 0) return;
  for (int j = 1; j <= rows; ++j)
    for (int i = 1; i <= width; ++i) {
      const std::size_t so = Offset(*s, r.Left + i, r.Top + j);
      std::uint8_t w[9];
      for (int k = 0; k < 9; ++k) w[k] = s->ShaderPlane[k * plane + so];
      FilterPixel(w, *d, Offset(*d, x + i, y + j), s->NormalPlane.data() + so);
    }
  for (int j = 1; j <= rows; ++j) {
    const std::uint8_t* res = s->NormalPlane.data() + Offset(*s, r.Left + 1, r.Top + j);
    std::uint8_t* out = d->Pixels.data() + Offset(*d, x + 1, y + j);
    for (int b = 0; b < width * 3; ++b)
      out[b] = alpha == 255 ? res[b] : static_cast<std::uint8_t>((res[b] * alpha + (255 - alpha) * out[b]) >> 8);
  }
}

}  // namespace kav
