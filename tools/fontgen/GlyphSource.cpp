/*
 * Wraps one FreeType library and face in TImpl. Open must succeed before Render: it opens the
 * file's first face, insists on outlines, selects the Unicode charmap and pixel size, and keeps
 * the load flags Render uses for every glyph. Render copies FreeType's gray bitmap into a top-down
 * TGlyph and shrinks bitmaps with no covered pixel to 0 x 0. MakeReplacementBox builds its glyph
 * without FreeType.
 */
#include "tools/fontgen/GlyphSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fontgen {
namespace {

// FreeType's own error texts, built from its error list (FT_Error_String is empty
// unless the library was built with them).
struct TFreeTypeError {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr TFreeTypeError kFreeTypeErrors[] =
#include FT_ERRORS_H

std::string FreeTypeMessage(FT_Error code) {
  // The sentinel is skipped by its null text; a code missing from the table falls back to its
  // number.
  for (const TFreeTypeError& e : kFreeTypeErrors)
    if (e.text != nullptr && e.code == code) return e.text;
  return "FreeType error " + std::to_string(code);
}

FT_Int32 LoadFlags(THinting hinting) {
  // Embedded bitmap strikes are skipped: every glyph comes from the outlines, with
  // the same anti-aliasing.
  const FT_Int32 base = FT_LOAD_NO_BITMAP;
  switch (hinting) {
    case THinting::Light: return base | FT_LOAD_TARGET_LIGHT;
    case THinting::None: return base | FT_LOAD_NO_HINTING;
    case THinting::Normal: break;
  }
  return base | FT_LOAD_TARGET_NORMAL;
}

// 26.6 fixed point to whole pixels, rounding half up.
int RoundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// Copies only width bytes of each row, so padding past the width in a row is left out; one byte
// per pixel holds because Render accepts only gray bitmaps.
void CopyCoverage(const FT_Bitmap& bitmap, TGlyph& glyph) {
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y) {
    // A negative pitch means the rows are stored bottom-up.
    const unsigned char* row = bitmap.pitch >= 0
                                   ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch
                                   : bitmap.buffer + static_cast<std::ptrdiff_t>(glyph.height - 1 - y) * -bitmap.pitch;
    std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
  }
}

}  // namespace

// The face is freed before the library that made it; the fields stay set after a failed Open, so
// the destructor frees whatever was made.
struct TGlyphSource::TImpl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;

  ~TImpl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

TGlyphSource::TGlyphSource() : impl_(std::make_unique<TImpl>()) {}
TGlyphSource::~TGlyphSource() = default;

bool TGlyphSource::Open(const std::string& path, int pixelSize, THinting hinting, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "face file not found: " + path;
    return false;
  }
  FT_Error fault = FT_Init_FreeType(&impl_->library);
  if (fault == 0) fault = FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face);
  if (fault != 0) {
    error = "cannot read face file " + path + ": " + FreeTypeMessage(fault);
    return false;
  }
  // Bitmap-only faces are refused because LoadFlags always skips embedded bitmaps.
  if (!FT_IS_SCALABLE(impl_->face)) {
    error = "not a scalable (outline) face: " + path;
    return false;
  }
  fault = FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
  if (fault == 0) fault = FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize));
  if (fault != 0) {
    error = "cannot use face file " + path + ": " + FreeTypeMessage(fault);
    return false;
  }
  impl_->loadFlags = LoadFlags(hinting);
  return true;
}

bool TGlyphSource::HasCode(std::uint32_t code) const {
  // Glyph index 0 is FreeType's missing glyph, so 0 means the face has no glyph for the code;
  // before Open the face is null and no code is present.
  return impl_->face != nullptr && FT_Get_Char_Index(impl_->face, code) != 0;
}

bool TGlyphSource::Render(std::uint32_t code, TGlyph& glyph, std::string& error) const {
  FT_Face face = impl_->face;
  // An unmapped code loads glyph index 0, so callers check HasCode first.
  FT_Error fault = FT_Load_Glyph(face, FT_Get_Char_Index(face, code), impl_->loadFlags);
  if (fault == 0) fault = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  if (fault == 0 && face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && face->glyph->bitmap.rows > 0)
    fault = FT_Err_Invalid_Pixel_Size;
  if (fault != 0) {
    error = "cannot render " + CodeText(code) + ": " + FreeTypeMessage(fault);
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  glyph.code = code;
  glyph.advance = RoundPixels(slot->advance.x);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  CopyCoverage(slot->bitmap, glyph);
  // An all-zero bitmap counts as no ink, so the sheet gives it no cell; advance, left and top are
  // kept.
  const bool blank = std::all_of(glyph.coverage.begin(), glyph.coverage.end(), [](std::uint8_t c) { return c == 0; });
  if (blank) {
    glyph.width = glyph.height = 0;
    glyph.coverage.clear();
  }
  return true;
}

int TGlyphSource::Ascender() const {
  return impl_->face != nullptr ? std::max(0, RoundPixels(impl_->face->size->metrics.ascender)) : 0;
}

int TGlyphSource::Descender() const {
  // FreeType's descender is negative below the baseline, hence the minus: -224 (-3.5 px) rounds to
  // -3 and gives 3.
  return impl_->face != nullptr ? std::max(0, -RoundPixels(impl_->face->size->metrics.descender)) : 0;
}

std::string TGlyphSource::FamilyName() const {
  if (impl_->face == nullptr || impl_->face->family_name == nullptr) return {};
  std::string name = impl_->face->family_name;
  if (impl_->face->style_name != nullptr) name += std::string(" ") + impl_->face->style_name;
  return name;
}

TGlyph MakeReplacementBox(int pixelSize, int capHeight) {
  TGlyph box;
  // Example at 24 px with cap height 17: stroke (24 + 8) / 16 = 2, width max(6, 125 / 10) = 12,
  // height 17, left 2, advance 16; top equals height, so the box's bottom row sits on the
  // baseline.
  const int stroke = std::max(1, (pixelSize + 8) / 16);
  box.width = std::max(3 * stroke, (pixelSize * 5 + 5) / 10);
  box.height = std::max(3 * stroke, capHeight);
  box.left = std::max(1, pixelSize / 12);
  box.top = box.height;
  box.advance = box.width + 2 * box.left;
  box.coverage.assign(static_cast<std::size_t>(box.width) * box.height, 0);
  for (int y = 0; y < box.height; ++y) {
    for (int x = 0; x < box.width; ++x) {
      const bool edge = x < stroke || y < stroke || x >= box.width - stroke || y >= box.height - stroke;
      if (edge) box.coverage[static_cast<std::size_t>(y) * box.width + x] = 255;
    }
  }
  return box;
}

}  // namespace fontgen
