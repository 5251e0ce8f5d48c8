// The selection windows against their peers, in one run.
//
// ColourBlur/ours blurs a 200 x 150 picture with an alpha plane three times with
// BlurSurface (the colour plane and the alpha plane); ColourBlur/alpha blurs the same
// picture's alpha plane alone three times with BlurAlphaChannel. Both write into a
// surface of their own, so that every iteration starts from the same picture.
//
// PhotoFrame/ours is the photo game's part of a Select frame: the magazine page with its
// three frames (as the window draws its face and frame labels) and the photos the game
// draws itself (two turned loose photos and one upright under the mouse), made by
// FillIconForPhoto from the built game folder's frames, backdrop and a customer's
// pictures. PhotoFrame/blits draws the same page and frames and the same three photo
// surfaces (the two turned copies and the upright photo) with plain blits at the same
// places: the turned copies are made once, not per frame, so the two should cost about
// the same.
//
// After the run one line per pair gives its ratio against its goal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/game/BuiltGameFolder.h"
#include "bench/support/RatioReporter.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {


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

constexpr double kPhotoFrameGoal = 1.5;
// The page's frame places (the window's layout) on a centred 440 x 400 window.
constexpr int kPageLeft = 180, kPageTop = 100;
constexpr int kSlotX[] = {120, 320, 220}, kSlotY[] = {140, 140, 292};

struct TPhotoBench {
  kav::TKavSurfaceEngine Surfaces;
  TGameFiles Files;
  TGameServices Services;
  TGame Game;
  tPerson Customer;
  bool Ready = false;

  TPhotoBench() {
    UseBuiltGameFolder(Files);
    Services.Surfaces = &Surfaces;
    Services.Files = &Files;
    Services.Random = [](int n) { return n > 1 ? 1 % n : 0; };
    Services.MousePos = [] { return TGamePoint{400, 300}; };
    Services.Now = [] { return std::int64_t{1000}; };
    Game.Services = &Services;
    Game.LoadPersons("Pers.xml", TGame::kCatalogueFolder);
    Game.LoadFrames("Frames.xml", TGame::kCatalogueFolder);
    const std::int32_t type = Game.FindPersTypeByName("Girl1");
    if (type < 0) return;
    Game.LoadPersPicture(type);
    Game.ReLoadSurf();
    Customer.TypeIndex = type;
    Surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    Game.SelectWindow = "WSelectPhoto";
    Ready = Game.FillIconForPhoto(Customer);
    Game.DraggedPhoto = 0;  // under the mouse
  }
  // The page and its three frame labels, as the interface draws the window.
  void DrawPage() {
    Surfaces.Draw("WindowPhotos.png", "MemorySurface", kPageLeft, kPageTop);
    for (int slot = 0; slot < 3; ++slot) {
      const std::string frame = "FramePhoto" + std::to_string(slot + 1);
      int w = 0, h = 0;
      Surfaces.GetSurfaceSize(frame, w, h);
      Surfaces.Draw(frame, "MemorySurface", kPageLeft + kSlotX[slot] - w / 2, kPageTop + kSlotY[slot] - h / 2);
    }
  }
};

TPhotoBench& PhotoBench() {
  static TPhotoBench bench;
  return bench;
}

void PhotoFrameOurs(benchmark::State& state) {
  TPhotoBench& b = PhotoBench();
  if (!b.Ready) return state.SkipWithError("the photo game could not be made from the built game folder");
  for (auto _ : state) {
    b.DrawPage();
    b.Game.DrawPhotos("MemorySurface");
    benchmark::DoNotOptimize(b.Surfaces.GetSurface("MemorySurface")->Pixels.data());
  }
}

void PhotoFrameBlits(benchmark::State& state) {
  TPhotoBench& b = PhotoBench();
  if (!b.Ready) return state.SkipWithError("the photo game could not be made from the built game folder");
  // Where DrawPhotos puts them: the loose ones centred at their spots, the dragged one
  // at the mouse.
  struct TBlit {
    std::string Surface;
    int X, Y;
  };
  std::vector<TBlit> blits;
  for (int n = 0; n < 3; ++n) {
    const TGame::TSelectPhoto& ph = b.Game.Photos[static_cast<std::size_t>(n)];
    const TGamePoint at = n == b.Game.DraggedPhoto ? TGamePoint{400, 300} : b.Game.PhotoSpot(ph.Spot);
    const bool dragged = n == b.Game.DraggedPhoto;
    blits.push_back({(dragged ? "Photo" : "TempPhoto") + std::to_string(n + 1),
                     at.X - (dragged ? ph.Width : ph.TurnedWidth) / 2, at.Y - (dragged ? ph.Height : ph.TurnedHeight) / 2});
  }
  for (auto _ : state) {
    b.DrawPage();
    for (const TBlit& blit : blits) b.Surfaces.Draw(blit.Surface, "MemorySurface", blit.X, blit.Y);
    benchmark::DoNotOptimize(b.Surfaces.GetSurface("MemorySurface")->Pixels.data());
  }
}

}  // namespace

BENCHMARK(ColourBlurOurs)->Name("ColourBlur/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ColourBlurAlpha)->Name("ColourBlur/alpha")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PhotoFrameOurs)->Name("PhotoFrame/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PhotoFrameBlits)->Name("PhotoFrame/blits")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"ColourBlur/ours", "ColourBlur/alpha", kColourBlurGoal},
                                       {"PhotoFrame/ours", "PhotoFrame/blits", kPhotoFrameGoal}});
}
