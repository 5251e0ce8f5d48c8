#pragma once
// TKavLabel: a text in a bitmap font, word-wrapped and aligned inside the widget, drawn
// over an optional picture, with hover, pressed and disabled looks. A button is a
// label with pictures. Labels fire their mouse and hot-key scripts, can build their
// caption from other labels' captions (FormatCaption with SourcesList), group digits
// (Delimiter), tilt their text (CharShiftAngle), cast a shadow and restrict clicks to
// a polygon (ClickableArea).
//
// Captions are UTF-8 in files and properties and 16-bit inside, as the fonts take them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavFont;

// One laid-out line (or, in rich labels, one run of text).
struct TKavTextBlock {
  std::u16string Text;
  std::int32_t X = 0;  // relative to the widget's top-left corner
  std::int32_t Y = 0;
  std::uint32_t Color = 0;
  std::uint32_t HoverColor = 0;
  std::uint32_t DisabledColor = 0;
  std::uint32_t CheckedColor = 0;
  std::uint8_t Alpha = 255;
  std::string FontName;
  std::int32_t Width = 0;        // pixels, letter spacing included
  std::int32_t Spaces = 0;       // spaces inside the text (not a last one)
  std::int32_t TrailingGap = 0;  // rich labels: space after the block
  bool Floating = false;         // indented beside the picture
};

class TKavLabel : public TKavInterfaceObject {
  KAV_OBJECT(TKavLabel, TKavInterfaceObject)
 public:
  static constexpr std::uint32_t kDefaultDisabledColor = 8421504;  // grey, 128 per channel

  TKavLabel();
  static void Publish(TKavPublisher<TKavLabel>& p);

  // ---- Published --------------------------------------------------------------------
  const std::string& GetMouseOverPicture() const { return mouseOverPicture_; }
  void SetMouseOverPicture(const std::string& v);
  const std::string& GetMouseDownPicture() const { return mouseDownPicture_; }
  void SetMouseDownPicture(const std::string& v);
  const std::string& GetSourcesList() const { return sourcesList_; }
  void SetSourcesList(const std::string& text);
  const std::string& GetFontName() const { return fontName_; }
  virtual void SetFontName(const std::string& v);
  // RawCaption when a Delimiter is set, the shown caption otherwise.
  std::string GetCaption() const;
  virtual void SetCaption(const std::string& utf8);
  std::string GetFormatCaption() const;
  void SetFormatCaption(const std::string& utf8);
  std::uint8_t GetAlpha() const { return alpha_; }
  virtual void SetAlpha(std::uint8_t v);
  std::int32_t Color = 0;
  std::int32_t MouseOverColor = 0;
  std::uint8_t ColorPower = 255;
  TTextAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TTextAlignment v);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout v);
  std::int32_t GetTextShiftLeft() const { return textShiftLeft_; }
  void SetTextShiftLeft(std::int32_t v);
  std::int32_t GetTextShiftTop() const { return textShiftTop_; }
  void SetTextShiftTop(std::int32_t v);
  std::int32_t GetLineSpace() const { return lineSpace_; }
  void SetLineSpace(std::int32_t v);
  std::int32_t GetLetterSpace() const { return letterSpace_; }
  void SetLetterSpace(std::int32_t v);
  std::int32_t TextDownShiftLeft = 0;
  std::int32_t TextDownShiftTop = 0;
  std::int32_t GetCharShiftAngle() const { return charShiftAngle_; }
  void SetCharShiftAngle(std::int32_t v);
  bool GetFloating() const { return floating_; }
  void SetFloating(bool v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v);
  std::int32_t DisabledColor = static_cast<std::int32_t>(kDefaultDisabledColor);
  std::string DisabledPicture;
  std::string GetDelimiter() const;
  void SetDelimiter(const std::string& utf8);
  std::string Hint;
  bool Shadow = false;
  std::int32_t ShadowColor = 0;
  std::uint8_t ShadowAlpha = 255;
  std::int32_t ShadowShiftX = 1;
  std::int32_t ShadowShiftY = 1;
  // Points "(x,y)" relative to the label, separated by spaces when read.
  std::string GetClickableArea() const;
  void SetClickableArea(const std::string& text);

  // ---- Fields -----------------------------------------------------------------------
  std::vector<TKavTextBlock> TextBlocks;
  std::u16string Caption16;     // the caption as shown (digits grouped)
  std::u16string RawCaption;    // the caption as set
  std::vector<TKavLabel*> Sources;       // not owned
  std::vector<TKavLabel*> Destinations;  // labels that use this one as a source
  std::vector<TKavPoint> ClickPolygon;
  bool MouseIsDown = false;
  std::int32_t HoverPictureX = 0, HoverPictureY = 0;

  // ---- Virtual operations -----------------------------------------------------------
  virtual void WrapText();
  virtual void SetBlockStyles();
  virtual int TextAreaWidth() const { return width_; }
  // Where the text area starts inside the widget (check boxes keep room for the box).
  virtual int TextAreaLeft() const { return 0; }
  virtual void PositionBlocks();

  void SetWidth(std::int32_t v) override;
  void SetHeight(std::int32_t v) override;
  void SetPicture(const std::string& v) override;
  void UpdatePicturePosition() override;
  void Refresh() override;
  void GetPictureNames(std::vector<std::string>& names) const override;
  void GetFontNames(std::vector<std::string>& names) const override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(int key, TShiftState shift) override;
  void Draw(const TKavDrawTarget& target) override;
  void ForgetObject(const TKavObject* gone) override;
  void ObjectForgotten() override;

  // The font named by FontName, or null.
  TKavFont* Font() const;
  // Inside the click polygon when there is one, else inside the rectangle.
  bool Hit(int x, int y) const;
  // Builds the caption from FormatCaption and the sources' captions.
  void Update();
  void AddDestination(TKavLabel* label);
  // Re-lays the text out (WrapText, PositionBlocks) and invalidates.
  void Relayout();

 protected:
  // The shown caption from RawCaption with digits grouped (or RawCaption itself).
  void ApplyDelimiter();
  void UpdateDestinations();
  // Draws one block's text at (x, y) (justified, tilted or as one run).
  void DrawBlockText(const TKavTextBlock& block, bool lastLine, int x, int y, std::uint32_t color,
                     std::uint8_t alpha, std::uint8_t power, const TKavDrawTarget& target) const;
  void DrawLook(const TKavDrawTarget& target, std::uint32_t& color, int& offsetX, int& offsetY);
  int FontHeight() const;

  std::string mouseOverPicture_, mouseDownPicture_;
  std::string sourcesList_;
  std::string fontName_ = "KavUnicode";
  std::u16string formatCaption_;
  std::u16string delimiter_;
  std::uint8_t alpha_ = 255;
  TTextAlignment alignment_ = TTextAlignment::taLeft;
  TTextLayout layout_ = TTextLayout::tlTop;
  std::int32_t textShiftLeft_ = 0, textShiftTop_ = 0, lineSpace_ = 0, letterSpace_ = 0, charShiftAngle_ = 0;
  bool floating_ = false;
  bool enabled_ = true;

 private:
  void EmitLine(const TKavFont& font, std::u16string_view text, int lineIndex);
  bool FloatingLine(int lineIndex) const;
  void HoverOthersOff();
  bool updating_ = false;
  bool sourceLost_ = false;
};

}  // namespace kav
