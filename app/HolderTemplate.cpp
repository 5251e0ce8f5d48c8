/*
 * Prepares property holders. ApplyHolderTemplate declares properties from a template file on disk
 * or in an archive, then declares each required built-in that is still missing and names those in
 * one warning. DeclareUndeclaredValues adds string properties for the values of a sound-states
 * document when the holder has no states. TValueSnapshot copies values by position so that Restore
 * can write them back into a holder with the same property order.
 */
#include "app/HolderTemplate.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "platform/Paths.h"

using kav::TKavPropertyHolder;

namespace {

bool IsArray(int typeCode) { return typeCode == kav::kPropIntegerArray || typeCode == kav::kPropFloatArray; }

// Declares one built-in property. Number arrays refuse an empty default text with a
// warning, so an empty default is declared through a placeholder and then emptied.
void DeclareBuiltIn(TKavPropertyHolder& holder, const TRequiredProperty& p) {
  const bool emptyArray = IsArray(p.TypeCode) && p.Default.empty();
  // For an empty array default, "0" gets past the check and the default list is cleared right
  // after, so the array starts empty rather than holding one zero.
  if (!holder.AddProperty(p.Name, p.TypeCode, emptyArray ? std::string_view("0") : p.Default)) return;
  if (!emptyArray) return;
  kav::TKavProperty* property = holder.GetProperty(p.Name);
  if (auto* ints = dynamic_cast<kav::TKavIntArrayProperty*>(property)) ints->DefaultValue.clear();
  if (auto* reals = dynamic_cast<kav::TKavFloatArrayProperty*>(property)) reals->DefaultValue.clear();
}

void ApplyTemplateFile(TKavPropertyHolder& holder, const std::string& diskPath, kav::IKavFileSource* archive,
                       const std::string& name) {
  try {
    // The disk file wins over the archive; an empty or absent diskPath falls back to the archive
    // entry name.
    if (!diskPath.empty() && platform::FileExists(diskPath)) {
      holder.SetByTemplateFromFile(diskPath);
    } else if (archive != nullptr && archive->GetFileStream(name) != nullptr) {
      holder.SetByTemplateFromFileFolder(*archive, name);
    }
  } catch (...) {
    // The caller's built-in list stands in for whatever the template did not declare.
  }
}

bool ReadSoundDocument(const std::string& path, kav::TKavParser& doc) {
  std::string bytes;
  return platform::FileExists(path) && platform::ReadFile(path, bytes) && kav::IsSoundStatesDocument(bytes) &&
         doc.LoadFromString(bytes);
}

}  // namespace

std::vector<std::string> ApplyHolderTemplate(TKavPropertyHolder& holder, const std::string& diskPath,
                                             kav::IKavFileSource* archive, const std::string& name,
                                             std::span<const TRequiredProperty> required) {
  ApplyTemplateFile(holder, diskPath, archive, name);
  std::vector<std::string> added;
  std::string list;
  for (const TRequiredProperty& p : required) {
    // Names the template declared keep its types and defaults; only absent names take the
    // built-in.
    if (holder.GetProperty(p.Name) != nullptr) continue;
    DeclareBuiltIn(holder, p);
    added.emplace_back(p.Name);
    // Builds one text such as "A, B" for two missing names, so a single warning lists them all.
    list += (list.empty() ? "" : ", ") + std::string(p.Name);
  }
  if (!added.empty())
    kav::LogEngine().AddWarning(name + " does not declare " + list + "; the built-in defaults are used");
  return added;
}

int DeclareUndeclaredValues(TKavPropertyHolder& holder, const std::string& path) {
  if (holder.StatesCount() > 0) return 0;
  kav::TKavParser doc;
  // Falls back to the .bak copy when the main document is missing, unreadable, not a sound-states
  // document or unparsable.
  if (!ReadSoundDocument(path, doc) && !ReadSoundDocument(path + ".bak", doc)) return 0;
  const kav::TKavXMLTag* root = doc.GetTag(0);
  if (root == nullptr) return 0;
  int declared = 0;
  for (const auto& state : root->Tags) {
    for (const auto& value : state->Tags) {
      if (holder.GetProperty(value->Name) != nullptr) continue;
      // A value element with children becomes a string array and a leaf becomes a string, both
      // with an empty default.
      const int type = value->Tags.empty() ? kav::kPropString : kav::kPropStringArray;
      if (holder.AddProperty(value->Name, type, "")) ++declared;
    }
  }
  return declared;
}

TValueSnapshot::TValueSnapshot(const TKavPropertyHolder& holder) {
  for (const auto& p : holder.Properties()) {
    TValue v;
    // Scalars are stored as one-element vectors read at index -1, so one TValue shape covers every
    // type; other type codes take the string-array case.
    switch (p->TypeCode()) {
      case kav::kPropInteger: v.ints = {p->GetInteger(-1)}; break;
      case kav::kPropFloat: v.reals = {p->GetFloat(-1)}; break;
      case kav::kPropString: v.texts = {p->GetString(-1)}; break;
      case kav::kPropIntegerArray: v.ints = p->GetIntegerArray(); break;
      case kav::kPropFloatArray: v.reals = p->GetFloatArray(); break;
      default: v.texts = p->GetStringArray(); break;
    }
    values_.push_back(std::move(v));
  }
}

void TValueSnapshot::Restore(TKavPropertyHolder& holder) const {
  const auto& properties = holder.Properties();
  // Pairs properties by index and stops at the shorter list, so properties added after the
  // snapshot keep their current values.
  for (std::size_t i = 0; i < properties.size() && i < values_.size(); ++i) {
    kav::TKavProperty& p = *properties[i];
    const TValue& v = values_[i];
    switch (p.TypeCode()) {
      case kav::kPropInteger: if (!v.ints.empty()) p.SetInteger(v.ints[0], -1); break;
      case kav::kPropFloat: if (!v.reals.empty()) p.SetFloat(v.reals[0], -1); break;
      case kav::kPropString: if (!v.texts.empty()) p.SetString(v.texts[0], -1); break;
      case kav::kPropIntegerArray: p.SetIntegerArray(v.ints); break;
      case kav::kPropFloatArray: p.SetFloatArray(v.reals); break;
      default: p.SetStringArray(v.texts); break;
    }
  }
}
