// Every window and widget name the program's code spells must exist in the generated
// interface ("Tavorin.li"): the interface ignores a missing widget by design, so a
// misspelt name would otherwise never be noticed.
//
// Which literals are names. The string literals of app/, game/ and scores/ (comments are not
// read) that read "W", a capital letter and letters or digits (the window), then any
// number of "_" + a kind prefix (B, L, CB, RB, E, S, G, PB, IE, TF) + a name that
// starts with a capital letter or a digit (pages and widgets), for example
// "WContinue_LLevelCount" or "WOptions_CB32bitColor". A literal that goes on with one
// last "_" + a word that is no widget ("WTitle_BPlay_MouseUp") is a handler name: the
// event is cut off and the widget before it is checked. The last kind prefix may stand
// without a name ("WLanguage_RB"): a prefix the code completes at run time. Literals of
// any other shape ("WM_DIRECTX_DE_ACTIVATEProc") are not names.
//
// When a name passes. The interface has a window or widget of exactly that name, or
// the name is the start of an entry of kRuntimeWidgetNames (game/RuntimeWidgetNames.h:
// the names the code builds at run time, written out; each of them must exist).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "game/RuntimeWidgetNames.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Windows the code already names whose content a later part of the game brings: each
// must still be missing (when it ships, take it off this list so that it is checked).
const std::set<std::string> kNotYetShipped = {
    "WGameMenuBonus",        // the menu over a hidden-object mini-game
    "WGrannyAdvice",         // the tutorial's advice window
    "WMap_TFUltimate",       // the map's page of the Ultimate runs
    "WRadorAdvice",          // the advice over the map
    "WSelectMiniGameLevel",  // the testers' mini-game chooser
    "WUltimateQuest",        // the question before an Ultimate run
    "WMap_BSkip",            // the Skip of the episodes' scenes over the map
    // The tutorial's buttons on the play panel, which a scene's end hides.
    "WGame_BSkipTutorial",
    "WGame_BNext",
    "WGame_IENext",
};
// Handler names a window's script calls that do not spell the widget they belong to.
const std::set<std::string> kHandlerNamesOnly = {
    "WGetUpgrade_BContinue",  // the award window's continue, "WCupInfo_BContinue"
};
// Parts of names the code looks for inside window names ("contains"), not names.
const std::set<std::string> kNameFragments = {
    "WSelect",  // the selection mini-game windows
};

// The string literals of a C++ source, comments left out, each with its line.
std::vector<std::pair<std::string, int>> StringLiterals(const std::string& text) {
  std::vector<std::pair<std::string, int>> out;
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\n') {
      ++line;
    } else if (c == '/' && next == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      --i;
    } else if (c == '/' && next == '*') {
      const std::size_t end = text.find("*/", i + 2);
      for (std::size_t j = i; j < std::min(end, text.size()); ++j) line += text[j] == '\n';
      i = end == std::string::npos ? text.size() : end + 1;
    } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
      const std::size_t open = text.find('(', i + 2);
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      out.emplace_back(text.substr(open + 1, end - open - 1), line);
      for (std::size_t j = i; j < std::min(end, text.size()); ++j) line += text[j] == '\n';
      i = end == std::string::npos ? text.size() : end + close.size() - 1;
    } else if (c == '"' || c == '\'') {
      std::string literal;
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != c && text[j] != '\n'; ++j) {
        if (text[j] == '\\' && j + 1 < text.size()) literal += text[j++];
        literal += text[j];
      }
      if (c == '"') out.emplace_back(literal, line);
      i = j;
    }
  }
  return out;
}

// The window or widget name a literal spells (the event of a handler name cut off),
// or nothing when the literal is not a name.
std::optional<std::string> NameIn(const std::string& literal) {
  static const std::regex window("W[A-Z][A-Za-z0-9]*");
  static const std::regex widget("(B|L|CB|RB|E|S|G|PB|IE|TF)([A-Z0-9][A-Za-z0-9]*)?");
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t cut = literal.find('_', start);
    parts.push_back(literal.substr(start, cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  if (!std::regex_match(parts[0], window)) return std::nullopt;
  std::string name = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::smatch m;
    const bool isWidget = std::regex_match(parts[i], m, widget);
    const bool last = i + 1 == parts.size();
    if (isWidget && (m[2].matched || last)) {
      name += "_" + parts[i];
      continue;
    }
    // One last word after a widget: an event of a handler name.
    if (last && i >= 2 && std::regex_match(parts[i], std::regex("[A-Z][A-Za-z]*"))) return name;
    return std::nullopt;
  }
  return name;
}

// Every window and widget name of the interface file.
std::set<std::string> InterfaceNames(const fs::path& file) {
  kav::TKavParser document;
  std::set<std::string> names;
  if (!document.LoadFromFile(file.string())) return names;
  std::vector<const kav::TKavXMLTag*> stack = {&document};
  while (!stack.empty()) {
    const kav::TKavXMLTag* tag = stack.back();
    stack.pop_back();
    for (const auto& child : tag->Tags) stack.push_back(child.get());
    if (tag->Name != "o") continue;
    for (const auto& p : tag->Tags) {
      const kav::TKavParserAttribute* n = p->GetAttributeByName("n");
      if (p->Name == "p" && n != nullptr && n->Value == "Name") names.insert(kav::TrimCopy(p->Text));
    }
  }
  return names;
}

struct UsedName {
  std::string name;
  std::string where;  // file:line
};

// The names spelled in the C++ sources below the folders given.
std::vector<UsedName> NamesInSources(const fs::path& source, std::initializer_list<const char*> folders) {
  std::vector<UsedName> used;
  for (const char* folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string text = kav::test::ReadAll(entry.path().string());
      for (const auto& [literal, line] : StringLiterals(text))
        if (const auto name = NameIn(literal))
          used.push_back({*name, fs::relative(entry.path(), source).string() + ":" + std::to_string(line)});
    }
  }
  return used;
}

const fs::path kSource = fs::path(TAVORIN_TEST_DATA_DIR).parent_path().parent_path().parent_path();
const fs::path kInterface = fs::path(TAVORIN_GAME_DIR) / "Data" / "Scripts" / "Tavorin.li";

TEST(WidgetNames, LiteralsAreReadAsTheRulesSay) {
  struct Case {
    const char* literal;
    const char* name;  // "" when the literal is no name
  };
  const Case cases[] = {
      {"WTitle", "WTitle"},
      {"WContinue_LLevelCount", "WContinue_LLevelCount"},
      {"WOptions_CB32bitColor", "WOptions_CB32bitColor"},
      {"WMap_TFDialog_BSkip", "WMap_TFDialog_BSkip"},
      {"WGame_IENext", "WGame_IENext"},
      {"WLoading_PBLoading", "WLoading_PBLoading"},
      {"WTitle_BPlay_MouseUp", "WTitle_BPlay"},
      {"WChangePlayer_GPlayers_DblClick", "WChangePlayer_GPlayers"},
      {"WOptions_SMusicVolume_Change", "WOptions_SMusicVolume"},
      {"WMap_TFDialog_BSkip_MouseUp", "WMap_TFDialog_BSkip"},
      {"WLanguage_RB", "WLanguage_RB"},
      {"WM_DIRECTX_DE_ACTIVATEProc", ""},
      {"WM_DIRECTX_ACTIVATEProc", ""},
      {"WTitle_MouseUp", ""},
      {"Wtitle", ""},
      {"W", ""},
      {"WTitle_", ""},
      {"WTitle_BPlay_MouseUp_Again", ""},
      {"WTitle_XPlay", ""},
      {"WTitle BPlay", ""},
      {"Clock1", ""},
      {"_TickTimer_Title", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameIn(c.literal).value_or(""), c.name) << c.literal;
}

TEST(WidgetNames, LiteralsAreFoundOutsideCommentsWithTheirLines) {
  const std::string text =
      "// \"WCommented\"\n"
      "auto a = \"WOne\"; /* \"WBlock\"\n \"WBlock2\" */ auto b = \"WTwo\\\"x\";\n"
      "char q = '\"'; auto c = \"WThree\";\n"
      "auto d = R\"(WRaw\"x)\";\n";
  const std::vector<std::pair<std::string, int>> expected = {
      {"WOne", 2}, {"WTwo\\\"x", 3}, {"WThree", 4}, {"WRaw\"x", 5}};
  EXPECT_EQ(StringLiterals(text), expected);
}

TEST(WidgetNames, EveryNameTheCodeSpellsExistsInTheGeneratedInterface) {
  ASSERT_TRUE(fs::exists(kInterface)) << kInterface;
  const std::set<std::string> names = InterfaceNames(kInterface);
  ASSERT_GT(names.size(), 100u) << "the interface was read";
  ASSERT_TRUE(names.count("WTitle_BPlay"));

  for (const std::string_view runtime : kRuntimeWidgetNames)
    EXPECT_TRUE(names.count(std::string(runtime))) << runtime << " (game/RuntimeWidgetNames.h) is not in the interface";
  auto startsARuntimeName = [](const std::string& name) {
    return std::any_of(std::begin(kRuntimeWidgetNames), std::end(kRuntimeWidgetNames),
                       [&](std::string_view r) { return r.substr(0, name.size()) == name; });
  };

  const std::vector<UsedName> used = NamesInSources(kSource, {"app", "game", "scores"});
  EXPECT_GT(used.size(), 50u) << "the sources were read";
  for (const UsedName& u : used) {
    if (kNotYetShipped.count(u.name) || kNameFragments.count(u.name) || kHandlerNamesOnly.count(u.name)) continue;
    EXPECT_TRUE(names.count(u.name) || startsARuntimeName(u.name))
        << u.where << ": \"" << u.name << "\" is no window or widget of the interface";
  }
  for (const std::string& later : kNotYetShipped)
    EXPECT_FALSE(names.count(later)) << later << " has shipped: take it off the list of windows not yet shipped";
}

}  // namespace
