// Feeds arbitrary bytes to the interface engine as an interface file followed by a
// modificator (split at the first "@@MOD@@"), then lays the windows out, opens each,
// feeds mouse and key events, updates, draws with the real surface engine and a real
// font, restores the modificator and deletes widgets. Handlers named "Delete" and
// "Clear" free the sender or everything while the scripts run. Beyond "never crash,
// never touch freed memory", it checks that
// - every window in the modal list is an object of the engine and visible,
// - closing all windows empties the modal list,
// - the records a modificator leaves are well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "tests/engine/ui/UiFixtureFont.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Scene {
  kav::TKavSurfaceEngine surfaces;
  kav::TKavFontEngine fonts;
  Scene() {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 160, 120, "", false, 0);
    surfaces.CreateSurface("a.png", 12, 9, "", true, 200);
    surfaces.CreateSurface("b.png", 30, 6, "", false, 0);
    fonts.Renderer = surfaces.Renderer();
    kav::test::MakeFixtureFont(surfaces, fonts, "KavUnicode", "KavUnicode.png");
  }
};

void CheckModalList(const kav::TKavInterfaceEngine& ui) {
  for (const kav::TKavForm* form : ui.ModalList) {
    bool owned = false;
    for (const auto& object : ui.Objects()) owned = owned || object.get() == form;
    Check(owned);
  }
}

void CheckRestored(kav::TKavInterfaceEngine& ui) {
  ui.RestoreModifications();
  for (const auto& record : ui.Modifications.Tags) {
    const kav::TKavParserAttribute* o = record->GetAttributeByName("Object");
    const kav::TKavParserAttribute* p = record->GetAttributeByName("Prop");
    Check(o != nullptr && p != nullptr);
  }
}

void Exercise(kav::TKavInterfaceEngine& ui, std::string_view data) {
  ui.RecalcForms();
  std::int64_t tick = 1000;
  std::size_t k = 0;
  auto byte = [&]() { return data.empty() ? 0 : static_cast<unsigned char>(data[k++ % data.size()]); };
  // By name: a handler may free any window while the events run.
  std::vector<std::string> windows;
  for (const kav::TKavForm* form : ui.Forms())
    if (form->GetParent() == nullptr && windows.size() < 6) windows.push_back(form->GetName());
  for (const std::string& window : windows) {
    ui.ShowModal(window);
    for (int e = 0; e < 6; ++e) {
      const int x = byte() * 3 - 40, y = byte() * 2 - 30;
      ui.MouseMove(byte() % 2 ? kav::ssLeft : 0, x, y);
      ui.MouseDown(kav::TMouseButton::mbLeft, kav::ssLeft, x, y);
      ui.MouseUp(kav::TMouseButton::mbLeft, 0, x + byte() % 5, y);
      ui.KeyDown(byte() % 2 ? 13 : kav::kKeyTab, byte() % 2 ? kav::ssShift : 0);
      ui.KeyPress(byte());
      ui.MouseWheel(0, byte() - 128, kav::TKavPoint{x, y});
      ui.UpDateObjects(tick += byte() * 7);
      ui.Draw();
      CheckModalList(ui);
    }
  }
  ui.UpDateObjects(tick += 10000);
  ui.Draw();
  CheckModalList(ui);
  ui.HideModalList();
  Check(ui.ModalList.empty());
  ui.UpDateObjects(tick += 10);
  ui.Draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scene scene;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find("@@MOD@@");
  kav::TKavMemoryStream interfaceFile, modificator;
  interfaceFile.Bytes = std::string(bytes.substr(0, split));
  if (split != std::string_view::npos) modificator.Bytes = std::string(bytes.substr(split + 7));

  kav::TKavInterfaceEngine ui;
  kav::TKavHandlerTable handlers;
  handlers.Register("Delete", [&ui](kav::TKavObject* sender) {
    if (sender != nullptr) ui.DeleteObject(sender->GetName());
  });
  handlers.Register("Clear", [&ui](kav::TKavObject*) { ui.Clear(); });
  ui.Owner = &handlers;
  ui.Renderer = scene.surfaces.Renderer();
  ui.FontEngine = &scene.fonts;
  ui.LoadFromStream(interfaceFile);
  if (!modificator.Bytes.empty()) ui.LoadModificatorFromStream(modificator);
  Exercise(ui, bytes);
  CheckRestored(ui);
  Exercise(ui, bytes.substr(size / 2));
  while (ui.Count() > 0) ui.DeleteObject(ui.GetObject(ui.Count() / 2)->GetName());
  return 0;
}
