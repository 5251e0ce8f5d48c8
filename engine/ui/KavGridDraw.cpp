// The grids' drawing: picture, cursor picture, header row and the shown data rows.
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/ui/KavGrid.h"

namespace kav {

namespace {

// Offset of a thing `size` wide inside a space `room` wide.
int HOffset(TPictureHAlign a, int room, int size, int shift) {
  switch (a) {
    // Centering splits the spare room: room 100, size 40 and shift 3 give 33, right alignment
    // gives 63 and left gives 3. Anything wider than its room gets a negative offset.
    case TPictureHAlign::phaCenter: return shift + (room - size) / 2;
    case TPictureHAlign::phaRight: return shift + room - size;
    case TPictureHAlign::phaLeft: break;
  }
  return shift;
}

int VOffset(TPictureVAlign a, int room, int size, int shift) {
  switch (a) {
    case TPictureVAlign::pvaCenter: return shift + (room - size) / 2;
    case TPictureVAlign::pvaBottom: return shift + room - size;
    case TPictureVAlign::pvaTop: break;
  }
  return shift;
}

int TextHOffset(TTextAlignment a, int room, int size, int shift) {
  switch (a) {
    case TTextAlignment::taCenter: return shift + (room - size) / 2;
    case TTextAlignment::taRight: return shift + room - size;
    // Justified text ignores the shift and starts at the cell's left edge.
    case TTextAlignment::taJustify: return 0;
    case TTextAlignment::taLeft: break;
  }
  return shift;
}

int TextVOffset(TTextLayout l, int room, int size, int shift) {
  switch (l) {
    case TTextLayout::tlCenter: return shift + (room - size) / 2;
    case TTextLayout::tlBottom: return shift + room - size;
    case TTextLayout::tlTop: break;
  }
  return shift;
}

}  // namespace

// Does nothing here; TKavGridPlus draws the cell backgrounds and the selection bar.
void TKavGridBase::DrawCellBackground(const TGridCell&, int, int, int, int, const TKavDrawTarget&) {}

void TKavGridBase::DrawColumnBackgrounds(const TKavDrawTarget&) {}

// A hovered row uses RowMouseOverColor for every cell; otherwise each cell uses its own style
// color.
std::uint32_t TKavGridBase::DataTextColor(const TGridCell& cell, int, bool hovered) const {
  return static_cast<std::uint32_t>(hovered ? RowMouseOverColor : cell.Style.Color);
}

// The picture by the cell's picture alignment, then the text by its alignment and
// layout in the cell's font (pictures are drawn even when the font is missing).
void TKavGridBase::DrawCell(const TGridCell& cell, std::size_t column, int x, int y, const std::string& fontName,
                            std::uint32_t color, const TKavDrawTarget& target) {
  // Pictures are aligned within the column width and RowsHeight and drawn at full alpha 255.
  const int columnWidth = Columns[column].Width;
  const TGridStyle& s = cell.Style;
  if (!cell.Picture.empty()) {
    int pw = 0, ph = 0;
    MeasurePicture(cell.Picture, pw, ph);
    DrawPicture(cell.Picture, x + HOffset(s.PictureHAlign, columnWidth, pw, s.PictureShiftLeft),
                y + VOffset(s.PictureVAlign, RowsHeight, ph, s.PictureShiftTop), 255, target);
  }
  const TKavFontEngine* fonts = Fonts();
  // Text needs a font engine and a non-empty font name; without them only the picture is drawn.
  TKavFont* font = fonts != nullptr && !fontName.empty() ? fonts->GetFont(fontName) : nullptr;
  if (font == nullptr || cell.ShownText.empty()) return;
  // Horizontal placement uses the measured text width, and vertical placement uses the font's line
  // height.
  const int tw = font->TextWidth(cell.ShownText);
  font->TextOut(x + TextHOffset(s.Alignment, columnWidth, tw, s.TextShiftLeft),
                y + TextVOffset(s.Layout, RowsHeight, font->Height, s.TextShiftTop), color, 255,
                std::u16string_view(cell.ShownText), target.Surface, 0, 255, 0);
}

// One row of cells; dataRow -1 is the header.
void TKavGridBase::DrawRow(int cellRow, int y, int dataRow, bool hovered, const TKavDrawTarget& target) {
  // cellRow counts rows of Cells with the header included, so its first cell is at cellRow *
  // Columns.size(); the loop stops at the end of Cells when the last row is short.
  const std::size_t first = static_cast<std::size_t>(cellRow) * Columns.size();
  const int left = DrawX(target) + BorderWidth;
  for (std::size_t k = 0; k < Columns.size() && first + k < Cells.size(); ++k) {
    const TGridCell& cell = Cells[first + k];
    const int x = left + ColumnLeft(k);
    if (dataRow < 0) {
      // The header uses FixedFontName and FixedColor and gets no background or hover color.
      DrawCell(cell, k, x, y, FixedFontName, static_cast<std::uint32_t>(FixedColor), target);
      continue;
    }
    DrawCellBackground(cell, dataRow, x, y, Columns[k].Width, target);
    DrawCell(cell, k, x, y, cell.Style.FontName, DataTextColor(cell, dataRow, hovered), target);
  }
}

void TKavGridBase::Draw(const TKavDrawTarget& target) {
  TKavFocusedObject::Draw(target);
  // Only the base drawing happens when there are no columns, rows or cells, or when RowsHeight is
  // not positive.
  if (Columns.empty() || RowCount <= 0 || Cells.empty() || RowsHeight <= 0) return;
  const int visible = VisibleRows(), first = FirstShownRow();
  const int top = DrawY(target) + BorderWidth, dataTop = top + HeaderHeight();
  // Column backgrounds go first, so the cursor picture and the cells are drawn over them.
  DrawColumnBackgrounds(target);
  // The cursor row is made relative to the first shown row. Its picture appears only when that row
  // is on screen, centered vertically in it and drawn with NotActiveCursorAlpha while unfocused.
  const int cursor = CursorRow() - first;
  if (!CursorPicture.empty() && cursor >= 0 && cursor < visible) {
    int cw = 0, ch = 0;
    MeasurePicture(CursorPicture, cw, ch);
    DrawPicture(CursorPicture, DrawX(target) + BorderWidth, dataTop + cursor * RowsHeight + (RowsHeight - ch) / 2,
                GetFocused() ? pictureAlpha_ : NotActiveCursorAlpha, target);
  }
  if (fixedRow_) DrawRow(0, top, -1, false, target);
  const int offset = fixedRow_ ? 1 : 0, hover = HoverRow();
  for (int r = 0; r < visible; ++r) {
    const int dataRow = first + r;
    if (dataRow < 0 || dataRow >= DataRows()) continue;
    // Data row dataRow lives in cell row dataRow + 1 when there is a header. Hover is matched
    // against the on-screen index r, not against dataRow.
    DrawRow(dataRow + offset, dataTop + r * RowsHeight, dataRow, r == hover, target);
  }
}

}  // namespace kav
