// Feeds an edit box, a password edit and a memo arbitrary sequences of key presses,
// characters (typed, control and any 16-bit code), clipboard texts (any bytes),
// focus changes, mouse events, frames and out-of-range selections, with limits taken
// from the input. Beyond "never crash", after every step it checks that
// - an edit's text stays shorter than MaxLength and narrower than MaxWidth -
//   TextShiftLeft (as shown), holds only characters it takes, and reads back as it is;
// - the caret stays inside the text;
// - a memo's text stays within MaxCharsCount and MaxLinesCount, holds no control
//   characters, its caret is never inside a "%." break, and its lines are the text.
//
// Input: six bytes of settings (edit MaxLength, MaxWidth, flags; memo MaxCharsCount,
// MaxLinesCount, width), then steps, each an operation byte and its arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavEdit.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavMemo.h"
#include "platform/Clipboard.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Reads the input byte by byte; 0 past its end.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string_view Bytes(std::size_t n) {
    n = std::min(n, size_ - pos_);
    const std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A font with glyphs of different widths over ASCII, Latin-1 and Cyrillic, a few of
// no width at all, drawn from a small sheet.
std::string FuzzMetrics() {
  std::string metrics = "0:0:0:0:6:0,32:0:0:0:0:4";
  auto add = [&metrics](int from, int to) {
    for (int c = from; c <= to; ++c)
      metrics += "," + std::to_string(c) + ":" + std::to_string(c % 200) + ":0:" + std::to_string(c % 2) + ":" +
                 std::to_string(3 + c % 7) + ":" + std::to_string(c % 3 == 0 ? 1 : 0);
  };
  add(33, 126);
  add(160, 255);
  add(0x400, 0x4FF);
  metrics += ",8203:0:0:0:0:0,8204:0:0:0:0:0";  // zero width
  return metrics;
}

struct Scene {
  kav::TKavSurfaceEngine surfaces;
  kav::TKavFontEngine fonts;
  platform::MemoryClipboard clipboard;
  Scene() {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    platform::SetClipboard(&clipboard);
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 160, 120, "", false, 0);
    surfaces.CreateSurface("Fuzz.png", 220, 12, "", true, 255);
    surfaces.CreateSurface("Caret.png", 2, 10, "", true, 255);
    fonts.Renderer = surfaces.Renderer();
    auto font = std::make_unique<kav::TKavFont>();
    kav::TKavFont* f = font.get();
    fonts.AddObject(std::move(font));
    f->SetName("Fuzz");
    f->Height = 12;
    f->Picture = "Fuzz.png";
    f->SetMetrics(FuzzMetrics());
  }
};

std::string Widget(const std::string& cls, const std::string& name, int top, const std::string& props) {
  return "<o c=\"" + cls + "\"><p n=\"Name\">" + name + "</p><p n=\"ParentName\">W</p><p n=\"Left\">4</p>" +
         "<p n=\"Top\">" + std::to_string(top) + "</p><p n=\"Height\">30</p><p n=\"FontName\">Fuzz</p>" +
         "<p n=\"CursorPicture\">Caret.png</p><p n=\"Alpha\">255</p><p n=\"Visible\">True</p>" + props + "</o>";
}

std::string P(const std::string& name, const std::string& value) {
  return "<p n=\"" + name + "\">" + value + "</p>";
}

std::string Interface(Reader& in) {
  const int maxLength = in.Byte() % 41, maxWidth = in.Byte() * 2, flags = in.Byte();
  const int maxChars = in.Byte() % 61, maxLines = in.Byte() % 7, memoWidth = 20 + in.Byte();
  std::string edit = P("Width", "150") + P("MaxLength", std::to_string(maxLength)) +
                     P("MaxWidth", std::to_string(maxWidth)) + P("TextShiftLeft", std::to_string(flags >> 4)) +
                     P("TabOrder", "0");
  if (flags & 1) edit += P("PasswordChar", "*#");
  if (flags & 2) edit += P("InputMode", "imNumbersOnly");
  if (flags & 4) edit += P("ForbiddenChars", ";&quot;%");
  const std::string password = P("Width", "150") + P("MaxLength", "12") + P("MaxWidth", "100") +
                               P("PasswordChar", "*") + P("TabOrder", "1");
  const std::string memo = P("Width", std::to_string(memoWidth)) + P("MaxCharsCount", std::to_string(maxChars)) +
                           P("MaxLinesCount", std::to_string(maxLines)) + P("TextShiftLeft", std::to_string(flags & 7)) +
                           P("TabOrder", "2");
  return "<KavInterface><o c=\"TKavForm\"><p n=\"Name\">W</p><p n=\"ParentName\"></p><p n=\"Width\">160</p>"
         "<p n=\"Height\">120</p></o>" +
         Widget("TKavEdit", "W_EName", 2, edit) + Widget("TKavEdit", "W_EPassword", 34, password) +
         Widget("TKavMemo", "W_MText", 66, memo) + "</KavInterface>";
}

void CheckEdit(const kav::TKavEdit& e) {
  const auto length = static_cast<std::int64_t>(e.Text.size());
  Check(length <= std::max(0, e.MaxLength));
  Check(length == 0 || e.ShownWidth(e.Text.size()) < e.WidthRoom());
  Check(e.CaretPos >= 1 && e.CaretPos <= length + 1);
  const std::u16string forbidden = kav::Utf8ToUtf16(e.GetForbiddenChars());
  for (char16_t c : e.Text) {
    Check(c >= 32 && (c < 0xD800 || c > 0xDFFF));
    Check(forbidden.find(c) == std::u16string::npos);
    if (e.GetInputMode() == kav::TInputMode::imNumbersOnly) Check(c >= u'0' && c <= u'9');
  }
  Check(kav::Utf8ToUtf16(e.GetCaption()) == e.Text);
}

void CheckMemo(const kav::TKavMemo& m) {
  const auto length = static_cast<std::int64_t>(m.Raw.size());
  if (m.MaxCharsCount > 0) Check(length <= m.MaxCharsCount);
  if (m.MaxLinesCount > 0) Check(m.Lines.size() <= static_cast<std::size_t>(m.MaxLinesCount));
  Check(m.CursorPosition >= 0 && m.CursorPosition <= length);
  const auto p = static_cast<std::size_t>(m.CursorPosition);
  Check(!(p > 0 && p < m.Raw.size() && m.Raw[p - 1] == u'%' && m.Raw[p] == u'.'));
  for (char16_t c : m.Raw) Check(c >= 32);
  std::int64_t last = -1;
  for (const kav::TMemoLine& line : m.Lines) {
    Check(line.Offset > last || (line.Offset == last && line.Text.empty()));
    Check(static_cast<std::size_t>(line.Offset) + line.Text.size() <= m.Raw.size());
    Check(m.Raw.compare(static_cast<std::size_t>(line.Offset), line.Text.size(), line.Text) == 0);
    last = line.Offset;
  }
}

constexpr int kKeys[] = {8, 9, 13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 46, 65, 67, 86, 88, 32};
constexpr std::uint32_t kControls[] = {1, 3, 22, 24, 8, 9, 13, 27, 0, 26};

void Step(Reader& in, kav::TKavInterfaceEngine& ui, kav::TKavEdit& edit, kav::TKavMemo& memo,
          platform::MemoryClipboard& clipboard, std::int64_t& tick) {
  const kav::TShiftState shifts[] = {0, kav::ssShift, kav::ssCtrl, kav::ssShift | kav::ssCtrl};
  // Every argument is read in its own statement: the order of reads is fixed.
  switch (in.Byte() % 11) {
    case 0: {
      const int key = kKeys[in.Byte() % std::size(kKeys)];
      ui.KeyDown(key, shifts[in.Byte() % 4]);
      break;
    }
    case 1: ui.KeyPress(32u + in.Byte() % 95u); break;
    case 2: {
      const std::uint32_t high = in.Byte();
      ui.KeyPress(high << 8 | in.Byte());
      break;
    }
    case 3: ui.KeyPress(kControls[in.Byte() % std::size(kControls)]); break;
    case 4: clipboard.SetText(in.Bytes(in.Byte() % 64)); break;
    case 5: ui.KeyDown(kav::kKeyTab, in.Byte() & 1 ? kav::ssShift : 0); break;
    case 6: {
      const int kind = in.Byte() % 3, x = in.Byte(), y = in.Byte();
      const kav::TShiftState shift = in.Byte() & (kav::ssShift | kav::ssLeft | kav::ssDouble);
      if (kind == 0) ui.MouseDown(kav::TMouseButton::mbLeft, shift, x, y);
      if (kind == 1) ui.MouseMove(shift, x, y);
      if (kind == 2) ui.MouseUp(kav::TMouseButton::mbLeft, shift, x, y);
      break;
    }
    case 7:
      tick += in.Byte() * 37;
      ui.UpDateObjects(tick);
      ui.Draw();
      break;
    case 8:
      edit.SelStart = in.Byte() % 70 - 5;
      edit.SelEnd = in.Byte() % 70 - 5;
      memo.SelStart = in.Byte() % 90 - 5;
      memo.SelEnd = in.Byte() % 90 - 5;
      break;
    case 9: memo.SetCursorPosition(in.Byte() % 90 - 5); break;
    default: {
      const std::u16string text = kav::Utf8ToUtf16(in.Bytes(in.Byte() % 16));
      for (char16_t c : text) ui.KeyPress(c);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scene scene;
  Reader in(data, size);
  kav::TKavInterfaceEngine ui;
  ui.Renderer = scene.surfaces.Renderer();
  ui.FontEngine = &scene.fonts;
  kav::TKavMemoryStream stream;
  stream.Bytes = Interface(in);
  Check(ui.LoadFromStream(stream));
  ui.ShowModal("W");
  auto* edit = ui.GetObjectAs<kav::TKavEdit>("W_EName");
  auto* password = ui.GetObjectAs<kav::TKavEdit>("W_EPassword");
  auto* memo = ui.GetObjectAs<kav::TKavMemo>("W_MText");
  Check(edit != nullptr && password != nullptr && memo != nullptr);
  edit->SetFocused(true);
  scene.clipboard.SetText("");
  std::int64_t tick = 1000;
  for (int steps = 0; in.More() && steps < 4000; ++steps) {
    Step(in, ui, *edit, *memo, scene.clipboard, tick);
    CheckEdit(*edit);
    CheckEdit(*password);
    CheckMemo(*memo);
  }
  ui.UpDateObjects(tick + 1);
  ui.Draw();
  return 0;
}
