/*
 * Edits single-line text: free functions filter characters (typed ones against the font and the
 * rules, captions against the rules only), turn line breaks into spaces, and move text to and from
 * the platform clipboard as UTF-8. TKavTextInput keeps its selection as the 1-based SelStart and
 * SelEnd over EditedText. Key codes and mouse clicks select, copy, paste, cut or type. In the
 * Carets stage the caret blinks, and the text is drawn in three runs with the selected run
 * highlighted.
 */
#include "engine/ui/KavTextInput.h"

#include <algorithm>

#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/ui/KavInputKeys.h"
#include "platform/Clipboard.h"

namespace kav {

bool AcceptsTextChar(const TKavFont* font, char32_t c, bool numbersOnly, std::u16string_view forbidden) {
  // A null font rejects every character, as does anything that is a control character or does not
  // fit one UTF-16 unit.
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
  // Units are checked one at a time, so both halves of a surrogate pair are dropped.
  for (char16_t c : text)
    if (AcceptsTextChar(font, c, numbersOnly, forbidden)) out += c;
  return out;
}

// Unlike FilterTyped, there is no font or control-character check; only the digit and forbidden
// rules apply.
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
    // CR LF becomes a single space; a lone CR, LF or tab also becomes a space, and other control
    // characters are dropped. For example, "a\r\nb\tc" gives "a b c".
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

// ---- TKavTextInput ---------------------------------------------------------------------------

TKavFont* TKavTextInput::Font() const {
  const TKavFontEngine* fonts = Fonts();
  // This is null when there is no font engine or the name is empty, so callers must check it.
  return fonts != nullptr && !fontName_.empty() ? fonts->GetFont(fontName_) : nullptr;
}

void TKavTextInput::SetFontName(const std::string& v) {
  fontName_ = v;
  FontChanged();
}

void TKavTextInput::GetPictureNames(std::vector<std::string>& names) const {
  TKavFocusedObject::GetPictureNames(names);
  if (!CursorPicture.empty()) names.push_back(CursorPicture);
  // The font's own picture is listed beside the caret picture.
  if (const TKavFont* font = Font(); font != nullptr && !font->Picture.empty()) names.push_back(font->Picture);
}

void TKavTextInput::GetFontNames(std::vector<std::string>& names) const {
  if (!fontName_.empty()) names.push_back(fontName_);
}

// ---- Selection ---------------------------------------------------------------------------------

void TKavTextInput::SelectionRange(std::size_t& from, std::size_t& to) const {
  const auto end = static_cast<std::int32_t>(EditedText().size()) + 1;
  // The 1-based bounds become 0-based offsets clamped into the text, in ascending order. With
  // "hello", SelStart 4 and SelEnd 2 give from 1 and to 3, which is "el"; the cleared value 0
  // clamps to an empty range.
  from = static_cast<std::size_t>(std::clamp(std::min(SelStart, SelEnd), 1, end) - 1);
  to = static_cast<std::size_t>(std::clamp(std::max(SelStart, SelEnd), 1, end) - 1);
}

std::u16string TKavTextInput::SelectedText() const {
  if (!HasSelection()) return {};
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  return EditedText().substr(from, to - from);
}

std::size_t TKavTextInput::EraseSelection() {
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  EditedText().erase(from, to - from);
  // The returned offset is where the removed text began.
  return from;
}

void TKavTextInput::SelectAll() {
  SelStart = 1;
  MoveCaret(static_cast<std::int32_t>(EditedText().size()), true);
}

void TKavTextInput::SetFocused(bool v) {
  TKavFocusedObject::SetFocused(v);
  // Losing focus sets both bounds to 0, which SelectionRange reads as an empty range at the start.
  if (!v) SelStart = SelEnd = 0;
}

// ---- Keys and mouse ----------------------------------------------------------------------------

void TKavTextInput::KeyPress(std::uint32_t character) {
  // A read-only, unfocused or hidden input ignores keys.
  if (ReadOnly || !GetFocused() || !visible_) return;
  switch (character) {
    case kCharSelectAll: SelectAll(); break;
    case kCharCopy: CopySelection(); break;
    case kCharPaste: PasteFromKey(); break;
    case kCharCut: CutSelection(); break;
    default:
      // Other control codes below 32 are dropped, though Invalidate still runs.
      if (character >= 32) TypeChar(static_cast<char32_t>(character));
      break;
  }
  Invalidate();
}

void TKavTextInput::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseDown(button, shift, x, y);
  // Every click first collapses the selection to the start, even when it lands outside or uses
  // another button.
  SelStart = SelEnd = 1;
  if (!MouseDownInside || button != TMouseButton::mbLeft) return;
  if ((shift & ssDouble) != 0) {
    SelectAll();
    // DoubleClicked stops the drag that follows from replacing the full selection.
    DoubleClicked = true;
  } else {
    MoveCaret(PositionAt(x, y), (shift & ssShift) != 0);
  }
  Invalidate();
}

void TKavTextInput::MouseMove(TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseMove(shift, x, y);
  // A drag extends the selection only while the left button is held and the press began inside.
  if (!GetFocused() || !MouseDownInside || (shift & ssLeft) == 0 || DoubleClicked) return;
  MoveCaret(PositionAt(x, y), true);
  Invalidate();
}

void TKavTextInput::MouseUp(TMouseButton, TShiftState, int, int) {
  DoubleClicked = false;
  MouseDownInside = false;
}

// ---- Caret and drawing -------------------------------------------------------------------------

void TKavTextInput::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage != TKavUpdateStage::Carets || !GetFocused()) return;
  // The caret shows in alternate blink periods and stays on while the mouse is held; a redraw
  // happens only when what is shown changes.
  const bool on = (tick / kBlinkTime) % 2 == 0 || MouseDownInside;
  const std::string shown = on ? CursorPicture : std::string();
  if (shown == ShownCursor) return;
  ShownCursor = shown;
  Invalidate();
}

void TKavTextInput::DrawSelectable(TKavFont& font, std::u16string_view text, std::size_t from, std::size_t to, int x,
                                   int y, const TKavDrawTarget& target) const {
  const auto color = static_cast<std::uint32_t>(Color);
  // Widths are measured on the prefix and on the selected run, so the three runs join up; when
  // from equals to, only the plain runs are drawn.
  const int selX = x + font.TextWidth(text.substr(0, from));
  const int afterX = selX + font.TextWidth(text.substr(from, to - from));
  font.TextOut(x, y, color, Alpha, text.substr(0, from), target.Surface, 0, 255, 0);
  if (to > from) {
    if (IKavGraphic* g = Graphic())
      g->DrawRect(TRect{selX, y, afterX, y + font.Height}, true, target.Surface,
                  static_cast<std::uint32_t>(SelectBackColor), Alpha);
    font.TextOut(selX, y, static_cast<std::uint32_t>(SelectColor), Alpha, text.substr(from, to - from),
                 target.Surface, 0, 255, 0);
  }
  font.TextOut(afterX, y, color, Alpha, text.substr(to), target.Surface, 0, 255, 0);
}

}  // namespace kav
