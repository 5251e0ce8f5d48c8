#pragma once
// One bitmap font: a glyph sheet (a surface named by Picture) and, per character code,
// where its glyph lies in the sheet and how far the pen moves.
//
// The metrics text lists glyph descriptors separated by ",", each "Code:X:Y:Left:Width:
// Right" (missing trailing fields are 0, fields after the sixth are ignored). A 65536-
// entry map sends every code to its descriptor; codes without one use descriptor 0,
// the fallback glyph. Every glyph cell is Height pixels tall.
//
// Text is 16-bit inside the engine; the UTF-8 overloads convert into a buffer the
// font engine keeps, so drawing allocates nothing once the buffers have grown.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"

namespace kav {

class TKavFontEngine;

struct TKavGlyph {
  std::int32_t Code = 0;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Left = 0;   // pen advance before the glyph
  std::int32_t Width = 0;  // glyph width in the sheet
  std::int32_t Right = 0;  // pen advance after the glyph
};

class TKavFont : public TKavObject {
  KAV_OBJECT(TKavFont, TKavObject)

  // Glyph values are kept within these bounds (sheets are at most 16384 pixels wide),
  // so that no pen position or source rectangle can overflow.
  static constexpr std::int32_t kMaxGlyphValue = 16384;
  static constexpr std::size_t kMaxGlyphs = 65536;  // what a 16-bit map entry can index

  TKavFont();
  static void Publish(TKavPublisher<TKavFont>& p);

  // Builds the descriptors and updates the map (entries of codes not listed keep
  // their value). Throws TKavPropertyError when a field is not an integer; the font
  // is then left unchanged. Out-of-range values are clipped, out-of-range codes left
  // out of the map, with one warning for the whole text.
  void SetMetrics(const std::string& text);
  std::string GetMetrics() const { return {}; }  // write-only in files
  void SetHeight(std::int32_t value) { Height = value; }
  std::int32_t GetHeight() const { return Height; }

  // Draws the text with its top-left corner at (x, y) into `destination` (empty: the
  // renderer's default). maxWidth > 0 stops before the first character that would
  // make the measured width exceed it.
  void TextOut(int x, int y, std::uint32_t tintColor, std::uint8_t alpha, std::u16string_view text,
               const std::string& destination, int maxWidth, std::uint8_t tintAmount, int letterSpacing);
  void TextOut(int x, int y, std::uint32_t tintColor, std::uint8_t alpha, std::string_view utf8,
               const std::string& destination, int maxWidth, std::uint8_t tintAmount, int letterSpacing);
  // Sum of Left + Width + Right over the characters (letter spacing not included).
  int TextWidth(std::u16string_view text) const;
  int TextWidth(std::string_view utf8) const;
  // True for the space and for every code whose map entry is not 0.
  bool HasChar(std::uint32_t code) const;

  // The descriptor used for the code (descriptor 0 when the code has none); nullptr
  // only when the font has no descriptors at all.
  const TKavGlyph* GlyphOf(char16_t code) const;
  const std::vector<TKavGlyph>& Glyphs() const { return glyphs_; }

  std::int32_t Height = 0;
  std::string Picture;

 private:
  TKavFontEngine* FontEngine() const;

  std::vector<TKavGlyph> glyphs_;
  std::unique_ptr<std::array<std::uint16_t, 65536>> map_;
};

}  // namespace kav
