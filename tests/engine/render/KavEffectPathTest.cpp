// A path given to a loaded effect at run time: the running effect made again with it,
// the master keeping the file's own path for the next restart, and the cases that
// change nothing (a missing effect or function, a function of another kind, a script
// without a path).
#include <gtest/gtest.h>

#include <string>

#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/KavSurfaceEngine.h"
#include "tests/support/TestSupport.h"

namespace kav {
namespace {

using test::CapturedLog;

// One particle following FPath; FFade is a 1-D path and Here a constant, neither of
// which takes a 2-D path.
const char* kEffect = R"(<ParticleEffect Name="PathTest" Lifetime="0.35">
  <Functions>
    <Function Name="FPath" Dim="2" Type="piecewise">
      <Script>Set Linear; Path (0,-100) -- "0.3" (0,0); Ending Stop (0,0);</Script>
    </Function>
    <Function Name="FFade" Dim="1" Type="piecewise"><Script>Path (1) -- "0.3" (0); Ending Stop (0);</Script></Function>
    <Function Name="Here" Dim="2" Type="constant"><Value>(0,0)</Value></Function>
  </Functions>
  <Morphs>
    <Morph Name="Move" Dim="2"><Functions><Function Name="FPath"/></Functions></Morph>
  </Morphs>
  <Particles>
    <Particle Name="Window"><Parameter Name="Position" Dim="2" Morph="Move"/></Particle>
  </Particles>
  <ParticleSystems>
    <ParticleSystem Name="Window" Template="Window">
      <InitParticles>1</InitParticles>
      <Resource>%Picture;Default.png</Resource>
    </ParticleSystem>
  </ParticleSystems>
</ParticleEffect>)";

const std::string kFromAside = "Path  (-300,200) -- \"0.3\" (0,0); Ending Stop (0,0);";

class EffectPathTest : public ::testing::Test {
 protected:
  EffectPathTest() {
    const std::string path = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/EffectPathTest/efPathTest.xml";
    test::WriteAll(path, kEffect);
    EXPECT_TRUE(engine.LoadEffectFromFile("ef", path));
  }
  // The one particle's position in the running effect.
  TKavVector Position() const {
    const TKavParticleEffect* e = engine.GetEffect("ef");
    if (e == nullptr || e->SystemCount() != 1 || e->GetSystem(0)->ParticleCount() != 1) {
      ADD_FAILURE() << "not one particle";
      return {};
    }
    return e->GetSystem(0)->GetParticle(0)->Position();
  }
  void Update(std::uint32_t t) { engine.UpdateEffect("ef", t); }

  CapturedLog log;
  TKavSurfaceEngine engine;
};

// The path "--" is linear: a third of the 300 ms leg is a third of the way.
TEST_F(EffectPathTest, TheRunningEffectFollowsTheNewPathFromItsStart) {
  engine.ReStartEffect("ef", 1000);
  ASSERT_TRUE(engine.SetEffectPath("ef", "FPath", kFromAside));
  EXPECT_EQ(engine.GetEffect("ef")->StartTime(), 1000u);
  EXPECT_FLOAT_EQ(Position().x, -300.0f);
  EXPECT_FLOAT_EQ(Position().y, 200.0f);
  Update(1100);
  EXPECT_NEAR(Position().x, -200.0f, 1e-3);
  EXPECT_NEAR(Position().y, 400.0f / 3.0f, 1e-3);
  Update(1300);
  EXPECT_NEAR(Position().x, 0.0f, 1e-3);
  EXPECT_NEAR(Position().y, 0.0f, 1e-3);
  Update(1400);
  EXPECT_TRUE(engine.IsEffectFinished("ef"));
}

TEST_F(EffectPathTest, TheNextRestartBringsBackTheFilesOwnPath) {
  engine.ReStartEffect("ef", 1000);
  ASSERT_TRUE(engine.SetEffectPath("ef", "FPath", kFromAside));
  engine.ReStartEffect("ef", 2000);
  EXPECT_FLOAT_EQ(Position().x, 0.0f);
  EXPECT_FLOAT_EQ(Position().y, -100.0f);
  Update(2150);
  EXPECT_NEAR(Position().y, -50.0f, 1e-3);
}

// Set in the middle of a run, the path is where it would be had it been there from
// the start; the offset and the resolved picture slot stay.
TEST_F(EffectPathTest, MidRunTheEffectKeepsItsTimeOffsetAndPicture) {
  engine.ReStartEffect("ef", 1000);
  engine.GetEffect("ef")->OffsetX = 7.0f;
  engine.SetResourceForEffect("ef", "Picture", "%Picture;W_Surface");
  Update(1150);
  ASSERT_TRUE(engine.SetEffectPath("ef", "FPath", kFromAside));
  const TKavParticleEffect& e = *engine.GetEffect("ef");
  EXPECT_EQ(e.StartTime(), 1000u);
  EXPECT_EQ(e.CurrentTime(), 1150u);
  EXPECT_EQ(e.OffsetX, 7.0f);
  EXPECT_EQ(e.GetSystem(0)->Resource(), "W_Surface");
  EXPECT_NEAR(Position().x, -150.0f, 1e-3);
  EXPECT_NEAR(Position().y, 100.0f, 1e-3);
}

TEST_F(EffectPathTest, WhatCannotTakeThePathChangesNothing) {
  struct Case {
    const char* effect;
    const char* function;
    std::string script;
    const char* logged;  // the warning, or nothing
  };
  const Case cases[] = {
      {"efNone", "FPath", kFromAside, "TKavSurfaceEngine.SetEffectPath(efNone,FPath,"},
      {"ef", "FNone", kFromAside, nullptr},
      {"ef", "FFade", kFromAside, nullptr},  // a 1-D path
      {"ef", "Here", kFromAside, nullptr},   // no path at all
      {"ef", "FPath", "", "Script makes no path!"},
      {"ef", "FPath", "Ending Stop (0,0);", "Script makes no path!"},
      {"ef", "FPath", "Path (5,5);", "Script makes no path!"},
      {"ef", "FPath", "Path (5,5) -- (0,0)", "Script makes no path!"},  // no ";": no statement
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.script);
    engine.ReStartEffect("ef", 1000);
    Update(1150);
    const TKavParticleEffect* before = engine.GetEffect("ef");
    const auto warnings = log.Warnings();
    EXPECT_FALSE(engine.SetEffectPath(c.effect, c.function, c.script));
    EXPECT_EQ(engine.GetEffect("ef"), before);
    EXPECT_NEAR(Position().y, -50.0f, 1e-3);
    EXPECT_EQ(log.Warnings() - warnings, c.logged != nullptr ? 1 : 0);
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.Has(c.logged)) << log.Text();
    }
  }
}

TEST_F(EffectPathTest, TheDrawingInterfaceForwardsAndADetachedOneRefuses) {
  std::shared_ptr<IKavGraphic> graphic = engine.Renderer();
  engine.ReStartEffect("ef", 1000);
  EXPECT_TRUE(graphic->SetEffectPath("ef", "FPath", kFromAside));
  EXPECT_FLOAT_EQ(Position().x, -300.0f);
  EXPECT_FALSE(graphic->SetEffectPath("ef", "FNone", kFromAside));
  TKavInterfaceMethods detached(nullptr);
  EXPECT_FALSE(detached.SetEffectPath("ef", "FPath", kFromAside));
}


// A list instance that starts with a path of its own flies it from its first frame; the
// next instance of the same file takes the file's path again.
TEST_F(EffectPathTest, AListInstanceStartsOnItsOwnPathAndTheNextTakesTheFilesPath) {
  engine.AddEffectList("Upper");
  ASSERT_TRUE(engine.AddEffectToListWithPath("fly", "Upper", "ef", 2000, 0, 0, "FPath", kFromAside));
  auto position = [this](const char* name) {
    const TKavParticleEffect* e = engine.GetEffectFromList(name, "Upper");
    if (e == nullptr || e->SystemCount() != 1 || e->GetSystem(0)->ParticleCount() != 1) {
      ADD_FAILURE() << name << ": not one particle";
      return TKavVector{};
    }
    return e->GetSystem(0)->GetParticle(0)->Position();
  };
  EXPECT_FLOAT_EQ(position("fly").x, -300.0f);
  EXPECT_FLOAT_EQ(position("fly").y, 200.0f);
  engine.UpdateEffectList("Upper", 2150);
  EXPECT_NEAR(position("fly").x, -150.0f, 1e-3);
  EXPECT_NEAR(position("fly").y, 100.0f, 1e-3);
  engine.AddEffectToList("plain", "Upper", "ef", 2150, 0, 0);
  EXPECT_FLOAT_EQ(position("plain").x, 0.0f);
  EXPECT_FLOAT_EQ(position("plain").y, -100.0f);
}

TEST_F(EffectPathTest, AListInstanceWithoutThePathFunctionKeepsTheFilesPath) {
  engine.AddEffectList("Upper");
  const auto warnings = log.Warnings();
  EXPECT_FALSE(engine.AddEffectToListWithPath("fly", "Upper", "ef", 2000, 0, 0, "FNone", kFromAside));
  EXPECT_EQ(log.Warnings() - warnings, 1);
  const TKavParticleEffect* e = engine.GetEffectFromList("fly", "Upper");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetSystem(0)->ParticleCount(), 1);
  EXPECT_FLOAT_EQ(e->GetSystem(0)->GetParticle(0)->Position().y, -100.0f);
  EXPECT_FALSE(engine.AddEffectToListWithPath("x", "Missing", "ef", 2000, 0, 0, "FPath", kFromAside));
  EXPECT_FALSE(engine.AddEffectToListWithPath("y", "Upper", "efMissing", 2000, 0, 0, "FPath", kFromAside));
}

}  // namespace
}  // namespace kav
