// Builds small catalogues of the choice games from the bytes (films and the episode's
// film slots, roles with gender, film and group, icons, customer actions, photo frames,
// the snack bar's ingredients with Needs and Embargo, read by the catalogue loader) and
// a customer, then runs every filler and the burger order on them. Beyond "never crash,
// never hang", it checks:
// - each filler returns after a bounded number of draws (the generator counts them);
// - the role game: at most five buttons filled, distinct icons, and when it opens
//   exactly one icon of the wanted role, on the right slot;
// - the small role: five distinct pictograms in 1..18, the right one once, on 1..3;
// - the camera: the four takes in an order that never starts at the right one;
// - the photos: three distinct frames, three distinct spots and frame slots;
// - the burger order: only ingredients of the file, and when the load check passed,
//   every one of them can be laid on a tray (found by a search of this file's own).
//
// Layout: one byte per decision, in the order below; missing bytes read as 0.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Below(int n) { return Byte() % n; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// An interface whose windows lie centred; every write is accepted and forgotten.
class NullUi : public IGameInterface {
 public:
  void ShowModal(const std::string&) override {}
  void HideModal(const std::string&) override {}
  std::string TopWindow() const override { return "WGame"; }
  bool HasObject(const std::string&) const override { return true; }
  void SetProperty(const std::string&, const std::string&, const std::string&) override {}
  std::string GetProperty(const std::string&, const std::string&) const override { return {}; }
  TGameRect WidgetRect(const std::string&) const override { return {180, 100, 620, 500}; }
};

struct World {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  NullUi ui;
  TGameServices services;
  TGame game;
  std::uint32_t random = 1;
  long draws = 0;

  World() {
    kav::LogEngine().MainLog = nullptr;  // no log file for the run
    files.FromArchive = true;            // an archive that holds nothing: no picture exists
    services.Files = &files;
    services.Ui = &ui;
    services.Now = [] { return TGame::Tick{100000}; };
    services.MousePos = [] { return TGamePoint{400, 300}; };
    services.Random = [this](int n) {
      ++draws;
      random = random * 1103515245u + 12345u;
      return n > 0 ? static_cast<int>((random >> 8) % static_cast<std::uint32_t>(n)) : 0;
    };
    game.Services = &services;
  }
};

void MakeFilms(Reader& in, TGame& game) {
  const int films = 1 + in.Below(3);
  for (int k = 1; k <= films; ++k) game.Films.push_back({k, "Film " + std::to_string(k)});
  game.Episod.FileName = "Scene1.xml";
  const int slots = in.Below(3);
  for (int s = 0; s < slots; ++s) {
    TEpisodeFilm f;
    f.ID = in.Below(5);  // 0 and IDs above the films dangle
    f.FilmIndex = game.FindFilmByID(f.ID);
    game.Episod.Films.push_back(f);
  }
  game.LevelIndex = in.Below(4);
}

// Roles and icons as the loader leaves them: positions found by ID (the first of an ID
// given twice), -1 when it dangles.
void MakeRoles(Reader& in, TGame& game) {
  const int roles = in.Below(14);
  for (int k = 0; k < roles; ++k) {
    TRole r;
    r.ID = in.Below(10);
    r.FilmID = in.Below(5);
    r.FilmIndex = game.FindFilmByID(r.FilmID);
    r.Male = in.Byte() & 1;
    const std::uint8_t group = in.Byte();
    r.Group = group % 4 == 0 ? group / 4 % 5 : r.FilmID;
    r.Picture = "Role" + std::to_string(k) + ".png";
    game.Roles.push_back(r);
  }
  const int icons = in.Below(14);
  for (int k = 0; k < icons; ++k) {
    TIcon i;
    i.ID = k;
    i.RoleID = in.Below(11);
    i.RoleIndex = game.FindRoleByID(i.RoleID);
    i.Picture = "Icon" + std::to_string(k) + ".png";
    game.Icons.push_back(i);
  }
}

void MakeTypes(Reader& in, TGame& game) {
  TPersonType heroine;
  heroine.ID = "Rador";
  game.PersTypes.push_back(heroine);
  TPersonType t;
  t.ID = in.Byte() & 1 ? "Men1" : "Girl1";
  t.Picture = t.ID + ".png";
  t.IconCount = in.Below(7);
  t.MaxIconCount = in.Below(7);
  const int actions = in.Below(4);
  for (int k = 0; k < actions; ++k) t.Actions.push_back({"Action" + std::to_string(k) + ".png", in.Below(21) - 1});
  game.PersTypes.push_back(t);
}

// Frames as the loader leaves them: the opening clamped into the picture, never empty.
void MakeFrames(Reader& in, TGame& game) {
  const int frames = in.Below(8);
  for (int k = 0; k < frames; ++k) {
    TPhotoFrame f;
    f.Picture = "Frame" + std::to_string(k) + ".png";
    f.Width = 1 + in.Below(200);
    f.Height = 1 + in.Below(200);
    const int left = in.Below(f.Width), top = in.Below(f.Height);
    f.Rect = {left, top, left + 1 + in.Below(f.Width - left), top + 1 + in.Below(f.Height - top)};
    f.CenterToRect = {f.Rect.Left - f.Width / 2, f.Rect.Top - f.Height / 2};
    game.PhotoFrames.push_back(f);
  }
}

std::string IdList(Reader& in) {
  std::string out;
  const int n = in.Below(4);
  for (int k = 0; k < n; ++k) out += (k ? " " : "") + std::to_string(in.Below(14));
  return out;
}

// Burgers.xml of up to eleven ingredients (IDs 0..12, some twice, Needs and Embargo
// naming IDs 0..13), through the loader and its check.
void MakeBurgers(Reader& in, TGame& game) {
  std::string text = "<Burgers>";
  const int items = in.Below(12);
  for (int k = 0; k < items; ++k) {
    text += "<Burger ID=\"" + std::to_string(in.Below(13)) + "\" Picture=\"B" + std::to_string(k) + ".png\"";
    const std::string needs = IdList(in), embargo = IdList(in);
    if (!needs.empty()) text += " Needs=\"" + needs + "\"";
    if (!embargo.empty()) text += " Embargo=\"" + embargo + "\"";
    text += "/>";
  }
  text += "</Burgers>";
  game.LoadCatalogueText(TGame::TCatalogue::Burgers, "Burgers.xml", TGame::kCatalogueFolder, text);
  const std::uint8_t upgrades = in.Byte();
  if (upgrades & 1) game.Upgrades.push_back(153);
  if (upgrades & 2) game.Upgrades.push_back(154);
}

// The IDs that can lie on a tray: every set reachable from the empty tray by laying one
// ingredient at a time (the first entry of an ID decides its Needs and Embargo).
std::set<std::int32_t> Reachable(const TGame& game) {
  constexpr int kIds = 13;
  std::array<const TBurgerItem*, kIds> item{};
  for (const TBurgerItem& b : game.Burgers)
    if (b.ID >= 0 && b.ID < kIds && item[static_cast<std::size_t>(b.ID)] == nullptr)
      item[static_cast<std::size_t>(b.ID)] = &b;
  auto on = [](std::uint32_t tray, std::int32_t id) { return id >= 0 && id < kIds && (tray >> id & 1u); };
  std::vector<bool> seen(1u << kIds, false);
  std::vector<std::uint32_t> open{0};
  seen[0] = true;
  std::set<std::int32_t> out;
  while (!open.empty()) {
    const std::uint32_t tray = open.back();
    open.pop_back();
    for (std::int32_t id = 0; id < kIds; ++id) {
      const TBurgerItem* b = item[static_cast<std::size_t>(id)];
      if (b == nullptr || on(tray, id)) continue;
      bool fits = std::none_of(b->Embargo.begin(), b->Embargo.end(), [&](std::int32_t e) { return on(tray, e); });
      fits = fits && (b->Needs.empty() ||
                      std::any_of(b->Needs.begin(), b->Needs.end(), [&](std::int32_t n) { return on(tray, n); }));
      if (!fits) continue;
      out.insert(id);
      const std::uint32_t next = tray | (1u << id);
      if (!seen[next]) {
        seen[next] = true;
        open.push_back(next);
      }
    }
  }
  return out;
}

void RunRoleGame(World& w, tPerson& p) {
  TGame& g = w.game;
  w.draws = 0;
  const bool opens = g.PickWantedRole(p) && g.FillIconForRole(p);
  Check(w.draws <= 10);
  if (!opens) return;
  const TRole& wanted = g.Roles.at(static_cast<std::size_t>(p.WantedRole));
  int filled = 0, right = 0;
  std::set<std::int32_t> icons;
  for (std::size_t s = 0; s < g.SelectIcons.size(); ++s) {
    const std::int32_t icon = g.SelectIcons[s];
    if (icon < 0) continue;
    Check(static_cast<std::size_t>(icon) < g.Icons.size());
    Check(icons.insert(icon).second);
    ++filled;
    const std::int32_t role = g.Icons[static_cast<std::size_t>(icon)].RoleIndex;
    Check(role >= 0);
    const bool isRight = g.Roles[static_cast<std::size_t>(role)].ID == wanted.ID;
    right += isRight;
    Check(isRight == (static_cast<std::int32_t>(s) + 1 == p.CorrectSlot));
  }
  Check(filled >= 1 && filled <= 5);
  Check(right == 1);
}

void RunSmallRole(World& w, tPerson& p) {
  TGame& g = w.game;
  w.draws = 0;
  const bool opens = g.FillIconForRoleSmall(p);
  Check(w.draws <= 7);
  if (!opens) return;
  Check(g.RightInky >= 1 && g.RightInky <= 18);
  Check(g.SelectInkyIcon >= 1 && g.SelectInkyIcon <= 3);
  std::set<std::int32_t> shown;
  for (std::size_t n = 0; n < g.InkyOnButton.size(); ++n) {
    const std::int32_t k = g.InkyOnButton[n];
    Check(k >= 1 && k <= 18);
    Check(shown.insert(k).second);
    Check((k == g.RightInky) == (static_cast<std::int32_t>(n) + 1 == g.SelectInkyIcon));
  }
}

void RunCamera(World& w, tPerson& p) {
  TGame& g = w.game;
  TZones z;
  z.ID = 70;
  z.Type = ztKamera;
  g.Episod.Zones = {z};
  w.draws = 0;
  Check(g.FillIconForKamera(0, p));
  Check(w.draws <= 4);
  std::array<std::int32_t, 4> order = g.KameraOrder;
  Check(order[0] != 0);
  std::sort(order.begin(), order.end());
  Check(order == (std::array<std::int32_t, 4>{0, 1, 2, 3}));
  w.draws = 0;
  Check(g.FillIconForSound());
  Check(w.draws <= 2);
  Check(g.SoundL >= 1 && g.SoundL <= 4 && g.SoundR >= 1 && g.SoundR <= 4);
  const std::int32_t c = TGame::RightSoundCandidate(g.SoundL, g.SoundR);
  Check(c >= 1 && c <= 4);
}

// With `pictures` the photos are made as surfaces too (turned, cut to their opening).
void RunPhotos(World& w, tPerson& p, bool pictures) {
  TGame& g = w.game;
  w.services.Surfaces = pictures ? &w.surfaces : nullptr;
  w.draws = 0;
  const bool opens = g.FillIconForPhoto(p);
  Check(w.draws <= 12);
  Check(opens == (g.PhotoFrames.size() >= 3));
  if (opens) {
    std::set<std::int32_t> frames, spots, slots;
    for (const TGame::TSelectPhoto& ph : g.Photos) {
      Check(ph.Frame >= 0 && static_cast<std::size_t>(ph.Frame) < g.PhotoFrames.size());
      frames.insert(ph.Frame);
      spots.insert(ph.Spot);
      slots.insert(ph.Target);
      Check(ph.Turn >= -25 && ph.Turn <= 24 && ph.InSlot == -1);
    }
    Check(frames.size() == 3 && spots.size() == 3 && slots.size() == 3);
    Check(*slots.begin() == 0 && *slots.rbegin() == 2 && *spots.begin() == 0 && *spots.rbegin() == 2);
  }
  g.FreeSelectSurfaces();
  w.services.Surfaces = nullptr;
}

void RunBurger(World& w, tPerson& p) {
  TGame& g = w.game;
  const bool passed = g.CheckBurgerOrders();
  const std::set<std::int32_t> reachable = Reachable(g);
  bool allReachable = true;
  for (const TBurgerItem& b : g.Burgers)
    if (b.ID >= 0 && b.ID <= 10 && !reachable.count(b.ID)) allReachable = false;
  Check(passed == allReachable);
  for (int k = 0; k < 4; ++k) {
    w.draws = 0;
    g.GeneratePersBurger(p);
    Check(w.draws <= 5);
    Check(p.BurgerOrder.size() <= 4);
    for (std::int32_t id : p.BurgerOrder) {
      Check(g.BurgerByID(id) >= 0);
      if (passed) Check(reachable.count(id) == 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  World w;
  w.random = 1u + in.Byte() * 7919u;
  TGame& g = w.game;
  MakeFilms(in, g);
  MakeRoles(in, g);
  MakeTypes(in, g);
  MakeFrames(in, g);
  MakeBurgers(in, g);
  const bool pictures = in.Byte() & 1;
  tPerson p;
  p.TypeIndex = 1;
  p.X = 400;
  p.Y = 300;
  p.PictureHeight = 100;
  RunRoleGame(w, p);
  RunSmallRole(w, p);
  RunCamera(w, p);
  RunPhotos(w, p, pictures);
  RunBurger(w, p);
  return 0;
}
