#pragma once
// Clipping shared by the integer-position blits (Draw, DrawAdd, DrawFlat,
// CopyAlphaChannel) and the rotation code that places its result like Draw does.
#include <algorithm>

#include "engine/render/KavSurfaceEngine.h"

namespace kav {

// Source rect r of s placed at (x, y) on d. Afterwards source pixel (r.Left + i,
// r.Top + j) meets destination pixel (x + i, y + j). False when nothing is left.
// Wide arithmetic keeps absurd arguments harmless.
inline bool ClipBlit(const TKavSurface& s, const TKavSurface& d, int& x, int& y, TRect& r) {
  using W = long long;
  if (x >= d.Width || y >= d.Height || W{r.Right} - r.Left + x <= 0 || W{r.Bottom} - r.Top + y <= 0 ||
      r.Left >= s.Width || r.Top >= s.Height)
    return false;
  W left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  W right = std::min(r.Right, s.Width), bottom = std::min(r.Bottom, s.Height);
  if (x < 0) left -= x, x = 0;
  if (y < 0) top -= y, y = 0;
  if (x + (right - left) > d.Width) right = left + d.Width - x;
  if (y + (bottom - top) > d.Height) bottom = top + d.Height - y;
  if (right <= left || bottom <= top) return false;
  r = TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  return true;
}

}  // namespace kav
