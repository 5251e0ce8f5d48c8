// The pictures of a customer type, and the gameplay's own list of pictures kept as
// surfaces.
#include <exception>
#include <utility>

#include "engine/core/KavLogEngine.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/CatalogueEntry.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"

namespace {

// The cleaner's higher levels wear other uniforms but walk with the first one's frames.
std::string PictureBase(const std::string& id) {
  // For example, "CharladyOO" gives "Charlady", so LoadPersWalk reads frames such as
  // "Charlady_R1.png".
  return id == "CharladyO" || id == "CharladyOO" ? std::string("Charlady") : id;
}

// True when the game folder or the archive holds the picture (nothing is logged).
bool PictureExists(const TGameFiles& files, const std::string& name) {
  // From the archive, a null archive counts as missing, and an index of 0 or more means the file
  // is present.
  if (files.FromArchive) return files.Archive && files.Archive->GetFileIndex(name) >= 0;
  return !files.FindOnDisk(name).empty();
}

// The picture is loaded first so its surface can be measured; SurfaceSize gives a size of 0 by 0
// when no surface exists under that name.
TAnimeFrame Frame(const TGameServices& services, const std::string& name) {
  services.Files->LoadPicture(*services.Surfaces, name);
  const TGamePoint size = SurfaceSize(*services.Surfaces, name);
  return {name, size.X, size.Y};
}

}  // namespace

// "_R", "_L", "_D", "_U" frames 1..length. A drawn "_L" frame is used when the game has
// one; otherwise it is the "_R" frame mirrored ("_R" frames face toward smaller x).
void TGame::LoadPersWalk(TPersonType& t, const std::string& base) {
  const TGameServices& s = *Services;
  // All lists are emptied first, so loading the same type again does not append a second copy of
  // each frame.
  for (auto& list : t.Anime.Lists) list.clear();
  for (std::int32_t n = 1; n <= t.LengthAnime_R; ++n) {
    // With base "Men1" and n = 2, this reads "Men1_R2.png" and gives the "Men1_L2.png" frame.
    const std::string number = std::to_string(n) + ".png";
    const TAnimeFrame right = Frame(s, base + "_R" + number);
    const std::string left = base + "_L" + number;
    // An existing "_L" surface is reused as it is; a drawn one is loaded only if it exists, and
    // otherwise the right frame is mirrored under the left name.
    if (s.Surfaces->GetSurfaceIndex(left) < 0) {
      if (PictureExists(*s.Files, left))
        s.Files->LoadPicture(*s.Surfaces, left);
      else
        MakeFlippedCopy(*s.Surfaces, right.Name, left);
    }
    const TGamePoint leftSize = SurfaceSize(*s.Surfaces, left);
    t.Anime[AnimeArray::kR].push_back(right);
    t.Anime[AnimeArray::kL].push_back({left, leftSize.X, leftSize.Y});
  }
  // The "_D" and "_U" frames have no fallback; each is loaded by its own name.
  for (std::int32_t n = 1; n <= t.LengthAnime_D; ++n)
    t.Anime[AnimeArray::kD].push_back(Frame(s, base + "_D" + std::to_string(n) + ".png"));
  for (std::int32_t n = 1; n <= t.LengthAnime_U; ++n)
    t.Anime[AnimeArray::kU].push_back(Frame(s, base + "_U" + std::to_string(n) + ".png"));
}

void TGame::LoadPersPicture(std::int32_t typePosition) {
  // A position outside PersTypes is ignored without any log entry.
  if (typePosition < 0 || typePosition >= static_cast<std::int32_t>(PersTypes.size())) return;
  TPersonType& t = PersTypes[static_cast<std::size_t>(typePosition)];
  try {
    // The throw lands in the catch below, which logs the type ID; any exception stops the loading
    // at that point and skips the rest of this type's pictures.
    if (!Services || !Services->Surfaces || !Services->Files) throw std::runtime_error("no surfaces");
    const TGameServices& s = *Services;
    LoadPersWalk(t, PictureBase(t.ID));
    if (!t.Face.empty()) {
      const TAnimeFrame face = Frame(s, t.Face);
      t.FaceWidth = face.Width;
      t.FaceHeight = face.Height;
    }
    const TAnimeFrame standing = Frame(s, t.Picture);
    t.Width = standing.Width;
    t.Height = standing.Height;
    // The outline is built after the standing picture is loaded, because MakeOutline needs the
    // picture's size to make its surface.
    MakeOutline(*s.Surfaces, t.Picture);
    for (AnimePictures* a : t.Animations()) {
      // Sizes is rebuilt in step with Pictures, one entry per picture in the same order.
      a->Sizes.clear();
      for (const std::string& name : a->Pictures) {
        const TAnimeFrame f = Frame(s, name);
        a->Sizes.push_back({f.Width, f.Height});
      }
    }
  } catch (const std::exception& e) {
    CatalogueLog(Services).AddError("TGame.LoadPersPicture (" + t.ID + ") " + e.what());
  }
}

// This lists the same files LoadPersPicture reads, except the "_L" frames, since those may be
// mirrored copies rather than files.
std::vector<std::string> TGame::PersPictureFiles(std::int32_t typePosition) const {
  std::vector<std::string> files;
  if (typePosition < 0 || typePosition >= static_cast<std::int32_t>(PersTypes.size())) return files;
  const TPersonType& t = PersTypes[static_cast<std::size_t>(typePosition)];
  const std::string base = PictureBase(t.ID);
  const std::pair<const char*, std::int32_t> walks[] = {
      {"_R", t.LengthAnime_R}, {"_D", t.LengthAnime_D}, {"_U", t.LengthAnime_U}};
  // For example, LengthAnime_R = 2 adds base_R1.png and base_R2.png.
  for (const auto& [direction, length] : walks)
    for (std::int32_t n = 1; n <= length; ++n) files.push_back(base + direction + std::to_string(n) + ".png");
  if (!t.Face.empty()) files.push_back(t.Face);
  files.push_back(t.Picture);
  for (const AnimePictures* a : t.Animations()) files.insert(files.end(), a->Pictures.begin(), a->Pictures.end());
  return files;
}

// ---- The gameplay's own pictures ----------------------------------------------------------

std::vector<TGameplayPicture> TGame::GameplayPictures() const {
  // Pictures the gameplay draws that no catalogue names. Each later part of the game
  // adds the pictures it ships here.

  std::vector<TGameplayPicture> list;
  // An entry with an empty CopyOf is loaded from a file; one with a CopyOf is made from that
  // picture at its zoom.
  for (const char* name : kFixedGameplayPictures) list.push_back({name, {}, 1.0});
  for (const TCup& c : Cups)
    if (!c.Picture.empty()) {
      list.push_back({c.Picture, {}, 1.0});
      // Each small picture is listed after its source, so ReLoadSurf, working in list order, has
      // the source surface before it makes the zoomed copy.
      list.push_back({c.SmallPicture, c.Picture, kCupSmallZoom});
    }
  for (const TRole& r : Roles) list.push_back({r.Picture, {}, 1.0});
  for (const TIcon& i : Icons) list.push_back({i.Picture, {}, 1.0});
  for (const TBurgerItem& b : Burgers) {
    list.push_back({b.Picture, {}, 1.0});
    for (const std::string& p : b.SizedPictures) list.push_back({p, {}, 1.0});
  }
  for (const TPhotoFrame& f : PhotoFrames) {
    list.push_back({f.Picture, {}, 1.0});
    list.push_back({f.Mask, {}, 1.0});
  }
  for (const TPersonType& t : PersTypes)
    for (const TPersAction& a : t.Actions) list.push_back({a.FileName, {}, 1.0});
  for (const TSkill& s : Skills) {
    list.push_back({s.Picture, {}, 1.0});
    list.push_back({s.CaptionPicture, {}, 1.0});
    if (!s.SmallPicture.empty()) list.push_back({s.SmallPicture, s.Picture, kSkillSmallZoom});
  }
  // This drops empty names, such as a cup's missing SmallPicture or a frame's missing Mask.
  std::erase_if(list, [](const TGameplayPicture& p) { return p.File.empty(); });
  return list;
}

void TGame::ReLoadSurf() {
  kav::TKavLogEngine& log = CatalogueLog(Services);
  if (!Services || !Services->Surfaces || !Services->Files) {
    log.AddError("TGame.ReLoadSurf - no surfaces");
    return;
  }
  kav::TKavSurfaceEngine& surfaces = *Services->Surfaces;
  for (const TGameplayPicture& p : GameplayPictures()) {
    // Surfaces that already exist are skipped, so calling this again fills in only the pictures
    // that are missing.
    if (surfaces.GetSurfaceIndex(p.File) >= 0) continue;
    if (p.CopyOf.empty())
      Services->Files->LoadPicture(surfaces, p.File);
    else
      MakeZoomedCopy(surfaces, p.CopyOf, p.File, p.Zoom);
  }
  log.AddHint("TGame.ReLoadSurf - Done");
}
