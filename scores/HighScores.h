#pragma once
// The table of best results: one list for the story game (mode 0) and the seven
// Ultimate modes (1..7), best first, kept in the user folder as "HighScores.dat".
//
// The file is UTF-8 text, one entry per line (CR LF written; CR, LF and CR LF read):
//   <High name="N" Message="M" score="S" Ultimate="U" Caps="C" Id="I" Submit="B" />
// N and M with XML entities; C is nine numbers, each followed by one space.
// Entries made from a player profile or from a world table (Transient) are never
// written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav {
class TKavLogEngine;
}

namespace scores {

inline constexpr int kCapsCount = 9;
using TCaps = std::array<std::int32_t, kCapsCount>;

struct THighScore {
  std::string Name;
  std::int32_t Score = 0;
  bool Transient = false;
  std::int32_t Mode = 0;
  std::string Message;
  TCaps Caps{};
  std::string CapsText;
  std::int32_t Id = -1;
  bool Submitted = false;
};
using THighScores = std::vector<THighScore>;

// CR, LF and tab become spaces: a message or name always stays on its file line.
std::string OneLine(std::string_view text);

// Inserts one entry after every entry with a score at least as high and returns its
// index. submit: 1 submitted, 0 not, -1 not (the caller sets the flag itself).
std::size_t AddHighScore(std::string_view name, std::string_view message, int submit, THighScores& table,
                         std::int32_t id, const TCaps& caps, std::int32_t mode, std::int32_t score);
// Appends `rows` and orders the whole table by score, best first; equal scores keep
// their order of arrival. The same table as adding the rows one at a time.
void AddHighScores(THighScores& table, std::vector<THighScore>&& rows);

// What a load of the file met.
struct THighScoreLoad {
  bool Present = false;     // the file exists
  bool Readable = true;     // false: present but could not be read (table left empty)
  std::size_t Skipped = 0;  // lines that did not convert
  std::size_t FirstSkippedLine = 0;  // 1-based; 0 when none
};
// Replaces the table by the entries of a file's text (broken lines skipped and counted).
THighScoreLoad ReadHighScoreText(std::string_view text, THighScores& table);
// Replaces the table by the file's entries. A missing file is an empty table and no
// log line; a broken line is skipped (one warning per load with the count and the
// first line number); an unreadable file is one error with the path.
THighScoreLoad LoadHighScore(const std::string& path, THighScores& table, kav::TKavLogEngine* log);
// The file's text for the table (non-transient entries, in table order).
std::string HighScoreFileText(const THighScores& table);
// Writes the table keeping the previous file as path + ".bak"; an unreadable previous
// file is first kept as path + ".damaged". False (one error with the path) when
// nothing could be written; the table in memory stays as it is.
bool SaveHighScore(const std::string& path, const THighScores& table, kav::TKavLogEngine* log);

// A player profile as the local table lists it.
struct TProfileScore {
  std::string Name;
  bool HasTotalCoins = false;
  std::string TotalCoins;         // as stored
  bool ShowInHighScores = true;   // absent or 1
  std::vector<std::int32_t> Caps;
  std::int32_t PlayerId = -1;
  bool HasSubmit = false;
  bool Submit = false;
};
// The local table: the file's entries plus the running total of every listed profile
// (TotalCoins present and not "0", ShowInHighScores not 0), added as transient mode-0
// entries.
THighScoreLoad MakeHighScores(const std::string& path, const std::vector<TProfileScore>& profiles,
                              THighScores& table, kav::TKavLogEngine* log);

}  // namespace scores
