// An effect-list instance that starts with a path of its own: the path goes into the
// fresh copy before its first particles are made, since particles take their path when
// they are born.
#include <memory>

#include "engine/core/KavLogEngine.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"

namespace kav {

bool TKavSurfaceEngine::AddEffectToListWithPath(const std::string& effectName, const std::string& listName,
                                                const std::string& templateName, std::uint32_t startTime, int x, int y,
                                                const std::string& function, const std::string& script) {
  const std::string text = "TKavSurfaceEngine.AddEffectToListWithPath (" + effectName + "," + listName + "," +
                           templateName + "," + function;
  if (GetEffectListIndex(listName) < 0) {
    LogEngine().AddWarning(text + ") - Effect List does not exists!");
    return false;
  }
  const int t = GetEffectIndex(templateName);
  if (t < 0) {
    LogEngine().AddWarning(text + ") - Effect Template does not exists!");
    return false;
  }
  if (GetEffectFromList(effectName, listName) != nullptr) {
    LogEngine().AddWarning(text + ") - Effect with such name already exists!");
    return false;
  }
  // The list's own insertion makes the particles at once; make it start later, rewrite
  // the path in that instance and start it again from a clean copy of the template.
  AddEffectToList(effectName, listName, templateName, startTime, x, y);
  TKavParticleEffect* e = GetEffectFromList(effectName, listName);
  if (e == nullptr || e->Master == nullptr) return false;
  TKavParticleEffect* master = e->Master;
  e->Assign(master);
  e->Master = master;
  const int i = e->IndexOfFunc(function);
  auto* path = i < 0 ? nullptr : dynamic_cast<TKavPiecewiseFunc*>(e->GetFunc(i));
  bool ok = path != nullptr && path->Dim == 2;
  if (ok) {
    path->ClearPath();
    path->ApplyScript(script);
    ok = !path->Pieces().empty();
  }
  if (!ok) {
    LogEngine().AddWarning(text + ") - no path " + function + " or the script makes none; the file's path stays");
    e->Assign(master);
    e->Master = master;
  }
  e->Start(startTime);
  e->OffsetX = static_cast<float>(x);
  e->OffsetY = static_cast<float>(y);
  e->Reset();
  e->Update(startTime);
  return ok;
}

}  // namespace kav
