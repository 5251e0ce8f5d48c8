#pragma once
// Grids: rows of cells under columns, with a selected row (the player list, score
// tables, the mini-game list).
//
// TKavGridBase holds what both grids share: the columns and cells filled through the
// cell-list properties, the geometry and the drawing. TKavGrid scrolls so that its
// selected row (Position) stays visible; TKavGridPlus scrolls freely (Position is
// the first row shown) with a separate SelectedRow, and can give columns and cells
// backgrounds. A TKavGrid can be driven by a TKavSlider, a TKavGridPlus by a
// TKavSliderPlus (LinkedObjectName on either side).
//
// The cell-list format (AddColumns, Columns, AddCells, Cells): items separated by
// ";" (not inside double quotes), each the attribute list of one element, e.g.
//   Text="Alice" Color="255";Text="1234567" Delimiter="True";
// Column attributes: Width, FontName, Color, Delimiter, Alignment, Layout,
// TextShiftLeft, TextShiftTop, PictureHAlign, PictureVAlign, PictureShiftLeft,
// PictureShiftTop (and ColColor, ColAlpha in TKavGridPlus); cell attributes the same
// without Width, plus Text (UTF-8) and Picture (and CellColor, CellAlpha).
//
// Rows: with FixedRow the first row of cells is a header; data rows are numbered
// from 0 below it. RowCount counts the header.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavFont;
class TKavSlider;
class TKavSliderPlus;
class TKavXMLTag;

// The settings a column gives its cells.
struct TGridStyle {
  std::string FontName;
  std::int32_t Color = 0;
  bool Delimiter = false;  // group the digits of the text
  TTextAlignment Alignment = TTextAlignment::taLeft;
  TTextLayout Layout = TTextLayout::tlTop;
  std::int32_t TextShiftLeft = 0, TextShiftTop = 0;
  TPictureHAlign PictureHAlign = TPictureHAlign::phaLeft;
  TPictureVAlign PictureVAlign = TPictureVAlign::pvaTop;
  std::int32_t PictureShiftLeft = 0, PictureShiftTop = 0;
};

struct TGridColumn {
  std::int32_t Width = 0;
  TGridStyle Style;
  std::int32_t ColColor = 0;  // background (TKavGridPlus)
  std::uint8_t ColAlpha = 0;
};

struct TGridCell {
  TGridStyle Style;
  std::u16string SourceText;
  std::u16string ShownText;  // digits grouped when Style.Delimiter is set
  std::string Picture;
  std::int32_t CellColor = 0;  // background (TKavGridPlus)
  std::uint8_t CellAlpha = 0;
};

class TKavGridBase : public TKavFocusedObject {
  KAV_OBJECT(TKavGridBase, TKavFocusedObject)
 public:
  static void Publish(TKavPublisher<TKavGridBase>& p);

  // ---- Published (Position is published by each grid) ----------------------------
  const std::string& GetLinkedObjectName() const { return linkedObjectName_; }
  virtual void SetLinkedObjectName(const std::string& name) = 0;
  std::string CursorPicture;
  std::uint8_t NotActiveCursorAlpha = 0;
  std::int32_t RowsHeight = 0;
  std::int32_t BorderWidth = 0;
  bool GetFixedRow() const { return fixedRow_; }
  virtual void SetFixedRow(bool v);
  std::string FixedFontName;
  std::int32_t FixedColor = 0;
  std::int32_t DivisorHeight = 0;
  std::int32_t RowMouseOverColor = 0;
  // Write-only lists (they read back empty, so that restoring a recorded value adds
  // nothing).
  std::string GetAddColumns() const { return {}; }
  void AddColumns(const std::string& list);
  const std::string& GetColumns() const { return columnsText_; }
  void SetColumns(const std::string& list);
  std::string GetAddCells() const { return {}; }
  void AddCells(const std::string& list);
  const std::string& GetCells() const { return cellsText_; }
  void SetCells(const std::string& list);
  std::string GetDelimiter() const;
  void SetDelimiter(const std::string& utf8);

  // ---- State ------------------------------------------------------------------------
  std::vector<TGridColumn> Columns;
  std::vector<TGridCell> Cells;  // row by row, ColumnCount per row
  std::int32_t ColumnCount = 0;
  std::int32_t RowCount = 0;  // full rows of cells, the header included

  // ---- Operations -------------------------------------------------------------------
  // With FixedRow only the header's cells remain; scrolled back to the top.
  virtual void ClearCells();
  // The shown text of the selected row's first cell (UTF-8); empty without one.
  std::string GetSelectedText() const;
  // Rows below the header.
  int DataRows() const { return std::max(0, RowCount - (fixedRow_ ? 1 : 0)); }
  // The header's height with its divisor (0 without FixedRow).
  int HeaderHeight() const { return fixedRow_ ? RowsHeight + DivisorHeight : 0; }
  // Data rows shown at a time: those that fit, at most all of them.
  int VisibleRows() const;
  // The digits of the text grouped with the second character of Delimiter.
  std::u16string GroupDigits(std::u16string_view text) const;

  void Draw(const TKavDrawTarget& target) override;
  void GetPictureNames(std::vector<std::string>& names) const override;
  void GetFontNames(std::vector<std::string>& names) const override;

 protected:
  // The data row drawn first, the row the cursor marks, the shown row (0 = the first
  // data row) drawn in the hover colour (-1: none).
  virtual int FirstShownRow() const = 0;
  virtual int CursorRow() const = 0;
  virtual int HoverRow() const = 0;
  // Per-class background and text colour of a data cell.
  virtual void DrawCellBackground(const TGridCell& cell, int dataRow, int x, int y, int width,
                                  const TKavDrawTarget& target);
  virtual std::uint32_t DataTextColor(const TGridCell& cell, int dataRow, bool hovered) const;
  virtual void DrawColumnBackgrounds(const TKavDrawTarget& target);
  virtual void AfterCellsAdded() {}
  // Applies one attribute of a cell-list item; false for a name the list does not
  // know. Grid-plus classes add their backgrounds.
  virtual bool ApplyColumnAttribute(TGridColumn& column, const std::string& name, const std::string& value);
  virtual bool ApplyCellAttribute(TGridCell& cell, const std::string& name, const std::string& value);
  // Queues OnMouseDown with its sound; OnDblClick likewise.
  void QueueMouseDown() { QueueEvent(OnMouseDown, SoundMouseDown); }
  void QueueDblClick() { QueueEvent(OnDblClick, SoundMouseDown); }
  // Left edge of a column relative to the grid's inside.
  int ColumnLeft(std::size_t column) const;
  bool Reading() const;

  std::string linkedObjectName_;
  bool fixedRow_ = false;

 private:
  bool ApplyStyleAttribute(TGridStyle& style, const std::string& name, const std::string& value);
  TGridColumn NewColumn() const;
  void SetCellText(TGridCell& cell, const std::u16string& text);
  void Regroup(TGridCell& cell);
  void CopyColumnToCells(std::size_t column);
  void DrawRow(int cellRow, int y, int dataRow, bool hovered, const TKavDrawTarget& target);
  void DrawCell(const TGridCell& cell, std::size_t column, int x, int y, const std::string& fontName,
                std::uint32_t color, const TKavDrawTarget& target);

  std::string columnsText_, cellsText_;
  std::u16string delimiter_;
};

class TKavGrid : public TKavGridBase {
  KAV_OBJECT(TKavGrid, TKavGridBase)
 public:
  static void Publish(TKavPublisher<TKavGrid>& p);

  std::int32_t GetPosition() const { return position_; }
  // Selects data row v (kept within the rows) and scrolls it into view; queues
  // OnMouseDown, with its sound only when the selection changed.
  void SetPosition(std::int32_t v);
  void SetLinkedObjectName(const std::string& name) override;
  void SetFixedRow(bool v) override;

  std::int32_t TopRow = 0;     // first data row shown
  std::int32_t Hovered = -1;   // shown row under the mouse, the header counting as row 0
  TKavSlider* Slider = nullptr;

  void ClearCells() override;
  // The last data row (what a linked slider may reach).
  int LastDataRow() const { return DataRows() - 1; }
  // The slider that drives this grid (from the slider's side).
  void AttachSlider(TKavSlider* slider);

  void KeyDown(int key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint) override;
  void ForgetObject(const TKavObject* gone) override;

 protected:
  int FirstShownRow() const override { return TopRow; }
  int CursorRow() const override { return position_; }
  int HoverRow() const override { return Hovered < 0 ? -1 : Hovered - (fixedRow_ ? 1 : 0); }
  void AfterCellsAdded() override;

 private:
  // Moves the selection for a list key; false for keys the grid does not use.
  bool Navigate(int key);
  void Clamp();
  void TellSlider();
  void SliderMax();

  std::int32_t position_ = 0;
};

class TKavGridPlus : public TKavGridBase {
  KAV_OBJECT(TKavGridPlus, TKavGridBase)
 public:
  static void Publish(TKavPublisher<TKavGridPlus>& p);

  std::int32_t GetPosition() const { return position_; }
  // Scrolls: v is the first row shown, kept within 0 .. DataRows - VisibleRows.
  void SetPosition(std::int32_t v);
  void SetLinkedObjectName(const std::string& name) override;
  bool Cursor = false;  // a selection bar marks the selected row
  std::int32_t CursorHeight = 0;
  std::int32_t CursorColor = 0;
  std::uint8_t CursorAlpha = 0;
  std::int32_t CursorTextColor = 0;

  std::int32_t SelectedRow = 0;
  TKavSliderPlus* Slider = nullptr;

  void ClearCells() override;
  // A new size changes the page: the slider's thumb is sized again.
  void SetHeight(std::int32_t v) override;
  void Refresh() override;
  int LastFirstRow() const { return std::max(0, DataRows() - VisibleRows()); }
  void AttachSlider(TKavSliderPlus* slider);

  void KeyDown(int key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint) override;
  void ForgetObject(const TKavObject* gone) override;

 protected:
  int FirstShownRow() const override { return position_; }
  int CursorRow() const override { return SelectedRow; }
  int HoverRow() const override { return Cursor ? -1 : SelectedRow - position_; }
  void DrawCellBackground(const TGridCell& cell, int dataRow, int x, int y, int width,
                          const TKavDrawTarget& target) override;
  std::uint32_t DataTextColor(const TGridCell& cell, int dataRow, bool hovered) const override;
  void DrawColumnBackgrounds(const TKavDrawTarget& target) override;
  void AfterCellsAdded() override;
  bool ApplyColumnAttribute(TGridColumn& column, const std::string& name, const std::string& value) override;
  bool ApplyCellAttribute(TGridCell& cell, const std::string& name, const std::string& value) override;

 private:
  bool Navigate(int key);
  void TellSlider();

  std::int32_t position_ = 0;
};

}  // namespace kav
