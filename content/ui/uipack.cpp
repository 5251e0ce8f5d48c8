// uipack: makes the game's interface file from one source file per window, and checks
// and installs the language files.
//
//   uipack interface OUT.li VERSION SOURCE.xml...
//       Every source is an interface file of its own (root "KavInterface"); their
//       objects, comments included, are joined in the order given under one root
//       with the attribute Version. Refused: a source the game's parser cannot read,
//       a root that is not "KavInterface", an object without exactly one "c", a
//       property without exactly one "n", an object without a Name or a ParentName,
//       and an object name used twice.
//   uipack language INTERFACE.li REFERENCE OUTDIR FILE.lng...
//       Every language file (root "KavModificator") must give a Caption to every
//       object that has one in the interface, and to nothing else; it may name only
//       objects the interface has. The captions of the language named REFERENCE
//       (the file's name up to its first "_", e.g. "enu") must equal the interface's
//       own. The checked files are copied into OUTDIR.
//
// Messages name the file and the object. Exit code 0 on success, 1 when refused or
// failed, 2 on wrong usage.
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavParser.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using kav::TKavParser;
using kav::TKavXMLTag;
using platform::ReadFile;
using platform::WriteFileAtomic;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void Say(const std::string& message) { std::fprintf(stderr, "uipack: %s\n", message.c_str()); }

int Usage() {
  std::fputs(
      "usage: uipack interface OUT.li VERSION SOURCE.xml...\n"
      "       uipack language INTERFACE.li REFERENCE OUTDIR FILE.lng...\n",
      stderr);
  return kUsage;
}

std::string BareName(const std::string& path) { return fs::path(path).filename().string(); }

// One object of an interface or language file: its class, name and properties.
struct Object {
  std::string Class;
  std::string Name;
  bool HasName = false;
  bool HasParent = false;
  std::map<std::string, std::string> Properties;  // the last value of each
};

// The objects of a document whose first element must be `root`; faults go to `faults`.
std::vector<Object> ReadObjects(const TKavXMLTag& document, const std::string& root, const std::string& file,
                                std::vector<std::string>& faults) {
  std::vector<Object> objects;
  const TKavXMLTag* top = document.GetTag(0);
  if (top == nullptr || top->Name != root) {
    faults.push_back(file + ": the first element is not \"" + root + "\"");
    return objects;
  }
  for (const auto& o : top->Tags) {
    if (o->Name != "o" || o->Attributes.size() != 1 || o->Attributes[0].Name != "c") {
      faults.push_back(file + ": an element <" + o->Name + "> that is no <o c=\"...\">");
      continue;
    }
    Object object;
    object.Class = o->Attributes[0].Value;
    for (const auto& p : o->Tags) {
      if (p->Name != "p" || p->Attributes.size() != 1 || p->Attributes[0].Name != "n") {
        faults.push_back(file + ": an object of class " + object.Class + " holds something that is no <p n=\"...\">");
        continue;
      }
      const std::string& property = p->Attributes[0].Value;
      object.Properties[property] = p->Text;
      if (property == "Name") object.Name = p->Text, object.HasName = true;
      if (property == "ParentName") object.HasParent = true;
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

bool Load(TKavParser& document, const std::string& path, std::vector<std::string>& faults) {
  if (!document.LoadFromFile(path)) {
    const std::string reason = document.LastError.empty() ? "" : ": " + document.LastError;
    faults.push_back(BareName(path) + ": cannot be read" + reason);
    return false;
  }
  return true;
}

bool Report(const std::vector<std::string>& faults) {
  for (const std::string& fault : faults) Say(fault);
  return faults.empty();
}

// ---------------------------------------------------------------------------------
// interface

// The text between the root's start tag and its end tag.
bool Body(const std::string& text, std::string& body) {
  const std::size_t open = text.find("<KavInterface");
  const std::size_t start = open == std::string::npos ? open : text.find('>', open);
  const std::size_t end = text.rfind("</KavInterface>");
  if (start == std::string::npos || end == std::string::npos || end < start) return false;
  body = text.substr(start + 1, end - start - 1);
  return true;
}

void CheckSource(const std::vector<Object>& objects, const std::string& file,
                 std::map<std::string, std::string>& owners, std::vector<std::string>& faults) {
  for (const Object& o : objects) {
    if (o.Class == "TKavDefaults") continue;
    if (!o.HasName || o.Name.empty()) {
      faults.push_back(file + ": an object of class " + o.Class + " has no Name");
      continue;
    }
    if (!o.HasParent) faults.push_back(file + ": " + o.Name + " has no ParentName (empty for a window)");
    const auto [at, added] = owners.emplace(o.Name, file);
    if (!added) faults.push_back(file + ": the name " + o.Name + " is already used in " + at->second);
  }
}

int MakeInterface(const std::string& out, const std::string& version, const std::vector<std::string>& sources) {
  std::vector<std::string> faults;
  std::map<std::string, std::string> owners;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KavInterface Version=\"" + version + "\">\n";
  text += "<!-- Made by the build from content/ui: change the window files there, not this file. -->\n";
  for (const std::string& source : sources) {
    TKavParser document;
    std::string bytes, body;
    if (!Load(document, source, faults)) continue;
    CheckSource(ReadObjects(document, "KavInterface", BareName(source), faults), BareName(source), owners, faults);
    if (!ReadFile(source, bytes) || !Body(bytes, body)) {
      faults.push_back(BareName(source) + ": no <KavInterface> ... </KavInterface> in it");
      continue;
    }
    text += "<!-- ===== " + BareName(source) + " ===== -->" + body + "\n";
  }
  text += "</KavInterface>\n";
  if (!Report(faults)) return kFailed;
  if (!WriteFileAtomic(out, text)) return Say("cannot write " + out), kFailed;
  return kOk;
}

// ---------------------------------------------------------------------------------
// language

struct Interface {
  std::set<std::string> Names;
  std::map<std::string, std::string> Captions;  // objects with a non-empty Caption
};

void CheckLanguage(const Interface& ui, const std::vector<Object>& objects, const std::string& file, bool reference,
                   std::vector<std::string>& faults) {
  std::set<std::string> captioned;
  for (const Object& o : objects) {
    if (o.Class == "TKavDefaults") continue;
    if (o.Name.empty() || !ui.Names.contains(o.Name)) {
      faults.push_back(file + (o.Name.empty() ? ": an object without a Name"
                                              : ": no object " + o.Name + " in the interface"));
      continue;
    }
    const auto caption = o.Properties.find("Caption");
    if (caption == o.Properties.end()) continue;
    const auto own = ui.Captions.find(o.Name);
    if (own == ui.Captions.end()) {
      faults.push_back(file + ": " + o.Name +
                       " gets a Caption, but the game sets its text (it has none in the interface)");
      continue;
    }
    captioned.insert(o.Name);
    if (reference && caption->second != own->second)
      faults.push_back(file + ": " + o.Name + ": \"" + caption->second + "\" differs from the interface's \"" +
                       own->second + "\"");
  }
  for (const auto& [name, text] : ui.Captions)
    if (!captioned.contains(name)) faults.push_back(file + ": no Caption for " + name + " (\"" + text + "\")");
}

int InstallLanguages(const std::string& li, const std::string& referenceCode, const std::string& outDir,
                     const std::vector<std::string>& files) {
  std::vector<std::string> faults;
  TKavParser interface;
  if (!Load(interface, li, faults)) return Report(faults), kFailed;
  Interface ui;
  for (const Object& o : ReadObjects(interface, "KavInterface", BareName(li), faults)) {
    if (o.Name.empty()) continue;  // the defaults
    ui.Names.insert(o.Name);
    const auto caption = o.Properties.find("Caption");
    if (caption != o.Properties.end() && !caption->second.empty()) ui.Captions[o.Name] = caption->second;
  }
  for (const std::string& file : files) {
    TKavParser document;
    if (!Load(document, file, faults)) continue;
    const std::string name = BareName(file);
    const bool reference = name.substr(0, name.find('_')) == referenceCode;
    CheckLanguage(ui, ReadObjects(document, "KavModificator", name, faults), name, reference, faults);
  }
  if (!Report(faults)) return kFailed;
  std::error_code ec;
  fs::create_directories(outDir, ec);
  for (const std::string& file : files) {
    std::string bytes;
    if (!ReadFile(file, bytes) || !WriteFileAtomic((fs::path(outDir) / BareName(file)).string(), bytes))
      return Say("cannot copy " + file + " into " + outDir), kFailed;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "interface")
    return MakeInterface(args[1], args[2], {args.begin() + 3, args.end()});
  if (args.size() >= 5 && args[0] == "language")
    return InstallLanguages(args[1], args[2], args[3], {args.begin() + 4, args.end()});
  return Usage();
}
