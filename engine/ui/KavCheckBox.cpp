/*
 * Check boxes and radio buttons publish their properties, place a box picture left or right of the
 * text, and draw the box beside the text. A left press inside the widget sets MouseIsDown. The
 * matching release acts only if it also lands inside: it toggles a check box or checks a radio
 * button. Checking a radio button walks the parent form's children and unchecks those with the
 * same RadioGroup. A checked radio button ignores the mouse, so a click can check it but never
 * uncheck it.
 */
#include "engine/ui/KavCheckBox.h"

#include "engine/render/KavFont.h"
#include "engine/ui/KavForm.h"

namespace kav {

// ---- TKavCheckBox --------------------------------------------------------------------

void TKavCheckBox::Publish(TKavPublisher<TKavCheckBox>& p) {
  p.Enumeration("BoxPlace", {"bpLeft", "bpRight"}, &TKavCheckBox::GetBoxPlace, &TKavCheckBox::SetBoxPlace);
  p.Boolean("Checked", &TKavCheckBox::GetChecked, &TKavCheckBox::SetChecked);
}

// The box width comes from the unchecked picture alone; both the text area and a right-hand box
// position depend on it.
int TKavCheckBox::BoxWidth() const {
  int w = 0, h = 0;
  MeasurePicture(picture_, w, h);
  return w;
}

// For example, a width of 120 with a 16-pixel box leaves 104 pixels for text.
int TKavCheckBox::TextAreaWidth() const { return width_ - BoxWidth(); }

int TKavCheckBox::TextAreaLeft() const { return boxPlace_ == TBoxPlace::bpLeft ? BoxWidth() : 0; }

void TKavCheckBox::SetBoxPlace(TBoxPlace v) {
  boxPlace_ = v;
  // Relayout follows because TextAreaLeft depends on boxPlace_.
  UpdatePicturePosition();
  Relayout();
}

void TKavCheckBox::SetChecked(bool v) {
  checked_ = v;
  Invalidate();
  UpdatePicturePosition();
}

void TKavCheckBox::UpdatePicturePosition() {
  TKavLabel::UpdatePicturePosition();
  // The base class sets its position first and this line overrides PictureX. For example, with
  // bpRight, a width of 120 and a 16-pixel box, PictureX is 104.
  PictureX = boxPlace_ == TBoxPlace::bpLeft ? 0 : width_ - BoxWidth();
}

void TKavCheckBox::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  // A refused press leaves MouseIsDown as it was.
  if (!enabled_ || button != TMouseButton::mbLeft || !InRect(x, y)) return;
  MouseIsDown = true;
  QueueEvent(OnMouseDown, SoundMouseDown);
}

// A release ends the press wherever it happens; only one inside toggles.
void TKavCheckBox::MouseUp(TMouseButton button, TShiftState, int x, int y) {
  if (!enabled_ || button != TMouseButton::mbLeft) return;
  const bool wasDown = MouseIsDown;
  MouseIsDown = false;
  if (!wasDown || !InRect(x, y)) return;
  SetChecked(!checked_);
  QueueEvent(OnMouseUp, SoundMouseUp);
}

void TKavCheckBox::Draw(const TKavDrawTarget& target) {
  DrawPicture(checked_ ? mouseDownPicture_ : picture_, DrawX(target) + PictureX, DrawY(target) + PictureY,
              pictureAlpha_, target);
  TKavFont* font = Font();
  if (font == nullptr) return;
  std::uint32_t color = static_cast<std::uint32_t>(MouseOver ? MouseOverColor : Color);
  // Disabled colour takes precedence over the hover colour.
  if (!enabled_) color = static_cast<std::uint32_t>(DisabledColor);
  for (const TKavTextBlock& b : TextBlocks)
    font->TextOut(DrawX(target) + b.X, DrawY(target) + b.Y, color, alpha_, std::u16string_view(b.Text),
                  target.Surface, 0, 255, 0);
}

// ---- TKavRadioButton ------------------------------------------------------------------

void TKavRadioButton::Publish(TKavPublisher<TKavRadioButton>& p) {
  using T = TKavRadioButton;
  p.Integer("CheckedColor", &T::CheckedColor);
  p.Enumeration("BoxPlace", {"bpLeft", "bpRight"}, &T::GetBoxPlace, &T::SetBoxPlace);
  p.Boolean("Checked", &T::GetChecked, &T::SetChecked);
  p.Integer("RadioGroup", &T::RadioGroup);
}

void TKavRadioButton::SetBoxPlace(TBoxPlace v) {
  boxPlace_ = v;
  UpdatePicturePosition();
  Invalidate();
}

void TKavRadioButton::SetChecked(bool v) {
  if (v) {
    if (const TKavForm* form = ParentForm()) {
      for (TKavInterfaceObject* sibling : form->Children) {
        // Only direct children of the form whose ClassName is exactly "TKavRadioButton" are
        // considered.
        if (sibling == this || sibling->ClassName() != "TKavRadioButton") continue;
        auto* radio = static_cast<TKavRadioButton*>(sibling);
        if (radio->RadioGroup != RadioGroup || !radio->checked_) continue;
        // Siblings are cleared through checked_ directly rather than SetChecked, so no sibling
        // walks the form again. Unchecking (v false) touches no siblings.
        radio->checked_ = false;
        radio->Invalidate();
      }
    }
  }
  checked_ = v;
  Invalidate();
}

void TKavRadioButton::SetBlockStyles() {
  TKavLabel::SetBlockStyles();
  // Every block gets CheckedColor after the base styles are set.
  for (TKavTextBlock& b : TextBlocks) b.CheckedColor = static_cast<std::uint32_t>(CheckedColor);
}

// The box is placed only once both pictures are known.
void TKavRadioButton::UpdatePicturePosition() {
  TKavLabel::UpdatePicturePosition();
  // While either picture is empty, BoxX keeps its previous value.
  if (picture_.empty() || mouseDownPicture_.empty()) return;
  int w = 0, h = 0;
  MeasurePicture(mouseDownPicture_, w, h);
  // For example, with a width of 100, a 20-pixel checked picture and bpRight, BoxX is 80.
  BoxX = boxPlace_ == TBoxPlace::bpLeft ? 0 : width_ - w;
}

void TKavRadioButton::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  if (checked_ || button != TMouseButton::mbLeft) return;
  // A press outside the widget clears any earlier press.
  MouseIsDown = InRect(x, y);
  if (MouseIsDown) QueueEvent(OnMouseDown, SoundMouseDown);
}

void TKavRadioButton::MouseUp(TMouseButton button, TShiftState, int x, int y) {
  // A release with no matching press inside the widget does nothing.
  if (checked_ || button != TMouseButton::mbLeft || !MouseIsDown) return;
  MouseIsDown = false;
  if (!InRect(x, y)) return;
  SetChecked(true);
  QueueEvent(OnMouseUp, SoundMouseUp);
}

// The text lies at the block position plus the text shifts once more; checked text
// takes CheckedColor and is lowered by TextDownShiftTop.
void TKavRadioButton::Draw(const TKavDrawTarget& target) {
  DrawPicture(checked_ ? mouseDownPicture_ : picture_, DrawX(target) + BoxX + PictureX, DrawY(target) + PictureY,
              pictureAlpha_, target);
  TKavFont* font = Font();
  if (font == nullptr) return;
  std::uint32_t color = static_cast<std::uint32_t>(MouseOver ? MouseOverColor : Color);
  if (checked_) color = static_cast<std::uint32_t>(CheckedColor);
  // Colour precedence runs from disabled, to checked, to hover, to Color.
  if (!enabled_) color = static_cast<std::uint32_t>(DisabledColor);
  const int lower = checked_ ? TextDownShiftTop : 0;
  for (const TKavTextBlock& b : TextBlocks)
    font->TextOut(DrawX(target) + b.X + textShiftLeft_, DrawY(target) + b.Y + textShiftTop_ + lower, color, alpha_,
                  std::u16string_view(b.Text), target.Surface, 0, ColorPower, letterSpace_);
}

}  // namespace kav
