// Presentation of one 800 x 600 frame: the engine's conversion of MemorySurface into
// a 32-bit XRGB8888 back buffer, against a plain copy of the same 800 x 600 x 4 bytes.
//
// Present32/ours     DrawToDDrawBack("MemorySurface") into the back buffer: one pass,
//                    24-bit rows straight into the display format.
// Present32/memcpy   memcpy of a finished 800 x 600 x 4 frame: the floor for any
//                    conversion that writes the back buffer.
// Present32/staged   the alternative design: copy the frame into a 24-bit back frame
//                    (where overlay text could be drawn) and convert that.
// Present16/ours     the same conversion into RGB565.
// Present32/kernel_<name>  each row converter this processor offers over the same
//                    frame (the engine uses the last one listed).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavPresentRows.h"
#include "engine/render/KavSurfaceEngine.h"
#include "platform/Window.h"

namespace {

constexpr int kW = 800, kH = 600;

// No log file for a benchmark run.
[[maybe_unused]] const bool kQuietLog = [] {
  kav::LogEngine().MainLog = nullptr;
  return true;
}();

// A back buffer in plain memory, as the SDL presenter keeps it.
class MemoryPresenter final : public platform::Presenter {
 public:
  bool Init(bool, int bitsPerPixel) override {
    format_ = bitsPerPixel == 16 ? platform::PixelFormat{16, 0xF800, 0x07E0, 0x001F}
                                 : platform::PixelFormat{32, 0xFF0000, 0x00FF00, 0x0000FF};
    pitch_ = kW * bitsPerPixel / 8;
    back_.assign(static_cast<std::size_t>(pitch_) * kH, 0);
    return true;
  }
  void Release() override {}
  bool Ready() const override { return !back_.empty(); }
  platform::PixelFormat Format() const override { return format_; }
  bool Lock(platform::PixelBuffer& b) override {
    b = platform::PixelBuffer{back_.data(), pitch_, kW, kH};
    return true;
  }
  void Unlock() override {}
  bool Present() override { return true; }
  bool Restore() override { return true; }
  std::string LastError() const override { return {}; }
  std::uint8_t* Data() { return back_.data(); }

 private:
  platform::PixelFormat format_;
  int pitch_ = 0;
  std::vector<std::uint8_t> back_;
};

struct Frame {
  MemoryPresenter presenter;
  kav::TKavSurfaceEngine engine;
  explicit Frame(int bitsPerPixel) {
    engine.CreateSurface("MemorySurface", kW, kH, "", false, 0);
    std::mt19937 random(1);
    for (auto& b : engine.GetSurface("MemorySurface")->Pixels) b = static_cast<std::uint8_t>(random());
    engine.InitDirectDraw(presenter, false, bitsPerPixel);
    engine.DetectPixelFormat();
  }
};

void Present32Ours(benchmark::State& state) {
  Frame f(32);
  for (auto _ : state) {
    f.engine.DrawToDDrawBack("MemorySurface");
    benchmark::DoNotOptimize(f.presenter.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 4);
}

void Present32Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> src(static_cast<std::size_t>(kW) * kH * 4, 0x5A), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 4);
}

void Present32Staged(benchmark::State& state) {
  Frame f(32);
  f.engine.CreateSurface("BackFrame", kW, kH, "", false, 0);
  const std::vector<std::uint8_t>& frame = f.engine.GetSurface("MemorySurface")->Pixels;
  std::vector<std::uint8_t>& back = f.engine.GetSurface("BackFrame")->Pixels;
  for (auto _ : state) {
    std::memcpy(back.data(), frame.data(), frame.size());
    f.engine.DrawToDDrawBack("BackFrame");
    benchmark::DoNotOptimize(f.presenter.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 4);
}

void Present16Ours(benchmark::State& state) {
  Frame f(16);
  for (auto _ : state) {
    f.engine.DrawToDDrawBack("MemorySurface");
    benchmark::DoNotOptimize(f.presenter.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 2);
}

void Present32Kernel(benchmark::State& state, kav::TXrgbRowFunction convert) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3), back(static_cast<std::size_t>(kW) * kH * 4);
  std::mt19937 random(1);
  for (auto& b : frame) b = static_cast<std::uint8_t>(random());
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) convert(frame.data() + y * kW * 3, back.data() + y * kW * 4, kW);
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 4);
}

}  // namespace

BENCHMARK(Present32Ours)->Name("Present32/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Present32Memcpy)->Name("Present32/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(Present32Staged)->Name("Present32/staged")->Unit(benchmark::kMicrosecond);
BENCHMARK(Present16Ours)->Name("Present16/ours")->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
  for (const kav::TXrgbRowKernel& k : kav::XrgbRowKernels())
    benchmark::RegisterBenchmark((std::string("Present32/kernel_") + k.name).c_str(), Present32Kernel, k.convert)
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
