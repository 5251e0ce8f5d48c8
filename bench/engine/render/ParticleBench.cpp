// An effect list with 2,000 live particles, as a busy screen has: each particle a
// 16 x 16 soft sprite drifting on its own randomly placed path and fading in and out.
//
// Particles2000/update  one UpdateEffectList step (every morph evaluated, every
//                       particle moved and checked)
// Particles2000/draw    one DrawEffectList of the same list into an 800 x 600 frame
// Particles2000/blits   the plain Draw of the same sprite at the same 2,000 places,
//                       with the same alpha: what drawing costs without the effect layer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KavRandom.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"

namespace {

// The loader reads from a file, so Scene writes this text to a temporary file. The Resource name
// Spark.png must match the surface Scene creates under that name, and InitParticles sets the 2,000
// particles.
const char* kEffect = R"(<ParticleEffect Name="Swarm">
  <Functions>
    <Function Name="Drift" Dim="2" Type="parabolic">
      <StartPosition>(0,0)</StartPosition><StartVelocity>(12,-20)</StartVelocity><Acceleration>(0,6)</Acceleration>
    </Function>
    <Function Name="Pulse" Dim="1" Type="periodic"><XParam>0.4*sin(3*t)+0.5</XParam></Function>
  </Functions>
  <Morphs>
    <Morph Name="Scatter" Dim="2">
      <Functions><Function Name="Drift"/></Functions>
      <Properties><Property Name="Position">(0,0)..(780,580)</Property></Properties>
    </Morph>
    <Morph Name="Fade" Dim="1"><Functions><Function Name="Pulse"/></Functions></Morph>
  </Morphs>
  <Particles>
    <Particle Name="Spark">
      <Parameter Name="Position" Dim="2" Morph="Scatter" ClonedMorph="true"/>
      <Parameter Name="Alpha" Dim="1" Morph="Fade"/>
    </Particle>
  </Particles>
  <ParticleSystems>
    <ParticleSystem Name="Sparks" Template="Spark">
      <InitParticles>2000</InitParticles><Resource>Spark.png</Resource>
    </ParticleSystem>
  </ParticleSystems>
</ParticleEffect>)";

struct Scene {
  kav::TKavSurfaceEngine engine;
  // The clock starts at 1000 and only moves forward, 16 per Step.
  std::uint32_t time = 1000;

  Scene() {
    // A fixed seed gives each benchmark's own Scene the same particle placement, so draw and blits
    // work on comparable lists.
    kav::RandSeed(7);
    engine.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    engine.CreateRotationBuffer(800, 800);
    engine.CreateSurface("Spark.png", 16, 16, "", true, 0);
    kav::TKavSurface* spark = engine.GetSurface("Spark.png");
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // r is the distance from the sprite centre (7.5, 7.5) in units of 8 pixels, and alpha is
        // 255 * (1 - r)^2. For pixel (7, 7) r is about 0.088 and alpha is 211 after truncation;
        // for the corner (0, 0) r is about 1.33 and alpha is 0.
        const double r = std::hypot(x - 7.5, y - 7.5) / 8.0;
        const auto a = static_cast<std::uint8_t>(r >= 1 ? 0 : 255 * (1 - r) * (1 - r));
        std::uint8_t* p = spark->Row(y) + x * 3;
        p[0] = 255, p[1] = 230, p[2] = 140;
        std::uint8_t* al = spark->Alpha.data() + (static_cast<std::size_t>(y) * 16 + x) * 3;
        al[0] = al[1] = al[2] = a;
      }
    // The file is written to the temporary directory, then registered under the name efSwarm.xml.
    const std::string path = (std::filesystem::temp_directory_path() / "tavorin-bench-efSwarm.xml").string();
    std::ofstream(path, std::ios::binary) << kEffect;
    engine.LoadEffectFromFile("efSwarm.xml", path);
    engine.AddEffectList("Swarm");
    // The effect is added at the current time with offset (0, 0).
    engine.AddEffectToList("s", "Swarm", "efSwarm.xml", time, 0, 0);
    // One update in the constructor gives every particle a position and an alpha before Draw or
    // Blits reads them.
    Step();
  }
  void Step() {
    // Because time keeps growing across iterations, each timed update evaluates a later moment of
    // the same list.
    time += 16;
    engine.UpdateEffectList("Swarm", time);
  }
};

void Update(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.Step();
  // The particle count is read after the loop, from the list as the last Step left it.
  state.counters["particles"] = scene.engine.GetEffectFromList("s", "Swarm")->ParticleCount();
}

void Draw(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // Draw never calls Step, so every iteration draws the same unchanged list at the same time.
    scene.engine.DrawEffectList("Swarm", "MemorySurface", scene.time, 0, 0);
    benchmark::ClobberMemory();
  }
}

void Blits(benchmark::State& state) {
  Scene scene;
  struct Spot {
    int x, y;
    std::uint8_t alpha;
  };
  std::vector<Spot> spots;
  // System 0 is the list's particle system; its particles are read once, outside timing.
  const kav::TKavParticleSystem& system = *scene.engine.GetEffectFromList("s", "Swarm")->GetSystem(0);
  for (const auto& p : system.Particles())
    spots.push_back({static_cast<int>(std::lround(p->Position().x - 8)), static_cast<int>(std::lround(p->Position().y - 8)),
                     static_cast<std::uint8_t>(std::lround(std::clamp(p->Alpha(), 0.0f, 1.0f) * 255))});
  const std::string sprite = "Spark.png", frame = "MemorySurface";
  for (auto _ : state) {
    for (const Spot& s : spots) scene.engine.Draw(sprite, frame, s.x, s.y, s.alpha);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(Update)->Name("Particles2000/update")->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw)->Name("Particles2000/draw")->Unit(benchmark::kMicrosecond);
BENCHMARK(Blits)->Name("Particles2000/blits")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
