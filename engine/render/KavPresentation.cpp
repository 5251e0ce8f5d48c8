// Presentation: the composed frame, through the back buffer, to the window.
#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/render/DebugFont.h"
#include "engine/render/KavSurfaceEngine.h"
#include "platform/Window.h"

namespace kav {

namespace {
const char* kClass = "TKavSurfaceEngine.";
}  // namespace

bool TKavSurfaceEngine::InitDirectDraw(platform::Presenter& presenter, bool fullScreen, int bitsPerPixel) {
  DDrawRelease();
  if (!presenter.Init(fullScreen, bitsPerPixel)) return false;
  presenter_ = &presenter;
  back_.assign(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight * 3, 0);
  return true;
}

void TKavSurfaceEngine::DDrawRelease() {
  if (presenter_) presenter_->Release();
  presenter_ = nullptr;
}

bool TKavSurfaceEngine::PresentationReady() const { return presenter_ && presenter_->Ready(); }

void TKavSurfaceEngine::DrawToDDrawBack(const std::string& name) {
  if (back_.empty()) return;
  const TKavSurface* s = GetSurface(name);
  if (!s) {
    LogEngine().AddWarning(std::string(kClass) + "DrawToDDrawBack(" + name + ") - Surface does not exists!");
    return;
  }
  const int w = std::min(s->Width, platform::kScreenWidth);
  const int h = std::min(s->Height, platform::kScreenHeight);
  for (int y = 0; y < h; ++y)
    std::copy_n(s->Row(y), w * 3, back_.data() + static_cast<std::size_t>(y) * platform::kScreenWidth * 3);
}

void TKavSurfaceEngine::OutTextToDDrawSurface(int x, int y, const std::string& text, std::uint32_t color) {
  if (back_.empty()) return;
  // Scale 3 with a bold stroke gives glyphs about 24 pixels high, like the overlay's
  // original 24-unit text.
  DrawDebugText(RgbView{back_.data(), platform::kScreenWidth, platform::kScreenHeight}, x, y, text, color, 3, true);
}

void TKavSurfaceEngine::DDrawBackToPrimary(bool /*fullScreen: the presenter letterboxes either way*/) {
  if (PresentationReady()) presenter_->Present(back_.data(), platform::kScreenWidth, platform::kScreenHeight);
}

}  // namespace kav
