/*
 * A rich label is animated character by character. PositionBlocks splits the laid-out blocks into
 * TChar entries with positions and widths, and Restart and ScheduleChars give each a ShowTick.
 * Advance runs in the EffectLabels stage: it records CurrentTick, performs a pending restart,
 * notes hiding and plays random typing sounds. Drawing relies on CurrentTick from the last
 * Advance: a background scaled by PictureFraction, then the characters already due in colours from
 * CharColor, then links once typing ends. Showing or setting the caption only sets RestartPending,
 * so nothing is drawn until the next Advance while visible.
 */
#include "engine/ui/KavEffectLabel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KavRandom.h"
#include "engine/render/KavFont.h"

namespace kav {

namespace {

// Rounds to nearest, so going from 0 to 255 at f 0.5 gives 127.5, which becomes 128.
int Lerp(int from, int to, double f) { return static_cast<int>(std::nearbyint(from + (to - from) * f)); }

}  // namespace

void TKavEffectLabel::Publish(TKavPublisher<TKavEffectLabel>& p) {
  using T = TKavEffectLabel;
  p.Cardinal("OutputDelayTime", &T::OutputDelayTime);
  p.Cardinal("CharColorStart", &T::CharColorStart);
  p.Cardinal("CharTransTime", &T::CharTransTime);
  p.Cardinal("PlaySoundDelay", &T::PlaySoundDelay);
  p.Byte("PlaySoundProbability", &T::PlaySoundProbability);
  p.Boolean("PictureAutoSize", &T::PictureAutoSize);
  p.Enumeration("PictureOutputMode", {"omNoEffect", "omEffect"}, &T::PictureOutputMode);
  p.Cardinal("PictureOutputTime", &T::PictureOutputTime);
  p.Cardinal("AutoSizeMinWidth", &T::AutoSizeMinWidth);
  p.Cardinal("AutoSizeMinHeight", &T::AutoSizeMinHeight);
  p.Integer("TextShiftRight", &T::TextShiftRight);
  p.Integer("TextShiftBottom", &T::TextShiftBottom);
}

void TKavEffectLabel::SetVisible(bool v) {
  TKavRichLabel::SetVisible(v);
  if (v) {
    // Clearing shrunk_ lets the background grow again.
    RestartPending = true;
    hidePending_ = false;
    shrunk_ = false;
  } else {
    // Advance turns this flag into hideTick_, where the shrinking starts.
    hidePending_ = true;
  }
}

void TKavEffectLabel::SetCaption(const std::string& utf8) {
  TKavRichLabel::SetCaption(utf8);
  RestartPending = true;
}

std::int64_t TKavEffectLabel::TextBase() const {
  // In effect mode the text waits for the background to grow, so StartTick 1000 with
  // PictureOutputTime 300 starts the text at 1300.
  return StartTick + (PictureOutputMode == TPictureOutputMode::omEffect ? PictureOutputTime : 0);
}

// Character i appears OutputDelayTime after character i - 1; a press shows the rest
// at once.
void TKavEffectLabel::ScheduleChars() {
  const std::int64_t base = TextBase();
  for (std::size_t i = 0; i < Chars.size(); ++i) {
    Chars[i].ShowTick = base + static_cast<std::int64_t>(i) * OutputDelayTime;
    // For example, base 1300 and delay 50 put character 3 at 1450. After a skip at 1320, every
    // later character is pulled back to 1320.
    if (skipTick_ != 0) Chars[i].ShowTick = std::min(Chars[i].ShowTick, skipTick_);
  }
}

void TKavEffectLabel::PositionBlocks() {
  TKavRichLabel::PositionBlocks();
  Chars.clear();
  const TKavFont* font = Font();
  if (font == nullptr) return;
  for (std::size_t b = 0; b < TextBlocks.size(); ++b) {
    const TKavTextBlock& block = TextBlocks[b];
    int pen = block.X;
    for (char16_t code : block.Text) {
      // Each character is measured on its own, and the pen advances by that width.
      const int w = font->TextWidth(std::u16string_view(&code, 1));
      Chars.push_back(TChar{code, pen, block.Y, b, block.Alpha, w, 0});
      pen += w;
    }
  }
  ScheduleChars();
}

void TKavEffectLabel::Restart(std::int64_t tick) {
  RestartPending = false;
  skipTick_ = 0;
  StartTick = tick;
  // TextEnd falls one delay past the last character's ShowTick, so 10 characters at delay 50 from
  // 1300 end at 1800.
  TextEnd = TextBase() + static_cast<std::int64_t>(Chars.size()) * OutputDelayTime;
  NextSound = TextBase() + PlaySoundDelay;
  ScheduleChars();
}

void TKavEffectLabel::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage != TKavUpdateStage::EffectLabels) return;
  CurrentTick = tick;
  // A hidden label keeps its restart pending.
  if (RestartPending && visible_) Restart(tick);
  if (hidePending_) {
    hidePending_ = false;
    hideTick_ = tick;
  }
  // shrunk_ is set once the background fraction has reached 0 after a hide.
  if (!visible_ && !shrunk_ && PictureFraction() <= 0.0) shrunk_ = true;
  if (!visible_ || !TextRunning() || tick < NextSound) return;
  if (Random(100) < PlaySoundProbability) PlaySound(SoundMouseWheel);
  // The next sound is always at least one tick ahead, so a long gap brings no burst. NextSound
  // 1000, delay 100 and tick 1500 give 1501.
  NextSound = std::max<std::int64_t>(NextSound + PlaySoundDelay, tick + 1);
}

void TKavEffectLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!TextRunning()) {
    // Once the text is complete, presses reach the rich label as usual.
    TKavRichLabel::MouseDown(button, shift, x, y);
    return;
  }
  CompleteText();
}

void TKavEffectLabel::CompleteText() {
  if (!TextRunning()) return;
  if (RestartPending) Restart(CurrentTick);
  // At least 1, because skipTick_ 0 means no skip.
  skipTick_ = std::max<std::int64_t>(CurrentTick, 1);
  TextEnd = CurrentTick;
  ScheduleChars();
}

std::uint32_t TKavEffectLabel::CharColor(const TChar& c) const {
  const std::uint32_t final =
      c.Block < TextBlocks.size() ? BlockColor(TextBlocks[c.Block]) : static_cast<std::uint32_t>(Color);
  const std::int64_t elapsed = CurrentTick - c.ShowTick;
  // CharTransTime 0 disables the fade. A negative elapsed time clamps f to 0.
  if (CharTransTime == 0 || elapsed >= static_cast<std::int64_t>(CharTransTime)) return final;
  const double f = std::clamp(static_cast<double>(elapsed) / CharTransTime, 0.0, 1.0);
  std::uint32_t out = 0;
  // Only the three low bytes are blended, and the top byte of the result is 0. Halfway from
  // 0x000000 to 0xFF8040 gives 0x804020.
  for (int shift = 0; shift < 24; shift += 8) {
    const int from = static_cast<int>((CharColorStart >> shift) & 0xFF);
    const int to = static_cast<int>((final >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(std::clamp(Lerp(from, to, f), 0, 255)) << shift;
  }
  return out;
}

void TKavEffectLabel::AutoSizeOfText(int& width, int& height) const {
  const int h = TextBlocks.empty() ? 0 : (Font() != nullptr ? Font()->Height : 0);
  int lastY = 0;
  // lastY is the lowest block's top with textShiftTop_ taken off.
  for (const TKavTextBlock& b : TextBlocks) lastY = std::max(lastY, b.Y - textShiftTop_);
  const long long minWidth = static_cast<long long>(AutoSizeMinWidth) + 2LL * TextShiftRight;
  // One line: its extent (TextRight already holds TextShiftLeft).
  const long long w = LineCount <= 1 ? TextRight + 2LL * TextShiftRight : width_ + static_cast<long long>(TextShiftRight);
  // The width is at least AutoSizeMinWidth plus twice TextShiftRight, and is capped at 1 << 24.
  width = static_cast<int>(std::clamp<long long>(std::max(w, minWidth), 0, 1 << 24));
  const long long shifts = static_cast<long long>(textShiftTop_) + TextShiftBottom;
  // The height stays between AutoSizeMinHeight plus the shifts and the larger of height_ and
  // AutoSizeMinHeight, each plus the shifts.
  const long long hh = std::clamp<long long>(lastY + h + shifts, static_cast<long long>(AutoSizeMinHeight) + shifts,
                                             std::max<long long>(height_ + shifts, AutoSizeMinHeight + shifts));
  height = static_cast<int>(std::clamp<long long>(hh, 0, 1 << 24));
}

// Share of the background shown: growing after a show, shrinking after a hide.
double TKavEffectLabel::PictureFraction() const {
  if (PictureOutputMode != TPictureOutputMode::omEffect) return visible_ ? 1.0 : 0.0;
  if (PictureOutputTime == 0) return visible_ ? 1.0 : 0.0;
  // Visible labels grow from StartTick and hidden ones shrink from hideTick_. With
  // PictureOutputTime 200, 50 ticks after a hide gives 0.75.
  const std::int64_t since = CurrentTick - (visible_ ? StartTick : hideTick_);
  const double f = std::clamp(static_cast<double>(since) / PictureOutputTime, 0.0, 1.0);
  return visible_ ? f : 1.0 - f;
}

void TKavEffectLabel::DrawBackground(const TKavDrawTarget& target) {
  IKavGraphic* g = Graphic();
  if (g == nullptr || picture_.empty()) return;
  const bool effect = PictureOutputMode == TPictureOutputMode::omEffect;
  if (!effect && !PictureAutoSize) {
    if (visible_) DrawPicture(picture_, DrawX(target) + PictureX, DrawY(target) + PictureY, pictureAlpha_, target);
    return;
  }
  // When hidden, the background draws only while shrinking in effect mode after hideTick_ is
  // recorded. When visible with a restart pending, nothing draws.
  if ((!visible_ && (!effect || shrunk_ || hidePending_)) || (visible_ && RestartPending)) return;
  int tw = 0, th = 0;
  if (PictureAutoSize || autoSize_ == TAutoSize::asCaption)
    AutoSizeOfText(tw, th);
  else
    tw = width_ + textShiftLeft_, th = height_ + textShiftTop_;
  const double f = effect ? PictureFraction() : 1.0;
  // The scaled picture stays centred on the full size, so tw 200 at f 0.5 gives cw 100 offset by
  // 50.
  const int cw = static_cast<int>(std::nearbyint(f * tw)), ch = static_cast<int>(std::nearbyint(f * th));
  if (cw <= 0 || ch <= 0) return;
  g->DrawCorners(picture_, DrawX(target) + tw / 2 - cw / 2, DrawY(target) + th / 2 - ch / 2, cw, ch, target.Surface,
                 pictureAlpha_, 0, 0);
}

void TKavEffectLabel::Draw(const TKavDrawTarget& target) {
  DrawBackground(target);
  if (!visible_ || RestartPending) return;
  TKavFont* font = Font();
  if (font == nullptr) return;
  const int offset = LayoutOffset();
  for (const TChar& c : Chars) {
    // Characters not yet due are skipped.
    if (CurrentTick < c.ShowTick) continue;
    font->TextOut(DrawX(target) + c.X, DrawY(target) + c.Y + offset, CharColor(c), c.Alpha,
                  std::u16string_view(&c.Code, 1), target.Surface, 0, 255, 0);
  }
  if (!TextRunning()) DrawLinks(target);
}

}  // namespace kav
