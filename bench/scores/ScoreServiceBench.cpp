// The score server's table against its query, in one run.
//
// ScoreServiceTable100k/ours is the service answering a view of one mode for the last
// 24 hours: reading the request, its transaction, the ranking query, the answer's XML
// and its hex. The store is a file in the build folder holding 10^5 results of that
// day over 10^4 players (10 installations of 1000 players each), made afresh at the
// start. ScoreServiceTable100k/sqlite runs the same ranking statement with the same
// parameters through the SQLite API alone on a connection of its own and collects its
// rows. Before timing, the answer's table is checked against the statement's rows.
//
// After the run one line gives the ratio against its goal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "engine/core/KavParser.h"
#include "scores/ScoreWire.h"
#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;
constexpr int kCopies = 10;
constexpr int kPlayersPerCopy = 1000;
constexpr int kResults = 100000;
constexpr std::int32_t kRequesterCopy = 4;
constexpr std::int32_t kRequester = 321;
constexpr double kGoal = 1.5;

// One row of a table: place, name (UTF-8), score, shown id.
struct TRow {
  std::int64_t Place;
  std::string Name;
  std::int32_t Score;
  std::int32_t Id;
  bool operator==(const TRow&) const = default;
};

std::string RequestBody() {
  const std::string xml = "<HighestScores application=\"Tavorin\" sender_name=\"\" sender_id=\"" +
                          std::to_string(kRequester) + "\" modes=\"1\" extracts=\"Day\" birthmark=\"Real Eng 1\" "
                          "copy_number=\"" + std::to_string(kRequesterCopy) + "\" betta_mark=\"0\">\r\n"
                          "\t<Mode name=\"0\" length=\"0\" />\r\n</HighestScores>\r\n";
  return "dat=" + scores::EncodeData(xml);
}

// Names of several scripts, some with a comment, as players type them.
std::string PlayerName(std::mt19937& random, int copy, int player) {
  static const char* const kStems[] = {"Anna", "J\xC3\xBCrgen", "\xD0\x94\xD0\xB8\xD0\xBC\xD0\xB0", "Zo\xC3\xAB",
                                       "\xE6\x9D\xB1\xE4\xBA\xAC", "O'Neil & Co"};
  std::string name = std::string(kStems[random() % 6]) + " " + std::to_string(copy) + "-" + std::to_string(player);
  if (random() % 4 == 0) name += "<small>What a day!</small>";
  return name;
}

const std::string& StorePath() {
  static const std::string path = TAVORIN_BENCH_STORE;
  return path;
}

// Fills a new store file; every result of the last 24 hours, in mode 0.
void MakeStore() {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(StorePath() + suffix);
  std::string error;
  std::unique_ptr<scores::SqliteScoreStore> store =
      scores::SqliteScoreStore::Open(StorePath(), [] { return kNow; }, error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  std::mt19937 random(22);
  const bool made = store->Transaction([&] {
    for (int c = 0; c < kCopies; ++c) store->AssignCopy(-1);
    for (int i = 0; i < kResults; ++i) {
      const int copy = 1 + static_cast<int>(random() % kCopies);
      const int player = 1 + static_cast<int>(random() % kPlayersPerCopy);
      const std::int32_t score = static_cast<std::int32_t>(random() % 200000);
      const std::int64_t at = kNow - static_cast<std::int64_t>(random() % (24 * 60 * 60));
      if (!store->AddResult({copy, player, PlayerName(random, copy, player), 0, score, at, player})) return false;
    }
    return true;
  });
  if (!made) std::exit(1);
}

scores::SqliteScoreStore& Store() {
  static std::unique_ptr<scores::SqliteScoreStore> store = [] {
    MakeStore();
    std::string error;
    return scores::SqliteScoreStore::Open(StorePath(), [] { return kNow; }, error);
  }();
  return *store;
}

// The peer: the ranking statement on a connection of its own.
struct TPeer {
  sqlite3* Db = nullptr;
  sqlite3_stmt* Rank = nullptr;
  TPeer() {
    Store();  // the file exists
    if (sqlite3_open_v2(StorePath().c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(Db, scores::SqliteScoreStore::RankingSql(), -1, &Rank, nullptr) != SQLITE_OK)
      std::exit(1);
  }
  // The table's rows (place 1..500) and the requester's row when it is below them.
  std::vector<TRow> Run() {
    sqlite3_bind_int64(Rank, 1, 0);
    sqlite3_bind_int64(Rank, 2, kNow - 24 * 60 * 60 + 1);
    sqlite3_bind_int64(Rank, 3, 500);
    sqlite3_bind_int64(Rank, 4, kRequesterCopy);
    sqlite3_bind_int64(Rank, 5, kRequester);
    std::vector<TRow> rows;
    while (sqlite3_step(Rank) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(Rank, 3));
      rows.push_back({sqlite3_column_int64(Rank, 0), std::string(name, sqlite3_column_bytes(Rank, 3)),
                      sqlite3_column_int(Rank, 4), sqlite3_column_int(Rank, 5)});
    }
    sqlite3_reset(Rank);
    return rows;
  }
};

TPeer& Peer() {
  static TPeer peer;
  return peer;
}

// The answer's table as rows: the listed players, then the requester's place and name
// when the place is below them.
std::vector<TRow> AnswerRows(const std::string& text) {
  kav::TKavParser parser;
  std::vector<TRow> rows;
  if (!parser.LoadFromString(text) || parser.Tags.empty() || parser.Tags[0]->Tags.empty()) return rows;
  const kav::TKavXMLTag& mode = *parser.Tags[0]->Tags[0];
  std::int64_t place = 0;
  for (const auto& tag : mode.Tags) {
    if (tag->Name != "Player") continue;
    rows.push_back({++place, scores::EntityDecode(tag->GetAttributeByName("name")->Value),
                    std::stoi(tag->GetAttributeByName("score")->Value),
                    std::stoi(tag->GetAttributeByName("id")->Value)});
  }
  const kav::TKavXMLTag* me = mode.GetTagByName("CurrentPlayer");
  const std::int64_t mine = std::stoll(me->GetAttributeByName("score")->Value);
  if (mine > place) rows.push_back({mine, scores::EntityDecode(me->GetAttributeByName("name")->Value), 0, 0});
  return rows;
}

// The statement's rows in the same form (the requester's row below the table keeps
// only its place and name).
std::vector<TRow> PeerRows() {
  std::vector<TRow> rows = Peer().Run();
  for (TRow& r : rows) {
    if (r.Place > 500) r.Score = r.Id = 0;
  }
  return rows;
}

void CheckSameTable() {
  static const bool checked = [] {
    const scores::TServiceAnswer answer = scores::ScoreService(RequestBody(), kNow, Store(), scores::kDefaultMaxRows);
    const std::vector<TRow> ours = AnswerRows(answer.Text);
    const std::vector<TRow> peer = PeerRows();
    if (answer.Status != 200 || ours.size() < 500 || ours != peer) {
      std::fprintf(stderr, "the service's table (%zu rows) differs from the statement's (%zu rows)\n", ours.size(),
                   peer.size());
      std::exit(1);
    }
    return true;
  }();
  (void)checked;
}

void TableOurs(benchmark::State& state) {
  CheckSameTable();
  const std::string body = RequestBody();
  for (auto _ : state) {
    scores::TServiceAnswer answer = scores::ScoreService(body, kNow, Store(), scores::kDefaultMaxRows);
    benchmark::DoNotOptimize(answer);
  }
}

void TableSqlite(benchmark::State& state) {
  CheckSameTable();
  for (auto _ : state) {
    std::vector<TRow> rows = Peer().Run();
    benchmark::DoNotOptimize(rows);
  }
}

}  // namespace

BENCHMARK(TableOurs)->Name("ScoreServiceTable100k/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TableSqlite)->Name("ScoreServiceTable100k/sqlite")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  return bench_support::RunWithRatios(argc, argv,
                                      {{"ScoreServiceTable100k/ours", "ScoreServiceTable100k/sqlite", kGoal}});
}
