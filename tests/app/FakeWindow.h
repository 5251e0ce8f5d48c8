#pragma once
// A window and presenter that live in memory: events are queued by the test, the
// presented frames are kept for inspection.
#include <deque>
#include <vector>

#include "platform/Window.h"

class FakePresenter final : public platform::Presenter {
 public:
  bool Init(bool fullScreen, int bitsPerPixel) override {
    ++initCount;
    lastBitsPerPixel = bitsPerPixel;
    lastFullScreen = fullScreen;
    if (bitsPerPixel == 32 && fail32) return false;
    if (bitsPerPixel == 16 && fail16) return false;
    ready = true;
    return true;
  }
  void Release() override { ready = false; }
  bool Ready() const override { return ready; }
  void Present(const std::uint8_t* rgb, int width, int height) override {
    ++presentCount;
    frame.assign(rgb, rgb + static_cast<std::size_t>(width) * height * 3);
  }

  // Colour of the presented pixel (x, y) as 0x00BBGGRR.
  std::uint32_t Pixel(int x, int y) const {
    const std::uint8_t* p = frame.data() + (static_cast<std::size_t>(y) * 800 + x) * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }

  bool ready = false;
  bool fail32 = false, fail16 = false;
  int initCount = 0, presentCount = 0, lastBitsPerPixel = 0;
  bool lastFullScreen = false;
  std::vector<std::uint8_t> frame;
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
  bool WaitEvent(platform::Event& e) override { return PollEvent(e); }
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
  bool active = true, visible = true, fullScreen = false, cursorShown = true;
  int left = 0, top = 0, modeChanges = 0, minimizeCount = 0;
};
