#pragma once
// Content checks of an interface: what the scripts of a loaded interface name
// (handlers, windows, objects and their properties), whether those exist, and the
// structural faults the engine only skips over at run time (unregistered classes,
// widgets without a window, modificator lines naming nothing). Names compare exactly;
// a name that matches only without regard to case is reported as a near miss.
//
// Used by the content tests over the game's interface file and language files.
#include <string>
#include <string_view>
#include <vector>

namespace kav {

class TKavInterfaceEngine;
class TKavXMLTag;

struct TKavScriptReference {
  std::string Widget;    // the widget whose script names it
  std::string Property;  // "OnMouseUp", ... ("Caption" for rich-label links)
  std::string Command;   // "ExecMethod", "ShowModal", ...
  std::string Name;      // the handler, window or object named
  std::string Prop;      // SetProp only: the property
};

struct TKavInterfaceReferences {
  std::vector<TKavScriptReference> Handlers;  // ExecMethod
  std::vector<TKavScriptReference> Windows;   // ShowModal, HideModal, ChangeModal
  std::vector<TKavScriptReference> Objects;   // SetProp
  std::vector<std::string> Problems;          // malformed or unknown script commands
};

// Every reference in every widget's event scripts and rich-label links.
TKavInterfaceReferences CollectInterfaceReferences(const TKavInterfaceEngine& engine);

// Windows and objects named by scripts that do not exist (with near misses), SetProp
// properties the object lacks, widgets whose parent is missing or no window.
std::vector<std::string> CheckInterfaceReferences(const TKavInterfaceEngine& engine,
                                                  const TKavInterfaceReferences& references);

// Handlers named by scripts and missing from `registered`, one line each (widget,
// event, handler, near miss).
std::vector<std::string> UnregisteredHandlers(const TKavInterfaceReferences& references,
                                              const std::vector<std::string>& registered);

// Classes of an interface document ("KavInterface" root) that are not registered.
std::vector<std::string> CheckInterfaceClasses(const TKavXMLTag& document);

// Objects and properties a modificator document ("KavModificator" root) names that
// the engine does not have.
std::vector<std::string> CheckModificator(const TKavInterfaceEngine& engine, const TKavXMLTag& document);

// The candidate equal to `name` without regard to ASCII case (but not exactly), or "".
std::string FindNearMiss(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace kav
