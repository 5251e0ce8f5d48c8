/*
 * A bitmap font whose glyphs are rectangles on one picture. Glyphs come from a "Metrics" text of
 * comma-separated descriptors, and a 65536-entry table maps each UTF-16 code to a glyph's
 * position. GlyphOf, TextWidth and TextOut all read glyphs through that table, and an unmapped
 * code falls back to the first glyph. Drawing borrows scratch arrays from the owning
 * TKavFontEngine and hands one batch of source rectangles and pen points to its renderer. UTF-8
 * overloads convert into a per-thread buffer first.
 */
#include "engine/render/KavFont.h"

#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFontEngine.h"

namespace kav {

KAV_REGISTER_CLASS(TKavFont);

namespace {

std::int32_t ParseField(std::string_view piece) {
  const std::optional<std::int32_t> v = ParseInt(Trim(piece));
  // An unparsable field throws, so SetMetrics fails before changing any glyph.
  if (!v) throw TKavPropertyError("'" + std::string(piece) + "' is not a valid integer value");
  return *v;
}

// One descriptor: up to six integers separated by ":"; later fields are ignored.
TKavGlyph ParseDescriptor(std::string_view text) {
  // Missing trailing fields stay 0. For example, "65:3:4" sets the first three fields only.
  std::int32_t fields[6] = {0, 0, 0, 0, 0, 0};
  std::size_t start = 0;
  for (int k = 0; k < 6; ++k) {
    const std::size_t end = text.find(':', start);
    fields[k] = ParseField(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return TKavGlyph{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

// Clips the glyph's values to the sheet-sized bounds; true when something changed.
bool ClipGlyph(TKavGlyph& g) {
  const TKavGlyph before = g;
  // Code is left unclipped here; SetMetrics range-checks it separately.
  constexpr std::int32_t m = TKavFont::kMaxGlyphValue;
  g.X = std::clamp(g.X, 0, m);
  g.Y = std::clamp(g.Y, 0, m);
  g.Width = std::clamp(g.Width, 0, m);
  g.Left = std::clamp(g.Left, -m, m);
  g.Right = std::clamp(g.Right, -m, m);
  return g.X != before.X || g.Y != before.Y || g.Width != before.Width || g.Left != before.Left ||
         g.Right != before.Right;
}

// Counts every code unit up to and including space as blank, control characters included.
bool IsBlank(char16_t c) { return c <= u' '; }

std::u16string_view TrimBlank(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string& Utf8Scratch(std::string_view utf8) {
  // The returned buffer is reused by the next call on the same thread, so a result must be used
  // before that call.
  thread_local std::u16string buffer;
  buffer.clear();
  AppendUtf8ToUtf16(utf8, buffer);
  return buffer;
}

int ClampToInt(long long v) {
  // Keeps widths and pen positions within ±2^30 so very long text cannot overflow int.
  return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

}  // namespace

// Every code starts mapped to 0, meaning glyph 0.
TKavFont::TKavFont() : map_(std::make_unique<std::array<std::uint16_t, 65536>>()) { map_->fill(0); }

void TKavFont::Publish(TKavPublisher<TKavFont>& p) {
  p.Integer("Height", &TKavFont::GetHeight, &TKavFont::SetHeight);
  p.String("Picture", &TKavFont::Picture);
  p.String("Metrics", &TKavFont::GetMetrics, &TKavFont::SetMetrics);
}

void TKavFont::SetMetrics(const std::string& text) {
  std::vector<TKavGlyph> glyphs;
  // One glyph per comma-separated piece, so n commas give n+1 descriptors.
  glyphs.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(',', start);
    const std::string_view piece =
        std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    glyphs.push_back(ParseDescriptor(piece));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::size_t clipped = 0, unmapped = 0, dropped = 0;
  // Descriptors past kMaxGlyphs are dropped before mapping and counted in the warning.
  if (glyphs.size() > kMaxGlyphs) {
    dropped = glyphs.size() - kMaxGlyphs;
    glyphs.resize(kMaxGlyphs);
  }
  for (TKavGlyph& g : glyphs) clipped += ClipGlyph(g) ? 1 : 0;
  glyphs_ = std::move(glyphs);
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const std::int32_t code = glyphs_[i].Code;
    if (code < 0 || code > 0xFFFF) {
      ++unmapped;
      continue;
    }
    (*map_)[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(i);
  }
  if (clipped + unmapped + dropped > 0)
    LogEngine().AddWarning("TKavFont.SetMetrics(" + GetName() + ") - " + IntToStr(static_cast<long long>(clipped)) +
                           " glyphs clipped, " + IntToStr(static_cast<long long>(unmapped)) +
                           " codes out of range, " + IntToStr(static_cast<long long>(dropped)) +
                           " glyphs beyond the map dropped");
}

const TKavGlyph* TKavFont::GlyphOf(char16_t code) const {
  if (glyphs_.empty()) return nullptr;
  const std::uint16_t index = (*map_)[code];
  // Entries outside the glyph list and unmapped codes both fall back to glyph 0. nullptr comes
  // only from an empty list.
  return index < glyphs_.size() ? &glyphs_[index] : &glyphs_[0];
}

bool TKavFont::HasChar(std::uint32_t code) const {
  if (code == 32) return true;
  // A code mapped to glyph 0 counts as absent. Codes above 0xFFFF are never present, and space
  // always is.
  return code <= 0xFFFF && (*map_)[code] != 0;
}

int TKavFont::TextWidth(std::u16string_view text) const {
  long long total = 0;
  for (char16_t c : text) {
    const TKavGlyph* g = GlyphOf(c);
    // Letter spacing is not included. A glyph with Left 1, Width 6 and Right 1 adds 8.
    if (g) total += static_cast<long long>(g->Left) + g->Width + g->Right;
  }
  return ClampToInt(total);
}

int TKavFont::TextWidth(std::string_view utf8) const { return TextWidth(Utf8Scratch(utf8)); }

TKavFontEngine* TKavFont::FontEngine() const { return dynamic_cast<TKavFontEngine*>(GetEngine()); }

void TKavFont::TextOut(int x, int y, std::uint32_t tintColor, std::uint8_t alpha, std::u16string_view text,
                       const std::string& destination, int maxWidth, std::uint8_t tintAmount, int letterSpacing) {
  // Trimming only decides whether anything is drawn; the untrimmed text is laid out, blanks
  // included.
  const std::u16string_view trimmed = TrimBlank(text);
  if (trimmed.empty()) return;
  if (trimmed.size() == 1 && !HasChar(text.front())) return;
  TKavFontEngine* engine = FontEngine();
  if (engine == nullptr || !engine->Renderer || glyphs_.empty()) return;
  // The engine's scratch arrays only grow and are shared by every font of that engine.
  if (engine->RunRects.size() < text.size()) {
    engine->RunRects.resize(text.size());
    engine->RunPoints.resize(text.size());
  }
  const long long height = std::clamp<std::int32_t>(Height, 0, kMaxGlyphValue);
  long long pen = x, total = 0;
  std::size_t count = text.size();
  for (std::size_t k = 0; k < text.size(); ++k) {
    const TKavGlyph& d = *GlyphOf(text[k]);
    pen += d.Left;
    // Rectangles are inclusive, so Width 6 at X 10 covers columns 10 to 15, and every glyph is
    // drawn at the font's clamped Height.
    engine->RunRects[k] = TRect{d.X, d.Y, d.X + d.Width - 1, static_cast<int>(d.Y + height - 1)};
    engine->RunPoints[k] = TKavPoint{ClampToInt(pen), y};
    pen += static_cast<long long>(d.Width) + d.Right + letterSpacing;
    if (maxWidth > 0) {
      total += static_cast<long long>(d.Left) + d.Width + d.Right;
      // The glyph that pushes the width over maxWidth is excluded. With maxWidth 20 and advances
      // of 8, glyphs 0 and 1 are drawn and count becomes 2.
      if (total > maxWidth) {
        count = k;
        break;
      }
    }
  }
  if (count == 0) return;
  engine->Renderer->DrawChars(Picture, std::span<const TRect>(engine->RunRects.data(), count),
                              std::span<const TKavPoint>(engine->RunPoints.data(), count), destination, tintColor,
                              tintAmount, alpha);
}

void TKavFont::TextOut(int x, int y, std::uint32_t tintColor, std::uint8_t alpha, std::string_view utf8,
                       const std::string& destination, int maxWidth, std::uint8_t tintAmount, int letterSpacing) {
  // Converts the text into the thread's scratch buffer and draws it with the UTF-16 overload.
  TextOut(x, y, tintColor, alpha, std::u16string_view(Utf8Scratch(utf8)), destination, maxWidth, tintAmount,
          letterSpacing);
}

}  // namespace kav
