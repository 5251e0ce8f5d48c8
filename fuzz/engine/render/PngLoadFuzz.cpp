// Feeds arbitrary bytes to the PNG loader through the resource archive, twice: as a
// picture of its own, and as the greyscale mask of a JPEG + PNG pair. Beyond "never
// crash, never exit, never read outside the data", it checks that
// - a picture either loads completely or leaves no surface behind,
// - a loaded surface has the size its header states and planes of the surface layout,
// - only pictures with an alpha channel (colour types 4 and 6) get a non-opaque alpha,
// - a rejected mask leaves the JPEG's surface fully opaque.
// Inputs of even length get their chunk checksums made to fit first, so that most
// mutations reach the decoder instead of its checksum test.
#include <cstdio>
#include <map>
#include <utility>

#include <jpeglib.h>
#include <zlib.h>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "fuzz/engine/render/PictureFuzzSupport.h"

namespace {

using fuzz::Check;

struct Header {
  std::uint32_t width = 0, height = 0;
  int bitDepth = 0, colorType = -1;
};

std::uint32_t BigEndian(std::string_view s, std::size_t at) {
  return std::uint32_t(static_cast<std::uint8_t>(s[at])) << 24 | std::uint32_t(static_cast<std::uint8_t>(s[at + 1])) << 16 |
         std::uint32_t(static_cast<std::uint8_t>(s[at + 2])) << 8 | static_cast<std::uint8_t>(s[at + 3]);
}

// Rewrites every chunk's CRC over its type and data, as far as the chunks are whole.
std::string WithFittingCrcs(std::string_view in) {
  std::string out(in);
  if (out.size() % 2 == 1 || out.substr(0, 8) != "\x89PNG\r\n\x1a\n") return out;
  for (std::size_t at = 8; at + 12 <= out.size();) {
    const std::uint32_t length = BigEndian(out, at);
    if (length > out.size() - at - 12) break;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + at + 4);
    const auto crc = static_cast<std::uint32_t>(crc32(0, bytes, length + 4));
    for (int i = 0; i < 4; ++i) out[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return out;
}

// What the IHDR says, when the input starts like a PNG.
Header ReadHeader(std::string_view in) {
  Header h;
  if (in.size() < 29 || in.substr(0, 8) != "\x89PNG\r\n\x1a\n" || in.substr(12, 4) != "IHDR") return h;
  h.width = BigEndian(in, 16);
  h.height = BigEndian(in, 20);
  h.bitDepth = static_cast<std::uint8_t>(in[24]);
  h.colorType = static_cast<std::uint8_t>(in[25]);
  return h;
}

// A small grey JPEG of the given size, made once per size.
const std::string& JpegOfSize(int width, int height) {
  static std::map<std::pair<int, int>, std::string> made;
  std::string& out = made[{width, height}];
  if (!out.empty()) return out;
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::string row(static_cast<std::size_t>(width), '\x60');
  while (c.next_scanline < c.image_height) {
    auto* p = reinterpret_cast<JSAMPLE*>(row.data());
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  out.assign(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return out;
}

void LoadAsPicture(kav::TKavSurfaceEngine& e, kav::TFileFolder& archive, const Header& h) {
  if (!e.CreateSurfaceByPNGFromFileFolder("pic", "pic.png", archive)) {
    Check(e.GetSurfaceIndex("pic") == -1);
    return;
  }
  const kav::TKavSurface& s = *e.GetSurface("pic");
  fuzz::CheckSurface(s);
  Check(static_cast<std::uint32_t>(s.Width) == h.width && static_cast<std::uint32_t>(s.Height) == h.height);
  if (h.colorType != 4 && h.colorType != 6) Check(fuzz::AllOpaque(s));
}

void LoadAsMask(kav::TKavSurfaceEngine& e, kav::TFileFolder& archive, const Header& h) {
  const bool made = e.CreateSurfaceFromFileFolder("door", "Door.png", archive);
  const kav::TKavSurface* s = e.GetSurface("door");
  Check(s != nullptr);  // the JPEG is sound, so its surface stays whatever the mask does
  fuzz::CheckSurface(*s);
  Check(static_cast<std::uint32_t>(s->Width) == h.width && static_cast<std::uint32_t>(s->Height) == h.height);
  if (made) Check((h.colorType == 0 || h.colorType == 4) && h.bitDepth == 8);
  else Check(fuzz::AllOpaque(*s));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kav::LogEngine().MainLog = nullptr;  // failures log a line each; only the outcome matters here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = WithFittingCrcs(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view input(bytes);
  const Header h = ReadHeader(input);
  // Small pictures also serve as the mask of a JPEG of their own size.
  const bool asMask = h.width >= 1 && h.width <= 64 && h.height >= 1 && h.height <= 64;
  std::vector<std::pair<std::string, std::string_view>> files = {{"pic.png", input}};
  if (asMask) {
    files.push_back({"Door._JPG", JpegOfSize(static_cast<int>(h.width), static_cast<int>(h.height))});
    files.push_back({"Door._PNG", input});
  }
  const std::string& path = fuzz::ArchivePath("png");
  fuzz::WriteArchive(path, files);
  kav::TFileFolder archive(path);
  kav::TKavSurfaceEngine e;
  LoadAsPicture(e, archive, h);
  if (asMask) LoadAsMask(e, archive, h);
  return 0;
}
