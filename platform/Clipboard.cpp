/*
 * Routes clipboard calls to a clipboard installed through SetClipboard or, by default, to a
 * process-wide SystemClipboard. That clipboard picks SDL's clipboard or an in-memory one on each
 * call, depending on whether SDL video is running.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

namespace platform {

namespace {

// SDL's clipboard while the video subsystem runs, the memory one otherwise.
class SystemClipboard final : public Clipboard {
 public:
  std::string GetText() override {
    // Text set while video was down stays in fallback_ and is not seen once SDL's clipboard
    // answers.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return fallback_.GetText();
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out(text);
    // SDL allocates the returned text, so it is copied before SDL_free releases it.
    SDL_free(text);
    return out;
  }
  void SetText(std::string_view utf8) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      fallback_.SetText(utf8);
      return;
    }
    const std::string text(utf8);  // SDL wants the terminating zero
    SDL_SetClipboardText(text.c_str());
  }

 private:
  MemoryClipboard fallback_;
};

SystemClipboard& System() {
  static SystemClipboard clipboard;
  return clipboard;
}

Clipboard* g_clipboard = nullptr;

}  // namespace

void SetClipboard(Clipboard* clipboard) { g_clipboard = clipboard; }

Clipboard& CurrentClipboard() { return g_clipboard != nullptr ? *g_clipboard : System(); }

}  // namespace platform
