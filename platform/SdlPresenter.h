#pragma once
// Presentation through SDL_Renderer: one streaming texture of 800 x 600 in the display
// format (XRGB8888 for 32 bits per pixel, RGB565 for 16), letterboxed with
// SDL_RenderSetLogicalSize so the frame keeps its shape at any window size.
#include <SDL.h>

#include "platform/Window.h"

namespace platform {

class SdlPresenter final : public Presenter {
 public:
  SdlPresenter(SDL_Window* window, bool vsync) : window_(window), vsync_(vsync) {}
  ~SdlPresenter() override { Release(); }

  bool Init(bool fullScreen, int bitsPerPixel) override;
  void Release() override;
  bool Ready() const override { return texture_ != nullptr; }
  void Present(const std::uint8_t* rgb, int width, int height) override;

 private:
  SDL_Window* window_;
  bool vsync_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int bitsPerPixel_ = 32;
};

// Row conversions from 24-bit RGB to the texture formats.
void ConvertRowToXrgb8888(const std::uint8_t* rgb, std::uint32_t* out, int width);
void ConvertRowToRgb565(const std::uint8_t* rgb, std::uint16_t* out, int width);

}  // namespace platform
