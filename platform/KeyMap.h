#pragma once
// Keys as the game's code numbers them: the classic virtual-key codes
// (A-Z 65-90, 0-9 48-57, F1-F12 112-123, Backspace 8, Tab 9, Enter 13, Escape 27,
// Space 32, arrows 37-40, Delete 46, Shift/Ctrl/Alt 16/17/18).
#include <cstdint>

namespace platform {

namespace vk {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                     Pause = 19, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35,
                     Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                     Delete = 46, F1 = 112, F5 = 116, F9 = 120, F12 = 123;
}

// The virtual-key code for an SDL keycode (SDL_Keycode value); 0 for keys the game
// does not know.
int VirtualKeyFromSdl(std::int32_t sdlKeycode);

// The control character a key press produces, as the classic text input does:
// Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+A..Ctrl+Z 1..26; 0 for none.
// Printable characters come from text input instead.
std::uint32_t ControlCharForKey(int virtualKey, bool ctrl);

}  // namespace platform
