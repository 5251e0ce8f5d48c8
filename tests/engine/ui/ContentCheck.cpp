/*
 * Runs the interface content check. CheckContent points the main log at a temporary file through
 * TLogCapture, lets a TChecker load and exercise the interface, and then keeps the log lines
 * marked "ERROR !!!" or "Warning!". TChecker indexes every file under the game folder by its
 * lower-case name. It builds a surface engine with an 800 × 600 memory surface and shares that
 * engine's renderer, wrapped in TNoEffects, with the font and interface engines. Run keeps a fixed
 * order: class check, interface load, fonts and pictures, form recalculation, scripts, windows,
 * then each language applied, exercised and undone.
 */
#include "tests/engine/ui/ContentCheck.h"

#include <algorithm>
#include <random>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceCheck.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav::test {

namespace {

namespace fs = std::filesystem;

// The surface engine's renderer with the effect calls recorded instead: effects are
// not loaded in the check (their files are checked by the effects' own tests).
class TNoEffects final : public IKavGraphic {
 public:
  explicit TNoEffects(std::shared_ptr<IKavGraphic> real) : real_(std::move(real)) {}
  // The effect names asked of this renderer. Run copies the set into EffectsNamed, sorted and
  // without duplicates.
  std::set<std::string> Effects;

  void DrawSurface(const std::string& s, int x, int y, const std::string& d, std::uint8_t a, const TRect* r,
                   std::uint32_t t, std::uint8_t n) override { real_->DrawSurface(s, x, y, d, a, r, t, n); }
  void DrawRect(const TRect& r, bool f, const std::string& d, std::uint32_t c, std::uint8_t a) override {
    real_->DrawRect(r, f, d, c, a);
  }
  void DrawLine(int x1, int y1, int x2, int y2, const std::string& d, std::uint32_t c, std::uint8_t a) override {
    real_->DrawLine(x1, y1, x2, y2, d, c, a);
  }
  void DrawChars(const std::string& p, std::span<const TRect> r, std::span<const TKavPoint> pt, const std::string& d,
                 std::uint32_t t, std::uint8_t n, std::uint8_t a) override { real_->DrawChars(p, r, pt, d, t, n, a); }
  void GetSurfaceSize(const std::string& n, int& w, int& h) override { real_->GetSurfaceSize(n, w, h); }
  void GetScreenSize(int& w, int& h) override { real_->GetScreenSize(w, h); }
  // The comma operator records the name and then returns true.
  bool UpdateEffect(const std::string& e, std::uint32_t) override { return Effects.insert(e), true; }
  void ReStartEffect(const std::string& e, std::uint32_t) override { Effects.insert(e); }
  void DrawEffect(const std::string& e, int, int) override { Effects.insert(e); }
  void DrawCorners(const std::string& s, int x, int y, int w, int h, const std::string& d, std::uint8_t a,
                   std::uint32_t t, std::uint8_t n) override { real_->DrawCorners(s, x, y, w, h, d, a, t, n); }
  bool CreateSurface(const std::string& n, int w, int h, const std::string& s, bool a, std::uint8_t f) override {
    return real_->CreateSurface(n, w, h, s, a, f);
  }
  void DrawSurfaceAndAlpha(const std::string& s, const std::string& d, int x, int y, std::uint8_t a, std::uint32_t t,
                           std::uint8_t n) override { real_->DrawSurfaceAndAlpha(s, d, x, y, a, t, n); }
  void SetResourceForEffect(const std::string& e, const std::string&, const std::string&) override {
    Effects.insert(e);
  }
  bool SetEffectPath(const std::string& e, const std::string&, const std::string&) override {
    return Effects.insert(e), true;
  }

 private:
  std::shared_ptr<IKavGraphic> real_;
};

// The main log pointed at a file of its own for the life of the object.
class TLogCapture {
 public:
  // The previous main log is saved, so the destructor can put it back.
  explicit TLogCapture(fs::path path) : path_(std::move(path)) {
    saved_ = LogEngine().MainLog;
    LogEngine().MainLog = LogEngine().AddLogFile(path_.string());
  }
  // Closes the capture file, drops it from LogFiles by pointer, and restores the saved main log.
  // The file is then removed, and a failure there is ignored through the error_code.
  ~TLogCapture() {
    auto& engine = LogEngine();
    engine.MainLog->Close();
    std::erase_if(engine.LogFiles, [&](const auto& f) { return f.get() == engine.MainLog; });
    engine.MainLog = saved_;
    std::error_code ec;
    fs::remove(path_, ec);
  }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  std::vector<std::string> Faults() const {
    LogEngine().MainLog->Close();  // writes a pending repeat summary
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> lines;
    // Only lines marked "ERROR !!!" or "Warning!" are kept. Other log lines are read and dropped.
    for (std::string line; std::getline(in, line);)
      if (line.find("ERROR !!!") != std::string::npos || line.find("Warning!") != std::string::npos)
        lines.push_back(line);
    return lines;
  }

 private:
  fs::path path_;
  TLogFile* saved_ = nullptr;
};

// Splits a list at its line breaks, trims each line and drops the blank ones.
std::vector<std::string> Lines(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string line; std::getline(in, line);) {
    const std::string_view t = Trim(line);
    if (!t.empty()) out.emplace_back(t);
  }
  return out;
}

class TChecker {
 public:
  TChecker(const TContentInput& input, TContentReport& report) : in_(input), report_(report) {
    // Files are keyed by lower-case name only, so of two files with the same name in different
    // folders, emplace keeps the first one the directory walk meets.
    for (const auto& entry : fs::recursive_directory_iterator(in_.GameDir))
      if (entry.is_regular_file()) files_.emplace(LowerCaseAscii(entry.path().filename().string()), entry.path());
    // The memory surface is the default destination for drawing, so windows can be drawn without a
    // screen.
    surfaces_.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces_.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    graphic_ = std::make_shared<TNoEffects>(surfaces_.Renderer());
    fonts_.Renderer = graphic_;
    ui_.Renderer = graphic_;
    ui_.FontEngine = &fonts_;
  }

  void Run() {
    TKavParser document;
    if (!document.LoadFromFile(in_.InterfaceFile.string())) {
      report_.Problems.push_back(in_.InterfaceFile.string() + ": cannot be read");
      return;
    }
    // The classes are checked on the parsed document before the interface engine loads the same
    // file.
    Add(CheckInterfaceClasses(document), "");
    ui_.LoadFromFile(in_.InterfaceFile.string());
    LoadFonts();
    // Fonts and pictures must be loaded before RecalcForms and before any window is opened, since
    // both read sizes from them.
    LoadPictures();
    ui_.RecalcForms();
    CheckScripts();
    OpenEveryWindow();
    for (const fs::path& language : in_.LanguageFiles) CheckLanguage(language);
    report_.EffectsNamed.assign(graphic_->Effects.begin(), graphic_->Effects.end());
  }

 private:
  // Looks up a bare file name without regard to case; returns null when the game folder has no
  // such file.
  const fs::path* Find(const std::string& name) const {
    const auto found = files_.find(LowerCaseAscii(name));
    return found == files_.end() ? nullptr : &found->second;
  }
  void Add(const std::vector<std::string>& problems, const std::string& prefix) {
    for (const std::string& p : problems) report_.Problems.push_back(prefix + p);
  }

  void LoadFonts() {
    for (const std::string& font : Lines(ui_.GetFontList())) {
      // A font is looked for as its name plus ".xml". Fonts that are not found are listed, not
      // loaded.
      const fs::path* path = Find(font + ".xml");
      if (path == nullptr)
        report_.MissingFonts.push_back(font);
      else
        fonts_.LoadFromFile(path->string());
    }
  }

  void LoadPictures() {
    for (const std::string& picture : Lines(ui_.GetPictureList())) {
      const fs::path* path = Find(picture);
      if (path == nullptr)
        report_.MissingPictures.push_back(picture);
      else
        surfaces_.CreateSurfaceFromFile(picture, path->string());
    }
  }

  void CheckScripts() {
    const TKavInterfaceReferences refs = CollectInterfaceReferences(ui_);
    Add(refs.Problems, "");
    Add(CheckInterfaceReferences(ui_, refs), "");
    for (const TKavScriptReference& r : refs.Handlers) report_.HandlersNamed.push_back(r.Name);
    // Unregistered handlers are computed only when the input gives the registered names. Otherwise
    // the named handlers are just recorded.
    if (in_.RegisteredHandlers) report_.UnregisteredHandlers = UnregisteredHandlers(refs, *in_.RegisteredHandlers);
  }

  // Every top-level window opened, updated, drawn and closed again.
  void OpenEveryWindow() {
    for (TKavForm* form : ui_.Forms()) {
      // Only top-level windows are opened; child forms are skipped.
      if (form->GetParent() != nullptr) continue;
      ui_.ShowModal(form->GetName());
      // tick_ grows by 10 at each update, so every update is later than the one before across all
      // windows and languages.
      ui_.UpDateObjects(tick_ += 10);
      ui_.Draw();
      ui_.HideModalList();
      ui_.UpDateObjects(tick_ += 10);
      ui_.Draw();
      // Windows grows on every pass. With 5 top-level windows and 2 readable language files it
      // ends at 5 × 3 = 15.
      ++report_.Windows;
    }
  }

  void CheckLanguage(const fs::path& language) {
    TKavParser document;
    const std::string prefix = language.filename().string() + ": ";
    if (!document.LoadFromFile(language.string())) {
      report_.Problems.push_back(prefix + "cannot be read");
      return;
    }
    // The modificator is checked against the parsed file before it is applied.
    Add(CheckModificator(ui_, document), prefix);
    ui_.LoadModificator(language.string());
    OpenEveryWindow();
    // The modifications are undone, so the next language starts from the base interface.
    ui_.RestoreModifications();
  }

  const TContentInput& in_;
  TContentReport& report_;
  std::map<std::string, fs::path> files_;
  TKavSurfaceEngine surfaces_;
  std::shared_ptr<TNoEffects> graphic_;
  TKavFontEngine fonts_;
  TKavInterfaceEngine ui_;
  std::int64_t tick_ = 1000000;
};

}  // namespace

// Only these five lists fail a check. HandlersNamed, EffectsNamed and Windows are recorded only.
bool TContentReport::Failed() const {
  return !LogLines.empty() || !Problems.empty() || !MissingPictures.empty() || !MissingFonts.empty() ||
         !UnregisteredHandlers.empty();
}

// Builds a titled section for each non-empty list, with each line indented by two spaces. When
// every list is empty the text is empty.
std::string TContentReport::Text() const {
  std::string text;
  auto section = [&text](const char* title, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    text += std::string(title) + ":\n";
    for (const std::string& line : lines) text += "  " + line + "\n";
  };
  section("Log errors and warnings", LogLines);
  section("Problems", Problems);
  section("Missing pictures", MissingPictures);
  section("Missing fonts", MissingFonts);
  section("Unregistered handlers", UnregisteredHandlers);
  return text;
}

std::optional<fs::path> FindFile(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // A path that is not a directory, or cannot be read, gives no file. Walk errors go into ec
  // instead of throwing.
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file() && SameTextAscii(entry.path().filename().string(), name)) return entry.path();
  return std::nullopt;
}

TContentReport CheckContent(const TContentInput& input) {
  TContentReport report;
  // A random number in the file name makes it unlikely that two checks running at once share a log
  // file.
  TLogCapture log(fs::temp_directory_path() / ("tavorin-content-check-" + std::to_string(std::random_device{}()) + ".log"));
  {
    // The inner scope destroys the checker and its engines before the log file is read.
    TChecker checker(input, report);
    checker.Run();
  }
  report.LogLines = log.Faults();
  return report;
}

}  // namespace kav::test
