// The SDL window under the dummy video driver: SDL events in, the game's events out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/SdlTestSupport.h"
#include "platform/Window.h"

namespace {

using platform::Event;
using platform::EventKind;

// Each test gets a fresh window with default options and a presenter set up at 32 bits per pixel;
// a failed assertion in SetUp stops the test before its body runs.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_ = platform::CreateSdlWindow(platform::WindowOptions{}, &error);
    ASSERT_NE(window_, nullptr) << error;
    ASSERT_TRUE(window_->GetPresenter().Init(false, 32));
  }

  // Polls until the window reports no more events and returns them in arrival order; tests call it
  // first to throw away events left by creation or a resize.
  std::vector<Event> Drain() {
    std::vector<Event> out;
    Event e;
    while (window_->PollEvent(e)) out.push_back(e);
    return out;
  }

  // Mouse events among the drained ones.
  std::vector<Event> DrainMouse() {
    std::vector<Event> out;
    for (const Event& e : Drain())
      if (e.kind == EventKind::MouseMove || e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp ||
          e.kind == EventKind::DoubleClick)
        out.push_back(e);
    return out;
  }

  std::unique_ptr<platform::Window> window_;
};

// Creation itself queues events, and the first of them must be Activate; HeadlessVideo confirms
// the dummy driver is in use.
TEST_F(SdlWindowTest, ReportsOneActivationAfterCreationAndIsActive) {
  const std::vector<Event> events = Drain();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, EventKind::Activate);
  EXPECT_TRUE(window_->IsActive());
  EXPECT_TRUE(platform::HeadlessVideo());
}

struct MouseCase {
  int windowW, windowH;  // window size in pixels
  int x, y;              // pointer in window pixels
  int expectX, expectY;  // in the 800 x 600 frame
};

TEST_F(SdlWindowTest, MouseIsMappedThroughTheLetterboxAndClamped) {
  // 1600 x 900: the frame is scaled by 1.5 to 1200 x 900 with 200-pixel bars at the
  // sides. 800 x 1200: scaled by 1 with 300-pixel bars above and below.
  const MouseCase cases[] = {
      {800, 600, 0, 0, 0, 0},           {800, 600, 799, 599, 799, 599},   {800, 600, 400, 300, 400, 300},
      {1600, 900, 800, 450, 400, 300},  {1600, 900, 200, 0, 0, 0},        {1600, 900, 1399, 899, 799, 599},
      {1600, 900, 50, 450, 0, 300},     {1600, 900, 1590, 450, 799, 300}, {1600, 900, 500, 300, 200, 200},
      {800, 1200, 400, 300, 400, 0},    {800, 1200, 400, 250, 400, 0},    {800, 1200, 400, 1000, 400, 599},
      {800, 1200, 10, 600, 10, 300},
  };
  for (const MouseCase& c : cases) {
    // The resize's own events are drained first, so exactly one mouse event should remain for the
    // pushed motion.
    platform::SdlTestResizeWindow(c.windowW, c.windowH);
    Drain();
    platform::SdlTestPushMouseMotion(c.x, c.y);
    const std::vector<Event> got = DrainMouse();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, c.expectX) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
    EXPECT_EQ(got[0].y, c.expectY) << c.windowW << "x" << c.windowH << " at " << c.x << "," << c.y;
  }
}

// The third push repeats the press with 2 as its last argument; that press must yield both a
// MouseDown and a DoubleClick with the left button at the same point.
TEST_F(SdlWindowTest, SecondClickOfADoubleClickAlsoReportsDoubleClick) {
  Drain();
  platform::SdlTestPushMouseButton(10, 20, true, 1);
  platform::SdlTestPushMouseButton(10, 20, false, 1);
  platform::SdlTestPushMouseButton(10, 20, true, 2);
  const std::vector<Event> got = DrainMouse();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, EventKind::MouseDown);
  EXPECT_EQ(got[1].kind, EventKind::MouseUp);
  EXPECT_EQ(got[2].kind, EventKind::MouseDown);
  EXPECT_EQ(got[3].kind, EventKind::DoubleClick);
  EXPECT_EQ(got[3].button, platform::MouseButton::Left);
  EXPECT_EQ(got[3].x, 10);
  EXPECT_EQ(got[3].y, 20);
}

// Seven events in all: Ctrl+c gives KeyDown with upper-case C and a KeyPress of control code 3;
// Enter gives KeyDown, KeyPress 13 and KeyUp; the text gives one KeyPress per character, with the
// two-byte sequence arriving as the single code 0xE9.
TEST_F(SdlWindowTest, KeysGiveVirtualKeysControlCharactersAndText) {
  Drain();
  const int kCtrlMod = 0x0040;                 // KMOD_LCTRL
  platform::SdlTestPushKey('c', kCtrlMod, true);
  platform::SdlTestPushKey(13, 0, true);       // Enter
  platform::SdlTestPushKey(13, 0, false);
  platform::SdlTestPushText("a\xC3\xA9");      // "a" and e-acute
  std::vector<Event> got;
  for (const Event& e : Drain())
    if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp || e.kind == EventKind::KeyPress) got.push_back(e);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0].kind, EventKind::KeyDown);
  EXPECT_EQ(got[0].key, 'C');
  EXPECT_TRUE(got[0].shift & platform::kCtrl);
  EXPECT_EQ(got[1].kind, EventKind::KeyPress);
  EXPECT_EQ(got[1].character, 3u);
  EXPECT_EQ(got[2].key, 13);
  EXPECT_EQ(got[3].character, 13u);
  EXPECT_EQ(got[4].kind, EventKind::KeyUp);
  EXPECT_EQ(got[5].character, static_cast<std::uint32_t>('a'));
  EXPECT_EQ(got[6].character, 0xE9u);
}

// Messages posted to the window are queued among the SDL events in posting order; losing focus
// becomes Deactivate and clears IsActive, and regaining it gives Activate.
TEST_F(SdlWindowTest, PrivateMessagesArriveInOrderWithOtherEvents) {
  Drain();
  platform::SdlTestPushMouseMotion(5, 5);
  window_->PostMessage(1224);
  platform::SdlTestPushFocus(false);
  window_->PostMessage(1225);
  std::vector<Event> got = Drain();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, EventKind::MouseMove);
  EXPECT_EQ(got[1].kind, EventKind::Private);
  EXPECT_EQ(got[1].message, 1224);
  EXPECT_EQ(got[2].kind, EventKind::Deactivate);
  EXPECT_EQ(got[3].message, 1225);
  EXPECT_FALSE(window_->IsActive());
  platform::SdlTestPushFocus(true);
  got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, EventKind::Activate);
  EXPECT_TRUE(window_->IsActive());
}

// The back buffer's format is what the texture really holds, and the back buffer keeps
// its content through presents and restores.
TEST_F(SdlWindowTest, PresenterReportsItsFormatAndKeepsTheBackBuffer) {
  struct FormatCase {
    int bitsPerPixel;
    platform::PixelFormat expected;
    int minPitch;
  };
  // 32 bits expects 8-bit masks and 16 bits expects 5-6-5 masks; minPitch is 800 pixels times the
  // bytes per pixel, and the real pitch may be larger.
  const FormatCase cases[] = {
      {32, {32, 0xFF0000, 0x00FF00, 0x0000FF}, 800 * 4},
      {16, {16, 0xF800, 0x07E0, 0x001F}, 800 * 2},
  };
  platform::Presenter& p = window_->GetPresenter();
  for (const FormatCase& c : cases) {
    // Init is called again on an already initialized presenter, so each case also checks that it
    // succeeds with the new depth.
    ASSERT_TRUE(p.Init(false, c.bitsPerPixel)) << p.LastError();
    const platform::PixelFormat f = p.Format();
    EXPECT_EQ(f.bitsPerPixel, c.expected.bitsPerPixel);
    EXPECT_EQ(f.redMask, c.expected.redMask);
    EXPECT_EQ(f.greenMask, c.expected.greenMask);
    EXPECT_EQ(f.blueMask, c.expected.blueMask);
    platform::PixelBuffer b;
    ASSERT_TRUE(p.Lock(b));
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(b.width, 800);
    EXPECT_EQ(b.height, 600);
    EXPECT_GE(b.pitch, c.minPitch);
    b.pixels[0] = 0x5A;
    // Rows are stepped by the real pitch, since padding can make a row wider than minPitch.
    b.pixels[static_cast<std::size_t>(599) * b.pitch + c.minPitch - 1] = 0xA5;  // last byte of the last pixel
    p.Unlock();
    // The bytes written before Present, Restore and a second Present must read back unchanged
    // after locking again.
    EXPECT_TRUE(p.Present());
    EXPECT_TRUE(p.Restore());
    EXPECT_TRUE(p.Present());
    platform::PixelBuffer again;
    ASSERT_TRUE(p.Lock(again));
    EXPECT_EQ(again.pixels[0], 0x5A);
    EXPECT_EQ(again.pixels[static_cast<std::size_t>(599) * again.pitch + c.minPitch - 1], 0xA5);
    p.Unlock();
  }
  // After Release every call fails and Format reports 0 bits per pixel.
  p.Release();
  EXPECT_FALSE(p.Ready());
  platform::PixelBuffer none;
  EXPECT_FALSE(p.Lock(none));
  EXPECT_FALSE(p.Present());
  EXPECT_FALSE(p.Restore());
  EXPECT_EQ(p.Format().bitsPerPixel, 0);
}

}  // namespace
