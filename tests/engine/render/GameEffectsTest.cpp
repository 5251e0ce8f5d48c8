// The game's own effect files, from the built game folder: every one loads without a
// message and finds its pictures where the game loads them, the money effect carries its
// invisible particle up and fades it, and the title sparkles twinkle over the marquee.
// The sparkle run is written as a picture over the title screen for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KavRandom.h"
#include "engine/render/KavEffectStore.h"
#include "engine/render/PngWriter.h"
#include "platform/Paths.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(TAVORIN_GAME_DIR) / "Data";

std::string FindPicture(const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(kGame / "Pictures"))
    if (entry.path().filename() == name) return entry.path().string();
  return {};
}

TEST(GameEffects, EveryEffectFileLoadsCleanly) {
  test::CapturedLog log;
  TKavSurfaceEngine engine;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(kGame / "Effects")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ef", 0) != 0) continue;
    EXPECT_TRUE(engine.LoadEffectFromFile(name, entry.path().string())) << name;
    ++count;
  }
  EXPECT_GE(count, 2);
  EXPECT_TRUE(log.Lines(".ERROR !!!").empty()) << log.Text();
  EXPECT_TRUE(log.Lines(".Warning!").empty()) << log.Text();
}

// On disk the game loads an effect's pictures only from these folders of Data/Pictures
// (from the archive by bare name): a picture anywhere else would be missing in play.
TEST(GameEffects, EveryPictureOfAnEffectLiesInAFolderTheGameLoadsEffectPicturesFrom) {
  TKavSurfaceEngine engine;
  for (const auto& entry : fs::directory_iterator(kGame / "Effects")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ef", 0) != 0 || !engine.LoadEffectFromFile(name, entry.path().string())) continue;
    const TKavParticleEffect* effect = engine.GetEffect(name);
    for (int i = 0; i < effect->SystemCount(); ++i) {
      std::string picture = effect->GetSystem(i)->Resource();
      if (const std::size_t slot = picture.rfind(';'); picture.find('%') != std::string::npos)
        picture = slot == std::string::npos ? std::string() : picture.substr(slot + 1);  // a slot's default
      if (picture.empty()) continue;
      bool found = false;
      for (const char* folder : {"Effects", "Fishes", "Title", "Dialogs", "Interface"})
        found = found || fs::exists(kGame / "Pictures" / folder / picture);
      EXPECT_TRUE(found) << name << " shows " << picture;
    }
  }
}

TEST(GameEffects, MoneyFloatsUpAndFades) {
  TKavSurfaceEngine engine;
  ASSERT_TRUE(engine.LoadEffectFromFile("efCustomerMoney.xml", (kGame / "Effects" / "efCustomerMoney.xml").string()));
  engine.AddEffectList("Coins");
  engine.AddEffectToList("efMoney0", "Coins", "efCustomerMoney.xml", 1000, 300, 400);
  auto first = [&] {
    const TKavParticleEffect* e = engine.GetEffectFromList("efMoney0", "Coins");
    return e == nullptr || e->GetSystem(0)->ParticleCount() == 0 ? nullptr : e->GetSystem(0)->GetParticle(0);
  };
  float lastY = 1e9f;
  for (std::uint32_t t : {1050u, 1400u, 1900u, 2400u}) {
    engine.UpdateEffectList("Coins", t);
    const TKavParticle* p = first();
    ASSERT_NE(p, nullptr) << t;
    EXPECT_LT(p->Position().y, lastY) << t;  // always rising
    lastY = p->Position().y;
  }
  EXPECT_LT(lastY, -40.0f);
  EXPECT_LT(first()->Alpha(), 0.7f);  // fading by then
  engine.UpdateEffectList("Coins", 2700);
  EXPECT_EQ(engine.EffectListSize("Coins"), 0);  // finished and dropped
}

TEST(GameEffects, TitleSparklesTwinkle) {
  const std::string sparkle = FindPicture("Sparkle.png");
  ASSERT_FALSE(sparkle.empty()) << "the build makes Sparkle.png";
  TKavSurfaceEngine engine;
  engine.CreateRotationBuffer(800, 800);
  engine.CreateSurface("MemorySurface", 800, 600, "", false, 0);
  const std::string title = FindPicture("title.jpg");
  if (!title.empty()) {
    ASSERT_TRUE(engine.CreateSurfaceByJPGFromFile("title.jpg", title));
    engine.Draw("title.jpg", "MemorySurface", 0, 0);
  }
  ASSERT_TRUE(engine.CreateSurfaceByPNGFromFile("Sparkle.png", sparkle));
  ASSERT_TRUE(engine.LoadEffectFromFile("efTitleSparkles.xml", (kGame / "Effects" / "efTitleSparkles.xml").string()));
  engine.AddEffectList("Title");
  engine.AddEffectToList("sparkles", "Title", "efTitleSparkles.xml", 0, 0, 0);
  int most = 0;
  for (std::uint32_t t = 40; t <= 3000; t += 40) {
    engine.UpdateEffectList("Title", t);
    most = std::max(most, engine.GetEffectFromList("sparkles", "Title")->ParticleCount());
  }
  EXPECT_GE(most, 6);
  EXPECT_LE(most, 12);
  const std::vector<std::uint8_t> before = engine.GetSurface("MemorySurface")->Pixels;
  engine.DrawEffectList("Title", "MemorySurface", 3000, 0, 0);
  const TKavSurface* frame = engine.GetSurface("MemorySurface");
  int changed = 0;
  for (int y = 0; y < frame->Height; ++y)
    for (int x = 0; x < frame->Width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * frame->Width + x) * 3;
      if (frame->Pixels[i] == before[i] && frame->Pixels[i + 1] == before[i + 1]) continue;
      ++changed;
      EXPECT_TRUE(x > 220 && x < 580 && y > 250 && y < 430) << x << "," << y;  // on the marquee only
    }
  EXPECT_GT(changed, 100);
  const std::string shot = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/title-sparkles.png";
  WritePng(shot, frame->Width, frame->Height, frame->Pixels.data(), nullptr);
}

// The confetti of the opening story, as the scene runs it at the marquee (400, 120): 120
// bits and 20 twinkles at once, fanning out to both sides and falling, all gone after
// 2.2 s; started again the way the scene restarts it (systems emptied, started, reset),
// the burst comes back whole from the marquee. Frames over the lit agency are written for
// a person to look at.
TEST(GameEffects, StoryConfettiBurstsAndComesBackWhenRestarted) {
  RandSeed(23);
  TKavSurfaceEngine engine;
  engine.CreateRotationBuffer(800, 800);
  for (const char* picture : {"ConfettiBit.png", "Sparkle.png"}) {
    const std::string path = FindPicture(picture);
    ASSERT_FALSE(path.empty()) << "the build makes " << picture;
    ASSERT_TRUE(engine.CreateSurfaceByPNGFromFile(picture, path));
  }
  ASSERT_TRUE(engine.LoadEffectFromFile("efStoryConfetti.xml", (kGame / "Effects" / "efStoryConfetti.xml").string()));
  engine.AddEffectList("Story");
  engine.AddEffectToList("confetti", "Story", "efStoryConfetti.xml", 1000, 400, 120);
  TKavParticleEffect* effect = engine.GetEffectFromList("confetti", "Story");
  ASSERT_NE(effect, nullptr);
  auto bits = [&] {
    std::vector<const TKavParticle*> all;
    for (int s = 0; s < effect->SystemCount(); ++s)
      if (effect->GetSystem(s)->Resource() == "ConfettiBit.png")
        for (int i = 0; i < effect->GetSystem(s)->ParticleCount(); ++i) all.push_back(effect->GetSystem(s)->GetParticle(i));
    return all;
  };
  const std::string background = FindPicture("map_back_0.jpg");
  ASSERT_FALSE(background.empty()) << "the build makes map_back_0.jpg";
  ASSERT_TRUE(engine.CreateSurfaceByJPGFromFile("map_back_0.jpg", background));
  engine.CreateSurface("MemorySurface", 800, 600, "", false, 0);
  auto shoot = [&](std::uint32_t t, const std::string& name) {
    engine.Draw("map_back_0.jpg", "MemorySurface", 0, 0);
    engine.DrawEffectList("Story", "MemorySurface", t, 0, 0);
    const TKavSurface* frame = engine.GetSurface("MemorySurface");
    WritePng(std::string(TAVORIN_TEST_OUTPUT_DIR) + "/" + name, frame->Width, frame->Height, frame->Pixels.data(),
             nullptr);
  };
  for (int run = 0; run < 2; ++run) {
    const std::uint32_t start = run == 0 ? 1000 : 9000;
    if (run == 1) {
      for (int s = 0; s < effect->SystemCount(); ++s) effect->GetSystem(s)->ClearParticles();
      effect->Start(start);
      effect->Reset();
    }
    engine.UpdateEffectList("Story", start + 20);
    std::vector<const TKavParticle*> now = bits();
    EXPECT_EQ(now.size(), 120u) << run;
    EXPECT_EQ(effect->ParticleCount(), 140) << run;
    for (const TKavParticle* p : now) {
      EXPECT_LT(std::hypot(p->Position().x, p->Position().y - 2), 130.0) << run;  // on the marquee
      EXPECT_GT(p->Alpha(), 0.9) << run;                                          // and shown
    }
    for (std::uint32_t t : {300u, 700u, 1200u, 1800u}) {
      engine.UpdateEffectList("Story", start + t);
      shoot(start + t, "story-confetti-" + std::to_string(run) + "-" + std::to_string(t) + ".png");
    }
    now = bits();
    ASSERT_EQ(now.size(), 120u) << run;
    int left = 0, right = 0, below = 0;
    for (const TKavParticle* particle : now) {
      const TKavVector p = particle->Position();
      left += p.x < -120;
      right += p.x > 120;
      below += p.y > 60;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    EXPECT_GT(left, 15) << run;  // fanned out to both sides
    EXPECT_GT(right, 15) << run;
    EXPECT_GT(below, 60) << run;  // and falling
    engine.UpdateEffectList("Story", start + 2300);
    EXPECT_EQ(effect->LiveParticleCount(), 0) << run;
    EXPECT_EQ(engine.EffectListSize("Story"), 1) << run;  // the emptied instance stays to be restarted
  }
}

}  // namespace
}  // namespace kav
