#pragma once
// Helpers for the interface tests: a renderer that records what widgets draw, a test
// font with round numbers and an engine wired to both. The temporary folder, the
// captured log, file reading and the archive bytes come from tests/support/TestSupport.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

// Records the drawing calls; picture sizes and effect ends are set by the test.
class FakeGraphic final : public IKavGraphic {
 public:
  struct Call {
    std::string Kind;  // "Surface", "Rect", "Chars", "Effect", "Corners", "SurfaceAndAlpha", "Line"
    std::string Name;  // picture, effect or glyph sheet
    std::string Dest;
    int X = 0, Y = 0, W = 0, H = 0;
    std::uint32_t Color = 0;
    std::uint8_t Alpha = 0, Amount = 0;
    std::vector<TKavPoint> Points;  // glyph runs
  };

  std::vector<Call> Calls;
  std::map<std::string, std::pair<int, int>> Sizes;
  std::map<std::string, bool> EffectFinished;  // effect name -> UpdateEffect answer
  std::vector<std::string> Log;  // effect and surface operations, in order
  bool PathTaken = true;          // the answer of SetEffectPath
  int ScreenW = 800, ScreenH = 600;

  void Clear() { Calls.clear(), Log.clear(); }
  // Calls of a kind (and name, when given).
  std::vector<Call> Of(const std::string& kind, const std::string& name = "") const {
    std::vector<Call> out;
    for (const Call& c : Calls)
      if (c.Kind == kind && (name.empty() || c.Name == name)) out.push_back(c);
    return out;
  }

  void DrawSurface(const std::string& src, int x, int y, const std::string& dest, std::uint8_t alpha, const TRect*,
                   std::uint32_t tint, std::uint8_t amount) override {
    if (src.empty()) return;
    Calls.push_back({"Surface", src, dest, x, y, 0, 0, tint, alpha, amount, {}});
  }
  void DrawRect(const TRect& r, bool filled, const std::string& dest, std::uint32_t color,
                std::uint8_t alpha) override {
    Calls.push_back({filled ? "Rect" : "Frame", "", dest, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, color,
                     alpha, 0, {}});
  }
  void DrawLine(int x1, int y1, int x2, int y2, const std::string& dest, std::uint32_t color,
                std::uint8_t alpha) override {
    Calls.push_back({"Line", "", dest, x1, y1, x2, y2, color, alpha, 0, {}});
  }
  void DrawChars(const std::string& picture, std::span<const TRect> rects, std::span<const TKavPoint> points,
                 const std::string& dest, std::uint32_t tint, std::uint8_t amount, std::uint8_t alpha) override {
    if (picture.empty() || rects.empty() || rects.size() != points.size()) return;
    Calls.push_back({"Chars", picture, dest, points[0].X, points[0].Y, static_cast<int>(points.size()), 0, tint,
                     alpha, amount, {points.begin(), points.end()}});
  }
  void GetSurfaceSize(const std::string& name, int& w, int& h) override {
    const auto found = Sizes.find(name);
    w = found == Sizes.end() ? 0 : found->second.first;
    h = found == Sizes.end() ? 0 : found->second.second;
  }
  void GetScreenSize(int& w, int& h) override { w = ScreenW, h = ScreenH; }
  bool UpdateEffect(const std::string& name, std::uint32_t time) override {
    Log.push_back("Update " + name + " " + std::to_string(time));
    const auto found = EffectFinished.find(name);
    return found != EffectFinished.end() && found->second;
  }
  void ReStartEffect(const std::string& name, std::uint32_t time) override {
    Log.push_back("Restart " + name + " " + std::to_string(time));
  }
  void DrawEffect(const std::string& name, int x, int y) override {
    Calls.push_back({"Effect", name, "", x, y, 0, 0, 0, 0, 0, {}});
  }
  void DrawCorners(const std::string& src, int x, int y, int w, int h, const std::string& dest, std::uint8_t alpha,
                   std::uint32_t tint, std::uint8_t amount) override {
    Calls.push_back({"Corners", src, dest, x, y, w, h, tint, alpha, amount, {}});
  }
  bool CreateSurface(const std::string& name, int w, int h, const std::string&, bool, std::uint8_t) override {
    Log.push_back("Create " + name + " " + std::to_string(w) + "x" + std::to_string(h));
    Sizes[name] = {w, h};
    return true;
  }
  void DrawSurfaceAndAlpha(const std::string& src, const std::string& dest, int x, int y, std::uint8_t alpha,
                           std::uint32_t tint, std::uint8_t amount) override {
    Calls.push_back({"SurfaceAndAlpha", src, dest, x, y, 0, 0, tint, alpha, amount, {}});
  }
  void SetResourceForEffect(const std::string& name, const std::string& key, const std::string& value) override {
    Log.push_back("Resource " + name + " " + key + " " + value);
  }
  // Logged as "Path <effect> <function> <script>"; the answer is PathTaken's.
  bool SetEffectPath(const std::string& name, const std::string& function, const std::string& script) override {
    Log.push_back("Path " + name + " " + function + " " + script);
    return PathTaken;
  }
};

// The test font "KavUnicode": height 10; every printable character 8 pixels wide
// (Left 0, Width 8, Right 0), the space 4 (an advance only).
inline void AddTestFont(TKavFontEngine& fonts, const std::string& name = "KavUnicode", int height = 10) {
  std::string metrics = "0:0:0:0:8:0,32:0:0:0:0:4";
  for (int c = 33; c <= 126; ++c) metrics += "," + std::to_string(c) + ":" + std::to_string(c * 8) + ":0:0:8:0";
  auto font = std::make_unique<TKavFont>();
  TKavFont* f = font.get();
  fonts.AddObject(std::move(font));
  f->SetName(name);
  f->Height = height;
  f->Picture = name + ".png";
  f->SetMetrics(metrics);
}

// An interface engine with the recording renderer, the test font and a handler table.
struct UiRig {
  UiRig() {
    graphic = std::make_shared<FakeGraphic>();
    fonts.Renderer = graphic;
    AddTestFont(fonts);
    ui.Renderer = graphic;
    ui.FontEngine = &fonts;
    ui.Owner = &handlers;
  }
  // Loads interface text given as a string.
  bool Load(const std::string& xml) {
    TKavMemoryStream stream;
    stream.Bytes = xml;
    return ui.LoadFromStream(stream);
  }
  template <class T>
  T* Get(const std::string& name) const {
    return ui.GetObjectAs<T>(name);
  }

  std::shared_ptr<FakeGraphic> graphic;
  TKavFontEngine fonts;
  TKavHandlerTable handlers;
  TKavInterfaceEngine ui;
};

// `<o c="class"><p n="Name">name</p><p n="ParentName">parent</p> ...props</o>`
inline std::string Obj(const std::string& cls, const std::string& name, const std::string& parent,
                       const std::vector<std::pair<std::string, std::string>>& props = {}) {
  std::string s = "<o c=\"" + cls + "\"><p n=\"Name\">" + name + "</p><p n=\"ParentName\">" + parent + "</p>";
  for (const auto& [n, v] : props) s += "<p n=\"" + n + "\">" + v + "</p>";
  return s + "</o>";
}

inline std::string DataPath(const std::string& name) { return std::string(TAVORIN_TEST_DATA_DIR) + "/" + name; }

inline std::string Interface(const std::string& body) { return "<KavInterface Version=\"7\">" + body + "</KavInterface>"; }

// A drawn frame against the hash it is expected to have. The frame is written to a
// PNG in the temporary folder either way, so that a changed picture can be looked at.
inline void ExpectFrame(const TKavSurface& frame, const std::string& fileName, std::uint64_t hash) {
  const std::string path = (std::filesystem::temp_directory_path() / fileName).string();
  std::string error;
  ASSERT_TRUE(WritePng(path, frame.Width, frame.Height, frame.Pixels.data(), nullptr, &error)) << error;
  std::cout << "Snapshot: " << path << "\n";
  EXPECT_EQ(Fnv1a(frame.Pixels), hash) << "hash of the frame changed; look at " << path;
}

}  // namespace kav::test
