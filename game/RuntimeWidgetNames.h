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
    // scores/HighScoreWindows.cpp: the title page of each Ultimate mode (1 to 7).
    "WHighScores_TFUltimate1",
    "WHighScores_TFUltimate2",
    "WHighScores_TFUltimate3",
    "WHighScores_TFUltimate4",
    "WHighScores_TFUltimate5",
    "WHighScores_TFUltimate6",
    "WHighScores_TFUltimate7",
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
    // The choice windows (game/Select*.cpp): the buttons of the role windows (1 to 5), the
    // sound candidates (1 to 4), the photo frames (1 to 3), the snack bar's ingredients (1
    // to 11) and trays (1, 2).
    "WSelectRole_BSelect1",
    "WSelectRole_BSelect2",
    "WSelectRole_BSelect3",
    "WSelectRole_BSelect4",
    "WSelectRole_BSelect5",
    "WSelectRoleSmall_BSelect1",
    "WSelectRoleSmall_BSelect2",
    "WSelectRoleSmall_BSelect3",
    "WSelectRoleSmall_BSelect4",
    "WSelectRoleSmall_BSelect5",
    "WSelectSound_L1",
    "WSelectSound_L2",
    "WSelectSound_L3",
    "WSelectSound_L4",
    "WSelectPhoto_LFrame1",
    "WSelectPhoto_LFrame2",
    "WSelectPhoto_LFrame3",
    "WSelectBurger_LBurger1",
    "WSelectBurger_LBurger2",
    "WSelectBurger_LBurger3",
    "WSelectBurger_LBurger4",
    "WSelectBurger_LBurger5",
    "WSelectBurger_LBurger6",
    "WSelectBurger_LBurger7",
    "WSelectBurger_LBurger8",
    "WSelectBurger_LBurger9",
    "WSelectBurger_LBurger10",
    "WSelectBurger_LBurger11",
    "WSelectBurger_LTray1",
    "WSelectBurger_LTray2",
    // The shop's price tags (game/Shop.cpp): "WShopUpgrade_LPrice" + 1 to 15.
    "WShopUpgrade_LPrice1",
    "WShopUpgrade_LPrice2",
    "WShopUpgrade_LPrice3",
    "WShopUpgrade_LPrice4",
    "WShopUpgrade_LPrice5",
    "WShopUpgrade_LPrice6",
    "WShopUpgrade_LPrice7",
    "WShopUpgrade_LPrice8",
    "WShopUpgrade_LPrice9",
    "WShopUpgrade_LPrice10",
    "WShopUpgrade_LPrice11",
    "WShopUpgrade_LPrice12",
    "WShopUpgrade_LPrice13",
    "WShopUpgrade_LPrice14",
    "WShopUpgrade_LPrice15",
};
