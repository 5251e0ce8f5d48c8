// The game's own effect files, from the built game folder: every one loads without a
// message and finds its pictures where the game loads them, the money effect carries its
// invisible particle up and fades it, and the title sparkles twinkle over the marquee.
// The sparkle run is written as a picture over the title screen for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace kav
