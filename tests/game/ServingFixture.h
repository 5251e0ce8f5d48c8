#pragma once
// A small agency for serving: four seats, four role booths side by side (one for VIPs),
// a two-person film set, a fitting and a VIP fitting, a photo studio, a preview room, a
// camera studio, three cash-desk places and the bucket. Figures walk fast enough to
// reach any place within one frame; patience is long enough never to run out in a test.
// The day is opened (the heroine at her place) and nobody comes in by himself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/WorkingDayFixture.h"

namespace serve_test {

using day_test::Tick;

// Inside points: 0 exit, 1 no seat, 2..5 seats 101..104, then the stations' outer and
// inner points, 28..30 the cash-desk places. The heroine's points: 0 entrance, 1 her
// place, 2 the cleaner's place, 3.. the stations, 13 the cash desk, 14 the bucket.
inline const char* kServeScene = R"SCENE(<?xml version="1.0"?>
<Scene BackPicture="Back.png" DoorL="Door.png" DoorR="DoorWide.png" DoorRezim="1" DoorOpenWidth="0.5">
  <SofitPos>(10,10) (20,10) (30,10) (40,10)</SofitPos>
  <Graph>
    <JenPoints>(370,520) (300,460) (320,470) (410,260) (470,260) (350,260) (410,340) (620,260) (720,260) (720,380) (820,260) (920,260) (1020,260) (300,600) (200,540)</JenPoints>
    <JenLines>(0,1) (1,2) (2,3) (3,4) (4,5) (5,6) (6,7) (7,8) (8,9) (9,10) (10,11) (11,12) (12,13) (13,14)</JenLines>
    <SofitPoints>(370,520) (300,460) (320,470) (410,260) (470,260) (350,260) (410,340) (620,260) (720,260) (720,380) (820,260) (920,260) (1020,260) (300,600) (200,540)</SofitPoints>
    <SofitLines>(0,1) (1,2) (2,3) (3,4) (4,5) (5,6) (6,7) (7,8) (8,9) (9,10) (10,11) (11,12) (12,13) (13,14)</SofitLines>
    <OutPoints>(0,580) (800,580) (370,560)</OutPoints>
    <OutLines>(0,2) (2,1)</OutLines>
    <InPoints>(370,500) (300,480) (100,400) (160,400) (220,400) (280,400) (410,300) (410,250) (470,300) (470,250) (350,300) (350,250) (410,380) (410,370) (600,300) (600,250) (640,300) (640,250) (720,300) (720,250) (720,420) (720,410) (820,300) (820,250) (920,300) (920,250) (1020,300) (1020,250) (300,560) (330,560) (360,560)</InPoints>
    <InLines>(0,1) (1,2) (2,3) (3,4) (4,5) (5,6) (6,7) (7,8) (8,9) (9,10) (10,11) (11,12) (12,13) (13,14) (14,15) (15,16) (16,17) (17,18) (18,19) (19,20) (20,21) (21,22) (22,23) (23,24) (24,25) (25,26) (26,27) (27,28) (28,29) (29,30)</InLines>
  </Graph>
  <Zones>
    <Zone ID="1" Type="OutSide" PosPers="0"/>
    <Zone ID="2" Type="OutSide" PosPers="1"/>
    <Zone ID="4" Type="OutSideIn" PosPers="2" PosJen="0"/>
    <Zone ID="5" Type="InSideOut" PosPers="0"/>
    <Zone ID="6" Type="NoPlase" PosPers="1"/>
    <Zone ID="7" Type="Jen" PosJen="1"/>
    <Zone ID="8" Type="Jen" PosJen="2"/>
    <Zone ID="101" Type="Begin" PosPers="2"/>
    <Zone ID="102" Type="Begin" PosPers="3"/>
    <Zone ID="103" Type="Begin" PosPers="4"/>
    <Zone ID="104" Type="Begin" PosPers="5"/>
    <Zone ID="15" Type="Kassa" PosPers="28" PosJen="13" PosPicture="300,520" Rect="290,500,320,540" CheckPos="5,-30" PointsAfterGo="0"/>
    <Zone ID="16" Type="Kassa" PosPers="29" PosJen="13" PosPicture="330,520" Rect="321,500,340,540" CheckPos="50,50"/>
    <Zone ID="17" Type="Kassa" PosPers="30" PosJen="13" PosPicture="360,520" Rect="341,500,370,540" CheckPos="50,50"/>
    <Zone ID="20" Type="Role" PosPers="6" PosPersIn="7" PosJen="3" Picture="Booth.png" PosPicture="380,180" PictureHlamM="HlamM.png" PicturePosHlamM="0,70" PictureHlamW="HlamW.png" PicturePosHlamW="40,70" CheckPos="7,-9" Money="100" PersInZoneTime="2000"/>
    <Zone ID="21" Type="Role" PosPers="8" PosPersIn="9" PosJen="4" PosPicture="470,210" Rect="420,180,520,240" Money="100" PersInZoneTime="2000"/>
    <Zone ID="22" Type="Role" PosPers="10" PosPersIn="11" PosJen="5" PosPicture="350,210" Rect="300,100,340,140" Money="100" PersInZoneTime="2000"/>
    <Zone ID="23" Type="Role" PosPers="12" PosPersIn="13" PosJen="6" PosPicture="410,260" Rect="300,300,340,340" VIP="True" Money="100" PersInZoneTime="2000"/>
    <Zone ID="30" Type="Film" PosPers="14" PosPersIn="15" PosPers2="16" PosPersIn2="17" PosJen="7" PosPicture="560,180" Rect="560,180,680,240" TwoPers="True" Money="50" PersInZoneTime="2000"/>
    <Zone ID="40" Type="Fitting" PosPers="18" PosPersIn="19" PosJen="8" PosPicture="680,180" Rect="680,180,760,240" Money="50" PersInZoneTime="2000"/>
    <Zone ID="41" Type="Fitting" PosPers="20" PosPersIn="21" PosJen="9" PosPicture="680,300" Rect="680,300,760,360" VIP="True" Money="50" PersInZoneTime="2000"/>
    <Zone ID="50" Type="Foto" PosPers="22" PosPersIn="23" PosJen="10" PosPicture="780,180" Rect="780,180,860,240" Money="50" PersInZoneTime="2000"/>
    <Zone ID="60" Type="Preview" PosPers="24" PosPersIn="25" PosJen="11" PosPicture="880,180" Rect="880,180,960,240" Money="50" PersInZoneTime="2000"/>
    <Zone ID="70" Type="Kamera" PosPers="26" PosPersIn="27" PosJen="12" PosPicture="980,180" Rect="980,180,1060,240" Money="50" PersInZoneTime="2000"/>
    <Zone ID="152" Type="Burger" PosJen="12" PosPicture="100,100" Rect="0,0,1,1"/>
    <Zone ID="251" Type="Vedro" PosJen="14" PosPicture="200,500"/>
  </Zones>
  <Levels StartZones="101" StartJenPos="7" CharLadyPos="8">
    <Level>
      <Params LevelTime="600" PersDelay="300" Goal="5" ExGoal="8" PGarbage="0" Persons="Men1;Girl1"/>
    </Level>
    <Level>
      <Params LevelTime="600" PersDelay="300" Goal="5" ExGoal="8" PGarbage="0" Persons="Men1;Girl1"/>
    </Level>
  </Levels>
</Scene>
)SCENE";

// Every station of the agency but the bucket.
inline const std::vector<std::int32_t> kOwned = {101, 102, 103, 104, 15, 16, 17, 20, 21,
                                                 22,  23,  30,  40,  41, 50, 60, 70};

class ServingDay : public day_test::WorkingDay {
 protected:
  static constexpr Tick kFar = 1000000000;

  ServingDay() {
    services_.MousePos = [this] { return TGamePoint{game_.MouseX, game_.MouseY}; };
    episode_test::WritePicture(folder_.PathOf("Data/Pictures/Booth.png"), 60, 60);
    episode_test::WritePicture(folder_.PathOf("Data/Pictures/HlamM.png"), 10, 10);
    episode_test::WritePicture(folder_.PathOf("Data/Pictures/HlamW.png"), 10, 10);
    for (const char* id : {"Charlady", "CharladyO", "CharladyOO"}) {
      TPersonType t;
      t.ID = id;
      game_.PersTypes.push_back(t);
    }
    ShapeTypes();
  }

  // Every type walks fast, stands 40 x 100 (there are no pictures) and waits for ever.
  void ShapeTypes() {
    for (TPersonType& t : game_.PersTypes) {
      t.Speed = 1000000;
      t.Width = 40;
      t.Height = 100;
      t.PatientKoef = 1000000;
      t.ShiftHeartsStand = {0, -125};
    }
  }

  // Starts level `level` owning `owned`, keeps everybody off the street and lets the
  // heroine open up; false when she never reaches her place.
  bool Open(const std::vector<std::int32_t>& owned = kOwned, int level = 0) {
    game_.Upgrades = owned;
    game_.CurrentEpisod = 1;
    if (!Load(kServeScene) || !game_.LoadLevel(level)) return false;
    now_ = kT0;
    if (!game_.StartLevel()) return false;
    ShapeTypes();  // the level start reads the types' pictures, which are absent
    Quiet();
    for (int i = 0; i < 1000 && !game_.OpeningDone; ++i) Frame();
    Quiet();
    ForgetLog();
    return game_.OpeningDone;
  }
  // No customer or passer-by comes along the street.
  void Quiet() {
    game_.LastSpawn = game_.LastCustomer = kFar;
    game_.ForcedArrival = 0;
  }
  void Frame(Tick step = 20) {
    now_ += step;
    Tick1();
  }
  // Frames for `ms` milliseconds.
  void Run(Tick ms) { TickTo(now_ + ms); }

  std::int32_t Pos(std::int32_t id) { return game_.GetZoneByID(id); }
  TZones& Z(std::int32_t id) { return game_.Episod.Zones.at(static_cast<std::size_t>(Pos(id))); }
  tPerson& P(std::int32_t index) { return game_.Pers.at(static_cast<std::size_t>(index)); }
  TGamePoint InPoint(std::int32_t i) { return game_.Episod.InGraph.Points.at(static_cast<std::size_t>(i)); }

  // A customer of `type` seated at `seat` (or standing at any zone's place) with `wish`.
  std::int32_t Seat(const char* type, std::int32_t seat, tZoneTypes wish, std::int32_t hearts = 5) {
    tPerson p;
    p.TypeIndex = Type(type);
    p.Serial = ++game_.CustomerSerial;
    p.Graph = 1;
    p.State = kStSeat;
    p.AtPlace = Z(seat).Type == ztBegin;
    p.ZoneID = seat;
    p.Wish = wish;
    p.Hearts = p.HeartsAtArrival = hearts;
    p.LastPatienceTick = p.BornTime = now_;
    p.CurrentPoint = p.TargetPoint = Z(seat).PosPers;
    p.X = InPoint(Z(seat).PosPers).X;
    p.Y = InPoint(Z(seat).PosPers).Y;
    p.HeartsOffset = {0, -125};
    p.PictureWidth = 40;
    p.PictureHeight = 100;
    Z(seat).Busy = true;
    game_.Pers.push_back(p);
    return static_cast<std::int32_t>(game_.Pers.size()) - 1;
  }

  void Press(std::int32_t x, std::int32_t y) {
    game_.MouseX = x;
    game_.MouseY = y;
    game_.PassToWidgets = true;
    game_.LeftMouseDownInGame();
  }
  void Release() { game_.LeftUpInGame(); }
  // A press and its release on the middle of customer `index`'s picture.
  void Take(std::int32_t index) {
    Press(P(index).X, P(index).Y - 50);
    Release();
  }
  // A press and its release with the carried picture's middle at (x, y).
  void DropAt(std::int32_t x, std::int32_t y) {
    Press(x - 25, y - 25);
    Release();
  }
  // The middle of a zone's rectangle.
  TGamePoint Middle(std::int32_t id) {
    const TGameRect& r = Z(id).Rect;
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void DropOn(std::int32_t id) { DropAt(Middle(id).X, Middle(id).Y); }
  void ClickZone(std::int32_t id) {
    Press(Middle(id).X, Middle(id).Y);
    Release();
  }
  long Count(const std::string& prefix) { return static_cast<long>(Hints(prefix).size()); }

  // ---- The choice windows

  // What the choice games draw from: the two films in the episode's slots, three men's
  // and three women's roles per film (IDs film * 10 + 1..6, the men first) with one icon
  // each, three actions per customer type, six photo frames (160 x 150) and the snack
  // bar's eleven ingredients with their Needs and Embargo. Every type is named by its
  // picture (so "Men1" is a man) and plays "Luck" when it gains a heart. Called after
  // Open, which reads the episode afresh.
  void AddChoiceCatalogue() {
    game_.Episod.Films.assign(2, TEpisodeFilm{});
    for (std::int32_t slot = 0; slot < 2; ++slot) {
      game_.Episod.Films[static_cast<std::size_t>(slot)].ID = slot + 1;
      game_.Episod.Films[static_cast<std::size_t>(slot)].FilmIndex = game_.FindFilmByID(slot + 1);
    }
    game_.Roles.clear();
    game_.Icons.clear();
    for (std::int32_t film = 1; film <= 2; ++film)
      for (std::int32_t k = 1; k <= 6; ++k) AddRole(film * 10 + k, film, k <= 3);
    for (TPersonType& t : game_.PersTypes) {
      t.Picture = t.ID + ".png";
      t.Luck = "Luck";
      t.Actions = {{"Action_" + t.ID + "_1.png", 1}, {"Action_" + t.ID + "_2.png", 7},
                   {"Action_" + t.ID + "_3.png", 18}};
    }
    static constexpr TGameRect kOpenings[] = {{34, 14, 124, 134}, {29, 24, 129, 124}, {9, 29, 149, 119},
                                              {39, 9, 119, 139},  {29, 14, 129, 134}, {24, 19, 134, 129}};
    game_.PhotoFrames.clear();
    for (std::size_t n = 0; n < 6; ++n) {
      TPhotoFrame f;
      f.Picture = "PhotoFrame" + std::to_string(n + 1) + ".png";
      f.Width = 160;
      f.Height = 150;
      f.Rect = kOpenings[n];
      f.CenterToRect = {f.Rect.Left - f.Width / 2, f.Rect.Top - f.Height / 2};
      game_.PhotoFrames.push_back(f);
    }
    game_.Burgers = ShippedLikeBurgers();
    LayOutChoiceWindows();
  }
  void AddRole(std::int32_t id, std::int32_t film, bool male) {
    TRole r;
    r.ID = id;
    r.FilmID = film;
    r.FilmIndex = game_.FindFilmByID(film);
    r.Group = film;
    r.Male = male;
    r.Picture = "Role" + std::to_string(id) + ".png";
    game_.Roles.push_back(r);
    TIcon i;
    i.ID = 100 + id;
    i.RoleID = id;
    i.RoleIndex = static_cast<std::int32_t>(game_.Roles.size()) - 1;
    i.Picture = "Icon" + std::to_string(id) + ".png";
    game_.Icons.push_back(i);
  }
  // Bun bases 0, 1; fillings 2..5 on a base; bun tops 6, 7 on a filling; drinks 8..10.
  static std::vector<TBurgerItem> ShippedLikeBurgers() {
    std::vector<TBurgerItem> out;
    for (std::int32_t id = 0; id <= 10; ++id) {
      TBurgerItem b;
      b.ID = id;
      b.Picture = "Burger" + std::to_string(id) + ".png";
      b.SizedPictures = {"b_" + b.Picture, "m_" + b.Picture, "s_" + b.Picture};
      b.SizedSizes = {TGamePoint{96, 40}, TGamePoint{48, 20}, TGamePoint{80, 30}};
      if (id == 0 || id == 1) b.Embargo = {1 - id};
      if (id >= 2 && id <= 5) b.Needs = {0, 1};
      if (id == 6 || id == 7) {
        b.Needs = {2, 3, 4, 5};
        b.Embargo = {13 - id};
      }
      out.push_back(b);
    }
    return out;
  }
  // The widgets the games read positions from: the role and sound windows' where their
  // files put them (the windows centred on the screen), the snack bar's trays side by
  // side and its ingredient buttons on the right.
  void LayOutChoiceWindows() {
    auto place = [this](const std::string& name, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
      windows_.Rects[name] = {x, y, x + w, y + h};
    };
    for (std::int32_t n = 1; n <= 5; ++n)
      for (const char* window : {"WSelectRole", "WSelectRoleSmall"})
        place(std::string(window) + "_BSelect" + std::to_string(n), 180 + 45 + 75 * (n - 1), 100 + 244, 70, 70);
    for (std::int32_t g = 1; g <= 4; ++g)
      place("WSelectSound_L" + std::to_string(g), 180 + 149 + 65 * (g - 1), 314, 60, 40);
    place("WSelectSound_LCenter", 320, 228, 160, 60);
    windows_.Rects["WSelectBurger"] = {120, 80, 680, 520};
    place("WSelectBurger_LTray1", 150, 380, 140, 90);
    place("WSelectBurger_LTray2", 310, 380, 140, 90);
    for (std::int32_t n = 1; n <= 11; ++n)
      place("WSelectBurger_LBurger" + std::to_string(n), 470 + 76 * ((n - 1) % 2), 90 + 36 * (n - 1), 72, 72);
  }

  // The mouse moved to (x, y).
  void MoveMouse(std::int32_t x, std::int32_t y) {
    game_.MouseX = x;
    game_.MouseY = y;
  }
  static TGamePoint Centre(const TGameRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  // Photo n dragged from where it lies (loose or in a frame) to (x, y) and let go.
  void DragPhoto(std::int32_t n, TGamePoint to) {
    const TGame::TSelectPhoto& ph = game_.Photos.at(static_cast<std::size_t>(n));
    const TGamePoint from = ph.InSlot >= 0 ? Centre(game_.PhotoOpening(ph.InSlot)) : game_.PhotoSpot(ph.Spot);
    MoveMouse(from.X, from.Y);
    game_.PhotoMouseDown();
    MoveMouse(to.X, to.Y);
    game_.PhotoMouseUp();
  }
  // Photo n into the frame hanging in slot `slot`.
  void PhotoInto(std::int32_t n, std::int32_t slot) { DragPhoto(n, Centre(game_.PhotoOpening(slot))); }

  // Answers the open choice window through its buttons: right, or wrong with a
  // picture that is not the right one (the photos: one right, two in each other's frame).
  void Answer(bool right) {
    const std::string w = game_.SelectWindow;
    if (w == "WSelectRole") {
      const std::int32_t correct = P(game_.SelectionCustomer).CorrectSlot;
      std::int32_t n = correct;
      for (std::int32_t k = 1; k <= 5 && !right && n == correct; ++k)
        if (k != correct && game_.SelectIcons[static_cast<std::size_t>(k - 1)] >= 0) n = k;
      game_.RoleButton(n);
    } else if (w == "WSelectRoleSmall") {
      game_.RoleSmallButton(right ? game_.SelectInkyIcon : game_.SelectInkyIcon % 5 + 1);
    } else if (w == "WSelectKamera") {
      for (int k = 0; k < 4 && (game_.KameraOrder[static_cast<std::size_t>(game_.KameraShown)] == 0) != right; ++k)
        game_.KameraStep(1);
      game_.KameraOk();
    } else if (w == "WSelectSound") {
      const std::int32_t g = TGame::RightSoundCandidate(game_.SoundL, game_.SoundR);
      game_.SoundCandidate(right ? g : g % 4 + 1);
      game_.SoundOk();
    } else if (w == "WSelectPhoto") {
      for (std::int32_t n = 0; n < 3; ++n) {
        const std::int32_t target = game_.Photos[static_cast<std::size_t>(n)].Target;
        PhotoInto(n, right || n == 0 ? target : game_.Photos[static_cast<std::size_t>(n == 1 ? 2 : 1)].Target);
      }
      game_.PhotoOk();
    }
  }
  // A choice window of the game is on top.
  bool ChoiceOnTop() const { return !game_.SelectWindow.empty() && windows_.TopWindow() == game_.SelectWindow; }
  // Frames for `ms` milliseconds; every choice window that opens meanwhile is answered.
  void RunAnswering(Tick ms, bool right = true) {
    for (const Tick end = now_ + ms; now_ < end;) {
      Frame();
      if (ChoiceOnTop()) Answer(right);
    }
  }
  // Frames until a choice window is on top (false when none opens within `limit` ms).
  bool RunUntilChoice(Tick limit = 20000) {
    for (const Tick end = now_ + limit; now_ < end && !ChoiceOnTop();) Frame();
    return ChoiceOnTop();
  }
  // The time of the first frame after which `prefix` is written, within `limit` ms.
  Tick RunUntil(const std::string& prefix, Tick limit) {
    const long before = Count(prefix);
    for (Tick end = now_ + limit; now_ < end;) {
      Frame();
      if (Count(prefix) > before) return now_;
    }
    return -1;
  }
};

}  // namespace serve_test
