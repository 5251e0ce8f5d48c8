#pragma once
// The screen states of the game. The order is fixed: it is the column order of the
// main form's handler table.
#include <array>
#include <cstdint>
#include <string_view>

enum class TGameState : std::uint8_t {
  Title, GamePlay, Menu, Lose, Complete, Map, Dialog, AfterDialog, PlayDemo,
  gsInstruction, gsBeforeGame, gsBeforeLevel, Upgrade, Edit, Episode, Grot, Bonus,
  ChangeState, Shop, Select, Vip, MenuBonus, Splash, MiniGame, Prizes,
};

inline constexpr int kGameStateCount = 25;

inline constexpr std::array<std::string_view, kGameStateCount> kGameStateNames = {
    "Title", "GamePlay", "Menu", "Lose", "Complete", "Map", "Dialog", "AfterDialog", "PlayDemo",
    "gsInstruction", "gsBeforeGame", "gsBeforeLevel", "Upgrade", "Edit", "Episode", "Grot", "Bonus",
    "ChangeState", "Shop", "Select", "Vip", "MenuBonus", "Splash", "MiniGame", "Prizes",
};

inline constexpr std::string_view GameStateName(TGameState s) {
  return kGameStateNames[static_cast<std::size_t>(s)];
}
