/*
 * Builds synthetic SDL events addressed to the window whose id CreateSdlWindow last stored, and
 * queues them with SDL_PushEvent. The window's own PollEvent and WaitEvent then translate them
 * exactly like desktop input. Resizing instead acts on the real window and pumps events so that
 * SDL queues the window events that follow from it.
 */
#include "platform/SdlTestSupport.h"

#include <SDL.h>

#include <cstring>

namespace platform {

// Set by CreateSdlWindow.
extern Uint32 g_lastSdlWindowId;

namespace {
// Null when no live window has the stored id, in which case resizing does nothing.
SDL_Window* LastWindow() { return SDL_GetWindowFromID(g_lastSdlWindowId); }
}  // namespace

void SdlTestResizeWindow(int width, int height) {
  if (SDL_Window* w = LastWindow()) {
    SDL_SetWindowSize(w, width, height);
    SDL_PumpEvents();
  }
}

void SdlTestPushMouseMotion(int x, int y) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = g_lastSdlWindowId;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void SdlTestPushMouseButton(int x, int y, bool down, int clicks) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = g_lastSdlWindowId;
  e.button.button = SDL_BUTTON_LEFT;
  // A clicks count of 2 is what SdlWindow turns into an extra DoubleClick after the press.
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void SdlTestPushKey(int sdlKeycode, int sdlMod, bool down) {
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = g_lastSdlWindowId;
  e.key.keysym.sym = sdlKeycode;
  e.key.keysym.mod = static_cast<Uint16>(sdlMod);
  SDL_PushEvent(&e);
}

void SdlTestPushText(const char* utf8) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  e.text.windowID = g_lastSdlWindowId;
  // Copies at most one byte less than the text buffer; because SDL_zero cleared it, the last byte
  // stays a terminator and longer input is cut off.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

void SdlTestPushFocus(bool gained) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = g_lastSdlWindowId;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
}

}  // namespace platform
