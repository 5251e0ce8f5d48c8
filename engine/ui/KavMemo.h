#pragma once
// TKavMemo: several lines of typed text, word-wrapped to the widget's width, with a
// blinking caret picture, a selection, keyboard editing and the clipboard.
//
// The text is kept raw: a line break is the two characters "%." (as in the interface
// files), so positions count both. CursorPosition is the number of raw characters
// before the caret (0-based) and never falls between the two characters of a break;
// SelStart and SelEnd are 1-based raw positions as in the edit box. Typing "%" and
// then "." makes a line break, exactly as the same text in a file would.
//
// Limits: MaxCharsCount raw characters and MaxLinesCount laid-out lines, 0 meaning
// no limit; a change that would pass either is refused (a paste is cut to fit).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/KavTextInput.h"

namespace kav {

class TKavFont;

// One laid-out line: its text and the raw offset of its first character.
struct TMemoLine {
  std::u16string Text;
  std::int32_t Offset = 0;
  bool ParagraphEnd = false;  // the last line of a paragraph (not cut by wrapping)
};
using TMemoStrings = std::vector<TMemoLine>;

class TKavMemo : public TKavTextInput {
  KAV_OBJECT(TKavMemo, TKavTextInput)
 public:
  static void Publish(TKavPublisher<TKavMemo>& p);

  // ---- Published (the rest in TKavTextInput) ------------------------------------------
  std::int32_t GetCursorPosition() const { return CursorPosition; }
  void SetCursorPosition(std::int32_t v);
  // The raw text, line breaks as "%.", so that reading and writing it back keeps it.
  std::string GetCaption() const;
  // Line breaks and tabs of the text become spaces (breaks are written "%.").
  void SetCaption(const std::string& utf8);
  std::int32_t GetTextShiftLeft() const { return textShiftLeft_; }
  void SetTextShiftLeft(std::int32_t v);
  std::int32_t MaxCharsCount = 0;
  std::int32_t MaxLinesCount = 0;

  // ---- State ------------------------------------------------------------------------
  std::u16string Raw;
  std::int32_t CursorPosition = 0;
  TMemoStrings Lines;
  std::int32_t CaretLine = 0, CaretColumn = 0, CaretX = 0, CaretY = 0;

  // ---- Operations -------------------------------------------------------------------
  void SetWidth(std::int32_t v) override;
  void SetHeight(std::int32_t v) override;
  void Refresh() override;
  void KeyDown(int key, TShiftState shift) override;
  void Draw(const TKavDrawTarget& target) override;

  // Lays the text out into Lines and places the caret.
  void Layout();
  void CopySelection() override;
  void CutSelection() override;
  void Paste() override;

 protected:
  const std::u16string& EditedText() const override { return Raw; }
  std::u16string& EditedText() override { return Raw; }
  // The caret goes to the raw position (moved off the inside of a break).
  void MoveCaret(std::int32_t pos, bool extend) override;
  std::int32_t PositionAt(int x, int y) const override;
  void TypeChar(char32_t c) override;
  void FontChanged() override { Layout(); }

 private:
  struct TSaved {
    std::u16string Raw;
    std::int32_t Cursor, SelStart, SelEnd;
  };
  TSaved Save() const { return {Raw, CursorPosition, SelStart, SelEnd}; }
  void Restore(const TSaved& s);
  bool TooManyLines() const;
  void PlaceCaret();
  void WrapParagraph(const TKavFont& font, std::size_t start, std::size_t end, int room);
  bool BreakAt(std::size_t i) const;
  std::int32_t PrevPos(std::int32_t p) const;
  std::int32_t NextPos(std::int32_t p) const;
  // The last caret column a line offers (wrapped lines stop before their last
  // character, which the next line's start already stands for).
  std::int32_t LastColumn(const TMemoLine& line) const;
  // The column of a line whose boundary lies nearest to pixel x.
  std::int32_t NearestColumn(const TMemoLine& line, int x) const;
  void DeleteSelection();
  void CollapseAt(std::int32_t pos);
  void Normalise();
  void Insert(std::u16string_view text);
  bool RoomFor(std::size_t count) const;
  void Backspace();
  void DeleteForward();
  void Enter();
  void VerticalMove(int direction, bool extend);
  void DrawLine(TKavFont& font, const TMemoLine& line, int x, int y, const TKavDrawTarget& target) const;

  std::int32_t textShiftLeft_ = 0;
};

}  // namespace kav
