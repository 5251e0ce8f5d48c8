#pragma once
// The table from (handler kind, screen state) to a method of the main form.
// Methods are published by name; the table binds the method named
// "_" + kind + "_" + state to each cell, so adding a state handler is only a matter
// of publishing a method with the right name.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/TGameState.h"

enum class THandlerKind {
  DrawMemorySurface, TickTimer, DrawBackGroundInGame, DoPostChangeWindowMode,
  MouseDown, MouseMove, KeyDown, MouseWheel, MouseUp, FormDblClick,
};
inline constexpr int kHandlerKindCount = 10;
inline constexpr std::array<std::string_view, kHandlerKindCount> kHandlerKindNames = {
    "DrawMemorySurface", "TickTimer", "DrawBackGroundInGame", "DoPostChangeWindowMode",
    "MouseDown", "MouseMove", "KeyDown", "MouseWheel", "MouseUp", "FormDblClick",
};

using TFormMethod = std::function<void()>;

// Methods of the main form found by name (widget and state handlers).
class TMethodRegistry {
 public:
  void Publish(const std::string& name, TFormMethod method) { methods_[name] = std::move(method); }
  const TFormMethod* Find(const std::string& name) const;
  // Every name published with a method (withdrawn ones left out), sorted.
  std::vector<std::string> Names() const;

 private:
  std::unordered_map<std::string, TFormMethod> methods_;
};

class THandlerTable {
 public:
  // Binds every cell from the registry; cells without a published method stay empty.
  // Logs one warning for every published state-handler name that fills no cell of the
  // state table (game/StateTable.h), so that a misspelt name does not go unnoticed.
  void FillArrayOfAdressMetods(const TMethodRegistry& registry);
  // Runs the cell's method; false when the cell is empty.
  bool Exec(THandlerKind kind, TGameState state) const;
  bool Has(THandlerKind kind, TGameState state) const;

  static std::string MethodName(THandlerKind kind, TGameState state);

 private:
  std::array<std::array<TFormMethod, kGameStateCount>, kHandlerKindCount> cells_;
};
