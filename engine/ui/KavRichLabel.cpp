/*
 * Turns a label's caption into laid-out markup and clickable links. PositionBlocks hands the
 * caption, font and colours to LayoutRichText, moves the result by the text shifts, and then
 * SyncLinks keeps one owned child TKavLabel per link, matched by order. PlaceLinks puts those
 * children at absolute positions, adding the same vertical layout offset that Draw uses for the
 * text blocks. Mouse events go to the label first and then to each link while the label is
 * enabled. Draw paints the blocks and then the links over them.
 */
#include "engine/ui/KavRichLabel.h"

#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"

namespace kav {

void TKavRichLabel::Publish(TKavPublisher<TKavRichLabel>& p) {
  p.Integer("LinkColor", &TKavRichLabel::LinkColor);
  p.Integer("LinkMouseOverColor", &TKavRichLabel::GetLinkMouseOverColor, &TKavRichLabel::SetLinkMouseOverColor);
}

void TKavRichLabel::SetLinkMouseOverColor(std::int32_t v) {
  // Links take their hover colour in SyncLinks, so the layout is run again.
  linkMouseOverColor_ = v;
  Relayout();
}

void TKavRichLabel::SetAlpha(std::uint8_t v) {
  // The alpha is copied into every block and link during layout, so a change needs a new layout.
  TKavLabel::SetAlpha(v);
  Relayout();
}

void TKavRichLabel::SetCaption(const std::string& utf8) {
  std::string text = utf8;
  // Breaks come only from {BR/} tags; "a\r\nb" becomes "a  b", and each of the two spaces adds a
  // space width.
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  TKavLabel::SetCaption(text);
}

// Left empty because the base label's wrapping is replaced by the markup layout.
void TKavRichLabel::WrapText() {}

void TKavRichLabel::PositionBlocks() {
  // Results are cleared first, so when there is no font, text or width nothing from an earlier
  // layout is left.
  TextBlocks.clear();
  LinkPlaces.clear();
  TextHeight = TextRight = LineCount = 0;
  const TKavFont* font = Font();
  if (font != nullptr && !Caption16.empty() && width_ > 0) {
    TRichLayoutInput in;
    in.Text = Caption16;
    in.Font = font;
    // Example: a width of 200 with textShiftLeft_ 10 leaves 190 pixels for the lines.
    in.AreaWidth = width_ - textShiftLeft_;
    in.LineSpace = lineSpace_;
    in.Alignment = alignment_;
    in.Color = static_cast<std::uint32_t>(Color);
    in.HoverColor = static_cast<std::uint32_t>(MouseOverColor);
    in.DisabledColor = static_cast<std::uint32_t>(DisabledColor);
    in.Alpha = alpha_;
    in.FontName = fontName_;
    TRichLayout layout = LayoutRichText(in);
    // The layout is relative to the text origin; adding the shifts makes the positions relative to
    // the widget.
    for (TKavTextBlock& b : layout.Blocks) b.X += textShiftLeft_, b.Y += textShiftTop_;
    for (TRichLink& l : layout.Links) l.X += textShiftLeft_, l.Y += textShiftTop_;
    TextBlocks = std::move(layout.Blocks);
    LinkPlaces = std::move(layout.Links);
    TextHeight = layout.Height;
    TextRight = layout.Right + textShiftLeft_;
    LineCount = layout.Lines;
  }
  // With a font the links are synced even for empty text, which shrinks Links to the empty
  // LinkPlaces; without a font they are dropped.
  if (font != nullptr) SyncLinks(*font);
  if (font == nullptr) Links.clear();
}

// One link label per link, reused across layouts. A link carries the rich label's
// name, so that the scripts it queues name the rich label as their sender.
void TKavRichLabel::SyncLinks(const TKavFont& font) {
  // Surplus links are destroyed from the end; the i-th remaining label is reused for the i-th link
  // place.
  if (Links.size() > LinkPlaces.size()) Links.resize(LinkPlaces.size());
  while (Links.size() < LinkPlaces.size()) {
    auto link = std::make_unique<TKavLabel>();
    link->SetName(GetName());
    link->SetEngine(GetEngine());
    link->SetVisible(true);
    Links.push_back(std::move(link));
  }
  for (std::size_t i = 0; i < Links.size(); ++i) {
    TKavLabel& link = *Links[i];
    const TRichLink& place = LinkPlaces[i];
    // Detaching from the engine before renaming keeps the rename from being reported as a name
    // clash.
    if (link.GetName() != GetName()) {  // renamed: outside the engine, so no name clash is reported
      link.SetEngine(nullptr);
      link.SetName(GetName());
      link.SetEngine(GetEngine());
    }
    link.SetEnabled(enabled_);
    link.Color = LinkColor;
    link.MouseOverColor = linkMouseOverColor_;
    link.OnMouseDown = place.Script;
    link.SetAlpha(alpha_);
    link.SetFontName(fontName_);
    // The label is one pixel wider than the measured link text.
    link.SetWidth(place.Width + 1);
    // A font height of 0 or less still gives a link one pixel high.
    link.SetHeight(font.Height > 0 ? font.Height : 1);
    link.SetCaption(Utf16ToUtf8(place.Text));
  }
  PlaceLinks();
}

int TKavRichLabel::LayoutOffset() const {
  switch (layout_) {
    // Example: height_ 100 and TextHeight 40 give 30 for centre and 60 for bottom; text taller
    // than the label gives a negative offset.
    case TTextLayout::tlCenter: return (height_ - TextHeight) / 2;
    case TTextLayout::tlBottom: return height_ - TextHeight;
    case TTextLayout::tlTop: break;
  }
  return 0;
}

void TKavRichLabel::PlaceLinks() {
  const int offset = LayoutOffset();
  for (std::size_t i = 0; i < Links.size() && i < LinkPlaces.size(); ++i) {
    // Links use absolute coordinates and are not moved by the label, so this runs again whenever
    // the label's absolute position changes.
    Links[i]->SetLeft(AbsLeft + LinkPlaces[i].X);
    Links[i]->SetTop(AbsTop + LinkPlaces[i].Y + offset);
  }
}

void TKavRichLabel::UpdateAbsolutePosition() {
  TKavLabel::UpdateAbsolutePosition();
  PlaceLinks();
}

void TKavRichLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKavLabel::MouseDown(button, shift, x, y);
  // Events reach the links only while the label is enabled; the condition is checked again before
  // each link.
  for (std::size_t i = 0; i < Links.size() && enabled_; ++i) Links[i]->MouseDown(button, shift, x, y);
}

void TKavRichLabel::MouseMove(TShiftState shift, int x, int y) {
  TKavLabel::MouseMove(shift, x, y);
  for (std::size_t i = 0; i < Links.size() && enabled_; ++i) Links[i]->MouseMove(shift, x, y);
}

void TKavRichLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TKavLabel::MouseUp(button, shift, x, y);
  for (std::size_t i = 0; i < Links.size() && enabled_; ++i) Links[i]->MouseUp(button, shift, x, y);
}

std::uint32_t TKavRichLabel::BlockColor(const TKavTextBlock& block) const {
  // The disabled colour takes precedence over hover, and hover applies when the mouse is over or
  // down anywhere on the label.
  if (!enabled_) return block.DisabledColor;
  if (MouseOver || MouseIsDown) return block.HoverColor;
  return block.Color;
}

// Links look and act disabled with their label.
void TKavRichLabel::DrawLinks(const TKavDrawTarget& target) {
  for (std::size_t i = 0; i < Links.size(); ++i) {
    // The enabled state is copied again before drawing, so the links match the label even if it
    // changed after the last layout.
    if (Links[i]->GetEnabled() != enabled_) Links[i]->SetEnabled(enabled_);
    Links[i]->Draw(target);
  }
}

void TKavRichLabel::Draw(const TKavDrawTarget& target) {
  std::uint32_t unused = 0;
  int ox = 0, oy = 0;
  // Only the label's look is drawn here; the colour and offsets it returns are not used.
  DrawLook(target, unused, ox, oy);
  if (TKavFont* font = Font()) {
    // The same offset that PlaceLinks adds to the links, so text and link labels line up.
    const int offset = LayoutOffset();
    for (const TKavTextBlock& b : TextBlocks)
      font->TextOut(DrawX(target) + b.X, DrawY(target) + b.Y + offset, BlockColor(b), b.Alpha,
                    std::u16string_view(b.Text), target.Surface, 0, 255, 0);
  }
  DrawLinks(target);
}

}  // namespace kav
