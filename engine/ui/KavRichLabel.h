#pragma once
// TKavRichLabel: a label whose caption carries markup (KavRichMarkup.h): colours,
// alignment, line breaks, tables and clickable links. Each link is a child label
// owned by the rich label, placed over its text; the rich label passes its mouse
// events on to its links.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/KavLabel.h"
#include "engine/ui/KavRichMarkup.h"

namespace kav {

class TKavRichLabel : public TKavLabel {
  KAV_OBJECT(TKavRichLabel, TKavLabel)
 public:
  TKavRichLabel() = default;
  static void Publish(TKavPublisher<TKavRichLabel>& p);

  std::int32_t LinkColor = 0;
  std::int32_t GetLinkMouseOverColor() const { return linkMouseOverColor_; }
  void SetLinkMouseOverColor(std::int32_t v);

  // The links, in text order: their labels and where they lie (relative to the text).
  std::vector<std::unique_ptr<TKavLabel>> Links;
  std::vector<TRichLink> LinkPlaces;
  int TextHeight = 0;  // the laid-out text's height
  int TextRight = 0;   // its rightmost edge, relative to the widget
  int LineCount = 0;

  // Line breaks and tabs become spaces first.
  void SetCaption(const std::string& utf8) override;
  void SetAlpha(std::uint8_t v) override;
  // The markup layout is done in PositionBlocks, which every change of text or
  // geometry runs.
  void WrapText() override;
  void PositionBlocks() override;
  void UpdateAbsolutePosition() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Draw(const TKavDrawTarget& target) override;

 protected:
  // Vertical offset of the text for tlCenter and tlBottom.
  int LayoutOffset() const;
  // The colour of a block in the label's state.
  std::uint32_t BlockColor(const TKavTextBlock& block) const;
  void DrawLinks(const TKavDrawTarget& target);
  void PlaceLinks();

 private:
  void SyncLinks(const TKavFont& font);

  std::int32_t linkMouseOverColor_ = 0;
};

}  // namespace kav
