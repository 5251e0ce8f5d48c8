// TKavGrid: the selected row (Position) always in view; keys, clicks and the wheel
// move it; a linked TKavSlider follows it and can drive it.
#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavInputKeys.h"
#include "engine/ui/KavSlider.h"

namespace kav {

void TKavGrid::Publish(TKavPublisher<TKavGrid>& p) {
  p.Integer("Position", &TKavGrid::GetPosition, &TKavGrid::SetPosition);
}

// ---- Linking --------------------------------------------------------------------------------

void TKavGrid::SetLinkedObjectName(const std::string& name) {
  linkedObjectName_ = name;
  const TKavEngine* engine = GetEngine();
  // A name is looked up only when an engine exists and the name is non-empty.
  auto* slider = engine != nullptr && !name.empty() ? engine->GetObjectAs<TKavSlider>(name) : nullptr;
  if (slider != nullptr) {
    // A slider not yet tied to this grid is linked through the slider's own setter.
    if (slider->Grid != this) slider->SetLinkedObjectName(GetName());
    return;
  }
  // The old slider's back pointer is cleared only when it still points at this grid.
  if (Slider != nullptr && Slider->Grid == this) Slider->Grid = nullptr;
  Slider = nullptr;
  if (!name.empty())
    LogEngine().AddWarning("TKavGrid.SetLinkedObjectName (" + GetName() + ", " + name + ") - no slider of that name");
}

void TKavGrid::AttachSlider(TKavSlider* slider) {
  // slider must not be null, since its name is read below.
  if (Slider != nullptr && Slider != slider && Slider->Grid == this) Slider->Grid = nullptr;
  Slider = slider;
  linkedObjectName_ = slider->GetName();
}

void TKavGrid::ForgetObject(const TKavObject* gone) {
  if (static_cast<const void*>(Slider) == static_cast<const void*>(gone)) Slider = nullptr;
}

void TKavGrid::TellSlider() {
  if (Slider != nullptr) Slider->Follow(position_);
}

void TKavGrid::SliderMax() {
  if (Slider != nullptr) Slider->UpdateMaxFromLink();
}

// ---- Rows ------------------------------------------------------------------------------------

// The selection stays on a data row and in view; the view stays within the rows.
void TKavGrid::Clamp() {
  const int n = DataRows(), visible = VisibleRows();
  // Example: 10 data rows, 4 visible, position 9, TopRow 0: TopRow may lie in 0..6, and position 9
  // lies past row 3, so TopRow becomes 6.
  position_ = std::clamp(position_, 0, std::max(0, n - 1));
  // max(visible, 1) keeps TopRow within the rows even when no row fits.
  TopRow = std::clamp(TopRow, 0, std::max(0, n - std::max(visible, 1)));
  if (position_ < TopRow) TopRow = position_;
  if (visible >= 1 && position_ >= TopRow + visible) TopRow = position_ - visible + 1;
}

void TKavGrid::SetPosition(std::int32_t v) {
  const int old = position_;
  v = std::clamp(v, 0, std::max(0, DataRows() - 1));
  if (v < position_) {
    if (TopRow > 0 && v < TopRow) TopRow = v;
  } else if (v >= TopRow + VisibleRows()) {
    TopRow = v - VisibleRows() + 1;
  }
  position_ = v;
  Clamp();
  // No event is queued while Reading() is true; the sound plays only when the selection moved.
  if (!Reading()) QueueEvent(OnMouseDown, position_ != old ? SoundMouseDown : std::string());
  TellSlider();
  Invalidate();
}

void TKavGrid::SetFixedRow(bool v) {
  const bool turnedOn = v && !fixedRow_;
  TKavGridBase::SetFixedRow(v);
  SliderMax();
  // Turning the header on makes cell row 0 the header, so the selection steps back one to stay on
  // the same cells (when TopRow is below it).
  if (turnedOn && TopRow < position_) --position_;
  Clamp();
}

void TKavGrid::ClearCells() {
  TKavGridBase::ClearCells();
  TopRow = position_ = 0;
  // The slider's range is updated before it follows the reset position.
  SliderMax();
  TellSlider();
}

void TKavGrid::AfterCellsAdded() {
  Clamp();
  SliderMax();
}

// ---- Keys -----------------------------------------------------------------------------------

bool TKavGrid::Navigate(int key) {
  const int n = DataRows(), visible = VisibleRows();
  const int bottom = std::max(0, n - visible);
  switch (key) {
    case kKeyUp:
      // Up at the top shown row scrolls one row first, then moves the selection.
      if (TopRow > 0 && position_ == TopRow) --TopRow;
      if (position_ > TopRow) --position_;
      break;
    case kKeyDown:
      // Example: 4 visible, TopRow 0, position 3: the view scrolls to 1, and position becomes 4.
      if (position_ < n - 1 && TopRow + visible == position_ + 1) ++TopRow;
      if (position_ - TopRow < visible - 1) ++position_;
      break;
    case kKeyHome: TopRow = position_ = 0; break;
    case kKeyEnd:
      TopRow = bottom;
      position_ = n - 1;
      break;
    case kKeyPageUp: {
      if (TopRow == 0) position_ = 0;
      const int d = TopRow - visible;
      // Example without a header: TopRow 5, 4 visible gives d 1, so TopRow becomes 2 and position
      // moves up 3.
      if (fixedRow_ ? d >= 2 : d >= 0) {
        TopRow = d + 1;
        position_ -= visible - 1;
      } else {
        position_ -= TopRow;
        TopRow = 0;
      }
      break;
    }
    case kKeyPageDown: {
      // A PageDown already at the bottom jumps to the last row; otherwise the page moves by
      // visible - 1, keeping one row of overlap.
      if (TopRow == bottom) position_ = n - 1;
      const int top = std::min(TopRow + std::max(visible - 1, 0), bottom);
      position_ += top - TopRow;
      TopRow = top;
      break;
    }
    default: return false;
  }
  Clamp();
  return true;
}

void TKavGrid::KeyDown(int key, TShiftState) {
  // Only a focused grid reacts, and only to keys Navigate uses.
  if (!GetFocused() || !Navigate(key)) return;
  QueueMouseDown();
  TellSlider();
  Invalidate();
}

// ---- Mouse ------------------------------------------------------------------------------------

// A click on a shown row selects it; a double click there also queues OnDblClick.
void TKavGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !InRect(x, y) || RowsHeight <= 0) return;
  const int top = AbsTop + BorderWidth + HeaderHeight();
  // Clicks on the header or below the shown rows select nothing.
  if (y < top || y >= top + VisibleRows() * RowsHeight) return;
  const int old = position_;
  // Example: RowsHeight 20 and y 45 below the first shown row gives shown row 2, plus TopRow.
  position_ = (y - top) / RowsHeight + TopRow;
  Clamp();
  QueueEvent(OnMouseDown, position_ != old ? SoundMouseDown : std::string());
  if ((shift & ssDouble) != 0) QueueDblClick();
  TellSlider();
  Invalidate();
}

void TKavGrid::MouseMove(TShiftState shift, int x, int y) {
  TKavFocusedObject::MouseMove(shift, x, y);
  int hover = -1;
  if (InRect(x, y) && RowsHeight > 0) {
    // Only the divisor is skipped, so the header is hovered row 0, which HoverRow subtracts.
    const int top = AbsTop + BorderWidth + (fixedRow_ ? DivisorHeight : 0);
    if (y >= top && y < AbsTop + height_ - BorderWidth) hover = (y - top) / RowsHeight;
  }
  if (hover == Hovered) return;
  Hovered = hover;
  Invalidate();
}

void TKavGrid::MouseWheel(TShiftState, int delta, TKavPoint) {
  if (!GetFocused()) return;
  // A negative delta moves down one row, a positive one up; the event is queued even when nothing
  // moved.
  Navigate(delta < 0 ? kKeyDown : kKeyUp);
  QueueMouseDown();
  TellSlider();
  Invalidate();
}

}  // namespace kav
