#pragma once
// A game to test the gameplay's loaders with: a temporary game folder holding files the
// test writes, TGameFiles over it (disk mode, or an archive packed from the folder), a
// surface engine without presentation, the services filled with those, and the log
// written one marked line per message.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"
#include "tests/support/TestSupport.h"

namespace tavorin::test {

// RGBA PNG bytes of a w x h picture whose left half is red and right half blue (so a
// mirrored copy can be told apart), opaque in a centred disc and clear around it.
inline std::string PngBytes(int w, int h) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rows[(static_cast<std::size_t>(y) * w + x) * 4];
      const bool left = x < w / 2;
      p[0] = left ? 255 : 0;
      p[2] = left ? 0 : 255;
      const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
      const double r = std::min(w, h) / 2.0;
      p[3] = dx * dx + dy * dy <= r * r ? 255 : 0;
    }
  kav::TPngRawPicture picture;
  picture.width = w;
  picture.height = h;
  picture.colorType = 6;
  picture.rows = rows.data();
  std::string out;
  kav::EncodePng(picture, out);
  return out;
}

class TTestGame {
 public:
  TTestGame() : log_(folder_.PathOf("test.log")) {
    std::filesystem::create_directories(root_);
    files_.FromArchive = false;
    files_.GameDir = root_;
    services_.Surfaces = &surfaces_;
    services_.Files = &files_;
    services_.Log = &kav::LogEngine();
    game.Services = &services_;
    Reindex();
  }

  TGame game;

  // Writes a file of the game folder (path relative to it, e.g. "Data/XMLS/Pers.xml").
  void Write(const std::string& relative, const std::string& bytes) {
    kav::test::WriteAll(root_ + relative, bytes);
    Reindex();
  }
  void WriteCatalogue(const std::string& name, const std::string& text) { Write("Data/XMLS/" + name, text); }
  void WritePicture(const std::string& name, int w, int h) { Write("Data/Pictures/" + name, PngBytes(w, h)); }
  void Remove(const std::string& relative) {
    std::filesystem::remove(root_ + relative);
    Reindex();
  }

  // From now on the files come from an archive holding every file of the game folder
  // under its bare name, as the shipped game reads them.
  void UseArchive() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.is_regular_file()) entries.emplace_back(e.path().filename().string(), kav::test::ReadAll(e.path()));
    const std::string path = folder_.PathOf("game.zxc");
    kav::test::WriteAll(path, kav::test::ArchiveBytes(entries));
    archive_ = std::make_unique<kav::TFileFolder>(path);
    files_.Archive = archive_.get();
    files_.FromArchive = true;
  }

  kav::TKavSurfaceEngine& Surfaces() { return surfaces_; }
  TGameFiles& Files() { return files_; }
  TGameServices& Services() { return services_; }

  // Messages written so far of one kind: 'E', 'W' or 'H'.
  std::vector<std::string> Lines(char kind) { return log_.Lines(kind); }
  // Messages of one kind that contain `part`.
  std::vector<std::string> Lines(char kind, const std::string& part) {
    std::vector<std::string> out;
    for (std::string& l : log_.Lines(kind))
      if (l.find(part) != std::string::npos) out.push_back(std::move(l));
    return out;
  }
  bool Has(char kind, const std::string& line) {
    for (const std::string& l : log_.Lines(kind))
      if (l == line) return true;
    return false;
  }
  void ForgetLog() { log_.Forget(); }

 private:
  void Reindex() {
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.is_regular_file()) paths.push_back(e.path().string());
    files_.IndexFolder(paths);
  }

  kav::test::TempFolder folder_;
  std::string root_ = folder_.Dir() + "GameFolder/";
  kav::test::MarkedLog log_;
  kav::TKavSurfaceEngine surfaces_;
  TGameFiles files_;
  TGameServices services_;
  std::unique_ptr<kav::TFileFolder> archive_;
};

}  // namespace tavorin::test
