#pragma once
// The string-to-integer name index every store looks names up in (surfaces, effect
// lists, property holders, language strings).
//
// 128 buckets; a key goes to the bucket of its 16-bit hash (hash and 127) and is
// appended there. Keys compare exactly, case-sensitively. Callers keep the bucket and
// index that Find returns and read the record's Value through them, so the layout
// (which bucket, which position) is part of the behaviour and stays as described:
// Add appends, Delete moves the bucket's last record into the freed slot.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

struct THashRecord {
  std::uint16_t Hash = 0;
  int Value = 0;
  std::string Key;
};

class TKavHash {
 public:
  static constexpr int kBucketCount = 128;

  // True when the key is present; bucket and index then name its record. Both are
  // left untouched otherwise.
  bool Find(std::string_view key, int& bucket, int& index) const;
  // Adds the pair, or replaces the value when the key is present.
  void Add(std::string_view key, int value);
  // The record holding `value`: the first one within a bucket, and of all buckets
  // that hold it the last one.
  bool FindByValue(int value, int& bucket, int& index) const;
  // Removes the pair when present; the bucket's last record takes its place.
  void Delete(std::string_view key);
  void Clear();

  // The records of one bucket (empty for a bucket number out of range).
  const std::vector<THashRecord>& Bucket(int bucket) const;
  // The record at a place Find returned; nullptr for a place that holds none.
  const THashRecord* Record(int bucket, int index) const;
  // Convenience for the usual look-up: the key's value, or `fallback`.
  int ValueOf(std::string_view key, int fallback) const;
  std::size_t Count() const { return count_; }

  // The 16-bit hash of a key (never 0) and its bucket.
  static std::uint16_t HashOf(std::string_view key);
  static int BucketOf(std::uint16_t hash) { return hash & (kBucketCount - 1); }
  // The permutation of the 256 byte values the hash runs every byte through.
  static const std::array<std::uint8_t, 256>& PermutationTable();

 private:
  // A bucket's records, with their hashes once more side by side: a look-up walks
  // the small hash array (a few cache lines for the whole index) and touches a
  // record only when its hash matches.
  struct TBucket {
    std::vector<std::uint16_t> Hashes;
    std::vector<THashRecord> Records;
  };

  // Index of the key's record in `bucket`, or -1.
  static int Scan(const TBucket& bucket, std::uint16_t hash, std::string_view key);
  TBucket& BucketFor(std::uint16_t hash) { return buckets_[static_cast<std::size_t>(BucketOf(hash))]; }

  std::array<TBucket, kBucketCount> buckets_;
  std::size_t count_ = 0;
};

}  // namespace kav
