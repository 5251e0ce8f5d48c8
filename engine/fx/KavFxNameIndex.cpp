/*
 * Keeps a lower-cased name hash over a collection so a look-up needs no linear scan. Find first
 * brings the hash in line with the collection: a missing hash, an invalidated index or a shrunk
 * collection forces a full Rebuild, while new trailing entries are only added by Extend. A hit
 * whose entry no longer carries that name triggers one rebuild, and if that fails, the
 * collection's IndexOfName.
 */
#include "engine/fx/KavFxNameIndex.h"

#include "engine/core/KavStrings.h"

namespace kav {

void TKavFxNameIndex::Rebuild(const TKavStaticCollection& items) const {
  if (hash_ == nullptr) hash_ = std::make_unique<TKavHash>();
  hash_->Clear();
  indexed_ = 0;
  Extend(items);
}

// Indexes the entries appended since the last look-up.
void TKavFxNameIndex::Extend(const TKavStaticCollection& items) const {
  int bucket = 0, index = 0;
  for (int i = indexed_; i < items.Count(); ++i) {
    const TKavBaseObject* item = items.GetItem(i);
    if (item == nullptr) continue;
    const std::string key = LowerCaseAscii(item->GetName());
    if (!hash_->Find(key, bucket, index)) hash_->Add(key, i);  // the first entry wins
  }
  indexed_ = items.Count();
}

int TKavFxNameIndex::Lookup(const TKavStaticCollection& items, std::string_view name) const {
  const int found = hash_->ValueOf(LowerCaseAscii(name), -1);
  if (found < 0) return -1;
  const TKavBaseObject* item = items.GetItem(found);
  // -2 marks a stale hit, which is kept apart from -1 (no entry) so that Find knows to rebuild.
  if (item == nullptr || !SameTextAscii(item->GetName(), name)) return -2;  // stale
  return found;
}

int TKavFxNameIndex::Find(const TKavStaticCollection& items, std::string_view name) const {
  if (hash_ == nullptr || indexed_ < 0 || indexed_ > items.Count())
    Rebuild(items);
  else if (indexed_ < items.Count())
    Extend(items);
  int found = Lookup(items, name);
  if (found == -2) {
    Rebuild(items);
    found = Lookup(items, name);
    if (found == -2) found = items.IndexOfName(name);
  }
  return found;
}

}  // namespace kav
