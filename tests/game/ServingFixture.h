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
    game_.TickGame(now_);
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
