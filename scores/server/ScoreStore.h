#pragma once
// Where the score server keeps the installations it has numbered and the results sent
// to it, and how it ranks them.
//
// A player is known by (copy, player): the installation's copy number, issued by the
// server, and the profile id the installation sent. Results are never changed or
// removed; an exact resend (same copy, player, mode, score and name) is kept once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

// One result as stored.
struct TStoredResult {
  std::int32_t Copy = 0;
  std::int32_t Player = -1;   // the sender_id of the request that carried it
  std::string Name;           // UTF-8; may carry "<small>comment</small>"
  int Mode = 0;
  std::int32_t Score = 0;
  std::int64_t At = 0;        // seconds, by the store's clock
  std::int32_t ShownId = -1;  // the id the row itself carried
};

struct TRankedResult {
  std::string Name;
  std::int32_t Score = 0;
  std::int32_t ShownId = -1;
};

// One mode's table of one period: each player's best result counts once.
struct TRanking {
  std::vector<TRankedResult> Rows;  // best first, at most the cap asked for
  std::int32_t Place = 0;           // the requester's 1-based place; 0 without a result
  std::string Name;                 // the name of the requester's best result
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // The store's clock, in seconds.
  virtual std::int64_t Now() const = 0;
  // Runs `work` as one transaction that no other caller interleaves with: committed
  // when `work` returns true, rolled back when it returns false. False when `work`
  // did, or when the store could not begin or commit.
  virtual bool Transaction(const std::function<bool()>& work) = 0;

  // The number of stored results; nullopt when the store fails.
  virtual std::optional<std::int64_t> RowCount() = 0;
  // `requested` when the store issued that copy number; otherwise the next new one.
  virtual std::optional<std::int32_t> AssignCopy(std::int32_t requested) = 0;
  // Stores a result unless its exact duplicate is stored. False when the store fails.
  virtual bool AddResult(const TStoredResult& result) = 0;
  // The ranking of `mode` over the results stored at `oldestAt` or later: each
  // player's best result (score descending, then earlier, then stored first), in that
  // order, at most `cap` rows; with the place and name of player (copy, player).
  virtual std::optional<TRanking> Rank(int mode, std::int64_t oldestAt, std::int32_t copy,
                                       std::int32_t player, std::size_t cap) = 0;
};

// The store in one SQLite database file (or ":memory:"). One connection, guarded by a
// lock; write-ahead journal with full syncing, so an answered submission survives a
// crash of the machine.
class SqliteScoreStore final : public ScoreStore {
 public:
  using Clock = std::function<std::int64_t()>;
  // Seconds since the epoch, by the system clock.
  static std::int64_t SystemSeconds();
  // Opens the store, creating the file and its tables when needed. nullptr, with
  // `error` set, when the file cannot be opened or is no score store.
  static std::unique_ptr<SqliteScoreStore> Open(const std::string& path, Clock clock, std::string& error);
  ~SqliteScoreStore() override;

  std::int64_t Now() const override;
  bool Transaction(const std::function<bool()>& work) override;
  std::optional<std::int64_t> RowCount() override;
  std::optional<std::int32_t> AssignCopy(std::int32_t requested) override;
  bool AddResult(const TStoredResult& result) override;
  std::optional<TRanking> Rank(int mode, std::int64_t oldestAt, std::int32_t copy, std::int32_t player,
                               std::size_t cap) override;

  // The ranking statement, for comparisons: parameters ?1 mode, ?2 oldest time, ?3 cap,
  // ?4 copy, ?5 player; columns place, copy, player, name, score, shown_id.
  static const char* RankingSql();

 private:
  SqliteScoreStore(sqlite3* db, Clock clock);
  bool Prepare(std::string& error);
  bool Execute(const char* sql);
  std::optional<std::int64_t> CountRows();
  bool CopyIssued(std::int32_t copy, bool& issued);
  std::optional<std::int32_t> NewCopy();

  std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  Clock clock_;
  sqlite3_stmt* findCopy_ = nullptr;
  sqlite3_stmt* newCopy_ = nullptr;
  sqlite3_stmt* addResult_ = nullptr;
  sqlite3_stmt* rank_ = nullptr;
  std::int64_t rows_ = 0;         // committed results
  std::int64_t pendingRows_ = 0;  // results added by the open transaction
  bool inTransaction_ = false;
};

}  // namespace scores
