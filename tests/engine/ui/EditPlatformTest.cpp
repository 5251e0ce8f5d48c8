// The edit box fed by the real platform window (SDL's dummy video driver): text input
// and key presses become the game's events, and copying goes through the system
// clipboard.
#include <gtest/gtest.h>

#include "engine/ui/KavEdit.h"
#include "platform/Clipboard.h"
#include "platform/SdlTestSupport.h"
#include "platform/Window.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace kav::test {
namespace {

constexpr int kSdlBackspace = 8;
constexpr int kSdlLeft = (1 << 30) | 80;  // SDLK_LEFT
constexpr int kShiftMod = 0x0001;         // KMOD_LSHIFT
constexpr int kCtrlMod = 0x0040;          // KMOD_LCTRL

// Hands every pending window event to the interface, as the frame does.
void Route(platform::Window& window, TKavInterfaceEngine& ui) {
  platform::Event e;
  while (window.PollEvent(e)) {
    switch (e.kind) {
      case platform::EventKind::KeyDown: ui.KeyDown(e.key, e.shift); break;
      case platform::EventKind::KeyUp: ui.KeyUp(e.key, e.shift); break;
      case platform::EventKind::KeyPress: ui.KeyPress(e.character); break;
      default: break;
    }
  }
}

void Key(int code, int mod) {
  platform::SdlTestPushKey(code, mod, true);
  platform::SdlTestPushKey(code, mod, false);
}

TEST(EditPlatform, TypingEditingAndTheSystemClipboard) {
  std::string error;
  std::unique_ptr<platform::Window> window = platform::CreateSdlWindow(platform::WindowOptions{}, &error);
  ASSERT_NE(window, nullptr) << error;
  WidgetRig rig(false);
  const auto edit = [](const std::string& name, const std::string& order) {
    return Obj("TKavEdit", name, "W",
               {{"Width", "300"}, {"Height", "20"}, {"FontName", "Wide"}, {"MaxLength", "30"}, {"MaxWidth", "300"},
                {"TabOrder", order}, {"Visible", "True"}});
  };
  ASSERT_TRUE(rig.Load(Interface(Obj("TKavForm", "W", "") + edit("W_EName", "0") + edit("W_ECopy", "1"))));
  rig.ui.ShowModal("W");
  auto* name = rig.Get<TKavEdit>("W_EName");
  auto* copy = rig.Get<TKavEdit>("W_ECopy");
  name->SetFocused(true);

  platform::SdlTestPushText("Юлия Ørsted!");
  Key(kSdlBackspace, 0);
  Key(kSdlLeft, 0);
  Key(kSdlLeft, kShiftMod);
  Route(*window, rig.ui);
  EXPECT_EQ(name->GetCaption(), "Юлия Ørsted");
  EXPECT_EQ(name->SelectedText(), u"e");

  Key('a', kCtrlMod);
  Key('c', kCtrlMod);
  Route(*window, rig.ui);
  EXPECT_EQ(platform::GetClipboardText(), "Юлия Ørsted");

  rig.ui.KeyDown(kKeyTab, 0);
  Key('v', kCtrlMod);
  Route(*window, rig.ui);
  EXPECT_EQ(copy->GetCaption(), "Юлия Ørsted");
}

// Without the video subsystem the clipboard lives in memory.
TEST(EditPlatform, ClipboardWithoutVideoStaysInMemory) {
  platform::SetClipboardText("Jürgen");
  EXPECT_EQ(platform::GetClipboardText(), "Jürgen");
  platform::MemoryClipboard mine;
  {
    platform::ScopedClipboard scope(mine);
    platform::SetClipboardText("Юлия");
    EXPECT_EQ(mine.GetText(), "Юлия");
  }
  EXPECT_EQ(platform::GetClipboardText(), "Jürgen");
}

}  // namespace
}  // namespace kav::test
