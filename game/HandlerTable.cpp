/*
 * Builds and runs the table of per-state handlers. The registry maps published names to methods,
 * MethodName turns each kind and state into a name, and FillArrayOfAdressMetods copies every
 * method it finds into the kind-by-state array. Exec and Has then only read cells by index, so the
 * fill must run after the methods are published, and a method published later reaches the table
 * only on the next fill.
 */
#include "game/HandlerTable.h"

#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "game/StateTable.h"

const TFormMethod* TMethodRegistry::Find(const std::string& name) const {
  const auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

std::vector<std::string> TMethodRegistry::Names() const {
  std::vector<std::string> names;
  // Names whose stored method is empty are left out, so publishing an empty function hides a name
  // from this list.
  for (const auto& [name, method] : methods_)
    if (method) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string THandlerTable::MethodName(THandlerKind kind, TGameState state) {
  std::string name = "_";
  // The name is built as "_", the kind's entry in kHandlerKindNames, "_", then GameStateName of
  // the state; for example, kind TickTimer gives "_TickTimer_" followed by the state's name.
  name += kHandlerKindNames[static_cast<std::size_t>(kind)];
  name += '_';
  name += GameStateName(state);
  return name;
}

void THandlerTable::FillArrayOfAdressMetods(const TMethodRegistry& registry) {
  for (int k = 0; k < kHandlerKindCount; ++k) {
    for (int s = 0; s < kGameStateCount; ++s) {
      const TFormMethod* m = registry.Find(MethodName(static_cast<THandlerKind>(k), static_cast<TGameState>(s)));
      // A name that is not found leaves an empty function in the cell, so Has reports false and
      // Exec returns false without calling anything.
      cells_[static_cast<std::size_t>(k)][static_cast<std::size_t>(s)] = m ? *m : TFormMethod{};
    }
  }
  for (const std::string& warning : CheckStateHandlerNames(registry)) kav::LogEngine().AddWarning(warning);
}

bool THandlerTable::Has(THandlerKind kind, TGameState state) const {
  return static_cast<bool>(cells_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(state)]);
}

bool THandlerTable::Exec(THandlerKind kind, TGameState state) const {
  const TFormMethod& m = cells_[static_cast<std::size_t>(kind)][static_cast<std::size_t>(state)];
  if (!m) return false;
  m();
  return true;
}
