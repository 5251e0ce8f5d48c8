/*
 * Forwards the interface's drawing, surface and effect requests to the surface engine held in
 * engine_, resolving each destination name through Dest, while DrawEffect always uses
 * DefaultDestination. Every method that needs engine_ does nothing, returns false or reports zero
 * sizes when it is null; GetScreenSize alone reads fixed constants. Glyph runs arrive in DrawChars
 * as inclusive rectangles with matching pen positions and are drawn one glyph at a time.
 */
#include "engine/render/KavInterfaceMethods.h"

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"

namespace kav {

void TKavInterfaceMethods::DrawSurface(const std::string& src, int x, int y, const std::string& dest,
                                       std::uint8_t alpha, const TRect* srcRect, std::uint32_t tintColor,
                                       std::uint8_t tintAmount) {
  // An empty source name draws nothing.
  if (engine_ == nullptr || src.empty()) return;
  engine_->Draw(src, Dest(dest), x, y, alpha, tintColor, tintAmount, srcRect);
}

void TKavInterfaceMethods::DrawRect(const TRect& rect, bool filled, const std::string& dest, std::uint32_t color,
                                    std::uint8_t alpha) {
  if (engine_ == nullptr) return;
  // The destination is resolved once and shared by the fill or by all four edges.
  const std::string& d = Dest(dest);
  if (filled) {
    engine_->DrawRectangle(d, &rect, color, alpha);
    return;
  }
  // The outline is four lines traced clockwise from the top-left corner back to it, so each corner
  // is covered by two lines.
  DrawLine(rect.Left, rect.Top, rect.Right, rect.Top, d, color, alpha);
  DrawLine(rect.Right, rect.Top, rect.Right, rect.Bottom, d, color, alpha);
  DrawLine(rect.Right, rect.Bottom, rect.Left, rect.Bottom, d, color, alpha);
  DrawLine(rect.Left, rect.Bottom, rect.Left, rect.Top, d, color, alpha);
}

void TKavInterfaceMethods::DrawLine(int x1, int y1, int x2, int y2, const std::string& dest, std::uint32_t color,
                                    std::uint8_t alpha) {
  if (engine_ == nullptr) return;
  engine_->DrawLine(Dest(dest), alpha, x1, y1, x2, y2, color);
}

void TKavInterfaceMethods::DrawChars(const std::string& picture, std::span<const TRect> rects,
                                     std::span<const TKavPoint> points, const std::string& dest,
                                     std::uint32_t tintColor, std::uint8_t tintAmount, std::uint8_t alpha) {
  // Runs whose rectangle and point counts differ are dropped as a whole rather than drawn in part.
  if (engine_ == nullptr || picture.empty() || rects.empty() || rects.size() != points.size()) return;
  const std::string& d = Dest(dest);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TRect& r = rects[i];
    // Inclusive glyph rectangles; an empty glyph (the space) has Right < Left.
    if (r.Right < r.Left || r.Bottom < r.Top) continue;
    // Inclusive to exclusive: {10, 0, 17, 15} becomes {10, 0, 18, 16}, an 8 by 16 pixel source.
    const TRect source{r.Left, r.Top, r.Right + 1, r.Bottom + 1};
    engine_->Draw(picture, d, points[i].X, points[i].Y, alpha, tintColor, tintAmount, &source);
  }
}

void TKavInterfaceMethods::GetSurfaceSize(const std::string& name, int& width, int& height) {
  // Outputs are zeroed first, so a missing engine or an unknown surface reports 0 by 0.
  width = height = 0;
  if (engine_ == nullptr) return;
  if (const TKavSurface* s = engine_->GetSurface(name)) {
    width = s->Width;
    height = s->Height;
  }
}

void TKavInterfaceMethods::GetScreenSize(int& width, int& height) {
  // Fixed screen dimensions, available even without an engine.
  width = TKavSurfaceEngine::kScreenWidth;
  height = TKavSurfaceEngine::kScreenHeight;
}

bool TKavInterfaceMethods::UpdateEffect(const std::string& effectName, std::uint32_t time) {
  // False covers both an unknown effect and one still running; only a known effect is advanced to
  // time before asking whether it finished.
  if (engine_ == nullptr || effectName.empty() || engine_->GetEffectIndex(effectName) < 0) return false;
  engine_->UpdateEffect(effectName, time);
  return engine_->IsEffectFinished(effectName);
}

void TKavInterfaceMethods::ReStartEffect(const std::string& effectName, std::uint32_t time) {
  if (engine_ == nullptr || effectName.empty()) return;
  // No existence check here, unlike UpdateEffect; the engine gets the name as it stands.
  engine_->ReStartEffect(effectName, time);
}

void TKavInterfaceMethods::DrawEffect(const std::string& effectName, int x, int y) {
  if (engine_ == nullptr || effectName.empty()) return;
  // Drawn onto DefaultDestination, not through Dest.
  engine_->DrawEffect(effectName, DefaultDestination, x, y);
}

void TKavInterfaceMethods::DrawCorners(const std::string& src, int x, int y, int width, int height,
                                       const std::string& dest, std::uint8_t alpha, std::uint32_t tintColor,
                                       std::uint8_t tintAmount) {
  if (engine_ == nullptr || src.empty()) return;
  engine_->DrawCorners(src, Dest(dest), x, y, width, height, alpha, tintColor, tintAmount);
}

bool TKavInterfaceMethods::CreateSurface(const std::string& name, int width, int height,
                                         const std::string& sourceName, bool hasAlpha, std::uint8_t alphaFill) {
  if (engine_ == nullptr) return false;
  return engine_->CreateSurface(name, width, height, sourceName, hasAlpha, alphaFill);
}

void TKavInterfaceMethods::DrawSurfaceAndAlpha(const std::string& src, const std::string& dest, int x, int y,
                                               std::uint8_t alpha, std::uint32_t tintColor,
                                               std::uint8_t tintAmount) {
  if (engine_ == nullptr) return;
  const std::string& d = Dest(dest);
  // The source's alpha is copied into the destination at (x, y) before the colour draw at the same
  // spot.
  engine_->CopyAlphaChannel(src, d, x, y);
  engine_->Draw(src, d, x, y, alpha, tintColor, tintAmount);
}

void TKavInterfaceMethods::SetResourceForEffect(const std::string& effectName, const std::string& key,
                                                const std::string& value) {
  if (engine_ == nullptr) return;
  // An unknown effect is logged as a warning and the key and value are not passed on.
  if (engine_->GetEffectIndex(effectName) < 0) {
    LogEngine().AddWarning("TKavInterfaceMethods.SetResourceForEffect(" + effectName + "," + key + "," + value +
                           ") - Effect does not exists!");
    return;
  }
  engine_->SetResourceForEffect(effectName, key, value);
}

bool TKavInterfaceMethods::SetEffectPath(const std::string& effectName, const std::string& function,
                                         const std::string& script) {
  // False when there is no engine, otherwise whatever the engine reports.
  return engine_ != nullptr && engine_->SetEffectPath(effectName, function, script);
}

}  // namespace kav
