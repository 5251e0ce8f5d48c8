/*
 * Turns the "Items" element of Document into a page of laid-out lines and answers clicks and the
 * wheel on them. Layout walks the nodes twice: once to count the nodes reachable through open
 * nodes (TotalLines), once to keep the lines from TopLine up to LinesPerPage with their positions
 * and widths. Draw and MouseDown read only those kept Lines. Setters, selecting, toggling and
 * scrolling each end in a layout. SelectedNode points into Document, so it must be cleared
 * whenever the document is replaced. A linked slider gets MaxTopLine on each layout and follows
 * TopLine after a relayout or a wheel step.
 */
#include "engine/ui/KavTree.h"

#include <algorithm>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/ui/KavSlider.h"

namespace kav {

namespace {

// A missing attribute reads as empty, so a node without "c" never equals "False" and counts as
// collapsed.
std::string AttributeOf(const TKavXMLTag& node, std::string_view name) {
  const TKavParserAttribute* a = node.GetAttributeByName(name);
  return a != nullptr ? a->Value : std::string();
}

// Overwrites an existing attribute rather than adding a second one with the same name.
void SetAttribute(TKavXMLTag& node, std::string_view name, std::string_view value) {
  if (TKavParserAttribute* a = node.GetAttributeByName(name))
    a->SetValue(value);
  else
    node.AddAttribute(name, value);
}

// Depth-first, document order, without recursion (documents may nest deeply).
template <class Fn>
void ForEachNode(TKavXMLTag* items, Fn&& fn) {
  if (items == nullptr) return;
  // Each entry holds a node and the index of its next child; the children of the root are depth 0.
  // Example: Items > A > B visits A at depth 0, then B at depth 1 once the callback returns true
  // for A.
  std::vector<std::pair<TKavXMLTag*, std::size_t>> stack{{items, 0}};
  while (!stack.empty()) {
    auto& [tag, next] = stack.back();
    if (next >= tag->Tags.size()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before emplace_back, because the push may reallocate the stack and
    // leave the `tag` and `next` references dangling.
    TKavXMLTag* child = tag->Tags[next++].get();
    const int depth = static_cast<int>(stack.size()) - 1;
    if (fn(*child, depth)) stack.emplace_back(child, 0);
  }
}

bool IsDescendant(const TKavXMLTag* node, const TKavXMLTag* ancestor) {
  // Starts at the parent, so a node is not its own descendant; a null node gives false.
  for (const TKavXMLTag* p = node != nullptr ? node->Parent : nullptr; p != nullptr; p = p->Parent)
    if (p == ancestor) return true;
  return false;
}

}  // namespace

void TKavTree::Publish(TKavPublisher<TKavTree>& p) {
  using T = TKavTree;
  p.String("FontName", &T::GetFontName, &T::SetFontName);
  p.Byte("Alpha", &T::Alpha);
  p.Integer("Color", &T::Color);
  p.Integer("ColorSelected", &T::ColorSelected);
  p.Integer("DeepIndent", &T::GetDeepIndent, &T::SetDeepIndent);
  p.Integer("PicIndent", &T::GetPicIndent, &T::SetPicIndent);
  p.Integer("TextIndent", &T::GetTextIndent, &T::SetTextIndent);
  p.Integer("LineSpace", &T::GetLineSpace, &T::SetLineSpace);
  p.String("CollapsedImage", &T::CollapsedImage);
  p.String("ExpandedImage", &T::ExpandedImage);
  p.Integer("CursorColor", &T::CursorColor);
  p.Byte("CursorAlpha", &T::CursorAlpha);
  p.String("Text", &T::GetText, &T::SetText);
  p.String("LinkedObjectName", &T::GetLinkedObjectName, &T::SetLinkedObjectName);
}

TKavFont* TKavTree::Font() const {
  const TKavFontEngine* fonts = Fonts();
  // Null without a font engine or a font name; callers must handle a missing font.
  return fonts != nullptr && !fontName_.empty() ? fonts->GetFont(fontName_) : nullptr;
}

int TKavTree::LineStep() const {
  const TKavFont* font = Font();
  // Example: a font height of 16 and a LineSpace of 4 give a step of 20. With no font the step is
  // 0, and layout and clicks then do nothing per line.
  return font != nullptr ? font->Height + lineSpace_ : 0;
}

// ---- Properties --------------------------------------------------------------------------------

void TKavTree::SetFontName(const std::string& v) {
  fontName_ = v;
  // Fits() is evaluated before Relayout lays out, so it reports the counts of the old layout.
  Relayout(Fits());
}

void TKavTree::SetDeepIndent(std::int32_t v) {
  deepIndent_ = v;
  // Changes only the X positions, so the line counts and TopLine are unaffected.
  Layout();
}

void TKavTree::SetPicIndent(std::int32_t v) {
  picIndent_ = v;
  Layout();
}

void TKavTree::SetTextIndent(std::int32_t v) {
  textIndent_ = v;
  Layout();
}

void TKavTree::SetLineSpace(std::int32_t v) {
  lineSpace_ = v;
  Relayout(Fits());
}

void TKavTree::SetHeight(std::int32_t v) {
  TKavInterfaceObject::SetHeight(v);
  Relayout(Fits());
}

// The fonts and pictures are loaded after the interface: lay out again.
void TKavTree::Refresh() {
  TKavInterfaceObject::Refresh();
  Relayout(Fits());
}

TKavXMLTag* TKavTree::Items() const { return Document.GetTagByName("Items"); }

std::string TKavTree::GetText() const {
  const TKavXMLTag* items = Items();
  return items != nullptr ? items->GetXMLString(0) : std::string();
}

// A text that is no document, or has no "Items", gives an empty tree (logged).
void TKavTree::SetText(const std::string& text) {
  const bool fitted = Fits();
  // Cleared before ClearTags, which destroys the nodes it may point to.
  SelectedNode = nullptr;
  Document.ClearTags();
  // An empty text gives an empty tree without a warning.
  if (!text.empty() && (!Document.LoadFromString(text) || Items() == nullptr)) {
    LogEngine().AddWarning("TKavTree.SetText (" + GetName() + ") - no \"Items\" element in the text");
    Document.ClearTags();
  }
  // Walks every node, hidden ones too; the first "s"="True" in document order becomes the
  // selection.
  ForEachNode(Items(), [this](TKavXMLTag& node, int) {
    if (SelectedNode == nullptr && AttributeOf(node, "s") == "True") SelectedNode = &node;
    return true;
  });
  Relayout(fitted);
}

void TKavTree::SetLinkedObjectName(const std::string& name) {
  linkedObjectName_ = name;
  const TKavEngine* engine = GetEngine();
  // When the slider exists, linking is handed to the slider's own setter unless it already points
  // here.
  auto* slider = engine != nullptr && !name.empty() ? engine->GetObjectAs<TKavSlider>(name) : nullptr;
  if (slider != nullptr) {
    if (slider->Tree != this) slider->SetLinkedObjectName(GetName());
    return;
  }
  if (Slider != nullptr && Slider->Tree == this) Slider->Tree = nullptr;
  Slider = nullptr;
  if (!name.empty())
    LogEngine().AddWarning("TKavTree.SetLinkedObjectName (" + GetName() + ", " + name + ") - no slider of that name");
}

void TKavTree::AttachSlider(TKavSlider* slider) {
  Slider = slider;
  linkedObjectName_ = slider->GetName();
}

void TKavTree::ForgetObject(const TKavObject* gone) {
  if (static_cast<const void*>(Slider) == static_cast<const void*>(gone)) Slider = nullptr;
}

// ---- Layout --------------------------------------------------------------------------------------

void TKavTree::Layout() {
  Lines.clear();
  TotalLines = ShownCount = 0;
  SelectedLine = -1;
  const int step = LineStep();
  const TKavFont* font = Font();
  // LinesPerPage keeps its previous value without a font or height. Example: a height of 200 and a
  // step of 20 give 10.
  if (font != nullptr && height_ > 0 && step > 0) LinesPerPage = height_ / step;
  MeasurePicture(ExpandedImage, ExpandWidth, ExpandHeight);
  std::int32_t total = 0;
  // The count must be known before TopLine can be clamped. A node is entered only when it has
  // children and "c" is "False".
  ForEachNode(Items(), [&](TKavXMLTag& node, int) {
    ++total;
    return !node.Tags.empty() && AttributeOf(node, "c") == "False";
  });
  TotalLines = total;
  // Example: 25 lines and 10 per page give a MaxTopLine of 15, so a TopLine of 20 becomes 15.
  TopLine = std::clamp(TopLine, 0, MaxTopLine());
  std::int32_t index = 0;
  ForEachNode(Items(), [&](TKavXMLTag& node, int depth) {
    if (index++ >= TopLine && static_cast<std::int32_t>(Lines.size()) < LinesPerPage) {
      TTreeLine line;
      line.Node = &node;
      line.Depth = depth;
      line.X = depth * deepIndent_;
      line.Y = static_cast<int>(Lines.size()) * step;
      line.Text = Utf8ToUtf16(AttributeOf(node, "t"));
      line.TextWidth = font != nullptr ? font->TextWidth(line.Text) : 0;
      line.Picture = AttributeOf(node, "p");
      MeasurePicture(line.Picture, line.PictureWidth, line.PictureHeight);
      line.HasChildren = !node.Tags.empty();
      line.Collapsed = AttributeOf(node, "c") != "False";
      // SelectedLine stays -1 when the selected node is hidden or off the page.
      if (&node == SelectedNode) SelectedLine = static_cast<std::int32_t>(Lines.size());
      Lines.push_back(std::move(line));
    }
    return !node.Tags.empty() && AttributeOf(node, "c") == "False";
  });
  ShownCount = static_cast<std::int32_t>(Lines.size());
  if (Slider != nullptr) Slider->SetMax(MaxTopLine());
  Invalidate();
}

void TKavTree::Relayout(bool fittedBefore) {
  Layout();
  if (Fits() && !fittedBefore && TopLine != 0) {
    TopLine = 0;
    Layout();
  }
  FollowSlider();
}

void TKavTree::FollowSlider() {
  if (Slider != nullptr) Slider->Follow(TopLine);
}

void TKavTree::ScrollTo(int v) {
  const int top = std::clamp(v, 0, MaxTopLine());
  // An unchanged top line skips the layout.
  if (top == TopLine) return;
  TopLine = top;
  Layout();
}

// ---- Selecting and opening --------------------------------------------------------------------------

void TKavTree::Select(TKavXMLTag* node) {
  // Clears "s" on every node, hidden ones included, so at most one node carries it; a null node
  // just deselects.
  ForEachNode(Items(), [](TKavXMLTag& n, int) {
    n.DeleteAttributeByName("s");
    return true;
  });
  SelectedNode = node;
  if (node != nullptr) SetAttribute(*node, "s", "True");
  Layout();
}

std::string TKavTree::GetSelectedText() const {
  return SelectedNode != nullptr ? AttributeOf(*SelectedNode, "t") : std::string();
}

void TKavTree::Toggle(TKavXMLTag* node) {
  if (node == nullptr) return;
  const bool fitted = Fits();
  const bool open = AttributeOf(*node, "c") == "False";
  // Closing a node that hides the selection moves the selection to that node first.
  if (open && IsDescendant(SelectedNode, node)) Select(node);
  SetAttribute(*node, "c", open ? "True" : "False");
  Relayout(fitted);
}

// ---- Mouse -------------------------------------------------------------------------------------------

// The text band runs from the end of the expand picture to the end of the caption,
// so the node's own picture and the caption both count.
void TKavTree::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || !InRect(x, y)) return;
  QueueEvent(OnMouseDown, SoundMouseDown);
  const int step = LineStep();
  if (step <= 0) return;
  const long long index = (static_cast<long long>(y) - AbsTop) / step;
  if (index < 0 || index >= static_cast<long long>(Lines.size())) return;
  // Copied, not referenced: Toggle and Select lay out again and clear Lines.
  const TTreeLine line = Lines[static_cast<std::size_t>(index)];
  const int expandLeft = AbsLeft + line.X, expandRight = expandLeft + ExpandWidth;
  // Example: line.X 30, ExpandWidth 12, indents 3, a picture 16 wide and text 50 wide give an
  // expand band of 30..42 and a text band of 42..114 (relative to AbsLeft). Both bounds are
  // exclusive, so a click exactly on an edge hits neither.
  const int textRight = expandRight + picIndent_ + line.PictureWidth + textIndent_ + line.TextWidth;
  const bool onExpand = x > expandLeft && x < expandRight;
  const bool onText = x > expandRight && x < textRight;
  // A double click on the text toggles here and also selects below.
  if (line.HasChildren && (onExpand || ((shift & ssDouble) != 0 && onText))) Toggle(line.Node);
  if (onText) Select(line.Node);
  Invalidate();
}

void TKavTree::MouseWheel(TShiftState, int delta, TKavPoint mousePoint) {
  if (!InRect(mousePoint.X, mousePoint.Y) || delta == 0) return;
  const int step = LineStep();
  // A negative delta scrolls down, only while the page is full and lines remain below. Example: 25
  // lines, 10 per page and a TopLine of 15 stay put.
  const int pageLines = step > 0 ? height_ / step : 0;
  if (delta < 0 && ShownCount >= pageLines && TopLine + LinesPerPage < TotalLines)
    ++TopLine;
  else if (delta > 0 && TopLine > 0)
    --TopLine;
  else
    return;
  Layout();
  FollowSlider();
}

// ---- Drawing --------------------------------------------------------------------------------------

void TKavTree::Draw(const TKavDrawTarget& target) {
  TKavInterfaceObject::Draw(target);
  TKavFont* font = Font();
  if (font == nullptr) return;
  const int fh = font->Height, right = DrawX(target) + width_;
  for (const TTreeLine& line : Lines) {
    const int x = DrawX(target) + line.X, y = DrawY(target) + line.Y;
    // Icons are centred on the font height. Example: a font height of 16 and an ExpandHeight of 10
    // put them 3 pixels down.
    const int iconY = y + (fh - ExpandHeight) / 2;
    if (line.HasChildren) DrawPicture(line.Collapsed ? CollapsedImage : ExpandedImage, x, iconY, 255, target);
    if (!line.Picture.empty()) DrawPicture(line.Picture, x + ExpandWidth + picIndent_, iconY, 255, target);
    const int textX = x + ExpandWidth + picIndent_ + line.PictureWidth + textIndent_;
    // Text and highlight are clipped to the widget's right edge; a line whose text starts past it
    // still draws its icons.
    const int room = right - textX;
    if (room <= 0) continue;
    const bool selected = line.Node == SelectedNode;
    if (selected) {
      if (IKavGraphic* g = Graphic())
        g->DrawRect(TRect{textX, y, textX + std::min(line.TextWidth, room), y + std::min(fh, fh + lineSpace_)}, true,
                    target.Surface, static_cast<std::uint32_t>(CursorColor), CursorAlpha);
    }
    font->TextOut(textX, y, static_cast<std::uint32_t>(selected ? ColorSelected : Color), Alpha,
                  std::u16string_view(line.Text), target.Surface, room, 255, 0);
  }
}

void TKavTree::GetPictureNames(std::vector<std::string>& names) const {
  TKavInterfaceObject::GetPictureNames(names);
  for (const std::string* name : {&CollapsedImage, &ExpandedImage})
    if (!name->empty()) names.push_back(*name);
  // Collects the pictures of every node, collapsed ones included, so that they are loaded before a
  // node is opened.
  ForEachNode(Items(), [&names](TKavXMLTag& node, int) {
    const std::string picture = AttributeOf(node, "p");
    if (!picture.empty()) names.push_back(picture);
    return true;
  });
  if (const TKavFont* font = Font(); font != nullptr && !font->Picture.empty()) names.push_back(font->Picture);
}

void TKavTree::GetFontNames(std::vector<std::string>& names) const {
  if (!fontName_.empty()) names.push_back(fontName_);
}

}  // namespace kav
