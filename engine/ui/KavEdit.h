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

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavFont;

enum class TInputMode : std::uint8_t { imNormal, imNumbersOnly };

class TKavEdit : public TKavFocusedObject {
  KAV_OBJECT(TKavEdit, TKavFocusedObject)
 public:
  // The caret shows for this long, then hides for as long.
  static constexpr std::int64_t kBlinkTime = 500;

  static void Publish(TKavPublisher<TKavEdit>& p);

  // ---- Published --------------------------------------------------------------------
  std::string CursorPicture;
  std::int32_t CursorShiftTop = 0;
  const std::string& GetFontName() const { return fontName_; }
  void SetFontName(const std::string& v);
  std::string GetCaption() const;
  // Filters the text (InputMode, ForbiddenChars) and puts the caret at its end.
  void SetCaption(const std::string& utf8);
  std::uint8_t Alpha = 0;
  std::int32_t Color = 0;
  std::string GetPasswordChar() const;
  void SetPasswordChar(const std::string& utf8);
  TInputMode GetInputMode() const { return inputMode_; }
  void SetInputMode(TInputMode v);
  std::string GetForbiddenChars() const;
  void SetForbiddenChars(const std::string& utf8);
  std::int32_t SelectColor = 0;
  std::int32_t SelectBackColor = 0;
  std::int32_t TextShiftLeft = 0;
  std::int32_t TextShiftTop = 0;
  std::int32_t MaxLength = 0;
  std::int32_t MaxWidth = 0;
  bool ReadOnly = false;

  // ---- State ------------------------------------------------------------------------
  std::u16string Text;
  std::int32_t CaretPos = 1;
  std::int32_t SelStart = 0;
  std::int32_t SelEnd = 0;
  std::string ShownCursor;  // the caret picture shown; empty while blinked off
  bool DoubleClicked = false;

  // ---- Operations -------------------------------------------------------------------
  // Gaining the focus selects everything; losing it drops the selection.
  void SetFocused(bool v) override;
  void KeyDown(int key, TShiftState shift) override;
  void KeyPress(std::uint32_t character) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;
  // The caret blinks (stage Carets).
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void GetPictureNames(std::vector<std::string>& names) const override;
  void GetFontNames(std::vector<std::string>& names) const override;

  TKavFont* Font() const;
  bool HasSelection() const { return SelStart != SelEnd; }
  // The selected characters (empty without a selection).
  std::u16string SelectedText() const;
  void SelectAll();
  void CopySelection();
  void CutSelection();
  void Paste();
  // Width in pixels of the first `count` characters as shown (password strings in
  // password mode).
  int ShownWidth(std::size_t count) const;
  // The pixels the text may fill: MaxWidth - TextShiftLeft.
  int WidthRoom() const { return MaxWidth - TextShiftLeft; }

 private:
  // The selection as 0-based [from, to) within the text.
  void SelectionRange(std::size_t& from, std::size_t& to) const;
  void DeleteSelection();
  void CollapseAt(std::int32_t pos);
  void TypeChar(char32_t c);
  // The caret position a click at x leads to.
  std::int32_t CaretAt(int x) const;
  void Refilter();
  bool CanUseClipboard() const { return MaxLength > 0 && MaxWidth > 0; }
  void DrawText(TKavFont& font, const TKavDrawTarget& target) const;

  std::string fontName_;
  std::u16string passwordChar_;
  TInputMode inputMode_ = TInputMode::imNormal;
  std::u16string forbiddenChars_;
};

}  // namespace kav
