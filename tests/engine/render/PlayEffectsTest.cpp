// The play effects of the built game folder, run in effect lists as the game runs them:
// the four agency lamps light up and aim their cones into the room and never end, a
// lost heart cracks and is gone after a second, the storm of a leaving customer passes
// in a second and a half, the wish badges show the icon the game sets and bob or pulse
// for good, and the superstar's twinkles stay inside their widget. The lamps, and the
// heart, the storm and the badges frame by frame, are also written as pictures over the
// West lobby for a person to look at. The serving effects run their time near where the
// game places them (written as frame strips too), and the combos follow the paths the game
// rewrites. The day's end effects run their time where the game puts them, scale or turn
// their large pictures only while they pop in or swing, and are written as frame strips.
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

// The brightness drawn into a surface, summed and weighed by place.
struct TLight {
  double Total = 0, X = 0, Y = 0;
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  double CentreX() const { return Total > 0 ? X / Total : 0; }
  double CentreY() const { return Total > 0 ? Y / Total : 0; }
};

class PlayEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.CreateRotationBuffer(800, 800);
    engine_.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    engine_.AddEffectList("Coins");
  }

  void LoadPicture(const std::string& name) {
    const std::string path = FindPicture(name);
    ASSERT_FALSE(path.empty()) << "the build makes " << name;
    ASSERT_TRUE(engine_.CreateSurfaceByPNGFromFile(name, path)) << name;
  }

  void LoadEffect(const std::string& file, std::initializer_list<const char*> pictures) {
    for (const char* p : pictures) LoadPicture(p);
    ASSERT_TRUE(engine_.LoadEffectFromFile(file, (kData / "Effects" / file).string())) << file;
  }

  void ClearFrame() {
    TKavSurface* frame = engine_.GetSurface("MemorySurface");
    std::fill(frame->Pixels.begin(), frame->Pixels.end(), std::uint8_t{0});
  }

  // The West lobby when the build has it, else black.
  void Background() {
    if (engine_.GetSurfaceIndex("West_Back.jpg") < 0) {
      const std::string back = FindPicture("West_Back.jpg");
      if (back.empty() || !engine_.CreateSurfaceByJPGFromFile("West_Back.jpg", back)) return ClearFrame();
    }
    engine_.Draw("West_Back.jpg", "MemorySurface", 0, 0);
  }

  // Everything drawn into the black frame at `time`.
  TLight DrawnAt(std::uint32_t time) {
    ClearFrame();
    engine_.UpdateEffectList("Coins", time);
    engine_.DrawEffectList("Coins", "MemorySurface", time, 0, 0);
    return Measured();
  }

  // Everything drawn into the frame so far.
  TLight Measured() const {
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    TLight light;
    for (int y = 0; y < frame->Height; ++y) {
      const std::uint8_t* row = frame->Row(y);
      for (int x = 0; x < frame->Width; ++x) {
        const double v = row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2];
        if (v == 0) continue;
        light.Total += v, light.X += v * x, light.Y += v * y;
        light.Left = std::min(light.Left, x), light.Right = std::max(light.Right, x);
        light.Top = std::min(light.Top, y), light.Bottom = std::max(light.Bottom, y);
      }
    }
    return light;
  }

  // The mean of red, green and blue over the 5 x 5 pixels about (x, y) of the frame.
  double Brightness(int x, int y) const {
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    double sum = 0;
    for (int v = y - 2; v <= y + 2; ++v)
      for (int u = x - 2; u <= x + 2; ++u) {
        const std::uint8_t* p = frame->Row(v) + u * 3;
        sum += p[0] + p[1] + p[2];
      }
    return sum / 75;
  }

  void Save(const std::string& name) {
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    WritePng(std::string(TAVORIN_TEST_OUTPUT_DIR) + "/" + name, frame->Width, frame->Height, frame->Pixels.data(),
             nullptr);
  }

  // Frames of the list over the lobby at the given times, the part (x, y, w, h) of each
  // side by side, written for a person to look at.
  void SaveStrip(const std::string& name, const std::vector<std::uint32_t>& times, int x, int y, int w, int h) {
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(w) * times.size() * h * 3);
    const int stride = w * static_cast<int>(times.size()) * 3;
    int k = 0;
    for (std::uint32_t t : times) {
      Background();
      engine_.UpdateEffectList("Coins", t);
      engine_.DrawEffectList("Coins", "MemorySurface", t, 0, 0);
      const TKavSurface* frame = engine_.GetSurface("MemorySurface");
      for (int row = 0; row < h; ++row)
        std::copy_n(frame->Row(y + row) + x * 3, w * 3, strip.begin() + row * stride + k * w * 3);
      ++k;
    }
    WritePng(std::string(TAVORIN_TEST_OUTPUT_DIR) + "/" + name, w * k, h, strip.data(), nullptr);
  }

  const TKavParticle* Particle(const std::string& effect, int system) const {
    const TKavParticleEffect* e = engine_.GetEffectFromList(effect, "Coins");
    if (e == nullptr || system >= e->SystemCount() || e->GetSystem(system)->ParticleCount() == 0) return nullptr;
    return e->GetSystem(system)->GetParticle(0);
  }

  TKavSurfaceEngine engine_;
};

// ---- The agency's lamps -----------------------------------------------------------------------

struct LampCase {
  const char* File;
  int X, Y;        // the lamp (the West lobby's SofitPos)
  int Right, Down;  // where its light goes from the lamp: +1 or -1
};

TEST_F(PlayEffects, TheLampsLightUpAimIntoTheRoomAndStayLit) {
  const LampCase cases[] = {
      {"efShopSofitLB.xml", 96, 514, +1, -1},
      {"efShopSofitLT.xml", 64, 22, +1, +1},
      {"efShopSofitRT.xml", 736, 22, -1, +1},
      {"efShopSofitRB.xml", 704, 514, -1, -1},
  };
  for (const char* p : {"SofitConeLB.png", "SofitConeLT.png", "SofitConeRT.png", "SofitConeRB.png", "SofitGlow.png"})
    LoadPicture(p);
  for (const LampCase& c : cases) {
    SCOPED_TRACE(c.File);
    ASSERT_TRUE(engine_.LoadEffectFromFile(c.File, (kData / "Effects" / c.File).string()));
    engine_.AddEffectToList(c.File, "Coins", c.File, 1000, c.X, c.Y);
    const TLight dark = DrawnAt(1010);
    const TLight lit = DrawnAt(2000);
    EXPECT_LT(dark.Total, lit.Total * 0.05);  // it starts dark
    EXPECT_GT(lit.Total, 255.0 * 3 * 600);    // a lamp's worth of light
    EXPECT_EQ(c.Right > 0, lit.CentreX() > c.X + 8) << lit.CentreX();
    EXPECT_EQ(c.Right < 0, lit.CentreX() < c.X - 8) << lit.CentreX();
    EXPECT_EQ(c.Down > 0, lit.CentreY() > c.Y + 40) << lit.CentreY();
    EXPECT_EQ(c.Down < 0, lit.CentreY() < c.Y - 40) << lit.CentreY();
    // The cone leaves the lamp itself: bright on its axis near the lamp, dark on the
    // mirrored side.
    const double onAxis = Brightness(c.X + c.Right * 20, c.Y + c.Down * 50);
    EXPECT_GT(onAxis, 60);
    EXPECT_GT(onAxis, 2 * Brightness(c.X - c.Right * 20, c.Y + c.Down * 50));
    const TLight later = DrawnAt(1000 + 10 * 60 * 1000);  // ten minutes on: still burning
    EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
    EXPECT_GT(later.Total, lit.Total * 0.8);
    EXPECT_LT(later.Total, lit.Total * 1.2);
    engine_.DeleteEffectFromList(c.File, "Coins");
  }
  // All four over the lobby, lit, for a person to look at.
  for (const LampCase& c : cases) engine_.AddEffectToList(c.File, "Coins", c.File, 0, c.X, c.Y);
  Background();
  engine_.UpdateEffectList("Coins", 1500);
  engine_.DrawEffectList("Coins", "MemorySurface", 1500, 0, 0);
  Save("play-lamps.png");
}

// ---- Hearts and storms ---------------------------------------------------------------------

TEST_F(PlayEffects, ALostHeartCracksFallsApartAndIsGoneAfterASecond) {
  LoadEffect("efCustomerHeart-05.xml", {"Heart.png", "HeartHalfL.png", "HeartHalfR.png"});
  engine_.AddEffectToList("h", "Coins", "efCustomerHeart-05.xml", 1000, 300, 200);
  engine_.UpdateEffectList("Coins", 1100);
  ASSERT_NE(Particle("h", 0), nullptr);
  EXPECT_GT(Particle("h", 0)->Alpha(), 0.99f);  // the whole heart, trembling
  EXPECT_LT(Particle("h", 1)->Alpha(), 0.01f);
  EXPECT_NEAR(Particle("h", 0)->Position().x, 7, 1.01);  // centred on the heart drawn at the position
  EXPECT_NEAR(Particle("h", 0)->Position().y, 6, 1.01);
  engine_.UpdateEffectList("Coins", 1600);
  EXPECT_LT(Particle("h", 0)->Alpha(), 0.01f);  // cracked: the halves instead
  for (int half : {1, 2}) EXPECT_GT(Particle("h", half)->Alpha(), 0.99f) << half;
  EXPECT_LT(Particle("h", 1)->Position().x, 7 - 5);
  EXPECT_GT(Particle("h", 2)->Position().x, 7 + 5);
  engine_.UpdateEffectList("Coins", 1950);
  EXPECT_GT(Particle("h", 1)->Position().y, 6 + 25);  // falling
  EXPECT_LT(Particle("h", 1)->Alpha(), 0.5f);       // and fading
  EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
  engine_.UpdateEffectList("Coins", 2050);
  EXPECT_EQ(engine_.EffectListSize("Coins"), 0);
  engine_.AddEffectToList("h", "Coins", "efCustomerHeart-05.xml", 3000, 300, 200);
  SaveStrip("play-heart.png", {3050, 3200, 3300, 3450, 3600, 3750, 3900}, 280, 180, 56, 64);
}

TEST_F(PlayEffects, TheStormOfALeavingCustomerStrikesOverTheHeadAndPassesInASecondAndAHalf) {
  LoadEffect("efDissatisfiedCustomer.xml", {"StormCloud.png", "StormBolt.png", "StormDrop.png", "SofitGlow.png"});
  const int x = 380, y = 300;  // the badge's left edge and the hearts' top
  engine_.AddEffectToList("storm", "Coins", "efDissatisfiedCustomer.xml", 1000, x, y);
  const TLight strike = DrawnAt(1000 + 400);
  EXPECT_GT(strike.Total, 0);
  EXPECT_GT(strike.Left, x + 20 - 40);  // over the head: about the badge's middle
  EXPECT_LT(strike.Right, x + 20 + 40);
  EXPECT_LT(strike.Top, y - 20);
  EXPECT_LT(strike.Bottom, y + 40);
  const double cloudOnly = DrawnAt(1000 + 300).Total;
  EXPECT_GT(strike.Total, cloudOnly);  // the bolt adds its light
  EXPECT_GT(DrawnAt(1000 + 1400).Total, 0);
  EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
  DrawnAt(1000 + 1550);
  EXPECT_EQ(engine_.EffectListSize("Coins"), 0);
  engine_.AddEffectToList("storm", "Coins", "efDissatisfiedCustomer.xml", 3000, x, y);
  SaveStrip("play-storm.png", {3080, 3250, 3400, 3550, 3700, 4080, 4350}, x - 20, y - 50, 80, 90);
}

// ---- Wish badges -----------------------------------------------------------------------------

// The badge's system: the last one of the effect.
const TKavParticleSystem* Badge(const TKavParticleEffect* e) {
  return e == nullptr ? nullptr : e->GetSystem(e->SystemCount() - 1);
}

TEST_F(PlayEffects, AWishBadgeShowsTheIconTheGameSetsAndBobsOrPulsesForGood) {
  LoadEffect("efPictogramMove.xml", {"icon_camera.png", "SofitGlow.png"});
  LoadEffect("efPictogramComeToMe.xml", {"i_icon.png"});
  struct Case {
    const char* File;
    const char* Icon;
  };
  const Case cases[] = {{"efPictogramMove.xml", "icon_camera.png"}, {"efPictogramComeToMe.xml", "i_icon.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    engine_.AddEffectToList("wish", "Coins", c.File, 1000, 200, 150);
    const double unnamed = DrawnAt(1100).Total;  // no badge until the game names the icon
    engine_.SetResourceForEffectFromList("wish", "Coins", "Picture", c.Icon);
    EXPECT_GT(DrawnAt(1100).Total, unnamed + 255.0 * 3 * 400);
    ASSERT_NE(Badge(engine_.GetEffectFromList("wish", "Coins")), nullptr);
    EXPECT_EQ(Badge(engine_.GetEffectFromList("wish", "Coins"))->Resource(), c.Icon);
    float lowest = 1e9f, highest = -1e9f, smallest = 1e9f, largest = -1e9f;
    for (std::uint32_t t = 1100; t < 3100; t += 20) {
      const TLight drawn = DrawnAt(t);
      ASSERT_GT(drawn.Total, 0) << t;
      EXPECT_GE(drawn.Left, 200 - 40) << t;  // the badge (and its halo) about its centre
      EXPECT_LE(drawn.Right, 200 + 40) << t;
      EXPECT_GE(drawn.Top, 150 - 40) << t;
      EXPECT_LE(drawn.Bottom, 150 + 40) << t;
      const TKavParticle* p = Badge(engine_.GetEffectFromList("wish", "Coins"))->GetParticle(0);
      lowest = std::min(lowest, p->Position().y), highest = std::max(highest, p->Position().y);
      smallest = std::min(smallest, p->Size().x), largest = std::max(largest, p->Size().x);
    }
    if (std::string(c.File) == "efPictogramMove.xml") {
      EXPECT_NEAR(highest - lowest, 5, 0.5);  // bobs 2.5 px up and down
    } else {
      EXPECT_NEAR(smallest, 0.91, 0.02);  // pulses by 9 percent
      EXPECT_NEAR(largest, 1.09, 0.02);
    }
    const std::string strip = "play-" + fs::path(c.File).stem().string() + ".png";
    SaveStrip(strip, {3100, 3200, 3300, 3400, 3500, 3600}, 160, 110, 80, 80);
    DrawnAt(1000 + 60 * 60 * 1000);  // an hour on
    EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
    engine_.DeleteEffectFromList("wish", "Coins");
  }
}

// ---- The superstar's twinkles ----------------------------------------------------------------

TEST_F(PlayEffects, TheSuperstarsTwinklesStayInsideTheirWidgetAndNeverEnd) {
  LoadEffect("efAboutCustomerStars.xml", {"Sparkle.png", "Panel_star5.png"});
  const int left = 52, top = 134;  // the widget's corner; it is 160 x 200
  int most = 0;
  for (std::uint32_t t = 20; t <= 4000; t += 40) {
    engine_.UpdateEffect("efAboutCustomerStars.xml", t);
    ClearFrame();
    engine_.DrawEffect("efAboutCustomerStars.xml", "MemorySurface", left, top);
    const TKavParticleEffect* e = engine_.GetEffect("efAboutCustomerStars.xml");
    most = std::max(most, e->GetSystem(0)->ParticleCount() + e->GetSystem(1)->ParticleCount());
    const TKavSurface* frame = engine_.GetSurface("MemorySurface");
    for (int y = 0; y < frame->Height; ++y)
      for (int x = 0; x < frame->Width; ++x) {
        const std::uint8_t* p = frame->Row(y) + x * 3;
        if (p[0] + p[1] + p[2] == 0) continue;
        ASSERT_TRUE(x >= left && x < left + 160 && y >= top && y < top + 200) << x << "," << y << " at " << t;
      }
  }
  EXPECT_GE(most, 7);
  engine_.UpdateEffect("efAboutCustomerStars.xml", 10 * 60 * 1000);
  EXPECT_FALSE(engine_.IsEffectFinished("efAboutCustomerStars.xml"));
}

// ---- Serving customers ------------------------------------------------------------------------

struct ServeCase {
  const char* File;
  std::uint32_t Runs;             // ms until it ends by itself; 0: it runs until the game deletes it
  int X, Y;                       // where it is placed
  int Left, Top, Right, Bottom;   // the box its light stays in, from (X, Y)
};

// Each serving effect runs for its time (the cleaning ones exactly the cleaning time at
// each speed) and ends, or runs on until deleted; everything it draws stays near where
// the game places it. Each is also written as a strip of frames over the lobby.
TEST_F(PlayEffects, TheServingEffectsRunTheirTimeNearWhereTheyArePlaced) {
  const ServeCase cases[] = {
      {"efSparkleFrame.xml", 0, 300, 200, -12, -12, 192, 172},
      {"efHlopushka.xml", 1000, 400, 300, -48, -60, 48, 48},
      {"efCustomerTry.xml", 2000, 400, 400, -90, -175, 90, 60},
      {"efMakeup2.xml", 0, 400, 300, -70, -100, 72, 36},
      {"efCameraFlash.xml", 600, 400, 300, -145, -145, 145, 145},
      {"efCustomerHeart+1.xml", 1000, 400, 300, -36, -60, 36, 30},
      {"efRospis.xml", 1000, 400, 300, -22, -56, 120, 22},
      {"efCleaningOutfitsFast.xml", 1500, 400, 300, -44, -50, 52, 32},
      {"efCleaningOutfitsMed.xml", 2400, 400, 300, -44, -50, 52, 32},
      {"efCleaningOutfitsLow.xml", 3000, 400, 300, -44, -50, 52, 32},
      {"efCleaningBootsFast.xml", 1500, 400, 300, -44, -50, 52, 32},
      {"efCleaningBootsMed.xml", 2400, 400, 300, -44, -50, 52, 32},
      {"efCleaningBootsLow.xml", 3000, 400, 300, -44, -50, 52, 32},
      {"efCleaningHatFast.xml", 1500, 400, 300, -44, -46, 52, 34},
      {"efCleaningHatMed.xml", 2400, 400, 300, -44, -46, 52, 34},
      {"efCleaningHatLow.xml", 3000, 400, 300, -44, -46, 52, 34},
  };
  for (const char* p : {"SofitGlow.png", "SparkleGlow.png", "TryCone.png", "TryPool.png", "FxTwinkle.png", "Sparkle.png", "West_FxStar.png", "West_FxClapper1.png",
                        "FxPuff.png", "FxFlash.png", "FxHeartBig.png", "FxFlourish.png", "FxPen.png", "FxBroom.png",
                        "FxDuster.png", "FxDust.png", "FxBubble.png"})
    LoadPicture(p);
  for (const ServeCase& c : cases) {
    SCOPED_TRACE(c.File);
    ASSERT_TRUE(engine_.LoadEffectFromFile(c.File, (kData / "Effects" / c.File).string()));
    engine_.AddEffectToList("serve", "Coins", c.File, 1000, c.X, c.Y);
    const std::uint32_t last = c.Runs == 0 ? 4000 : c.Runs - 20;
    double most = 0;
    for (std::uint32_t t = 20; t <= last; t += 20) {
      const TLight drawn = DrawnAt(1000 + t);
      most = std::max(most, drawn.Total);
      if (drawn.Total == 0) continue;
      ASSERT_GE(drawn.Left, c.X + c.Left) << t;
      ASSERT_GE(drawn.Top, c.Y + c.Top) << t;
      ASSERT_LE(drawn.Right, c.X + c.Right) << t;
      ASSERT_LE(drawn.Bottom, c.Y + c.Bottom) << t;
    }
    EXPECT_GT(most, 255.0 * 3 * 100);  // it shows something
    EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
    DrawnAt(1000 + (c.Runs == 0 ? 60 * 60 * 1000 : c.Runs + 20));
    EXPECT_EQ(engine_.EffectListSize("Coins"), c.Runs == 0 ? 1 : 0);
    if (c.Runs == 0) engine_.DeleteEffectFromList("serve", "Coins");
    engine_.AddEffectToList("serve", "Coins", c.File, 10000, c.X, c.Y);
    const std::uint32_t span = c.Runs == 0 ? 2000 : c.Runs;
    std::vector<std::uint32_t> times;
    for (int k = 0; k < 8; ++k) times.push_back(10000 + 30 + span * k / 8);
    const std::string strip = "play-" + fs::path(c.File).stem().string() + ".png";
    SaveStrip(strip, {times[0], times[1], times[2], times[3], times[4], times[5], times[6], times[7]}, c.X + c.Left,
              c.Y + c.Top, c.Right - c.Left, c.Bottom - c.Top);
    engine_.DeleteEffectFromList("serve", "Coins");
  }
}

// The game puts a combo at (0, 0) of its list and rewrites, in screen coordinates, the
// path of each heart and of the marquee: each named morph must run on the piecewise
// function of its own name, and the hearts and the marquee must follow the new paths.
TEST_F(PlayEffects, TheCombosHeartsAndMarqueeFollowThePathsTheGameWrites) {
  struct Case {
    const char* File;
    int Hearts;
  };
  LoadPicture("FxHeartBig.png");
  LoadPicture("FxCombo.png");
  for (const Case& c : {Case{"efCombo2.xml", 2}, Case{"efCombo3.xml", 3}}) {
    SCOPED_TRACE(c.File);
    ASSERT_TRUE(engine_.LoadEffectFromFile(c.File, (kData / "Effects" / c.File).string()));
    engine_.AddEffectToList("combo", "Coins", c.File, 1000, 0, 0);
    TKavParticleEffect* e = engine_.GetEffectFromList("combo", "Coins");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->SystemCount(), c.Hearts + 1);  // the hearts, then the marquee
    auto rewrite = [e](const std::string& name, const std::string& script) {
      EXPECT_GE(e->IndexOfMorph(name), 0) << name;
      auto* f = dynamic_cast<TKavPiecewiseFunc*>(e->GetFunc(e->IndexOfFunc(name)));
      ASSERT_NE(f, nullptr) << name << " is a piecewise function";
      f->ClearPath();
      EXPECT_NO_THROW(f->ApplyScript(script)) << name;
    };
    auto heartX = [](int k) { return 100 + 120 * k; };
    for (int k = 1; k <= c.Hearts; ++k) {
      const std::string x = std::to_string(heartX(k));
      rewrite("FPathHeart" + std::to_string(k), "Set Linear; Path (" + x + ",350) -- \"0.5\" (" + x +
                                                      ",325) -- \"0.5\" (" + x + ",400); Ending Stop (" + x + ",400);");
    }
    rewrite("FPathCombo", "Set Linear; Path (300,380) -- \"1.75\" (300,355); Ending Stop (300,355);");
    engine_.UpdateEffectList("Coins", 1500);
    for (int k = 1; k <= c.Hearts; ++k) {
      ASSERT_NE(Particle("combo", k - 1), nullptr) << k;
      EXPECT_NEAR(Particle("combo", k - 1)->Position().x, heartX(k), 0.5) << k;
      EXPECT_NEAR(Particle("combo", k - 1)->Position().y, 325, 0.5) << k;
    }
    engine_.UpdateEffectList("Coins", 2000);
    for (int k = 1; k <= c.Hearts; ++k) EXPECT_NEAR(Particle("combo", k - 1)->Position().y, 400, 0.5) << k;
    const TKavParticle* label = Particle("combo", c.Hearts);
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->Position().x, 300, 0.5);
    EXPECT_NEAR(label->Position().y, 380 - 25.0 / 1.75, 0.5);
    EXPECT_GT(label->Alpha(), 0.99f);
    engine_.UpdateEffectList("Coins", 2750);
    EXPECT_NEAR(Particle("combo", c.Hearts)->Position().y, 355, 0.5);
    engine_.UpdateEffectList("Coins", 3050);
    EXPECT_LT(Particle("combo", c.Hearts)->Alpha(), 0.5f);  // the marquee fades after 1.75 s
    EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
    engine_.UpdateEffectList("Coins", 3250);
    EXPECT_EQ(engine_.EffectListSize("Coins"), 0);  // about 2.2 s in all
  }
  engine_.AddEffectToList("combo", "Coins", "efCombo3.xml", 5000, 0, 0);
  SaveStrip("play-efCombo3.png", {5050, 5300, 5500, 5800, 6000, 6500, 6900, 7100}, 320, 125, 160, 195);
}

// ---- The day's end ----------------------------------------------------------------------------

struct DayEndCase {
  const char* File;
  int X, Y;                      // where the game puts it
  std::uint32_t Runs;            // ms until it ends by itself
  std::uint32_t Settled;         // from then on no large picture is scaled or turned
  int Left, Top, Right, Bottom;  // the box its light stays in, in screen coordinates
  int CentreX, CentreY;          // where its light is centred once it stands (at Looked)
  std::uint32_t Looked;
};

// The pictures of the day's end effects: the marquees, the sign, the stamp and the particles
// they share with the serving effects.
const char* const kDayEndPictures[] = {"FxGoal.png",      "FxExpert.png",    "FxClosedSign.png", "FxExpertStamp.png",
                                       "SparkleGlow.png", "West_FxStar.png", "Sparkle.png",      "FxTwinkle.png",
                                       "FxFlash.png",     "FxDust.png",      "Prize1.png",       "Cup3.png",
                                       "PanelLarge.png"};

// A picture wider or higher than this is large: scaling or turning it costs a frame dearly.
constexpr int kLargePicture = 100;

class DayEndEffects : public PlayEffects {
 protected:
  void SetUp() override {
    PlayEffects::SetUp();
    for (const char* p : kDayEndPictures) LoadPicture(p);
  }

  // Every particle drawn at this moment of a large picture is drawn at its own size and
  // upright.
  void ExpectLargePicturesDrawnPlainly(const std::string& name, std::uint32_t t) {
    const TKavParticleEffect* e = engine_.GetEffectFromList(name, "Coins");
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < e->SystemCount(); ++i) {
      const TKavParticleSystem* system = e->GetSystem(i);
      const TKavSurface* picture = engine_.GetSurface(system->Resource());
      if (picture == nullptr || (picture->Width <= kLargePicture && picture->Height <= kLargePicture)) continue;
      for (const auto& p : system->Particles())
        if (p->Alpha() > 0) {
          EXPECT_FALSE(p->HasSizeMorph()) << system->GetName() << " at " << t;
          EXPECT_FALSE(p->HasRotation()) << system->GetName() << " at " << t;
        }
    }
  }
};

// Each ends after its time (the stamp stays on the invoice), stays where the game puts it,
// and once it stands draws its large pictures plainly.
TEST_F(DayEndEffects, RunTheirTimeWhereTheGamePutsThemAndStopScalingOnceTheyStand) {
  const DayEndCase cases[] = {
      {"efGoal.xml", 0, 0, 2000, 300, 160, 50, 640, 470, 400, 260, 1500},
      {"efExGoal.xml", 0, 0, 2500, 300, 60, 56, 740, 540, 400, 260, 2150},
      {"efClosed.xml", 0, 0, 5700, 2020, 250, 0, 550, 220, 400, 140, 3000},
      {"efInvoiceExpert.xml", 480, 0, 600000, 340, 400, 30, 799, 250, 600, 140, 2000},
      {"efVIPFlash.xml", 606, 128, 600, 0, 450, 0, 760, 280, 606, 128, 100},
  };
  for (const DayEndCase& c : cases) {
    SCOPED_TRACE(c.File);
    ASSERT_TRUE(engine_.LoadEffectFromFile(c.File, (kData / "Effects" / c.File).string()));
    engine_.AddEffectToList("end", "Coins", c.File, 1000, c.X, c.Y);
    const std::uint32_t last = std::min<std::uint32_t>(c.Runs - 20, 8000);
    double most = 0;
    for (std::uint32_t t = 20; t <= last; t += 20) {
      const TLight drawn = DrawnAt(1000 + t);
      most = std::max(most, drawn.Total);
      if (t >= c.Settled) ExpectLargePicturesDrawnPlainly("end", t);
      if (drawn.Total == 0) continue;
      ASSERT_GE(drawn.Left, c.Left) << t;
      ASSERT_GE(drawn.Top, c.Top) << t;
      ASSERT_LE(drawn.Right, c.Right) << t;
      ASSERT_LE(drawn.Bottom, c.Bottom) << t;
    }
    EXPECT_GT(most, 255.0 * 3 * 2000);  // it shows something
    const TLight standing = DrawnAt(1000 + c.Looked);
    EXPECT_NEAR(standing.CentreX(), c.CentreX, 12);
    EXPECT_NEAR(standing.CentreY(), c.CentreY, 12);
    EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
    DrawnAt(1000 + c.Runs + 20);
    EXPECT_EQ(engine_.EffectListSize("Coins"), 0);
    engine_.DeleteEffectFromList("end", "Coins");
  }
}

// The goals are celebrated in the middle of the screen, not over the play panel, and the
// CLOSED sign hangs under the panel from (400, 56), clear of the clock (x 568..632).
TEST_F(DayEndEffects, TheClosedSignHangsUnderThePanelAwayFromTheClock) {
  ASSERT_TRUE(engine_.LoadEffectFromFile("efClosed.xml", (kData / "Effects" / "efClosed.xml").string()));
  engine_.AddEffectToList("closed", "Coins", "efClosed.xml", 1000, 0, 0);
  EXPECT_EQ(DrawnAt(1020).Total, 0);  // it comes from above the screen
  for (std::uint32_t t : {2100u, 3000u, 4500u}) {
    const TLight hanging = DrawnAt(1000 + t);
    EXPECT_GE(hanging.Top, 56 - 8) << t;  // the hook ring just under the panel
    EXPECT_LE(hanging.Top, 56) << t;
    EXPECT_LT(hanging.Right, 568) << t;
    EXPECT_NEAR(hanging.Left + hanging.Right, 800, 8) << t;  // hanging straight
  }
  double widest = 0;  // it swings before it hangs still
  for (std::uint32_t t = 400; t < 1600; t += 20) {
    const TLight swinging = DrawnAt(1000 + t);
    widest = std::max(widest, std::fabs(swinging.CentreX() - 400));
  }
  EXPECT_GT(widest, 8);
  EXPECT_LT(DrawnAt(1000 + 5650).Total, DrawnAt(1000 + 3000).Total * 0.2);  // pulled up out of the screen
}

// The cup is the picture the game names; it rises from below to the centre, holds, and
// shrinks away.
TEST_F(DayEndEffects, TheCupShowsThePictureTheGameSetsRisesHoldsAndShrinksAway) {
  ASSERT_TRUE(engine_.LoadEffectFromFile("efCup.xml", (kData / "Effects" / "efCup.xml").string()));
  engine_.AddEffectToList("cup", "Coins", "efCup.xml", 1000, 400, 300);
  engine_.SetResourceForEffectFromList("cup", "Coins", "Picture", "Cup3.png");
  const TKavParticleEffect* e = engine_.GetEffectFromList("cup", "Coins");
  ASSERT_NE(e, nullptr);
  int cup = -1;
  for (int i = 0; i < e->SystemCount(); ++i)
    if (e->GetSystem(i)->Resource() == "Cup3.png") cup = i;
  ASSERT_GE(cup, 0) << "the cup's system shows the picture the game set";
  engine_.UpdateEffectList("Coins", 1100);
  const TKavParticle* p = Particle("cup", cup);
  ASSERT_NE(p, nullptr);
  EXPECT_GT(p->Position().y, 100);  // below the centre, small
  EXPECT_LT(p->Size().x, 0.8f);
  engine_.UpdateEffectList("Coins", 2000);
  EXPECT_NEAR(p->Position().x, 0, 0.5);
  EXPECT_NEAR(p->Position().y, 0, 0.5);
  EXPECT_NEAR(p->Size().x, 1, 0.01);
  engine_.UpdateEffectList("Coins", 3300);
  EXPECT_LT(p->Size().x, 0.3f);
  EXPECT_EQ(engine_.EffectListSize("Coins"), 1);
  engine_.UpdateEffectList("Coins", 3420);
  EXPECT_EQ(engine_.EffectListSize("Coins"), 0);
  engine_.AddEffectToList("cup", "Coins", "efCup.xml", 5000, 400, 300);
  engine_.SetResourceForEffectFromList("cup", "Coins", "Picture", "Cup3.png");
  SaveStrip("play-efCup.png", {5100, 5300, 5550, 5900, 6500, 7000, 7200, 7350}, 280, 150, 240, 330);
}

// The invoice opens from its centre: small at first, a little larger than itself at the
// overshoot, its own size at the end, and the effect ends in half a second, well within
// the time the engine allows an opening.
TEST_F(DayEndEffects, TheWindowGrowsFromItsCentreOvershootsAndEndsInHalfASecond) {
  ASSERT_TRUE(engine_.LoadEffectFromFile("efOpen2.xml", (kData / "Effects" / "efOpen2.xml").string()));
  ASSERT_TRUE(engine_.CreateSurface("W_Surface", 600, 500, "", true, 0));
  engine_.CopyAlphaChannel("PanelLarge.png", "W_Surface", 30, 20);  // as the window's snapshot is made
  engine_.Draw("PanelLarge.png", "W_Surface", 30, 20);
  engine_.AddEffectToList("open", "Coins", "efOpen2.xml", 1000, 400, 300);
  engine_.SetResourceForEffectFromList("open", "Coins", "Picture", "%Picture;W_Surface");
  const TKavParticleEffect* e = engine_.GetEffectFromList("open", "Coins");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSystem(0)->Resource(), "W_Surface");
  ClearFrame();  // the window drawn plainly where it will stand
  engine_.Draw("W_Surface", "MemorySurface", 100, 50);
  const TLight plain = Measured();
  const TLight early = DrawnAt(1040);
  const TLight overshoot = DrawnAt(1000 + 270);
  const TLight late = DrawnAt(1000 + 480);
  EXPECT_LT(early.Right - early.Left, 200);
  EXPECT_GT(overshoot.Right - overshoot.Left, plain.Right - plain.Left + 12);
  EXPECT_NEAR(late.Right - late.Left, plain.Right - plain.Left, 4);
  EXPECT_NEAR(late.Bottom - late.Top, plain.Bottom - plain.Top, 4);
  for (const TLight& l : {early, overshoot, late}) {
    EXPECT_NEAR(l.Left + l.Right, 800, 8);
    EXPECT_NEAR(l.Top + l.Bottom, 600, 8);
  }
  DrawnAt(1000 + 520);
  EXPECT_EQ(engine_.EffectListSize("Coins"), 0);
  engine_.AddEffectToList("open", "Coins", "efOpen2.xml", 5000, 400, 300);
  engine_.SetResourceForEffectFromList("open", "Coins", "Picture", "%Picture;W_Surface");
  SaveStrip("play-efOpen2.png", {5020, 5100, 5180, 5260, 5340, 5480}, 60, 30, 680, 540);
}

// Frame strips of the screen-wide effects for a person to look at.
TEST_F(DayEndEffects, AreWrittenAsFrameStrips) {
  struct Strip {
    const char* File;
    int X, Y;
    std::vector<std::uint32_t> Times;
    int Left, Top, Width, Height;
  };
  const Strip strips[] = {
      {"efGoal.xml", 0, 0, {30, 150, 300, 600, 1000, 1500, 1800, 1960}, 140, 60, 520, 400},
      {"efExGoal.xml", 0, 0, {150, 300, 550, 900, 1250, 1700, 2200, 2450}, 60, 56, 680, 490},
      {"efClosed.xml", 0, 0, {200, 400, 700, 1100, 1500, 2500, 5200, 5500}, 280, 0, 240, 220},
      {"efInvoiceExpert.xml", 480, 0, {60, 160, 240, 320, 500, 900, 2000, 60000}, 500, 70, 200, 140},
      {"efVIPFlash.xml", 606, 128, {20, 60, 120, 200, 320, 450, 560}, 486, 8, 240, 240},
  };
  for (const Strip& s : strips) {
    ASSERT_TRUE(engine_.LoadEffectFromFile(s.File, (kData / "Effects" / s.File).string()));
    engine_.AddEffectToList("end", "Coins", s.File, 0, s.X, s.Y);
    SaveStrip("play-" + fs::path(s.File).stem().string() + ".png", s.Times, s.Left, s.Top, s.Width, s.Height);
    engine_.DeleteEffectFromList("end", "Coins");
  }
}

}  // namespace
}  // namespace kav
