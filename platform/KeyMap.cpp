/*
 * Translates SDL keycodes into the game's virtual-key numbers and gives the control character a
 * key press produces; keys with no mapping give 0.
 */
#include "platform/KeyMap.h"

#include <SDL.h>

namespace platform {

int VirtualKeyFromSdl(std::int32_t k) {
  // Letters map to upper-case codes: SDLK_c gives 'A' + 2 = 67.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  // F1..F12 are consecutive in both schemes: SDLK_F5 gives 112 + 4 = 116, vk::F5.
  if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
  // SDLK_KP_5 gives 97 + 4 = 101; keypad 0 is mapped separately to 96 below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);  // numeric pad 1..9
  switch (k) {
    case SDLK_BACKSPACE: return vk::Back;
    case SDLK_TAB: return vk::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::Return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::Control;
    case SDLK_LALT:
    case SDLK_RALT: return vk::Menu;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_SPACE: return vk::Space;
    case SDLK_PAGEUP: return vk::Prior;
    case SDLK_PAGEDOWN: return vk::Next;
    case SDLK_END: return vk::End;
    case SDLK_HOME: return vk::Home;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_DELETE: return vk::Delete;
    case SDLK_KP_0: return 96;
    default: return 0;
  }
}

std::uint32_t ControlCharForKey(int key, bool ctrl) {
  switch (key) {
    case vk::Back: return 8;
    case vk::Tab: return 9;
    case vk::Return: return 13;
    case vk::Escape: return 27;
    default: break;
  }
  // The named keys above win with or without Ctrl; a letter counts only with Ctrl: key 'C' (67)
  // gives 3.
  if (ctrl && key >= 'A' && key <= 'Z') return static_cast<std::uint32_t>(key - 'A' + 1);
  return 0;
}

}  // namespace platform
