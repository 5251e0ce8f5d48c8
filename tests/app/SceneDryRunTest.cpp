// Every shipped scene played headless on the real engines, straight through and skipped
// at each moment a player may press Skip: each run reaches AfterDialog with a quiet log,
// no repeating sound left queued and nothing the scene made left behind. Then the dry
// run itself is shown to catch a scene that leaves things behind or cannot be clicked on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/SceneDryRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kav::test::DryRunScene;
using kav::test::TDryRunReport;
using kav::test::TSkipMoment;

const fs::path kGameDir = TAVORIN_GAME_DIR;
const fs::path kEnglish = fs::path(TAVORIN_BIN_DIR) / "lng" / "enu_10.lng";
constexpr const char* kStory = "Dialog_Story_1.xml";

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kGameDir / "Data" / "Dialogs", ec))
    if (entry.path().extension() == ".xml") names.push_back(entry.path().filename().string());
  return names;
}

class SceneDryRun : public ::testing::TestWithParam<TSkipMoment> {};

TEST_P(SceneDryRun, EveryShippedSceneEndsCleanly) {
  const TSkipMoment moment = GetParam();
  const std::vector<std::string> scenes = SceneNames();
  ASSERT_FALSE(scenes.empty()) << "no scene in " << kGameDir / "Data" / "Dialogs";
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene + ", " + kav::test::SkipMomentName(moment));
    const TDryRunReport r = DryRunScene(kGameDir, kEnglish, scene, moment);
    EXPECT_TRUE(r.ReachedAfterDialog) << r.Text();
    EXPECT_TRUE(r.LastCommandRan) << r.Text();
    EXPECT_TRUE(r.LogFaults.empty()) << r.Text();
    EXPECT_TRUE(r.PeriodicLeft.empty()) << r.Text();
    EXPECT_TRUE(r.SurfacesLeft.empty()) << r.Text();
    EXPECT_TRUE(r.ListsLeft.empty()) << r.Text();
    EXPECT_TRUE(r.LeftAfterFree.empty()) << r.Text();
    if (moment == TSkipMoment::Never) {
      EXPECT_EQ(r.Clicks, r.UntimedPauses) << r.Text();
      continue;
    }
    ASSERT_TRUE(r.Skipped) << "the moment to skip never came: " << r.Text();
    ASSERT_GE(r.SkipIndex, 0) << r.Text();
    if (moment == TSkipMoment::DuringCleanUp)
      EXPECT_EQ(r.CurrentAfterSkip, r.CurrentBeforeSkip) << "a skip during the clean-up moved the scene: " << r.Text();
    else
      EXPECT_EQ(r.CurrentAfterSkip, r.SkipIndex) << r.Text();
  }
}

std::string MomentName(const ::testing::TestParamInfo<TSkipMoment>& info) {
  static const char* const kNames[] = {"Straight", "BeforeFirstPause", "WhileTyping", "AtLastLine", "DuringCleanUp"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Moments, SceneDryRun,
                         ::testing::Values(TSkipMoment::Never, TSkipMoment::BeforeFirstPause, TSkipMoment::WhileTyping,
                                           TSkipMoment::AtLastLine, TSkipMoment::DuringCleanUp),
                         MomentName);

// The opening story with one part of its clean-up taken out: the dry run must see what
// is left behind.
struct TBrokenCleanUp {
  const char* Name;
  std::string Remove;
  TSkipMoment Moment;
  std::vector<std::string> TDryRunReport::*Left;
};

TEST(SceneDryRunCatches, WhatABrokenCleanUpLeavesBehind) {
  const std::string story = kav::test::ReadAll((kGameDir / "Data" / "Dialogs" / kStory).string());
  const std::string cleanUp = "<EndForSkip/>";
  const TBrokenCleanUp cases[] = {
      {"the steps go on after a skip on the street", "<StopSound FileName=\"Step\" Time=\"0\"/>",
       TSkipMoment::BeforeFirstPause, &TDryRunReport::PeriodicLeft},
      {"the curtain's surfaces stay", "<DeleteBump FileName=\"StoryRelief.png\" BlikName=\"StorySpot.jpg\" Time=\"0\"/>",
       TSkipMoment::AtLastLine, &TDryRunReport::SurfacesLeft},
      {"the confetti's list stays", "<DeleteEffect FileName=\"efStoryConfetti.xml\" Time=\"0\"/>",
       TSkipMoment::AtLastLine, &TDryRunReport::ListsLeft},
  };
  for (const TBrokenCleanUp& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = story;
    const std::size_t at = text.find(c.Remove, text.find(cleanUp));
    ASSERT_NE(at, std::string::npos) << "the clean-up no longer holds " << c.Remove;
    text.erase(at, c.Remove.size());
    const TDryRunReport r = DryRunScene(kGameDir, kEnglish, kStory, c.Moment, text);
    EXPECT_TRUE(r.ReachedAfterDialog) << r.Text();
    ASSERT_TRUE(r.LastCommandRan) << r.Text();
    EXPECT_FALSE((r.*c.Left).empty()) << r.Text();
    // The scene's own freeing is the safety net behind the clean-up.
    EXPECT_TRUE(r.LeftAfterFree.empty()) << r.Text();
  }
}

TEST(SceneDryRunCatches, AScenePausedForAButtonNobodyPresses) {
  std::string text = kav::test::ReadAll((kGameDir / "Data" / "Dialogs" / kStory).string());
  const std::string pause = "<Pause Mouse=\"Left\"/>";
  const std::size_t at = text.find(pause);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, pause.size(), "<Pause Mouse=\"Middle\"/>");
  const TDryRunReport r = DryRunScene(kGameDir, kEnglish, kStory, TSkipMoment::Never, text, 20000);
  EXPECT_FALSE(r.ReachedAfterDialog) << r.Text();
  EXPECT_GE(r.Ms, 20000) << r.Text();
  EXPECT_GT(r.Clicks, 0) << "the dry run never clicked the stalled pause: " << r.Text();
}

}  // namespace
