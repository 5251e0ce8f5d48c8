#pragma once
// Renders SVG text with librsvg and cairo into a picture with straight (not
// premultiplied) alpha.
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct TRgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes per pixel: red, green, blue, alpha
};

// Renders `svg` at width x height (0 x 0: the document's own size in pixels, which it
// must then give). `basePath` is the file the text came from: relative references
// inside the drawing are resolved against it. False with librsvg's message on a
// broken document, a document without a size, or one that draws nothing at all.
bool RenderSvg(const std::string& svg, const std::string& basePath, int width, int height, TRgbaPicture& out,
               std::string& error);

}  // namespace artgen
