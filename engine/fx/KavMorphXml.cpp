// Reading a morph from its XML element:
//
//   <Morph Name="Fly" Dim="2" StartTime="0">
//     <Functions><Function Name="Path1" Clone="true" Weight="1"/></Functions>
//     <Properties>
//       <Property Name="Position">(10,20)..(30,40)</Property>
//       <Property Name="Path1.Point[2]">Wobble</Property>
//     </Properties>
//   </Morph>
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavFxErrors.h"
#include "engine/fx/KavMorph.h"

namespace kav {

namespace {

// The prefix names the caller and the element for the message. The returned reference points into
// the tag's attribute and is valid only while the tag lives.
const std::string& RequiredAttribute(const TKavXMLTag& tag, std::string_view name, std::string_view prefix) {
  const TKavParserAttribute* a = tag.GetAttributeByName(name);
  if (a == nullptr) throw TKavFxError(std::string(prefix) + " tag has no " + Quoted(name) + " attribute");
  return a->Value;
}

// Only "true", in any ASCII case and with surrounding spaces, counts; "1" or "yes" give false.
bool IsTrue(std::string_view text) { return SameTextAscii(Trim(text), "true"); }

}  // namespace

void TKavMorph::AddFuncByTag(const TKavXMLTag* tag) {
  if (tag == nullptr) return;
  if (tag->Name != "Function")
    throw TKavFxError("[TKavMorph.AddFuncByTag]: <Functions> tag contains invalid child tag <" + tag->Name + ">");
  const std::string& name = RequiredAttribute(*tag, "Name", "[TKavMorph.AddFuncByTag]: <Function>");
  const TKavParserAttribute* clone = tag->GetAttributeByName("Clone");
  // An unknown function name yields -1, and the tag is skipped without raising, including its
  // Weight. With a private copy, the Weight below changes only this morph. With a reference, it
  // changes the library function for every morph that uses it.
  const int index = clone != nullptr && IsTrue(clone->Value) ? AddClonedFuncByName(name) : AddFuncByName(name);
  if (index < 0) return;
  if (const TKavParserAttribute* weight = tag->GetAttributeByName("Weight"))
    GetFunc(index)->Weight = FxStrToFloat(weight->Value);
}

void TKavMorph::AddParamByTag(const TKavXMLTag* tag) {
  if (tag == nullptr) return;
  if (tag->Name != "Property")
    throw TKavFxError("[TKavMorph.AddParamByTag]: Morph + " + Quoted(GetName()) +
                      " <Properties> tag contains invalid tag " + Quoted(tag->Name));
  const std::string& name = RequiredAttribute(*tag, "Name", "[TKavMorph.AddParamByTag]: <Property>");
  const std::string_view text = Trim(tag->Text);
  // The fixed names are tried first, and any other name is read as "Function.Parameter".
  if (name == "Position") return VectorProperty(kTargetPosition, -1, -1, text);
  if (name == "Rotation") return VectorProperty(kTargetRotation, -1, -1, text);
  if (name == "Scale") return VectorProperty(kTargetScale, -1, -1, text);
  if (name == "StartTime") return VectorProperty(kTargetStartTime, -1, -1, text);
  if (name == "RotationPattern") return SetRotationPattern(text);
  if (name == "ViewportWidth") {
    // The element gives the full size and the field keeps half of it, with integer division: "800"
    // gives 400 and "801" also gives 400.
    ViewportWidth = FxStrToInt(text) / 2;
  } else if (name == "ViewportHeight") {
    ViewportHeight = FxStrToInt(text) / 2;
  } else if (name == "CameraDistance") {
    CameraDistance = FxStrToFloat(text);
  } else {
    FunctionProperty(name, text);
  }
}

// "Function.Parameter": a parameter of one of this morph's functions.
void TKavMorph::FunctionProperty(std::string_view name, std::string_view text) {
  // The split is at the first dot, so "Path1.Point[2]" names function "Path1" and parameter
  // "Point[2]". A leading dot would leave the function name empty and is rejected.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0)
    throw TKavFxError("[TKavMorph.AddParamByTag]: <Property> tag " + Quoted("Name") + " attribute has invalid value " +
                      Quoted(name));
  const std::string_view funcName = name.substr(0, dot);
  const int f = IndexOfFunc(funcName);
  if (f < 0)
    throw TKavFxError("[TKavMorph.AddParamByTag]: <Property> tag " + Quoted("Name") +
                      " attribute value contains unknown Function name " + Quoted(funcName));
  // GetParamIdx raises for a parameter name the function's kind does not know.
  const int param = GetFunc(f)->GetParamIdx(name.substr(dot + 1));
  VectorProperty(kTargetFuncParam, f, param, text);
}

// A child morph's name, a random range "min..max", or a constant applied at once.
void TKavMorph::VectorProperty(int target, int funcIndex, int paramIndex, std::string_view text) {
  // A text naming a morph in MorphLib is always taken as a child morph and never parsed as a
  // vector. The tree check raises here instead of letting AddDynamicParam return -1 unnoticed.
  if (MorphLib != nullptr && MorphLib->IndexOfName(text) >= 0) {
    if (!CanAddChildMorph(text))
      throw TKavFxError("[TKavMorph.AddParamByTag]: Child morph " + Quoted(text) + " of morph " + Quoted(GetName()) +
                        " makes the morph tree circular or too large");
    AddDynamicParam(target, funcIndex, paramIndex, {}, {}, text);
    return;
  }
  const std::size_t range = text.find("..");
  // "(10,20)..(30,40)" finds ".." at 7 and gives the range (10,20) to (30,40). A ".." found before
  // position 3 is not taken as a range, and the whole text goes to StrToVect.
  if (range != std::string_view::npos && range >= 3) {
    AddDynamicParam(target, funcIndex, paramIndex, StrToVect(text.substr(0, range)), StrToVect(text.substr(range + 2)),
                    "");
    return;
  }
  const TKavVector v = StrToVect(text);
  // A constant with a squared length of at most 1e-12 over all three coordinates applies nothing.
  // For example, Position "(0,0)" leaves HasPosition as it was.
  if (Dot(v, v, 3) <= 1e-12f) return;
  // -target-1 turns a target into its code: position 0 becomes -1, and a function parameter 4
  // becomes -5.
  SetParamValue(-target - 1, v, funcIndex, paramIndex);
}

std::unique_ptr<TKavMorph> CreateMorphByTag(const TKavXMLTag* tag, TKavMorphFuncLib* funcLib, TKavMorphLib* morphLib) {
  if (tag == nullptr || tag->Name != "Morph") return nullptr;
  const std::string& name = RequiredAttribute(*tag, "Name", "[CreateMorphByTag]: <Morph>");
  const std::int32_t dim = FxStrToInt(RequiredAttribute(*tag, "Dim", "[CreateMorphByTag]: <Morph>"));
  const TKavParserAttribute* start = tag->GetAttributeByName("StartTime");
  std::unique_ptr<TKavMorph> m =
      CreateMorph(CutTo32(name), dim, start != nullptr ? FxStrToInt(start->Value) : 0, morphLib, funcLib, "");
  // Children are read in document order and other child names are ignored. A <Functions> element
  // must come before the <Properties> that name its functions, or FunctionProperty raises for an
  // unknown function.
  for (const auto& child : tag->Tags) {
    if (child->Name == "Functions")
      for (const auto& f : child->Tags) m->AddFuncByTag(f.get());
    else if (child->Name == "Properties")
      for (const auto& p : child->Tags) m->AddParamByTag(p.get());
  }
  return m;
}

}  // namespace kav
