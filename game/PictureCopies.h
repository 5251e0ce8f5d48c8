#pragma once
// Surfaces the gameplay makes from loaded pictures: sizes, scaled and mirrored copies,
// and the glow outline drawn around a figure or a zone under the mouse.
#include <cstdint>
#include <string>

#include "game/ValueParsers.h"

namespace kav {
class TKavSurfaceEngine;
}

// The outline of a picture is the surface picture + "Frame5": a soft gold band of
// radius 5 around the picture's shape, in a surface 32 pixels wider and higher than the
// picture. The band's shape starts kOutlineOffset pixels right of and below the
// outline's top-left corner, so the outline of a picture drawn at (x, y) is drawn at
// OutlinePosition(x, y) to line up with it.
constexpr int kOutlineRadius = 5;
constexpr int kOutlineLow = 0;
constexpr int kOutlineMid = 50;
constexpr int kOutlineHigh = 255;
constexpr std::uint8_t kOutlinePeak = 255;
constexpr std::uint32_t kOutlineColor = 0x7AD2F3;  // 0x00BBGGRR: the gold of the window titles
constexpr int kOutlineMargin = 32;
constexpr int kOutlineOffset = kOutlineRadius + 1;

inline std::string OutlineName(const std::string& picture) { return picture + "Frame5"; }
inline TGamePoint OutlinePosition(TGamePoint picture) {
  return {picture.X - kOutlineOffset, picture.Y - kOutlineOffset};
}

// Width and height of a surface; (0,0) when absent.
TGamePoint SurfaceSize(const kav::TKavSurfaceEngine& surfaces, const std::string& name);
// Makes OutlineName(picture) unless it exists; false when the picture is absent.
bool MakeOutline(kav::TKavSurfaceEngine& surfaces, const std::string& picture);
// Makes `name` as a copy of `source` scaled by `zoom` (sides rounded, at least 1)
// unless `name` exists; false when there is no surface `name` after.
bool MakeZoomedCopy(kav::TKavSurfaceEngine& surfaces, const std::string& source, const std::string& name,
                    double zoom);
// Makes `name` as a horizontally mirrored copy of `source` unless `name` exists.
bool MakeFlippedCopy(kav::TKavSurfaceEngine& surfaces, const std::string& source, const std::string& name);
