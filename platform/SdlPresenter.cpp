/*
 * Shows a fixed-size software frame through an SDL renderer. The caller draws into a back buffer
 * held in memory, 16-bit RGB565 or 32-bit RGB888, that Lock hands out. Present uploads that buffer
 * into a streaming texture and draws it at the renderer's logical size. An event watch notes when
 * the device or its targets are reset, and the next Present then builds a new texture first. Init
 * starts by calling Release, so it can run again on the same object.
 */
#include "platform/SdlPresenter.h"

namespace platform {

// Keeps SDL's own message after the failing call's name.
void SdlPresenter::Fail(const char* what) { lastError_ = std::string(what) + ": " + SDL_GetError(); }

// Runs inside SDL's event pumping on the main thread; only notes the loss.
int SdlPresenter::OnEvent(void* self, SDL_Event* event) {
  if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET)
    static_cast<SdlPresenter*>(self)->lost_ = true;
  return 1;
}

bool SdlPresenter::Init(bool /*fullScreen: the window owns the mode*/, int bitsPerPixel) {
  Release();
  lastError_.clear();
  // Any depth other than 16 selects RGB888, which takes 4 bytes per pixel.
  textureFormat_ = bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  renderer_ = SDL_CreateRenderer(window_, -1, vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!renderer_) {
    Fail("SDL_CreateRenderer");
    return false;
  }
  // The texture is scaled to the window at this logical size, with the rest of the window left as
  // bars.
  SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
  pitch_ = kScreenWidth * SDL_BYTESPERPIXEL(textureFormat_);
  back_.assign(static_cast<std::size_t>(pitch_) * kScreenHeight, 0);
  if (!CreateTexture()) {
    // The message is kept across Release, which frees the renderer.
    const std::string error = lastError_;
    Release();
    lastError_ = error;
    return false;
  }
  // The watch is added only after success, so a failed Init leaves no callback holding this
  // pointer.
  SDL_AddEventWatch(&SdlPresenter::OnEvent, this);
  watching_ = true;
  return true;
}

bool SdlPresenter::CreateTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (!texture_) Fail("SDL_CreateTexture");
  // lost_ is cleared even when creation fails.
  lost_ = false;
  return texture_ != nullptr;
}

void SdlPresenter::Release() {
  if (watching_) SDL_DelEventWatch(&SdlPresenter::OnEvent, this);
  watching_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  back_.clear();
  pitch_ = 0;
  lost_ = false;
}

PixelFormat SdlPresenter::Format() const {
  PixelFormat f;
  if (!texture_) return f;
  Uint32 format = 0;
  if (SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr) != 0) return f;
  int bpp = 0;
  Uint32 a = 0;
  if (!SDL_PixelFormatEnumToMasks(format, &bpp, &f.redMask, &f.greenMask, &f.blueMask, &a)) return PixelFormat{};
  // XRGB8888 counts 24 significant bits but occupies 32 per pixel.
  f.bitsPerPixel = SDL_BYTESPERPIXEL(format) * 8;
  return f;
}

bool SdlPresenter::Lock(PixelBuffer& buffer) {
  if (!Ready()) return false;
  // The back buffer does not depend on the texture, so drawing works while the texture is lost.
  buffer.pixels = back_.data();
  buffer.pitch = pitch_;
  buffer.width = kScreenWidth;
  buffer.height = kScreenHeight;
  return true;
}

bool SdlPresenter::Restore() {
  if (!renderer_) return false;
  return CreateTexture();
}

bool SdlPresenter::Present() {
  if (lost_ && !Restore()) return false;
  if (!texture_) return false;
  if (SDL_UpdateTexture(texture_, nullptr, back_.data(), pitch_) != 0) {
    Fail("SDL_UpdateTexture");
    return false;
  }
  // Clearing to black fills the bars around the scaled frame.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) {
    Fail("SDL_RenderCopy");
    // lost_ makes the next Present call Restore before uploading.
    lost_ = true;  // try a fresh texture next time
    return false;
  }
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace platform
