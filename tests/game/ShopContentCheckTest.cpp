// The content check of the shop: the small agency of the episode fixture, made sound,
// then broken one attribute at a time (each fault named once); and the shipped episode
// with the shipped prices and the built interface, which must have no fault and sell
// its goods in the order the first days need them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "tests/game/EpisodeFixture.h"
#include "tests/game/ShopContentCheck.h"

namespace episode_test {
namespace {

using tavorin::test::ShopContentFindings;
using tavorin::test::ShopContentOf;
using tavorin::test::TShopContent;
using Texts = std::vector<std::string>;

// One text substitution on the fixture's scene: the text `from` is replaced by `to` before the
// episode is loaded.
struct Edit {
  const char* from;
  const char* to;
};

// The fixture's agency with a sound shop: the role booth 20 is given away by level 1
// and sold only from level 2, the cleaner 201 has its description, and the seat's
// AfterZone names only the film set.
const std::vector<Edit> kSoundShop = {
    {R"(AfterZone="30 999")", R"(AfterZone="30")"},
    {R"(Buy="True" ShopCaption="WResource_TFZones_LBooth")", R"(Buy="True" Level="2" ShopCaption="WResource_TFZones_LBooth")"},
    {R"(PosPicture="0,0" Buy="1")", R"(PosPicture="0,0" Buy="1" ShopCaption="WResource_TFZones_LBooth")"},
};

class ShopContentCheckTest : public EpisodeFixture {
 protected:
  // kSoundShop is applied before the case's edits, because several fault edits match text that
  // only the sound edits create or change. For example, `Level="2" ShopCaption` exists only after
  // the second sound edit, and AfterZoneUnknown turns the seat's `AfterZone="30"` back into `"30
  // 999"`.
  std::string Scene(const std::vector<Edit>& more) {
    std::string text = kScene;
    for (const Edit& e : kSoundShop) text = Replaced(text, e.from, e.to);
    for (const Edit& e : more) text = Replaced(text, e.from, e.to);
    return text;
  }
  // Objects of the interface are looked up through the fixture's ui_, so a caption counts as
  // present only if ui_ knows that name.
  Texts Findings(const TShopContent& content) {
    return ShopContentFindings(content, [this](const std::string& name) { return ui_.HasObject(name); });
  }
};

TEST_F(ShopContentCheckTest, TheSoundShopIsReadWholeAndHasNoFault) {
  ASSERT_TRUE(Load(Scene({})));
  const TShopContent c = ShopContentOf(game_);
  // The fixture has two levels. Level 1 gives zone 20 away, and kSoundShop makes 20 sold from
  // level 2, one level after it is given.
  ASSERT_EQ(c.Levels.size(), 2u);
  EXPECT_EQ(c.Levels[1].AddZones, (std::vector<std::int32_t>{20}));
  EXPECT_EQ(c.StartZones, (std::vector<std::int32_t>{101, 15, 30}));
  EXPECT_EQ(c.Recommendation, (std::vector<std::int32_t>{20}));
  // These are the three price rows the fixture supplies; ShopContentOf copies them.
  EXPECT_EQ(c.Prices.size(), 3u);
  const auto booth = std::find_if(c.Zones.begin(), c.Zones.end(), [](const auto& z) { return z.ID == 20; });
  ASSERT_NE(booth, c.Zones.end());
  EXPECT_TRUE(booth->Buy);
  EXPECT_EQ(booth->Level, 2);
  EXPECT_EQ(booth->ShopCaption, "WResource_TFZones_LBooth");
  // The sound shop must yield no finding, so that each case in kFaults can expect exactly one.
  EXPECT_EQ(Findings(c), Texts{});
}

// One broken shop: `edits` change the sound scene's text, and `extraPrices` are appended to the
// read content. `finding` is the single line expected; a second line from the same edit fails the
// case.
struct FaultCase {
  const char* name;
  std::vector<Edit> edits;
  std::vector<TZonePrice> extraPrices;  // rows after the fixture's
  const char* finding;
};

// In LastPriceRowZero no text changes: the row {201, 0} is appended after the fixture's rows for
// 201, and the expected finding shows that this later row's 0 is the price that counts.
const FaultCase kFaults[] = {
    {"StartZonesUnknown", {{R"(StartZones="101 15 30")", R"(StartZones="101 15 30 77")"}}, {},
     "StartZones names zone 77, which the episode lacks"},
    {"RecommendationUnknown", {{R"(Recommendation="20")", R"(Recommendation="20 88")"}}, {},
     "Recommendation names zone 88, which the episode lacks"},
    {"AfterZoneUnknown", {{R"(AfterZone="30")", R"(AfterZone="30 999")"}}, {},
     "zone 101: AfterZone names zone 999, which the episode lacks"},
    {"UnVisibleIfZoneUnknown", {{R"(ID="102" Type="Begin")", R"(ID="102" Type="Begin" UnVisibleIfZone="55")"}}, {},
     "zone 102: UnVisibleIfZone names zone 55, which the episode lacks"},
    {"AfterZoneItself", {{R"(Level="2" ShopCaption)", R"(Level="2" AfterZone="20" ShopCaption)"}}, {},
     "zone 20 waits for itself (AfterZone), so it is never offered"},
    {"NoPriceRow",
     {{R"(ID="102" Type="Begin")", R"(ID="102" Type="Begin" Buy="True" ShopCaption="WResource_TFZones_LBooth")"}},
     {},
     "zone 102 is sold but has no price row"},
    {"LastPriceRowZero", {}, {{201, 0}}, "zone 201 is sold for 0"},
    {"NoShopCaption", {{R"(Buy="1" ShopCaption="WResource_TFZones_LBooth")", R"(Buy="1")"}}, {},
     "zone 201 is sold without a ShopCaption"},
    {"ShopCaptionNotInInterface", {{R"(Level="2" ShopCaption="WResource_TFZones_LBooth")", R"(Level="2" ShopCaption="WResource_TFZones_LGone")"}},
     {},
     "zone 20: ShopCaption WResource_TFZones_LGone is not in the interface"},
    {"NewCaptionNotInInterface", {{R"(PersInZoneTime="4000")", R"(PersInZoneTime="4000" NewCaption="WResource_TFZones_LSet")"}},
     {},
     "zone 30: NewCaption WResource_TFZones_LSet is not in the interface"},
    {"SoldOnTheDayItIsGiven", {{R"(Level="2")", R"(Level="1")"}}, {},
     "level 1 gives zone 20 away (AddZones), yet it is sold from level 1"},
    {"SoldBeforeTheDayItIsGiven", {{R"(Level="2")", R"(Level="0")"}}, {},
     "level 1 gives zone 20 away (AddZones), yet it is sold from level 0"},
    {"AddZonesUnknown", {{R"(AddZones="20")", R"(AddZones="20 66")"}}, {},
     "level 1: AddZones names zone 66, which the episode lacks"},
    {"NewZoneInShopNotOnSale", {{R"(<Level Music="_agency.ogg")", R"(<Level Music="_agency.ogg" NewZoneInShop="30")"}}, {},
     "level 0: NewZoneInShop 30 is not a zone on sale"},
    {"NewZoneInShopTooEarly", {{R"(<Level Music="_agency.ogg")", R"(<Level Music="_agency.ogg" NewZoneInShop="20")"}}, {},
     "level 0: NewZoneInShop 20 is sold only from level 2"},
    {"SkillsAfterAMiniGame",
     {{R"(<Level Music="_agency.ogg")", R"(<Level Music="_agency.ogg" NeedUpgrade="True" MiniGame="Hidden1")"}},
     {},
     "level 0 has NeedUpgrade and the mini-game Hidden1 (its skills window never opens)"},
};

// Lets gtest name a failing case by its `name` instead of printing the struct's bytes.
void PrintTo(const FaultCase& f, std::ostream* os) { *os << f.name; }

class ShopContentFaults : public ShopContentCheckTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ShopContentFaults, AreNamedOnce) {
  const FaultCase& f = GetParam();
  ASSERT_TRUE(Load(Scene(f.edits)));
  TShopContent c = ShopContentOf(game_);
  // Price rows are added after reading, since they do not come from the scene text.
  for (const TZonePrice& p : f.extraPrices) c.Prices.emplace_back(p.ZoneID, p.Value);
  EXPECT_EQ(Findings(c), Texts{f.finding});
}

// The test names come from `name`, so each name must be unique and usable as a gtest identifier.
INSTANTIATE_TEST_SUITE_P(Shop, ShopContentFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The shipped episode --------------------------------------------------------------

namespace fs = std::filesystem;

// The names of every object of the built interface.
std::set<std::string> InterfaceNames(const fs::path& file) {
  // A load failure returns an empty set, which the caller's size assertion then catches.
  kav::TKavParser document;
  std::set<std::string> names;
  if (!document.LoadFromFile(file.string())) return names;
  // This is an iterative depth-first walk with an explicit stack. Every child is queued for its
  // own children and also checked itself; the root document is never checked as a tag.
  std::vector<const kav::TKavXMLTag*> stack = {&document};
  while (!stack.empty()) {
    const kav::TKavXMLTag* tag = stack.back();
    stack.pop_back();
    for (const auto& child : tag->Tags) {
      stack.push_back(child.get());
      const kav::TKavParserAttribute* n = child->GetAttributeByName("n");
      // An object's name is the trimmed text of a `<p n="Name">` tag at any depth.
      if (child->Name == "p" && n != nullptr && n->Value == "Name") names.insert(kav::TrimCopy(child->Text));
    }
  }
  return names;
}

class ShippedShop : public EpisodeFixture {
 protected:
  void SetUp() override {
    const fs::path game = TAVORIN_GAME_DIR;
    // Without a built game folder the suite is skipped, not failed.
    if (!fs::exists(game / "Data/XMLS_Levels/Scene1.xml")) GTEST_SKIP() << "no built game folder at " << game;
    // The trailing slash lets paths be joined to GameDir by plain concatenation.
    files_.GameDir = game.string() + "/";
    std::vector<std::string> paths;
    // Every regular file under the game folder is indexed, including files in subfolders.
    for (const auto& entry : fs::recursive_directory_iterator(game))
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
    files_.IndexFolder(paths);
    LoadShippedCatalogue();
    ui_.Names = InterfaceNames(game / "Data/Scripts/Tavorin.li");
    // This guards against an unreadable or wrong interface file, which would otherwise report
    // every caption as missing.
    ASSERT_GT(ui_.Names.size(), 100u) << "the interface was read";
    ASSERT_TRUE(game_.LoadEpisod("Scene1.xml"));
  }
};

TEST_F(ShippedShop, HasNoFault) {
  const TShopContent c = ShopContentOf(game_);
  EXPECT_EQ(c.Levels.size(), 4u);
  EXPECT_EQ(ShopContentFindings(c, [this](const std::string& name) { return ui_.HasObject(name); }), Texts{});
}

// What each day's shop sells to a player who bought nothing but owns what the levels
// gave away: a comfort seat and the bucket (recommended, in that order) on the second
// day, the cleaner and the first course on the third, the next levels of each after
// their first, and never the film set the third day gives away.
TEST_F(ShippedShop, SellsEachDayWhatItNeeds) {
  const TShopContent c = ShopContentOf(game_);
  auto offers = [&c](int level, const std::vector<std::int32_t>& owned) {
    return tavorin::test::OffersAt(c, level, owned);
  };
  // The owned lists start from the episode's own StartZones, so they follow whatever the shipped
  // scene gives away at the start.
  const std::vector<std::int32_t> start = game_.Episod.StartZones;
  EXPECT_EQ(game_.Episod.Recommendation, (std::vector<std::int32_t>{35, 251}));
  // withDuo also owns zone 31; only the level 3 day uses it.
  std::vector<std::int32_t> withDuo = start;
  withDuo.push_back(31);
  struct Day {
    int level;
    std::vector<std::int32_t> owned;
    std::vector<std::int32_t> offers;  // in zone order
  };
  // Level 0 sells nothing. Each later day keeps the earlier offers and adds more, listed in zone
  // order and not in the order they appear.
  const Day days[] = {
      {0, start, {}},
      {1, start, {35, 21, 251}},
      {2, start, {35, 21, 41, 251, 111, 201}},
      {3, withDuo, {35, 21, 41, 251, 110, 111, 201}},
  };
  for (const Day& d : days) EXPECT_EQ(offers(d.level, d.owned), d.offers) << "level " << d.level;
  std::vector<std::int32_t> bought = withDuo;
  // Buying 35, 111 and 201 swaps each for its next level (36, 112, 202) at the same place in the
  // list, because offers follow zone order.
  for (std::int32_t id : {35, 111, 201}) bought.push_back(id);
  EXPECT_EQ(offers(3, bought), (std::vector<std::int32_t>{36, 21, 41, 251, 110, 112, 202}));
  // Owning 202 as well replaces it with 203, the next step of the same chain.
  bought.push_back(202);
  EXPECT_EQ(offers(3, bought), (std::vector<std::int32_t>{36, 21, 41, 251, 110, 112, 203}));
  ASSERT_EQ(c.Levels.size(), 4u);
  // Across the four shipped levels, only level 1 names a NewZoneInShop (251), and only level 2 has
  // NeedUpgrade.
  for (std::size_t level = 0; level < c.Levels.size(); ++level) {
    EXPECT_EQ(c.Levels[level].NewZoneInShop, level == 1 ? 251 : -1) << "level " << level;
    EXPECT_EQ(c.Levels[level].NeedUpgrade, level == 2) << "level " << level;
  }
}

}  // namespace
}  // namespace episode_test
