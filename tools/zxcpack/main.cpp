// zxcpack: builds, lists and unpacks the resource archive "game.zxc".
//
//   zxcpack pack OUT.zxc DIR...     every file of the folder trees, under its bare name
//   zxcpack list ARCHIVE            one line per entry: size, a tab, the name
//   zxcpack extract ARCHIVE OUTDIR  every entry into OUTDIR
//
// Entries are sorted by name (bytewise), so the same files always give the same
// archive byte for byte. Exit code 0 on success, 1 when refused or failed, 2 on wrong
// usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr std::size_t kMaxFiles = 65535;

void Say(const std::string& message) { std::fprintf(stderr, "zxcpack: %s\n", message.c_str()); }

int Usage() {
  std::fputs(
      "usage: zxcpack pack OUT.zxc DIR...\n"
      "       zxcpack list ARCHIVE\n"
      "       zxcpack extract ARCHIVE OUTDIR\n",
      stderr);
  return kUsage;
}

// ---------------------------------------------------------------------------------
// pack

struct Input {
  std::string name;  // bare name, as stored
  fs::path path;     // where it was found
};

// Same file as the archive being written (or its temporary file): never packed into
// itself when the output lies inside an input tree.
bool IsOutput(const fs::path& file, const fs::path& output) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(file, ec);
  return !ec && (canonical == output || canonical.string() == output.string() + ".temp");
}

bool CollectTree(const fs::path& root, const fs::path& output, std::vector<Input>& inputs) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    Say("not a folder: " + root.string());
    return false;
  }
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || IsOutput(it->path(), output)) continue;
    inputs.push_back({it->path().filename().string(), it->path()});
  }
  if (ec) Say("cannot read folder " + root.string() + ": " + ec.message());
  return !ec;
}

// Refuses names the archive cannot hold or could not tell apart; reports them all.
bool CheckNames(std::vector<Input>& inputs) {
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) {
    const std::string la = kav::LowerCaseAscii(a.name), lb = kav::LowerCaseAscii(b.name);
    return la != lb ? la < lb : a.path < b.path;
  });
  bool ok = true;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].name.size() > static_cast<std::size_t>(kav::kMaxArchiveName)) {
      Say("name longer than 35 bytes: " + inputs[i].path.string());
      ok = false;
    }
    if (i > 0 && kav::SameTextAscii(inputs[i - 1].name, inputs[i].name)) {
      Say("names equal without regard to case: " + inputs[i - 1].path.string() + " and " +
          inputs[i].path.string());
      ok = false;
    }
  }
  if (inputs.size() > kMaxFiles) {
    Say("too many files: " + std::to_string(inputs.size()) + " (at most 65535)");
    ok = false;
  }
  std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
  return ok;
}

bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void PutU16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Header, directory and data area; false when the data would not fit the 32-bit
// signed offsets.
bool BuildArchive(const std::vector<Input>& inputs, std::string& archive) {
  const auto count = static_cast<std::uint32_t>(inputs.size());
  std::string directory, data;
  for (const Input& input : inputs) {
    std::string bytes;
    if (!ReadWhole(input.path, bytes)) {
      Say("cannot read " + input.path.string());
      return false;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - data.size()) {
      Say("archive too large: the data passes 2147483647 bytes at " + input.path.string());
      return false;
    }
    std::string entry(1, static_cast<char>(input.name.size()));
    entry += input.name;
    entry.resize(1 + kav::kMaxArchiveName, '\0');
    PutU32(entry, static_cast<std::uint32_t>(data.size()));
    PutU32(entry, static_cast<std::uint32_t>(bytes.size()));
    PutU32(entry, 0);
    directory += entry;
    data += bytes;
  }
  archive.clear();
  PutU16(archive, kav::FolderLabelConst);
  PutU16(archive, kav::FolderVersionConst);
  PutU16(archive, count);
  PutU16(archive, count ^ 0xFFFF);
  archive += directory;
  archive += data;
  return true;
}

int Pack(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  const std::string& out = args[0];
  std::error_code ec;
  const fs::path output = fs::weakly_canonical(out, ec);
  std::vector<Input> inputs;
  bool ok = true;
  for (std::size_t i = 1; i < args.size(); ++i) ok = CollectTree(args[i], output, inputs) && ok;
  ok = CheckNames(inputs) && ok;
  std::string archive;
  if (!ok || !BuildArchive(inputs, archive)) return kFailed;
  if (!platform::WriteFileAtomic(out, archive)) {
    Say("cannot write " + out);
    return kFailed;
  }
  return kOk;
}

// ---------------------------------------------------------------------------------
// list, extract

// Opens the archive and refuses it unless its header and directory are whole.
bool OpenChecked(const std::string& path, const kav::TFileFolder& archive) {
  const kav::THeader& h = archive.Header();
  std::string problem;
  if (archive.Path().empty()) {
    problem = "no such file";
  } else if (h.FolderLabel != kav::FolderLabelConst) {
    problem = "not a resource archive (wrong label)";
  } else if (h.Version > kav::FolderVersionConst) {
    problem = "unsupported version " + std::to_string(h.Version);
  } else if ((h.NotFileCount ^ 0xFFFF) != h.FileCount) {
    problem = "damaged header (file count check fails)";
  } else if (archive.FileCount() != h.FileCount) {
    problem = "directory cut short (" + std::to_string(archive.FileCount()) + " of " +
              std::to_string(h.FileCount) + " entries)";
  }
  if (!problem.empty()) Say(path + ": " + problem);
  return problem.empty();
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  const kav::TFileFolder archive(args[0]);
  if (!OpenChecked(args[0], archive)) return kFailed;
  for (int i = 0; i < archive.FileCount(); ++i) {
    std::printf("%d\t%s\n", archive.Entry(i).Size, archive.Entry(i).Name.c_str());
  }
  return kOk;
}

// A stored name that is safe to write into the output folder: not empty, no folder
// part, no NUL, not "." or "..".
bool IsSafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// Writes one entry; false (with a message) when it cannot be.
bool ExtractEntry(kav::TFileFolder& archive, int index, const std::string& folder) {
  const std::string& name = archive.Entry(index).Name;
  if (!IsSafeName(name)) {
    Say("skipped unsafe name \"" + name + "\"");
    return false;
  }
  if (archive.GetFileIndex(name) != index) {
    Say("skipped " + name + ": an earlier entry has the same name without regard to case");
    return false;
  }
  const kav::TKavMemoryStream* stream = archive.GetFileStream(name);
  if (stream == nullptr) {
    Say("cannot read " + name + " (its bytes lie outside the archive)");
    return false;
  }
  if (!platform::WriteFileAtomic(folder + name, stream->Bytes)) {
    Say("cannot write " + folder + name);
    return false;
  }
  return true;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  kav::TFileFolder archive(args[0]);
  if (!OpenChecked(args[0], archive)) return kFailed;
  std::string folder = args[1];
  if (!platform::MakeFolders(folder)) {
    Say("cannot create folder " + folder);
    return kFailed;
  }
  if (folder.back() != '/') folder += '/';
  bool ok = true;
  for (int i = 0; i < archive.FileCount(); ++i) ok = ExtractEntry(archive, i, folder) && ok;
  return ok ? kOk : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // The reader's log lines would land in a "Log.txt" beside the tool; the tool says
  // what matters on stderr instead.
  kav::LogEngine().MainLog = nullptr;
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "pack") return Pack(args);
    if (command == "list") return List(args);
    if (command == "extract") return Extract(args);
  } catch (const std::exception& e) {
    Say(e.what());
    return kFailed;
  }
  return Usage();
}
