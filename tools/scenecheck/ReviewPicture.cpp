/*
 * Paints a scene's review picture on a screen-sized scratch surface and saves it as PNG.
 * WriteReviewPicture makes the surface under a fixed name and has TReviewPainter draw the layers.
 * They go in a set order, so each later layer stays on top: fill, background, zone pictures, zone
 * frames, every graph's lines, every graph's points, then the legend. The surface is deleted again
 * after the write.
 */
#include "tools/scenecheck/ReviewPicture.h"

#include <algorithm>
#include <string>

#include "engine/render/DebugFont.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "tools/scenecheck/SceneChecks.h"

namespace scenecheck {

namespace {

constexpr const char* kSurface = "__SceneCheckReview";
constexpr int kWidth = kav::TKavSurfaceEngine::kScreenWidth;
constexpr int kHeight = kav::TKavSurfaceEngine::kScreenHeight;
constexpr std::uint32_t kZoneColour = 0xFFFFFF;
constexpr std::uint32_t kFaintZoneColour = 0x909090;
constexpr std::uint32_t kBackingColour = 0x101010;
// Indexed like kGraphColours; these are the legend's texts.
constexpr const char* kGraphNames[kGraphCount] = {"heroine (Jen)", "lights (Sofit) +3,+3", "street (Out)",
                                                  "inside (In)"};
// Where a graph's point numbers sit beside the point, so that graphs sharing a place
// stay readable: heroine above right, lights below right, street above left, inside
// below left.
constexpr int kLabelDx[kGraphCount] = {4, 4, -4, -4};
constexpr int kLabelDy[kGraphCount] = {-11, 4, -11, 4};
// Only the second graph is moved, 3 pixels right and down, matching the +3,+3 in its legend name;
// its lines and points use the same shift.
constexpr int kGraphShift[kGraphCount] = {0, 3, 0, 0};

class TReviewPainter {
 public:
  explicit TReviewPainter(kav::TKavSurfaceEngine& e) : e_(e) {}

  void Paint(const TSceneModel& scene) {
    e_.FillSurfaceByValue(kSurface, 40);
    // Pictures the engine holds no surface for are left out without an error.
    if (!scene.BackPictureSurface.empty() && e_.GetSurfaceIndex(scene.BackPictureSurface) >= 0)
      e_.Draw(scene.BackPictureSurface, kSurface, 0, 0);
    // A zone no level can hold (a shop picture only) is drawn faint.
    for (const TSceneZone& z : scene.Zones)
      if (!z.PictureSurface.empty() && e_.GetSurfaceIndex(z.PictureSurface) >= 0)
        e_.Draw(z.PictureSurface, kSurface, z.PosPicture.X, z.PosPicture.Y, CanBePresent(scene, z) ? 255 : 90);
    // Frames come after every picture so no picture hides them, and all lines go before all points
    // so the points and their numbers sit on top.
    for (const TSceneZone& z : scene.Zones) ZoneFrame(z, CanBePresent(scene, z));
    for (int g = 0; g < kGraphCount; ++g) GraphLines(scene.Graphs[g], g);
    for (int g = 0; g < kGraphCount; ++g) GraphPoints(scene.Graphs[g], g);
    Legend();
  }

 private:
  void Line(int x1, int y1, int x2, int y2, std::uint32_t colour, std::uint8_t alpha = 255) {
    e_.DrawLine(kSurface, alpha, x1, y1, x2, y2, colour);
  }
  void Box(int left, int top, int right, int bottom, std::uint32_t colour, std::uint8_t alpha) {
    const kav::TRect r{left, top, right, bottom};
    e_.DrawRectangle(kSurface, &r, colour, alpha);
  }
  // Text on a dark backing so that it reads over any picture.
  void Label(int x, int y, const std::string& text, std::uint32_t colour) {
    const int w = kav::DebugTextWidth(text, 1, false);
    // The backing reaches one pixel past the text on each side, at partial opacity so the picture
    // still shows through.
    Box(x - 1, y - 1, x + w + 1, y + kav::DebugFontMetrics::kGlyphHeight + 1, kBackingColour, 170);
    kav::TKavSurface* s = e_.GetSurface(kSurface);
    kav::DrawDebugText({s->Pixels.data(), s->Width, s->Height}, x, y, text, colour, 1, false);
  }

  void ZoneFrame(const TSceneZone& z, bool present) {
    const TSceneRect& r = z.Rect;
    // Empty or inverted rectangles, and those wholly outside the picture, get no frame.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    if (r.Right <= 0 || r.Left >= kWidth || r.Bottom <= 0 || r.Top >= kHeight) return;  // off the picture
    const std::uint32_t colour = present ? kZoneColour : kFaintZoneColour;
    Line(r.Left, r.Top, r.Right, r.Top, colour, 200);
    Line(r.Right, r.Top, r.Right, r.Bottom, colour, 200);
    Line(r.Right, r.Bottom, r.Left, r.Bottom, colour, 200);
    Line(r.Left, r.Bottom, r.Left, r.Top, colour, 200);
    // The label is clamped inside the picture: a zone with Left -20 and Top 5 is labelled at (2,
    // 7).
    Label(std::max(r.Left, 0) + 2, std::max(r.Top, 0) + 2, std::to_string(z.ID) + " " + std::string(ZoneTypeWord(z.Type)), colour);
  }

  void GraphLines(const TSceneGraph& graph, int g) {
    const int n = static_cast<int>(graph.Points.size());
    const int d = kGraphShift[g];
    for (const auto& [a, b] : graph.Lines) {
      // Lines naming a point index that does not exist are skipped.
      if (a < 0 || b < 0 || a >= n || b >= n) continue;
      const TScenePoint& p = graph.Points[static_cast<std::size_t>(a)];
      const TScenePoint& q = graph.Points[static_cast<std::size_t>(b)];
      Line(p.X + d, p.Y + d, q.X + d, q.Y + d, kGraphColours[g]);
    }
  }

  void GraphPoints(const TSceneGraph& graph, int g) {
    const int d = kGraphShift[g];
    for (std::size_t i = 0; i < graph.Points.size(); ++i) {
      const TScenePoint& p = graph.Points[i];
      Box(p.X + d - 2, p.Y + d - 2, p.X + d + 3, p.Y + d + 3, kGraphColours[g], 255);
      const std::string text = std::to_string(i);
      // A negative offset right-aligns the number so its text ends 4 pixels left of the point: at
      // X 100, a number w pixels wide starts at 96 - w.
      const int x = kLabelDx[g] >= 0 ? p.X + d + kLabelDx[g] : p.X + d + kLabelDx[g] - kav::DebugTextWidth(text, 1, false);
      Label(x, p.Y + d + kLabelDy[g], text, kGraphColours[g]);
    }
  }

  void Legend() {
    constexpr int kRow = 12;
    const int left = kWidth - 150, top = 6;
    // The backing holds one row per graph plus two rows for the two zone frame kinds.
    Box(left - 4, top - 4, kWidth - 4, top + kRow * (kGraphCount + 2) + 2, kBackingColour, 200);
    for (int g = 0; g < kGraphCount; ++g) {
      const int y = top + kRow * g;
      Box(left, y + 1, left + 12, y + 7, kGraphColours[g], 255);
      Label(left + 16, y, kGraphNames[g], kGraphColours[g]);
    }
    const int y = top + kRow * kGraphCount;
    // Two short lines stand for a zone frame's top and bottom edges.
    Line(left, y + 1, left + 12, y + 1, kZoneColour);
    Line(left, y + 7, left + 12, y + 7, kZoneColour);
    Label(left + 16, y, "zone: hit rectangle", kZoneColour);
    Line(left, y + kRow + 1, left + 12, y + kRow + 1, kFaintZoneColour);
    Line(left, y + kRow + 7, left + 12, y + kRow + 7, kFaintZoneColour);
    Label(left + 16, y + kRow, "never in the agency", kFaintZoneColour);
  }

  kav::TKavSurfaceEngine& e_;
};

}  // namespace

bool WriteReviewPicture(kav::TKavSurfaceEngine& surfaces, const TSceneModel& scene, const std::string& path,
                        std::string& error) {
  // Any surface left under this name is removed before a new one is made.
  surfaces.DeleteSurface(kSurface);
  if (!surfaces.CreateSurface(kSurface, kWidth, kHeight, "", false, 0)) {
    error = "cannot make the review surface";
    return false;
  }
  TReviewPainter(surfaces).Paint(scene);
  const kav::TKavSurface* s = surfaces.GetSurface(kSurface);
  // No alpha plane is passed; WritePng fills `error` on failure.
  const bool ok = kav::WritePng(path, s->Width, s->Height, s->Pixels.data(), nullptr, &error);
  // Removed whether or not the write worked.
  surfaces.DeleteSurface(kSurface);
  return ok;
}

}  // namespace scenecheck
