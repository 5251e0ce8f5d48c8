// The widget layer's cost over the blits it makes: a title-like screen of three open
// windows and 30 widgets (buttons, labels, check boxes, radio buttons, a rich label
// and a hint) drawn through TKavInterfaceEngine::Draw, against the same pictures and
// glyph rectangles blitted directly with the surface engine at the same places (the
// operations recorded from one interface draw and replayed).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "tests/engine/ui/UiFixtureFont.h"

namespace {

using kav::TRect;

// One recorded drawing operation, replayable with plain surface-engine calls.
struct Op {
  // True for an operation recorded from DrawRect; Area then holds the rectangle and Tint its
  // colour.
  bool Rectangle = false;
  std::string Source;
  std::vector<TRect> Sources;  // exclusive rectangles; empty: the whole picture
  // Picture draws keep one point; glyph runs keep one point per entry of Sources, matched by
  // index.
  std::vector<kav::TKavPoint> Points;
  std::uint8_t Alpha = 255;
  std::uint32_t Tint = 0;
  // The tint amount from the renderer call; rectangles record 0.
  std::uint8_t Amount = 0;
  TRect Area;
};

// Forwards to the real renderer and records what was drawn.
class Recorder final : public kav::IKavGraphic {
 public:
  Recorder(std::shared_ptr<kav::IKavGraphic> real) : real_(std::move(real)) {}
  // Ops grows only while Recording is true, and Scene sets it only around a single ui.Draw.
  std::vector<Op> Ops;
  bool Recording = false;

  void DrawSurface(const std::string& s, int x, int y, const std::string& d, std::uint8_t a, const TRect* r,
                   std::uint32_t t, std::uint8_t n) override {
    // A picture draw is kept with its name, its one position, alpha, tint and amount.
    if (Recording) Ops.push_back({false, s, {}, {{x, y}}, a, t, n, {}});
    real_->DrawSurface(s, x, y, d, a, r, t, n);
  }
  // Only the rectangle, colour and alpha are kept; Replay redraws it with DrawRectangle.
  void DrawRect(const TRect& r, bool f, const std::string& d, std::uint32_t c, std::uint8_t a) override {
    if (Recording) Ops.push_back({true, "", {}, {}, a, c, 0, r});
    real_->DrawRect(r, f, d, c, a);
  }
  // Lines are forwarded but never recorded, so Replay does not draw them.
  void DrawLine(int x1, int y1, int x2, int y2, const std::string& d, std::uint32_t c, std::uint8_t a) override {
    real_->DrawLine(x1, y1, x2, y2, d, c, a);
  }
  void DrawChars(const std::string& p, std::span<const TRect> r, std::span<const kav::TKavPoint> pt,
                 const std::string& d, std::uint32_t t, std::uint8_t n, std::uint8_t a) override {
    if (Recording) {
      Op op{false, p, {}, {pt.begin(), pt.end()}, a, t, n, {}};
      // Glyph rectangles arrive with inclusive right and bottom edges and are stored exclusive:
      // {0, 0, 11, 19} becomes {0, 0, 12, 20}.
      for (const TRect& g : r) op.Sources.push_back(TRect{g.Left, g.Top, g.Right + 1, g.Bottom + 1});
      Ops.push_back(std::move(op));
    }
    // Each call is forwarded after recording, so the recording pass still draws the frame.
    real_->DrawChars(p, r, pt, d, t, n, a);
  }
  // The remaining methods pass straight through to the wrapped renderer.
  void GetSurfaceSize(const std::string& n, int& w, int& h) override { real_->GetSurfaceSize(n, w, h); }
  void GetScreenSize(int& w, int& h) override { real_->GetScreenSize(w, h); }
  bool UpdateEffect(const std::string& e, std::uint32_t t) override { return real_->UpdateEffect(e, t); }
  void ReStartEffect(const std::string& e, std::uint32_t t) override { real_->ReStartEffect(e, t); }
  void DrawEffect(const std::string& e, int x, int y) override { real_->DrawEffect(e, x, y); }
  void DrawCorners(const std::string& s, int x, int y, int w, int h, const std::string& d, std::uint8_t a,
                   std::uint32_t t, std::uint8_t n) override { real_->DrawCorners(s, x, y, w, h, d, a, t, n); }
  bool CreateSurface(const std::string& n, int w, int h, const std::string& s, bool a, std::uint8_t f) override {
    return real_->CreateSurface(n, w, h, s, a, f);
  }
  void DrawSurfaceAndAlpha(const std::string& s, const std::string& d, int x, int y, std::uint8_t a, std::uint32_t t,
                           std::uint8_t n) override { real_->DrawSurfaceAndAlpha(s, d, x, y, a, t, n); }
  void SetResourceForEffect(const std::string& e, const std::string& k, const std::string& v) override {
    real_->SetResourceForEffect(e, k, v);
  }
  bool SetEffectPath(const std::string& e, const std::string& f, const std::string& s) override {
    return real_->SetEffectPath(e, f, s);
  }

 private:
  std::shared_ptr<kav::IKavGraphic> real_;
};

// The colour bytes follow i * 7 % 251, and the alpha bytes are 255 on every third byte and 180 on
// the others.
void MakePicture(kav::TKavSurfaceEngine& surfaces, const std::string& name, int w, int h, bool alpha) {
  surfaces.CreateSurface(name, w, h, "", alpha, 255);
  kav::TKavSurface* s = surfaces.GetSurface(name);
  for (std::size_t i = 0; i < s->Pixels.size(); ++i) s->Pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  for (std::size_t i = 0; i < s->Alpha.size(); ++i) s->Alpha[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 255 : 180);
}

// Builds one property element named by its n attribute.
std::string P(const std::string& n, const std::string& v) { return "<p n=\"" + n + "\">" + v + "</p>"; }

// Every widget gets its name, its parent, the font KavUnicode made in Scene and Visible = True,
// followed by its own properties.
std::string Widget(const std::string& cls, const std::string& name, const std::string& parent, const std::string& props) {
  return "<o c=\"" + cls + "\">" + P("Name", name) + P("ParentName", parent) + P("FontName", "KavUnicode") +
         P("Visible", "True") + props + "</o>";
}

// A label sized from its picture; Button.png and ButtonOn.png must exist as surfaces, and Scene
// makes them.
std::string Button(const std::string& name, const std::string& parent, int left, int top, const std::string& text) {
  return Widget("TKavLabel", name, parent,
                P("Left", std::to_string(left)) + P("Top", std::to_string(top)) + P("AutoSize", "asPicture") +
                    P("Picture", "Button.png") + P("MouseOverPicture", "ButtonOn.png") + P("Caption", text) +
                    P("Alignment", "taCenter") + P("Layout", "tlCenter") + P("Shadow", "True"));
}

std::string Label(const std::string& name, const std::string& parent, int left, int top, const std::string& text) {
  return Widget("TKavLabel", name, parent,
                P("Left", std::to_string(left)) + P("Top", std::to_string(top)) + P("Width", "260") +
                    P("Height", "20") + P("Caption", text));
}

// The screen has three forms: WTitle holds 16 widgets (6 buttons, 8 labels, a rich label and a
// hint), WPlayer holds 7, and WNews holds 2.
std::string TitleScreen() {
  std::string s = "<KavInterface>";
  s += "<o c=\"TKavForm\">" + P("Name", "WTitle") + P("ParentName", "") + P("Width", "800") + P("Height", "600") +
       P("Picture", "TitleBack.png") + "</o>";
  const char* buttons[] = {"Play", "Options", "Players", "High scores", "Help", "Quit"};
  // Buttons are spaced 52 pixels apart, so their tops run from 200 to 460.
  for (int i = 0; i < 6; ++i) s += Button("WTitle_B" + std::to_string(i), "WTitle", 300, 200 + 52 * i, buttons[i]);
  for (int i = 0; i < 8; ++i)
    s += Label("WTitle_L" + std::to_string(i), "WTitle", 20, 20 + 22 * i, "Status line number " + std::to_string(i));
  s += Widget("TKavRichLabel", "WTitle_RLNews", "WTitle",
              P("Left", "520") + P("Top", "420") + P("Width", "260") + P("Height", "120") +
                  P("Caption", "{Center}News{/Center}The {$FF}new{/$} episode is out. {Link Action HideModal;}Read{/Link}"));
  s += Widget("TKavHint", "WTitle_HTip", "WTitle", P("Left", "40") + P("Top", "540") + P("Width", "300") +
                                                       P("BackGroundColor", "8421504") + P("Caption", "Click Play"));
  s += "<o c=\"TKavForm\">" + P("Name", "WPlayer") + P("ParentName", "") + P("Left", "500") + P("Top", "40") +
       P("Width", "280") + P("Height", "200") + P("Picture", "Panel.png") + "</o>";
  s += Label("WPlayer_LName", "WPlayer", 10, 10, "Welcome back, Anna");
  s += Label("WPlayer_LScore", "WPlayer", 10, 34, "Score 125 400");
  for (int i = 0; i < 2; ++i)
    s += Widget("TKavCheckBox", "WPlayer_CB" + std::to_string(i), "WPlayer",
                P("Left", "10") + P("Top", std::to_string(60 + 24 * i)) + P("Width", "200") + P("Height", "20") +
                    P("Picture", "Box.png") + P("MouseDownPicture", "BoxOn.png") + P("Caption", "Option") +
                    P("Checked", i == 0 ? "True" : "False"));
  for (int i = 0; i < 2; ++i)
    s += Widget("TKavRadioButton", "WPlayer_RB" + std::to_string(i), "WPlayer",
                P("Left", "10") + P("Top", std::to_string(110 + 24 * i)) + P("Width", "200") + P("Height", "20") +
                    P("Picture", "Box.png") + P("MouseDownPicture", "BoxOn.png") + P("Caption", "Choice") +
                    P("RadioGroup", "1") + P("Checked", i == 1 ? "True" : "False"));
  s += Button("WPlayer_BChange", "WPlayer", 40, 150, "Change");
  s += "<o c=\"TKavForm\">" + P("Name", "WNews") + P("ParentName", "") + P("Left", "20") + P("Top", "250") +
       P("Width", "250") + P("Height", "100") + P("Picture", "Small.png") + "</o>";
  s += Label("WNews_L0", "WNews", 10, 10, "Tip of the day");
  s += Label("WNews_L1", "WNews", 10, 40, "Drag customers to zones");
  return s + "</KavInterface>";
}

// Holds the surface and font engines, the interface engine and the shared recorder for the whole
// run.
struct Scene {
  kav::TKavSurfaceEngine surfaces;
  kav::TKavFontEngine fonts;
  kav::TKavInterfaceEngine ui;
  std::shared_ptr<Recorder> recorder;

  Scene() {
    kav::LogEngine().MainLog = nullptr;
    // The default destination is set on the renderer before the frame and pictures are created.
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    MakePicture(surfaces, "TitleBack.png", 800, 600, false);
    MakePicture(surfaces, "Button.png", 200, 46, true);
    MakePicture(surfaces, "ButtonOn.png", 200, 46, true);
    MakePicture(surfaces, "Panel.png", 280, 200, true);
    MakePicture(surfaces, "Small.png", 250, 100, true);
    MakePicture(surfaces, "Box.png", 16, 16, true);
    MakePicture(surfaces, "BoxOn.png", 16, 16, true);
    // Both the font engine and the interface engine draw through the recorder, so glyph runs from
    // captions are recorded along with pictures and rectangles.
    recorder = std::make_shared<Recorder>(surfaces.Renderer());
    fonts.Renderer = recorder;
    // Creates the font named KavUnicode that every widget's FontName refers to.
    kav::test::MakeFixtureFont(surfaces, fonts, "KavUnicode", "KavUnicode.png");
    ui.Renderer = recorder;
    ui.FontEngine = &fonts;
    kav::TKavMemoryStream stream;
    stream.Bytes = TitleScreen();
    ui.LoadFromStream(stream);
    // Forms are laid out and all three windows shown, and objects updated at time 1000, before the
    // one recorded draw. The recorded operations therefore cover the same screen that
    // InterfaceDrawOurs draws.
    ui.RecalcForms();
    for (const char* w : {"WTitle", "WPlayer", "WNews"}) ui.ShowModal(w);
    ui.UpDateObjects(1000);
    recorder->Recording = true;
    ui.Draw();
    recorder->Recording = false;
  }

  // Rectangles go to DrawRectangle, whole pictures to Draw at Points[0], and glyph runs to one
  // Draw per source rectangle at the matching point.
  void Replay() {
    for (const Op& op : recorder->Ops) {
      if (op.Rectangle) {
        surfaces.DrawRectangle("MemorySurface", &op.Area, op.Tint, op.Alpha);
      } else if (op.Sources.empty()) {
        surfaces.Draw(op.Source, "MemorySurface", op.Points[0].X, op.Points[0].Y, op.Alpha, op.Tint, op.Amount);
      } else {
        for (std::size_t i = 0; i < op.Sources.size(); ++i)
          surfaces.Draw(op.Source, "MemorySurface", op.Points[i].X, op.Points[i].Y, op.Alpha, op.Tint, op.Amount,
                        &op.Sources[i]);
      }
    }
  }
};

// Built once on first use and shared by both benchmarks, so the recorded operations and the
// interface that is timed come from the same load.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void InterfaceDrawOurs(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    scene.ui.Draw();
    benchmark::ClobberMemory();
  }
  // The widget count is reported as the interface engine's Count().
  state.counters["widgets"] = static_cast<double>(scene.ui.Count());
}

void InterfaceDrawBlits(benchmark::State& state) {
  Scene& scene = TheScene();
  std::size_t glyphs = 0;
  // The glyph total is summed once, outside timing, from the recorded operations.
  for (const Op& op : scene.recorder->Ops) glyphs += op.Sources.size();
  for (auto _ : state) {
    scene.Replay();
    benchmark::ClobberMemory();
  }
  state.counters["operations"] = static_cast<double>(scene.recorder->Ops.size());
  state.counters["glyphs"] = static_cast<double>(glyphs);
}

// Both are reported in microseconds per full screen draw.
BENCHMARK(InterfaceDrawOurs)->Name("InterfaceDraw/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(InterfaceDrawBlits)->Name("InterfaceDraw/blits")->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
