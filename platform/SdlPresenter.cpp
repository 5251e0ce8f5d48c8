#include "platform/SdlPresenter.h"

#include <cstdio>

namespace platform {

void ConvertRowToXrgb8888(const std::uint8_t* rgb, std::uint32_t* out, int width) {
  for (int i = 0; i < width; ++i, rgb += 3)
    out[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
}

void ConvertRowToRgb565(const std::uint8_t* rgb, std::uint16_t* out, int width) {
  for (int i = 0; i < width; ++i, rgb += 3)
    out[i] = static_cast<std::uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}

bool SdlPresenter::Init(bool /*fullScreen: the window owns the mode*/, int bitsPerPixel) {
  Release();
  bitsPerPixel_ = bitsPerPixel == 16 ? 16 : 32;
  renderer_ = SDL_CreateRenderer(window_, -1, vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!renderer_) {
    std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
    return false;
  }
  SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
  const Uint32 format = bitsPerPixel_ == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (!texture_) {
    std::fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
    Release();
    return false;
  }
  return true;
}

void SdlPresenter::Release() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

void SdlPresenter::Present(const std::uint8_t* rgb, int width, int height) {
  if (!texture_ || width != kScreenWidth || height != kScreenHeight) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  auto* dst = static_cast<std::uint8_t*>(pixels);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = rgb + static_cast<std::size_t>(y) * width * 3;
    std::uint8_t* row = dst + static_cast<std::size_t>(y) * pitch;
    if (bitsPerPixel_ == 16)
      ConvertRowToRgb565(src, reinterpret_cast<std::uint16_t*>(row), width);
    else
      ConvertRowToXrgb8888(src, reinterpret_cast<std::uint32_t*>(row), width);
  }
  SDL_UnlockTexture(texture_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace platform
