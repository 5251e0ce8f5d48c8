#pragma once
// One live particle: a value per parameter of its template, each moved by a morph
// (shared with the effect, or a private copy) or fixed.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/fx/KavFxVector.h"
#include "engine/fx/KavMorph.h"

namespace kav {

class TKavParticleSystem;
class TKavParticleTemplate;

struct TKavParticleParam {
  TKavMorph* Morph = nullptr;          // none for a fixed value
  std::unique_ptr<TKavMorph> Owned;    // set when the morph is the particle's own copy
  TKavVector Value;
};

class TKavParticle : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavParticle, TKavBaseObject)
 public:
  TKavParticle();
  ~TKavParticle() override;

  TKavParticleSystem* System = nullptr;  // not owned
  std::vector<TKavParticleParam> Params;  // one per parameter of the template, in order
  std::uint32_t StartTime = 0;
  std::uint32_t CurrentTime = 0;
  std::int32_t StaggerOffset = 0;  // ms ahead along the Position morph
  bool Dead = false;

  // StartTime := CurrentTime := time; the particle's own morphs start then too.
  void Start(std::uint32_t time);
  // A private Position morph takes the offset as its ParticleShift at once.
  void SetStaggerOffset(std::int32_t ms);
  // Moves StartTime, CurrentTime and the particle's own morphs d ms later (modulo 2^32).
  void ShiftTime(std::uint32_t d);
  // Moves every parameter that has a morph to `time`; leaving a live box kills.
  virtual void Update(std::uint32_t time);

  // What the renderer reads. Each is the parameter's current value; a parameter the
  // particle lacks reads as the fixed default.
  TKavVector Position() const;  // parameter 0, system position included
  float Alpha() const;          // parameter 1 x
  TKavVector Color() const;     // parameter 2
  float ColorValue() const;     // parameter 3 x
  int Frame() const;            // parameter 4 x, rounded
  TKavVector Size() const;      // parameter 5
  bool HasSizeMorph() const;
  std::uint32_t Age() const { return CurrentTime - StartTime; }
  int IndexOfParam(std::string_view name) const;  // ignoring case; -1 when none
  // The optional parameters the renderer reads ("Rotation", "FramePerLine",
  // "DoNotSmoothTransform"): present or not, and the x of the value.
  bool HasRotation() const;
  float Rotation() const;
  bool HasFramePerLine() const;
  float FramePerLine() const;
  bool HasDoNotSmoothTransform() const;
  float DoNotSmoothTransform() const;
  float ParamX(int index) const;  // 0 for an index the particle lacks

 private:
  const TKavParticleTemplate* Template() const;
  TKavVector ValueOr(int index, TKavVector fallback) const;
};

}  // namespace kav
