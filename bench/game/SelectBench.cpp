// The selection windows against their peers, in one run.
//
// ColourBlur/ours blurs a 200 x 150 picture with an alpha plane three times with
// BlurSurface (the colour plane and the alpha plane); ColourBlur/alpha blurs the same
// picture's alpha plane alone three times with BlurAlphaChannel. Both write into a
// surface of their own, so that every iteration starts from the same picture.
//
// After the run one line per pair gives its ratio against its goal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>

#include "bench/support/RatioReporter.h"
#include "engine/render/KavSurfaceEngine.h"

namespace {

using bench_support::RatioReporter;

// ---- The colour blur

constexpr int kBlurWidth = 200;
constexpr int kBlurHeight = 150;
constexpr int kBlurPasses = 3;
constexpr double kColourBlurGoal = 4.5;  // four planes instead of one

// The picture ("Photo", random colour and alpha) and the surface each blur writes into.
kav::TKavSurfaceEngine& BlurSurfaces() {
  static kav::TKavSurfaceEngine engine;
  static const bool made = [] {
    engine.CreateSurface("Photo", kBlurWidth, kBlurHeight, "", true, 0);
    engine.CreateSurface("Blurred", kBlurWidth, kBlurHeight, "", true, 0);
    kav::TKavSurface& photo = *engine.GetSurface("Photo");
    std::mt19937 random(20);
    for (std::uint8_t& b : photo.Pixels) b = static_cast<std::uint8_t>(random());
    for (std::size_t i = 0; i < photo.Alpha.size(); i += 3)
      photo.Alpha[i] = photo.Alpha[i + 1] = photo.Alpha[i + 2] = static_cast<std::uint8_t>(random());
    return true;
  }();
  (void)made;
  return engine;
}

void ColourBlurOurs(benchmark::State& state) {
  kav::TKavSurfaceEngine& e = BlurSurfaces();
  for (auto _ : state) {
    e.BlurSurface("Photo", "Blurred", kBlurPasses);
    benchmark::DoNotOptimize(e.GetSurface("Blurred")->Pixels.data());
  }
}

void ColourBlurAlpha(benchmark::State& state) {
  kav::TKavSurfaceEngine& e = BlurSurfaces();
  for (auto _ : state) {
    e.BlurAlphaChannel("Photo", "Blurred", kBlurPasses);
    benchmark::DoNotOptimize(e.GetSurface("Blurred")->Alpha.data());
  }
}

// ---- The photo window
// (The Select drawing of the photo window against the window and three plain blits
// comes here, as PhotoFrame/ours and PhotoFrame/blits.)

// ---- The run

void PrintRatio(const RatioReporter& r, const char* of, const char* to, double goal) {
  const std::optional<double> ratio = r.Ratio(of, to);
  if (!ratio) {
    std::printf("%s / %s: not measured\n", of, to);
    return;
  }
  std::printf("%s / %s = %.2fx (goal: at most %.1fx)%s\n", of, to, *ratio, goal, *ratio > goal ? " MISSED" : "");
}

}  // namespace

BENCHMARK(ColourBlurOurs)->Name("ColourBlur/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ColourBlurAlpha)->Name("ColourBlur/alpha")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatio(reporter, "ColourBlur/ours", "ColourBlur/alpha", kColourBlurGoal);
  return 0;
}
