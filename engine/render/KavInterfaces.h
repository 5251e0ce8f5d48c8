#pragma once
// The drawing interface of the widgets and the fonts. They never call the surface
// engine: they draw and measure only through IKavGraphic, so another renderer only
// has to implement these operations. Every operation that takes a destination surface
// name draws into the default destination ("MemorySurface" in the game) when that
// name is empty.
//
// Holders keep a std::shared_ptr to the interface. The surface engine's implementation
// forgets its engine when the engine is destroyed, so a holder that outlives the engine
// gets calls that do nothing instead of touching freed memory.
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/KavSurfaceEngine.h"

namespace kav {

struct TKavPoint {
  int X = 0;
  int Y = 0;
};

class IKavGraphic {
 public:
  virtual ~IKavGraphic() = default;

  // Draw(src, dest, x, y, alpha, tintColor, tintAmount, srcRect); nothing for an
  // empty src. srcRect (exclusive Right/Bottom) may be null for the whole picture.
  virtual void DrawSurface(const std::string& src, int x, int y, const std::string& dest, std::uint8_t alpha,
                           const TRect* srcRect, std::uint32_t tintColor, std::uint8_t tintAmount) = 0;
  // Filled: a blended rectangle. Outline: four anti-aliased lines around the edges.
  virtual void DrawRect(const TRect& rect, bool filled, const std::string& dest, std::uint32_t color,
                        std::uint8_t alpha) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2, const std::string& dest, std::uint32_t color,
                        std::uint8_t alpha) = 0;
  // One glyph per rectangle: rects[i] (inclusive Right and Bottom) of picture drawn at
  // points[i]. Nothing when picture or rects is empty or the two differ in length.
  virtual void DrawChars(const std::string& picture, std::span<const TRect> rects,
                         std::span<const TKavPoint> points, const std::string& dest, std::uint32_t tintColor,
                         std::uint8_t tintAmount, std::uint8_t alpha) = 0;
  // The surface's size; (0, 0), without any message, when it does not exist.
  virtual void GetSurfaceSize(const std::string& name, int& width, int& height) = 0;
  virtual void GetScreenSize(int& width, int& height) = 0;
  // Updates the loaded effect to `time`; its finished flag, false for an empty or
  // unknown name.
  virtual bool UpdateEffect(const std::string& effectName, std::uint32_t time) = 0;
  virtual void ReStartEffect(const std::string& effectName, std::uint32_t time) = 0;
  // Draws the loaded effect into the default destination.
  virtual void DrawEffect(const std::string& effectName, int x, int y) = 0;
  virtual void DrawCorners(const std::string& src, int x, int y, int width, int height, const std::string& dest,
                           std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount) = 0;
  virtual bool CreateSurface(const std::string& name, int width, int height, const std::string& sourceName,
                             bool hasAlpha, std::uint8_t alphaFill) = 0;
  // Copies src's alpha plane into dest's at (x, y), then draws src there: dest gets
  // both the picture and its shape.
  virtual void DrawSurfaceAndAlpha(const std::string& src, const std::string& dest, int x, int y,
                                   std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount) = 0;
  // Resolves the picture slots of the loaded effect with key and value.
  virtual void SetResourceForEffect(const std::string& effectName, const std::string& key,
                                    const std::string& value) = 0;
  // Gives the loaded effect's 2-D piecewise function `function` the path of `script`
  // and makes the running effect again from it (same start time, same picture slots).
  // False, with nothing changed, when the effect or such a function is missing or the
  // script makes no path.
  virtual bool SetEffectPath(const std::string& effectName, const std::string& function,
                             const std::string& script) = 0;
};

}  // namespace kav
