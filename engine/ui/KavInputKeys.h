#pragma once
// Key codes (virtual-key numbering) and control characters the text and list widgets
// react to. Key presses arrive as KeyDown with the key code; characters, including
// the control characters the platform synthesises for Backspace, Enter and
// Ctrl+letter, arrive as KeyPress.
namespace kav {

inline constexpr int kKeyBack = 8, kKeyEnter = 13, kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35,
                     kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyDelete = 46;

// Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X as characters.
inline constexpr char32_t kCharSelectAll = 1, kCharCopy = 3, kCharPaste = 22, kCharCut = 24;

}  // namespace kav
