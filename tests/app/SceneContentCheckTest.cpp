// The scene content check over every scene the game ships, and the check itself shown
// to catch each fault a scene author can make: the opening story with one fault put in,
// and language files with a caption missing or too long for the balloon.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/SceneContentCheck.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kav::test::ReadAll;
using kav::test::TSceneContentCheck;

// The game folder and the binary folder come from compile definitions.
const fs::path kGameDir = TAVORIN_GAME_DIR;
const fs::path kLanguages = fs::path(TAVORIN_BIN_DIR) / "lng";
constexpr const char* kStory = "Dialog_Story_1.xml";

// The two languages the shared check runs with; English comes first, so its world is the one that
// reads the scenes.
std::vector<fs::path> ShippedLanguages() { return {kLanguages / "enu_10.lng", kLanguages / "deu_10.lng"}; }

// Loading the interface in both languages takes a while: one check per test program.
TSceneContentCheck& ShippedCheck() {
  // A function-local static, built on first use and shared by every test here; since Check resets
  // the line count, MostCaptionLines must be read right after the Check it belongs to.
  static TSceneContentCheck check({kGameDir, ShippedLanguages()});
  return check;
}

std::string Story() { return ReadAll((kGameDir / "Data" / "Dialogs" / kStory).string()); }

// Puts each line on its own indented line, for readable failure output.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// Matches a substring, so an expected text only needs to be part of a problem line.
bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
  for (const std::string& p : problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

TEST(SceneContentCheck, EveryShippedSceneIsSound) {
  const std::vector<fs::path> scenes = kav::test::ShippedScenes(kGameDir);
  bool story = false;
  // The story must be among the shipped scenes, since the other tests build on it.
  for (const fs::path& scene : scenes) story = story || scene.filename() == kStory;
  ASSERT_TRUE(story) << "the game folder ships no " << kStory << " in Data/Dialogs";
  for (const fs::path& scene : scenes) {
    const std::vector<std::string> problems =
        ShippedCheck().Check(scene.filename().string(), ReadAll(scene.string()));
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    // Every shipped scene must measure at least one caption; otherwise MostCaptionLines stays 0.
    EXPECT_GT(ShippedCheck().MostCaptionLines(), 0) << scene << ": no caption was measured";
    RecordProperty(scene.filename().string() + " most balloon lines", ShippedCheck().MostCaptionLines());
  }
}

// One fault put into the opening story: each replacement's text must stand in the
// story (else the case no longer tests anything), and the check must name the fault.
struct TFault {
  const char* Name;
  // Each pair is applied once, in order, to the first occurrence left after the earlier pairs, so
  // listing the same pair twice changes two occurrences.
  std::vector<std::pair<std::string, std::string>> Replace;  // first occurrence of each
  // Part of the problem line the check must give for this fault.
  const char* Expected;
};

// Each replacement holds the story's exact text, so a change of spacing or attribute order in the
// story stops the test with an assertion instead of passing unnoticed.
const std::vector<TFault> kFaults = {
    {"root is not Dialog", {{"<Dialog>", "<Dlg>"}, {"</Dialog>", "</Dlg>"}}, "root is Dlg, not Dialog"},
    {"unknown element", {{"<StopSound FileName=\"Step\" Time=\"3100\"/>", "<StopSond FileName=\"Step\" Time=\"3100\"/>"}},
     "unknown element \"StopSond\""},
    {"no EndForSkip", {{"<EndForSkip/>", ""}}, "no EndForSkip"},
    {"skip button made after the first pause",
     {{"<CreateButton InterfaceObject=\"WGame_BSkip\" Visible=\"True\" Time=\"0\"/>", ""},
      {"<SendMessage ID=\"ShowMrak\" Time=\"0\"/>",
       "<CreateButton InterfaceObject=\"WGame_BSkip\" Visible=\"True\"/><SendMessage ID=\"ShowMrak\" Time=\"0\"/>"}},
     "before the first Pause"},
    {"untimed pause without a button", {{"<Pause Mouse=\"Left\"/>", "<Pause/>"}}, "no Mouse button"},
    {"untimed pause waiting for a fish", {{"<Pause Mouse=\"Left\"/>", "<Pause Mouse=\"Left\" SelectOnFish=\"2\"/>"}},
     "SelectOnFish is not -1"},
    {"untimed pause clicked off the screen",
     {{"<Pause Mouse=\"Left\"/>", "<Pause Mouse=\"Left\" MouseDownRect=\"820,0,900,600\"/>"}}, "not on the screen"},
    {"pattern without a value", {{"VCorner=\"TR\" VTime=\"1800\"", "VTime=\"1800\""}}, "does not supply VCorner"},
    {"pattern without a template", {{"<Pattern ID=\"Line\" VText=\"WDialogTexts_LStory1_05\"",
                                     "<Pattern ID=\"Lines\" VText=\"WDialogTexts_LStory1_05\""}},
     "has no template"},
    {"widget misspelt", {{"\"WGame_TFStandart\"", "\"WGame_TFStandard\""}}, "widget \"WGame_TFStandard\" does not exist"},
    {"caption label missing", {{"\"WDialogTexts_LStory1_05\"", "\"WDialogTexts_LStory1_55\""}},
     "caption label \"WDialogTexts_LStory1_55\" does not exist"},
    {"picture misspelt", {{"\"StoryStreet.jpg\"", "\"StoryStreet.jpeg\""}}, "picture \"StoryStreet.jpeg\""},
    {"animation frame missing", {{"StoryGranny_3.png:160", "StoryGranny_4.png:160"}},
     "animation frame \"StoryGranny_4.png\""},
    {"animation entry malformed", {{"StoryGranny_3.png:160;", "StoryGranny_3.png:fast;"}}, "malformed"},
    {"tail of no corner", {{"VCorner=\"RT\"", "VCorner=\"XX\""}}, "tail picture \"W_XX.png\""},
    {"effect misspelt", {{"<CreateEffect ID=\"Confetti\" FileName=\"efStoryConfetti.xml\"",
                          "<CreateEffect ID=\"Confetti\" FileName=\"efStoryConfeti.xml\""}},
     "effect file \"efStoryConfeti.xml\""},
    {"sound event misspelt", {{"\"DoorOpen\"", "\"DoorOpne\""}}, "sound event \"DoorOpne\""},
    {"music misspelt", {{"\"_agency.ogg\"", "\"_agencies.ogg\""}}, "music \"_agencies.ogg\""},
    {"music as the first command",
     {{"<CreateButton InterfaceObject", "<PlayMusic FileName=\"_agency.ogg\"/><CreateButton InterfaceObject"}},
     "PlayMusic as the first command"},
    {"skip button left shown", {{"<ChangeInterfaceObject InterfaceObject=\"WGame_BSkip\" Visible=\"False\" Time=\"0\"/>", ""}},
     "widget WGame_BSkip is shown but not hidden again"},
    {"menu button left hidden", {{"<ChangeInterfaceObject InterfaceObject=\"WGame_BMenu\" Visible=\"True\" Time=\"0\"/>", ""}},
     "widget WGame_BMenu is hidden but not shown again"},
    {"menu button hidden again at the end",
     {{"<ChangeInterfaceObject InterfaceObject=\"WGame_BMenu\" Visible=\"True\" Time=\"0\"/>",
       "<ChangeInterfaceObject InterfaceObject=\"WGame_BMenu\" Visible=\"True\" Time=\"0\"/>"
       "<ChangeInterfaceObject InterfaceObject=\"WGame_BMenu\" Visible=\"False\" Time=\"0\"/>"}},
     "widget WGame_BMenu is hidden but not shown again"},
    {"relief and light of different sizes",
     {{"FileName=\"StoryRelief.png\" BlikName=\"StorySpot.jpg\" Time=\"600\"",
       "FileName=\"StoryRelief.png\" BlikName=\"SpeechBalloon.png\" Time=\"600\""}},
     "not the same size"},
    {"bump deleted that was never made", {{"<DeleteBump FileName=\"StoryRelief.png\" BlikName=\"StorySpot.jpg\"",
                                           "<DeleteBump FileName=\"StoryRelief.png\" BlikName=\"StorySpot.png\""}},
     "which no CreateBump before it made"},
    {"heroine drawn onto no light", {{"ID=\"DrawPersInLigth\" BlikName=\"StorySpot.jpg\"", "ID=\"DrawPersInLigth\" BlikName=\"StoryStreet.jpg\""}},
     "which no CreateBump before it made"},
    {"periodic sound without interval", {{"Caption=\"Periodic\" ID=\"450\"", "Caption=\"Periodic\" ID=\"0\""}},
     "positive interval"},
    {"periodic sound with an empty interval", {{"Caption=\"Periodic\" ID=\"450\"", "Caption=\"Periodic\" ID=\"\""}},
     "positive interval"},
    {"unknown message", {{"<SendMessage ID=\"ShowMrak\" Time=\"100\"/>", "<SendMessage ID=\"ShowMark\" Time=\"100\"/>"}},
     "SendMessage \"ShowMark\""},
    {"story loses a command kind", {{"<DeleteEffect FileName=\"efStoryConfetti.xml\" Time=\"0\"/>", ""}},
     "no longer uses DeleteEffect"},
    {"story loses its animations", {{"AnimeFiles=\"", "Frames=\""}, {"AnimeFiles=\"", "Frames=\""}},
     "no longer uses an animation"},
    {"story loses its fades", {{"AlphaFrom=\"0\" AlphaTo=\"255\"", ""}, {"AlphaFrom=\"80\" AlphaTo=\"255\"", ""}},
     "no longer uses a fade"},
    {"story loses its restart of the confetti", {{"Type=\"Effect\"", ""}}, "no longer uses a restart of an effect"},
    {"a number that does not convert", {{"<Pause Time=\"2500\"/>", "<Pause Time=\"abc\"/>"}}, "reading it logs"},
};

TEST(SceneContentCheck, NamesEachFaultPutIntoTheStory) {
  const std::string story = Story();
  ASSERT_FALSE(story.empty());
  // The unchanged story's problems, used to show that each expected text comes from the fault and
  // is not already there.
  const std::vector<std::string> shipped = ShippedCheck().Check(kStory, story);
  for (const TFault& fault : kFaults) {
    SCOPED_TRACE(fault.Name);
    std::string text = story;
    for (const auto& [from, to] : fault.Replace) {
      const std::size_t at = text.find(from);
      // ASSERT returns from the whole test, so after one missing text the remaining faults go
      // unchecked; SCOPED_TRACE names the fault that failed.
      ASSERT_NE(at, std::string::npos) << "the story no longer holds " << from;
      text.replace(at, from.size(), to);
    }
    ASSERT_FALSE(Mentions(shipped, fault.Expected)) << "the shipped story already gives" << Joined(shipped);
    const std::vector<std::string> problems = ShippedCheck().Check(kStory, text);
    EXPECT_TRUE(Mentions(problems, fault.Expected)) << "expected \"" << fault.Expected << "\"; got" << Joined(problems);
  }
}

TEST(SceneContentCheck, NamesAFileCutInsideATag) {
  const std::string story = Story();
  const std::size_t at = story.find("<PlayMusic FileName=\"_ag");
  ASSERT_NE(at, std::string::npos);
  // "<PlayMusic FileName=\"_ag" is 24 characters, so the text ends right after "_ag", inside the
  // tag and without its closing.
  const std::vector<std::string> problems = ShippedCheck().Check(kStory, story.substr(0, at + 24));
  EXPECT_TRUE(Mentions(problems, "is cut short: the root Dialog is never closed")) << Joined(problems);
}

// A language file in the tests' output folder with the caption of `label` replaced
// (`caption` empty: the label's entry taken out).
fs::path LanguageWith(const fs::path& shipped, const std::string& label, const std::string& caption,
                      const std::string& folder) {
  std::string text = ReadAll(shipped.string());
  // Matches one object entry: any class, the Name p holding the label, then a Caption p with no
  // '<' in its text, with whitespace allowed between the tags.
  const std::regex entry("<o c=\"[^\"]*\">\\s*<p n=\"Name\">" + label + "</p>\\s*<p n=\"Caption\">[^<]*</p>\\s*</o>");
  std::smatch m;
  // An empty path tells the caller that the file has no such entry for the label.
  if (!std::regex_search(text, m, entry)) return {};
  // An empty caption removes the whole entry; otherwise the entry is rewritten on one line as a
  // rich label with the new caption.
  const std::string replaced = caption.empty() ? std::string()
                                               : "<o c=\"TKavRichLabel\"><p n=\"Name\">" + label +
                                                     "</p><p n=\"Caption\">" + caption + "</p></o>";
  text.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)), replaced);
  // Each folder name gets its own copy, so the "missing" and "long" files keep the shipped file
  // name without clashing.
  const fs::path out = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "SceneContentCheck" / folder / shipped.filename();
  kav::test::WriteAll(out.string(), text);
  return out;
}

TEST(SceneContentCheck, NamesACaptionMissingInOneLanguage) {
  const fs::path german = LanguageWith(kLanguages / "deu_10.lng", "WDialogTexts_LStory1_07", "", "missing");
  ASSERT_FALSE(german.empty()) << "deu_10.lng has no caption of WDialogTexts_LStory1_07";
  // Only the German file lacks the caption, while English stays as shipped and comes first, so the
  // scene is still read in the English world.
  TSceneContentCheck check({kGameDir, {kLanguages / "enu_10.lng", german}});
  const std::vector<std::string> problems = check.Check(kStory, Story());
  const std::vector<std::string> shipped = ShippedCheck().Check(kStory, Story());
  EXPECT_TRUE(Mentions(problems, "WDialogTexts_LStory1_07 has no caption in deu_10.lng")) << Joined(problems);
  // Exactly one problem more than the shipped story, because a missing caption skips measuring in
  // German and adds nothing else.
  EXPECT_EQ(problems.size(), shipped.size() + 1) << "only that caption is missing:" << Joined(problems);
}

TEST(SceneContentCheck, NamesACaptionTooLongForTheBalloon) {
  const std::string longLine =
      "Twenty years ago every star in town walked through that door, and every one of them stopped at the desk "
      "to sign the book, to pose for a photograph under the marquee and to tell me about the part they dreamed of.";
  const fs::path english = LanguageWith(kLanguages / "enu_10.lng", "WDialogTexts_LStory1_01", longLine, "long");
  ASSERT_FALSE(english.empty()) << "enu_10.lng has no caption of WDialogTexts_LStory1_01";
  // The changed English file comes first, so its world also reads the scene.
  TSceneContentCheck check({kGameDir, {english, kLanguages / "deu_10.lng"}});
  const std::vector<std::string> problems = check.Check(kStory, Story());
  // The shipped story has no caption that is too long, so any "takes" line here comes from the
  // longer text.
  EXPECT_FALSE(Mentions(ShippedCheck().Check(kStory, Story()), "takes"));
  EXPECT_TRUE(Mentions(problems, "caption WDialogTexts_LStory1_01 takes")) << Joined(problems);
  // The measured count reflects the long caption, above the limit of 4.
  EXPECT_GT(check.MostCaptionLines(), 4);
}

}  // namespace
