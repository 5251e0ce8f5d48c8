/*
 * Tests the table that binds each pair of handler kind and game state to a method published by
 * name in a TMethodRegistry. MethodName builds the name "_Kind_State"; FillArrayOfAdressMetods
 * looks each such name up and binds what it finds, so Exec runs a cell only when a method was
 * published under exactly that name, case included. CheckStateHandlerNames works the other way,
 * giving one warning for each published state-handler name that fills no cell, and StateHasHandler
 * tells which kinds a state has. Filling the table writes those warnings to the log.
 */
#include "game/HandlerTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/StateTable.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(HandlerTableTest, MethodNamesFollowKindAndState) {
  // The name is "_", the kind, "_" and the state spelt exactly as its enumerator, so gsBeforeLevel
  // keeps its lower-case prefix.
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::TickTimer, TGameState::GamePlay), "_TickTimer_GamePlay");
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::DrawMemorySurface, TGameState::Title), "_DrawMemorySurface_Title");
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::FormDblClick, TGameState::Prizes), "_FormDblClick_Prizes");
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::MouseDown, TGameState::gsBeforeLevel), "_MouseDown_gsBeforeLevel");
  EXPECT_EQ(GameStateName(TGameState::Splash), "Splash");
  // Splash is 22 and Prizes is the last state, so counting 0 to kGameStateCount-1 covers every
  // state.
  EXPECT_EQ(static_cast<int>(TGameState::Splash), 22);
  EXPECT_EQ(static_cast<int>(TGameState::Prizes), kGameStateCount - 1);
}

TEST(HandlerTableTest, CellsBindPublishedMethodsOnly) {
  TMethodRegistry methods;
  std::string calls;
  methods.Publish("_TickTimer_GamePlay", [&] { calls += "tick;"; });
  methods.Publish("_MouseWheel_Map", [&] { calls += "wheel;"; });
  // A widget handler: not of the form _Kind_State, it fills no cell, yet the registry still finds
  // it by its exact name.
  methods.Publish("WTitle_BPlay_MouseUp", [&] { calls += "button;"; });
  THandlerTable table;
  // Filling reads the registry at that moment; a later Publish reaches the table only through
  // another fill, as the end of this test shows.
  table.FillArrayOfAdressMetods(methods);
  EXPECT_TRUE(table.Exec(THandlerKind::TickTimer, TGameState::GamePlay));
  EXPECT_TRUE(table.Exec(THandlerKind::MouseWheel, TGameState::Map));
  // A method fills only its own cell: TickTimer in Map and MouseWheel in GamePlay are empty, so
  // Exec returns false without calling anything, and calls holds just the two bound handlers in
  // order.
  EXPECT_FALSE(table.Exec(THandlerKind::TickTimer, TGameState::Map));
  EXPECT_FALSE(table.Exec(THandlerKind::MouseWheel, TGameState::GamePlay));
  EXPECT_EQ(calls, "tick;wheel;");
  ASSERT_NE(methods.Find("WTitle_BPlay_MouseUp"), nullptr);
  EXPECT_EQ(methods.Find("wtitle_bplay_mouseup"), nullptr) << "names compare with case";

  // Refilling after a method is withdrawn (replaced by an empty one) empties its cell.
  methods.Publish("_TickTimer_GamePlay", nullptr);
  // Publishing nullptr under the name and refilling clears the cell rather than keeping the old
  // binding.
  table.FillArrayOfAdressMetods(methods);
  EXPECT_FALSE(table.Has(THandlerKind::TickTimer, TGameState::GamePlay));
}

// Published state-handler names against the state table: each name that fills no cell
// gets one warning naming it and why; names that fill a cell, widget handlers and
// withdrawn methods get none.
struct NameCase {
  // Describes the case; the generator at the end of the instantiation also turns it into the
  // test's name.
  const char* what;
  std::vector<std::string> published;
  std::vector<std::string> warned;  // the names the warnings must name, in order
  const char* why;                  // a part of the (single) warning's reason
};

class StateHandlerNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StateHandlerNames, EveryNameThatFillsNoCellIsWarnedOnce) {
  const NameCase& c = GetParam();
  TMethodRegistry methods;
  // Every name gets a method that does nothing; only the names matter to the check.
  for (const std::string& name : c.published) methods.Publish(name, [] {});
  const std::vector<std::string> warnings = CheckStateHandlerNames(methods);
  ASSERT_EQ(warnings.size(), c.warned.size()) << c.what;
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    // The name must appear with a space on each side, so a warning about a longer name containing
    // it cannot pass, and every warning must start with the engine's method prefix.
    EXPECT_NE(warnings[i].find(" " + c.warned[i] + " "), std::string::npos) << warnings[i];
    EXPECT_EQ(warnings[i].rfind("TKavGameEngine.FillArrayOfAdressMetods", 0), 0u) << warnings[i];
  }
  // The reason is checked only when a single warning is expected; the case with several leaves why
  // empty.
  if (warnings.size() == 1) {
    EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
  }
}

// In the last case "_DrawMemorySurface_Lose" fills a cell and gives no warning, and the three
// warnings are expected in the order of their names, not the order they were published.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateHandlerNames,
    ::testing::Values(
        NameCase{"misspelt state", {"_TickTimer_GamePlay", "_TickTimer_GamePaly"}, {"_TickTimer_GamePaly"},
                 "no screen state (\"GamePaly\")"},
        NameCase{"unknown state", {"_TickTimer_Nowhere"}, {"_TickTimer_Nowhere"}, "no screen state"},
        NameCase{"state in the wrong case", {"_DrawMemorySurface_title"}, {"_DrawMemorySurface_title"},
                 "no screen state (\"title\")"},
        NameCase{"misspelt kind", {"_TickTimmer_Title"}, {"_TickTimmer_Title"}, "no handler kind (\"TickTimmer\")"},
        NameCase{"kind the state does not have", {"_MouseWheel_GamePlay"}, {"_MouseWheel_GamePlay"},
                 "GamePlay has no MouseWheel handler"},
        NameCase{"a kind no state has", {"_DrawBackGroundInGame_GamePlay"}, {"_DrawBackGroundInGame_GamePlay"},
                 "has no DrawBackGroundInGame handler"},
        NameCase{"a state without handlers", {"_DrawMemorySurface_Vip"}, {"_DrawMemorySurface_Vip"},
                 "Vip has no DrawMemorySurface handler"},
        NameCase{"no state part", {"_TickTimer"}, {"_TickTimer"}, "not of the form _Kind_State"},
        NameCase{"a correct set",
                 {"_DrawMemorySurface_Title", "_TickTimer_Title", "_KeyDown_Title", "_MouseDown_Splash",
                  "_KeyDown_Menu", "_MouseWheel_Map", "_FormDblClick_GamePlay", "_MouseUp_Select",
                  "_DrawMemorySurface_Prizes", "_KeyDown_MenuBonus", "WTitle_BPlay_MouseUp", "AddLogoMouseUp"},
                 {},
                 ""},
        NameCase{"several faults, each once, by name",
                 {"_TickTimer_Lose", "_KeyDown_Lose", "_DrawMemorySurface_Lose", "_MouseDown_Titel"},
                 {"_KeyDown_Lose", "_MouseDown_Titel", "_TickTimer_Lose"},
                 ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      std::string name;
      // Any character that is not a letter or digit becomes "_", e.g. "misspelt state" gives
      // "misspelt_state"; the cast keeps isalnum defined for bytes above 127.
      for (const char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(StateHandlerNames, TheTableHoldsTheKindsOfEachState) {
  struct Cell {
    TGameState state;
    THandlerKind kind;
    bool present;
  };
  // A sample of cells, some present and some absent, each checked against StateHasHandler and
  // named by MethodName when it fails.
  const Cell cells[] = {
      {TGameState::Title, THandlerKind::MouseMove, true},     {TGameState::Title, THandlerKind::MouseUp, false},
      {TGameState::GamePlay, THandlerKind::FormDblClick, true}, {TGameState::Menu, THandlerKind::MouseWheel, false},
      {TGameState::Lose, THandlerKind::DrawMemorySurface, true}, {TGameState::Lose, THandlerKind::TickTimer, false},
      {TGameState::Complete, THandlerKind::KeyDown, true},    {TGameState::Complete, THandlerKind::MouseMove, false},
      {TGameState::Map, THandlerKind::MouseWheel, true},      {TGameState::AfterDialog, THandlerKind::MouseDown, false},
      {TGameState::Edit, THandlerKind::MouseUp, true},        {TGameState::Shop, THandlerKind::KeyDown, false},
      {TGameState::Select, THandlerKind::MouseWheel, true},   {TGameState::MenuBonus, THandlerKind::TickTimer, false},
      {TGameState::Splash, THandlerKind::KeyDown, true},      {TGameState::MiniGame, THandlerKind::MouseUp, true},
      {TGameState::Prizes, THandlerKind::MouseDown, false},   {TGameState::gsBeforeLevel, THandlerKind::TickTimer, false},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(StateHasHandler(c.state, c.kind), c.present) << THandlerTable::MethodName(c.kind, c.state);
  // No state has a handler of the two kinds that are only executed by the frame itself.
  for (int s = 0; s < kGameStateCount; ++s) {
    // No state from 0 to kGameStateCount-1 has either kind, which is why
    // "_DrawBackGroundInGame_GamePlay" is warned even though GamePlay is a real state.
    EXPECT_FALSE(StateHasHandler(static_cast<TGameState>(s), THandlerKind::DrawBackGroundInGame));
    EXPECT_FALSE(StateHasHandler(static_cast<TGameState>(s), THandlerKind::DoPostChangeWindowMode));
  }
}

TEST(StateHandlerNames, FillingTheTableLogsTheWarnings) {
  // Captures the log while the test runs, so the warnings written during the fill can be counted
  // and searched.
  kav::test::CapturedLog log;
  TMethodRegistry methods;
  methods.Publish("_TickTimer_GamePaly", [] {});
  methods.Publish("_TickTimer_GamePlay", [] {});
  methods.Publish("_MouseMove_Splash", [] {});
  THandlerTable table;
  table.FillArrayOfAdressMetods(methods);
  // The misspelt state and Splash's MouseMove each give exactly one warning; the correct GamePlay
  // tick gives none and still fills its cell.
  EXPECT_EQ(log.Warnings(), 2);
  EXPECT_EQ(log.Lines("_TickTimer_GamePaly fills no cell").size(), 1u) << log.Text();
  EXPECT_EQ(log.Lines("_MouseMove_Splash fills no cell").size(), 1u) << log.Text();
  EXPECT_FALSE(log.Has("_TickTimer_GamePlay ")) << log.Text();
  EXPECT_TRUE(table.Has(THandlerKind::TickTimer, TGameState::GamePlay));
}

}  // namespace
