// Loading interface files and modificators: creating the objects, the default lines,
// applying the properties in document order, and the records that undo a
// modificator.
#include <stdexcept>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

namespace {

// Log prefix for every message raised while objects are created; kMaxNesting caps how many
// ancestors a widget may have before BreakParentCycles makes it top-level.
constexpr char kCreate[] = "[TKavInterfaceEngine.CreateInterfaceObjects] ";
constexpr int kMaxNesting = 64;  // deeper parent chains are cut

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// For example, ClassPrefix("TKavForm") gives "[TKavInterfaceEngine.CreateInterfaceObjects]
// [ClassName:TKavForm] ".
std::string ClassPrefix(std::string_view className) {
  return std::string(kCreate) + "[ClassName:" + std::string(className) + "] ";
}

// The first attribute's value when it has that name; nullptr otherwise.
const std::string* FirstAttribute(const TKavXMLTag& tag, std::string_view name) {
  // Only attribute index 0 is looked at, so a tag whose "c" or "n" comes second, or that has no
  // attributes, yields nullptr.
  if (tag.Attributes.empty() || tag.Attributes[0].Name != name) return nullptr;
  return &tag.Attributes[0].Value;
}

bool IsPropertyTag(const TKavXMLTag& p) {
  // Exactly one attribute, named "n"; any other shape counts as malformed, and ApplyObjectTag then
  // ends the whole property pass.
  return p.Name == "p" && p.Attributes.size() == 1 && p.Attributes[0].Name == "n";
}

// Sets ReadingState for the life of the object.
class TReading {
 public:
  // Being scoped, the destructor clears the state even when SetPropByTag throws, so SetTabOrder
  // stops treating later changes as reading.
  explicit TReading(std::string& state) : state_(state) { state_ = std::string(kReadingState); }
  ~TReading() { state_.clear(); }
  TReading(const TReading&) = delete;
  TReading& operator=(const TReading&) = delete;

 private:
  std::string& state_;
};

}  // namespace

// ---- Loading -----------------------------------------------------------------------------

void TKavInterfaceEngine::ResetDocument() {
  // Leaves only the bare xml declaration, so the next load or modificator starts from an empty
  // document; every load path calls it on success and on failure.
  InterfaceDocument.ClearTags();
  InterfaceDocument.ClearAttributes();
  InterfaceDocument.Lines.clear();
  InterfaceDocument.SetName("xml");
  InterfaceDocument.AddAttribute("version", "1.0");
  InterfaceDocument.AddAttribute("encoding", "UTF-8");
}

// Steps 2 to 10 of a load, after the document has been read.
bool TKavInterfaceEngine::Build(const char*) {
  // The version text changes only when the first tag carries a "Version" attribute; otherwise the
  // previous text stays.
  if (const TKavXMLTag* first = InterfaceDocument.GetTag(0))
    if (const TKavParserAttribute* version = first->GetAttributeByName("Version"))
      InterfaceVersionText = "KavInterafce XML file: V" + version->Value;
  // The screen size is read before any property is set, so aligning top-level windows during the
  // property pass uses the current screen.
  UpdateScreenSize();
  // The order matters: every object must exist before SetParents can link names, and loops must be
  // cut before anything walks parent chains (absolute positions, children lists).
  CreateInterfaceObjects();
  SetParents();
  BreakParentCycles();
  const std::vector<TKavForm*> forms = Forms();
  // The window list is taken once and used for both rebuild passes; children lists are built
  // before properties, tab lists only after them.
  for (TKavForm* form : forms) form->RebuildChildren();
  {
    // Only inside this block does ReadingState equal kReadingState; SetTabOrder then stores the
    // raw number and RebuildTabList orders the lists afterwards.
    TReading reading(ReadingState);
    SetPropByTag(false);
  }
  for (TKavForm* form : forms) form->RebuildTabList();
  // Built after the properties, because it relies on ParentForm and the final set of windows.
  RebuildFormsTree();
  ResetDocument();
  return true;
}

bool TKavInterfaceEngine::LoadFromFile(const std::string& path) {
  try {
    // The parse failure is thrown so that it takes the same path as any other exception: state
    // cleared, document reset, one generic error logged.
    if (!InterfaceDocument.LoadFromFile(path)) throw std::runtime_error(InterfaceDocument.LastError);
    return Build("LoadFromFile");
  } catch (...) {
    ReadingState.clear();
    ResetDocument();
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.LoadFromFile]");
    return false;
  }
}

bool TKavInterfaceEngine::LoadFromStream(const TKavMemoryStream& stream) {
  try {
    if (!InterfaceDocument.LoadFromMemory(stream.Data(), stream.Size()))
      throw std::runtime_error(InterfaceDocument.LastError);
    Build("LoadFromStream");
    // Unlike LoadFromFile, a stream load clears every widget's NeedsRedraw; Invalidate does
    // nothing while the flag is set, so the next change records a fresh RedrawArea instead of one
    // from loading.
    for (const auto& object : Objects())
      if (auto* widget = dynamic_cast<TKavInterfaceObject*>(object.get())) widget->NeedsRedraw = false;
    return true;
  } catch (...) {
    ReadingState.clear();
    ResetDocument();
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.LoadFromStream]");
    return false;
  }
}

bool TKavInterfaceEngine::LoadFromFileFolder(const std::string& name, TFileFolder& archive) {
  const std::string prefix = "TKavInterfaceEngine.LoadFromFileFolder(" + name;
  // A negative index means the name is absent from the archive; this is checked before the stream
  // is fetched.
  if (archive.GetFileIndex(name) < 0) {
    LogEngine().AddError(prefix + ") - File do not exists in folder!");
    return false;
  }
  TKavMemoryStream* stream = archive.GetFileStream(name);
  if (stream == nullptr || !LoadFromStream(*stream)) {
    LogEngine().AddError(prefix + ") - Error loading file!");
    return false;
  }
  LogEngine().AddHint(prefix + ",..) - Done");
  return true;
}

// ---- Creating the objects ------------------------------------------------------------------

bool TKavInterfaceEngine::CheckObjectTag(const TKavXMLTag& o) {
  // A wrong tag name, a missing first "c" attribute or an element without subtags rejects the
  // object; a wrong attribute count is only logged, and the object is still accepted when its
  // first attribute is "c".
  if (o.Name != "o") {
    LogEngine().AddError(std::string(kCreate) + "KavInterface XML file contains wrong tag!");
    return false;
  }
  if (o.Attributes.size() != 1)
    LogEngine().AddError(std::string(kCreate) + "Tag <o> has wrong number of attributes!");
  if (FirstAttribute(o, "c") == nullptr) {
    LogEngine().AddError(std::string(kCreate) + "Tag <o> does not has " + Quoted("c") + " attribute!");
    return false;
  }
  if (o.Tags.empty()) {
    LogEngine().AddError(std::string(kCreate) + "Tag <o> does not has subtags!");
    return false;
  }
  return true;
}

// Logs every malformed property element; true when all are well formed.
bool TKavInterfaceEngine::CheckPropertyTags(const TKavXMLTag& o, const std::string&) {
  // Every message here names TKavInterfaceEngine as the class; the caller only uses this for
  // logging, and a malformed element is what later stops SetPropByTag.
  const std::string prefix = ClassPrefix("TKavInterfaceEngine");
  bool ok = true;
  for (const auto& p : o.Tags) {
    if (p->Name != "p") LogEngine().AddError(prefix + "Tag <o> contains wrong subtag!");
    if (p->Attributes.size() != 1) LogEngine().AddError(prefix + "Tag <p> has wrong number of attributes!");
    if (FirstAttribute(*p, "n") == nullptr)
      LogEngine().AddError(prefix + "Tag <p> does not has " + Quoted("n") + " attribute!");
    ok = ok && IsPropertyTag(*p);
  }
  return ok;
}

void TKavInterfaceEngine::CreateDefaults(const TKavXMLTag& o) {
  // Each subtag of the defaults element must be a "DefLine" property; any other one is logged and
  // skipped while the rest still apply.
  for (std::size_t i = 0; i < o.Tags.size(); ++i) {
    const TKavXMLTag& p = *o.Tags[i];
    const std::string* n = FirstAttribute(p, "n");
    if (n == nullptr || *n != "DefLine") {
      LogEngine().AddError(ClassPrefix("TKavDefaults") + "Tag <p> has wrong " + Quoted("n") + " attribute value!");
      continue;
    }
    ApplyDefaultLine(std::string(p.Text));
  }
}

// A window's empty ParentName is its normal state; an object without a name cannot be
// addressed and is not created.
void TKavInterfaceEngine::CreateObject(const TKavXMLTag& o, const std::string& className) {
  std::string name, parentName;
  // Only well-formed property subtags are read; when Name or ParentName appears twice, the last
  // one wins.
  for (const auto& p : o.Tags) {
    const std::string* n = FirstAttribute(*p, "n");
    if (n == nullptr || p->Name != "p") continue;
    if (*n == "Name") name = p->Text;
    if (*n == "ParentName") parentName = p->Text;
  }
  if (name.empty()) {
    LogEngine().AddError(ClassPrefix(className) + "Attribute <n> does not has Name: " + Quoted("ParentName") + " or " +
                         Quoted("Name") + "!");
    return;
  }
  AddObject(name, parentName, className);
}

void TKavInterfaceEngine::CreateInterfaceObjects() {
  try {
    const TKavXMLTag* root = InterfaceDocument.GetTag(0);
    if (root == nullptr) {
      LogEngine().AddError(std::string(kCreate) + "XML file does not has tags!");
      return;
    }
    if (root->Name != "KavInterface")
      LogEngine().AddError(std::string(kCreate) + "XML file does not has " + Quoted("KavInterface") + " tag!");
    // Default lines append to the document while it is walked: walk by index.
    for (std::size_t i = 0; i < root->Tags.size(); ++i) {
      const TKavXMLTag& o = *root->Tags[i];
      if (!CheckObjectTag(o)) continue;
      // Safe to index: CheckObjectTag has already ensured that the first attribute is "c".
      const std::string className = o.Attributes[0].Value;
      CheckPropertyTags(o, className);
      // A defaults element creates no object; its lines rewrite object elements across the whole
      // root, so they take effect in the property pass wherever the element stands.
      if (className == "TKavDefaults")
        CreateDefaults(o);
      else
        CreateObject(o, className);
    }
  } catch (...) {
    // An exception ends the creation; what was made so far stays.
  }
}

// "Class;Property;Value": the value is the rest of the line as it stands. Defaults go
// to objects of exactly that class that do not set the property themselves (property
// names compare without regard to case, as the properties do).
void TKavInterfaceEngine::ApplyDefaultLine(const std::string& line) {
  // The second ";" is searched only when a first one exists. For example, "TKavButton; Width ;120"
  // gives class "TKavButton", property "Width" and value "120"; the value is not trimmed, so ";
  // 120" keeps its spaces.
  const std::size_t first = line.find(';');
  const std::size_t second = first == std::string::npos ? first : line.find(';', first + 1);
  if (second == std::string::npos) {
    LogEngine().AddError("[TKavInterfaceEngine.DefLinePars] " + Quoted(";") + " not found!");
    LogEngine().AddError("[TKavInterfaceEngine.ApplyDefaultLine] DefLine does not have 3 parameters!");
    return;
  }
  const std::string className(Trim(std::string_view(line).substr(0, first)));
  const std::string property(Trim(std::string_view(line).substr(first + 1, second - first - 1)));
  std::string value = line.substr(second + 1);
  // A value that runs into another line is cut at the first CR or LF: "A;B;5\r\nX" logs an error
  // and still applies "5".
  const std::size_t lineBreak = value.find_first_of("\r\n");
  if (lineBreak != std::string::npos) {
    LogEngine().AddError("[TKavInterfaceEngine.ApplyDefaultLine] DefLine does not have 3 parameters!");
    value.resize(lineBreak);
  }
  TKavXMLTag* root = InterfaceDocument.GetTag(0);
  if (root == nullptr) return;
  for (const auto& o : root->Tags) {
    const std::string* c = FirstAttribute(*o, "c");
    // The class must match exactly, case included; elements without subtags are left alone.
    if (c == nullptr || *c != className || o->Tags.empty()) continue;
    bool own = false;
    for (const auto& p : o->Tags) {
      const std::string* n = FirstAttribute(*p, "n");
      own = own || (n != nullptr && SameTextAscii(*n, property));
    }
    // An appended default goes at the end of the object's element, so it is set after that
    // object's own properties.
    if (!own) o->AddTag("p", value)->AddAttribute("n", property);
  }
}

// Cuts parent chains that loop or nest absurdly deep: the object becomes top-level.
// Members of loops are cut first, so that an object merely hanging below a loop
// keeps its parent.
void TKavInterfaceEngine::BreakParentCycles() {
  // Clearing ParentName before SetParent leaves nothing to re-link, so the object ends up without
  // a parent.
  auto cut = [](TKavObject& object) {
    LogEngine().AddError("TKavInterfaceEngine.SetParents (" + object.GetName() +
                         ") - Parent chain loops or is too deep! ParentName cleared");
    object.ParentName.clear();
    object.SetParent();
  };
  for (const auto& object : Objects()) {
    const TKavObject* p = object->GetParent();
    // The first pass cuts only objects on a loop, walking at most 4 × 64 = 256 steps. For a loop
    // A→B→A, A is cut first; B's walk then goes B→A→nullptr, so B keeps A as its parent.
    for (int depth = 0; p != nullptr && p != object.get() && depth < 4 * kMaxNesting; ++depth) p = p->GetParent();
    if (p == object.get()) cut(*object);
  }
  for (const auto& object : Objects()) {
    const TKavObject* p = object->GetParent();
    int depth = 0;
    while (p != nullptr && depth < kMaxNesting) p = p->GetParent(), ++depth;
    if (p != nullptr) cut(*object);
  }
}

void TKavInterfaceEngine::RebuildFormsTree() {
  FormsTree.Clear();
  for (TKavForm* form : Forms()) {
    // Ordinary windows become top-level nodes in creation order. A tab page hangs under its parent
    // form's node, found depth first; when that form has no node yet (created later, or not a
    // window), the tab page is left out of the tree.
    if (dynamic_cast<TKavTabForm*>(form) == nullptr) {
      FormsTree.Add(form);
      continue;
    }
    if (TListForm* node = FormsTree.Find(form->ParentForm())) {
      node->Children.push_back(std::make_unique<TListForm>());
      node->Children.back()->Form = form;
    }
  }
}

// ---- Properties ----------------------------------------------------------------------------

// False when a malformed property element ends the whole pass.
bool TKavInterfaceEngine::ApplyObjectTag(const TKavXMLTag& o, bool modificatorMode) {
  std::string name;
  for (const auto& p : o.Tags) {
    // One malformed property element returns false and stops the pass for every later object;
    // earlier objects keep what was already set.
    if (!IsPropertyTag(*p)) return false;
    if (p->Attributes[0].Value == "Name") name = p->Text;
  }
  TKavObject* object = GetObjectByName(name);
  // An unknown name, including an empty one, is skipped and the pass goes on, so a modificator
  // naming a missing widget changes nothing for it.
  if (object == nullptr) return true;
  for (std::size_t i = 0; i < o.Tags.size(); ++i) {
    const TKavXMLTag& p = *o.Tags[i];
    const std::string& property = p.Attributes[0].Value;
    try {
      // The old value is read before the new one is set. AddModification keeps only the first
      // record per object and property, so stacked modificators still restore the value that was
      // there before any of them; Name is not recorded because it is the lookup key.
      if (modificatorMode && property != "Name")
        AddModification(name, property, ValueToText(object->GetPropertyValue(property)));
      // Properties are set in element order, so when a property appears twice, the later text
      // wins.
      object->SetPropertyText(property, p.Text);
    } catch (...) {
      LogEngine().AddError("Exception error in [TKavInterfaceEngine.SetPropByTag] [Name:" + name + "] " +
                           "[Property:" + property + "] " + "[Value:" + p.Text + "]");
    }
  }
  return true;
}

// The defaults object, wherever it stands, holds no properties of its own and is
// passed over; every other object is applied.
void TKavInterfaceEngine::SetPropByTag(bool modificatorMode) {
  const TKavXMLTag* root = InterfaceDocument.GetTagByName(modificatorMode ? "KavModificator" : "KavInterface");
  if (root == nullptr) return;
  for (std::size_t i = 0; i < root->Tags.size(); ++i) {
    const TKavXMLTag& o = *root->Tags[i];
    // Non-"o" elements and elements without subtags are skipped without a message.
    if (o.Name != "o" || o.Tags.empty()) continue;
    const std::string* c = FirstAttribute(o, "c");
    if (c != nullptr && *c == "TKavDefaults") continue;
    if (!ApplyObjectTag(o, modificatorMode)) return;
  }
}

// ---- Modificators --------------------------------------------------------------------------

void TKavInterfaceEngine::AddModification(const std::string& object, const std::string& property,
                                          const std::string& value) {
  // Linear search: a duplicate object-and-property pair returns early, keeping the oldest value.
  for (const auto& record : Modifications.Tags) {
    const TKavParserAttribute* o = record->GetAttributeByName("Object");
    const TKavParserAttribute* p = record->GetAttributeByName("Prop");
    if (o != nullptr && p != nullptr && o->Value == object && p->Value == property) return;
  }
  // The record keeps the old value as its text, with the object and property as attributes, which
  // is what RestoreModifications reads back.
  TKavXMLTag* record = Modifications.AddTag("ModProp", value);
  record->AddAttribute("Object", object);
  record->AddAttribute("Prop", property);
}

bool TKavInterfaceEngine::LoadModificatorDocument(bool loaded, const std::string& what) {
  // On a failed load, no property changes and no records are added.
  if (!loaded) {
    LogEngine().AddError("TKavInterfaceEngine.LoadModificator(" + what + ") - Error loading file!");
    ResetDocument();
    return false;
  }
  try {
    // An exception while applying still returns true; the properties set before it stay, and so do
    // their records.
    SetPropByTag(true);
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.LoadModificator]");
  }
  ResetDocument();
  return true;
}

bool TKavInterfaceEngine::LoadModificator(const std::string& path) {
  return LoadModificatorDocument(InterfaceDocument.LoadFromFile(path), path);
}

bool TKavInterfaceEngine::LoadModificatorFromStream(const TKavMemoryStream& stream) {
  return LoadModificatorDocument(InterfaceDocument.LoadFromMemory(stream.Data(), stream.Size()), "stream");
}

void TKavInterfaceEngine::RestoreModifications() {
  // For each object in engine order, every record that names it exactly is written back; records
  // for objects that no longer exist are skipped, and because the records are kept, restoring can
  // be repeated.
  for (int i = 0; i < Count(); ++i) {
    TKavObject* object = GetObject(i);
    for (std::size_t k = 0; k < Modifications.Tags.size(); ++k) {
      const TKavXMLTag& record = *Modifications.Tags[k];
      const TKavParserAttribute* o = record.GetAttributeByName("Object");
      const TKavParserAttribute* p = record.GetAttributeByName("Prop");
      if (o == nullptr || p == nullptr || o->Value != object->GetName()) continue;
      try {
        object->SetPropertyText(p->Value, record.Text);
      } catch (...) {
        LogEngine().AddError("Exception error in [TKavInterfaceEngine.RestoreModifications] [Name:" + o->Value +
                             "] [Property:" + p->Value + "]");
      }
    }
  }
}

}  // namespace kav
