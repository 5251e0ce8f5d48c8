#pragma once
// Glyph coverage from a TrueType/OpenType face through FreeType: hinted, anti-aliased,
// at whole-pixel positions so that text drawn from the sheet stays crisp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/fontgen/FontGenOptions.h"

namespace fontgen {

// One glyph's coverage bitmap and its placement relative to the pen on the baseline.
struct TGlyph {
  std::uint32_t code = 0;
  int advance = 0;   // whole pixels
  int left = 0;      // pen to the bitmap's left column
  int top = 0;       // baseline to the bitmap's top row (up is positive)
  int width = 0;     // bitmap size; 0 x 0 for a glyph without ink (the space)
  int height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, 0..255, rows top-down

  bool HasInk() const { return width > 0 && height > 0; }
};

class TGlyphSource {
 public:
  TGlyphSource();
  ~TGlyphSource();
  TGlyphSource(const TGlyphSource&) = delete;
  TGlyphSource& operator=(const TGlyphSource&) = delete;

  // Opens the face at the pixel size; false with `error` set when the file is missing
  // or not a scalable face FreeType can read.
  bool Open(const std::string& path, int pixelSize, THinting hinting, std::string& error);

  bool HasCode(std::uint32_t code) const;
  // Renders the glyph of a code the face has; false with `error` set on a FreeType
  // fault.
  bool Render(std::uint32_t code, TGlyph& glyph, std::string& error) const;

  // The size's hinted ascender and descender in whole pixels (both >= 0).
  int Ascender() const;
  int Descender() const;
  std::string FamilyName() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The replacement glyph drawn for codes a font lacks: an empty box about as high as a
// capital letter, with a stroke that grows with the size.
TGlyph MakeReplacementBox(int pixelSize, int capHeight);

}  // namespace fontgen
