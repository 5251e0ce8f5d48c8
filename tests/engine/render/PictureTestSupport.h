#pragma once
// Helpers for the surface loader and presentation tests: pictures made on the spot
// (PNG through the engine's own writer, JPEG through libjpeg), resource archives
// written byte by byte, a temporary folder and a captured log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "engine/core/KavLogEngine.h"
#include "engine/render/PngWriter.h"

namespace kav::test {

// A fresh folder for the life of the object.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() / ("tavorin-pictures-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = PathOf(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::filesystem::path path_;
};

// Points the global log's main file at a file of its own for the life of the object.
class CapturedLog {
 public:
  CapturedLog() : path_(folder_.PathOf("log.txt")) {
    saved_ = LogEngine().MainLog;
    LogEngine().MainLog = LogEngine().AddLogFile(path_);
  }
  ~CapturedLog() {
    auto& engine = LogEngine();
    std::erase_if(engine.LogFiles, [&](const auto& f) { return f.get() == engine.MainLog; });
    engine.MainLog = saved_;
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Lines that contain `part`.
  std::vector<std::string> Lines(const std::string& part) const {
    std::vector<std::string> out;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }

 private:
  TempFolder folder_;
  std::string path_;
  TLogFile* saved_ = nullptr;
};

// A resource archive: 8-byte header, 48-byte directory entries, then the data.
inline std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  auto put16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  std::string out;
  const auto n = static_cast<std::uint32_t>(files.size());
  put16(out, 12345);
  put16(out, 0);
  put16(out, n);
  put16(out, n ^ 0xFFFF);
  std::uint32_t offset = 0;
  for (const auto& [name, bytes] : files) {
    std::string entry(1, static_cast<char>(name.size()));
    entry += name;
    entry.resize(36, '\0');
    put32(entry, offset);
    put32(entry, static_cast<std::uint32_t>(bytes.size()));
    put32(entry, 0);
    out += entry;
    offset += static_cast<std::uint32_t>(bytes.size());
  }
  for (const auto& file : files) out += file.second;
  return out;
}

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
