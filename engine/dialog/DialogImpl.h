#pragma once
// The scene's inner steps, shared by the files of engine/dialog: reading a scene,
// performing its commands, changing and updating its objects. Not for users of TDialog.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dialog/TDialog.h"

namespace kav {

class TKavInterfaceObject;
class TKavXMLTag;

// A new object of `kind` standing at `at`, still, with the given alpha and visibility.
inline TDialogObject NewObject(std::uint8_t kind, std::string id, std::string fileName, TDialogPoint at,
                               std::uint8_t alpha, bool visible) {
  TDialogObject o;
  o.Kind = kind;
  o.ID = std::move(id);
  o.FileName = std::move(fileName);
  o.X = at.X, o.Y = at.Y;
  o.FX = at.X, o.FY = at.Y;
  o.Alpha = alpha;
  o.FAlpha = alpha;
  o.Visible = visible;
  return o;
}

struct TDialog::TImpl {
  // ---- Reading (DialogLoading.cpp)
  static void ReadCommands(TDialog& d, TKavXMLTag& root);
  static void ReadCommand(TDialog& d, TKavXMLTag& tag, const TKavXMLTag* pattern);

  // ---- Performing (TDialog.cpp)
  static void Perform(TDialog& d, int index, std::int64_t now);
  static void PerformSound(TDialog& d, const TDialogList& cmd, int index, std::int64_t now);
  static void PerformMessage(TDialog& d, const TDialogList& cmd, int index);
  static void CreatePicture(TDialog& d, const TDialogList& cmd, std::int64_t now);
  static void CreateEffect(TDialog& d, const TDialogList& cmd, std::int64_t now);
  static void CreateButton(TDialog& d, const TDialogList& cmd);
  static void CreateBump(TDialog& d, const TDialogList& cmd, int index);
  static void DeleteBump(TDialog& d, const TDialogList& cmd);
  static void ChangeInterfaceObject(TDialog& d, const TDialogList& cmd, int index, std::int64_t now);
  static int FindObject(const TDialog& d, std::string_view id);
  static void Remember(std::vector<std::string>& list, const std::string& name);

  // ---- Objects (DialogObjects.cpp)
  static void ChangePicture(TDialog& d, int objectIndex, int commandIndex, std::int64_t now);
  static void ChangeWidget(TDialog& d, TDialogObject& obj, const TDialogList& cmd, int objectIndex, int commandIndex);
  static void StartMoveAndFade(TDialog& d, TDialogObject& obj, const TDialogList& cmd, std::int64_t now);
  static void ChangeTail(TDialog& d, const TDialogList& cmd, const std::string& widget, std::int64_t now);
  static void RestartEffect(TDialog& d, const TDialogObject& obj, const TDialogList& cmd, std::int64_t now);
  static void TickObject(TDialog& d, std::int64_t now);
  static void TickOne(TDialog& d, TDialogObject& obj, std::int64_t now, std::int64_t dt);
  static void DrawBump(TDialog& d, const TDialogObject& obj, const std::string& target, std::int64_t now);
  static bool BumpReady(const TDialog& d, const TDialogObject& obj);
  static TKavInterfaceObject* Widget(const TDialog& d, const std::string& name);
  static void SetProperty(TDialog& d, const std::string& widget, const char* property, const std::string& value);
};

// The five surfaces of a bump layer made from the relief `file` and the light `blik`.
inline std::vector<std::string> BumpSurfaces(const std::string& file, const std::string& blik) {
  return {file, file + "Basic", blik, blik + "Basic", file + "buffer"};
}

}  // namespace kav
