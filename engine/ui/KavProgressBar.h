#pragma once
// Progress bars: TKavProgressBar, a row of step pictures (the loading bar), and
// TKavLiteProgress, a bar picture cut to a percentage.
#include <cstdint>
#include <string>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

enum class TProgressBarOrientation : std::uint8_t { prHorizontal, prVertical };

// Draws BarPicture once per StepWidth pixels of the filled part of the track: left to
// right when horizontal, bottom up when vertical. The track is Width (or Height)
// less BarShiftLeft on both ends.
class TKavProgressBar : public TKavInterfaceObject {
  KAV_OBJECT(TKavProgressBar, TKavInterfaceObject)
 public:
  static void Publish(TKavPublisher<TKavProgressBar>& p);

  std::string BarPicture;
  std::int32_t BarShiftLeft = 0;
  std::int32_t BarShiftTop = 0;
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  std::int32_t GetPosition() const { return position_; }
  void SetPosition(std::int32_t v);
  std::int32_t StepWidth = 0;
  TProgressBarOrientation Orientation = TProgressBarOrientation::prHorizontal;

  // How many step pictures the position fills (never more than the track holds).
  int StepCount() const;
  void Draw(const TKavDrawTarget& target) override;
  void GetPictureNames(std::vector<std::string>& names) const override;

 private:
  std::int32_t position_ = 0;
};

// Draws the part of BarPicture that Position percent covers: from the left when
// horizontal, from the bottom when vertical.
class TKavLiteProgress : public TKavInterfaceObject {
  KAV_OBJECT(TKavLiteProgress, TKavInterfaceObject)
 public:
  static void Publish(TKavPublisher<TKavLiteProgress>& p);

  const std::string& GetBarPicture() const { return barPicture_; }
  void SetBarPicture(const std::string& v);
  std::int32_t BarShiftLeft = 0;
  std::int32_t BarShiftTop = 0;
  std::int32_t GetPosition() const { return position_; }
  void SetPosition(std::int32_t v);
  TProgressBarOrientation Orientation = TProgressBarOrientation::prHorizontal;

  // The bar picture's size as last measured (BW, BH).
  int BarWidth = 0, BarHeight = 0;

  void Draw(const TKavDrawTarget& target) override;
  void GetPictureNames(std::vector<std::string>& names) const override;

 private:
  std::string barPicture_;
  std::int32_t position_ = 0;
};

}  // namespace kav
