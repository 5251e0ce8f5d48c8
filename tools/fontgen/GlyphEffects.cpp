#include "tools/fontgen/GlyphEffects.h"

#include <algorithm>
#include <cmath>

namespace fontgen {
namespace {

using TPlane = std::vector<std::uint8_t>;  // one byte per pixel of a cell

// Pixels the outline ring reaches beyond the coverage: its radius plus the
// anti-aliased half pixel of its edge.
int OutlineReach(double radius) {
  return radius > 0 ? static_cast<int>(std::ceil(radius + 0.5)) : 0;
}

struct TTap {
  int dx, dy;
  int weight;  // 0..256
};

// A disc with a soft edge: full weight within the radius, fading to nothing over
// the next pixel, so the ring is anti-aliased like the glyph itself.
std::vector<TTap> DiscTaps(double radius) {
  const int reach = OutlineReach(radius);
  std::vector<TTap> taps;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const double fade = radius + 0.5 - std::sqrt(static_cast<double>(dx * dx + dy * dy));
      const int weight = static_cast<int>(std::lround(std::clamp(fade, 0.0, 1.0) * 256));
      if (weight > 0) taps.push_back({dx, dy, weight});
    }
  }
  return taps;
}

// Grey-scale dilation with the soft disc: each pixel takes the strongest weighted
// coverage around it.
TPlane Dilate(const TPlane& src, int w, int h, double radius) {
  const std::vector<TTap> taps = DiscTaps(radius);
  TPlane out(src.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int best = 0;
      for (const TTap& t : taps) {
        const int sx = x + t.dx, sy = y + t.dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        best = std::max(best, (src[static_cast<std::size_t>(sy) * w + sx] * t.weight + 128) >> 8);
      }
      out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(best);
    }
  }
  return out;
}

// Binomial weights C(2n, k), k = 0..2n: a close integer stand-in for a Gaussian.
std::vector<std::uint64_t> BinomialRow(int n) {
  std::vector<std::uint64_t> row{1};
  for (int i = 0; i < 2 * n; ++i) {
    std::vector<std::uint64_t> next(row.size() + 1, 0);
    for (std::size_t k = 0; k < row.size(); ++k) {
      next[k] += row[k];
      next[k + 1] += row[k];
    }
    row.swap(next);
  }
  return row;
}

// Separable binomial blur of half-width n; pixels outside the cell count as empty.
TPlane Blur(const TPlane& src, int w, int h, int n) {
  if (n <= 0) return src;
  const std::vector<std::uint64_t> k = BinomialRow(n);
  std::vector<std::uint64_t> rows(src.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int i = -n; i <= n; ++i)
        if (x + i >= 0 && x + i < w)
          rows[static_cast<std::size_t>(y) * w + x] += k[i + n] * src[static_cast<std::size_t>(y) * w + x + i];
  const std::uint64_t total = std::uint64_t{1} << (4 * n);  // (2^(2n))^2
  TPlane out(src.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint64_t sum = 0;
      for (int i = -n; i <= n; ++i)
        if (y + i >= 0 && y + i < h) sum += k[i + n] * rows[static_cast<std::size_t>(y + i) * w + x];
      out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>((sum + total / 2) / total);
    }
  }
  return out;
}

// The shape under the shadow (glyph and outline), moved by (dx, dy).
TPlane ShiftedUnion(const TPlane& a, const TPlane& b, int w, int h, int dx, int dy) {
  TPlane out(a.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = x - dx, sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      const std::size_t s = static_cast<std::size_t>(sy) * w + sx;
      out[static_cast<std::size_t>(y) * w + x] = std::max(a[s], b.empty() ? std::uint8_t{0} : b[s]);
    }
  }
  return out;
}

std::uint8_t Scale(std::uint8_t coverage, std::uint8_t opacity) {
  return static_cast<std::uint8_t>((coverage * opacity + 127) / 255);
}

// Porter-Duff "over", bottom layer first, kept exact: after k layers alpha is
// A / 255^k and the premultiplied colour P / 255^k.
struct TStack {
  std::uint64_t scale = 1, alpha = 0, color[3] = {0, 0, 0};

  void Over(const TColor& c, std::uint8_t a) {
    const std::uint8_t rgb[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) color[i] = rgb[i] * a * scale + (255 - a) * color[i];
    alpha = a * scale + (255 - a) * alpha;
    scale *= 255;
  }
  std::uint8_t Alpha8() const { return static_cast<std::uint8_t>((alpha * 255 + scale / 2) / scale); }
  std::uint8_t Channel(int i) const { return static_cast<std::uint8_t>((color[i] + alpha / 2) / alpha); }
};

TPlane PlaceCoverage(const TGlyph& glyph, int w, int h, int ox, int oy) {
  TPlane plane(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      const int cx = ox + x, cy = oy + y;
      if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
      plane[static_cast<std::size_t>(cy) * w + cx] = glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x];
    }
  }
  return plane;
}

}  // namespace

TMargins EffectMargins(const TOptions& o) {
  const int ring = OutlineReach(o.outlineRadius);
  TMargins m{ring, ring, ring, ring};
  if (o.shadow) {
    const int reach = ring + o.shadowBlur;
    m.left = std::max(m.left, reach - o.shadowDx);
    m.right = std::max(m.right, reach + o.shadowDx);
    m.top = std::max(m.top, reach - o.shadowDy);
    m.bottom = std::max(m.bottom, reach + o.shadowDy);
  }
  return m;
}

TColor BackgroundColor(const TOptions& o) {
  if (o.shadow && o.shadowColor.a > 0) return o.shadowColor;
  if (o.outlineRadius > 0 && o.outlineColor.a > 0) return o.outlineColor;
  return TColor{255, 255, 255, 255};
}

TCell ComposeCell(const TGlyph& glyph, int w, int h, int ox, int oy, const TOptions& o) {
  const TPlane ink = PlaceCoverage(glyph, w, h, ox, oy);
  const TPlane ring = o.outlineRadius > 0 ? Dilate(ink, w, h, o.outlineRadius) : TPlane();
  const TPlane shade = o.shadow ? Blur(ShiftedUnion(ink, ring, w, h, o.shadowDx, o.shadowDy), w, h, o.shadowBlur)
                                : TPlane();
  const TColor white{255, 255, 255, 255};
  const TColor background = BackgroundColor(o);
  TCell cell{w, h, std::vector<std::uint8_t>(ink.size() * 3), std::vector<std::uint8_t>(ink.size())};
  for (std::size_t p = 0; p < ink.size(); ++p) {
    TStack stack;
    if (!shade.empty()) stack.Over(o.shadowColor, Scale(shade[p], o.shadowColor.a));
    if (!ring.empty()) stack.Over(o.outlineColor, Scale(ring[p], o.outlineColor.a));
    stack.Over(white, ink[p]);
    cell.alpha[p] = stack.alpha == 0 ? 0 : stack.Alpha8();
    const std::uint8_t solid[3] = {background.r, background.g, background.b};
    for (int i = 0; i < 3; ++i) cell.rgb[p * 3 + i] = stack.alpha == 0 ? solid[i] : stack.Channel(i);
  }
  return cell;
}

}  // namespace fontgen
