// A window with an edit box holding a name with accented letters, a grid of 20 rows
// scrolled to the middle with its scroll slider, a volume slider and the loading bar
// at 40 %, drawn through the interface engine with the real surface engine and the
// game's own fonts, compared by the hash of the composed frame. The frame is also
// written as a PNG (its path is printed) for looking at it. Then a name in Cyrillic
// typed into an edit box with the game's font.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string_view>

#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/KavEdit.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavProgressBar.h"
#include "engine/ui/KavSlider.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// The size of the memory surface that every widget draws into.
constexpr int kFrameW = 400, kFrameH = 300;

// A picture of one colour, lighter towards its top, with a softened outline.
void MakePicture(TKavSurfaceEngine& surfaces, const std::string& name, int w, int h, std::uint32_t color,
                 std::uint8_t opacity = 255) {
  surfaces.CreateSurface(name, w, h, "", true, 0);
  TKavSurface* s = surfaces.GetSurface(name);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The distance to the nearest border, which picks the outline alpha below.
      const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      // Adds 40 on the top row, falling to 0 on the bottom row; e.g. h 21, row 10: 40 - 400/20 =
      // 20. Pictures one row high get no light, which also avoids a division by zero.
      const int light = h > 1 ? 40 - 40 * y / (h - 1) : 0;
      // Pixels and Alpha both use three bytes per pixel, so one index serves both.
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      for (int c = 0; c < 3; ++c)
        s->Pixels[i + c] = static_cast<std::uint8_t>(std::min(255, static_cast<int>((color >> (8 * c)) & 0xFF) + light));
      // The outer ring gets a third of the opacity, the next ring three quarters, the inside all
      // of it; with opacity 150: 50, 112, 150.
      const int a = edge == 0 ? opacity / 3 : edge == 1 ? opacity * 3 / 4 : opacity;
      s->Alpha[i] = s->Alpha[i + 1] = s->Alpha[i + 2] = static_cast<std::uint8_t>(a);
    }
}

std::string Rows() {
  // A header row, then 20 data rows of two cells each, every cell ending in ';'.
  std::string cells = "Text=\"Name\";Text=\"Score\";";
  for (int i = 1; i <= 20; ++i)
    cells += "Text=\"Player " + std::to_string(i) + "\";Text=\"" + std::to_string(i * 12345 % 99991 * 13) + "\";";
  return cells;
}

std::string Window() {
  // The game's font, loaded from the game folder with LoadGameFont, draws the edit box and the
  // data columns; the bold one draws the grid's fixed row.
  const std::string font = "KavUnicode";
  return Interface(
      Obj("TKavForm", "WTest", "",
          {{"Width", "380"}, {"Height", "280"}, {"Left", "10"}, {"Top", "10"}, {"Picture", "Panel.png"}}) +
      Obj("TKavEdit", "WTest_EName", "WTest",
          {{"Left", "16"}, {"Top", "14"}, {"Width", "220"}, {"Height", "28"}, {"Picture", "EditBack.png"},
           {"FontName", font}, {"Caption", "Jürgen Ørsted"}, {"Alpha", "255"}, {"Color", "$202020"},
           {"TextShiftLeft", "8"}, {"TextShiftTop", "4"}, {"CursorPicture", "Caret.png"}, {"CursorShiftTop", "4"},
           {"MaxLength", "24"}, {"MaxWidth", "210"}, {"TabOrder", "0"}, {"Visible", "True"}}) +
      Obj("TKavGrid", "WTest_GPlayers", "WTest",
          {{"Left", "16"}, {"Top", "52"}, {"Width", "240"}, {"Height", "164"}, {"Picture", "GridBack.png"},
           {"BorderWidth", "4"}, {"RowsHeight", "22"}, {"FixedRow", "True"}, {"DivisorHeight", "2"},
           {"FixedFontName", "KavUnicodeBold"}, {"FixedColor", "$704010"}, {"CursorPicture", "RowCursor.png"},
           {"NotActiveCursorAlpha", "160"}, {"Delimiter", "\" \""}, {"LinkedObjectName", "WTest_SPlayers"},
           {"AddColumns", "Width=\"140\" FontName=\"KavUnicode\" Color=\"$303030\" TextShiftLeft=\"8\" "
                          "Layout=\"tlCenter\";Width=\"92\" FontName=\"KavUnicode\" Color=\"$303030\" "
                          "Alignment=\"taRight\" Layout=\"tlCenter\" Delimiter=\"True\" TextShiftLeft=\"-8\";"},
           {"AddCells", Rows()}, {"TabOrder", "1"}, {"Visible", "True"}}) +
      Obj("TKavSlider", "WTest_SPlayers", "WTest",
          {{"Left", "260"}, {"Top", "52"}, {"Width", "16"}, {"Height", "164"}, {"Picture", "ScrollTrack.png"},
           {"BarPicture", "ScrollThumb.png"}, {"Orientation", "trVertical"}, {"BarShiftTop", "2"},
           {"Visible", "True"}}) +
      Obj("TKavSlider", "WTest_SMusicVolume", "WTest",
          {{"Left", "16"}, {"Top", "226"}, {"Width", "220"}, {"Height", "20"}, {"Picture", "VolumeTrack.png"},
           {"PictureVAlign", "pvaCenter"}, {"BarPicture", "VolumeThumb.png"}, {"Min", "0"}, {"Max", "100"},
           {"Step", "5"}, {"Position", "70"}, {"Visible", "True"}}) +
      Obj("TKavProgressBar", "WTest_PBLoading", "WTest",
          {{"Left", "16"}, {"Top", "254"}, {"Width", "220"}, {"Height", "16"}, {"Picture", "LoadingBack.png"},
           {"BarPicture", "LoadingStep.png"}, {"BarShiftLeft", "4"}, {"BarShiftTop", "3"}, {"StepWidth", "6"},
           {"Min", "0"}, {"Max", "100"}, {"Position", "40"}, {"Visible", "True"}}));
}

bool LoadGameFont(TKavSurfaceEngine& surfaces, TKavFontEngine& fonts, const std::string& name) {
  const std::string folder = std::string(TAVORIN_GAME_DIR) + "/Data/Fonts/";
  // Both the font description and its PNG sheet must load; && skips the PNG when the description
  // fails.
  return fonts.LoadFromFile(folder + name + ".xml") &&
         surfaces.CreateSurfaceByPNGFromFile(name + ".png", folder + name + ".png");
}

TEST(WidgetSnapshot, EditGridSliderAndProgressBar) {
  CapturedLog log;
  TKavSurfaceEngine surfaces;
  // Drawing that names no destination goes to the memory surface, which is filled with byte 48 as
  // the background.
  surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
  surfaces.CreateSurface("MemorySurface", kFrameW, kFrameH, "", false, 0);
  surfaces.FillSurfaceByValue("MemorySurface", 48);
  MakePicture(surfaces, "Panel.png", 380, 280, 0xC8D8E4);
  MakePicture(surfaces, "EditBack.png", 220, 28, 0xF4F4F4);
  MakePicture(surfaces, "Caret.png", 2, 20, 0x000000);
  MakePicture(surfaces, "GridBack.png", 240, 164, 0xE8EEF2);
  MakePicture(surfaces, "RowCursor.png", 232, 20, 0x40A0E0, 150);
  MakePicture(surfaces, "ScrollTrack.png", 16, 164, 0x98A8B4);
  MakePicture(surfaces, "ScrollThumb.png", 16, 24, 0x506070);
  MakePicture(surfaces, "VolumeTrack.png", 220, 6, 0x607080);
  MakePicture(surfaces, "VolumeThumb.png", 12, 20, 0x2868B0);
  MakePicture(surfaces, "LoadingBack.png", 220, 16, 0x283038);
  MakePicture(surfaces, "LoadingStep.png", 5, 10, 0x30C050);
  TKavFontEngine fonts;
  fonts.Renderer = surfaces.Renderer();
  // On failure, the captured log is printed to show why the font did not load.
  ASSERT_TRUE(LoadGameFont(surfaces, fonts, "KavUnicode")) << log.Text();
  ASSERT_TRUE(LoadGameFont(surfaces, fonts, "KavUnicodeBold")) << log.Text();

  TKavInterfaceEngine ui;
  ui.Renderer = surfaces.Renderer();
  ui.FontEngine = &fonts;
  TKavMemoryStream stream;
  stream.Bytes = Window();
  ASSERT_TRUE(ui.LoadFromStream(stream));
  // Lays out the forms before the window is shown and drawn.
  ui.RecalcForms();
  ui.ShowModal("WTest");
  auto* edit = ui.GetObjectAs<TKavEdit>("WTest_EName");
  auto* grid = ui.GetObjectAs<TKavGrid>("WTest_GPlayers");
  ASSERT_EQ(edit->GetCaption(), "Jürgen Ørsted");
  ASSERT_EQ(grid->DataRows(), 20);
  edit->SetFocused(true);
  ui.KeyDown(35, 0);  // End: the caret after the name
  grid->SetPosition(13);
  // The two moves leave the top row at 8, and the linked slider follows to 9.
  grid->SetPosition(9);  // rows 8 to 13 shown, row 10 selected
  ASSERT_EQ(grid->TopRow, 8);
  ASSERT_EQ(ui.GetObjectAs<TKavSlider>("WTest_SPlayers")->GetPosition(), 9);
  // Advances the widgets by 1000 before drawing, so the frame depends on that fixed time.
  ui.UpDateObjects(1000);
  ui.Draw();
  // Any error or warning while loading or drawing fails the test and prints the log.
  EXPECT_EQ(log.Errors(), 0) << log.Text();
  EXPECT_EQ(log.Warnings(), 0) << log.Text();

  const TKavSurface* frame = surfaces.GetSurface("MemorySurface");
  ASSERT_NE(frame, nullptr);
  // The frame is also written as a PNG before the hash is compared, so a changed picture can be
  // inspected.
  ExpectFrame(*frame, "tavorin_widget_snapshot.png", 13781549068142495781ull);
}

// A player types a name in Cyrillic into an edit box drawn with the game's own font:
// every letter is taken; a character the font cannot draw is refused.
TEST(GameFontEdit, TakesACyrillicNameAndRefusesWhatTheFontLacks) {
  CapturedLog log;
  TKavSurfaceEngine surfaces;
  TKavFontEngine fonts;
  fonts.Renderer = surfaces.Renderer();
  ASSERT_TRUE(LoadGameFont(surfaces, fonts, "KavUnicode")) << log.Text();
  TKavInterfaceEngine ui;
  ui.Renderer = surfaces.Renderer();
  ui.FontEngine = &fonts;
  TKavMemoryStream stream;
  stream.Bytes = Interface(Obj("TKavForm", "WTest", "", {{"Width", "300"}, {"Height", "60"}}) +
                           Obj("TKavEdit", "WTest_EName", "WTest",
                               {{"Left", "10"}, {"Top", "10"}, {"Width", "220"}, {"Height", "28"},
                                {"FontName", "KavUnicode"}, {"MaxLength", "24"}, {"MaxWidth", "210"},
                                {"Visible", "True"}}));
  ASSERT_TRUE(ui.LoadFromStream(stream));
  ui.ShowModal("WTest");
  auto* edit = ui.GetObjectAs<TKavEdit>("WTest_EName");
  ASSERT_NE(edit, nullptr);
  edit->SetFocused(true);
  // Each code point goes in as one key press; U+4E00, between the letters, is refused because the
  // font lacks it, leaving "Юлия".
  for (char32_t c : std::u32string_view(U"Юл\u4E00ия")) ui.KeyPress(static_cast<std::uint32_t>(c));
  EXPECT_EQ(edit->GetCaption(), "Юлия");
  EXPECT_EQ(log.Errors(), 0) << log.Text();
}

}  // namespace
}  // namespace kav::test
