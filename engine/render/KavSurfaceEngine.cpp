#include "engine/render/KavSurfaceEngine.h"

#include "engine/core/KavLogEngine.h"

namespace kav {

namespace {
const char* kClass = "TKavSurfaceEngine.";
}  // namespace

TKavSurfaceEngine::TKavSurfaceEngine() { LogEngine().AddHint("TKavSurfaceEngine Created!"); }

TKavSurfaceEngine::~TKavSurfaceEngine() { LogEngine().AddHint("TKavSurfaceEngine Destroyed!"); }

int TKavSurfaceEngine::GetSurfaceIndex(const std::string& name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

TKavSurface* TKavSurfaceEngine::GetSurface(const std::string& name) {
  const int i = GetSurfaceIndex(name);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

const TKavSurface* TKavSurfaceEngine::GetSurface(const std::string& name) const {
  const int i = GetSurfaceIndex(name);
  return i < 0 ? nullptr : &surfaces_[static_cast<std::size_t>(i)];
}

bool TKavSurfaceEngine::CreateSurface(const std::string& name, int width, int height,
                                      const std::string& sourceName, bool hasAlpha,
                                      std::uint8_t alphaFill) {
  if (GetSurfaceIndex(name) >= 0) {
    LogEngine().AddWarning(std::string(kClass) + "CreateSurface(" + name + ",...) - Surface already exists!");
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    LogEngine().AddWarning(std::string(kClass) + "CreateSurface(" + name + ",...) - Bad surface size!");
    return false;
  }
  TKavSurface s;
  s.Name = name;
  s.SourceName = sourceName;
  s.Width = width;
  s.Height = height;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  s.Pixels.assign(bytes, 0);
  if (hasAlpha) s.Alpha.assign(bytes, alphaFill);
  index_[name] = static_cast<int>(surfaces_.size());
  surfaces_.push_back(std::move(s));
  return true;
}

void TKavSurfaceEngine::DeleteSurface(const std::string& name) {
  const int i = GetSurfaceIndex(name);
  if (i < 0) return;
  index_.erase(name);
  const auto last = static_cast<int>(surfaces_.size()) - 1;
  if (i != last) {
    surfaces_[static_cast<std::size_t>(i)] = std::move(surfaces_.back());
    index_[surfaces_[static_cast<std::size_t>(i)].Name] = i;
  }
  surfaces_.pop_back();
}

void TKavSurfaceEngine::GetSurfaceSize(const std::string& name, int& x, int& y) const {
  const TKavSurface* s = GetSurface(name);
  if (!s) {
    x = y = 0;
    LogEngine().AddWarning(std::string(kClass) + "GetSurfaceSize(" + name + ") - Surface does not exists!");
    return;
  }
  x = s->Width;
  y = s->Height;
}

}  // namespace kav
