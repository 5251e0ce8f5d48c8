// Reading a particle parameter from its XML element:
//
//   <Parameter Name="Position" Dim="2" Morph="Fly" ClonedMorph="true">
//     <LiveValue>(0,0)-(800,600)</LiveValue>
//     <InitMorphs>
//       <InitMorph Name="Fly">
//         <Property Name="StartTime">T</Property>
//         <Property Name="Path1.Point[2]">(100,50)..(200,80)</Property>
//       </InitMorph>
//     </InitMorphs>
//   </Parameter>
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/fx/KavParticleTemplate.h"

namespace kav {

namespace {

// Every message carries the method's name as a prefix.
TKavFxError Error(const std::string& message) {
  return TKavFxError("[TKavParticleTemplate.AddParamTypeByTag]: " + message);
}

// Returns a reference into the tag's attribute, valid while the tag lives. A missing attribute
// raises, naming the element and the attribute.
const std::string& Required(const TKavXMLTag& tag, std::string_view attribute, std::string_view element) {
  const TKavParserAttribute* a = tag.GetAttributeByName(attribute);
  if (a == nullptr) throw Error("<" + std::string(element) + "> tag has no " + Quoted(attribute) + " attribute");
  return a->Value;
}

// The target of the property names "Position", "Rotation", "Scale", "StartTime"; -1
// for any other name.
int NamedTarget(std::string_view name) {
  // Matches case-sensitively, unlike parameter names. Any other name must have the form
  // "Function.Parameter".
  if (name == "Position") return kTargetPosition;
  if (name == "Rotation") return kTargetRotation;
  if (name == "Scale") return kTargetScale;
  if (name == "StartTime") return kTargetStartTime;
  return -1;
}

// The morph's dynamic parameter for that target, else the SetParamValue code.
int Slot(const TKavMorph& m, int target, int funcIndex, int paramIndex) {
  // Prefers a matching dynamic parameter index, which is 0 or more. Otherwise it returns a
  // negative code for a non-negative target, e.g. target 2 gives -3, so the two never collide.
  const auto& params = m.DynamicParams();
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].Target == target && params[i].FuncIndex == funcIndex && params[i].ParamIndex == paramIndex)
      return static_cast<int>(i);
  return -target - 1;
}

// Trimmed and case-insensitive. Any other text, including empty text, is false.
bool IsTrue(std::string_view text) { return SameTextAscii(Trim(text), "true"); }

}  // namespace

void TKavParticleTemplate::AddParamTypeByTag(const TKavXMLTag* tag) {
  if (tag == nullptr) return;
  if (tag->Name != "Parameter") throw Error("<Particle> tag contains invalid tag " + Quoted(tag->Name));
  const std::string& name = Required(*tag, "Name", "Parameter");
  // The raw Dim is passed on, and AddParamType clamps it to 1..3.
  const std::int32_t dim = FxStrToInt(Required(*tag, "Dim", "Parameter"));
  // The reference is taken after AddParamType, which may grow params_. Nothing below adds
  // parameters, so it stays valid.
  TKavParamType& p = params_[static_cast<std::size_t>(AddParamType(name, dim))];
  if (const TKavParserAttribute* morph = tag->GetAttributeByName("Morph")) {
    // Without an effect every Morph name is unknown and raises. The tree is built before the
    // children are read because tree lookups depend on it.
    p.Morph = Effect != nullptr ? Effect->IndexOfMorph(morph->Value) : -1;
    if (p.Morph < 0)
      throw Error("<Parameter> tag " + Quoted("Morph") + " attribute contains unknown Morph name " +
                  Quoted(morph->Value));
    BuildTree(p);
  }
  // An absent attribute keeps the false that AddParamType reset it to.
  if (const TKavParserAttribute* cloned = tag->GetAttributeByName("ClonedMorph")) p.ClonedMorph = IsTrue(cloned->Value);
  ReadParameterChildren(*tag, p);
  // Ordering runs after all entries exist, because it converts their effect-morph references into
  // earlier OwnMorph positions.
  OrderInitMorphs(p.InitMorphs);
}

void TKavParticleTemplate::ReadParameterChildren(const TKavXMLTag& tag, TKavParamType& p) {
  // Only LiveValue and InitMorphs are allowed. A later LiveValue overwrites an earlier one.
  for (const auto& child : tag.Tags) {
    if (child->Name == "LiveValue") {
      ReadLiveValue(Trim(child->Text), p);
    } else if (child->Name == "InitMorphs") {
      for (const auto& entry : child->Tags) {
        if (entry->Name != "InitMorph") throw Error("<InitMorphs> tag contains invalid tag " + Quoted(entry->Name));
        ReadInitMorph(*entry, p);
      }
    } else {
      throw Error("<Parameter> tag contains invalid tag <" + child->Name + ">");
    }
  }
}

// "(minimum)-(maximum)".
void TKavParticleTemplate::ReadLiveValue(std::string_view text, TKavParamType& p) {
  // Example: "(0,0)-(800,600)" gives at 4, a minimum of "(0,0)" and a maximum of "(800,600)",
  // starting at at+2. A text that begins with ")-(" is rejected.
  const std::size_t at = text.find(")-(");
  if (at == std::string_view::npos || at < 1)
    throw Error("<LiveValue> tag value " + Quoted(text) + " has invalid syntax");
  p.LiveMin = StrToVect(text.substr(0, at + 1));
  p.LiveMax = StrToVect(text.substr(at + 2));
  p.HasLiveValue = true;
}

int TKavParticleTemplate::FindInTree(const TKavParamType& p, std::string_view name) const {
  // Uses the same layout as TreeMorph, with the own morph at index TreeBase.size(). On repeated
  // names the first, deepest match wins.
  const TKavMorph* own = EffectMorph(p.Morph);
  if (own == nullptr) return -1;
  for (std::size_t i = 0; i <= p.TreeBase.size(); ++i) {
    const TKavMorph* m = i < p.TreeBase.size() ? p.TreeBase[i] : own;
    if (SameTextAscii(m->GetName(), name)) return static_cast<int>(i);
  }
  return -1;
}

void TKavParticleTemplate::ReadInitMorph(const TKavXMLTag& tag, TKavParamType& p) {
  const std::string& name = Required(tag, "Name", "InitMorph");
  TKavInitMorph entry;
  const TKavMorph* m = nullptr;
  // The tree is searched first, so a name found both in the tree and in the effect becomes a tree
  // entry.
  entry.MorphIndex = FindInTree(p, name);
  if (entry.MorphIndex >= 0) {
    entry.InTree = true;
    m = TreeMorph(p, EffectMorph(p.Morph), entry.MorphIndex);
  } else {
    entry.MorphIndex = Effect != nullptr ? Effect->IndexOfMorph(name) : -1;
    m = EffectMorph(entry.MorphIndex);
    if (m == nullptr)
      throw Error("<InitMorph> tag " + Quoted("Name") + " attribute contains unknown Morph name " + Quoted(name));
    // m is non-null, so Effect is too. The copy is wired to the effect's libraries before Assign.
    entry.OwnMorph = std::make_unique<TKavMorph>();
    entry.OwnMorph->FuncLib = &Effect->Functions();
    entry.OwnMorph->MorphLib = &Effect->Morphs();
    entry.OwnMorph->Assign(m);
  }
  for (const auto& child : tag.Tags) {
    if (child->Name != "Property") throw Error("<InitMorph> tag contains invalid tag <" + child->Name + ">");
    // Properties are resolved against m, the effect's morph, not against the copy.
    entry.Properties.push_back(ReadInitProperty(*child, p, *m));
  }
  p.InitMorphs.push_back(std::move(entry));
}

TKavInitMorphProperty TKavParticleTemplate::ReadInitProperty(const TKavXMLTag& tag, const TKavParamType& p,
                                                             const TKavMorph& m) {
  const std::string& name = Required(tag, "Name", "Property");
  const std::string_view text = Trim(tag.Text);
  TKavInitMorphProperty prop;
  const int target = NamedTarget(name);
  if (target >= 0) {
    prop.Slot = Slot(m, target, -1, -1);
    // Only StartTime with the text "T" restarts at the particle's time. Other StartTime texts are
    // read as values.
    prop.UseStartTime = target == kTargetStartTime && text == "T";
  } else {
    // Example: "Path1.Point[2]" has its dot at 5, giving function "Path1" and parameter
    // "Point[2]". A leading dot is rejected.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0)
      throw Error("<Property> tag " + Quoted("Name") + " attribute has invalid value " + Quoted(name));
    prop.FuncIndex = m.IndexOfFunc(std::string_view(name).substr(0, dot));
    if (prop.FuncIndex < 0)
      throw Error("<Property> tag " + Quoted("Name") + " attribute value " + Quoted(name) +
                  " contains unknown Function name");
    prop.ParamIndex = m.GetFunc(prop.FuncIndex)->GetParamIdx(std::string_view(name).substr(dot + 1));
    // A parameter index of 0 is treated as unknown, just like -1.
    if (prop.ParamIndex < 1)
      throw Error("<Property> tag " + Quoted("Name") + " attribute value " + Quoted(name) +
                  " contains unknown parameter name");
    prop.Slot = Slot(m, kTargetFuncParam, prop.FuncIndex, prop.ParamIndex);
  }
  ReadPropertyValue(text, p, prop);
  return prop;
}

// A morph of the tree, a morph of the effect, a random range, or a constant.
void TKavParticleTemplate::ReadPropertyValue(std::string_view text, const TKavParamType& p,
                                             TKavInitMorphProperty& prop) {
  // Order: morph tree, then the effect's morphs (only when not in the tree), then a range, then a
  // constant. Example: "Fly" names a morph, and "(100,50)..(200,80)" is a range.
  const int inTree = FindInTree(p, text);
  const int inEffect = inTree >= 0 || Effect == nullptr ? -1 : Effect->IndexOfMorph(text);
  if (inTree >= 0 || inEffect >= 0) {
    prop.Kind = kValueChild;
    prop.SourceKind = inTree >= 0 ? kSourceTree : kSourceEffect;
    prop.SourceIndex = inTree >= 0 ? inTree : inEffect;
    return;
  }
  const std::size_t range = text.find("..");
  // ".." counts only after at least three characters, as in "(1)..(2)". An earlier ".." is read as
  // a constant.
  if (range != std::string_view::npos && range >= 3) {
    prop.Kind = kValueRange;
    prop.MinValue = StrToVect(text.substr(0, range));
    prop.MaxValue = StrToVect(text.substr(range + 2));
  } else if (!prop.UseStartTime) {
    prop.Kind = kValueConstant;
    prop.MinValue = StrToVect(text);
  }
}

}  // namespace kav
