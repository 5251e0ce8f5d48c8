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
//
// StartToTitleDisk/ours is StartToTitle/ours in disk mode: options.cfg in the run's
// user folder says FromFileFolder 0, so the program indexes the game folder beside
// bin/ and reads every file from it. It is compared with StartToTitle/ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/PlainDecode.h"
#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRunTimeoutMs = 120000;

using bench::ReadAll;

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

  fs::path PrefDir() const { return root_ / "data" / "Quillory" / "Tavorin"; }
  fs::path Log() const { return PrefDir() / "Tavorin.log"; }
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

  // Disk mode: the options the program wrote on a first run, with FromFileFolder 0,
  // so that every later run reads the game folder instead of game.zxc. Returns why
  // that failed, or empty.
  std::string UseGameFolder() const {
    if (const std::string problem = Problem(RunToTitle()); !problem.empty()) return problem;
    const fs::path options = PrefDir() / "options.cfg";
    const std::string text = ReadAll(options);
    const std::regex value(R"(<FromFileFolder>\s*1\s*</FromFileFolder>)");
    std::smatch found;
    if (!std::regex_search(text, found, value)) return "options.cfg holds no FromFileFolder 1";
    std::ofstream(options, std::ios::binary)
        << found.prefix().str() << "<FromFileFolder>0</FromFileFolder>" << found.suffix().str();
    return {};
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

using bench::DecodeJob;

DecodeJob DecodePicture(const PictureSource& p, const std::string& bytes) {
  const std::string n = Lower(p.File);
  if (EndsWith(n, ".jpg") || EndsWith(n, "._jpg")) return bench::DecodeJpeg(bytes);
  return bench::DecodePng(bytes, p.GreyMask);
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

// The user folder of the disk-mode runs, checked by an untimed first run in disk mode:
// its log names pictures read from the game folder and none from game.zxc.
struct DiskStart {
  UserFolder user;
  std::string problem;
  int pictures = 0;

  DiskStart() {
    problem = user.UseGameFolder();
    if (problem.empty()) problem = user.Problem(user.RunToTitle());
    if (!problem.empty()) return;
    const std::vector<PictureSource> loaded = LoadedPictures(ReadAll(user.Log()));
    pictures = static_cast<int>(loaded.size());
    if (loaded.empty() || std::any_of(loaded.begin(), loaded.end(), [](const PictureSource& p) { return !p.FromDisk; }))
      problem = "the program did not read its pictures from the game folder";
  }
};

const DiskStart& DiskWarmUp() {
  static const DiskStart d;
  return d;
}

// Runs the program to the title in `user` once per iteration, with the child's
// counters.
void RunsToTitle(benchmark::State& state, const UserFolder& user) {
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

void StartToTitleDisk(benchmark::State& state) {
  const DiskStart& d = DiskWarmUp();
  if (!d.problem.empty()) return state.SkipWithError(d.problem.c_str());
  RunsToTitle(state, d.user);
  state.counters["pictures"] = d.pictures;
  // Compared with the archive mode rather than with a decoder (scripts/bench-ratio.py).
  state.SetLabel("vs StartToTitle/ours");
}

void StartToTitleOurs(benchmark::State& state) {
  if (!WarmUp().problem.empty()) return state.SkipWithError(WarmUp().problem.c_str());
  const UserFolder user;
  RunsToTitle(state, user);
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
BENCHMARK(StartToTitleDisk)->Name("StartToTitleDisk/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
