#pragma once
// Decoding with libpng and libjpeg alone, the reference the loading benchmarks compare
// the game's loaders with: whole pictures into 8-bit RGB or RGBA (grey masks stay 8-bit
// grey), each into a buffer of its own, left uninitialised, as a loader that keeps its
// pictures would have. Nothing else is done with the pixels.
#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything a decode owns lives outside the functions that call setjmp, so that a
// longjmp back into them skips nothing that needs destroying or must keep its value.
struct DecodeJob {
  const std::string* bytes = nullptr;
  std::size_t at = 0;  // PNG read position
  std::unique_ptr<std::uint8_t[]> pixels;
  std::vector<png_bytep> rows;
  std::size_t size = 0;  // bytes decoded; 0 on failure
};

inline void ReadPngBytes(png_structp png, png_bytep out, std::size_t length) {
  auto* job = static_cast<DecodeJob*>(png_get_io_ptr(png));
  if (length > job->bytes->size() - job->at) png_error(png, "short data");
  std::copy_n(job->bytes->data() + job->at, length, reinterpret_cast<char*>(out));
  job->at += length;
}

inline void PngSteps(png_structp png, png_infop info, bool greyMask, DecodeJob& job) {
  if (setjmp(png_jmpbuf(png)) != 0) return;
  png_set_read_fn(png, &job, ReadPngBytes);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (greyMask && type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_strip_alpha(png);
  if (!greyMask && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t stride = png_get_rowbytes(png, info), height = png_get_image_height(png, info);
  job.pixels.reset(new std::uint8_t[stride * height]);
  job.rows.resize(height);
  for (std::size_t y = 0; y < height; ++y) job.rows[y] = job.pixels.get() + y * stride;
  png_read_image(png, job.rows.data());
  job.size = stride * height;
}

inline DecodeJob DecodePng(const std::string& bytes, bool greyMask = false) {
  DecodeJob job;
  job.bytes = &bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSteps(png, info, greyMask, job);
  png_destroy_read_struct(&png, &info, nullptr);
  return job;
}

struct JpegErrors {
  jpeg_error_mgr pub;  // first, so the library's pointer is also ours
  std::jmp_buf jump;
};

[[noreturn]] inline void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

inline void JpegSteps(jpeg_decompress_struct& cinfo, JpegErrors& errors, DecodeJob& job) {
  if (setjmp(errors.jump) != 0) return;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job.bytes->data()),
               static_cast<unsigned long>(job.bytes->size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = std::size_t{cinfo.output_width} * 3;
  job.pixels.reset(new std::uint8_t[stride * cinfo.output_height]);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = job.pixels.get() + cinfo.output_scanline * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  job.size = stride * cinfo.output_height;
}

inline DecodeJob DecodeJpeg(const std::string& bytes) {
  DecodeJob job;
  job.bytes = &bytes;
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JpegFail;
  JpegSteps(cinfo, errors, job);
  jpeg_destroy_decompress(&cinfo);
  return job;
}

}  // namespace bench
