#include "game/HandlerTable.h"

#include <gtest/gtest.h>

namespace {

TEST(HandlerTableTest, MethodNamesFollowKindAndState) {
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::TickTimer, TGameState::GamePlay), "_TickTimer_GamePlay");
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::DrawMemorySurface, TGameState::Title), "_DrawMemorySurface_Title");
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::FormDblClick, TGameState::Prizes), "_FormDblClick_Prizes");
  EXPECT_EQ(THandlerTable::MethodName(THandlerKind::MouseDown, TGameState::gsBeforeLevel), "_MouseDown_gsBeforeLevel");
  EXPECT_EQ(GameStateName(TGameState::Splash), "Splash");
  EXPECT_EQ(static_cast<int>(TGameState::Splash), 22);
  EXPECT_EQ(static_cast<int>(TGameState::Prizes), kGameStateCount - 1);
}

TEST(HandlerTableTest, CellsBindPublishedMethodsOnly) {
  TMethodRegistry methods;
  std::string calls;
  methods.Publish("_TickTimer_GamePlay", [&] { calls += "tick;"; });
  methods.Publish("_MouseWheel_Map", [&] { calls += "wheel;"; });
  methods.Publish("_TickTimer_Nowhere", [&] { calls += "never;"; });
  methods.Publish("WTitle_BPlay_MouseUp", [&] { calls += "button;"; });
  THandlerTable table;
  table.FillArrayOfAdressMetods(methods);
  EXPECT_TRUE(table.Exec(THandlerKind::TickTimer, TGameState::GamePlay));
  EXPECT_TRUE(table.Exec(THandlerKind::MouseWheel, TGameState::Map));
  EXPECT_FALSE(table.Exec(THandlerKind::TickTimer, TGameState::Map));
  EXPECT_FALSE(table.Exec(THandlerKind::MouseWheel, TGameState::GamePlay));
  EXPECT_EQ(calls, "tick;wheel;");
  ASSERT_NE(methods.Find("WTitle_BPlay_MouseUp"), nullptr);
  EXPECT_EQ(methods.Find("wtitle_bplay_mouseup"), nullptr) << "names compare with case";

  // Refilling after a method is withdrawn (replaced by an empty one) empties its cell.
  methods.Publish("_TickTimer_GamePlay", nullptr);
  table.FillArrayOfAdressMetods(methods);
  EXPECT_FALSE(table.Has(THandlerKind::TickTimer, TGameState::GamePlay));
}

}  // namespace
