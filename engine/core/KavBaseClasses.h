#pragma once
// Named objects, the engines that own them, creation by class name, and the light base
// objects of the effect libraries.
//
// Named objects (TKavObject) carry a name, the name of a parent in the same engine, a
// tag, and *published properties* that can be read and written by name as text. An
// engine (TKavEngine) owns an ordered list of them, finds them by name and sets their
// properties by name. The registry (ClassReg) creates an object from its class name.
//
// Declaring a class. A class derived from TKavObject names itself and its base once,
// lists its published properties in a static Publish function, and registers itself
// with one line in the .cpp file that defines its members:
//
//   class TKavLabel : public TKavInterfaceObject {
//     KAV_OBJECT(TKavLabel, TKavInterfaceObject)
//    public:
//     static void Publish(kav::TKavPublisher<TKavLabel>& p) {
//       p.UTF8String("Caption", &TKavLabel::Caption, &TKavLabel::SetCaption);
//       p.Integer("Width", &TKavLabel::GetWidth, &TKavLabel::SetWidth);
//       p.Enumeration("Alignment", {"phaLeft", "phaCenter", "phaRight"}, &TKavLabel::Alignment);
//     }
//     ...
//   };
//   KAV_REGISTER_CLASS(TKavLabel);   // in TKavLabel's .cpp file
//
// A property's read access is a data member or a const getter; its write access is a
// data member or a setter taking the value (so setter side effects happen exactly as
// when the program assigns). With the write access left out, a data member is written
// directly and a getter makes the property read-only. The base class's properties come
// first; publishing a name the base already publishes replaces that entry in place.
// Property names are looked up without regard to ASCII case.
//
// Registration: the registrar runs when the program starts. A static library drops an
// object file that nothing references, so keep KAV_REGISTER_CLASS in a file that also
// defines something the program uses (a constructor, a member function).
//
// Base objects (TKavBaseObject, TKavStaticCollection) are the light family of the
// morph and particle libraries: a short name, deep copies and an initialisation step.
// Each derived class writes KAV_BASE_OBJECT(Self, Base) so that copies of a collection
// keep the class of every entry.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kav {

class TKavObject;
class TKavEngine;
class TKavClassInfo;
template <class T>
class TKavPublisher;

// ---------------------------------------------------------------------------------
// Published properties

enum class TKavPropertyKind {
  Integer,      // 32-bit signed
  Byte,         // 0..255
  Cardinal,     // 32-bit unsigned
  Boolean,      // False / True
  Enumeration,  // named values, ordinal 0 for the first name
  String,       // 8-bit string
  UTF8String,
  WideString,   // kept as UTF-8 text like the other strings; the kind is informative
};

// A property's value as read: integers, bytes and cardinals as numbers, booleans and
// enumerations as their value names, strings as text; empty when nothing was read.
using TKavValue = std::variant<std::monostate, std::int64_t, std::string>;
// The value as text ("" for an empty value).
std::string ValueToText(const TKavValue& value);

// Raised by the property accessors of TKavObject for an unknown property, a read-only
// property or a text that does not convert. Engines catch it and log.
class TKavPropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One published property of a class, with its accesses in type-erased form.
struct TKavPropertyInfo {
  std::string Name;
  TKavPropertyKind Kind = TKavPropertyKind::Integer;
  std::vector<std::string> ValueNames;  // enumerations and booleans: name per ordinal
  std::function<std::int64_t(const TKavObject&)> ReadOrdinal;  // non-string kinds
  std::function<void(TKavObject&, std::int64_t)> WriteOrdinal;  // empty when read-only
  std::function<std::string(const TKavObject&)> ReadText;      // string kinds
  std::function<void(TKavObject&, const std::string&)> WriteText;

  bool IsString() const;
  bool IsWritable() const;
  // Converts the text as the kind demands and writes through the write access.
  // Throws TKavPropertyError when the text does not convert or nothing can be written;
  // whatever the write access throws passes through.
  void WriteFromText(TKavObject& object, std::string_view text) const;
  TKavValue Read(const TKavObject& object) const;
};

// ---------------------------------------------------------------------------------
// Classes

// What the registry and the engines know about a class: its name, its base, how to
// create it and its published properties (the base's first).
class TKavClassInfo {
 public:
  using TFactory = std::unique_ptr<TKavObject> (*)();

  TKavClassInfo(std::string name, const TKavClassInfo* parent, TFactory factory)
      : name_(std::move(name)), parent_(parent), factory_(factory) {}

  // The description of Self, derived from Base: Base's properties, then Self's own.
  template <class Self, class Base>
  static TKavClassInfo Describe(std::string name);

  const std::string& Name() const { return name_; }
  const TKavClassInfo* Parent() const { return parent_; }
  bool CanCreate() const { return factory_ != nullptr; }  // false for abstract classes
  // A new object of the class through its own constructor; nullptr when abstract.
  std::unique_ptr<TKavObject> Create() const;
  bool InheritsFrom(const TKavClassInfo& other) const;  // true for the class itself

  const std::vector<TKavPropertyInfo>& Properties() const { return properties_; }
  // The property of that name, compared without regard to ASCII case; nullptr if none.
  const TKavPropertyInfo* FindProperty(std::string_view name) const;
  // Appends the property, or replaces the one with the same name in place.
  void Publish(TKavPropertyInfo property);

 private:
  std::string name_;
  const TKavClassInfo* parent_;
  TFactory factory_;
  std::vector<TKavPropertyInfo> properties_;
};

// Names a class derived from TKavObject and its base. Put it first in the class body;
// it leaves the access at public.
#define KAV_OBJECT(Self, Base)                                                        \
 public:                                                                              \
  static const ::kav::TKavClassInfo& StaticClassInfo() {                              \
    static const ::kav::TKavClassInfo info = ::kav::TKavClassInfo::Describe<Self, Base>(#Self); \
    return info;                                                                      \
  }                                                                                   \
  const ::kav::TKavClassInfo& ClassInfo() const override { return StaticClassInfo(); }

// The global class list. TKavObject is registered first, when the list is created.
class TKavClassReg {
 public:
  TKavClassReg();
  // Registers the class. A class registered again is ignored; another class with a
  // name already taken is refused with a warning.
  void Add(const TKavClassInfo& info);
  template <class T>
  void Add() { Add(T::StaticClassInfo()); }
  // Linear search by exact class name; nullptr, with a hint in the log, when absent.
  const TKavClassInfo* GetClassByName(std::string_view name) const;
  const std::vector<const TKavClassInfo*>& Classes() const { return classes_; }

 private:
  std::vector<const TKavClassInfo*> classes_;
};

// The registry, created on first use and freed at exit.
TKavClassReg& ClassReg();

template <class T>
struct TKavClassRegistrar {
  TKavClassRegistrar() { ClassReg().Add<T>(); }
};

#define KAV_CONCAT_INNER(a, b) a##b
#define KAV_CONCAT(a, b) KAV_CONCAT_INNER(a, b)
// Registers a class when the program starts. One line, at namespace scope, in the .cpp
// file that defines the class's members.
#define KAV_REGISTER_CLASS(T) \
  static const ::kav::TKavClassRegistrar<T> KAV_CONCAT(kavClassRegistrar_, __LINE__) {}

// ---------------------------------------------------------------------------------
// Named objects

class TKavObject {
 public:
  TKavObject() = default;
  virtual ~TKavObject() = default;
  TKavObject(const TKavObject&) = delete;
  TKavObject& operator=(const TKavObject&) = delete;

  static const TKavClassInfo& StaticClassInfo();
  virtual const TKavClassInfo& ClassInfo() const { return StaticClassInfo(); }
  const std::string& ClassName() const { return ClassInfo().Name(); }
  // ParentName, Name, Tag.
  static void Publish(TKavPublisher<TKavObject>& p);

  // Copies Tag and Engine; the name is not copied.
  virtual void Assign(const TKavObject& source);
  // Sets the name. When it differs from the current one and the engine already holds
  // an object of that name, logs a warning and sets it all the same.
  virtual void SetName(std::string_view value);
  const std::string& GetName() const { return name_; }

  TKavEngine* GetEngine() const { return engine_; }
  void SetEngine(TKavEngine* engine) { engine_ = engine; }
  TKavObject* GetParent() const { return parent_; }
  // Parent := the engine's object named ParentName (none when empty or unknown).
  void SetParent();

  // Published properties by name. Both throw TKavPropertyError for an unknown or
  // read-only property and for a text that does not convert.
  void SetPropertyText(std::string_view property, std::string_view text);
  TKavValue GetPropertyValue(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  std::string ParentName;
  std::int32_t Tag = 0;

 private:
  friend class TKavEngine;
  std::string name_;
  TKavEngine* engine_ = nullptr;  // not owned
  TKavObject* parent_ = nullptr;  // not owned
};

// An ordered container that owns named objects. Names compare exactly.
//
// Derived engines override DeleteObject(name) and Clear; one that overrides
// DeleteObject(name) writes `using TKavEngine::DeleteObject;` to keep the index form.
class TKavEngine {
 public:
  TKavEngine() = default;
  virtual ~TKavEngine();  // frees every object
  TKavEngine(const TKavEngine&) = delete;
  TKavEngine& operator=(const TKavEngine&) = delete;

  // Appends the object and makes this engine its engine; its index, or -1 for none.
  int AddObject(std::unique_ptr<TKavObject> object);
  // Creates an object of the registered class, appends it, sets its engine, its
  // ParentName and then its name through SetName. -1, with nothing appended, when
  // the class is not registered or the object could not be made.
  int AddObject(std::string_view name, std::string_view parentName, std::string_view className);
  // Frees the object and closes the gap; an index outside the list does nothing.
  // Objects whose Parent was the freed one lose their Parent.
  void DeleteObject(int index);
  virtual void DeleteObject(std::string_view name);
  virtual void Clear();

  int GetObjectIndexByName(std::string_view name) const;  // first match; -1 if none
  TKavObject* GetObjectByName(std::string_view name) const;
  template <class T>
  T* GetObjectAs(std::string_view name) const { return dynamic_cast<T*>(GetObjectByName(name)); }
  TKavObject* GetObject(int index) const;  // nullptr outside the list
  int Count() const { return static_cast<int>(objects_.size()); }
  const std::vector<std::unique_ptr<TKavObject>>& Objects() const { return objects_; }

  // SetParent on every object, in list order.
  void SetParents();
  // Writes the named object's published property from text; false, with an error in
  // the log, when the object or property is missing or the text does not convert.
  bool SetObjectProperty(std::string_view objectName, std::string_view propertyName,
                         std::string_view value);
  // Reads the named object's published property; an empty value when the object does
  // not exist, and (with an error in the log) when the property cannot be read.
  TKavValue GetObjectValue(std::string_view objectName, std::string_view propertyName) const;

 private:
  void ForgetParent(const TKavObject* gone);
  std::vector<std::unique_ptr<TKavObject>> objects_;
};

// ---------------------------------------------------------------------------------
// Base objects

// Names a class derived from TKavBaseObject and its base, so that copies keep the
// class. Put it first in the class body; it leaves the access at public.
#define KAV_BASE_OBJECT(Self, Base)                                                  \
 public:                                                                             \
  std::string_view ClassName() const override { return #Self; }                      \
  std::unique_ptr<::kav::TKavBaseObject> NewOfSameClass() const override {           \
    static_assert(std::is_base_of_v<Base, Self>, "Base must be a base of Self");      \
    return std::make_unique<Self>();                                                 \
  }

// A light object with a short name.
class TKavBaseObject {
 public:
  static constexpr std::size_t kMaxNameLength = 32;

  TKavBaseObject() = default;
  virtual ~TKavBaseObject() = default;
  TKavBaseObject(const TKavBaseObject&) = delete;
  TKavBaseObject& operator=(const TKavBaseObject&) = delete;

  virtual std::string_view ClassName() const { return "TKavBaseObject"; }
  // A new default object of the same class (the virtual constructor).
  virtual std::unique_ptr<TKavBaseObject> NewOfSameClass() const {
    return std::make_unique<TKavBaseObject>();
  }

  // Until a name is set: the class name without its leading "T" and "_Default"
  // ("KavMorph_Default"), cut to 32 bytes.
  std::string GetName() const;
  // Keeps at most 32 bytes (never half a UTF-8 character).
  virtual void SetName(std::string_view name);
  // Copies the name; false when source is none.
  virtual bool Assign(const TKavBaseObject* source);
  // Prepares derived data; false when that fails.
  virtual bool Initialize() { return true; }

 private:
  std::string name_;
  bool nameSet_ = false;
};

// An owning list of base objects; entries may be empty.
class TKavStaticCollection : public TKavBaseObject {
  KAV_BASE_OBJECT(TKavStaticCollection, TKavBaseObject)
 public:
  TKavStaticCollection() = default;
  ~TKavStaticCollection() override = default;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::unique_ptr<TKavBaseObject>>& Items() const { return items_; }
  TKavBaseObject* GetItem(int index) const;  // nullptr outside 0..Count-1
  int Add(std::unique_ptr<TKavBaseObject> item);  // the item may be empty; its index
  // First non-empty entry whose name equals `name` without regard to ASCII case.
  int IndexOfName(std::string_view name) const;
  // Calls `operation` for each non-empty entry in order until one returns false.
  void ForEach(const std::function<bool(TKavBaseObject&)>& operation) const;
  void Clear() { items_.clear(); }
  // Deep copy of another collection: the name, and each entry as a new object of the
  // entry's class assigned from it. False when the source is none or no collection
  // (nothing changes), and when an entry cannot be copied (the collection is left
  // empty). Assigning a collection to itself changes nothing.
  bool Assign(const TKavBaseObject* source) override;
  // Initialize on every non-empty entry in order, stopping at the first failure.
  bool Initialize() override;

 private:
  std::vector<std::unique_ptr<TKavBaseObject>> items_;
};

// ---------------------------------------------------------------------------------
// Text helpers of the effect loaders

int CountChar(std::string_view text, char c);
// Splits the text at every `delimiter` into `parts`; empty fields are kept, a trailing
// delimiter gives a trailing empty field, an empty text gives no field. With
// `inParentheses`, only the trimmed text between the first "(" and the last ")" (the
// end of the text without one) is split. `count` may give the expected number of
// fields on entry (a hint for the storage only) and holds the number found on exit.
void SplitString(std::string_view text, char delimiter, std::vector<std::string>& parts,
                 bool inParentheses, int& count);

// ---------------------------------------------------------------------------------
// The publisher: how a class lists its properties (implementation details below).

namespace detail {

template <class A>
inline constexpr bool kIsField = std::is_member_object_pointer_v<A>;

template <class T, class A>
decltype(auto) ReadAccess(const T& object, A access) {
  if constexpr (kIsField<A>)
    return (object.*access);
  else
    return (object.*access)();
}

template <class T, class A, class V>
void WriteAccess(T& object, A access, V&& value) {
  if constexpr (kIsField<A>)
    object.*access = std::forward<V>(value);
  else
    (object.*access)(std::forward<V>(value));
}

template <class T>
const T& As(const TKavObject& object) {
  const T* typed = dynamic_cast<const T*>(&object);
  if (typed == nullptr) throw TKavPropertyError("object of another class");
  return *typed;
}

template <class T>
T& As(TKavObject& object) {
  T* typed = dynamic_cast<T*>(&object);
  if (typed == nullptr) throw TKavPropertyError("object of another class");
  return *typed;
}

template <class V>
std::int64_t ToOrdinal(const V& value) {
  return static_cast<std::int64_t>(value);
}

}  // namespace detail

template <class T>
class TKavPublisher {
 public:
  explicit TKavPublisher(TKavClassInfo& info) : info_(info) {}

  template <class R, class W = std::nullptr_t>
  void Integer(std::string_view name, R read, W write = nullptr) {
    Ordinal(name, TKavPropertyKind::Integer, {}, read, write);
  }
  template <class R, class W = std::nullptr_t>
  void Byte(std::string_view name, R read, W write = nullptr) {
    Ordinal(name, TKavPropertyKind::Byte, {}, read, write);
  }
  template <class R, class W = std::nullptr_t>
  void Cardinal(std::string_view name, R read, W write = nullptr) {
    Ordinal(name, TKavPropertyKind::Cardinal, {}, read, write);
  }
  template <class R, class W = std::nullptr_t>
  void Boolean(std::string_view name, R read, W write = nullptr) {
    Ordinal(name, TKavPropertyKind::Boolean, {"False", "True"}, read, write);
  }
  // `names` gives the value names in ordinal order.
  template <class R, class W = std::nullptr_t>
  void Enumeration(std::string_view name, std::initializer_list<std::string_view> names, R read,
                   W write = nullptr) {
    Ordinal(name, TKavPropertyKind::Enumeration, names, read, write);
  }
  template <class R, class W = std::nullptr_t>
  void String(std::string_view name, R read, W write = nullptr) {
    Text(name, TKavPropertyKind::String, read, write);
  }
  template <class R, class W = std::nullptr_t>
  void UTF8String(std::string_view name, R read, W write = nullptr) {
    Text(name, TKavPropertyKind::UTF8String, read, write);
  }
  template <class R, class W = std::nullptr_t>
  void WideString(std::string_view name, R read, W write = nullptr) {
    Text(name, TKavPropertyKind::WideString, read, write);
  }

 private:
  // A data member read without a write access is also written directly.
  template <class R, class W>
  static auto WriteOf(R read, W write) {
    if constexpr (std::is_null_pointer_v<W> && detail::kIsField<R>)
      return read;
    else
      return write;
  }

  template <class R, class W>
  void Ordinal(std::string_view name, TKavPropertyKind kind,
               std::initializer_list<std::string_view> names, R read, W write) {
    using V = std::remove_cvref_t<decltype(detail::ReadAccess(std::declval<const T&>(), read))>;
    static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "an ordinal property needs an integer, bool or enum");
    TKavPropertyInfo p;
    p.Name = std::string(name);
    p.Kind = kind;
    for (std::string_view n : names) p.ValueNames.emplace_back(n);
    p.ReadOrdinal = [read](const TKavObject& o) {
      return detail::ToOrdinal(detail::ReadAccess(detail::As<T>(o), read));
    };
    const auto w = WriteOf(read, write);
    if constexpr (!std::is_null_pointer_v<decltype(w)>) {
      p.WriteOrdinal = [w](TKavObject& o, std::int64_t v) {
        if constexpr (std::is_integral_v<V>) {  // a field narrower than its kind
          if (static_cast<std::int64_t>(static_cast<V>(v)) != v) throw TKavPropertyError("value out of range");
        }
        detail::WriteAccess(detail::As<T>(o), w, static_cast<V>(v));
      };
    }
    info_.Publish(std::move(p));
  }

  template <class R, class W>
  void Text(std::string_view name, TKavPropertyKind kind, R read, W write) {
    using V = std::remove_cvref_t<decltype(detail::ReadAccess(std::declval<const T&>(), read))>;
    static_assert(std::is_convertible_v<V, std::string>, "a string property needs text");
    TKavPropertyInfo p;
    p.Name = std::string(name);
    p.Kind = kind;
    p.ReadText = [read](const TKavObject& o) {
      return std::string(detail::ReadAccess(detail::As<T>(o), read));
    };
    const auto w = WriteOf(read, write);
    if constexpr (!std::is_null_pointer_v<decltype(w)>) {
      p.WriteText = [w](TKavObject& o, const std::string& v) { detail::WriteAccess(detail::As<T>(o), w, v); };
    }
    info_.Publish(std::move(p));
  }

  TKavClassInfo& info_;
};

template <class Self, class Base>
TKavClassInfo TKavClassInfo::Describe(std::string name) {
  static_assert(std::is_base_of_v<TKavObject, Self>, "a named object derives from TKavObject");
  static_assert(std::is_base_of_v<Base, Self>, "Base must be a base of Self");
  TFactory factory = nullptr;
  if constexpr (std::is_default_constructible_v<Self> && !std::is_abstract_v<Self>)
    factory = +[]() -> std::unique_ptr<TKavObject> { return std::make_unique<Self>(); };
  TKavClassInfo info(std::move(name), &Base::StaticClassInfo(), factory);
  info.properties_ = Base::StaticClassInfo().Properties();
  // Only a Publish that takes this class's publisher is the class's own; one inherited
  // from the base would list the base's properties a second time.
  if constexpr (requires(TKavPublisher<Self>& p) { Self::Publish(p); }) {
    TKavPublisher<Self> publisher(info);
    Self::Publish(publisher);
  }
  return info;
}

}  // namespace kav
