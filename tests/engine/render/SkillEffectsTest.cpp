// The effects of the skills window and the award ceremony, from the built game folder, run
// in the list "Skills" at (0, 0) as the game starts them: the bulbs chase round their own
// award place for good, the spotlight falls on its place, the cup and its caption ribbon the
// game names fly onto the podium and stay, the streamers unfurl where the stage expects
// them and the stage lights sweep over the podium without leaving the stage. The gallery
// with every place's chase and the ceremony are written as pictures for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/KavEffectStore.h"
#include "engine/render/PngWriter.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TAVORIN_GAME_DIR) / "Data";

std::string FindPicture(const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(kData / "Pictures"))
    if (entry.path().filename() == name) return entry.path().string();
  return {};
}

// An award place of the skills window: its effects and its 100 x 110 area on the screen.
struct Place {
  const char* Word;
  int X, Y;
};

const Place kPlaces[] = {{"Clothes1", 46, 350}, {"Clothes2", 46, 200}, {"Hat1", 198, 350},  {"Hat2", 198, 200},
                         {"Acc1", 350, 350},    {"Acc2", 350, 200},    {"Speed1", 502, 350}, {"Speed2", 502, 200},
                         {"Foot1", 654, 350},   {"Foot2", 654, 200},   {"PublicR", 350, 56}};

// Where the drawn light lies.
struct TLight {
  double Total = 0, X = 0, Y = 0;
  int Left = 1 << 30, Right = -1;
  double CentreX() const { return Total > 0 ? X / Total : 0; }
  double CentreY() const { return Total > 0 ? Y / Total : 0; }
};

class SkillEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.CreateRotationBuffer(800, 800);
    engine_.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    engine_.AddEffectList("Skills");
  }

  void LoadPicture(const std::string& name) {
    if (engine_.GetSurfaceIndex(name) >= 0) return;
    const std::string path = FindPicture(name);
    ASSERT_FALSE(path.empty()) << "the build makes " << name;
    const bool jpeg = name.size() > 4 && name.substr(name.size() - 4) == ".jpg";
    ASSERT_TRUE(jpeg ? engine_.CreateSurfaceByJPGFromFile(name, path) : engine_.CreateSurfaceByPNGFromFile(name, path))
        << name;
  }

  void LoadEffect(const std::string& file, std::initializer_list<const char*> pictures) {
    for (const char* p : pictures) LoadPicture(p);
    ASSERT_TRUE(engine_.LoadEffectFromFile(file, (kData / "Effects" / file).string())) << file;
  }

  void Start(const std::string& file, std::uint32_t time, const std::string& picture = {}) {
    engine_.AddEffectToList(file, "Skills", file, time, 0, 0);
    if (!picture.empty()) engine_.SetResourceForEffectFromList(file, "Skills", "Picture", picture);
  }

  void Clear(const char* back = nullptr) {
    if (back != nullptr) return engine_.Draw(back, "MemorySurface", 0, 0);
    TKavSurface* frame = engine_.GetSurface("MemorySurface");
    std::fill(frame->Pixels.begin(), frame->Pixels.end(), std::uint8_t{0});
  }

  // Everything the list draws at `time` over black.
  TLight DrawnAt(std::uint32_t time) {
    Clear();
    engine_.UpdateEffectList("Skills", time);
    engine_.DrawEffectList("Skills", "MemorySurface", time, 0, 0);
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    TLight light;
    for (int y = 0; y < frame->Height; ++y)
      for (int x = 0; x < frame->Width; ++x) {
        const std::uint8_t* p = frame->Row(y) + x * 3;
        const double v = p[0] + p[1] + p[2];
        if (v == 0) continue;
        light.Total += v, light.X += v * x, light.Y += v * y;
        light.Left = std::min(light.Left, x), light.Right = std::max(light.Right, x);
      }
    return light;
  }

  std::vector<TKavVector> Positions(const std::string& effect, int system) const {
    std::vector<TKavVector> out;
    const TKavParticleEffect* e = engine_.GetEffectFromList(effect, "Skills");
    if (e == nullptr || system >= e->SystemCount()) return out;
    const TKavParticleSystem* s = e->GetSystem(system);
    for (int i = 0; i < s->ParticleCount(); ++i) out.push_back(s->GetParticle(i)->Position());
    return out;
  }

  const TKavParticle* First(const std::string& effect, int system) const {
    const TKavParticleEffect* e = engine_.GetEffectFromList(effect, "Skills");
    if (e == nullptr || system >= e->SystemCount() || e->GetSystem(system)->ParticleCount() == 0) return nullptr;
    return e->GetSystem(system)->GetParticle(0);
  }

  void Save(const std::string& name) {
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    WritePng(std::string(TAVORIN_TEST_OUTPUT_DIR) + "/" + name, frame->Width, frame->Height, frame->Pixels.data(),
             nullptr);
  }

  TKavSurfaceEngine engine_;
};

// Eight bulbs hop round the sockets of the frame 4 pixels outside the place: each on the
// frame, evenly apart, a different socket a hop later, and still chasing ten minutes on.
TEST_F(SkillEffects, BulbsChaseRoundTheirOwnPlaceForGood) {
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.Word);
    const std::string file = std::string("efFrameCup") + p.Word + ".xml";
    LoadEffect(file, {"West_FxBulb.png", "SparkleGlow.png"});
    Start(file, 1000);
    const double left = p.X - 4, right = p.X + 104, top = p.Y - 4, bottom = p.Y + 114;
    for (std::uint32_t t : {1010u, 1545u, 1000u + 600000u}) {
      engine_.UpdateEffectList("Skills", t);
      const std::vector<TKavVector> bulbs = Positions(file, 1);
      ASSERT_EQ(bulbs.size(), 8u) << t;
      for (const TKavVector& b : bulbs) {
        EXPECT_TRUE(b.x >= left - 0.5 && b.x <= right + 0.5 && b.y >= top - 0.5 && b.y <= bottom + 0.5)
            << b.x << "," << b.y;
        const bool onSide = std::abs(b.x - left) < 0.5 || std::abs(b.x - right) < 0.5 ||
                            std::abs(b.y - top) < 0.5 || std::abs(b.y - bottom) < 0.5;
        EXPECT_TRUE(onSide) << b.x << "," << b.y << " lies off the frame";
      }
      double nearest = 1e9;
      for (std::size_t i = 0; i < bulbs.size(); ++i)
        for (std::size_t j = i + 1; j < bulbs.size(); ++j)
          nearest = std::min(nearest, static_cast<double>(std::hypot(bulbs[i].x - bulbs[j].x, bulbs[i].y - bulbs[j].y)));
      EXPECT_GT(nearest, 40.0) << "the bulbs bunch up at " << t;
    }
    const TKavVector before = Positions(file, 1).front();
    engine_.UpdateEffectList("Skills", 1000u + 600000u + 90u);
    const TKavVector after = Positions(file, 1).front();
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 10.0) << "a bulb stays put";
    engine_.DeleteEffectFromList(file, "Skills");
  }
  // The gallery with every place chasing, for a person to look at.
  LoadPicture("SkillsUpgrade.png");
  for (const Place& p : kPlaces) Start(std::string("efFrameCup") + p.Word + ".xml", 0);
  Clear("SkillsUpgrade.png");
  engine_.UpdateEffectList("Skills", 700);
  engine_.DrawEffectList("Skills", "MemorySurface", 700, 0, 0);
  Save("skills-frames.png");
}

// The spotlight's light is centred on its place, across and down, and stays over it.
TEST_F(SkillEffects, TheSpotlightFallsOnItsPlace) {
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.Word);
    const std::string file = std::string("efCurCup") + p.Word + ".xml";
    LoadEffect(file, {"StageLight.png", "SparkleGlow.png", "FxTwinkle.png"});
    Start(file, 1000);
    const TLight dark = DrawnAt(1001);
    const TLight lit = DrawnAt(2500);
    EXPECT_LT(dark.Total, lit.Total * 0.5) << "it fades in";
    EXPECT_NEAR(lit.CentreX(), p.X + 50, 6.0);
    EXPECT_GT(lit.CentreY(), p.Y);
    EXPECT_LT(lit.CentreY(), p.Y + 110);
    EXPECT_GE(lit.Left, p.X - 30);
    EXPECT_LE(lit.Right, p.X + 130);
    const TLight later = DrawnAt(1000 + 600000);
    EXPECT_EQ(engine_.EffectListSize("Skills"), 1);
    EXPECT_NEAR(later.CentreX(), p.X + 50, 6.0);
    engine_.DeleteEffectFromList(file, "Skills");
  }
}

// The cup and the caption ribbon the game names come in from the left and stay on the
// podium: the cup at (400, 224) at 1.8 times its size (its foot on the podium top at
// y 310), the ribbon across the podium's front at (400, 376), 1.5 times its size.
TEST_F(SkillEffects, TheNamedCupAndRibbonFlyOntoThePodiumAndStay) {
  struct Flight {
    const char* File;
    const char* Picture;
    float X, Y, Zoom;
  } flights[] = {{"efLeftCapToCenter.xml", "CupHatPro.png", 400, 224, 1.8f},
                 {"efLeftCapCaptionToCenter.xml", "BestHatStylePro.png", 400, 376, 1.5f}};
  for (const Flight& f : flights) {
    SCOPED_TRACE(f.File);
    LoadEffect(f.File, {"CupClothes.png", "BestClothingStyle.png", f.Picture});
    Start(f.File, 1000, f.Picture);
    const TKavParticleEffect* e = engine_.GetEffectFromList(f.File, "Skills");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSystem(0)->Resource(), f.Picture);
    engine_.UpdateEffectList("Skills", 1010);
    ASSERT_NE(First(f.File, 0), nullptr);
    EXPECT_LT(First(f.File, 0)->Position().x, 0.0f) << "it comes in from the left";
    for (std::uint32_t t : {2500u, 1000u + 600000u}) {
      engine_.UpdateEffectList("Skills", t);
      const TKavParticle* p = First(f.File, 0);
      ASSERT_NE(p, nullptr) << t;
      EXPECT_NEAR(p->Position().x, f.X, 0.5f) << t;
      EXPECT_NEAR(p->Position().y, f.Y, 0.5f) << t;
      EXPECT_NEAR(p->Size().x, f.Zoom, 0.01f) << t;
      EXPECT_NEAR(p->Size().y, f.Zoom, 0.01f) << t;
    }
  }
}

// The sparkle flashes the named cup where it rests, then twinkles over it for good.
TEST_F(SkillEffects, TheSparkleFlashesTheNamedCupWhereItRests) {
  LoadEffect("efCapSparkle.xml", {"SparkleGlow.png", "FxTwinkle.png", "CupClothes.png", "CupShoes.png"});
  Start("efCapSparkle.xml", 1000, "CupShoes.png");
  const TKavParticleEffect* e = engine_.GetEffectFromList("efCapSparkle.xml", "Skills");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSystem(1)->Resource(), "CupShoes.png");
  engine_.UpdateEffectList("Skills", 1460);
  const TKavParticle* flash = First("efCapSparkle.xml", 1);
  ASSERT_NE(flash, nullptr);
  EXPECT_NEAR(flash->Position().x, 400.0f, 0.5f);
  EXPECT_NEAR(flash->Position().y, 224.0f, 0.5f);
  EXPECT_GT(flash->Alpha(), 0.6f);
  const TLight twinkling = DrawnAt(1000 + 600000);
  EXPECT_EQ(engine_.EffectListSize("Skills"), 1);
  EXPECT_NEAR(First("efCapSparkle.xml", 1)->Alpha(), 0.0f, 0.01f) << "the flash is over";
  EXPECT_NEAR(twinkling.CentreX(), 400.0, 40.0);
  EXPECT_NEAR(twinkling.CentreY(), 222.0, 40.0);
}

// The streamers unfurl to their places on the stage; the stage lights sweep to and fro
// over the podium from their lamps and never leave the stage between the curtains.
TEST_F(SkillEffects, StreamersUnfurlAndTheStageLightsSweepOverThePodium) {
  LoadEffect("efAwardRibbon1.xml", {"AwardRibbon.png"});
  Start("efAwardRibbon1.xml", 1000);
  engine_.UpdateEffectList("Skills", 1050);
  ASSERT_NE(First("efAwardRibbon1.xml", 0), nullptr);
  EXPECT_LT(First("efAwardRibbon1.xml", 0)->Size().x, 0.3f) << "it starts rolled up";
  const TLight across = DrawnAt(2000);
  EXPECT_NEAR((across.Left + across.Right) / 2.0, 400.0, 3.0);
  EXPECT_NEAR(across.CentreY(), 112.0, 6.0);
  EXPECT_NEAR(across.Right - across.Left, 420, 16);
  engine_.DeleteEffectFromList("efAwardRibbon1.xml", "Skills");

  LoadEffect("efAwardRibbon2.xml", {"AwardRibbon.png"});
  Start("efAwardRibbon2.xml", 1000);
  engine_.UpdateEffectList("Skills", 2000);
  for (int side : {0, 1}) {
    const TKavParticle* p = First("efAwardRibbon2.xml", side);
    ASSERT_NE(p, nullptr) << side;
    EXPECT_NEAR(p->Position().x, side == 0 ? 150.0f : 650.0f, 0.5f);
    EXPECT_NEAR(std::abs(p->Rotation()), 1.5708f, 0.03f) << "hangs upright";
    // Upright, 0.8 of the 420-pixel streamer hangs from the arch at y 64 down to y 400.
    EXPECT_NEAR(p->Position().y - p->Size().x * 420 / 2, 64.0f, 2.0f);
    EXPECT_NEAR(p->Position().y + p->Size().x * 420 / 2, 400.0f, 2.0f);
  }
  engine_.DeleteEffectFromList("efAwardRibbon2.xml", "Skills");

  LoadEffect("efAwardSofites.xml", {"StageLight.png"});
  Start("efAwardSofites.xml", 1000);
  double leftMost = 1e9, rightMost = -1e9;
  for (std::uint32_t t = 1500; t <= 12000; t += 250) {
    const TLight l = DrawnAt(t);
    ASSERT_GT(l.Total, 0) << t;
    EXPECT_GE(l.Left, 96) << t;
    EXPECT_LE(l.Right, 704) << t;
    EXPECT_NEAR(l.CentreX(), 400.0, 90.0) << t;
    leftMost = std::min(leftMost, l.CentreX()), rightMost = std::max(rightMost, l.CentreX());
    for (int side : {0, 1}) {
      // The cone turns (counter-clockwise on screen) about its lamp: the lamp, (70, 12) of
      // the 140 x 320 picture drawn centred, stays put.
      const TKavParticle* p = First("efAwardSofites.xml", side);
      ASSERT_NE(p, nullptr);
      const double a = p->Rotation();
      const double lampX = p->Position().x - 148 * std::sin(a), lampY = p->Position().y - 148 * std::cos(a);
      EXPECT_NEAR(lampX, side == 0 ? 250.0 : 550.0, 1.0) << t;
      EXPECT_NEAR(lampY, 40.0, 1.0) << t;
      EXPECT_EQ(side == 0, a > 0) << "aimed in towards the podium at " << t;
    }
  }
  EXPECT_GT(rightMost - leftMost, 10.0) << "the lights sweep";
}

// The whole ceremony over the stage a second and a half in, for a person to look at.
TEST_F(SkillEffects, TheCeremonyIsWrittenAsAPicture) {
  LoadPicture("AwardsBack.jpg");
  LoadEffect("efAwardSofites.xml", {"StageLight.png"});
  LoadEffect("efAwardRibbon1.xml", {"AwardRibbon.png"});
  LoadEffect("efAwardRibbon2.xml", {"AwardRibbon.png"});
  LoadEffect("efLeftCapToCenter.xml", {"CupClothes.png", "CupDressPro.png"});
  LoadEffect("efLeftCapCaptionToCenter.xml", {"BestClothingStyle.png", "BestClothingStylePro.png"});
  LoadEffect("efCapSparkle.xml", {"SparkleGlow.png", "FxTwinkle.png"});
  Start("efAwardSofites.xml", 0);
  Start("efAwardRibbon1.xml", 0);
  Start("efAwardRibbon2.xml", 1100);
  Start("efLeftCapCaptionToCenter.xml", 0, "BestClothingStylePro.png");
  Start("efLeftCapToCenter.xml", 0, "CupDressPro.png");
  Start("efCapSparkle.xml", 500, "CupDressPro.png");
  Clear("AwardsBack.jpg");
  engine_.UpdateEffectList("Skills", 2600);
  engine_.DrawEffectList("Skills", "MemorySurface", 2600, 0, 0);
  Save("skills-ceremony.png");
  EXPECT_EQ(engine_.EffectListSize("Skills"), 6);
}

}  // namespace
}  // namespace kav
