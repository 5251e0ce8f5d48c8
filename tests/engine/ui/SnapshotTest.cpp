// One window with a button, a check box, radio buttons, a rich label and a hint,
// drawn through the interface engine with the real surface engine and a small real
// font, compared by the hash of the composed frame. The frame is also written as a
// PNG (its path is printed) for looking at it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavHint.h"
#include "engine/ui/KavRichLabel.h"
#include "tests/engine/ui/UiFixtureFont.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

// The memory surface that everything is drawn into. The 300 x 220 window at (10, 10) fits inside
// it.
constexpr int kFrameW = 320, kFrameH = 240;

// A picture of one colour with a rounded, softened outline in its alpha plane.
void MakePicture(TKavSurfaceEngine& surfaces, const std::string& name, int w, int h, std::uint32_t color) {
  surfaces.CreateSurface(name, w, h, "", true, 0);
  TKavSurface* s = surfaces.GetSurface(name);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // edge is the distance to the nearest border. The outer ring (edge 0) gets alpha 80, the
      // next ring 200, and everything inside 255. In a 14 x 14 box, pixel (1, 5) has edge 1 and
      // gets 200.
      const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      s->Pixels[i] = static_cast<std::uint8_t>(color & 0xFF);
      s->Pixels[i + 1] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
      s->Pixels[i + 2] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
      const std::uint8_t a = edge == 0 ? 80 : edge == 1 ? 200 : 255;
      s->Alpha[i] = s->Alpha[i + 1] = s->Alpha[i + 2] = a;
    }
}

// Every widget of the snapshot in one interface text, all using the fixture font. The picture
// names match the surfaces made in the test. The rich label mixes centring, two colour runs and a
// link whose action is HideModal.
std::string Window() {
  const std::string font = "Fixture";
  return Interface(
      Obj("TKavForm", "WTest", "", {{"Width", "300"}, {"Height", "220"}, {"Left", "10"}, {"Top", "10"},
                                    {"Picture", "Panel.png"}}) +
      Obj("TKavLabel", "WTest_BPlay", "WTest",
          {{"Left", "20"}, {"Top", "16"}, {"AutoSize", "asPicture"}, {"Picture", "Button.png"},
           {"MouseOverPicture", "ButtonOn.png"}, {"FontName", font}, {"Caption", "Play"}, {"Alignment", "taCenter"},
           {"Layout", "tlCenter"}, {"Color", "$FFFFFF"}, {"MouseOverColor", "$00FFFF"}, {"Visible", "True"}}) +
      Obj("TKavCheckBox", "WTest_CBSound", "WTest",
          {{"Left", "20"}, {"Top", "60"}, {"Width", "130"}, {"Height", "16"}, {"Picture", "Box.png"},
           {"MouseDownPicture", "BoxOn.png"}, {"FontName", font}, {"Caption", "Sound"}, {"TextShiftLeft", "4"},
           {"Color", "$202020"}, {"Checked", "True"}, {"Visible", "True"}}) +
      Obj("TKavRadioButton", "WTest_RBEasy", "WTest",
          {{"Left", "160"}, {"Top", "16"}, {"Width", "120"}, {"Height", "16"}, {"Picture", "Box.png"},
           {"MouseDownPicture", "BoxOn.png"}, {"FontName", font}, {"Caption", "Easy"}, {"TextShiftLeft", "10"},
           {"Color", "$202020"}, {"CheckedColor", "$0000C0"}, {"RadioGroup", "1"}, {"Visible", "True"}}) +
      Obj("TKavRadioButton", "WTest_RBHard", "WTest",
          {{"Left", "160"}, {"Top", "38"}, {"Width", "120"}, {"Height", "16"}, {"Picture", "Box.png"},
           {"MouseDownPicture", "BoxOn.png"}, {"FontName", font}, {"Caption", "Hard"}, {"TextShiftLeft", "10"},
           {"Color", "$202020"}, {"CheckedColor", "$0000C0"}, {"RadioGroup", "1"}, {"Checked", "True"},
           {"Visible", "True"}}) +
      Obj("TKavRichLabel", "WTest_RLText", "WTest",
          {{"Left", "20"}, {"Top", "90"}, {"Width", "260"}, {"Height", "60"}, {"FontName", font},
           {"Color", "$303030"}, {"LinkColor", "$C00000"},
           {"Caption", "{Center}Rich {$0000FF}red{/$} and {$008000}green{/$}{/Center}"
                       "Go {Link Action HideModal;}back{/Link} now"},
           {"Visible", "True"}}) +
      Obj("TKavHint", "WTest_HTip", "WTest",
          {{"Left", "36"}, {"Top", "175"}, {"Width", "200"}, {"FontName", font}, {"Color", "$FFFFFF"},
           {"BackGroundColor", "$604020"}, {"BackGroundAlpha", "200"}, {"Caption", "A hint"},
           {"Visible", "True"}}));
}

TEST(Snapshot, WindowWithEveryBasicWidget) {
  CapturedLog log;
  TKavSurfaceEngine surfaces;
  // Drawing goes to MemorySurface by default. It is filled with 40 first, so any area left
  // uncovered has a known value.
  surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
  surfaces.CreateSurface("MemorySurface", kFrameW, kFrameH, "", false, 0);
  surfaces.FillSurfaceByValue("MemorySurface", 40);
  MakePicture(surfaces, "Panel.png", 300, 220, 0xD8E4EC);
  MakePicture(surfaces, "Button.png", 120, 32, 0x8C5A28);
  MakePicture(surfaces, "ButtonOn.png", 120, 32, 0xB07838);
  MakePicture(surfaces, "Box.png", 14, 14, 0xFFFFFF);
  MakePicture(surfaces, "BoxOn.png", 14, 14, 0x30A030);
  TKavFontEngine fonts;
  fonts.Renderer = surfaces.Renderer();
  // The font is built in the same surface engine that the interface draws through.
  MakeFixtureFont(surfaces, fonts, "Fixture", "FixtureFont.png");

  TKavInterfaceEngine ui;
  ui.Renderer = surfaces.Renderer();
  ui.FontEngine = &fonts;
  TKavMemoryStream stream;
  stream.Bytes = Window();
  ASSERT_TRUE(ui.LoadFromStream(stream));
  ui.RecalcForms();
  ui.ShowModal("WTest");
  // With AutoSize asPicture, the button spans (30, 26) to (150, 58) on screen: the window's (10,
  // 10) plus the button's (20, 16), with its 120 x 32 picture. So (60, 40) makes it use its
  // mouse-over picture and colour.
  ui.MouseMove(0, 60, 40);  // over the button
  // Objects are updated to 1000 ms before the single frame is drawn.
  ui.UpDateObjects(1000);
  ui.Draw();
  // Any logged error or warning fails the test before the frame is compared, and the log is
  // printed.
  EXPECT_EQ(log.Errors(), 0) << log.Text();
  EXPECT_EQ(log.Warnings(), 0) << log.Text();

  const TKavSurface* frame = surfaces.GetSurface("MemorySurface");
  ASSERT_NE(frame, nullptr);
  // The hash is taken over the composed frame, so any change to the pictures, the font or the
  // drawing changes it. The written PNG is the way to look at a mismatch.
  ExpectFrame(*frame, "tavorin_ui_snapshot.png", 8017156091171964131ull);
}

}  // namespace
}  // namespace kav::test
