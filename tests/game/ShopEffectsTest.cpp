// The shop's effects from the built game folder, drawn as the game starts them: each
// loads with its pictures, draws where the game expects it relative to the point it is
// started at (the item's centre, the recommended item's centre 10 px higher, the point
// of ShiftStars), and ends when the game counts on it ending or runs until deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/KavSurfaceEngine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kX = 400, kY = 300;          // where the tests start every effect
constexpr std::uint32_t kStart = 1000;     // its start time, ms
const char* kItem = "ShopTestItem";        // a 60 x 40 opaque item picture

struct Box {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;  // inclusive; empty when Right < Left
  bool Empty() const { return Right < Left; }
};

// The pixels of `frame` that differ from the black it was filled with.
Box DrawnBox(const kav::TKavSurface& frame) {
  Box b{frame.Width, frame.Height, -1, -1};
  for (int y = 0; y < frame.Height; ++y)
    for (int x = 0; x < frame.Width; ++x) {
      const std::uint8_t* p = frame.Pixels.data() + (static_cast<std::size_t>(y) * frame.Width + x) * 3;
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      b.Left = std::min(b.Left, x), b.Top = std::min(b.Top, y);
      b.Right = std::max(b.Right, x), b.Bottom = std::max(b.Bottom, y);
    }
  return b.Right < 0 ? Box{} : b;
}

class ShopEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path effects = fs::path(TAVORIN_GAME_DIR) / "Data" / "Effects";
    if (!fs::is_directory(effects)) GTEST_SKIP() << "no built game folder";
    effects_ = effects.string() + "/";
    pictures_ = (fs::path(TAVORIN_GAME_DIR) / "Data" / "Pictures" / "Effects").string() + "/";
    ASSERT_TRUE(s_.CreateSurface("Frame", 800, 600, "", false, 0));
    ASSERT_TRUE(s_.CreateSurface(kItem, 60, 40, "", true, 255));
    s_.FillSurfaceByValue(kItem, 200);
    s_.AddEffectList("High");
  }
  // Starts `effect` at (kX, kY) with its picture resources set to the test item.
  void Start(const std::string& effect, const std::vector<std::string>& resources) {
    ASSERT_TRUE(s_.LoadEffectFromFile(effect, effects_ + effect)) << effect;
    s_.CreateSurfacesForEffectFromFiles(effect, pictures_);
    s_.AddEffectToList("e", "High", effect, kStart, kX, kY);
    for (const std::string& key : resources) s_.SetResourceForEffectFromList("e", "High", key, kItem);
  }
  // What is drawn `ms` after the start; empty once the effect has ended.
  Box At(std::uint32_t ms) {
    s_.FillSurfaceByValue("Frame", 0);
    s_.UpdateEffectList("High", kStart + ms);
    s_.DrawEffectList("High", "Frame", kStart + ms, 0, 0);
    return DrawnBox(*s_.GetSurface("Frame"));
  }
  bool Running() const { return s_.EffectListSize("High") > 0; }

  kav::TKavSurfaceEngine s_;
  std::string effects_, pictures_;
};

// Inside `outer`, touching the point (x, y) when given.
void ExpectWithin(const Box& b, const Box& outer, const std::string& what) {
  ASSERT_FALSE(b.Empty()) << what << ": nothing drawn";
  EXPECT_GE(b.Left, outer.Left) << what;
  EXPECT_GE(b.Top, outer.Top) << what;
  EXPECT_LE(b.Right, outer.Right) << what;
  EXPECT_LE(b.Bottom, outer.Bottom) << what;
}

TEST_F(ShopEffects, TheRecommendationHangsOverTheItemAndNeverEnds) {
  Start("efRecommended.xml", {});
  for (std::uint32_t ms : {100u, 400u, 750u}) {
    const Box b = At(ms);
    // The arrow and its bulb stand centred over the point, wholly above it, the tip
    // 34 to 42 px above it.
    ExpectWithin(b, {kX - 22, kY - 110, kX + 22, kY - 30}, "arrow at " + std::to_string(ms));
    EXPECT_GE(b.Bottom, kY - 43) << ms;
  }
  At(20000);
  EXPECT_TRUE(Running());
}

struct PopCase {
  const char* effect;
  std::vector<std::string> resources;
  std::uint32_t at;        // ms after the start
  int grow;                // most pixels the item may grow on each side then
  std::uint32_t endsBy;    // ms
};

void PrintTo(const PopCase& c, std::ostream* os) { *os << c.effect; }

class ShopItemEffects : public ShopEffects, public ::testing::WithParamInterface<PopCase> {};

// The item effects lie centred on the point the game starts them at (the centre of the
// item's picture), at about the item's size, and end on time.
TEST_P(ShopItemEffects, AreCentredOnTheItemAndEnd) {
  const PopCase& c = GetParam();
  Start(c.effect, c.resources);
  const Box b = At(c.at);
  ExpectWithin(b, {kX - 30 - c.grow, kY - 20 - c.grow, kX + 29 + c.grow, kY + 19 + c.grow}, c.effect);
  // Centred to the pixel (a scaled copy may round one pixel either way).
  EXPECT_LE(std::abs(b.Left + b.Right - (2 * kX - 1)), 2) << c.effect << " is centred across";
  EXPECT_LE(std::abs(b.Top + b.Bottom - (2 * kY - 1)), 2) << c.effect << " is centred down";
  At(c.endsBy);
  EXPECT_FALSE(Running()) << c.effect;
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopItemEffects,
                         ::testing::Values(PopCase{"efUpItemMouseIn.xml", {"Picture1", "Picture2"}, 80, 3, 250},
                                           PopCase{"efUpItemMouseOut.xml", {"Picture1", "Picture2"}, 60, 0, 250}),
                         [](const auto& info) {
                           return std::string(info.param.effect).substr(2, std::string(info.param.effect).size() - 6);
                         });

TEST_F(ShopEffects, TheBoughtItemShinesInPlaceWithTwinklesAboutIt) {
  Start("efSparkle.xml", {"Picture"});
  At(200);
  // The item's copy lies exactly on the item: its middle lit, the pixel beside its
  // corner is only reached by a twinkle if at all.
  const kav::TKavSurface& f = *s_.GetSurface("Frame");
  const std::uint8_t* middle = f.Pixels.data() + (static_cast<std::size_t>(kY) * f.Width + kX) * 3;
  EXPECT_GT(middle[0], 100);
  ExpectWithin(At(300), {kX - 50, kY - 50, kX + 49, kY + 49}, "shine and twinkles");
  At(1100);
  EXPECT_FALSE(Running());
}

TEST_F(ShopEffects, TheStarBurstStaysAroundTheItemAndEnds) {
  Start("efShopUpgrItemStar.xml", {});
  for (std::uint32_t ms : {50u, 300u, 700u}) ExpectWithin(At(ms), {kX - 100, kY - 100, kX + 99, kY + 99}, "burst");
  At(1200);
  EXPECT_FALSE(Running());
}

// The twinkles keep to the item (within 22 px of the point, a twinkle's half size
// beyond) and go on until the game deletes them.
TEST_F(ShopEffects, TheTwinklesOnAnOfferStayOnItAndGoOn) {
  Start("efStarInShop.xml", {});
  int drawn = 0;
  for (std::uint32_t ms = 100; ms <= 6000; ms += 100) {
    const Box b = At(ms);
    if (b.Empty()) continue;
    ++drawn;
    ExpectWithin(b, {kX - 38, kY - 38, kX + 38, kY + 38}, "twinkles at " + std::to_string(ms));
  }
  EXPECT_GT(drawn, 50) << "twinkles show nearly all the time";
  EXPECT_TRUE(Running());
}

}  // namespace
