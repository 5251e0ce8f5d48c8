#include "engine/render/FileFolder.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "platform/Paths.h"
#include "platform/RandomAccessFile.h"

namespace kav {

namespace {

constexpr std::uint16_t kCountMask = 0xFFFF;
constexpr const char* kWrongFileName = "Cannot load file (wrong file name)";
constexpr const char* kWrongFileSize = "Cannot load file (wrong file size)";

std::uint16_t ReadU16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int32_t ReadI32(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One directory entry from its 48 bytes. A name length above 35 (a damaged entry)
// is cut to the 35 bytes the entry holds.
TDir ParseEntry(const unsigned char* p) {
  TDir e;
  const std::size_t length = std::min<std::size_t>(p[0], kMaxArchiveName);
  e.Name.assign(reinterpret_cast<const char*>(p + 1), length);
  e.Offset = ReadI32(p + 36);
  e.Size = ReadI32(p + 40);
  return e;
}

// Logs a failed check of the archive as an error and keeps the first one as its damage.
void Fault(std::string& damage, const std::string& text) {
  LogEngine().AddError(text);
  if (damage.empty()) damage = text;
}

// Reads the 8-byte header and logs its checks. False on a read error, which leaves
// the rest unchecked.
bool ReadHeader(const platform::RandomAccessFile& file, THeader& header, std::string& damage) {
  unsigned char raw[kHeaderSize] = {};
  std::size_t got = 0;
  if (!file.ReadAt(0, raw, sizeof raw, got)) return false;
  TKavLogEngine& log = LogEngine();
  if (got < sizeof raw) Fault(damage, "Cannot open FileFolder (wrong file size)");
  header.FolderLabel = ReadU16(raw);
  header.Version = ReadU16(raw + 2);
  header.FileCount = ReadU16(raw + 4);
  header.NotFileCount = ReadU16(raw + 6);
  log.AddHint("TFileFolder.Create BlockRead(F,Header,SizeOf(THeader),NumRead) Header.FolderLabel=" +
              IntToStr(header.FolderLabel) + " FolderLabelConst=" + IntToStr(FolderLabelConst));
  if (header.FolderLabel != FolderLabelConst) Fault(damage, "Cannot open FileFolder (broked label)");
  if (header.Version > FolderVersionConst) Fault(damage, "Cannot open FileFolder (wrong version)");
  const int notCount = header.NotFileCount ^ kCountMask;
  log.AddHint("TFileFolder.Create BlockRead(F,Header,SizeOf(THeader),NumRead) Header.FileCount=" +
              IntToStr(header.FileCount) + " not Header.NotFileCount=" + IntToStr(notCount));
  if (header.FileCount != notCount) Fault(damage, "Cannot open FileFolder (wrong sizing)");
  return true;
}

// Reads the complete entries among the first `count` that the file really holds; the
// header's count is never trusted for the allocation. False on a read error.
bool ReadDirectory(const platform::RandomAccessFile& file, std::int64_t fileSize, int count,
                   std::vector<TDir>& dir, std::string& damage) {
  const std::int64_t available = std::max<std::int64_t>(0, fileSize - kHeaderSize);
  const std::int64_t fits = std::min<std::int64_t>(count, available / kDirEntrySize);
  std::vector<unsigned char> raw(static_cast<std::size_t>(fits) * kDirEntrySize);
  std::size_t got = 0;
  const bool ok = file.ReadAt(kHeaderSize, raw.data(), raw.size(), got);
  const std::size_t entries = got / kDirEntrySize;
  dir.reserve(entries);
  for (std::size_t i = 0; i < entries; ++i) dir.push_back(ParseEntry(raw.data() + i * kDirEntrySize));
  if (ok && static_cast<std::int64_t>(entries) < count) Fault(damage, "Cannot open Dir (wrong size)");
  return ok;
}

// What is wrong with a directory entry as stored (its raw 48 bytes and the parsed
// entry), or "" when it is sound: a name of 1 to 35 bytes without control characters,
// and bytes that lie wholly inside the file's data area.
std::string EntryFault(const unsigned char* raw, const TDir& e, std::int64_t dataStart, std::int64_t fileSize) {
  if (raw[0] == 0 || raw[0] > kMaxArchiveName) return "name length " + IntToStr(raw[0]);
  for (char c : e.Name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "a control character in the name";
  }
  if (e.Offset < 0 || e.Size < 0 || dataStart + e.Offset + e.Size > fileSize)
    return "offset " + IntToStr(e.Offset) + " and size " + IntToStr(e.Size) + " outside the file";
  return {};
}

// Checks every entry the directory holds; the first bad one is kept as the damage,
// for the owner of the archive to report (the header's faults are logged as found).
void CheckEntries(const platform::RandomAccessFile& file, const std::vector<TDir>& dir, std::int64_t dataStart,
                  std::int64_t fileSize, std::string& damage) {
  unsigned char raw[kDirEntrySize] = {};
  for (std::size_t i = 0; i < dir.size(); ++i) {
    std::size_t got = 0;
    const std::int64_t at = kHeaderSize + static_cast<std::int64_t>(i) * kDirEntrySize;
    if (!file.ReadAt(at, raw, sizeof raw, got) || got < sizeof raw) return;
    const std::string fault = EntryFault(raw, dir[i], dataStart, fileSize);
    if (fault.empty()) continue;
    damage = "Cannot open Dir (entry " + IntToStr(static_cast<std::int64_t>(i)) + ": " + fault + ")";
    return;
  }
}

// ---------------------------------------------------------------------------------
// Wildcards

// Tests c against the bracket expression starting at mask[at] == '['. Returns the
// position after its ']', or npos when the bracket is never closed (then '[' is an
// ordinary character). A ']' right after the '[' (or after '!'/'^') is a member.
std::size_t MatchSet(std::string_view mask, std::size_t at, char c, bool& matched) {
  std::size_t i = at + 1;
  const bool negate = i < mask.size() && (mask[i] == '!' || mask[i] == '^');
  if (negate) ++i;
  const auto inRange = [](char x, char lo, char hi) {
    const auto u = static_cast<unsigned char>(x);
    return u >= static_cast<unsigned char>(lo) && u <= static_cast<unsigned char>(hi);
  };
  bool hit = false;
  for (bool first = true;; first = false) {
    if (i >= mask.size()) return std::string_view::npos;
    if (mask[i] == ']' && !first) break;
    const char lo = mask[i];
    char hi = lo;
    if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
      hi = mask[i + 2];
      i += 3;
    } else {
      i += 1;
    }
    hit = hit || inRange(c, lo, hi) || inRange(LowerAscii(c), lo, hi) || inRange(UpperAscii(c), lo, hi);
  }
  matched = hit != negate;
  return i + 1;
}

// Tests one name character against the mask element at mask[at] (not '*'); returns
// the position of the next element, or npos when the character does not match.
std::size_t MatchOne(std::string_view mask, std::size_t at, char c) {
  if (mask[at] == '?') return at + 1;
  if (mask[at] == '[') {
    bool matched = false;
    const std::size_t next = MatchSet(mask, at, c, matched);
    if (next != std::string_view::npos) return matched ? next : std::string_view::npos;
  }
  return LowerAscii(mask[at]) == LowerAscii(c) ? at + 1 : std::string_view::npos;
}

// Wildcard match with back-tracking to the last '*' only, which is enough because a
// '*' absorbs any run: linear in practice, never worse than name × mask.
bool Glob(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = ++m;
      starName = n;
      continue;
    }
    const std::size_t next = m < mask.size() ? MatchOne(mask, m, name[n]) : std::string_view::npos;
    if (next != std::string_view::npos) {
      m = next;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The ';'-separated masks, trimmed, empty ones left out; "" means "*.*".
std::vector<std::string_view> SplitMasks(std::string_view masks) {
  if (masks.empty()) masks = "*.*";
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= masks.size()) {
    std::size_t end = masks.find(';', start);
    if (end == std::string_view::npos) end = masks.size();
    const std::string_view piece = Trim(masks.substr(start, end - start));
    if (!piece.empty()) out.push_back(piece);
    start = end + 1;
  }
  return out;
}

// The listing's text: each name once (without regard to case), followed by CR LF.
class NameList {
 public:
  void Add(std::string_view name) {
    if (seen_.insert(LowerCaseAscii(name)).second) text_.append(name).append("\r\n");
  }
  std::string Take() { return std::move(text_); }

 private:
  std::unordered_set<std::string> seen_;
  std::string text_;
};

// Hash and equality on ASCII-lower-cased keys, so that lookups need no copy.
struct NoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    std::size_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameTextAscii(a, b); }
};

}  // namespace

// ---------------------------------------------------------------------------------
// TFileFolder

// The archive stays open (and mapped) from creation to destruction and every load
// copies the entry's bytes anew: no open and close per file, and the bytes always
// come from the same file the directory was read from, even when the archive is
// replaced on disk meanwhile.
struct TFileFolder::Impl {
  platform::RandomAccessFile file;
  std::int64_t fileSize = 0;   // length at opening: the bound for every entry
  std::int64_t dataStart = 0;  // 8 + 48 * header's FileCount
  std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> index;  // first entry per name

  // Reads the entry's bytes into `bytes`; false when its offset and size do not lie
  // inside the file or fewer bytes arrive. Nothing is allocated before the check.
  bool Read(const TDir& entry, std::string& bytes) const {
    if (entry.Offset < 0 || entry.Size < 0) return false;
    if (entry.Size == 0) return true;
    const std::int64_t start = dataStart + entry.Offset;
    if (start + entry.Size > fileSize) return false;
    try {
      return file.ReadExact(start, static_cast<std::size_t>(entry.Size), bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
};

TFileFolder::TFileFolder(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  if (!platform::FileExists(path)) {
    LogEngine().AddWarning("TFileFolder.Create (" + path + ") file not exist");
    path_.clear();
    return;
  }
  Impl& im = *impl_;
  bool ok = im.file.Open(path);
  if (ok) {
    im.fileSize = im.file.Size();
    ok = ReadHeader(im.file, header_, damage_) &&
         ReadDirectory(im.file, im.fileSize, header_.FileCount, dir_, damage_);
  }
  im.dataStart = kHeaderSize + static_cast<std::int64_t>(kDirEntrySize) * header_.FileCount;
  if (ok && damage_.empty()) CheckEntries(im.file, dir_, im.dataStart, im.fileSize, damage_);
  if (!ok) Fault(damage_, "TFileFolder.Create (" + path + ")");
  streams_.reserve(dir_.size());
  for (std::size_t i = 0; i < dir_.size(); ++i) {
    streams_.push_back(std::make_unique<TKavMemoryStream>());
    im.index.try_emplace(dir_[i].Name, static_cast<int>(i));
  }
}

TFileFolder::~TFileFolder() = default;

int TFileFolder::GetFileIndex(std::string_view name) const {
  if (name.size() > static_cast<std::size_t>(kMaxArchiveName)) return -1;
  const auto it = impl_->index.find(name);
  return it == impl_->index.end() ? -1 : it->second;
}

void TFileFolder::LoadFileToMemory(std::string_view name) {
  const auto fail = [name](const char* what) {
    LogEngine().AddHint("TFileFolder.LoadFileToMemory (" + std::string(name) + ") " + what);
    throw TFileFolderError(what);
  };
  const int i = GetFileIndex(name);
  if (i < 0) fail(kWrongFileName);
  TKavMemoryStream& stream = *streams_[static_cast<std::size_t>(i)];
  stream.Clear();
  if (!impl_->Read(dir_[static_cast<std::size_t>(i)], stream.Bytes)) {
    stream.Clear();
    fail(kWrongFileSize);
  }
}

TKavMemoryStream* TFileFolder::GetFileStream(std::string_view name) {
  const int i = GetFileIndex(name);
  if (i < 0) return nullptr;
  try {
    LoadFileToMemory(name);
  } catch (const TFileFolderError&) {
    return nullptr;  // the hint is logged
  }
  TKavMemoryStream* stream = streams_[static_cast<std::size_t>(i)].get();
  stream->Position = 0;
  return stream;
}

// ---------------------------------------------------------------------------------
// Masks and listings

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (Glob(name, mask)) return true;
  // As with the classic file-name wildcard, a trailing ".*" may also match nothing:
  // "*.*" lists every file, "Readme.*" finds "Readme".
  return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
         Glob(name, mask.substr(0, mask.size() - 2));
}

std::string GetFileListByMask(const std::string& folder, const std::string& masks) {
  const auto fail = [&] {
    LogEngine().AddError("GetFileListByMask(" + folder + "," + masks + ") - Error searching files!");
    return std::string();
  };
  try {
    std::vector<std::string> files;
    if (!platform::ListFiles(folder, files)) return fail();
    NameList list;
    for (std::string_view mask : SplitMasks(masks)) {
      for (const std::string& file : files) {
        if (MatchesMask(file, mask)) list.Add(file);
      }
    }
    return list.Take();
  } catch (const std::exception&) {
    return fail();
  }
}

std::string GetFileListByMaskFromFolder(const TFileFolder& archive, const std::string& masks) {
  NameList list;
  for (std::string_view mask : SplitMasks(masks)) {
    try {
      for (int i = 0; i < archive.FileCount(); ++i) {
        if (MatchesMask(archive.Entry(i).Name, mask)) list.Add(archive.Entry(i).Name);
      }
    } catch (const std::exception&) {
      LogEngine().AddError("GetFileListByMaskFromFolder(..," + masks + ") - Error searching files in Folder!");
    }
  }
  return list.Take();
}

}  // namespace kav
