/*
 * Renders SVG text into a straight-alpha RGBA picture by drawing with librsvg onto a cairo image
 * surface. RenderSvg loads a handle from the in-memory text, fixes the resolution, and takes the
 * requested size or falls back to the document's own pixel size. It caps each side, then Draw
 * renders the document into a viewport the size of the picture, and CopyPixels un-premultiplies
 * cairo's pixels. Failures leave a message in `error`, and the handle, surface and context are
 * released on every path.
 */
#include "tools/artgen/SvgRender.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// 96 pixels per inch is the CSS pixel, so lengths in physical units such as mm or pt convert the
// way browsers convert them.
constexpr double kDpi = 96.0;
constexpr int kMaxSide = 8192;

// The error's message without trailing line breaks; the error is freed.
std::string TakeMessage(GError*& gerror, const char* fallback) {
  // The fallback covers a failure that comes with no GError or no message.
  std::string message = gerror && gerror->message ? gerror->message : fallback;
  g_clear_error(&gerror);
  // Trailing line breaks and spaces are stripped so the message can be embedded in a longer one.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

RsvgHandle* OpenHandle(const std::string& svg, const std::string& basePath, std::string& error) {
  // The base file lets relative references inside the drawing resolve against the file the text
  // came from.
  GFile* base = g_file_new_for_path(basePath.c_str());
  // The stream reads `svg` in place without copying; the synchronous load consumes it before the
  // stream is released.
  GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
  GError* gerror = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &gerror);
  g_object_unref(stream);
  g_object_unref(base);
  if (!handle) error = "not a readable SVG: " + TakeMessage(gerror, "librsvg gives no reason");
  return handle;
}

// The document's own size in whole pixels; false when it gives none.
bool DocumentSize(RsvgHandle* handle, int& width, int& height, std::string& error) {
  double w = 0, h = 0;
  // A size below half a pixel would round to 0, so it counts as no size; for example, 99.6 x 0.4
  // fails.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 0.5 || h < 0.5) {
    error = "the SVG gives no size in pixels: set width and height on <svg>, or use --size";
    return false;
  }
  width = static_cast<int>(std::lround(w));
  height = static_cast<int>(std::lround(h));
  return true;
}

// Cairo's premultiplied native-endian ARGB words into straight RGBA bytes.
void CopyPixels(cairo_surface_t* surface, TRgbaPicture& out) {
  // Rows are `stride` bytes apart, which may exceed width*4, so each row is addressed on its own.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  std::uint8_t* p = out.rgba.data();
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < out.width; ++x, p += 4) {
      // Read as a 32-bit word with alpha in the top byte, so byte order does not matter.
      const std::uint32_t v = row[x];
      const unsigned a = v >> 24;
      const unsigned c[3] = {(v >> 16) & 255u, (v >> 8) & 255u, v & 255u};
      // Divides the alpha back out with rounding: premultiplied red 64 at alpha 128 gives (16320 +
      // 64) / 128 = 128. min() keeps rounded results within 255, and fully transparent pixels
      // become black.
      for (int i = 0; i < 3; ++i)
        p[i] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (c[i] * 255u + a / 2) / a));
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
}

bool DrawsSomething(const TRgbaPicture& picture) {
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
    if (picture.rgba[i] != 0) return true;
  return false;
}

bool Draw(RsvgHandle* handle, TRgbaPicture& out, std::string& error) {
  // A new ARGB32 surface starts fully transparent, so anything not drawn keeps alpha 0.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(out.width), static_cast<double>(out.height)};
  GError* gerror = nullptr;
  // cairo errors stick to the context, so one status check after rendering catches a failure
  // anywhere during drawing.
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror) && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (!ok) error = "librsvg cannot draw the SVG: " + TakeMessage(gerror, "no reason given");
  cairo_destroy(cr);
  // Pending drawing is flushed before the pixel data is read directly.
  cairo_surface_flush(surface);
  if (ok) CopyPixels(surface, out);
  cairo_surface_destroy(surface);
  // Checked on the copied bytes; any nonzero alpha counts as drawn.
  if (ok && !DrawsSomething(out)) {
    error = "the SVG draws nothing (every pixel is transparent)";
    ok = false;
  }
  return ok;
}

}  // namespace

bool RenderSvg(const std::string& svg, const std::string& basePath, int width, int height, TRgbaPicture& out,
               std::string& error) {
  RsvgHandle* handle = OpenHandle(svg, basePath, error);
  if (!handle) return false;
  rsvg_handle_set_dpi(handle, kDpi);
  out.width = width;
  out.height = height;
  // A size is used only when both sides are positive; a one-sided size such as 100 x 0 also falls
  // back to the document's size.
  bool ok = (width > 0 && height > 0) || DocumentSize(handle, out.width, out.height, error);
  // The cap applies to a requested size as well as to the document's own size.
  if (ok && (out.width > kMaxSide || out.height > kMaxSide)) {
    error = "the picture would be " + std::to_string(out.width) + " x " + std::to_string(out.height) +
            " pixels; at most " + std::to_string(kMaxSide) + " per side";
    ok = false;
  }
  ok = ok && Draw(handle, out, error);
  g_object_unref(handle);
  return ok;
}


}  // namespace artgen
