/*
 * An editable multi-line text box whose text is one UTF-16 string, Raw, in which the two
 * characters "%." mark a paragraph break; Lines holds the wrapped lines with their offsets into
 * Raw. Each edit saves the state, changes Raw, runs Layout to rewrap and place the caret, and
 * restores the saved state when MaxLinesCount is exceeded. CursorPosition indexes Raw, and
 * Normalise keeps it off the middle of a break. PlaceCaret turns it into the line, column and
 * pixel position used by drawing and vertical moves. Selection bounds are stored as positions plus
 * one, and the clipboard sees breaks as newlines.
 */
#include "engine/ui/KavMemo.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/ui/KavInputKeys.h"
#include "engine/ui/KavTextInput.h"

namespace kav {

namespace {

// Layout skips the break by its size, and Enter reserves room for it by its size.
constexpr std::u16string_view kBreak = u"%.";

int CharWidth(const TKavFont& font, char16_t c) { return font.TextWidth(std::u16string_view(&c, 1)); }

}  // namespace

void TKavMemo::Publish(TKavPublisher<TKavMemo>& p) {
  using T = TKavMemo;
  p.Integer("CursorPosition", &T::GetCursorPosition, &T::SetCursorPosition);
  p.String("CursorPicture", &T::CursorPicture);
  p.String("FontName", &T::GetFontName, &T::SetFontName);
  p.WideString("Caption", &T::GetCaption, &T::SetCaption);
  p.Byte("Alpha", &T::Alpha);
  p.Integer("Color", &T::Color);
  p.Integer("SelectColor", &T::SelectColor);
  p.Integer("SelectBackColor", &T::SelectBackColor);
  p.Integer("TextShiftLeft", &T::GetTextShiftLeft, &T::SetTextShiftLeft);
  p.Integer("TextShiftTop", &T::TextShiftTop);
  p.Integer("MaxCharsCount", &T::MaxCharsCount);
  p.Integer("MaxLinesCount", &T::MaxLinesCount);
  p.Boolean("ReadOnly", &T::ReadOnly);
}

// ---- Properties ------------------------------------------------------------------------

// Placing the caret drops the selection.
void TKavMemo::SetCursorPosition(std::int32_t v) {
  // CollapseAt clamps a value outside the text into it.
  CollapseAt(v);
  PlaceCaret();
  Invalidate();
}

std::string TKavMemo::GetCaption() const { return Utf16ToUtf8(Raw); }

void TKavMemo::SetCaption(const std::string& utf8) {
  // The caret is clamped to the new length. MaxCharsCount and MaxLinesCount are checked only by
  // edits, not here.
  Raw = FlattenLineBreaks(Utf8ToUtf16(utf8));
  Normalise();
  Layout();
}

void TKavMemo::SetTextShiftLeft(std::int32_t v) {
  // The shift narrows the wrap room (width minus shift), so the text is rewrapped.
  textShiftLeft_ = v;
  Layout();
}

void TKavMemo::SetWidth(std::int32_t v) {
  TKavFocusedObject::SetWidth(v);
  Layout();
}

void TKavMemo::SetHeight(std::int32_t v) {
  TKavFocusedObject::SetHeight(v);
  Layout();
}

// Fonts are loaded after the interface: laying out again picks the font up.
void TKavMemo::Refresh() {
  TKavFocusedObject::Refresh();
  Layout();
}

// ---- Raw positions -------------------------------------------------------------------------

bool TKavMemo::BreakAt(std::size_t i) const { return i + 1 < Raw.size() && Raw[i] == u'%' && Raw[i + 1] == u'.'; }

std::int32_t TKavMemo::PrevPos(std::int32_t p) const {
  if (p <= 0) return 0;
  // A whole break is stepped over: in "ab%.c", position 4 moves back to 2.
  return p >= 2 && BreakAt(static_cast<std::size_t>(p - 2)) ? p - 2 : p - 1;
}

std::int32_t TKavMemo::NextPos(std::int32_t p) const {
  const auto length = static_cast<std::int32_t>(Raw.size());
  if (p >= length) return length;
  // In "ab%.c", position 2 moves on to 4.
  return BreakAt(static_cast<std::size_t>(p)) ? p + 2 : p + 1;
}

// The caret stays inside the text and never between the two characters of a break.
void TKavMemo::Normalise() {
  CursorPosition = std::clamp(CursorPosition, 0, static_cast<std::int32_t>(Raw.size()));
  // In "ab%.c", position 3 moves to 4.
  if (CursorPosition > 0 && BreakAt(static_cast<std::size_t>(CursorPosition - 1))) ++CursorPosition;
}

// ---- Layout ------------------------------------------------------------------------------

// Greedy: characters are added while the line stays within the room; a character
// that does not fit ends the line after the last space in it (or before itself when
// there is none). A line takes at least one character.
void TKavMemo::WrapParagraph(const TKavFont& font, std::size_t start, std::size_t end, int room) {
  // An empty paragraph still gets one empty line, so a break shows as a blank line that the caret
  // can sit on.
  if (start == end) {
    Lines.push_back(TMemoLine{{}, static_cast<std::int32_t>(start), true});
    return;
  }
  std::size_t lineStart = start, lastSpace = std::u16string::npos;
  long long width = 0;
  for (std::size_t i = start; i < end;) {
    const int w = CharWidth(font, Raw[i]);
    if (i > lineStart && width + w > room) {
      // The line ends after its last space, keeping the space. The new line's width starts from
      // the characters already passed: with room 30 and 10-pixel characters, "a bcd" ends "a " at
      // 'c', and the width restarts at 10 for 'b'.
      const std::size_t cut = lastSpace != std::u16string::npos ? lastSpace + 1 : i;
      Lines.push_back(TMemoLine{Raw.substr(lineStart, cut - lineStart), static_cast<std::int32_t>(lineStart), false});
      lineStart = cut;
      lastSpace = std::u16string::npos;
      width = font.TextWidth(std::u16string_view(Raw).substr(cut, i - cut));
      continue;
    }
    width += w;
    if (Raw[i] == u' ') lastSpace = i;
    ++i;
  }
  // The last piece is marked as ending its paragraph, which LastColumn and the caret rely on.
  Lines.push_back(TMemoLine{Raw.substr(lineStart, end - lineStart), static_cast<std::int32_t>(lineStart), true});
}

void TKavMemo::Layout() {
  Lines.clear();
  const TKavFont* font = Font();
  // Each piece between breaks is wrapped. A trailing break gives a last empty paragraph, so "ab%."
  // gives the lines "ab" and "". With no font, no size or no text, Lines stays empty, but the
  // caret is still placed.
  if (font != nullptr && width_ != 0 && height_ != 0 && !Raw.empty()) {
    const int room = width_ - textShiftLeft_;
    std::size_t start = 0;
    for (;;) {
      std::size_t b = Raw.find(kBreak, start);
      if (b == std::u16string::npos) b = Raw.size();
      WrapParagraph(*font, start, b, room);
      if (b == Raw.size()) break;
      start = b + kBreak.size();
    }
  }
  PlaceCaret();
  Invalidate();
}

bool TKavMemo::TooManyLines() const {
  return MaxLinesCount > 0 && Lines.size() > static_cast<std::size_t>(MaxLinesCount);
}

std::int32_t TKavMemo::LastColumn(const TMemoLine& line) const {
  const auto size = static_cast<std::int32_t>(line.Text.size());
  // On a line that does not end its paragraph, the last column is before its final character,
  // because the position after it is the next line's start.
  return line.ParagraphEnd || size == 0 ? size : size - 1;
}

void TKavMemo::PlaceCaret() {
  Normalise();
  CaretLine = CaretColumn = CaretX = CaretY = 0;
  const TKavFont* font = Font();
  if (Lines.empty() || font == nullptr) {
    CaretColumn = CursorPosition;
    return;
  }
  // Searches from the last line back to the first whose Offset is at most the cursor; a cursor at
  // the very end stays on the last line. Without lines or a font, only the column is set, to the
  // raw position.
  std::size_t line = Lines.size() - 1;
  if (CursorPosition < static_cast<std::int32_t>(Raw.size())) {
    while (line > 0 && Lines[line].Offset > CursorPosition) --line;
  }
  const TMemoLine& l = Lines[line];
  const auto size = static_cast<std::int32_t>(l.Text.size());
  CaretLine = static_cast<std::int32_t>(line);
  CaretColumn = std::clamp(CursorPosition - l.Offset, 0, size);
  CaretX = font->TextWidth(std::u16string_view(l.Text).substr(0, static_cast<std::size_t>(CaretColumn)));
  // Lines are taken as one font height apart, as Draw lays them out.
  CaretY = CaretLine * font->Height;
}

// ---- Editing -------------------------------------------------------------------------------

void TKavMemo::Restore(const TSaved& s) {
  // Text, caret and selection are restored together, and Layout makes Lines and the caret match
  // the restored text.
  Raw = s.Raw;
  CursorPosition = s.Cursor;
  SelStart = s.SelStart;
  SelEnd = s.SelEnd;
  Layout();
}

void TKavMemo::CollapseAt(std::int32_t pos) {
  CursorPosition = pos;
  Normalise();
  // Both bounds are set to the normalised position plus one, which gives an empty range at the
  // caret.
  SelStart = SelEnd = CursorPosition + 1;
}

void TKavMemo::DeleteSelection() {
  // The position EraseSelection returns becomes the caret.
  if (HasSelection()) CollapseAt(static_cast<std::int32_t>(EraseSelection()));
}

void TKavMemo::Insert(std::u16string_view text) {
  // Does not lay out or touch the selection; each caller runs Layout and CollapseAt afterwards.
  Normalise();
  Raw.insert(static_cast<std::size_t>(CursorPosition), text);
  CursorPosition += static_cast<std::int32_t>(text.size());
}

// Whether `count` more characters fit once the selection is gone.
bool TKavMemo::RoomFor(std::size_t count) const {
  // Counts UTF-16 units, so a break costs two. For example, with limit 10 and 9 characters of
  // which 3 are selected, 6 are kept and up to 4 more fit.
  if (MaxCharsCount <= 0) return true;
  std::size_t from = 0, to = 0;
  SelectionRange(from, to);
  const std::size_t kept = Raw.size() - (HasSelection() ? to - from : 0);
  return kept + count <= static_cast<std::size_t>(MaxCharsCount);
}

void TKavMemo::TypeChar(char32_t c) {
  // A refused character or a full text changes nothing, and a result with too many lines is rolled
  // back.
  if (!AcceptsTextChar(Font(), c, false, {}) || !RoomFor(1)) return;
  const TSaved before = Save();
  DeleteSelection();
  const char16_t ch = static_cast<char16_t>(c);
  Insert(std::u16string_view(&ch, 1));
  Layout();
  if (TooManyLines()) return Restore(before);
  CollapseAt(CursorPosition);
  PlaceCaret();
}

// Deleting can join two lines into a word that wraps into more lines than allowed:
// such a deletion is refused, as typing would be.
void TKavMemo::Backspace() {
  const TSaved before = Save();
  if (HasSelection()) {
    DeleteSelection();
  } else if (CursorPosition > 0) {
    // Without a selection, removes the character before the caret, or a whole break.
    const std::int32_t from = PrevPos(CursorPosition);
    Raw.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(CursorPosition - from));
    CollapseAt(from);
  }
  Layout();
  if (TooManyLines()) Restore(before);
}

void TKavMemo::DeleteForward() {
  const TSaved before = Save();
  if (HasSelection()) {
    DeleteSelection();
  } else if (CursorPosition < static_cast<std::int32_t>(Raw.size())) {
    const std::int32_t to = NextPos(CursorPosition);
    Raw.erase(static_cast<std::size_t>(CursorPosition), static_cast<std::size_t>(to - CursorPosition));
    CollapseAt(CursorPosition);
  }
  Layout();
  if (TooManyLines()) Restore(before);
}

// A break needs one character more room than its two: the text stays below
// MaxCharsCount.
void TKavMemo::Enter() {
  if (!RoomFor(kBreak.size() + 1)) return;
  const TSaved before = Save();
  DeleteSelection();
  // The break splits the current paragraph at the caret, and the caret ends after it.
  Insert(kBreak);
  Layout();
  if (TooManyLines()) return Restore(before);
  CollapseAt(CursorPosition);
  PlaceCaret();
}

void TKavMemo::MoveCaret(std::int32_t pos, bool extend) {
  CursorPosition = pos;
  Normalise();
  SelEnd = CursorPosition + 1;
  // With extend, the anchor SelStart stays and only SelEnd follows, so shifted moves grow or
  // shrink the selection.
  if (!extend) SelStart = SelEnd;
  PlaceCaret();
}

std::int32_t TKavMemo::NearestColumn(const TMemoLine& line, int x) const {
  const TKavFont* font = Font();
  const std::int32_t last = LastColumn(line);
  if (font == nullptr) return 0;
  // Picks the column whose left edge is nearest x, up to LastColumn; a tie keeps the earlier
  // column. For example, with widths 10 and 10 and x = 14, column 1 is 4 away and wins.
  std::int32_t best = 0;
  long long bestDistance = std::llabs(static_cast<long long>(x));
  long long left = 0;
  for (std::int32_t col = 1; col <= last; ++col) {
    left += CharWidth(*font, line.Text[static_cast<std::size_t>(col - 1)]);
    const long long distance = std::llabs(left - x);
    if (distance < bestDistance) best = col, bestDistance = distance;
  }
  return best;
}

void TKavMemo::VerticalMove(int direction, bool extend) {
  // CaretX stays the horizontal target. On the first or last line, a move past the edge does
  // nothing.
  const int target = CaretLine + direction;
  if (Lines.empty() || target < 0 || target >= static_cast<int>(Lines.size())) return;
  const TMemoLine& line = Lines[static_cast<std::size_t>(target)];
  MoveCaret(line.Offset + NearestColumn(line, CaretX), extend);
}

void TKavMemo::KeyDown(int key, TShiftState shift) {
  if (ReadOnly || !GetFocused()) return;
  const bool extend = (shift & ssShift) != 0, ctrl = (shift & ssCtrl) != 0;
  Normalise();
  // CaretLine is clamped into Lines. Home and End use the caret's line, or with Ctrl the whole
  // text.
  const TMemoLine* line =
      Lines.empty() ? nullptr : &Lines[std::min(static_cast<std::size_t>(std::max(CaretLine, 0)), Lines.size() - 1)];
  switch (key) {
    case kKeyBack: Backspace(); break;
    case kKeyEnter: Enter(); break;
    case kKeyDelete: DeleteForward(); break;
    case kKeyEnd:
      MoveCaret(ctrl || line == nullptr ? static_cast<std::int32_t>(Raw.size()) : line->Offset + LastColumn(*line),
                extend);
      break;
    case kKeyHome: MoveCaret(ctrl || line == nullptr ? 0 : line->Offset, extend); break;
    case kKeyLeft: MoveCaret(PrevPos(CursorPosition), extend); break;
    case kKeyRight: MoveCaret(NextPos(CursorPosition), extend); break;
    case kKeyUp: VerticalMove(-1, extend); break;
    case kKeyDown: VerticalMove(1, extend); break;
    default: break;
  }
  Invalidate();
}

// ---- Clipboard -------------------------------------------------------------------------------

namespace {

// Breaks go to the clipboard as line breaks.
std::u16string BreaksToNewLines(std::u16string_view raw) {
  std::u16string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // For example, "a%.b" gives 'a', a newline, then 'b'.
    if (raw[i] == u'%' && i + 1 < raw.size() && raw[i + 1] == u'.') {
      out += u'\n';
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

}  // namespace

void TKavMemo::CopySelection() {
  if (HasSelection()) CopyToClipboard(BreaksToNewLines(SelectedText()));
}

void TKavMemo::CutSelection() {
  // The clipboard is written only after the cut is kept, so a refused cut leaves it as it was.
  const TSaved before = Save();
  const std::u16string taken = SelectedText();
  DeleteSelection();
  Layout();
  if (TooManyLines()) return Restore(before);
  if (!taken.empty()) CopyToClipboard(BreaksToNewLines(taken));
}

// The selection goes, then as much of the clipboard's text as the limits leave room
// for: cut to the characters left, then shortened until the lines fit.
void TKavMemo::Paste() {
  const TKavFont* font = Font();
  if (font == nullptr) return;
  const TSaved before = Save();
  DeleteSelection();
  std::u16string piece = FilterTyped(font, ClipboardText(), false, {});
  if (MaxCharsCount > 0) {
    const auto most = static_cast<std::size_t>(MaxCharsCount);
    // Trims to the room left after removing the selection. For example, limit 10 with 7 characters
    // keeps at most 3, and a text at or over the limit keeps none.
    piece.resize(std::min(piece.size(), Raw.size() < most ? most - Raw.size() : 0));
  }
  // cleared is the state after the deletion; each trial restores it before inserting a prefix.
  const TSaved cleared = Save();
  Layout();
  if (TooManyLines()) return Restore(before);  // deleting the selection alone would not fit
  if (piece.empty()) return;
  auto fits = [&](std::size_t n) {
    Restore(cleared);
    Insert(std::u16string_view(piece).substr(0, n));
    Layout();
    return !TooManyLines();
  };
  std::size_t n = piece.size();
  // Binary search for the longest prefix that fits, keeping lo fitting and hi not. The step down
  // then checks lo and stops at the first fit. Since each fits call restores and inserts, Raw ends
  // holding that prefix.
  if (!fits(n)) {
    std::size_t lo = 0, hi = n;  // lo fits, hi does not
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      (fits(mid) ? lo : hi) = mid;
    }
    for (n = lo; n > 0 && !fits(n);) --n;
    if (n == 0) return Restore(cleared);
  }
  // Insert has already moved the caret past the inserted prefix.
  CollapseAt(CursorPosition);
  PlaceCaret();
}

// ---- Mouse -----------------------------------------------------------------------------------

std::int32_t TKavMemo::PositionAt(int x, int y) const {
  const TKavFont* font = Font();
  // The row is y divided by the font height, clamped into Lines. For example, height 20 and y 45
  // below the text top give row 2. A point above the text maps to the first line, left of it to
  // column 0, and past a line's end to its last column.
  if (Lines.empty() || font == nullptr || font->Height <= 0) return static_cast<std::int32_t>(Raw.size());
  const long long px = static_cast<long long>(x) - AbsLeft - textShiftLeft_;
  const long long py = static_cast<long long>(y) - AbsTop - TextShiftTop;
  const long long index = std::clamp<long long>(py / font->Height, 0, static_cast<long long>(Lines.size()) - 1);
  const TMemoLine& line = Lines[static_cast<std::size_t>(py < 0 ? 0 : index)];
  if (line.Text.empty()) return line.Offset;
  if (px >= font->TextWidth(line.Text)) return line.Offset + LastColumn(line);
  return line.Offset + NearestColumn(line, static_cast<int>(std::max<long long>(px, 0)));
}

// ---- Drawing ---------------------------------------------------------------------------------

void TKavMemo::DrawLine(TKavFont& font, const TMemoLine& line, int x, int y, const TKavDrawTarget& target) const {
  const std::u16string_view text(line.Text);
  // The selection is clamped into the span this line covers in Raw and turned into line columns.
  // With no selection, both ends equal the line length, so nothing is highlighted.
  std::size_t from = text.size(), to = text.size();
  if (HasSelection()) {
    std::size_t selFrom = 0, selTo = 0;
    SelectionRange(selFrom, selTo);
    const auto offset = static_cast<std::size_t>(line.Offset);
    from = std::clamp(selFrom, offset, offset + text.size()) - offset;
    to = std::clamp(selTo, offset, offset + text.size()) - offset;
  }
  DrawSelectable(font, text, from, to, x, y, target);
}

void TKavMemo::Draw(const TKavDrawTarget& target) {
  // Lines are drawn one font height apart from the shifted top-left corner. The caret picture is
  // drawn only while focused, 2 px left of CaretX.
  TKavFocusedObject::Draw(target);
  TKavFont* font = Font();
  if (font == nullptr) return;
  const int x = DrawX(target) + textShiftLeft_, y = DrawY(target) + TextShiftTop;
  for (std::size_t i = 0; i < Lines.size(); ++i)
    DrawLine(*font, Lines[i], x, y + static_cast<int>(i) * font->Height, target);
  if (!GetFocused() || ShownCursor.empty()) return;
  DrawPicture(ShownCursor, DrawX(target) + CaretX + textShiftLeft_ - 2, DrawY(target) + CaretY + TextShiftTop,
              pictureAlpha_, target);
}

}  // namespace kav
