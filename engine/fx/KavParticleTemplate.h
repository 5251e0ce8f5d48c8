#pragma once
// Particle templates: which parameters a kind of particle has and which morph drives
// each one.
//
// Every template starts with six predefined parameters, in this order: "Position"
// (Dim 2), "Alpha" (1), "Color" (3), "ColorValue" (1), "Frame" (1), "Size" (2). The
// effect XML can redefine them and add others after them ("Rotation", "FramePerLine",
// "DoNotSmoothTransform" are read by the renderer). Names compare without regard to
// case.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/fx/KavFxNameIndex.h"
#include "engine/fx/KavFxVector.h"
#include "engine/fx/KavMorph.h"

namespace kav {

class TKavXMLTag;
class TKavParticle;
class TKavParticleEffect;
class TKavParticleSystem;

// Where a morph-valued InitMorph property takes its value from.
enum TKavInitSource : std::uint8_t {
  kSourceTree = 0,     // a morph of the parameter's morph tree
  kSourceEffect = 1,   // a morph of the effect's Morphs
  kSourceOwnMorph = 2  // the OwnMorph of an earlier InitMorph entry
};

struct TKavInitMorphProperty {
  std::int32_t Slot = kCodePosition;  // dynamic parameter index, or a SetParamValue code
  std::int32_t FuncIndex = -1;
  std::int32_t ParamIndex = -1;
  std::uint8_t Kind = kValueConstant;  // constant, random range, morph reference
  TKavVector MinValue, MaxValue;
  std::int32_t SourceIndex = -1;
  std::uint8_t SourceKind = kSourceTree;
  bool UseStartTime = false;  // "StartTime" given as "T": the morph starts with the particle
};

struct TKavInitMorph {
  std::int32_t MorphIndex = -1;
  bool InTree = false;  // MorphIndex indexes the morph tree, else the effect's Morphs
  std::unique_ptr<TKavMorph> OwnMorph;  // entries not in the tree: a copy shared by all particles
  std::vector<TKavInitMorphProperty> Properties;
};

struct TKavParamType {
  std::string Name;
  std::uint8_t Dim = 1;
  std::int32_t Morph = -1;  // index in the effect's Morphs, -1 for none
  bool ClonedMorph = false;
  std::vector<TKavInitMorph> InitMorphs;  // in application order
  bool HasLiveValue = false;
  TKavVector LiveMin, LiveMax;
  // The morph tree without its last entry (the parameter's own morph): the child
  // morphs of that morph, theirs before them.
  std::vector<TKavMorph*> TreeBase;
};

class TKavParticleTemplate : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavParticleTemplate, TKavBaseObject)
 public:
  static constexpr int kPosition = 0, kAlpha = 1, kColor = 2, kColorValue = 3, kFrame = 4, kSize = 5;

  TKavParticleTemplate();
  ~TKavParticleTemplate() override;

  TKavParticleEffect* Effect = nullptr;  // not owned

  const std::vector<TKavParamType>& Params() const { return params_; }
  // An existing parameter of that name is reused (Dim replaced, morph, cloning, live
  // box and InitMorphs cleared); otherwise one is appended. Dim is kept within 1..3.
  int AddParamType(std::string_view name, int dim);
  int IndexOfParamType(std::string_view name) const;  // ignoring case; -1 when none
  // Reads a <Parameter> element of a <Particle>. Raises on a malformed element.
  void AddParamTypeByTag(const TKavXMLTag* tag);

  // A new particle of this template for the system, created at `time`.
  std::unique_ptr<TKavParticle> CreateParticle(std::uint32_t time, TKavParticleSystem* system) const;
  // Every OwnMorph gets the effect's start time and is initialised.
  bool Initialize() override;
  // Moves the start time of every OwnMorph d ms later (modulo 2^32).
  void ShiftTime(std::uint32_t d);
  // Copies the parameters; OwnMorph copies are made with this template's effect's
  // libraries, and the morph trees are taken from that effect.
  bool Assign(const TKavBaseObject* source) override;

  // Indexes of the optional parameters the renderer reads; -1 when absent.
  int RotationParam() const { return rotation_; }
  int FramePerLineParam() const { return framePerLine_; }
  int DoNotSmoothTransformParam() const { return doNotSmooth_; }

 private:
  TKavMorph* EffectMorph(int index) const;
  TKavMorph* TreeMorph(const TKavParamType& p, TKavMorph* own, int index) const;
  void BuildTree(TKavParamType& p) const;
  void ApplyInitMorphs(const TKavParamType& p, TKavMorph* own, std::uint32_t time) const;
  TKavVector InitValue(const TKavParamType& p, const TKavInitMorphProperty& prop, TKavMorph* own,
                       std::uint32_t time) const;
  void RefreshOptionalParams();
  // XML (KavParticleTemplateXml.cpp)
  void ReadParameterChildren(const TKavXMLTag& tag, TKavParamType& p);
  void ReadLiveValue(std::string_view text, TKavParamType& p);
  void ReadInitMorph(const TKavXMLTag& tag, TKavParamType& p);
  TKavInitMorphProperty ReadInitProperty(const TKavXMLTag& tag, const TKavParamType& p, const TKavMorph& m);
  void ReadPropertyValue(std::string_view text, const TKavParamType& p, TKavInitMorphProperty& prop);
  int FindInTree(const TKavParamType& p, std::string_view name) const;

  std::vector<TKavParamType> params_;
  int rotation_ = -1, framePerLine_ = -1, doNotSmooth_ = -1;
};

class TKavParticleTemplateLib : public TKavStaticCollection {
  KAV_BASE_OBJECT(TKavParticleTemplateLib, TKavStaticCollection)
 public:
  TKavParticleTemplate* GetTemplate(int index) const { return dynamic_cast<TKavParticleTemplate*>(GetItem(index)); }
  int IndexOfName(std::string_view name) const { return index_.Find(*this, name); }
  bool Assign(const TKavBaseObject* source) override;

 private:
  TKavFxNameIndex index_;
};

// Puts InitMorph entries into application order: the entries with an OwnMorph first,
// each after those whose morph one of its properties names, then the tree entries by
// ascending tree index; properties that name the morph of an OwnMorph entry placed
// before them then read that entry's copy.
void OrderInitMorphs(std::vector<TKavInitMorph>& entries);

}  // namespace kav
