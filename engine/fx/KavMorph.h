#pragma once
// Morphs: a game time to the value of one particle parameter.
//
// A morph sums its functions (each times its Weight) at tau = T + TimeShift +
// ParticleShift - StartTime, then applies an optional scale, rotation (an angle in 1D
// and 2D, a TKavRotator chain in 3D) and translation. Position, rotation, scale, time
// shift and function parameters can come from constants, from random ranges drawn at
// every Initialize, or from the current value of a child morph.
//
// Functions are resolved by name in FuncLib and child morphs in MorphLib (the global
// libraries until an effect gives its own). A morph owns only its private copies of
// functions (AddClonedFunc); child morphs are never owned.
//
// Loading raises TKavFxError (KavFxErrors.h); evaluation and Initialize never raise.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/fx/KavFxNameIndex.h"
#include "engine/fx/KavFxVector.h"
#include "engine/fx/KavMorphFunc.h"
#include "engine/fx/KavRotator.h"

namespace kav {

class TKavXMLTag;
class TKavMorphLib;

// Targets of a dynamic parameter and the SetParamValue codes that address them.
enum TKavMorphTarget : std::uint8_t {
  kTargetPosition = 0,
  kTargetRotation = 1,
  kTargetScale = 2,
  kTargetStartTime = 3,
  kTargetFuncParam = 4,
};
inline constexpr int kCodePosition = -1, kCodeRotation = -2, kCodeScale = -3, kCodeStartTime = -4,
                     kCodeFuncParam = -5;

enum TKavValueKind : std::uint8_t { kValueConstant = 0, kValueRange = 1, kValueChild = 2 };

struct TKavDynamicParam {
  std::uint8_t Target = kTargetPosition;
  std::int32_t FuncIndex = -1;   // target 4: index in Functions
  std::int32_t ParamIndex = -1;  // target 4: the function's parameter index
  std::uint8_t Kind = kValueConstant;
  TKavVector MinValue;  // the value of a constant
  TKavVector MaxValue;
  std::int32_t ChildIndex = -1;  // index in ChildMorphs, -1 when none
};

struct TKavChildMorph {
  class TKavMorph* Morph = nullptr;  // in MorphLib, not owned
  TKavVector Value;                 // its last value
};

class TKavMorph : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavMorph, TKavBaseObject)
 public:
  // The most morphs one evaluation may involve: this one and its child morphs,
  // theirs and so on, counted again where shared. Keeps a value's cost bounded
  // whatever the content says.
  static constexpr int kMaxTreeSize = 256;

  TKavMorph();
  TKavMorph(std::string_view name, int dim);
  ~TKavMorph() override;

  int Dim() const { return dim_; }
  // Ignores 0, values above 3 and the current value. 3 resets the rotator to
  // X[1];Y[2];Z[3] and takes its matrix.
  void SetDim(int dim);

  std::int32_t StartTime() const { return startTime_; }
  std::int32_t TimeShift() const { return timeShift_; }
  // Set the field, and when the morph has dynamic parameters that of every child
  // morph (recursively).
  void SetStartTime(std::int32_t ms);
  void SetTimeShift(std::int32_t ms);
  // Moves the start time d ms later, modulo 2^32 like every game time. Unlike
  // SetStartTime it leaves the child morphs alone: whoever moves a whole effect in time
  // moves each of its morphs exactly once.
  void ShiftStartTime(std::uint32_t d);
  std::int32_t ParticleShift = 0;  // written by the particle code

  TKavMorphFuncLib* FuncLib;  // where function names are resolved
  TKavMorphLib* MorphLib;     // where child morph names are resolved

  TKavVector Position;
  bool HasPosition = false;
  TKavVector Scale{1.0f, 1.0f, 1.0f};
  bool HasScale = false;
  float RotationAngle() const { return rotationAngle_; }  // radians, 1D and 2D
  const TKavMatrix& RotationMatrix() const { return rotationMatrix_; }  // 3D
  const TKavRotator& Rotator() const { return rotator_; }
  bool HasRotation = false;
  std::int32_t ViewportWidth = 400;  // half the viewport, pixels
  std::int32_t ViewportHeight = 300;
  float CameraDistance = 720.0f;

  // Only for Dim 3: the rotator's pattern; HasRotation := the rotator has items.
  void SetRotationPattern(std::string_view text);

  // Functions
  int FuncCount() const { return static_cast<int>(functions_.size()); }
  TKavMorphFunc* GetFunc(int index) const;  // nullptr outside the list
  bool IsFuncCloned(int index) const;       // a private copy owned by this morph
  // Appends a reference; -1 when the function is none or of another Dim.
  int AddFunc(TKavMorphFunc* func);
  // Appends a private copy (Clone true); -1 when the function is none or of another Dim.
  int AddClonedFunc(const TKavMorphFunc* func);
  int AddFuncByName(std::string_view name);        // -1 when FuncLib has no such function
  int AddClonedFuncByName(std::string_view name);  // the same, as a copy
  int IndexOfFunc(std::string_view name) const;    // ignoring case; -1 when none

  // Dynamic parameters and child morphs
  const std::vector<TKavDynamicParam>& DynamicParams() const { return params_; }
  const std::vector<TKavChildMorph>& ChildMorphs() const { return children_; }
  int ChildParamCount() const { return childParamCount_; }
  // The entry for that morph of MorphLib (an existing one first); -1 when the name is
  // empty or unknown, and when taking it would make the morph tree circular or larger
  // than kMaxTreeSize.
  int AddChildMorph(std::string_view name);
  // Whether AddChildMorph(name) would find or add an entry.
  bool CanAddChildMorph(std::string_view name) const;
  int AddDynamicParam(int target, int funcIndex, int paramIndex, TKavVector minValue, TKavVector maxValue,
                      std::string_view childName);

  void SetPosition(TKavVector v);
  void SetScale(TKavVector v);
  // Dim 3: the rotator's parameters; otherwise RotationAngle := v.x. Sets HasRotation.
  void SetRotation(TKavVector v);
  // Code -1 position, -2 rotation, -3 scale, -4 TimeShift := round(v.x * 1000),
  // -5 parameter paramIndex of function funcIndex; a code >= 0 acts as the target of
  // that dynamic parameter. Raises the function's SetParam error.
  void SetParamValue(int code, TKavVector v, int funcIndex = -1, int paramIndex = -1);
  // The same without raising (an invalid function parameter is skipped).
  void ApplyParamValue(int code, TKavVector v, int funcIndex = -1, int paramIndex = -1);

  // XML loading.
  void AddFuncByTag(const TKavXMLTag* tag);
  void AddParamByTag(const TKavXMLTag* tag);

  // Reset: initialises the child morphs and takes their values, draws the random
  // ranges and applies every dynamic parameter.
  bool Initialize() override;
  // Evaluates the child morphs at the time and applies their values.
  void UpdateChildParams(std::uint32_t time);

  float GetValue1(std::uint32_t time);
  TKavVector GetValue2(std::uint32_t time);  // z is 0
  TKavVector GetValue3(std::uint32_t time);
  // The value by the morph's own Dim (the coordinates beyond it 0).
  TKavVector GetValue(std::uint32_t time);
  // GetValue3 seen through a camera at CameraDistance: (x k + ViewportWidth,
  // ViewportHeight - y k) with k = CameraDistance / (CameraDistance + z).
  TKavVector GetProjectedValue(std::uint32_t time);

  // Copies everything; functions are taken by name from this morph's FuncLib (private
  // copies are copied from the source's copies) and child morphs by name from its
  // MorphLib.
  bool Assign(const TKavBaseObject* source) override;

 private:
  struct TFuncRef {
    TKavMorphFunc* Func = nullptr;
    std::unique_ptr<TKavMorphFunc> Owned;  // set for private copies
  };

  void ApplyTarget(int target, TKavVector v, int funcIndex, int paramIndex, bool raise);
  TKavVector DrawValue(const TKavDynamicParam& p) const;
  bool SubtreeHolds(const TKavMorph* wanted, int& budget) const;
  void VectorProperty(int target, int funcIndex, int paramIndex, std::string_view text);
  void FunctionProperty(std::string_view name, std::string_view text);
  void CopyFunctions(const TKavMorph& source);
  void CopyParams(const TKavMorph& source);

  int dim_ = 2;
  std::int32_t startTime_ = 0;
  std::int32_t timeShift_ = 0;
  float rotationAngle_ = 0.0f;
  float rotationCos_ = 1.0f, rotationSin_ = 0.0f;
  TKavMatrix rotationMatrix_;
  TKavRotator rotator_;
  std::vector<TFuncRef> functions_;
  std::vector<TKavDynamicParam> params_;
  std::vector<TKavChildMorph> children_;
  int childParamCount_ = 0;
  int treeSize_ = 1;  // this morph and its child morphs, counted again where shared
};

class TKavMorphLib : public TKavStaticCollection {
  KAV_BASE_OBJECT(TKavMorphLib, TKavStaticCollection)
 public:
  TKavMorph* GetMorph(int index) const { return dynamic_cast<TKavMorph*>(GetItem(index)); }
  int IndexOfName(std::string_view name) const { return index_.Find(*this, name); }
  TKavMorph* FindMorph(std::string_view name) const { return GetMorph(IndexOfName(name)); }
  bool Assign(const TKavBaseObject* source) override;

 private:
  TKavFxNameIndex index_;
};

// The library new morphs resolve child morph names in: "GlobalMorphsLibrary".
TKavMorphLib& GlobalMorphsLibrary();

// A morph from a <Morph> element (Name, Dim, StartTime; Functions and Properties);
// nullptr when the tag is none or not named "Morph". Raises on a malformed element.
std::unique_ptr<TKavMorph> CreateMorphByTag(const TKavXMLTag* tag, TKavMorphFuncLib* funcLib, TKavMorphLib* morphLib);
// Puts the morph into the library unless one of that name is there (the given morph
// is then dropped); the index either way. Raises "[AddMorphToLib]: Library reference
// is invalid" / "[AddMorphToLib]: Morph reference is invalid".
int AddMorphToLib(TKavMorphLib* lib, std::unique_ptr<TKavMorph> morph);
// A morph with that name, Dim and StartTime, the given libraries (nullptr keeps the
// global ones) and, when not empty, the rotation pattern.
std::unique_ptr<TKavMorph> CreateMorph(std::string_view name, int dim, std::int32_t startTime, TKavMorphLib* morphLib,
                                       TKavMorphFuncLib* funcLib, std::string_view pattern);

}  // namespace kav
