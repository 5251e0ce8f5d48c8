#pragma once
// The rig of the scene tests: real surface, interface and sound engines (headless and
// silent), the fake host, the game's clock as a number the test moves, and a log
// written one message a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dialog/TDialog.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "platform/Clock.h"
#include "tests/engine/dialog/FakeDialogHost.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

// A mono 16-bit WAV of `samples` silent samples.
inline std::string SilentWav(int samples = 441) {
  std::string data(static_cast<std::size_t>(samples) * 2, '\0');
  std::string out = "RIFF";
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(36 + static_cast<std::uint32_t>(data.size()), 4);
  out += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(44100, 4), put(88200, 4), put(2, 2), put(16, 2);
  out += "data";
  put(static_cast<std::uint32_t>(data.size()), 4);
  return out + data;
}

// The widgets the scenes of the tests use: the game's window with the balloon, the
// skip button, the menu button and a panel; a window with a page holding a button;
// the hidden labels that hold the lines; the shop's coin count.
inline std::string SceneInterface() {
  return Interface(
      Obj("TKavForm", "WGame", "", {{"Width", "800"}, {"Height", "600"}}) +
      Obj("TKavEffectLabel", "WGame_LDialog1", "WGame",
          {{"Left", "40"}, {"Top", "150"}, {"Width", "200"}, {"Height", "80"}, {"OutputDelayTime", "30"}}) +
      Obj("TKavLabel", "WGame_BSkip", "WGame", {{"Left", "546"}, {"Top", "532"}, {"Width", "100"}, {"Height", "30"}}) +
      Obj("TKavLabel", "WGame_BMenu", "WGame", {{"Left", "700"}, {"Top", "0"}, {"Width", "90"}, {"Height", "30"}}) +
      Obj("TKavLabel", "WGame_BOther", "WGame", {{"Left", "10"}, {"Top", "10"}, {"Width", "50"}, {"Height", "20"}}) +
      Obj("TKavLabel", "WGame_LPanel", "WGame", {{"Width", "300"}, {"Height", "40"}}) +
      Obj("TKavForm", "WBox", "", {{"Left", "100"}, {"Top", "50"}, {"Width", "400"}, {"Height", "300"}}) +
      Obj("TKavTabForm", "WBox_PPage", "WBox", {{"Left", "20"}, {"Top", "30"}, {"Width", "300"}, {"Height", "200"}}) +
      Obj("TKavLabel", "WBox_PPage_BGo", "WBox_PPage",
          {{"Left", "5"}, {"Top", "7"}, {"Width", "40"}, {"Height", "20"}}) +
      Obj("TKavForm", "WDialogTexts", "") +
      Obj("TKavLabel", "WDialogTexts_L1", "WDialogTexts", {{"Caption", "Hello there"}}) +
      Obj("TKavLabel", "WDialogTexts_L2", "WDialogTexts", {{"Caption", "Second line"}}) +
      Obj("TKavLabel", "WShop_LCoinsCount", "WGame", {{"Caption", "0"}}));
}

inline const char* kSceneSounds =
    "<Sounds><Step VerCount=\"3\">Step.wav</Step><DoorOpen>Door.wav</DoorOpen></Sounds>";

struct SceneRig : UiRig {
  SceneRig() {
    EXPECT_TRUE(Load(SceneInterface()));
    ui.ShowModal("WGame");
    surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    for (const char* name : {"Step1.wav", "Step2.wav", "Step3.wav", "Door.wav", "Title.wav", "Map.wav", "Agency.wav"})
      folder.Write(name, SilentWav());
    folder.Write("Sounds.xml", kSceneSounds);
    sound.LoadSoundsEventsFromFile("Sounds.xml", folder.Dir(), true);
    for (const char* music : {"Title.wav", "Map.wav", "Agency.wav"}) sound.LoadSoundsOrMusicFromDir(music, folder.Dir());
    host.Pictures = {{"a.png", {10, 10, 200}},        {"b.png", {20, 10, 100}},        {"c.png", {30, 10, 50}},
                     {"W_RD.png", {24, 24, 255}},     {"W_DL.png", {24, 24, 255}},     {"W_LT.png", {24, 24, 255}},
                     {"pers1_1.png", {180, 300, 90}}, {"Pers1_1_InMap.png", {40, 60, 90}},
                     {"map_back_0.jpg", {800, 600, 30}}};
    log.Forget();
  }

  // The scene text as the file "Scene.xml", read and started at the current time.
  bool LoadAndStart(const std::string& xml) {
    host.Files["Scene.xml"] = xml;
    const bool ok = scene.LoadFromFile("Scene.xml");
    scene.Start(now);
    return ok;
  }
  // Moves the clock by `ms` and runs one frame: the interface, then the scene.
  void Tick(std::int64_t ms) {
    now += ms;
    ui.UpDateObjects(now);
    scene.TickTimer(now);
  }
  // Frames of `step` ms for `ms`.
  void Run(std::int64_t ms, std::int64_t step = 16) {
    for (std::int64_t t = 0; t < ms; t += step) Tick(std::min(step, ms - t));
  }
  bool Click(int x, int y, TMouseButton button = TMouseButton::mbLeft) {
    return scene.MouseDown(button, button == TMouseButton::mbLeft ? ssLeft : ssRight, x, y, now);
  }
  // The IDs of the scene's objects, in order.
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const TDialogObject& o : scene.Objects) ids.push_back(o.ID);
    return ids;
  }
  const TDialogObject* Object(const std::string& id) const {
    for (const TDialogObject& o : scene.Objects)
      if (o.ID == id) return &o;
    return nullptr;
  }
  std::string Property(const std::string& widget, const std::string& property) const {
    return ValueToText(ui.GetObjectValue(widget, property));
  }
  // The queued effects of the sound engine, by event.
  int Queued(const std::string& event) const {
    int n = 0;
    for (const TSoundEffect& e : sound.SoundEffects()) n += e.Event == event;
    return n;
  }

  TempFolder folder;
  MarkedLog log{folder.PathOf("log.txt")};
  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  TKavSurfaceEngine surfaces;
  TKavSound sound;
  FakeDialogHost host{&surfaces};
  TDialog scene{surfaces, ui, &sound, host};
  std::int64_t now = platform::kTickOrigin;
};

}  // namespace kav::test
