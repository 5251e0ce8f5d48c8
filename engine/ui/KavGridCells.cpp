// The grids' columns and cells: the cell-list properties, digit grouping, clearing
// and the selected text. Drawing is in KavGridDraw.cpp.
#include <initializer_list>
#include <memory>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

namespace {

// Items separated by ";" outside double quotes; a last item without ";" counts when
// it is not blank.
std::vector<std::string> SplitItems(std::string_view list) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  for (char c : list) {
    // The quote test runs before the separator test, and the quote character stays in the item, so
    // `Text="a;b";Width=5` splits into `Text="a;b"` and `Width=5`.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      // Every separator closes an item, even an empty one: ";;" yields two empty items, which
      // still go on to the tag parser.
      items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // Only the tail is tested for blankness, and items are kept untrimmed: "A=1;" gives one item,
  // and "A=1; B=2" gives "A=1" and " B=2".
  if (!Trim(item).empty()) items.push_back(std::move(item));
  return items;
}

// The index of `value` among `names` (compared exactly), or -1.
int EnumIndex(const std::string& value, std::initializer_list<const char*> names) {
  // The position doubles as the enum value in EnumValue, so each names list must follow the order
  // of its enum's values, starting at 0.
  int i = 0;
  for (const char* n : names) {
    if (value == n) return i;
    ++i;
  }
  return -1;
}

// Only ASCII digits count, so GroupDigits treats every other character as the end of a digit run.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A value that does not convert; the list's first one is logged.
struct TBadValue {
  std::string Name, Value;
};

std::int32_t IntValue(const std::string& name, const std::string& value) {
  const std::optional<std::int32_t> v = ParseInt(Trim(value));
  // Surrounding blanks are ignored, so " 12 " parses as 12; anything ParseInt rejects is thrown as
  // TBadValue carrying the untrimmed text.
  if (!v) throw TBadValue{name, value};
  return *v;
}

std::uint8_t ByteValue(const std::string& name, const std::string& value) {
  const std::int32_t v = IntValue(name, value);
  // The range is checked after parsing, so "256" and "-1" both throw while " 255 " is accepted.
  if (v < 0 || v > 255) throw TBadValue{name, value};
  return static_cast<std::uint8_t>(v);
}

bool BoolValue(const std::string& name, const std::string& value) {
  // Matching is exact and case-sensitive with no trimming: "true" or " True" throws.
  if (value == "True") return true;
  if (value == "False") return false;
  throw TBadValue{name, value};
}

template <class E>
E EnumValue(const std::string& name, const std::string& value, std::initializer_list<const char*> names) {
  // A name not in the list throws; otherwise its index is cast, so "taCenter" becomes the
  // TTextAlignment whose value is 1.
  const int i = EnumIndex(value, names);
  if (i < 0) throw TBadValue{name, value};
  return static_cast<E>(i);
}

}  // namespace

// The Add* properties append new entries through AddColumns and AddCells, while Columns and Cells
// only restyle entries that already exist, matched by position.
void TKavGridBase::Publish(TKavPublisher<TKavGridBase>& p) {
  using T = TKavGridBase;
  p.String("LinkedObjectName", &T::GetLinkedObjectName, &T::SetLinkedObjectName);
  p.String("CursorPicture", &T::CursorPicture);
  p.Byte("NotActiveCursorAlpha", &T::NotActiveCursorAlpha);
  p.Integer("RowsHeight", &T::RowsHeight);
  p.Integer("BorderWidth", &T::BorderWidth);
  p.Boolean("FixedRow", &T::GetFixedRow, &T::SetFixedRow);
  p.String("FixedFontName", &T::FixedFontName);
  p.Integer("FixedColor", &T::FixedColor);
  p.Integer("DivisorHeight", &T::DivisorHeight);
  p.Integer("RowMouseOverColor", &T::RowMouseOverColor);
  p.String("AddColumns", &T::GetAddColumns, &T::AddColumns);
  p.String("Columns", &T::GetColumns, &T::SetColumns);
  p.String("AddCells", &T::GetAddCells, &T::AddCells);
  p.String("Cells", &T::GetCells, &T::SetCells);
  p.UTF8String("Delimiter", &T::GetDelimiter, &T::SetDelimiter);
}

// False when no interface engine is reachable; otherwise true only while the engine's ReadingState
// equals kReadingState.
bool TKavGridBase::Reading() const {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  return engine != nullptr && engine->ReadingState == kReadingState;
}

// Only the flag changes and the cells stay; with the flag set, the first Columns.size() cells are
// drawn as the header and skipped by selection.
void TKavGridBase::SetFixedRow(bool v) {
  fixedRow_ = v;
  Invalidate();
}

// Rows that fit between the borders below the header, capped by DataRows(): height 100,
// BorderWidth 2, header 20 and RowsHeight 15 give 76 / 15 = 5, or 3 if only 3 data rows exist. The
// arithmetic is done in long long, and a negative fit clamps to 0.
int TKavGridBase::VisibleRows() const {
  if (RowsHeight <= 0) return 0;
  const long long fit =
      (static_cast<long long>(height_) - 2LL * BorderWidth - HeaderHeight()) / static_cast<long long>(RowsHeight);
  return static_cast<int>(std::clamp<long long>(fit, 0, DataRows()));
}

// Sum of the widths before `column`, ignoring indexes past the last column: widths 50, 30, 40 give
// ColumnLeft(2) = 80. The long long sum is clamped to ±10^9 so it fits an int.
int TKavGridBase::ColumnLeft(std::size_t column) const {
  long long left = 0;
  for (std::size_t k = 0; k < column && k < Columns.size(); ++k) left += Columns[k].Width;
  return static_cast<int>(std::clamp<long long>(left, -1000000000LL, 1000000000LL));
}

// ---- Attributes ------------------------------------------------------------------------

bool TKavGridBase::ApplyStyleAttribute(TGridStyle& s, const std::string& name, const std::string& value) {
  // Returns false for a name it does not know, so callers can fall back to it and still report the
  // unknown attribute. A value that fails to convert throws before assignment, which leaves the
  // field unchanged.
  if (name == "FontName") {
    s.FontName = value;
  } else if (name == "Color") {
    s.Color = IntValue(name, value);
  } else if (name == "Delimiter") {
    s.Delimiter = BoolValue(name, value);
  } else if (name == "Alignment") {
    s.Alignment = EnumValue<TTextAlignment>(name, value, {"taLeft", "taCenter", "taRight", "taJustify"});
  } else if (name == "Layout") {
    s.Layout = EnumValue<TTextLayout>(name, value, {"tlTop", "tlCenter", "tlBottom"});
  } else if (name == "TextShiftLeft") {
    s.TextShiftLeft = IntValue(name, value);
  } else if (name == "TextShiftTop") {
    s.TextShiftTop = IntValue(name, value);
  } else if (name == "PictureHAlign") {
    s.PictureHAlign = EnumValue<TPictureHAlign>(name, value, {"phaLeft", "phaCenter", "phaRight"});
  } else if (name == "PictureVAlign") {
    s.PictureVAlign = EnumValue<TPictureVAlign>(name, value, {"pvaTop", "pvaCenter", "pvaBottom"});
  } else if (name == "PictureShiftLeft") {
    s.PictureShiftLeft = IntValue(name, value);
  } else if (name == "PictureShiftTop") {
    s.PictureShiftTop = IntValue(name, value);
  } else {
    return false;
  }
  return true;
}

bool TKavGridBase::ApplyColumnAttribute(TGridColumn& column, const std::string& name, const std::string& value) {
  // Width belongs to the column alone; every other name is a style attribute shared with cells.
  if (name == "Width") {
    column.Width = IntValue(name, value);
    return true;
  }
  return ApplyStyleAttribute(column.Style, name, value);
}

bool TKavGridBase::ApplyCellAttribute(TGridCell& cell, const std::string& name, const std::string& value) {
  if (name == "Text") {
    // The text is kept as UTF-16 source and the shown form is recomputed, so grouping follows the
    // cell's current Delimiter flag.
    SetCellText(cell, Utf8ToUtf16(value));
  } else if (name == "Picture") {
    cell.Picture = value;
  } else if (name == "Delimiter") {
    cell.Style.Delimiter = BoolValue(name, value);
    // ShownText depends on this flag, so it is rebuilt at once; this lets Text and Delimiter come
    // in either order within an item.
    Regroup(cell);
  } else {
    // The remaining style names do not affect ShownText, so no regroup is needed.
    return ApplyStyleAttribute(cell.Style, name, value);
  }
  return true;
}

namespace {

// Parses each item and hands its attributes to `apply` (index, name, value), then
// calls `done` (index) at the item's end. The first fault of the list (a malformed
// item, an unknown attribute, a value that does not convert) is logged once; a
// faulty attribute is skipped and the others of its item still apply.
template <class Apply, class Done>
void ForEachItem(const std::string& where, const std::string& list, Apply&& apply, Done&& done) {
  std::string fault;
  std::size_t index = 0;
  for (const std::string& item : SplitItems(list)) {
    TKavXMLTag holder("List");
    std::string error;
    // Each item is parsed as the attributes of a tag named Cell, so `Width=50 Color=255` yields
    // two attributes; the holder is rebuilt for each item.
    const TKavXMLTag* tag = holder.AddTagByString("Cell " + item, &error);
    // Only the first fault is kept; later faults still skip their attribute but are not logged.
    if (!error.empty() && fault.empty()) fault = "item \"" + item + "\": " + error;
    for (const TKavParserAttribute& a : tag->Attributes) {
      try {
        // The index is the item's position in the list, which SetColumns and SetCells use to find
        // the target entry.
        if (!apply(index, a.Name, a.Value) && fault.empty()) fault = "unknown attribute \"" + a.Name + "\"";
      } catch (const TBadValue& bad) {
        if (fault.empty()) fault = bad.Name + "=\"" + bad.Value + "\" is not a valid value";
      }
    }
    // done runs for every item, faulty or not, so positions stay aligned with the list and
    // AddColumns and AddCells still append an entry.
    done(index++);
  }
  if (!fault.empty()) LogEngine().AddWarning(where + " - " + fault);
}

}  // namespace

// ---- The lists -----------------------------------------------------------------------------

TGridColumn TKavGridBase::NewColumn() const {
  TGridColumn column;
  column.Width = width_ - 2 * BorderWidth;
  return column;
}

void TKavGridBase::AddColumns(const std::string& list) {
  // One working column collects an item's attributes; done appends a copy and starts a fresh
  // default column.
  TGridColumn column = NewColumn();
  ForEachItem(
      ClassName() + ".AddColumns (" + GetName() + ")", list,
      [&](std::size_t, const std::string& name, const std::string& value) {
        return ApplyColumnAttribute(column, name, value);
      },
      [&](std::size_t) {
        Columns.push_back(column);
        column = NewColumn();
      });
  // RowCount counts only complete rows of the existing cells: 7 cells over 3 columns give 2. The
  // check avoids dividing by zero while there are no columns.
  ColumnCount = static_cast<std::int32_t>(Columns.size());
  if (ColumnCount > 0) RowCount = static_cast<std::int32_t>(Cells.size() / Columns.size());
  AfterCellsAdded();
  Invalidate();
}

// Items past the last column are ignored.
void TKavGridBase::SetColumns(const std::string& list) {
  columnsText_ = list;
  ForEachItem(
      ClassName() + ".Columns (" + GetName() + ")", list,
      [&](std::size_t i, const std::string& name, const std::string& value) {
        // An item past the last column returns true, so it is neither applied nor logged as
        // unknown.
        return i >= Columns.size() || ApplyColumnAttribute(Columns[i], name, value);
      },
      [&](std::size_t i) {
        // Once all of an item's attributes are applied, the column's style is pushed to its cells,
        // replacing their own style settings.
        if (i < Columns.size()) CopyColumnToCells(i);
      });
  Invalidate();
}

void TKavGridBase::AddCells(const std::string& list) {
  cellsText_ = list;
  if (Columns.empty()) {
    // Warns only when the list holds at least one item; an empty or blank list is silent.
    if (!SplitItems(list).empty())
      LogEngine().AddWarning(ClassName() + ".AddCells (" + GetName() + ") - the grid has no columns");
    return;
  }
  // Each new cell starts with the style of the column it will land in, read from Cells.size() at
  // call time: with 3 columns and 4 cells, the next cell takes column 1's style.
  auto fresh = [this] {
    TGridCell cell;
    cell.Style = Columns[Cells.size() % Columns.size()].Style;
    return cell;
  };
  TGridCell cell = fresh();
  ForEachItem(
      ClassName() + ".AddCells (" + GetName() + ")", list,
      [&](std::size_t, const std::string& name, const std::string& value) {
        return ApplyCellAttribute(cell, name, value);
      },
      [&](std::size_t) {
        // The cell is moved out and replaced through fresh, which now sees the larger
        // Cells.size(), so the following item gets the next column's style.
        Cells.push_back(std::move(cell));
        cell = fresh();
      });
  // An unfinished last row is not counted: 5 cells over 3 columns give RowCount 1.
  RowCount = static_cast<std::int32_t>(Cells.size() / Columns.size());
  AfterCellsAdded();
  Invalidate();
}

// Items past the last cell are ignored.
void TKavGridBase::SetCells(const std::string& list) {
  cellsText_ = list;
  ForEachItem(
      ClassName() + ".Cells (" + GetName() + ")", list,
      [&](std::size_t i, const std::string& name, const std::string& value) {
        // Attributes are applied on top of the cell's current style; items past the last cell
        // return true, so they are skipped without a warning.
        return i >= Cells.size() || ApplyCellAttribute(Cells[i], name, value);
      },
      [](std::size_t) {});
  Invalidate();
}

void TKavGridBase::CopyColumnToCells(std::size_t column) {
  if (Columns.empty()) return;
  // Stepping by the column count visits this column in every row, the header row included. The
  // whole Style is replaced, dropping any cell-level style, and the shown text is regrouped
  // because the Delimiter flag may have changed. Text, picture and the other cell fields stay.
  for (std::size_t i = column; i < Cells.size(); i += Columns.size()) {
    Cells[i].Style = Columns[column].Style;
    Regroup(Cells[i]);
  }
}

void TKavGridBase::ClearCells() {
  // With FixedRow at most one row of cells survives as the header: 3 columns and 9 cells keep 3.
  // Without FixedRow every cell goes.
  const std::size_t kept = fixedRow_ ? std::min(Cells.size(), Columns.size()) : 0;
  Cells.resize(kept);
  // RowCount becomes 1 when a full header row is kept and 0 otherwise, including when there are no
  // columns.
  RowCount = Columns.empty() ? 0 : static_cast<std::int32_t>(Cells.size() / Columns.size());
  Invalidate();
}

std::string TKavGridBase::GetSelectedText() const {
  const int row = CursorRow();
  if (row < 0 || row >= DataRows() || Columns.empty()) return {};
  // The first column of the cursor's row, skipping the header when FixedRow is set: cursor 2 with
  // 4 columns gives index (2 + 1) * 4 = 12. The grouped ShownText is returned.
  const std::size_t index = static_cast<std::size_t>(row + (fixedRow_ ? 1 : 0)) * Columns.size();
  return index < Cells.size() ? Utf16ToUtf8(Cells[index].ShownText) : std::string();
}

// ---- Digit grouping ---------------------------------------------------------------------------

std::string TKavGridBase::GetDelimiter() const { return Utf16ToUtf8(delimiter_); }

void TKavGridBase::SetDelimiter(const std::string& utf8) {
  delimiter_ = Utf8ToUtf16(utf8);
  // Every cell is regrouped because ShownText depends on the delimiter; cells whose Delimiter flag
  // is false simply copy their source again.
  for (TGridCell& cell : Cells) Regroup(cell);
  Invalidate();
}

// The separator is the delimiter's second character (the property is written with
// it between two quote characters); a one-character delimiter is used as it is.
std::u16string TKavGridBase::GroupDigits(std::u16string_view text) const {
  // An empty delimiter leaves the text ungrouped, even for cells that ask for grouping.
  if (delimiter_.empty()) return std::u16string(text);
  const char16_t separator = delimiter_.size() >= 2 ? delimiter_[1] : delimiter_[0];
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsDigit(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    const std::size_t run = end - i;
    // After each digit a separator is added when the number of digits still to come is a positive
    // multiple of 3, for runs of 4 or more. With a space separator, "-1234567 ab" becomes "-1 234
    // 567 ab" while "123" stays unchanged; each run is grouped on its own.
    for (std::size_t k = 0; k < run; ++k) {
      out += text[i + k];
      const std::size_t left = run - k - 1;
      if (run >= 4 && left > 0 && left % 3 == 0) out += separator;
    }
    i = end;
  }
  return out;
}

void TKavGridBase::SetCellText(TGridCell& cell, const std::u16string& text) {
  cell.SourceText = text;
  Regroup(cell);
}

void TKavGridBase::Regroup(TGridCell& cell) {
  // Every change to SourceText, Style.Delimiter or delimiter_ has to be followed by this call, or
  // the drawn and selected text no longer match.
  cell.ShownText = cell.Style.Delimiter ? GroupDigits(cell.SourceText) : cell.SourceText;
}

// ---- Backgrounds of the grid plus ------------------------------------------------------------

bool TKavGridPlus::ApplyColumnAttribute(TGridColumn& column, const std::string& name, const std::string& value) {
  // The background attributes are checked first; anything else falls back to the base, which
  // reports unknown names by returning false.
  if (name == "ColColor") {
    column.ColColor = IntValue(name, value);
  } else if (name == "ColAlpha") {
    // ColAlpha must fit 0..255; an alpha of 0 makes DrawColumnBackgrounds skip the column.
    column.ColAlpha = ByteValue(name, value);
  } else {
    return TKavGridBase::ApplyColumnAttribute(column, name, value);
  }
  return true;
}

bool TKavGridPlus::ApplyCellAttribute(TGridCell& cell, const std::string& name, const std::string& value) {
  if (name == "CellColor") {
    // CellAlpha 0 means no background, and cell backgrounds are drawn only while Cursor is off.
    cell.CellColor = IntValue(name, value);
  } else if (name == "CellAlpha") {
    cell.CellAlpha = ByteValue(name, value);
  } else {
    return TKavGridBase::ApplyCellAttribute(cell, name, value);
  }
  return true;
}

// ---- Names for the preloading lists ------------------------------------------------------------

void TKavGridBase::GetPictureNames(std::vector<std::string>& names) const {
  // Names are appended without removing duplicates: the base list first, then the cursor picture,
  // then each cell's picture.
  TKavFocusedObject::GetPictureNames(names);
  if (!CursorPicture.empty()) names.push_back(CursorPicture);
  for (const TGridCell& cell : Cells)
    if (!cell.Picture.empty()) names.push_back(cell.Picture);
}

void TKavGridBase::GetFontNames(std::vector<std::string>& names) const {
  // Fonts come from the header, each column and each cell, and repeats stay in the list.
  if (!FixedFontName.empty()) names.push_back(FixedFontName);
  for (const TGridColumn& column : Columns)
    if (!column.Style.FontName.empty()) names.push_back(column.Style.FontName);
  for (const TGridCell& cell : Cells)
    if (!cell.Style.FontName.empty()) names.push_back(cell.Style.FontName);
}

}  // namespace kav
