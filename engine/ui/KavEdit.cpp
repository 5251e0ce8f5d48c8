/*
 * Single-line editing converts between UTF-8 properties and the internal UTF-16 Text. Keys and
 * typed characters edit Text around the 1-based CaretPos and the SelStart/SelEnd pair. Clipboard
 * actions use TKavTextInput helpers, and drawing shows the text or password strings, the selection
 * and a caret picture. Both growth paths, TypeChar and Paste, check MaxLength in characters and
 * ShownWidth against WidthRoom in pixels. Setting InputMode to numbers only, or setting non-empty
 * ForbiddenChars, refilters the current text and clamps the caret and selection.
 */
#include "engine/ui/KavEdit.h"

#include <algorithm>

#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/ui/KavInputKeys.h"
#include "engine/ui/KavTextInput.h"

namespace kav {

void TKavEdit::Publish(TKavPublisher<TKavEdit>& p) {
  using T = TKavEdit;
  p.String("CursorPicture", &T::CursorPicture);
  p.Integer("CursorShiftTop", &T::CursorShiftTop);
  p.String("FontName", &T::GetFontName, &T::SetFontName);
  p.WideString("Caption", &T::GetCaption, &T::SetCaption);
  p.Byte("Alpha", &T::Alpha);
  p.Integer("Color", &T::Color);
  p.String("PasswordChar", &T::GetPasswordChar, &T::SetPasswordChar);
  p.Enumeration("InputMode", {"imNormal", "imNumbersOnly"}, &T::GetInputMode, &T::SetInputMode);
  p.String("ForbiddenChars", &T::GetForbiddenChars, &T::SetForbiddenChars);
  p.Integer("SelectColor", &T::SelectColor);
  p.Integer("SelectBackColor", &T::SelectBackColor);
  p.Integer("TextShiftLeft", &T::TextShiftLeft);
  p.Integer("TextShiftTop", &T::TextShiftTop);
  p.Integer("MaxLength", &T::MaxLength);
  p.Integer("MaxWidth", &T::MaxWidth);
  p.Boolean("ReadOnly", &T::ReadOnly);
}

// ---- Properties ------------------------------------------------------------------------

std::string TKavEdit::GetCaption() const { return Utf16ToUtf8(Text); }

void TKavEdit::SetCaption(const std::string& utf8) {
  Text = FilterCaption(Utf8ToUtf16(utf8), inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_);
  // The caret goes to the end, so "abc" gives CaretPos 4. The selection collapses there only when
  // focused, otherwise to 0.
  CaretPos = static_cast<std::int32_t>(Text.size()) + 1;
  SelStart = SelEnd = GetFocused() ? CaretPos : 0;
  Invalidate();
}

std::string TKavEdit::GetPasswordChar() const { return Utf16ToUtf8(passwordChar_); }

void TKavEdit::SetPasswordChar(const std::string& utf8) {
  passwordChar_ = Utf8ToUtf16(utf8);
  Invalidate();
}

void TKavEdit::SetInputMode(TInputMode v) {
  inputMode_ = v;
  // Switching back to imNormal does not bring back characters already filtered out.
  if (v == TInputMode::imNumbersOnly) Refilter();
}

std::string TKavEdit::GetForbiddenChars() const { return Utf16ToUtf8(forbiddenChars_); }

void TKavEdit::SetForbiddenChars(const std::string& utf8) {
  forbiddenChars_ = Utf8ToUtf16(utf8);
  // Clearing ForbiddenChars leaves the text unchanged.
  if (!forbiddenChars_.empty()) Refilter();
}

// A filtered text may be shorter: the caret and the selection stay inside it.
void TKavEdit::Refilter() {
  Text = FilterCaption(Text, inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_);
  const auto end = static_cast<std::int32_t>(Text.size()) + 1;
  // The caret stays within 1 to end, while the selection ends may be 0.
  CaretPos = std::clamp(CaretPos, 1, end);
  SelStart = std::clamp(SelStart, 0, end);
  SelEnd = std::clamp(SelEnd, 0, end);
  Invalidate();
}

// ---- Selection and measuring ----------------------------------------------------------------

void TKavEdit::CollapseAt(std::int32_t pos) { CaretPos = SelStart = SelEnd = pos; }

void TKavEdit::DeleteSelection() {
  // Without a selection this does nothing. Otherwise caret and selection collapse to
  // EraseSelection's result plus one.
  if (HasSelection()) CollapseAt(static_cast<std::int32_t>(EraseSelection()) + 1);
}

void TKavEdit::MoveCaret(std::int32_t count, bool extend) {
  // count is the number of characters before the caret, so count 0 gives CaretPos 1. With extend,
  // SelStart stays as the anchor.
  CaretPos = SelEnd = count + 1;
  if (!extend) SelStart = SelEnd;
}

int TKavEdit::ShownWidth(std::size_t count) const {
  const TKavFont* font = Font();
  if (font == nullptr) return 0;
  count = std::min(count, Text.size());
  if (passwordChar_.empty()) return font->TextWidth(std::u16string_view(Text).substr(0, count));
  // The product is computed in 64 bits and clamped to the int range. For example, an 8-pixel
  // password string and 5 characters give 40.
  const long long w = static_cast<long long>(font->TextWidth(passwordChar_)) * static_cast<long long>(count);
  return static_cast<int>(std::clamp<long long>(w, -2147483647LL, 2147483647LL));
}

// ---- Focus and keys ------------------------------------------------------------------------

void TKavEdit::SetFocused(bool v) {
  TKavTextInput::SetFocused(v);
  if (v) SelectAll();
}

void TKavEdit::KeyDown(int key, TShiftState shift) {
  if (ReadOnly || !GetFocused()) return;
  const bool extend = (shift & ssShift) != 0;
  const auto end = static_cast<std::int32_t>(Text.size()) + 1;
  // The caret is clamped first because Text is public and may have changed underneath it.
  CaretPos = std::clamp(CaretPos, 1, end);
  switch (key) {
    case kKeyBack:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CaretPos > 1) {
        // With "abcd" and CaretPos 4, index 2 ('c') is erased and the caret moves to 3.
        Text.erase(static_cast<std::size_t>(CaretPos - 2), 1);
        CollapseAt(CaretPos - 1);
      }
      break;
    case kKeyDelete:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CaretPos < end) {
        // The character after the caret goes, so CaretPos 2 erases index 1 and the caret stays at
        // 2.
        Text.erase(static_cast<std::size_t>(CaretPos - 1), 1);
        CollapseAt(CaretPos);
      }
      break;
    // MoveCaret(end - 1) puts CaretPos at end, after the last character.
    case kKeyEnd: MoveCaret(end - 1, extend); break;
    case kKeyHome: MoveCaret(0, extend); break;
    case kKeyLeft:
      // MoveCaret(CaretPos - 2) moves the caret back by one.
      if (CaretPos > 1) MoveCaret(CaretPos - 2, extend);
      break;
    case kKeyRight:
      if (CaretPos < end) MoveCaret(CaretPos, extend);
      break;
    default: break;
  }
  Invalidate();
}

void TKavEdit::PasteFromKey() {
  if (!CanUseClipboard()) return;
  // The selection is removed first, so its characters count as free room for the pasted text.
  DeleteSelection();
  Paste();
}

// A character replaces the selection; it is kept when the text stays within its
// limits (a selection typed over is deleted in any case).
void TKavEdit::TypeChar(char32_t c) {
  if (!AcceptsTextChar(Font(), c, inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_)) return;
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  const std::size_t selected = HasSelection() ? to - from : 0;
  // The length check ignores selected characters. With MaxLength 10, 10 characters and 3 selected,
  // 7 < 10 lets the character through. MaxLength 0 rejects everything.
  if (static_cast<long long>(Text.size() - selected) >= MaxLength) return;
  DeleteSelection();
  const std::u16string before = Text;
  CaretPos = std::clamp(CaretPos, 1, static_cast<std::int32_t>(Text.size()) + 1);
  Text.insert(static_cast<std::size_t>(CaretPos - 1), 1, static_cast<char16_t>(c));
  // The width must stay strictly below WidthRoom. Otherwise the old text comes back, but the
  // deleted selection stays deleted.
  if (ShownWidth(Text.size()) < WidthRoom()) {
    CollapseAt(CaretPos + 1);
    return;
  }
  Text = before;
}

// ---- Clipboard -----------------------------------------------------------------------------

void TKavEdit::CopySelection() {
  // Nothing is copied in password mode or without a selection.
  if (!CanUseClipboard() || !passwordChar_.empty() || !HasSelection()) return;
  CopyToClipboard(SelectedText());
}

void TKavEdit::CutSelection() {
  if (!CanUseClipboard()) return;
  const std::u16string taken = SelectedText();
  DeleteSelection();
  if (!taken.empty()) CopyToClipboard(taken);
}

// The clipboard's text, line breaks and tabs as spaces, the characters the edit does
// not take left out, cut to the room left in characters and in pixels.
void TKavEdit::Paste() {
  const TKavFont* font = Font();
  if (!CanUseClipboard() || font == nullptr || static_cast<long long>(Text.size()) >= MaxLength) return;
  std::u16string piece =
      FilterTyped(font, ClipboardText(), inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_);
  // For example, MaxLength 10 with 7 characters keeps at most 3 pasted characters.
  piece.resize(std::min<std::size_t>(piece.size(), static_cast<std::size_t>(MaxLength) - Text.size()));
  const long long room = WidthRoom();
  const long long password = passwordChar_.empty() ? 0 : font->TextWidth(passwordChar_);
  long long width = ShownWidth(Text.size());
  std::size_t n = 0;
  for (; n < piece.size(); ++n) {
    const long long w = passwordChar_.empty() ? font->TextWidth(std::u16string_view(&piece[n], 1)) : password;
    // This applies the same strict rule as TypeChar, one character at a time. With room 100, width
    // 90 and 6-pixel characters, the first fits (96) and the second would reach 102, so n is 1.
    if (width + w >= room) break;
    width += w;
  }
  // When nothing fits the text is unchanged, apart from a selection already deleted by
  // PasteFromKey.
  if (n == 0) return;
  CaretPos = std::clamp(CaretPos, 1, static_cast<std::int32_t>(Text.size()) + 1);
  Text.insert(static_cast<std::size_t>(CaretPos - 1), piece, 0, n);
  CollapseAt(CaretPos + static_cast<std::int32_t>(n));
}

// ---- Mouse -----------------------------------------------------------------------------------

// The number of characters before the caret place a click at x leads to.
std::int32_t TKavEdit::PositionAt(int x, int) const {
  const long long base = static_cast<long long>(AbsLeft) + TextShiftLeft;
  const auto length = static_cast<std::int32_t>(Text.size());
  if (x >= base + ShownWidth(Text.size())) return length;
  const TKavFont* font = Font();
  const long long password = font != nullptr && !passwordChar_.empty() ? font->TextWidth(passwordChar_) : 0;
  long long right = base;
  // A click left of character i's right edge returns i, placing the caret before that character.
  // With 10-pixel characters from base 0, x 15 gives 1.
  for (std::int32_t i = 0; i < length; ++i) {
    if (font != nullptr)
      right += passwordChar_.empty() ? font->TextWidth(std::u16string_view(&Text[static_cast<std::size_t>(i)], 1))
                                     : password;
    if (x < right) return i;
  }
  return length;
}

// ---- Caret and drawing ------------------------------------------------------------------------

void TKavEdit::DrawText(TKavFont& font, const TKavDrawTarget& target) const {
  const int x = DrawX(target) + TextShiftLeft, y = DrawY(target) + TextShiftTop;
  if (!passwordChar_.empty()) {
    std::u16string shown;
    // The password string repeats once per character and may itself be several characters long.
    for (std::size_t i = 0; i < Text.size(); ++i) shown += passwordChar_;
    font.TextOut(x, y, static_cast<std::uint32_t>(Color), Alpha, std::u16string_view(shown), target.Surface, 0, 255,
                 0);
    return;
  }
  // from and to both equal to the size mean DrawSelectable gets an empty selection.
  std::size_t from = Text.size(), to = Text.size();
  if (HasSelection()) SelectionRange(from, to);
  DrawSelectable(font, Text, from, to, x, y, target);
}

void TKavEdit::Draw(const TKavDrawTarget& target) {
  TKavFocusedObject::Draw(target);
  TKavFont* font = Font();
  if (font == nullptr) return;
  DrawText(*font, target);
  if (!GetFocused() || ShownCursor.empty()) return;
  int cw = 0, ch = 0;
  MeasurePicture(ShownCursor, cw, ch);
  const int before = ShownWidth(static_cast<std::size_t>(std::max(CaretPos - 1, 0)));
  // The caret picture is centred on the caret's x, one pixel further left. For example, before 30
  // and cw 6 give an offset of 26.
  DrawPicture(ShownCursor, DrawX(target) + TextShiftLeft + before - cw / 2 - 1,
              DrawY(target) + TextShiftTop + CursorShiftTop, pictureAlpha_, target);
}

}  // namespace kav
