/*
 * A hint label that shrinks to its caption, draws a backdrop in BackGroundColor and
 * BackGroundAlpha behind the text when it has no picture, and hides itself after ShowTime ticks.
 * Show makes it visible and records the start tick. Advance, during the Hints update stage,
 * compares the current tick with that start and hides the hint through SetVisible, which zeroes
 * the start tick. SetWidth sets the maximum width that SetCaption starts each layout from, and
 * moves record the union of the old and new bounds for redrawing.
 */
#include "engine/ui/KavHint.h"

#include <algorithm>

#include "engine/render/KavFont.h"

namespace kav {

void TKavHint::Publish(TKavPublisher<TKavHint>& p) {
  p.Cardinal("ShowTime", &TKavHint::ShowTime);
  p.Integer("BackGroundColor", &TKavHint::BackGroundColor);
  p.Byte("BackGroundAlpha", &TKavHint::BackGroundAlpha);
}

void TKavHint::Show(std::int64_t tick) {
  SetVisible(true);
  ShowTick = tick;
}

void TKavHint::SetVisible(bool v) {
  TKavRichLabel::SetVisible(v);
  // A hidden hint forgets its start tick, so the next showing is timed from the beginning.
  if (!v) ShowTick = 0;
}

void TKavHint::SetWidth(std::int32_t v) {
  MaxWidth = v;
  TKavRichLabel::SetWidth(v);
}

void TKavHint::SetCaption(const std::string& utf8) {
  // Layout starts from MaxWidth each time, so an earlier shrink does not narrow the new caption; a
  // single short line then shrinks the width to the text.
  width_ = MaxWidth;
  TKavRichLabel::SetCaption(utf8);
  if (Caption16.empty() || !picture_.empty()) return;
  if (LineCount == 1 && TextRight > 0 && TextRight < width_) {
    width_ = TextRight;
    PositionBlocks();
  }
  const int h = Font() != nullptr ? Font()->Height : 0;
  int lastY = textShiftTop_;
  for (const TKavTextBlock& b : TextBlocks) lastY = std::max(lastY, b.Y);
  // The height reaches the lowest text block plus one line of the font.
  height_ = lastY + h;
  UpdateAbsolutePosition();
  Invalidate();
}

void TKavHint::MoveTo(std::int32_t left, std::int32_t top) {
  const TRect before{AbsLeft, AbsTop, AbsLeft + width_, AbsTop + height_};
  left_ = left, top_ = top;
  UpdateAbsolutePosition();
  // The redraw area covers both the old and the new bounds, so the old spot is cleared.
  RedrawArea = TRect{std::min(before.Left, AbsLeft), std::min(before.Top, AbsTop),
                     std::max(before.Right, AbsLeft + width_), std::max(before.Bottom, AbsTop + height_)};
  NeedsRedraw = true;
}

void TKavHint::SetLeft(std::int32_t v) { MoveTo(v, top_); }
void TKavHint::SetTop(std::int32_t v) { MoveTo(left_, v); }

void TKavHint::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage != TKavUpdateStage::Hints || !visible_) return;
  // A start tick of 0 means the timer has not started, so the first Hints stage starts it; a
  // ShowTime of 0 never hides the hint.
  if (ShowTick == 0) ShowTick = tick;
  if (ShowTime > 0 && tick - ShowTick >= static_cast<std::int64_t>(ShowTime)) SetVisible(false);
}

void TKavHint::Draw(const TKavDrawTarget& target) {
  if (picture_.empty()) {
    if (IKavGraphic* g = Graphic()) {
      const TRect backdrop{DrawX(target) - kBackdropX, DrawY(target) - kBackdropY,
                           DrawX(target) + width_ + kBackdropX, DrawY(target) + height_ + kBackdropY};
      g->DrawRect(backdrop, true, target.Surface, static_cast<std::uint32_t>(BackGroundColor), BackGroundAlpha);
    }
  }
  TKavRichLabel::Draw(target);
}

}  // namespace kav
