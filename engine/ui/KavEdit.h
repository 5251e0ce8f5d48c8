#pragma once
// TKavEdit: one line of text typed by the player (player names), with a blinking
// caret picture, a selection, keyboard editing and the clipboard.
//
// Positions are 1-based: the caret stands before character CaretPos (length + 1 is
// the end); the selection runs from min(SelStart, SelEnd) to max(SelStart, SelEnd) - 1,
// and equal values mean no selection. The text is UTF-8 in the Caption property and
// 16-bit inside, so every character the font has survives typing, saving and
// loading.
//
// Limits: a text only grows by typing or pasting while it stays shorter than
// MaxLength characters and narrower than MaxWidth - TextShiftLeft pixels (as shown:
// in password mode the width of the password strings); 0 in either blocks all
// typing and the clipboard.
#include <cstdint>
#include <string>

#include "engine/ui/KavTextInput.h"

namespace kav {

class TKavFont;

enum class TInputMode : std::uint8_t { imNormal, imNumbersOnly };

class TKavEdit : public TKavTextInput {
  KAV_OBJECT(TKavEdit, TKavTextInput)
 public:
  static void Publish(TKavPublisher<TKavEdit>& p);

  // ---- Published (the rest in TKavTextInput) ------------------------------------------
  std::int32_t CursorShiftTop = 0;
  std::string GetCaption() const;
  // Filters the text (InputMode, ForbiddenChars) and puts the caret at its end.
  void SetCaption(const std::string& utf8);
  std::string GetPasswordChar() const;
  void SetPasswordChar(const std::string& utf8);
  TInputMode GetInputMode() const { return inputMode_; }
  void SetInputMode(TInputMode v);
  std::string GetForbiddenChars() const;
  void SetForbiddenChars(const std::string& utf8);
  std::int32_t TextShiftLeft = 0;
  std::int32_t MaxLength = 0;
  std::int32_t MaxWidth = 0;

  // ---- State ------------------------------------------------------------------------
  std::u16string Text;
  std::int32_t CaretPos = 1;

  // ---- Operations -------------------------------------------------------------------
  // Gaining the focus selects everything; losing it drops the selection.
  void SetFocused(bool v) override;
  void KeyDown(int key, TShiftState shift) override;
  void Draw(const TKavDrawTarget& target) override;

  void CopySelection() override;
  void CutSelection() override;
  void Paste() override;
  // Width in pixels of the first `count` characters as shown (password strings in
  // password mode).
  int ShownWidth(std::size_t count) const;
  // The pixels the text may fill: MaxWidth - TextShiftLeft.
  int WidthRoom() const { return MaxWidth - TextShiftLeft; }

 protected:
  const std::u16string& EditedText() const override { return Text; }
  std::u16string& EditedText() override { return Text; }
  void MoveCaret(std::int32_t count, bool extend) override;
  // The caret place a click at x leads to (y does not matter).
  std::int32_t PositionAt(int x, int y) const override;
  void TypeChar(char32_t c) override;
  // Ctrl+V replaces the selection (when the clipboard may be used at all).
  void PasteFromKey() override;

 private:
  void DeleteSelection();
  void CollapseAt(std::int32_t pos);
  void Refilter();
  bool CanUseClipboard() const { return MaxLength > 0 && MaxWidth > 0; }
  void DrawText(TKavFont& font, const TKavDrawTarget& target) const;

  std::u16string passwordChar_;
  TInputMode inputMode_ = TInputMode::imNormal;
  std::u16string forbiddenChars_;
};

}  // namespace kav
