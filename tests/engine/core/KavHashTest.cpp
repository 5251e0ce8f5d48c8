#include "engine/core/KavHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavRandom.h"

namespace {

using kav::TKavHash;

// Reference built the long way: the program's own generator, seeded with 255 and
// restored afterwards, and the hash in its two nibble steps per byte.
struct Reference {
  std::array<int, 256> T{};
  std::array<int, 256> inverse{};

  Reference() {
    for (int i = 0; i < 256; ++i) T[i] = i;
    const std::uint32_t saved = kav::GetRandSeed();
    kav::RandSeed(255);
    for (int i = 1; i <= 255; ++i) {
      int r = kav::Random(255);
      while (r == 0) r = kav::Random(255);
      std::swap(T[i], T[r]);
    }
    kav::RandSeed(saved);
    for (int i = 0; i < 256; ++i) inverse[T[i]] = i;
  }

  // The hash before the rule for 0.
  int Raw(const std::string& key) const {
    int h = 0;
    for (unsigned char x : key) {
      const int b = T[x];
      const int a = (h >> 4) ^ (((h ^ b) & 0xF) << 12);
      h = (a >> 4) ^ ((((b >> 4) ^ a) & 0xF) << 12);
    }
    return h;
  }
  int Hash(const std::string& key) const {
    const int h = Raw(key);
    return h != 0 ? h : static_cast<int>(key.size() % 8) + 1;
  }
};

const Reference& Ref() {
  static const Reference ref;
  return ref;
}

std::string RandomKey(std::mt19937& rng, std::size_t maxLen, bool anyByte) {
  std::string key(rng() % (maxLen + 1), ' ');
  for (char& c : key) c = static_cast<char>(anyByte ? rng() % 256 : 32 + rng() % 95);
  return key;
}

TEST(KavHashTest, PermutationTableIsTheGeneratorsFromSeed255) {
  const auto& table = TKavHash::PermutationTable();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[static_cast<std::size_t>(i)], Ref().T[i]) << i;
  std::vector<int> sorted(table.begin(), table.end());
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
  // Pinned, so that a change in the generator shows up even if both sides follow it.
  EXPECT_EQ(table[0], 0) << "entry 0 is never exchanged";
  EXPECT_EQ(table[1], 152);
  EXPECT_EQ(table[2], 248);
  EXPECT_EQ(table[97], 224);
  EXPECT_EQ(table[255], 161);
}

TEST(KavHashTest, KnownKeys) {
  struct Case {
    std::string key;
    int hash;
  };
  const Case cases[] = {
      {"", 1},                // empty: 0, so length 0 mod 8 + 1
      {"a", 57344},           // one byte b ends up as b << 8: every one-byte key is in bucket 0
      {"\xff", 41216},        // bytes count as unsigned
      {"Cursor.png", 53747},  // bucket 115
      {"WTitle_BPlay", 4239},
      {"efCoins.xml", 13537},
      {"MemorySurface", 51254},
      {"WGame_BMenu", 35755},
      {"Coins", 41413},
      {"abab", 5},  // equal bytes two apart cancel: 0, so 4 mod 8 + 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TKavHash::HashOf(c.key), c.hash) << c.key;
    EXPECT_EQ(Ref().Hash(c.key), c.hash) << c.key;
    EXPECT_EQ(TKavHash::BucketOf(TKavHash::HashOf(c.key)), c.hash & 127) << c.key;
  }
}

TEST(KavHashTest, HashAgreesWithTheNibbleStepsOnAnyBytes) {
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const std::string key = RandomKey(rng, 40, i % 2 == 0);
    ASSERT_EQ(TKavHash::HashOf(key), Ref().Hash(key)) << i;
  }
}

// A key of the given length whose hash computes to 0: a random printable start, and
// the last two bytes chosen to cancel what the start put into each half of the hash.
std::string KeyWithZeroHash(std::size_t length, std::mt19937& rng) {
  for (;;) {
    std::string key;
    for (std::size_t i = 0; i + 2 < length; ++i) key += static_cast<char>('A' + rng() % 58);
    int high = 0, low = 0;  // the last byte lands in the high half, the one before in the low
    for (std::size_t i = 0; i < key.size(); ++i)
      ((length - 1 - i) % 2 == 0 ? high : low) ^= Ref().T[static_cast<unsigned char>(key[i])];
    const int beforeLast = Ref().inverse[low];
    const int last = Ref().inverse[high];
    if (beforeLast < 33 || beforeLast > 126 || last < 33 || last > 126) continue;
    key += static_cast<char>(beforeLast);
    key += static_cast<char>(last);
    return key;
  }
}

TEST(KavHashTest, KeyWhoseHashIsZeroGoesToBucketOfItsLength) {
  std::mt19937 rng(3);
  for (std::size_t length = 4; length <= 11; ++length) {  // every length mod 8
    const std::string key = KeyWithZeroHash(length, rng);
    ASSERT_EQ(Ref().Raw(key), 0) << key;
    const int expected = static_cast<int>(length % 8) + 1;
    EXPECT_EQ(TKavHash::HashOf(key), expected) << key;
    TKavHash hash;
    hash.Add(key, 42);
    int bucket = -1, index = -1;
    ASSERT_TRUE(hash.Find(key, bucket, index)) << key;
    EXPECT_EQ(bucket, expected) << key;
    EXPECT_EQ(hash.Record(bucket, index)->Hash, expected);
  }
  // Bytes of value 0 map to 0, so a run of them hashes to 0 at any length.
  EXPECT_EQ(TKavHash::HashOf(std::string(1, '\0')), 2);
  EXPECT_EQ(TKavHash::HashOf(std::string(8, '\0')), 1);
}

TEST(KavHashTest, EmptyKeyIsAnOrdinaryKeyInBucket1) {
  TKavHash hash;
  int bucket = -1, index = -1;
  EXPECT_FALSE(hash.Find("", bucket, index));
  EXPECT_EQ(bucket, -1) << "outputs untouched on a miss";
  hash.Add("", 7);
  ASSERT_TRUE(hash.Find("", bucket, index));
  EXPECT_EQ(bucket, 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(hash.Record(1, 0)->Value, 7);
  hash.Delete("");
  EXPECT_FALSE(hash.Find("", bucket, index));
  EXPECT_EQ(hash.Count(), 0u);
}

TEST(KavHashTest, AddReplacesAndDeleteMovesTheLastRecordIn) {
  // One-byte keys all share bucket 0, in the order they were added.
  TKavHash hash;
  hash.Add("a", 1);
  hash.Add("b", 2);
  hash.Add("c", 3);
  hash.Add("b", 20);  // replaces, adds nothing
  ASSERT_EQ(hash.Count(), 3u);
  ASSERT_EQ(hash.Bucket(0).size(), 3u);
  EXPECT_EQ(hash.ValueOf("b", -1), 20);

  hash.Delete("zz");  // missing: nothing changes
  hash.Delete("B");   // keys are case-sensitive
  ASSERT_EQ(hash.Count(), 3u);

  hash.Delete("a");  // "c", the last record, takes its slot
  ASSERT_EQ(hash.Bucket(0).size(), 2u);
  EXPECT_EQ(hash.Bucket(0)[0].Key, "c");
  EXPECT_EQ(hash.Bucket(0)[1].Key, "b");
  int bucket = -1, index = -1;
  ASSERT_TRUE(hash.Find("c", bucket, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(hash.Find("a", bucket, index));
  hash.Delete("b");  // the last record itself
  EXPECT_EQ(hash.Bucket(0).size(), 1u);
  EXPECT_EQ(hash.ValueOf("c", -1), 3);
}

TEST(KavHashTest, KeysWithTheSameHashStayApart) {
  // Swapping two bytes two places apart keeps the hash.
  TKavHash hash;
  const std::vector<std::string> keys = {"xaya", "yaxa", "abab", "cdcd", "Coins", "coins"};
  ASSERT_EQ(TKavHash::HashOf("xaya"), TKavHash::HashOf("yaxa"));
  ASSERT_EQ(TKavHash::HashOf("abab"), TKavHash::HashOf("cdcd"));
  for (std::size_t i = 0; i < keys.size(); ++i) hash.Add(keys[i], static_cast<int>(i));
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(hash.ValueOf(keys[i], -1), static_cast<int>(i)) << keys[i];
  EXPECT_EQ(hash.ValueOf("xayb", -1), -1);
}

TEST(KavHashTest, FindByValueTakesTheLastBucketAndTheFirstRecordInIt) {
  TKavHash hash;
  hash.Add("a", 5);            // bucket 0, index 0
  hash.Add("b", 5);            // bucket 0, index 1
  hash.Add("Cursor.png", 5);   // bucket 115
  hash.Add("efCoins.xml", 5);  // bucket 97
  hash.Add("Coins", 6);
  int bucket = -1, index = -1;
  ASSERT_TRUE(hash.FindByValue(5, bucket, index));
  EXPECT_EQ(bucket, 115);
  EXPECT_EQ(index, 0);
  hash.Delete("Cursor.png");
  hash.Delete("efCoins.xml");
  ASSERT_TRUE(hash.FindByValue(5, bucket, index));
  EXPECT_EQ(bucket, 0);
  EXPECT_EQ(index, 0);
  bucket = index = -1;
  EXPECT_FALSE(hash.FindByValue(99, bucket, index));
  EXPECT_EQ(bucket, -1);
}

TEST(KavHashTest, PlacesOutsideTheIndexReadAsNothing) {
  TKavHash hash;
  hash.Add("a", 1);
  EXPECT_NE(hash.Record(0, 0), nullptr);
  EXPECT_EQ(hash.Record(0, 1), nullptr);
  EXPECT_EQ(hash.Record(0, -1), nullptr);
  EXPECT_EQ(hash.Record(128, 0), nullptr);
  EXPECT_EQ(hash.Record(-1, 0), nullptr);
  EXPECT_TRUE(hash.Bucket(500).empty());
}

TEST(KavHashTest, CreatingAnIndexLeavesTheProgramsRandomSequenceAlone) {
  kav::RandSeed(777);
  TKavHash hash;
  hash.Add("WTitle_BPlay", 1);
  EXPECT_EQ(kav::GetRandSeed(), 777u);
}

// Every record sits in the bucket of its key's hash and carries that hash.
void ExpectConsistent(const TKavHash& hash) {
  std::size_t total = 0;
  for (int b = 0; b < TKavHash::kBucketCount; ++b) {
    for (const kav::THashRecord& r : hash.Bucket(b)) {
      ASSERT_EQ(r.Hash, TKavHash::HashOf(r.Key));
      ASSERT_EQ(TKavHash::BucketOf(r.Hash), b);
    }
    total += hash.Bucket(b).size();
  }
  ASSERT_EQ(total, hash.Count());
}

TEST(KavHashTest, ManyKeysAgainstAMap) {
  std::mt19937 rng(5);
  std::vector<std::string> names;
  const char* stems[] = {"Cursor", "WTitle_B", "ef", "WShop_LCoinsCount", "Pers", "Zone"};
  for (int i = 0; i < 3000; ++i) names.push_back(stems[i % 6] + std::to_string(i / 6) + (i % 3 ? ".png" : ""));
  names.push_back("");
  TKavHash hash;
  std::map<std::string, int> model;
  for (int step = 0; step < 40000; ++step) {
    const std::string& key = names[rng() % names.size()];
    const int op = static_cast<int>(rng() % 3);
    if (op == 0) {
      hash.Add(key, step);
      model[key] = step;
    } else if (op == 1) {
      hash.Delete(key);
      model.erase(key);
    } else {
      const auto it = model.find(key);
      ASSERT_EQ(hash.ValueOf(key, -1), it == model.end() ? -1 : it->second) << key;
    }
  }
  ExpectConsistent(hash);
  ASSERT_EQ(hash.Count(), model.size());
  for (const auto& [key, value] : model) {
    int bucket = -1, index = -1;
    ASSERT_TRUE(hash.Find(key, bucket, index)) << key;
    ASSERT_EQ(hash.Record(bucket, index)->Key, key);
    ASSERT_EQ(hash.Record(bucket, index)->Value, value);
  }
  hash.Clear();
  EXPECT_EQ(hash.Count(), 0u);
  EXPECT_EQ(hash.ValueOf(names[0], -1), -1);
}

}  // namespace
