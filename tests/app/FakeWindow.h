#pragma once
// A window and presenter that live in memory: events are queued by the test, the
// presented frames are kept for inspection.
#include <bit>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"

// Keeps its back buffer in memory in the format a real display would have (XRGB8888
// at 32 bits, RGB565 at 16, or the masks a test sets), with row padding so that a
// conversion that ignores the pitch shows. Present keeps a copy of the back buffer.
class FakePresenter final : public platform::Presenter {
 public:
  bool Init(bool fullScreen, int bitsPerPixel) override {
    ++initCount;
    lastBitsPerPixel = bitsPerPixel;
    lastFullScreen = fullScreen;
    if ((bitsPerPixel == 32 && fail32) || (bitsPerPixel == 16 && fail16)) {
      error = "no " + std::to_string(bitsPerPixel) + "-bit display";
      return false;
    }
    format = bitsPerPixel == 16 ? platform::PixelFormat{16, 0xF800, 0x07E0, 0x001F}
                                : platform::PixelFormat{32, 0xFF0000, 0x00FF00, 0x0000FF};
    if (custom) format = *custom;
    pitch = 800 * (format.bitsPerPixel / 8) + kPadding;
    back.assign(static_cast<std::size_t>(pitch) * 600, 0xEE);
    ready = true;
    return true;
  }
  void Release() override { ready = false; }
  bool Ready() const override { return ready; }
  platform::PixelFormat Format() const override { return ready ? format : platform::PixelFormat{}; }
  bool Lock(platform::PixelBuffer& b) override {
    if (!ready || failLock) return false;
    ++lockCount;
    b = platform::PixelBuffer{back.data(), pitch, 800, 600};
    return true;
  }
  void Unlock() override { ++unlockCount; }
  bool Present() override {
    ++presentCount;
    frame = back;
    return true;
  }
  bool Restore() override {
    ++restoreCount;
    return ready;
  }
  std::string LastError() const override { return error; }

  // Raw pixel value of the presented frame.
  std::uint32_t Raw(int x, int y) const {
    const std::uint8_t* p = frame.data() + static_cast<std::size_t>(y) * pitch + x * (format.bitsPerPixel / 8);
    return format.bitsPerPixel == 16 ? std::uint32_t(p[0] | p[1] << 8)
                                     : std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
  }
  // Colour of the presented pixel (x, y) as 0x00BBGGRR, each channel widened back to
  // 8 bits by shifting (a 5-bit 31 reads as 248).
  std::uint32_t Pixel(int x, int y) const {
    const std::uint32_t v = Raw(x, y);
    return Channel(v, format.redMask) | Channel(v, format.greenMask) << 8 | Channel(v, format.blueMask) << 16;
  }

  static constexpr int kPadding = 12;
  bool ready = false;
  bool fail32 = false, fail16 = false, failLock = false;
  std::optional<platform::PixelFormat> custom;  // used instead of the usual format
  int initCount = 0, presentCount = 0, lastBitsPerPixel = 0, restoreCount = 0;
  int lockCount = 0, unlockCount = 0;
  bool lastFullScreen = false;
  platform::PixelFormat format;
  int pitch = 0;
  std::string error;
  std::vector<std::uint8_t> back;
  std::vector<std::uint8_t> frame;

 private:
  static std::uint32_t Channel(std::uint32_t v, std::uint32_t mask) {
    if (mask == 0) return 0;
    const std::uint32_t bits = (v & mask) >> std::countr_zero(mask);
    const int width = std::popcount(mask);
    return width >= 8 ? bits >> (width - 8) : bits << (8 - width);
  }
};

class FakeWindow final : public platform::Window {
 public:
  FakeWindow() {
    platform::Event a;
    a.kind = platform::EventKind::Activate;
    events.push_back(a);
  }
  bool PollEvent(platform::Event& e) override {
    if (events.empty()) return false;
    e = events.front();
    events.pop_front();
    return true;
  }
  // A real wait blocks until something arrives; the fake answers an empty queue with
  // a message nobody handles, or with failure when the queue is meant to be broken.
  bool WaitEvent(platform::Event& e) override {
    if (PollEvent(e)) return true;
    if (waitFails) return false;
    e = platform::Event{};
    e.kind = platform::EventKind::Private;
    return true;
  }
  void PostMessage(int message) override {
    platform::Event e;
    e.kind = platform::EventKind::Private;
    e.message = message;
    events.push_back(e);
    posted.push_back(message);
  }
  bool IsActive() const override { return active; }
  bool IsVisible() const override { return visible; }
  void SetFullScreen(bool on) override {
    fullScreen = on;
    ++modeChanges;
  }
  bool IsFullScreen() const override { return fullScreen; }
  void SetPosition(int l, int t) override {
    left = l;
    top = t;
  }
  void Minimize() override {
    visible = false;
    ++minimizeCount;
  }
  void ShowNormal() override { visible = true; }
  void Hide() override { visible = false; }
  void ShowSystemCursor(bool show) override { cursorShown = show; }
  platform::Presenter& GetPresenter() override { return presenter; }

  void Push(platform::EventKind kind, int key = 0, unsigned shift = 0) {
    platform::Event e;
    e.kind = kind;
    e.key = key;
    e.shift = shift;
    events.push_back(e);
  }
  void PushMouse(platform::EventKind kind, int x, int y) {
    platform::Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    events.push_back(e);
  }

  FakePresenter presenter;
  std::deque<platform::Event> events;
  std::vector<int> posted;
  bool waitFails = false;  // WaitEvent reports a broken event queue
  bool active = true, visible = true, fullScreen = false, cursorShown = true;
  int left = 0, top = 0, modeChanges = 0, minimizeCount = 0;
};
