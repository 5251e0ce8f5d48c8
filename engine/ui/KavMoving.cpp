/*
 * Turns a Picture text into timed segments of sprite-sheet cells, picks the cell to show for each
 * tick and draws it; TKavFigure draws a line or a rectangle over the widget's own picture.
 * SetPicture, Refresh and Assign rebuild Segments through Parse, which splits the text, repairs
 * bad values, chains each segment's EndTime after the previous one and cuts its cells with
 * CutFrames. Update maps the tick onto that chain and sets CurrentSegment and CurrentFrame, which
 * Draw reads. Cells stay empty while a sheet measures as zero, and Update cuts them again before
 * choosing.
 */
#include "engine/ui/KavMoving.h"

#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"

namespace kav {

namespace {

// Loops longer than this (about three million years) are cut; no sum can overflow.
constexpr std::int64_t kLongestLoop = std::int64_t{1} << 60;

// Splits at `separator`; a field counts only when a separator follows it.
std::vector<std::string_view> Fields(std::string_view text, char separator) {
  // Example: Fields("a:b", ':') gives only "a", while "a:b:" gives "a" and "b", and "a::" gives
  // "a" and an empty field.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator, start)) {
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

// ---- TKavMoving ---------------------------------------------------------------------------

void TKavMoving::Assign(const TKavObject& source) {
  TKavInterfaceObject::Assign(source);
  // Segments are rebuilt only when the source is another TKavMoving; assigning from any other
  // object leaves them as they were.
  if (dynamic_cast<const TKavMoving*>(&source) != nullptr && &source != this) Parse();
}

// Numbers that do not convert, and values out of their ranges, are replaced by safe
// ones (at least one row and column, no negative times); the first such fault is
// logged.
void TKavMoving::Parse() {
  // The chosen segment is reset, so Draw shows nothing until the next Update.
  Segments.clear();
  CurrentSegment = -1;
  CurrentFrame = 0;
  std::string fault;
  // Carries the previous segment's EndTime, so every segment's times count from the start of the
  // whole loop.
  std::int64_t end = 0;
  for (std::string_view text : Fields(picture_, ';')) {
    // Blank pieces, such as a space after the last ";", are skipped without a fault.
    if (Trim(text).empty()) continue;
    const std::string fieldsText = std::string(text) + ":";  // the ";" ends the last field
    std::vector<std::string_view> f = Fields(fieldsText, ':');
    // Missing fields become empty and read as 0, and fields past the seventh are dropped:
    // "Fish.png:2:4;" gives 2 rows, 4 columns and no frames.
    f.resize(7);
    TMovingSegment s;
    s.Surface = std::string(Trim(f[0]));
    std::int64_t v[6] = {};
    for (int i = 0; i < 6; ++i) {
      const std::string_view field = Trim(f[static_cast<std::size_t>(i + 1)]);
      // An unparsable number is used as 0, and only the first problem of the whole text is kept in
      // fault.
      const std::optional<std::int32_t> n = field.empty() ? std::optional<std::int32_t>(0) : ParseInt(field);
      if (!n && fault.empty()) fault = "\"" + std::string(field) + "\" is not a number";
      v[i] = n.value_or(0);
    }
    if ((v[0] < 1 || v[1] < 1 || v[2] < 0 || v[4] < 0 || v[5] < 0) && fault.empty()) fault = "value out of range";
    if (v[2] > v[0] * v[1] && v[0] >= 1 && v[1] >= 1 && fault.empty()) fault = "more frames than cells";
    s.Rows = static_cast<std::int32_t>(std::max<std::int64_t>(v[0], 1));
    s.Columns = static_cast<std::int32_t>(std::max<std::int64_t>(v[1], 1));
    s.FrameCount = static_cast<std::int32_t>(std::max<std::int64_t>(v[2], 0));
    s.StillFrame = static_cast<std::int32_t>(v[3]);
    // A still frame past the last frame becomes the last one; with no frames it becomes -1, which
    // ShowStill reads as 0.
    if (s.StillFrame >= 0 && s.StillFrame >= s.FrameCount) s.StillFrame = s.FrameCount - 1;
    s.FrameTime = std::max<std::int64_t>(v[4], 0);
    s.Delay = std::max<std::int64_t>(v[5], 0);
    // Example: "Fish.png:2:4:8:0:100:0;" then "Bird.png:1:5:5:0:60:200;" give EndTimes 800 and 800
    // + 200 + 5 * 60 = 1300.
    s.EndTime = std::min(s.Delay + s.FrameCount * s.FrameTime + end, kLongestLoop);
    end = s.EndTime;
    CutFrames(s);
    Segments.push_back(std::move(s));
  }
  // A text without any ";" describes nothing.
  if (!picture_.empty() && picture_.find(';') == std::string::npos && fault.empty()) fault = "no segment ends with \";\"";
  if (!fault.empty()) LogEngine().AddWarning("TKavMoving.SetPicture (" + picture_ + ") - " + fault);
}

// Cells of (width div columns) x (height div rows), row by row, the first FrameCount
// of them (as many as the sheet has).
void TKavMoving::CutFrames(TMovingSegment& s) const {
  s.Frames.clear();
  int w = 0, h = 0;
  MeasurePicture(s.Surface, w, h);
  // Integer division drops leftover pixels: a 400 x 100 sheet of 2 rows and 4 columns gives 100 x
  // 50 cells, and frame 5 (row 1, column 1) is {100, 50, 200, 100}.
  s.CellWidth = w / s.Columns;
  s.CellHeight = h / s.Rows;
  // A sheet that measures zero, or is smaller than one cell, leaves Frames empty.
  if (s.CellWidth <= 0 || s.CellHeight <= 0) return;
  const std::int64_t count = std::min<std::int64_t>(s.FrameCount, static_cast<std::int64_t>(s.Rows) * s.Columns);
  for (std::int64_t i = 0; i < count; ++i) {
    const int r = static_cast<int>(i / s.Columns), c = static_cast<int>(i % s.Columns);
    s.Frames.push_back(TRect{c * s.CellWidth, r * s.CellHeight, (c + 1) * s.CellWidth, (r + 1) * s.CellHeight});
  }
}

void TKavMoving::SetPicture(const std::string& v) {
  picture_ = v;
  Parse();
  // With asCaption the description is parsed but the widget is neither redrawn nor laid out again
  // here.
  if (autoSize_ == TAutoSize::asCaption) return;
  Invalidate();
  AutoSizeByPicture();
  Align();
  UpdateAbsolutePosition();
  UpdatePicturePosition();
}

void TKavMoving::AutoSizeByPicture() {
  if (autoSize_ != TAutoSize::asPicture || Segments.empty()) return;
  const TMovingSegment& s = Segments.front();
  // The size stays unchanged while the first sheet has not been measured.
  if (s.CellWidth > 0 && s.CellHeight > 0) width_ = s.CellWidth, height_ = s.CellHeight;
}

void TKavMoving::UpdatePicturePosition() {
  if (Segments.empty()) return;
  const int w = Segments.front().CellWidth, h = Segments.front().CellHeight;
  switch (pictureHAlign_) {
    case TPictureHAlign::phaLeft: PictureX = 0; break;
    // Both halves are truncated separately: width 101 and a 50-pixel cell give 50 - 25 = 25.
    case TPictureHAlign::phaCenter: PictureX = width_ / 2 - w / 2; break;
    case TPictureHAlign::phaRight: PictureX = width_ - w; break;
  }
  switch (pictureVAlign_) {
    case TPictureVAlign::pvaTop: PictureY = 0; break;
    case TPictureVAlign::pvaCenter: PictureY = height_ / 2 - h / 2; break;
    case TPictureVAlign::pvaBottom: PictureY = height_ - h; break;
  }
}

void TKavMoving::Refresh() {
  Parse();
  TKavInterfaceObject::Refresh();
}

void TKavMoving::GetPictureNames(std::vector<std::string>& names) const {
  for (const TMovingSegment& s : Segments)
    if (!s.Surface.empty()) names.push_back(s.Surface);
}

void TKavMoving::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage == TKavUpdateStage::Movings) Update(tick);
}

void TKavMoving::ShowStill(int segment) {
  CurrentSegment = segment;
  // The index must be valid; a negative still frame, including the -1 of a segment without frames,
  // shows the first cell.
  CurrentFrame = std::max(Segments[static_cast<std::size_t>(segment)].StillFrame, 0);
}

// The place in the loop of all segments is the tick modulo the loop's length. A
// segment without a frame time shows its still frame.
void TKavMoving::Update(std::int64_t tick) {
  if (Segments.empty()) return;
  for (TMovingSegment& s : Segments)
    if (s.Frames.empty()) CutFrames(s);
  const std::int64_t total = Segments.back().EndTime;
  const int last = static_cast<int>(Segments.size()) - 1;
  if (total > 0) {
    // The double modulo keeps t within 0..total-1 for negative ticks too: tick -100 in a loop of
    // 800 gives 700.
    const std::int64_t t = (tick % total + total) % total;
    int index = last;
    // The first segment whose EndTime is at least t wins, so a boundary belongs to the earlier
    // one: with EndTimes 800 and 1300, t = 800 stays in the first and t = 801 moves to the second.
    for (int i = 0; i <= last; ++i) {
      if (Segments[static_cast<std::size_t>(i)].EndTime >= t) {
        index = i;
        break;
      }
    }
    const TMovingSegment& s = Segments[static_cast<std::size_t>(index)];
    const std::int64_t cycle = s.FrameTime * s.FrameCount;
    if (s.FrameTime == 0 || cycle == 0) {
      ShowStill(index);
    } else {
      CurrentSegment = index;
      // The frame is taken from t itself, not from the time since the segment began: one segment
      // of 8 frames of 100 ms at t = 350 shows frame 3.
      CurrentFrame = static_cast<std::int32_t>((t % cycle) / s.FrameTime);
    }
  } else if (Segments.back().FrameTime == 0) {
    ShowStill(last);
  }
  Invalidate();
}

void TKavMoving::Draw(const TKavDrawTarget& target) {
  if (CurrentSegment < 0 || CurrentSegment >= static_cast<int>(Segments.size())) return;
  const TMovingSegment& s = Segments[static_cast<std::size_t>(CurrentSegment)];
  // Draws nothing while the sheet is unmeasured or the chosen frame lies beyond the cells cut from
  // it.
  if (CurrentFrame < 0 || static_cast<std::size_t>(CurrentFrame) >= s.Frames.size()) return;
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  // The cell rectangle selects the part of the sheet, placed at the aligned offset inside the
  // widget.
  g->DrawSurface(s.Surface, DrawX(target) + PictureX, DrawY(target) + PictureY, target.Surface, pictureAlpha_,
                 &s.Frames[static_cast<std::size_t>(CurrentFrame)], 0, 0);
}

// ---- TKavFigure ------------------------------------------------------------------------------

void TKavFigure::Publish(TKavPublisher<TKavFigure>& p) {
  using T = TKavFigure;
  p.Enumeration("FigureType", {"fLine", "fRectangle"}, &T::FigureType);
  p.Integer("LineColor", &T::LineColor);
  p.Byte("LineAlpha", &T::LineAlpha);
  p.Boolean("Fill", &T::Fill);
}

void TKavFigure::Assign(const TKavObject& source) {
  TKavInterfaceObject::Assign(source);
  const auto* s = dynamic_cast<const TKavFigure*>(&source);
  if (s == nullptr || s == this) return;
  FigureType = s->FigureType;
  LineColor = s->LineColor;
  LineAlpha = s->LineAlpha;
  Fill = s->Fill;
}

void TKavFigure::Draw(const TKavDrawTarget& target) {
  // The widget's own picture is drawn first, the figure on top of it.
  TKavInterfaceObject::Draw(target);
  IKavGraphic* g = Graphic();
  if (g == nullptr) return;
  // r and b are the last pixel column and row inside the widget: left 0 and width 10 give r = 9.
  const int l = DrawX(target), t = DrawY(target), r = l + width_ - 1, b = t + height_ - 1;
  const auto color = static_cast<std::uint32_t>(LineColor);
  if (FigureType == TFigureType::fLine) {
    g->DrawLine(l, t, r, b, target.Surface, color, LineAlpha);
  } else if (Fill) {
    g->DrawRect(TRect{l, t, r + 1, b + 1}, true, target.Surface, color, LineAlpha);  // exclusive corner
  } else {
    g->DrawRect(TRect{l, t, r, b}, false, target.Surface, color, LineAlpha);  // lines through the corners
  }
}

}  // namespace kav
