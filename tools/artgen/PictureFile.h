#pragma once
// Writes a rendered picture in the form its file name asks for: ".png" as PNG with
// alpha (plain RGB when every pixel is opaque), ".jpg" as JPEG, and with the pair
// option "X.png" as "X._JPG" (colour) + "X._PNG" (8-bit grey = alpha), the form the
// game's archive loader accepts for large soft-edged pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/SvgRender.h"

namespace artgen {

struct TWriteOptions {
  int quality = 92;              // JPEG
  bool pair = false;
  std::uint32_t background = 0;  // 0xRRGGBB under transparent parts of a JPEG
};

// Writes the file(s) for `path` (folders are created). `written` receives the paths.
// False with a message when the name has another extension or a file cannot be written.
bool WritePicture(const std::string& path, const TRgbaPicture& picture, const TWriteOptions& options,
                  std::vector<std::string>& written, std::string& error);

// JPEG bytes of an RGB picture (3 bytes per pixel), 4:4:4, optimised Huffman tables.
bool EncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, std::string& out,
                std::string& error);

// Gives fully transparent pixels the colour of their nearest visible neighbour (a few
// pixels deep, black beyond), so that drawing the picture scaled or at sub-pixel
// positions blends its edges with its own colours instead of dark fringes.
void BleedEdges(TRgbaPicture& picture);

}  // namespace artgen
