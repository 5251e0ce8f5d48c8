#pragma once
// Hooks for tests of the SDL window under the dummy video driver: they feed SDL the
// raw events a real desktop would deliver, so the whole translation path is exercised.
namespace platform {

// Resizes the most recently created game window (window pixels).
void SdlTestResizeWindow(int width, int height);
// Queues a mouse motion / button event at window pixel coordinates.
void SdlTestPushMouseMotion(int x, int y);
void SdlTestPushMouseButton(int x, int y, bool down, int clicks);
// Queues a key event for an SDL keycode with an SDL modifier mask.
void SdlTestPushKey(int sdlKeycode, int sdlMod, bool down);
void SdlTestPushText(const char* utf8);
void SdlTestPushFocus(bool gained);

}  // namespace platform
