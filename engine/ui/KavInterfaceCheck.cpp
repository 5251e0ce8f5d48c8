/*
 * Gathers the script commands that widgets carry, in string properties named "On…" and in
 * rich-label links. Each command is parsed as a tag, and what it names is filed into handler,
 * window and object lists; malformed or unknown commands become problems. The reference checks
 * then only compare those lists against the engine's objects or a given handler list. The document
 * checks work on parsed XML instead: class names against the class registry, and modificator
 * entries against objects and their properties. Every suggestion comes from FindNearMiss.
 */
#include "engine/ui/KavInterfaceCheck.h"

#include <algorithm>
#include <set>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavRichLabel.h"

namespace kav {

namespace {

// A command with any other name is reported as unknown and yields no reference.
const std::set<std::string, std::less<>> kCommands = {"PlaySound", "ShowModal",  "HideModal", "HideModalList",
                                                     "ChangeModal", "ExecMethod", "SetProp"};

// For example, widget "WMenu", property "OnMouseUp" and command "ShowModal" give "WMenu.OnMouseUp:
// ShowModal".
std::string Where(const TKavScriptReference& r) { return r.Widget + "." + r.Property + ": " + r.Command; }

std::string NearMissText(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string near = FindNearMiss(name, candidates);
  return near.empty() ? std::string() : " (did you mean \"" + near + "\"?)";
}

// Holds only a reference to the output, so it must not outlive that object.
class TCollector {
 public:
  explicit TCollector(TKavInterfaceReferences& out) : out_(out) {}

  void Script(const std::string& widget, const std::string& property, const std::string& text) {
    if (text.empty()) return;
    // Every command must end in ";": non-blank text after the last one is reported, and a script
    // with no ";" at all counts wholly as that tail.
    const std::size_t last = text.rfind(';');
    const std::string_view tail = Trim(std::string_view(text).substr(last == std::string::npos ? 0 : last + 1));
    if (!tail.empty())
      out_.Problems.push_back(widget + "." + property + ": text after the last \";\" is no command: " +
                              std::string(tail));
    for (const std::string& command : SplitScript(text)) Command(widget, property, command);
  }

 private:
  // The holder owns the parsed tag, so c lives only for this call. A parse error is reported, but
  // checking goes on with the returned tag, so the same command may also be reported as unknown.
  void Command(const std::string& widget, const std::string& property, const std::string& text) {
    TKavXMLTag holder;
    std::string error;
    const TKavXMLTag& c = *holder.AddTagByString(text, &error);
    const std::string where = widget + "." + property + ": ";
    if (!error.empty()) out_.Problems.push_back(where + "malformed command \"" + text + "\": " + error);
    if (kCommands.count(c.Name) == 0) {
      out_.Problems.push_back(where + "unknown command \"" + text + "\"");
      return;
    }
    auto value = [&c](const char* name) {
      const TKavParserAttribute* a = c.GetAttributeByName(name);
      return a != nullptr ? a->Value : std::string();
    };
    // Records the required attribute's value as Name, with Prop's value alongside (empty when
    // absent); without the attribute only a problem is recorded.
    auto add = [&](std::vector<TKavScriptReference>& list, const char* attribute) {
      if (c.GetAttributeByName(attribute) == nullptr) {
        out_.Problems.push_back(where + c.Name + " without " + attribute + ": \"" + text + "\"");
        return;
      }
      list.push_back(TKavScriptReference{widget, property, c.Name, value(attribute), value("Prop")});
    };
    if (c.Name == "ExecMethod") add(out_.Handlers, "Method");
    // HideModal without attributes is accepted; with any attribute it needs Form.
    if (c.Name == "ShowModal" || (c.Name == "HideModal" && !c.Attributes.empty())) add(out_.Windows, "Form");
    // With one attribute ChangeModal needs only ShowForm; HideForm="A" ShowForm="B" adds two
    // window references, A first.
    if (c.Name == "ChangeModal" && c.Attributes.size() >= 2) add(out_.Windows, "HideForm");
    if (c.Name == "ChangeModal") add(out_.Windows, "ShowForm");
    // The two checks are independent, so a SetProp with no attributes yields two problems.
    if (c.Name == "SetProp") {
      add(out_.Objects, "Object");
      if (c.GetAttributeByName("Prop") == nullptr || c.GetAttributeByName("Value") == nullptr)
        out_.Problems.push_back(where + "SetProp without Prop or Value: \"" + text + "\"");
    }
    if (c.Name == "PlaySound" && c.GetAttributeByName("Sound") == nullptr)
      out_.Problems.push_back(where + "PlaySound without Sound: \"" + text + "\"");
  }

  TKavInterfaceReferences& out_;
};

std::vector<std::string> NamesOf(const TKavInterfaceEngine& engine, bool formsOnly) {
  std::vector<std::string> names;
  for (const auto& object : engine.Objects())
    if (!formsOnly || dynamic_cast<const TKavForm*>(object.get()) != nullptr) names.push_back(object->GetName());
  return names;
}

}  // namespace

// Returns the first candidate in list order that is equal ignoring ASCII case; exact matches are
// passed over, so an existing name is never suggested for itself.
std::string FindNearMiss(std::string_view name, const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates)
    if (c != name && SameTextAscii(c, name)) return c;
  return {};
}

TKavInterfaceReferences CollectInterfaceReferences(const TKavInterfaceEngine& engine) {
  TKavInterfaceReferences out;
  TCollector collect(out);
  for (const auto& object : engine.Objects()) {
    for (const TKavPropertyInfo& p : object->ClassInfo().Properties()) {
      // rfind at position 0 is a prefix test.
      if (!p.IsString() || p.Name.rfind("On", 0) != 0 || p.Name == "OnMouseUpHotKey") continue;
      collect.Script(object->GetName(), p.Name, ValueToText(p.Read(*object)));
    }
    if (const auto* rich = dynamic_cast<const TKavRichLabel*>(object.get()))
      for (const TRichLink& link : rich->LinkPlaces) collect.Script(object->GetName(), "Caption", link.Script);
  }
  return out;
}

// A window reference must name a TKavForm: an object of another class with that name is reported
// as missing too, and suggestions come from form names only. An object reference's Prop is checked
// only when non-empty.
std::vector<std::string> CheckInterfaceReferences(const TKavInterfaceEngine& engine,
                                                  const TKavInterfaceReferences& references) {
  std::vector<std::string> problems;
  const std::vector<std::string> windows = NamesOf(engine, true), objects = NamesOf(engine, false);
  for (const TKavScriptReference& r : references.Windows)
    if (engine.GetObjectAs<TKavForm>(r.Name) == nullptr)
      problems.push_back(Where(r) + " names the missing window \"" + r.Name + "\"" + NearMissText(r.Name, windows));
  for (const TKavScriptReference& r : references.Objects) {
    const TKavObject* object = engine.GetObjectByName(r.Name);
    if (object == nullptr)
      problems.push_back(Where(r) + " names the missing object \"" + r.Name + "\"" + NearMissText(r.Name, objects));
    else if (!r.Prop.empty() && !object->HasProperty(r.Prop))
      problems.push_back(Where(r) + " names the missing property \"" + r.Prop + "\" of \"" + r.Name + "\"");
  }
  // Only widgets are checked. An empty ParentName is allowed only for a form that is not a tab
  // page; a non-empty one must lead, through GetParent, to a form.
  for (const auto& object : engine.Objects()) {
    if (dynamic_cast<const TKavInterfaceObject*>(object.get()) == nullptr) continue;
    const bool isForm = dynamic_cast<const TKavForm*>(object.get()) != nullptr;
    const bool tabPage = dynamic_cast<const TKavTabForm*>(object.get()) != nullptr;
    if (object->ParentName.empty() && (!isForm || tabPage))
      problems.push_back(object->GetName() + ": " + object->ClassName() + " without a window (ParentName empty)");
    if (!object->ParentName.empty() && dynamic_cast<const TKavForm*>(object->GetParent()) == nullptr)
      problems.push_back(object->GetName() + ": ParentName \"" + object->ParentName + "\" is no window" +
                         NearMissText(object->ParentName, windows));
  }
  return problems;
}

// One line per reference, so a handler named by three scripts gives three lines.
std::vector<std::string> UnregisteredHandlers(const TKavInterfaceReferences& references,
                                              const std::vector<std::string>& registered) {
  std::vector<std::string> missing;
  for (const TKavScriptReference& r : references.Handlers)
    if (std::find(registered.begin(), registered.end(), r.Name) == registered.end())
      missing.push_back(Where(r) + " names the unregistered handler \"" + r.Name + "\"" +
                        NearMissText(r.Name, registered));
  return missing;
}

std::vector<std::string> CheckInterfaceClasses(const TKavXMLTag& document) {
  std::vector<std::string> problems;
  const TKavXMLTag* root = document.GetTagByName("KavInterface");
  if (root == nullptr) return {"no KavInterface element"};
  std::set<std::string> seen;
  for (const auto& o : root->Tags) {
    const TKavParserAttribute* c = o->GetAttributeByName("c");
    // Entries without c, TKavDefaults and repeated names are skipped, so each unknown class is
    // reported once. The interface classes are in the registry once RegisterInterfaceClasses has
    // run, which the engine's constructor does.
    if (c == nullptr || c->Value == "TKavDefaults" || !seen.insert(c->Value).second) continue;
    bool known = false;
    for (const TKavClassInfo* info : ClassReg().Classes()) known = known || info->Name() == c->Value;
    if (!known) problems.push_back("class \"" + c->Value + "\" is not registered");
  }
  return problems;
}

// In each entry, the child whose n is "Name" gives the object name by its text; with several such
// children, the last wins. An entry without one, or naming no object, gets one problem and is
// skipped. Otherwise every child with an n, the Name child included, must be a property of the
// object.
std::vector<std::string> CheckModificator(const TKavInterfaceEngine& engine, const TKavXMLTag& document) {
  std::vector<std::string> problems;
  const TKavXMLTag* root = document.GetTagByName("KavModificator");
  if (root == nullptr) return {"no KavModificator element"};
  const std::vector<std::string> objects = NamesOf(engine, false);
  for (const auto& o : root->Tags) {
    const TKavXMLTag* nameTag = nullptr;
    for (const auto& p : o->Tags) {
      const TKavParserAttribute* n = p->GetAttributeByName("n");
      if (n != nullptr && n->Value == "Name") nameTag = p.get();
    }
    if (nameTag == nullptr) {
      problems.push_back("an object without a Name");
      continue;
    }
    const TKavObject* object = engine.GetObjectByName(nameTag->Text);
    if (object == nullptr) {
      problems.push_back("missing object \"" + nameTag->Text + "\"" + NearMissText(nameTag->Text, objects));
      continue;
    }
    for (const auto& p : o->Tags) {
      const TKavParserAttribute* n = p->GetAttributeByName("n");
      if (n != nullptr && !object->HasProperty(n->Value))
        problems.push_back("\"" + nameTag->Text + "\" has no property \"" + n->Value + "\"");
    }
  }
  return problems;
}

}  // namespace kav
