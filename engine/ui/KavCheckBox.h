#pragma once
// Check boxes and radio buttons: labels with a box picture beside the text. The box
// shows MouseDownPicture when checked and Picture otherwise. Checking a radio button
// unchecks the radio buttons of the same group in the same window.
#include <cstdint>

#include "engine/ui/KavLabel.h"

namespace kav {

class TKavCheckBox : public TKavLabel {
  KAV_OBJECT(TKavCheckBox, TKavLabel)
 public:
  static void Publish(TKavPublisher<TKavCheckBox>& p);

  TBoxPlace GetBoxPlace() const { return boxPlace_; }
  void SetBoxPlace(TBoxPlace v);
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);

  // Width minus the box; with the box on the left the text starts after it.
  int TextAreaWidth() const override;
  int TextAreaLeft() const override;
  void UpdatePicturePosition() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;

 private:
  int BoxWidth() const;

  TBoxPlace boxPlace_ = TBoxPlace::bpLeft;
  bool checked_ = false;
};

class TKavRadioButton : public TKavLabel {
  KAV_OBJECT(TKavRadioButton, TKavLabel)
 public:
  static void Publish(TKavPublisher<TKavRadioButton>& p);

  std::int32_t CheckedColor = 0;
  TBoxPlace GetBoxPlace() const { return boxPlace_; }
  void SetBoxPlace(TBoxPlace v);
  bool GetChecked() const { return checked_; }
  // Checking first unchecks the other radio buttons of the group in the window.
  void SetChecked(bool v);
  std::int32_t RadioGroup = 0;

  // The box's offset inside the widget (0, or Width minus the checked picture).
  std::int32_t BoxX = 0;

  void SetBlockStyles() override;
  void UpdatePicturePosition() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;

 private:
  TBoxPlace boxPlace_ = TBoxPlace::bpLeft;
  bool checked_ = false;
};

}  // namespace kav
