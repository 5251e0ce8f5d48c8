// PNG encoding into memory with libpng, then an atomic write of the finished bytes.
//
// libpng reports errors by calling an error function that must not return; ours
// records the message and longjmps back to the setjmp in EncodeRows. Only trivially
// destructible objects live in the frames that a longjmp can skip (EncodeRows and
// the write callback); the output string and the row buffer belong to the caller.
#include "engine/render/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/Paths.h"

namespace kav {
namespace {

// Upper bound on each side of a picture; CheckArguments, EncodePng and DecodeImage each reject any
// side above it.
constexpr int kMaxSide = 16384;

// State shared between EncodeRows and the libpng callbacks. Its address is registered both as the
// error pointer and as the io pointer, so OnPngError writes into message and OnPngWrite appends to
// out.
struct EncodeJob {
  int width = 0;
  int height = 0;
  const std::uint8_t* rgb = nullptr;
  const std::uint8_t* alphaPlane = nullptr;  // 3 bytes per pixel, first byte is used
  std::uint8_t* row = nullptr;               // width * channels bytes
  std::string* out = nullptr;
  const TPngRawPicture* raw = nullptr;  // set: the raw picture is written instead
  // snprintf truncates longer libpng messages to 255 characters plus the terminator.
  char message[256] = {};
};

// The error pointer is optional; a null pointer means the caller does not want the text.
void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Runs inside libpng. It copies the message ("?" when none is given), then png_longjmp returns to
// the setjmp in EncodeRows with value 1, where the encoder is destroyed and false is returned.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<EncodeJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message != nullptr ? message : "?");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // warnings do not stop the encoder

// The png_error call sits after the catch block rather than inside it. That way no C++ exception
// passes through libpng's C frames, and the longjmp never leaves a handler that is still active.
void OnPngWrite(png_structp png, png_bytep data, std::size_t length) {
  auto* job = static_cast<EncodeJob*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    job->out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::exception&) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory while encoding");
}

// Output goes straight into the string, so there is nothing to flush.
void OnPngFlush(png_structp) {}

// Builds one RGBA row from the colour plane and the first byte of each alpha pixel.
void InterleaveRow(const EncodeJob& job, int y) {
  // Both planes use 3 bytes per pixel, so one offset addresses row y in each; for example, width
  // 10 and y 2 give offset 60.
  const std::size_t offset = static_cast<std::size_t>(y) * job.width * 3;
  const std::uint8_t* rgb = job.rgb + offset;
  const std::uint8_t* alpha = job.alphaPlane + offset;
  std::uint8_t* dst = job.row;
  for (int x = 0; x < job.width; ++x, rgb += 3, alpha += 3, dst += 4) {
    dst[0] = rgb[0];
    dst[1] = rgb[1];
    dst[2] = rgb[2];
    dst[3] = alpha[0];
  }
}

// Without an alpha plane, rows of the caller's RGB buffer go to libpng unchanged; with one, each
// row is first rebuilt as RGBA in job.row.
void WriteRows(png_structp png, const EncodeJob& job) {
  const std::size_t rgbStride = static_cast<std::size_t>(job.width) * 3;
  for (int y = 0; y < job.height; ++y) {
    if (job.alphaPlane == nullptr) {
      png_write_row(png, job.rgb + y * rgbStride);
    } else {
      InterleaveRow(job, y);
      png_write_row(png, job.row);
    }
  }
}

// png_set_PLTE below reads r.palette as an array of png_color, which matches packed 3-byte entries
// only when png_color has no padding.
static_assert(sizeof(png_color) == 3, "palette entries are RGB triples");

// Plain pictures always use bit depth 8 with RGB or RGBA, chosen by whether an alpha plane is
// present. Raw pictures pass their own depth, colour type and interlace flag to libpng, whose
// error path ends in OnPngError.
void WriteHeader(png_structp png, png_infop info, const EncodeJob& job) {
  if (job.raw == nullptr) {
    const int colorType = job.alphaPlane != nullptr ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    return;
  }
  const TPngRawPicture& r = *job.raw;
  png_set_IHDR(png, info, static_cast<png_uint_32>(r.width), static_cast<png_uint_32>(r.height), r.bitDepth,
               r.colorType, r.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (r.colorType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(r.palette), r.paletteSize);
}

// Every row once per interlace pass; libpng picks the pixels of each pass.
void WriteRawRows(png_structp png, const TPngRawPicture& r) {
  // For Adam7, png_set_interlace_handling returns 7, so an interlaced picture of height h takes 7
  // * h png_write_row calls.
  const int passes = r.interlaced ? png_set_interlace_handling(png) : 1;
  // Raw rows are expected back to back, each PngRawRowBytes long, with no padding between them.
  const std::size_t stride = PngRawRowBytes(r);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < r.height; ++y) png_write_row(png, r.rows + y * stride);
}

// Encodes the whole picture into job.out; false with job.message on failure.
bool EncodeRows(EncodeJob& job) {
  // &job is the error pointer that OnPngError reads back.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(job.message, sizeof job.message, "cannot create the PNG encoder");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(job.message, sizeof job.message, "cannot create the PNG header");
    return false;
  }
  // setjmp returns 0 when first called; a nonzero return means OnPngError jumped here from
  // somewhere below, with job.message already filled in.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // With this write function, compressed bytes are appended to job.out instead of going to a stdio
  // file.
  png_set_write_fn(png, &job, OnPngWrite, OnPngFlush);
  WriteHeader(png, info, job);
  png_write_info(png, info);
  if (job.raw != nullptr)
    WriteRawRows(png, *job.raw);
  else
    WriteRows(png, job);
  // Emits the closing chunk; job.out holds a complete PNG only after this call.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// width * height * channels, or 0 when it does not fit in size_t.
std::size_t ImageBytes(int width, int height, int channels) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const auto c = static_cast<std::size_t>(channels);
  const std::size_t limit = std::numeric_limits<std::size_t>::max();
  // Each product is tested by dividing the limit first, so neither is computed when it would wrap.
  // h and c must be nonzero, which the callers guarantee.
  if (w > limit / h || w * h > limit / c) return 0;
  return w * h * c;
}

bool CheckArguments(const std::string& path, int width, int height, const std::uint8_t* rgb,
                    std::string* error) {
  if (path.empty()) {
    SetError(error, "PNG not written: empty file name");
    return false;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    SetError(error, "PNG not written: size " + SizeText(width, height) + " is out of range (1.." +
                        std::to_string(kMaxSide) + ")");
    return false;
  }
  if (rgb == nullptr) {
    SetError(error, "PNG not written: no pixels");
    return false;
  }
  return true;
}

// Splits an interleaved RGB or RGBA buffer into the colour bytes and the alpha bytes.
void SplitChannels(const std::vector<std::uint8_t>& pixels, std::size_t count, bool hasAlpha,
                   std::string& rgb, std::string& alpha) {
  // For example, two RGBA pixels give 6 colour bytes and 2 alpha bytes. Without alpha, the alpha
  // string is left as the caller passed it.
  const std::size_t step = hasAlpha ? 4 : 3;
  rgb.resize(count * 3);
  if (hasAlpha) alpha.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = pixels.data() + i * step;
    rgb[i * 3] = static_cast<char>(p[0]);
    rgb[i * 3 + 1] = static_cast<char>(p[1]);
    rgb[i * 3 + 2] = static_cast<char>(p[2]);
    if (hasAlpha) alpha[i] = static_cast<char>(p[3]);
  }
}

// Accepts only 8-bit truecolour files, with or without alpha.
bool DecodeImage(png_image& image, int& width, int& height, std::string& rgb,
                 std::string& alpha) {
  // format describes the file as png_image_begin_read_from_memory saw it. Files without the colour
  // flag (greyscale), with the linear flag or with a colour map are refused.
  const png_uint_32 format = image.format;
  if ((format & PNG_FORMAT_FLAG_COLOR) == 0 || (format & PNG_FORMAT_FLAG_LINEAR) != 0 ||
      (format & PNG_FORMAT_FLAG_COLORMAP) != 0)
    return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
    return false;
  const bool hasAlpha = (format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Setting format asks png_image_finish_read to convert to packed RGB or RGBA, and PNG_IMAGE_SIZE
  // then sizes the buffer as width * height * channels.
  image.format = hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the packed stride; no background and no colour map are
  // needed for these formats.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  SplitChannels(pixels, count, hasAlpha, rgb, alpha);
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace

// rgb, and alphaPlane when given, hold width * height pixels of 3 bytes each in row-major order.
// The picture is fully encoded in memory before the file is touched.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb,
              const std::uint8_t* alphaPlane, std::string* error) {
  if (!CheckArguments(path, width, height, rgb, error)) return false;
  const int channels = alphaPlane != nullptr ? 4 : 3;
  // The encoder keeps one row; the total is checked so that the compressed output
  // (which grows with the picture) is known to stay addressable.
  if (ImageBytes(width, height, channels) == 0) {
    SetError(error, "PNG not written: size " + SizeText(width, height) + " is too large");
    return false;
  }
  // encoded and row live in this frame, so a longjmp inside EncodeRows skips no destructor that
  // owns them.
  std::string encoded;
  std::vector<std::uint8_t> row;
  EncodeJob job;
  job.width = width;
  job.height = height;
  job.rgb = rgb;
  job.alphaPlane = alphaPlane;
  job.out = &encoded;
  try {
    // This allocation may throw, and EncodeRows catches nothing, so bad_alloc is turned into an
    // error message here.
    row.resize(static_cast<std::size_t>(width) * channels);
  } catch (const std::bad_alloc&) {
    SetError(error, "PNG not written: out of memory");
    return false;
  }
  job.row = row.data();
  if (!EncodeRows(job)) {
    SetError(error, "PNG encoding failed for \"" + path + "\": " + job.message);
    return false;
  }
  // Reached only with a complete encoding, so a failed encode leaves any existing file at path
  // untouched.
  if (!platform::WriteFileAtomic(path, encoded)) {
    SetError(error, "cannot write \"" + path + "\"");
    return false;
  }
  return true;
}

// Bytes per packed row: width * channels * bitDepth bits, rounded up. For example, a palette
// picture (one channel) of width 5 at 4 bits takes 20 bits, which is 3 bytes; an 8-bit RGB row of
// width 10 takes 30 bytes.
std::size_t PngRawRowBytes(const TPngRawPicture& picture) {
  int channels = 1;
  if (picture.colorType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (picture.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (picture.colorType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  const std::size_t bits = static_cast<std::size_t>(std::max(picture.width, 0)) * channels *
                           static_cast<std::size_t>(std::max(picture.bitDepth, 0));
  return (bits + 7) / 8;
}

bool EncodePng(const TPngRawPicture& picture, std::string& out, std::string* error) {
  // out is cleared here and again on failure, so a failed call never leaves partial bytes behind.
  out.clear();
  const TPngRawPicture& r = picture;
  if (r.width <= 0 || r.height <= 0 || r.width > kMaxSide || r.height > kMaxSide || r.rows == nullptr) {
    SetError(error, "PNG not encoded: size " + SizeText(r.width, r.height) + " or rows out of range");
    return false;
  }
  if (r.colorType == PNG_COLOR_TYPE_PALETTE &&
      (r.palette == nullptr || r.paletteSize < 1 || r.paletteSize > PNG_MAX_PALETTE_LENGTH)) {
    SetError(error, "PNG not encoded: a palette picture needs 1 to 256 palette entries");
    return false;
  }
  EncodeJob job;
  job.width = r.width;
  job.height = r.height;
  job.out = &out;
  // Setting raw makes WriteHeader and EncodeRows take the raw path; rgb and alphaPlane stay null.
  job.raw = &r;
  if (!EncodeRows(job)) {
    out.clear();
    SetError(error, std::string("PNG encoding failed: ") + job.message);
    return false;
  }
  return true;
}

bool ReadPngForTest(const std::string& path, int& width, int& height, std::string& rgb,
                    std::string& alpha) {
  // All outputs are reset first, so every failure returns them empty.
  width = 0;
  height = 0;
  rgb.clear();
  alpha.clear();
  std::string bytes;
  if (!platform::ReadFile(path, bytes)) return false;
  png_image image;
  // libpng's simplified API requires a zeroed png_image with version set before begin_read.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  bool ok = false;
  try {
    ok = DecodeImage(image, width, height, rgb, alpha);
  } catch (const std::bad_alloc&) {
    rgb.clear();
    alpha.clear();
  }
  // Runs whether decoding succeeded, returned false, or threw bad_alloc.
  png_image_free(&image);
  return ok;
}

}  // namespace kav
