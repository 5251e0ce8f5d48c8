// Finding content files on disk by bare name, as the content names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/ResourceLookup.h"

namespace {

namespace fs = std::filesystem;

class ResourceLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix gives each test run its own tree, so runs that happen at the same time do
    // not share files.
    root_ = fs::temp_directory_path() / ("tavorin-lookup-" + std::to_string(std::random_device{}()));
    for (const char* file : {"Data/Scripts/Tavorin.li", "Data/Pictures/Title/title.jpg", "Data/Pictures/Interface/Button.png",
                             "Data/Pictures/Title/Button.png", "Data/Sounds/Click.ogg", "Readme.txt"}) {
      fs::create_directories((root_ / file).parent_path());
      // Each file holds a single byte, because only the names and folders matter to the lookups.
      std::ofstream(root_ / file) << "x";
    }
    // The trailing "/" lets expected paths be built as folder_ plus a relative path.
    folder_ = root_.string() + "/";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  std::string folder_;
};

TEST_F(ResourceLookupTest, FullPathListFindsBareNamesWithoutRegardToCase) {
  const std::vector<std::string> list = CreateFullPathStringList(folder_);
  EXPECT_EQ(list.size(), 6u);
  struct Case {
    const char* name;
    const char* found;  // relative to the root; empty: none
  };
  // Button.png exists in two folders, and these cases expect the Interface one. Folder names and
  // the empty name must give an empty result.
  const Case cases[] = {
      {"Tavorin.li", "Data/Scripts/Tavorin.li"},
      {"TITLE.JPG", "Data/Pictures/Title/title.jpg"},
      {"button.png", "Data/Pictures/Interface/Button.png"},  // the first in listing order
      {"Missing.png", ""},
      {"Scripts", ""},  // folders are not files
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindInFullPathList(list, c.name), *c.found ? folder_ + c.found : std::string()) << c.name;
  // A folder that does not exist gives an empty list instead of a failure.
  EXPECT_TRUE(CreateFullPathStringList(folder_ + "NoSuchFolder/").empty());
}

TEST_F(ResourceLookupTest, FindFileInFolderSearchesTheTree) {
  std::string path;
  EXPECT_TRUE(FindFileInFolder(folder_, "Readme.txt", path));
  EXPECT_EQ(path, folder_ + "Readme.txt");
  // Without the trailing "/", the found path must still match folder_ plus the relative path.
  EXPECT_TRUE(FindFileInFolder(root_.string(), "click.OGG", path));  // no trailing "/", any case
  EXPECT_EQ(path, folder_ + "Data/Sounds/Click.ogg");
  EXPECT_TRUE(FindFileInFolder(folder_, "Button.png", path));
  EXPECT_EQ(path, folder_ + "Data/Pictures/Interface/Button.png");
  // This marker lets the check at the end show that no failed lookup below wrote to `path`.
  path = "untouched";
  EXPECT_FALSE(FindFileInFolder(folder_, "Nowhere.png", path));
  EXPECT_FALSE(FindFileInFolder(folder_, "", path));
  // A name from content with a folder part never reaches outside the folder.
  for (const char* outside : {"Data/Sounds/Click.ogg", "Data/../Readme.txt", "..\\Readme.txt"})
    EXPECT_FALSE(FindFileInFolder(folder_, outside, path)) << outside;
  EXPECT_EQ(path, "untouched");
}

}  // namespace
