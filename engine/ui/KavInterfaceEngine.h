#pragma once
// The interface engine: owns every window and widget of the game, loads them from the
// interface file (root "KavInterface") and changes them with modificators (root
// "KavModificator", the language files), keeps the stack of open windows (the modal
// list), routes input to the top window only, runs the scripts widgets queue for
// their events, plays window opening and closing effects, and draws the open
// windows.
//
// Setting up (the application, once):
//   TKavInterfaceEngine ui;
//   ui.Renderer = surfaceEngine.Renderer();   // draws and measures
//   ui.FontEngine = &fonts;                   // fonts by name
//   ui.SoundInterface = sound.SoundInterface(); // may stay null
//   ui.Owner = &handlers;                     // TKavHandlerTable: "ExecMethod" targets
//   ui.LoadFromFileFolder("Tavorin.li", archive);   // or LoadFromFile(path)
//   fonts.LoadFontsFromFileFolder(ui.GetFontList(), archive);
//   ui.RecalcForms();
// Per frame: UpDateObjects(now), then Draw() into the renderer's default destination.
// Input: KeyDown / KeyPress / KeyUp / MouseDown / MouseMove / MouseUp / MouseWheel
// (each runs the queued scripts afterwards).
//
// Names (windows, widgets, handlers, properties' object names) compare exactly.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/KavBaseClasses.h"
#include "engine/core/KavParser.h"
#include "engine/render/KavInterfaces.h"
#include "engine/sound/KavSoundInterface.h"
#include "engine/ui/KavInterfaceOwner.h"
#include "engine/ui/KavInterfaceTypes.h"

namespace kav {

class TFileFolder;
class TKavFontEngine;
class TKavForm;
class TKavInterfaceObject;
struct TKavMemoryStream;

// The value of ReadingState while a loaded file's properties are applied.
inline constexpr std::string_view kReadingState = "osReadingState";

// The window tree: top-level windows with their tab pages below them.
struct TListForm {
  TKavForm* Form = nullptr;
  std::vector<std::unique_ptr<TListForm>> Children;
  // Depth first: this node, then its children's subtrees.
  TListForm* Find(const TKavForm* form);
};

class TFormsList {
 public:
  TListForm* Add(TKavForm* form);
  TListForm* Find(const TKavForm* form) const;
  void Clear() { Items.clear(); }
  std::vector<std::unique_ptr<TListForm>> Items;
};

// Registers every interface class with the class registry (run by the engine's
// constructor; safe to run again).
void RegisterInterfaceClasses();

// Splits script text into commands at every ";" outside double quotes. Text after
// the last ";" is no command.
std::vector<std::string> SplitScript(std::string_view text);

class TKavInterfaceEngine : public TKavEngine {
 public:
  TKavInterfaceEngine();
  ~TKavInterfaceEngine() override;

  // ---- Partners (set by the application; none is owned) ----------------------------
  IKavInterfaceOwner* Owner = nullptr;
  void* WindowHandle = nullptr;  // passed through for the platform
  std::shared_ptr<IKavGraphic> Renderer;
  IKavMusic* SoundInterface = nullptr;
  TKavFontEngine* FontEngine = nullptr;

  // ---- State ------------------------------------------------------------------------
  std::int32_t ScreenWidth = 800;
  std::int32_t ScreenHeight = 600;
  TKavParser InterfaceDocument;
  std::vector<TKavForm*> ModalList;  // bottom first; the last is the top window
  TKavXMLTag ScriptQueue{"ScriptQueue"};
  TKavXMLTag Modifications{"Modifications"};
  TKavForm* TransitionForm = nullptr;
  bool TransitionDone = false;
  bool TransitionDrawnOut = false;
  bool TransitionShowing = false;
  std::string ReadingState;
  TKavInterfaceObject* ScriptSender = nullptr;
  TFormsList FormsTree;
  std::string InterfaceVersionText = "KavInterface XML file: -";
  TRect RedrawArea;
  // Window effects a path was asked of that have no path function: said once each.
  std::unordered_set<std::string> EffectsWithoutPath;

  // ---- Loading ----------------------------------------------------------------------
  bool LoadFromFile(const std::string& path);
  bool LoadFromStream(const TKavMemoryStream& stream);
  bool LoadFromFileFolder(const std::string& name, TFileFolder& archive);
  // A modificator: the properties it names are recorded (first value only) and set.
  bool LoadModificator(const std::string& path);
  bool LoadModificatorFromStream(const TKavMemoryStream& stream);
  // Writes every recorded value back; the records stay.
  void RestoreModifications();
  // Frees every widget; empties the script queue, the records and the modal list.
  void Clear() override;
  // Deletes a widget (a window with all it holds).
  void DeleteObject(std::string_view name) override;
  using TKavEngine::DeleteObject;

  // ---- Modal list ------------------------------------------------------------------
  void ShowModal(const std::string& name);
  void HideModal(const std::string& name);
  void HideTopModal();
  void HideModalList();
  void ChangeModal(const std::string& hideName, const std::string& showName);
  void ChangeTopModal(const std::string& showName);
  TKavForm* TopModal() const;
  bool IsModal(std::string_view name) const;

  // ---- Input (to the top window only; the queued scripts run afterwards) ------------
  void KeyDown(int key, TShiftState shift);
  void KeyPress(std::uint32_t character);
  void KeyUp(int key, TShiftState shift);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void MouseWheel(TShiftState shift, int delta, TKavPoint mousePoint);

  // ---- Frame ------------------------------------------------------------------------
  void UpDateObjects(std::int64_t tick);
  void Draw();
  void UpdateScreenSize();
  void RecalcForms();
  void CreateFormSurfaces();

  // ---- Lists for preloading ---------------------------------------------------------
  // One name per line (CR LF), duplicates removed, first occurrence first.
  std::string GetPictureList() const;
  std::string GetFontList() const;

  // ---- Scripts ----------------------------------------------------------------------
  void AddScript(const std::string& senderName, const std::string& scriptText);
  void RunScripts();

  // ---- For the windows --------------------------------------------------------------
  // The window's effect of that direction becomes the transition (not while reading).
  void RegisterTransition(TKavForm* form, bool showing);
  // The window's effect has ended: no transition any more (when it was this window).
  void ClearTransition(const TKavForm* form);
  // A widget is being freed: every pointer to it goes.
  void ForgetWidget(const TKavInterfaceObject* widget);
  // Every window (TKavForm and subclasses) in creation order.
  std::vector<TKavForm*> Forms() const;

 private:
  bool Build(const char* operation);
  void CreateInterfaceObjects();
  bool CheckObjectTag(const TKavXMLTag& o);
  bool CheckPropertyTags(const TKavXMLTag& o, const std::string& className);
  void CreateDefaults(const TKavXMLTag& o);
  void CreateObject(const TKavXMLTag& o, const std::string& className);
  void ApplyDefaultLine(const std::string& line);
  void SetPropByTag(bool modificatorMode);
  bool ApplyObjectTag(const TKavXMLTag& o, bool modificatorMode);
  void AddModification(const std::string& object, const std::string& property, const std::string& value);
  void BreakParentCycles();
  void RebuildFormsTree();
  void ResetDocument();
  bool LoadModificatorDocument(bool loaded, const std::string& what);

  bool IsInModalList(const std::string& name);
  void HideTop();
  void DeleteDescendants(const TKavForm* form);
  void DeleteByPointer(const TKavObject* object);
  void RouteMouse(const char* operation, int kind, TMouseButton button, TShiftState shift, int x, int y);
  void RunCommand(const TKavXMLTag& command, const std::string& sender);
  void ExecMethod(const std::string& method, const std::string& sender);

  bool clearing_ = false;
  bool runningScripts_ = false;
};

}  // namespace kav
