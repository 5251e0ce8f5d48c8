#pragma once
// TKavResourceStrings: a named, non-visual store of key/value texts, filled from the
// interface file through its AddString property ("key~value").
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/core/KavHash.h"

namespace kav {

class TKavResourceStrings : public TKavObject {
  KAV_OBJECT(TKavResourceStrings, TKavObject)
 public:
  static void Publish(TKavPublisher<TKavResourceStrings>& p);

  // Every pair "key~value", separated by CR LF.
  std::string GetAddString() const;
  // Adds the pair or replaces the key's value. A text without "~" or with an empty
  // key is refused (TKavPropertyError).
  void SetAddString(const std::string& text);
  // The value of a key; false when there is none.
  bool GetString(std::string_view key, std::string& value) const;
  const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

 private:
  TKavHash index_;  // key -> index into pairs_
  std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace kav
