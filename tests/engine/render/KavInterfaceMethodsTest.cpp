// The surface engine's drawing interface: default destination, argument checks,
// quiet size queries, outlines, shapes, and calls after the engine is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/KavInterfaceMethods.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace kav {
namespace {

using test::CapturedLog;

// Fixture over one engine with three surfaces: "MemorySurface" and "Other" are 16 by 16 without
// alpha, and "Dot" is 2 by 2 with an alpha plane. The engine is held by unique_ptr and the drawing
// interface by its own shared_ptr, so a test can destroy the engine and keep calling the
// interface.
class InterfaceMethodsTest : public ::testing::Test {
 protected:
  InterfaceMethodsTest() {
    engine = std::make_unique<TKavSurfaceEngine>();
    graphic = engine->Renderer();
    // Set before any draw, so an empty destination name in every test resolves to "MemorySurface".
    engine->InterfaceMethods().DefaultDestination = "MemorySurface";
    engine->CreateSurface("MemorySurface", 16, 16, "", false, 0);
    engine->CreateSurface("Other", 16, 16, "", false, 0);
    engine->CreateSurface("Dot", 2, 2, "", true, 255);
    engine->FillSurfaceByValue("Dot", 201);  // blended at full alpha it lands as 200
    engine->FillAlphaChannelByValue("Dot", 255);
  }
  // Byte 0 of pixel (x, y), with three bytes per pixel in a row.
  int Red(const std::string& surface, int x, int y) { return engine->GetSurface(surface)->Row(y)[x * 3]; }
  // Counts pixels whose byte 0 is non-zero, stepping through Pixels three bytes at a time.
  int Lit(const std::string& surface) {
    const TKavSurface* s = engine->GetSurface(surface);
    int n = 0;
    for (std::size_t i = 0; i < s->Pixels.size(); i += 3) n += s->Pixels[i] != 0 ? 1 : 0;
    return n;
  }

  // Declared first, so it is destroyed last, after the interface and the engine.
  CapturedLog log;
  std::unique_ptr<TKavSurfaceEngine> engine;
  std::shared_ptr<IKavGraphic> graphic;
};

TEST_F(InterfaceMethodsTest, EmptyDestinationMeansTheDefault) {
  graphic->DrawSurface("Dot", 3, 4, "", 255, nullptr, 0, 0);
  EXPECT_EQ(Red("MemorySurface", 3, 4), 200);
  EXPECT_EQ(Lit("Other"), 0);
  graphic->DrawSurface("Dot", 3, 4, "Other", 255, nullptr, 0, 0);
  // The same (3, 4) placement in "Other"; (4, 5) is the dot's bottom-right pixel, since the dot is
  // 2 by 2.
  EXPECT_EQ(Red("Other", 4, 5), 200);
  graphic->DrawSurface("", 0, 0, "", 255, nullptr, 0, 0);  // no source: nothing, no warning
  EXPECT_EQ(Lit("MemorySurface"), 4);
  EXPECT_EQ(log.Lines("does not exists").size(), 0u);
  EXPECT_TRUE(log.Lines("does not exists").empty());
}

TEST_F(InterfaceMethodsTest, DrawCharsNeedsMatchingArrays) {
  const TRect rects[3] = {{0, 0, 0, 0}, {1, 0, 1, 1}, {0, 1, 1, 1}};
  const TKavPoint points[3] = {{0, 0}, {4, 0}, {8, 0}};
  graphic->DrawChars("Dot", std::span(rects, 3), std::span(points, 2), "", 0, 0, 255);
  graphic->DrawChars("", std::span(rects, 3), std::span(points, 3), "", 0, 0, 255);
  EXPECT_EQ(Lit("MemorySurface"), 0);
  // Inclusive rectangles: 1, 2 and 2 pixels.
  graphic->DrawChars("Dot", std::span(rects, 3), std::span(points, 3), "", 0, 0, 255);
  EXPECT_EQ(Lit("MemorySurface"), 5);
  // The second rectangle (column 1, rows 0 and 1) placed at (4, 0) covers (4, 0) and (4, 1). The
  // third (row 1, columns 0 and 1) placed at (8, 0) covers (8, 0) and (9, 0).
  EXPECT_EQ(Red("MemorySurface", 4, 1), 200);
  EXPECT_EQ(Red("MemorySurface", 9, 0), 200);
}

TEST_F(InterfaceMethodsTest, SizesAreQuiet) {
  // Starting at -1 shows that an unknown surface sets both outputs to 0 rather than leaving them.
  int w = -1, h = -1;
  graphic->GetSurfaceSize("Dot", w, h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  graphic->GetSurfaceSize("Nowhere", w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(log.Text().find("Nowhere") == std::string::npos);
  graphic->GetScreenSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(InterfaceMethodsTest, RectOutlineAndFill) {
  // An outline, with the colour value 0x0000FF showing up in byte 0, the byte Red reads.
  graphic->DrawRect(TRect{2, 2, 10, 8}, false, "", 0x0000FF, 255);
  // The corners are reached and the inside stays empty.
  for (auto [x, y] : {std::pair{2, 2}, {10, 2}, {10, 8}, {2, 8}, {6, 2}, {10, 5}})
    EXPECT_GT(Red("MemorySurface", x, y), 0) << x << "," << y;
  EXPECT_EQ(Red("MemorySurface", 6, 5), 0);
  // Filled, a rectangle from 0 to 4 covers 4 by 4 = 16 pixels. The fill stops before Right and
  // Bottom, although the outline above reaches (10, 8).
  graphic->DrawRect(TRect{0, 0, 4, 4}, true, "Other", 0x0000FF, 255);
  EXPECT_EQ(Lit("Other"), 16);
}

TEST_F(InterfaceMethodsTest, SurfaceAndAlphaGivesTheShape) {
  engine->CreateSurface("Target", 8, 8, "", true, 0);
  engine->FillAlphaChannelByValue("Dot", 77);
  graphic->DrawSurfaceAndAlpha("Dot", "Target", 5, 5, 255, 0, 0);
  const TKavSurface* t = engine->GetSurface("Target");
  // Target is 8 wide, so pixel (x, y) starts at byte (y * 8 + x) * 3. The dot covers (5, 5) to (6,
  // 6), and (4, 4) stays at alpha 0 and colour 0.
  EXPECT_EQ(t->Alpha[(5 * 8 + 5) * 3], 77);
  EXPECT_EQ(t->Alpha[(6 * 8 + 6) * 3], 77);
  EXPECT_EQ(t->Alpha[(4 * 8 + 4) * 3], 0);
  EXPECT_GT(t->Row(6)[6 * 3], 0);
  EXPECT_EQ(t->Row(4)[4 * 3], 0);
}

TEST_F(InterfaceMethodsTest, EffectSlotsIgnoreEmptyAndUnknownNames) {
  // Both an empty name and an unknown effect return false. Setting a resource on the unknown
  // effect logs exactly one line.
  EXPECT_FALSE(graphic->UpdateEffect("", 100));
  EXPECT_FALSE(graphic->UpdateEffect("efNone.xml", 100));
  graphic->SetResourceForEffect("efNone.xml", "Picture", "Coin.png");
  EXPECT_EQ(log.Lines("TKavInterfaceMethods.SetResourceForEffect(efNone.xml,Picture,Coin.png) - Effect does not exists!")
                .size(),
            1u);
}

TEST_F(InterfaceMethodsTest, OutlivingTheEngineIsHarmless) {
  // Only the engine is destroyed; afterwards the interface reports size 0 and creation and effect
  // updates return false.
  engine.reset();
  int w = -1, h = -1;
  graphic->DrawSurface("Dot", 0, 0, "", 255, nullptr, 0, 0);
  graphic->GetSurfaceSize("Dot", w, h);
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(graphic->CreateSurface("X", 4, 4, "", false, 0));
  EXPECT_FALSE(graphic->UpdateEffect("efAny.xml", 1));
}

}  // namespace
}  // namespace kav
