// The game's generated fonts, loaded from the built game folder as the game loads
// them. Each draws one line of English and German onto a warm background; the frame
// is compared by hash with the value checked in here and written as a PNG beside the
// tests for a person to look at. A changed font recipe or generator changes a hash:
// look at the new picture, then update the value. Each also draws a player's name in
// Cyrillic, written as a PNG too and checked letter by letter for ink.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/PngWriter.h"
#include "tests/support/TestSupport.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const char16_t* kSample = u"The quick brown fox — Größe 123";
const std::u16string_view kCyrillicName = u"Юлия";

constexpr int kMarginX = 8, kMarginY = 6;

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Font name -> hash of its sample frame.
const std::map<std::string, std::string> kExpected = {
    {"AvantGarde_20", "0d1cba026e9de1f8"},
    {"AvantGarde_29", "6fa158a8dd503098"},
    {"KavUnicode", "fde82a0a1cf81beb"},
    {"KavUnicodeBold", "88bf747b613501b4"},
    {"KavUnicodeSmall", "8caaf0e57abd5d95"},
};

// A surface engine drawing into "MemorySurface" and a font engine on top of it.
class FontRig {
 public:
  FontRig() {
    surfaces_.InterfaceMethods().DefaultDestination = "MemorySurface";
    fonts_.Renderer = surfaces_.Renderer();
  }

  // The font and its sheet from the game folder; nullptr, with a failure, when either
  // does not load.
  TKavFont* Load(const std::string& name) {
    const fs::path folder = fs::path(TAVORIN_GAME_DIR) / "Data" / "Fonts";
    TKavFont* font = fonts_.LoadFromFile((folder / (name + ".xml")).string()) ? fonts_.GetFont(name) : nullptr;
    if (font == nullptr || !surfaces_.CreateSurfaceByPNGFromFile(font->Picture, (folder / font->Picture).string())) {
      ADD_FAILURE() << "cannot load " << name << " from " << folder << " (the build makes the fonts)";
      return nullptr;
    }
    return font;
  }

  // Draws the text onto a new warm cream frame (as the game's windows are) with a
  // margin around it and returns the frame; an empty one, with a failure, when the
  // frame cannot be made. Titles stay white with their outline; body text is tinted
  // dark brown as labels do.
  const TKavSurface& Draw(TKavFont& font, std::u16string_view text) {
    surfaces_.DeleteSurface("MemorySurface");
    if (!surfaces_.CreateSurface("MemorySurface", font.TextWidth(text) + 2 * kMarginX, font.Height + 2 * kMarginY,
                                 "", false, 0)) {
      ADD_FAILURE() << "no frame for a text of width " << font.TextWidth(text);
      return noFrame_;
    }
    TKavSurface* frame = surfaces_.GetSurface("MemorySurface");
    for (std::size_t i = 0; i < frame->Pixels.size(); i += 3) {
      frame->Pixels[i] = 0xF4;
      frame->Pixels[i + 1] = 0xE2;
      frame->Pixels[i + 2] = 0xC0;
    }
    const bool body = font.GetName().rfind("KavUnicode", 0) == 0;
    font.TextOut(kMarginX, kMarginY, body ? 0x00102040 : 0x00FFFFFF, 255, text, "", 0, body ? 255 : 0, 0);
    return *frame;
  }

 private:
  TKavSurfaceEngine surfaces_;
  TKavFontEngine fonts_;
  TKavSurface noFrame_;
};

// Writes the frame into the tests' output folder of the build tree; returns its path.
std::string Shot(const TKavSurface& frame, const std::string& name) {
  const std::string path = (fs::path(TAVORIN_TEST_OUTPUT_DIR) / ("font-" + name + ".png")).string();
  WritePng(path, frame.Width, frame.Height, frame.Pixels.data(), nullptr);
  return path;
}

// Pixels that differ clearly from the cream background.
int InkPixels(const TKavSurface& frame) {
  int ink = 0;
  for (std::size_t i = 0; i < frame.Pixels.size(); i += 3) {
    const int d = std::abs(frame.Pixels[i] - 0xF4) + std::abs(frame.Pixels[i + 1] - 0xE2) +
                  std::abs(frame.Pixels[i + 2] - 0xC0);
    ink += d > 96;
  }
  return ink;
}

TEST(GeneratedFonts, EveryFontDrawsTheSampleLine) {
  for (const auto& [name, expected] : kExpected) {
    SCOPED_TRACE(name);
    FontRig rig;
    TKavFont* font = rig.Load(name);
    ASSERT_NE(font, nullptr);
    for (char16_t c : std::u16string_view(kSample)) EXPECT_TRUE(font->HasChar(c)) << static_cast<int>(c);
    const TKavSurface& frame = rig.Draw(*font, kSample);
    const std::string shot = Shot(frame, name);
    EXPECT_EQ(Hex(test::Fnv1a(frame.Pixels)), expected) << "picture: " << shot;
  }
}

// Player names may be written in Cyrillic: every font has glyphs of its own (not the
// replacement box) for the whole block U+0400..U+045F and the Ukrainian Ghe with
// upturn, and every letter of a name draws ink.
TEST(GeneratedFonts, EveryFontDrawsACyrillicName) {
  for (const auto& entry : kExpected) {
    const std::string& name = entry.first;
    SCOPED_TRACE(name);
    FontRig rig;
    TKavFont* font = rig.Load(name);
    ASSERT_NE(font, nullptr);
    for (std::uint32_t c = 0x400; c <= 0x45F; ++c) EXPECT_TRUE(font->HasChar(c)) << std::hex << c;
    EXPECT_TRUE(font->HasChar(0x490));
    EXPECT_TRUE(font->HasChar(0x491));

    for (char16_t c : kCyrillicName) {
      ASSERT_TRUE(font->HasChar(c)) << std::hex << static_cast<int>(c);
      EXPECT_GE(InkPixels(rig.Draw(*font, std::u16string_view(&c, 1))), 8) << std::hex << static_cast<int>(c);
    }
    const TKavSurface& frame = rig.Draw(*font, kCyrillicName);
    const std::string shot = Shot(frame, name + "-cyrillic");
    EXPECT_GE(InkPixels(frame), 4 * 8) << "picture: " << shot;
  }
}

}  // namespace
}  // namespace kav
