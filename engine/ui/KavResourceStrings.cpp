/*
 * Keeps key/value pairs in insertion order in pairs_, with index_ mapping each key to its slot so
 * that a lookup or a replacement needs no scan. SetAddString takes one "key~value" text per call,
 * GetAddString joins all pairs back, and GetString reads one value.
 */
#include "engine/ui/KavResourceStrings.h"

namespace kav {

void TKavResourceStrings::Publish(TKavPublisher<TKavResourceStrings>& p) {
  p.String("AddString", &TKavResourceStrings::GetAddString, &TKavResourceStrings::SetAddString);
}

std::string TKavResourceStrings::GetAddString() const {
  std::string text;
  for (const auto& [key, value] : pairs_) {
    // The separator goes only between pairs, so a single pair comes out as "k~v" with no trailing
    // CR LF.
    if (!text.empty()) text += "\r\n";
    text += key + "~" + value;
  }
  return text;
}

void TKavResourceStrings::SetAddString(const std::string& text) {
  // The text is split at the first tilde, so "a~b~c" gives key "a" and value "b~c".
  const std::size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde == 0) throw TKavPropertyError("\"" + text + "\" is not key~value");
  const std::string key = text.substr(0, tilde);
  int bucket = 0, index = 0;
  if (index_.Find(key, bucket, index)) {
    // A known key keeps its original slot; only its value is replaced.
    pairs_[static_cast<std::size_t>(index_.Record(bucket, index)->Value)].second = text.substr(tilde + 1);
    return;
  }
  index_.Add(key, static_cast<int>(pairs_.size()));
  pairs_.emplace_back(key, text.substr(tilde + 1));
}

bool TKavResourceStrings::GetString(std::string_view key, std::string& value) const {
  int bucket = 0, index = 0;
  if (!index_.Find(key, bucket, index)) return false;
  value = pairs_[static_cast<std::size_t>(index_.Record(bucket, index)->Value)].second;
  return true;
}

}  // namespace kav
