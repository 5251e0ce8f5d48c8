// fontgen: renders a TrueType/OpenType face into a bitmap font of the game: a glyph
// sheet PNG (white glyphs, coverage in the alpha plane, optional baked outline and
// drop shadow) and the matching "KavFont" XML.
//
//   fontgen --face FILE --size PX --name NAME --out DIR [options]   (--help lists them)
//
// Rendered: U+0020..U+007E, U+00A0..U+00FF, U+0100..U+017F and the codes given with
// --codes; codes the face lacks are listed on stdout and skipped. Descriptor 0 is a
// replacement box under code 0, drawn for every code the font has no glyph for.
// The same input always gives the same bytes. Exit code 0 on success, 1 when the
// face cannot be read or the files cannot be written, 2 on wrong usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/KavStrings.h"
#include "tools/fontgen/FontGenOptions.h"
#include "tools/fontgen/GlyphSheet.h"
#include "tools/fontgen/GlyphSource.h"

namespace {

using namespace fontgen;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr std::uint32_t kSpace = 32;

void Say(const std::string& message) { std::fprintf(stderr, "fontgen: %s\n", message.c_str()); }

// The standard set (printable ASCII, Latin-1, Latin Extended-A) and the extra codes,
// ascending and without repeats.
std::vector<std::uint32_t> WantedCodes(const TOptions& options) {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
  for (std::uint32_t c = 0xA0; c <= 0x17F; ++c) codes.push_back(c);
  codes.insert(codes.end(), options.extraCodes.begin(), options.extraCodes.end());
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// Cap height for the replacement box: the top of "H", or most of the ascender.
int CapHeight(const TGlyphSource& source, int pixelSize) {
  TGlyph h;
  std::string ignored;
  if (source.HasCode('H') && source.Render('H', h, ignored) && h.HasInk()) return h.top;
  return std::max(3, source.Ascender() > 0 ? source.Ascender() * 3 / 4 : pixelSize * 7 / 10);
}

// The space must measure even when the face has no glyph for it.
TGlyph BlankSpace(int pixelSize) {
  TGlyph space;
  space.code = kSpace;
  space.advance = std::max(1, (pixelSize + 2) / 4);
  return space;
}

bool RenderGlyphs(const TGlyphSource& source, const TOptions& options, std::vector<TGlyph>& glyphs,
                  std::vector<std::uint32_t>& missing, std::string& error) {
  glyphs.push_back(MakeReplacementBox(options.size, CapHeight(source, options.size)));
  for (std::uint32_t code : WantedCodes(options)) {
    if (!source.HasCode(code)) {
      missing.push_back(code);
      if (code == kSpace) glyphs.push_back(BlankSpace(options.size));
      continue;
    }
    TGlyph glyph;
    if (!source.Render(code, glyph, error)) return false;
    glyphs.push_back(std::move(glyph));
  }
  return true;
}

void ReportMissing(const TOptions& options, const std::vector<std::uint32_t>& missing) {
  if (missing.empty()) return;
  std::string list;
  for (std::uint32_t code : missing) list += " " + CodeText(code);
  std::printf("fontgen: %s: the face has no glyph for %zu code(s), skipped:%s\n", options.name.c_str(),
              missing.size(), list.c_str());
}

void ReportDone(const TOptions& options, const TGlyphSource& source, const TSheet& sheet) {
  if (options.quiet) return;
  std::printf("fontgen: %s: %s %d px, %zu glyphs, Height %d, baseline %d, sheet %d x %d -> %s/%s.xml\n",
              options.name.c_str(), source.FamilyName().c_str(), options.size, sheet.descriptors.size(),
              sheet.cellHeight, sheet.baseline, sheet.width, sheet.height, options.outDir.c_str(),
              options.name.c_str());
}

// The sheet must not overwrite the XML, and the loaders choose the decoder by the
// file's extension.
bool CheckPictureName(const TOptions& options, std::string& error) {
  const std::string lower = kav::LowerCaseAscii(options.picture);
  if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".png") != 0) {
    error = "the picture name must end in .png: " + options.picture;
  } else if (lower == kav::LowerCaseAscii(options.name + ".xml")) {
    error = "the picture name equals the font file's name: " + options.picture;
  }
  return error.empty();
}

int Generate(const TOptions& options) {
  std::string error;
  TGlyphSource source;
  std::vector<TGlyph> glyphs;
  std::vector<std::uint32_t> missing;
  TSheet sheet;
  const bool done = source.Open(options.face, options.size, options.hinting, error) &&
                    RenderGlyphs(source, options, glyphs, missing, error) &&
                    BuildSheet(glyphs, source.Ascender(), source.Descender(), options, sheet, error) &&
                    WriteFont(options, sheet, error);
  ReportMissing(options, missing);
  if (!done) {
    Say(options.name + ": " + error);
    return kFailed;
  }
  ReportDone(options, source, sheet);
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  bool help = false;
  std::string error;
  if (!ParseOptions(argc, argv, options, help, error) || (!help && !CheckPictureName(options, error))) {
    Say(error);
    std::fputs(UsageText(), stderr);
    return kUsage;
  }
  if (help) {
    std::fputs(UsageText(), stdout);
    return kOk;
  }
  return Generate(options);
}
