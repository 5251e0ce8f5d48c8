#pragma once
// Particle systems: an emitter with its emission settings and the particles it owns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/fx/KavFxNameIndex.h"
#include "engine/fx/KavFxVector.h"
#include "engine/fx/KavParticle.h"

namespace kav {

class TKavParticleEffect;
class TKavParticleTemplate;

class TKavParticleSystem : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavParticleSystem, TKavBaseObject)
 public:
  TKavParticleSystem();
  ~TKavParticleSystem() override;

  TKavParticleEffect* Effect = nullptr;  // not owned
  TKavParticleTemplate* Template() const { return template_; }
  // Frees the particles, stores the template and gives it this system's effect.
  void SetTemplate(TKavParticleTemplate* t);

  // Settings (XML element of the same name; intervals and lifetimes in ms).
  TKavVector Position;
  std::int32_t InitParticles = 0;
  std::int32_t InitInterval = 0;
  std::int32_t InitIntervalDivisor = 0;  // "/n": the Position path's duration div n
  bool InitIntervalByPath = false;
  std::int32_t MinParticles = 0;
  std::int32_t MaxParticles = 2147483647;
  std::int32_t MaxLifetime = 0;  // 0: unlimited
  std::int32_t ThrowInterval = 0;  // 0: no throws
  std::int32_t ParticlesPerThrow = 0;
  std::int32_t EmissionInterval = 0;  // 0: continuous throwing
  std::int32_t ThrowsPerEmission = 0;
  std::int32_t FrameCount = 0;
  std::int32_t OutputMode = 0;
  const std::string& Resource() const { return resource_; }  // at most 32 characters
  void SetResource(std::string_view name);                     // trimmed and cut to 32

  // Emission state.
  std::uint32_t LastThrowTime = 0;
  std::uint32_t EmissionStart = 0;
  bool Emitting = false;
  std::int32_t ThrowCount = 0;

  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  TKavParticle* GetParticle(int index) const;  // nullptr outside the list
  const std::vector<std::unique_ptr<TKavParticle>>& Particles() const { return particles_; }

  void ClearParticles() { particles_.clear(); }
  // Creates `count` particles at the effect's current time (`stagger`: each
  // InitInterval ahead of the one before); LastThrowTime := the effect's time.
  void Emit(std::int32_t count, bool stagger);
  // The initial particles.
  bool Reset();
  bool Initialize() override { return Reset(); }
  // Moves the particles, removes dead and expired ones, then throws new ones.
  void Update(std::uint32_t time);
  // Moves the emission clocks and every particle d ms later (modulo 2^32).
  void ShiftTime(std::uint32_t d);
  // Copies settings, emission state and particles (their own morphs copied with this
  // system's effect's libraries, shared ones taken from its Morphs).
  bool Assign(const TKavBaseObject* source) override;

 private:
  void UpdateParticles(std::uint32_t time);
  void Throw(std::uint32_t time);
  std::unique_ptr<TKavParticle> CopyParticle(const TKavParticle& source);
  std::uint32_t EffectTime() const;

  TKavParticleTemplate* template_ = nullptr;  // not owned
  std::string resource_;
  std::vector<std::unique_ptr<TKavParticle>> particles_;
};

class TKavParticleSystemLib : public TKavStaticCollection {
  KAV_BASE_OBJECT(TKavParticleSystemLib, TKavStaticCollection)
 public:
  TKavParticleSystem* GetSystem(int index) const { return dynamic_cast<TKavParticleSystem*>(GetItem(index)); }
  int IndexOfName(std::string_view name) const { return index_.Find(*this, name); }
  bool Assign(const TKavBaseObject* source) override;

 private:
  TKavFxNameIndex index_;
};

}  // namespace kav
