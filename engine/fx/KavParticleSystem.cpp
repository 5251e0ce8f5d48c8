/*
 * Emits, moves and retires the particles of one template within an effect. Reset emits the initial
 * batch, possibly staggered along the Position path. Update first advances and prunes the living
 * particles, then Throw emits new ones by interval, capacity and optional bursts, all stamped with
 * the effect's current time. Each emission is capped by the effect-wide particle limit. Assign
 * deep-copies particles, giving each private morph a fresh copy bound to this effect and pointing
 * shared morphs at this effect's library.
 */
#include "engine/fx/KavParticleSystem.h"

#include <algorithm>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/fx/KavParticleTemplate.h"

namespace kav {

TKavParticleSystem::TKavParticleSystem() = default;
TKavParticleSystem::~TKavParticleSystem() = default;

void TKavParticleSystem::SetTemplate(TKavParticleTemplate* t) {
  // Existing particles are discarded, because their parameters follow the old template's layout.
  particles_.clear();
  template_ = t;
  if (t != nullptr) t->Effect = Effect;
}

void TKavParticleSystem::SetResource(std::string_view name) { resource_ = CutTo32(Trim(name)); }

TKavParticle* TKavParticleSystem::GetParticle(int index) const {
  if (index < 0 || index >= ParticleCount()) return nullptr;
  return particles_[static_cast<std::size_t>(index)].get();
}

std::uint32_t TKavParticleSystem::EffectTime() const { return Effect != nullptr ? Effect->CurrentTime() : 0; }

void TKavParticleSystem::Emit(std::int32_t count, bool stagger) {
  const std::uint32_t now = EffectTime();
  if (template_ != nullptr && Effect != nullptr) {
    // The effect-wide cap limits this call: with 8190 particles live across all systems, asking
    // for 5 emits 2. A zero or negative remainder emits none.
    const int n = std::min(count, TKavParticleEffect::kParticleLimit - Effect->LiveParticleCount());
    const std::string prefix = template_->GetName();
    for (int k = 0; k < n; ++k) {
      std::unique_ptr<TKavParticle> p = template_->CreateParticle(now, this);
      // The suffix is the count before adding, giving names such as Spark0, Spark1 for a template
      // named Spark.
      p->SetName(prefix + IntToStr(ParticleCount()));
      TKavParticle& added = *particles_.emplace_back(std::move(p));
      // Particle k of a staggered batch runs k*InitInterval ms ahead on its Position morph. With
      // InitInterval 100, the third particle is 200 ms ahead.
      added.SetStaggerOffset(stagger ? RoundToInt32(static_cast<double>(k) * InitInterval) : 0);
      // Updated at once, so a new particle has valid values before the next frame.
      added.Update(now);
    }
  }
  // Set even when nothing was emitted, so the throw interval counts from this call.
  LastThrowTime = now;
}

bool TKavParticleSystem::Reset() {
  if (InitParticles == 0) return true;
  if (InitIntervalByPath && InitIntervalDivisor > 0 && template_ != nullptr && Effect != nullptr) {
    const int position = template_->IndexOfParamType("Position");
    const TKavMorph* m = position < 0 ? nullptr : Effect->GetMorph(template_->Params()[static_cast<std::size_t>(position)].Morph);
    for (int i = 0; m != nullptr && i < m->FuncCount(); ++i)
      if (const auto* path = dynamic_cast<const TKavPiecewiseFunc*>(m->GetFunc(i))) {
        // Only the first piecewise function of the Position morph is used. Example: a 1000 ms path
        // with divisor 4 gives an interval of 250.
        InitInterval = path->TotalDuration() / InitIntervalDivisor;
        break;
      }
  }
  // A zero interval emits the batch unstaggered.
  Emit(InitParticles, InitInterval != 0);
  return true;
}

// Moves every living particle, then drops the dead and expired ones (keeping the
// order) while more than MinParticles are left.
void TKavParticleSystem::UpdateParticles(std::uint32_t time) {
  std::size_t kept = 0;
  std::int64_t left = static_cast<std::int64_t>(particles_.size());
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    TKavParticle& p = *particles_[i];
    if (!p.Dead) p.Update(time);
    // Age uses unsigned subtraction. A MaxLifetime of 0 or less never expires a particle.
    const bool expired = p.Dead || (MaxLifetime > 0 && p.Age() > static_cast<std::uint32_t>(MaxLifetime));
    // Expired particles stay while only MinParticles are left. Example: 5 expired particles with
    // MinParticles 3: the first two are dropped and three remain.
    if (expired && left > MinParticles) {
      particles_[i].reset();
      --left;
      continue;
    }
    // Survivors are compacted forward in place, keeping their order.
    if (kept != i) particles_[kept] = std::move(particles_[i]);
    ++kept;
  }
  particles_.resize(kept);
}

void TKavParticleSystem::Throw(std::uint32_t time) {
  // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock.
  const bool due = ThrowInterval > 0 && time - LastThrowTime >= static_cast<std::uint32_t>(ThrowInterval);
  // The 64-bit sum keeps a large ParticlesPerThrow from overflowing the capacity test.
  const bool room = static_cast<std::int64_t>(ParticleCount()) + ParticlesPerThrow <= MaxParticles;
  if (EmissionInterval > 0) {
    // Bursts: after EmissionInterval ms of pause, emitting turns on. Each due throw is counted,
    // and after ThrowsPerEmission throws the pause restarts from that time.
    if (!Emitting && time - EmissionStart >= static_cast<std::uint32_t>(EmissionInterval)) {
      Emitting = true;
      ThrowCount = 0;
    }
    if (!Emitting || !due || !room) return;
    Emit(ParticlesPerThrow, false);
    if (++ThrowCount == ThrowsPerEmission) {
      Emitting = false;
      EmissionStart = time;
    }
  } else if (due && room) {
    Emit(ParticlesPerThrow, false);
  }
}

void TKavParticleSystem::Update(std::uint32_t time) {
  UpdateParticles(time);
  Throw(time);
}

void TKavParticleSystem::ShiftTime(std::uint32_t d) {
  LastThrowTime += d;
  EmissionStart += d;
  for (const auto& p : particles_) p->ShiftTime(d);
}

std::unique_ptr<TKavParticle> TKavParticleSystem::CopyParticle(const TKavParticle& source) {
  auto p = std::make_unique<TKavParticle>();
  p->TKavBaseObject::Assign(&source);
  p->System = this;
  p->StartTime = source.StartTime;
  p->CurrentTime = source.CurrentTime;
  p->StaggerOffset = source.StaggerOffset;
  p->Dead = source.Dead;
  p->Params.resize(source.Params.size());
  for (std::size_t i = 0; i < source.Params.size(); ++i) {
    const TKavParticleParam& from = source.Params[i];
    TKavParticleParam& to = p->Params[i];
    to.Value = from.Value;
    if (from.Owned != nullptr) {
      // The copy is bound to this effect's libraries before Assign, so its references resolve in
      // the copy's effect.
      to.Owned = std::make_unique<TKavMorph>();
      if (Effect != nullptr) {
        to.Owned->FuncLib = &Effect->Functions();
        to.Owned->MorphLib = &Effect->Morphs();
      }
      to.Owned->Assign(from.Owned.get());
      to.Morph = to.Owned.get();
    } else if (from.Morph != nullptr && template_ != nullptr && Effect != nullptr &&
               i < template_->Params().size()) {
      // Shared morphs are found again through the template's morph index in this effect's library.
      to.Morph = Effect->GetMorph(template_->Params()[i].Morph);
    }
  }
  return p;
}

bool TKavParticleSystem::Assign(const TKavBaseObject* source) {
  const auto* s = dynamic_cast<const TKavParticleSystem*>(source);
  if (s == nullptr) return false;
  if (s == this) return true;
  TKavBaseObject::Assign(source);
  Position = s->Position;
  InitParticles = s->InitParticles;
  InitInterval = s->InitInterval;
  InitIntervalDivisor = s->InitIntervalDivisor;
  InitIntervalByPath = s->InitIntervalByPath;
  MinParticles = s->MinParticles;
  MaxParticles = s->MaxParticles;
  MaxLifetime = s->MaxLifetime;
  ThrowInterval = s->ThrowInterval;
  ParticlesPerThrow = s->ParticlesPerThrow;
  EmissionInterval = s->EmissionInterval;
  ThrowsPerEmission = s->ThrowsPerEmission;
  FrameCount = s->FrameCount;
  OutputMode = s->OutputMode;
  resource_ = s->resource_;
  LastThrowTime = s->LastThrowTime;
  EmissionStart = s->EmissionStart;
  Emitting = s->Emitting;
  ThrowCount = s->ThrowCount;
  particles_.clear();
  particles_.reserve(s->particles_.size());
  for (const auto& p : s->particles_) particles_.push_back(CopyParticle(*p));
  return true;
}

bool TKavParticleSystemLib::Assign(const TKavBaseObject* source) {
  // The name index is invalidated before the items change, so no lookup uses entries of the old
  // items.
  index_.Invalidate();
  return TKavStaticCollection::Assign(source);
}

}  // namespace kav
