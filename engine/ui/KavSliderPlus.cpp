// TKavSliderPlus: the scroll bar of a TKavGridPlus. The thumb's length shows the
// share of the rows the grid shows; the thumb has one place per first row (or, when
// the track is too short for that, one per pixel, mapped onto the rows).
#include <algorithm>
#include <cmath>

#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavSlider.h"

namespace kav {

// The published list runs LinkedObjectName, BarPicture and BarMinHeight, then the shared track
// group, then each button's three pictures followed by that button's own shift pair, then
// ButtonsSound and OnChange.
void TKavSliderPlus::Publish(TKavPublisher<TKavSliderPlus>& p) {
  using T = TKavSliderPlus;
  p.String("LinkedObjectName", &T::GetLinkedObjectName, &T::SetLinkedObjectName);
  p.String("BarPicture", &T::BarPicture);
  p.Integer("BarMinHeight", &T::BarMinHeight);
  PublishTrack(p);
  PublishUpPictures(p);
  p.Integer("UpShiftLeft", &T::GetUpShiftLeft, &T::SetUpShiftLeft);
  p.Integer("UpShiftTop", &T::GetUpShiftTop, &T::SetUpShiftTop);
  PublishDownPictures(p);
  p.Integer("DownShiftLeft", &T::GetDownShiftLeft, &T::SetDownShiftLeft);
  p.Integer("DownShiftTop", &T::GetDownShiftTop, &T::SetDownShiftTop);
  PublishEvents(p);
}

// Each of the four shift setters lays the buttons out again, and LayoutButtons ends in SizeThumb,
// because the down button's top is also where the track ends.
void TKavSliderPlus::SetUpShiftLeft(std::int32_t v) {
  upShiftLeft_ = v;
  LayoutButtons();
}

void TKavSliderPlus::SetUpShiftTop(std::int32_t v) {
  upShiftTop_ = v;
  LayoutButtons();
}

void TKavSliderPlus::SetDownShiftLeft(std::int32_t v) {
  downShiftLeft_ = v;
  LayoutButtons();
}

void TKavSliderPlus::SetDownShiftTop(std::int32_t v) {
  downShiftTop_ = v;
  LayoutButtons();
}

// ---- Linking -----------------------------------------------------------------------------------

void TKavSliderPlus::Unlink() {
  // The grid's back-pointer is cleared only while it still names this slider, so a slider the grid
  // has since taken up stays linked.
  if (Grid != nullptr && Grid->Slider == this) Grid->Slider = nullptr;
  Grid = nullptr;
}

void TKavSliderPlus::SetLinkedObjectName(const std::string& name) {
  // Unlinking comes first, so an empty or unknown name leaves the slider bound to nothing while
  // the name itself is still kept.
  Unlink();
  linkedObjectName_ = name;
  if (name.empty()) return;
  const TKavEngine* engine = GetEngine();
  auto* grid = engine != nullptr ? engine->GetObjectAs<TKavGridPlus>(name) : nullptr;
  if (grid == nullptr) {
    LogEngine().AddWarning("TKavSliderPlus.SetLinkedObjectName (" + GetName() + ", " + name +
                           ") - no grid plus of that name");
    return;
  }
  // The binding itself is left to the grid's AttachSlider.
  grid->AttachSlider(this);
}

// Max is the grid's number of rows; the thumb is sized for its page.
void TKavSliderPlus::AttachGrid(TKavGridPlus* grid) {
  // When a different grid is attached, the old grid's back-pointer is cleared only if it still
  // points here.
  if (Grid != nullptr && Grid != grid && Grid->Slider == this) Grid->Slider = nullptr;
  Grid = grid;
  linkedObjectName_ = grid->GetName();
  // Max comes straight from DataRows rather than through SetMax; the thumb is then sized and put
  // at the place of the grid's current first row.
  max_ = grid->DataRows();
  SizeThumb();
  Follow(grid->GetPosition());
}

void TKavSliderPlus::ForgetObject(const TKavObject* gone) {
  // The two pointers are compared as void pointers; only this side's pointer is cleared.
  if (static_cast<const void*>(Grid) == static_cast<const void*>(gone)) Grid = nullptr;
}

// With a grid, Max is the grid's number of rows whatever the value.
void TKavSliderPlus::SetMax(std::int32_t v) {
  // With a grid linked, the value passed in is ignored; SizeThumb then clamps Position into the
  // new set of places.
  max_ = Grid != nullptr ? Grid->DataRows() : v;
  SizeThumb();
  Invalidate();
}

// ---- Thumb --------------------------------------------------------------------------------------

int TKavSliderPlus::DownTop() const {
  int dw = 0, dh = 0;
  ButtonSize(1, dw, dh);
  // For example, a height of 200, a 16-pixel down picture and a DownShiftTop of 0 give 184.
  return height_ - dh + downShiftTop_;
}

void TKavSliderPlus::LayoutButtons() {
  int uw = 0, uh = 0, dw = 0, dh = 0;
  ButtonSize(0, uw, uh);
  ButtonSize(1, dw, dh);
  // Both buttons are centred across the width and then moved by their own shifts; the up button's
  // top is UpShiftTop alone.
  PlaceButton(0, width_ / 2 - uw / 2 + upShiftLeft_, upShiftTop_);
  PlaceButton(1, width_ / 2 - dw / 2 + downShiftLeft_, DownTop());
  SizeThumb();
}

// With b = (track length) div Max pixels per row: a thumb of b x P pixels with one
// place per first row, b apart, the leftover pixels spread over the gaps so that the
// last place touches the down button. With b < 1: a thumb of BarMinHeight with one
// place per pixel.
void TKavSliderPlus::SizeThumb() {
  PageSize = Grid != nullptr ? Grid->VisibleRows() : 0;
  const int downTop = DownTop();
  ThumbTops.clear();
  PerPixel = false;
  // The case where all rows fit, or no grid is linked and Max is 0 or less. With a grid the slider
  // hides, and the thumb fills the track with a single place.
  if (PageSize >= max_) {
    if (Grid != nullptr && GetVisible()) SetVisible(false);
    ThumbLength = std::max(0, downTop - BarShiftTop);
    ThumbTops.push_back(BarShiftTop);
  } else {
    if (Grid != nullptr && !GetVisible()) SetVisible(true);
    const long long track = static_cast<long long>(downTop) - BarShiftTop;
    // b is the number of pixels per row. The max_ > 0 test only guards the division, since
    // PageSize < max_ already makes max_ at least 1.
    const int b = max_ > 0 ? static_cast<int>(std::clamp<long long>(track / max_, 0, kMaxPlaces)) : 0;
    // Places are kept per row only when each row gets at least one pixel and the number of places
    // stays under kMaxPlaces.
    if (b >= 1 && max_ - PageSize < kMaxPlaces) {
      ThumbLength = b * PageSize;
      const int places = max_ - PageSize + 1;
      for (int i = 0; i < places; ++i) ThumbTops.push_back(BarShiftTop + i * b);
      // Worked example: BarShiftTop 16, downTop 184, Max 20 and PageSize 5 give b = 8, a 40-pixel
      // thumb and 16 places from 16 to 136. The gap is 184 - 136 - 40 = 8, so place j moves down
      // by min(j, 8) and the last place, at 144, ends at 184.
      for (int g = downTop - ThumbTops.back() - ThumbLength; g > 0; g -= places - 1) {
        const int widened = std::min(g, places - 1);
        for (int j = 1; j < places; ++j) ThumbTops[static_cast<std::size_t>(j)] += std::min(j, widened);
      }
    } else {
      PerPixel = true;
      ThumbLength = BarMinHeight;
      // For example, a 100-pixel track with BarMinHeight 20 gives 81 places, never fewer than 1.
      const int places = static_cast<int>(std::clamp<long long>(track - BarMinHeight + 1, 1, kMaxPlaces));
      for (int i = 0; i < places; ++i) ThumbTops.push_back(BarShiftTop + i);
    }
  }
  // ThumbTops always holds at least one entry here, so the index is valid.
  position_ = std::clamp(position_, 0, static_cast<int>(ThumbTops.size()) - 1);
  // While dragging, the thumb stays where the mouse put it.
  if (!Dragging) ThumbTop = ThumbTops[static_cast<std::size_t>(position_)];
  Invalidate();
}

// The grid's first row for a thumb place.
int TKavSliderPlus::RowOf(int place) const {
  const int last = static_cast<int>(ThumbTops.size()) - 1;
  const int most = std::max(0, max_ - PageSize);
  const long long row =
      PerPixel && last > 0 ? std::llround(static_cast<double>(most) * place / last) : static_cast<long long>(place);
  return static_cast<int>(std::clamp<long long>(row, 0, most));
}

int TKavSliderPlus::NearestPlace(int top) const {
  int best = 0;
  // This is a linear scan. On a tie the earlier place wins, because the test is a strict
  // less-than.
  for (int i = 1; i < static_cast<int>(ThumbTops.size()); ++i)
    if (std::abs(ThumbTops[static_cast<std::size_t>(i)] - top) < std::abs(ThumbTops[static_cast<std::size_t>(best)] - top))
      best = i;
  return best;
}

void TKavSliderPlus::SetPosition(std::int32_t v) {
  // Sizing runs first if it has never been done, so the clamp has a range of places.
  if (ThumbTops.empty()) SizeThumb();
  const int value = std::clamp(v, 0, static_cast<int>(ThumbTops.size()) - 1);
  const bool changed = value != position_;
  position_ = value;
  if (!Dragging) ThumbTop = ThumbTops[static_cast<std::size_t>(position_)];
  if (changed) QueueChange();
  // This is skipped when Follow called it, so a move that came from the grid is not sent back to
  // it.
  if (!following_ && Grid != nullptr) {
    driving_ = true;  // the grid's answer (Follow) would move the thumb to its row's place
    Grid->SetPosition(RowOf(position_));
    driving_ = false;
  }
  Invalidate();
}

// The place whose row is nearest to the grid's first row.
void TKavSliderPlus::Follow(int firstRow) {
  // This ignores the grid's echo of a move that this slider is making.
  if (driving_) return;
  if (ThumbTops.empty()) SizeThumb();
  const int last = static_cast<int>(ThumbTops.size()) - 1;
  const int most = std::max(0, max_ - PageSize);
  int place = firstRow;
  // This reverses RowOf: most 995, last 80 and row 498 give place 40. In per-row mode the row is
  // the place, and SetPosition clamps it.
  if (PerPixel && most > 0) place = static_cast<int>(std::llround(static_cast<double>(firstRow) * last / most));
  following_ = true;
  SetPosition(place);
  following_ = false;
}

void TKavSliderPlus::ScrollGrid(int rows) {
  if (Grid != nullptr) Grid->SetPosition(Grid->GetPosition() + rows);
}

// ---- Mouse (vertical only) ------------------------------------------------------------------------

void TKavSliderPlus::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Clicks are handled only on a vertical slider, with the left button, inside the slider's rect.
  if (!Vertical() || button != TMouseButton::mbLeft || !InRect(x, y)) return;
  PressButtons(button, shift, x, y);
  int uw = 0, uh = 0;
  ButtonSize(0, uw, uh);
  const int along = y - AbsTop, upBottom = upShiftTop_ + uh, downTop = DownTop();
  // The zones are tested in order: the thumb, both ends included, starts a drag that keeps the
  // grab offset; the track above or below the thumb pages by BigStep; above the up button's bottom
  // steps up by Step; anything else steps down.
  if (along >= ThumbTop && along <= ThumbTop + ThumbLength) {
    Dragging = true;
    grab_ = along - ThumbTop;
  } else if (along >= upBottom && along < ThumbTop) {
    ScrollGrid(-BigStep);
  } else if (along > ThumbTop + ThumbLength && along < downTop) {
    ScrollGrid(BigStep);
  } else if (along < upBottom) {
    ScrollGrid(-Step);
  } else {
    ScrollGrid(Step);
  }
  Invalidate();
}

void TKavSliderPlus::MouseMove(TShiftState shift, int x, int y) {
  if (!Vertical()) return;
  const int along = y - AbsTop;
  // Hovering counts only over the thumb, not over the rest of the slider.
  const bool overThumb = InRect(x, y) && along >= ThumbTop && along <= ThumbTop + ThumbLength;
  if (overThumb != Hovered) {
    Hovered = overThumb;
    Invalidate();
  }
  MoveOverButtons(shift, x, y);
  if (!Dragging || (shift & ssLeft) == 0 || ThumbTops.empty()) return;
  // The thumb follows the mouse pixel by pixel within the first and last places, while Position
  // snaps to the nearest place; Dragging stops SetPosition from snapping ThumbTop.
  ThumbTop = std::clamp(along - grab_, ThumbTops.front(), ThumbTops.back());
  SetPosition(NearestPlace(ThumbTop));
}

void TKavSliderPlus::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // On release the thumb snaps onto the place of its Position.
  if (Dragging && !ThumbTops.empty()) ThumbTop = ThumbTops[static_cast<std::size_t>(position_)];
  Dragging = false;
  ReleaseButtons(button, shift, x, y);
  Invalidate();
}

// ---- Drawing ------------------------------------------------------------------------------------------

void TKavSliderPlus::Draw(const TKavDrawTarget& target) {
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  if (!picture_.empty())
    g->DrawCorners(picture_, DrawX(target), DrawY(target), width_, height_, target.Surface, pictureAlpha_, 0, 0);
  DrawButtons(target);
  int tw = 0, th = 0;
  const std::string& thumb = ThumbPicture(Hovered || Dragging, tw, th);
  // The thumb takes its picture's width but ThumbLength as its height, at BarShiftLeft; the hover
  // picture is used while hovered or dragging.
  if (!thumb.empty())
    g->DrawCorners(thumb, DrawX(target) + BarShiftLeft, DrawY(target) + ThumbTop, tw, ThumbLength, target.Surface,
                   pictureAlpha_, 0, 0);
}

}  // namespace kav
