#pragma once
// The desktop's text clipboard, as the edit boxes and memos use it: put text, get
// text. Text is UTF-8 both ways.
//
// While SDL's video subsystem runs, the clipboard is the system's (through SDL).
// Without it (tools, tests, the dummy start-up phase) a clipboard in the program's
// memory stands in, so copying and pasting still work within the program. Tests can
// install a clipboard of their own.
#include <string>
#include <string_view>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text; empty when it holds none.
  virtual std::string GetText() = 0;
  // Replaces the clipboard's contents by the text.
  virtual void SetText(std::string_view utf8) = 0;
};

// A clipboard that lives in memory only.
class MemoryClipboard final : public Clipboard {
 public:
  std::string GetText() override { return text_; }
  void SetText(std::string_view utf8) override { text_.assign(utf8); }

 private:
  std::string text_;
};

// The clipboard everything uses. nullptr restores the system clipboard.
void SetClipboard(Clipboard* clipboard);
Clipboard& CurrentClipboard();
inline std::string GetClipboardText() { return CurrentClipboard().GetText(); }
inline void SetClipboardText(std::string_view utf8) { CurrentClipboard().SetText(utf8); }

// Installs a clipboard for the lifetime of the object (tests).
class ScopedClipboard {
 public:
  explicit ScopedClipboard(Clipboard& c) { SetClipboard(&c); }
  ~ScopedClipboard() { SetClipboard(nullptr); }
  ScopedClipboard(const ScopedClipboard&) = delete;
  ScopedClipboard& operator=(const ScopedClipboard&) = delete;
};

}  // namespace platform
