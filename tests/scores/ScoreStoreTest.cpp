// The score store: what a file keeps across opening it again, transactions that roll
// back, copy numbers under concurrent requests (one store and two connections to the
// same file), and the service's bound on stored rows seen from the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/KavParser.h"
#include "scores/ScoreWire.h"
#include "scores/server/ScoreService.h"
#include "scores/server/ScoreStore.h"
#include "tests/scores/ScoreServerSupport.h"
#include "tests/support/TestSupport.h"

namespace scores {
namespace {

using namespace scores::test;

constexpr std::int64_t kNow = 1'800'000'000;

std::unique_ptr<SqliteScoreStore> OpenStore(const std::string& path) {
  std::string error;
  std::unique_ptr<SqliteScoreStore> store = SqliteScoreStore::Open(path, [] { return kNow; }, error);
  EXPECT_TRUE(store) << error;
  return store;
}

// The copy number an answer names; 0 when it names none.
std::int32_t AnsweredCopy(const TServiceAnswer& answer) {
  kav::TKavParser parser;
  if (answer.Status != 200 || !parser.LoadFromString(answer.Text) || parser.Tags.empty()) return 0;
  const kav::TKavParserAttribute* copy = parser.Tags.front()->GetAttributeByName("copy_number");
  return copy ? std::stoi(copy->Value) : 0;
}

TEST(ScoreStore, FileKeepsCopiesAndResultsWhenOpenedAgain) {
  kav::test::TempFolder folder;
  const std::string path = folder.PathOf("scores.db");
  {
    auto store = OpenStore(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->AssignCopy(-1), 1);
    EXPECT_EQ(store->AssignCopy(-1), 2);
    EXPECT_TRUE(store->AddResult({2, 7, "Anna", 0, 300, kNow, 7}));
    EXPECT_TRUE(store->AddResult({2, 7, "Anna", 0, 300, kNow + 5, 7}));  // the same result again
    EXPECT_EQ(store->RowCount(), 1);
  }
  auto store = OpenStore(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->RowCount(), 1);
  EXPECT_EQ(store->AssignCopy(2), 2);
  EXPECT_EQ(store->AssignCopy(-1), 3);
  const std::optional<TRanking> ranking = store->Rank(0, INT64_MIN, 2, 7, 500);
  ASSERT_TRUE(ranking);
  ASSERT_EQ(ranking->Rows.size(), 1u);
  EXPECT_EQ(ranking->Rows[0].Name, "Anna");
  EXPECT_EQ(ranking->Place, 1);
}

TEST(ScoreStore, RolledBackTransactionLeavesNothing) {
  auto store = OpenStore(":memory:");
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->Transaction([&] {
    EXPECT_TRUE(store->AssignCopy(-1));
    EXPECT_TRUE(store->AddResult({1, 1, "Gone", 0, 5, kNow, 1}));
    EXPECT_EQ(store->RowCount(), 1);
    return false;
  }));
  EXPECT_EQ(store->RowCount(), 0);
  EXPECT_EQ(store->AssignCopy(-1), 1);
  const std::optional<TRanking> ranking = store->Rank(0, INT64_MIN, 1, 1, 500);
  ASSERT_TRUE(ranking);
  EXPECT_TRUE(ranking->Rows.empty());
  EXPECT_TRUE(store->Transaction([&] { return store->AddResult({1, 1, "Kept", 0, 5, kNow, 1}); }));
  EXPECT_EQ(store->RowCount(), 1);
}

TEST(ScoreStore, RefusesAFileThatIsNoStore) {
  kav::test::TempFolder folder;
  const std::string path = folder.PathOf("notes.db");
  kav::test::WriteAll(path, std::string(4096, 'x'));
  std::string error;
  EXPECT_FALSE(SqliteScoreStore::Open(path, nullptr, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(SqliteScoreStore::Open(folder.PathOf("missing/folder/scores.db"), nullptr, error));
}

// New installations asking at the same time, through one store and through two
// connections to one file, never share a number.
TEST(ScoreStore, CopyNumbersStayDistinctUnderConcurrentRequests) {
  kav::test::TempFolder folder;
  const std::string path = folder.PathOf("scores.db");
  auto first = OpenStore(path);
  auto second = OpenStore(path);
  ASSERT_TRUE(first && second);
  constexpr int kThreads = 8;
  constexpr int kRequests = 40;
  std::vector<std::vector<std::int32_t>> copies(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ScoreStore& store = t % 2 == 0 ? *first : *second;
      const std::string body =
          Dat(Request("All", "-1", std::to_string(t), SubmitMode("0", SentRow("T", std::to_string(t), "1"), 1)));
      for (int i = 0; i < kRequests; ++i) copies[t].push_back(AnsweredCopy(ScoreService(body, kNow, store, 1000000)));
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::int32_t> distinct;
  for (const auto& list : copies) distinct.insert(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kRequests));
  EXPECT_EQ(distinct.count(0), 0u);  // every request was answered
  EXPECT_EQ(*distinct.begin(), 1);
  EXPECT_EQ(*distinct.rbegin(), kThreads * kRequests);
  auto reopened = OpenStore(path);
  EXPECT_EQ(reopened->RowCount(), kThreads * kRequests);  // each new copy is a new player
}

// The bound counts what other connections stored too, as of the store's opening.
TEST(ScoreStore, FullStoreRefusesRowsAndLeavesTheFileAsItWas) {
  kav::test::TempFolder folder;
  const std::string path = folder.PathOf("scores.db");
  auto store = OpenStore(path);
  ASSERT_TRUE(store);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store->AddResult({1, i, "R", 0, i, kNow, i}));
  store.reset();
  const std::string before = kav::test::ReadAll(path);
  store = OpenStore(path);
  const std::string submit = Dat(Request("All", "-1", "1", SubmitMode("0", SentRow("New", "1", "9"), 1)));
  const TServiceAnswer answer = ScoreService(submit, kNow, *store, 5);
  EXPECT_EQ(answer.Status, 503);
  EXPECT_EQ(store->RowCount(), 5);
  store.reset();
  EXPECT_EQ(kav::test::ReadAll(path), before);
}

}  // namespace
}  // namespace scores
