// The script queue: widget events queue script text, RunScripts runs it after each
// routed input event. A script is a list of commands, each written like the inside
// of a start tag and ended by ";", e.g. `ShowModal Form="WOptions";`.
#include <stdexcept>

#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavInterfaceObject.h"

namespace kav {

namespace {

// Scripts queued while the queue runs (by handlers) run in the same pass; this many
// at most, so that a handler that queues forever cannot hang the frame.
constexpr std::size_t kMaxScriptsPerRun = 10000;

class TScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const std::string& Attribute(const TKavXMLTag& command, const char* name) {
  const TKavParserAttribute* a = command.GetAttributeByName(name);
  if (a == nullptr) throw TScriptError(command.Name + " without " + name);
  return a->Value;
}

}  // namespace

std::vector<std::string> SplitScript(std::string_view text) {
  std::vector<std::string> commands;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] != ';' || quoted) continue;
    commands.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return commands;
}

void TKavInterfaceEngine::AddScript(const std::string& senderName, const std::string& scriptText) {
  if (scriptText.empty()) return;
  TKavXMLTag* script = ScriptQueue.AddTag("Script");
  script->AddAttribute("Sender", senderName);
  ScriptSender = GetObjectAs<TKavInterfaceObject>(senderName);
  for (const std::string& command : SplitScript(scriptText)) script->AddTagByString(command);
}

void TKavInterfaceEngine::ExecMethod(const std::string& method, const std::string& sender) {
  LogEngine().AddHint("TKavInterfaceEngine.RunScripts T2.GetAttributeByName(Method).Value=" + method);
  TKavObject* source = GetObjectByName(sender);
  if (Owner == nullptr || !Owner->ExecMethod(method, source)) LogEngine().AddHint(method + " - not found");
}

void TKavInterfaceEngine::RunCommand(const TKavXMLTag& command, const std::string& sender) {
  const std::string& name = command.Name;
  if (name == "PlaySound") {
    const std::string& sound = Attribute(command, "Sound");
    if (SoundInterface != nullptr) SoundInterface->PlayMusic(sound);
  } else if (name == "ShowModal") {
    ShowModal(Attribute(command, "Form"));
  } else if (name == "HideModal") {
    if (command.Attributes.empty())
      HideTopModal();
    else
      HideModal(Attribute(command, "Form"));
  } else if (name == "HideModalList") {
    HideModalList();
  } else if (name == "ChangeModal") {
    if (command.Attributes.size() >= 2)
      ChangeModal(Attribute(command, "HideForm"), Attribute(command, "ShowForm"));
    else
      ChangeTopModal(Attribute(command, "ShowForm"));
  } else if (name == "ExecMethod") {
    ExecMethod(Attribute(command, "Method"), sender);
  } else if (name == "SetProp") {
    SetObjectProperty(Attribute(command, "Object"), Attribute(command, "Prop"), Attribute(command, "Value"));
  }
}

// Each script is copied before it runs: a handler may queue more scripts or clear the
// engine. A failing command ends the run; the queue is emptied either way, so that a
// broken script cannot fire again on the next input. A run started from inside a
// handler leaves the work to the run already going on.
void TKavInterfaceEngine::RunScripts() {
  if (runningScripts_) return;
  runningScripts_ = true;
  try {
    for (std::size_t i = 0; i < ScriptQueue.Tags.size() && i < kMaxScriptsPerRun; ++i) {
      TKavXMLTag script;
      script.Assign(*ScriptQueue.Tags[i]);
      const TKavParserAttribute* sender = script.GetAttributeByName("Sender");
      const std::string senderName = sender != nullptr ? sender->Value : std::string();
      for (const auto& command : script.Tags) RunCommand(*command, senderName);
    }
  } catch (...) {
    LogEngine().AddError("Exception error in [TKavInterfaceEngine.RunScripts]");
  }
  ScriptQueue.ClearTags();
  runningScripts_ = false;
}

}  // namespace kav
