#pragma once
// Templates of the options and players holders, applied from the game folder or the
// resource archive, with a built-in list of the values the program itself reads and
// writes: a template that is missing, damaged or incomplete still leaves a holder the
// program can use, and the player's saved values are never dropped because of it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavPropertyHolder.h"

// A value the program needs, declared with this type and default when the template
// does not declare it. An empty default of an array type means an empty array.
struct TRequiredProperty {
  std::string_view Name;
  int TypeCode;
  std::string_view Default;
};

// Applies `diskPath` when that file exists, else `name` from the archive (when there is
// one), then declares every required property the template left out. Returns the
// names that had to be declared from the built-in list; one warning names them.
std::vector<std::string> ApplyHolderTemplate(kav::TKavPropertyHolder& holder, const std::string& diskPath,
                                             kav::IKavFileSource* archive, const std::string& name,
                                             std::span<const TRequiredProperty> required);

// Declares, as a string (or a list of strings for an element with children), every
// value of the states file at `path` that no property names yet, so that saving
// writes it back as it was. Reads the backup when the file itself is damaged. Only
// while the holder has no states; returns the number of properties declared.
int DeclareUndeclaredValues(kav::TKavPropertyHolder& holder, const std::string& path);

// Copies the values of every property and puts them back: for operations of the
// holder that reload its values from the document.
class TValueSnapshot {
 public:
  explicit TValueSnapshot(const kav::TKavPropertyHolder& holder);
  void Restore(kav::TKavPropertyHolder& holder) const;

 private:
  // One entry per property, in declaration order; a scalar is a one-element list.
  struct TValue {
    std::vector<std::int32_t> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;
  };
  std::vector<TValue> values_;
};
