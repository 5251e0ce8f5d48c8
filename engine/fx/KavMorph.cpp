// Morphs: functions, dynamic parameters, child morphs, evaluation and copying. The
// XML loading of a morph is in KavMorphXml.cpp.
#include "engine/fx/KavMorph.h"

#include <cmath>

#include "engine/core/KavRandom.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"

namespace kav {

namespace {

// Reinterprets a signed millisecond value as uint32, so that time sums wrap modulo 2^32 instead of
// overflowing a signed int.
std::uint32_t U32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The squared length of a - b over the first dim components only; AddDynamicParam uses it to tell
// a fixed value from a range.
float DistanceSquared(TKavVector a, TKavVector b, int dim) {
  const TKavVector d = a - b;
  return Dot(d, d, dim);
}

}  // namespace

// A new morph draws on the global function and morph libraries until CreateMorph or the caller
// sets others.
TKavMorph::TKavMorph() : FuncLib(&GlobalFunctionsLibrary()), MorphLib(&GlobalMorphsLibrary()) {}

TKavMorph::TKavMorph(std::string_view name, int dim) : TKavMorph() {
  SetName(name);
  SetDim(dim);
}

TKavMorph::~TKavMorph() = default;

void TKavMorph::SetDim(int dim) {
  // Dimensions outside 1..3, and the current dimension, are ignored, so the 3D rotator is reset
  // only when the dimension changes to 3.
  if (dim < 1 || dim > 3 || dim == dim_) return;
  dim_ = dim;
  if (dim == 3) {
    // Installs a default rotation pattern and caches its matrix for GetValue; HasRotation is left
    // unchanged.
    rotator_.SetRotationPattern("X[1];Y[2];Z[3]");
    rotationMatrix_ = rotator_.Matrix();
  }
}

void TKavMorph::SetStartTime(std::int32_t ms) {
  startTime_ = ms;
  // Children are reached only when this morph has dynamic parameters; children added directly,
  // with no parameters, keep their own start times.
  if (params_.empty()) return;
  for (TKavChildMorph& c : children_) c.Morph->SetStartTime(ms);
}

void TKavMorph::SetTimeShift(std::int32_t ms) {
  timeShift_ = ms;
  if (params_.empty()) return;
  for (TKavChildMorph& c : children_) c.Morph->SetTimeShift(ms);
}

void TKavMorph::ShiftStartTime(std::uint32_t d) {
  // Two's complement wrap-around, the same as the uint32 arithmetic of GetValue.
  startTime_ = static_cast<std::int32_t>(U32(startTime_) + d);
}

void TKavMorph::SetRotationPattern(std::string_view text) {
  if (dim_ != 3) return;
  rotator_.SetRotationPattern(text);
  rotationMatrix_ = rotator_.Matrix();
  // HasRotation becomes true only when the pattern produced rotator items.
  HasRotation = !rotator_.Items().empty();
}

// ---------------------------------------------------------------------------------
// Functions

TKavMorphFunc* TKavMorph::GetFunc(int index) const {
  if (index < 0 || index >= FuncCount()) return nullptr;
  return functions_[static_cast<std::size_t>(index)].Func;
}

bool TKavMorph::IsFuncCloned(int index) const {
  return index >= 0 && index < FuncCount() && functions_[static_cast<std::size_t>(index)].Owned != nullptr;
}

int TKavMorph::AddFunc(TKavMorphFunc* func) {
  // A function of another dimension is refused with -1; an accepted function is borrowed, so Owned
  // stays null.
  if (func == nullptr || func->Dim != dim_) return -1;
  functions_.push_back({func, nullptr});
  return FuncCount() - 1;
}

int TKavMorph::AddClonedFunc(const TKavMorphFunc* func) {
  if (func == nullptr || func->Dim != dim_) return -1;
  // The copy is made through the source's own class and filled by Assign; if either step fails,
  // the unique_ptr frees it on return.
  std::unique_ptr<TKavBaseObject> made = func->NewOfSameClass();
  auto* copy = dynamic_cast<TKavMorphFunc*>(made.get());
  if (copy == nullptr || !copy->Assign(func)) return -1;
  // Ownership moves into the entry's Owned pointer, and Func points at the same object.
  made.release();
  copy->Clone = true;
  functions_.push_back({copy, std::unique_ptr<TKavMorphFunc>(copy)});
  return FuncCount() - 1;
}

int TKavMorph::AddFuncByName(std::string_view name) {
  if (FuncLib == nullptr) return -1;
  return AddFunc(FuncLib->GetFunc(FuncLib->IndexOfName(name)));
}

int TKavMorph::AddClonedFuncByName(std::string_view name) {
  if (FuncLib == nullptr) return -1;
  return AddClonedFunc(FuncLib->GetFunc(FuncLib->IndexOfName(name)));
}

int TKavMorph::IndexOfFunc(std::string_view name) const {
  for (std::size_t i = 0; i < functions_.size(); ++i)
    if (SameTextAscii(functions_[i].Func->GetName(), name)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------
// Child morphs and dynamic parameters

// Depth-first search for `wanted` below this morph, within a budget of visits.
bool TKavMorph::SubtreeHolds(const TKavMorph* wanted, int& budget) const {
  // Reaching `wanted` and running out of budget both count as found, so a tree too large to search
  // is refused like a cycle.
  if (this == wanted || --budget < 0) return true;
  for (const TKavChildMorph& c : children_)
    if (c.Morph->SubtreeHolds(wanted, budget)) return true;
  return false;
}

bool TKavMorph::CanAddChildMorph(std::string_view name) const {
  // A name already among the children is accepted at once, because AddChildMorph then returns the
  // existing index.
  if (name.empty()) return false;
  for (const TKavChildMorph& c : children_)
    if (SameTextAscii(c.Morph->GetName(), name)) return true;
  const TKavMorph* m = MorphLib == nullptr ? nullptr : MorphLib->FindMorph(name);
  // The combined tree sizes may not exceed kMaxTreeSize; a child's size is added as it stands when
  // it is attached.
  if (m == nullptr || treeSize_ + m->treeSize_ > kMaxTreeSize) return false;
  int budget = kMaxTreeSize;
  // Refuses a morph whose subtree already contains this one, because evaluating it would then
  // recurse without end.
  return !m->SubtreeHolds(this, budget);
}

int TKavMorph::AddChildMorph(std::string_view name) {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (SameTextAscii(children_[i].Morph->GetName(), name)) return static_cast<int>(i);
  if (!CanAddChildMorph(name)) return -1;
  TKavMorph* m = MorphLib->FindMorph(name);
  children_.push_back({m, {}});
  treeSize_ += m->treeSize_;
  return static_cast<int>(children_.size()) - 1;
}

int TKavMorph::AddDynamicParam(int target, int funcIndex, int paramIndex, TKavVector minValue,
                               TKavVector maxValue, std::string_view childName) {
  // Parameters are unique by (target, function, parameter); a repeat returns the existing index
  // and leaves its values unchanged.
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const TKavDynamicParam& p = params_[i];
    if (p.Target == target && p.FuncIndex == funcIndex && p.ParamIndex == paramIndex) return static_cast<int>(i);
  }
  TKavDynamicParam p;
  p.Target = static_cast<std::uint8_t>(target);
  p.FuncIndex = funcIndex;
  p.ParamIndex = paramIndex;
  p.MinValue = minValue;
  p.MaxValue = maxValue;
  // The value is fixed when min and max lie closer than 1e-6; for example, (0,0) and (0,0.5) give
  // 0.25, so that pair is a range.
  p.Kind = DistanceSquared(minValue, maxValue, dim_) < 1e-12f ? kValueConstant : kValueRange;
  if (!childName.empty()) {
    const int child = AddChildMorph(childName);
    // If the child cannot be added, the parameter stays a fixed value or a range and is still
    // stored.
    if (child >= 0) {
      p.ChildIndex = child;
      p.Kind = kValueChild;
      // Counts parameters fed by children; GetValue refreshes children only while this count is
      // above 0.
      ++childParamCount_;
    }
  }
  params_.push_back(p);
  return static_cast<int>(params_.size()) - 1;
}

// ---------------------------------------------------------------------------------
// Setting values

void TKavMorph::SetPosition(TKavVector v) {
  Position = v;
  HasPosition = true;
}

void TKavMorph::SetScale(TKavVector v) {
  Scale = v;
  HasScale = true;
}

void TKavMorph::SetRotation(TKavVector v) {
  // In 3D, x, y and z are the rotator's three angles; in 1D and 2D only x is used, and its cos and
  // sin are cached for GetValue.
  if (dim_ == 3) {
    const float angles[3] = {v.x, v.y, v.z};
    rotator_.SetParams(angles);
    rotationMatrix_ = rotator_.Matrix();
  } else {
    rotationAngle_ = v.x;
    rotationCos_ = std::cos(v.x);
    rotationSin_ = std::sin(v.x);
  }
  HasRotation = true;
}

void TKavMorph::ApplyTarget(int target, TKavVector v, int funcIndex, int paramIndex, bool raise) {
  switch (target) {
    case kTargetPosition: return SetPosition(v);
    case kTargetRotation: return SetRotation(v);
    case kTargetScale: return SetScale(v);
    // The StartTime target takes seconds in x and stores milliseconds in timeShift_; 0.25 becomes
    // 250.
    case kTargetStartTime: timeShift_ = RoundToInt32(static_cast<double>(v.x) * 1000.0); return;
    case kTargetFuncParam: {
      TKavMorphFunc* f = GetFunc(funcIndex);
      if (f == nullptr) return;
      const float values[3] = {v.x, v.y, v.z};
      // SetParamValue passes raise = true; ApplyParamValue, Initialize and UpdateChildParams pass
      // false and so go through TrySetParam.
      if (raise)
        f->SetParam(paramIndex, values);
      else
        f->TrySetParam(paramIndex, values);
      return;
    }
    default: return;
  }
}

void TKavMorph::SetParamValue(int code, TKavVector v, int funcIndex, int paramIndex) {
  if (code >= 0) {
    if (code >= static_cast<int>(params_.size())) return;
    const TKavDynamicParam& p = params_[static_cast<std::size_t>(code)];
    return ApplyTarget(p.Target, v, p.FuncIndex, p.ParamIndex, true);
  }
  // A negative code names a target directly: -1 is target 0, -2 is target 1, and so on; codes
  // below kCodeFuncParam are ignored.
  if (code >= kCodeFuncParam) ApplyTarget(-code - 1, v, funcIndex, paramIndex, true);
}

void TKavMorph::ApplyParamValue(int code, TKavVector v, int funcIndex, int paramIndex) {
  if (code >= 0) {
    if (code >= static_cast<int>(params_.size())) return;
    const TKavDynamicParam& p = params_[static_cast<std::size_t>(code)];
    return ApplyTarget(p.Target, v, p.FuncIndex, p.ParamIndex, false);
  }
  // Decodes the code as SetParamValue does, but function parameters go through TrySetParam.
  if (code >= kCodeFuncParam) ApplyTarget(-code - 1, v, funcIndex, paramIndex, false);
}

// ---------------------------------------------------------------------------------
// Reset and evaluation

TKavVector TKavMorph::DrawValue(const TKavDynamicParam& p) const {
  // A child parameter takes the child's last value; a fixed one takes MinValue; a range draws each
  // of the first dim_ components as min + RandomFloat()*(max - min).
  if (p.Kind == kValueChild && p.ChildIndex >= 0 && p.ChildIndex < static_cast<int>(children_.size()))
    return children_[static_cast<std::size_t>(p.ChildIndex)].Value;
  if (p.Kind != kValueRange) return p.MinValue;
  TKavVector v = p.MinValue;
  for (int i = 0; i < dim_; ++i)
    v[i] = p.MinValue[i] + static_cast<float>(RandomFloat()) * (p.MaxValue[i] - p.MinValue[i]);
  return v;
}

bool TKavMorph::Initialize() {
  // The children are evaluated at this morph's own shifted start, with the sum wrapping like
  // GetValue's.
  const std::uint32_t at = U32(startTime_) + U32(timeShift_) + U32(ParticleShift);
  for (TKavChildMorph& c : children_) {
    // A failing child aborts at once, and this morph's parameters are not applied.
    if (!c.Morph->Initialize()) return false;
    c.Value = c.Morph->GetValue(at);
  }
  // Every parameter is applied again, so each Initialize draws new random values for ranges.
  for (const TKavDynamicParam& p : params_) ApplyTarget(p.Target, DrawValue(p), p.FuncIndex, p.ParamIndex, false);
  return true;
}

void TKavMorph::UpdateChildParams(std::uint32_t time) {
  for (TKavChildMorph& c : children_) c.Value = c.Morph->GetValue(time);
  // Only child-fed parameters are applied here; ranges keep the values drawn by Initialize.
  for (const TKavDynamicParam& p : params_)
    if (p.Kind == kValueChild && p.ChildIndex >= 0)
      ApplyTarget(p.Target, children_[static_cast<std::size_t>(p.ChildIndex)].Value, p.FuncIndex, p.ParamIndex,
                  false);
}

TKavVector TKavMorph::GetValue(std::uint32_t time) {
  if (childParamCount_ > 0) UpdateChildParams(time);
  // Local time, modulo 2^32: time 1500, timeShift 200, ParticleShift 0 and start 1000 give 700; a
  // time before the start wraps to a large value.
  const std::uint32_t tau = time + U32(timeShift_) + U32(ParticleShift) - U32(startTime_);
  TKavVector v;
  // The result is the weight-scaled sum of the functions, then scaled, rotated and moved, in that
  // order.
  for (const TFuncRef& f : functions_) v = v + f.Func->GetValue(tau) * f.Func->Weight;
  if (HasScale) v = {v.x * Scale.x, v.y * Scale.y, v.z * Scale.z};
  if (HasRotation) {
    if (dim_ == 1)
      v.x *= rotationCos_;
    else if (dim_ == 2)
      v = {v.x * rotationCos_ + v.y * rotationSin_, -v.x * rotationSin_ + v.y * rotationCos_, 0.0f};
    else
      v = TransformPoint(v, rotationMatrix_);
  }
  if (HasPosition) v = v + Position;
  // Components beyond the dimension are cleared, whatever the steps above put there.
  return CutToDim(v, dim_);
}

float TKavMorph::GetValue1(std::uint32_t time) { return GetValue(time).x; }

TKavVector TKavMorph::GetValue2(std::uint32_t time) { return CutToDim(GetValue(time), 2); }

TKavVector TKavMorph::GetValue3(std::uint32_t time) { return GetValue(time); }

TKavVector TKavMorph::GetProjectedValue(std::uint32_t time) {
  const TKavVector v = GetValue3(time);
  // Perspective factor: with CameraDistance 1000 and z 1000, k is 0.5. Then x is shifted by
  // ViewportWidth and y is flipped about ViewportHeight.
  const float k = CameraDistance / (CameraDistance + v.z);
  return {v.x * k + static_cast<float>(ViewportWidth), static_cast<float>(ViewportHeight) - v.y * k, 0.0f};
}

// ---------------------------------------------------------------------------------
// Copying

void TKavMorph::CopyFunctions(const TKavMorph& source) {
  // Cloned functions are cloned again; borrowed ones are looked up by name in this morph's
  // FuncLib, which may differ from the source's.
  functions_.clear();
  for (const TFuncRef& f : source.functions_) {
    if (f.Owned != nullptr)
      AddClonedFunc(f.Func);
    else if (FuncLib != nullptr)
      AddFunc(FuncLib->GetFunc(FuncLib->IndexOfName(f.Func->GetName())));
  }
}

void TKavMorph::CopyParams(const TKavMorph& source) {
  // Children are found again by name through this morph's MorphLib, and each found child keeps the
  // source's last value.
  children_.clear();
  params_.clear();
  childParamCount_ = 0;
  treeSize_ = 1;
  for (const TKavChildMorph& c : source.children_) {
    const int i = AddChildMorph(c.Morph->GetName());
    if (i >= 0) children_[static_cast<std::size_t>(i)].Value = c.Value;
  }
  for (const TKavDynamicParam& p : source.params_) {
    // Parameters go through AddDynamicParam, so the child index is worked out again by name; a
    // child that cannot be added leaves the parameter a fixed value or a range.
    const bool hasChild = p.ChildIndex >= 0 && p.ChildIndex < static_cast<int>(source.children_.size());
    const std::string child = hasChild ? source.children_[static_cast<std::size_t>(p.ChildIndex)].Morph->GetName() : "";
    AddDynamicParam(p.Target, p.FuncIndex, p.ParamIndex, p.MinValue, p.MaxValue, child);
  }
}

bool TKavMorph::Assign(const TKavBaseObject* source) {
  const auto* s = dynamic_cast<const TKavMorph*>(source);
  if (s == nullptr) return false;
  // Self-assignment returns at once, which matters because CopyFunctions and CopyParams clear
  // their lists first.
  if (s == this) return true;
  TKavBaseObject::Assign(source);
  dim_ = s->dim_;
  startTime_ = s->startTime_;
  timeShift_ = s->timeShift_;
  ParticleShift = s->ParticleShift;
  ViewportWidth = s->ViewportWidth;
  ViewportHeight = s->ViewportHeight;
  CameraDistance = s->CameraDistance;
  Position = s->Position;
  HasPosition = s->HasPosition;
  Scale = s->Scale;
  HasScale = s->HasScale;
  rotationAngle_ = s->rotationAngle_;
  rotationCos_ = s->rotationCos_;
  rotationSin_ = s->rotationSin_;
  rotationMatrix_ = s->rotationMatrix_;
  rotator_.Assign(&s->rotator_);
  HasRotation = s->HasRotation;
  CopyFunctions(*s);
  CopyParams(*s);
  return true;
}

// ---------------------------------------------------------------------------------
// Library

bool TKavMorphLib::Assign(const TKavBaseObject* source) {
  // The index is invalidated before the entries are replaced, so Find rebuilds instead of trusting
  // old positions.
  index_.Invalidate();
  return TKavStaticCollection::Assign(source);
}

TKavMorphLib& GlobalMorphsLibrary() {
  GlobalFunctionsLibrary();  // made first, so that it is freed after the morphs
  static TKavMorphLib lib;
  // The static local's initializer sets the library's name once, on the first call.
  static const bool named = (lib.SetName("GlobalMorphsLibrary"), true);
  (void)named;
  return lib;
}

int AddMorphToLib(TKavMorphLib* lib, std::unique_ptr<TKavMorph> morph) {
  if (lib == nullptr) throw TKavFxError("[AddMorphToLib]: Library reference is invalid");
  if (morph == nullptr) throw TKavFxError("[AddMorphToLib]: Morph reference is invalid");
  // For a duplicate name, the existing index is returned and the passed morph is destroyed when
  // the function returns.
  const int existing = lib->IndexOfName(morph->GetName());
  if (existing >= 0) return existing;
  return lib->Add(std::move(morph));
}

std::unique_ptr<TKavMorph> CreateMorph(std::string_view name, int dim, std::int32_t startTime, TKavMorphLib* morphLib,
                                       TKavMorphFuncLib* funcLib, std::string_view pattern) {
  auto m = std::make_unique<TKavMorph>(name, dim);
  m->SetStartTime(startTime);
  if (morphLib != nullptr) m->MorphLib = morphLib;
  if (funcLib != nullptr) m->FuncLib = funcLib;
  // SetRotationPattern ignores the pattern unless dim is 3.
  if (!pattern.empty()) m->SetRotationPattern(pattern);
  return m;
}

}  // namespace kav
