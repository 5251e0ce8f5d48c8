// Loading a particle effect from its XML description:
//
//   <ParticleEffect Name="Sparkles" Lifetime="2.5" MinParticles="0">
//     <Functions> <Function Name=".." Dim=".." Type="..">...</Function> </Functions>
//     <Morphs> <Morph Name=".." Dim="..">...</Morph> </Morphs>
//     <Particles> <Particle Name=".."> <Parameter .../> </Particle> </Particles>
//     <ParticleSystems>
//       <ParticleSystem Name=".." Template="..">
//         <Position>(400,300)</Position> <InitParticles>4</InitParticles> ...
//       </ParticleSystem>
//     </ParticleSystems>
//   </ParticleEffect>
#include <algorithm>
#include <filesystem>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavParticleEffect.h"

namespace kav {

namespace {

// Prefix of every error raised while analysing a parsed document.
constexpr std::string_view kAnalyze = "[TKavParticleEffect.AnalyzeXML]: ";

// Returns a reference into the parsed tag, valid only while the parser lives. Callers here copy it
// at once through CutTo32.
const std::string& Required(const TKavXMLTag& tag, std::string_view attribute, std::string_view element) {
  const TKavParserAttribute* a = tag.GetAttributeByName(attribute);
  if (a == nullptr)
    throw TKavFxError(std::string(kAnalyze) + "<" + std::string(element) + "> tag has no " + Quoted(attribute) +
                      " attribute");
  return a->Value;
}

// Count values are read as plain integers. Seconds values are converted to milliseconds.
enum class TFieldKind { Count, Seconds };

struct TSystemField {
  std::string_view Element;
  TFieldKind Kind;
  std::int32_t TKavParticleSystem::*Field;
};

// Table-driven reading for ReadSystem: each listed child element that is present overwrites the
// member it points to. Absent elements leave the system's current value.
constexpr TSystemField kSystemFields[] = {
    {"InitParticles", TFieldKind::Count, &TKavParticleSystem::InitParticles},
    {"MinParticles", TFieldKind::Count, &TKavParticleSystem::MinParticles},
    {"MaxParticles", TFieldKind::Count, &TKavParticleSystem::MaxParticles},
    {"ThrowInterval", TFieldKind::Seconds, &TKavParticleSystem::ThrowInterval},
    {"ParticlesPerThrow", TFieldKind::Count, &TKavParticleSystem::ParticlesPerThrow},
    {"EmissionInterval", TFieldKind::Seconds, &TKavParticleSystem::EmissionInterval},
    {"ThrowsPerEmission", TFieldKind::Count, &TKavParticleSystem::ThrowsPerEmission},
    {"MaxLifetime", TFieldKind::Seconds, &TKavParticleSystem::MaxLifetime},
    {"FrameCount", TFieldKind::Count, &TKavParticleSystem::FrameCount},
    {"OutputMode", TFieldKind::Count, &TKavParticleSystem::OutputMode},
};

// "/n": a share of the Position path's duration; otherwise seconds.
void ReadInitInterval(std::string_view text, TKavParticleSystem& s) {
  // Example: "/4" sets the by-path flag with divisor 4, which Reset turns into the Position path's
  // duration divided by 4. "0.25" sets InitInterval to its millisecond value.
  text = Trim(text);
  if (!text.empty() && text[0] == '/') {
    s.InitIntervalByPath = true;
    s.InitIntervalDivisor = FxStrToInt(text.substr(1));
  } else {
    s.InitInterval = FxSecondsToMs(text);
  }
}

}  // namespace

void TKavParticleEffect::LoadFromFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload of exists reports filesystem failures as false instead of throwing, so
  // they raise the same invalid-name error as a missing file.
  if (path.empty() || !std::filesystem::exists(path, ec))
    throw TKavFxError("[TKavParticleEffect.LoadFromFile]: Invalid effect " + Quoted(GetName()) + " XML file name " +
                      Quoted(path));
  TKavParser parser;
  parser.LoadFromFile(path);
  AnalyzeXML(parser);
}

void TKavParticleEffect::LoadFromStream(const TKavMemoryStream* stream) {
  // Parsing starts at the stream's current position, so a stream already read to its end is
  // rejected as empty.
  if (stream == nullptr || stream->Position >= stream->Size())
    throw TKavFxError("[TKavParticleEffect.LoadFromStream]: Invalid effect " + Quoted(GetName()) + " XML stream");
  TKavParser parser;
  parser.LoadFromMemory(stream->Data() + stream->Position, stream->Size() - stream->Position);
  AnalyzeXML(parser);
}

void TKavParticleEffect::LoadFromXMLText(std::string_view text) {
  TKavParser parser;
  parser.LoadFromString(text);
  AnalyzeXML(parser);
}

void TKavParticleEffect::AnalyzeXML(const TKavXMLTag& document) {
  const auto missing = [this](std::string_view what) {
    return TKavFxError(std::string(kAnalyze) + "Effect " + Quoted(GetName()) + " XML description has no <" +
                       std::string(what) + "> tag");
  };
  const TKavXMLTag* root = document.GetTagByName("ParticleEffect");
  if (root == nullptr) throw missing("ParticleEffect");
  ReadEffectAttributes(*root);
  // All four sections must exist, even when empty, before anything is added. They are then read in
  // dependency order: functions before the morphs that use them, and templates before the systems
  // that look them up by name.
  const TKavXMLTag* sections[4];
  static constexpr std::string_view kSections[4] = {"Functions", "Morphs", "Particles", "ParticleSystems"};
  for (int i = 0; i < 4; ++i)
    if ((sections[i] = root->GetTagByName(kSections[i])) == nullptr) throw missing(kSections[i]);
  for (const auto& f : sections[0]->Tags) AddFunc(CreateMorphFuncByTag(f.get()));
  // Morphs are created with the function library and the morph library as filled so far.
  for (const auto& m : sections[1]->Tags) AddMorph(CreateMorphByTag(m.get(), functions_.get(), morphs_.get()));
  ReadParticles(*sections[2]);
  ReadSystems(*sections[3]);
}

void TKavParticleEffect::ReadEffectAttributes(const TKavXMLTag& root) {
  const TKavParserAttribute* name = root.GetAttributeByName("Name");
  if (name == nullptr) throw TKavFxError(std::string(kAnalyze) + "Tag <ParticleEffect> has no " + Quoted("Name") + " attribute");
  SetName(name->Value);
  const TKavParserAttribute* lifetime = root.GetAttributeByName("Lifetime");
  // The attribute's presence alone sets HasLifetime. A negative duration is clamped to 0, so the
  // unsigned Lifetime cannot wrap. MinParticles keeps its sign.
  HasLifetime = lifetime != nullptr;
  if (lifetime != nullptr) Lifetime = static_cast<std::uint32_t>(std::max(FxSecondsToMs(lifetime->Value), 0));
  if (const TKavParserAttribute* minimum = root.GetAttributeByName("MinParticles")) {
    HasMinParticles = true;
    MinParticles = FxStrToInt(minimum->Value);
  }
}

void TKavParticleEffect::ReadParticles(const TKavXMLTag& section) {
  for (const auto& child : section.Tags) {
    // Non-Particle children are ignored. A repeated template name adds its parameters to the
    // existing template.
    if (child->Name != "Particle") continue;
    TKavParticleTemplate* t = templates_->GetTemplate(AddTemplate(CutTo32(Required(*child, "Name", "Particle"))));
    for (const auto& parameter : child->Tags) t->AddParamTypeByTag(parameter.get());
  }
}

void TKavParticleEffect::ReadSystems(const TKavXMLTag& section) {
  for (const auto& child : section.Tags)
    if (child->Name == "ParticleSystem") ReadSystem(*child);
}

void TKavParticleEffect::ReadSystem(const TKavXMLTag& tag) {
  // Names are cut to 32 characters before the lookup, so two systems that differ only after that
  // share one entry.
  const std::string name = CutTo32(Required(tag, "Name", "ParticleSystem"));
  const std::string templateName = CutTo32(Required(tag, "Template", "ParticleSystem"));
  // A repeated system name returns the existing system, so a second tag overrides fields of the
  // first. Its Template attribute then has no effect.
  TKavParticleSystem& s = *systems_->GetSystem(AddSystem(name, templateName));
  if (const TKavXMLTag* e = tag.GetTagByName("Position")) s.Position = StrToVect(e->Text);
  if (const TKavXMLTag* e = tag.GetTagByName("InitInterval")) ReadInitInterval(e->Text, s);
  if (const TKavXMLTag* e = tag.GetTagByName("Resource")) s.SetResource(e->Text);
  for (const TSystemField& f : kSystemFields)
    if (const TKavXMLTag* e = tag.GetTagByName(f.Element))
      s.*f.Field = f.Kind == TFieldKind::Count ? FxStrToInt(e->Text) : FxSecondsToMs(e->Text);
}

}  // namespace kav
