// A contact sheet of the heroine's pictures and the cups, loaded from the built game
// folder the way the game loads them (LoadPersPicture, ReLoadSurf), for a person to
// look at: "HeroineAndCups.png" in the tests' output folder. Every picture must be
// there at the size the content README gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/DebugFont.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"
#include "game/TGame.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSheet = "ContactSheet";
constexpr int kColumns = 8;
constexpr int kCellWidth = 112;
constexpr int kCellHeight = 180;  // the tallest picture (the outline, 160) and a label
constexpr int kLabelHeight = 12;

// The sizes the content README gives, by the start of a picture's name (first match;
// the map's figures by their end).
struct SizeRule {
  const char* prefix;
  int width, height;
};
constexpr SizeRule kSizes[] = {
    {"Rador_Face", 80, 80}, {"Rador", 64, 128}, {"SmallCup", 40, 48}, {"Cup", 100, 120}};

// The heroine's small figures on the map ("Rador_D1_map.png" ...).
constexpr SizeRule kMapFigure{"_map.png", 40, 60};

const SizeRule* RuleFor(const std::string& name) {
  const std::string suffix = kMapFigure.prefix;
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return &kMapFigure;
  for (const SizeRule& r : kSizes)
    if (name.rfind(r.prefix, 0) == 0) return &r;
  return nullptr;
}

class ContactSheet : public ::testing::Test {
 protected:
  ContactSheet() : log_(folder_.PathOf("test.log")) {
    files_.FromArchive = false;
    files_.GameDir = std::string(TAVORIN_GAME_DIR) + "/";
    for (const auto& e : fs::recursive_directory_iterator(TAVORIN_GAME_DIR))
      if (e.is_regular_file()) paths_.push_back(e.path().string());
    files_.IndexFolder(paths_);
    services_.Files = &files_;
    services_.Surfaces = &surfaces_;
    services_.Log = &kav::LogEngine();
    game_.Services = &services_;
  }

  // Every "Rador*.png" of the game folder, sorted.
  std::vector<std::string> HeroineFiles() const {
    std::vector<std::string> names;
    for (const std::string& p : paths_) {
      const std::string name = fs::path(p).filename().string();
      if (name.rfind("Rador", 0) == 0 && fs::path(name).extension() == ".png") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The pictures on a checkerboard (so that clear parts show), each labelled with its
  // name, written as a PNG.
  void WriteSheet(const std::vector<std::string>& names, const std::string& path) {
    const int rows = (static_cast<int>(names.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * kCellWidth, height = rows * kCellHeight;
    ASSERT_TRUE(surfaces_.CreateSurface(kSheet, width, height, "", false, 0));
    kav::TKavSurface& sheet = *surfaces_.GetSurface(kSheet);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t grey = ((x / 8 + y / 8) % 2) ? 150 : 110;
        std::fill_n(sheet.Row(y) + x * 3, 3, grey);
      }
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int cellX = static_cast<int>(i) % kColumns * kCellWidth;
      const int cellY = static_cast<int>(i) / kColumns * kCellHeight;
      const TGamePoint size = SurfaceSize(surfaces_, names[i]);
      surfaces_.Draw(names[i], kSheet, cellX + (kCellWidth - size.X) / 2, cellY + kLabelHeight);
      kav::DrawDebugText({sheet.Pixels.data(), width, height}, cellX + 2, cellY + 2, names[i], 0xFFFFFF, 1, false);
    }
    std::string error;
    ASSERT_TRUE(kav::WritePng(path, width, height, sheet.Pixels.data(), nullptr, &error)) << error;
  }

  kav::test::TempFolder folder_;
  kav::test::MarkedLog log_;
  std::vector<std::string> paths_;
  kav::TKavSurfaceEngine surfaces_;
  TGameFiles files_;
  TGameServices services_;
  TGame game_;
};

TEST_F(ContactSheet, OfTheHeroineAndTheCupsAtTheirSizes) {
  ASSERT_TRUE(game_.LoadPersons("Pers.xml", TGame::kCatalogueFolder));
  ASSERT_TRUE(game_.LoadCups("Cups.xml", TGame::kCatalogueFolder));
  const std::int32_t heroine = game_.FindPersTypeByName("Rador");
  ASSERT_GE(heroine, 0);
  game_.LoadPersPicture(heroine);
  game_.ReLoadSurf();

  // Her files, then what the game makes of them: the mirrored walk and the outline.
  std::vector<std::string> sheet = HeroineFiles();
  EXPECT_GE(sheet.size(), 30u);
  for (const std::string& name : sheet) files_.LoadPicture(surfaces_, name);
  for (const TAnimeFrame& f : game_.PersTypes[heroine].Anime[AnimeArray::kL]) sheet.push_back(f.Name);
  const std::string standing = game_.PersTypes[heroine].Picture;
  sheet.push_back(OutlineName(standing));
  ASSERT_EQ(game_.Cups.size(), 9u);
  for (const TCup& c : game_.Cups) sheet.push_back(c.Picture);
  for (const TCup& c : game_.Cups) sheet.push_back(c.SmallPicture);

  for (const std::string& name : sheet) {
    SCOPED_TRACE(name);
    const TGamePoint size = SurfaceSize(surfaces_, name);
    ASSERT_GT(size.X, 0) << "not loaded";
    TGamePoint expected{};
    if (name == OutlineName(standing)) {
      expected = SurfaceSize(surfaces_, standing);
      expected = {expected.X + kOutlineMargin, expected.Y + kOutlineMargin};
    } else {
      const SizeRule* rule = RuleFor(name);
      ASSERT_NE(rule, nullptr) << "no size known";
      expected = {rule->width, rule->height};
    }
    EXPECT_EQ(size.X, expected.X);
    EXPECT_EQ(size.Y, expected.Y);
  }
  EXPECT_EQ(log_.Lines('E'), std::vector<std::string>{});

  const std::string path = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/HeroineAndCups.png";
  WriteSheet(sheet, path);
  EXPECT_GT(fs::file_size(path), 0u);
}

}  // namespace
