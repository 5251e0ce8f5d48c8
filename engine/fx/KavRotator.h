#pragma once
// A chain of axis rotations for three-dimensional morphs.
//
// Each item turns about X, Y or Z by its own constant angle or by one of three
// parameters, then moves by its pivot; the chain's matrix is the product of the item
// matrices in pattern order (row vectors: v' = [v 1] * M1 * M2 * ...).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/fx/KavFxVector.h"

namespace kav {

struct TKavRotationItem {
  char Axis = 'X';              // 'X', 'Y' or 'Z' (either case)
  float Angle = 0.0f;           // radians
  std::uint8_t ParamIndex = 0;  // 0 none, or 1 to 3
  std::int32_t NextParamItem = 2147483647;  // the next item with a parameter, MaxInt when none
  TKavVector Pivot;
  TKavMatrix Matrix;  // the product of this item's matrix and of all before it
};

class TKavRotator : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavRotator, TKavBaseObject)
 public:
  const std::vector<TKavRotationItem>& Items() const { return items_; }
  const TKavMatrix& Matrix() const { return matrix_; }

  // Appends an item. Raises "[TKavRotator.AddItem]: Invalid base axis value "<c>"" for
  // an axis other than X, Y, Z; a parameter index outside 1..3 counts as none.
  void AddItem(char axis, int paramIndex, TKavVector pivot, float angle);
  // Replaces the items by those of a pattern such as "X[1];Y[2];(0,0,10);Z=1.57".
  // Raises "[TKavRotator.SetRotationPattern]: Invalid rotation pattern parameter index"
  // for [n] outside 1..3, the axis error and conversion errors.
  void SetRotationPattern(std::string_view text);
  // Every item with a parameter n <= values.size() takes the angle values[n - 1].
  void SetParams(std::span<const float> values);
  void Clear();
  bool Assign(const TKavBaseObject* source) override;

 private:
  void Recompute(std::size_t from);

  std::vector<TKavRotationItem> items_;
  TKavMatrix matrix_;
  std::int32_t firstParamItem_ = 2147483647;
};

}  // namespace kav
