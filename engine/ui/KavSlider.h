#pragma once
// Sliders: TKavSlider, a track bar with a thumb and two step buttons (volume sliders;
// it can also scroll a TKavGrid or a TKavTree), and TKavSliderPlus, a vertical scroll
// bar whose thumb is sized by the visible share of a TKavGridPlus.
//
// A change of Position queues the OnChange script (not while the interface file is
// being read). The step buttons are two labels the slider owns; they carry the
// slider's name, so the scripts they queue (their ButtonsSound) name the slider.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavGrid;
class TKavGridPlus;
class TKavLabel;
class TKavTree;

enum class TTrackBarOrientation : std::uint8_t { trHorizontal, trVertical };

// What both sliders share. Each slider publishes the list in its own order, from the
// groups below.
class TKavSliderCommon : public TKavInterfaceObject {
  KAV_OBJECT(TKavSliderCommon, TKavInterfaceObject)
 public:
  TKavSliderCommon();
  ~TKavSliderCommon() override;

  const std::string& GetLinkedObjectName() const { return linkedObjectName_; }
  virtual void SetLinkedObjectName(const std::string& name) = 0;
  std::string BarPicture;
  std::int32_t BarShiftLeft = 0;
  std::int32_t BarShiftTop = 0;
  std::string MouseOverBarPicture;
  std::int32_t GetMax() const { return max_; }
  virtual void SetMax(std::int32_t v);
  std::int32_t GetMin() const { return min_; }
  void SetMin(std::int32_t v);
  std::int32_t Step = 0;
  std::int32_t BigStep = 0;
  TTrackBarOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation v);
  std::int32_t GetPosition() const { return position_; }
  virtual void SetPosition(std::int32_t v) = 0;
  // The six button pictures: Up (left) and Down (right), each plain, hovered, pressed.
  const std::string& GetButtonPicture(int index) const { return buttonPictures_[static_cast<std::size_t>(index)]; }
  void SetButtonPicture(int index, const std::string& v);
  const std::string& GetUpPicture() const { return buttonPictures_[0]; }
  void SetUpPicture(const std::string& v) { SetButtonPicture(0, v); }
  const std::string& GetUpMouseOverPicture() const { return buttonPictures_[1]; }
  void SetUpMouseOverPicture(const std::string& v) { SetButtonPicture(1, v); }
  const std::string& GetUpMouseDownPicture() const { return buttonPictures_[2]; }
  void SetUpMouseDownPicture(const std::string& v) { SetButtonPicture(2, v); }
  const std::string& GetDownPicture() const { return buttonPictures_[3]; }
  void SetDownPicture(const std::string& v) { SetButtonPicture(3, v); }
  const std::string& GetDownMouseOverPicture() const { return buttonPictures_[4]; }
  void SetDownMouseOverPicture(const std::string& v) { SetButtonPicture(4, v); }
  const std::string& GetDownMouseDownPicture() const { return buttonPictures_[5]; }
  void SetDownMouseDownPicture(const std::string& v) { SetButtonPicture(5, v); }
  const std::string& GetButtonsSound() const { return buttonsSound_; }
  void SetButtonsSound(const std::string& v);
  std::string OnChange;

  bool Dragging = false;
  bool Hovered = false;

  // The owned step buttons (0 up/left, 1 down/right); made on first use.
  TKavLabel& Button(int index);

  void SetWidth(std::int32_t v) override;
  void SetHeight(std::int32_t v) override;
  void SetPicture(const std::string& v) override;
  void UpdateAbsolutePosition() override;
  void Refresh() override;
  void GetPictureNames(std::vector<std::string>& names) const override;

 protected:
  // The published groups both sliders list: BarShiftLeft to Position; the up button's
  // pictures; the down button's; ButtonsSound and OnChange.
  template <class T>
  static void PublishTrack(TKavPublisher<T>& p) {
    p.Integer("BarShiftLeft", &T::BarShiftLeft);
    p.Integer("BarShiftTop", &T::BarShiftTop);
    p.String("MouseOverBarPicture", &T::MouseOverBarPicture);
    p.Integer("Max", &T::GetMax, &T::SetMax);
    p.Integer("Min", &T::GetMin, &T::SetMin);
    p.Integer("Step", &T::Step);
    p.Integer("BigStep", &T::BigStep);
    p.Enumeration("Orientation", {"trHorizontal", "trVertical"}, &T::GetOrientation, &T::SetOrientation);
    p.Integer("Position", &T::GetPosition, &T::SetPosition);
  }
  template <class T>
  static void PublishUpPictures(TKavPublisher<T>& p) {
    p.String("UpPicture", &T::GetUpPicture, &T::SetUpPicture);
    p.String("UpMouseOverPicture", &T::GetUpMouseOverPicture, &T::SetUpMouseOverPicture);
    p.String("UpMouseDownPicture", &T::GetUpMouseDownPicture, &T::SetUpMouseDownPicture);
  }
  template <class T>
  static void PublishDownPictures(TKavPublisher<T>& p) {
    p.String("DownPicture", &T::GetDownPicture, &T::SetDownPicture);
    p.String("DownMouseOverPicture", &T::GetDownMouseOverPicture, &T::SetDownMouseOverPicture);
    p.String("DownMouseDownPicture", &T::GetDownMouseDownPicture, &T::SetDownMouseDownPicture);
  }
  template <class T>
  static void PublishEvents(TKavPublisher<T>& p) {
    p.String("ButtonsSound", &T::GetButtonsSound, &T::SetButtonsSound);
    p.String("OnChange", &T::OnChange);
  }

  // Places the buttons (and the thumb) for the current pictures and size.
  virtual void LayoutButtons() = 0;
  // The button's picture size (0 when it has none).
  void ButtonSize(int index, int& width, int& height) const;
  void PlaceButton(int index, int left, int top);
  void DrawButtons(const TKavDrawTarget& target);
  void PressButtons(TMouseButton button, TShiftState shift, int x, int y);
  void MoveOverButtons(TShiftState shift, int x, int y);
  void ReleaseButtons(TMouseButton button, TShiftState shift, int x, int y);
  // The thumb's picture (MouseOverBarPicture while `hot`, when there is one) and its
  // size (0 when it has none).
  const std::string& ThumbPicture(bool hot, int& width, int& height) const;
  // The position kept within Min .. Max (Min when Max is below it).
  std::int32_t ClampPosition(long long v) const;
  void QueueChange();
  bool Vertical() const { return orientation_ == TTrackBarOrientation::trVertical; }

  std::string linkedObjectName_;
  std::int32_t max_ = 0, min_ = 0, position_ = 0;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;

 private:
  void SyncButton(int index);

  std::array<std::string, 6> buttonPictures_;
  std::string buttonsSound_;
  std::array<std::unique_ptr<TKavLabel>, 2> buttons_;
};

class TKavSlider : public TKavSliderCommon {
  KAV_OBJECT(TKavSlider, TKavSliderCommon)
 public:
  static void Publish(TKavPublisher<TKavSlider>& p);

  TKavGrid* Grid = nullptr;
  TKavTree* Tree = nullptr;

  // Binds the grid or tree of that name (the other side learns of this slider).
  void SetLinkedObjectName(const std::string& name) override;
  // With a linked grid, Max is the grid's last data row whatever the value.
  void SetMax(std::int32_t v) override;
  // Kept within Min .. Max; a change queues OnChange and scrolls the linked widget.
  void SetPosition(std::int32_t v) override;
  // The linked widget moved: the thumb follows (OnChange is queued), without
  // scrolling the widget back.
  void Follow(std::int32_t v);
  // The linked widget's extent changed.
  void UpdateMaxFromLink();

  // Track length TL, thumb length BL, shift S and the thumb's offset along the track.
  int TrackLength() const;
  int ThumbLength() const;
  int Shift() const { return Vertical() ? BarShiftTop : BarShiftLeft; }
  int ThumbOffset() const;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;
  void ForgetObject(const TKavObject* gone) override;

 protected:
  void LayoutButtons() override;

 private:
  void Unlink();
  void Drag(int along);
  bool following_ = false;
};

class TKavSliderPlus : public TKavSliderCommon {
  KAV_OBJECT(TKavSliderPlus, TKavSliderCommon)
 public:
  // More thumb places than this are not kept (a track taller than any screen).
  static constexpr int kMaxPlaces = 65536;

  static void Publish(TKavPublisher<TKavSliderPlus>& p);

  std::int32_t BarMinHeight = 0;
  std::int32_t GetUpShiftLeft() const { return upShiftLeft_; }
  void SetUpShiftLeft(std::int32_t v);
  std::int32_t GetUpShiftTop() const { return upShiftTop_; }
  void SetUpShiftTop(std::int32_t v);
  std::int32_t GetDownShiftLeft() const { return downShiftLeft_; }
  void SetDownShiftLeft(std::int32_t v);
  std::int32_t GetDownShiftTop() const { return downShiftTop_; }
  void SetDownShiftTop(std::int32_t v);

  TKavGridPlus* Grid = nullptr;
  int PageSize = 0;           // the grid's visible rows
  int ThumbLength = 0;
  int ThumbTop = 0;           // relative to the slider
  std::vector<int> ThumbTops;  // one per position
  bool PerPixel = false;      // one position per pixel, mapped onto the rows

  void SetLinkedObjectName(const std::string& name) override;
  // With a linked grid, Max is the grid's number of rows whatever the value.
  void SetMax(std::int32_t v) override;
  // Kept within the table; scrolls the grid to the matching first row.
  void SetPosition(std::int32_t v) override;
  // The grid scrolled to `firstRow`: the thumb goes to the matching place.
  void Follow(int firstRow);
  // Sizes the thumb for the grid's page (hiding the slider when all rows fit).
  void SizeThumb();
  void AttachGrid(TKavGridPlus* grid);

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;
  void ForgetObject(const TKavObject* gone) override;

 protected:
  void LayoutButtons() override;

 private:
  int DownTop() const;
  int RowOf(int place) const;
  int NearestPlace(int top) const;
  void ScrollGrid(int rows);
  void Unlink();

  std::int32_t upShiftLeft_ = 0, upShiftTop_ = 0, downShiftLeft_ = 0, downShiftTop_ = 0;
  int grab_ = 0;
  bool following_ = false;
  bool driving_ = false;
};

}  // namespace kav
