#include "engine/core/KavHash.h"

#include <algorithm>
#include <utility>

namespace kav {

namespace {

// The permutation is the one the game's generator produces from seed 255: start from
// the identity and, for i = 1 .. 255, exchange entry i with entry r, r being the
// first non-zero draw in 0 .. 254. The generator is run on a local seed here, so
// building the table never disturbs the program's own random sequence (a replayed
// demonstration depends on that sequence).
constexpr std::array<std::uint8_t, 256> BuildPermutation() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::uint32_t seed = 255;
  for (std::size_t i = 1; i < 256; ++i) {
    std::uint32_t r = 0;
    while (r == 0) {
      seed = seed * 134775813u + 1u;
      r = static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * 255u) >> 32);
    }
    std::swap(table[i], table[r]);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kPermutation = BuildPermutation();

const std::vector<THashRecord> kNoRecords;

}  // namespace

// Per byte b = T[x] the hash runs two nibble steps,
//   a := (h >> 4) xor (((h xor b) and 0xF) << 12)
//   h := (a >> 4) xor ((((b >> 4) xor a) and 0xF) << 12),
// which shift h right by two nibbles and bring in its two low nibbles, each XORed
// with the matching nibble of b, at the top: h := (h xor b) with its bytes swapped.
// Every later byte swaps again, so T[x] ends in the high byte when an even number of
// bytes follow it and in the low byte otherwise. The two halves are therefore plain
// XORs over alternate bytes, computed here side by side; the test checks this form
// against the nibble steps.
std::uint16_t TKavHash::HashOf(std::string_view key) {
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t n = key.size();
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  std::size_t i = 0;
  if (n % 2 == 1) high = kPermutation[p[i++]];
  for (; i < n; i += 2) {
    low ^= kPermutation[p[i]];
    high ^= kPermutation[p[i + 1]];
  }
  std::uint32_t h = (high << 8) | low;
  if (h == 0) h = static_cast<std::uint32_t>(n % 8) + 1;
  return static_cast<std::uint16_t>(h);
}

const std::array<std::uint8_t, 256>& TKavHash::PermutationTable() { return kPermutation; }

int TKavHash::Scan(const TBucket& bucket, std::uint16_t hash, std::string_view key) {
  const std::uint16_t* const first = bucket.Hashes.data();
  const std::uint16_t* const last = first + bucket.Hashes.size();
  for (const std::uint16_t* it = std::find(first, last, hash); it != last; it = std::find(it + 1, last, hash)) {
    const std::size_t i = static_cast<std::size_t>(it - first);
    if (std::string_view(bucket.Records[i].Key) == key) return static_cast<int>(i);
  }
  return -1;
}

bool TKavHash::Find(std::string_view key, int& bucket, int& index) const {
  const std::uint16_t hash = HashOf(key);
  const int b = BucketOf(hash);
  const int i = Scan(buckets_[static_cast<std::size_t>(b)], hash, key);
  if (i < 0) return false;
  bucket = b;
  index = i;
  return true;
}

void TKavHash::Add(std::string_view key, int value) {
  const std::uint16_t hash = HashOf(key);
  TBucket& bucket = BucketFor(hash);
  const int i = Scan(bucket, hash, key);
  if (i >= 0) {
    bucket.Records[static_cast<std::size_t>(i)].Value = value;
    return;
  }
  bucket.Records.push_back(THashRecord{hash, value, std::string(key)});
  bucket.Hashes.push_back(hash);
  ++count_;
}

bool TKavHash::FindByValue(int value, int& bucket, int& index) const {
  // The last bucket holding the value wins, so look from the last bucket down.
  for (int b = kBucketCount - 1; b >= 0; --b) {
    const std::vector<THashRecord>& records = buckets_[static_cast<std::size_t>(b)].Records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].Value != value) continue;
      bucket = b;
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void TKavHash::Delete(std::string_view key) {
  const std::uint16_t hash = HashOf(key);
  TBucket& bucket = BucketFor(hash);
  const int i = Scan(bucket, hash, key);
  if (i < 0) return;
  const std::size_t at = static_cast<std::size_t>(i);
  if (at + 1 != bucket.Records.size()) {
    bucket.Records[at] = std::move(bucket.Records.back());
    bucket.Hashes[at] = bucket.Hashes.back();
  }
  bucket.Records.pop_back();
  bucket.Hashes.pop_back();
  --count_;
}

void TKavHash::Clear() {
  for (TBucket& bucket : buckets_) {
    bucket.Records.clear();
    bucket.Hashes.clear();
  }
  count_ = 0;
}

const std::vector<THashRecord>& TKavHash::Bucket(int bucket) const {
  if (bucket < 0 || bucket >= kBucketCount) return kNoRecords;
  return buckets_[static_cast<std::size_t>(bucket)].Records;
}

const THashRecord* TKavHash::Record(int bucket, int index) const {
  const std::vector<THashRecord>& records = Bucket(bucket);
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<std::size_t>(index)];
}

int TKavHash::ValueOf(std::string_view key, int fallback) const {
  int bucket = 0;
  int index = 0;
  if (!Find(key, bucket, index)) return fallback;
  return buckets_[static_cast<std::size_t>(bucket)].Records[static_cast<std::size_t>(index)].Value;
}

}  // namespace kav
