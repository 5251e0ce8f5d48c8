// The entries of the small catalogues: films, roles, icons, cups, prices, burger items,
// photo frames, skills, the service table and the map points.
#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "game/CatalogueEntry.h"

namespace {

// Returns the named child tag or null; ReadMapPoint treats null as an absent section and skips it.
const kav::TKavXMLTag* Child(const kav::TKavXMLTag& tag, std::string_view name) { return tag.GetTagByName(name); }

}  // namespace

void TGame::ReadFilm(const kav::TKavXMLTag& entry, const TCatalogueEntry&) {
  TFilm f;
  // A missing ID reads as 0.
  f.ID = AttrInt(entry, "ID", 0);
  f.Name = AttrText(entry, "Name");
  Films.push_back(std::move(f));
}

void TGame::ReadRole(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TRole r;
  r.ID = AttrInt(entry, "ID", 0);
  r.Name = AttrText(entry, "Name");
  // Male is true only for the exact value "m"; any other value, or no attribute, counts as not
  // male.
  r.Male = AttrText(entry, "sex") == "m";
  r.FilmID = AttrInt(entry, "FilmID", -1);
  // When Group is absent it falls back to FilmID, so roles of one film share a group unless the
  // entry says otherwise.
  r.Group = AttrIntLenient(entry, "Group", r.FilmID);
  // The film index is resolved once, here. A negative result stays in FilmIndex and the role is
  // still added; it is only warned about.
  r.FilmIndex = FindFilmByID(r.FilmID);
  if (r.FilmIndex < 0) where.Warn("TGame.LoadRole not find FilmID " + std::to_string(r.FilmID));
  r.Picture = where.Name(entry, "Picture");
  // The picture's size comes back as a point: X is the width and Y is the height.
  const TGamePoint size = where.Picture(r.Picture);
  r.Width = size.X;
  r.Height = size.Y;
  Roles.push_back(std::move(r));
}

void TGame::ReadIcon(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TIcon i;
  i.ID = AttrInt(entry, "ID", 0);
  i.Name = AttrText(entry, "Name");
  i.RoleID = AttrInt(entry, "RoleID", -1);
  i.RoleIndex = FindRoleByID(i.RoleID);
  i.Picture = where.Name(entry, "Picture");
  const TGamePoint size = where.Picture(i.Picture);
  i.Width = size.X;
  i.Height = size.Y;
  if (i.RoleIndex < 0) {
    where.Warn("TGame.LoadIcon not find RoleID " + std::to_string(i.RoleID));
    // Icons.size() taken before the push_back below is the index this icon is about to get, so
    // RolelessIcons lists the positions in Icons of icons whose role was not found.
    RolelessIcons.push_back(static_cast<std::int32_t>(Icons.size()));
  }
  Icons.push_back(std::move(i));
}

void TGame::ReadCup(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TCup c;
  c.Picture = where.Name(entry, "Picture");
  // The small copy is only named when there is a picture, for example "cup1.png" gives
  // "Smallcup1.png".
  if (!c.Picture.empty()) c.SmallPicture = "Small" + c.Picture;
  const TGamePoint size = where.Picture(c.Picture);
  c.Width = size.X;
  c.Height = size.Y;
  // ZoomedCopy returns the small copy's size; with no picture both small dimensions stay at the
  // default point.
  const TGamePoint small =
      c.SmallPicture.empty() ? TGamePoint{} : where.ZoomedCopy(c.Picture, c.SmallPicture, kCupSmallZoom);
  c.SmallWidth = small.X;
  c.SmallHeight = small.Y;
  Cups.push_back(std::move(c));
}

void TGame::ReadZonePrice(const kav::TKavXMLTag& entry, const TCatalogueEntry&) {
  TZonePrice p;
  p.ZoneID = AttrInt(entry, "ZoneID", 0);
  p.Value = AttrInt(entry, "Value", 0);
  ZonesPrices.push_back(p);
}

void TGame::ReadBurger(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  // The prefixes pair by position with SizedPictures and SizedSizes: picture "cheese.png" gives
  // "b_cheese.png", "m_cheese.png" and "s_cheese.png".
  static constexpr const char* kSizePrefixes[] = {"b_", "m_", "s_"};
  TBurgerItem b;
  b.ID = AttrInt(entry, "ID", 0);
  b.Picture = where.Name(entry, "Picture");
  b.PosOnTray = AttrPoint(entry, "PosOnTray");
  b.PosOnTray1 = AttrPoint(entry, "PosOnTray1");
  b.PosOnTray2 = AttrPoint(entry, "PosOnTray2");
  // Needs and Embargo may name IDs that only appear later in the file, so they are checked in
  // FinishBurgers once every entry is read.
  b.Needs = AttrIntList(entry, "Needs");
  b.Embargo = AttrIntList(entry, "Embargo");
  b.Level = AttrInt(entry, "Level", 0);
  // With an empty Picture the loop does not run, and the sized names and sizes keep their
  // defaults.
  for (std::size_t i = 0; i < b.SizedPictures.size() && !b.Picture.empty(); ++i) {
    b.SizedPictures[i] = kSizePrefixes[i] + b.Picture;
    b.SizedSizes[i] = where.Picture(b.SizedPictures[i]);
  }
  Burgers.push_back(std::move(b));
}

void TGame::ReadPhotoFrame(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TPhotoFrame f;
  f.Picture = where.Name(entry, "Picture");
  f.Mask = where.Name(entry, "Mask");
  f.Rect = AttrRect(entry, "Rect");
  const TGamePoint size = where.Picture(f.Picture);
  f.Width = size.X;
  f.Height = size.Y;
  // A picture of unknown or zero size leaves Rect exactly as read.
  if (f.Width > 0 && f.Height > 0) {
    // Example: picture 200x100 and Rect {-10,5,250,90} is clamped to {0,5,200,90}, with a warning.
    const TGameRect inside{std::clamp(f.Rect.Left, 0, f.Width - 1), std::clamp(f.Rect.Top, 0, f.Height - 1),
                           std::clamp(f.Rect.Right, 1, f.Width), std::clamp(f.Rect.Bottom, 1, f.Height)};
    if (!(inside == f.Rect) || inside.Right <= inside.Left || inside.Bottom <= inside.Top) {
      where.Warn(where.Where + ": Rect lies outside the picture " + f.Picture + "; clamped to it");
      f.Rect = inside;
      // When clamping leaves the rectangle empty, the whole picture is used instead. For example,
      // Rect {150,0,120,50} on a 200x100 picture becomes {0,0,200,100}.
      if (f.Rect.Right <= f.Rect.Left || f.Rect.Bottom <= f.Rect.Top) f.Rect = {0, 0, f.Width, f.Height};
    }
  }
  // The rectangle's top-left corner measured from the picture's centre: a 200x100 picture with
  // Left 20 and Top 10 gives (-80,-40).
  f.CenterToRect = {f.Rect.Left - f.Width / 2, f.Rect.Top - f.Height / 2};
  PhotoFrames.push_back(std::move(f));
}

void TGame::ReadSkill(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TSkill s;
  s.ID = AttrInt(entry, "ID", 0);
  s.Name = AttrText(entry, "Name");
  s.AfterSkill = AttrIntList(entry, "AfterSkill");
  s.Picture = where.Name(entry, "Picture");
  s.CaptionPicture = where.Name(entry, "CaptionPicture");
  const TGamePoint size = where.Picture(s.Picture);
  s.Width = size.X;
  s.Height = size.Y;
  where.Picture(s.CaptionPicture);
  if (!s.Picture.empty()) {
    // Unlike cups, the small copy's size is not kept.
    s.SmallPicture = "Small" + s.Picture;
    where.ZoomedCopy(s.Picture, s.SmallPicture, kSkillSmallZoom);
  }
  Skills.push_back(std::move(s));
}

// One episode's row: up to three services; an unknown word is left out with a warning.
void TGame::ReadEpisodeServices(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TEpisodeServices row;
  for (const auto& child : entry.Tags) {
    const std::string word = AttrText(*child, "ZType");
    const tZoneTypes type = ServiceZoneTypeFromWord(word);
    // Example: tags A, X (unknown), B, C, D with three slots store A, B and C. X is warned as
    // unknown and D as one too many.
    if (type == ztNone) {
      where.Warn(where.Where + ": unknown ZType '" + word + "' skipped");
    } else if (row.Count == static_cast<std::int32_t>(row.T.size())) {
      where.Warn(where.Where + ": more than three services; '" + word + "' skipped");
    } else {
      row.T[static_cast<std::size_t>(row.Count++)] = type;
    }
  }
  // The row is added even when no service was accepted, so each entry still takes one row.
  ZonesInShop.push_back(row);
}

void TGame::ReadMapPoint(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TMapPoint m;
  m.RectOnMap = AttrRect(entry, "RectOnMap");
  m.HintOnMap = AttrPoint(entry, "HintOnMap");
  if (const kav::TKavXMLTag* points = Child(entry, "Points"))
    for (const auto& p : points->Tags) m.Points.push_back(AttrPoint(*p, "pos"));
  if (const kav::TKavXMLTag* effects = Child(entry, "EffectsInMapIfComplete"))
    for (const auto& e : effects->Tags) {
      TMapEffect effect{AttrPoint(*e, "pos"), where.Name(*e, "FileName")};
      // An effect with an empty file name is dropped without a warning.
      if (!effect.FileName.empty()) m.EffectsInMapIfComplete.push_back(std::move(effect));
    }
  MapPoints.push_back(std::move(m));
}

// What a catalogue needs once its entries are in: the heroine's pictures.
void TGame::FinishCatalogue(TCatalogue which) {
  // The heroine's pictures are type 0 of the persons catalogue, so they load only when at least
  // one type was read.
  if (which == TCatalogue::Persons && !PersTypes.empty()) LoadPersPicture(0);
  if (which == TCatalogue::Burgers) FinishBurgers();
}

// Needs and Embargo may only name ingredients of the file; then every ingredient an
// order can hold must be reachable from an empty tray.
void TGame::FinishBurgers() {
  // Only the first offending ingredient is named in the log; later ones are cleaned without a
  // message.
  bool warned = false;
  for (TBurgerItem& b : Burgers)
    for (std::vector<std::int32_t>* list : {&b.Needs, &b.Embargo}) {
      // BurgerByID gives a negative index for an ID not in the catalogue.
      const auto unknown = [this](std::int32_t id) { return BurgerByID(id) < 0; };
      if (std::none_of(list->begin(), list->end(), unknown)) continue;
      if (!warned)
        CatalogueLog(Services).AddWarning("TGame.LoadBurgers - ingredient " + std::to_string(b.ID) +
                                          " names ingredients that do not exist; they are ignored");
      warned = true;
      // Erase-remove strips every unknown ID and keeps the order of the known ones.
      list->erase(std::remove_if(list->begin(), list->end(), unknown), list->end());
    }
  // The order check runs after the cleanup, so it only sees IDs that exist.
  CheckBurgerOrders();
}
