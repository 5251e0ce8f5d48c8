// The abstract morph function, the constant and parabolic kinds, the function library
// and the free functions of the unit. The periodic kind is in KavPeriodicFunc.cpp, the
// piecewise kind in KavPiecewiseFunc.cpp and its script language in KavPathScript.cpp.
#include "engine/fx/KavMorphFunc.h"

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"

namespace kav {

// ---------------------------------------------------------------------------------
// TKavMorphFunc

void TKavMorphFunc::SetDim(int dim) {
  if (dim >= 1 && dim <= 3) Dim = static_cast<std::uint8_t>(dim);
}

// "Weight" is matched before the subclass is asked, so it is index 0 for every kind. A subclass
// answer is accepted only from 1 up, so an OwnParamIdx result of 0 or -1 raises here rather than
// being taken as Weight.
int TKavMorphFunc::GetParamIdx(std::string_view name) const {
  if (name == "Weight") return 0;
  const int index = OwnParamIdx(name);
  if (index < 1)
    throw TKavFxError("[TKavMorphFunc.GetParamIdx]: Invalid " + std::string(ClassName()) + " function " +
                      Quoted(GetName()) + " parameter " + Quoted(name));
  return index;
}

// An empty span fails even for Weight, because values[0] must exist. Negative indices fail without
// reaching the subclass. Index 0 is handled here, so SetOwnParam only ever sees indices of 1 and
// up.
bool TKavMorphFunc::TrySetParam(int index, std::span<const float> values) {
  if (values.empty() || index < 0) return false;
  if (index == 0) {
    Weight = values[0];
    return true;
  }
  return SetOwnParam(index, values);
}

void TKavMorphFunc::SetParam(int index, std::span<const float> values) {
  if (!TrySetParam(index, values))
    throw TKavFxError("[TKavMorpFunc.SetParam]: Invalid " + std::string(ClassName()) + " function " +
                      Quoted(GetName()) + " parameter index " + IntToStr(index));
}

// An unknown name raises from GetParamIdx before anything is written. A known name with an empty
// span then raises from SetParam, so a failed call never changes the function.
void TKavMorphFunc::SetParamByName(std::string_view name, std::span<const float> values) {
  SetParam(GetParamIdx(name), values);
}

// Comparing ClassName, not just the dynamic_cast, rejects a source of another kind, such as a
// constant from a parabolic function. That is what lets each AssignData static_cast its source.
// Self-assignment returns true before the base copies the name.
bool TKavMorphFunc::Assign(const TKavBaseObject* source) {
  const auto* other = dynamic_cast<const TKavMorphFunc*>(source);
  if (other == nullptr || other->ClassName() != ClassName()) return false;
  if (other == this) return true;
  TKavBaseObject::Assign(source);
  Dim = other->Dim;
  Clone = other->Clone;
  Weight = other->Weight;
  AssignData(*other);
  return true;
}

// Only min(Dim, values.size()) coordinates are written and the rest keep their old values. For
// example, Dim 3 with values {5, 6} sets x=5 and y=6 and leaves z as it was.
void TKavMorphFunc::CopyValues(TKavVector& v, std::span<const float> values) const {
  const std::size_t n = std::min<std::size_t>(Dim, values.size());
  for (std::size_t i = 0; i < n; ++i) v[static_cast<int>(i)] = values[i];
}

// ---------------------------------------------------------------------------------
// Constant

TKavVector TKavConstantFunc::GetValue(std::uint32_t) const { return CutToDim(Value, Dim); }

int TKavConstantFunc::OwnParamIdx(std::string_view name) const { return name == "Value" ? 1 : -1; }

bool TKavConstantFunc::SetOwnParam(int index, std::span<const float> values) {
  if (index != 1) return false;
  CopyValues(Value, values);
  return true;
}

// The static_cast relies on Assign having already checked that the source has this class's
// ClassName.
void TKavConstantFunc::AssignData(const TKavMorphFunc& source) {
  Value = static_cast<const TKavConstantFunc&>(source).Value;
}

// ---------------------------------------------------------------------------------
// Parabolic

TKavVector TKavParabolicFunc::GetValue(std::uint32_t time) const {
  // Milliseconds become seconds and the sum is taken in double before narrowing. At time 2000, t =
  // 2, so x = StartPosition.x + 2 StartVelocity.x + 4 Acceleration.x.
  const double t = time * 0.001;
  TKavVector r;
  // The cap of 3 keeps r[i] inside the vector even when the public Dim field was written directly
  // rather than through SetDim. Coordinates past Dim keep r's initial values.
  for (int i = 0; i < std::min<int>(Dim, 3); ++i)
    r[i] = static_cast<float>(StartPosition[i] + StartVelocity[i] * t + Acceleration[i] * t * t);
  return r;
}

int TKavParabolicFunc::OwnParamIdx(std::string_view name) const {
  if (name == "StartPosition") return 1;
  if (name == "StartVelocity") return 2;
  if (name == "Acceleration") return 3;
  return -1;
}

bool TKavParabolicFunc::SetOwnParam(int index, std::span<const float> values) {
  // The array lists the fields in the order OwnParamIdx numbers them, so index 1 to 3 maps to
  // element index-1. The range check comes before any indexing.
  TKavVector* targets[] = {&StartPosition, &StartVelocity, &Acceleration};
  if (index < 1 || index > 3) return false;
  CopyValues(*targets[index - 1], values);
  return true;
}

void TKavParabolicFunc::AssignData(const TKavMorphFunc& source) {
  const auto& s = static_cast<const TKavParabolicFunc&>(source);
  StartPosition = s.StartPosition;
  StartVelocity = s.StartVelocity;
  Acceleration = s.Acceleration;
}

// ---------------------------------------------------------------------------------
// Library

bool TKavMorphFuncLib::Assign(const TKavBaseObject* source) {
  // The name index is invalidated before the items are replaced, so lookups do not answer from the
  // former contents.
  index_.Invalidate();
  return TKavStaticCollection::Assign(source);
}

TKavMorphFuncLib& GlobalFunctionsLibrary() {
  // A function-local static is built on first use. The comma expression in the second static runs
  // SetName only once, when `named` is initialised, so later calls never rename the library.
  static TKavMorphFuncLib lib;
  static const bool named = (lib.SetName("GlobalFunctionsLibrary"), true);
  (void)named;
  return lib;
}

// ---------------------------------------------------------------------------------
// Free functions

TKavVector StrToVect(std::string_view text) {
  std::vector<std::string> parts;
  int count = 3;
  // count goes in as 3 and is checked afterwards as the number of fields. A text with none, or
  // with more than three, is rejected.
  SplitString(Trim(text), ',', parts, true, count);
  if (count < 1 || count > 3)
    throw TKavFxError("[StrToVect]: " + Quoted(text) + " string-to-vector convertation failed");
  TKavVector v;
  // Fields past count keep the vector's initial values, so "1, 2" yields x=1 and y=2.
  for (int i = 0; i < count; ++i) v[i] = FxStrToFloat(parts[static_cast<std::size_t>(i)]);
  return v;
}

namespace {

// Type names are compared exactly, so "Constant" with a capital letter raises.
std::unique_ptr<TKavMorphFunc> NewFunctionOfType(std::string_view type) {
  if (type == "constant") return std::make_unique<TKavConstantFunc>();
  if (type == "piecewise") return std::make_unique<TKavPiecewiseFunc>();
  if (type == "periodic") return std::make_unique<TKavPeriodicFunc>();
  if (type == "parabolic") return std::make_unique<TKavParabolicFunc>();
  throw TKavFxError("[CreateMorphFuncByTag]: Invalid <Function> tag " + Quoted("Type") + " attribute value");
}

const TKavParserAttribute& RequiredAttribute(const TKavXMLTag& tag, std::string_view name) {
  const TKavParserAttribute* a = tag.GetAttributeByName(name);
  if (a == nullptr)
    throw TKavFxError("[CreateMorphFuncByTag]: <Function> tag has no " + Quoted(name) + " attribute");
  return *a;
}

// Sets a vector-valued parameter from the first child of that name, when present.
void VectorFromChild(TKavMorphFunc& f, const TKavXMLTag& tag, std::string_view child, TKavVector& target) {
  // The vector is cut to the function's Dim, so this must run after SetDim. For example, "(1,2,3)"
  // on a Dim-2 function keeps only x and y.
  if (const TKavXMLTag* c = tag.GetTagByName(child)) target = CutToDim(StrToVect(c->Text), f.Dim);
}

// Children that are absent leave the kind's constructed defaults in place; for instance, a
// periodic function keeps sin(t) for a coordinate without its XParam/YParam tag.
void FillFromChildren(TKavMorphFunc& f, const TKavXMLTag& tag) {
  if (auto* c = dynamic_cast<TKavConstantFunc*>(&f)) {
    VectorFromChild(f, tag, "Value", c->Value);
  } else if (auto* p = dynamic_cast<TKavPiecewiseFunc*>(&f)) {
    if (const TKavXMLTag* s = tag.GetTagByName("Script")) p->ApplyScript(s->Text);
  } else if (auto* q = dynamic_cast<TKavPeriodicFunc*>(&f)) {
    static constexpr std::string_view kNames[3] = {"XParam", "YParam", "ZParam"};
    for (int i = 0; i < 3; ++i)
      if (const TKavXMLTag* s = tag.GetTagByName(kNames[i])) q->SetExpression(i, s->Text);
  } else if (auto* b = dynamic_cast<TKavParabolicFunc*>(&f)) {
    VectorFromChild(f, tag, "StartPosition", b->StartPosition);
    VectorFromChild(f, tag, "StartVelocity", b->StartVelocity);
    VectorFromChild(f, tag, "Acceleration", b->Acceleration);
  }
}

}  // namespace

// Name is optional, while Dim and Type are required, and Dim is read first, so a missing Dim
// raises before a missing Type. A Dim outside 1 to 3 is ignored by SetDim and the default of 2
// stays.
std::unique_ptr<TKavMorphFunc> CreateMorphFuncByTag(const TKavXMLTag* tag) {
  if (tag == nullptr || tag->Name != "Function") return nullptr;
  const TKavParserAttribute* name = tag->GetAttributeByName("Name");
  const std::int32_t dim = FxStrToInt(RequiredAttribute(*tag, "Dim").Value);
  std::unique_ptr<TKavMorphFunc> f = NewFunctionOfType(RequiredAttribute(*tag, "Type").Value);
  if (name != nullptr) f->SetName(name->Value);
  f->SetDim(dim);
  FillFromChildren(*f, *tag);
  return f;
}

// Clone is cleared only on the function actually inserted. When the name is already in the
// library, the given function is destroyed on return and the existing index is returned.
int AddFuncToLib(TKavMorphFuncLib* lib, std::unique_ptr<TKavMorphFunc> func) {
  if (lib == nullptr) throw TKavFxError("[AddFuncToLib]: Library reference is invalid");
  if (func == nullptr) throw TKavFxError("[AddFuncToLib]: Function reference is invalid");
  const int existing = lib->IndexOfName(func->GetName());
  if (existing >= 0) return existing;
  func->Clone = false;
  return lib->Add(std::move(func));
}

}  // namespace kav
