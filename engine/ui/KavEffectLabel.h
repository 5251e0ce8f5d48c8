#pragma once
// TKavEffectLabel: a rich label whose text is typed out character by character, each
// character fading in from CharColorStart, with typing sounds and an optional
// background that grows when the label is shown and shrinks when it is hidden.
// A press while the text is still being typed completes it instead of reaching the
// label's scripts.
#include <cstdint>
#include <vector>

#include "engine/ui/KavRichLabel.h"

namespace kav {

class TKavEffectLabel : public TKavRichLabel {
  KAV_OBJECT(TKavEffectLabel, TKavRichLabel)
 public:
  static void Publish(TKavPublisher<TKavEffectLabel>& p);

  std::uint32_t OutputDelayTime = 0;
  std::uint32_t CharColorStart = 0;
  std::uint32_t CharTransTime = 0;
  std::uint32_t PlaySoundDelay = 0;
  std::uint8_t PlaySoundProbability = 0;
  bool PictureAutoSize = false;
  TPictureOutputMode PictureOutputMode = TPictureOutputMode::omNoEffect;
  std::uint32_t PictureOutputTime = 0;
  std::uint32_t AutoSizeMinWidth = 0;
  std::uint32_t AutoSizeMinHeight = 0;
  std::int32_t TextShiftRight = 0;
  std::int32_t TextShiftBottom = 0;

  struct TChar {
    char16_t Code = 0;
    std::int32_t X = 0, Y = 0;  // relative to the widget
    std::size_t Block = 0;      // the block it belongs to (its colours)
    std::uint8_t Alpha = 255;
    std::int32_t Width = 0;
    std::int64_t ShowTick = 0;  // when it appears
  };
  std::vector<TChar> Chars;
  bool RestartPending = false;
  std::int64_t StartTick = 0;   // tick of the last restart
  std::int64_t TextEnd = 0;     // the text runs until then
  std::int64_t NextSound = 0;
  std::int64_t CurrentTick = 0;  // tick of the last update

  // Showing restarts the typing at the next update; hiding shrinks the background.
  void SetVisible(bool v) override;
  void SetCaption(const std::string& utf8) override;
  void PositionBlocks() override;
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;
  bool DrawsWhileInvisible() const override { return true; }

  bool TextRunning() const { return RestartPending || CurrentTick < TextEnd; }
  // Shows the whole text at once while it is still being typed (what a press on the
  // label does); nothing when the text is complete.
  void CompleteText();
  // The background's size when it fits the text (PictureAutoSize, AutoSize asCaption).
  void AutoSizeOfText(int& width, int& height) const;
  // The colour of a character at the current tick (fading in from CharColorStart).
  std::uint32_t CharColor(const TChar& c) const;

 private:
  void Restart(std::int64_t tick);
  std::int64_t TextBase() const;
  void ScheduleChars();
  void DrawBackground(const TKavDrawTarget& target);
  double PictureFraction() const;

  std::int64_t skipTick_ = 0;  // a press completed the text at that tick
  bool hidePending_ = false;
  std::int64_t hideTick_ = 0;
  bool shrunk_ = true;  // hidden and the background shrunk away
};

}  // namespace kav
