// Start-up to the first title frame.
//
// StartToTitle/ours runs the real program, headless, from process start until it has
// shown its first title frame and closed (TAVORIN_EXIT_AT_TITLE), without the splash
// pictures and the fixed-length fades (TAVORIN_FAST_START), so the time is the loading
// work; content comes from game.zxc. Its counters: peak_MiB, the child's peak resident
// memory, and cpu_ms, the processor time the child used per run (its own threads, user
// and system), which on a shared machine is steadier than the wall time and compares
// with the cpu_time of StartToTitle/decode.
//
// StartToTitle/decode decodes the same pictures with libpng and libjpeg alone: the
// pictures the program reported loading in an untimed warm-up run (its log names each
// surface it made and the file it came from), read out of game.zxc, plus the splash
// pictures beside the executable. Its counters tell how many pictures that is, how
// many pictures the archive holds in all, and how many of the program's loads the
// list could not account for (expected 0).
#include <benchmark/benchmark.h>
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
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRunTimeoutMs = 120000;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsPictureName(const std::string& name) {
  const std::string n = Lower(name);
  return EndsWith(n, ".png") || EndsWith(n, ".jpg") || EndsWith(n, "._jpg") || EndsWith(n, "._png");
}

// ---- The program ---------------------------------------------------------------------

// A user folder and lock folder of the program's own, removed at the end.
class UserFolder {
 public:
  UserFolder() {
    root_ = fs::temp_directory_path() / ("tavorin-start-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "runtime");
  }
  ~UserFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;

  fs::path Log() const { return root_ / "data" / "Quillory" / "Tavorin" / "Tavorin.log"; }
  fs::path Output() const { return root_ / "out.txt"; }

  platform::ProcessResult RunToTitle() const {
    platform::ProcessOptions o;
    o.Environment = {{"SDL_VIDEODRIVER", "dummy"},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"XDG_DATA_HOME", (root_ / "data").string()},
                     {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                     {"TAVORIN_EXIT_AT_TITLE", "1"},
                     {"TAVORIN_FAST_START", "1"},
                     {"TAVORIN_NO_MESSAGE_BOX", "1"},
                     {"TAVORIN_SEED", "1"}};
    o.OutputPath = Output().string();
    o.TimeoutMs = kRunTimeoutMs;
    return platform::RunProcess(TAVORIN_EXE, o);
  }

  // Why a run does not count, or empty when it ended well at the title.
  std::string Problem(const platform::ProcessResult& r) const {
    if (!r.Started) return r.Error;
    if (r.TimedOut) return "the program did not reach the title in time";
    if (r.ExitStatus != 0) return "exit status " + std::to_string(r.ExitStatus) + ": " + ReadAll(Output());
    return {};
  }

 private:
  fs::path root_;
};

// ---- What the program loaded -----------------------------------------------------------

// One picture file as the program read it.
struct PictureSource {
  std::string File;        // archive entry name, or a path on disk
  bool FromDisk = false;
  bool GreyMask = false;   // the PNG half of a JPEG + mask pair
};

// The arguments between "(" and ")" of a log line's surface operation.
std::vector<std::string> Arguments(const std::string& line, std::size_t open) {
  const std::size_t close = line.rfind(") - Done");
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] == ',') {
      out.push_back(current);
      current.clear();
    } else {
      current += line[i];
    }
  }
  out.push_back(current);
  return out;
}

// The pictures a run's log reports as decoded, in order. Each successful decode logs
// "TKavSurfaceEngine.CreateSurfaceBy<kind>From<source>(<surface>,<file>[,<mask>],..) - Done".
std::vector<PictureSource> LoadedPictures(const std::string& log) {
  std::vector<PictureSource> out;
  std::istringstream in(log);
  const std::string marker = "TKavSurfaceEngine.CreateSurfaceBy";
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos || line.find(") - Done") == std::string::npos) continue;
    const std::size_t open = line.find('(', at);
    if (open == std::string::npos) continue;
    const std::string op = line.substr(at + marker.size(), open - at - marker.size());
    const std::vector<std::string> args = Arguments(line, open);
    if (args.size() < 2) continue;
    if (op == "PNGFromFileFolder" || op == "JPGFromFileFolder")
      out.push_back({args[1], false, false});
    else if (op == "JPGPNGFromFileFolder" && args.size() >= 3)
      out.push_back({args[2], false, true});  // its JPEG has a line of its own
    else if (op == "PNGFromFile" || op == "JPGFromFile")
      out.push_back({args[1], true, false});
  }
  return out;
}

// ---- Plain decoding ---------------------------------------------------------------------

// Everything a decode owns lives outside the functions that call setjmp, so that a
// longjmp back into them skips nothing that needs destroying or must keep its value.
// Each picture gets a buffer of its own, left uninitialised, as a loader that keeps
// its pictures would have.
struct DecodeJob {
  const std::string* bytes = nullptr;
  std::size_t at = 0;  // PNG read position
  std::unique_ptr<std::uint8_t[]> pixels;
  std::vector<png_bytep> rows;
  std::size_t size = 0;  // bytes decoded; 0 on failure
};

void ReadPngBytes(png_structp png, png_bytep out, std::size_t length) {
  auto* job = static_cast<DecodeJob*>(png_get_io_ptr(png));
  if (length > job->bytes->size() - job->at) png_error(png, "short data");
  std::copy_n(job->bytes->data() + job->at, length, reinterpret_cast<char*>(out));
  job->at += length;
}

void PngSteps(png_structp png, png_infop info, bool greyMask, DecodeJob& job) {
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

// Whole picture into 8-bit RGB or RGBA (grey masks stay 8-bit grey).
DecodeJob DecodePng(const std::string& bytes, bool greyMask) {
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

[[noreturn]] void JpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

void JpegSteps(jpeg_decompress_struct& cinfo, JpegErrors& errors, DecodeJob& job) {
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

// Whole picture into 8-bit RGB.
DecodeJob DecodeJpeg(const std::string& bytes) {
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

DecodeJob DecodePicture(const PictureSource& p, const std::string& bytes) {
  const std::string n = Lower(p.File);
  if (EndsWith(n, ".jpg") || EndsWith(n, "._jpg")) return DecodeJpeg(bytes);
  return DecodePng(bytes, p.GreyMask);
}

// ---- Set-up shared by both benchmarks ---------------------------------------------------

struct StartUp {
  std::string problem;                  // non-empty: the warm-up run failed
  std::vector<PictureSource> pictures;  // what the warm-up run decoded
  int archivePictures = 0;              // picture entries in game.zxc
  int unaccounted = 0;                  // loads of the log that the list cannot repeat
};

const StartUp& WarmUp() {
  static const StartUp s = [] {
    kav::LogEngine().MainLog = nullptr;  // the archive's hints stay out of any log file
    StartUp out;
    const UserFolder user;
    const platform::ProcessResult r = user.RunToTitle();
    out.problem = user.Problem(r);
    if (!out.problem.empty()) return out;
    out.pictures = LoadedPictures(ReadAll(user.Log()));
    // A fresh user folder gets the default options, which read the content from
    // game.zxc (FromFileFolder 1); the log shows where the pictures came from.
    const bool fromArchive = std::any_of(out.pictures.begin(), out.pictures.end(),
                                         [](const PictureSource& p) { return !p.FromDisk; });
    if (out.pictures.empty())
      out.problem = "the program's log names no picture it loaded";
    else if (!fromArchive)
      out.problem = "the program read no picture from game.zxc";
    kav::TFileFolder archive((fs::path(TAVORIN_EXE).parent_path() / "game.zxc").string());
    for (int i = 0; i < archive.FileCount(); ++i) out.archivePictures += IsPictureName(archive.Entry(i).Name);
    for (const PictureSource& p : out.pictures)
      out.unaccounted += p.FromDisk ? !fs::exists(p.File) : archive.GetFileIndex(p.File) < 0;
    return out;
  }();
  return s;
}

void StartToTitleOurs(benchmark::State& state) {
  if (!WarmUp().problem.empty()) return state.SkipWithError(WarmUp().problem.c_str());
  const UserFolder user;
  std::int64_t peakKiB = 0, cpuUs = 0;
  for (auto _ : state) {
    const platform::ProcessResult r = user.RunToTitle();
    if (const std::string problem = user.Problem(r); !problem.empty()) return state.SkipWithError(problem.c_str());
    peakKiB = std::max(peakKiB, r.PeakMemoryKiB);
    cpuUs += r.UserCpuUs + r.SystemCpuUs;
  }
  state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
  state.counters["cpu_ms"] =
      benchmark::Counter(static_cast<double>(cpuUs) / 1000.0, benchmark::Counter::kAvgIterations);
}

void StartToTitleDecode(benchmark::State& state) {
  const StartUp& s = WarmUp();
  if (!s.problem.empty()) return state.SkipWithError(s.problem.c_str());
  kav::TFileFolder archive((fs::path(TAVORIN_EXE).parent_path() / "game.zxc").string());
  std::int64_t decodedBytes = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<std::uint8_t[]>> kept;  // every picture stays until all are loaded
    for (const PictureSource& p : s.pictures) {
      std::string fromDisk;
      const std::string* bytes = &fromDisk;
      if (p.FromDisk) {
        fromDisk = ReadAll(p.File);
      } else if (const kav::TKavMemoryStream* stream = archive.GetFileStream(p.File)) {
        bytes = &stream->Bytes;
      }
      DecodeJob job = DecodePicture(p, *bytes);
      if (job.size == 0) return state.SkipWithError(("cannot decode " + p.File).c_str());
      decodedBytes += static_cast<std::int64_t>(job.size);
      benchmark::DoNotOptimize(job.pixels.get());
      kept.push_back(std::move(job.pixels));
    }
  }
  state.counters["pictures"] = static_cast<double>(s.pictures.size());
  state.counters["archive_pictures"] = s.archivePictures;
  state.counters["unaccounted"] = s.unaccounted;
  state.SetBytesProcessed(decodedBytes);
}

}  // namespace

BENCHMARK(StartToTitleOurs)->Name("StartToTitle/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartToTitleDecode)->Name("StartToTitle/decode")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
