#pragma once
// TKavMoving: a sprite-sheet animation described entirely by its Picture text;
// TKavFigure: a line or a rectangle.
//
// A TKavMoving Picture is a list of segments, each ended by ";", whose fields are
// separated by ":": surface, rows, columns, frame count, still frame, frame time (ms),
// delay (ms). "Fish.png:2:4:8:0:100:0;" is one segment of 8 frames of 100 ms cut from
// a sheet of 2 rows and 4 columns. The segments follow each other in a loop driven by
// the global tick (not by the time the window opened), so two windows showing the
// same description show the same frame at the same moment.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

struct TMovingSegment {
  std::string Surface;
  std::int32_t Rows = 0, Columns = 0, FrameCount = 0, StillFrame = 0;
  std::int64_t FrameTime = 0, Delay = 0, EndTime = 0;  // ms
  std::vector<TRect> Frames;                           // cells in row-major order
  int CellWidth = 0, CellHeight = 0;
};

class TKavMoving : public TKavInterfaceObject {
  KAV_OBJECT(TKavMoving, TKavInterfaceObject)
 public:
  void Assign(const TKavObject& source) override;

  std::vector<TMovingSegment> Segments;
  int CurrentSegment = -1;  // index into Segments; -1 before the first update
  std::int32_t CurrentFrame = 0;

  // Parses the description, then (unless AutoSize is asCaption) lays the widget out.
  void SetPicture(const std::string& v) override;
  // With asPicture: the size of one cell of the first segment.
  void AutoSizeByPicture() override;
  // Places one cell by the picture alignment (the picture shifts are not applied).
  void UpdatePicturePosition() override;
  // Parses the description again (the sheets may have been loaded since).
  void Refresh() override;
  void GetPictureNames(std::vector<std::string>& names) const override;
  // Stage Movings: picks the segment and frame for the tick.
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void Update(std::int64_t tick);
  void Draw(const TKavDrawTarget& target) override;

 private:
  void Parse();
  void CutFrames(TMovingSegment& segment) const;
  void ShowStill(int segment);
};

enum class TFigureType : std::uint8_t { fLine, fRectangle };

class TKavFigure : public TKavInterfaceObject {
  KAV_OBJECT(TKavFigure, TKavInterfaceObject)
 public:
  static void Publish(TKavPublisher<TKavFigure>& p);
  void Assign(const TKavObject& source) override;

  TFigureType FigureType = TFigureType::fLine;
  std::int32_t LineColor = 0;
  std::uint8_t LineAlpha = 255;
  bool Fill = false;

  // The picture, then the figure from (AbsLeft, AbsTop) to (AbsLeft + Width - 1,
  // AbsTop + Height - 1).
  void Draw(const TKavDrawTarget& target) override;
};

}  // namespace kav
