#pragma once
// Named, typed values kept in named states: the game's options and player profiles.
//
// A template declares the properties (integers, reals, strings and arrays of each);
// the states live in an XML document that the holder loads from and saves to disk.
// One state is current at a time: its values sit in the property objects, where the
// program reads and writes them; selecting another state first writes the current
// values back into the document.
//
// The states document:
//   <Root CurrentState="0">
//     <State Name="Anna"><Level>3</Level><Scores>10 20 </Scores>
//       <Names><Names0>a</Names0><Names1>b</Names1></Names></State>
//   </Root>
//
// Saving never loses a player's progress: the file is written to a temporary file in
// the same folder, flushed to the disk and renamed into place, and the file it replaces
// is kept as "<name>.bak". Loading a damaged file (one that does not parse, or whose
// elements do not close properly, as after a cut-off write) falls back to the backup
// and touches neither file. A document that would not load back is never written.
//
// Every operation catches its own failures, logs one line and leaves the holder usable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/KavParser.h"

namespace kav {

class IKavFileSource;

// Type codes, as AddProperty takes them; the template names the same types
// "INTEGER", "FLOAT", "STRING", "INTEGER_ARRAY", "FLOAT_ARRAY" and "STRING_ARRAY".
inline constexpr int kPropInteger = 0;
inline constexpr int kPropFloat = 1;
inline constexpr int kPropString = 2;
inline constexpr int kPropIntegerArray = 3;
inline constexpr int kPropFloatArray = 4;
inline constexpr int kPropStringArray = 5;

// One typed value with its default. The element operations that do not fit a class's
// type do nothing and return -1, an empty string or an empty array.
class TKavProperty {
 public:
  explicit TKavProperty(std::string_view name = {}) : Name(name) {}
  virtual ~TKavProperty() = default;
  TKavProperty(const TKavProperty&) = delete;
  TKavProperty& operator=(const TKavProperty&) = delete;

  virtual int TypeCode() const = 0;

  virtual void SetValueByString(std::string_view text) = 0;
  virtual void SetDefaultValueByString(std::string_view text) = 0;
  virtual std::string GetValueAsString() const = 0;
  virtual std::string GetDefaultValueAsString() const = 0;
  virtual void SetDefault() = 0;  // value := default

  virtual void SetInteger(std::int32_t value, int index);
  virtual void SetFloat(double value, int index);
  virtual void SetString(std::string_view value, int index);
  virtual void SetIntegerArray(const std::vector<std::int32_t>& values);
  virtual void SetFloatArray(const std::vector<double>& values);
  virtual void SetStringArray(const std::vector<std::string>& values);
  virtual std::int32_t GetInteger(int index) const;
  virtual double GetFloat(int index) const;
  virtual std::string GetString(int index) const;
  virtual std::vector<std::int32_t> GetIntegerArray() const;
  virtual std::vector<double> GetFloatArray() const;
  virtual std::vector<std::string> GetStringArray() const;
  // Arrays grow by one; an index inside the array duplicates that element, any other
  // index appends a zero (or empty) element.
  virtual void AddElementToArray(int index);
  // Arrays lose the element at the index; an index outside the array is logged and
  // changes nothing.
  virtual void DeleteElementFromArray(int index);

  std::string Name;
};

// Scalars: the index of the element operations is ignored.

class TKavIntProperty : public TKavProperty {
 public:
  using TKavProperty::TKavProperty;
  int TypeCode() const override { return kPropInteger; }
  void SetValueByString(std::string_view text) override;  // decimal, or hex after "$"
  void SetDefaultValueByString(std::string_view text) override;
  std::string GetValueAsString() const override;
  std::string GetDefaultValueAsString() const override;
  void SetDefault() override { Value = DefaultValue; }
  void SetInteger(std::int32_t value, int) override { Value = value; }
  std::int32_t GetInteger(int) const override { return Value; }

  std::int32_t Value = 0;
  std::int32_t DefaultValue = 0;
};

class TKavFloatProperty : public TKavProperty {
 public:
  using TKavProperty::TKavProperty;
  int TypeCode() const override { return kPropFloat; }
  void SetValueByString(std::string_view text) override;  // "." as separator
  void SetDefaultValueByString(std::string_view text) override;
  std::string GetValueAsString() const override;  // six decimals: "1.500000"
  std::string GetDefaultValueAsString() const override;
  void SetDefault() override { Value = DefaultValue; }
  void SetFloat(double value, int) override { Value = value; }
  double GetFloat(int) const override { return Value; }

  double Value = 0;
  double DefaultValue = 0;
};

class TKavStringProperty : public TKavProperty {
 public:
  using TKavProperty::TKavProperty;
  int TypeCode() const override { return kPropString; }
  void SetValueByString(std::string_view text) override { Value.assign(text); }
  void SetDefaultValueByString(std::string_view text) override { DefaultValue.assign(text); }
  std::string GetValueAsString() const override { return Value; }
  std::string GetDefaultValueAsString() const override { return DefaultValue; }
  void SetDefault() override { Value = DefaultValue; }
  void SetString(std::string_view value, int) override { Value.assign(value); }
  std::string GetString(int) const override { return Value; }

  std::string Value;
  std::string DefaultValue;
};

// Arrays: the text form of numbers is each element followed by one space; an empty
// text is refused with a warning (the array keeps its elements), and parts that do not
// convert are skipped with an error naming the position of the bad character.

class TKavIntArrayProperty : public TKavProperty {
 public:
  using TKavProperty::TKavProperty;
  int TypeCode() const override { return kPropIntegerArray; }
  void SetValueByString(std::string_view text) override;
  void SetDefaultValueByString(std::string_view text) override;
  std::string GetValueAsString() const override;
  std::string GetDefaultValueAsString() const override;
  void SetDefault() override { Value = DefaultValue; }
  void SetInteger(std::int32_t value, int index) override;
  std::int32_t GetInteger(int index) const override;
  void SetIntegerArray(const std::vector<std::int32_t>& values) override { Value = values; }
  std::vector<std::int32_t> GetIntegerArray() const override { return Value; }
  void AddElementToArray(int index) override;
  void DeleteElementFromArray(int index) override;

  std::vector<std::int32_t> Value;
  std::vector<std::int32_t> DefaultValue;
};

class TKavFloatArrayProperty : public TKavProperty {
 public:
  using TKavProperty::TKavProperty;
  int TypeCode() const override { return kPropFloatArray; }
  void SetValueByString(std::string_view text) override;
  void SetDefaultValueByString(std::string_view text) override;
  std::string GetValueAsString() const override;
  std::string GetDefaultValueAsString() const override;
  void SetDefault() override { Value = DefaultValue; }
  void SetFloat(double value, int index) override;
  double GetFloat(int index) const override;
  void SetFloatArray(const std::vector<double>& values) override { Value = values; }
  std::vector<double> GetFloatArray() const override { return Value; }
  void AddElementToArray(int index) override;
  void DeleteElementFromArray(int index) override;

  std::vector<double> Value;
  std::vector<double> DefaultValue;
};

// The text form is each element followed by CR LF; a text splits into elements at
// CR LF, LF or CR (a final line break adds no element).
class TKavStringArrayProperty : public TKavProperty {
 public:
  using TKavProperty::TKavProperty;
  int TypeCode() const override { return kPropStringArray; }
  void SetValueByString(std::string_view text) override;
  void SetDefaultValueByString(std::string_view text) override;
  std::string GetValueAsString() const override;
  std::string GetDefaultValueAsString() const override;
  void SetDefault() override { Value = DefaultValue; }
  void SetString(std::string_view value, int index) override;
  std::string GetString(int index) const override;
  void SetStringArray(const std::vector<std::string>& values) override { Value = values; }
  std::vector<std::string> GetStringArray() const override { return Value; }
  void AddElementToArray(int index) override;
  void DeleteElementFromArray(int index) override;

  std::vector<std::string> Value;
  std::vector<std::string> DefaultValue;
};

class TKavPropertyHolder {
 public:
  TKavPropertyHolder();
  ~TKavPropertyHolder();
  TKavPropertyHolder(const TKavPropertyHolder&) = delete;
  TKavPropertyHolder& operator=(const TKavPropertyHolder&) = delete;

  // ---- Declaring properties (only while no states are loaded)
  // Refused with a warning once states exist, for a name already declared, for a name
  // that cannot be an XML element name, and for a type code outside 0..5. The value is
  // not set (SetDefault does that).
  bool AddProperty(std::string_view name, int typeCode, std::string_view defaultText);
  // Adds every property a template declares; true when the template could be read.
  bool SetByTemplateFromFile(const std::string& path);
  bool SetByTemplateFromFileFolder(IKavFileSource& folder, std::string_view name);
  void SetDefault();  // every value := its default

  // ---- Files
  // Loads the states document and the current state (none when the document names
  // none). A damaged file falls back to path + ".bak"; false when neither could be
  // loaded (the holder keeps its document).
  bool LoadFromFile(const std::string& path);
  // Writes the current values into the current state and the document to the file,
  // keeping the replaced file as path + ".bak" (not when the replaced file is damaged
  // and the backup is sound). False when nothing was written.
  bool SaveToFile(const std::string& path);

  // ---- States
  // Reads CurrentState and StatesCount from the document; when CurrentState names a
  // state, every property takes its default and then the state's value.
  void LoadCurrentState();
  void SaveCurrentState();
  void SaveCurrentStateValueInStates();
  int FindStateByName(std::string_view name) const;  // -1 when none
  std::string FindStateByIndex(int index) const;      // the state's name, or empty
  // Appends a state holding the default values. It becomes current only when no state
  // was current (and its values are then loaded); callers select it by name next.
  void AddState(std::string_view name);
  void DeleteState(std::string_view name);
  void RenameStateByName(std::string_view oldName, std::string_view newName);
  void SelectStateByName(std::string_view name);
  void SelectStateByIndex(int index);

  // ---- Values by property name (index -1 for scalars)
  TKavProperty* GetProperty(std::string_view name) const;  // nullptr when unknown
  void SetInteger(std::string_view name, std::int32_t value, int index = -1);
  std::int32_t GetInteger(std::string_view name, int index = -1) const;  // -1 when unknown
  void SetFloat(std::string_view name, double value, int index = -1);
  double GetFloat(std::string_view name, int index = -1) const;  // -1 when unknown
  void SetString(std::string_view name, std::string_view value, int index = -1);
  std::string GetString(std::string_view name, int index = -1) const;
  std::vector<std::int32_t> GetIntegerArray(std::string_view name) const;
  void SetIntegerArray(std::string_view name, const std::vector<std::int32_t>& values);
  std::vector<double> GetFloatArray(std::string_view name) const;
  void SetFloatArray(std::string_view name, const std::vector<double>& values);
  std::vector<std::string> GetStringArray(std::string_view name) const;
  void SetStringArray(std::string_view name, const std::vector<std::string>& values);

  // ---- Between properties and state elements
  // Sets every property that has a child element from that element's text.
  void SetPropByTag(const TKavXMLTag& state);
  // Replace the element's children by one per property holding its value, or default.
  void SavePropertiesInTag(TKavXMLTag& element) const;
  void SaveDefaultPropertiesInTag(TKavXMLTag& element) const;

  int PropertiesCount() const { return static_cast<int>(properties_.size()); }
  int StatesCount() const { return statesCount_; }
  int CurrentState() const { return currentState_; }
  const std::vector<std::unique_ptr<TKavProperty>>& Properties() const { return properties_; }
  const TKavParser& Document() const { return *document_; }
  // The states root (the document's first element), or nullptr.
  const TKavXMLTag* StatesRoot() const { return document_->GetTag(0); }
  // Writes one value into the element of a state (adding the value's element when the
  // state lacks it). Meant for states that are not current: the current state's values
  // live in the properties and replace its element at the next save.
  void SetStateValue(int index, std::string_view name, std::string_view text);

 private:
  TKavXMLTag* Root() const { return document_->GetTag(0); }
  TKavXMLTag* StateAt(int index) const;
  bool ValidState(int index) const;
  bool ApplyTemplate(const TKavParser& templ, const std::string& what);
  void AddDeclaration(const TKavXMLTag& declaration, const std::string& what);
  void SetCurrentStateAttribute();
  void SaveValuesInTag(TKavXMLTag& element, bool defaults) const;
  TKavProperty* Found(std::string_view name, const std::string& what) const;

  std::vector<std::unique_ptr<TKavProperty>> properties_;
  std::unordered_map<std::string, int> index_;  // property name -> index in properties_
  std::unique_ptr<TKavParser> document_;
  int currentState_ = -1;
  int statesCount_ = 0;
};

// True when the text is a states document the holder can trust: it parses, its
// elements close in order under a first element, and no text or head stands outside
// them (a file cut off or garbled in its tags fails this).
bool IsSoundStatesDocument(std::string_view text);

}  // namespace kav
