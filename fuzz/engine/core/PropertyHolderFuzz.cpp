// Feeds arbitrary bytes to the property holder as a template and as a states file,
// then runs a script of operations on it (states, values, array texts, saves, loads).
//
// Input: the template, the states file and the script, separated by lines "=====".
// Beyond "never crash", it checks that
// - a states file the holder calls sound loads without falling back, and what it loads
//   after a fallback is sound;
// - the number of states always matches the document;
// - every save succeeds, writes a sound file and keeps the file it replaced (unless that
//   one is damaged and the backup is sound), and the file loads back with the same
//   states, current state and integer values;
// - a file cut off anywhere loads from the backup when the backup is sound, and
//   loading changes neither file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavMemoryStream.h"
#include "engine/core/KavPropertyHolder.h"

namespace {

namespace fs = std::filesystem;
using kav::TKavPropertyHolder;

// Aborts with the line of the failed check, so that a crash says which one it was.
#define Check(condition) CheckAt(condition, __LINE__)
void CheckAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "check failed on line %d\n", line);
  std::abort();
}

class OneFile : public kav::IKavFileSource {
 public:
  explicit OneFile(std::string_view bytes) { stream_.Bytes.assign(bytes); }
  kav::TKavMemoryStream* GetFileStream(std::string_view name) override {
    if (name != "Template.xml") return nullptr;
    stream_.Position = 0;
    return &stream_;
  }

 private:
  kav::TKavMemoryStream stream_;
};

// A folder of this process for the files, removed at exit; on tmpfs when there is
// one, so that the flushes of the saves cost nothing.
class ScratchFolder {
 public:
  ScratchFolder() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir_ = base / ("tavorin-fuzz-holder-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    path_ = dir_.string() + "/";
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
};

const std::string& Folder() {
  static const ScratchFolder folder;
  return folder.Path();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string_view> SplitInput(std::string_view input) {
  std::vector<std::string_view> parts;
  constexpr std::string_view kSeparator = "\n=====\n";
  while (parts.size() < 2) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(input);
  while (parts.size() < 3) parts.emplace_back();
  return parts;
}

// Reads the script: bytes and short texts.
class Script {
 public:
  explicit Script(std::string_view bytes) : s_(bytes) {}
  bool Done() const { return s_.empty(); }
  std::uint8_t Byte() {
    if (s_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(s_.front());
    s_.remove_prefix(1);
    return b;
  }
  int SmallInt() { return static_cast<int>(static_cast<std::int8_t>(Byte())); }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<std::int32_t>(v);
  }
  std::string Text() {
    const std::size_t n = std::min<std::size_t>(Byte() % 16, s_.size());
    std::string t(s_.substr(0, n));
    s_.remove_prefix(n);
    return t;
  }

 private:
  std::string_view s_;
};

// Names that come back from a file as they were written. The reader turns line breaks
// and tabs into spaces, and decodes "&amp;quot;" to a quote (it decodes as if the
// entities were replaced one after another), so text with "&quot;" does not survive.
bool IsPlainName(const std::string& name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == '&') return false;
  return true;
}

void CheckStatesCount(const TKavPropertyHolder& h) {
  const kav::TKavXMLTag* root = h.StatesRoot();
  Check(h.StatesCount() == (root != nullptr ? static_cast<int>(root->Tags.size()) : 0));
}

// The saved file loads back into a holder of the same template with the same states
// and the same integers.
void CheckSaved(TKavPropertyHolder& h, const std::string& path, std::string_view templ) {
  const std::string text = ReadFile(path);
  Check(kav::IsSoundStatesDocument(text));
  TKavPropertyHolder back;
  OneFile source(templ);
  back.SetByTemplateFromFileFolder(source, "Template.xml");
  back.SetDefault();
  Check(back.LoadFromFile(path));
  Check(back.StatesCount() == h.StatesCount());
  Check(back.CurrentState() == h.CurrentState());
  for (int i = 0; i < h.StatesCount(); ++i) {
    const std::string name = h.FindStateByIndex(i);
    if (IsPlainName(name) && back.FindStateByIndex(i) != name) {
      std::fprintf(stderr, "state %d: [%s] came back as [%s]\n", i, name.c_str(), back.FindStateByIndex(i).c_str());
      Check(false);
    }
  }
  if (h.CurrentState() < 0 || h.CurrentState() >= h.StatesCount()) return;
  for (const auto& p : h.Properties()) {
    const kav::TKavProperty* q = back.GetProperty(p->Name);  // none when added by the script
    if (q != nullptr && (p->TypeCode() == kav::kPropInteger || p->TypeCode() == kav::kPropIntegerArray))
      Check(q->GetValueAsString() == p->GetValueAsString());
  }
}

void Save(TKavPropertyHolder& h, const std::string& path, std::string_view templ) {
  const bool existed = fs::exists(path);
  const std::string before = existed ? ReadFile(path) : std::string();
  const bool keep = !existed || kav::IsSoundStatesDocument(before) || !fs::exists(path + ".bak") ||
                    !kav::IsSoundStatesDocument(ReadFile(path + ".bak"));
  if (!h.SaveToFile(path)) {
    for (const auto& tag : h.Document().Tags) std::fprintf(stderr, "unsaved: %s\n", tag->GetXMLString(0).c_str());
    Check(false);
  }
  if (existed && keep) Check(ReadFile(path + ".bak") == before);
  CheckSaved(h, path, templ);
}

// Cuts the saved file off and loads it: a sound backup takes over, and neither file
// changes.
void CutAndLoad(TKavPropertyHolder& h, const std::string& path, std::uint8_t keep) {
  const std::string text = ReadFile(path);
  const std::string cut = text.substr(0, text.size() * keep / 256);
  WriteFile(path, cut);
  const std::string backup = fs::exists(path + ".bak") ? ReadFile(path + ".bak") : std::string();
  const bool cutSound = kav::IsSoundStatesDocument(cut);
  const bool backupSound = kav::IsSoundStatesDocument(backup);
  Check(h.LoadFromFile(path) == (cutSound || backupSound));
  Check(ReadFile(path) == cut);
  if (!backup.empty()) Check(ReadFile(path + ".bak") == backup);
  CheckStatesCount(h);
}

kav::TKavProperty* PropertyAt(const TKavPropertyHolder& h, std::uint8_t b) {
  if (h.PropertiesCount() == 0) return nullptr;
  return h.Properties()[b % h.Properties().size()].get();
}

void RunOperation(TKavPropertyHolder& h, Script& s, const std::string& path, std::string_view templ) {
  const std::uint8_t op = s.Byte() % 17;
  kav::TKavProperty* p = PropertyAt(h, s.Byte());
  switch (op) {
    case 0: h.AddState(s.Text()); break;
    case 1: h.DeleteState(s.Text()); break;
    case 2: h.DeleteState(h.FindStateByIndex(s.SmallInt())); break;
    case 3: { const std::string from = h.FindStateByIndex(s.SmallInt()); h.RenameStateByName(from, s.Text()); break; }
    case 4: h.SelectStateByName(s.Text()); break;
    case 5: h.SelectStateByIndex(s.SmallInt()); break;
    case 6: if (p) h.SetInteger(p->Name, s.Int(), s.SmallInt()); break;
    case 7: if (p) h.SetFloat(p->Name, static_cast<double>(s.Int()) / 7.0, s.SmallInt()); break;
    case 8: if (p) h.SetString(p->Name, s.Text(), s.SmallInt()); break;
    case 9: if (p) p->SetValueByString(s.Text()); break;
    case 10: if (p) p->AddElementToArray(s.SmallInt()); break;
    case 11: if (p) p->DeleteElementFromArray(s.SmallInt()); break;
    case 12: h.SetDefault(); break;
    case 13: Save(h, path, templ); break;
    case 14: h.LoadFromFile(path); break;
    case 15: CutAndLoad(h, path, s.Byte()); break;
    default:
      if (p) {
        h.GetInteger(p->Name, s.SmallInt());
        h.GetString(p->Name, s.SmallInt());
        h.GetIntegerArray(p->Name);
        p->GetDefaultValueAsString();
      }
      {
        const std::string name = s.Text();
        const int type = s.SmallInt();
        h.AddProperty(name, type, s.Text());
      }
      break;
  }
  CheckStatesCount(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kav::LogEngine().MainLog = nullptr;  // the messages are not what is tested here
  const std::vector<std::string_view> parts =
      SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view templ = parts[0];
  const std::string_view states = parts[1];
  const std::string path = Folder() + "Players.dat";
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(path + ".bak", ec);

  TKavPropertyHolder h;
  OneFile source(templ);
  h.SetByTemplateFromFileFolder(source, "Template.xml");
  h.SetDefault();
  WriteFile(path, states);
  const bool loaded = h.LoadFromFile(path);
  Check(loaded == kav::IsSoundStatesDocument(states));  // no backup yet: no fallback
  CheckStatesCount(h);

  Script script(parts[2]);
  for (int i = 0; i < 64 && !script.Done(); ++i) RunOperation(h, script, path, templ);
  Save(h, path, templ);
  return 0;
}
