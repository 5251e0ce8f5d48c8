#pragma once
// What the edit box and the memo share: which typed characters a text takes, the
// clipboard (through the platform layer), and TKavTextInput, the widget part both
// are made of. Clipboard text is UTF-8 on the way out and in, so every character
// survives a copy and a paste.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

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

// The base of TKavEdit and TKavMemo (not registered): the font, the colours, the
// blinking caret picture, the selection and how keys and the mouse drive them. Each
// widget publishes these properties in its own order and keeps its own text.
//
// The selection runs from min(SelStart, SelEnd) to max(SelStart, SelEnd) - 1, 1-based
// positions in the widget's text; equal values mean no selection. SelStart is the
// anchor, SelEnd follows the caret.
class TKavTextInput : public TKavFocusedObject {
  KAV_OBJECT(TKavTextInput, TKavFocusedObject)
 public:
  // The caret shows for this long, then hides for as long.
  static constexpr std::int64_t kBlinkTime = 500;

  // ---- Published (by each widget) ----------------------------------------------------
  std::string CursorPicture;
  const std::string& GetFontName() const { return fontName_; }
  void SetFontName(const std::string& v);
  std::uint8_t Alpha = 0;
  std::int32_t Color = 0;
  std::int32_t SelectColor = 0;
  std::int32_t SelectBackColor = 0;
  std::int32_t TextShiftTop = 0;
  bool ReadOnly = false;

  // ---- State ------------------------------------------------------------------------
  std::int32_t SelStart = 0;
  std::int32_t SelEnd = 0;
  std::string ShownCursor;  // the caret picture shown; empty while blinked off
  bool DoubleClicked = false;

  // ---- Operations -------------------------------------------------------------------
  // Losing the focus drops the selection.
  void SetFocused(bool v) override;
  // Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X, or a typed character (not while read-only,
  // unfocused or hidden).
  void KeyPress(std::uint32_t character) override;
  // A double click selects everything; a click places the caret (Shift extends the
  // selection), and dragging extends it.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The caret blinks (stage Carets); it stays on while the mouse is held down inside.
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void GetPictureNames(std::vector<std::string>& names) const override;
  void GetFontNames(std::vector<std::string>& names) const override;

  TKavFont* Font() const;
  bool HasSelection() const { return SelStart != SelEnd; }
  // The selected characters (empty without a selection).
  std::u16string SelectedText() const;
  // The anchor goes to the start, the caret to the end.
  void SelectAll();
  virtual void CopySelection() = 0;
  virtual void CutSelection() = 0;
  virtual void Paste() = 0;

 protected:
  // The text the positions count in.
  virtual const std::u16string& EditedText() const = 0;
  virtual std::u16string& EditedText() = 0;
  // Puts the caret after `count` characters; SelEnd follows it, and SelStart too
  // unless the selection is extended.
  virtual void MoveCaret(std::int32_t count, bool extend) = 0;
  // The number of characters before the caret place nearest to the point.
  virtual std::int32_t PositionAt(int x, int y) const = 0;
  virtual void TypeChar(char32_t c) = 0;
  // What Ctrl+V does: pasting.
  virtual void PasteFromKey() { Paste(); }
  // The font changed: laid out or drawn again.
  virtual void FontChanged() { Invalidate(); }

  // The selection as 0-based [from, to) within the text.
  void SelectionRange(std::size_t& from, std::size_t& to) const;
  // Removes the selected characters (there must be a selection) and returns where
  // they began (0-based); the caller places the caret.
  std::size_t EraseSelection();
  // Draws `text` at (x, y), the characters [from, to) in the selection colours.
  void DrawSelectable(TKavFont& font, std::u16string_view text, std::size_t from, std::size_t to, int x, int y,
                      const TKavDrawTarget& target) const;

  std::string fontName_;
};

}  // namespace kav
