#include "engine/ui/KavTextInput.h"

#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "platform/Clipboard.h"

namespace kav {

bool AcceptsTextChar(const TKavFont* font, char32_t c, bool numbersOnly, std::u16string_view forbidden) {
  if (c < 32 || c > 0xFFFF || font == nullptr) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // half of a pair
  if (!font->HasChar(c)) return false;
  if (numbersOnly && (c < U'0' || c > U'9')) return false;
  return forbidden.find(static_cast<char16_t>(c)) == std::u16string_view::npos;
}

std::u16string FilterTyped(const TKavFont* font, std::u16string_view text, bool numbersOnly,
                           std::u16string_view forbidden) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text)
    if (AcceptsTextChar(font, c, numbersOnly, forbidden)) out += c;
  return out;
}

std::u16string FilterCaption(std::u16string_view text, bool numbersOnly, std::u16string_view forbidden) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (numbersOnly && (c < u'0' || c > u'9')) continue;
    if (forbidden.find(c) != std::u16string_view::npos) continue;
    out += c;
  }
  return out;
}

std::u16string FlattenLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (c == u'\r' || c == u'\n' || c == u'\t')
      out += u' ';
    else if (c >= 32)
      out += c;
  }
  return out;
}

std::u16string ClipboardText() { return FlattenLineBreaks(Utf8ToUtf16(platform::GetClipboardText())); }

void CopyToClipboard(std::u16string_view text) { platform::SetClipboardText(Utf16ToUtf8(text)); }

}  // namespace kav
