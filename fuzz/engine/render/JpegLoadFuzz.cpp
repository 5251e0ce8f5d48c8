// Feeds arbitrary bytes to the JPEG loader through the resource archive. Beyond
// "never crash, never exit, never read outside the data", it checks that
// - a picture either loads completely or leaves no surface behind,
// - a loaded surface has planes of the surface layout and is fully opaque,
// - loading the same bytes again (through the loader chosen by extension) gives the
//   same outcome and the same pixels.
#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "fuzz/engine/render/PictureFuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kav::LogEngine().MainLog = nullptr;  // failures log a line each; only the outcome matters here
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string& path = fuzz::ArchivePath("jpeg");
  fuzz::WriteArchive(path, {{"pic.jpg", input}});
  kav::TFileFolder archive(path);
  kav::TKavSurfaceEngine e;
  const bool made = e.CreateSurfaceByJPGFromFileFolder("a", "pic.jpg", archive);
  Check(made == (e.GetSurfaceIndex("a") >= 0));
  const bool again = e.CreateSurfaceFromFileFolder("b", "PIC.JPG", archive);
  Check(again == made);
  if (!made) return 0;
  const kav::TKavSurface& a = *e.GetSurface("a");
  fuzz::CheckSurface(a);
  Check(fuzz::AllOpaque(a));
  Check(e.GetSurface("b")->Pixels == a.Pixels);
  return 0;
}
