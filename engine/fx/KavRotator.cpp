/*
 * Composes rotations about single axes into one matrix, built from a text pattern or item by item.
 * Each item stores the product of the earlier items' matrices with its own, so matrix_ is the last
 * product, and a change at one item needs recomputing only from there on. Items driven by a
 * parameter are chained through NextParamItem from firstParamItem_; SetParams walks that chain to
 * replace their angles.
 */
#include "engine/fx/KavRotator.h"

#include <cmath>
#include <string>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavMorphFunc.h"

namespace kav {

namespace {

// Sentinel for "no parameter item", the int32 maximum.
constexpr std::int32_t kNone = 2147483647;

TKavMatrix ItemMatrix(const TKavRotationItem& item) {
  const float c = std::cos(item.Angle), s = std::sin(item.Angle);
  TKavMatrix m;
  // The angle goes to std::cos and std::sin, so it is in radians; the pivot fills the fourth row.
  const float x[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
  const float y[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  const float z[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  // Any axis letter other than x or y gives a z rotation.
  const char axis = item.Axis == 'x' || item.Axis == 'X' ? 'X' : (item.Axis == 'y' || item.Axis == 'Y' ? 'Y' : 'Z');
  const float(*r)[3] = axis == 'X' ? x : (axis == 'Y' ? y : z);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
  m.m[3][0] = item.Pivot.x;
  m.m[3][1] = item.Pivot.y;
  m.m[3][2] = item.Pivot.z;
  return m;
}

bool ValidAxis(char a) { return a == 'X' || a == 'Y' || a == 'Z' || a == 'x' || a == 'y' || a == 'z'; }

// One item of a pattern: axis, optional [n], optional =angle.
void AddPatternItem(TKavRotator& r, std::string_view item, TKavVector pivot) {
  int index = 0;
  const std::size_t open = item.find('[', 1);
  const std::size_t equal = item.find('=', 1);
  if (open != std::string_view::npos) {
    const std::size_t close = item.find(']', open);
    const auto n = ParseInt(Trim(item.substr(open + 1, close == std::string_view::npos ? close : close - open - 1)));
    if (!n || *n < 1 || *n > 3)
      throw TKavFxError("[TKavRotator.SetRotationPattern]: Invalid rotation pattern parameter index");
    index = *n;
  }
  float angle = 0.0f;
  if (equal != std::string_view::npos) {
    // The angle ends at a "[" that follows "=": "Z=0.5[2]" gives 0.5 with parameter 2, and
    // "X[1]=0.3" gives 0.3 with parameter 1.
    const std::size_t end = open != std::string_view::npos && open > equal ? open : item.size();
    angle = FxStrToFloat(item.substr(equal + 1, end - equal - 1));
  }
  r.AddItem(item[0], index, pivot, angle);
}

}  // namespace

void TKavRotator::AddItem(char axis, int paramIndex, TKavVector pivot, float angle) {
  if (!ValidAxis(axis)) throw TKavFxError("[TKavRotator.AddItem]: Invalid base axis value " + Quoted(std::string(1, axis)));
  TKavRotationItem item;
  item.Axis = axis;
  item.Angle = angle;
  // Indices outside 1..3 make a fixed item that SetParams never changes.
  item.ParamIndex = static_cast<std::uint8_t>(paramIndex >= 1 && paramIndex <= 3 ? paramIndex : 0);
  item.Pivot = pivot;
  const auto index = static_cast<std::int32_t>(items_.size());
  if (item.ParamIndex != 0) {
    if (firstParamItem_ == kNone) firstParamItem_ = index;
    // Links the last earlier parameter item to this one, extending the chain in pattern order.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
      if (it->ParamIndex != 0) {
        it->NextParamItem = index;
        break;
      }
  }
  items_.push_back(item);
  // Earlier products do not change, so only the new item is multiplied.
  Recompute(items_.size() - 1);
}

void TKavRotator::SetRotationPattern(std::string_view text) {
  Clear();
  std::string s(text);
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  TKavVector pivot;
  std::string_view rest = s;
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    const std::string_view item = Trim(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    // A bracketed item sets the pivot for the items after it; items before any such item use the
    // default vector.
    if (item.empty()) continue;
    if (item.find('(') != std::string_view::npos)
      pivot = StrToVect(item);
    else
      AddPatternItem(*this, item, pivot);
  }
}

void TKavRotator::SetParams(std::span<const float> values) {
  if (firstParamItem_ == kNone) return;
  for (std::int32_t i = firstParamItem_; i != kNone && i < static_cast<std::int32_t>(items_.size());) {
    TKavRotationItem& item = items_[static_cast<std::size_t>(i)];
    // An item whose parameter index exceeds the count of values keeps its angle.
    if (item.ParamIndex <= values.size()) item.Angle = values[item.ParamIndex - 1u];
    i = item.NextParamItem;
  }
  Recompute(static_cast<std::size_t>(firstParamItem_));
}

void TKavRotator::Recompute(std::size_t from) {
  for (std::size_t i = from; i < items_.size(); ++i) {
    const TKavMatrix own = ItemMatrix(items_[i]);
    items_[i].Matrix = i == 0 ? own : items_[i - 1].Matrix * own;
  }
  matrix_ = items_.empty() ? TKavMatrix::Identity() : items_.back().Matrix;
}

void TKavRotator::Clear() {
  items_.clear();
  matrix_ = TKavMatrix::Identity();
  firstParamItem_ = kNone;
}

bool TKavRotator::Assign(const TKavBaseObject* source) {
  const auto* other = dynamic_cast<const TKavRotator*>(source);
  if (other == nullptr) return false;
  TKavBaseObject::Assign(source);
  items_ = other->items_;
  matrix_ = other->matrix_;
  firstParamItem_ = other->firstParamItem_;
  return true;
}

}  // namespace kav
