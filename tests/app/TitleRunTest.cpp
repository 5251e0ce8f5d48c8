// The real program on the real content, driven like a player through replayed input
// (TAVORIN_INPUT): the name prompt of a first start, the player list, the options
// window with the language switch, quitting, and the window losing and regaining the
// focus. Every run must end cleanly with no error line in its log.
//
// Screen positions used below (800 x 600, windows centred):
//   title:   Change Player (133, 480), Options (665, 418)
//   players: window at (130, 70); New (240, 416), Rename (400, 416), Delete (560, 416)
//   options: window at (130, 70); music slider y 186, sound slider y 240, x 350..610;
//            Language (540, 338); language window at (190, 170): English (410, 264),
//            German (410, 306)
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/PngWriter.h"
#include "tests/app/ProgramRunSupport.h"
#include "tests/app/RunLogAndScreen.h"

namespace {

namespace fs = std::filesystem;

// The text of the player state of that name in Players.dat, empty when absent.
std::string PlayerState(const std::string& players, const std::string& name) {
  const std::size_t a = players.find("<State Name=\"" + name + "\">");
  if (a == std::string::npos) return {};
  return players.substr(a, players.find("</State>", a) - a);
}

class TitleRun : public ProgramRunTest {
 protected:
  std::string Shot(const std::string& name) const { return Path(name); }

  // Runs the program on `script` with the user folder the test has so far; the log.
  std::string Play(const std::string& script) {
    std::ofstream(Path("input.txt")) << script;
    exitCode_ = Run("SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= "
                    "TAVORIN_EXIT_AFTER_MS=120000 TAVORIN_INPUT='" + Path("input.txt") + "'");
    return Log();
  }
  // A clean run: exit 0, the log's footer with no error, every expectation met.
  void ExpectClean(const std::string& log) {
    EXPECT_EQ(exitCode_, 0) << Output();
    EXPECT_NE(log.find("[ Errors : 0 ,"), std::string::npos) << log;
    EXPECT_EQ(log.find("TAVORIN_EXIT_AFTER_MS has passed"), std::string::npos) << "the script did not finish the run";
    EXPECT_EQ(log.find(", not W"), std::string::npos) << "a window was not where the script expected it\n" << log;
  }

  int exitCode_ = -1;
};

// "NNNN expect WName" lines and actions, spaced so that each sees the previous one's
// result. The name prompt opens two seconds after the title appears.
constexpr const char* kFirstName =
    "2600 expect WYourName\n"
    "2700 text   \n"
    "2800 key 13\n"
    "2900 expect WYourName\n"  // only spaces: nothing happens
    "3000 text Anna\n"
    "3100 key 13\n"
    "3200 expect WTitle\n";

TEST_F(TitleRun, AFirstStartAsksForANameAndCreatesThePlayer) {
  const std::string log = Play(std::string(kFirstName) + "3300 snapshot " + Shot("title.png") + "\n3400 quit\n");
  ExpectClean(log);
  const std::string players = UserFile("Players.dat");
  const std::string anna = PlayerState(players, "Anna");
  ASSERT_FALSE(anna.empty()) << players;
  EXPECT_EQ(TagValue(anna, "Player_id"), "1");
  EXPECT_EQ(TagValue(UserFile("options.cfg"), "Player_id"), "2") << "the next free id";
  // The second start goes straight to the title with Anna: no prompt.
  const std::string again = Play("2600 expect WTitle\n2700 quit\n");
  ExpectClean(again);
}

// After the first name: the player list, a new player "Bert", then Rename with Bert
// selected.
constexpr const char* kAddBertAndOpenRename =
    "3300 click 133 480\n"
    "3500 expect WChangePlayer\n"
    "3600 click 240 416\n"
    "3800 expect WNewPlayer\n"
    "3900 text Bert\n"
    "4000 key 13\n"
    "4200 expect WChangePlayer\n"
    "4300 click 400 416\n"
    "4500 expect WRenamePlayer\n";

TEST_F(TitleRun, ThePlayerListCreatesRenamesRefusesADuplicateAndDeletes) {
  const std::string log = Play(std::string(kFirstName) +
                               kAddBertAndOpenRename +
                               "4600 text J\xC3\xBCrgen\n"
                               "4700 key 13\n"
                               "4900 expect WChangePlayer\n"
                               "5000 click 240 416\n"
                               "5200 expect WNewPlayer\n"
                               "5300 text Anna\n"
                               "5400 key 13\n"
                               "5600 expect WNameExist\n"
                               "5700 key 13\n"
                               "5900 expect WNewPlayer\n"
                               "6000 key 27\n"
                               "6200 expect WChangePlayer\n"
                               "6300 snapshot " + Shot("players.png") + "\n"
                               // Deleting the current player makes the one before it current.
                               "6400 click 560 416\n"
                               "6600 expect WDelete\n"
                               "6700 key 13\n"
                               "6900 expect WChangePlayer\n"
                               // Deleting the last player asks for a new name at once.
                               "7000 click 560 416\n"
                               "7200 expect WDelete\n"
                               "7300 key 13\n"
                               "7500 expect WYourName\n"
                               "7600 text Dora\n"
                               "7700 key 13\n"
                               "7900 expect WChangePlayer\n"
                               "8000 key 27\n"
                               "8200 expect WTitle\n"
                               "8300 snapshot " + Shot("title-dora.png") + "\n"
                               "8400 quit\n");
  ExpectClean(log);
  const std::string players = UserFile("Players.dat");
  EXPECT_TRUE(PlayerState(players, "Anna").empty()) << players;
  EXPECT_TRUE(PlayerState(players, "Bert").empty()) << "renamed";
  EXPECT_TRUE(PlayerState(players, "J\xC3\xBCrgen").empty()) << "deleted";
  EXPECT_EQ(TagValue(PlayerState(players, "Dora"), "Player_id"), "3") << players;
  EXPECT_EQ(TagValue(UserFile("options.cfg"), "Player_id"), "4");
  EXPECT_NE(players.find("CurrentState=\"0\""), std::string::npos) << "Dora is current";
}

// The rename box opens holding the name, all of it selected, so End keeps it and a
// letter typed then adds to it; a taken name brings the same window as a new player's.
TEST_F(TitleRun, RenamingStartsFromTheNameAndRefusesATakenOne) {
  const std::string log = Play(std::string(kFirstName) +
                               kAddBertAndOpenRename +
                               "4600 key 35\n"
                               "4700 text a\n"
                               "4800 key 13\n"
                               "5000 expect WChangePlayer\n"
                               "5100 click 400 416\n"
                               "5300 expect WRenamePlayer\n"
                               "5400 text Anna\n"
                               "5500 key 13\n"
                               "5700 expect WNameExist\n"
                               "5800 key 13\n"
                               "6000 expect WRenamePlayer\n"
                               "6100 key 27\n"
                               "6300 expect WChangePlayer\n"
                               "6400 key 27\n"
                               "6600 expect WTitle\n"
                               "6700 quit\n");
  ExpectClean(log);
  const std::string players = UserFile("Players.dat");
  EXPECT_EQ(TagValue(PlayerState(players, "Anna"), "Player_id"), "1") << players;
  EXPECT_EQ(TagValue(PlayerState(players, "Berta"), "Player_id"), "2") << players;
  EXPECT_TRUE(PlayerState(players, "Bert").empty()) << "renamed";
  EXPECT_EQ(players.find("<State Name=\"Anna\">"), players.rfind("<State Name=\"Anna\">")) << "one Anna";
}

// A folder where the players file should be: the log says the file cannot be read and
// why, not that it is incorrect, and the game still asks for a name.
TEST_F(TitleRun, AFolderInPlaceOfThePlayersFileIsLoggedAsUnreadable) {
  fs::create_directories(User() / "Players.dat");
  const std::string log = Play("2600 expect WYourName\n2700 quit\n");
  EXPECT_EQ(exitCode_, 0) << Output();
  EXPECT_NE(log.find("Players.dat) File cannot be read: a folder is in its place"), std::string::npos) << log;
  EXPECT_EQ(log.find("File not correct"), std::string::npos) << log;
  EXPECT_EQ(log.find(", not W"), std::string::npos) << log;
}

// Pixels of a rectangle of a snapshot, as RGB bytes.
std::string Crop(const std::string& path, int left, int top, int width, int height) {
  int w = 0, h = 0;
  std::string rgb, alpha;
  if (!kav::ReadPngForTest(path, w, h, rgb, alpha)) return "(unreadable " + path + ")";
  std::string out;
  for (int y = top; y < top + height && y < h; ++y)
    out += rgb.substr(static_cast<std::size_t>((y * w + left) * 3), static_cast<std::size_t>(width * 3));
  return out;
}

TEST_F(TitleRun, TheOptionsChangeBothVolumesAndSwitchTheLanguageAndBack) {
  Play(std::string(kFirstName) + "3300 quit\n");
  const std::string optionsBefore = UserFile("options.cfg");
  // The mouse rests outside the window for every snapshot, so no button is lit.
  const std::string log = Play(
      "1500 click 665 418\n"
      "1700 expect WOptions\n"
      "1800 click 360 186\n"
      "1900 click 360 240\n"
      "2000 move 5 5\n"
      "2200 snapshot " + Shot("options-enu.png") + "\n"
      "2300 click 540 338\n"
      "2500 expect WLanguage\n"
      "2600 click 410 306\n"
      "2700 key 13\n"
      "2900 expect WOptions\n"
      "3000 move 5 5\n"
      "3200 snapshot " + Shot("options-deu.png") + "\n"
      "3300 click 540 338\n"
      "3500 expect WLanguage\n"
      "3600 click 410 264\n"
      "3700 key 13\n"
      "3900 expect WOptions\n"
      "4000 move 5 5\n"
      "4200 snapshot " + Shot("options-enu-again.png") + "\n"
      "4300 key 13\n"
      "4500 expect WTitle\n"
      "4600 quit\n");
  ExpectClean(log);
  const std::string options = UserFile("options.cfg");
  EXPECT_NE(TagValue(options, "MusicVolume"), TagValue(optionsBefore, "MusicVolume")) << options;
  EXPECT_NE(TagValue(options, "SoundVolume"), TagValue(optionsBefore, "SoundVolume")) << options;
  // The window's title and its two buttons: German differs, English comes back exactly.
  for (const auto& [left, top, width, height] : {std::array{250, 90, 300, 48}, std::array{230, 436, 340, 56}}) {
    const std::string english = Crop(Shot("options-enu.png"), left, top, width, height);
    EXPECT_NE(Crop(Shot("options-deu.png"), left, top, width, height), english) << "y " << top;
    EXPECT_EQ(Crop(Shot("options-enu-again.png"), left, top, width, height), english) << "y " << top;
  }
  EXPECT_NE(UserFile("settings.ini").find("LangStr=enu"), std::string::npos) << "the last choice is kept";
}

TEST_F(TitleRun, QuitAsksAndClosesTheProgramWithTheLogFooter) {
  const std::string log = Play(std::string(kFirstName) +
                               "3300 key 27\n"
                               "3500 expect WQuit\n"
                               "3600 key 27\n"
                               "3800 expect WTitle\n"
                               "3900 key 27\n"
                               "4100 expect WQuit\n"
                               "4200 key 13\n");
  ExpectClean(log);
  EXPECT_NE(log.find("TKavGameEngine.FormClose - Done"), std::string::npos);
  EXPECT_NE(log.find("[ Errors : 0 ,  Warnings : 0"), std::string::npos) << log;
}

}  // namespace

namespace {

TEST_F(TitleRun, TheFullScreenBoxChangesTheWindowModeOnOkAndTheNextStartKeepsIt) {
  Play(std::string(kFirstName) + "3300 quit\n");
  // Options, the full-screen box (220, 298), OK.
  const std::string toggle =
      "1500 click 665 418\n"
      "1700 expect WOptions\n"
      "1800 click 220 298\n"
      "1900 key 13\n"
      "2100 expect WTitle\n"
      "2200 quit\n";
  std::string log = Play(toggle);
  ExpectClean(log);
  EXPECT_NE(log.find("TKavGameEngine.ChangeWindowMode - Done"), std::string::npos) << log;
  EXPECT_EQ(TagValue(UserFile("options.cfg"), "FullScreenMode"), "1");
  log = Play(toggle);
  ExpectClean(log);
  EXPECT_NE(log.find("TKavGameEngine.ChangeWindowMode - Done"), std::string::npos) << log;
  EXPECT_EQ(TagValue(UserFile("options.cfg"), "FullScreenMode"), "0");
}

}  // namespace

// ---------------------------------------------------------------------------
// The focus lost and regained at the title

namespace {

using kav::test::FirstOutOfOrder;

// While the focus is away the script goes on (a check and a snapshot of the standing
// frame); "focus in" activates the window again and the title runs on. Both focus
// lines take the window's own focus path: the form's handler posts its message, and
// the message's procedure logs its name.
TEST_F(TitleRun, TheFocusLeavesAndComesBackWhileTheScriptGoesOn) {
  Play(std::string(kFirstName) + "3300 quit\n");  // Anna is there: no name prompt
  const std::string script = "1000 focus out\n"
                             "1200 expect WTitle\n"
                             "1300 snapshot " + Shot("inactive.png") + "\n"
                             "2500 focus in\n"
                             "2700 expect WTitle\n"
                             "2800 snapshot " + Shot("active-again.png") + "\n"
                             "2900 quit\n";
  const std::vector<std::string> order = {"TKavGameEngine.DeAppActivate - Done",
                                          "WM_DIRECTX_DE_ACTIVATEProc",
                                          "Input script line 2: the top window is WTitle",
                                          "Input script line 3: snapshot " + Shot("inactive.png"),
                                          "TKavGameEngine.AppActivate - Done",
                                          "WM_DIRECTX_ACTIVATEProc",
                                          "Input script line 5: the top window is WTitle",
                                          "Input script line 6: snapshot " + Shot("active-again.png")};
  const auto expectReplayed = [&](const std::string& log) {
    ExpectClean(log);
    EXPECT_EQ(FirstOutOfOrder(log, order), "") << log;
    for (const char* shot : {"inactive.png", "active-again.png"}) {
      EXPECT_GT(fs::exists(Shot(shot)) ? fs::file_size(Shot(shot)) : 0u, 0u) << shot;
      fs::remove(Shot(shot));
    }
  };
  // Real time, the exit hook as a safety net.
  expectReplayed(Play(script));
  // A fixed frame clock and no exit hook: only the script keeps the inactive loop
  // going (the shell's timeout ends a run that would wait for ever).
  fs::remove(User() / "Tavorin.log");
  std::ofstream(Path("input.txt")) << script;
  exitCode_ = Run("SDL_AUDIODRIVER=dummy TAVORIN_FAST_START=1 LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= "
                  "TAVORIN_FRAME_MS=20 TAVORIN_INPUT='" + Path("input.txt") + "' timeout 60");
  expectReplayed(Log());
}

}  // namespace
