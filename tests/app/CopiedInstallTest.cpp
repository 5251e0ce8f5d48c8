// The copied installation that tests of changed and damaged content run the program
// from: files are replaced and added in the copy only, the copy's archive is packed
// again from its game folder, and the program started from the copy reads the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/KavMemoryStream.h"
#include "engine/render/FileFolder.h"
#include "tests/app/ProgramRunSupport.h"

namespace {

namespace fs = std::filesystem;

// The bytes of an archive entry; "(none)" when the archive has no such entry.
std::string Entry(const fs::path& archive, const std::string& name) {
  kav::TFileFolder folder(archive.string());
  kav::TKavMemoryStream* stream = folder.GetFileStream(name);
  return stream == nullptr ? "(none)" : stream->Bytes;
}

class CopiedInstallRun : public ProgramRunTest {};

TEST_F(CopiedInstallRun, FilesAreChangedInTheCopyOnlyAndItsArchiveIsPackedAgain) {
  auto copy = CopyInstallation();
  ASSERT_EQ(copy->Error(), "");
  EXPECT_TRUE(copy->Root().string().rfind(TAVORIN_TEST_OUTPUT_DIR, 0) == 0) << "inside the build tree";
  const fs::path shippedArchive = fs::path(TAVORIN_EXE).parent_path() / "game.zxc";
  const std::string shippedTemplate = copy->ReadGameFile("PlayersTemplate.xml");
  ASSERT_NE(shippedTemplate, "");
  EXPECT_EQ(copy->FindGameFile("playerstemplate.XML"), copy->FindGameFile("PlayersTemplate.xml")) << "any case";
  EXPECT_FALSE(copy->Stale());

  const std::string changed = std::regex_replace(shippedTemplate, std::regex("Default=\"-1\""), "Default=\"7 8\"");
  ASSERT_NE(changed, shippedTemplate);
  const fs::path replaced = copy->PutGameFile("PlayersTemplate.xml", changed);
  EXPECT_EQ(replaced.parent_path().filename(), "Scripts") << "replaced where it lies";
  const fs::path added = copy->PutGameFile("CopyMarker.txt", "marker");
  EXPECT_EQ(added, copy->GameFolder() / "Data" / "CopyMarker.txt");
  EXPECT_TRUE(copy->Stale());
  EXPECT_EQ(Entry(copy->Archive(), "CopyMarker.txt"), "(none)") << "not packed yet";

  std::string output;
  ASSERT_TRUE(copy->Repack(&output)) << output;
  EXPECT_FALSE(copy->Stale());
  EXPECT_EQ(Entry(copy->Archive(), "CopyMarker.txt"), "marker");
  EXPECT_EQ(Entry(copy->Archive(), "PlayersTemplate.xml"), changed);
  // The build's own files are as they were.
  EXPECT_EQ(Entry(shippedArchive, "CopyMarker.txt"), "(none)");
  EXPECT_EQ(Entry(shippedArchive, "PlayersTemplate.xml"), shippedTemplate);
  EXPECT_EQ(kav::test::ReadAll((fs::path(TAVORIN_GAME_DIR) / "Data" / "Scripts" / "PlayersTemplate.xml").string()),
            shippedTemplate);

  EXPECT_TRUE(copy->RemoveGameFile("CopyMarker.txt"));
  EXPECT_FALSE(copy->RemoveGameFile("CopyMarker.txt"));
  EXPECT_TRUE(copy->Stale());

  const fs::path root = copy->Root();
  copy.reset();
  EXPECT_FALSE(fs::exists(root)) << "the copy goes with the object";
}

TEST_F(CopiedInstallRun, TheProgramStartedFromTheCopyReadsTheCopy) {
  const auto copy = CopyInstallation();
  ASSERT_EQ(copy->Error(), "");
  // A template that lacks one value the program needs: the program says so, and goes on.
  const std::string shippedTemplate = copy->ReadGameFile("PlayersTemplate.xml");
  const std::string withoutLoss =
      std::regex_replace(shippedTemplate, std::regex("  <Property Type=\"INTEGER\" Name=\"Loss\"[^\n]*\n"), "");
  ASSERT_NE(withoutLoss, shippedTemplate);
  copy->PutGameFile("PlayersTemplate.xml", withoutLoss);

  ASSERT_EQ(Run(*copy, "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_EXIT_AT_TITLE=1"), 0) << Output();
  EXPECT_FALSE(copy->Stale()) << "packed before the run";
  std::string log = Log();
  EXPECT_NE(log.find("PlayersTemplate.xml does not declare Loss"), std::string::npos) << log;
  EXPECT_NE(log.find("LoadSceneTimerProc(90)"), std::string::npos) << log;
  EXPECT_NE(log.find("TKavGameEngine.AppIdle - the first frame"), std::string::npos) << "the title was shown\n"
                                                                                      << log;
  EXPECT_NE(log.find("[ Errors : 0 ,"), std::string::npos) << log;

  // A file beside the executable: the parameters the log's detail level comes from.
  const std::string params = kav::test::ReadAll((copy->Bin() / "GameParams.xml").string());
  const std::string outOfRange = std::regex_replace(params, std::regex("<DetalizationMode>3<"), "<DetalizationMode>7<");
  ASSERT_NE(outOfRange, params);
  copy->PutBinFile("GameParams.xml", outOfRange);
  ASSERT_EQ(Run(*copy, "SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 TAVORIN_EXIT_AT_TITLE=1"), 0) << Output();
  log = Log();
  EXPECT_NE(log.find("DetalizationMode 7 is outside 1..3; using 2"), std::string::npos) << log;
  EXPECT_EQ(log.find("LoadSceneTimerProc(90)"), std::string::npos) << "no hints at detail level 2\n" << log;
}

}  // namespace
