#pragma once
// What the edit box and the memo share: which typed characters a text takes, and the
// clipboard (through the platform layer). Clipboard text is UTF-8 on the way out
// and in, so every character survives a copy and a paste.
#include <cstdint>
#include <string>
#include <string_view>

namespace kav {

class TKavFont;

// Whether a typed or pasted character may enter a text: code 32 or more, inside the
// 16-bit range, with a glyph in the font (a space always counts), a digit when only
// numbers are taken, and not one of the forbidden characters.
bool AcceptsTextChar(const TKavFont* font, char32_t c, bool numbersOnly, std::u16string_view forbidden);

// Keeps only the characters AcceptsTextChar takes.
std::u16string FilterTyped(const TKavFont* font, std::u16string_view text, bool numbersOnly,
                           std::u16string_view forbidden);
// Keeps only digits (when only numbers are taken) and drops the forbidden
// characters; no font is needed (captions are set before the fonts are loaded).
std::u16string FilterCaption(std::u16string_view text, bool numbersOnly, std::u16string_view forbidden);

// Line breaks (CR LF, a lone CR or LF) and tabs become one space each; other control
// characters are dropped.
std::u16string FlattenLineBreaks(std::u16string_view text);

// The clipboard's text, flattened.
std::u16string ClipboardText();
void CopyToClipboard(std::u16string_view text);

}  // namespace kav
