#pragma once
// Turns a glyph's coverage into its coloured cell: a white glyph over an optional
// outline ring over an optional soft drop shadow. All arithmetic is integer, so the
// same glyph always gives the same bytes whatever the build flags.
#include <cstdint>
#include <vector>

#include "tools/fontgen/FontGenOptions.h"
#include "tools/fontgen/GlyphSource.h"

namespace fontgen {

// Room the outline and the shadow need around a glyph's bitmap, per side.
struct TMargins {
  int left = 0, right = 0, top = 0, bottom = 0;
};

TMargins EffectMargins(const TOptions& options);

// A cell of the sheet: colour (3 bytes per pixel) and opacity (1 byte per pixel).
struct TCell {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> alpha;
};

// Renders the glyph into a width x height cell with its bitmap's top-left corner at
// (originX, originY). The caller sizes the cell with EffectMargins so that nothing is
// cut off.
TCell ComposeCell(const TGlyph& glyph, int width, int height, int originX, int originY,
                  const TOptions& options);

// The colour of fully transparent pixels: that of the outermost layer, so that filters
// which mix neighbouring pixels without their opacity see no dark fringe.
TColor BackgroundColor(const TOptions& options);

}  // namespace fontgen
