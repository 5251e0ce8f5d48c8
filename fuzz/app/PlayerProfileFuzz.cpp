// Feeds arbitrary bytes to the program as "Players.dat" (in a folder of its own under
// the temporary folder) and goes through the player's whole round: the file loaded, the
// current player loaded into the game (repairing what it must), saved, and loaded again
// by a fresh holder from what was written. Beyond "never crash", every load must give a
// playable profile (episode 1..8, level 0..3, Loss 0..1000, every indexed array at least
// as long as the template's) and the second load must equal the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/PlayersHolder.h"
#include "engine/core/KavLogEngine.h"
#include "game/PlayerFields.h"

namespace fs = std::filesystem;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The user folder of this run, removed at exit.
const fs::path& UserFolder() {
  static const fs::path folder = [] {
    std::random_device random;
    fs::path path;
    do {
      path = fs::temp_directory_path() / ("tavorin-fuzz-player-profile-" + std::to_string(random()));
    } while (!fs::create_directories(path));
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(UserFolder(), ec);
    });
    return path;
  }();
  return folder;
}

// A holder as the program sets it up: the shipped template, the user folder's file.
void LoadInto(TPlayersHolder& players, TGame& game) {
  players.PrefDir = UserFolder().string() + "/";
  players.ApplyTemplate(TAVORIN_SHIPPED_GAME_DIR, nullptr);
  players.LoadPlayersFile();
  players.LoadPlayer(game);
}

void CheckPlayable(const TPlayersHolder& players, const TGame& game) {
  Check(game.CurrentEpisod >= kFirstEpisode && game.CurrentEpisod <= kGameWonEpisode);
  Check(game.CurrentLevel >= 0 && game.CurrentLevel < kLevelsPerEpisode);
  Check(game.Loss >= 0 && game.Loss <= kMaxLoss);
  for (const TPlayerField& f : kPlayerFields) {
    if (!f.Indexed) continue;
    const auto* p = dynamic_cast<const kav::TKavIntArrayProperty*>(players.Holder.GetProperty(f.Key));
    Check(p != nullptr && (game.*f.Integers).size() >= p->DefaultValue.size());
  }
}

void CheckSame(const TGame& a, const TGame& b) {
  Check(a.PlayerName == b.PlayerName);
  for (const TPlayerField& f : kPlayerFields) {
    if (f.Integers != nullptr)
      Check(a.*f.Integers == b.*f.Integers);
    else
      Check(a.*f.Integer == b.*f.Integer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kav::LogEngine().MainLog = nullptr;  // no log file for the run
  const fs::path& folder = UserFolder();
  for (const char* name : {"Players.dat.bak", "Players.dat.damaged"}) {
    std::error_code ec;
    fs::remove(folder / name, ec);
  }
  std::ofstream(folder / "Players.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  TPlayersHolder players;
  TGame first;
  LoadInto(players, first);
  CheckPlayable(players, first);
  players.SavePlayer(first);

  TPlayersHolder again;
  TGame second;
  LoadInto(again, second);
  CheckPlayable(again, second);
  CheckSame(first, second);
  return 0;
}
