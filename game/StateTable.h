#pragma once
// Which handler kinds each screen state has. The handler table binds a cell only when a
// method of the exact name "_" + kind + "_" + state is published, so a misspelt name
// would leave its cell empty without a word; the names published are checked against
// this table instead, once, when the handler table is filled.
//
// A cell the table lists but nobody fills is no fault: a missing handler does nothing,
// and many states get their handlers only as the game grows.
#include <cstdint>
#include <string>
#include <vector>

#include "game/HandlerTable.h"
#include "game/TGameState.h"

// True when state `state` has a handler of kind `kind`.
bool StateHasHandler(TGameState state, THandlerKind kind);

// One warning text for every published name that starts with "_" (a state handler)
// but fills no cell of the state table: a misspelt kind, a misspelt state, or a kind
// that state does not have. Names without the leading "_" (widget handlers) and
// withdrawn (empty) methods are not looked at. Sorted by name.
std::vector<std::string> CheckStateHandlerNames(const TMethodRegistry& registry);
