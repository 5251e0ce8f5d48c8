#pragma once
// Particle effects: the unit of animation that effect lists load, copy, run and draw.
//
// Using an effect (what an effect list does):
//
//   kav::TKavParticleEffect master;                // loaded once per "ef*.xml" file
//   master.Start(0);
//   master.LoadFromFile(path);                     // or LoadFromStream(archive stream),
//                                                  // or LoadFromXMLText(text); these raise
//                                                  // kav::TKavFxError on a bad file: catch,
//                                                  // drop the effect, log
//   auto e = std::make_unique<kav::TKavParticleEffect>();   // one running instance
//   e->Start(t); e->Assign(&master); e->Master = &master; e->Start(t);
//   e->OffsetX = x; e->OffsetY = y;
//   e->Reset();                                    // the initial particles
//   e->Update(t);
//   ... each frame: if (now > e->StartTime()) e->Update(now);
//                   if (e->Finished) drop it;
//   ... after the game clock stood still for d ms: e->ShiftTime(d);
//
// Nothing but the loaders raises: Start, Reset (= Initialize), Update and Assign are
// safe on any loaded effect. Times are unsigned milliseconds of game time;
// StartTime(), CurrentTime() and Elapsed() read the clock of the effect.
//
// Drawing data, read after Update:
//
//   for (int s = 0; s < e->SystemCount(); ++s) {
//     const kav::TKavParticleSystem& sys = *e->GetSystem(s);
//     sys.Resource()      picture name (<= 32 characters; may be empty or unknown)
//     sys.OutputMode, sys.FrameCount
//     for (int i = 0; i < sys.ParticleCount(); ++i) {
//       const kav::TKavParticle& p = *sys.GetParticle(i);
//       p.Position() (x, y)   p.Alpha()   p.Color() (x, y, z: red, green, blue)
//       p.ColorValue()   p.Frame() (rounded)   p.Size() (x, y)   p.HasSizeMorph()
//       p.HasRotation() / p.Rotation() (radians)
//       p.HasFramePerLine() / p.FramePerLine() (truncate it; may be 0 or negative)
//       p.HasDoNotSmoothTransform()
//     }
//   }
//
// Values come straight from the effect's content: positions and sizes may be huge,
// infinite or NaN for degenerate content (a 3D morph behind the camera), so the
// drawing code checks them before converting to pixels. The effect offset
// (OffsetX, OffsetY) is not included in Position().
//
// Game code may rewrite a path of its own instance: GetFunc(IndexOfFunc(name)),
// cast to TKavPiecewiseFunc, ClearPath, ApplyScript; then SetLifetime and Reset.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/KavBaseClasses.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavMorph.h"
#include "engine/fx/KavMorphFunc.h"
#include "engine/fx/KavParticle.h"
#include "engine/fx/KavParticleSystem.h"
#include "engine/fx/KavParticleTemplate.h"

namespace kav {

class TKavXMLTag;

class TKavParticleEffect : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavParticleEffect, TKavBaseObject)
 public:
  // An effect never holds more particles than this, whatever its systems say.
  static constexpr int kParticleLimit = 8192;

  TKavParticleEffect();
  ~TKavParticleEffect() override;

  // Loading. Each raises TKavFxError with the message of the first fault; the effect
  // is then half-built and is to be dropped.
  // "[TKavParticleEffect.LoadFromFile]: Invalid effect "<name>" XML file name "<path>""
  void LoadFromFile(const std::string& path);
  // From the stream's position to its end. "[TKavParticleEffect.LoadFromStream]:
  // Invalid effect "<name>" XML stream" when the stream is none or has nothing left.
  void LoadFromStream(const TKavMemoryStream* stream);
  void LoadFromXMLText(std::string_view text);
  // Builds the effect from a parsed document.
  void AnalyzeXML(const TKavXMLTag& document);

  // Running.
  void Start(std::uint32_t time);  // StartTime := CurrentTime := time; morphs start then
  // Reset: the morphs of the effect and the templates' morph copies draw their random
  // values, then every system makes its initial particles (in addition to those
  // alive).
  bool Initialize() override;
  bool Reset() { return Initialize(); }
  void Update(std::uint32_t time);  // one frame; a time before StartTime is ignored
  void SetLifetime(std::uint32_t ms);  // 4294967295: no lifetime
  // Moves every time the effect keeps d ms later (modulo 2^32): its start and current
  // time, the start times of its morphs and of the templates' morph copies, the
  // systems' emission clocks, and each particle's times and own morphs. An effect
  // updated at T, shifted by d and updated at T + d is where an unshifted one updated
  // at T would be. Nothing else changes: no morph is evaluated, no random value drawn.
  void ShiftTime(std::uint32_t d);
  std::uint32_t StartTime() const { return startTime_; }
  std::uint32_t CurrentTime() const { return currentTime_; }
  std::uint32_t Elapsed() const { return currentTime_ - startTime_; }
  int ParticleCount() const { return particleCount_; }  // after the last update
  int LiveParticleCount() const;                         // now, over all systems

  bool HasLifetime = false;
  std::uint32_t Lifetime = 0;  // ms
  bool HasMinParticles = false;
  std::int32_t MinParticles = 0;
  // Set by Update: the lifetime has passed, or no more than MinParticles particles
  // are left. The owner frees the effect.
  bool Finished = false;
  float OffsetX = 0.0f;
  float OffsetY = 0.0f;
  TKavParticleEffect* Master = nullptr;  // the master copy it was made from; not owned

  // Libraries.
  TKavMorphFuncLib& Functions() const { return *functions_; }
  TKavMorphLib& Morphs() const { return *morphs_; }
  TKavParticleTemplateLib& Templates() const { return *templates_; }
  TKavParticleSystemLib& Systems() const { return *systems_; }
  int IndexOfFunc(std::string_view name) const { return functions_->IndexOfName(name); }
  TKavMorphFunc* GetFunc(int index) const { return functions_->GetFunc(index); }
  int IndexOfMorph(std::string_view name) const { return morphs_->IndexOfName(name); }
  TKavMorph* GetMorph(int index) const { return morphs_->GetMorph(index); }
  int SystemCount() const { return systems_->Count(); }
  TKavParticleSystem* GetSystem(int index) const { return systems_->GetSystem(index); }
  int AddFunc(std::unique_ptr<TKavMorphFunc> func);
  int AddMorph(std::unique_ptr<TKavMorph> morph);
  // The template of that name (ignoring case), or a new one with the six
  // predefined parameters.
  int AddTemplate(std::string_view name);
  // The system of that name, or a new one using the template `templateName` (none
  // when there is no such template).
  int AddSystem(std::string_view name, std::string_view templateName);

  // Deep copy: shares nothing with the source. False when the source is no effect.
  bool Assign(const TKavBaseObject* source) override;

 private:
  void ReplaceLibraries();
  void ReadEffectAttributes(const TKavXMLTag& root);
  void ReadParticles(const TKavXMLTag& section);
  void ReadSystems(const TKavXMLTag& section);
  void ReadSystem(const TKavXMLTag& tag);
  void CopyMorphs(const TKavParticleEffect& source);
  void CopyTemplates(const TKavParticleEffect& source);
  void CopySystems(const TKavParticleEffect& source);

  std::uint32_t startTime_ = 0;
  std::uint32_t currentTime_ = 0;
  int particleCount_ = 0;
  // Declared in this order so that the systems go first and the functions last.
  std::unique_ptr<TKavMorphFuncLib> functions_;
  std::unique_ptr<TKavMorphLib> morphs_;
  std::unique_ptr<TKavParticleTemplateLib> templates_;
  std::unique_ptr<TKavParticleSystemLib> systems_;
};

}  // namespace kav
