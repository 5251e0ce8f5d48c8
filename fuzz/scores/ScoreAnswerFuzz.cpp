// Feeds arbitrary text to the reading of a score server's answer and builds the world
// table from what was read, as the high-score window does. Beyond "never crash":
// - a refused answer reads nothing and says why;
// - the caps hold: at most 8 modes, each 0..7, at most 1000 rows per mode, names of at
//   most 1024 bytes of valid UTF-8 without control characters, places not negative,
//   a copy number only when it is at least 1;
// - the bulk add gives a table ordered by score, best first, the same table as adding
//   the rows one at a time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavUnicode.h"
#include "scores/HighScores.h"
#include "scores/OnlineScoreEx.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckName(const std::string& name) {
  Check(name.size() <= 1024);
  Check(kav::Utf16ToUtf8(kav::Utf8ToUtf16(name)) == name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    Check(c >= 0x20 && c != 0x7F);
    if (c == 0xC2 && i + 1 < name.size()) Check(static_cast<unsigned char>(name[i + 1]) >= 0xA0);
  }
}

bool SameEntry(const scores::THighScore& a, const scores::THighScore& b) {
  return a.Name == b.Name && a.Score == b.Score && a.Mode == b.Mode && a.Id == b.Id && a.Transient == b.Transient &&
         a.Submitted == b.Submitted;
}

void CheckTable(const scores::TScoreAnswer& answer) {
  std::vector<scores::THighScore> rows;
  for (const scores::TScoreAnswerMode& mode : answer.Modes) {
    for (const scores::TScoreRow& row : mode.Rows) {
      scores::THighScore e;
      e.Name = row.Name;
      e.Score = row.Score;
      e.Id = row.Id;
      e.Mode = mode.Mode;
      e.Transient = true;
      e.Submitted = true;
      rows.push_back(std::move(e));
    }
  }
  const std::vector<scores::THighScore> copy = rows;
  scores::THighScores table;
  scores::AddHighScores(table, std::move(rows));
  Check(table.size() == copy.size());
  for (std::size_t i = 1; i < table.size(); ++i) Check(table[i - 1].Score >= table[i].Score);
  if (copy.size() > 300) return;  // one at a time is quadratic
  scores::THighScores single;
  for (const scores::THighScore& e : copy) {
    const std::size_t at = scores::AddHighScore(e.Name, e.Message, 1, single, e.Id, e.Caps, e.Mode, e.Score);
    single[at].Transient = true;
  }
  Check(single.size() == table.size());
  for (std::size_t i = 0; i < table.size(); ++i) Check(SameEntry(single[i], table[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  scores::TScoreAnswer answer;
  std::string warning;
  std::string error;
  if (!scores::ReadScoreAnswer(text, answer, warning, error)) {
    Check(!error.empty());
    Check(answer.Modes.empty() && !answer.CopyNumber);
    return 0;
  }
  Check(error.empty());
  Check(!answer.CopyNumber || *answer.CopyNumber >= 1);
  Check(answer.Modes.size() <= static_cast<std::size_t>(scores::kModeCount));
  for (const scores::TScoreAnswerMode& mode : answer.Modes) {
    Check(mode.Mode >= 0 && mode.Mode < scores::kModeCount);
    Check(mode.Place >= 0);
    Check(mode.Rows.size() <= 1000);
    CheckName(mode.OnlineName);
    for (const scores::TScoreRow& row : mode.Rows) CheckName(row.Name);
  }
  CheckTable(answer);
  return 0;
}
