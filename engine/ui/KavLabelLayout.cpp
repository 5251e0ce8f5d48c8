// TKavLabel: word wrapping, block placement and drawing.
#include <cmath>
#include <string_view>

#include "engine/render/KavFont.h"
#include "engine/ui/KavLabel.h"

namespace kav {

namespace {

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The width of one character, without letter spacing.
int CharWidth(const TKavFont& font, char16_t c) { return font.TextWidth(std::u16string_view(&c, 1)); }

}  // namespace

int TKavLabel::FontHeight() const {
  const TKavFont* font = Font();
  // Returns 0 without a font; WrapText then makes no blocks, so nothing is placed with it.
  return font != nullptr ? font->Height : 0;
}

// A line whose top lies between two font heights above the picture's top and one
// font height above its bottom runs beside the picture.
bool TKavLabel::FloatingLine(int lineIndex) const {
  if (!floating_ || picture_.empty()) return false;
  const int h = FontHeight();
  const int top = lineIndex * h;
  return top > PictureY - 2 * h && top < PictureY + PictureHeight - h;
}

void TKavLabel::EmitLine(const TKavFont& font, std::u16string_view text, int lineIndex) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  TKavTextBlock block;
  block.Text.assign(text);
  // letterSpace_ is added once per character, so 5 characters with spacing 2 add 10.
  block.Width = font.TextWidth(text) + static_cast<int>(text.size()) * letterSpace_;
  for (char16_t c : text) block.Spaces += c == u' ' ? 1 : 0;
  block.Floating = FloatingLine(lineIndex);
  block.FontName = fontName_;
  TextBlocks.push_back(std::move(block));
}

// Greedy wrapping: a line is cut before the character that would make it too wide;
// a line of one word is cut inside the word, otherwise before the last word. A space
// that would overflow simply ends the line. Lines never start with spaces.
void TKavLabel::WrapText() {
  // Blocks are cleared first, so a missing font, caption or size leaves no text.
  TextBlocks.clear();
  const TKavFont* font = Font();
  if (font == nullptr || Caption16.empty() || width_ <= 0 || height_ <= 0) return;
  std::u16string text = Caption16;
  while (!text.empty() && text.back() < 33) text.pop_back();
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  std::size_t i = 0, lineStart = 0;
  long long lineWidth = 0;
  int line = 0;
  while (i < text.size()) {
    // The room is computed for each line, because lines beside the picture lose PictureWidth.
    const int available = TextAreaWidth() - (FloatingLine(line) ? PictureWidth : 0);
    const long long w = CharWidth(*font, text[i]) + letterSpace_;
    // The test i > lineStart keeps at least one character per line, so a character wider than the
    // room still advances.
    if (i > lineStart && lineWidth + w > available) {
      std::size_t cut = i, next = i;
      // For example, with room 50 and 10-pixel characters, "abc defgh" overflows at 'e'. The space
      // at index 3 cuts the line to "abc", and the next line starts at 'd'. When text[i] is itself
      // the space, the cut stays at i.
      const std::size_t space = text.rfind(u' ', i - 1);
      if (text[i] != u' ' && space != std::u16string::npos && space >= lineStart) {
        next = space + 1;
        cut = space;
      }
      EmitLine(*font, std::u16string_view(text).substr(lineStart, cut - lineStart), line++);
      while (next < text.size() && text[next] == u' ') ++next;
      lineStart = i = next;
      lineWidth = 0;
      continue;
    }
    lineWidth += w;
    ++i;
  }
  if (lineStart < text.size()) EmitLine(*font, std::u16string_view(text).substr(lineStart), line);
  // The blocks are new after each wrap, so their colours and alpha are set again.
  SetBlockStyles();
}

void TKavLabel::SetBlockStyles() {
  for (TKavTextBlock& b : TextBlocks) {
    b.Color = static_cast<std::uint32_t>(Color);
    b.HoverColor = static_cast<std::uint32_t>(MouseOverColor);
    b.DisabledColor = static_cast<std::uint32_t>(DisabledColor);
    b.Alpha = alpha_;
  }
}

void TKavLabel::PositionBlocks() {
  const int areaWidth = TextAreaWidth();
  const int h = FontHeight();
  const int lines = static_cast<int>(TextBlocks.size());
  const int total = h * lines + (lines - 1) * lineSpace_;
  for (int i = 0; i < lines; ++i) {
    TKavTextBlock& b = TextBlocks[static_cast<std::size_t>(i)];
    switch (alignment_) {
      case TTextAlignment::taCenter: b.X = (areaWidth - b.Width) / 2 + textShiftLeft_; break;
      case TTextAlignment::taRight: b.X = areaWidth + textShiftLeft_ - b.Width; break;
      default:
        b.X = textShiftLeft_;
        if (b.Floating && pictureHAlign_ == TPictureHAlign::phaLeft) b.X += PictureWidth;
        break;
    }
    b.X += TextAreaLeft();
    const int step = i * (h + lineSpace_);
    switch (layout_) {
      case TTextLayout::tlTop: b.Y = step + textShiftTop_; break;
      case TTextLayout::tlCenter: b.Y = (height_ - total) / 2 + step + textShiftTop_; break;
      case TTextLayout::tlBottom: b.Y = height_ + step + textShiftTop_ - total; break;
    }
  }
}

// ---- Drawing -------------------------------------------------------------------------

// Chooses the picture and text colour of the current state and draws the picture.
void TKavLabel::DrawLook(const TKavDrawTarget& target, std::uint32_t& color, int& offsetX, int& offsetY) {
  // Pictures fall back in a chain: hover falls back to the normal picture, and pressed falls back
  // to hover. Disabled wins over hover. The pressed picture and the text offset apply only while
  // the label is both hovered and pressed.
  const std::string& over = mouseOverPicture_.empty() ? picture_ : mouseOverPicture_;
  const std::string& down = mouseDownPicture_.empty() ? over : mouseDownPicture_;
  const std::string* picture = &picture_;
  int px = PictureX, py = PictureY;
  offsetX = offsetY = 0;
  color = static_cast<std::uint32_t>(Color);
  if (!enabled_) {
    color = static_cast<std::uint32_t>(DisabledColor);
    picture = DisabledPicture.empty() ? &down : &DisabledPicture;
    if (DisabledPicture.empty()) px = HoverPictureX, py = HoverPictureY;
  } else if (MouseOver) {
    color = static_cast<std::uint32_t>(MouseOverColor);
    picture = MouseIsDown ? &down : &over;
    px = HoverPictureX, py = HoverPictureY;
    if (MouseIsDown) offsetX = TextDownShiftLeft, offsetY = TextDownShiftTop;
  }
  DrawPicture(*picture, DrawX(target) + px, DrawY(target) + py, pictureAlpha_, target);
}

void TKavLabel::Draw(const TKavDrawTarget& target) {
  // The shadow is drawn before the text so the text covers it, and it is drawn at full power. The
  // last block is flagged so justification leaves it ragged.
  std::uint32_t color = 0;
  int offsetX = 0, offsetY = 0;
  DrawLook(target, color, offsetX, offsetY);
  const std::size_t n = TextBlocks.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TKavTextBlock& b = TextBlocks[i];
    const int x = DrawX(target) + b.X + offsetX;
    const int y = DrawY(target) + b.Y + offsetY;
    if (Shadow)
      DrawBlockText(b, i + 1 == n, x + ShadowShiftX, y + ShadowShiftY, static_cast<std::uint32_t>(ShadowColor),
                    ShadowAlpha, 255, target);
    DrawBlockText(b, i + 1 == n, x, y, color, alpha_, ColorPower, target);
  }
}

void TKavLabel::DrawBlockText(const TKavTextBlock& block, bool lastLine, int x, int y, std::uint32_t color,
                              std::uint8_t alpha, std::uint8_t power, const TKavDrawTarget& target) const {
  TKavFont* font = Font();
  if (font == nullptr || block.Text.empty()) return;
  const std::u16string_view text(block.Text);
  // Each character is moved by the slope times the width of the characters before it, plus a start
  // offset from the block's X. For example, at 45 degrees with X 10, the first character is drawn
  // 10 px up and one after an 8-pixel character 18 px up. Letter spacing is not added on this
  // path.
  if (charShiftAngle_ != 0) {
    // Characters follow a line of slope tan(angle); a negative angle runs downwards.
    const double slope = std::tan(std::abs(charShiftAngle_) * 3.14159265358979323846 / 180.0);
    const int sign = charShiftAngle_ < 0 ? 1 : -1;
    const int start = RoundHalfEven(std::abs(slope * block.X));
    int before = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const int cy = y + sign * (start + RoundHalfEven(slope * before));
      font->TextOut(x + before, cy, color, alpha, text.substr(k, 1), target.Surface, 0, power, 0);
      before += CharWidth(*font, text[k]);
    }
    return;
  }
  if (alignment_ != TTextAlignment::taJustify || lastLine || block.Spaces == 0) {
    font->TextOut(x, y, color, alpha, text, target.Surface, 0, power, letterSpace_);
    return;
  }
  // Justified: the free width goes to the spaces, one pixel more to one of them.
  const int free = TextAreaWidth() - block.X - block.Width;
  const int extra = free > 0 ? free / block.Spaces : 0;
  const int remainder = free > 0 ? free % block.Spaces : 0;
  const int onePixelMore = remainder != 0 ? RoundHalfEven(static_cast<double>(block.Spaces) / remainder) : 0;
  int pen = x, spaceNumber = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    font->TextOut(pen, y, color, alpha, text.substr(k, 1), target.Surface, 0, power, 0);
    pen += CharWidth(*font, text[k]) + letterSpace_;
    if (text[k] != u' ') continue;
    ++spaceNumber;
    pen += extra + (spaceNumber == onePixelMore ? 1 : 0);
  }
}

}  // namespace kav
