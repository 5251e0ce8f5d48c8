// Particle templates: parameter types, particle creation with the InitMorph entries,
// copying. The XML reading of a parameter is in KavParticleTemplateXml.cpp.
#include "engine/fx/KavParticleTemplate.h"

#include <algorithm>

#include "engine/core/KavRandom.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavParticle.h"
#include "engine/fx/KavParticleEffect.h"

namespace kav {

namespace {

// The value of a predefined parameter that has no morph.
TKavVector FixedValue(int index) {
  // Called with the parameter's position in the list. AddParamType keeps a redefined predefined
  // name at its place, so positions 0..5 stay Position..Size. Alpha gets 1, Color white and Size
  // 1. Position, ColorValue, Frame and every added parameter get a default-constructed vector.
  switch (index) {
    case TKavParticleTemplate::kAlpha: return {1.0f, 0.0f, 0.0f};
    case TKavParticleTemplate::kColor: return {255.0f, 255.0f, 255.0f};
    case TKavParticleTemplate::kSize: return {1.0f, 1.0f, 1.0f};
    default: return {};
  }
}

// D(X): the child morphs of X, each preceded by its own D.
void AppendDescendants(const TKavMorph& x, std::vector<TKavMorph*>& out) {
  // Recurses into every child before appending any child, so deeper morphs come first. Example: X
  // has children A and B, and A has child C. The loop gives C, B gives nothing, then A and B are
  // appended, so the result is [C, A, B].
  for (const TKavChildMorph& c : x.ChildMorphs()) AppendDescendants(*c.Morph, out);
  for (const TKavChildMorph& c : x.ChildMorphs()) out.push_back(c.Morph);
}

// True when a morph-valued property reads effect morph `morphIndex`. OrderOwnEntries uses this to
// make an entry wait for the entry that copies that morph.
bool NamesMorph(const TKavInitMorph& entry, int morphIndex) {
  for (const TKavInitMorphProperty& p : entry.Properties)
    if (p.Kind == kValueChild && p.SourceKind == kSourceEffect && p.SourceIndex == morphIndex) return true;
  return false;
}

// The OwnMorph entries: each after the remaining ones whose morph it names (document
// order otherwise, and where the names go round in a circle).
std::vector<TKavInitMorph> OrderOwnEntries(std::vector<TKavInitMorph> rest) {
  // Each round takes the first remaining entry that names no other remaining entry's morph. If
  // every entry waits, as in a cycle, pick stays 0 and the first remaining entry goes next.
  // Example: A names morph 5 and B copies morph 5. A waits, so B is placed, then A.
  std::vector<TKavInitMorph> ordered;
  while (!rest.empty()) {
    std::size_t pick = 0;
    for (std::size_t r = 0; r < rest.size(); ++r) {
      bool waits = false;
      for (std::size_t q = 0; q < rest.size() && !waits; ++q) waits = q != r && NamesMorph(rest[r], rest[q].MorphIndex);
      if (!waits) {
        pick = r;
        break;
      }
    }
    ordered.push_back(std::move(rest[pick]));
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return ordered;
}

}  // namespace

void OrderInitMorphs(std::vector<TKavInitMorph>& entries) {
  std::vector<TKavInitMorph> own, tree;
  // Splits by InTree. The moved-from elements left in entries are replaced on the next line.
  for (TKavInitMorph& e : entries) (e.InTree ? tree : own).push_back(std::move(e));
  entries = OrderOwnEntries(std::move(own));
  // A stable sort keeps document order among equal tree indexes. Ascending index puts deeper
  // descendants first and the parameter's own morph last.
  std::stable_sort(tree.begin(), tree.end(),
                   [](const TKavInitMorph& a, const TKavInitMorph& b) { return a.MorphIndex < b.MorphIndex; });
  for (TKavInitMorph& e : tree) entries.push_back(std::move(e));
  // Each effect-sourced child property is pointed at the nearest earlier entry holding an OwnMorph
  // copy of the same morph. Only own entries have an OwnMorph, so tree entries never match. The
  // new SourceIndex is a position in this final list, which InitValue reads back as p.InitMorphs,
  // so the list must not be reordered afterwards.
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (TKavInitMorphProperty& p : entries[i].Properties) {
      if (p.Kind != kValueChild || p.SourceKind != kSourceEffect) continue;
      // Counts j from i-1 down to 0, so entry 0 searches nothing, and an entry can never read its
      // own copy.
      for (std::size_t j = i; j-- > 0;)
        if (entries[j].OwnMorph != nullptr && entries[j].MorphIndex == p.SourceIndex) {
          p.SourceKind = kSourceOwnMorph;
          p.SourceIndex = static_cast<std::int32_t>(j);
          break;
        }
    }
}

// ---------------------------------------------------------------------------------
// Parameters

TKavParticleTemplate::TKavParticleTemplate() {
  // The construction order fixes positions 0..5 to the kPosition..kSize constants that FixedValue
  // switches on.
  AddParamType("Position", 2);
  AddParamType("Alpha", 1);
  AddParamType("Color", 3);
  AddParamType("ColorValue", 1);
  AddParamType("Frame", 1);
  AddParamType("Size", 2);
}

TKavParticleTemplate::~TKavParticleTemplate() = default;

int TKavParticleTemplate::IndexOfParamType(std::string_view name) const {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (SameTextAscii(params_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

int TKavParticleTemplate::AddParamType(std::string_view name, int dim) {
  // Reusing the existing slot keeps its position. Only a new parameter gets the 32-character cut
  // name. Dim is clamped, so 0 becomes 1 and 5 becomes 3.
  int index = IndexOfParamType(name);
  if (index < 0) {
    params_.emplace_back();
    params_.back().Name = CutTo32(name);
    index = static_cast<int>(params_.size()) - 1;
  }
  TKavParamType& p = params_[static_cast<std::size_t>(index)];
  p.Dim = static_cast<std::uint8_t>(std::clamp(dim, 1, 3));
  p.Morph = -1;
  p.ClonedMorph = false;
  p.HasLiveValue = false;
  p.LiveMin = p.LiveMax = {};
  p.InitMorphs.clear();
  p.TreeBase.clear();
  // Adding "Rotation", "FramePerLine" or "DoNotSmoothTransform" creates an index, so the cached
  // indexes are refreshed on every add.
  RefreshOptionalParams();
  return index;
}

void TKavParticleTemplate::RefreshOptionalParams() {
  rotation_ = IndexOfParamType("Rotation");
  framePerLine_ = IndexOfParamType("FramePerLine");
  doNotSmooth_ = IndexOfParamType("DoNotSmoothTransform");
}

TKavMorph* TKavParticleTemplate::EffectMorph(int index) const {
  // Without an effect every lookup is null. Parameters then fall back to FixedValue, and
  // morph-valued properties yield an empty vector.
  return Effect == nullptr ? nullptr : Effect->GetMorph(index);
}

void TKavParticleTemplate::BuildTree(TKavParamType& p) const {
  // Cleared first so that a rebuild does not append a second copy of the tree.
  p.TreeBase.clear();
  if (const TKavMorph* m = EffectMorph(p.Morph)) AppendDescendants(*m, p.TreeBase);
}

// Entry `index` of the morph tree: TreeBase, then the parameter's own morph.
TKavMorph* TKavParticleTemplate::TreeMorph(const TKavParamType& p, TKavMorph* own, int index) const {
  // Indexes 0..size-1 reach the effect's morphs in TreeBase. Index size reaches `own`, which for a
  // cloned parameter is the particle's copy. Example: with TreeBase [C, A, B], index 3 is own and
  // index 4 is null.
  if (index >= 0 && index < static_cast<int>(p.TreeBase.size())) return p.TreeBase[static_cast<std::size_t>(index)];
  return index == static_cast<int>(p.TreeBase.size()) ? own : nullptr;
}

// ---------------------------------------------------------------------------------
// Particles

TKavVector TKavParticleTemplate::InitValue(const TKavParamType& p, const TKavInitMorphProperty& prop,
                                           TKavMorph* own, std::uint32_t time) const {
  // For OwnMorph sources the index is bounds-checked against p.InitMorphs. Ordering puts that
  // entry earlier, so its properties were already applied in the same pass.
  if (prop.Kind == kValueChild) {
    TKavMorph* source = nullptr;
    if (prop.SourceKind == kSourceTree) source = TreeMorph(p, own, prop.SourceIndex);
    else if (prop.SourceKind == kSourceEffect) source = EffectMorph(prop.SourceIndex);
    else if (prop.SourceIndex >= 0 && prop.SourceIndex < static_cast<int>(p.InitMorphs.size()))
      source = p.InitMorphs[static_cast<std::size_t>(prop.SourceIndex)].OwnMorph.get();
    return source != nullptr ? source->GetValue(time) : TKavVector{};
  }
  // Anything other than a child or a range is a constant held in MinValue.
  if (prop.Kind != kValueRange) return prop.MinValue;
  // Components up to Dim are drawn independently, and later ones keep MinValue. Example: Dim 2,
  // (100,50)..(200,80) with RandomFloat() 0.25 gives (125, 57.5).
  TKavVector v = prop.MinValue;
  for (int i = 0; i < p.Dim; ++i)
    v[i] = prop.MinValue[i] + static_cast<float>(RandomFloat()) * (prop.MaxValue[i] - prop.MinValue[i]);
  return v;
}

// Tree entries target the particle's own tree. The other entries target the OwnMorph shared by all
// particles, so each new particle overwrites the values that copy holds. Entries whose target is
// missing are skipped, such as tree entries of a parameter without a morph.
void TKavParticleTemplate::ApplyInitMorphs(const TKavParamType& p, TKavMorph* own, std::uint32_t time) const {
  for (const TKavInitMorph& entry : p.InitMorphs) {
    TKavMorph* target = entry.InTree ? TreeMorph(p, own, entry.MorphIndex) : entry.OwnMorph.get();
    if (target == nullptr) continue;
    for (const TKavInitMorphProperty& prop : entry.Properties) {
      // "T" restarts the target at the particle's creation time instead of applying a value.
      if (prop.UseStartTime) {
        target->SetStartTime(static_cast<std::int32_t>(time));
        continue;
      }
      target->ApplyParamValue(prop.Slot, InitValue(p, prop, own, time), prop.FuncIndex, prop.ParamIndex);
    }
  }
}

std::unique_ptr<TKavParticle> TKavParticleTemplate::CreateParticle(std::uint32_t time,
                                                                   TKavParticleSystem* system) const {
  auto particle = std::make_unique<TKavParticle>();
  particle->System = system;
  // One record per parameter, at the same index as in params_.
  particle->Params.resize(params_.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const TKavParamType& p = params_[i];
    TKavParticleParam& rec = particle->Params[i];
    TKavMorph* shared = EffectMorph(p.Morph);
    if (shared == nullptr) {
      rec.Value = FixedValue(static_cast<int>(i));
    } else if (p.ClonedMorph) {
      rec.Owned = std::make_unique<TKavMorph>();
      rec.Owned->FuncLib = &Effect->Functions();
      rec.Owned->MorphLib = &Effect->Morphs();
      rec.Owned->Assign(shared);
      rec.Owned->SetStartTime(static_cast<std::int32_t>(time));
      rec.Owned->Initialize();
      rec.Morph = rec.Owned.get();
    } else {
      rec.Morph = shared;
    }
    // Runs after the morph is chosen, so tree index TreeBase.size() reaches the clone.
    ApplyInitMorphs(p, rec.Morph, time);
  }
  particle->Start(time);
  return particle;
}

bool TKavParticleTemplate::Initialize() {
  // Own copies start with the effect, or at 0 without one.
  const auto start = static_cast<std::int32_t>(Effect != nullptr ? Effect->StartTime() : 0);
  bool ok = true;
  for (TKavParamType& p : params_)
    for (TKavInitMorph& e : p.InitMorphs)
      if (e.OwnMorph != nullptr) {
        e.OwnMorph->SetStartTime(start);
        // Initialize() is called before the && so that every copy is initialised even after an
        // earlier failure.
        ok = e.OwnMorph->Initialize() && ok;
      }
  return ok;
}

void TKavParticleTemplate::ShiftTime(std::uint32_t d) {
  for (TKavParamType& p : params_)
    for (TKavInitMorph& e : p.InitMorphs)
      if (e.OwnMorph != nullptr) e.OwnMorph->ShiftStartTime(d);
}

// ---------------------------------------------------------------------------------
// Copying

bool TKavParticleTemplate::Assign(const TKavBaseObject* source) {
  // A source that is not a template is refused. Self-assignment returns before clearing, which
  // would destroy the source.
  const auto* s = dynamic_cast<const TKavParticleTemplate*>(source);
  if (s == nullptr) return false;
  if (s == this) return true;
  TKavBaseObject::Assign(source);
  params_.clear();
  params_.resize(s->params_.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const TKavParamType& from = s->params_[i];
    TKavParamType& to = params_[i];
    to.Name = from.Name;
    to.Dim = from.Dim;
    to.Morph = from.Morph;
    to.ClonedMorph = from.ClonedMorph;
    to.HasLiveValue = from.HasLiveValue;
    to.LiveMin = from.LiveMin;
    to.LiveMax = from.LiveMax;
    for (const TKavInitMorph& e : from.InitMorphs) {
      // Properties are copied as they are. Their OwnMorph SourceIndex values stay valid because
      // the entry order is kept.
      TKavInitMorph copy{e.MorphIndex, e.InTree, nullptr, e.Properties};
      if (e.OwnMorph != nullptr) {
        copy.OwnMorph = std::make_unique<TKavMorph>();
        // Without an effect the copy is assigned with no libraries set.
        if (Effect != nullptr) {
          copy.OwnMorph->FuncLib = &Effect->Functions();
          copy.OwnMorph->MorphLib = &Effect->Morphs();
        }
        copy.OwnMorph->Assign(e.OwnMorph.get());
      }
      to.InitMorphs.push_back(std::move(copy));
    }
    // The tree is rebuilt from the copied Morph index in this template's effect rather than taken
    // from the source's pointers. It stays empty without an effect.
    BuildTree(to);
  }
  // The parameter list was replaced, so the optional indexes are looked up again.
  RefreshOptionalParams();
  return true;
}

bool TKavParticleTemplateLib::Assign(const TKavBaseObject* source) {
  // Invalidated before the items change, so a later IndexOfName lookup does not use names of the
  // old items.
  index_.Invalidate();
  return TKavStaticCollection::Assign(source);
}

}  // namespace kav
