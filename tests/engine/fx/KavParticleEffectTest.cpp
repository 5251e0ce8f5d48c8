// Particle effects: loading (file, stream, text) with the loader's errors, an
// effect's lifetime and Finished rule, emission, expiry, live boxes, initial
// particles spread along a path, InitMorphs, the renderer's read accessors and deep
// copies.
#include "engine/fx/KavParticleEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/KavRandom.h"
#include "tests/engine/fx/FxTestSupport.h"

using namespace kav;

namespace {

using test::ErrorOf;
using test::ExpectXY;

// A particle "Dot" resting at (0,0) (its Position morph "Still") and the systems
// given, inside an effect with the given attributes.
std::string DotEffect(const std::string& systems, const std::string& attributes = "Name=\"E\"",
                      const std::string& dotParameters = "") {
  // Walker's path moves x from 0 to 100 in one second and loops, while Still stays at the origin.
  // dotParameters follows Dot's Position parameter, so a Position given there redefines it.
  return "<ParticleEffect " + attributes + R"(>
    <Functions>
      <Function Name="Zero" Dim="2" Type="constant"><Value>(0,0)</Value></Function>
      <Function Name="Walk" Dim="2" Type="piecewise"><Script>Path (0,0) -- (100,0); Ending Loop;</Script></Function>
    </Functions>
    <Morphs>
      <Morph Name="Still" Dim="2"><Functions><Function Name="Zero"/></Functions></Morph>
      <Morph Name="Walker" Dim="2"><Functions><Function Name="Walk"/></Functions></Morph>
    </Morphs>
    <Particles>
      <Particle Name="Dot"><Parameter Name="Position" Dim="2" Morph="Still"/>)" +
         dotParameters + R"(</Particle>
    </Particles>
    <ParticleSystems>)" + systems + R"(</ParticleSystems>
  </ParticleEffect>)";
}

std::string System(const std::string& settings, const std::string& name = "S") {
  // Every system made here uses the template Dot, and settings become its child tags.
  return "<ParticleSystem Name=\"" + name + "\" Template=\"Dot\">" + settings + "</ParticleSystem>";
}

// Each loaded effect is started, reset and updated once at start. It therefore begins with its
// initial particles in place and with any throw due at that time already made (see
// UpdateBeforeTheStartChangesNothing).
std::unique_ptr<TKavParticleEffect> Load(const std::string& xml, std::uint32_t start = 0) {
  auto e = std::make_unique<TKavParticleEffect>();
  e->Start(start);
  e->LoadFromXMLText(xml);
  e->Start(start);
  e->Reset();
  e->Update(start);
  return e;
}

// Updates run in the order given, so the times should ascend, since an Update earlier than the
// current time changes nothing.
std::vector<int> CountsAt(TKavParticleEffect& e, const std::vector<std::uint32_t>& times) {
  std::vector<int> counts;
  for (std::uint32_t t : times) {
    e.Update(t);
    counts.push_back(e.ParticleCount());
  }
  return counts;
}

}  // namespace

// ---- Loading -----------------------------------------------------------------------------

TEST(ParticleEffect, LoadsAFileAndRunsIt) {
  TKavParticleEffect e;
  e.Start(0);
  // The data file provides the effect name, the Lifetime, one system and a template whose
  // particles are named Star.
  e.LoadFromFile(TAVORIN_TEST_DATA_DIR "/efTestSparkle.xml");
  EXPECT_EQ(e.GetName(), "TestSparkle");
  EXPECT_TRUE(e.HasLifetime);
  EXPECT_EQ(e.Lifetime, 3000u);
  ASSERT_EQ(e.SystemCount(), 1);
  const TKavParticleSystem& s = *e.GetSystem(0);
  EXPECT_EQ(s.Resource(), "Sparkle.png");
  EXPECT_EQ(s.OutputMode, 1);
  EXPECT_EQ(s.FrameCount, 4);
  // Loading makes no particles; they appear at Reset.
  EXPECT_EQ(s.ParticleCount(), 0);
  e.Start(0);
  ASSERT_TRUE(e.Reset());
  EXPECT_EQ(s.InitInterval, 500);  // the 2 s path in four
  ASSERT_EQ(s.ParticleCount(), 4);
  const float xs0[] = {100, 150, 200, 250};
  for (int i = 0; i < 4; ++i) {
    const TKavParticle& p = *s.GetParticle(i);
    EXPECT_EQ(p.GetName(), "Star" + std::to_string(i));
    // Each particle is InitInterval further along the path. x starts at 100 and grows by 50 every
    // 500 ms, giving 100, 150, 200 and 250, all at y 50.
    ExpectXY(p.Position(), xs0[i], 50);
    EXPECT_FLOAT_EQ(p.Alpha(), 1.0f);
    EXPECT_EQ(p.Frame(), 2);
    EXPECT_TRUE(p.HasRotation());
    EXPECT_FLOAT_EQ(p.Rotation(), 0.5f);
    EXPECT_TRUE(p.HasDoNotSmoothTransform());
    EXPECT_FALSE(p.HasFramePerLine());
    EXPECT_FALSE(p.HasSizeMorph());
    ExpectXY(p.Size(), 1, 1);
    ExpectXY(p.Color(), 255, 255);
    EXPECT_EQ(p.ColorValue(), 0.0f);
  }
  // 1000 ms later each particle has moved 100. The path covers 200 in its 2 s, from x 100 to 300,
  // so 350 wraps to 150.
  e.Update(1000);
  const float xs1[] = {200, 250, 300, 150};  // the last one has looped
  for (int i = 0; i < 4; ++i) ExpectXY(s.GetParticle(i)->Position(), xs1[i], 50);
  EXPECT_FLOAT_EQ(s.GetParticle(0)->Alpha(), 0.0f);
  EXPECT_FALSE(e.Finished);
  e.Update(1001);  // older than MaxLifetime: all gone, and MinParticles 0 finishes
  EXPECT_EQ(e.ParticleCount(), 0);
  EXPECT_TRUE(e.Finished);
}

TEST(ParticleEffect, LoadsFromAnArchiveStream) {
  TKavMemoryStream stream;
  // The stream's Position is 4, just past the junk prefix, so loading reads from the current
  // position rather than from the first byte.
  stream.Bytes = "junk" + DotEffect(System("<InitParticles>2</InitParticles>"));
  stream.Position = 4;
  TKavParticleEffect e;
  e.LoadFromStream(&stream);
  e.Reset();
  EXPECT_EQ(e.GetSystem(0)->ParticleCount(), 2);

  TKavMemoryStream empty;
  TKavParticleEffect f;
  // An empty stream and a null stream give the same error, which names the default effect because
  // nothing has been loaded.
  EXPECT_EQ(ErrorOf([&] { f.LoadFromStream(&empty); }),
            "[TKavParticleEffect.LoadFromStream]: Invalid effect \"KavParticleEffect_Default\" XML stream");
  EXPECT_EQ(ErrorOf([&] { f.LoadFromStream(nullptr); }),
            "[TKavParticleEffect.LoadFromStream]: Invalid effect \"KavParticleEffect_Default\" XML stream");
  EXPECT_EQ(ErrorOf([&] { f.LoadFromFile("/nonexistent/efNone.xml"); }),
            "[TKavParticleEffect.LoadFromFile]: Invalid effect \"KavParticleEffect_Default\" XML file name "
            "\"/nonexistent/efNone.xml\"");
}

struct LoadError {
  const char* name;
  // xml is a std::string because several cases are built by concatenation.
  std::string xml;
  const char* message;
};

class EffectXmlError : public ::testing::TestWithParam<LoadError> {};

TEST_P(EffectXmlError, Raises) {
  TKavParticleEffect e;
  // LoadFromXMLText must throw exactly the message given.
  EXPECT_EQ(ErrorOf([&] { e.LoadFromXMLText(GetParam().xml); }), GetParam().message);
}

namespace {
// The four sections the loader requires; an effect with these alone parses.
const std::string kSections = "<Functions/><Morphs/><Particles/><ParticleSystems/>";
// An effect with one morph M and a particle P whose body is the given text, so each template error
// is reached while everything else is valid.
std::string WithParameter(const std::string& parameter) {
  return "<ParticleEffect Name=\"E\"><Functions/><Morphs><Morph Name=\"M\" Dim=\"2\"/></Morphs><Particles>"
         "<Particle Name=\"P\">" + parameter + "</Particle></Particles><ParticleSystems/></ParticleEffect>";
}
}  // namespace

// Until the Name attribute is read, errors carry the default effect name, and afterwards they
// carry "E". A <Func> or <M> child fails when it is added to the library. Counts must be integers,
// so InitParticles 2.5 fails.
INSTANTIATE_TEST_SUITE_P(
    Errors, EffectXmlError,
    ::testing::Values(
        LoadError{"NoRoot", "<Effect Name=\"E\"/>",
                  "[TKavParticleEffect.AnalyzeXML]: Effect \"KavParticleEffect_Default\" XML description has no "
                  "<ParticleEffect> tag"},
        LoadError{"NoName", "<ParticleEffect>" + kSections + "</ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: Tag <ParticleEffect> has no \"Name\" attribute"},
        LoadError{"NoFunctions", "<ParticleEffect Name=\"E\"><Morphs/><Particles/><ParticleSystems/></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: Effect \"E\" XML description has no <Functions> tag"},
        LoadError{"NoMorphs", "<ParticleEffect Name=\"E\"><Functions/><Particles/><ParticleSystems/></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: Effect \"E\" XML description has no <Morphs> tag"},
        LoadError{"NoParticles", "<ParticleEffect Name=\"E\"><Functions/><Morphs/><ParticleSystems/></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: Effect \"E\" XML description has no <Particles> tag"},
        LoadError{"NoSystems", "<ParticleEffect Name=\"E\"><Functions/><Morphs/><Particles/></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: Effect \"E\" XML description has no <ParticleSystems> tag"},
        LoadError{"BadLifetime", "<ParticleEffect Name=\"E\" Lifetime=\"soon\">" + kSections + "</ParticleEffect>",
                  "'soon' is not a valid floating point value"},
        LoadError{"NotAFunction",
                  "<ParticleEffect Name=\"E\"><Functions><Func/></Functions><Morphs/><Particles/><ParticleSystems/>"
                  "</ParticleEffect>",
                  "[AddFuncToLib]: Function reference is invalid"},
        LoadError{"NotAMorph",
                  "<ParticleEffect Name=\"E\"><Functions/><Morphs><M/></Morphs><Particles/><ParticleSystems/>"
                  "</ParticleEffect>",
                  "[AddMorphToLib]: Morph reference is invalid"},
        LoadError{"ParticleWithoutName",
                  "<ParticleEffect Name=\"E\"><Functions/><Morphs/><Particles><Particle/></Particles>"
                  "<ParticleSystems/></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: <Particle> tag has no \"Name\" attribute"},
        LoadError{"SystemWithoutName",
                  "<ParticleEffect Name=\"E\"><Functions/><Morphs/><Particles/><ParticleSystems>"
                  "<ParticleSystem Template=\"P\"/></ParticleSystems></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: <ParticleSystem> tag has no \"Name\" attribute"},
        LoadError{"SystemWithoutTemplate",
                  "<ParticleEffect Name=\"E\"><Functions/><Morphs/><Particles/><ParticleSystems>"
                  "<ParticleSystem Name=\"S\"/></ParticleSystems></ParticleEffect>",
                  "[TKavParticleEffect.AnalyzeXML]: <ParticleSystem> tag has no \"Template\" attribute"},
        LoadError{"BadCount",
                  "<ParticleEffect Name=\"E\"><Functions/><Morphs/><Particles/><ParticleSystems>"
                  "<ParticleSystem Name=\"S\" Template=\"T\"><InitParticles>2.5</InitParticles></ParticleSystem>"
                  "</ParticleSystems></ParticleEffect>",
                  "'2.5' is not a valid integer value"},
        LoadError{"ParticleChild", WithParameter("<Param Name=\"X\" Dim=\"1\"/>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Particle> tag contains invalid tag \"Param\""},
        LoadError{"ParameterWithoutName", WithParameter("<Parameter Dim=\"1\"/>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Parameter> tag has no \"Name\" attribute"},
        LoadError{"ParameterWithoutDim", WithParameter("<Parameter Name=\"X\"/>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Parameter> tag has no \"Dim\" attribute"},
        LoadError{"UnknownMorph", WithParameter("<Parameter Name=\"X\" Dim=\"1\" Morph=\"Nope\"/>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Parameter> tag \"Morph\" attribute contains unknown "
                  "Morph name \"Nope\""},
        LoadError{"LiveValueSyntax",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><LiveValue>(0,0)(1,1)</LiveValue></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <LiveValue> tag value \"(0,0)(1,1)\" has invalid syntax"},
        LoadError{"ParameterChild", WithParameter("<Parameter Name=\"X\" Dim=\"2\"><Live/></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Parameter> tag contains invalid tag <Live>"},
        LoadError{"InitMorphsChild",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><Init/></InitMorphs></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <InitMorphs> tag contains invalid tag \"Init\""},
        LoadError{"InitMorphWithoutName",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><InitMorph/></InitMorphs></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <InitMorph> tag has no \"Name\" attribute"},
        LoadError{"InitMorphUnknown",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><InitMorph Name=\"Q\"/></InitMorphs>"
                                "</Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <InitMorph> tag \"Name\" attribute contains unknown "
                  "Morph name \"Q\""},
        LoadError{"InitMorphChild",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><InitMorph Name=\"M\"><Prop/>"
                                "</InitMorph></InitMorphs></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <InitMorph> tag contains invalid tag <Prop>"},
        LoadError{"InitPropertyWithoutName",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><InitMorph Name=\"M\"><Property/>"
                                "</InitMorph></InitMorphs></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Property> tag has no \"Name\" attribute"},
        LoadError{"InitPropertyNoDot",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><InitMorph Name=\"M\">"
                                "<Property Name=\"Weight\">1</Property></InitMorph></InitMorphs></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Property> tag \"Name\" attribute has invalid value "
                  "\"Weight\""},
        LoadError{"InitPropertyUnknownFunction",
                  WithParameter("<Parameter Name=\"X\" Dim=\"2\"><InitMorphs><InitMorph Name=\"M\">"
                                "<Property Name=\"F.Weight\">1</Property></InitMorph></InitMorphs></Parameter>"),
                  "[TKavParticleTemplate.AddParamTypeByTag]: <Property> tag \"Name\" attribute value \"F.Weight\" "
                  "contains unknown Function name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleEffect, InitPropertyCannotSetAWeight) {
  const std::string xml = R"(<ParticleEffect Name="E"><Functions>
      <Function Name="F" Dim="2" Type="constant"><Value>(1,1)</Value></Function></Functions>
      <Morphs><Morph Name="M" Dim="2"><Functions><Function Name="F"/></Functions></Morph></Morphs>
      <Particles><Particle Name="P"><Parameter Name="X" Dim="2"><InitMorphs><InitMorph Name="M">
      <Property Name="F.Weight">2</Property></InitMorph></InitMorphs></Parameter></Particle></Particles>
      <ParticleSystems/></ParticleEffect>)";
  TKavParticleEffect e;
  // A morph's own Properties accept Lift.Weight, but an InitMorph property that names Weight is
  // rejected as an unknown parameter even though F exists.
  EXPECT_EQ(ErrorOf([&] { e.LoadFromXMLText(xml); }),
            "[TKavParticleTemplate.AddParamTypeByTag]: <Property> tag \"Name\" attribute value \"F.Weight\" contains "
            "unknown parameter name");
}

// ---- Lifetime and Finished --------------------------------------------------------------

TEST(ParticleEffect, LifetimeFinishesFromItsEndOn) {
  // Lifetime is given in seconds: 2 s from the start at 1000 ends at 3000.
  auto e = Load(DotEffect(System("<InitParticles>1</InitParticles>"), "Name=\"E\" Lifetime=\"2\""), 1000);
  e->Update(2999);
  EXPECT_FALSE(e->Finished);
  // Elapsed is measured from the start: 2999 - 1000.
  EXPECT_EQ(e->Elapsed(), 1999u);
  e->Update(3000);
  // Finished holds from the end on and stays true on later updates.
  EXPECT_TRUE(e->Finished);
  e->Update(4000);
  EXPECT_TRUE(e->Finished);
}

TEST(ParticleEffect, MinParticlesFinishesWhenTheSystemsEmpty) {
  // With MaxLifetime 0.5 s, particles born at 1000 are kept while their age is at most 500 ms.
  auto e = Load(DotEffect(System("<InitParticles>2</InitParticles><MaxLifetime>0.5</MaxLifetime>"),
                          "Name=\"E\" MinParticles=\"0\""),
                1000);
  EXPECT_EQ(e->ParticleCount(), 2);
  e->Update(1500);
  EXPECT_FALSE(e->Finished);
  // At 1501 their age of 501 ms passes the limit, and with none left, MinParticles 0 finishes the
  // effect.
  e->Update(1501);
  EXPECT_EQ(e->ParticleCount(), 0);
  EXPECT_TRUE(e->Finished);
}

TEST(ParticleEffect, AnEffectWithoutLimitsNeverFinishes) {
  // With no Lifetime and no MinParticles, even a very late update does not finish the effect.
  auto e = Load(DotEffect(""));
  e->Update(1000000);
  EXPECT_FALSE(e->Finished);
  // A lifetime set at run time takes effect at the next Update, and the time already elapsed is
  // far past 500.
  e->SetLifetime(500);
  e->Update(1000001);
  EXPECT_TRUE(e->Finished);
  // 4294967295, the largest uint32, turns the lifetime off.
  e->SetLifetime(4294967295u);
  EXPECT_FALSE(e->HasLifetime);
}

TEST(ParticleEffect, UpdateBeforeTheStartChangesNothing) {
  auto e = Load(DotEffect(System("<ThrowInterval>0.1</ThrowInterval><ParticlesPerThrow>1</ParticlesPerThrow>")), 5000);
  EXPECT_EQ(e->ParticleCount(), 1);  // the first throw: 5000 ms since LastThrowTime 0
  // An Update earlier than the current time leaves the clock at 5000 and does not move the
  // particle.
  e->Update(4000);
  EXPECT_EQ(e->CurrentTime(), 5000u);
  EXPECT_EQ(e->ParticleCount(), 1);
  EXPECT_EQ(e->GetSystem(0)->GetParticle(0)->CurrentTime, 5000u);
}

// ---- Emission and expiry ----------------------------------------------------------------

TEST(ParticleSystem, ThrowsStopWhenTheNextThrowWouldPassMaxParticles) {
  // A throw happens once 100 ms have passed since the last one, so the first comes at 100, and
  // each throw adds three particles. At 400 a fourth throw would make 12, more than 10, so throws
  // stop at 9 rather than adding part of a throw.
  auto e = Load(DotEffect(System(
      "<ThrowInterval>0.1</ThrowInterval><ParticlesPerThrow>3</ParticlesPerThrow><MaxParticles>10</MaxParticles>")));
  EXPECT_EQ(CountsAt(*e, {50, 100, 150, 200, 300, 400, 500}), (std::vector<int>{0, 3, 3, 6, 9, 9, 9}));
}

TEST(ParticleSystem, EmissionsAreBurstsOfThrows) {
  auto e = Load(DotEffect(System("<EmissionInterval>1</EmissionInterval><ThrowInterval>0.1</ThrowInterval>"
                                 "<ThrowsPerEmission>5</ThrowsPerEmission><ParticlesPerThrow>1</ParticlesPerThrow>")));
  std::vector<std::uint32_t> times;
  for (std::uint32_t t = 900; t <= 2600; t += 100) times.push_back(t);
  // The first burst throws at 1000 through 1400. Counts hold at 5 until 2400 = 1400 + 1000 starts
  // the second burst, which is still running at 2600.
  EXPECT_EQ(CountsAt(*e, times),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 8}));
  EXPECT_TRUE(e->GetSystem(0)->Emitting);
}

TEST(ParticleSystem, ParticlesExpireAfterMaxLifetime) {
  auto e = Load(DotEffect(System("<ThrowInterval>1</ThrowInterval><ParticlesPerThrow>1</ParticlesPerThrow>"
                                 "<MaxLifetime>0.5</MaxLifetime>")));
  // A particle born at 1000 lives through 1500 and is gone at 1501; the next one is thrown at
  // 2000.
  EXPECT_EQ(CountsAt(*e, {1000, 1500, 1501, 1999, 2000}), (std::vector<int>{1, 1, 0, 0, 1}));
}

TEST(ParticleSystem, RemovalKeepsTheOrderOfTheOthers) {
  // Two particles are thrown every 100 ms, and each lives 250 ms.
  auto e = Load(DotEffect(System("<ThrowInterval>0.1</ThrowInterval><ParticlesPerThrow>2</ParticlesPerThrow>"
                                 "<MaxLifetime>0.25</MaxLifetime>")));
  e->Update(100);
  e->Update(200);
  e->Update(300);
  const TKavParticleSystem& s = *e->GetSystem(0);
  ASSERT_EQ(s.ParticleCount(), 6);
  // At 351 the pair from 100 is 251 ms old, while the pair from 200 is only 151 ms old.
  e->Update(351);  // the two of 100 go, the others stay in order
  ASSERT_EQ(s.ParticleCount(), 4);
  EXPECT_EQ(s.GetParticle(0)->StartTime, 200u);
  EXPECT_EQ(s.GetParticle(1)->StartTime, 200u);
  EXPECT_EQ(s.GetParticle(2)->StartTime, 300u);
}

TEST(ParticleSystem, LeavingTheLiveBoxKillsUnlessAtMinParticles) {
  // Walker moves x from 0 to 100 in a second, and the live box allows x from -1 to 50 and y from
  // -1 to 1.
  const std::string walker = R"(<Parameter Name="Position" Dim="2" Morph="Walker"><LiveValue>(-1,-1)-(50,1)</LiveValue></Parameter>)";
  auto e = Load(DotEffect(System("<Position>(500,500)</Position><InitParticles>2</InitParticles>"), "Name=\"E\"", walker));
  ExpectXY(e->GetSystem(0)->GetParticle(0)->Position(), 500, 500);  // the box is in system coordinates
  // At 500, x is 50, on the edge of the box, so both particles live.
  e->Update(500);
  EXPECT_EQ(e->ParticleCount(), 2);
  // At 501, x passes 50 and both particles die in the same update.
  e->Update(501);
  EXPECT_EQ(e->ParticleCount(), 0);

  // MinParticles 1 keeps one particle even though it is outside the box.
  auto kept = Load(DotEffect(System("<InitParticles>2</InitParticles><MinParticles>1</MinParticles>"), "Name=\"E\"", walker));
  kept->Update(600);
  ASSERT_EQ(kept->ParticleCount(), 1);
  const TKavParticle& last = *kept->GetSystem(0)->GetParticle(0);
  // The particle is kept but marked Dead instead of being removed.
  EXPECT_TRUE(last.Dead);
  const TKavVector frozen = last.Position();
  kept->Update(700);
  EXPECT_EQ(last.Position(), frozen);  // dead particles are no longer moved
  // Its clock stopped at the update that killed it.
  EXPECT_EQ(last.CurrentTime, 600u);
}

TEST(ParticleSystem, InitialParticlesSpreadAlongThePath) {
  const std::string walker = R"(<Parameter Name="Position" Dim="2" Morph="Walker"/>)";
  // "/4" divides the one-second path by four, so InitInterval is 250 ms.
  auto e = Load(DotEffect(System("<InitParticles>4</InitParticles><InitInterval>/4</InitInterval>"), "Name=\"E\"", walker));
  const TKavParticleSystem& s = *e->GetSystem(0);
  EXPECT_EQ(s.InitInterval, 250);
  ASSERT_EQ(s.ParticleCount(), 4);
  for (int i = 0; i < 4; ++i) {
    // Particle i starts 250·i ms along the path, so x = 100·250·i/1000 = 25·i.
    ExpectXY(s.GetParticle(i)->Position(), 25.0f * static_cast<float>(i), 0);
    EXPECT_EQ(s.GetParticle(i)->StaggerOffset, 250 * i);
  }
  // A plain number is in seconds: 0.1 s puts the second particle 100 ms along, at x 10.
  auto seconds = Load(DotEffect(System("<InitParticles>2</InitParticles><InitInterval>0.1</InitInterval>"), "Name=\"E\"", walker));
  ExpectXY(seconds->GetSystem(0)->GetParticle(1)->Position(), 10, 0);
}

TEST(ParticleSystem, InitIntervalOverZeroLeavesTheIntervalAlone) {
  const std::string walker = R"(<Parameter Name="Position" Dim="2" Morph="Walker"/>)";
  // "/0" marks the interval as taken from the path but leaves it at 0, so every particle starts at
  // the origin.
  auto e = Load(DotEffect(System("<InitParticles>3</InitParticles><InitInterval>/0</InitInterval>"), "Name=\"E\"", walker));
  const TKavParticleSystem& s = *e->GetSystem(0);
  EXPECT_TRUE(s.InitIntervalByPath);
  EXPECT_EQ(s.InitInterval, 0);
  ASSERT_EQ(s.ParticleCount(), 3);
  for (int i = 0; i < 3; ++i) ExpectXY(s.GetParticle(i)->Position(), 0, 0);
}

TEST(ParticleSystem, ResetAgainAddsToTheLivingParticles) {
  auto e = Load(DotEffect(System("<InitParticles>2</InitParticles>")));
  // A second Reset adds two more particles to the two already alive, and the names go on counting
  // up to Dot3.
  e->Reset();
  EXPECT_EQ(e->GetSystem(0)->ParticleCount(), 4);
  EXPECT_EQ(e->GetSystem(0)->GetParticle(3)->GetName(), "Dot3");
}

TEST(ParticleSystem, AHugeCountIsCappedForTheWholeEffect) {
  // System A asks for two billion particles. The effect-wide cap stops it at kParticleLimit, which
  // leaves B no room for initial or thrown particles.
  auto e = Load(DotEffect(System("<InitParticles>2000000000</InitParticles>", "A") +
                          System("<InitParticles>5</InitParticles><ThrowInterval>0.1</ThrowInterval>"
                                 "<ParticlesPerThrow>5</ParticlesPerThrow>", "B")));
  EXPECT_EQ(e->GetSystem(0)->ParticleCount(), TKavParticleEffect::kParticleLimit);
  EXPECT_EQ(e->GetSystem(1)->ParticleCount(), 0);
  e->Update(100);
  EXPECT_EQ(e->ParticleCount(), TKavParticleEffect::kParticleLimit);
}

TEST(ParticleSystem, AnUnknownTemplateMakesNoParticles) {
  // Nobody is not a particle template, so the system loads with no template, ignores the <Unknown>
  // child, and makes neither initial nor thrown particles.
  auto e = Load(DotEffect("<ParticleSystem Name=\"S\" Template=\"Nobody\"><InitParticles>3</InitParticles>"
                          "<ThrowInterval>0.1</ThrowInterval><ParticlesPerThrow>1</ParticlesPerThrow>"
                          "<Unknown>x</Unknown></ParticleSystem>"));
  EXPECT_EQ(e->GetSystem(0)->Template(), nullptr);
  e->Update(1000);
  EXPECT_EQ(e->ParticleCount(), 0);
}

// ---- Parameters and InitMorphs ------------------------------------------------------------

TEST(ParticleTemplate, PredefinedParametersCanBeRedefinedWithoutRegardToCase) {
  // Parameter names match without regard to case. A predefined parameter that is redefined keeps
  // its slot and its canonical name, while a new parameter is appended.
  auto e = Load(DotEffect(System("<InitParticles>1</InitParticles>"), "Name=\"E\"",
                          R"(<Parameter Name="position" Dim="2" Morph="Walker"/>
                             <Parameter Name="size" Dim="2" Morph="Walker"/>
                             <Parameter Name="FramePerLine" Dim="1"/>)"));
  const TKavParticleTemplate& t = *e->Templates().GetTemplate(0);
  // Six predefined parameters plus FramePerLine, which lands at index 6.
  ASSERT_EQ(t.Params().size(), 7u);
  EXPECT_EQ(t.Params()[0].Name, "Position");
  EXPECT_EQ(t.Params()[0].Morph, e->IndexOfMorph("Walker"));
  const TKavParticle& p = *e->GetSystem(0)->GetParticle(0);
  EXPECT_TRUE(p.HasSizeMorph());
  EXPECT_TRUE(p.HasFramePerLine());
  EXPECT_EQ(p.FramePerLine(), 0.0f);  // an extra parameter without a morph reads 0
  EXPECT_EQ(p.IndexOfParam("FRAMEPERLINE"), 6);
  // Rotation is not among this template's parameters.
  EXPECT_EQ(p.IndexOfParam("Rotation"), -1);
}

namespace {

// Particles of "Dot" whose Position morph "Spot" draws its place from a range.
std::string SpotEffect(const std::string& parameter) {
  // Spot draws its Position from a range, Walker owns a clone of Walk, Offset stays at the origin,
  // and Carrier takes Walker as its Position child. The single system makes five initial
  // particles.
  return R"(<ParticleEffect Name="E"><Functions>
      <Function Name="Zero" Dim="2" Type="constant"><Value>(0,0)</Value></Function>
      <Function Name="Walk" Dim="2" Type="piecewise"><Script>Path (0,0) -- (100,0);</Script></Function>
    </Functions><Morphs>
      <Morph Name="Spot" Dim="2"><Functions><Function Name="Zero"/></Functions>
        <Properties><Property Name="Position">(0,0)..(100,100)</Property></Properties></Morph>
      <Morph Name="Walker" Dim="2"><Functions><Function Name="Walk" Clone="true"/></Functions></Morph>
      <Morph Name="Offset" Dim="2"><Functions><Function Name="Zero"/></Functions></Morph>
      <Morph Name="Carrier" Dim="2"><Functions><Function Name="Zero"/></Functions>
        <Properties><Property Name="Position">Walker</Property></Properties></Morph>
    </Morphs><Particles><Particle Name="Dot">)" +
         parameter + R"(</Particle></Particles><ParticleSystems><ParticleSystem Name="S" Template="Dot">
      <InitParticles>5</InitParticles></ParticleSystem></ParticleSystems></ParticleEffect>)";
}

// Positions of the first system's particles, in order.
std::vector<TKavVector> Positions(const TKavParticleEffect& e) {
  std::vector<TKavVector> v;
  const TKavParticleSystem& s = *e.GetSystem(0);
  for (int i = 0; i < s.ParticleCount(); ++i) v.push_back(s.GetParticle(i)->Position());
  return v;
}

}  // namespace

TEST(ParticleTemplate, ClonedMorphsDrawTheirOwnRandomValuesReproducibly) {
  // With ClonedMorph, each particle has its own copy of Spot, and each copy draws its own
  // position.
  const std::string xml = SpotEffect(R"(<Parameter Name="Position" Dim="2" Morph="Spot" ClonedMorph="True"/>)");
  RandSeed(99);
  // The same seed before each load gives the same sequence of draws, so both effects place their
  // particles alike.
  auto a = Load(xml);
  RandSeed(99);
  auto b = Load(xml);
  const auto pa = Positions(*a);
  ASSERT_EQ(pa.size(), 5u);
  EXPECT_EQ(pa, Positions(*b));
  // Two particles must differ, which a single shared draw would not give.
  EXPECT_NE(pa[0], pa[1]);
  for (const TKavVector& v : pa) {
    EXPECT_GE(v.x, 0.0f);
    EXPECT_LT(v.x, 100.0f);
  }
}

TEST(ParticleTemplate, ASharedMorphDrawsOncePerResetForAllParticles) {
  RandSeed(5);
  // Without ClonedMorph, every particle shares Spot and a single draw.
  auto e = Load(SpotEffect(R"(<Parameter Name="Position" Dim="2" Morph="Spot"/>)"));
  const auto p = Positions(*e);
  ASSERT_EQ(p.size(), 5u);
  for (const TKavVector& v : p) EXPECT_EQ(v, p[0]);
  EXPECT_GT(p[0].x, 0.0f);
  EXPECT_LT(p[0].x, 100.0f);
  e->Reset();  // a new draw for the five new particles
  const auto q = Positions(*e);
  ASSERT_EQ(q.size(), 10u);
  // The five new particles share a new draw, while the first five still report the earlier
  // position; no Update has run since the Reset.
  EXPECT_NE(q[9], q[0]);
  EXPECT_EQ(q[9], q[5]);
}

TEST(ParticleTemplate, InitMorphsSetStartTimesAndFunctionParameters) {
  // The particle's own copy of Walker starts with the particle ("T") and gets its
  // end point from a range.
  const std::string xml = SpotEffect(R"(<Parameter Name="Position" Dim="2" Morph="Walker" ClonedMorph="true">
      <InitMorphs><InitMorph Name="Walker">
        <Property Name="StartTime">T</Property>
        <Property Name="Walk.Point[2]">(100,10)..(100,20)</Property>
      </InitMorph></InitMorphs></Parameter>)");
  RandSeed(3);
  // The effect starts at 2000, and each particle's Walker copy starts with it.
  auto e = Load(xml, 2000);
  const TKavParamType& type = e->Templates().GetTemplate(0)->Params()[0];
  ASSERT_EQ(type.InitMorphs.size(), 1u);
  // Walker is the parameter's own morph, so its entry is in the tree.
  EXPECT_TRUE(type.InitMorphs[0].InTree);
  EXPECT_TRUE(type.InitMorphs[0].Properties[0].UseStartTime);
  // At 3000 each copy is 1000 ms along, at its end point: x is 100 and y comes from its own draw
  // in [10,20).
  e->Update(3000);
  for (const TKavVector& v : Positions(*e)) {
    EXPECT_NEAR(v.x, 100.0f, 1e-3f);
    EXPECT_GE(v.y, 10.0f);
    EXPECT_LT(v.y, 20.0f);
  }
  // The library's path is untouched: the particles changed their own copies.
  const auto* walk = dynamic_cast<const TKavPiecewiseFunc*>(e->GetFunc(e->IndexOfFunc("Walk")));
  ASSERT_NE(walk, nullptr);
  // The library's Walk still ends at (100,0).
  ExpectXY(walk->GetValue(1000), 100, 0);
}

TEST(ParticleTemplate, InitMorphOfAnotherMorphWorksOnItsOwnCopy) {
  // "Offset" is no part of the tree of Carrier: the entry gets its own copy of it,
  // and the value for Carrier's child "Walker" is read from that copy.
  const std::string xml = SpotEffect(R"(<Parameter Name="Position" Dim="2" Morph="Carrier">
      <InitMorphs>
        <InitMorph Name="Walker"><Property Name="Position">Offset</Property></InitMorph>
        <InitMorph Name="Offset"><Property Name="Position">(7,8)</Property></InitMorph>
      </InitMorphs></Parameter>)");
  auto e = Load(xml);
  const TKavParamType& type = e->Templates().GetTemplate(0)->Params()[0];
  ASSERT_EQ(type.InitMorphs.size(), 2u);
  EXPECT_FALSE(type.InitMorphs[0].InTree);  // the copy first
  ASSERT_NE(type.InitMorphs[0].OwnMorph, nullptr);
  EXPECT_TRUE(type.InitMorphs[1].InTree);
  // Walker's Position property reads the copy of Offset: SourceKind selects an own copy, and
  // SourceIndex 0 is that entry's place after ordering.
  EXPECT_EQ(type.InitMorphs[1].Properties[0].SourceKind, kSourceOwnMorph);
  EXPECT_EQ(type.InitMorphs[1].Properties[0].SourceIndex, 0);
  EXPECT_TRUE(e->GetMorph(e->IndexOfMorph("Offset"))->HasPosition == false);  // the library morph is untouched
  e->Update(500);
  // At 500 ms, Walker's path gives (50,0), and its Position from the copy of Offset adds (7,8),
  // giving (57,8). Carrier adds this to its zero function.
  ExpectXY(e->GetSystem(0)->GetParticle(0)->Position(), 57, 8);
}

TEST(ParticleTemplate, OrderInitMorphsPutsCopiesByDependencyThenTheTree) {
  // Entries 1 and 2 own copies. Entry 1 has a child property that reads morph 7 from the effect,
  // and entry 2 is the copy of morph 7.
  std::vector<TKavInitMorph> entries(4);
  entries[0].InTree = true;
  entries[0].MorphIndex = 2;
  entries[1].MorphIndex = 5;  // names morph 7: after entry 2
  entries[1].OwnMorph = std::make_unique<TKavMorph>("A", 2);
  entries[1].Properties.push_back({});
  entries[1].Properties[0].Kind = kValueChild;
  entries[1].Properties[0].SourceKind = kSourceEffect;
  entries[1].Properties[0].SourceIndex = 7;
  entries[2].MorphIndex = 7;
  entries[2].OwnMorph = std::make_unique<TKavMorph>("B", 2);
  entries[3].InTree = true;
  entries[3].MorphIndex = 0;
  // After ordering comes the copy of 7, then the copy of 5 that depends on it, then the tree
  // entries as morph 0 and then morph 2.
  OrderInitMorphs(entries);
  EXPECT_EQ(entries[0].MorphIndex, 7);
  EXPECT_EQ(entries[1].MorphIndex, 5);
  EXPECT_EQ(entries[2].MorphIndex, 0);
  EXPECT_EQ(entries[3].MorphIndex, 2);
  // The dependent property is redirected to the copy of morph 7, now at index 0.
  EXPECT_EQ(entries[1].Properties[0].SourceKind, kSourceOwnMorph);
  EXPECT_EQ(entries[1].Properties[0].SourceIndex, 0);
}

// ---- Copies ----------------------------------------------------------------------------------

TEST(ParticleEffect, AssignMakesACopyThatSharesNothing) {
  TKavParticleEffect master;
  master.Start(0);
  master.LoadFromFile(TAVORIN_TEST_DATA_DIR "/efTestSparkle.xml");
  // OffsetX is set on the master before the copy is made.
  master.OffsetX = 3;
  TKavParticleEffect copy;
  copy.Start(500);
  // Assign copies the loaded effect, and the copy is then started, reset and run on its own.
  ASSERT_TRUE(copy.Assign(&master));
  copy.Master = &master;
  copy.Start(500);
  copy.Reset();
  copy.Update(500);
  EXPECT_EQ(copy.GetName(), "TestSparkle");
  EXPECT_EQ(copy.OffsetX, 3.0f);
  ASSERT_EQ(copy.GetSystem(0)->ParticleCount(), 4);
  // The master was never reset, so it has no particles, and the copy's four are its own.
  EXPECT_EQ(master.GetSystem(0)->ParticleCount(), 0);
  // Functions and templates are new objects, and the copy's system points into the copy's own
  // template library.
  EXPECT_NE(copy.GetFunc(0), master.GetFunc(0));
  EXPECT_NE(copy.GetSystem(0)->Template(), master.GetSystem(0)->Template());
  EXPECT_EQ(copy.GetSystem(0)->Template(), copy.Templates().GetTemplate(0));

  // Game code gives its instance a new path: the master keeps its own.
  auto* path = dynamic_cast<TKavPiecewiseFunc*>(copy.GetFunc(copy.IndexOfFunc("orbit")));
  ASSERT_NE(path, nullptr);
  // ClearPath empties the copy's path before the script gives it a new one.
  path->ClearPath();
  path->ApplyScript("Set Linear; Path (0,0) \"1\" (0,100); Ending Loop;");
  copy.Update(1000);
  ExpectXY(copy.GetSystem(0)->GetParticle(0)->Position(), 100, 100);
  auto* original = dynamic_cast<TKavPiecewiseFunc*>(master.GetFunc(master.IndexOfFunc("Orbit")));
  // The master's Orbit still reads as it was loaded.
  ExpectXY(original->GetValue(1000), 100, 0);

  // A copy of a running instance carries its particles and their times.
  TKavParticleEffect second;
  ASSERT_TRUE(second.Assign(&copy));
  ASSERT_EQ(second.GetSystem(0)->ParticleCount(), 4);
  // The third particle's stagger is 2·500 ms, copied along with the particles.
  EXPECT_EQ(second.GetSystem(0)->GetParticle(2)->StaggerOffset, 1000);
  EXPECT_EQ(second.StartTime(), 500u);
  // Once updated to the same time, the copy and the second instance place every particle alike.
  second.Update(1200);
  copy.Update(1200);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(second.GetSystem(0)->GetParticle(i)->Position(), copy.GetSystem(0)->GetParticle(i)->Position());
  // Assign from null returns false.
  EXPECT_FALSE(second.Assign(nullptr));
}

TEST(ParticleEffect, CopiesOfClonedMorphsKeepTheirState) {
  const std::string xml = SpotEffect(R"(<Parameter Name="Position" Dim="2" Morph="Spot" ClonedMorph="true"/>)");
  RandSeed(11);
  auto e = Load(xml);
  TKavParticleEffect copy;
  // Each particle's cloned Spot is copied with the value it has already drawn.
  ASSERT_TRUE(copy.Assign(e.get()));
  copy.Update(100);
  e->Update(100);
  // No seed is set before these updates, so the positions can only match through the copied state.
  EXPECT_EQ(Positions(copy), Positions(*e));
}
