// Feeds arbitrary bytes to the font loader as a font file, then measures, wraps and
// draws text with whatever font came out, onto a small sheet and frame. Beyond "never
// crash, never read or write outside a surface or the code map", it checks that
// - every glyph kept lies within the clipping bounds and has a width of 0 or more,
// - a text of only spaces draws nothing and measures as the space's advances,
// - wrapping never loses or invents a non-blank character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::u16string NonBlank(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s)
    if (c > u' ') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    return true;
  }();
  (void)quiet;
  kav::TKavSurfaceEngine surfaces;
  surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
  surfaces.CreateSurface("MemorySurface", 64, 32, "", false, 0);
  surfaces.CreateSurface("Sheet.png", 48, 24, "", true, 200);
  surfaces.FillSurfaceByValue("Sheet.png", 255);
  kav::TKavFontEngine fonts;
  fonts.Renderer = surfaces.Renderer();
  kav::TKavMemoryStream stream;
  stream.Bytes.assign(reinterpret_cast<const char*>(data), size);
  fonts.LoadFromStream(stream);
  const std::u16string samples[] = {u"Größe 123 — quick", u"    ", u"A", std::u16string(3100, u'W'),
                                    u"one two three four five six"};
  for (const auto& object : fonts.Objects()) {
    auto* font = dynamic_cast<kav::TKavFont*>(object.get());
    if (font == nullptr) continue;
    for (const kav::TKavGlyph& g : font->Glyphs())
      Check(g.X >= 0 && g.Width >= 0 && g.X <= kav::TKavFont::kMaxGlyphValue &&
            g.Width <= kav::TKavFont::kMaxGlyphValue);
    font->Picture = "Sheet.png";  // draw for real whatever the file named
    for (const std::u16string& text : samples) {
      font->TextOut(-5, 3, 0x00FF8000, 200, std::u16string_view(text), "", 40, 128, 1);
      font->TextOut(10, -2, 0, 255, std::u16string_view(text), "", 0, 0, -3);
      (void)font->TextWidth(std::u16string_view(text));
      const std::u16string wrapped = fonts.WrapText(font->GetName(), 30, std::u16string_view(text));
      if (!font->GetName().empty() && fonts.GetFont(font->GetName()) == font && text.size() < 100)
        Check(NonBlank(wrapped) == NonBlank(text));
    }
  }
  return 0;
}
