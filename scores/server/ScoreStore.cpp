/*
 * Keeps scores in an SQLite file. Open creates the connection, and Prepare sets WAL journaling,
 * creates the schema, prepares four statements that are reused and reads the row count into rows_.
 * A recursive mutex serializes Transaction, RowCount, AssignCopy, AddResult and Rank; Transaction
 * wraps the caller's work in BEGIN IMMEDIATE and commits or rolls back on its result. Rows added
 * inside a transaction are counted in pendingRows_ and join rows_ only on commit, so the cached
 * count follows the database. Each statement use goes through StatementUse, which resets it
 * afterwards.
 */
#include "scores/server/ScoreStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace scores {
namespace {

// AUTOINCREMENT keeps copy numbers from being reused. The UNIQUE key leaves out at and shown_id,
// so sending the same copy, player, mode, score and name again is dropped by INSERT OR IGNORE and
// the first time is kept; results_mode_at serves the mode and time filter.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS copies("
    " copy INTEGER PRIMARY KEY AUTOINCREMENT,"
    " created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS results("
    " id INTEGER PRIMARY KEY,"
    " copy INTEGER NOT NULL, player INTEGER NOT NULL, name TEXT NOT NULL,"
    " mode INTEGER NOT NULL, score INTEGER NOT NULL, at INTEGER NOT NULL,"
    " shown_id INTEGER NOT NULL,"
    " UNIQUE(copy, player, mode, score, name));"
    "CREATE INDEX IF NOT EXISTS results_mode_at ON results(mode, at);"
    "CREATE INDEX IF NOT EXISTS results_best ON results(mode, copy, player, score DESC, at);";

// Each player's best result first picks one row per (copy, player), then the rows are
// numbered in the table's order; the requester's row comes along however far down.
// The numbering works on the narrow columns alone, which the index "results_best"
// holds in the order of the first numbering (the row id comes last in every index), so
// that step needs no sort; names are joined to the few rows sent.
const char kRankingSql[] =
    "WITH best AS ("
    " SELECT id, copy, player, score, at,"
    "  ROW_NUMBER() OVER (PARTITION BY copy, player ORDER BY score DESC, at, id) AS k"
    " FROM results WHERE mode = ?1 AND at >= ?2),"
    " ranked AS ("
    " SELECT id, copy, player, ROW_NUMBER() OVER (ORDER BY score DESC, at, id) AS place"
    " FROM best WHERE k = 1)"
    " SELECT ranked.place, ranked.copy, ranked.player, r.name, r.score, r.shown_id"
    " FROM ranked JOIN results r ON r.id = ranked.id"
    " WHERE ranked.place <= ?3 OR (ranked.copy = ?4 AND ranked.player = ?5) ORDER BY ranked.place";

// Resets a statement when the scope ends, so that it holds no read lock.
class StatementUse {
 public:
  // Wraps a statement prepared elsewhere; it does not own or finalize it.
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  // Resetting ends the step so no read lock stays open, and clearing the bindings leaves every
  // parameter NULL, so each user must bind all it needs.
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// A NULL column yields an empty string; the text is fetched before its byte count, and the
// explicit length keeps any embedded NUL bytes.
std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

}  // namespace

// Whole seconds since the system clock's epoch; the clock used when none is given.
std::int64_t SqliteScoreStore::SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The same text that Prepare compiles into rank_.
const char* SqliteScoreStore::RankingSql() { return kRankingSql; }

std::unique_ptr<SqliteScoreStore> SqliteScoreStore::Open(const std::string& path, Clock clock, std::string& error) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves the connection without SQLite's own locking; the store's mutex serializes the
  // calls made while serving.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = "cannot open the score store " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // sqlite3_close accepts the handle of a failed open, and a null one.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns db: a failure in Prepare destroys it, which finalizes the statements
  // and closes the connection.
  std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore(db, std::move(clock)));
  if (!store->Prepare(error)) {
    error = "cannot open the score store " + path + ": " + error;
    return nullptr;
  }
  return store;
}

SqliteScoreStore::SqliteScoreStore(sqlite3* db, Clock clock) : db_(db), clock_(std::move(clock)) {
  if (!clock_) clock_ = SystemSeconds;
}

SqliteScoreStore::~SqliteScoreStore() {
  // Finalizing a null statement does nothing, so a store whose Prepare stopped partway is torn
  // down the same way.
  for (sqlite3_stmt* s : {findCopy_, newCopy_, addResult_, rank_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool SqliteScoreStore::Prepare(std::string& error) {
  // A connection waits up to 5000 ms on a lock held by another one before failing with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);
  // The && chain stops at the first failure, leaving the later statements null and sqlite3_errmsg
  // describing the failing step.
  const bool ready = Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=FULL") &&
                     Execute(kSchema) &&
                     sqlite3_prepare_v2(db_, "SELECT 1 FROM copies WHERE copy = ?1", -1, &findCopy_, nullptr) ==
                         SQLITE_OK &&
                     sqlite3_prepare_v2(db_, "INSERT INTO copies(created) VALUES (?1)", -1, &newCopy_, nullptr) ==
                         SQLITE_OK &&
                     sqlite3_prepare_v2(db_,
                                        "INSERT OR IGNORE INTO results(copy, player, name, mode, score, at, shown_id)"
                                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                        -1, &addResult_, nullptr) == SQLITE_OK &&
                     sqlite3_prepare_v2(db_, kRankingSql, -1, &rank_, nullptr) == SQLITE_OK;
  // Rows are counted only when every step succeeded; the count seeds rows_ for RowCount.
  const std::optional<std::int64_t> rows = ready ? CountRows() : std::nullopt;
  if (!rows) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  rows_ = *rows;
  return true;
}

bool SqliteScoreStore::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A one-off statement, finalized before returning; nullopt when it cannot be prepared or yields no
// row.
std::optional<std::int64_t> SqliteScoreStore::CountRows() {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM results", -1, &s, nullptr) != SQLITE_OK) return std::nullopt;
  std::optional<std::int64_t> count;
  if (sqlite3_step(s) == SQLITE_ROW) count = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return count;
}

std::int64_t SqliteScoreStore::Now() const { return clock_(); }

bool SqliteScoreStore::Transaction(const std::function<bool()>& work) {
  // Recursive so that work() may call RowCount, AssignCopy, AddResult and Rank, which lock again
  // on the same thread.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // IMMEDIATE takes the write lock at once, so a second process on the same file
  // waits (busy timeout) instead of failing half-way through.
  if (inTransaction_ || !Execute("BEGIN IMMEDIATE")) return false;
  inTransaction_ = true;
  pendingRows_ = 0;
  // COMMIT runs only when work returns true; a failed COMMIT is rolled back like failed work.
  const bool done = work() && Execute("COMMIT");
  if (done) {
    // Rolled-back inserts never reach rows_ because pendingRows_ is added only here.
    rows_ += pendingRows_;
  } else {
    Execute("ROLLBACK");
  }
  pendingRows_ = 0;
  inTransaction_ = false;
  return done;
}

// Includes rows added in the open transaction, so a check inside work sees its own inserts; here
// it always holds a value.
std::optional<std::int64_t> SqliteScoreStore::RowCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return rows_ + pendingRows_;
}

// false only when the step fails; issued tells whether the number exists.
bool SqliteScoreStore::CopyIssued(std::int32_t copy, bool& issued) {
  StatementUse use(findCopy_);
  sqlite3_bind_int64(findCopy_, 1, copy);
  const int step = sqlite3_step(findCopy_);
  issued = step == SQLITE_ROW;
  return step == SQLITE_ROW || step == SQLITE_DONE;
}

std::optional<std::int32_t> SqliteScoreStore::NewCopy() {
  StatementUse use(newCopy_);
  sqlite3_bind_int64(newCopy_, 1, Now());
  if (sqlite3_step(newCopy_) != SQLITE_DONE) return std::nullopt;
  // The copy number is the rowid AUTOINCREMENT gave; a value outside 1..INT32_MAX gives nullopt,
  // since copy numbers are int32.
  const sqlite3_int64 copy = sqlite3_last_insert_rowid(db_);
  if (copy < 1 || copy > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(copy);
}

std::optional<std::int32_t> SqliteScoreStore::AssignCopy(std::int32_t requested) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bool issued = false;
  // Zero and negative numbers are never looked up, and an unknown positive number also gets a new
  // one: a request for 42 that was never issued receives a fresh number, not 42.
  if (requested > 0) {
    if (!CopyIssued(requested, issued)) return std::nullopt;
    if (issued) return requested;
  }
  return NewCopy();
}

bool SqliteScoreStore::AddResult(const TStoredResult& r) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  StatementUse use(addResult_);
  sqlite3_bind_int64(addResult_, 1, r.Copy);
  sqlite3_bind_int64(addResult_, 2, r.Player);
  // SQLITE_TRANSIENT makes SQLite copy the bytes before returning; the explicit length means no
  // terminating NUL is needed.
  sqlite3_bind_text(addResult_, 3, r.Name.data(), static_cast<int>(r.Name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(addResult_, 4, r.Mode);
  sqlite3_bind_int64(addResult_, 5, r.Score);
  sqlite3_bind_int64(addResult_, 6, r.At);
  sqlite3_bind_int64(addResult_, 7, r.ShownId);
  if (sqlite3_step(addResult_) != SQLITE_DONE) return false;
  (inTransaction_ ? pendingRows_ : rows_) += sqlite3_changes(db_);
  return true;
}

std::optional<TRanking> SqliteScoreStore::Rank(int mode, std::int64_t oldestAt, std::int32_t copy,
                                               std::int32_t player, std::size_t cap) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  StatementUse use(rank_);
  sqlite3_bind_int64(rank_, 1, mode);
  sqlite3_bind_int64(rank_, 2, oldestAt);
  // The cap is clamped so a huge size_t such as npos binds as INT32_MAX.
  sqlite3_bind_int64(rank_, 3, static_cast<sqlite3_int64>(std::min<std::size_t>(cap, INT32_MAX)));
  sqlite3_bind_int64(rank_, 4, copy);
  sqlite3_bind_int64(rank_, 5, player);
  TRanking ranking;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(rank_)) == SQLITE_ROW) {
    const std::int64_t place = sqlite3_column_int64(rank_, 0);
    std::string name = ColumnText(rank_, 3);
    // The requester is found by copy and player; Place and Name are set even when the row lies
    // beyond the cap, and otherwise stay as TRanking sets them.
    if (sqlite3_column_int64(rank_, 1) == copy && sqlite3_column_int64(rank_, 2) == player) {
      ranking.Place = static_cast<std::int32_t>(std::min<std::int64_t>(place, INT32_MAX));
      ranking.Name = name;
    }
    // E.g. cap 500 with the requester at place 812: Place becomes 812 but that row is not added to
    // Rows.
    if (static_cast<std::size_t>(place) <= cap) {
      ranking.Rows.push_back({std::move(name), static_cast<std::int32_t>(sqlite3_column_int64(rank_, 4)),
                              static_cast<std::int32_t>(sqlite3_column_int64(rank_, 5))});
    }
  }
  // The loop ends on SQLITE_DONE or on an error; an error gives nullopt, which makes Exchange roll
  // back.
  if (step != SQLITE_DONE) return std::nullopt;
  return ranking;
}

}  // namespace scores
