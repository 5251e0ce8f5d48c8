/*
 * Draws two kinds of progress bar. TKavProgressBar repeats BarPicture once per step, StepCount
 * deriving the count from Position's share of Min..Max and from how many StepWidth steps fit the
 * track. TKavLiteProgress shows one bar picture cut to Position percent of its size. Both draw the
 * widget's own picture first, then the bar, and add the bar picture to the names GetPictureNames
 * reports.
 */
#include "engine/ui/KavProgressBar.h"

#include <algorithm>
#include <cmath>

namespace kav {

// ---- TKavProgressBar ---------------------------------------------------------------------

void TKavProgressBar::Publish(TKavPublisher<TKavProgressBar>& p) {
  using T = TKavProgressBar;
  p.String("BarPicture", &T::BarPicture);
  p.Integer("BarShiftLeft", &T::BarShiftLeft);
  p.Integer("BarShiftTop", &T::BarShiftTop);
  p.Integer("Min", &T::Min);
  p.Integer("Max", &T::Max);
  p.Integer("Position", &T::GetPosition, &T::SetPosition);
  p.Integer("StepWidth", &T::StepWidth);
  p.Enumeration("Orientation", {"prHorizontal", "prVertical"}, &T::Orientation);
}

void TKavProgressBar::SetPosition(std::int32_t v) {
  position_ = v;
  Invalidate();
}

// round(track / StepWidth * (Position - Min) / (Max - Min)), half to even; a position
// outside Min..Max fills nothing or the whole track.
int TKavProgressBar::StepCount() const {
  // A zero step width or an empty range shows no steps and avoids dividing by zero.
  if (StepWidth == 0 || Max == Min) return 0;
  // The track is the width or the height less BarShiftLeft at both ends, in either orientation.
  const double track = static_cast<double>(Orientation == TProgressBarOrientation::prHorizontal ? width_ : height_) -
                       2.0 * BarShiftLeft;
  const double steps = track / StepWidth;
  // Subtracting as long long keeps Position - Min and Max - Min from overflowing int32.
  const double share = static_cast<double>(static_cast<long long>(position_) - Min) / (static_cast<long long>(Max) - Min);
  const double full = std::max(0.0, std::nearbyint(steps));
  // Example: width 100, BarShiftLeft 5 and StepWidth 9 give a track of 90 and 10 steps; Min 0, Max
  // 200 and Position 50 give 2.5, rounded to 2; Position 300 gives 15, clamped to 10.
  return static_cast<int>(std::clamp(std::nearbyint(steps * share), 0.0, full));
}

void TKavProgressBar::Draw(const TKavDrawTarget& target) {
  TKavInterfaceObject::Draw(target);
  const int n = StepCount();
  const int x = DrawX(target) + BarShiftLeft, y = DrawY(target) + BarShiftTop;
  for (int i = 0; i < n; ++i) {
    if (Orientation == TProgressBarOrientation::prHorizontal)
      DrawPicture(BarPicture, x + i * StepWidth, y, pictureAlpha_, target);
    else
      DrawPicture(BarPicture, x, y + height_ - (i + 1) * StepWidth, pictureAlpha_, target);
  }
}

void TKavProgressBar::GetPictureNames(std::vector<std::string>& names) const {
  TKavInterfaceObject::GetPictureNames(names);
  if (!BarPicture.empty()) names.push_back(BarPicture);
}

// ---- TKavLiteProgress ---------------------------------------------------------------------

void TKavLiteProgress::Publish(TKavPublisher<TKavLiteProgress>& p) {
  using T = TKavLiteProgress;
  p.String("BarPicture", &T::GetBarPicture, &T::SetBarPicture);
  p.Integer("BarShiftLeft", &T::BarShiftLeft);
  p.Integer("BarShiftTop", &T::BarShiftTop);
  p.Integer("Position", &T::GetPosition, &T::SetPosition);
  p.Enumeration("Orientation", {"prHorizontal", "prVertical"}, &T::Orientation);
}

void TKavLiteProgress::SetBarPicture(const std::string& v) {
  barPicture_ = v;
  // An unloaded picture measures as zero here, and Draw measures it again.
  MeasurePicture(barPicture_, BarWidth, BarHeight);
  Invalidate();
}

// Percent: kept within 0..100, so that no part outside the picture is asked for.
void TKavLiteProgress::SetPosition(std::int32_t v) {
  position_ = std::clamp(v, 0, 100);
  Invalidate();
}

// The pictures are loaded after the interface: a bar not measured yet is measured
// when drawn.
void TKavLiteProgress::Draw(const TKavDrawTarget& target) {
  TKavInterfaceObject::Draw(target);
  if (barPicture_.empty()) return;
  if (BarWidth <= 0 || BarHeight <= 0) MeasurePicture(barPicture_, BarWidth, BarHeight);
  // Nothing is drawn at 0 percent or while the bar still measures as zero.
  if (BarWidth <= 0 || BarHeight <= 0 || position_ <= 0) return;
  const int x = DrawX(target) + BarShiftLeft, y = DrawY(target) + BarShiftTop;
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  if (Orientation == TProgressBarOrientation::prHorizontal) {
    // The left part is kept, truncated: 40 percent of a 250-pixel bar is 100 columns.
    const TRect part{0, 0, position_ * BarWidth / 100, BarHeight};
    g->DrawSurface(barPicture_, x, y, target.Surface, pictureAlpha_, &part, 0, 0);
    return;
  }
  // The bottom part is kept and drawn at the height it has in the picture: height 80 at 25 percent
  // gives a = 60, so rows 60..80 go to y + 60.
  const int a = BarHeight - position_ * BarHeight / 100;
  const TRect part{0, a, BarWidth, BarHeight};
  g->DrawSurface(barPicture_, x, y + a, target.Surface, pictureAlpha_, &part, 0, 0);
}

void TKavLiteProgress::GetPictureNames(std::vector<std::string>& names) const {
  TKavInterfaceObject::GetPictureNames(names);
  if (!barPicture_.empty()) names.push_back(barPicture_);
}

}  // namespace kav
