// The sliders' shared part (properties and the two step buttons) and TKavSlider.
// TKavSliderPlus is in KavSliderPlus.cpp.
#include "engine/ui/KavSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavLabel.h"
#include "engine/ui/KavTree.h"

namespace kav {

// ---- TKavSliderCommon -------------------------------------------------------------------------

TKavSliderCommon::TKavSliderCommon() = default;
TKavSliderCommon::~TKavSliderCommon() = default;

// The position is clamped again, but no OnChange is queued.
void TKavSliderCommon::SetMax(std::int32_t v) {
  max_ = v;
  position_ = ClampPosition(position_);
  Invalidate();
}

void TKavSliderCommon::SetMin(std::int32_t v) {
  min_ = v;
  position_ = ClampPosition(position_);
  Invalidate();
}

void TKavSliderCommon::SetOrientation(TTrackBarOrientation v) {
  orientation_ = v;
  LayoutButtons();
  Invalidate();
}

void TKavSliderCommon::SetButtonPicture(int index, const std::string& v) {
  // The pictures come in threes per button (normal, mouse-over, mouse-down), so indices 0 to 2
  // belong to button 0 and 3 to 5 to button 1; the layout is redone because a button's size comes
  // from its normal picture.
  buttonPictures_[static_cast<std::size_t>(index)] = v;
  LayoutButtons();
  Invalidate();
}

void TKavSliderCommon::SetButtonsSound(const std::string& v) {
  buttonsSound_ = v;
  // Only buttons that already exist are updated; Button syncs the sound into a button when it is
  // created.
  for (int i = 0; i < 2; ++i)
    if (buttons_[static_cast<std::size_t>(i)]) SyncButton(i);
}

std::int32_t TKavSliderCommon::ClampPosition(long long v) const {
  // Taking a long long lets callers pass values such as position plus step without overflow. When
  // Max is below Min, hi equals Min and every value clamps to Min.
  const long long hi = std::max(min_, max_);
  return static_cast<std::int32_t>(std::clamp<long long>(v, min_, hi));
}

void TKavSliderCommon::QueueChange() {
  const TKavInterfaceEngine* engine = InterfaceEngine();
  // No OnChange is queued while the interface engine is in kReadingState.
  if (engine != nullptr && engine->ReadingState == kReadingState) return;
  QueueEvent(OnChange, "");
}

// A button carries the slider's name (set while it is outside the engine, so that no
// name clash is reported), the slider's picture opacity and the button sound.
void TKavSliderCommon::SyncButton(int index) {
  TKavLabel& b = *buttons_[static_cast<std::size_t>(index)];
  // Detaching from the engine before renaming keeps the rename from being reported as a name
  // clash.
  if (b.GetName() != GetName()) {
    b.SetEngine(nullptr);
    b.SetName(GetName());
  }
  if (b.GetEngine() != GetEngine()) b.SetEngine(GetEngine());
  const std::size_t first = static_cast<std::size_t>(index) * 3;
  // Each setter runs only when its value differs from the button's current one.
  if (b.GetPicture() != buttonPictures_[first]) b.SetPicture(buttonPictures_[first]);
  if (b.GetMouseOverPicture() != buttonPictures_[first + 1]) b.SetMouseOverPicture(buttonPictures_[first + 1]);
  if (b.GetMouseDownPicture() != buttonPictures_[first + 2]) b.SetMouseDownPicture(buttonPictures_[first + 2]);
  if (b.GetPictureAlpha() != pictureAlpha_) b.SetPictureAlpha(pictureAlpha_);
  b.SoundMouseDown = buttonsSound_;
}

TKavLabel& TKavSliderCommon::Button(int index) {
  std::unique_ptr<TKavLabel>& b = buttons_[static_cast<std::size_t>(index)];
  // The button is created the first time it is used; every call syncs it with the slider's current
  // settings.
  if (!b) {
    b = std::make_unique<TKavLabel>();
    b->SetName(GetName());
    b->SetVisible(true);
  }
  SyncButton(index);
  return *b;
}

void TKavSliderCommon::ButtonSize(int index, int& width, int& height) const {
  // Only the normal picture sets the button's size.
  MeasurePicture(buttonPictures_[static_cast<std::size_t>(index) * 3], width, height);
}

void TKavSliderCommon::PlaceButton(int index, int left, int top) {
  TKavLabel& b = Button(index);
  int w = 0, h = 0;
  ButtonSize(index, w, h);
  if (b.GetWidth() != w) b.SetWidth(w);
  if (b.GetHeight() != h) b.SetHeight(h);
  // left and top are relative to the slider and are stored as absolute positions.
  if (b.GetLeft() != AbsLeft + left) b.SetLeft(AbsLeft + left);
  if (b.GetTop() != AbsTop + top) b.SetTop(AbsTop + top);
}

void TKavSliderCommon::DrawButtons(const TKavDrawTarget& target) {
  for (int i = 0; i < 2; ++i) {
    // A button with no normal picture is neither drawn nor sent mouse events.
    if (GetButtonPicture(i * 3).empty()) continue;
    Button(i).Draw(target);
  }
}

void TKavSliderCommon::PressButtons(TMouseButton button, TShiftState shift, int x, int y) {
  for (int i = 0; i < 2; ++i)
    if (!GetButtonPicture(i * 3).empty()) Button(i).MouseDown(button, shift, x, y);
}

void TKavSliderCommon::MoveOverButtons(TShiftState shift, int x, int y) {
  for (int i = 0; i < 2; ++i)
    if (!GetButtonPicture(i * 3).empty()) Button(i).MouseMove(shift, x, y);
}

void TKavSliderCommon::ReleaseButtons(TMouseButton button, TShiftState shift, int x, int y) {
  for (int i = 0; i < 2; ++i)
    if (!GetButtonPicture(i * 3).empty()) Button(i).MouseUp(button, shift, x, y);
}

const std::string& TKavSliderCommon::ThumbPicture(bool hot, int& width, int& height) const {
  // The mouse-over thumb is used only when it is set; otherwise BarPicture is used in both states.
  const std::string& thumb = hot && !MouseOverBarPicture.empty() ? MouseOverBarPicture : BarPicture;
  MeasurePicture(thumb, width, height);
  return thumb;
}

void TKavSliderCommon::SetWidth(std::int32_t v) {
  // Any change of size, picture or position places the buttons again.
  TKavInterfaceObject::SetWidth(v);
  LayoutButtons();
}

void TKavSliderCommon::SetHeight(std::int32_t v) {
  TKavInterfaceObject::SetHeight(v);
  LayoutButtons();
}

void TKavSliderCommon::SetPicture(const std::string& v) {
  TKavInterfaceObject::SetPicture(v);
  LayoutButtons();
}

void TKavSliderCommon::UpdateAbsolutePosition() {
  TKavInterfaceObject::UpdateAbsolutePosition();
  LayoutButtons();
}

// The pictures are loaded after the interface: the buttons are placed again.
void TKavSliderCommon::Refresh() {
  TKavInterfaceObject::Refresh();
  LayoutButtons();
}

void TKavSliderCommon::GetPictureNames(std::vector<std::string>& names) const {
  TKavInterfaceObject::GetPictureNames(names);
  // The thumb and button pictures are reported along with the base pictures; empty names are
  // skipped.
  for (const std::string* name : {&BarPicture, &MouseOverBarPicture})
    if (!name->empty()) names.push_back(*name);
  for (const std::string& name : buttonPictures_)
    if (!name.empty()) names.push_back(name);
}

// ---- TKavSlider ------------------------------------------------------------------------------

void TKavSlider::Publish(TKavPublisher<TKavSlider>& p) {
  using T = TKavSlider;
  p.String("LinkedObjectName", &T::GetLinkedObjectName, &T::SetLinkedObjectName);
  p.String("BarPicture", &T::BarPicture);
  PublishTrack(p);
  PublishUpPictures(p);
  PublishDownPictures(p);
  PublishEvents(p);
}

void TKavSlider::Unlink() {
  // A back-pointer is cleared only if it points to this slider, so another slider's link to the
  // same grid or tree stays.
  if (Grid != nullptr && Grid->Slider == this) Grid->Slider = nullptr;
  if (Tree != nullptr && Tree->Slider == this) Tree->Slider = nullptr;
  Grid = nullptr;
  Tree = nullptr;
}

void TKavSlider::SetLinkedObjectName(const std::string& name) {
  // The old link is dropped first. An unknown name is logged and kept, with no link made.
  Unlink();
  linkedObjectName_ = name;
  if (name.empty()) return;
  const TKavEngine* engine = GetEngine();
  TKavObject* object = engine != nullptr ? engine->GetObjectByName(name) : nullptr;
  // A grid is tried before a tree.
  if (auto* grid = dynamic_cast<TKavGrid*>(object)) {
    Grid = grid;
    grid->AttachSlider(this);
  } else if (auto* tree = dynamic_cast<TKavTree*>(object)) {
    Tree = tree;
    tree->AttachSlider(this);
  } else {
    LogEngine().AddWarning("TKavSlider.SetLinkedObjectName (" + GetName() + ", " + name +
                           ") - no grid or tree of that name");
    return;
  }
  UpdateMaxFromLink();
}

void TKavSlider::UpdateMaxFromLink() {
  if (Grid != nullptr) SetMax(Grid->LastDataRow());
  if (Tree != nullptr) SetMax(Tree->MaxTopLine());
}

// While a grid is linked the argument is ignored and Max follows the grid's last data row.
void TKavSlider::SetMax(std::int32_t v) { TKavSliderCommon::SetMax(Grid != nullptr ? Grid->LastDataRow() : v); }

void TKavSlider::SetPosition(std::int32_t v) {
  const std::int32_t value = ClampPosition(v);
  // OnChange is queued only when the value changes, but the grid or tree is still moved on every
  // call.
  const bool changed = value != position_;
  position_ = value;
  if (changed) QueueChange();
  if (!following_) {
    if (Grid != nullptr) Grid->SetPosition(position_);
    if (Tree != nullptr) Tree->ScrollTo(position_);
  }
  Invalidate();
}

void TKavSlider::Follow(std::int32_t v) {
  // With following_ set, the position and OnChange are updated without sending the value back to
  // the grid or tree that called this.
  following_ = true;
  SetPosition(v);
  following_ = false;
}

void TKavSlider::ForgetObject(const TKavObject* gone) {
  // Only addresses are compared, so the departing object is never accessed.
  const void* address = gone;
  if (static_cast<const void*>(Grid) == address) Grid = nullptr;
  if (static_cast<const void*>(Tree) == address) Tree = nullptr;
}

// ---- Geometry ---------------------------------------------------------------------------------

int TKavSlider::TrackLength() const {
  int w = 0, h = 0;
  // The track length comes from the background picture's size, not from the widget's size.
  MeasurePicture(picture_, w, h);
  return Vertical() ? h : w;
}

int TKavSlider::ThumbLength() const {
  int w = 0, h = 0;
  MeasurePicture(BarPicture, w, h);
  return Vertical() ? h : w;
}

// round((Position - Min) / (Max - Min) * (TL - 2S - BL)) + S, half to even.
int TKavSlider::ThumbOffset() const {
  // With an empty or inverted range the thumb sits at the start of the track.
  if (max_ <= min_) return Shift();
  const double share = static_cast<double>(static_cast<long long>(position_) - min_) /
                       static_cast<double>(static_cast<long long>(max_) - min_);
  // Example: TrackLength 200, Shift 10, ThumbLength 20 give room 160; position 5 in 0 to 10 gives
  // 80 + 10 = 90.
  const double room = static_cast<double>(TrackLength()) - 2.0 * Shift() - ThumbLength();
  return static_cast<int>(std::nearbyint(share * room)) + Shift();
}

// The up (left) button at the slider's start, the down (right) one at its end, both
// centred across the track.
void TKavSlider::LayoutButtons() {
  int uw = 0, uh = 0, dw = 0, dh = 0;
  ButtonSize(0, uw, uh);
  ButtonSize(1, dw, dh);
  if (Vertical()) {
    // Example: a vertical slider 30 wide with a 20-wide up button puts that button at x 5, y 0.
    PlaceButton(0, (width_ - uw) / 2, 0);
    PlaceButton(1, (width_ - dw) / 2, height_ - dh);
  } else {
    PlaceButton(0, 0, (height_ - uh) / 2);
    PlaceButton(1, width_ - dw, (height_ - dh) / 2);
  }
}

// ---- Mouse --------------------------------------------------------------------------------------

// Along the track: the thumb starts a drag; the track before or after it moves by
// BigStep; the buttons at the two ends move by Step.
void TKavSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Only left presses inside the slider count; the buttons get the press before the track is
  // checked.
  if (button != TMouseButton::mbLeft || !InRect(x, y)) return;
  PressButtons(button, shift, x, y);
  const int along = Vertical() ? y - AbsTop : x - AbsLeft;
  const int start = Vertical() ? PictureY : PictureX;
  const int length = Vertical() ? height_ : width_;
  const int thumb = start + ThumbOffset(), thumbEnd = thumb + ThumbLength();
  int uw = 0, uh = 0, dw = 0, dh = 0;
  ButtonSize(0, uw, uh);
  ButtonSize(1, dw, dh);
  const long long pos = position_;
  // The thumb is tested first, so it wins where it overlaps a button. Example with start 0, Shift
  // 10, a thumb at 90 to 110 and TrackLength 200: 50 goes down by BigStep, 150 up by BigStep, and
  // 5 with an up button 10 wide down by Step.
  if (along >= thumb && along <= thumbEnd)
    Dragging = true;
  else if (along >= start + Shift() && along < thumb)
    SetPosition(ClampPosition(pos - BigStep));
  else if (along > thumbEnd && along <= start + TrackLength() - Shift())
    SetPosition(ClampPosition(pos + BigStep));
  else if (along < (Vertical() ? uh : uw))
    SetPosition(ClampPosition(pos - Step));
  else if (along >= length - (Vertical() ? dh : dw))
    SetPosition(ClampPosition(pos + Step));
  Invalidate();
}

// p = pointer - track start - BL div 2 - S; the value follows p over the free track
// and snaps to a multiple of Step (no snapping when Step is not positive).
void TKavSlider::Drag(int along) {
  const int start = Vertical() ? PictureY : PictureX;
  // Example: along 100, start 0, ThumbLength 20, Shift 10 give p = 80; room 160 over a range of 0
  // to 10 is 16 per value, so the value is 5; with Step 3 it becomes round(5/3)*3 = 6.
  const double p = static_cast<double>(along) - start - ThumbLength() / 2 - Shift();
  const double room = static_cast<double>(TrackLength()) - ThumbLength() - 2.0 * Shift();
  // A track too short for the thumb or an empty range leaves the position unchanged.
  if (room <= 0 || max_ <= min_) return;
  const double perValue = room / (static_cast<double>(max_) - min_);
  double value = std::nearbyint(p / perValue) + min_;
  if (Step > 0) value = std::nearbyint(value / Step) * Step;
  // The double is clamped before the cast so that the conversion to long long stays in range.
  SetPosition(ClampPosition(static_cast<long long>(std::clamp(value, -4e18, 4e18))));
}

void TKavSlider::MouseMove(TShiftState shift, int x, int y) {
  // Leaving the slider without dragging clears the hover; the buttons still get the move so that
  // they can clear their own hover state.
  if (!InRect(x, y) && !Dragging) {
    if (Hovered) {
      Hovered = false;
      Invalidate();
    }
    MoveOverButtons(shift, x, y);
    return;
  }
  if (!Hovered) {
    Hovered = true;
    Invalidate();
  }
  MoveOverButtons(shift, x, y);
  // The drag continues outside the slider while the left button is held.
  if (Dragging && (shift & ssLeft) != 0) Drag(Vertical() ? y - AbsTop : x - AbsLeft);
}

void TKavSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Any release ends the drag, whichever button it is.
  Dragging = false;
  ReleaseButtons(button, shift, x, y);
}

void TKavSlider::Draw(const TKavDrawTarget& target) {
  TKavInterfaceObject::Draw(target);
  int tw = 0, th = 0;
  const std::string& thumb = ThumbPicture(Hovered, tw, th);
  const int offset = ThumbOffset();
  // The thumb is centred across the track, plus BarShiftLeft or BarShiftTop, and along the track
  // it starts at PictureX or PictureY plus the offset.
  if (Vertical())
    DrawPicture(thumb, DrawX(target) + BarShiftLeft + (width_ - tw) / 2, DrawY(target) + PictureY + offset,
                pictureAlpha_, target);
  else
    DrawPicture(thumb, DrawX(target) + PictureX + offset, DrawY(target) + BarShiftTop + (height_ - th) / 2,
                pictureAlpha_, target);
  DrawButtons(target);
}

}  // namespace kav
