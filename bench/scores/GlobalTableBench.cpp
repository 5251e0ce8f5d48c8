// The world table of all modes as the server sends it (8 modes of 500 rows): read,
// names decoded, added in bulk and ordered (GlobalTable4000/ours), against the
// project's XML reader on the same text alone (GlobalTable4000/parse, goal: ours at
// most 3 times it) and against adding the same rows one at a time, each inserted in
// place (GlobalTable4000/insertion, goal: ours at most a quarter of it). Both ways of
// adding are checked to give the same table before anything is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "engine/core/KavParser.h"
#include "scores/HighScores.h"
#include "scores/OnlineScoreEx.h"
#include "scores/ScoreWire.h"

namespace {

constexpr int kRowsPerMode = 500;

// An answer as the reference server writes it: every name entity-encoded, one in five
// with a comment, one in seven not ASCII; scores best first in each mode, with ties.
std::string AllModesAnswer() {
  std::mt19937 random(4000);
  kav::TKavXMLTag root("HighestScores");
  root.AddAttribute("copy_number", "17");
  const char* names[] = {"Anna", "J\xC3\xBCrgen", "Bert", "\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0", "Zed", "Ola"};
  for (int m = 0; m < scores::kModeCount; ++m) {
    kav::TKavXMLTag* mode = root.AddTag("Mode");
    mode->AddAttribute("name", std::to_string(m));
    kav::TKavXMLTag* current = mode->AddTag("CurrentPlayer");
    current->AddAttribute("score", std::to_string(742));
    current->AddAttribute("name", "Anna");
    std::int32_t score = 2000000;
    for (int i = 0; i < kRowsPerMode; ++i) {
      if (random() % 4 != 0) score -= static_cast<std::int32_t>(random() % 5000);
      std::string name = std::string(names[random() % 6]) + " " + std::to_string(i);
      if (i % 5 == 0) name += "<small>Well played, see you on the top of the table</small>";
      kav::TKavXMLTag* row = mode->AddTag("Player");
      row->AddAttribute("name", scores::EntityEncode(name, 300));
      row->AddAttribute("score", std::to_string(score));
      row->AddAttribute("id", std::to_string(i % 9));
    }
  }
  return root.GetXMLString(0);
}

const std::string& Answer() {
  static const std::string text = AllModesAnswer();
  return text;
}

// The table's entries of an answer, as the high-score window makes them.
std::vector<scores::THighScore> Rows(const scores::TScoreAnswer& answer) {
  std::size_t count = 0;
  for (const scores::TScoreAnswerMode& mode : answer.Modes) count += mode.Rows.size();
  std::vector<scores::THighScore> rows;
  rows.reserve(count);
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
  return rows;
}

scores::TScoreAnswer Read(const std::string& text) {
  scores::TScoreAnswer answer;
  std::string warning;
  std::string error;
  if (!scores::ReadScoreAnswer(text, answer, warning, error) || !warning.empty()) {
    std::fprintf(stderr, "the answer does not read cleanly: %s%s\n", error.c_str(), warning.c_str());
    std::abort();
  }
  return answer;
}

scores::THighScores Ours(const std::string& text) {
  scores::THighScores table;
  scores::AddHighScores(table, Rows(Read(text)));
  return table;
}

scores::THighScores OneAtATime(const std::string& text) {
  scores::THighScores table;
  for (const scores::THighScore& e : Rows(Read(text))) {
    const std::size_t at = scores::AddHighScore(e.Name, e.Message, 1, table, e.Id, e.Caps, e.Mode, e.Score);
    table[at].Transient = true;
  }
  return table;
}

bool Same(const scores::THighScores& a, const scores::THighScores& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Name != b[i].Name || a[i].Score != b[i].Score || a[i].Mode != b[i].Mode || a[i].Id != b[i].Id ||
        a[i].Transient != b[i].Transient || a[i].Submitted != b[i].Submitted)
      return false;
  }
  return true;
}

void CheckOnce() {
  static const bool checked = [] {
    const scores::THighScores ours = Ours(Answer());
    if (ours.size() != static_cast<std::size_t>(scores::kModeCount * kRowsPerMode) || !Same(ours, OneAtATime(Answer()))) {
      std::fprintf(stderr, "the bulk add and adding one at a time give different tables\n");
      std::abort();
    }
    return true;
  }();
  (void)checked;
}

void GlobalTableOurs(benchmark::State& state) {
  CheckOnce();
  for (auto _ : state) {
    scores::THighScores table = Ours(Answer());
    benchmark::DoNotOptimize(table.data());
  }
}

void GlobalTableParse(benchmark::State& state) {
  CheckOnce();
  for (auto _ : state) {
    kav::TKavParser parser;
    benchmark::DoNotOptimize(parser.LoadFromString(Answer()));
    benchmark::DoNotOptimize(parser.GetTag(0));
  }
}

void GlobalTableInsertion(benchmark::State& state) {
  CheckOnce();
  for (auto _ : state) {
    scores::THighScores table = OneAtATime(Answer());
    benchmark::DoNotOptimize(table.data());
  }
}

}  // namespace

BENCHMARK(GlobalTableOurs)->Name("GlobalTable4000/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GlobalTableParse)->Name("GlobalTable4000/parse")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GlobalTableInsertion)->Name("GlobalTable4000/insertion")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"GlobalTable4000/ours", "GlobalTable4000/parse", 3.0},
                                       {"GlobalTable4000/ours", "GlobalTable4000/insertion", 0.25}});
}
