/*
 * Builds a font's sheet in steps that must run in order. MakeLayout fixes the cell height,
 * baseline and side margins from the inked glyphs and the effect margins. PackCells gives every
 * glyph a descriptor, places each inked cell and sizes the sheet. Only then does PaintSheet
 * allocate both planes and copy each composed cell in, pairing descriptors with glyphs by index.
 * MetricsText and FontXml turn the descriptors into the XML, and WriteFont writes the PNG before
 * the XML, so a failed picture writes no XML.
 */
#include "tools/fontgen/GlyphSheet.h"

#include <algorithm>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/render/PngWriter.h"
#include "platform/Paths.h"
#include "tools/fontgen/GlyphEffects.h"

namespace fontgen {
namespace {

// PackCells fails rather than lay out a sheet taller than this.
constexpr int kMaxSheetHeight = 16384;

// Cells are as tall as the glyphs and their effects reach, so that Height is a
// sensible line height; the padding goes on the left and right of each cell and
// between the rows.
struct TLayout {
  TMargins margins;
  int cellHeight = 0, baseline = 0;
  int rowGap = 0;
};

// Example: effect margins of 2 on top and 4 at the bottom, ascender 10, descender 3 and a glyph
// with top 12 and height 15 give above 12, below 3, baseline 14 and cellHeight 21. Glyphs without
// ink are skipped so their top cannot stretch the line.
TLayout MakeLayout(const std::vector<TGlyph>& glyphs, int ascender, int descender, const TOptions& o) {
  int above = ascender, below = descender;
  for (const TGlyph& g : glyphs) {
    if (!g.HasInk()) continue;
    above = std::max(above, g.top);
    below = std::max(below, g.height - g.top);
  }
  TLayout layout;
  layout.margins = EffectMargins(o);
  layout.margins.left += o.padding;
  layout.margins.right += o.padding;
  layout.baseline = layout.margins.top + above;
  layout.cellHeight = layout.baseline + below + layout.margins.bottom;
  layout.rowGap = o.padding;
  return layout;
}

// Places the cells row by row; fills the descriptors and the sheet's size.
bool PackCells(const std::vector<TGlyph>& glyphs, const TLayout& layout, const TOptions& o,
               TSheet& sheet, std::string& error) {
  int x = 0, y = 0;
  sheet.width = 0;
  for (const TGlyph& g : glyphs) {
    TDescriptor d;
    d.code = g.code;
    if (g.HasInk()) {
      d.width = g.width + layout.margins.left + layout.margins.right;
      if (d.width > o.sheetWidth) {
        error = CodeText(g.code) + " needs a cell " + std::to_string(d.width) +
                " pixels wide, more than the sheet width " + std::to_string(o.sheetWidth);
        return false;
      }
      // Wraps to a new row when the cell would cross the sheet's right edge; the width check above
      // guarantees the cell then fits from x = 0.
      if (x + d.width > o.sheetWidth) x = 0, y += layout.cellHeight + layout.rowGap;
      d.x = x;
      d.y = y;
      d.left = g.left - layout.margins.left;
      x += d.width;
      sheet.width = std::max(sheet.width, x);
    }
    // Left + Width + Right always equals the advance. Example: advance 10, glyph left 1, bitmap 8
    // wide, side margins 3 each: width 14, left -2, right -2. A glyph without ink keeps x, y, left
    // and width at 0, and its right is the whole advance.
    d.right = g.advance - d.left - d.width;
    sheet.descriptors.push_back(d);
  }
  // Keeps the sheet one pixel wide when no glyph has ink.
  sheet.width = std::max(sheet.width, 1);
  sheet.height = y + layout.cellHeight;
  if (sheet.height > kMaxSheetHeight) {
    error = "the sheet would be " + std::to_string(sheet.height) + " pixels high; give a larger --width";
    return false;
  }
  return true;
}

void PaintCell(const TCell& cell, const TDescriptor& d, TSheet& sheet) {
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      const std::size_t from = static_cast<std::size_t>(y) * cell.width + x;
      const std::size_t to = (static_cast<std::size_t>(d.y + y) * sheet.width + d.x + x) * 3;
      std::copy_n(&cell.rgb[from * 3], 3, &sheet.rgb[to]);
      // Each alpha byte is repeated three times, so the byte offset `to` serves both planes.
      std::fill_n(&sheet.alphaPlane[to], 3, cell.alpha[from]);
    }
  }
}

void PaintSheet(const std::vector<TGlyph>& glyphs, const TLayout& layout, const TOptions& o, TSheet& sheet) {
  const std::size_t bytes = static_cast<std::size_t>(sheet.width) * sheet.height * 3;
  const TColor background = BackgroundColor(o);
  sheet.rgb.resize(bytes);
  for (std::size_t i = 0; i < bytes; i += 3) {
    sheet.rgb[i] = background.r;
    sheet.rgb[i + 1] = background.g;
    sheet.rgb[i + 2] = background.b;
  }
  sheet.alphaPlane.assign(bytes, 0);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const TDescriptor& d = sheet.descriptors[i];
    if (d.width == 0) continue;
    const TGlyph& g = glyphs[i];
    // originY sets the bitmap's top row so the glyph's baseline lands on the layout's baseline
    // row: baseline 14 and top 12 give 2.
    const TCell cell = ComposeCell(g, d.width, layout.cellHeight, layout.margins.left, layout.baseline - g.top, o);
    PaintCell(cell, d, sheet);
  }
}

}  // namespace

bool BuildSheet(const std::vector<TGlyph>& glyphs, int ascender, int descender, const TOptions& options,
                TSheet& sheet, std::string& error) {
  const TLayout layout = MakeLayout(glyphs, ascender, descender, options);
  // Resetting drops descriptors from an earlier call, since PackCells appends to them.
  sheet = TSheet();
  sheet.cellHeight = layout.cellHeight;
  sheet.baseline = layout.baseline;
  if (!PackCells(glyphs, layout, options, sheet, error)) return false;
  PaintSheet(glyphs, layout, options, sheet);
  return true;
}

std::string MetricsText(const std::vector<TDescriptor>& descriptors) {
  std::string text;
  for (const TDescriptor& d : descriptors) {
    if (!text.empty()) text += ',';
    text += kav::IntToStr(d.code) + ':' + kav::IntToStr(d.x) + ':' + kav::IntToStr(d.y) + ':' +
            kav::IntToStr(d.left) + ':' + kav::IntToStr(d.width) + ':' + kav::IntToStr(d.right);
  }
  return text;
}

std::string FontXml(const TOptions& options, const TSheet& sheet) {
  return "<KavFont Name=\"" + kav::EncodeXMLEntities(options.name) + "\" Height=\"" +
         kav::IntToStr(sheet.cellHeight) + "\" Picture=\"" + kav::EncodeXMLEntities(options.picture) +
         "\" Metrics=\"" + MetricsText(sheet.descriptors) + "\"/>\r\n";
}

bool WriteFont(const TOptions& options, const TSheet& sheet, std::string& error) {
  if (!platform::MakeFolders(options.outDir)) {
    error = "cannot create the output folder " + options.outDir;
    return false;
  }
  const std::string picturePath = options.outDir + "/" + options.picture;
  std::string pngError;
  if (!kav::WritePng(picturePath, sheet.width, sheet.height, sheet.rgb.data(), sheet.alphaPlane.data(), &pngError)) {
    error = "cannot write " + picturePath + ": " + pngError;
    return false;
  }
  const std::string xmlPath = options.outDir + "/" + options.name + ".xml";
  if (!platform::WriteFileAtomic(xmlPath, FontXml(options, sheet))) {
    error = "cannot write " + xmlPath;
    return false;
  }
  return true;
}

}  // namespace fontgen
