// The content check: the game's own interface file and language files when the game
// folder holds them, and fixtures that show the check passes clean content and
// reports every kind of fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "engine/render/PngWriter.h"
#include "tests/engine/ui/ContentCheck.h"
#include "tests/engine/ui/UiFixtureFont.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

namespace fs = std::filesystem;

// Returns true when at least one line holds `part` anywhere inside it, so the tests can match a
// report entry by a fragment without its prefix; an empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Collects the `.lng` regular files directly inside `folder`, without descending into subfolders,
// and returns them sorted by path; a folder that does not exist gives an empty list.
std::vector<fs::path> LanguageFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable folder from throwing, so a fixture
  // without a `lng` folder simply checks no languages.
  if (!fs::is_directory(folder, ec)) return files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".lng") files.push_back(entry.path());
  // Directory iteration order is unspecified, so sorting keeps the order of the language checks
  // and their report lines the same on every platform.
  std::sort(files.begin(), files.end());
  return files;
}

// Writes a w x h PNG of uniform grey (180 in each channel) with full alpha under Data/Pictures;
// the empty Write supplies the path that WritePng then fills.
void WritePicture(const TempFolder& folder, const std::string& name, int w, int h) {
  // The width is cast to size_t before multiplying, so the byte count is computed without int
  // overflow.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3, 180), alpha(rgb.size(), 255);
  const std::string path = folder.Write("Data/Pictures/" + name, "");
  // A fatal assertion inside a void helper only returns from the helper, so the calling test goes
  // on after a failed write.
  ASSERT_TRUE(WritePng(path, w, h, rgb.data(), alpha.data()));
}

// A game folder: the fixture's files, the pictures it names and its font.
void MakeGameFolder(const TempFolder& folder, const std::string& fixture, const std::vector<std::string>& pictures) {
  // Copies every regular file of the fixture tree into the temporary folder at the same relative
  // path, so the fixture's layout becomes the game folder's layout.
  for (const auto& entry : fs::recursive_directory_iterator(DataPath(fixture)))
    if (entry.is_regular_file())
      folder.Write(fs::relative(entry.path(), DataPath(fixture)).string(), ReadAll(entry.path().string()));
  for (const std::string& p : pictures) WritePicture(folder, p, 40, 20);
  // Builds the fixture font in a local engine only to obtain its glyph sheet, which is then
  // written as a PNG beside an XML description so the check finds the font "KavUnicode" in
  // Data/Fonts.
  TKavSurfaceEngine surfaces;
  TKavFontEngine fonts;
  MakeFixtureFont(surfaces, fonts, "KavUnicode", "KavUnicode.png");
  const TKavSurface* sheet = surfaces.GetSurface("KavUnicode.png");
  const std::string sheetPath = folder.Write("Data/Fonts/KavUnicode.png", "");
  ASSERT_TRUE(WritePng(sheetPath, sheet->Width, sheet->Height, sheet->Pixels.data(), sheet->Alpha.data()));
  // The description carries the name, the fixture's line height, the sheet's file name and the
  // fixture's metrics string.
  folder.Write("Data/Fonts/KavUnicode.xml", "<KavFont Name=\"KavUnicode\" Height=\"" + std::to_string(kFixtureHeight) +
                                                "\" Picture=\"KavUnicode.png\" Metrics=\"" + FixtureFontMetrics() +
                                                "\"/>");
}

// The pictures written into the clean fixture's folder; CleanFixturePasses expects no failure with
// exactly these present.
const std::vector<std::string> kPictures = {"TitleBack.png", "Button.png", "ButtonOn.png", "ButtonDown.png",
                                            "OptionsBack.png", "Box.png", "BoxOn.png"};

// Runs the check on the real game folder and the language files beside the executable; it is
// skipped when FindFile finds no Tavorin.li, and RegisteredHandlers stays unset.
TEST(ContentCheck, TheGamesInterfaceAndLanguageFiles) {
  const fs::path game = TAVORIN_GAME_DIR;
  const std::optional<fs::path> interfaceFile = FindFile(game, "Tavorin.li");
  if (!interfaceFile) GTEST_SKIP() << "the game folder " << game << " holds no Tavorin.li yet";
  TContentInput input;
  input.GameDir = game;
  input.InterfaceFile = *interfaceFile;
  input.LanguageFiles = LanguageFiles(fs::path(TAVORIN_BIN_DIR) / "lng");
  // The application's handler table is not wired into this check yet: the handlers
  // the scripts name are listed, not compared.
  const TContentReport report = CheckContent(input);
  // Streaming the full report text makes a failure show every fault found, not only the flag.
  EXPECT_FALSE(report.Failed()) << report.Text();
  // A positive window count shows the interface really loaded, so a pass is not an empty one.
  EXPECT_GT(report.Windows, 0);
  std::cout << report.HandlersNamed.size() << " handler references, " << report.EffectsNamed.size()
            << " window effects named\n";
}

TEST(ContentCheck, CleanFixturePasses) {
  TempFolder folder;
  MakeGameFolder(folder, "content", kPictures);
  TContentInput input;
  input.GameDir = folder.Path();
  input.InterfaceFile = folder.Path() / "Tavorin.li";
  input.LanguageFiles = LanguageFiles(folder.Path() / "lng");
  // One registered name for each of the four handlers the clean scripts reference, so none is
  // reported unregistered.
  input.RegisteredHandlers = std::vector<std::string>{"WTitle_BPlay_MouseUp", "WOptions_CBSound_MouseUp",
                                                      "WOptions_BOk_MouseUp", "WDialog_RLText_Link"};
  const TContentReport report = CheckContent(input);
  EXPECT_FALSE(report.Failed()) << report.Text();
  EXPECT_EQ(report.Windows, 9);  // three windows, with the interface and each of two languages
  EXPECT_EQ(report.HandlersNamed.size(), 4u);
  EXPECT_EQ(report.EffectsNamed, std::vector<std::string>{"efWindowOpen"});
}

// The first half checks the clean fixture with no language files and two registered names; the
// second half checks the broken fixture with nothing registered and none of its pictures written.
TEST(ContentCheck, ReportsEveryKindOfFault) {
  TempFolder folder;
  MakeGameFolder(folder, "content", kPictures);
  TContentInput input;
  input.GameDir = folder.Path();
  input.InterfaceFile = folder.Path() / "Tavorin.li";
  // "Mouseup" differs only in letter case from the script's "MouseUp", which drives the "did you
  // mean" suggestion.
  input.RegisteredHandlers = std::vector<std::string>{"WTitle_BPlay_Mouseup", "WOptions_CBSound_MouseUp"};
  const TContentReport clean = CheckContent(input);
  // Four handlers are named and only "WOptions_CBSound_MouseUp" matches exactly, so 4 - 1 = 3 are
  // unregistered.
  EXPECT_EQ(clean.UnregisteredHandlers.size(), 3u);
  EXPECT_TRUE(Contains(clean.UnregisteredHandlers,
                       "WTitle_BPlay.OnMouseUp: ExecMethod names the unregistered handler \"WTitle_BPlay_MouseUp\" "
                       "(did you mean \"WTitle_BPlay_Mouseup\"?)"));

  TempFolder broken;
  // No pictures are passed, so every picture the broken interface names is missing from the
  // folder.
  MakeGameFolder(broken, "content-broken", {});
  input.GameDir = broken.Path();
  input.InterfaceFile = broken.Path() / "Tavorin.li";
  input.LanguageFiles = LanguageFiles(broken.Path() / "lng");
  // The earlier registered names are cleared, so every handler the broken scripts name is
  // unregistered.
  input.RegisteredHandlers = std::vector<std::string>{};
  const TContentReport report = CheckContent(input);
  const std::string text = report.Text();
  EXPECT_TRUE(Contains(report.MissingPictures, "MissingBack.png")) << text;
  EXPECT_TRUE(Contains(report.MissingFonts, "NoSuchFont")) << text;
  EXPECT_TRUE(Contains(report.UnregisteredHandlers, "\"WMain_BOk_MouseUp\"")) << text;
  EXPECT_TRUE(Contains(report.Problems, "missing object \"WMain_BOK\" (did you mean \"WMain_BOk\"?)")) << text;
  EXPECT_TRUE(Contains(report.Problems, "missing window \"Woptions\" (did you mean \"WOptions\"?)")) << text;
  EXPECT_TRUE(Contains(report.Problems, "WMain_BOk.OnMouseMove: text after the last \";\" is no command")) << text;
  EXPECT_TRUE(Contains(report.Problems, "WMain_LStray: ParentName \"WMian\" is no window")) << text;
  EXPECT_TRUE(Contains(report.Problems, "class \"TKavGadget\" is not registered")) << text;
  EXPECT_TRUE(Contains(report.Problems, "enu_10.lng: missing object \"WMain_Bok\" (did you mean \"WMain_BOk\"?)"))
      << text;
  EXPECT_TRUE(Contains(report.Problems, "enu_10.lng: \"WMain_BOk\" has no property \"Captoin\"")) << text;
  // LogLines holds what was logged while loading, here the non-numeric value "wide" given for
  // WOptions.Left.
  EXPECT_TRUE(Contains(report.LogLines, "[Name:WOptions] [Property:Left] [Value:wide]")) << text;
  EXPECT_TRUE(report.Failed());
}

}  // namespace
}  // namespace kav::test
