// The surface store: records in an array, found by name through the hash index.
#include "engine/render/KavSurfaceEngine.h"

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavEffectStore.h"
#include "engine/render/KavInterfaceMethods.h"

namespace kav {

namespace {
// Prefix of every warning this store logs, so each line names the class and the method that
// failed.
const char* kClass = "TKavSurfaceEngine.";
// The rotation work surface lives in the same store as every other surface, so it is looked up,
// sized and deleted by this name like any other.
const char* kRotationBuffer = "__Rotation_Buffer@#__";
}  // namespace

// The drawing interface is made with a pointer back to this engine; Renderer() hands out shared
// ownership of it.
TKavSurfaceEngine::TKavSurfaceEngine() : interfaceMethods_(std::make_shared<TKavInterfaceMethods>(this)) {
  LogEngine().AddHint("TKavSurfaceEngine Created!");
}

// The presenter belongs to the window, which may already be gone; the frame releases
// the presentation (DDrawRelease) before it destroys the engine. Holders of the
// drawing interface may outlive the engine: it is detached, so their calls do nothing.
TKavSurfaceEngine::~TKavSurfaceEngine() {
  interfaceMethods_->Detach();
  LogEngine().AddHint("TKavSurfaceEngine Destroyed!");
}

std::shared_ptr<IKavGraphic> TKavSurfaceEngine::Renderer() const { return interfaceMethods_; }

// Every lookup goes through the hash index; a name that is not stored yields -1.
int TKavSurfaceEngine::GetSurfaceIndex(const std::string& name) const { return index_.ValueOf(name, -1); }

TKavSurface* TKavSurfaceEngine::GetSurface(const std::string& name) {
  const int i = GetSurfaceIndex(name);
  // The pointer aims into surfaces_, so any later AddSurface (the vector may reallocate) or
  // DeleteSurface (a record moves into another slot) can leave it dangling.
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

const TKavSurface* TKavSurfaceEngine::GetSurface(const std::string& name) const {
  const int i = GetSurfaceIndex(name);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

bool TKavSurfaceEngine::CreateSurface(const std::string& name, int width, int height,
                                      const std::string& sourceName, bool hasAlpha,
                                      std::uint8_t alphaFill) {
  // The name is checked before the size, so a duplicate with a bad size logs only the duplicate
  // warning.
  if (GetSurfaceIndex(name) >= 0) {
    LogEngine().AddWarning(std::string(kClass) + "CreateSurface(" + name + ",...) - Surface already exists!");
    return false;
  }
  // The area is multiplied in 64 bits to avoid int overflow: 16384 x 4096 = 67,108,864 equals the
  // limit and passes, while 16384 x 16384 is refused.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      std::int64_t{width} * height > kMaxSurfacePixels) {
    LogEngine().AddWarning(std::string(kClass) + "CreateSurface(" + name + ",...) - Bad surface size!");
    return false;
  }
  TKavSurface s;
  s.Name = name;
  s.SourceName = sourceName;
  s.Width = width;
  s.Height = height;
  // Both sides are at most kMaxSurfaceSide, so the product fits comfortably.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  // Three bytes per pixel: an 800 x 600 surface gets 1,440,000 zeroed colour bytes.
  s.Pixels.assign(bytes, 0);
  // Without hasAlpha the alpha plane stays empty, so HasAlpha() reports false.
  if (hasAlpha) s.Alpha.assign(bytes, alphaFill);
  AddSurface(std::move(s));
  return true;
}

bool TKavSurfaceEngine::CreateSurfaceAsCopy(const std::string& newName, const std::string& sourceName) {
  const std::string text = std::string(kClass) + "CreateSurfaceAsCopy(" + newName + "," + sourceName + ") - ";
  const TKavSurface* source = GetSurface(sourceName);
  if (!source) {
    LogEngine().AddWarning(text + "Surface does not exists!");
    return false;
  }
  if (GetSurfaceIndex(newName) >= 0) {
    LogEngine().AddWarning(text + "Surface already exists!");
    return false;
  }
  // The copy is taken before AddSurface, because push_back may reallocate surfaces_ and invalidate
  // source.
  TKavSurface copy = *source;  // every plane the source has
  copy.Name = newName;
  copy.SourceName.clear();
  AddSurface(std::move(copy));
  return true;
}

void TKavSurfaceEngine::AddSurface(TKavSurface&& surface) {
  surfaces_.push_back(std::move(surface));
  try {
    // The new record is the back element, so its slot is size - 1.
    index_.Add(surfaces_.back().Name, static_cast<int>(surfaces_.size()) - 1);
  } catch (...) {
    surfaces_.pop_back();  // array and index stay in step
    throw;
  }
}

void TKavSurfaceEngine::DeleteSurface(const std::string& name) {
  const int i = GetSurfaceIndex(name);
  if (i < 0) return;
  // Example: with five surfaces, deleting slot 1 moves record 4 into slot 1, registers its name
  // there, and pop_back leaves four records.
  index_.Delete(name);
  const auto last = static_cast<int>(surfaces_.size()) - 1;
  if (i != last) {
    surfaces_[static_cast<std::size_t>(i)] = std::move(surfaces_.back());
    index_.Add(surfaces_[static_cast<std::size_t>(i)].Name, i);
  }
  surfaces_.pop_back();
}

void TKavSurfaceEngine::GetSurfaceSize(const std::string& name, int& x, int& y) const {
  const TKavSurface* s = GetSurface(name);
  if (!s) {
    // A missing surface reports a size of 0 x 0, besides the warning.
    x = y = 0;
    LogEngine().AddWarning(std::string(kClass) + "GetSurfaceSize(" + name + ") - Surface does not exists!");
    return;
  }
  x = s->Width;
  y = s->Height;
}

void TKavSurfaceEngine::CreateRotationBuffer(int width, int height) {
  // The buffer has no source name and its alpha plane is filled with 0; if it already exists,
  // CreateSurface logs a warning and changes nothing.
  CreateSurface(kRotationBuffer, width, height, "", true, 0);
}

void TKavSurfaceEngine::EnsureRotationBuffer(int width, int height) {
  // An existing buffer keeps its old size, even when width and height differ from it.
  if (GetSurfaceIndex(kRotationBuffer) < 0) CreateRotationBuffer(width, height);
}

}  // namespace kav
