/*
 * Makes derived surfaces from pictures that are already loaded: an outline frame, a zoomed copy
 * and a horizontally mirrored copy, each under its own name. Each maker returns true at once when
 * a surface of the target name exists, so it never draws twice. It returns false when the source
 * is missing or empty, or when the new surface cannot be created.
 */
#include "game/PictureCopies.h"

#include <algorithm>
#include <cmath>

#include "engine/render/KavSurfaceEngine.h"

TGamePoint SurfaceSize(const kav::TKavSurfaceEngine& surfaces, const std::string& name) {
  const kav::TKavSurface* s = surfaces.GetSurface(name);
  return s ? TGamePoint{s->Width, s->Height} : TGamePoint{};
}

bool MakeOutline(kav::TKavSurfaceEngine& surfaces, const std::string& picture) {
  const std::string outline = OutlineName(picture);
  if (surfaces.GetSurfaceIndex(outline) >= 0) return true;
  const TGamePoint size = SurfaceSize(surfaces, picture);
  if (size.X <= 0 || size.Y <= 0) return false;
  // The outline surface is kOutlineMargin larger than the picture in each direction.
  if (!surfaces.CreateSurface(outline, size.X + kOutlineMargin, size.Y + kOutlineMargin, "", true, 0)) return false;
  surfaces.DrawFrame(picture, outline, kOutlineColor, kOutlineRadius, kOutlineLow, kOutlineMid, kOutlineHigh,
                     kOutlinePeak, false);
  return true;
}

bool MakeZoomedCopy(kav::TKavSurfaceEngine& surfaces, const std::string& source, const std::string& name,
                    double zoom) {
  if (surfaces.GetSurfaceIndex(name) >= 0) return true;
  const kav::TKavSurface* src = surfaces.GetSurface(source);
  // !(zoom > 0) also turns away a NaN zoom.
  if (!src || src->Width <= 0 || src->Height <= 0 || !(zoom > 0)) return false;
  // A width of 120 at zoom 0.5 gives 60; a width of 1 at 0.1 rounds to 0 and is raised to 1.
  const int w = std::max(1, static_cast<int>(std::lround(src->Width * zoom)));
  const int h = std::max(1, static_cast<int>(std::lround(src->Height * zoom)));
  if (!surfaces.CreateSurface(name, w, h, "", src->HasAlpha(), 0)) return false;
  surfaces.RotoZoomSurface(source, name, 0.0, zoom, true, true);
  return true;
}

bool MakeFlippedCopy(kav::TKavSurfaceEngine& surfaces, const std::string& source, const std::string& name) {
  if (surfaces.GetSurfaceIndex(name) >= 0) return true;
  if (surfaces.GetSurfaceIndex(source) < 0 || !surfaces.CreateSurfaceAsCopy(name, source)) return false;
  surfaces.FlipHorizontal(name);
  return true;
}
