// Feeds arbitrary bytes to the scene engine as a scene file, then starts it and drives
// it on a fake clock with ticks, clicks, skips, draws and typing completions taken from
// the input, against in-memory engines (surfaces, a headless interface, a silent
// sound engine with events) and the tests' fake host. Beyond "never crash, never
// hang", it checks that
// - Current stays a valid index (0 for a scene without commands),
// - the end of the scene is told to the game at most once,
// - after Free nothing the scene made remains: no surface beyond those present
//   before and the pictures the host loaded, no effect list beyond those before, no
//   repeating sound in the queue.
//
// Input: the scene text, then optionally "@@EVENTS@@" and the event bytes (without it
// the scene's own bytes drive the events). Each event is an operation byte and its
// arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/dialog/TDialog.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavInterfaceOwner.h"
#include "platform/Clock.h"
#include "tests/engine/dialog/FakeDialogHost.h"
#include "tests/engine/ui/UiFixtureFont.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int kMaxEvents = 400;

std::string Obj(const std::string& cls, const std::string& name, const std::string& parent, const std::string& props) {
  return "<o c=\"" + cls + "\"><p n=\"Name\">" + name + "</p><p n=\"ParentName\">" + parent + "</p>" + props + "</o>";
}
std::string P(const std::string& n, const std::string& v) { return "<p n=\"" + n + "\">" + v + "</p>"; }

std::string InterfaceText() {
  return "<KavInterface Version=\"7\">" + Obj("TKavForm", "WGame", "", P("Width", "800") + P("Height", "600")) +
         Obj("TKavEffectLabel", "WGame_LDialog1", "WGame",
             P("Left", "40") + P("Top", "150") + P("Width", "200") + P("Height", "80") + P("OutputDelayTime", "30")) +
         Obj("TKavLabel", "WGame_BSkip", "WGame", P("Left", "546") + P("Top", "532") + P("Width", "100") + P("Height", "30")) +
         Obj("TKavLabel", "WGame_BMenu", "WGame", P("Width", "90") + P("Height", "30")) +
         Obj("TKavForm", "WBox", "", P("Left", "100") + P("Top", "50") + P("Width", "400") + P("Height", "300")) +
         Obj("TKavTabForm", "WBox_PPage", "WBox", P("Left", "20") + P("Top", "30")) +
         Obj("TKavLabel", "WBox_PPage_BGo", "WBox_PPage", P("Width", "40") + P("Height", "20")) +
         Obj("TKavForm", "WDialogTexts", "", "") +
         Obj("TKavLabel", "WDialogTexts_L1", "WDialogTexts", P("Caption", "Hello there")) +
         Obj("TKavLabel", "WShop_LCoinsCount", "WGame", P("Caption", "0")) + "</KavInterface>";
}

const char* kEffect = R"(<ParticleEffect Name="Dot" Lifetime="1"><Functions>
<Function Name="Here" Dim="2" Type="constant"><Value>(0,0)</Value></Function></Functions>
<Morphs><Morph Name="Stay" Dim="2"><Functions><Function Name="Here"/></Functions></Morph></Morphs>
<Particles><Particle Name="Dot"><Parameter Name="Position" Dim="2" Morph="Stay"/></Particle></Particles>
<ParticleSystems><ParticleSystem Name="S" Template="Dot"><Position>(5,6)</Position><InitParticles>3</InitParticles>
<Resource>a.png</Resource><OutputMode>0</OutputMode></ParticleSystem></ParticleSystems></ParticleEffect>)";

// The files the engines load once: sound events and an effect.
struct Files {
  std::filesystem::path dir;
  Files() {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("tavorin-fuzz-dialog-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Sounds.xml") << "<Sounds><Step VerCount=\"3\">Step.ogg</Step><Door>Door.ogg</Door></Sounds>";
    std::ofstream(dir / "efDot.xml") << kEffect;
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Files& SharedFiles() {
  static const Files files;
  return files;
}

// Reads the event bytes; 0 past their end.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  std::uint8_t Next() { return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at++]) : 0; }
  bool Done() const { return at >= bytes.size(); }
};

std::set<std::string> SurfaceNames(const kav::TKavSurfaceEngine& s) {
  std::set<std::string> names;
  for (int i = 0; i < s.SurfaceCount(); ++i) names.insert(s.SurfaceAt(i).Name);
  return names;
}

struct World {
  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  kav::TKavSurfaceEngine surfaces;
  kav::TKavFontEngine fonts;
  kav::TKavHandlerTable handlers;
  kav::TKavInterfaceEngine ui;
  kav::TKavSound sound;
  kav::test::FakeDialogHost host{&surfaces};

  World() {
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    fonts.Renderer = surfaces.Renderer();
    kav::test::MakeFixtureFont(surfaces, fonts, "KavUnicode", "KavUnicode.png");
    ui.Renderer = surfaces.Renderer();
    ui.FontEngine = &fonts;
    ui.Owner = &handlers;
    kav::TKavMemoryStream stream;
    stream.Bytes = InterfaceText();
    ui.LoadFromStream(stream);
    ui.ShowModal("WGame");
    const std::string dir = SharedFiles().dir.string() + "/";
    sound.LoadSoundsEventsFromFile("Sounds.xml", dir, false);
    surfaces.LoadEffectFromFile("efDot.xml", dir + "efDot.xml");
    host.Pictures = {{"a.png", {10, 10, 200}},       {"b.png", {20, 10, 100}},         {"W_RD.png", {24, 24, 255}},
                     {"W_DL.png", {24, 24, 255}},    {"W_LT.png", {24, 24, 255}},      {"pers1_1.png", {18, 30, 90}},
                     {"Pers1_1_InMap.png", {4, 6, 9}}, {"map_back_0.jpg", {80, 60, 30}}, {"Relief.png", {64, 48, 120}},
                     {"Spot.jpg", {64, 48, 220}},    {"Small.jpg", {32, 24, 220}}};
    host.State = kav::TDialogPrevState::GamePlay;
  }
};

void CheckCurrent(const kav::TDialog& scene) {
  const int count = static_cast<int>(scene.Commands.size());
  Check(scene.Current >= 0 && scene.Current < std::max(count, 1));
}

void Drive(World& w, kav::TDialog& scene, Reader& events) {
  std::int64_t now = platform::kTickOrigin;
  scene.Start(now);
  CheckCurrent(scene);
  for (int i = 0; i < kMaxEvents && !events.Done(); ++i) {
    const std::uint8_t op = events.Next();
    switch (op % 8) {
      case 5: {
        const int x = events.Next() * 4 - 100, y = events.Next() * 3 - 50;
        const auto button = static_cast<kav::TMouseButton>((op >> 3) % 3);
        scene.MouseDown(button, 0, x, y, now);
        break;
      }
      case 6: scene.Skip(now); break;
      case 7:
        if ((op >> 3) & 1) scene.CompleteTyping("WGame_LDialog1");
        scene.LabelTyping("WGame_LDialog1");
        scene.Draw("MemorySurface", now);
        break;
      default:
        now += events.Next() * 8 + (op >> 3);
        w.ui.UpDateObjects(now);
        scene.TickTimer(now);
        break;
    }
    CheckCurrent(scene);
    Check(w.host.AfterDialog <= 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kav::LogEngine().MainLog = nullptr;  // no log file for the run
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t marker = input.find("@@EVENTS@@");
  const std::string_view text = input.substr(0, marker);
  Reader events{marker == std::string_view::npos ? input : input.substr(marker + 10)};

  World w;
  const std::set<std::string> before = SurfaceNames(w.surfaces);
  const int listsBefore = w.surfaces.GetEffectListIndex("efDot.xmlList") >= 0 ? 1 : 0;
  {
    kav::TDialog scene(w.surfaces, w.ui, &w.sound, w.host);
    w.host.Files["Scene.xml"] = std::string(text);
    scene.LoadFromFile("Scene.xml");
    Drive(w, scene, events);
    scene.Free();
    for (const std::string& name : SurfaceNames(w.surfaces)) {
      const bool hostPicture =
          std::find(w.host.MadePictures.begin(), w.host.MadePictures.end(), name) != w.host.MadePictures.end();
      Check(before.count(name) != 0 || hostPicture);
      // A bump layer's work surfaces never outlive the scene.
      Check(name.size() < 6 || name.compare(name.size() - 6, 6, "buffer") != 0);
    }
    Check((w.surfaces.GetEffectListIndex("efDot.xmlList") >= 0 ? 1 : 0) <= listsBefore);
    for (const kav::TSoundEffect& e : w.sound.SoundEffects()) Check(!e.Repeat);
    Check(scene.PeriodicSounds().empty());
  }
  return 0;
}
