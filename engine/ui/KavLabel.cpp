// TKavLabel: properties, captions, digit grouping, source labels, the click polygon,
// and mouse and hot keys. Layout and drawing are in KavLabelLayout.cpp.
#include "engine/ui/KavLabel.h"

#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Even-odd crossing test over the polygon's edges.
bool InPolygon(const std::vector<TKavPoint>& polygon, int x, int y) {
  bool inside = false;
  const std::size_t n = polygon.size();
  // j trails i by one and starts at the last vertex, so each pass tests the edge from point j to
  // point i and the last edge closes the polygon. The polygon must not be empty, and Hit only
  // calls this when ClickPolygon has points.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const TKavPoint& a = polygon[i];
    const TKavPoint& b = polygon[j];
    // Edges that do not cross the horizontal line through y are skipped. Horizontal edges are
    // skipped too, so the division below never divides by zero.
    if ((a.Y > y) == (b.Y > y)) continue;
    // crossX is where the edge meets that line. For example, the edge from (0,0) to (10,10) at y =
    // 4 gives crossX = 0 + 10 * 4 / 10 = 4, so a point with x below 4 toggles inside.
    const double crossX = a.X + static_cast<double>(b.X - a.X) * (y - a.Y) / (b.Y - a.Y);
    if (x < crossX) inside = !inside;
  }
  return inside;
}

}  // namespace

// The default size is 200 by 30, and other fields keep their in-class defaults.
TKavLabel::TKavLabel() {
  width_ = 200;
  height_ = 30;
}

// Pairs of getter and setter route loaded values through the setters below, so layout and redraw
// follow. Plain fields such as Color or Shadow are written directly, with no relayout or
// Invalidate.
void TKavLabel::Publish(TKavPublisher<TKavLabel>& p) {
  using T = TKavLabel;
  p.String("MouseOverPicture", &T::GetMouseOverPicture, &T::SetMouseOverPicture);
  p.String("MouseDownPicture", &T::GetMouseDownPicture, &T::SetMouseDownPicture);
  p.String("SourcesList", &T::GetSourcesList, &T::SetSourcesList);
  p.String("FontName", &T::GetFontName, &T::SetFontName);
  p.UTF8String("Caption", &T::GetCaption, &T::SetCaption);
  p.UTF8String("FormatCaption", &T::GetFormatCaption, &T::SetFormatCaption);
  p.Byte("Alpha", &T::GetAlpha, &T::SetAlpha);
  p.Integer("Color", &T::Color);
  p.Integer("MouseOverColor", &T::MouseOverColor);
  p.Byte("ColorPower", &T::ColorPower);
  p.Enumeration("Alignment", {"taLeft", "taCenter", "taRight", "taJustify"}, &T::GetAlignment, &T::SetAlignment);
  p.Enumeration("Layout", {"tlTop", "tlCenter", "tlBottom"}, &T::GetLayout, &T::SetLayout);
  p.Integer("TextShiftLeft", &T::GetTextShiftLeft, &T::SetTextShiftLeft);
  p.Integer("TextShiftTop", &T::GetTextShiftTop, &T::SetTextShiftTop);
  p.Integer("LineSpace", &T::GetLineSpace, &T::SetLineSpace);
  p.Integer("LetterSpace", &T::GetLetterSpace, &T::SetLetterSpace);
  p.Integer("TextDownShiftLeft", &T::TextDownShiftLeft);
  p.Integer("TextDownShiftTop", &T::TextDownShiftTop);
  p.Integer("CharShiftAngle", &T::GetCharShiftAngle, &T::SetCharShiftAngle);
  p.Boolean("Floating", &T::GetFloating, &T::SetFloating);
  p.Boolean("Enabled", &T::GetEnabled, &T::SetEnabled);
  p.Integer("DisabledColor", &T::DisabledColor);
  p.String("DisabledPicture", &T::DisabledPicture);
  p.UTF8String("Delimiter", &T::GetDelimiter, &T::SetDelimiter);
  p.String("Hint", &T::Hint);
  p.Boolean("Shadow", &T::Shadow);
  p.Integer("ShadowColor", &T::ShadowColor);
  p.Byte("ShadowAlpha", &T::ShadowAlpha);
  p.Integer("ShadowShiftX", &T::ShadowShiftX);
  p.Integer("ShadowShiftY", &T::ShadowShiftY);
  p.String("ClickableArea", &T::GetClickableArea, &T::SetClickableArea);
}

// Returns null when there is no font engine or no FontName, or when the engine returns none.
// WrapText and DrawBlockText then produce nothing.
TKavFont* TKavLabel::Font() const {
  const TKavFontEngine* fonts = Fonts();
  return fonts != nullptr && !fontName_.empty() ? fonts->GetFont(fontName_) : nullptr;
}

// WrapText must come first, because PositionBlocks places the blocks that WrapText has just
// rebuilt.
void TKavLabel::Relayout() {
  WrapText();
  PositionBlocks();
  Invalidate();
}

// ---- Simple setters --------------------------------------------------------------------

void TKavLabel::SetMouseOverPicture(const std::string& v) {
  // The hover picture position depends on which hover or pressed picture is set, so it is
  // recomputed before the redraw.
  mouseOverPicture_ = v;
  UpdatePicturePosition();
  Invalidate();
}

void TKavLabel::SetMouseDownPicture(const std::string& v) {
  mouseDownPicture_ = v;
  UpdatePicturePosition();
  Invalidate();
}

// A new font changes character widths, so the text is wrapped again rather than only moved.
void TKavLabel::SetFontName(const std::string& v) {
  fontName_ = v;
  Relayout();
}

void TKavLabel::SetAlpha(std::uint8_t v) {
  alpha_ = v;
  Invalidate();
}

// Alignment, layout, shifts and line spacing only move existing blocks, so these setters skip
// WrapText.
void TKavLabel::SetAlignment(TTextAlignment v) {
  alignment_ = v;
  PositionBlocks();
  Invalidate();
}

void TKavLabel::SetLayout(TTextLayout v) {
  layout_ = v;
  PositionBlocks();
  Invalidate();
}

void TKavLabel::SetTextShiftLeft(std::int32_t v) {
  textShiftLeft_ = v;
  PositionBlocks();
  Invalidate();
}

void TKavLabel::SetTextShiftTop(std::int32_t v) {
  textShiftTop_ = v;
  PositionBlocks();
  Invalidate();
}

void TKavLabel::SetLineSpace(std::int32_t v) {
  lineSpace_ = v;
  PositionBlocks();
  Invalidate();
}

// Letter spacing adds to every character's width in WrapText, so lines may break at other places.
void TKavLabel::SetLetterSpace(std::int32_t v) {
  letterSpace_ = v;
  Relayout();
}

// The tilt is applied only while drawing, so a redraw is enough.
void TKavLabel::SetCharShiftAngle(std::int32_t v) {
  charShiftAngle_ = v;
  Invalidate();
}

// FloatingLine reads this flag, and Refresh rewraps so that lines beside the picture get the
// narrower room.
void TKavLabel::SetFloating(bool v) {
  floating_ = v;
  Refresh();
  Invalidate();
}

void TKavLabel::SetEnabled(bool v) {
  enabled_ = v;
  Invalidate();
}

// TextAreaWidth bounds wrapping, so a new width rewraps the text.
void TKavLabel::SetWidth(std::int32_t v) {
  TKavInterfaceObject::SetWidth(v);
  Relayout();
}

// The text needs a positive height to be laid out, so setting it lays the text out
// as setting the width does.
void TKavLabel::SetHeight(std::int32_t v) {
  TKavInterfaceObject::SetHeight(v);
  Relayout();
}

// FloatingLine depends on the picture, so changing it rewraps the lines.
void TKavLabel::SetPicture(const std::string& v) {
  TKavInterfaceObject::SetPicture(v);
  Relayout();
}

// Rewraps and repositions after the base refresh but does not invalidate; callers such as
// SetFloating invalidate themselves.
void TKavLabel::Refresh() {
  TKavInterfaceObject::Refresh();
  WrapText();
  PositionBlocks();
}

// The hover position starts at the normal picture's position. It moves only when the hover picture
// (MouseOverPicture, else MouseDownPicture) measures at least 1 by 1. DrawLook uses this position
// for the hover and pressed looks, and for the disabled look when DisabledPicture is empty.
void TKavLabel::UpdatePicturePosition() {
  TKavInterfaceObject::UpdatePicturePosition();
  HoverPictureX = PictureX, HoverPictureY = PictureY;
  const std::string& hover = mouseOverPicture_.empty() ? mouseDownPicture_ : mouseOverPicture_;
  int w = 0, h = 0;
  MeasurePicture(hover, w, h);
  if (w >= 1 && h >= 1) PicturePlacement(w, h, HoverPictureX, HoverPictureY);
}

// Collects each non-empty picture name the label may draw, plus the picture of its font.
void TKavLabel::GetPictureNames(std::vector<std::string>& names) const {
  for (const std::string* name : {&picture_, &mouseOverPicture_, &mouseDownPicture_, &DisabledPicture})
    if (!name->empty()) names.push_back(*name);
  if (const TKavFont* font = Font(); font != nullptr && !font->Picture.empty()) names.push_back(font->Picture);
}

void TKavLabel::GetFontNames(std::vector<std::string>& names) const {
  if (!fontName_.empty()) names.push_back(fontName_);
}

// ---- Caption, digit grouping and format captions --------------------------------------

std::string TKavLabel::GetCaption() const { return Utf16ToUtf8(delimiter_.empty() ? Caption16 : RawCaption); }

// RawCaption keeps the text as given, and Caption16 is reset to it before ApplyDelimiter regroups
// it. Layout is skipped for a label with no width or height. Destinations are updated last, so
// they read the new caption.
void TKavLabel::SetCaption(const std::string& utf8) {
  RawCaption = Utf8ToUtf16(utf8);
  Caption16 = RawCaption;
  ApplyDelimiter();
  if (width_ > 0 && height_ > 0) Relayout();
  UpdateDestinations();
}

std::string TKavLabel::GetFormatCaption() const { return Utf16ToUtf8(formatCaption_); }

void TKavLabel::SetFormatCaption(const std::string& utf8) {
  // Update rebuilds the caption from the sources; any exception is logged, not passed on.
  try {
    formatCaption_ = Utf8ToUtf16(utf8);
    Update();
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavLabel.SetFormatCaption]");
  }
}

std::string TKavLabel::GetDelimiter() const { return Utf16ToUtf8(delimiter_); }

// Grouping changes the shown text, so the caption is regrouped and rewrapped; unlike SetCaption,
// this happens whatever the size.
void TKavLabel::SetDelimiter(const std::string& utf8) {
  delimiter_ = Utf8ToUtf16(utf8);
  ApplyDelimiter();
  Relayout();
}

// The separator is the delimiter's second character (the property is written with
// the separator between two quote characters); a one-character delimiter is used as
// it is.
void TKavLabel::ApplyDelimiter() {
  // With no delimiter or no caption, the shown caption is the raw caption.
  if (delimiter_.empty() || RawCaption.empty()) {
    Caption16 = RawCaption;
    return;
  }
  const char16_t separator = delimiter_.size() >= 2 ? delimiter_[1] : delimiter_[0];
  std::u16string out;
  for (std::size_t i = 0; i < RawCaption.size();) {
    if (!IsDigit(RawCaption[i])) {
      out += RawCaption[i++];
      continue;
    }
    std::size_t end = i;
    while (end < RawCaption.size() && IsDigit(RawCaption[end])) ++end;
    const std::size_t run = end - i;
    // Each run of digits is grouped on its own. A separator follows a digit when the number of
    // digits after it is a positive multiple of three. With ',' as separator, 1234567 becomes
    // 1,234,567, 123 stays as is, and 12.3456 becomes 12.3,456.
    for (std::size_t k = 0; k < run; ++k) {
      out += RawCaption[i + k];
      const std::size_t left = run - k - 1;
      if (run >= 4 && left > 0 && left % 3 == 0) out += separator;
    }
    i = end;
  }
  Caption16 = std::move(out);
}

// First removes this label from every old source's Destinations, so no stale back link remains.
// Then it reads names split by ';' and trimmed. Empty names are dropped silently; the label's own
// name and unknown names are logged and dropped. sourcesList_ keeps only the names that resolved,
// so "A; ;B;Missing" is kept as "A;B". A name listed twice enters Sources twice, but
// AddDestination links back only once.
void TKavLabel::SetSourcesList(const std::string& text) {
  TKavInterfaceEngine* engine = InterfaceEngine();
  for (TKavLabel* source : Sources) std::erase(source->Destinations, this);
  Sources.clear();
  std::string kept;
  std::size_t start = 0;
  // The test uses <= so that a last empty piece after a trailing ';' is still read and skipped;
  // the loop ends once start passes the end.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string name(Trim(std::string_view(text).substr(start, end - start)));
    start = end + 1;
    if (name.empty()) continue;
    if (name == GetName()) {
      LogEngine().AddError("Exception error in [TKavLabel.SetSourceName]" + name + "have not be Source!");
      continue;
    }
    auto* source = engine != nullptr ? engine->GetObjectAs<TKavLabel>(name) : nullptr;
    if (source == nullptr) {
      LogEngine().AddError("Exception error in [TKavLabel.SetSourceName (ObjectName:\"" + GetName() + "\")] " + name +
                           " not found!");
      continue;
    }
    Sources.push_back(source);
    source->AddDestination(this);
    kept += (kept.empty() ? "" : ";") + name;
  }
  sourcesList_ = kept;
  Update();
}

// A label already present is not added again.
void TKavLabel::AddDestination(TKavLabel* label) {
  try {
    if (std::find(Destinations.begin(), Destinations.end(), label) == Destinations.end())
      Destinations.push_back(label);
  } catch (...) {
    LogEngine().AddError("Exception error in [AddDestination]");
  }
}

void TKavLabel::UpdateDestinations() {
  try {
    // Each destination rebuilds its caption, and its SetCaption updates its own destinations, so
    // one change passes down the chain.
    for (std::size_t i = 0; i < Destinations.size(); ++i) Destinations[i]->Update();
  } catch (...) {
    LogEngine().AddError("Exception error in [UpdateDestination]");
  }
}

// "%%" gives "%", "%s1".."%s9" the caption of that source, "%s" the first source's.
// Labels that feed each other in a loop stop at the label already updating.
void TKavLabel::Update() {
  // Nothing is built without sources or a format. For example, if A sources B and B sources A,
  // then A.Update leads through SetCaption to B.Update and back to A.Update, which returns here
  // because updating_ is set.
  if (Sources.empty() || formatCaption_.empty() || updating_) return;
  updating_ = true;
  try {
    // An index past the list gives empty text. A source with a delimiter gives its raw, ungrouped
    // caption, as its GetCaption would.
    auto caption = [this](std::size_t index) -> std::u16string {
      if (index >= Sources.size()) return {};
      const TKavLabel* s = Sources[index];
      return s->delimiter_.empty() ? s->Caption16 : s->RawCaption;
    };
    const std::u16string& t = formatCaption_;
    std::u16string out;
    for (std::size_t i = 0; i < t.size();) {
      // For example, "Sum %s2 (100%%)" with second source "x" gives "Sum x (100%)". "%s0" is not
      // an index, so it becomes the first source's caption followed by "0". A '%' as the last
      // character is copied as is.
      const bool percent = t[i] == u'%' && i + 1 < t.size();
      if (percent && t[i + 1] == u'%') {
        out += u'%', i += 2;
      } else if (percent && t[i + 1] == u's' && i + 2 < t.size() && t[i + 2] >= u'1' && t[i + 2] <= u'9') {
        out += caption(static_cast<std::size_t>(t[i + 2] - u'1')), i += 3;
      } else if (percent && t[i + 1] == u's') {
        out += caption(0), i += 2;
      } else {
        out += t[i++];
      }
    }
    // The result goes through SetCaption, so this label's own Delimiter groups it and its
    // destinations are updated.
    SetCaption(Utf16ToUtf8(out));
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavLabel.Update]");
  }
  // The flag is cleared after the catch as well, so a logged failure does not block later updates.
  updating_ = false;
}

void TKavLabel::ForgetObject(const TKavObject* gone) {
  // Removes every entry with the same address as gone, comparing addresses without dereferencing.
  // The loss of a source is only flagged here; ObjectForgotten rebuilds the list text later.
  const void* address = gone;
  std::erase_if(Destinations, [address](const TKavLabel* l) { return static_cast<const void*>(l) == address; });
  const std::size_t before = Sources.size();
  std::erase_if(Sources, [address](const TKavLabel* l) { return static_cast<const void*>(l) == address; });
  sourceLost_ = sourceLost_ || Sources.size() != before;
}

// A lost source leaves the list, and the caption is built from the rest.
void TKavLabel::ObjectForgotten() {
  if (!sourceLost_) return;
  sourceLost_ = false;
  sourcesList_.clear();
  // Names are read from the sources that remain, so a source listed twice appears twice.
  for (const TKavLabel* source : Sources) sourcesList_ += (sourcesList_.empty() ? "" : ";") + source->GetName();
  Update();
}

// ---- Click polygon ---------------------------------------------------------------------

std::string TKavLabel::GetClickableArea() const {
  // For example, the points (0,0) and (10,5) give "(0,0) (10,5)", which SetClickableArea reads
  // back.
  std::string text;
  for (const TKavPoint& p : ClickPolygon) {
    if (!text.empty()) text += ' ';
    text += "(" + IntToStr(p.X) + "," + IntToStr(p.Y) + ")";
  }
  return text;
}

void TKavLabel::SetClickableArea(const std::string& text) {
  // Scans each "(" to ")" group and skips a group without a comma or with a part that does not
  // parse; an unclosed "(" ends the scan. Text between groups is ignored. Text with no valid group
  // leaves the polygon empty, and Hit then uses the rectangle.
  ClickPolygon.clear();
  std::size_t open = text.find('(');
  while (open != std::string::npos) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    const std::string_view group = std::string_view(text).substr(open + 1, close - open - 1);
    const std::size_t comma = group.find(',');
    if (comma != std::string_view::npos) {
      const std::optional<std::int32_t> x = ParseInt(Trim(group.substr(0, comma)));
      const std::optional<std::int32_t> y = ParseInt(Trim(group.substr(comma + 1)));
      if (x && y) ClickPolygon.push_back(TKavPoint{*x, *y});
    }
    open = text.find('(', close);
  }
}

bool TKavLabel::Hit(int x, int y) const {
  // Polygon points are relative to the label, so the point is shifted by AbsLeft and AbsTop before
  // the test.
  if (ClickPolygon.empty()) return InRect(x, y);
  return InPolygon(ClickPolygon, x - AbsLeft, y - AbsTop);
}

// ---- Mouse and keys ----------------------------------------------------------------------

void TKavLabel::MouseDown(TMouseButton button, TShiftState, int x, int y) {
  // Only a left press inside the hit area of an enabled label counts. MouseIsDown lets MouseUp
  // fire only for a press that began here.
  if (!enabled_ || button != TMouseButton::mbLeft || !Hit(x, y)) return;
  QueueEvent(OnMouseDown, SoundMouseDown);
  MouseIsDown = true;
  Invalidate();
}

void TKavLabel::HoverOthersOff() {
  // Clears MouseOver on other children of the same form whose class name is exactly TKavLabel and
  // whose TextDownShiftLeft and TextDownShiftTop are both 1; no other sibling is touched.
  const TKavForm* form = ParentForm();
  if (form == nullptr) return;
  for (TKavInterfaceObject* sibling : form->Children) {
    if (sibling == this || sibling->ClassName() != "TKavLabel") continue;
    auto* label = static_cast<TKavLabel*>(sibling);
    if (label->TextDownShiftLeft == 1 && label->TextDownShiftTop == 1) label->MouseOver = false;
  }
}

void TKavLabel::MouseMove(TShiftState shift, int x, int y) {
  if (!enabled_) return;
  // Hover starts once per entry: repeated moves inside queue nothing more. A move with the left
  // button held, from a press that did not start here, does not start hover. Leaving clears hover,
  // queues OnMouseGetOut without a sound, then clears hover on matching siblings.
  if (Hit(x, y)) {
    if ((shift & ssLeft) != 0 && !MouseIsDown) return;
    if (MouseOver) return;
    QueueEvent(OnMouseMove, SoundMouseMove);
    MouseOver = true;
    Invalidate();
    return;
  }
  if (!MouseOver) return;
  MouseOver = false;
  Invalidate();
  QueueEvent(OnMouseGetOut, "");
  HoverOthersOff();
}

void TKavLabel::MouseUp(TMouseButton button, TShiftState, int x, int y) {
  // MouseIsDown is cleared even when the release lands outside, so dragging off cancels the click
  // without OnMouseUp.
  if (!enabled_ || button != TMouseButton::mbLeft || !MouseIsDown) return;
  MouseIsDown = false;
  if (!Hit(x, y)) return;
  QueueEvent(OnMouseUp, SoundMouseUp);
  Invalidate();
}

void TKavLabel::KeyDown(int key, TShiftState) {
  // Takes the first hot key whose Key is 0 if there is one, else the first whose Key equals key; a
  // Key 0 entry therefore fires on any key. The match queues the same event and sound as a mouse
  // release and sets the form's KeyHandled to its Stop flag.
  const THotKey* fired = nullptr;
  for (const THotKey& k : HotKeys)
    if (k.Key == 0 && fired == nullptr) fired = &k;
  for (const THotKey& k : HotKeys)
    if (k.Key == key && fired == nullptr) fired = &k;
  if (fired == nullptr) return;
  const bool stop = fired->Stop;
  QueueEvent(OnMouseUp, SoundMouseUp);
  Invalidate();
  if (TKavForm* form = ParentForm()) form->KeyHandled = stop;
}

}  // namespace kav
