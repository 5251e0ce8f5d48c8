#pragma once
// Packs rendered glyphs into one sheet and writes the font: the sheet as PNG and the
// "KavFont" XML whose metrics say where each glyph lies and how the pen moves.
//
// Every cell is the font's Height tall with the baseline on the same row, so the
// glyphs of a line line up when drawn at the same y. Cells follow each other in code
// order along rows of at most the sheet width; a glyph without ink (the space) gets
// no cell, only its advance.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/FontGenOptions.h"
#include "tools/fontgen/GlyphSource.h"

namespace fontgen {

// One glyph descriptor: Code:X:Y:Left:Width:Right.
struct TDescriptor {
  std::uint32_t code = 0;
  int x = 0, y = 0, left = 0, width = 0, right = 0;
};

struct TSheet {
  int width = 0, height = 0;
  int cellHeight = 0;  // the font's Height
  int baseline = 0;    // row of the baseline inside every cell
  std::vector<TDescriptor> descriptors;  // in the order of the glyphs given
  std::vector<std::uint8_t> rgb;         // 3 bytes per pixel
  std::vector<std::uint8_t> alphaPlane;  // 3 bytes per pixel, as surfaces keep it
};

// Lays out and renders the sheet. ascender/descender: the face's line extents,
// widened to whatever the glyphs reach. False with `error` set when a cell is wider
// than the sheet or the sheet would be too large.
bool BuildSheet(const std::vector<TGlyph>& glyphs, int ascender, int descender,
                const TOptions& options, TSheet& sheet, std::string& error);

// "Code:X:Y:Left:Width:Right" joined by ",".
std::string MetricsText(const std::vector<TDescriptor>& descriptors);

// The one-element "KavFont" document.
std::string FontXml(const TOptions& options, const TSheet& sheet);

// Writes options.outDir/options.picture and options.outDir/options.name + ".xml";
// each file is replaced in one step. False with `error` set on failure.
bool WriteFont(const TOptions& options, const TSheet& sheet, std::string& error);

}  // namespace fontgen
