#pragma once
// Morph functions: a time in milliseconds to a vector of Dim (1 to 3) numbers.
//
// Four kinds: constant, piecewise (a path of linear and cubic Bezier pieces written in
// the path-script language), periodic (a sine expression per coordinate) and
// parabolic (uniform acceleration). Functions live in libraries (TKavMorphFuncLib);
// morphs (KavMorph.h) refer to them or keep private copies.
//
// Malformed descriptions raise TKavFxError (KavFxErrors.h). The run-time paths
// (GetValue, TrySetParam) never raise.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/fx/KavFxNameIndex.h"
#include "engine/fx/KavFxVector.h"

namespace kav {

class TKavXMLTag;

// ---------------------------------------------------------------------------------
// The abstract function

class TKavMorphFunc : public TKavBaseObject {
 public:
  TKavMorphFunc() = default;

  std::string_view ClassName() const override { return "TKavMorphFunc"; }

  std::uint8_t Dim = 2;  // 1 to 3
  bool Clone = true;     // false once the function is in a library
  float Weight = 1.0f;   // its factor in every morph sum that uses it

  // Dim := dim for 1 to 3; other values are ignored.
  void SetDim(int dim);

  // The parameter index of a name ("Weight" -> 0 for every class). Raises
  // "[TKavMorphFunc.GetParamIdx]: Invalid <class> function "<name>" parameter "<param>""
  // for a name the class does not know.
  int GetParamIdx(std::string_view name) const;
  // Sets parameter `index` from `values` (one per coordinate; the first Dim are used).
  // Raises "[TKavMorpFunc.SetParam]: Invalid <class> function "<name>" parameter index N"
  // for an index the class does not know or an empty value list.
  void SetParam(int index, std::span<const float> values);
  void SetParamByName(std::string_view name, std::span<const float> values);
  // SetParam without raising: false where SetParam would raise (nothing changes).
  bool TrySetParam(int index, std::span<const float> values);

  // The value at a time; the coordinates beyond Dim are 0.
  virtual TKavVector GetValue(std::uint32_t time) const = 0;

  // Copies the name, Dim, Clone, Weight and the data of the kind; false when the
  // source is none or of another class.
  bool Assign(const TKavBaseObject* source) override;

 protected:
  // The class's own parameter names (1 and up); -1 for an unknown name.
  virtual int OwnParamIdx(std::string_view name) const = 0;
  // Sets an own parameter (index >= 1); false for an unknown index.
  virtual bool SetOwnParam(int index, std::span<const float> values) = 0;
  virtual void AssignData(const TKavMorphFunc& source) = 0;
  // Copies the first Dim values (as far as given) into v.
  void CopyValues(TKavVector& v, std::span<const float> values) const;
};

// ---------------------------------------------------------------------------------
// Constant

class TKavConstantFunc : public TKavMorphFunc {
  KAV_BASE_OBJECT(TKavConstantFunc, TKavMorphFunc)
 public:
  TKavVector Value;  // "Value" -> 1
  TKavVector GetValue(std::uint32_t time) const override;

 protected:
  int OwnParamIdx(std::string_view name) const override;
  bool SetOwnParam(int index, std::span<const float> values) override;
  void AssignData(const TKavMorphFunc& source) override;
};

// ---------------------------------------------------------------------------------
// Parabolic: StartPosition + StartVelocity t + Acceleration t^2, t in seconds

class TKavParabolicFunc : public TKavMorphFunc {
  KAV_BASE_OBJECT(TKavParabolicFunc, TKavMorphFunc)
 public:
  TKavVector StartPosition;  // "StartPosition" -> 1
  TKavVector StartVelocity;  // "StartVelocity" -> 2
  TKavVector Acceleration;   // "Acceleration" -> 3
  TKavVector GetValue(std::uint32_t time) const override;

 protected:
  int OwnParamIdx(std::string_view name) const override;
  bool SetOwnParam(int index, std::span<const float> values) override;
  void AssignData(const TKavMorphFunc& source) override;
};

// ---------------------------------------------------------------------------------
// Periodic: per coordinate g1 sin(a1 t + b1 [+ g3 sin(a3 t + b3)]) [* sin(a2 t + b2)] + c

struct TKavPeriodicTerm {
  bool HasFactor2 = false;
  bool HasInner = false;
  float g1 = 0, a1 = 0, b1 = 0, a2 = 0, b2 = 0, g3 = 0, a3 = 0, b3 = 0, c = 0;
};

class TKavPeriodicFunc : public TKavMorphFunc {
  KAV_BASE_OBJECT(TKavPeriodicFunc, TKavMorphFunc)
 public:
  TKavPeriodicFunc();  // x and y read sin(t), z is 0

  TKavPeriodicTerm Terms[3];

  // Sets coordinate `coord` (0 x, 1 y, 2 z) from an expression such as
  // "2*sin(3*t+1)*cos(t)+5". Raises "Open bracket not found in expression ...",
  // "Mismatching brackets in expression ...", "Invalid sine argument ..." and
  // conversion errors; the term is then left all zero.
  void SetExpression(int coord, std::string_view expression);
  TKavVector GetValue(std::uint32_t time) const override;

 protected:
  // "g1" 1, "a1" 2, "b1" 3, "a2" 4, "b2" 5, "g3" 6, "a3" 7, "b3" 8, "c" 9.
  int OwnParamIdx(std::string_view name) const override;
  bool SetOwnParam(int index, std::span<const float> values) override;
  void AssignData(const TKavMorphFunc& source) override;
};

// ---------------------------------------------------------------------------------
// Piecewise: a path of linear and Bezier pieces

struct TKavPathPiece {
  std::int32_t Duration = 1000;  // ms
  float Length = 0.0f;
  std::uint8_t Kind = 0;  // 0 linear, 1 Bezier
  TKavVector P0, P1, P2, P3;  // start, handles, end (a linear piece uses P0 and P3)
};

enum TKavPathEnding : std::uint8_t { kEndingStop = 0, kEndingLoop = 1, kEndingReverseStop = 2, kEndingReverse = 3 };

class TKavPiecewiseFunc : public TKavMorphFunc {
  KAV_BASE_OBJECT(TKavPiecewiseFunc, TKavMorphFunc)
 public:
  TKavPiecewiseFunc();
  ~TKavPiecewiseFunc() override;

  const std::vector<TKavPathPiece>& Pieces() const { return pieces_; }
  // The sum of the durations (clamped to the int32 range) and of the lengths.
  std::int32_t TotalDuration() const;
  float TotalLength() const;
  // Points counted by AddPiece: each end of a piece that meets no start or end of an
  // earlier piece.
  std::int32_t KeyPointCount() const { return keyPointCount_; }

  TKavVector FinalValue;                   // the value after a stop ending
  std::uint8_t Ending = kEndingStop;       // TKavPathEnding
  // Script settings, carried from statement to statement and kept between scripts.
  float Timing = 1.0f;  // seconds per leg; negative: a speed in units per ms
  float FirstAngle = 0.0f, SecondAngle = 0.0f;  // degrees
  float PosCorrectionFirst = 1.0f, PosCorrectionSecond = 1.0f;
  bool Bezier = true;

  // Removes every piece and puts the ending and the script settings back.
  void ClearPath();
  // Appends a piece from start to end with handles at the thirds and 1000 ms.
  int AddPiece(std::uint8_t kind, TKavVector start, TKavVector end);
  // Runs a path script (statements "Set", "Path", "Ending", each ended by ";").
  void ApplyScript(std::string_view text);
  // Recomputes the Bezier handles at key point `keyPoint` (1-based; angles in
  // radians). A key point the path does not have changes nothing.
  void UpdateHandles(int keyPoint, float inAngle, float outAngle, float inCorrection, float outCorrection);
  void SetPieceDuration(int index, std::int32_t ms);  // negative values count as 0
  void SetPieceSpeed(int index, float speed);         // duration := round(Length / speed)

  // The number of key points of the path (numbered as the key points are).
  int KeyPointTotal() const;
  TKavVector GetValue(std::uint32_t time) const override;

 protected:
  // Any name holding "[": the key point between "[" and "]" (1 and up).
  int OwnParamIdx(std::string_view name) const override;
  // Moves key point `index` and refreshes its handles; false on a path without that
  // key point.
  bool SetOwnParam(int index, std::span<const float> values) override;
  void AssignData(const TKavMorphFunc& source) override;

 private:
  struct TKeyPoint;
  class TEndpointIndex;

  TKavVector EvaluateAt(std::int64_t time) const;
  TKavVector EvaluatePiece(const TKavPathPiece& piece, float x) const;
  float PieceLength(const TKavPathPiece& piece) const;
  void RefreshLength(int index);
  void SumDurations() const;
  const std::vector<TKeyPoint>& KeyPoints() const;
  void BuildKeyPoints() const;
  void UpdateJoinedHandles(const TKeyPoint& k, float inAngle, float outAngle, float inCorr, float outCorr);
  void UpdateLoneHandle(const TKeyPoint& k, float angle, float correction);
  void PointsMoved();
  TEndpointIndex& Endpoints();

  std::vector<TKavPathPiece> pieces_;
  std::int32_t keyPointCount_ = 0;
  std::unique_ptr<TEndpointIndex> endpoints_;  // the starts and ends of the pieces
  bool endpointsDirty_ = false;
  // Derived data, made when first needed after a change.
  mutable float totalLength_ = 0.0f;
  mutable bool lengthsDirty_ = false;
  mutable std::vector<std::int64_t> ends_;  // cumulative end time of each piece
  mutable std::int64_t totalDuration_ = 0;
  mutable bool durationsDirty_ = false;
  mutable std::vector<TKeyPoint> keyPoints_;
  mutable bool keyPointsDirty_ = false;
};

// ---------------------------------------------------------------------------------
// Library

class TKavMorphFuncLib : public TKavStaticCollection {
  KAV_BASE_OBJECT(TKavMorphFuncLib, TKavStaticCollection)
 public:
  TKavMorphFunc* GetFunc(int index) const { return dynamic_cast<TKavMorphFunc*>(GetItem(index)); }
  // The first function of that name, ignoring case; -1 when none.
  int IndexOfName(std::string_view name) const { return index_.Find(*this, name); }
  bool Assign(const TKavBaseObject* source) override;

 private:
  TKavFxNameIndex index_;
};

// The library new morphs resolve function names in: "GlobalFunctionsLibrary".
TKavMorphFuncLib& GlobalFunctionsLibrary();

// ---------------------------------------------------------------------------------
// Free functions

// "(x, y, z)" or "x, y, z" with 1 to 3 numbers (missing ones 0). Raises
// "[StrToVect]: "<text>" string-to-vector convertation failed" for another count and
// the conversion error for a field that is no number.
TKavVector StrToVect(std::string_view text);
// A function from a <Function> element; nullptr when the tag is none or not named
// "Function". Raises on a malformed element.
std::unique_ptr<TKavMorphFunc> CreateMorphFuncByTag(const TKavXMLTag* tag);
// Puts the function into the library (Clone := false) unless one of that name is
// there already (the given function is then dropped); the index either way. Raises
// "[AddFuncToLib]: Library reference is invalid" / "Function reference is invalid".
int AddFuncToLib(TKavMorphFuncLib* lib, std::unique_ptr<TKavMorphFunc> func);

}  // namespace kav
