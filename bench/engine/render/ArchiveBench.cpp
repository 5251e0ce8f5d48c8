// Reading every file of a 50 MB resource archive (500 files of 100 KB of random
// bytes) through TFileFolder::GetFileStream, against reading the same bytes from 500
// plain files with std::ifstream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 500;
constexpr std::size_t kFileSize = 100 * 1024;

void PutLE(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The files on disk and the archive holding them, made once, removed at exit.
class Fixture {
 public:
  Fixture() {
    kav::LogEngine().MainLog = nullptr;  // keeps the log out of the timing
    std::random_device rd;
    folder_ = fs::temp_directory_path() / ("tavorin-archive-bench-" + std::to_string(rd()));
    fs::create_directories(folder_ / "files");
    std::mt19937_64 rng(42);
    std::string header, directory, data;
    PutLE(header, kav::FolderLabelConst, 2);
    PutLE(header, 0, 2);
    PutLE(header, kFiles, 2);
    PutLE(header, kFiles ^ 0xFFFF, 2);
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes(kFileSize, '\0');
      for (std::size_t j = 0; j < kFileSize; j += 8) {
        const std::uint64_t r = rng();
        for (int k = 0; k < 8; ++k) bytes[j + k] = static_cast<char>(r >> (8 * k));
      }
      const std::string name = "file" + std::to_string(i) + ".bin";
      names_.push_back(name);
      std::ofstream(folder_ / "files" / name, std::ios::binary) << bytes;
      std::string entry(1, static_cast<char>(name.size()));
      entry += name;
      entry.resize(36, '\0');
      PutLE(entry, static_cast<std::uint32_t>(data.size()), 4);
      PutLE(entry, static_cast<std::uint32_t>(bytes.size()), 4);
      PutLE(entry, 0, 4);
      directory += entry;
      data += bytes;
    }
    std::ofstream(folder_ / "game.zxc", std::ios::binary) << header << directory << data;
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  const std::vector<std::string>& Names() const { return names_; }
  std::string Archive() const { return (folder_ / "game.zxc").string(); }
  std::string File(const std::string& name) const { return (folder_ / "files" / name).string(); }

 private:
  fs::path folder_;
  std::vector<std::string> names_;
};

const Fixture& Data() {
  static const Fixture fixture;
  return fixture;
}

void ArchiveReadAllOurs(benchmark::State& state) {
  const Fixture& data = Data();
  kav::TFileFolder archive(data.Archive());
  for (auto _ : state) {
    for (const std::string& name : data.Names()) {
      kav::TKavMemoryStream* stream = archive.GetFileStream(name);
      if (stream == nullptr || stream->Size() != kFileSize) {
        state.SkipWithError("archive entry did not load");
        return;
      }
      benchmark::DoNotOptimize(stream->Bytes.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
}

void ArchiveReadAllFiles(benchmark::State& state) {
  const Fixture& data = Data();
  for (auto _ : state) {
    for (const std::string& name : data.Names()) {
      std::ifstream in(data.File(name), std::ios::binary | std::ios::ate);
      std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
      in.seekg(0);
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (bytes.size() != kFileSize || !in) {
        state.SkipWithError("file did not load");
        return;
      }
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * kFiles * static_cast<std::int64_t>(kFileSize));
}

}  // namespace

BENCHMARK(ArchiveReadAllOurs)->Name("ArchiveReadAll/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveReadAllFiles)->Name("ArchiveReadAll/files")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
