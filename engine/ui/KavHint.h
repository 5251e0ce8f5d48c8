#pragma once
// TKavHint: a rich label on a coloured backdrop that narrows itself to its text and
// hides itself ShowTime milliseconds after it was shown.
#include <cstdint>

#include "engine/ui/KavRichLabel.h"

namespace kav {

class TKavHint : public TKavRichLabel {
  KAV_OBJECT(TKavHint, TKavRichLabel)
 public:
  static constexpr int kBackdropX = 16;  // backdrop margin left and right
  static constexpr int kBackdropY = 10;  // and above and below

  static void Publish(TKavPublisher<TKavHint>& p);

  std::uint32_t ShowTime = 0;  // ms; 0: no time limit
  std::int32_t BackGroundColor = 0;
  std::uint8_t BackGroundAlpha = 255;
  std::int32_t MaxWidth = 200;  // the last Width set; captions narrow from it
  std::int64_t ShowTick = 0;    // when shown (0: taken at the next update)

  // Shows the hint now; it hides itself ShowTime later.
  void Show(std::int64_t tick);
  void SetVisible(bool v) override;
  void SetWidth(std::int32_t v) override;
  // Lays out at the maximum width, then narrows to a single line's width and sets
  // the height to the text's (without a picture).
  void SetCaption(const std::string& utf8) override;
  // Stored without regard to alignment; the redraw area covers both places.
  void SetLeft(std::int32_t v) override;
  void SetTop(std::int32_t v) override;
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void Draw(const TKavDrawTarget& target) override;

 private:
  void MoveTo(std::int32_t left, std::int32_t top);
};

}  // namespace kav
