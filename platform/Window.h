#pragma once
// The game's one window, its events and its presentation, as the rest of the program
// sees them. The SDL implementation lives in SdlWindow.cpp / SdlPresenter.cpp; tests
// use fakes of these interfaces.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

enum class EventKind {
  MouseMove,
  MouseDown,
  MouseUp,
  MouseWheel,
  DoubleClick,
  KeyDown,
  KeyUp,
  KeyPress,     // a character: text input or a control character (8, 9, 13, 27, Ctrl+A..Z = 1..26)
  Activate,
  Deactivate,
  Move,
  Close,
  Private,      // a message the program posted to itself (number in `message`)
};

enum class MouseButton { None, Left, Right, Middle };

// Shift state bits of an event.
inline constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4;
// Set on the press that completes a double click (a DoubleClick event follows it).
inline constexpr unsigned kDouble = 64;

struct Event {
  EventKind kind = EventKind::MouseMove;
  int x = 0, y = 0;               // mouse position in screen coordinates 0..799 x 0..599; window position for Move
  MouseButton button = MouseButton::None;
  int wheel = 0;                  // wheel steps, positive away from the user
  int key = 0;                    // virtual-key number (see KeyMap.h)
  unsigned shift = 0;             // kShift | kAlt | kCtrl
  std::uint32_t character = 0;    // KeyPress: a Unicode code point
  int message = 0;                // Private: the message number
};

// Pixel layout of the display's back buffer: bits per pixel (16 or 32) and the bit
// masks of the three colour channels within one pixel value.
struct PixelFormat {
  int bitsPerPixel = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

// The locked back buffer: `height` rows of `width` pixels, each row `pitch` bytes
// from the previous one.
struct PixelBuffer {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// What the window shows. The presenter owns an 800 x 600 back buffer in the display
// format; the engine converts its frame into it (between Lock and Unlock) and Present
// brings it to the screen, scaled to the window with letterboxing. The back buffer
// keeps its content between frames, so a frame that is not redrawn shows the last
// picture again.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Creates the display resources; bitsPerPixel is 32 or 16. False when impossible
  // (LastError tells why).
  virtual bool Init(bool fullScreen, int bitsPerPixel) = 0;
  virtual void Release() = 0;
  virtual bool Ready() const = 0;
  // Format of the back buffer; bitsPerPixel 0 while not ready.
  virtual PixelFormat Format() const = 0;
  // The back buffer for reading and writing until Unlock; false while not ready.
  virtual bool Lock(PixelBuffer& buffer) = 0;
  virtual void Unlock() = 0;
  // The back buffer to the screen; false when it could not be shown (a missed frame).
  virtual bool Present() = 0;
  // Recreates display resources the platform has lost (device reset, mode change)
  // and keeps the back buffer's content. True when the presenter is ready afterwards.
  virtual bool Restore() = 0;
  // The platform's text for the last failure, empty when there was none.
  virtual std::string LastError() const = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  // Next pending event without waiting; false when there is none.
  virtual bool PollEvent(Event& e) = 0;
  // Blocks until an event arrives (used while the game is inactive).
  virtual bool WaitEvent(Event& e) = 0;
  // Queues a Private event with the given number, handled in order with the others.
  virtual void PostMessage(int message) = 0;
  virtual bool IsActive() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;  // desktop full screen; the display mode never changes
  virtual bool IsFullScreen() const = 0;
  virtual void SetPosition(int left, int top) = 0;
  virtual void Minimize() = 0;
  virtual void ShowNormal() = 0;
  virtual void Hide() = 0;
  virtual void ShowSystemCursor(bool show) = 0;
  virtual Presenter& GetPresenter() = 0;
};

struct WindowOptions {
  std::string title = "Tavorin";
  int left = 100, top = 100;
  bool fullScreen = false;
  bool vsync = true;  // forced off under the dummy video driver
};

// Creates the SDL window. nullptr (with error set) when SDL cannot start.
std::unique_ptr<Window> CreateSdlWindow(const WindowOptions& options, std::string* error);

// True when SDL runs with the dummy or offscreen video driver (tests, CI).
bool HeadlessVideo();

}  // namespace platform
