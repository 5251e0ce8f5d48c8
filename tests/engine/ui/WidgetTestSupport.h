#pragma once
// Helpers for the tests of the text, list and animated widgets: a renderer that also
// records the source rectangles of picture draws, a test font with accented and
// Cyrillic letters, an engine wired to both and to an in-memory clipboard, and key
// presses delivered as the platform layer delivers them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/KavUnicode.h"
#include "platform/Clipboard.h"
#include "platform/KeyMap.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {

// Forwards everything to a FakeGraphic and keeps, for each picture draw, the part of
// the picture that was asked for.
class SourceRectGraphic final : public IKavGraphic {
 public:
  struct Blit {
    std::string Name;
    int X = 0, Y = 0;
    bool Part = false;  // a source rectangle was given
    TRect Rect;
    std::uint8_t Alpha = 0;
  };

  explicit SourceRectGraphic(std::shared_ptr<FakeGraphic> inner) : inner_(std::move(inner)) {}
  std::vector<Blit> Blits;
  std::vector<Blit> BlitsOf(const std::string& name) const {
    std::vector<Blit> out;
    for (const Blit& b : Blits)
      if (b.Name == name) out.push_back(b);
    return out;
  }

  void DrawSurface(const std::string& src, int x, int y, const std::string& dest, std::uint8_t alpha,
                   const TRect* rect, std::uint32_t tint, std::uint8_t amount) override {
    if (!src.empty()) Blits.push_back({src, x, y, rect != nullptr, rect != nullptr ? *rect : TRect{}, alpha});
    inner_->DrawSurface(src, x, y, dest, alpha, rect, tint, amount);
  }
  void DrawRect(const TRect& r, bool filled, const std::string& dest, std::uint32_t color,
                std::uint8_t alpha) override {
    inner_->DrawRect(r, filled, dest, color, alpha);
  }
  void DrawLine(int x1, int y1, int x2, int y2, const std::string& dest, std::uint32_t color,
                std::uint8_t alpha) override {
    inner_->DrawLine(x1, y1, x2, y2, dest, color, alpha);
  }
  void DrawChars(const std::string& picture, std::span<const TRect> rects, std::span<const TKavPoint> points,
                 const std::string& dest, std::uint32_t tint, std::uint8_t amount, std::uint8_t alpha) override {
    inner_->DrawChars(picture, rects, points, dest, tint, amount, alpha);
  }
  void GetSurfaceSize(const std::string& name, int& w, int& h) override { inner_->GetSurfaceSize(name, w, h); }
  void GetScreenSize(int& w, int& h) override { inner_->GetScreenSize(w, h); }
  bool UpdateEffect(const std::string& name, std::uint32_t time) override { return inner_->UpdateEffect(name, time); }
  void ReStartEffect(const std::string& name, std::uint32_t time) override { inner_->ReStartEffect(name, time); }
  void DrawEffect(const std::string& name, int x, int y) override { inner_->DrawEffect(name, x, y); }
  void DrawCorners(const std::string& src, int x, int y, int w, int h, const std::string& dest, std::uint8_t alpha,
                   std::uint32_t tint, std::uint8_t amount) override {
    inner_->DrawCorners(src, x, y, w, h, dest, alpha, tint, amount);
  }
  bool CreateSurface(const std::string& name, int w, int h, const std::string& source, bool hasAlpha,
                     std::uint8_t fill) override {
    return inner_->CreateSurface(name, w, h, source, hasAlpha, fill);
  }
  void DrawSurfaceAndAlpha(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha,
                           std::uint32_t tint, std::uint8_t amount) override {
    inner_->DrawSurfaceAndAlpha(src, dest, x, y, alpha, tint, amount);
  }
  void SetResourceForEffect(const std::string& name, const std::string& key, const std::string& value) override {
    inner_->SetResourceForEffect(name, key, value);
  }
  bool SetEffectPath(const std::string& name, const std::string& function, const std::string& script) override {
    return inner_->SetEffectPath(name, function, script);
  }

 private:
  std::shared_ptr<FakeGraphic> inner_;
};

// The font "Wide": height 10; "!" to "~", Latin-1 letters and signs (160-255) and the
// Cyrillic block (U+0400-U+04FF) 8 pixels wide each, the space 4. Everything else has
// no glyph.
inline void AddWideTestFont(TKavFontEngine& fonts, const std::string& name = "Wide") {
  std::string metrics = "0:0:0:0:8:0,32:0:0:0:0:4";
  auto add = [&metrics](int from, int to) {
    for (int c = from; c <= to; ++c) metrics += "," + std::to_string(c) + ":8:0:0:8:0";
  };
  add(33, 126);
  add(160, 255);
  add(0x400, 0x4FF);
  auto font = std::make_unique<TKavFont>();
  TKavFont* f = font.get();
  fonts.AddObject(std::move(font));
  f->SetName(name);
  f->Height = 10;
  f->Picture = name + ".png";
  f->SetMetrics(metrics);
}

// An interface engine with the recording renderers, the test fonts "KavUnicode" and
// "Wide", a handler table and a clipboard in memory.
struct WidgetRig {
  // memoryClipboard false leaves the platform's clipboard in place.
  explicit WidgetRig(bool memoryClipboard = true) {
    if (memoryClipboard) clipboardScope.emplace(clipboard);
    graphic = std::make_shared<FakeGraphic>();
    blits = std::make_shared<SourceRectGraphic>(graphic);
    fonts.Renderer = blits;
    AddTestFont(fonts);
    AddWideTestFont(fonts);
    ui.Renderer = blits;
    ui.FontEngine = &fonts;
    ui.Owner = &handlers;
  }
  bool Load(const std::string& xml) {
    TKavMemoryStream stream;
    stream.Bytes = xml;
    return ui.LoadFromStream(stream);
  }
  template <class T>
  T* Get(const std::string& name) const {
    return ui.GetObjectAs<T>(name);
  }
  // Counts the calls of a handler.
  int* Count(const std::string& handler) {
    counts.push_back(std::make_unique<int>(0));
    int* n = counts.back().get();
    handlers.Register(handler, [n](TKavObject*) { ++*n; });
    return n;
  }

  platform::MemoryClipboard clipboard;
  std::optional<platform::ScopedClipboard> clipboardScope;
  std::shared_ptr<FakeGraphic> graphic;
  std::shared_ptr<SourceRectGraphic> blits;
  TKavFontEngine fonts;
  TKavHandlerTable handlers;
  TKavInterfaceEngine ui;
  std::vector<std::unique_ptr<int>> counts;
};

// A key press as the platform layer delivers it: KeyDown with the key, then the
// control character the press makes (Backspace 8, Enter 13, Ctrl+letter 1-26), then
// KeyUp.
inline void Press(TKavInterfaceEngine& ui, int key, TShiftState shift = 0) {
  ui.KeyDown(key, shift);
  if (const std::uint32_t c = platform::ControlCharForKey(key, (shift & ssCtrl) != 0)) ui.KeyPress(c);
  ui.KeyUp(key, shift);
}

// Text input: one KeyPress per character.
inline void Type(TKavInterfaceEngine& ui, const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    ui.KeyPress(c);
  }
}

// Plays a sequence: text is typed; "{Key}" presses a key, with "S-" for Shift and
// "C-" for Ctrl in front ("{S-Left}", "{C-V}"). Keys: Left Right Up Down Home End
// BS Del Enter PgUp PgDn, and single letters.
inline void Play(TKavInterfaceEngine& ui, const std::string& script) {
  std::size_t i = 0;
  while (i < script.size()) {
    const std::size_t open = script.find('{', i);
    Type(ui, script.substr(i, open == std::string::npos ? std::string::npos : open - i));
    if (open == std::string::npos) return;
    const std::size_t close = script.find('}', open);
    std::string key = script.substr(open + 1, close - open - 1);
    i = close + 1;
    TShiftState shift = 0;
    while (key.size() > 2 && key[1] == '-') {
      shift |= key[0] == 'S' ? ssShift : key[0] == 'C' ? ssCtrl : 0;
      key.erase(0, 2);
    }
    namespace vk = platform::vk;
    int code = 0;
    if (key == "Left") code = vk::Left;
    else if (key == "Right") code = vk::Right;
    else if (key == "Up") code = vk::Up;
    else if (key == "Down") code = vk::Down;
    else if (key == "Home") code = vk::Home;
    else if (key == "End") code = vk::End;
    else if (key == "BS") code = vk::Back;
    else if (key == "Del") code = vk::Delete;
    else if (key == "Enter") code = vk::Return;
    else if (key == "PgUp") code = vk::Prior;
    else if (key == "PgDn") code = vk::Next;
    else if (key.size() == 1) code = key[0];
    if (code == 0) ADD_FAILURE() << "unknown key " << key;
    Press(ui, code, shift);
  }
}

}  // namespace kav::test
