#pragma once
// Window and widget names the code builds at run time from a prefix and a number or a
// code, written out in full. The interface ignores a widget it does not have, so the
// content check (tests/app/WidgetNamesTest.cpp) checks every name spelled in the code
// against the generated interface; a built name cannot be found in the code, so it is
// listed here instead, and a prefix spelled in the code passes only as the start of
// one of these. Whoever builds a name from a prefix adds its expansions here.
#include <string_view>

inline constexpr std::string_view kRuntimeWidgetNames[] = {
    // app/Language.cpp, app/TKavGameEnginePlayers.cpp: "WLanguage_RB" + the code of
    // each shipped language, in capitals.
    "WLanguage_RBENU",
    "WLanguage_RBDEU",
    // The invoice: "WLevelComplete_LHired" and "WLevelComplete_LCash" + the hearts of
    // the row (1 to 5), "WLevelComplete_LPrize" + the prize's number (1 to 6 and 8).
    "WLevelComplete_LHired1",
    "WLevelComplete_LHired2",
    "WLevelComplete_LHired3",
    "WLevelComplete_LHired4",
    "WLevelComplete_LHired5",
    "WLevelComplete_LCash1",
    "WLevelComplete_LCash2",
    "WLevelComplete_LCash3",
    "WLevelComplete_LCash4",
    "WLevelComplete_LCash5",
    "WLevelComplete_LPrize1",
    "WLevelComplete_LPrize2",
    "WLevelComplete_LPrize3",
    "WLevelComplete_LPrize4",
    "WLevelComplete_LPrize5",
    "WLevelComplete_LPrize6",
    "WLevelComplete_LPrize8",
};
