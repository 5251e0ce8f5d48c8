// Loads an effect from arbitrary XML text and runs it: Start, Reset, a few Updates,
// a deep copy that runs on, and every value the renderer reads. Beyond "never
// crash", it checks that
// - loading raises nothing but TKavFxError, and running raises nothing at all,
// - the particle count of an update is the sum over the systems and stays within
//   the effect's limit,
// - a copy has the same systems and particles as its source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/KavRandom.h"
#include "engine/fx/KavParticleEffect.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Reads what the drawing code reads and counts the particles.
int ReadAll(const kav::TKavParticleEffect& e) {
  int count = 0;
  for (int s = 0; s < e.SystemCount(); ++s) {
    const kav::TKavParticleSystem* system = e.GetSystem(s);
    Check(system != nullptr && system->Resource().size() <= 32);
    for (int i = 0; i < system->ParticleCount(); ++i) {
      const kav::TKavParticle& p = *system->GetParticle(i);
      volatile float sink = p.Position().x + p.Alpha() + p.Color().z + p.ColorValue() + p.Size().y +
                            static_cast<float>(p.Frame()) + p.Rotation() + p.FramePerLine() +
                            (p.HasSizeMorph() ? 1.0f : 0.0f) + (p.HasDoNotSmoothTransform() ? 1.0f : 0.0f);
      (void)sink;
      ++count;
    }
  }
  return count;
}

void Run(kav::TKavParticleEffect& e, std::uint32_t from) {
  for (std::uint32_t t : {from, from + 16, from + 500, from + 3000, from + 60000}) {
    e.Update(t);
    Check(e.ParticleCount() == ReadAll(e));
    Check(e.ParticleCount() <= kav::TKavParticleEffect::kParticleLimit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kav::RandSeed(1);
  kav::TKavParticleEffect master;
  master.Start(0);
  try {
    master.LoadFromXMLText(text);
  } catch (const kav::TKavFxError&) {
    return 0;
  }
  kav::TKavParticleEffect instance;
  Check(instance.Assign(&master));
  instance.Master = &master;
  instance.Start(1000);
  instance.Reset();
  Run(instance, 1000);
  kav::TKavParticleEffect copy;
  Check(copy.Assign(&instance));
  Check(copy.SystemCount() == instance.SystemCount());
  Check(ReadAll(copy) == ReadAll(instance));
  copy.Reset();
  Run(copy, 70000);
  return 0;
}
