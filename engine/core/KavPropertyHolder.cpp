/*
 * Keeps a set of named, typed properties (integer, real, string and their array forms) whose
 * values can be switched between named states stored as child elements of the document's top
 * element, Root(). Properties are declared with defaults by AddProperty or from a template
 * document, and only while no state exists. Each state element holds one child per property:
 * SaveValuesInTag writes it and SetPropByTag reads it back. The holder's live values belong to the
 * current state, so every state change first saves them into that state's element, then moves
 * currentState_, writes it to the root's CurrentState attribute and reloads. Files must reparse as
 * sound documents before a load is accepted or a save is written, with a ".bak" file as fallback;
 * faults go to the engine log.
 */
#include "engine/core/KavPropertyHolder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavStrings.h"
#include "platform/Paths.h"

namespace kav {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr char kCrLf[] = "\r\n";

// Faults are reported only through the engine log: Warn for refused or odd requests, Fail for
// conversion errors and caught exceptions.
void Warn(const std::string& message) { LogEngine().AddWarning(message); }
void Fail(const std::string& message) { LogEngine().AddError(message); }

std::string Str(std::string_view s) { return std::string(s); }

// "TKavPropertyHolder." + op + " (" + the arguments separated by ", " + ")".
std::string Args(std::string_view op, std::initializer_list<std::string> args) {
  // Example: Args("GetInteger", {"Speed", "0"}) gives "TKavPropertyHolder.GetInteger (Speed, 0)".
  std::string s = "TKavPropertyHolder." + Str(op) + " (";
  bool first = true;
  for (const std::string& a : args) {
    if (!first) s += ", ";
    s += a;
    first = false;
  }
  return s + ")";
}

// ---- Number texts -------------------------------------------------------------------

// Six decimals with "." ("1.500000"); a value that rounds to zero carries no sign.
std::string FormatFloat6(double v) {
  // 400 bytes hold the fixed form of any finite double with six decimals, whose integer part has
  // at most 309 digits.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  std::string s(buf, end);
  // A small negative such as -0.0000001 prints as "-0.000000"; when only '-', '0' and '.' remain,
  // the sign is dropped, giving "0.000000".
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Scalars accept blanks around the number; the parts of a number list pass through ReadNumber
// untrimmed.
std::optional<std::int32_t> ReadInt(std::string_view s) { return ParseInt(Trim(s)); }
std::optional<double> ReadFloat(std::string_view s) { return ParseFloat(Trim(s)); }

bool IsDigitOf(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// 1-based position of the character that stops `part` from being an integer; for a
// part that is well formed but does not fit, its last character.
std::size_t IntErrorPosition(std::string_view part) {
  std::size_t i = (!part.empty() && (part[0] == '+' || part[0] == '-')) ? 1 : 0;
  int base = 10;
  if (i < part.size() && part[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < part.size() && part[i] == '0' && (part[i + 1] == 'x' || part[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // digits marks where the digits must begin, so a sign or prefix with nothing after it fails at
  // the next position.
  const std::size_t digits = i;
  while (i < part.size() && IsDigitOf(part[i], base)) ++i;
  // Traces: "12a" stops at 'a' and gives 3; "" and "$" give 1 and 2, because no digit follows;
  // "99999999999" is well formed, so its last position, 11, is returned.
  if (i < part.size() || i == digits) return i + 1;
  return part.size();
}

std::size_t FloatErrorPosition(std::string_view part) {
  // Only '+' is skipped, because from_chars reads a leading '-' but refuses '+'.
  const std::size_t sign = (!part.empty() && part[0] == '+') ? 1 : 0;
  double v = 0;
  const char* first = part.data() + sign;
  const char* last = part.data() + part.size();
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return sign + 1;
  if (end != last) return static_cast<std::size_t>(end - part.data()) + 1;
  // A part that reads completely to a finite value gives 1. For example, "1.5x" stops at 'x' and
  // gives 4.
  return ec == std::errc() && std::isfinite(v) ? 1 : part.size();  // "inf", "1e999"
}

// ReadNumber, ErrorPosition and NumberText choose by T, so one list reader and one writer serve
// both int32 and double arrays.
template <class T>
std::optional<T> ReadNumber(std::string_view part) {
  if constexpr (std::is_same_v<T, double>)
    return ParseFloat(part);
  else
    return ParseInt(part);
}

template <class T>
std::size_t ErrorPosition(std::string_view part) {
  if constexpr (std::is_same_v<T, double>)
    return FloatErrorPosition(part);
  else
    return IntErrorPosition(part);
}

template <class T>
std::string NumberText(T v) {
  if constexpr (std::is_same_v<T, double>)
    return FormatFloat6(v);
  else
    return IntToStr(v);
}

// The names an array class uses in its messages.
struct TArrayLabels {
  const char* value;         // "TKavIntArrayProperty.SetValueByString"
  const char* defaultValue;  // "TKavIntArrayProperty.SetDefaultValueByString"
  const char* emptyValue;    // the warning prefix for an empty text
  const char* emptyDefault;
};

// For integers the empty-value prefix repeats the value label; the default label is used as
// written.
constexpr TArrayLabels kIntLabels{
    "TKavIntArrayProperty.SetValueByString", "TKavIntArrayProperty.SetDefaultValueByString",
    "TKavIntArrayProperty.SetValueByString", "TKavIntArrayProperty.DefaultSetValueByString"};
constexpr TArrayLabels kFloatLabels{
    "TKavFloatArrayProperty.SetValueByString", "TKavFloatArrayProperty.SetDefaultValueByString",
    "TKavFloatArrayProperty.SetValueByString", "TKavFloatArrayProperty.SetDefaultValueByString"};

// Reads a number list: every part before a space is one element. An empty text is
// refused (the array keeps its elements); a part that does not convert is skipped.
template <class T>
void ParseNumberList(std::string_view text, std::vector<T>& into, const TArrayLabels& labels,
                     bool isDefault) {
  // An empty text is refused before the array is cleared, so the array keeps its old elements.
  if (text.empty()) {
    Warn(Str(isDefault ? labels.emptyDefault : labels.emptyValue) + " StringValue=''");
    return;
  }
  // The array is cleared before parsing, so a text with bad parts keeps only the parts that
  // convert. For example, "1 x 3" gives {1, 3} and one error with Code=1.
  into.clear();
  std::string s(text);
  // The trailing space lets the loop find the last part: "1 2" becomes "1 2 ". Two spaces in a row
  // make an empty part, which fails to convert and is logged.
  if (s.back() != ' ') s += ' ';
  for (std::size_t pos = 0, space; (space = s.find(' ', pos)) != npos; pos = space + 1) {
    const std::string_view part(s.data() + pos, space - pos);
    if (const std::optional<T> v = ReadNumber<T>(part)) {
      into.push_back(*v);
    } else {
      Fail(Str(isDefault ? labels.defaultValue : labels.value) + " (" + Str(text) + ")" +
           " Code=" + IntToStr(static_cast<std::int64_t>(ErrorPosition<T>(part))));
    }
  }
}

template <class T>
std::string NumberListText(const std::vector<T>& values) {
  std::string s;
  // Each number is followed by a space, so {1, 2} gives "1 2 ", which reads back unchanged. No
  // elements gives "", which ParseNumberList refuses.
  for (const T v : values) s += NumberText(v) + " ";
  return s;
}

// Cuts at CR LF, CR or LF. "a\r\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"}, and an
// empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t br = text.find_first_of("\r\n", pos);
    lines.emplace_back(text.substr(pos, br == npos ? npos : br - pos));
    if (br == npos) break;
    // CR LF is one break only when both bytes are present; a lone CR or LF is one break by itself.
    pos = br + ((text[br] == '\r' && br + 1 < text.size() && text[br + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::string LinesText(const std::vector<std::string>& values) {
  std::string s;
  // Every line, the last included, ends with CR LF, so SplitLines reads the text back without an
  // extra empty line.
  for (const std::string& v : values) s += v + kCrLf;
  return s;
}

// ---- Element access -------------------------------------------------------------------

template <class T>
bool InRange(const std::vector<T>& v, int index) {
  // A negative index is rejected before the cast, so -1 never becomes a huge unsigned value.
  return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

template <class T>
void AddElement(std::vector<T>& v, int index) {
  // Inside the range the element at index is duplicated in place: {5, 7} with index 1 gives {5, 7,
  // 7}. The copy is made before the vector grows. Any other index, -1 included, appends a
  // value-initialised element.
  if (InRange(v, index))
    v.insert(v.begin() + index, T(v[static_cast<std::size_t>(index)]));
  else
    v.push_back(T());
}

template <class T>
void DeleteElement(std::vector<T>& v, int index, const char* className) {
  // An index outside the range is logged and otherwise ignored.
  if (!InRange(v, index)) {
    Warn(Str(className) + ".DeleteElementFromArray (" + IntToStr(index) + ") Incorrect index");
    return;
  }
  v.erase(v.begin() + index);
}

// ---- Documents ---------------------------------------------------------------------------

// The elements of the typified lines close in order under at least one top-level
// element; no text stands outside them and no head after them. Names compare without
// the control bytes at their ends, which the reader drops from a start tag without
// attributes but keeps in an end tag.
bool ElementsCloseInOrder(const TKavLineList& lines) {
  // open holds the names of the start tags not yet closed, innermost last.
  std::vector<std::string_view> open;
  bool element = false;
  for (const std::string_view line : lines) {
    if (line.empty()) continue;
    const std::string_view content = line.substr(1);
    switch (line[0]) {
      // The name is the part before the first space, trimmed: "3State Name=\"A\"" pushes "State".
      case '3': open.push_back(Trim(content.substr(0, content.find(' ')))); element = true; break;
      case '2': element = true; break;
      case '1':
        if (open.empty() || Trim(content) != open.back()) return false;
        open.pop_back();
        break;
      // Text outside every element fails the check.
      case '0': if (open.empty()) return false; break;
      case '4': if (element) return false; break;  // a late head would drop the states
      // Any byte that is not one of the five type digits fails the check.
      default: return false;
    }
  }
  return element && open.empty();
}

bool ParseSound(std::string_view text, TKavParser& doc) {
  // A sound document needs all three: a built tree, no start-tag fault left in LastError, and
  // elements that close in order.
  return doc.LoadFromString(text) && doc.LastError.empty() && ElementsCloseInOrder(doc.Lines);
}

bool LoadSoundFile(const std::string& path, TKavParser& doc) {
  std::string bytes;
  // A missing or unreadable file gives false without trying to parse.
  return platform::FileExists(path) && platform::ReadFile(path, bytes) && ParseSound(bytes, doc);
}

// Loads a document as LoadSoundFile does; what went wrong in words for the log, empty
// when it loaded. A file that cannot be read is not called incorrect.
std::string SoundFileProblem(const std::string& path, TKavParser& doc) {
  std::string bytes;
  if (!platform::ReadFile(path, bytes)) {
    const std::string problem = platform::FileReadProblem(path);
    // When the platform gives no reason, "read error" is used.
    return "File cannot be read: " + (problem.empty() ? std::string("read error") : problem);
  }
  // Only readable text that fails ParseSound is called "File not correct".
  return ParseSound(bytes, doc) ? std::string() : std::string("File not correct");
}

bool IsSoundFile(const std::string& path) {
  // A fresh parser is used, so checking a file touches no holder document.
  TKavParser doc;
  return LoadSoundFile(path, doc);
}

std::string DocumentText(TKavParser& doc) {
  std::ostringstream out;
  // SaveToStream runs MakeLines and ends each line with CR LF, which is the form SaveToFile checks
  // and writes.
  doc.SaveToStream(out);
  return out.str();
}

void ReplaceAttribute(TKavXMLTag& tag, std::string_view name, std::string_view value) {
  while (tag.GetAttributeByName(name) != nullptr) tag.DeleteAttributeByName(name);
  tag.AddAttribute(name, value);
}

int TypeCodeOf(std::string_view templateType) {
  // Returns the position in kTypes, or -1 for any other text; names compare exactly and
  // case-sensitively.
  static constexpr std::string_view kTypes[] = {"INTEGER", "FLOAT", "STRING",
                                                "INTEGER_ARRAY", "FLOAT_ARRAY", "STRING_ARRAY"};
  for (int i = 0; i < 6; ++i)
    if (kTypes[i] == templateType) return i;
  return -1;
}

// Element names the writer and reader agree on: no blanks, quotes or markup characters.
bool IsElementName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so 8-bit names are kept. ASCII is limited to letters, digits, '_',
    // '-', '.' and ':'.
    const bool ok = u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// Returns nullptr for a code outside the six cases; AddProperty checks the range before calling.
std::unique_ptr<TKavProperty> MakeProperty(int typeCode, std::string_view name) {
  switch (typeCode) {
    case kPropInteger: return std::make_unique<TKavIntProperty>(name);
    case kPropFloat: return std::make_unique<TKavFloatProperty>(name);
    case kPropString: return std::make_unique<TKavStringProperty>(name);
    case kPropIntegerArray: return std::make_unique<TKavIntArrayProperty>(name);
    case kPropFloatArray: return std::make_unique<TKavFloatArrayProperty>(name);
    case kPropStringArray: return std::make_unique<TKavStringArrayProperty>(name);
    default: return nullptr;
  }
}

}  // namespace

// SaveToFile calls this on the text it is about to write.
bool IsSoundStatesDocument(std::string_view text) {
  TKavParser doc;
  return ParseSound(text, doc);
}

// ---------------------------------------------------------------------------------
// TKavProperty: what does not fit the type

void TKavProperty::SetInteger(std::int32_t, int) {}
// Base behaviour for forms a class does not implement: setters do nothing, number getters return
// -1, and the others return empty.
void TKavProperty::SetFloat(double, int) {}
void TKavProperty::SetString(std::string_view, int) {}
void TKavProperty::SetIntegerArray(const std::vector<std::int32_t>&) {}
void TKavProperty::SetFloatArray(const std::vector<double>&) {}
void TKavProperty::SetStringArray(const std::vector<std::string>&) {}
std::int32_t TKavProperty::GetInteger(int) const { return -1; }
double TKavProperty::GetFloat(int) const { return -1; }
std::string TKavProperty::GetString(int) const { return {}; }
std::vector<std::int32_t> TKavProperty::GetIntegerArray() const { return {}; }
std::vector<double> TKavProperty::GetFloatArray() const { return {}; }
std::vector<std::string> TKavProperty::GetStringArray() const { return {}; }
void TKavProperty::AddElementToArray(int) {}
void TKavProperty::DeleteElementFromArray(int) {}

// ---------------------------------------------------------------------------------
// Scalars

void TKavIntProperty::SetValueByString(std::string_view text) {
  // On text that does not convert, Value keeps its old content and the error is logged.
  if (const auto v = ReadInt(text))
    Value = *v;
  else
    Fail("TKavIntProperty.SetValueByString " + Str(text));
}

void TKavIntProperty::SetDefaultValueByString(std::string_view text) {
  if (const auto v = ReadInt(text))
    DefaultValue = *v;
  else
    Fail("TKavIntProperty.SetDefaultValueByString (" + Str(text) + ")");
}

std::string TKavIntProperty::GetValueAsString() const { return IntToStr(Value); }
std::string TKavIntProperty::GetDefaultValueAsString() const { return IntToStr(DefaultValue); }

void TKavFloatProperty::SetValueByString(std::string_view text) {
  if (const auto v = ReadFloat(text))
    Value = *v;
  else
    Fail("TKavFloatProperty.SetValueByString (" + Str(text) + ")");
}

void TKavFloatProperty::SetDefaultValueByString(std::string_view text) {
  if (const auto v = ReadFloat(text))
    DefaultValue = *v;
  else
    Fail("TKavFloatProperty.SetDefaultValueByString (" + Str(text) + ")");
}

// Six decimals are all that is kept, so a save then load turns 0.1234567 into 0.123457.
std::string TKavFloatProperty::GetValueAsString() const { return FormatFloat6(Value); }
std::string TKavFloatProperty::GetDefaultValueAsString() const { return FormatFloat6(DefaultValue); }

// ---------------------------------------------------------------------------------
// Integer arrays

void TKavIntArrayProperty::SetValueByString(std::string_view text) {
  ParseNumberList(text, Value, kIntLabels, false);
}
void TKavIntArrayProperty::SetDefaultValueByString(std::string_view text) {
  ParseNumberList(text, DefaultValue, kIntLabels, true);
}
std::string TKavIntArrayProperty::GetValueAsString() const { return NumberListText(Value); }
std::string TKavIntArrayProperty::GetDefaultValueAsString() const { return NumberListText(DefaultValue); }

// An index outside the range is logged and changes nothing; the array never grows here.
void TKavIntArrayProperty::SetInteger(std::int32_t value, int index) {
  if (InRange(Value, index))
    Value[static_cast<std::size_t>(index)] = value;
  else
    Warn("TKavIntArrayProperty.SetInteger (" + IntToStr(value) + ", " + IntToStr(index) + ") Incorrect Index");
}

// A bad index gives 0, while the holder's GetInteger gives -1 for an unknown property name.
std::int32_t TKavIntArrayProperty::GetInteger(int index) const {
  if (InRange(Value, index)) return Value[static_cast<std::size_t>(index)];
  Warn("TKavIntArrayProperty.GetInteger (" + IntToStr(index) + ") Incorrect Index");
  return 0;
}

void TKavIntArrayProperty::AddElementToArray(int index) { AddElement(Value, index); }
void TKavIntArrayProperty::DeleteElementFromArray(int index) {
  DeleteElement(Value, index, "TKavIntArrayProperty");
}

// ---------------------------------------------------------------------------------
// Real arrays

void TKavFloatArrayProperty::SetValueByString(std::string_view text) {
  ParseNumberList(text, Value, kFloatLabels, false);
}
void TKavFloatArrayProperty::SetDefaultValueByString(std::string_view text) {
  ParseNumberList(text, DefaultValue, kFloatLabels, true);
}
std::string TKavFloatArrayProperty::GetValueAsString() const { return NumberListText(Value); }
std::string TKavFloatArrayProperty::GetDefaultValueAsString() const { return NumberListText(DefaultValue); }

void TKavFloatArrayProperty::SetFloat(double value, int index) {
  if (InRange(Value, index))
    Value[static_cast<std::size_t>(index)] = value;
  else
    Warn("TKavFloatArrayProperty.SetFloat Index Error " + FloatToStr(value) + ", " + IntToStr(index));
}

double TKavFloatArrayProperty::GetFloat(int index) const {
  if (InRange(Value, index)) return Value[static_cast<std::size_t>(index)];
  Warn("TKavFloatArrayProperty.GetFloat Index Error )" + IntToStr(index) + ")");
  return 0;
}

void TKavFloatArrayProperty::AddElementToArray(int index) { AddElement(Value, index); }
void TKavFloatArrayProperty::DeleteElementFromArray(int index) {
  DeleteElement(Value, index, "TKavFloatArrayProperty");
}

// ---------------------------------------------------------------------------------
// String arrays

void TKavStringArrayProperty::SetValueByString(std::string_view text) { Value = SplitLines(text); }
void TKavStringArrayProperty::SetDefaultValueByString(std::string_view text) {
  DefaultValue = SplitLines(text);
}
std::string TKavStringArrayProperty::GetValueAsString() const { return LinesText(Value); }
std::string TKavStringArrayProperty::GetDefaultValueAsString() const { return LinesText(DefaultValue); }

// Only existing elements are replaced; use AddElementToArray to make room first.
void TKavStringArrayProperty::SetString(std::string_view value, int index) {
  if (InRange(Value, index))
    Value[static_cast<std::size_t>(index)].assign(value);
  else
    Warn("TKavStringArrayProperty.SetString (" + Str(value) + ", " + IntToStr(index) + ") Incorrect Index");
}

std::string TKavStringArrayProperty::GetString(int index) const {
  if (InRange(Value, index)) return Value[static_cast<std::size_t>(index)];
  Warn("TKavStringArrayProperty.GetString (" + IntToStr(index) + ") Incorrect Index");
  return {};
}

void TKavStringArrayProperty::AddElementToArray(int index) { AddElement(Value, index); }
void TKavStringArrayProperty::DeleteElementFromArray(int index) {
  DeleteElement(Value, index, "TKavStringArrayProperty");
}

// ---------------------------------------------------------------------------------
// TKavPropertyHolder: declaring properties

TKavPropertyHolder::TKavPropertyHolder() : document_(std::make_unique<TKavParser>()) {}
TKavPropertyHolder::~TKavPropertyHolder() = default;

// All four refusals are logged as warnings and return false; an exception from building the
// property is logged as an error.
bool TKavPropertyHolder::AddProperty(std::string_view name, int typeCode, std::string_view defaultText) {
  const std::string what = "TKavPropertyHolder.AddProperty (" + Str(name) + ", " + IntToStr(typeCode) +
                           ", " + Str(defaultText) + ")";
  try {
    // Declaring is refused once statesCount_, set by the last LoadCurrentState, counts any state.
    if (statesCount_ > 0) {
      Warn(what + " Unable to add property because states count greater then zero");
    } else if (index_.count(Str(name)) != 0) {
      Warn(what + " Unable to add property because propery with such name already exists");
    } else if (typeCode < kPropInteger || typeCode > kPropStringArray) {
      Warn(what + " PropType not correct");
    } else if (!IsElementName(name)) {
      Warn(what + " Property name not correct");
    } else {
      // MakeProperty cannot return nullptr here because the range was checked above. A default
      // that fails to convert is logged by the property, but the property is still added.
      std::unique_ptr<TKavProperty> property = MakeProperty(typeCode, name);
      property->SetDefaultValueByString(defaultText);
      properties_.push_back(std::move(property));
      // index_ maps each name to its position in properties_, which is the order used when saving
      // state elements.
      index_.emplace(Str(name), PropertiesCount() - 1);
      return true;
    }
  } catch (...) {
    Fail(what);
  }
  return false;
}

// A declaration without Type or Name, or with an unlisted Type, is skipped without a message.
void TKavPropertyHolder::AddDeclaration(const TKavXMLTag& declaration, const std::string& what) {
  const TKavParserAttribute* type = declaration.GetAttributeByName("Type");
  const TKavParserAttribute* name = declaration.GetAttributeByName("Name");
  if (type == nullptr || name == nullptr) return;
  const int code = TypeCodeOf(type->Value);
  if (code < 0) return;
  const TKavParserAttribute* def = declaration.GetAttributeByName("Default");
  std::string defaultText = def != nullptr ? def->Value : std::string();
  if (code == kPropStringArray) {
    if (const TKavXMLTag* values = declaration.GetTagByName("DefaultValues")) {
      // Child texts are each followed by CR LF: "a" and "b" give "a\r\nb\r\n", which SplitLines
      // turns back into {"a", "b"}.
      for (const auto& v : values->Tags) defaultText += v->Text + kCrLf;
    } else {
      // Without DefaultValues the string array is still declared, with no default elements.
      Warn(what + " Not default value!");
    }
  }
  AddProperty(name->Value, code, defaultText);
}

bool TKavPropertyHolder::ApplyTemplate(const TKavParser& templ, const std::string& what) {
  // The declarations are the children of the template's first top-level element.
  const TKavXMLTag* top = templ.GetTag(0);
  if (top == nullptr) {
    Warn(what + " Tag is nil");
    return false;
  }
  for (const auto& declaration : top->Tags) AddDeclaration(*declaration, what);
  return true;
}

bool TKavPropertyHolder::SetByTemplateFromFile(const std::string& path) {
  const std::string what = "TKavPropertyHolder.SetByTemplateFromFile (" + path + ")";
  try {
    std::string bytes;
    // Missing and unreadable files get the same warning.
    if (!platform::FileExists(path) || !platform::ReadFile(path, bytes)) {
      Warn(what + " File not Exist");
      return false;
    }
    TKavParser templ;
    // Only a failed load is refused here; start-tag faults left in LastError are not checked,
    // unlike in ParseSound.
    if (!templ.LoadFromString(bytes)) {
      Warn(what + "File not correct");
      return false;
    }
    return ApplyTemplate(templ, what);
  } catch (...) {
    Fail(what);
    return false;
  }
}

bool TKavPropertyHolder::SetByTemplateFromFileFolder(IKavFileSource& folder, std::string_view name) {
  const std::string what = "TKavPropertyHolder.SetByTemplateFromFileFolder (.., " + Str(name) + ")";
  try {
    const TKavMemoryStream* stream = folder.GetFileStream(name);
    if (stream == nullptr) {
      Warn(what + " File not found");
      return false;
    }
    TKavParser templ;
    if (!templ.LoadFromMemory(stream->Data(), stream->Size())) {
      Warn(what + "File not correct");
      return false;
    }
    return ApplyTemplate(templ, what);
  } catch (...) {
    Fail(what);
    return false;
  }
}

void TKavPropertyHolder::SetDefault() {
  for (const auto& p : properties_) p->SetDefault();
}

// ---------------------------------------------------------------------------------
// Files

bool TKavPropertyHolder::LoadFromFile(const std::string& path) {
  const std::string what = "TKavPropertyHolder.LoadFromFile (" + path + ")";
  try {
    if (!platform::FileExists(path)) {
      const std::string problem = platform::FileReadProblem(path);
      Warn(what + (problem == "not found" ? " File not found" : " File cannot be read: " + problem));
      return false;
    }
    auto doc = std::make_unique<TKavParser>();
    // The load goes into a new parser. document_ is replaced only after a sound load, so a failed
    // load leaves the previous document and current state in place.
    if (const std::string problem = SoundFileProblem(path, *doc); !problem.empty()) {
      Warn(what + " " + problem);
      // The backup is read into the same parser, and loading replaces its tree.
      if (!LoadSoundFile(path + ".bak", *doc)) return false;
      Warn(what + " Backup loaded: " + path + ".bak");
    }
    document_ = std::move(doc);
    currentState_ = -1;  // an index into the previous document means nothing here
    // CurrentState is read from the new root; when that attribute is missing, currentState_ stays
    // -1 and no state is loaded.
    LoadCurrentState();
    return true;
  } catch (...) {
    Fail(what);
    return false;
  }
}

bool TKavPropertyHolder::SaveToFile(const std::string& path) {
  const std::string what = "TKavPropertyHolder.SaveToFile (" + path + ")";
  try {
    // Writes the live values into the current state element first; otherwise edits made since the
    // last state change would not reach the file.
    SaveCurrentState();
    if (Root() == nullptr) {  // an empty holder still writes a file that loads back
      document_->AddTag("Root");
      SetCurrentStateAttribute();
    }
    // The text is reparsed before writing, so a tree that would not load back as sound is never
    // written.
    const std::string text = DocumentText(*document_);
    if (!IsSoundStatesDocument(text)) {
      Fail(what + " Document not correct");
      return false;
    }
    // A damaged file is not worth a backup when the backup is sound.
    const bool backup = IsSoundFile(path) || !IsSoundFile(path + ".bak");
    switch (platform::ReplaceFileKeepingBackup(path, text, backup)) {
      case platform::ReplaceResult::Replaced: return true;
      // Replacing without a backup still counts as success, with a warning.
      case platform::ReplaceResult::ReplacedWithoutBackup: Warn(what + " Backup not kept"); return true;
      case platform::ReplaceResult::Failed: break;
    }
  } catch (...) {
  }
  Fail(what);
  return false;
}

// ---------------------------------------------------------------------------------
// States

TKavXMLTag* TKavPropertyHolder::StateAt(int index) const {
  // GetTag gives nullptr for any index out of range, -1 included, so StateAt also serves as the
  // validity test.
  const TKavXMLTag* root = Root();
  return root != nullptr ? root->GetTag(index) : nullptr;
}

bool TKavPropertyHolder::ValidState(int index) const { return StateAt(index) != nullptr; }

void TKavPropertyHolder::LoadCurrentState() {
  try {
    const TKavXMLTag* root = Root();
    if (root == nullptr) {
      statesCount_ = 0;
      Warn("TKavPropertyHolder.LoadCurrentState Tag is nil");
      return;
    }
    // A missing attribute leaves currentState_ unchanged; a value that does not convert becomes -1
    // with a warning.
    if (const TKavParserAttribute* a = root->GetAttributeByName("CurrentState")) {
      const std::optional<std::int32_t> v = ReadInt(a->Value);
      if (!v) Warn("TKavPropertyHolder.LoadCurrentState Incorrect CurrentState" + a->Value);
      currentState_ = v.value_or(-1);
    }
    // statesCount_ counts every child of the root. AddProperty's refusal depends on this count.
    statesCount_ = static_cast<int>(root->Tags.size());
    if (const TKavXMLTag* state = StateAt(currentState_)) {
      // A property the state holds no usable value for (one declared after the state
      // was written, or a value that does not convert) takes its default, never the
      // value another state left behind.
      SetDefault();
      SetPropByTag(*state);
    } else if (currentState_ != -1) {
      Warn("TKavPropertyHolder.LoadCurrentState Incorrect CurrentState" + IntToStr(currentState_));
    }
  } catch (...) {
    Fail("TKavPropertyHolder.LoadCurrentState");
  }
}

void TKavPropertyHolder::SaveCurrentState() {
  try {
    if (currentState_ == -1) return;  // no state is current
    // SavePropertiesInTag replaces all children of the state element with one per declared
    // property.
    if (TKavXMLTag* state = StateAt(currentState_))
      SavePropertiesInTag(*state);
    else
      Warn("TKavPropertyHolder.SaveCurrentState Incorrect CurrentState" + IntToStr(currentState_));
  } catch (...) {
    Fail("TKavPropertyHolder.SaveCurrentState");
  }
}

void TKavPropertyHolder::SetCurrentStateAttribute() {
  // Writes currentState_ as the root's only CurrentState attribute, which LoadCurrentState reads
  // back.
  if (TKavXMLTag* root = Root()) ReplaceAttribute(*root, "CurrentState", IntToStr(currentState_));
}

// After the attribute is written, the reload sets every property from the current state, defaults
// first. Callers must call SaveCurrentState before changing currentState_, or unsaved live values
// are lost.
void TKavPropertyHolder::SaveCurrentStateValueInStates() {
  if (Root() == nullptr) {
    Warn("TKavPropertyHolder.SaveCurrentStateValueInStates Tag is nil");
    return;
  }
  SetCurrentStateAttribute();
  LoadCurrentState();
}

// The first state with a matching Name attribute wins; -1 when there is no root or no match.
int TKavPropertyHolder::FindStateByName(std::string_view name) const {
  const TKavXMLTag* root = Root();
  if (root == nullptr) return -1;
  for (std::size_t i = 0; i < root->Tags.size(); ++i) {
    const TKavParserAttribute* a = root->Tags[i]->GetAttributeByName("Name");
    if (a != nullptr && a->Value == name) return static_cast<int>(i);
  }
  return -1;
}

// Returns empty both for a bad index and for a state without a Name; only the bad index is logged.
std::string TKavPropertyHolder::FindStateByIndex(int index) const {
  const std::string what = "TKavPropertyHolder.FindStateByIndex (" + IntToStr(index) + ")";
  if (Root() == nullptr) {
    Warn(what + " Tag is nil");
    return {};
  }
  const TKavXMLTag* state = StateAt(index);
  if (state == nullptr) {
    Warn(what + " Index InCorrect");
    return {};
  }
  const TKavParserAttribute* a = state->GetAttributeByName("Name");
  return a != nullptr ? a->Value : std::string();
}

void TKavPropertyHolder::AddState(std::string_view name) {
  const std::string what = "TKavPropertyHolder.AddState (" + Str(name) + ")";
  try {
    // State names are kept unique here, so FindStateByName stays unambiguous.
    if (FindStateByName(name) >= 0) {
      Warn(what + " StateName alredy exist");
      return;
    }
    SaveCurrentState();
    TKavXMLTag* root = Root();
    // The first state of an empty holder also creates the top element.
    if (root == nullptr) root = document_->AddTag("Root");
    // Evaluated before the state is added. With two states and currentState_ 2, index 2 is invalid
    // now but would point at the new state once it is added.
    const bool noneCurrent = !ValidState(currentState_);
    TKavXMLTag* state = root->AddTag("State");
    state->AddAttribute("Name", name);
    // A new state starts from the declared defaults, not from the live values.
    SaveDefaultPropertiesInTag(*state);
    // Only a holder without a current state takes the new one as current; the current
    // state stays current otherwise, so its values keep going to the right place.
    if (noneCurrent) currentState_ = static_cast<int>(root->Tags.size()) - 1;
    // Reloads the current state; when the new state has become current, every property takes its
    // default.
    SaveCurrentStateValueInStates();
  } catch (...) {
    Fail(what);
  }
}

void TKavPropertyHolder::DeleteState(std::string_view name) {
  const std::string what = "TKavPropertyHolder.DeleteState (" + Str(name) + ")";
  try {
    const int index = FindStateByName(name);
    if (index < 0) {
      Warn(what + " StateName not found");
      return;
    }
    // The values of a current state that survives are kept, not reloaded from older
    // ones in the document.
    if (currentState_ != index) SaveCurrentState();
    // Example: with current 3 and index 1 deleted, current becomes 2, the same element. Deleting
    // the current state 1 makes state 0 current. Deleting the current state 0 gives -1: no state
    // is current and the properties keep their values.
    if (currentState_ >= index) --currentState_;
    // Root() is not null here, since FindStateByName found a state under it.
    Root()->DeleteTag(index);
    SaveCurrentStateValueInStates();
  } catch (...) {
    Fail(what);
  }
}

void TKavPropertyHolder::RenameStateByName(std::string_view oldName, std::string_view newName) {
  const std::string what =
      "TKavPropertyHolder.RenameStateByName (" + Str(oldName) + ", " + Str(newName) + ")";
  try {
    const int index = FindStateByName(oldName);
    if (index < 0) {
      Warn(what + " StateName not found");
    } else if (oldName != newName && FindStateByName(newName) >= 0) {
      Warn(what + " StateName alredy exist");  // two states of one name: one unreachable
    } else {
      // StateAt is not null here, because the index came from FindStateByName.
      ReplaceAttribute(*StateAt(index), "Name", newName);
    }
  } catch (...) {
    Fail(what);
  }
}

void TKavPropertyHolder::SelectStateByName(std::string_view name) {
  const std::string what = "TKavPropertyHolder.SelectStateByName (" + Str(name) + ")";
  const int index = FindStateByName(name);
  if (index < 0) {
    Warn(what + "StateName not found");
    return;
  }
  SelectStateByIndex(index);
}

void TKavPropertyHolder::SelectStateByIndex(int index) {
  const std::string what = "TKavPropertyHolder.SelectStateByIndex (" + IntToStr(index) + ")";
  try {
    if (Root() == nullptr) {
      Warn(what + " Tag is nil");
    } else if (!ValidState(index)) {
      Warn(what + " StateIndex not correct");
    } else {
      // Saves the live values into the old state before switching, then loads the new state's
      // values.
      SaveCurrentState();
      currentState_ = index;
      SaveCurrentStateValueInStates();
    }
  } catch (...) {
    Fail(what);
  }
}

// ---------------------------------------------------------------------------------
// Values by name

TKavProperty* TKavPropertyHolder::GetProperty(std::string_view name) const {
  const auto it = index_.find(Str(name));
  return it == index_.end() ? nullptr : properties_[static_cast<std::size_t>(it->second)].get();
}

TKavProperty* TKavPropertyHolder::Found(std::string_view name, const std::string& what) const {
  TKavProperty* p = GetProperty(name);
  // An unknown name is logged together with the arguments of the call.
  if (p == nullptr) Warn(what + " Propery not found");
  return p;
}

void TKavPropertyHolder::SetInteger(std::string_view name, std::int32_t value, int index) {
  if (TKavProperty* p = Found(name, Args("SetInteger", {Str(name), IntToStr(value), IntToStr(index)})))
    p->SetInteger(value, index);
}

std::int32_t TKavPropertyHolder::GetInteger(std::string_view name, int index) const {
  const TKavProperty* p = Found(name, Args("GetInteger", {Str(name), IntToStr(index)}));
  // Gives -1 for an unknown name; a property of another type also gives -1, through the base
  // getter.
  return p != nullptr ? p->GetInteger(index) : -1;
}

void TKavPropertyHolder::SetFloat(std::string_view name, double value, int index) {
  if (TKavProperty* p = Found(name, Args("SetFloat", {Str(name), FloatToStr(value), IntToStr(index)})))
    p->SetFloat(value, index);
}

double TKavPropertyHolder::GetFloat(std::string_view name, int index) const {
  const TKavProperty* p = Found(name, Args("GetFloat", {Str(name), IntToStr(index)}));
  return p != nullptr ? p->GetFloat(index) : -1;
}

void TKavPropertyHolder::SetString(std::string_view name, std::string_view value, int index) {
  if (TKavProperty* p = Found(name, Args("SetString", {Str(name), Str(value), IntToStr(index)})))
    p->SetString(value, index);
}

std::string TKavPropertyHolder::GetString(std::string_view name, int index) const {
  const TKavProperty* p = Found(name, Args("GetString", {Str(name), IntToStr(index)}));
  return p != nullptr ? p->GetString(index) : std::string();
}

std::vector<std::int32_t> TKavPropertyHolder::GetIntegerArray(std::string_view name) const {
  const TKavProperty* p = Found(name, Args("GetIntegerArray", {Str(name)}));
  return p != nullptr ? p->GetIntegerArray() : std::vector<std::int32_t>();
}

void TKavPropertyHolder::SetIntegerArray(std::string_view name, const std::vector<std::int32_t>& values) {
  if (TKavProperty* p = Found(name, Args("SetIntegerArray", {Str(name), "... "})))
    p->SetIntegerArray(values);
}

std::vector<double> TKavPropertyHolder::GetFloatArray(std::string_view name) const {
  const TKavProperty* p = Found(name, Args("GetFloatArray", {Str(name)}));
  return p != nullptr ? p->GetFloatArray() : std::vector<double>();
}

void TKavPropertyHolder::SetFloatArray(std::string_view name, const std::vector<double>& values) {
  if (TKavProperty* p = Found(name, Args("SetFloatArray", {Str(name), "... "})))
    p->SetFloatArray(values);
}

std::vector<std::string> TKavPropertyHolder::GetStringArray(std::string_view name) const {
  const TKavProperty* p = Found(name, Args("GetStringArray", {Str(name)}));
  return p != nullptr ? p->GetStringArray() : std::vector<std::string>();
}

void TKavPropertyHolder::SetStringArray(std::string_view name, const std::vector<std::string>& values) {
  if (TKavProperty* p = Found(name, Args("SetStringArray", {Str(name), "... "})))
    p->SetStringArray(values);
}

// ---------------------------------------------------------------------------------
// Between properties and state elements

void TKavPropertyHolder::SetPropByTag(const TKavXMLTag& state) {
  try {
    // Children are matched to properties by name, and unknown names are skipped. Properties
    // without a child keep their values, which are their defaults when reached through
    // LoadCurrentState.
    for (const auto& child : state.Tags) {
      TKavProperty* p = GetProperty(child->Name);
      if (p == nullptr) continue;
      const int type = p->TypeCode();
      // A child with subelements is the list form that SaveValuesInTag writes for string arrays.
      if (!child->Tags.empty()) {
        std::vector<std::string> elements;
        // String arrays take the texts directly. Other types get the texts joined with CR LF
        // through SetValueByString.
        for (const auto& e : child->Tags) elements.push_back(e->Text);
        if (type == kPropStringArray)
          p->SetStringArray(elements);  // element texts as they are, line breaks and all
        else
          p->SetValueByString(LinesText(elements));
      } else if (child->Text.empty() && (type == kPropIntegerArray || type == kPropFloatArray)) {
        // An array saved empty loads empty (the text form of no elements is empty).
        p->SetIntegerArray({});
        // Both setters are called, so whichever one the property's class implements takes the
        // empty list; the TKavProperty versions do nothing.
        p->SetFloatArray({});
      } else {
        // For a scalar, empty text fails to convert, is logged, and leaves the value as it was.
        p->SetValueByString(child->Text);
      }
    }
  } catch (...) {
    Fail("TKavPropertyHolder.SetPropByTag");
  }
}

void TKavPropertyHolder::SaveValuesInTag(TKavXMLTag& element, bool defaults) const {
  // Clearing first makes the element hold exactly the declared properties, in declaration order,
  // and drops children of names no longer declared.
  element.ClearTags();
  for (const auto& p : properties_) {
    if (p->TypeCode() == kPropStringArray) {
      // The cast relies on MakeProperty pairing kPropStringArray with TKavStringArrayProperty.
      const auto& array = static_cast<const TKavStringArrayProperty&>(*p);
      const std::vector<std::string>& values = defaults ? array.DefaultValue : array.Value;
      // Example: "Lines" holding {"a", "b"} becomes Lines with children Lines0 "a" and Lines1 "b".
      // SetPropByTag reads the children's texts in order and ignores their names.
      TKavXMLTag* list = element.AddTag(p->Name);
      for (std::size_t i = 0; i < values.size(); ++i)
        list->AddTag(p->Name + IntToStr(static_cast<std::int64_t>(i)), values[i]);
    } else {
      // Number arrays with no elements are written as empty text, which SetPropByTag treats as an
      // empty array.
      element.AddTag(p->Name, defaults ? p->GetDefaultValueAsString() : p->GetValueAsString());
    }
  }
}

void TKavPropertyHolder::SavePropertiesInTag(TKavXMLTag& element) const { SaveValuesInTag(element, false); }

void TKavPropertyHolder::SaveDefaultPropertiesInTag(TKavXMLTag& element) const {
  SaveValuesInTag(element, true);
}

// A bad index does nothing. Only the element is written; the live properties are untouched, so
// text written into the current state is overwritten by the next SaveCurrentState.
void TKavPropertyHolder::SetStateValue(int index, std::string_view name, std::string_view text) {
  TKavXMLTag* state = StateAt(index);
  if (state == nullptr) return;
  TKavXMLTag* element = state->GetTagByName(name);
  // A missing child is appended at the end of the state element.
  if (element == nullptr) element = state->AddTag(name);
  element->SetText(text);
}

}  // namespace kav
