// PNG (libpng) and JPEG (libjpeg-turbo) decoding from memory.
//
// Both libraries report errors through a function that must not return; ours record
// the message and longjmp back to a setjmp in the step that called the library. A
// longjmp skips destructors, so every function that calls setjmp holds only trivially
// destructible locals, and everything that owns memory (the library objects, the row
// buffer) lives in the decoder's Impl, which the caller's frame destroys normally.
// Allocations that may throw happen between those steps, outside any setjmp region.
#include "engine/render/KavImageDecoders.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// After jpeglib.h: which warning codes exist depends on its configuration.
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/render/KavSurfaceEngine.h"

namespace kav {

namespace {

constexpr std::size_t kMessageSize = 200;
// Larger ancillary chunks (text, profiles) are refused rather than buffered.
constexpr png_alloc_size_t kMaxChunkBytes = 8u * 1024 * 1024;
// deflate cannot expand data by more than 1032 : 1; a picture that would need more
// than that from the bytes at hand cannot be in them.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Progressive JPEGs with absurd numbers of scans only serve to burn time.
constexpr int kMaxJpegScans = 500;

void CopyMessage(char* to, const char* text) {
  std::snprintf(to, kMessageSize, "%s", text != nullptr ? text : "?");
}

bool SideInRange(std::uint64_t side) { return side >= 1 && side <= static_cast<std::uint64_t>(kMaxSurfaceSide); }

// Both sides within the side limit and the whole within the surface area cap.
bool SizeInRange(std::uint64_t width, std::uint64_t height) {
  return SideInRange(width) && SideInRange(height) && width * height <= static_cast<std::uint64_t>(kMaxSurfacePixels);
}

}  // namespace

// ---- PNG ---------------------------------------------------------------------------

struct TPngDecoder::Impl {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 width = 0, height = 0;
  int colorType = -1, bitDepth = 0, interlace = 0;
  int passes = 1, channels = 0;
  std::size_t rowBytes = 0;
  std::vector<std::uint8_t> buffer;  // one row, or every row of an interlaced picture
  bool headerRead = false, rowsRead = false;
  char message[kMessageSize] = "";
};

namespace {

using PngImpl = TPngDecoder::Impl;

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  CopyMessage(static_cast<char*>(png_get_error_ptr(png)), message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // warnings never stop a picture

void OnPngRead(png_structp png, png_bytep out, std::size_t length) {
  auto* m = static_cast<PngImpl*>(png_get_io_ptr(png));
  if (length > m->size - m->position) png_error(png, "unexpected end of data");
  std::memcpy(out, m->data + m->position, length);
  m->position += length;
}

bool PngReadInfo(PngImpl& m) {
  if (setjmp(png_jmpbuf(m.png))) return false;
  png_read_info(m.png, m.info);
  png_get_IHDR(m.png, m.info, &m.width, &m.height, &m.bitDepth, &m.colorType, &m.interlace, nullptr, nullptr);
  return true;
}

int PngFileChannels(int colorType) {
  switch (colorType) {
    case kPngRgb: return 3;
    case kPngGreyAlpha: return 2;
    case kPngRgbAlpha: return 4;
    default: return 1;
  }
}

// Transformations for the layout; afterwards every row is 8 bits per sample.
bool PngPrepare(PngImpl& m, TPngDecoder::Layout layout) {
  if (setjmp(png_jmpbuf(m.png))) return false;
  if (m.bitDepth == 16) png_set_strip_16(m.png);
  if (layout == TPngDecoder::Layout::Grey) {
    if (m.colorType == kPngGreyAlpha) png_set_strip_alpha(m.png);
  } else {
    if (m.colorType == kPngPalette) png_set_palette_to_rgb(m.png);
    if (m.colorType == kPngGrey || m.colorType == kPngGreyAlpha) {
      if (m.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(m.png);
      png_set_gray_to_rgb(m.png);
    }
  }
  m.passes = png_set_interlace_handling(m.png);
  png_read_update_info(m.png, m.info);
  m.channels = png_get_channels(m.png, m.info);
  m.rowBytes = png_get_rowbytes(m.png, m.info);
  return true;
}

bool PngDecode(PngImpl& m, TDecodedRowFunction row, void* context) {
  if (setjmp(png_jmpbuf(m.png))) return false;
  const int height = static_cast<int>(m.height);
  if (m.passes == 1) {
    for (int y = 0; y < height; ++y) {
      png_read_row(m.png, m.buffer.data(), nullptr);
      row(context, y, m.buffer.data(), m.channels);
    }
    return true;
  }
  // Each pass adds pixels to rows that earlier passes began, so all rows are kept.
  for (int pass = 0; pass < m.passes; ++pass)
    for (int y = 0; y < height; ++y) png_read_row(m.png, m.buffer.data() + y * m.rowBytes, nullptr);
  for (int y = 0; y < height; ++y) row(context, y, m.buffer.data() + y * m.rowBytes, m.channels);
  return true;
}

}  // namespace

TPngDecoder::TPngDecoder(const std::uint8_t* data, std::size_t size) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.data = data;
  m.size = data != nullptr ? size : 0;
  m.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, m.message, OnPngError, OnPngWarning);
  if (m.png == nullptr) return;
  m.info = png_create_info_struct(m.png);
  png_set_read_fn(m.png, &m, OnPngRead);
  png_set_user_limits(m.png, kMaxSurfaceSide, kMaxSurfaceSide);
  png_set_chunk_malloc_max(m.png, kMaxChunkBytes);
}

TPngDecoder::~TPngDecoder() {
  if (impl_->png != nullptr) png_destroy_read_struct(&impl_->png, impl_->info != nullptr ? &impl_->info : nullptr, nullptr);
}

bool TPngDecoder::ReadHeader() {
  Impl& m = *impl_;
  if (m.png == nullptr || m.info == nullptr) {
    CopyMessage(m.message, "cannot create the PNG decoder");
    return false;
  }
  if (m.headerRead || !PngReadInfo(m)) return false;
  m.headerRead = true;
  if (!SizeInRange(m.width, m.height)) {
    CopyMessage(m.message, "picture size out of range");
    return false;
  }
  const std::uint64_t bits = std::uint64_t{m.width} * m.height * PngFileChannels(m.colorType) * m.bitDepth;
  if (bits / 8 > std::uint64_t{m.size} * kMaxInflateRatio + 1024) {
    CopyMessage(m.message, "the data is far too short for the picture it announces");
    return false;
  }
  return true;
}

int TPngDecoder::Width() const { return static_cast<int>(impl_->width); }
int TPngDecoder::Height() const { return static_cast<int>(impl_->height); }
int TPngDecoder::ColorType() const { return impl_->colorType; }
int TPngDecoder::BitDepth() const { return impl_->bitDepth; }
const char* TPngDecoder::Error() const { return impl_->message; }

bool TPngDecoder::ReadRows(Layout layout, TDecodedRowFunction row, void* context) {
  Impl& m = *impl_;
  if (!m.headerRead || m.rowsRead) {
    CopyMessage(m.message, "rows requested out of order");
    return false;
  }
  m.rowsRead = true;
  if (layout == Layout::Grey && ((m.colorType != kPngGrey && m.colorType != kPngGreyAlpha) || m.bitDepth != 8)) {
    CopyMessage(m.message, "not an 8-bit grey picture");
    return false;
  }
  if (!PngPrepare(m, layout)) return false;
  const int expected = layout == Layout::Grey ? 1 : (m.channels == 4 ? 4 : 3);
  if (m.channels != expected || m.rowBytes != std::size_t{m.width} * expected) {
    CopyMessage(m.message, "unexpected row layout");
    return false;
  }
  const std::size_t rows = m.passes == 1 ? 1 : m.height;
  if (m.rowBytes > std::numeric_limits<std::size_t>::max() / rows) {
    CopyMessage(m.message, "picture too large");
    return false;
  }
  try {
    m.buffer.assign(m.rowBytes * rows, 0);
  } catch (const std::bad_alloc&) {
    CopyMessage(m.message, "out of memory");
    return false;
  }
  return PngDecode(m, row, context);
}

// ---- JPEG --------------------------------------------------------------------------

namespace {

struct JpegErrors {
  jpeg_error_mgr pub;  // first, so the library's pointer is also ours
  std::jmp_buf jump;
  char message[kMessageSize];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  char text[JMSG_LENGTH_MAX] = "";
  (*cinfo->err->format_message)(cinfo, text);
  CopyMessage(e->message, text);
  std::longjmp(e->jump, 1);
}

// Warnings that mean picture data is missing or damaged; the decoder would go on and
// fill the gap with grey, but such a picture is treated as broken.
bool IsDamage(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
#if JPEG_LIB_VERSION >= 70 || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
      return true;
    default: return false;
  }
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace output
  if (IsDamage(cinfo->err->msg_code)) JpegFail(cinfo);
  ++cinfo->err->num_warnings;
}

void OnJpegOutput(j_common_ptr) {}  // nothing goes to stderr

void OnJpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  CopyMessage(e->message, "too many scans");
  std::longjmp(e->jump, 1);
}

}  // namespace

struct TJpegDecoder::Impl {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  bool created = false, started = false, rowsRead = false;
};

namespace {

using JpegImpl = TJpegDecoder::Impl;

void JpegSetMessage(JpegImpl& m, const char* text) { CopyMessage(m.errors.message, text); }

bool JpegStart(JpegImpl& m) {
  if (setjmp(m.errors.jump)) return false;
  m.created = true;
  jpeg_create_decompress(&m.cinfo);
  m.cinfo.progress = &m.progress;
  jpeg_mem_src(&m.cinfo, m.data, static_cast<unsigned long>(m.size));
  if (jpeg_read_header(&m.cinfo, TRUE) != JPEG_HEADER_OK) {
    JpegSetMessage(m, "no picture in the data");
    return false;
  }
  if (!SizeInRange(m.cinfo.image_width, m.cinfo.image_height)) {
    JpegSetMessage(m, "picture size out of range");
    return false;
  }
  m.cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&m.cinfo);
  m.started = true;
  if (m.cinfo.output_components != 3 || m.cinfo.output_width != m.cinfo.image_width ||
      m.cinfo.output_height != m.cinfo.image_height) {
    JpegSetMessage(m, "unexpected output layout");
    return false;
  }
  return true;
}

bool JpegDecode(JpegImpl& m, std::uint8_t* rgb) {
  if (setjmp(m.errors.jump)) return false;
  const std::size_t stride = std::size_t{m.cinfo.output_width} * 3;
  constexpr int kBatch = 16;
  JSAMPROW rows[kBatch];
  while (m.cinfo.output_scanline < m.cinfo.output_height) {
    const JDIMENSION first = m.cinfo.output_scanline;
    JDIMENSION count = m.cinfo.output_height - first;
    if (count > kBatch) count = kBatch;
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = rgb + (first + i) * stride;
    if (jpeg_read_scanlines(&m.cinfo, rows, count) == 0) {
      JpegSetMessage(m, "the decoder stopped early");
      return false;
    }
  }
  return true;
}

}  // namespace

TJpegDecoder::TJpegDecoder(const std::uint8_t* data, std::size_t size) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.data = data;
  m.size = data != nullptr ? size : 0;
  m.cinfo.err = jpeg_std_error(&m.errors.pub);
  m.errors.pub.error_exit = JpegFail;
  m.errors.pub.emit_message = OnJpegMessage;
  m.errors.pub.output_message = OnJpegOutput;
  m.progress.progress_monitor = OnJpegProgress;
}

TJpegDecoder::~TJpegDecoder() {
  if (impl_->created) jpeg_destroy_decompress(&impl_->cinfo);
}

bool TJpegDecoder::ReadHeader() {
  Impl& m = *impl_;
  if (m.created) return false;
  if (m.size == 0) {
    JpegSetMessage(m, "no data");
    return false;
  }
  return JpegStart(m);
}

int TJpegDecoder::Width() const { return impl_->started ? static_cast<int>(impl_->cinfo.output_width) : 0; }
int TJpegDecoder::Height() const { return impl_->started ? static_cast<int>(impl_->cinfo.output_height) : 0; }
const char* TJpegDecoder::Error() const { return impl_->errors.message; }

bool TJpegDecoder::ReadRows(std::uint8_t* rgb) {
  Impl& m = *impl_;
  if (!m.started || m.rowsRead || rgb == nullptr) {
    JpegSetMessage(m, "rows requested out of order");
    return false;
  }
  m.rowsRead = true;
  return JpegDecode(m, rgb);
}

}  // namespace kav
