#pragma once
// The player profile values that TGame mirrors: one row per value, with its key in the
// profile ("Players.dat") and its TGame member. The players holder walks this one table
// to load a player into the game and to save the game back, and the shipped template
// is checked against it, so a value added here is loaded, saved and declared alike.
// Add a new profile value here only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/TGame.h"

struct TPlayerField {
  std::string_view Key{};
  // Exactly one of the two: an integer or an integer array of TGame.
  std::int32_t TGame::*Integer = nullptr;
  std::vector<std::int32_t> TGame::*Integers = nullptr;
  // The default a template that lacks the value gets (an array: numbers with blanks).
  std::string_view Default{};
  // When set, loading gives the member this value whatever the profile holds; saving
  // still writes the member.
  std::optional<std::int32_t> OnLoad{};
  // An array the game reads and writes by index: loading pads a shorter one with zeros
  // to the length of the template's default (a longer one is kept as it is).
  bool Indexed = false;
};

// Where the story can stand: episodes 1..7 of four levels each; episode 8 is the game
// won. The extra length of the working day (Loss, in per cent) stays within 0..1000.
inline constexpr std::int32_t kLevelsPerEpisode = 4;
inline constexpr std::int32_t kFirstEpisode = 1;
inline constexpr std::int32_t kGameWonEpisode = 8;
inline constexpr std::int32_t kMaxLoss = 1000;

inline constexpr TPlayerField kPlayerFields[] = {
    {.Key = "Player_id", .Integer = &TGame::PlayerId, .Default = "0"},
    {.Key = "CurrentEpisod", .Integer = &TGame::CurrentEpisod, .Default = "1"},
    {.Key = "CurrentLevel", .Integer = &TGame::CurrentLevel, .Default = "0"},
    {.Key = "CurrentCoins", .Integer = &TGame::CurrentCoins, .Default = "0"},
    {.Key = "TotalCoins", .Integer = &TGame::TotalCoins, .Default = "0"},
    {.Key = "VipCount", .Integer = &TGame::VipCount, .Default = "0"},
    {.Key = "Discount", .Integer = &TGame::Discount, .Default = "0"},
    {.Key = "Loss", .Integer = &TGame::Loss, .Default = "0"},
    // The one intended difference between the two directions: every session starts
    // with one tray, whatever count was saved.
    {.Key = "Trays", .Integer = &TGame::Trays, .Default = "1", .OnLoad = 1},
    {.Key = "Upgrades", .Integers = &TGame::Upgrades, .Default = ""},
    {.Key = "Caps", .Integers = &TGame::Caps, .Default = "0 0 0 0 0 0 0 0 0", .Indexed = true},
    {.Key = "PersCount", .Integer = &TGame::PersCount, .Default = "0"},
    {.Key = "ShowInHighScores", .Integer = &TGame::ShowInHighScores, .Default = "1"},
    {.Key = "Submit", .Integer = &TGame::Submit, .Default = "0"},
    {.Key = "WinGame", .Integer = &TGame::WinGame, .Default = "0"},
    {.Key = "Skills", .Integers = &TGame::PlayerSkills, .Default = "0 0 0 0 0 0 0 0 0 0 0", .Indexed = true},
    {.Key = "Levels", .Integers = &TGame::LevelMarks,
     .Default = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
     .Indexed = true},
    {.Key = "MG", .Integers = &TGame::MG,
     .Default = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
     .Indexed = true},
};
