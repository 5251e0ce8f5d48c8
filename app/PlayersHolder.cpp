/*
 * Keeps the player profiles as states of one property holder and mirrors the current state into
 * TGame. ApplyTemplate sets keepUndeclared_, which LoadPlayersFile reads before loading; the load
 * then turns a current index naming no player into the first player. LoadPlayer repairs the
 * current state in the holder, saving when anything was repaired, and only then copies the
 * kPlayerFields into the game; SavePlayer copies them back and writes the file, except during an
 * Ultimate run. The window operations change the states, save, and reload the game when the
 * current player is touched, while the list and high-score readers go through StateValue.
 */
#include "app/PlayersHolder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "app/HolderTemplate.h"
#include "app/OptionsHolder.h"
#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "game/PlayerFields.h"
#include "platform/Paths.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

void LogRepair(const std::string& what) { Log().AddWarning("TKavGameEngine.LoadPlayer - repaired " + what); }

// The profile values the program reads and writes besides those TGame mirrors
// (kPlayerFields), as a template would declare them.
constexpr TRequiredProperty kPlayerOnlyValues[] = {
    {"ShowUltimateHint", kav::kPropInteger, "0"},
    {"CurrentScore", kav::kPropInteger, "0"},
};

// Every value the program needs a template to declare: the TGame fields, then the rest.
std::vector<TRequiredProperty> RequiredPlayerValues() {
  std::vector<TRequiredProperty> values;
  // A field with a single-integer member is declared as an integer, any other as an integer array,
  // each with the field's own default.
  for (const TPlayerField& f : kPlayerFields)
    values.push_back({f.Key, f.Integer != nullptr ? kav::kPropInteger : kav::kPropIntegerArray, f.Default});
  values.insert(values.end(), std::begin(kPlayerOnlyValues), std::end(kPlayerOnlyValues));
  return values;
}

// Works on UTF-16 units: C0 controls, DEL, the C1 range 0x80..0x9F and the line and paragraph
// separators. Surrogate halves fall in none of these ranges, so characters outside the basic plane
// are kept.
bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029; }

}  // namespace

// ---------------------------------------------------------------------------
// Names and texts

std::string NormalizePlayerName(std::string_view typed) {
  // Converting to UTF-16 lets the check see multi-byte controls such as U+2028. Trimming comes
  // after the removal, so " Ann\t" loses the tab first and then the space, giving "Ann".
  std::u16string text = kav::Utf8ToUtf16(typed);
  std::erase_if(text, IsControl);
  return kav::TrimCopy(kav::Utf16ToUtf8(text));
}

std::string PlayerLevelText(std::int32_t episode, std::int32_t level) {
  // The stored level is 0-based and shown 1-based; widening to 64 bits keeps level + 1 from
  // overflowing. Episode 3, level 4 gives "3-5".
  const std::string text = kav::IntToStr(episode) + "-" + kav::IntToStr(std::int64_t{level} + 1);
  return text == "8-1" ? "7-7" : text;  // after the last episode: its last level
}

std::string PlayerCellScript(std::string_view name) {
  // Only ASCII characters are matched, so UTF-8 bytes pass through unchanged. A name such as a"b
  // becomes Text="a&quot;b";.
  std::string script = "Text=\"";
  for (const char c : name) {
    switch (c) {
      case '&': script += "&amp;"; break;
      case '"': script += "&quot;"; break;
      case '<': script += "&lt;"; break;
      case '>': script += "&gt;"; break;
      default: script += c;
    }
  }
  return script + "\";";
}

// ---------------------------------------------------------------------------
// Template and file

void TPlayersHolder::ApplyTemplate(const std::string& gameDir, kav::IKavFileSource* archive) {
  // A non-empty list from ApplyHolderTemplate turns keepUndeclared_ on. The flag is recomputed on
  // every call.
  keepUndeclared_ =
      !ApplyHolderTemplate(Holder, gameDir + "Data/Scripts/" + kTemplateName, archive, kTemplateName,
                           RequiredPlayerValues())
           .empty();
}

void TPlayersHolder::KeepDamagedFile(const std::string& path) {
  const std::string copy = path + ".damaged";
  std::string bytes;
  // The copy is written only when no ".damaged" file exists yet, so the first damaged file kept is
  // not overwritten by a later one.
  if (!platform::FileExists(copy) && platform::ReadFile(path, bytes)) platform::WriteFileAtomic(copy, bytes);
  Log().AddError("TKavGameEngine.LoadPlayers (" + path + ") - the file cannot be read; it is kept as " + copy +
                 " and no player is loaded");
}

bool TPlayersHolder::LoadPlayersFile() {
  const std::string path = PrefDir + kFileName;
  try {
    // A plain "not found" is the first start and stays silent. Any other reason the file is not
    // seen is logged before returning false.
    if (!platform::FileExists(path)) {  // the first start, unless something else is in the way
      const std::string problem = platform::FileReadProblem(path);
      if (problem != "not found")
        Log().AddWarning("TKavGameEngine.LoadPlayers (" + path + ") File cannot be read: " + problem);
      return false;
    }
    std::string bytes, backup;
    // The file counts as damaged only when both it and its ".bak" fail IsSoundStatesDocument.
    // Otherwise loading goes on through Holder.LoadFromFile with the main path.
    const bool sound = platform::ReadFile(path, bytes) && kav::IsSoundStatesDocument(bytes);
    const bool backupSound = platform::FileExists(path + ".bak") && platform::ReadFile(path + ".bak", backup) &&
                             kav::IsSoundStatesDocument(backup);
    if (!sound && !backupSound) {
      KeepDamagedFile(path);
      return false;
    }
    // This must come before LoadFromFile, so that values the template lacks are held and written
    // back by the next save.
    if (keepUndeclared_) DeclareUndeclaredValues(Holder, path);
    if (!Holder.LoadFromFile(path)) return false;
    // A current index naming no player: the first player is a safe choice.
    const int current = Holder.CurrentState();
    // An index of -1 means no player is chosen and is left alone. Any other out-of-range index,
    // such as 5 with three players, becomes 0 when at least one player exists.
    if (current != -1 && !HasCurrentPlayer() && PlayerCount() > 0) Holder.SelectStateByIndex(0);
    return true;
  } catch (...) {
    Log().AddError("TKavGameEngine.LoadPlayers (" + path + ")");
    return false;
  }
}

bool TPlayersHolder::SavePlayersFile() { return Holder.SaveToFile(PrefDir + kFileName); }

// ---------------------------------------------------------------------------
// The current player

bool TPlayersHolder::HasCurrentPlayer() const {
  const int current = Holder.CurrentState();
  return current >= 0 && current < Holder.StatesCount();
}

int TPlayersHolder::CurrentPlayerIndex() const { return HasCurrentPlayer() ? Holder.CurrentState() : -1; }

std::string TPlayersHolder::CurrentPlayerName() const {
  return HasCurrentPlayer() ? Holder.FindStateByIndex(Holder.CurrentState()) : std::string();
}

std::vector<std::string> TPlayersHolder::PlayerNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < PlayerCount(); ++i) names.push_back(Holder.FindStateByIndex(i));
  return names;
}

void TPlayersHolder::LoadPlayer(TGame& game) {
  try {
    // Leaving Ultimate mode re-arms the refusal warning, so the next Ultimate run logs its refusal
    // once again.
    if (!game.UltimateMode) ultimateRefusalLogged_ = false;
    // With no current player the holder falls back to its defaults, so the game receives template
    // values and an empty name. Otherwise the file is rewritten only when a repair happened.
    if (!HasCurrentPlayer())
      Holder.SetDefault();
    else if (RepairCurrentPlayer())
      SavePlayersFile();  // the holder's values: a tray count fixed for the game is not written
    game.PlayerName = CurrentPlayerName();
    // Array fields come from the holder. An integer field with OnLoad takes that fixed value
    // instead of the stored one.
    for (const TPlayerField& f : kPlayerFields) {
      if (f.Integers != nullptr)
        game.*f.Integers = Holder.GetIntegerArray(f.Key);
      else
        game.*f.Integer = f.OnLoad ? *f.OnLoad : Holder.GetInteger(f.Key);
    }
    Log().AddHint("TKavGameEngine.LoadPlayers - Done");
  } catch (...) {
    Log().AddError("TKavGameEngine.LoadPlayer");
  }
}

bool TPlayersHolder::SavePlayer(const TGame& game) {
  // Only the first refusal of a run is logged. Nothing in the holder or the file changes, and
  // false is returned.
  if (game.UltimateMode) {
    if (!ultimateRefusalLogged_)
      Log().AddWarning(
          "TKavGameEngine.SavePlayer - refused during an Ultimate run; the story progress and purchases are kept");
    ultimateRefusalLogged_ = true;
    return false;
  }
  ultimateRefusalLogged_ = false;
  try {
    // Every field is written from the game's value, including those LoadPlayer fills from OnLoad.
    for (const TPlayerField& f : kPlayerFields) {
      if (f.Integers != nullptr)
        Holder.SetIntegerArray(f.Key, game.*f.Integers);
      else
        Holder.SetInteger(f.Key, game.*f.Integer);
    }
    return SavePlayersFile();
  } catch (...) {
    Log().AddError("TKavGameEngine.SavePlayer");
    return false;
  }
}

bool TPlayersHolder::FinishGame(TGame& game) {
  // SavePlayer refuses here, so neither the coins nor the story change.
  if (game.UltimateMode) return SavePlayer(game);  // refused and logged; the game is left as it was
  std::int64_t awards = 0;
  // Sums run in 64 bits and the total is clamped to int32. For example, Caps {2,1,0} with VipCount
  // 1 gives awards 3 and a bonus of 1500 + 1000 = 2500, so 10000 coins become 12500, while
  // 2147483000 coins would stop at 2147483647.
  for (const std::int32_t n : game.Caps) awards += n;
  const std::int64_t bonus = awards * 500 + std::int64_t{game.VipCount} * 1000;
  const std::int64_t total = std::int64_t{game.TotalCoins} + bonus;
  game.TotalCoins = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  // The story reset and WinGame go out with the coins in the one SavePlayer call below.
  game.CurrentEpisod = kFirstEpisode;
  game.CurrentLevel = 0;
  game.WinGame = 1;
  Log().AddHint("TKavGameEngine.FinishGame - Bonus=" + std::to_string(bonus));
  return SavePlayer(game);
}

// ---------------------------------------------------------------------------
// Repairs of a damaged or hand-edited profile

bool TPlayersHolder::RepairCurrentPlayer() {
  bool repaired = PadIndexedArrays();
  // Each call is placed before the || so that short-circuiting never skips a repair once an
  // earlier one has reported true.
  repaired = RepairProgress() || repaired;
  return RepairLoss() || repaired;
}

bool TPlayersHolder::PadIndexedArrays() {
  bool repaired = false;
  for (const TPlayerField& f : kPlayerFields) {
    // Only Indexed fields whose property is an int array are checked. Longer arrays are left
    // alone, and an array of 3 against a default of 5 gets two zeros appended.
    auto* p = f.Indexed ? dynamic_cast<kav::TKavIntArrayProperty*>(Holder.GetProperty(f.Key)) : nullptr;
    if (p == nullptr || p->Value.size() >= p->DefaultValue.size()) continue;
    LogRepair(std::string(f.Key) + ": " + std::to_string(p->Value.size()) + " values padded to " +
              std::to_string(p->DefaultValue.size()));
    p->Value.resize(p->DefaultValue.size(), 0);
    repaired = true;
  }
  return repaired;
}

// The episode first, so that a finished episode always moves on from a sound one; a
// finished last episode stays the game won.
bool TPlayersHolder::RepairProgress() {
  bool repaired = false;
  const std::int32_t episode = Holder.GetInteger("CurrentEpisod");
  // An episode of 0 becomes kFirstEpisode, and one above kGameWonEpisode becomes kGameWonEpisode.
  const std::int32_t sound = std::clamp(episode, kFirstEpisode, kGameWonEpisode);
  if (sound != episode) {
    LogRepair("CurrentEpisod " + std::to_string(episode) + " -> " + std::to_string(sound));
    Holder.SetInteger("CurrentEpisod", sound);
    repaired = true;
  }
  const std::int32_t level = Holder.GetInteger("CurrentLevel");
  // The next episode is taken from the already clamped value and capped at kGameWonEpisode. A
  // level past the end of episode 3 therefore moves to episode 4, level 0, while a won game stays
  // won.
  if (level >= kLevelsPerEpisode) {
    const std::int32_t next = std::min(sound + 1, kGameWonEpisode);
    LogRepair("CurrentLevel " + std::to_string(level) + " -> episode " + std::to_string(next) + " level 0");
    Holder.SetInteger("CurrentEpisod", next);
    Holder.SetInteger("CurrentLevel", 0);
    repaired = true;
  } else if (level < 0) {
    LogRepair("CurrentLevel " + std::to_string(level) + " -> 0");
    Holder.SetInteger("CurrentLevel", 0);
    repaired = true;
  }
  return repaired;
}

bool TPlayersHolder::RepairLoss() {
  const std::int32_t loss = Holder.GetInteger("Loss");
  // A value outside 0..kMaxLoss is pulled to the nearest bound, so -5 becomes 0.
  const std::int32_t sound = std::clamp(loss, 0, kMaxLoss);
  if (sound == loss) return false;
  LogRepair("Loss " + std::to_string(loss) + " -> " + std::to_string(sound));
  Holder.SetInteger("Loss", sound);
  return true;
}

void TPlayersHolder::ClearGamePlayer() {
  try {
    // These three are read before SetDefault wipes them and restored afterwards. Nothing is saved
    // here.
    const std::int32_t winGame = Holder.GetInteger("WinGame");
    const std::int32_t ultimateHint = Holder.GetInteger("ShowUltimateHint");
    const std::int32_t id = Holder.GetInteger("Player_id");
    Holder.SetDefault();
    Holder.SetInteger("WinGame", winGame);
    Holder.SetInteger("ShowUltimateHint", ultimateHint);
    Holder.SetInteger("Player_id", id);
  } catch (...) {
    Log().AddError("TKavGameEngine.ClearGamePlayer");
  }
}

// ---------------------------------------------------------------------------
// The player windows

TNameResult TPlayersHolder::CreatePlayer(std::string_view typed, bool fromList, TOptionsHolder& options,
                                         TGame& game) {
  const std::string name = NormalizePlayerName(typed);
  // The name is checked after normalizing. An empty name or a byte-equal existing name returns
  // before any state changes.
  if (name.empty()) return TNameResult::Empty;
  if (PlayerExists(name)) return TNameResult::Exists;
  try {
    // From the list, the current player's holder values are stored into its state before another
    // state becomes current.
    if (fromList) Holder.SaveCurrentState();
    // The id is chosen before AddState, so the new profile's default Player_id is not among the
    // ids scanned.
    const std::int32_t id = NextFreePlayerId(options);
    Holder.AddState(name);
    Holder.SelectStateByName(name);
    // A selection that did not land on the new state is thrown to the catch below, which logs the
    // error and returns Failed.
    if (Holder.CurrentState() != Holder.FindStateByName(name)) throw std::runtime_error("not added");
    Holder.SetDefault();
    Holder.SetInteger("Player_id", id);
    SavePlayersFile();
    // NextFreePlayerId keeps ids at or below INT32_MAX - 1, so id + 1 cannot overflow.
    options.SetPlayerIdCounter(id + 1);
    options.SaveOptions();
    LoadPlayer(game);
    return TNameResult::Done;
  } catch (...) {
    Log().AddError(fromList ? "TKavGameEngine.WNewPlayer_BOk_MouseUp" : "TKavGameEngine.WYourName_BOk_MouseUp");
    return TNameResult::Failed;
  }
}

TNameResult TPlayersHolder::RenamePlayer(std::string_view oldName, std::string_view typed, TGame& game) {
  const std::string name = NormalizePlayerName(typed);
  if (name.empty()) return TNameResult::Empty;
  // This check comes before Exists, since the player's own name would otherwise report Exists.
  // "Ann " renamed to "Ann" is Unchanged.
  if (name == oldName) return TNameResult::Unchanged;
  if (PlayerExists(name)) return TNameResult::Exists;
  const int index = Holder.FindStateByName(oldName);
  if (index < 0) return TNameResult::NotFound;
  try {
    Holder.RenameStateByName(oldName, name);
    SavePlayersFile();
    // The index found before the rename is compared with the current index after it, to decide
    // whether the game's name follows.
    if (index == CurrentPlayerIndex()) game.PlayerName = name;
    return TNameResult::Done;
  } catch (...) {
    Log().AddError("TKavGameEngine.WRenamePlayer_BOk_MouseUp");
    return TNameResult::Failed;
  }
}

bool TPlayersHolder::DeletePlayer(std::string_view name, TGame& game) {
  try {
    const int index = Holder.FindStateByName(name);
    if (index < 0) return false;
    // This is taken before DeleteState, after which the index no longer names this player.
    const bool wasCurrent = index == CurrentPlayerIndex();
    Holder.DeleteState(name);
    SavePlayersFile();
    if (wasCurrent) LoadPlayer(game);
    return true;
  } catch (...) {
    Log().AddError("TKavGameEngine.WDelete_BOk_MouseUp");
    return false;
  }
}

bool TPlayersHolder::SelectPlayer(std::string_view name, TGame& game) {
  // An unknown name changes nothing and returns false.
  if (!PlayerExists(name)) return false;
  Holder.SelectStateByName(name);
  SavePlayersFile();  // the next start begins with this player too
  LoadPlayer(game);
  return true;
}

// ---------------------------------------------------------------------------
// The player list

// A value of a player: the holder's for the current player (the document may be
// older), else the text of the state's element.
std::string TPlayersHolder::StateValue(int index, std::string_view key, bool& found) const {
  // found is cleared first. The current player's value comes from the holder when declared there,
  // otherwise from the XML element; anything missing gives an empty string with found false.
  found = false;
  if (index == CurrentPlayerIndex()) {
    if (const kav::TKavProperty* p = Holder.GetProperty(key)) {
      found = true;
      return p->GetValueAsString();
    }
  }
  const kav::TKavXMLTag* root = Holder.StatesRoot();
  const kav::TKavXMLTag* state = root != nullptr ? root->GetTag(index) : nullptr;
  const kav::TKavXMLTag* value = state != nullptr ? state->GetTagByName(key) : nullptr;
  if (value == nullptr) return {};
  found = true;
  return kav::TrimCopy(value->Text);
}

std::int32_t TPlayersHolder::DefaultInteger(std::string_view key, std::int32_t fallback) const {
  const auto* p = dynamic_cast<const kav::TKavIntProperty*>(Holder.GetProperty(key));
  // This is the template's default for an integer property. The fallback is used when the key is
  // undeclared or not an integer.
  return p != nullptr ? p->DefaultValue : fallback;
}

std::int32_t TPlayersHolder::StateInteger(int index, std::string_view key, std::int32_t fallback) const {
  bool found = false;
  const std::string text = StateValue(index, key, found);
  // Text that is missing or does not parse yields the template default, else the fallback.
  return kav::ParseInt(text).value_or(DefaultInteger(key, fallback));
}

std::vector<TPlayerRow> TPlayersHolder::PlayerRows() const {
  std::vector<TPlayerRow> rows;
  for (int i = 0; i < PlayerCount(); ++i) {
    TPlayerRow row;
    row.Name = Holder.FindStateByIndex(i);
    // Missing Score or TotalCoins text is shown as "0".
    row.LevelText = PlayerLevelText(StateInteger(i, "CurrentEpisod", 1), StateInteger(i, "CurrentLevel", 0));
    bool found = false;
    row.Score = StateValue(i, "CurrentScore", found);
    if (row.Score.empty()) row.Score = "0";
    row.TotalCoins = StateValue(i, "TotalCoins", found);
    if (row.TotalCoins.empty()) row.TotalCoins = "0";
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int32_t TPlayersHolder::NextFreePlayerId(const TOptionsHolder& options) const {
  // Every id handed out leaves room for the counter after it (id + 1).
  constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max() - 1;
  // For example, a counter of 5 with profile ids 3 and 7 gives 8. Negative ids and ids at kLast or
  // above never raise the result.
  std::int32_t next = options.PlayerIdCounter();
  if (next > kLast) {
    Log().AddError("TPlayersHolder.NextFreePlayerId - Player_id " + std::to_string(next) +
                   " in options.cfg cannot grow; the next id is taken from the profiles");
    // A counter past kLast restarts at 1, and the profiles' ids then raise it.
    next = 1;
  }
  std::vector<std::int32_t> ids;
  bool full = false;  // a profile holds the last id, so one above the highest will not do
  for (int i = 0; i < PlayerCount(); ++i) {
    const std::int32_t id = StateInteger(i, "Player_id", 0);
    ids.push_back(id);
    if (id >= kLast) full = true;
    else if (id >= 0) next = std::max(next, id + 1);
  }
  if (!full) return next;
  // Ids held by some profile near the top: the lowest positive id no profile holds.
  std::sort(ids.begin(), ids.end());
  // Scanning the sorted ids finds the first gap. Ids {1, 2, 4, 2147483646} give 3, and a duplicate
  // 1 does not advance past its first match.
  next = 1;
  for (const std::int32_t id : ids)
    if (id == next) ++next;
  return next;
}

// ---------------------------------------------------------------------------
// The high-score table

namespace {

std::vector<std::int32_t> IntegersOf(const std::string& text) {
  std::vector<std::int32_t> values;
  std::size_t start = 0;
  while (start < text.size()) {
    // The text is split on single spaces, and empty pieces from repeated spaces are skipped. An
    // unparsable piece counts as 0, so "3  x 5" gives {3, 0, 5}.
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) values.push_back(kav::ParseInt(text.substr(start, end - start)).value_or(0));
    start = end + 1;
  }
  return values;
}

}  // namespace

std::vector<scores::TProfileScore> TPlayersHolder::HighScoreProfiles() const {
  std::vector<scores::TProfileScore> profiles;
  for (int i = 0; i < PlayerCount(); ++i) {
    scores::TProfileScore p;
    bool found = false;
    p.Name = Holder.FindStateByIndex(i);
    // HasTotalCoins and HasSubmit record whether each value was found. ShowInHighScores is true
    // when missing or exactly "1", and Submit only when exactly "1".
    p.TotalCoins = StateValue(i, "TotalCoins", p.HasTotalCoins);
    const std::string show = StateValue(i, "ShowInHighScores", found);
    p.ShowInHighScores = !found || show == "1";
    p.Caps = IntegersOf(StateValue(i, "Caps", found));
    p.PlayerId = StateInteger(i, "Player_id", -1);
    p.Submit = StateValue(i, "Submit", p.HasSubmit) == "1";
    profiles.push_back(std::move(p));
  }
  return profiles;
}

std::int32_t TPlayersHolder::PlayerIdOf(std::string_view name) const {
  const int index = Holder.FindStateByName(name);
  // An unknown name gives -1. A known one uses StateInteger: the template default, then -1.
  return index < 0 ? -1 : StateInteger(index, "Player_id", -1);
}

void TPlayersHolder::SetStateInteger(int index, std::string_view key, std::int32_t value) {
  // The current profile is instead changed through the game and SavePlayer, which copies the
  // game's values into the holder.
  Holder.SetStateValue(index, key, kav::IntToStr(value));
}

bool TPlayersHolder::HideRunningTotals(TGame& game) {
  const int current = CurrentPlayerIndex();
  for (int i = 0; i < PlayerCount(); ++i)
    if (i != current) SetStateInteger(i, "ShowInHighScores", 0);
  // With no current player only the file is saved. During an Ultimate run SavePlayer refuses, so
  // false is returned and the file is not written here.
  if (current < 0) return SavePlayersFile();
  game.ShowInHighScores = 0;
  return SavePlayer(game);
}

bool TPlayersHolder::MarkSubmitted(std::string_view name, TGame& game) {
  const int index = Holder.FindStateByName(name);
  if (index < 0) return false;
  if (index != CurrentPlayerIndex()) {
    SetStateInteger(index, "Submit", 1);
    return SavePlayersFile();
  }
  game.Submit = 1;
  return SavePlayer(game);
}
