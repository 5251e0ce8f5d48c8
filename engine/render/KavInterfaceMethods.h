/*
 * Adapts the surface engine to the IKavGraphic drawing interface. It reaches the engine through a
 * raw pointer that it never owns. The engine has to call Detach before it is destroyed, because
 * holders of the interface may keep this object alive longer than the engine. Destination names
 * pass through Dest, so DefaultDestination must be set before any drawing that uses an empty
 * destination.
 */
#pragma once
// The surface engine's implementation of the drawing interface: every operation
// forwards to the engine, with the default destination for an empty one.
#include <string>

#include "engine/render/KavInterfaces.h"

namespace kav {

class TKavSurfaceEngine;

// Being final, these overrides are the last ones, and every pure operation of IKavGraphic must be
// defined here for the class to be constructed.
class TKavInterfaceMethods final : public IKavGraphic {
 public:
  explicit TKavInterfaceMethods(TKavSurfaceEngine* engine) : engine_(engine) {}

  // The engine is going away: later calls do nothing.
  void Detach() { engine_ = nullptr; }
  // Returns null after Detach, so callers have to check the result before using it.
  TKavSurfaceEngine* Engine() const { return engine_; }

  // Set by the frame to "MemorySurface" right after creating the engines.
  std::string DefaultDestination;

  void DrawSurface(const std::string& src, int x, int y, const std::string& dest, std::uint8_t alpha,
                   const TRect* srcRect, std::uint32_t tintColor, std::uint8_t tintAmount) override;
  void DrawRect(const TRect& rect, bool filled, const std::string& dest, std::uint32_t color,
                std::uint8_t alpha) override;
  void DrawLine(int x1, int y1, int x2, int y2, const std::string& dest, std::uint32_t color,
                std::uint8_t alpha) override;
  void DrawChars(const std::string& picture, std::span<const TRect> rects, std::span<const TKavPoint> points,
                 const std::string& dest, std::uint32_t tintColor, std::uint8_t tintAmount,
                 std::uint8_t alpha) override;
  void GetSurfaceSize(const std::string& name, int& width, int& height) override;
  void GetScreenSize(int& width, int& height) override;
  bool UpdateEffect(const std::string& effectName, std::uint32_t time) override;
  void ReStartEffect(const std::string& effectName, std::uint32_t time) override;
  void DrawEffect(const std::string& effectName, int x, int y) override;
  void DrawCorners(const std::string& src, int x, int y, int width, int height, const std::string& dest,
                   std::uint8_t alpha, std::uint32_t tintColor, std::uint8_t tintAmount) override;
  bool CreateSurface(const std::string& name, int width, int height, const std::string& sourceName,
                     bool hasAlpha, std::uint8_t alphaFill) override;
  void DrawSurfaceAndAlpha(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha,
                           std::uint32_t tintColor, std::uint8_t tintAmount) override;
  void SetResourceForEffect(const std::string& effectName, const std::string& key,
                            const std::string& value) override;
  bool SetEffectPath(const std::string& effectName, const std::string& function,
                     const std::string& script) override;

 private:
  // Returns a reference to either the argument or the member, so the result is valid only while
  // both live. For example, Dest("") yields DefaultDestination and Dest("Back") yields "Back".
  const std::string& Dest(const std::string& dest) const { return dest.empty() ? DefaultDestination : dest; }

  TKavSurfaceEngine* engine_;  // not owned
};

}  // namespace kav
