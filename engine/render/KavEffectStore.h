#pragma once
// The records behind the surface engine's effect store (private to engine/render).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KavHash.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"

namespace kav {

struct TKavSurfaceEngine::TEffectSlot {
  std::string Name;
  std::unique_ptr<TKavParticleEffect> Running;
  std::unique_ptr<TKavParticleEffect> Master;
};

struct TKavSurfaceEngine::TEffectList {
  std::string Name;
  std::vector<std::unique_ptr<TKavParticleEffect>> Items;
  std::vector<std::string> Names;  // instance names, parallel to Items
  TKavHash Index;                  // instance name -> position in Items

  int Find(const std::string& name) const { return Index.ValueOf(name, -1); }
  // Removes the instances at the marked positions; the others keep their order.
  void RemoveWhere(const std::vector<bool>& remove);
};

// Resolves the picture slots of `instance` from its master's resource texts with key
// and value: a system whose master resource is "%" key ";" default takes `value`.
void ResolvePictureSlots(TKavParticleEffect& instance, const TKavParticleEffect& master, const std::string& key,
                         const std::string& value);
// The new resource of one system for the master text R, or empty for no change.
std::string ResolvePictureSlot(const std::string& masterResource, const std::string& key, const std::string& value);

}  // namespace kav
