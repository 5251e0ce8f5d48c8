// The high-score file's reader on any bytes: no crash, every entry on one line, and
// what is written back reads back as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scores/HighScores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scores::THighScores table;
  scores::ReadHighScoreText(std::string_view(reinterpret_cast<const char*>(data), size), table);
  for (const scores::THighScore& e : table)
    if (e.Name.find_first_of("\r\n\t") != std::string::npos || e.Message.find_first_of("\r\n\t") != std::string::npos)
      std::abort();
  scores::THighScores again;
  const scores::THighScoreLoad load = scores::ReadHighScoreText(scores::HighScoreFileText(table), again);
  if (load.Skipped != 0 || again.size() != table.size()) std::abort();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const scores::THighScore &a = table[i], &b = again[i];
    if (a.Name != b.Name || a.Message != b.Message || a.Score != b.Score || a.Mode != b.Mode || a.Caps != b.Caps ||
        a.Id != b.Id || a.Submitted != b.Submitted)
      std::abort();
  }
  return 0;
}
