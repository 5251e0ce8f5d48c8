// The blitters against pixman and SDL2 on the same job: a 256 x 256 sprite with
// realistic alpha (about 40 % transparent, 40 % opaque and 20 % soft edge) drawn twelve
// times over an 800 x 600 frame per iteration, always fully inside the frame.
//
// BlitAlpha        Draw (pixel alpha, global alpha 255) vs pixman OVER of the
//                  premultiplied sprite onto x8r8g8b8 vs SDL_BlitSurface with
//                  SDL_BLENDMODE_BLEND, ARGB8888 onto XRGB8888.
// BlitAlphaGlobal  Draw with global alpha 128 vs pixman OVER through a solid 50 % mask
//                  (and SDL with an alpha modulation of 128).
// BlitAdd          DrawAdd vs pixman ADD (and SDL_BLENDMODE_ADD).
//
// Every peer gets the same sprite pixels in its own format. The results are not
// byte-identical (pixman works on premultiplied colour and divides by 255 where the
// engine shifts by 8), so only the speed is compared. "ours" is the path the engine
// picks on this machine; ours_sse2 and ours_scalar show the other row loops.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/BlitRows.h"
#include "engine/render/KavSurfaceEngine.h"

namespace {

constexpr int kSide = 256;
constexpr int kFrameW = 800, kFrameH = 600;

struct Spot {
  int x, y;
};
// Twelve positions covering the frame; odd x values vary the row alignment.
constexpr std::array<Spot, 12> kSpots = {{{0, 0},
                                          {181, 0},
                                          {362, 0},
                                          {543, 0},
                                          {0, 172},
                                          {181, 172},
                                          {362, 172},
                                          {543, 172},
                                          {0, 344},
                                          {181, 344},
                                          {362, 344},
                                          {543, 344}}};

// A rounded blob with a wavy outline: the inner 40 % of the area by distance from the
// centre is opaque, the next 20 % fades out, the rest is transparent. Colour is a
// gradient with some texture.
struct Sprite {
  std::vector<std::uint8_t> rgb;    // 3 bytes per pixel
  std::vector<std::uint8_t> alpha;  // 1 byte per pixel
  double transparent = 0, opaque = 0;
};

Sprite MakeSprite() {
  Sprite s;
  std::vector<double> dist(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double nx = (x + 0.5) / (kSide / 2.0) - 1, ny = (y + 0.5) / (kSide / 2.0) - 1;
      const double r = std::pow(std::pow(std::fabs(nx), 2.6) + std::pow(std::fabs(ny), 2.6), 1 / 2.6);
      dist[y * kSide + x] = r / (1 + 0.08 * std::sin(5 * std::atan2(ny, nx)));
    }
  std::vector<double> sorted = dist;
  std::sort(sorted.begin(), sorted.end());
  const double inner = sorted[sorted.size() * 40 / 100], outer = sorted[sorted.size() * 60 / 100];
  s.rgb.resize(kSide * kSide * 3);
  s.alpha.resize(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    const double d = dist[i];
    int a = d < inner ? 255 : d >= outer ? 0 : static_cast<int>(255 * (outer - d) / (outer - inner));
    a = std::clamp(a, 0, 255);
    s.alpha[i] = static_cast<std::uint8_t>(a);
    s.transparent += a == 0;
    s.opaque += a == 255;
    const int x = i % kSide, y = i / kSide;
    s.rgb[i * 3] = static_cast<std::uint8_t>(40 + x * 200 / kSide);
    s.rgb[i * 3 + 1] = static_cast<std::uint8_t>(60 + y * 150 / kSide + ((x * 7 + y * 13) & 31));
    s.rgb[i * 3 + 2] = static_cast<std::uint8_t>(200 - (x + y) * 150 / (2 * kSide));
  }
  s.transparent /= kSide * kSide;
  s.opaque /= kSide * kSide;
  return s;
}

const Sprite& TheSprite() {
  static const Sprite s = MakeSprite();
  return s;
}

std::uint8_t FrameByte(int i) { return static_cast<std::uint8_t>((i * 31) >> 4); }

void Count(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSpots.size() * kSide * kSide);
  state.counters["transparent"] = TheSprite().transparent;
  state.counters["opaque"] = TheSprite().opaque;
}

// ---- ours ------------------------------------------------------------------------

enum class Op { Alpha, Global, Add };

void Ours(benchmark::State& state, Op op, kav::BlitPath path) {
  if (!kav::SetBlitPath(path)) {
    state.SkipWithError("row loops not available on this processor");
    return;
  }
  kav::TKavSurfaceEngine e;
  e.CreateSurface("MemorySurface", kFrameW, kFrameH, "", false, 0);
  e.CreateSurface("Sprite", kSide, kSide, "", true, 0);
  kav::TKavSurface& frame = *e.GetSurface("MemorySurface");
  for (std::size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = FrameByte(static_cast<int>(i));
  kav::TKavSurface& sprite = *e.GetSurface("Sprite");
  sprite.Pixels = TheSprite().rgb;
  for (int i = 0; i < kSide * kSide; ++i)
    std::fill_n(sprite.Alpha.begin() + i * 3, 3, TheSprite().alpha[i]);
  for (auto _ : state) {
    for (const Spot& p : kSpots) {
      if (op == Op::Add)
        e.DrawAdd("Sprite", "MemorySurface", p.x, p.y);
      else
        e.Draw("Sprite", "MemorySurface", p.x, p.y, op == Op::Global ? 128 : 255);
    }
    benchmark::DoNotOptimize(frame.Pixels.data());
    benchmark::ClobberMemory();
  }
  Count(state);
  kav::SetBlitPath(kav::BestBlitPath());
}

// ---- pixman ------------------------------------------------------------------------

void Pixman(benchmark::State& state, Op op) {
  std::vector<std::uint32_t> src(kSide * kSide), dst(kFrameW * kFrameH);
  for (int i = 0; i < kSide * kSide; ++i) {
    const std::uint32_t a = TheSprite().alpha[i];
    const auto pre = [&](int k) { return (TheSprite().rgb[i * 3 + k] * a + 127) / 255; };
    src[i] = a << 24 | pre(0) << 16 | pre(1) << 8 | pre(2);
  }
  for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = FrameByte(static_cast<int>(i)) * 0x010101u;
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameW, kFrameH, dst.data(), kFrameW * 4);
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = op == Op::Global ? pixman_image_create_solid_fill(&half) : nullptr;
  const pixman_op_t pop = op == Op::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
  for (auto _ : state) {
    for (const Spot& p : kSpots) pixman_image_composite32(pop, s, mask, d, 0, 0, 0, 0, p.x, p.y, kSide, kSide);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
  Count(state);
}

// ---- SDL2 --------------------------------------------------------------------------

void Sdl(benchmark::State& state, Op op) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
  if (!s || !d) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kSide; ++x) {
      const int i = y * kSide + x;
      const std::uint8_t* c = &TheSprite().rgb[i * 3];
      row[x] = std::uint32_t{TheSprite().alpha[i]} << 24 | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
    }
  }
  for (int y = 0; y < kFrameH; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(d->pixels) + y * d->pitch);
    for (int x = 0; x < kFrameW; ++x) row[x] = FrameByte(y * kFrameW + x) * 0x010101u;
  }
  SDL_SetSurfaceBlendMode(s, op == Op::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  if (op == Op::Global) SDL_SetSurfaceAlphaMod(s, 128);
  for (auto _ : state) {
    for (const Spot& p : kSpots) {
      SDL_Rect to{p.x, p.y, kSide, kSide};
      SDL_BlitSurface(s, nullptr, d, &to);
    }
    benchmark::DoNotOptimize(d->pixels);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
  Count(state);
}

using kav::BlitPath;

BENCHMARK_CAPTURE(Ours, BlitAlpha/ours, Op::Alpha, kav::BestBlitPath())->Name("BlitAlpha/ours");
BENCHMARK_CAPTURE(Ours, BlitAlpha/ours_sse2, Op::Alpha, BlitPath::SSE2)->Name("BlitAlpha/ours_sse2");
BENCHMARK_CAPTURE(Ours, BlitAlpha/ours_scalar, Op::Alpha, BlitPath::Scalar)->Name("BlitAlpha/ours_scalar");
BENCHMARK_CAPTURE(Pixman, BlitAlpha/pixman, Op::Alpha)->Name("BlitAlpha/pixman");
BENCHMARK_CAPTURE(Sdl, BlitAlpha/sdl2, Op::Alpha)->Name("BlitAlpha/sdl2");

BENCHMARK_CAPTURE(Ours, BlitAlphaGlobal/ours, Op::Global, kav::BestBlitPath())->Name("BlitAlphaGlobal/ours");
BENCHMARK_CAPTURE(Ours, BlitAlphaGlobal/ours_sse2, Op::Global, BlitPath::SSE2)->Name("BlitAlphaGlobal/ours_sse2");
BENCHMARK_CAPTURE(Pixman, BlitAlphaGlobal/pixman, Op::Global)->Name("BlitAlphaGlobal/pixman");
BENCHMARK_CAPTURE(Sdl, BlitAlphaGlobal/sdl2, Op::Global)->Name("BlitAlphaGlobal/sdl2");

BENCHMARK_CAPTURE(Ours, BlitAdd/ours, Op::Add, kav::BestBlitPath())->Name("BlitAdd/ours");
BENCHMARK_CAPTURE(Ours, BlitAdd/ours_sse2, Op::Add, BlitPath::SSE2)->Name("BlitAdd/ours_sse2");
BENCHMARK_CAPTURE(Pixman, BlitAdd/pixman, Op::Add)->Name("BlitAdd/pixman");
BENCHMARK_CAPTURE(Sdl, BlitAdd/sdl2, Op::Add)->Name("BlitAdd/sdl2");

}  // namespace

BENCHMARK_MAIN();
