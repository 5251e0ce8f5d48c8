#include "engine/ui/KavEdit.h"

#include <algorithm>

#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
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

TKavFont* TKavEdit::Font() const {
  const TKavFontEngine* fonts = Fonts();
  return fonts != nullptr && !fontName_.empty() ? fonts->GetFont(fontName_) : nullptr;
}

// ---- Properties ------------------------------------------------------------------------

void TKavEdit::SetFontName(const std::string& v) {
  fontName_ = v;
  Invalidate();
}

std::string TKavEdit::GetCaption() const { return Utf16ToUtf8(Text); }

void TKavEdit::SetCaption(const std::string& utf8) {
  Text = FilterCaption(Utf8ToUtf16(utf8), inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_);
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
  if (v == TInputMode::imNumbersOnly) Refilter();
}

std::string TKavEdit::GetForbiddenChars() const { return Utf16ToUtf8(forbiddenChars_); }

void TKavEdit::SetForbiddenChars(const std::string& utf8) {
  forbiddenChars_ = Utf8ToUtf16(utf8);
  if (!forbiddenChars_.empty()) Refilter();
}

// A filtered text may be shorter: the caret and the selection stay inside it.
void TKavEdit::Refilter() {
  Text = FilterCaption(Text, inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_);
  const auto end = static_cast<std::int32_t>(Text.size()) + 1;
  CaretPos = std::clamp(CaretPos, 1, end);
  SelStart = std::clamp(SelStart, 0, end);
  SelEnd = std::clamp(SelEnd, 0, end);
  Invalidate();
}

void TKavEdit::GetPictureNames(std::vector<std::string>& names) const {
  TKavFocusedObject::GetPictureNames(names);
  if (!CursorPicture.empty()) names.push_back(CursorPicture);
  if (const TKavFont* font = Font(); font != nullptr && !font->Picture.empty()) names.push_back(font->Picture);
}

void TKavEdit::GetFontNames(std::vector<std::string>& names) const {
  if (!fontName_.empty()) names.push_back(fontName_);
}

// ---- Selection and measuring ----------------------------------------------------------------

void TKavEdit::SelectionRange(std::size_t& from, std::size_t& to) const {
  const auto end = static_cast<std::int32_t>(Text.size()) + 1;
  from = static_cast<std::size_t>(std::clamp(std::min(SelStart, SelEnd), 1, end) - 1);
  to = static_cast<std::size_t>(std::clamp(std::max(SelStart, SelEnd), 1, end) - 1);
}

std::u16string TKavEdit::SelectedText() const {
  if (!HasSelection()) return {};
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  return Text.substr(from, to - from);
}

void TKavEdit::CollapseAt(std::int32_t pos) { CaretPos = SelStart = SelEnd = pos; }

void TKavEdit::DeleteSelection() {
  if (!HasSelection()) return;
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  Text.erase(from, to - from);
  CollapseAt(static_cast<std::int32_t>(from) + 1);
}

void TKavEdit::SelectAll() {
  SelStart = 1;
  CaretPos = SelEnd = static_cast<std::int32_t>(Text.size()) + 1;
}

int TKavEdit::ShownWidth(std::size_t count) const {
  const TKavFont* font = Font();
  if (font == nullptr) return 0;
  count = std::min(count, Text.size());
  if (passwordChar_.empty()) return font->TextWidth(std::u16string_view(Text).substr(0, count));
  const long long w = static_cast<long long>(font->TextWidth(passwordChar_)) * static_cast<long long>(count);
  return static_cast<int>(std::clamp<long long>(w, -2147483647LL, 2147483647LL));
}

// ---- Focus and keys ------------------------------------------------------------------------

void TKavEdit::SetFocused(bool v) {
  TKavFocusedObject::SetFocused(v);
  if (v)
    SelectAll();
  else
    SelStart = SelEnd = 0;
}

void TKavEdit::KeyDown(int key, TShiftState shift) {
  if (ReadOnly || !GetFocused()) return;
  const bool extend = (shift & ssShift) != 0;
  const auto end = static_cast<std::int32_t>(Text.size()) + 1;
  CaretPos = std::clamp(CaretPos, 1, end);
  switch (key) {
    case kKeyBack:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CaretPos > 1) {
        Text.erase(static_cast<std::size_t>(CaretPos - 2), 1);
        CollapseAt(CaretPos - 1);
      }
      break;
    case kKeyDelete:
      if (HasSelection()) {
        DeleteSelection();
      } else if (CaretPos < end) {
        Text.erase(static_cast<std::size_t>(CaretPos - 1), 1);
        CollapseAt(CaretPos);
      }
      break;
    case kKeyEnd:
      CaretPos = SelEnd = end;
      if (!extend) SelStart = SelEnd;
      break;
    case kKeyHome:
      CaretPos = SelEnd = 1;
      if (!extend) SelStart = 1;
      break;
    case kKeyLeft:
    case kKeyRight:
      if (key == kKeyLeft ? CaretPos <= 1 : CaretPos >= end) break;
      CaretPos += key == kKeyLeft ? -1 : 1;
      SelEnd = CaretPos;
      if (!extend) SelStart = SelEnd;
      break;
    default: break;
  }
  Invalidate();
}

void TKavEdit::KeyPress(std::uint32_t character) {
  if (ReadOnly || !GetFocused() || !visible_) return;
  switch (character) {
    case kCharSelectAll: SelectAll(); break;
    case kCharCopy: CopySelection(); break;
    case kCharPaste:
      if (!CanUseClipboard()) break;
      DeleteSelection();
      Paste();
      break;
    case kCharCut: CutSelection(); break;
    default:
      if (character >= 32) TypeChar(static_cast<char32_t>(character));
      break;
  }
  Invalidate();
}

// A character replaces the selection; it is kept when the text stays within its
// limits (a selection typed over is deleted in any case).
void TKavEdit::TypeChar(char32_t c) {
  if (!AcceptsTextChar(Font(), c, inputMode_ == TInputMode::imNumbersOnly, forbiddenChars_)) return;
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  const std::size_t selected = HasSelection() ? to - from : 0;
  if (static_cast<long long>(Text.size() - selected) >= MaxLength) return;
  DeleteSelection();
  const std::u16string before = Text;
  CaretPos = std::clamp(CaretPos, 1, static_cast<std::int32_t>(Text.size()) + 1);
  Text.insert(static_cast<std::size_t>(CaretPos - 1), 1, static_cast<char16_t>(c));
  if (ShownWidth(Text.size()) < WidthRoom()) {
    CollapseAt(CaretPos + 1);
    return;
  }
  Text = before;
}

// ---- Clipboard -----------------------------------------------------------------------------

void TKavEdit::CopySelection() {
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
  piece.resize(std::min<std::size_t>(piece.size(), static_cast<std::size_t>(MaxLength) - Text.size()));
  const long long room = WidthRoom();
  const long long password = passwordChar_.empty() ? 0 : font->TextWidth(passwordChar_);
  long long width = ShownWidth(Text.size());
  std::size_t n = 0;
  for (; n < piece.size(); ++n) {
    const long long w = passwordChar_.empty() ? font->TextWidth(std::u16string_view(&piece[n], 1)) : password;
    if (width + w >= room) break;
    width += w;
  }
  if (n == 0) return;
  CaretPos = std::clamp(CaretPos, 1, static_cast<std::int32_t>(Text.size()) + 1);
  Text.insert(static_cast<std::size_t>(CaretPos - 1), piece, 0, n);
  CollapseAt(CaretPos + static_cast<std::int32_t>(n));
}

// ---- Mouse -----------------------------------------------------------------------------------

std::int32_t TKavEdit::CaretAt(int x) const {
  const long long base = static_cast<long long>(AbsLeft) + TextShiftLeft;
  const auto length = static_cast<std::int32_t>(Text.size());
  if (x >= base + ShownWidth(Text.size())) return length + 1;
  const TKavFont* font = Font();
  const long long password = font != nullptr && !passwordChar_.empty() ? font->TextWidth(passwordChar_) : 0;
  long long right = base;
  for (std::int32_t i = 1; i <= length; ++i) {
    if (font != nullptr)
      right += passwordChar_.empty() ? font->TextWidth(std::u16string_view(&Text[static_cast<std::size_t>(i - 1)], 1))
                                     : password;
    if (x < right) return i;
  }
  return length + 1;
}

void TKavEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseDown(button, shift, x, y);
  SelStart = SelEnd = 1;
  if (!MouseDownInside || button != TMouseButton::mbLeft) return;
  if ((shift & ssDouble) != 0) {
    SelectAll();
    DoubleClicked = true;
  } else {
    CaretPos = SelEnd = CaretAt(x);
    if ((shift & ssShift) == 0) SelStart = CaretPos;
  }
  Invalidate();
}

void TKavEdit::MouseMove(TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseMove(shift, x, y);
  if (!GetFocused() || !MouseDownInside || (shift & ssLeft) == 0 || DoubleClicked) return;
  CaretPos = SelEnd = CaretAt(x);
  Invalidate();
}

void TKavEdit::MouseUp(TMouseButton, TShiftState, int, int) {
  DoubleClicked = false;
  MouseDownInside = false;
}

// ---- Caret and drawing ------------------------------------------------------------------------

void TKavEdit::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage != TKavUpdateStage::Carets || !GetFocused()) return;
  const bool on = (tick / kBlinkTime) % 2 == 0 || MouseDownInside;
  const std::string shown = on ? CursorPicture : std::string();
  if (shown == ShownCursor) return;
  ShownCursor = shown;
  Invalidate();
}

void TKavEdit::DrawText(TKavFont& font, const TKavDrawTarget& target) const {
  TKavFont& f = font;
  const int x = DrawX(target) + TextShiftLeft, y = DrawY(target) + TextShiftTop;
  const auto color = static_cast<std::uint32_t>(Color);
  if (!passwordChar_.empty()) {
    std::u16string shown;
    for (std::size_t i = 0; i < Text.size(); ++i) shown += passwordChar_;
    f.TextOut(x, y, color, Alpha, std::u16string_view(shown), target.Surface, 0, 255, 0);
    return;
  }
  std::size_t from = Text.size(), to = Text.size();
  if (HasSelection()) SelectionRange(from, to);
  const std::u16string_view text(Text);
  const int selX = x + font.TextWidth(text.substr(0, from));
  const int afterX = selX + font.TextWidth(text.substr(from, to - from));
  f.TextOut(x, y, color, Alpha, text.substr(0, from), target.Surface, 0, 255, 0);
  if (to > from) {
    if (IKavGraphic* g = Graphic())
      g->DrawRect(TRect{selX, y, afterX, y + font.Height}, true, target.Surface,
                  static_cast<std::uint32_t>(SelectBackColor), Alpha);
    f.TextOut(selX, y, static_cast<std::uint32_t>(SelectColor), Alpha, text.substr(from, to - from), target.Surface,
              0, 255, 0);
  }
  f.TextOut(afterX, y, color, Alpha, text.substr(to), target.Surface, 0, 255, 0);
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
  DrawPicture(ShownCursor, DrawX(target) + TextShiftLeft + before - cw / 2 - 1,
              DrawY(target) + TextShiftTop + CursorShiftTop, pictureAlpha_, target);
}

}  // namespace kav
