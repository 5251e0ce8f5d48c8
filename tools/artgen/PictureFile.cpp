/*
 * Turns a rendered straight-alpha RGBA picture into the file or files its name asks for.
 * WritePicture picks the route from the lower-cased extension. A plain .jpg is flattened over the
 * background colour and JPEG-encoded. A .png first has its transparent pixels bled with
 * neighbouring colours, then becomes either a PNG with an alpha plane (none when every pixel is
 * opaque) or, with the pair option, a colour JPEG plus a grey PNG of the alpha. JPEG encoding goes
 * through libjpeg into a memory buffer, and its errors longjmp back into Compress; each file
 * written is appended to `written`, so after a failure it still lists the files already made.
 */
#include "tools/artgen/PictureFile.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <filesystem>
#include <memory>

#include <jpeglib.h>

#include "engine/render/PngWriter.h"
#include "platform/Paths.h"
#include "tools/artgen/Recipe.h"

namespace artgen {

namespace {

// Number of BleedEdges passes; each pass spreads colour one pixel further, so transparent pixels
// more than four 8-neighbour steps from any visible pixel keep the colour they had.
constexpr int kBleedDepth = 4;

// Everything the JPEG compressor touches between setjmp and a possible longjmp lives
// here, behind one pointer, so no local variable can be clobbered.
struct JpegJob {
  jpeg_compress_struct c{};
  jpeg_error_mgr errorManager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  // Borrowed pixels, width*height*3 bytes with rows back to back; they are only read.
  const std::uint8_t* rgb = nullptr;
  int width = 0, height = 0, quality = 0;
  // Set by jpeg_mem_dest's growing output buffer, which libjpeg allocates with malloc; EncodeJpeg
  // frees it on both outcomes.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

// libjpeg's error_exit hook. libjpeg hands back only the error manager, so the JpegJob is found by
// stepping back from errorManager by its offset in the struct. The message is formatted into the
// job before the jump, because nothing else runs in this frame afterwards.
void OnJpegError(j_common_ptr common) {
  auto* job = reinterpret_cast<JpegJob*>(reinterpret_cast<char*>(common->err) - offsetof(JpegJob, errorManager));
  (*common->err->format_message)(common, job->message);
  std::longjmp(job->jump, 1);
}

// Warnings and trace messages are dropped; only fatal errors reach OnJpegError.
void IgnoreJpegMessage(j_common_ptr, int) {}

void SetUpCompressor(JpegJob* job) {
  jpeg_compress_struct& c = job->c;
  jpeg_mem_dest(&c, &job->buffer, &job->size);
  c.image_width = static_cast<JDIMENSION>(job->width);
  c.image_height = static_cast<JDIMENSION>(job->height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  // TRUE forces baseline-compatible quantisation tables, with every entry capped at 255.
  jpeg_set_quality(&c, job->quality, TRUE);
  c.optimize_coding = TRUE;
  // Sampling factor 1 on every component replaces the defaults' subsampled chroma, so colour is
  // stored at full resolution (4:4:4).
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
}

bool Compress(JpegJob* job) {
  // The error manager is installed before jpeg_create_compress, which can already fail and must
  // find the hook in place.
  job->c.err = jpeg_std_error(&job->errorManager);
  job->errorManager.error_exit = OnJpegError;
  job->errorManager.emit_message = IgnoreJpegMessage;
  // Nonzero only when OnJpegError jumps back; the compressor is destroyed on that path too. All
  // state the jump could clobber lives in *job, not in locals.
  if (setjmp(job->jump)) {
    jpeg_destroy_compress(&job->c);
    return false;
  }
  jpeg_create_compress(&job->c);
  SetUpCompressor(job);
  jpeg_start_compress(&job->c, TRUE);
  while (job->c.next_scanline < job->c.image_height) {
    // Rows are contiguous, width*3 bytes each; for a picture 10 pixels wide, scanline 2 starts at
    // byte 60.
    const std::size_t offset = static_cast<std::size_t>(job->c.next_scanline) * job->width * 3;
    // libjpeg's row type is non-const, but compression only reads the rows.
    JSAMPROW row = const_cast<JSAMPROW>(job->rgb + offset);
    jpeg_write_scanlines(&job->c, &row, 1);
  }
  jpeg_finish_compress(&job->c);
  jpeg_destroy_compress(&job->c);
  return true;
}

bool MakeParent(const std::string& path, std::string& error) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent folder to create.
  if (parent.empty() || platform::MakeFolders(parent)) return true;
  error = "cannot create the folder " + parent;
  return false;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::vector<std::string>& written,
                std::string& error) {
  if (!MakeParent(path, error)) return false;
  if (!platform::WriteFileAtomic(path, bytes)) {
    error = "cannot write " + path;
    return false;
  }
  written.push_back(path);
  return true;
}

// Copies `count` consecutive bytes from each 4-byte pixel starting at byte `first`: (0, 3) gives
// packed RGB, (3, 1) the alpha alone.
std::vector<std::uint8_t> Channel(const TRgbaPicture& picture, int first, int count) {
  std::vector<std::uint8_t> out;
  out.reserve(picture.rgba.size() / 4 * count);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
    for (int c = 0; c < count; ++c) out.push_back(picture.rgba[i + first + c]);
  return out;
}

// The alpha of every pixel, three times (the layout WritePng reads).
std::vector<std::uint8_t> AlphaPlane(const TRgbaPicture& picture) {
  std::vector<std::uint8_t> plane;
  plane.reserve(picture.rgba.size() / 4 * 3);
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) plane.insert(plane.end(), 3, picture.rgba[i]);
  return plane;
}

bool Opaque(const TRgbaPicture& picture) {
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
    if (picture.rgba[i] != 255) return false;
  return true;
}

// The picture over the background colour, as RGB.
std::vector<std::uint8_t> Flatten(const TRgbaPicture& picture, std::uint32_t background) {
  // Red, green and blue bytes of the 0xRRGGBB background.
  const unsigned bg[3] = {background >> 16 & 255u, background >> 8 & 255u, background & 255u};
  std::vector<std::uint8_t> rgb;
  rgb.reserve(picture.rgba.size() / 4 * 3);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    // Straight-alpha blend with rounding: red 200 at alpha 128 over a background of 0 gives (25600
    // + 0 + 127) / 255 = 100.
    const unsigned a = picture.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      rgb.push_back(static_cast<std::uint8_t>((picture.rgba[i + c] * a + bg[c] * (255 - a) + 127) / 255));
  }
  return rgb;
}

bool WritePngFile(const std::string& path, const TRgbaPicture& picture, std::vector<std::string>& written,
                  std::string& error) {
  if (!MakeParent(path, error)) return false;
  const std::vector<std::uint8_t> rgb = Channel(picture, 0, 3);
  const bool opaque = Opaque(picture);
  // The alpha plane is built only when needed; for an opaque picture a null alpha pointer is
  // passed instead.
  const std::vector<std::uint8_t> alpha = opaque ? std::vector<std::uint8_t>() : AlphaPlane(picture);
  if (!kav::WritePng(path, picture.width, picture.height, rgb.data(), opaque ? nullptr : alpha.data(), &error))
    return false;
  written.push_back(path);
  return true;
}

bool WriteJpegFile(const std::string& path, const std::vector<std::uint8_t>& rgb, const TRgbaPicture& picture,
                   int quality, std::vector<std::string>& written, std::string& error) {
  std::string bytes;
  return EncodeJpeg(rgb.data(), picture.width, picture.height, quality, bytes, error) &&
         WriteBytes(path, bytes, written, error);
}

bool WritePair(const std::string& path, const TRgbaPicture& picture, const TWriteOptions& options,
               std::vector<std::string>& written, std::string& error) {
  // One byte per pixel, the alpha alone, which becomes the 8-bit grey mask.
  const std::vector<std::uint8_t> mask = Channel(picture, 3, 1);
  kav::TPngRawPicture grey;
  grey.width = picture.width;
  grey.height = picture.height;
  // PNG colour type 0 is greyscale, so `rows` holds one byte per pixel with rows back to back.
  grey.colorType = 0;
  grey.bitDepth = 8;
  grey.rows = mask.data();
  std::string maskBytes;
  // The colour is taken unflattened: transparent pixels keep their bled colour, and the mask
  // carries the transparency.
  const std::vector<std::uint8_t> colour = Channel(picture, 0, 3);
  // The JPEG comes first; if the mask then fails, the ._JPG file is already on disk and listed in
  // `written`.
  return WriteJpegFile(ReplaceExtension(path, "._JPG"), colour, picture, options.quality, written, error) &&
         kav::EncodePng(grey, maskBytes, &error) &&
         WriteBytes(ReplaceExtension(path, "._PNG"), maskBytes, written, error);
}

}  // namespace

// The heap JpegJob carries the inputs through Compress; on success the buffer's bytes are copied
// into `out` before the buffer is freed.
bool EncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, std::string& out, std::string& error) {
  auto job = std::make_unique<JpegJob>();
  job->rgb = rgb;
  job->width = width;
  job->height = height;
  job->quality = quality;
  const bool ok = Compress(job.get());
  if (ok) out.assign(reinterpret_cast<const char*>(job->buffer), job->size);
  else error = std::string("JPEG encoding failed: ") + job->message;
  std::free(job->buffer);
  return ok;
}

// A pixel counts as filled once its alpha is nonzero or a pass has coloured it. Each pass reads
// `filled` and marks only into `next`, so a pixel coloured in one pass becomes a source only in
// the next, and colour spreads exactly one pixel per pass. Alpha is never changed.
void BleedEdges(TRgbaPicture& picture) {
  const int w = picture.width, h = picture.height;
  // Expects rgba to hold width*height*4 bytes.
  std::vector<std::uint8_t> filled(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < filled.size(); ++i) filled[i] = picture.rgba[i * 4 + 3] != 0;
  for (int pass = 0; pass < kBleedDepth; ++pass) {
    std::vector<std::uint8_t> next = filled;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * w + x;
        // Visible pixels and pixels coloured in earlier passes are never changed.
        if (filled[at]) continue;
        unsigned sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t nb = static_cast<std::size_t>(ny) * w + nx;
            if (!filled[nb]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += picture.rgba[nb * 4 + c];
            ++n;
          }
        }
        // No filled neighbour yet; a later pass may still reach this pixel.
        if (n == 0) continue;
        // Rounded mean of the filled neighbours; two neighbours with red 200 and 101 give (301 +
        // 1) / 2 = 151.
        for (int c = 0; c < 3; ++c) picture.rgba[at * 4 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        next[at] = 1;
      }
    }
    // Pixels coloured in this pass become sources for the next one.
    filled.swap(next);
  }
}

bool WritePicture(const std::string& path, const TRgbaPicture& picture, const TWriteOptions& options,
                  std::vector<std::string>& written, std::string& error) {
  const std::string ext = LowerExtension(path);
  // The extension is lower-cased, so "X.JPG" also lands here. JPEG output is not bled, since
  // flattening removes the transparency.
  if (ext == ".jpg" && !options.pair)
    return WriteJpegFile(path, Flatten(picture, options.background), picture, options.quality, written, error);
  // A .jpg with the pair option falls through to here and gets the pair message.
  if (ext != ".png") {
    error = "the picture " + path + (options.pair ? " must end in .png to be stored as a pair"
                                                  : " must end in .png or .jpg (the game loads nothing else)");
    return false;
  }
  // Bleeding works on a copy; the caller's picture stays as rendered.
  TRgbaPicture bled = picture;
  BleedEdges(bled);
  return options.pair ? WritePair(path, bled, options, written, error) : WritePngFile(path, bled, written, error);
}

}  // namespace artgen
