#pragma once
// A name index for the effect libraries: the position of the first entry of a given
// name, without regard to ASCII case, found through the name hash instead of a walk
// over the list.
//
// The index follows the collection lazily: entries appended since the last look-up
// are added to it, and it is rebuilt when the collection shrank or when a hit no
// longer names the entry it points at.
// A library that replaces its entries wholesale (Assign) calls Invalidate. Entries are
// not expected to be renamed once they are in a library.
#include <memory>
#include <string_view>

#include "engine/core/KavBaseClasses.h"
#include "engine/core/KavHash.h"

namespace kav {

class TKavFxNameIndex {
 public:
  TKavFxNameIndex() = default;
  TKavFxNameIndex(const TKavFxNameIndex&) = delete;
  TKavFxNameIndex& operator=(const TKavFxNameIndex&) = delete;

  // Index of the first non-empty entry named `name` (ignoring case); -1 when none.
  int Find(const TKavStaticCollection& items, std::string_view name) const;
  void Invalidate() { indexed_ = -1; }

 private:
  void Rebuild(const TKavStaticCollection& items) const;
  void Extend(const TKavStaticCollection& items) const;
  int Lookup(const TKavStaticCollection& items, std::string_view name) const;

  mutable std::unique_ptr<TKavHash> hash_;  // made on the first look-up
  mutable int indexed_ = -1;                // entry count the hash was built for
};

}  // namespace kav
