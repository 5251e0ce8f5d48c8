/*
 * Implements the Window interface on SDL. Raw SDL events are translated into the program's Event
 * values and queued in a deque, which PollEvent and WaitEvent drain before reading SDL again, so
 * one SDL event can yield several Events in order. The window owns an SdlPresenter built on the
 * same SDL window; its destructor releases that presenter before destroying the window and
 * shutting down the video and events subsystems. CreateSdlWindow starts those subsystems,
 * registers one user event type for PostMessage and records the window id for the test hooks.
 */
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/KeyMap.h"
#include "platform/SdlPresenter.h"
#include "platform/Window.h"

namespace platform {

// The id of the last window created, for the test hooks in SdlTestSupport.cpp.
Uint32 g_lastSdlWindowId = 0;

namespace {

// Either side's Shift, Alt or Ctrl sets the bit; other modifiers such as Gui or Caps Lock are
// dropped.
unsigned ShiftState(Uint16 mod) {
  unsigned s = 0;
  if (mod & KMOD_SHIFT) s |= kShift;
  if (mod & KMOD_ALT) s |= kAlt;
  if (mod & KMOD_CTRL) s |= kCtrl;
  return s;
}

// Buttons other than left, right and middle arrive as MouseButton::None.
MouseButton ButtonOf(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::None;
  }
}

// Decodes UTF-8 text input into code points; malformed bytes are skipped.
template <typename Fn>
void ForEachCodePoint(const char* s, Fn&& fn) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    std::uint32_t cp = 0;
    int extra = 0;
    // The lead byte gives the sequence length and its payload bits, and each continuation byte
    // adds six more; e.g. 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (*p < 0x80) cp = *p;
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
    else { ++p; continue; }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i, ++p) {
      // A bad continuation byte, including the terminating NUL, breaks out before it is consumed,
      // so the outer loop restarts on it and never reads past the terminator.
      if ((*p & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (*p & 0x3F);
    }
    if (ok) fn(cp);
  }
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, Uint32 userEvent, bool vsync)
      : window_(w), userEvent_(userEvent), presenter_(w, vsync) {
    // Some drivers (dummy, offscreen, X servers without a window manager) never report
    // focus; the game starts on its first activation, so report one now.
    Event a;
    a.kind = EventKind::Activate;
    pending_.push_back(a);
    // Text input must be on for SDL to deliver the SDL_TEXTINPUT events that become KeyPress
    // characters.
    SDL_StartTextInput();
  }
  ~SdlWindow() override {
    presenter_.Release();
    SDL_DestroyWindow(window_);
    // Pairs with the SDL_InitSubSystem call in CreateSdlWindow.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool PollEvent(Event& e) override {
    for (;;) {
      // Each translated SDL event may add zero, one or several Events, so the loop repeats until
      // something is queued or SDL has nothing left.
      if (TakePending(e)) return true;
      SDL_Event s;
      if (!SDL_PollEvent(&s)) return false;
      Translate(s);
    }
  }

  bool WaitEvent(Event& e) override {
    for (;;) {
      if (TakePending(e)) return true;
      SDL_Event s;
      // SDL_WaitEvent returns 0 only on an error; events that translate to nothing just loop back
      // to wait.
      if (!SDL_WaitEvent(&s)) return false;
      Translate(s);
    }
  }

  void PostMessage(int message) override {
    SDL_Event s;
    SDL_zero(s);
    // The type registered in CreateSdlWindow marks the event as ours; Translate checks it before
    // its switch because a registered type is not a compile-time constant.
    s.type = userEvent_;
    s.user.code = message;
    SDL_PushEvent(&s);
  }

  bool IsActive() const override { return active_; }
  bool IsVisible() const override {
    const Uint32 f = SDL_GetWindowFlags(window_);
    // Visible only when the window is shown and neither hidden nor minimized.
    return (f & SDL_WINDOW_SHOWN) && !(f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  }
  void SetFullScreen(bool on) override {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Leaving full screen also resets the window to 800 x 600, the size the frame is drawn at.
    if (!on) SDL_SetWindowSize(window_, kScreenWidth, kScreenHeight);
  }
  bool IsFullScreen() const override {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }
  void SetPosition(int left, int top) override { SDL_SetWindowPosition(window_, left, top); }
  void Minimize() override { SDL_MinimizeWindow(window_); }
  void ShowNormal() override {
    SDL_ShowWindow(window_);
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }
  void Hide() override { SDL_HideWindow(window_); }
  void ShowSystemCursor(bool show) override {
    if (cursorShown_ == show) return;  // called every frame; SDL redraws on each change
    cursorShown_ = show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
  Presenter& GetPresenter() override { return presenter_; }

 private:
  bool TakePending(Event& e) {
    if (pending_.empty()) return false;
    e = pending_.front();
    pending_.pop_front();
    return true;
  }

  void Push(const Event& e) { pending_.push_back(e); }

  void SetMouse(Event& e, int x, int y) {
    // With a renderer the coordinates are already in the 800 x 600 frame (SDL maps
    // them through the letterbox); in the black bars they fall outside and are clamped.
    e.x = std::clamp(x, 0, kScreenWidth - 1);
    e.y = std::clamp(y, 0, kScreenHeight - 1);
    // The last clamped position is kept for wheel and key events, which this translation gives no
    // position of their own.
    mouseX_ = e.x;
    mouseY_ = e.y;
  }

  void Translate(const SDL_Event& s);
  void TranslateKey(const SDL_KeyboardEvent& k, bool down);
  void TranslateWindow(const SDL_WindowEvent& w);

  SDL_Window* window_;
  Uint32 userEvent_;
  SdlPresenter presenter_;
  std::deque<Event> pending_;
  // Starts true, matching the Activate event the constructor queues.
  bool active_ = true;
  bool cursorShown_ = true;
  int mouseX_ = 0, mouseY_ = 0;
};

void SdlWindow::Translate(const SDL_Event& s) {
  Event e;
  // The modifier state is read when the event is translated, not when it happened; key events
  // overwrite it with the state SDL recorded.
  e.shift = ShiftState(SDL_GetModState());
  if (s.type == userEvent_) {
    e.kind = EventKind::Private;
    e.message = s.user.code;
    return Push(e);
  }
  switch (s.type) {
    case SDL_MOUSEMOTION:
      e.kind = EventKind::MouseMove;
      SetMouse(e, s.motion.x, s.motion.y);
      return Push(e);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.kind = s.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
      e.button = ButtonOf(s.button.button);
      SetMouse(e, s.button.x, s.button.y);
      // A second click sets kDouble on the MouseDown, then a separate DoubleClick follows with the
      // flag cleared; a third click (clicks 3) gets neither.
      if (s.type == SDL_MOUSEBUTTONDOWN && s.button.clicks == 2) e.shift |= kDouble;
      Push(e);
      if (s.type == SDL_MOUSEBUTTONDOWN && s.button.clicks == 2) {
        e.shift &= ~kDouble;
        e.kind = EventKind::DoubleClick;
        Push(e);
      }
      return;
    case SDL_MOUSEWHEEL:
      e.kind = EventKind::MouseWheel;
      // Flipped wheels are negated so that positive always means away from the user; e.g. y = 1
      // with SDL_MOUSEWHEEL_FLIPPED becomes -1.
      e.wheel = s.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -s.wheel.y : s.wheel.y;
      e.x = mouseX_;
      e.y = mouseY_;
      return Push(e);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return TranslateKey(s.key, s.type == SDL_KEYDOWN);
    case SDL_TEXTINPUT:
      // Each code point of the text becomes its own KeyPress carrying the modifier state read
      // above; a two-character string yields two events.
      ForEachCodePoint(s.text.text, [&](std::uint32_t cp) {
        Event c = e;
        c.kind = EventKind::KeyPress;
        c.character = cp;
        Push(c);
      });
      return;
    case SDL_WINDOWEVENT:
      return TranslateWindow(s.window);
    case SDL_QUIT:
      e.kind = EventKind::Close;
      return Push(e);
    default:
      return;
  }
}

void SdlWindow::TranslateKey(const SDL_KeyboardEvent& k, bool down) {
  Event e;
  e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
  e.key = VirtualKeyFromSdl(k.keysym.sym);
  e.shift = ShiftState(k.keysym.mod);
  e.x = mouseX_;
  e.y = mouseY_;
  // Keys that VirtualKeyFromSdl maps to 0 produce no event at all: no KeyDown or KeyUp and no
  // control character.
  if (e.key == 0) return;
  Push(e);
  // Control characters do not come through text input; produce them here.
  if (down) {
    // ControlCharForKey gives 0 for keys that have no control character; their characters arrive
    // through text input instead.
    if (const std::uint32_t c = ControlCharForKey(e.key, (e.shift & kCtrl) != 0)) {
      e.kind = EventKind::KeyPress;
      e.character = c;
      Push(e);
    }
  }
}

void SdlWindow::TranslateWindow(const SDL_WindowEvent& w) {
  Event e;
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      active_ = true;
      e.kind = EventKind::Activate;
      return Push(e);
    case SDL_WINDOWEVENT_FOCUS_LOST:
      active_ = false;
      e.kind = EventKind::Deactivate;
      return Push(e);
    case SDL_WINDOWEVENT_MOVED:
      e.kind = EventKind::Move;
      // For a move, x and y hold the window's new desktop position, not a mouse position.
      e.x = w.data1;
      e.y = w.data2;
      return Push(e);
    case SDL_WINDOWEVENT_CLOSE:
      e.kind = EventKind::Close;
      return Push(e);
    default:
      return;
  }
}

}  // namespace

bool HeadlessVideo() {
  // Before SDL video is started, the SDL_VIDEODRIVER variable is checked instead, so the test also
  // works before any window exists.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

std::unique_ptr<Window> CreateSdlWindow(const WindowOptions& options, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL_Init: ") + SDL_GetError();
    return nullptr;
  }
  // SDL_RegisterEvents returns (Uint32)-1 when no user event types are left; that case is handled
  // like a failed window.
  const Uint32 userEvent = SDL_RegisterEvents(1);
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), options.left, options.top, kScreenWidth,
                                   kScreenHeight, flags);
  if (!w || userEvent == static_cast<Uint32>(-1)) {
    if (error) *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    if (w) SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  g_lastSdlWindowId = SDL_GetWindowID(w);
  // Vsync is always turned off under the dummy or offscreen driver.
  const bool vsync = options.vsync && !HeadlessVideo();
  return std::make_unique<SdlWindow>(w, userEvent, vsync);
}

}  // namespace platform
