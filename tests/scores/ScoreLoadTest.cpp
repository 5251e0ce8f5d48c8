// The score server under load from 64 simulated installations on 8 threads: half
// submissions (one in ten an exact resend of the last one, as after a lost answer),
// half table requests over every mode and period. Afterwards every sent row is stored
// exactly once, the 64 installations hold distinct copy numbers, no answer was 5xx,
// and every mode's all-time table is the ranking the test computes from its own
// ledger. Requests per second and the latency percentiles are printed, never checked.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "scores/OnlineScoreEx.h"
#include "tests/scores/ScoreClientSupport.h"
#include "tests/scores/ScoreServerFixture.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRequestsPerThread = 300;
constexpr int kInstallations = 64;
constexpr int kPerThread = kInstallations / kThreads;
constexpr auto kHangLimit = std::chrono::seconds(120);

// One stored result as the test expects it: (copy, player, mode, score, name).
using Row = std::tuple<std::int32_t, std::int32_t, int, std::int32_t, std::string>;

struct Installation {
  int Index = 0;
  std::int32_t Copy = -1;
  std::int32_t Player = 1;  // the profile's Player_id, sent as sender_id
  std::string Name;
  int Results = 0;
  scores::THighScores Table;       // what the next submission carries
  scores::THighScores LastSent;    // the last submission's rows, for a resend
  std::int32_t LastCopy = -1;      // the copy number that submission went with
  std::unique_ptr<scores::TOnlineScoreEx> Exchange;
};

struct Outcome {
  std::vector<Row> Sent;  // every row of every answered submission, resends too
  std::vector<double> LatencyMs;
  int Failures = 0;
  bool OutOfTime = false;
};

scores::TScoreRequest BaseRequest(const Installation& inst) {
  scores::TScoreRequest r;
  r.SenderId = inst.Player;
  r.CurrentPlayerName = inst.Name;
  r.SubmitName = inst.Name;
  r.CopyNumber = inst.Copy;
  r.Version = 1;
  const std::string name = inst.Name;
  const std::int32_t player = inst.Player;
  r.ProfileId = [name, player](const std::string& n) { return n == name ? player : -1; };
  return r;
}

// Every installation's results lie in a range of its own, so the best results of two
// identities never tie.
scores::THighScore NewResult(Installation& inst) {
  scores::THighScore e;
  e.Name = inst.Name;
  e.Mode = (inst.Results * 3 + inst.Index) % scores::kModeCount;
  e.Score = inst.Index * 100000 + (inst.Results * 7919) % 99991;
  e.Id = inst.Player;
  ++inst.Results;
  return e;
}

bool Submit(Installation& inst, bool resend, Outcome& out) {
  scores::TScoreRequest r = BaseRequest(inst);
  r.Modes = {0, 1, 2, 3, 4, 5, 6, 7};
  r.Period = "Day";
  r.Submit = true;
  if (resend) {
    r.CopyNumber = inst.LastCopy;
    r.Table = &inst.LastSent;
  } else {
    inst.Table = {NewResult(inst)};
    r.Table = &inst.Table;
  }
  const std::int32_t copyBefore = r.CopyNumber;
  std::vector<std::size_t> sent;
  if (!inst.Exchange->Connection(r, &sent)) return false;
  for (std::size_t i : sent) {
    const scores::THighScore& e = (*r.Table)[i];
    out.Sent.emplace_back(inst.Copy, inst.Player, e.Mode, e.Score, e.Name);
  }
  if (!resend) {
    inst.LastSent = inst.Table;
    inst.LastCopy = copyBefore >= 1 ? copyBefore : -1;  // a first send can't be repeated byte for byte
  }
  return true;
}

bool View(Installation& inst, int k, Outcome&) {
  scores::TScoreRequest r = BaseRequest(inst);
  const int mode = (k / 2) % scores::kModeCount;
  r.Modes = {mode};
  r.ShownMode = mode;
  r.Period = scores::PeriodName((k / 16) % scores::kPeriodCount);
  inst.Exchange->DropResponse(mode, scores::PeriodIndex(r.Period));
  return inst.Exchange->Connection(r, nullptr);
}

void Traffic(std::vector<Installation>& all, int thread, std::chrono::steady_clock::time_point deadline,
             Outcome& out) {
  int submissions = 0;
  for (int k = 0; k < kRequestsPerThread; ++k) {
    if (std::chrono::steady_clock::now() > deadline) {
      out.OutOfTime = true;
      return;
    }
    Installation& inst = all[static_cast<std::size_t>(thread * kPerThread + (k / 2) % kPerThread)];
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    if (k % 2 == 0) {
      const bool resend = ++submissions % 10 == 0 && inst.LastCopy >= 1 && inst.LastCopy == inst.Copy;
      ok = Submit(inst, resend, out);
    } else {
      ok = View(inst, k, out);
    }
    out.LatencyMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!ok) ++out.Failures;
  }
}

// Every row of the store's file, read directly.
std::vector<Row> StoredRows(const std::string& path) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT copy, player, mode, score, name FROM results", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                        sqlite3_column_int(st, 3), reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// (name, score) of each identity's best row in `mode`, best first.
std::vector<std::pair<std::string, std::int32_t>> ExpectedRanking(const std::set<Row>& ledger, int mode) {
  std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::string>> best;
  for (const auto& [copy, player, m, score, name] : ledger) {
    if (m != mode) continue;
    auto it = best.find({copy, player});
    if (it == best.end() || it->second.first < score) best[{copy, player}] = {score, name};
  }
  std::vector<std::pair<std::string, std::int32_t>> out;
  for (const auto& [identity, row] : best) out.emplace_back(row.second, row.first);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

TEST(ScoreLoad, EightThreadsOfInstallationsAgainstAFileStore) {
  scores::test::OutputFolder folder("load");
  const std::string dbPath = folder.PathOf("scores.db");
  std::string error;
  auto store = scores::SqliteScoreStore::Open(dbPath, scores::SqliteScoreStore::SystemSeconds, error);
  ASSERT_TRUE(store) << error;
  scores::test::InProcessServer server(*store);

  std::vector<Installation> all(kInstallations);
  for (int i = 0; i < kInstallations; ++i) {
    Installation& inst = all[static_cast<std::size_t>(i)];
    inst.Index = i;
    inst.Player = 1 + i % 3;
    inst.Name = "Spieler " + std::to_string(i) + (i % 4 == 0 ? " \xC3\xBC" : "");
    scores::TOnlineScoreEx::TSettings s;
    s.Server = scores::ParseScoreServer(server.Base());
    s.ConnectTimeoutMs = 5000;
    s.TotalTimeoutMs = 10000;
    s.StoreCopyNumber = [&inst](std::int32_t n) { inst.Copy = n; };
    inst.Exchange = std::make_unique<scores::TOnlineScoreEx>(s, nullptr);
  }

  std::vector<Outcome> outcomes(kThreads);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(Traffic, std::ref(all), t, start + kHangLimit, std::ref(outcomes[static_cast<std::size_t>(t)]));
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<double> latency;
  std::vector<Row> sent;
  for (const Outcome& o : outcomes) {
    EXPECT_FALSE(o.OutOfTime) << "the traffic had not finished after 120 s";
    EXPECT_EQ(o.Failures, 0);
    latency.insert(latency.end(), o.LatencyMs.begin(), o.LatencyMs.end());
    sent.insert(sent.end(), o.Sent.begin(), o.Sent.end());
  }
  std::printf("[ ScoreLoad ] %zu requests in %.2f s: %.0f requests/s, p50 %.2f ms, p99 %.2f ms\n", latency.size(),
              seconds, static_cast<double>(latency.size()) / seconds, Percentile(latency, 0.50),
              Percentile(latency, 0.99));
  EXPECT_EQ(latency.size(), static_cast<std::size_t>(kThreads * kRequestsPerThread));

  const std::set<Row> ledger(sent.begin(), sent.end());
  EXPECT_GT(sent.size(), ledger.size()) << "some submissions were resends";
  std::vector<Row> stored = StoredRows(dbPath);
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, std::vector<Row>(ledger.begin(), ledger.end()));

  std::set<std::int32_t> copies;
  for (const Installation& inst : all) {
    EXPECT_GE(inst.Copy, 1);
    copies.insert(inst.Copy);
  }
  EXPECT_EQ(copies.size(), static_cast<std::size_t>(kInstallations));

  Installation& viewer = all[0];
  for (int mode = 0; mode < scores::kModeCount; ++mode) {
    scores::TScoreRequest r = BaseRequest(viewer);
    r.Modes = {mode};
    r.Period = "All";
    ASSERT_TRUE(viewer.Exchange->Connection(r, nullptr));
    const scores::TScoreAnswer* answer = viewer.Exchange->Response(mode, 3);
    ASSERT_NE(answer, nullptr);
    std::vector<std::pair<std::string, std::int32_t>> got;
    for (const scores::TScoreRow& row : answer->Modes.at(0).Rows) got.emplace_back(row.Name, row.Score);
    EXPECT_EQ(got, ExpectedRanking(ledger, mode)) << "mode " << mode;
  }
  server.Finish();
  EXPECT_EQ(server.ServerErrors(), 0);
  EXPECT_EQ(server.Requests(), kThreads * kRequestsPerThread + scores::kModeCount);
}

}  // namespace
