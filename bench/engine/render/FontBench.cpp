// The font layer's cost over the blits it makes: one 40-character line drawn with
// TKavFont::TextOut (metrics look-up, glyph run, the renderer interface) against the
// same 40 glyph rectangles drawn at the same places with plain Draw calls.
// The sheet is a synthetic 95-glyph font, 12 x 20 cells with soft-edged coverage.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"

namespace {

// The range 32..126 holds 95 codes, so the sheet built below is 95 * 12 = 1140 pixels wide and one
// cell high, and code c starts at x = (c - 32) * 12.
constexpr int kCellW = 12, kCellH = 20, kFirst = 32, kLast = 126;
// Both benchmarks count kLine.size() items per iteration, so changing this text changes the
// per-glyph figures as well as the work.
const std::u16string kLine = u"The quick brown fox jumps over a lazy do";  // 40 characters

struct Scene {
  kav::TKavSurfaceEngine surfaces;
  kav::TKavFontEngine fonts;
  kav::TKavFont* font = nullptr;

  // Sets the frame surface as the renderer's default destination before any surface exists.
  Scene() {
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    const int count = kLast - kFirst + 1;
    surfaces.CreateSurface("Sheet", count * kCellW, kCellH, "", true, 0);
    kav::TKavSurface* sheet = surfaces.GetSurface("Sheet");
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < sheet->Width; ++x) {
        const int cx = x % kCellW;
        // edge is the distance to the nearest border of the pixel's own cell: cx = 0 or y = 19
        // gives 0 and alpha 0, cx = 1 gives 96, and deeper pixels get 255 on every third diagonal
        // ((x + y) % 3 == 0) and 0 elsewhere.
        const int edge = std::min(std::min(cx, kCellW - 1 - cx), std::min(y, kCellH - 1 - y));
        const std::uint8_t a = edge == 0 ? 0 : edge == 1 ? 96 : ((x + y) % 3 == 0 ? 255 : 0);
        std::uint8_t* p = sheet->Row(y) + x * 3;
        p[0] = p[1] = p[2] = 255;
        // Alpha holds three bytes per pixel in rows of Width pixels; the offset is worked out in
        // size_t.
        std::uint8_t* al = sheet->Alpha.data() + (static_cast<std::size_t>(y) * sheet->Width + x) * 3;
        al[0] = al[1] = al[2] = a;
      }
    // One comma-separated entry follows per code; for 'A' (65) the entry is "65:396:0:1:12:1",
    // since (65 - 32) * 12 = 396.
    std::string metrics = "0:0:0:0:" + std::to_string(kCellW) + ":1";
    for (int c = kFirst; c <= kLast; ++c) {
      metrics.append(",").append(std::to_string(c)).append(":");
      metrics.append(std::to_string((c - kFirst) * kCellW)).append(":0:1:");
      metrics.append(std::to_string(kCellW)).append(":1");
    }
    // The font engine draws through the surface engine's renderer, so TextOut ends in the same
    // surfaces as the plain Draw calls of TextDrawBlits.
    fonts.Renderer = surfaces.Renderer();
    // The font engine takes ownership; the raw pointer stays usable for as long as Scene's fonts
    // member lives.
    auto owned = std::make_unique<kav::TKavFont>();
    font = owned.get();
    fonts.AddObject(std::move(owned));
    font->SetName("Bench");
    font->Height = kCellH;
    font->Picture = "Sheet";
    font->SetMetrics(metrics);
  }
};

void TextDrawOurs(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // Position 290, colour 0x00336699, alpha 255 and amount 64 are the values TextDrawBlits passes
    // to Draw, so both loops blit the same pixels.
    scene.font->TextOut(100, 290, 0x00336699, 255, std::u16string_view(kLine), "", 0, 64, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

void TextDrawBlits(benchmark::State& state) {
  Scene scene;
  struct Glyph {
    kav::TRect source;
    int x;
  };
  std::vector<Glyph> glyphs;
  int pen = 100;
  // The pen walk is done once before timing: pen moves by Left, the glyph goes at pen, then pen
  // moves by Width + Right. Every character of kLine lies within kFirst..kLast, the range given
  // metrics above.
  for (char16_t c : kLine) {
    const kav::TKavGlyph& g = *scene.font->GlyphOf(c);
    pen += g.Left;
    // The source rectangle is exclusive on the right and bottom: X to X + Width and the full cell
    // height.
    glyphs.push_back({kav::TRect{g.X, g.Y, g.X + g.Width, g.Y + kCellH}, pen});
    pen += g.Width + g.Right;
  }
  const std::string sheet = "Sheet", dest = "MemorySurface";
  for (auto _ : state) {
    for (const Glyph& g : glyphs) scene.surfaces.Draw(sheet, dest, g.x, 290, 255, 0x00336699, 64, &g.source);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

}  // namespace

BENCHMARK(TextDrawOurs)->Name("TextDraw/ours");
BENCHMARK(TextDrawBlits)->Name("TextDraw/blits");
BENCHMARK_MAIN();
