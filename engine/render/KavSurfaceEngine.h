#pragma once
// The surface store: every picture the game shows is a named surface with a colour
// plane (red, green, blue bytes) and an optional alpha plane of the same layout
// (three equal bytes per pixel), both row-major without gaps between rows.
// This file holds the store and the drawing operations the frame needs; loaders and
// the rest of the blitters build on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KavHash.h"

namespace platform {
class Presenter;
}

namespace kav {

class TFileFolder;
class IKavGraphic;
class TKavInterfaceMethods;
class TKavParticleEffect;
class TKavParticleSystem;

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
  // Shader pictures only (CreateShaderOfSurface), otherwise empty: nine weight planes of
  // Width * Height * 3 bytes one after the other, and the filter's result plane.
  std::vector<std::uint8_t> ShaderPlane;  // Width * Height * 27
  std::vector<std::uint8_t> NormalPlane;  // Width * Height * 3

  bool HasAlpha() const { return !Alpha.empty(); }
  std::uint8_t* Row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Width * 3; }
  const std::uint8_t* Row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Width * 3; }
};

// Largest side of a surface; larger requests are refused (hostile picture headers).
inline constexpr std::int32_t kMaxSurfaceSide = 16384;
// Largest area of a surface (8192 x 8192 pixels, 192 MB of colour): a long strip may
// reach the side limit, but a picture announcing more pixels than this is refused
// before anything is allocated for it.
inline constexpr std::int64_t kMaxSurfacePixels = std::int64_t{8192} * 8192;

class TKavSurfaceEngine {
 public:
  static constexpr int kScreenWidth = 800;
  static constexpr int kScreenHeight = 600;

  TKavSurfaceEngine();
  ~TKavSurfaceEngine();
  TKavSurfaceEngine(const TKavSurfaceEngine&) = delete;
  TKavSurfaceEngine& operator=(const TKavSurfaceEngine&) = delete;

  // The drawing interface of the widgets and fonts (KavInterfaces.h), made with the
  // engine; the frame sets its default destination to "MemorySurface".
  std::shared_ptr<IKavGraphic> Renderer() const;
  TKavInterfaceMethods& InterfaceMethods() const { return *interfaceMethods_; }

  // ---- [Store] surface records, creation, copies, deletion, loaders -------------
  int GetSurfaceIndex(const std::string& name) const;
  TKavSurface* GetSurface(const std::string& name);
  const TKavSurface* GetSurface(const std::string& name) const;
  int SurfaceCount() const { return static_cast<int>(surfaces_.size()); }
  const TKavSurface& SurfaceAt(int index) const { return surfaces_[static_cast<std::size_t>(index)]; }

  // Creates an empty surface (colour bytes 0); false when the name exists or the size
  // is not 1..kMaxSurfaceSide on both sides or passes kMaxSurfacePixels.
  bool CreateSurface(const std::string& name, int width, int height, const std::string& sourceName,
                     bool hasAlpha, std::uint8_t alphaFill);
  // A new surface with the source's size and copies of all its planes; SourceName
  // stays empty. False (with a warning) when the source is missing or newName exists.
  bool CreateSurfaceAsCopy(const std::string& newName, const std::string& sourceName);
  // Removes the surface; the last record moves into its slot. Missing names are ignored.
  void DeleteSurface(const std::string& name);
  void GetSurfaceSize(const std::string& name, int& x, int& y) const;
  // The work surface of the rotating blits, "__Rotation_Buffer@#__", alpha plane 0.
  void CreateRotationBuffer(int width, int height);
  // The same, unless it exists (no warning then).
  void EnsureRotationBuffer(int width, int height);

  // Loaders (KavSurfaceLoaders.cpp). Each returns true when the surface was made; any
  // failure leaves the store unchanged (except where noted) and logs one line.
  bool CreateSurfaceByPNGFromFile(const std::string& name, const std::string& path);
  bool CreateSurfaceByPNGFromFileFolder(const std::string& name, const std::string& fileName, TFileFolder& archive);
  bool CreateSurfaceByJPGFromFile(const std::string& name, const std::string& path);
  bool CreateSurfaceByJPGFromFileFolder(const std::string& name, const std::string& fileName, TFileFolder& archive);
  // Colour from a JPEG, alpha from an 8-bit greyscale PNG of the same size. When the
  // PNG is missing or unfit, the JPEG-only surface stays (alpha 255) and false.
  bool CreateSurfaceByJPGPNGFromFileFolder(const std::string& name, const std::string& jpgName,
                                           TFileFolder& archive, const std::string& pngName);
  // The pair stored as fileName with the extensions "._JPG" and "._PNG".
  bool CreateSurfaceByConvolveFromFileFolder(const std::string& name, const std::string& fileName,
                                             TFileFolder& archive);
  // By extension (".png", ".jpg"); false without a word when the name exists.
  bool CreateSurfaceFromFile(const std::string& name, const std::string& path);
  bool CreateSurfaceFromFileFolder(const std::string& name, const std::string& fileName, TFileFolder& archive);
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
  // Additive blit, saturating at 255; arguments as for Draw.
  void DrawAdd(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha = 255,
               std::uint32_t tintColor = 0, std::uint8_t tintAmount = 0, const TRect* srcRect = nullptr);
  // Blits at a sub-pixel position (bilinear four-tap mix; lands one pixel up and left
  // of Draw at whole positions).
  void DrawReal(const std::string& src, const std::string& dest, double x, double y, std::uint8_t alpha = 255,
                std::uint32_t tintColor = 0, std::uint8_t tintAmount = 0, const TRect* srcRect = nullptr);
  void DrawRealAdd(const std::string& src, const std::string& dest, double x, double y, std::uint8_t alpha = 255,
                   std::uint32_t tintColor = 0, std::uint8_t tintAmount = 0, const TRect* srcRect = nullptr);
  // Colour bytes only; alpha of both surfaces ignored / untouched.
  void DrawFlat(const std::string& src, const std::string& dest, int x, int y, const TRect* srcRect = nullptr);
  // DrawFlat with wrap-around (scrolling backgrounds; both surfaces the same size).
  void DrawFlatTile(const std::string& src, const std::string& dest, int offsetX, int offsetY);
  // A box of any size built from the four corners of src.
  void DrawCorners(const std::string& src, const std::string& dest, int x, int y, int width, int height,
                   std::uint8_t alpha = 255, std::uint32_t tintColor = 0, std::uint8_t tintAmount = 0);
  // Anti-aliased lines; row 0 and column 0 of dest are never drawn.
  void DrawLine(const std::string& dest, std::uint8_t alpha, double x1, double y1, double x2, double y2,
                std::uint32_t color);
  void DrawLineAdd(const std::string& dest, std::uint8_t alpha, double x1, double y1, double x2, double y2,
                   std::uint32_t color);
  // Alpha bytes in rect (clipped to the surface; the whole surface when null) := value.
  void FillAlphaChannelByValue(const std::string& name, std::uint8_t value, const TRect* rect = nullptr);
  void CopyAlphaChannel(const std::string& src, const std::string& dest, int x, int y,
                        const TRect* srcRect = nullptr);
  void SwapAlphaChannel(const std::string& name);
  // dest alpha := src alpha blurred by `passes` four-neighbour averages.
  void BlurAlphaChannel(const std::string& src, const std::string& dest, int passes);
  // The same four-neighbour passes over the colour plane and the alpha plane alike
  // (a source without alpha blurs as opaque); dest takes the top-left part, src ==
  // dest allowed. A dest without alpha gets a plane only when src has one.
  void BlurSurface(const std::string& src, const std::string& dest, int passes);
  void BlackAndWhite(const std::string& src, const std::string& dest);
  // Glow or outline of the colour `color` around the shape of src, drawn into dest
  // from its top-left corner (only when low <= mid <= high).
  void DrawFrame(const std::string& src, const std::string& dest, std::uint32_t color, int radius, int low, int mid,
                 int high, std::uint8_t peak, bool withSource);
  void FlipHorizontal(const std::string& name);
  // ---- [end Blitting]

  // ---- [Rotation] rotation, zoom, bump mapping and shaders ----------------------
  // Rotates (degrees, counter-clockwise on screen) and scales all of src about the
  // centre of dest, over all of dest. copy: the colour and alpha of every reached pixel
  // are replaced (preparing the work surface); otherwise blended, dest alpha untouched.
  // A zoom below 0.001 draws nothing.
  void RotoZoomSurface(const std::string& src, const std::string& dest, double angle, double zoom, bool smooth,
                       bool copy);
  // The same for srcRect (whole src when null) into the square of side
  // Trunc(diagonal * zoom) + 1 at (x, y) of dest (centred: moved up and left by half
  // of what the side exceeds the whole src's height and width); only the part inside
  // dest is written.
  void RotoZoomSurfacePos(const std::string& src, const std::string& dest, int x, int y, double angle,
                          double zoom, const TRect* srcRect, bool smooth, bool copy, bool centred);
  // Rewrites the colour plane of a height picture (blue = height) into a normal map:
  // bytes 0 and 1 the signed horizontal and vertical gradients, byte 2 run lengths.
  void ConvertSurfaceToNormalMap(const std::string& name);
  // Shows the light picture, centred at (lightX, lightY) of dest, through the normal
  // map bump (or its srcRect) drawn at (x, y).
  void DrawBumpFlat(const std::string& bump, const std::string& light, const std::string& dest, int x, int y,
                    int lightX, int lightY, const TRect* srcRect = nullptr);
  // Builds the nine 3 x 3 filter weights of every pixel from its colour (red, green:
  // direction; blue: sharpness) and the result plane DrawShader works in.
  void CreateShaderOfSurface(const std::string& name);
  // Filters the part of dest under the shader picture src (or its srcRect) at (x, y)
  // with src's weights and blends the result back with alpha (0 draws nothing).
  void DrawShader(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha,
                  const TRect* srcRect = nullptr);
  // ---- [end Rotation]

  // ---- [Effects] loaded particle effects and named effect lists (KavEffectLists.cpp)
  // A loaded effect (one per "ef*.xml" file, stored under its file name) keeps a
  // running instance, updated and drawn by name, and an untouched master copy that
  // every further instance is made from. Effect lists hold independent instances,
  // each with its own name, start time and offset; updating a list drops the
  // instances that have finished. Misses are logged and ignored.
  bool LoadEffectFromFile(const std::string& effectName, const std::string& path);
  bool LoadEffectFromFileFolder(const std::string& effectName, const std::string& fileName, TFileFolder& archive);
  // list: one file name per line; folder gets a trailing separator when it lacks one.
  void LoadEffectsFromFiles(const std::string& list, const std::string& folder);
  void LoadEffectsFromFileFolder(const std::string& list, TFileFolder& archive);
  // Loads the pictures the effect's systems name (PNG or JPEG by extension) that are
  // not surfaces yet; output mode 2 also builds the picture's shader planes.
  void CreateSurfacesForEffectFromFiles(const std::string& effectName, const std::string& folder);
  void CreateSurfacesForEffectFromFileFolder(const std::string& effectName, TFileFolder& archive);
  void CreateSurfacesForAllEffectsFromFiles(const std::string& folder);
  int GetEffectIndex(const std::string& effectName) const;  // -1 when not loaded
  int EffectCount() const { return static_cast<int>(effects_.size()); }
  TKavParticleEffect* GetEffect(const std::string& effectName) const;  // the running one
  bool IsEffectFinished(const std::string& effectName) const;
  void UpdateEffect(const std::string& effectName, std::uint32_t time);
  // Replaces the running effect by a fresh copy of the master started at `time`.
  void ReStartEffect(const std::string& effectName, std::uint32_t time);
  void DrawEffect(const std::string& effectName, const std::string& destination, int x, int y);
  void SetResourceForEffect(const std::string& effectName, const std::string& key, const std::string& value);
  // The running effect made again from the master, started at the running one's start
  // time and brought to its current time, with the path script in the 2-D piecewise
  // function `function` (the morphs that refer to it follow; a morph's private copy
  // does not). Its offset and picture slots stay. False, with nothing changed, when the
  // effect (warning) or the function is missing or the script makes no path (warning).
  // The master keeps the file's own path, so the next restart brings it back.
  bool SetEffectPath(const std::string& effectName, const std::string& function, const std::string& script);

  void AddEffectList(const std::string& listName);
  void DeleteEffectList(const std::string& listName);
  int GetEffectListIndex(const std::string& listName) const;  // -1 when missing
  void AddEffectToList(const std::string& effectName, const std::string& listName, const std::string& templateName,
                       std::uint32_t startTime, int x, int y);
  // The same with the 2-D piecewise function `function` of the new instance following
  // `script` from its first particle on. Without that function (or when the script makes
  // no path) the instance keeps the file's path and false is returned, with a warning.
  bool AddEffectToListWithPath(const std::string& effectName, const std::string& listName,
                               const std::string& templateName, std::uint32_t startTime, int x, int y,
                               const std::string& function, const std::string& script);
  void DeleteEffectFromList(const std::string& effectName, const std::string& listName);
  void SetPositionForEffectFromList(const std::string& effectName, const std::string& listName, int x, int y);
  void SetResourceForEffectFromList(const std::string& effectName, const std::string& listName,
                                    const std::string& key, const std::string& value);
  // Direct access to an instance (game code reads and changes its state); nullptr
  // when the list or the instance is missing.
  TKavParticleEffect* GetEffectFromList(const std::string& effectName, const std::string& listName) const;
  int EffectListSize(const std::string& listName) const;  // 0 for a missing list
  // Updates every instance that started before `time`, then drops finished ones
  // (the others keep their order).
  void UpdateEffectList(const std::string& listName, std::uint32_t time);
  // Moves every instance of the list `d` ms later in time: its start time and every
  // time it keeps (particles' birth times, last update, path clocks ...), so that after
  // a pause of d ms the list continues exactly where it was. A missing list is ignored.
  // Times wrap at 2^32 ms as the engine's clock does; a d beyond +-(2^32 - 1) is
  // refused with a warning.
  void ShiftEffectList(const std::string& listName, std::int64_t d);
  // Draws, in list order, every instance that started before `time`, moved by (x, y).
  void DrawEffectList(const std::string& listName, const std::string& destination, std::uint32_t time, int x,
                      int y);
  // Draws one particle effect (KavEffectDraw.cpp).
  void DrawParticleEffect(const TKavParticleEffect& effect, const std::string& destination, int x, int y);
  // ---- [end Effects]

  // ---- [Presentation] the composed frame to the window --------------------------
  // The presenter's back buffer (800 x 600, 16 or 32 bits per pixel) receives memory
  // surfaces converted to its format; DDrawBackToPrimary shows it.
  struct TDisplayFormat {
    int BitsPerPixel = 0;  // 0 until DetectPixelFormat has run
    std::uint32_t RMask = 0, GMask = 0, BMask = 0;
    int RShift = 0, GShift = 0, BShift = 0;  // position of each mask's lowest set bit
    int RBits = 0, GBits = 0, BBits = 0;     // bits per channel (always 8 at 32 bpp)
    std::string Name;                        // e.g. "B8G8R8", "B5G6R5"
  };
  // Initialises the presenter; on failure errorText (when given) gets the platform's
  // reason. The frame retries with 16 bits per pixel and calls DetectPixelFormat.
  bool InitDirectDraw(platform::Presenter& presenter, bool fullScreen, int bitsPerPixel,
                      std::string* errorText = nullptr);
  void DetectPixelFormat();
  const TDisplayFormat& DisplayFormat() const { return format_; }
  void DDrawRelease();
  bool PresentationReady() const;
  // Recreates display resources the platform lost while the window was inactive.
  void RestoreDDrawSurfaces();
  // Converts the named surface (or its srcRect) into the back buffer at (x, y),
  // clipped to both; the alpha plane plays no part.
  void DrawToDDrawBack(const std::string& name, int x, int y, const TRect* srcRect);
  void DrawToDDrawBack(const std::string& name) { DrawToDDrawBack(name, 0, 0, nullptr); }
  // Text on the back buffer with the built-in overlay font, about `height` pixels high.
  void OutTextToDDrawSurface(int x, int y, const std::string& text, std::uint32_t color, int height = 24);
  void DDrawBackToPrimary(bool fullScreen);
  // ---- [end Presentation]

 private:
  // Appends a finished record (its name not yet in the store) and indexes it.
  void AddSurface(TKavSurface&& surface);
  // Loader steps (KavSurfaceLoaders.cpp): decode fills a record from a file's bytes.
  using TPictureDecoder = bool (*)(const std::uint8_t* data, std::size_t size, TKavSurface& surface);
  bool LoadPictureFromDisk(const std::string& name, const std::string& path, const char* operation,
                           TPictureDecoder decode);
  bool LoadPictureFromArchive(const std::string& name, const std::string& fileName, TFileFolder& archive,
                              const char* operation, TPictureDecoder decode);
  bool AddDecodedPicture(const std::string& name, const std::string& source, const std::string& text,
                         const std::string* bytes, TPictureDecoder decode);
  bool ApplyGreyMask(const std::string& name, const std::string& text, TFileFolder& archive,
                     const std::string& pngName);

  struct TEffectSlot;
  struct TEffectList;
  TEffectList* FindList(const std::string& listName) const;
  // One new instance of a list; with `function` set, that path function of the instance
  // follows `script` from its first particle on (false when it cannot).
  bool AddEffectInstance(const std::string& effectName, const std::string& listName, const std::string& templateName,
                         std::uint32_t startTime, int x, int y, const std::string& function, const std::string& script);
  bool LoadEffect(const std::string& effectName, const std::string& text, const std::string& ending,
                  const std::function<void(TKavParticleEffect&)>& load);
  void LoadEffectPictures(const std::string& effectName, const std::string& operation, const std::string& args,
                          const std::function<bool(const std::string& picture)>& load);
  void DrawMaskedSystems(const TKavParticleEffect& effect, const std::string& destination, int x, int y);
  void DrawParticleSystem(const TKavParticleSystem& system, const std::string& picture, const std::string& destination,
                          double baseX, double baseY, bool whole);

  std::shared_ptr<TKavInterfaceMethods> interfaceMethods_;
  std::vector<std::unique_ptr<TEffectSlot>> effects_;
  TKavHash effectIndex_;  // loaded effect name -> slot
  std::vector<std::unique_ptr<TEffectList>> lists_;
  TKavHash listIndex_;  // list name -> position in lists_
  std::vector<TKavSurface> surfaces_;
  TKavHash index_;  // surface name -> slot in surfaces_
  platform::Presenter* presenter_ = nullptr;
  TDisplayFormat format_;
};

}  // namespace kav
