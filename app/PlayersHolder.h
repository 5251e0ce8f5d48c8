#pragma once
// The player profiles: one state of a property holder per player, named after the
// player, declared by "PlayersTemplate.xml" and kept in the user folder as
// "Players.dat". The holder's current state is the current player (none: -1); the
// current player's values are mirrored in TGame by LoadPlayer and SavePlayer.
//
// Player names are UTF-8 everywhere. A typed name is cleaned before use: invalid
// UTF-8 becomes U+FFFD, control characters are dropped and spaces at both ends are
// trimmed; two names are the same player when their bytes are equal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavPropertyHolder.h"
#include "game/TGame.h"
#include "scores/HighScores.h"

class TOptionsHolder;

// One row of the player list: the name, the level text, the score and the money.
struct TPlayerRow {
  std::string Name;
  std::string LevelText;
  std::string Score;
  std::string TotalCoins;
};

// What a name given to CreatePlayer or RenamePlayer led to.
enum class TNameResult {
  Empty,      // nothing but spaces: ignored
  Exists,     // another player has that name: nothing changed
  Unchanged,  // renaming to the same name
  NotFound,   // the player to rename does not exist
  Done,
  Failed,     // an error stopped it (logged)
};

// The cleaned form of a typed name; empty when nothing is left.
std::string NormalizePlayerName(std::string_view typed);
// Episode + "-" + (level + 1); a finished game ("8-1") reads "7-7".
std::string PlayerLevelText(std::int32_t episode, std::int32_t level);
// The player list's cell script: Text="name"; with the name's quotes and markup
// characters written as entities.
std::string PlayerCellScript(std::string_view name);

class TPlayersHolder {
 public:
  static constexpr const char* kTemplateName = "PlayersTemplate.xml";
  static constexpr const char* kFileName = "Players.dat";

  // gameDir + "Data/Scripts/PlayersTemplate.xml" when that file exists, else the
  // archive's "PlayersTemplate.xml". Values the program needs that the template does
  // not declare get built-in defaults (one warning); such a template also makes the
  // next LoadPlayersFile declare whatever else the file holds, so that no saved value
  // is dropped by the next save.
  void ApplyTemplate(const std::string& gameDir, kav::IKavFileSource* archive);

  // Loads PrefDir + "Players.dat". A missing file is the first start: no players, no
  // log line. A file that cannot be read (nor its backup) is copied to
  // "Players.dat.damaged", logged, and leaves no players. False when nothing loaded.
  bool LoadPlayersFile();
  // Writes the document (the current player's values first) to PrefDir + "Players.dat"
  // keeping the previous file as the backup. False when nothing was written (logged).
  bool SavePlayersFile();

  // ---- The current player and TGame
  // Copies the current player's values into the game (the template defaults and an
  // empty name when no player is current); the tray count is always 1. A damaged or
  // hand-edited profile is repaired first, in the holder, one warning per repair, and
  // the file saved at once when anything was repaired (nothing else in it changes):
  // indexed arrays shorter than the template's are padded with zeros; a level past the
  // episode's last finishes the episode (next episode, level 0); the episode is kept
  // within 1..8, the level from 0, Loss within 0..1000.
  void LoadPlayer(TGame& game);
  // Copies the game's values into the current player and saves the file. Refused
  // during an Ultimate run (the run keeps its own progress in the player's fields):
  // false, nothing written, one warning per run.
  bool SavePlayer(const TGame& game);
  // The game won: the bonus (500 per award counted in Caps, 1000 per VIP) added to
  // TotalCoins, the story back to episode 1 level 0 and WinGame set, in one save.
  bool FinishGame(TGame& game);
  // A new game for the current player: every value back to its default except
  // WinGame, ShowUltimateHint and Player_id.
  void ClearGamePlayer();

  bool HasCurrentPlayer() const;
  int CurrentPlayerIndex() const;  // -1 when none
  std::string CurrentPlayerName() const;
  int PlayerCount() const { return Holder.StatesCount(); }
  std::vector<std::string> PlayerNames() const;
  bool PlayerExists(std::string_view name) const { return Holder.FindStateByName(name) >= 0; }

  // ---- The player windows
  // "WYourName" (fromList false) and "WNewPlayer" (fromList true): a new current
  // player with the next free id, saved, the options' counter advanced and saved,
  // and loaded into the game.
  TNameResult CreatePlayer(std::string_view typed, bool fromList, TOptionsHolder& options, TGame& game);
  // "WRenamePlayer": renames and saves; the game's name follows when the player is
  // the current one.
  TNameResult RenamePlayer(std::string_view oldName, std::string_view typed, TGame& game);
  // "WDelete": deletes and saves; when the current player was deleted the game is
  // loaded from whichever player is current now (or cleared when none is).
  bool DeletePlayer(std::string_view name, TGame& game);
  // The player list's Done: that player becomes current (saved, so that the next start
  // begins with it) and is loaded into the game.
  bool SelectPlayer(std::string_view name, TGame& game);

  // The rows of the player list in file order; the grid's position is
  // CurrentPlayerIndex().
  std::vector<TPlayerRow> PlayerRows() const;
  // The id a new player gets: the options' counter, or one more than the highest id
  // any player holds when that is larger. A counter that cannot grow (the largest
  // integer) is refused with an error line and the id comes from the
  // profiles; when a profile holds the largest ids, the lowest free positive id.
  std::int32_t NextFreePlayerId(const TOptionsHolder& options) const;

  // ---- The high-score table's view of every profile
  // Every profile's name, running total, awards, id and flags, in file order.
  std::vector<scores::TProfileScore> HighScoreProfiles() const;
  // The Player_id of the profile with that name; -1 when there is none.
  std::int32_t PlayerIdOf(std::string_view name) const;
  // ShowInHighScores 0 in every profile (the game's copy of the current one too), saved.
  bool HideRunningTotals(TGame& game);
  // Submit 1 in the named profile (the game's copy when it is the current one), saved.
  bool MarkSubmitted(std::string_view name, TGame& game);

  // The user folder, ending in '/'.
  std::string PrefDir;
  kav::TKavPropertyHolder Holder;

 private:
  std::string StateValue(int index, std::string_view key, bool& found) const;
  std::int32_t StateInteger(int index, std::string_view key, std::int32_t fallback) const;
  std::int32_t DefaultInteger(std::string_view key, std::int32_t fallback) const;
  void KeepDamagedFile(const std::string& path);
  // Sets one integer value of a profile that is not the current one in its element.
  void SetStateInteger(int index, std::string_view key, std::int32_t value);
  // The repairs LoadPlayer makes to the current player's values; true when any.
  bool RepairCurrentPlayer();
  bool PadIndexedArrays();
  bool RepairProgress();
  bool RepairLoss();

  bool keepUndeclared_ = false;  // the template lacked values: keep what the file holds
  bool ultimateRefusalLogged_ = false;  // this Ultimate run's refused save is logged
};
