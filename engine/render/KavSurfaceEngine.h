#pragma once
// The surface store: every picture the game shows is a named surface with a colour
// plane (red, green, blue bytes) and an optional alpha plane of the same layout
// (three equal bytes per pixel), both row-major without gaps between rows.
// This file holds the store and the drawing operations the frame needs; loaders and
// the rest of the blitters build on it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Presenter;
}

namespace kav {

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right and Bottom exclusive
};

struct TKavSurface {
  std::string Name;
  std::string SourceName;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Pixels;  // Width * Height * 3
  std::vector<std::uint8_t> Alpha;   // Width * Height * 3, or empty when the surface has none

  bool HasAlpha() const { return !Alpha.empty(); }
  std::uint8_t* Row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Width * 3; }
  const std::uint8_t* Row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Width * 3; }
};

// Largest side of a surface; larger requests are refused (hostile picture headers).
inline constexpr std::int32_t kMaxSurfaceSide = 16384;

class TKavSurfaceEngine {
 public:
  TKavSurfaceEngine();
  ~TKavSurfaceEngine();
  TKavSurfaceEngine(const TKavSurfaceEngine&) = delete;
  TKavSurfaceEngine& operator=(const TKavSurfaceEngine&) = delete;

  // ---- [Store] surface records, creation, copies, deletion, loaders -------------
  int GetSurfaceIndex(const std::string& name) const;
  TKavSurface* GetSurface(const std::string& name);
  const TKavSurface* GetSurface(const std::string& name) const;
  int SurfaceCount() const { return static_cast<int>(surfaces_.size()); }
  const TKavSurface& SurfaceAt(int index) const { return surfaces_[static_cast<std::size_t>(index)]; }

  // Creates an empty surface (colour bytes 0); false when the name exists or the size
  // is not 1..kMaxSurfaceSide on both sides.
  bool CreateSurface(const std::string& name, int width, int height, const std::string& sourceName,
                     bool hasAlpha, std::uint8_t alphaFill);
  void DeleteSurface(const std::string& name);
  void GetSurfaceSize(const std::string& name, int& x, int& y) const;
  // ---- [end Store]

  // ---- [Blitting] drawing operations that combine surfaces ---------------------
  void FillSurfaceByValue(const std::string& name, std::uint8_t value);
  // Filled rectangle blended over the colour plane; rect nullptr draws nothing.
  void DrawRectangle(const std::string& dest, const TRect* rect, std::uint32_t color, std::uint8_t alpha);
  // Copies the whole colour plane when both surfaces have the same size.
  void MoveBits(const std::string& src, const std::string& dest);
  // Alpha-blended blit of src (or its srcRect) at (x, y), with global alpha and tint.
  void Draw(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha = 255,
            std::uint32_t tintColor = 0, std::uint8_t tintAmount = 0, const TRect* srcRect = nullptr);
  // ---- [end Blitting]

  // ---- [Rotation] rotation, zoom, bump mapping and shaders ----------------------
  // ---- [end Rotation]

  // ---- [Presentation] the composed frame to the window --------------------------
  // The composed frame goes through a back buffer of 800 x 600 to the window's
  // presenter.
  bool InitDirectDraw(platform::Presenter& presenter, bool fullScreen, int bitsPerPixel);
  void DDrawRelease();
  bool PresentationReady() const;
  // Copies a surface's colour plane into the back buffer (clipped to 800 x 600).
  void DrawToDDrawBack(const std::string& name);
  // Text on the back buffer with the built-in overlay font.
  void OutTextToDDrawSurface(int x, int y, const std::string& text, std::uint32_t color);
  void DDrawBackToPrimary(bool fullScreen);
  const std::vector<std::uint8_t>& BackBuffer() const { return back_; }
  // ---- [end Presentation]

 private:
  std::vector<TKavSurface> surfaces_;
  platform::Presenter* presenter_ = nullptr;
  std::vector<std::uint8_t> back_;
  std::unordered_map<std::string, int> index_;
};

}  // namespace kav
