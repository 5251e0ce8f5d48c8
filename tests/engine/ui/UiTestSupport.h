#pragma once
// Helpers for the interface tests: a renderer that records what widgets draw, a test
// font with round numbers, an engine wired to both, a captured log and temporary
// folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFont.h"
#include "engine/render/KavFontEngine.h"
#include "engine/ui/KavInterfaceEngine.h"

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

// A fresh folder for the life of the object.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() / ("tavorin-ui-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

// Points the global log's main file at a file of its own for the life of the object.
class CapturedLog {
 public:
  CapturedLog() : path_(folder_.PathOf("log.txt")) {
    saved_ = LogEngine().MainLog;
    LogEngine().MainLog = LogEngine().AddLogFile(path_);
  }
  ~CapturedLog() {
    auto& engine = LogEngine();
    std::erase_if(engine.LogFiles, [&](const auto& f) { return f.get() == engine.MainLog; });
    engine.MainLog = saved_;
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Lines that contain `part`.
  std::vector<std::string> Lines(const std::string& part) const {
    std::vector<std::string> out;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }
  bool Has(const std::string& part) const { return !Lines(part).empty(); }
  std::int64_t Errors() const { return LogEngine().MainLog->ErrorsCount; }
  std::int64_t Warnings() const { return LogEngine().MainLog->WarningsCount; }

 private:
  TempFolder folder_;
  std::string path_;
  TLogFile* saved_ = nullptr;
};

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

// A resource archive: 8-byte header, 48-byte directory entries, then the data.
inline std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  auto put16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::string out;
  const auto n = static_cast<std::uint32_t>(files.size());
  put16(out, 12345);
  put16(out, 0);
  put16(out, n);
  put16(out, n ^ 0xFFFF);
  std::uint32_t offset = 0;
  for (const auto& [name, bytes] : files) {
    std::string entry(1, static_cast<char>(name.size()));
    entry += name;
    entry.resize(36, '\0');
    put32(entry, offset);
    put32(entry, static_cast<std::uint32_t>(bytes.size()));
    put32(entry, 0);
    out += entry;
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  for (const auto& file : files) out += file.second;
  return out;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string DataPath(const std::string& name) { return std::string(TAVORIN_TEST_DATA_DIR) + "/" + name; }

inline std::string Interface(const std::string& body) { return "<KavInterface Version=\"7\">" + body + "</KavInterface>"; }

}  // namespace kav::test
