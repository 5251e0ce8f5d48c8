// TKavGridPlus: Position is the first row shown, SelectedRow the selection; keys
// scroll (or, with Cursor, move the selection bar); columns and cells can have
// backgrounds. A linked TKavSliderPlus follows the scrolling and can drive it.
#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavInputKeys.h"
#include "engine/ui/KavSlider.h"

namespace kav {

void TKavGridPlus::Publish(TKavPublisher<TKavGridPlus>& p) {
  using T = TKavGridPlus;
  // Position is set through SetPosition, which clamps it and tells the slider.
  p.Integer("Position", &T::GetPosition, &T::SetPosition);
  p.Boolean("Cursor", &T::Cursor);
  p.Integer("CursorHeight", &T::CursorHeight);
  p.Integer("CursorColor", &T::CursorColor);
  p.Byte("CursorAlpha", &T::CursorAlpha);
  p.Integer("CursorTextColor", &T::CursorTextColor);
}

// ---- Linking --------------------------------------------------------------------------------

void TKavGridPlus::SetLinkedObjectName(const std::string& name) {
  // The name is stored first and is replaced by the slider's own name when a slider is found.
  linkedObjectName_ = name;
  const TKavEngine* engine = GetEngine();
  auto* slider = engine != nullptr && !name.empty() ? engine->GetObjectAs<TKavSliderPlus>(name) : nullptr;
  if (slider != nullptr) {
    AttachSlider(slider);
    return;
  }
  // When no slider is found, the old link is dropped, the slider's back pointer is cleared only if
  // it still points here, and a non-empty name gets a warning.
  if (Slider != nullptr && Slider->Grid == this) Slider->Grid = nullptr;
  Slider = nullptr;
  if (!name.empty())
    LogEngine().AddWarning("TKavGridPlus.SetLinkedObjectName (" + GetName() + ", " + name +
                           ") - no slider plus of that name");
}

void TKavGridPlus::AttachSlider(TKavSliderPlus* slider) {
  // The previous slider is released only if it is a different one still linked to this grid, so a
  // slider taken over by another grid keeps its link.
  if (Slider != nullptr && Slider != slider && Slider->Grid == this) Slider->Grid = nullptr;
  Slider = slider;
  linkedObjectName_ = slider->GetName();
  // The link runs both ways: the grid holds Slider, and the slider is handed this grid.
  slider->AttachGrid(this);
}

void TKavGridPlus::ForgetObject(const TKavObject* gone) {
  // The pointers have different types, so their addresses are compared as void pointers; only the
  // grid's pointer is cleared.
  if (static_cast<const void*>(Slider) == static_cast<const void*>(gone)) Slider = nullptr;
}

void TKavGridPlus::TellSlider() {
  if (Slider != nullptr) Slider->Follow(position_);
}

// ---- Rows -------------------------------------------------------------------------------------

void TKavGridPlus::SetPosition(std::int32_t v) {
  // Clamped to 0..LastFirstRow(), then the slider is moved to match.
  position_ = std::clamp(v, 0, LastFirstRow());
  TellSlider();
  Invalidate();
}

void TKavGridPlus::SetHeight(std::int32_t v) {
  // A new height changes how many rows fit, so position and selection are clamped again.
  TKavGridBase::SetHeight(v);
  AfterCellsAdded();
}

void TKavGridPlus::Refresh() {
  TKavGridBase::Refresh();
  AfterCellsAdded();
}

void TKavGridPlus::ClearCells() {
  TKavGridBase::ClearCells();
  // Scrolling and selection return to the top, and the slider's range shrinks to the remaining
  // data rows.
  position_ = SelectedRow = 0;
  if (Slider != nullptr) Slider->SetMax(DataRows());
  TellSlider();
}

void TKavGridPlus::AfterCellsAdded() {
  // Position and selection are pulled back into range after the row count changes; the selection
  // stays 0 when there are no data rows.
  position_ = std::clamp(position_, 0, LastFirstRow());
  SelectedRow = std::clamp(SelectedRow, 0, std::max(0, DataRows() - 1));
  if (Slider != nullptr) Slider->SetMax(DataRows());
  TellSlider();
}

// Without Cursor the keys scroll; with it they move the selection and scroll it into
// view.
bool TKavGridPlus::Navigate(int key) {
  // A page is one row less than the visible rows, so one row stays in view: with 5 visible rows,
  // PageDown moves by 4.
  const int n = DataRows(), visible = VisibleRows(), page = std::max(visible - 1, 0);
  // Through this one reference the keys move the selection when Cursor is set and the scroll
  // position otherwise.
  int& moved = Cursor ? SelectedRow : position_;
  const int last = Cursor ? std::max(0, n - 1) : LastFirstRow();
  switch (key) {
    case kKeyUp: --moved; break;
    case kKeyDown: ++moved; break;
    case kKeyPageUp: moved -= page; break;
    case kKeyPageDown: moved += page; break;
    case kKeyHome: moved = 0; break;
    case kKeyEnd: moved = last; break;
    default: return false;
  }
  moved = std::clamp(moved, 0, last);
  if (Cursor) {
    if (SelectedRow < position_) position_ = SelectedRow;
    // Scrolls just far enough to show the selection: with 5 visible rows, Position 0 and the
    // selection moved to 7, Position becomes 3 and rows 3 to 7 are shown.
    if (visible >= 1 && SelectedRow >= position_ + visible) position_ = SelectedRow - visible + 1;
    position_ = std::clamp(position_, 0, LastFirstRow());
  }
  return true;
}

void TKavGridPlus::KeyDown(int key, TShiftState) {
  // Ignored while unfocused and for any key that Navigate does not handle.
  if (!GetFocused() || !Navigate(key)) return;
  QueueMouseDown();
  TellSlider();
  Invalidate();
}

// ---- Mouse -------------------------------------------------------------------------------------

// A click on a shown data row selects it (with FixedRow the rows under the header);
// a double click there also queues OnDblClick.
void TKavGridPlus::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !InRect(x, y) || RowsHeight <= 0) return;
  // Data rows start below the border and the header, in absolute coordinates.
  const int top = AbsTop + BorderWidth + HeaderHeight();
  if (y < top || y >= top + VisibleRows() * RowsHeight) return;
  // Screen row plus scroll position: top 120, RowsHeight 20, y 165 and Position 10 give row 2 + 10
  // = 12.
  const int row = (y - top) / RowsHeight + position_;
  if (row >= DataRows()) return;
  const bool changed = row != SelectedRow;
  SelectedRow = row;
  // The mouse-down sound plays only when the selection actually changes.
  QueueEvent(OnMouseDown, changed ? SoundMouseDown : std::string());
  if ((shift & ssDouble) != 0) QueueDblClick();
  Invalidate();
}

void TKavGridPlus::MouseMove(TShiftState shift, int x, int y) { TKavFocusedObject::MouseMove(shift, x, y); }

// One row per notch, up or down (also with FixedRow).
void TKavGridPlus::MouseWheel(TShiftState, int delta, TKavPoint) {
  if (!GetFocused() || delta == 0) return;
  // Only the sign of delta matters: a negative delta scrolls down one row and a positive one
  // scrolls up one row.
  position_ = std::clamp(position_ + (delta < 0 ? 1 : -1), 0, LastFirstRow());
  if (Slider != nullptr && Slider->GetVisible()) TellSlider();
  QueueMouseDown();
  Invalidate();
}

// ---- Drawing ------------------------------------------------------------------------------------

void TKavGridPlus::DrawColumnBackgrounds(const TKavDrawTarget& target) {
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  // Column backgrounds cover only the visible data rows, not the header.
  const int top = DrawY(target) + BorderWidth + HeaderHeight(), bottom = top + VisibleRows() * RowsHeight;
  for (std::size_t k = 0; k < Columns.size(); ++k) {
    if (Columns[k].ColAlpha == 0) continue;
    const int left = DrawX(target) + BorderWidth + ColumnLeft(k);
    g->DrawRect(TRect{left, top, left + Columns[k].Width, bottom}, true, target.Surface,
                static_cast<std::uint32_t>(Columns[k].ColColor), Columns[k].ColAlpha);
  }
}

void TKavGridPlus::DrawCellBackground(const TGridCell& cell, int dataRow, int x, int y, int width,
                                      const TKavDrawTarget& target) {
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  // Without Cursor each cell paints its own background; with Cursor, cell backgrounds are skipped
  // and only the selected row gets a bar.
  if (!Cursor) {
    if (cell.CellAlpha != 0)
      g->DrawRect(TRect{x, y, x + width, y + RowsHeight}, true, target.Surface,
                  static_cast<std::uint32_t>(cell.CellColor), cell.CellAlpha);
    return;
  }
  if (dataRow != SelectedRow) return;
  // The bar is centered in the row: RowsHeight 20 and CursorHeight 16 put it 2 pixels down. It is
  // drawn once per cell, so it spans every column of the row.
  const int top = y + (RowsHeight - CursorHeight) / 2;
  g->DrawRect(TRect{x, top, x + width, top + CursorHeight}, true, target.Surface,
              static_cast<std::uint32_t>(CursorColor), CursorAlpha);
}

std::uint32_t TKavGridPlus::DataTextColor(const TGridCell& cell, int dataRow, bool hovered) const {
  // With Cursor set, the selected row's text color takes priority over the hover color.
  if (Cursor && dataRow == SelectedRow) return static_cast<std::uint32_t>(CursorTextColor);
  return TKavGridBase::DataTextColor(cell, dataRow, hovered);
}

}  // namespace kav
