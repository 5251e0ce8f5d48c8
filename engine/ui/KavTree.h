#pragma once
// TKavTree: an XML document shown as an indented, collapsible list.
//
// Text is the document: the child elements of its top-level element "Items" are the
// nodes, nested to any depth. Node attributes: "t" the caption (UTF-8), "p" a
// picture, "c" collapsed (children are shown only when "c" is "False"; a node
// without "c" is collapsed), "s" selected ("True" on the selected node).
//
// A click on a node's expand picture (or a double click on its text) opens or closes
// it; a click on its text selects it. The wheel scrolls the tree one line at a time;
// a TKavSlider can drive it (LinkedObjectName on either side).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavFont;
class TKavSlider;

struct TTreeLine {
  TKavXMLTag* Node = nullptr;
  int Depth = 0;
  int X = 0;  // indent: depth * DeepIndent
  int Y = 0;  // line * (font height + LineSpace)
  std::u16string Text;
  int TextWidth = 0;
  std::string Picture;
  int PictureWidth = 0, PictureHeight = 0;
  bool HasChildren = false;
  bool Collapsed = true;
};

class TKavTree : public TKavInterfaceObject {
  KAV_OBJECT(TKavTree, TKavInterfaceObject)
 public:
  static void Publish(TKavPublisher<TKavTree>& p);

  // ---- Published --------------------------------------------------------------------
  const std::string& GetFontName() const { return fontName_; }
  void SetFontName(const std::string& v);
  std::uint8_t Alpha = 255;
  std::int32_t Color = 0;
  std::int32_t ColorSelected = 0;
  std::int32_t GetDeepIndent() const { return deepIndent_; }
  void SetDeepIndent(std::int32_t v);
  std::int32_t GetPicIndent() const { return picIndent_; }
  void SetPicIndent(std::int32_t v);
  std::int32_t GetTextIndent() const { return textIndent_; }
  void SetTextIndent(std::int32_t v);
  std::int32_t GetLineSpace() const { return lineSpace_; }
  void SetLineSpace(std::int32_t v);
  std::string CollapsedImage;
  std::string ExpandedImage;
  std::int32_t CursorColor = 0;
  std::uint8_t CursorAlpha = 255;
  // The element "Items" written back as XML text.
  std::string GetText() const;
  void SetText(const std::string& text);
  const std::string& GetLinkedObjectName() const { return linkedObjectName_; }
  void SetLinkedObjectName(const std::string& name);

  // ---- State ------------------------------------------------------------------------
  TKavParser Document;
  std::vector<TTreeLine> Lines;  // the lines kept for the page shown
  std::int32_t TopLine = 0;
  std::int32_t LinesPerPage = 0;
  std::int32_t TotalLines = 0;  // nodes shown when scrolled to the top
  std::int32_t ShownCount = 0;
  std::int32_t SelectedLine = -1;
  TKavXMLTag* SelectedNode = nullptr;
  TKavSlider* Slider = nullptr;
  int ExpandWidth = 0, ExpandHeight = 0;  // IW, IH from ExpandedImage

  // ---- Operations -------------------------------------------------------------------
  // The element "Items", or null.
  TKavXMLTag* Items() const;
  // Walks the nodes and keeps the lines of the page from TopLine.
  void Layout();
  // The first line a full last page starts at.
  int MaxTopLine() const { return std::max(0, TotalLines - LinesPerPage); }
  // Scrolls so that line v is the top line (kept within the tree).
  void ScrollTo(int v);
  void AttachSlider(TKavSlider* slider);
  // Opens a closed node or closes an open one (closing the parent of the selected
  // node selects the parent).
  void Toggle(TKavXMLTag* node);
  void Select(TKavXMLTag* node);
  // The caption of the selected node (UTF-8), empty when none is selected.
  std::string GetSelectedText() const;

  void SetHeight(std::int32_t v) override;
  void Refresh() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint) override;
  void Draw(const TKavDrawTarget& target) override;
  void GetPictureNames(std::vector<std::string>& names) const override;
  void GetFontNames(std::vector<std::string>& names) const override;
  void ForgetObject(const TKavObject* gone) override;

  TKavFont* Font() const;

 private:
  int LineStep() const;
  // Lays out again, back at the top when the tree now fits one page and did not.
  void Relayout(bool fittedBefore);
  bool Fits() const { return LinesPerPage >= TotalLines; }
  void FollowSlider();

  std::string fontName_;
  std::int32_t deepIndent_ = 30, picIndent_ = 3, textIndent_ = 3, lineSpace_ = 0;
  std::string linkedObjectName_;
};

}  // namespace kav
