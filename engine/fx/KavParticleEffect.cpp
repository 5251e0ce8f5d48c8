// Particle effects: libraries, running and copying. Loading is in
// KavParticleEffectXml.cpp.
#include "engine/fx/KavParticleEffect.h"

#include "engine/fx/KavFxErrors.h"

namespace kav {

// Every effect starts with four empty libraries, so the accessors that dereference them always
// find one.
TKavParticleEffect::TKavParticleEffect() { ReplaceLibraries(); }

TKavParticleEffect::~TKavParticleEffect() {
  // The systems hold particles that use the morphs, the morphs use the functions.
  systems_.reset();
  templates_.reset();
  morphs_.reset();
  functions_.reset();
}

// Destroys the libraries in the same dependent-first order as the destructor, then creates empty
// ones. Pointers to templates, systems or morphs taken before the call point at destroyed objects
// afterwards.
void TKavParticleEffect::ReplaceLibraries() {
  systems_.reset();
  templates_.reset();
  morphs_.reset();
  functions_.reset();
  functions_ = std::make_unique<TKavMorphFuncLib>();
  morphs_ = std::make_unique<TKavMorphLib>();
  templates_ = std::make_unique<TKavParticleTemplateLib>();
  systems_ = std::make_unique<TKavParticleSystemLib>();
}

int TKavParticleEffect::AddFunc(std::unique_ptr<TKavMorphFunc> func) { return AddFuncToLib(functions_.get(), std::move(func)); }

int TKavParticleEffect::AddMorph(std::unique_ptr<TKavMorph> morph) { return AddMorphToLib(morphs_.get(), std::move(morph)); }

// Names are unique within the library. A repeated name returns the existing index and leaves that
// template as it is, which lets CopyTemplates and ReadParticles fill or extend it.
int TKavParticleEffect::AddTemplate(std::string_view name) {
  const int existing = templates_->IndexOfName(name);
  if (existing >= 0) return existing;
  auto t = std::make_unique<TKavParticleTemplate>();
  t->SetName(name);
  t->Effect = this;
  return templates_->Add(std::move(t));
}

int TKavParticleEffect::AddSystem(std::string_view name, std::string_view templateName) {
  const int existing = systems_->IndexOfName(name);
  if (existing >= 0) return existing;
  auto s = std::make_unique<TKavParticleSystem>();
  s->SetName(name);
  s->Effect = this;
  // The template is found by name in this effect's library. When there is no such name, the header
  // states that the system gets no template.
  s->SetTemplate(templates_->GetTemplate(templates_->IndexOfName(templateName)));
  return systems_->Add(std::move(s));
}

// ---------------------------------------------------------------------------------
// Running

void TKavParticleEffect::Start(std::uint32_t time) {
  // Only the effect's own morph library is started here. Template copies and particles keep their
  // own times.
  startTime_ = currentTime_ = time;
  for (int i = 0; i < morphs_->Count(); ++i)
    if (TKavMorph* m = morphs_->GetMorph(i)) m->SetStartTime(static_cast<std::int32_t>(time));
}

// The effect's own morphs draw their random values, the templates' copies theirs,
// then every system makes its initial particles.
bool TKavParticleEffect::Initialize() {
  // Each step runs even after an earlier one failed, because ok stands on the right of &&. The
  // result is false if any step failed.
  bool ok = morphs_->Initialize();
  ok = templates_->Initialize() && ok;
  for (int i = 0; i < systems_->Count(); ++i)
    if (TKavParticleSystem* s = systems_->GetSystem(i)) ok = s->Reset() && ok;
  return ok;
}

void TKavParticleEffect::Update(std::uint32_t time) {
  // An earlier time is skipped entirely: neither the clock, the count nor Finished changes.
  if (time < startTime_) return;
  currentTime_ = time;
  int count = 0;
  for (int i = 0; i < systems_->Count(); ++i)
    if (TKavParticleSystem* s = systems_->GetSystem(i)) {
      s->Update(time);
      count += s->ParticleCount();
    }
  particleCount_ = count;
  // Finished is recomputed each frame from the total just counted. Example: with MinParticles 0,
  // the effect finishes once every system is empty. With Lifetime 2500, it finishes on the first
  // update at least 2500 ms after the start.
  Finished = (HasLifetime && Elapsed() >= Lifetime) || (HasMinParticles && MinParticles >= particleCount_);
}

// Every morph of the library is moved on its own (ShiftStartTime does not pass the
// shift on to child morphs, which are members of the same library): a child morph
// may keep a start time other than its parent's, and a morph that is the child of two
// parents must not move twice.
void TKavParticleEffect::ShiftTime(std::uint32_t d) {
  startTime_ += d;
  currentTime_ += d;
  for (int i = 0; i < morphs_->Count(); ++i)
    if (TKavMorph* m = morphs_->GetMorph(i)) m->ShiftStartTime(d);
  for (int i = 0; i < templates_->Count(); ++i)
    if (TKavParticleTemplate* t = templates_->GetTemplate(i)) t->ShiftTime(d);
  for (int i = 0; i < systems_->Count(); ++i)
    if (TKavParticleSystem* s = systems_->GetSystem(i)) s->ShiftTime(d);
}

int TKavParticleEffect::LiveParticleCount() const {
  int count = 0;
  for (int i = 0; i < systems_->Count(); ++i)
    if (const TKavParticleSystem* s = systems_->GetSystem(i)) count += s->ParticleCount();
  return count;
}

void TKavParticleEffect::SetLifetime(std::uint32_t ms) {
  Lifetime = ms;
  // The all-ones value means no lifetime: HasLifetime is false for it, while Lifetime still stores
  // the value.
  HasLifetime = ms != 4294967295u;
}

// ---------------------------------------------------------------------------------
// Copying

void TKavParticleEffect::CopyMorphs(const TKavParticleEffect& source) {
  for (int i = 0; i < source.morphs_->Count(); ++i) {
    const TKavMorph* from = source.morphs_->GetMorph(i);
    if (from == nullptr) continue;
    // Each copy is created in this effect's libraries, so its function and morph references
    // resolve here, not in the source. It then takes the source's settings through Assign. Morphs
    // are copied in the source's order.
    const int index = AddMorph(CreateMorph(from->GetName(), from->Dim(), from->StartTime(), morphs_.get(),
                                           functions_.get(), ""));
    morphs_->GetMorph(index)->Assign(from);
  }
}

void TKavParticleEffect::CopyTemplates(const TKavParticleEffect& source) {
  for (int i = 0; i < source.templates_->Count(); ++i)
    if (const TKavParticleTemplate* from = source.templates_->GetTemplate(i))
      templates_->GetTemplate(AddTemplate(from->GetName()))->Assign(from);
}

void TKavParticleEffect::CopySystems(const TKavParticleEffect& source) {
  for (int i = 0; i < source.systems_->Count(); ++i) {
    const TKavParticleSystem* from = source.systems_->GetSystem(i);
    if (from == nullptr) continue;
    // The template is found again by name, so the copied system uses this effect's template, not
    // the source's.
    const std::string templateName = from->Template() != nullptr ? from->Template()->GetName() : std::string();
    systems_->GetSystem(AddSystem(from->GetName(), templateName))->Assign(from);
  }
}

bool TKavParticleEffect::Assign(const TKavBaseObject* source) {
  const auto* s = dynamic_cast<const TKavParticleEffect*>(source);
  if (s == nullptr) return false;
  // Returns early on self-assignment, because ReplaceLibraries would destroy the data about to be
  // copied.
  if (s == this) return true;
  TKavBaseObject::Assign(source);
  startTime_ = s->startTime_;
  currentTime_ = s->currentTime_;
  particleCount_ = s->particleCount_;
  HasLifetime = s->HasLifetime;
  Lifetime = s->Lifetime;
  HasMinParticles = s->HasMinParticles;
  MinParticles = s->MinParticles;
  Finished = s->Finished;
  OffsetX = s->OffsetX;
  OffsetY = s->OffsetY;
  // Master is copied as a plain pointer and is not owned by either effect.
  Master = s->Master;
  // Libraries are rebuilt in dependency order: functions first, then the morphs using them, then
  // templates, then the systems whose particles refer to morphs and templates.
  ReplaceLibraries();
  functions_->Assign(s->functions_.get());
  CopyMorphs(*s);
  CopyTemplates(*s);
  CopySystems(*s);
  return true;
}

}  // namespace kav
