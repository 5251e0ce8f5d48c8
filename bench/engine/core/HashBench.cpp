// Name look-up in the store index against std::unordered_map<std::string, int>.
// Both hold the same ~2000 names (pictures, interface widgets, effect files, as the
// surface store and the property holders see them) and look up the same sequence of
// them, present and absent, with keys already held as std::string (as callers hold
// their names). The pair is HashFind/ours and HashFind/unordered_map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/KavHash.h"

namespace {

std::vector<std::string> MakeNames() {
  const char* windows[] = {"WTitle", "WGame", "WShop", "WMap", "WOptions", "WPlayers", "WInvoice", "WPause"};
  const char* kinds[] = {"B", "L", "CB", "EL", "PB", "IE", "S"};
  const char* words[] = {"Play", "Menu", "Coins", "Count", "Exit", "Back", "Buy", "Next", "Hint",
                         "Music", "Sound", "Name", "Level", "Goal", "Time"};
  std::vector<std::string> names;
  for (const char* w : windows)
    for (const char* k : kinds)
      for (const char* word : words) names.push_back(std::string(w) + "_" + k + word);  // 840
  const char* pictures[] = {"Cursor", "Actor", "Actress", "Zone", "Heroine", "Cash", "Seat", "Shop"};
  for (const char* p : pictures)
    for (int i = 0; i < 80; ++i) names.push_back(p + std::to_string(i) + (i % 4 == 0 ? ".jpg" : ".png"));  // 640
  const char* effects[] = {"Coins", "Hearts", "Stars", "Smoke", "Sparks", "Glow"};
  for (const char* e : effects)
    for (int i = 0; i < 90; ++i) names.push_back("ef" + std::string(e) + std::to_string(i) + ".xml");  // 540
  return names;  // 2020
}

struct Workload {
  std::vector<std::string> names;
  std::vector<std::string> queries;  // 7 in 8 present, the rest absent
};

const Workload& TheWorkload() {
  static const Workload w = [] {
    Workload w;
    w.names = MakeNames();
    std::mt19937 rng(1);
    for (int i = 0; i < 4096; ++i) {
      std::string q = w.names[rng() % w.names.size()];
      if (i % 8 == 7) q += "_";
      w.queries.push_back(std::move(q));
    }
    return w;
  }();
  return w;
}

// Both indexes must give the same answers, or the comparison means nothing.
void CheckSameAnswers(const kav::TKavHash& ours, const std::unordered_map<std::string, int>& theirs) {
  for (const std::string& q : TheWorkload().queries) {
    const auto it = theirs.find(q);
    if (ours.ValueOf(q, -1) == (it == theirs.end() ? -1 : it->second)) continue;
    std::fprintf(stderr, "HashFind: the indexes disagree about %s\n", q.c_str());
    std::exit(1);
  }
}

void HashFindOurs(benchmark::State& state) {
  const Workload& w = TheWorkload();
  kav::TKavHash index;
  for (std::size_t i = 0; i < w.names.size(); ++i) index.Add(w.names[i], static_cast<int>(i));
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& q : w.queries) {
      int bucket = 0, slot = 0;
      if (index.Find(q, bucket, slot)) sum += index.Bucket(bucket)[static_cast<std::size_t>(slot)].Value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.queries.size()));
}

void HashFindUnorderedMap(benchmark::State& state) {
  const Workload& w = TheWorkload();
  std::unordered_map<std::string, int> index;
  for (std::size_t i = 0; i < w.names.size(); ++i) index.emplace(w.names[i], static_cast<int>(i));
  kav::TKavHash ours;
  for (std::size_t i = 0; i < w.names.size(); ++i) ours.Add(w.names[i], static_cast<int>(i));
  CheckSameAnswers(ours, index);
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& q : w.queries) {
      const auto it = index.find(q);
      if (it != index.end()) sum += it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * w.queries.size()));
}

}  // namespace

BENCHMARK(HashFindOurs)->Name("HashFind/ours");
BENCHMARK(HashFindUnorderedMap)->Name("HashFind/unordered_map");
