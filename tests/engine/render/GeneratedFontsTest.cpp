// The game's generated fonts, loaded from the built game folder as the game loads
// them, each drawing one line of English and German onto a warm background. The frame
// is compared by hash with the value checked in here and written as a PNG beside the
// tests for a person to look at. A changed font recipe or generator changes a hash:
// look at the new picture, then update the value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/PngWriter.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const char16_t* kSample = u"The quick brown fox — Größe 123";

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ULL;
  return h;
}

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

TEST(GeneratedFonts, EveryFontDrawsTheSampleLine) {
  const fs::path folder = fs::path(TAVORIN_GAME_DIR) / "Data" / "Fonts";
  ASSERT_TRUE(fs::is_directory(folder)) << folder << ": the build makes the fonts";
  for (const auto& [name, expected] : kExpected) {
    SCOPED_TRACE(name);
    TKavSurfaceEngine surfaces;
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    TKavFontEngine fonts;
    fonts.Renderer = surfaces.Renderer();
    ASSERT_TRUE(fonts.LoadFromFile((folder / (name + ".xml")).string()));
    TKavFont* font = fonts.GetFont(name);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(surfaces.CreateSurfaceByPNGFromFile(font->Picture, (folder / font->Picture).string()));
    for (char16_t c : std::u16string_view(kSample)) EXPECT_TRUE(font->HasChar(c)) << static_cast<int>(c);

    const int width = font->TextWidth(kSample) + 16, height = font->Height + 12;
    ASSERT_TRUE(surfaces.CreateSurface("MemorySurface", width, height, "", false, 0));
    TKavSurface* frame = surfaces.GetSurface("MemorySurface");
    for (std::size_t i = 0; i < frame->Pixels.size(); i += 3) {  // warm cream, as the game's windows
      frame->Pixels[i] = 0xF4;
      frame->Pixels[i + 1] = 0xE2;
      frame->Pixels[i + 2] = 0xC0;
    }
    // Titles stay white with their outline; body text is tinted dark brown as labels do.
    const bool body = name.rfind("KavUnicode", 0) == 0;
    font->TextOut(8, 6, body ? 0x00102040 : 0x00FFFFFF, 255, std::u16string_view(kSample), "", 0, body ? 255 : 0, 0);
    const std::string shot = (fs::current_path() / ("font-" + name + ".png")).string();
    WritePng(shot, width, height, frame->Pixels.data(), nullptr);
    EXPECT_EQ(Hex(Fnv1a(frame->Pixels)), expected) << "picture: " << shot;
  }
}

}  // namespace
}  // namespace kav
