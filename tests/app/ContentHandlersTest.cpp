// The game's windows against the main form: every handler a script of the generated
// interface or of a language file names must be one the form registers, so that no
// button of the game does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/TKavGameEngine.h"
#include "tests/engine/ui/ContentCheck.h"

namespace {

namespace fs = std::filesystem;

TEST(ContentHandlers, EveryHandlerTheWindowsNameIsRegisteredByTheMainForm) {
  TKavGameEngine form{TFormConfig{}};
  form.RegisterWidgetHandlers();
  kav::test::TContentInput input;
  input.GameDir = TAVORIN_GAME_DIR;
  input.InterfaceFile = fs::path(TAVORIN_GAME_DIR) / "Data" / "Scripts" / "Tavorin.li";
  ASSERT_TRUE(fs::exists(input.InterfaceFile)) << input.InterfaceFile;
  for (const auto& entry : fs::directory_iterator(fs::path(TAVORIN_BIN_DIR) / "lng"))
    if (entry.path().extension() == ".lng") input.LanguageFiles.push_back(entry.path());
  ASSERT_EQ(input.LanguageFiles.size(), 2u) << "English and German";
  input.RegisteredHandlers = form.UiHandlers.Names();
  const kav::test::TContentReport report = kav::test::CheckContent(input);
  EXPECT_FALSE(report.Failed()) << report.Text();
  EXPECT_TRUE(report.UnregisteredHandlers.empty()) << report.Text();
  // Every handler the scripts name is one of the form's, and the form has no handler
  // that no window uses (a misspelt registration would show up here).
  std::vector<std::string> named = report.HandlersNamed;
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  EXPECT_GE(named.size(), 44u) << "the title, its dialogs and the game menu";
  // (The logo buttons' handler is named by the labels "AddLogo.xml" creates at start-up.)
  for (const std::string& name : form.UiHandlers.Names()) {
    if (name == "AddLogoMouseUp") continue;
    EXPECT_TRUE(std::binary_search(named.begin(), named.end(), name)) << name << " is registered but unused";
  }
}

}  // namespace
