#include "platform/KeyMap.h"

#include <gtest/gtest.h>

namespace {

// SDL keycodes written out: printable keys are their lower-case characters, the
// others a scan code with bit 30 set. Spelled here by value so the test does not
// depend on SDL's headers and also catches a wrong constant in the table under test.
constexpr std::int32_t Scan(int scancode) { return scancode | (1 << 30); }
constexpr std::int32_t SDLK_a = 'a', SDLK_m = 'm', SDLK_z = 'z', SDLK_0 = '0', SDLK_9 = '9';
constexpr std::int32_t SDLK_F1 = Scan(58), SDLK_F5 = Scan(62), SDLK_F9 = Scan(66), SDLK_F12 = Scan(69);
constexpr std::int32_t SDLK_BACKSPACE = 8, SDLK_TAB = 9, SDLK_RETURN = 13, SDLK_ESCAPE = 27, SDLK_SPACE = 32,
                       SDLK_DELETE = 127;
constexpr std::int32_t SDLK_KP_ENTER = Scan(88), SDLK_RIGHT = Scan(79), SDLK_LEFT = Scan(80),
                       SDLK_DOWN = Scan(81), SDLK_UP = Scan(82), SDLK_HOME = Scan(74), SDLK_PAGEUP = Scan(75),
                       SDLK_END = Scan(77), SDLK_PAGEDOWN = Scan(78), SDLK_CAPSLOCK = Scan(57),
                       SDLK_APPLICATION = Scan(101), SDLK_LCTRL = Scan(224), SDLK_LSHIFT = Scan(225),
                       SDLK_LALT = Scan(226), SDLK_RCTRL = Scan(228), SDLK_RSHIFT = Scan(229),
                       SDLK_RALT = Scan(230);

struct KeyCase {
  std::int32_t sdl;
  int vk;
};

TEST(KeyMapTest, SdlKeysBecomeVirtualKeyNumbers) {
  const KeyCase cases[] = {
      {SDLK_a, 65},       {SDLK_m, 77},        {SDLK_z, 90},      {SDLK_0, 48},      {SDLK_9, 57},
      {SDLK_F1, 112},     {SDLK_F5, 116},      {SDLK_F9, 120},    {SDLK_F12, 123},   {SDLK_BACKSPACE, 8},
      {SDLK_TAB, 9},      {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
      {SDLK_LEFT, 37},    {SDLK_UP, 38},       {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},   {SDLK_DELETE, 46},
      {SDLK_LSHIFT, 16},  {SDLK_RSHIFT, 16},   {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},  {SDLK_LALT, 18},
      {SDLK_RALT, 18},    {SDLK_HOME, 36},     {SDLK_END, 35},    {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},
      {SDLK_CAPSLOCK, 0}, {SDLK_APPLICATION, 0},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(platform::VirtualKeyFromSdl(c.sdl), c.vk) << "SDL key " << c.sdl;
}

TEST(KeyMapTest, ControlCharacters) {
  using platform::ControlCharForKey;
  EXPECT_EQ(ControlCharForKey(8, false), 8u);
  EXPECT_EQ(ControlCharForKey(9, false), 9u);
  EXPECT_EQ(ControlCharForKey(13, false), 13u);
  EXPECT_EQ(ControlCharForKey(27, false), 27u);
  EXPECT_EQ(ControlCharForKey('A', true), 1u);
  EXPECT_EQ(ControlCharForKey('C', true), 3u);
  EXPECT_EQ(ControlCharForKey('Z', true), 26u);
  // Printable keys produce their characters through text input, not here.
  EXPECT_EQ(ControlCharForKey('A', false), 0u);
  EXPECT_EQ(ControlCharForKey('5', true), 0u);
  EXPECT_EQ(ControlCharForKey(37, false), 0u);
}

}  // namespace
