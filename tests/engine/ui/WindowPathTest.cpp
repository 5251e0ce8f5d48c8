// Paths on a window's opening and closing effect, drawn with the real surface engine:
// the window's snapshot comes in from an offset of its centre and goes out to one, a
// window without a path takes the effect file's own, and an effect without the path
// function is said once and plays unmoved.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavForm.h"
#include "platform/Clock.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// The snapshot follows FPath (the file's own path comes down from 100 pixels above);
// the effect ends after 350 ms.
const char* kSlide = R"(<ParticleEffect Name="Slide" Lifetime="0.35">
  <Functions>
    <Function Name="FPath" Dim="2" Type="piecewise">
      <Script>Set Linear; Path (0,-100) -- "0.3" (0,0); Ending Stop (0,0);</Script>
    </Function>
  </Functions>
  <Morphs><Morph Name="Move" Dim="2"><Functions><Function Name="FPath"/></Functions></Morph></Morphs>
  <Particles><Particle Name="Window"><Parameter Name="Position" Dim="2" Morph="Move"/></Particle></Particles>
  <ParticleSystems>
    <ParticleSystem Name="Window" Template="Window">
      <InitParticles>1</InitParticles>
      <Resource>%Picture;Default.png</Resource>
    </ParticleSystem>
  </ParticleSystems>
</ParticleEffect>)";

// The same without a path function: the snapshot stays on the centre.
const char* kStill = R"(<ParticleEffect Name="Still" Lifetime="0.35">
  <Functions><Function Name="Here" Dim="2" Type="constant"><Value>(0,0)</Value></Function></Functions>
  <Morphs><Morph Name="Centre" Dim="2"><Functions><Function Name="Here"/></Functions></Morph></Morphs>
  <Particles><Particle Name="Window"><Parameter Name="Position" Dim="2" Morph="Centre"/></Particle></Particles>
  <ParticleSystems>
    <ParticleSystem Name="Window" Template="Window">
      <InitParticles>1</InitParticles>
      <Resource>%Picture;Default.png</Resource>
    </ParticleSystem>
  </ParticleSystems>
</ParticleEffect>)";

const std::string kIn = "Path  (-300,200) -- \"0.3\" (0,0); Ending Stop (0,0);";
const std::string kOut = "Path  (0,0) -- \"0.3\" (-300,200); Ending Stop (-300,200);";

struct Centre {
  double X = 0, Y = 0;
  bool Drawn = false;
};

// Windows of 100 x 60 centred on (400, 300) of an 800 x 600 frame.
class WindowPathTest : public ::testing::Test {
 protected:
  WindowPathTest() : scopedClock(clock) {
    const std::string folder = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/WindowPathTest/";
    WriteAll(folder + "efSlide.xml", kSlide);
    WriteAll(folder + "efStill.xml", kStill);
    EXPECT_TRUE(surfaces.LoadEffectFromFile("efSlide.xml", folder + "efSlide.xml"));
    EXPECT_TRUE(surfaces.LoadEffectFromFile("efStill.xml", folder + "efStill.xml"));
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    surfaces.CreateSurface("Back.png", 100, 60, "", true, 255);
    surfaces.FillSurfaceByValue("Back.png", 200);
    surfaces.CreateRotationBuffer(800, 800);
    fonts.Renderer = surfaces.Renderer();
    ui.Renderer = surfaces.Renderer();
    ui.FontEngine = &fonts;
    auto window = [](const std::string& name, const std::string& effect) {
      return Obj("TKavForm", name, "",
                 {{"Left", "350"}, {"Top", "270"}, {"Width", "100"}, {"Height", "60"}, {"Picture", "Back.png"},
                  {"OpeningEffectName", effect}, {"ClosingEffectName", effect}});
    };
    TKavMemoryStream stream;
    stream.Bytes = Interface(window("WA", "efSlide.xml") + window("WB", "efSlide.xml") + window("WC", "efStill.xml"));
    EXPECT_TRUE(ui.LoadFromStream(stream));
    ui.RecalcForms();
  }
  TKavForm* Form(const std::string& name) const { return ui.GetObjectAs<TKavForm>(name); }
  // The frame at `ms` after the clock's start: the windows updated and drawn; the
  // centre of what was drawn.
  Centre FrameAt(std::int64_t ms) {
    clock.Set(platform::kTickOrigin + ms);
    ui.UpDateObjects(platform::TickCount());
    surfaces.FillSurfaceByValue("MemorySurface", 0);
    ui.Draw();
    const TKavSurface& frame = *surfaces.GetSurface("MemorySurface");
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < frame.Height; ++y)
      for (int x = 0; x < frame.Width; ++x)
        if (frame.Row(y)[x * 3] != 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return {};
    EXPECT_EQ(right - left + 1, 100) << "the whole window, unscaled";
    EXPECT_EQ(bottom - top + 1, 60);
    return {(left + right + 1) / 2.0, (top + bottom + 1) / 2.0, true};
  }

  CapturedLog log;
  platform::FakeClock clock;
  platform::ScopedClock scopedClock;
  TKavSurfaceEngine surfaces;
  TKavFontEngine fonts;
  TKavInterfaceEngine ui;
};

#define EXPECT_CENTRE(c, x, y)       \
  do {                               \
    const Centre got = (c);          \
    EXPECT_TRUE(got.Drawn);          \
    EXPECT_NEAR(got.X, (x), 1.0);    \
    EXPECT_NEAR(got.Y, (y), 1.0);    \
  } while (false)

// The leg "--" is linear over 300 ms: at 100 ms a third of the way is done, so the
// window is at its centre + (-200, 133.3).
TEST_F(WindowPathTest, OpeningComesInAlongThePathAndClosingGoesOutAlongIt) {
  Form("WA")->OpeningEffectPath = kIn;
  Form("WA")->ClosingEffectPath = kOut;
  ui.ShowModal("WA");
  EXPECT_CENTRE(FrameAt(0), 400 - 300, 300 + 200);
  EXPECT_CENTRE(FrameAt(100), 400 - 200, 300 + 400.0 / 3);
  EXPECT_CENTRE(FrameAt(200), 400 - 100, 300 + 200.0 / 3);
  EXPECT_CENTRE(FrameAt(400), 400, 300);
  EXPECT_FALSE(Form("WA")->OpeningRunning);
  ui.HideModal("WA");
  EXPECT_CENTRE(FrameAt(1000), 400, 300);
  EXPECT_CENTRE(FrameAt(1100), 400 - 100, 300 + 200.0 / 3);
  EXPECT_CENTRE(FrameAt(1300), 400 - 300, 300 + 200);
  EXPECT_FALSE(FrameAt(1400).Drawn);  // closed
  EXPECT_EQ(log.Warnings(), 0) << log.Text();
}

// WB shares the effect: after WA's path it opens along the file's own path, from 100
// pixels above; and WA, its path emptied, does too.
TEST_F(WindowPathTest, AnEmptyPathTakesTheFilesOwn) {
  Form("WA")->OpeningEffectPath = kIn;
  ui.ShowModal("WA");
  EXPECT_CENTRE(FrameAt(0), 100, 500);
  FrameAt(400);
  ui.HideModal("WA");
  FrameAt(1000);
  FrameAt(1400);
  ui.ShowModal("WB");
  EXPECT_CENTRE(FrameAt(2000), 400, 200);
  EXPECT_CENTRE(FrameAt(2150), 400, 250);
  FrameAt(2400);
  ui.HideModal("WB");
  FrameAt(3000);
  FrameAt(3400);
  Form("WA")->OpeningEffectPath.clear();
  ui.ShowModal("WA");
  EXPECT_CENTRE(FrameAt(4000), 400, 200);
}

TEST_F(WindowPathTest, AnEffectWithoutThePathFunctionIsSaidOnceAndPlaysUnmoved) {
  Form("WC")->OpeningEffectPath = kIn;
  for (std::int64_t start : {0, 1000}) {
    ui.ShowModal("WC");
    EXPECT_CENTRE(FrameAt(start), 400, 300);
    EXPECT_TRUE(Form("WC")->OpeningRunning);
    FrameAt(start + 400);
    EXPECT_FALSE(Form("WC")->OpeningRunning);
    ui.HideModal("WC");
    FrameAt(start + 500);
    FrameAt(start + 900);
  }
  EXPECT_EQ(log.Lines("TKavForm.StartEffect (WC, efStill.xml) - no path function FPath").size(), 1u) << log.Text();
  EXPECT_EQ(log.Warnings(), 1);
}

// With the recording renderer: the path right after the restart, for the direction's
// effect only; no path asked for, none given.
TEST(WindowPathCalls, ThePathFollowsTheRestartOfItsDirection) {
  UiRig rig;
  rig.Load(Interface(Obj("TKavForm", "W", "",
                         {{"Width", "50"}, {"Height", "40"}, {"OpeningEffectName", "efOpen"},
                          {"ClosingEffectName", "efClose"}})));
  TKavForm* w = rig.Get<TKavForm>("W");
  w->OpeningEffectPath = "Path (1,2) -- (0,0);";
  rig.ui.ShowModal("W");
  rig.ui.UpDateObjects(1000);
  const auto& calls = rig.graphic->Log;
  const auto restart = std::find(calls.begin(), calls.end(), "Restart efOpen 1000");
  ASSERT_NE(restart, calls.end());
  ASSERT_NE(restart + 1, calls.end());
  EXPECT_EQ(*(restart + 1), "Path efOpen FPath Path (1,2) -- (0,0);");
  rig.graphic->EffectFinished["efOpen"] = true;
  rig.ui.UpDateObjects(1100);
  rig.graphic->Clear();
  rig.ui.HideModal("W");
  rig.ui.UpDateObjects(2000);
  EXPECT_TRUE(w->ClosingRunning);
  for (const std::string& line : rig.graphic->Log) EXPECT_NE(line.rfind("Path ", 0), 0u) << line;
}

}  // namespace
}  // namespace kav::test
