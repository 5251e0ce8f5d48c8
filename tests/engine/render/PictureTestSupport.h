#pragma once
// Helpers for the surface loader and presentation tests: pictures made on the spot
// (PNG through the engine's own writer, JPEG through libjpeg). The temporary folder,
// the captured log and the archive bytes come from tests/support/TestSupport.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/render/PngWriter.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

// A PNG of any kind; rows in PNG's own packed layout.
inline std::string Png(int width, int height, int colorType, int bitDepth, const std::vector<std::uint8_t>& rows,
                       const std::vector<std::uint8_t>& palette = {}, bool interlaced = false) {
  TPngRawPicture p;
  p.width = width;
  p.height = height;
  p.colorType = colorType;
  p.bitDepth = bitDepth;
  p.rows = rows.data();
  p.palette = palette.empty() ? nullptr : palette.data();
  p.paletteSize = static_cast<int>(palette.size() / 3);
  p.interlaced = interlaced;
  std::string out, error;
  EXPECT_TRUE(EncodePng(p, out, &error)) << error;
  return out;
}

// A JPEG of 8-bit samples (3 = RGB, 1 = grey), best quality, no chroma subsampling.
inline std::string Jpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples,
                        bool progressive = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    auto* row = const_cast<JSAMPLE*>(samples.data() + std::size_t{c.next_scanline} * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

}  // namespace kav::test
