/*
 * Turns a timed input script into a list of actions and hands them out by elapsed time. Parse
 * splits the text into lines, skips blanks and '#' lines, and ParseLine reads the time, then the
 * verb, and builds the platform events with the helpers above it. The mouse position carries from
 * line to line through mouseX_ and mouseY_, so "down", "up" and "wheel" act where the last move,
 * click or dblclick left the mouse. One bad line empties the list, and Next walks it through
 * next_, one action per call.
 */
#include "app/InputScript.h"

#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "platform/KeyMap.h"
#include "platform/Paths.h"

namespace {

using platform::Event;
using platform::EventKind;

// Splits off the next word (up to a space or tab); the rest keeps its inner spaces.
std::string_view NextWord(std::string_view& rest) {
  // Leading blanks are trimmed before the search: "  12 34" gives "12" and leaves " 34", whose
  // space the next call trims.
  rest = kav::Trim(rest);
  const std::size_t end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return word;
}

bool ReadInt(std::string_view& rest, int& value) {
  // When the word does not parse, `value` keeps what it held and false is returned.
  const auto v = kav::ParseInt(NextWord(rest));
  if (v) value = *v;
  return v.has_value();
}

bool ButtonNamed(std::string_view name, platform::MouseButton& button) {
  // An empty name counts as left, so "down" with no button word presses the left button.
  if (name.empty() || name == "left") button = platform::MouseButton::Left;
  else if (name == "right") button = platform::MouseButton::Right;
  else if (name == "middle") button = platform::MouseButton::Middle;
  else return false;
  return true;
}

Event MouseEvent(EventKind kind, int x, int y, platform::MouseButton button = platform::MouseButton::None) {
  Event e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = button;
  return e;
}

// Only the press carries pressShift; with kDouble the sequence is MouseDown, DoubleClick, MouseUp
// at the same point.
void AddClick(std::vector<Event>& events, int x, int y, unsigned pressShift) {
  Event down = MouseEvent(EventKind::MouseDown, x, y, platform::MouseButton::Left);
  down.shift = pressShift;
  events.push_back(down);
  if (pressShift & platform::kDouble) events.push_back(MouseEvent(EventKind::DoubleClick, x, y, platform::MouseButton::Left));
  events.push_back(MouseEvent(EventKind::MouseUp, x, y, platform::MouseButton::Left));
}

bool KeyEvents(std::string_view rest, std::vector<Event>& events) {
  int code = 0;
  // `rest` is a copy here, so ParseLine's own `rest` still holds the code and modifiers
  // afterwards.
  if (!ReadInt(rest, code) || code <= 0 || code > 255) return false;
  unsigned shift = 0;
  // Every remaining word must be a modifier; the loop stops at the empty word that marks the end
  // of the line, and any other word rejects the line.
  for (std::string_view mod = NextWord(rest); !mod.empty(); mod = NextWord(rest)) {
    if (mod == "shift") shift |= platform::kShift;
    else if (mod == "ctrl") shift |= platform::kCtrl;
    else if (mod == "alt") shift |= platform::kAlt;
    else return false;
  }
  Event e;
  e.kind = EventKind::KeyDown;
  e.key = code;
  e.shift = shift;
  events.push_back(e);
  // A KeyPress is added only when the key (with ctrl taken into account) maps to a nonzero control
  // character; otherwise the key gives just KeyDown and KeyUp.
  if (const std::uint32_t c = platform::ControlCharForKey(code, (shift & platform::kCtrl) != 0)) {
    Event press = e;
    press.kind = EventKind::KeyPress;
    press.character = c;
    events.push_back(press);
  }
  e.kind = EventKind::KeyUp;
  events.push_back(e);
  return true;
}

}  // namespace

bool TInputScript::Load(const std::string& path, std::string* error) {
  std::string text;
  if (!platform::ReadFile(path, text)) {
    if (error) *error = "the file " + path + " cannot be read";
    return false;
  }
  return Parse(text, error);
}

bool TInputScript::Parse(std::string_view text, std::string* error) {
  actions_.clear();
  next_ = 0;
  // Each parse starts the mouse at (0, 0), so a "down" before any move presses at the origin.
  mouseX_ = mouseY_ = 0;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted too, so an error names the line as it stands in the
    // file.
    ++number;
    const std::string_view trimmed = kav::Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (!ParseLine(trimmed, number, error)) {
      actions_.clear();
      return false;
    }
  }
  return true;
}

bool TInputScript::ParseLine(std::string_view line, int number, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "line " + kav::IntToStr(number) + ": " + why;
    return false;
  };
  std::string_view rest = line;
  TInputAction a;
  a.Line = number;
  const auto at = kav::ParseInt(NextWord(rest));
  if (!at || *at < 0) return fail("a time in ms must begin the line");
  // Equal times are allowed: 100 then 100 passes, 100 then 90 fails.
  if (!actions_.empty() && *at < actions_.back().At) return fail("the time goes back");
  a.At = *at;
  const std::string_view verb = NextWord(rest);
  int x = mouseX_, y = mouseY_;
  platform::MouseButton button = platform::MouseButton::Left;
  if (verb == "move" || verb == "click" || verb == "dblclick") {
    if (!ReadInt(rest, x) || !ReadInt(rest, y)) return fail("two coordinates expected");
    a.Events.push_back(MouseEvent(EventKind::MouseMove, x, y));
    if (verb == "click") AddClick(a.Events, x, y, 0);
    // A dblclick is a move, a plain click and a click with kDouble: down, up, down, DoubleClick,
    // up.
    if (verb == "dblclick") {
      AddClick(a.Events, x, y, 0);
      AddClick(a.Events, x, y, platform::kDouble);
    }
    mouseX_ = x;
    mouseY_ = y;
  } else if (verb == "down" || verb == "up") {
    if (!ButtonNamed(NextWord(rest), button)) return fail("a button is left, right or middle");
    a.Events.push_back(MouseEvent(verb == "down" ? EventKind::MouseDown : EventKind::MouseUp, x, y, button));
  } else if (verb == "wheel") {
    Event e = MouseEvent(EventKind::MouseWheel, x, y);
    if (!ReadInt(rest, e.wheel)) return fail("a number of wheel steps expected");
    a.Events.push_back(e);
  } else if (verb == "key") {
    if (!KeyEvents(rest, a.Events)) return fail("a key code 1..255 and shift, ctrl or alt expected");
  } else if (verb == "text") {
    // Each UTF-16 unit of the trimmed rest becomes one KeyPress; an empty rest gives an action
    // with no events.
    for (const char16_t c : kav::Utf8ToUtf16(kav::Trim(rest))) {
      Event e;
      e.kind = EventKind::KeyPress;
      e.character = c;
      a.Events.push_back(e);
    }
  } else if (verb == "snapshot" || verb == "expect") {
    a.Kind = verb == "snapshot" ? TInputAction::TKind::Snapshot : TInputAction::TKind::Expect;
    // The argument keeps its inner spaces, so a snapshot path may contain them.
    a.Argument = kav::TrimCopy(rest);
    if (a.Argument.empty()) return fail(std::string(verb) + " needs an argument");
  } else if (verb == "focus") {
    const std::string_view way = NextWord(rest);
    if (way != "in" && way != "out") return fail("focus is followed by in or out");
    Event e;
    e.kind = way == "in" ? EventKind::Activate : EventKind::Deactivate;
    a.Events.push_back(e);
  } else if (verb == "quit") {
    Event e;
    e.kind = EventKind::Close;
    a.Events.push_back(e);
  } else {
    return fail("unknown action '" + std::string(verb) + "'");
  }
  // Snapshot and expect keep their whole rest, text consumes it, and key leaves it unread because
  // KeyEvents checked its own copy, so only the other verbs are tested for stray words.
  if (a.Kind == TInputAction::TKind::Events && verb != "text" && !kav::Trim(rest).empty() && verb != "key")
    return fail("unexpected text after the action");
  actions_.push_back(std::move(a));
  return true;
}

const TInputAction* TInputScript::Next(std::int64_t elapsed) {
  // Only one due action is returned per call, even when several have reached their time.
  if (Finished() || actions_[next_].At > elapsed) return nullptr;
  return &actions_[next_++];
}
