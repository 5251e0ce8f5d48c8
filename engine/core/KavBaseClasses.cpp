/*
 * Turns text into typed property writes, describes classes and keeps a global registry of them,
 * owns named objects in engines, and gives light base objects short names and deep-copyable
 * collections. A text write goes TKavEngine::SetObjectProperty → GetObjectByName →
 * TKavObject::SetPropertyText → TKavClassInfo::FindProperty → TKavPropertyInfo::WriteFromText,
 * which parses ordinals and calls the type-erased write access built by the publisher. The
 * registry returned by ClassReg is the one shared state. Parent pointers are resolved only by
 * SetParent/SetParents, so call them after every object has been added; deleting an object clears
 * any parent pointer to it.
 */
#include "engine/core/KavBaseClasses.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <typeinfo>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"

namespace kav {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string Quoted(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 2);
  r += '"';
  r += s;
  r += '"';
  return r;
}

// Decimal, or hexadecimal after "$" or "0x"; 0..4294967295.
std::optional<std::int64_t> ParseCardinal(std::string_view s) {
  // A leading "+" is skipped, but "-" is not, so from_chars on an unsigned value rejects
  // negatives. "+" alone or "0x" alone leaves no digits and fails here.
  std::size_t i = (!s.empty() && s[0] == '+') ? 1 : 0;
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  std::uint64_t value = 0;
  // The prefix was skipped by hand because from_chars reads no prefix; the end check makes
  // trailing text such as "0x1g" fail. Example: "$FF" gives base 16, i = 1, value 255.
  const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // "$100000000" parses to 4294967296 and is refused here; digits past the uint64 range already
  // fail through ec.
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> ParseByte(std::string_view s) {
  const std::optional<std::int32_t> v = ParseInt(s);
  // Example: "256" and "-1" both give nullopt, "255" gives 255.
  if (!v || *v < 0 || *v > 255) return std::nullopt;
  return *v;
}

std::optional<std::int64_t> ParseValueName(const std::vector<std::string>& names, std::string_view s) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameTextAscii(names[i], s)) return static_cast<std::int64_t>(i);
  return std::nullopt;
}

std::optional<std::int64_t> ParseOrdinal(const TKavPropertyInfo& p, std::string_view text) {
  // Only ordinal text is trimmed; string properties are written with the text exactly as given.
  const std::string_view t = Trim(text);
  switch (p.Kind) {
    case TKavPropertyKind::Integer: {
      const std::optional<std::int32_t> v = ParseInt(t);
      return v ? std::optional<std::int64_t>(*v) : std::nullopt;
    }
    case TKavPropertyKind::Byte: return ParseByte(t);
    case TKavPropertyKind::Cardinal: return ParseCardinal(t);
    // Boolean and Enumeration both land here and parse by value name.
    default: return ParseValueName(p.ValueNames, t);
  }
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most kMaxNameLength bytes; a UTF-8 character that would be cut in half is left out.
std::string CutName(std::string_view name) {
  constexpr std::size_t max = TKavBaseObject::kMaxNameLength;
  if (name.size() <= max) return std::string(name);
  // name[max] is the first byte dropped; if it continues a character, the cut moves back onto that
  // character's lead byte, at most three places, since a UTF-8 character has at most four bytes.
  std::size_t cut = max;
  while (cut > max - 3 && IsContinuationByte(name[cut])) --cut;
  if (IsContinuationByte(name[cut])) cut = max;  // not UTF-8: plain byte cut
  return std::string(name.substr(0, cut));
}

// typeid on polymorphic references compares the dynamic classes, so a copy created as a base class
// does not match.
bool SameClass(const TKavBaseObject& a, const TKavBaseObject& b) { return typeid(a) == typeid(b); }

}  // namespace

// ---------------------------------------------------------------------------------
// Properties

std::string ValueToText(const TKavValue& value) {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return IntToStr(*n);
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  // The empty value (monostate) reads as "".
  return {};
}

bool TKavPropertyInfo::IsString() const {
  return Kind == TKavPropertyKind::String || Kind == TKavPropertyKind::UTF8String ||
         Kind == TKavPropertyKind::WideString;
}

bool TKavPropertyInfo::IsWritable() const {
  return IsString() ? static_cast<bool>(WriteText) : static_cast<bool>(WriteOrdinal);
}

void TKavPropertyInfo::WriteFromText(TKavObject& object, std::string_view text) const {
  if (!IsWritable()) throw TKavPropertyError("Property " + Name + " is read-only");
  // String kinds take the text unconverted; ordinals must parse or TKavPropertyError is thrown
  // before any write.
  if (IsString()) return WriteText(object, std::string(text));
  const std::optional<std::int64_t> v = ParseOrdinal(*this, text);
  if (!v) throw TKavPropertyError(Quoted(text) + " is not a valid value for " + Name);
  WriteOrdinal(object, *v);
}

TKavValue TKavPropertyInfo::Read(const TKavObject& object) const {
  if (IsString()) return ReadText(object);
  const std::int64_t v = ReadOrdinal(object);
  // Integer, Byte and Cardinal come back as numbers; Boolean and Enumeration are mapped to their
  // value names.
  if (Kind != TKavPropertyKind::Boolean && Kind != TKavPropertyKind::Enumeration) return v;
  if (v >= 0 && static_cast<std::size_t>(v) < ValueNames.size())
    return ValueNames[static_cast<std::size_t>(v)];
  // Example: ordinal 5 on a Boolean reads as "5", which WriteFromText would not parse back.
  return IntToStr(v);  // an ordinal without a name
}

// ---------------------------------------------------------------------------------
// Classes and the registry

std::unique_ptr<TKavObject> TKavClassInfo::Create() const {
  return factory_ != nullptr ? factory_() : nullptr;
}

bool TKavClassInfo::InheritsFrom(const TKavClassInfo& other) const {
  // The walk starts at this class, so a class inherits from itself.
  for (const TKavClassInfo* c = this; c != nullptr; c = c->parent_)
    if (c == &other) return true;
  return false;
}

const TKavPropertyInfo* TKavClassInfo::FindProperty(std::string_view name) const {
  for (const TKavPropertyInfo& p : properties_)
    if (SameTextAscii(p.Name, name)) return &p;
  return nullptr;
}

void TKavClassInfo::Publish(TKavPropertyInfo property) {
  // Replacing in place keeps the position, so the base's order stays when Describe has copied the
  // base list first.
  for (TKavPropertyInfo& p : properties_) {
    if (SameTextAscii(p.Name, property.Name)) {
      p = std::move(property);
      return;
    }
  }
  properties_.push_back(std::move(property));
}

// ClassReg is a function-local static, so the first registrar to run creates it with TKavObject
// already listed, whatever the order of static initialisation.
TKavClassReg::TKavClassReg() { classes_.push_back(&TKavObject::StaticClassInfo()); }

void TKavClassReg::Add(const TKavClassInfo& info) {
  for (const TKavClassInfo* c : classes_) {
    // Pointer identity first: a second registrar for the same class is ignored silently, while a
    // different class with that name only gets a warning.
    if (c == &info) return;
    if (c->Name() == info.Name()) {
      LogEngine().AddWarning("TKavClassReg.Add (" + info.Name() + ") Class name already registered");
      return;
    }
  }
  // A class without a factory could not be created by AddObject, so it is not listed.
  if (!info.CanCreate()) {
    LogEngine().AddWarning("TKavClassReg.Add (" + info.Name() + ") Abstract class");
    return;
  }
  classes_.push_back(&info);
}

const TKavClassInfo* TKavClassReg::GetClassByName(std::string_view name) const {
  // Class names match exactly, unlike property names.
  for (const TKavClassInfo* c : classes_)
    if (c->Name() == name) return c;
  LogEngine().AddHint("KavObjectClass " + Quoted(name) + " not found! [TKavClassReg.GetClassByName]");
  return nullptr;
}

TKavClassReg& ClassReg() {
  static TKavClassReg registry;
  return registry;
}

// ---------------------------------------------------------------------------------
// TKavObject

const TKavClassInfo& TKavObject::StaticClassInfo() {
  static const TKavClassInfo info = [] {
    // TKavObject has no base, so its parent is nullptr and its property list starts empty.
    TKavClassInfo i("TKavObject", nullptr,
                    +[]() -> std::unique_ptr<TKavObject> { return std::make_unique<TKavObject>(); });
    TKavPublisher<TKavObject> publisher(i);
    Publish(publisher);
    return i;
  }();
  return info;
}

void TKavObject::Publish(TKavPublisher<TKavObject>& p) {
  p.String("ParentName", &TKavObject::ParentName);
  // Name goes through SetName, so a text write gets the duplicate-name warning too.
  p.String("Name", &TKavObject::GetName, &TKavObject::SetName);
  p.Integer("Tag", &TKavObject::Tag);
}

void TKavObject::Assign(const TKavObject& source) {
  // The name, ParentName and parent pointer are not copied.
  Tag = source.Tag;
  engine_ = source.engine_;
}

void TKavObject::SetName(std::string_view value) {
  try {
    // The name is set even when taken; lookups by name then find only the first object holding it.
    if (value != name_ && engine_ != nullptr && engine_->GetObjectIndexByName(value) >= 0)
      LogEngine().AddWarning("The name " + Quoted(value) + " already exists! [TKavEngine.SetName]");
    name_.assign(value.data(), value.size());
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavEngine.SetName] Object name: \"" + std::string(value));
  }
}

void TKavObject::SetParent() {
  // An unknown ParentName gives nullptr; objects added later are not found, hence SetParents after
  // loading.
  parent_ = (engine_ != nullptr && !ParentName.empty()) ? engine_->GetObjectByName(ParentName) : nullptr;
}

void TKavObject::SetPropertyText(std::string_view property, std::string_view text) {
  // ClassInfo is virtual, so the most derived description, with its inherited properties, is
  // searched.
  const TKavPropertyInfo* p = ClassInfo().FindProperty(property);
  if (p == nullptr) throw TKavPropertyError(ClassName() + " has no property " + Quoted(property));
  p->WriteFromText(*this, text);
}

TKavValue TKavObject::GetPropertyValue(std::string_view property) const {
  const TKavPropertyInfo* p = ClassInfo().FindProperty(property);
  if (p == nullptr) throw TKavPropertyError(ClassName() + " has no property " + Quoted(property));
  return p->Read(*this);
}

bool TKavObject::HasProperty(std::string_view property) const {
  return ClassInfo().FindProperty(property) != nullptr;
}

// ---------------------------------------------------------------------------------
// TKavEngine

TKavEngine::~TKavEngine() { TKavEngine::Clear(); }

int TKavEngine::AddObject(std::unique_ptr<TKavObject> object) {
  try {
    // A null object is logged and gives -1, with nothing appended.
    if (object == nullptr) throw std::invalid_argument("no object");
    object->engine_ = this;
    objects_.push_back(std::move(object));
    return Count() - 1;
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavEngine.AddObject]");
    return -1;
  }
}

int TKavEngine::AddObject(std::string_view name, std::string_view parentName,
                          std::string_view className) {
  // An unknown class gives -1; GetClassByName has already logged a hint.
  const TKavClassInfo* info = ClassReg().GetClassByName(className);
  if (info == nullptr) return -1;
  // The index is remembered so the catch can remove the object if a later step throws.
  const std::size_t at = objects_.size();
  try {
    std::unique_ptr<TKavObject> object = info->Create();
    if (object == nullptr) throw std::runtime_error("class cannot be created");
    objects_.push_back(std::move(object));
    TKavObject& added = *objects_.back();
    added.engine_ = this;
    // ParentName is stored before the name; the parent pointer stays empty until SetParent.
    added.ParentName.assign(parentName.data(), parentName.size());
    // The new object is already in the list but its name is still empty, so the duplicate check in
    // SetName only finds other objects.
    added.SetName(name);
    return static_cast<int>(at);
  } catch (...) {
    if (objects_.size() > at) objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(at));
    LogEngine().AddError("Exception error in [TKavEngine.AddObject] Object name: \"" + std::string(name));
    return -1;
  }
}

void TKavEngine::ForgetParent(const TKavObject* gone) {
  for (const auto& o : objects_)
    if (o->parent_ == gone) o->parent_ = nullptr;
}

void TKavEngine::DeleteObject(int index) {
  // -1 from a failed name lookup (see the name overload) falls here and does nothing.
  if (index < 0 || index >= Count()) return;
  try {
    // Taken out of the list before it is freed, so that the list is whole while its
    // destructor runs.
    std::unique_ptr<TKavObject> doomed = std::move(objects_[static_cast<std::size_t>(index)]);
    objects_.erase(objects_.begin() + index);
    // Parent pointers to the object are cleared before doomed is freed at the end of this scope.
    ForgetParent(doomed.get());
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavEngine.DeleteObject] Object Index: \"" + IntToStr(index));
  }
}

void TKavEngine::DeleteObject(std::string_view name) { DeleteObject(GetObjectIndexByName(name)); }

void TKavEngine::Clear() {
  try {
    std::vector<std::unique_ptr<TKavObject>> doomed = std::move(objects_);
    // A moved-from vector is left in an unspecified state; clear makes the list surely empty while
    // destructors run.
    objects_.clear();
    // Later objects (children, as a rule) go first, so none outlives an earlier one.
    while (!doomed.empty()) doomed.pop_back();
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavEngine.Clear]");
  }
}

int TKavEngine::GetObjectIndexByName(std::string_view name) const {
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->name_ == name) return static_cast<int>(i);
  return -1;
}

TKavObject* TKavEngine::GetObjectByName(std::string_view name) const {
  return GetObject(GetObjectIndexByName(name));
}

TKavObject* TKavEngine::GetObject(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return objects_[static_cast<std::size_t>(index)].get();
}

void TKavEngine::SetParents() {
  // Each SetParent searches the list linearly, so this takes time quadratic in the count.
  for (const auto& o : objects_) o->SetParent();
}

bool TKavEngine::SetObjectProperty(std::string_view objectName, std::string_view propertyName,
                                   std::string_view value) {
  try {
    TKavObject* object = GetObjectByName(objectName);
    if (object == nullptr) throw TKavPropertyError("no object " + Quoted(objectName));
    object->SetPropertyText(propertyName, value);
    return true;
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavEngine.SetObjectProperty] Object Name: " +
                         Quoted(objectName) + " Property: " + Quoted(propertyName) +
                         " Value: " + std::string(value));
    return false;
  }
}

TKavValue TKavEngine::GetObjectValue(std::string_view objectName, std::string_view propertyName) const {
  const TKavObject* object = GetObjectByName(objectName);
  // A missing object gives an empty value without a log entry; a missing property is logged below.
  if (object == nullptr) return {};
  try {
    return object->GetPropertyValue(propertyName);
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavEngine.GetObjectValue] Object Name: " +
                         Quoted(objectName) + " Property: \"" + std::string(propertyName));
    return {};
  }
}

// ---------------------------------------------------------------------------------
// Base objects

std::string TKavBaseObject::GetName() const {
  if (nameSet_) return name_;
  std::string_view cls = ClassName();
  if (!cls.empty() && cls.front() == 'T') cls.remove_prefix(1);
  // Example: class "TKavMorph" gives "KavMorph_Default"; only one leading "T" is removed.
  return CutName(std::string(cls) + "_Default");
}

void TKavBaseObject::SetName(std::string_view name) {
  name_ = CutName(name);
  // The flag is set even for an empty name, so "" then stays "" instead of the default name.
  nameSet_ = true;
}

bool TKavBaseObject::Assign(const TKavBaseObject* source) {
  if (source == nullptr) return false;
  // The source's GetName may be its default name; it is then fixed here as a set name.
  SetName(source->GetName());
  return true;
}

TKavBaseObject* TKavStaticCollection::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

int TKavStaticCollection::Add(std::unique_ptr<TKavBaseObject> item) {
  items_.push_back(std::move(item));
  return Count() - 1;
}

int TKavStaticCollection::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] != nullptr && SameTextAscii(items_[i]->GetName(), name)) return static_cast<int>(i);
  return -1;
}

void TKavStaticCollection::ForEach(const std::function<bool(TKavBaseObject&)>& operation) const {
  for (const auto& item : items_)
    if (item != nullptr && !operation(*item)) return;
}

bool TKavStaticCollection::Assign(const TKavBaseObject* source) {
  // Without this, copying from itself would rebuild every entry for nothing.
  if (source == this) return true;
  const auto* other = dynamic_cast<const TKavStaticCollection*>(source);
  // Nothing has changed yet, so a source that is no collection leaves this one as it was.
  if (other == nullptr) return false;
  // The copies are built aside and swapped in at the end: the source may be an entry
  // of this collection (or this one an entry of the source).
  std::vector<std::unique_ptr<TKavBaseObject>> copies;
  copies.reserve(other->items_.size());
  for (const auto& entry : other->items_) {
    if (entry == nullptr) {
      // An empty entry stays empty so that indices match the source.
      copies.emplace_back();
      continue;
    }
    std::unique_ptr<TKavBaseObject> copy = entry->NewOfSameClass();
    // A class without its own KAV_BASE_OBJECT would come back as its base class.
    if (copy == nullptr || !SameClass(*copy, *entry) || !copy->Assign(entry.get())) {
      // The copies made so far are dropped with the local vector.
      items_.clear();
      return false;
    }
    copies.push_back(std::move(copy));
  }
  // The name is copied only after every entry has been copied.
  TKavBaseObject::Assign(source);
  // After the swap the old entries are freed with copies on return, so a source held among them
  // stays alive until the new list is in place.
  items_.swap(copies);
  return true;
}

bool TKavStaticCollection::Initialize() {
  for (const auto& item : items_)
    if (item != nullptr && !item->Initialize()) return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Text helpers

int CountChar(std::string_view text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

void SplitString(std::string_view text, char delimiter, std::vector<std::string>& parts,
                 bool inParentheses, int& count) {
  std::string_view s = text;
  if (inParentheses) {
    const std::size_t open = s.find('(');
    // Example: "f(1, 2 )" gives open = 1, from = 2, close = 7, and s = "1, 2".
    const std::size_t from = open == npos ? 0 : open + 1;
    const std::size_t close = s.rfind(')');
    // Without a ")" after the "(", everything to the end of the text is taken.
    const std::size_t to = (close == npos || close < from) ? s.size() : close;
    s = Trim(s.substr(from, to - from));
  }
  parts.clear();
  // The hint is capped at 1024 so a wild count cannot reserve a large block.
  if (count > 0) parts.reserve(static_cast<std::size_t>(std::min(count, 1024)));
  if (!s.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t at = s.find(delimiter, start);
      // With at == npos, substr takes the rest. Example: "a,,b" gives "a", "", "b" and "a," gives
      // "a", ""; fields are not trimmed.
      parts.emplace_back(s.substr(start, at == npos ? npos : at - start));
      if (at == npos) break;
      start = at + 1;
    }
  }
  // The hint on entry is replaced by the number of fields found.
  count = static_cast<int>(parts.size());
}

}  // namespace kav
