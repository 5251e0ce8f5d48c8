/*
 * Keeps, for each screen state, a bit mask of the handler kinds it has, and checks the
 * state-handler names published in the method registry against that table. Bits builds one mask
 * from a list of kinds, and kStateKinds stores one mask per state in TGameState order.
 * StateHasHandler tests a single bit. CheckStateHandlerNames passes each name beginning with "_"
 * to Fault, which splits it into kind and state, looks both up in the name arrays, and asks
 * StateHasHandler. Every non-empty reason becomes a warning.
 */
#include "game/StateTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace {

using Kind = THandlerKind;

// Kind k sets bit k, so a kind with value 3 sets 8. The mask is 16 bits wide, so only kinds below
// 16 fit.
constexpr std::uint16_t Bits(std::initializer_list<Kind> kinds) {
  std::uint16_t bits = 0;
  for (const Kind k : kinds) bits = static_cast<std::uint16_t>(bits | (1u << static_cast<unsigned>(k)));
  return bits;
}

// Short names that keep each row of the table on one line.
constexpr Kind kDraw = Kind::DrawMemorySurface, kTick = Kind::TickTimer, kDown = Kind::MouseDown,
               kMove = Kind::MouseMove, kKey = Kind::KeyDown, kWheel = Kind::MouseWheel, kUp = Kind::MouseUp,
               kDbl = Kind::FormDblClick;

// The handler kinds of each state, in the order of TGameState. No state has handlers
// of the kinds DrawBackGroundInGame and DoPostChangeWindowMode.
constexpr std::array<std::uint16_t, kGameStateCount> kStateKinds = {
    Bits({kDraw, kTick, kDown, kMove, kKey}),               // Title
    Bits({kDraw, kTick, kDown, kMove, kKey, kUp, kDbl}),    // GamePlay
    Bits({kDraw, kTick, kDown, kMove, kKey}),               // Menu
    Bits({kDraw}),                                          // Lose
    Bits({kDraw, kTick, kDown, kKey}),                      // Complete
    Bits({kDraw, kTick, kDown, kWheel}),                    // Map
    Bits({kDraw, kTick, kDown}),                            // Dialog
    Bits({kDraw, kTick}),                                   // AfterDialog
    Bits({kDraw, kTick, kDown}),                            // PlayDemo
    0,                                                      // gsInstruction
    0,                                                      // gsBeforeGame
    0,                                                      // gsBeforeLevel
    Bits({kDraw, kTick, kDown}),                            // Upgrade
    Bits({kDraw, kTick, kDown, kMove, kKey, kUp}),          // Edit
    0,                                                      // Episode
    0,                                                      // Grot (never entered)
    0,                                                      // Bonus
    0,                                                      // ChangeState
    Bits({kDraw, kTick, kDown, kWheel}),                    // Shop
    Bits({kDraw, kTick, kDown, kKey, kWheel, kUp}),         // Select
    0,                                                      // Vip (never entered)
    Bits({kDraw, kKey}),                                    // MenuBonus
    Bits({kDraw, kTick, kDown, kKey}),                      // Splash
    Bits({kDraw, kTick, kDown, kKey, kUp}),                 // MiniGame
    Bits({kDraw}),                                          // Prizes
};

// Returns the position of the first equal name, or -1. Callers cast that position to the enum, so
// each name array must follow its enum's order.
template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Why `name` ("_Kind_State") fills no cell; empty when it fills one.
std::string Fault(std::string_view name) {
  // Drops the leading "_" and splits at the next "_". The kind therefore cannot contain "_", while
  // the state may. For example, "_TickTimer_Upgrade" gives the kind "TickTimer" and the state
  // "Upgrade", and "_TickTimer" has no second "_", so it is reported as not of the form.
  const std::string_view rest = name.substr(1);
  const std::size_t cut = rest.find('_');
  if (cut == std::string_view::npos) return "is not of the form _Kind_State";
  const std::string_view kind = rest.substr(0, cut), state = rest.substr(cut + 1);
  const int k = IndexOf(kHandlerKindNames, kind);
  if (k < 0) return "names no handler kind (\"" + std::string(kind) + "\")";
  const int s = IndexOf(kGameStateNames, state);
  if (s < 0) return "names no screen state (\"" + std::string(state) + "\")";
  // Both names exist, but the table gives that state no handler of that kind.
  if (!StateHasHandler(static_cast<TGameState>(s), static_cast<THandlerKind>(k)))
    return "the state " + std::string(state) + " has no " + std::string(kind) + " handler";
  return {};
}

}  // namespace

// A state beyond the table has no handlers. Otherwise this returns bit `kind` of the state's mask.
bool StateHasHandler(TGameState state, THandlerKind kind) {
  const auto s = static_cast<std::size_t>(state);
  return s < kStateKinds.size() && (kStateKinds[s] >> static_cast<unsigned>(kind) & 1u) != 0;
}

std::vector<std::string> CheckStateHandlerNames(const TMethodRegistry& registry) {
  std::vector<std::string> warnings;
  for (const std::string& name : registry.Names()) {
    // Empty names and names without a leading "_" are skipped. This also means Fault always
    // receives at least one character to drop.
    if (name.empty() || name[0] != '_') continue;
    const std::string fault = Fault(name);
    if (!fault.empty())
      warnings.push_back("TKavGameEngine.FillArrayOfAdressMetods: the state handler " + name +
                         " fills no cell and never runs: " + fault);
  }
  return warnings;
}
