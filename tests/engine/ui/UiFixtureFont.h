#pragma once
// A small real bitmap font for drawing tests and benchmarks: the built-in 5 x 7
// developer font scaled by two into a white glyph sheet whose alpha plane carries
// the glyph shapes, and a TKavFont over it (cells 12 x 14; advance 12, space 8).
#include <memory>
#include <string>

#include "engine/render/DebugFont.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"

namespace kav::test {

inline constexpr int kFixtureCell = 12;
inline constexpr int kFixtureHeight = 14;

inline constexpr int kFixtureFirst = 33, kFixtureLast = 126;

// The metrics of the sheet: slot 0 the fallback box, then "!" to "~"; the space is an
// advance only.
inline std::string FixtureFontMetrics() {
  std::string metrics = "0:0:0:0:10:2,32:0:0:0:0:8";
  for (int c = kFixtureFirst; c <= kFixtureLast; ++c)
    metrics += "," + std::to_string(c) + ":" + std::to_string((c - kFixtureFirst + 1) * kFixtureCell) + ":0:0:10:2";
  return metrics;
}

// Makes the sheet surface `sheet` in `surfaces` and the font `fontName` over it in
// `fonts`; returns the font.
inline TKavFont* MakeFixtureFont(TKavSurfaceEngine& surfaces, TKavFontEngine& fonts, const std::string& fontName,
                                 const std::string& sheet) {
  constexpr int first = kFixtureFirst, last = kFixtureLast, count = last - first + 2;
  surfaces.CreateSurface(sheet, count * kFixtureCell, kFixtureHeight, "", true, 0);
  TKavSurface* s = surfaces.GetSurface(sheet);
  std::fill(s->Pixels.begin(), s->Pixels.end(), std::uint8_t{255});
  RgbView alpha{s->Alpha.data(), s->Width, s->Height};
  for (int c = first; c <= last; ++c) {
    const char ch = static_cast<char>(c);
    DrawDebugText(alpha, (c - first + 1) * kFixtureCell, 0, std::string_view(&ch, 1), 0xFFFFFF, 2, false);
  }
  DrawDebugText(alpha, 0, 0, "\x7f", 0xFFFFFF, 2, false);  // a filled box
  auto owned = std::make_unique<TKavFont>();
  TKavFont* font = owned.get();
  fonts.AddObject(std::move(owned));
  font->SetName(fontName);
  font->Height = kFixtureHeight;
  font->Picture = sheet;
  font->SetMetrics(FixtureFontMetrics());
  return font;
}

}  // namespace kav::test
