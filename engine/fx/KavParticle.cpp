/*
 * Holds one particle's per-parameter values, each refreshed from a morph during Update. The
 * morph's value is shaped to the template's dimension and checked against the live box; parameter
 * 0 is then offset by the system position. Start, SetStaggerOffset and ShiftTime keep the
 * particle's times and its private morphs in step. Shared morphs instead get the particle's start
 * time and stagger set again before every read, because other particles set them too. The getters
 * read the stored values and fall back to fixed defaults for indices past Params.
 */
#include "engine/fx/KavParticle.h"

#include <cmath>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavParticleSystem.h"
#include "engine/fx/KavParticleTemplate.h"

namespace kav {

TKavParticle::TKavParticle() = default;
TKavParticle::~TKavParticle() = default;

const TKavParticleTemplate* TKavParticle::Template() const {
  return System != nullptr ? System->Template() : nullptr;
}

void TKavParticle::Start(std::uint32_t time) {
  StartTime = CurrentTime = time;
  for (TKavParticleParam& p : Params)
    if (p.Owned != nullptr) p.Owned->SetStartTime(static_cast<std::int32_t>(time));
}

// Only a private morph keeps the shift. A shared Position morph gets StaggerOffset set again by
// Update before each read.
void TKavParticle::SetStaggerOffset(std::int32_t ms) {
  StaggerOffset = ms;
  if (!Params.empty() && Params[0].Owned != nullptr) Params[0].Owned->ParticleShift = ms;
}

void TKavParticle::ShiftTime(std::uint32_t d) {
  StartTime += d;
  CurrentTime += d;
  for (TKavParticleParam& p : Params)
    if (p.Owned != nullptr) p.Owned->ShiftStartTime(d);
}

namespace {

// A 2D parameter fed by a 3D morph takes the projected value. A 1D one keeps only x, with y and z
// zero.
TKavVector MorphValue(TKavMorph& m, int dim, std::uint32_t time) {
  if (dim <= 1) return {m.GetValue1(time), 0.0f, 0.0f};
  if (dim == 2) return m.Dim() == 3 ? m.GetProjectedValue(time) : m.GetValue2(time);
  return m.GetValue3(time);
}

// Only the first type.Dim components are tested. The negated comparison makes a NaN component
// count as outside, so NaN kills the particle.
bool Outside(TKavVector v, const TKavParamType& type) {
  for (int c = 0; c < type.Dim; ++c)
    if (!(v[c] >= type.LiveMin[c] && v[c] <= type.LiveMax[c])) return true;  // NaN is outside
  return false;
}

}  // namespace

void TKavParticle::Update(std::uint32_t time) {
  CurrentTime = time;
  const TKavParticleTemplate* t = Template();
  if (t == nullptr) return;
  const std::size_t n = std::min(Params.size(), t->Params().size());
  for (std::size_t i = 0; i < n; ++i) {
    TKavParticleParam& rec = Params[i];
    if (rec.Morph == nullptr) continue;
    // A shared morph serves many particles, so its start time, and for parameter 0 its shift, are
    // set to this particle's before it is read.
    if (rec.Owned == nullptr) {
      rec.Morph->SetStartTime(static_cast<std::int32_t>(StartTime));
      if (i == 0) rec.Morph->ParticleShift = StaggerOffset;
    }
    const TKavParamType& type = t->Params()[i];
    rec.Value = MorphValue(*rec.Morph, type.Dim, time);
    // Leaving the box stops the loop at once: later parameters keep their previous values, and the
    // system drops the particle on its next pass.
    if (type.HasLiveValue && Outside(rec.Value, type)) {
      Dead = true;
      return;
    }
    // The system position is added after the box test, so the box bounds the morph value itself.
    // Example: morph (10,5) with the system at (400,300) stores (410,305).
    if (i == 0) rec.Value = rec.Value + System->Position;
  }
}

TKavVector TKavParticle::ValueOr(int index, TKavVector fallback) const {
  if (index < 0 || index >= static_cast<int>(Params.size())) return fallback;
  return Params[static_cast<std::size_t>(index)].Value;
}

TKavVector TKavParticle::Position() const { return ValueOr(TKavParticleTemplate::kPosition, {}); }
float TKavParticle::Alpha() const { return ValueOr(TKavParticleTemplate::kAlpha, {1.0f, 0.0f, 0.0f}).x; }
TKavVector TKavParticle::Color() const { return ValueOr(TKavParticleTemplate::kColor, {255.0f, 255.0f, 255.0f}); }
float TKavParticle::ColorValue() const { return ValueOr(TKavParticleTemplate::kColorValue, {}).x; }
int TKavParticle::Frame() const { return RoundToInt32(ValueOr(TKavParticleTemplate::kFrame, {}).x); }
TKavVector TKavParticle::Size() const { return ValueOr(TKavParticleTemplate::kSize, {1.0f, 1.0f, 1.0f}); }

bool TKavParticle::HasSizeMorph() const {
  return Params.size() > TKavParticleTemplate::kSize && Params[TKavParticleTemplate::kSize].Morph != nullptr;
}

int TKavParticle::IndexOfParam(std::string_view name) const {
  const TKavParticleTemplate* t = Template();
  const int i = t != nullptr ? t->IndexOfParamType(name) : -1;
  // An index the template knows but the particle has no slot for reads as -1, as does a missing
  // template.
  return i < static_cast<int>(Params.size()) ? i : -1;
}

float TKavParticle::ParamX(int index) const { return ValueOr(index, {}).x; }

bool TKavParticle::HasRotation() const {
  const TKavParticleTemplate* t = Template();
  // A rotation parameter counts only if the template names one and the particle has a slot for it.
  // The two optional parameters below follow the same rule.
  return t != nullptr && t->RotationParam() >= 0 && t->RotationParam() < static_cast<int>(Params.size());
}

float TKavParticle::Rotation() const { return HasRotation() ? ParamX(Template()->RotationParam()) : 0.0f; }

bool TKavParticle::HasFramePerLine() const {
  const TKavParticleTemplate* t = Template();
  return t != nullptr && t->FramePerLineParam() >= 0 && t->FramePerLineParam() < static_cast<int>(Params.size());
}

float TKavParticle::FramePerLine() const { return HasFramePerLine() ? ParamX(Template()->FramePerLineParam()) : 0.0f; }

bool TKavParticle::HasDoNotSmoothTransform() const {
  const TKavParticleTemplate* t = Template();
  return t != nullptr && t->DoNotSmoothTransformParam() >= 0 &&
         t->DoNotSmoothTransformParam() < static_cast<int>(Params.size());
}

float TKavParticle::DoNotSmoothTransform() const {
  return HasDoNotSmoothTransform() ? ParamX(Template()->DoNotSmoothTransformParam()) : 0.0f;
}

}  // namespace kav
