#pragma once
// Presentation through SDL_Renderer. The back buffer is a block of memory in the
// display format (XRGB8888 for 32 bits per pixel, RGB565 for 16) that keeps its
// content between frames; Present uploads it into one streaming texture of 800 x 600
// and shows that letterboxed with SDL_RenderSetLogicalSize, so the frame keeps its
// shape at any window size.
//
// When SDL reports that the render device was reset, the texture is recreated before
// the next Present; Restore does the same on request.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

class SdlPresenter final : public Presenter {
 public:
  SdlPresenter(SDL_Window* window, bool vsync) : window_(window), vsync_(vsync) {}
  ~SdlPresenter() override { Release(); }
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  bool Init(bool fullScreen, int bitsPerPixel) override;
  void Release() override;
  bool Ready() const override { return texture_ != nullptr; }
  PixelFormat Format() const override;
  bool Lock(PixelBuffer& buffer) override;
  void Unlock() override {}
  bool Present() override;
  bool Restore() override;
  std::string LastError() const override { return lastError_; }

 private:
  static int OnEvent(void* self, SDL_Event* event);
  bool CreateTexture();
  void Fail(const char* what);

  SDL_Window* window_;
  bool vsync_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  int pitch_ = 0;
  std::vector<std::uint8_t> back_;
  bool lost_ = false;     // the render device was reset; the texture must be recreated
  bool watching_ = false;  // OnEvent is installed
  std::string lastError_;
};

}  // namespace platform
