// The scene engine's two costs against peers in the same run:
//
// DialogBumpFrame  one frame of a visible bump layer drawn by the scene (the relief
//                  tiled at the scroll offset, the light through it into the buffer,
//                  the 800 x 600 buffer onto the frame) vs three full-screen alpha
//                  blits of an 800 x 600 picture, as BlitBench draws its sprites.
// DialogLoad       the opening story read from memory (parse, patterns, commands) vs
//                  the XML reader alone on the same text.
//
// The ratios are printed after the run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/RatioReporter.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/dialog/TDialog.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "tests/engine/dialog/FakeDialogHost.h"

namespace {

constexpr int kW = 800, kH = 600;

// Vertical velvet folds about 50 px wide, lighter meaning higher, with a little
// texture; repeats top to bottom.
std::uint8_t Relief(int x, int y) {
  const double fold = 0.5 + 0.5 * std::sin(x * 2 * 3.14159265 / 50.0);
  const double grain = 0.5 + 0.5 * std::sin((x * 3 + y * 2) * 0.37) * std::sin(y * 2 * 3.14159265 / 600.0 * 4);
  return static_cast<std::uint8_t>(std::lround(200 * fold + 40 * grain));
}

// A warm disc of light falling off into the dark.
void LightAt(int x, int y, std::uint8_t* rgb) {
  const double d = std::hypot(x - 490.0, y - 160.0) / 420.0;
  const double f = std::max(0.0, 1.0 - d);
  rgb[0] = static_cast<std::uint8_t>(std::lround(40 + 215 * f));
  rgb[1] = static_cast<std::uint8_t>(std::lround(10 + 190 * f * f));
  rgb[2] = static_cast<std::uint8_t>(std::lround(20 + 80 * f * f * f));
}

void MakeRelief(kav::TKavSurfaceEngine& s, const std::string& name) {
  s.CreateSurface(name, kW, kH, name, false, 0);
  kav::TKavSurface& r = *s.GetSurface(name);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) std::fill_n(r.Row(y) + 3 * x, 3, Relief(x, y));
}

void MakeLight(kav::TKavSurfaceEngine& s, const std::string& name) {
  s.CreateSurface(name, kW, kH, name, false, 0);
  kav::TKavSurface& l = *s.GetSurface(name);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) LightAt(x, y, l.Row(y) + 3 * x);
}

void BumpFrameOurs(benchmark::State& state) {
  kav::LogEngine().MainLog = nullptr;
  kav::TKavSurfaceEngine surfaces;
  kav::TKavInterfaceEngine ui;
  kav::test::FakeDialogHost host(&surfaces);
  host.PictureLoader = [&](const std::string& name) {
    if (surfaces.GetSurfaceIndex(name) >= 0) return true;
    if (name == "StoryRelief.png") MakeRelief(surfaces, name);
    if (name == "StorySpot.jpg") MakeLight(surfaces, name);
    return surfaces.GetSurfaceIndex(name) >= 0;
  };
  surfaces.CreateSurface("MemorySurface", kW, kH, "", false, 0);
  kav::TDialog scene(surfaces, ui, nullptr, host);
  scene.LoadFromText("Bump.xml",
                     "<Dialog><CreateBump ID=\"Curtain\" FileName=\"StoryRelief.png\" BlikName=\"StorySpot.jpg\"/>"
                     "<ChangePicture ID=\"Curtain\" Visible=\"True\"/><Pause Time=\"100000000\"/></Dialog>",
                     true);
  std::int64_t now = 1'000'000;
  scene.Start(now);
  scene.TickTimer(now += 16);
  if (scene.Objects.empty() || !scene.Objects[0].Visible) state.SkipWithError("the bump layer is not shown");
  for (auto _ : state) {
    scene.Draw("MemorySurface", now += 16);
    benchmark::DoNotOptimize(surfaces.GetSurface("MemorySurface")->Pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH);
}

// The three parts of the frame on their own, for reading where its time goes.
enum class BumpPart { Tile, Bump, Buffer };

void BumpFramePart(benchmark::State& state, BumpPart part) {
  kav::LogEngine().MainLog = nullptr;
  kav::TKavSurfaceEngine s;
  MakeRelief(s, "Relief");
  s.CreateSurfaceAsCopy("ReliefBasic", "Relief");
  s.ConvertSurfaceToNormalMap("ReliefBasic");
  MakeLight(s, "Light");
  s.CreateSurfaceAsCopy("Buffer", "Light");
  s.CreateSurface("MemorySurface", kW, kH, "", false, 0);
  int offset = 0;
  for (auto _ : state) {
    switch (part) {
      case BumpPart::Tile: s.DrawFlatTile("ReliefBasic", "Relief", 0, offset = (offset + 1) % 600); break;
      case BumpPart::Bump: s.DrawBumpFlat("Relief", "Light", "Buffer", 0, 0, 400, 300); break;
      case BumpPart::Buffer: s.Draw("Buffer", "MemorySurface", 0, 0, 255); break;
    }
    benchmark::ClobberMemory();
  }
}

void BumpFrameBlit3(benchmark::State& state) {
  kav::TKavSurfaceEngine e;
  e.CreateSurface("MemorySurface", kW, kH, "", false, 0);
  e.CreateSurface("Picture", kW, kH, "", true, 0);
  kav::TKavSurface& p = *e.GetSurface("Picture");
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      LightAt(x, y, p.Row(y) + 3 * x);
      // Some of it clear, some opaque, some soft.
      const int a = std::clamp(static_cast<int>(Relief(x, y)) * 2 - 120, 0, 255);
      std::fill_n(p.Alpha.data() + (static_cast<std::size_t>(y) * kW + x) * 3, 3, static_cast<std::uint8_t>(a));
    }
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) e.Draw("Picture", "MemorySurface", 0, 0);
    benchmark::DoNotOptimize(e.GetSurface("MemorySurface")->Pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH);
}

const std::string& StoryText() {
  static const std::string text = [] {
    std::ifstream in(TAVORIN_STORY_SCENE, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

void LoadOurs(benchmark::State& state) {
  kav::LogEngine().MainLog = nullptr;
  kav::TKavSurfaceEngine surfaces;
  kav::TKavInterfaceEngine ui;
  kav::test::FakeDialogHost host(&surfaces);
  kav::TDialog scene(surfaces, ui, nullptr, host);
  const std::string& text = StoryText();
  if (text.empty()) state.SkipWithError("no scene text");
  for (auto _ : state) {
    scene.LoadFromText("Dialog_Story_1.xml", text, true);
    benchmark::DoNotOptimize(scene.Commands.data());
  }
  state.counters["commands"] = static_cast<double>(scene.Commands.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void LoadParse(benchmark::State& state) {
  const std::string& text = StoryText();
  if (text.empty()) state.SkipWithError("no scene text");
  for (auto _ : state) {
    kav::TKavParser parser;
    benchmark::DoNotOptimize(parser.LoadFromString(text));
    benchmark::DoNotOptimize(parser.Tags.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BumpFrameOurs)->Name("DialogBumpFrame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BumpFramePart, tile, BumpPart::Tile)->Name("DialogBumpPart/tile")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BumpFramePart, bump, BumpPart::Bump)->Name("DialogBumpPart/bump")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BumpFramePart, buffer, BumpPart::Buffer)->Name("DialogBumpPart/buffer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BumpFrameBlit3)->Name("DialogBumpFrame/blit3")->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadOurs)->Name("DialogLoad/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadParse)->Name("DialogLoad/parse")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"DialogBumpFrame/ours", "DialogBumpFrame/blit3", 2.0},
                                       {"DialogLoad/ours", "DialogLoad/parse", 1.5}});
}
