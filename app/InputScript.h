#pragma once
// Timed input for automated runs (the TAVORIN_INPUT hook): a text file of actions, one
// per line, that the main form replays through its event handling as if a player
// had used the mouse and the keyboard.
//
//   <ms> move X Y            the mouse moves to (X, Y), screen coordinates
//   <ms> down [BUTTON]       a press at the mouse position (left, right or middle)
//   <ms> up [BUTTON]         a release
//   <ms> click X Y           move, press and release with the left button
//   <ms> dblclick X Y        two clicks, the second one a double click
//   <ms> wheel N             N wheel steps (positive: away from the player)
//   <ms> key CODE [MOD ...]  a key pressed and released (a virtual-key code; MOD is
//                            shift, ctrl or alt), with the control character Enter,
//                            Escape, Tab and Backspace type
//   <ms> text WORDS          the characters of the rest of the line (UTF-8) typed
//   <ms> snapshot PATH       the frame written to a PNG file
//   <ms> expect WINDOW       the top window must be WINDOW (an error line otherwise)
//   <ms> focus out           the window loses the focus (the platform's Deactivate)
//   <ms> focus in            the window gets the focus back (Activate)
//   <ms> quit                the window is closed
//
// Times count in milliseconds from the end of the loading (the title's first frame)
// and must not go down. Blank lines and lines beginning with '#' are skipped. At most
// one action is replayed per frame, so that every action sees the frame that the one
// before it led to. While a script has actions left the program keeps replaying it
// with the window inactive, so that "focus in" can follow "focus out".
//
// The focus lines take the path of the window's own focus events, and so the main
// form's filters of focus bursts apply to them as to a window manager's: in a window,
// a loss of the focus less than 500 ms after the last activation (the end of the
// loading is one) is ignored; a regained focus is ignored when it comes within 800 ms
// of the loss and within 100 ms of the last activation. A script that waits a second
// after the loading and between the two lines reaches both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"

struct TInputAction {
  enum class TKind { Events, Snapshot, Expect };
  std::int64_t At = 0;
  TKind Kind = TKind::Events;
  std::vector<platform::Event> Events;  // Events: delivered in order
  std::string Argument;                 // Snapshot: the path; Expect: the window
  int Line = 0;                         // line number in the script
};

class TInputScript {
 public:
  // Parses the whole script; on a fault nothing is kept and `error` names the line.
  bool Parse(std::string_view text, std::string* error);
  // Parses the file at `path`.
  bool Load(const std::string& path, std::string* error);

  // The next action once its time has come (`elapsed` ms since the loading ended), or
  // nullptr. Each action is given once.
  const TInputAction* Next(std::int64_t elapsed);
  bool Finished() const { return next_ >= actions_.size(); }
  const std::vector<TInputAction>& Actions() const { return actions_; }

 private:
  bool ParseLine(std::string_view line, int number, std::string* error);

  std::vector<TInputAction> actions_;
  std::size_t next_ = 0;
  int mouseX_ = 0, mouseY_ = 0;
};
