// Plays a working day of a small agency with the player's input decoded from the bytes:
// left presses, releases, right presses, pointer moves (onto a customer, onto a station,
// or anywhere, off the screen too) and clock steps. Before the input the agency is
// opened and a few customers are seated, so that the presses reach the serving paths.
// Beyond "never crash, never hang", after every step it checks that
// - every held index is -1 or a customer of the list, and no customer is held twice,
// - every busy zone is claimed by exactly one customer (two for a two-person zone),
// - no customer claims two zones,
// - every entry of the heroine's queue is a present zone,
// - Served never decreases.
// A customer claims the zone its ZoneID names while it is inside (Graph 1), not a
// passer-by and not leaving; a customer who has paid and leaves still claims its cash
// place (PendingZone) until its walk out begins, as the zone is kept busy until then.
//
// Layout: byte 0 picks the set-up (bit 0: episode 1 or 2, bit 1: the level with litter,
// bit 2: the cleaner, bit 3: four customers seated instead of two); then one step per
// byte: b % 8 picks the step, its operands follow. Missing bytes read as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/EpisodeLoading.h"
#include "game/GameFiles.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The first agency's street, door, seats, booths, film sets (one for two), fittings (one
// for VIPs only), cash desk places and bucket, with hit rectangles written out because
// no picture is loaded.
constexpr std::string_view kScene = R"(<Episode>
  <SofitPos>(96,514) (64,22) (736,22) (704,514)</SofitPos>
  <Graph>
    <JenPoints>(370,502) (370,492) (250,490) (250,420) (250,332) (200,326) (142,334) (132,334) (70,326) (391,328)
      (512,330) (560,332) (590,326) (652,334) (662,334) (720,326) (620,352) (648,372) (690,376) (766,368)
      (560,424) (560,492) (214,478) (106,492)</JenPoints>
    <JenLines>(0,1) (1,2) (2,3) (3,4) (4,5) (5,6) (6,7) (7,8) (4,9) (9,10) (10,11) (11,12) (12,13) (13,14) (14,15)
      (11,16) (16,17) (17,18) (18,19) (11,20) (20,21) (21,1) (2,22) (22,23)</JenLines>
    <SofitPoints>(370,502) (370,492) (250,490) (250,420) (250,332) (200,326) (142,334) (132,334) (70,326) (391,328)
      (512,330) (560,332) (590,326) (652,334) (662,334) (720,326) (620,352) (648,372) (690,376) (766,368)
      (560,424) (560,492) (214,478) (106,492)</SofitPoints>
    <SofitLines>(0,1) (1,2) (2,3) (3,4) (4,5) (5,6) (6,7) (7,8) (4,9) (9,10) (10,11) (11,12) (12,13) (13,14) (14,15)
      (11,16) (16,17) (17,18) (18,19) (11,20) (20,21) (21,1) (2,22) (22,23)</SofitLines>
    <OutPoints>(-40,566) (840,566) (-40,594) (370,516) (370,558) (90,566) (220,564) (520,564) (660,566) (770,566)
      (110,592) (300,590) (470,592) (640,590) (840,592)</OutPoints>
    <OutLines>(0,5) (5,6) (6,4) (4,7) (7,8) (8,9) (9,1) (4,3) (2,10) (10,11) (11,12) (12,13) (13,14) (6,11) (8,13)
      (14,1)</OutLines>
    <InPoints>(370,500) (372,484) (106,488) (250,488) (330,488) (404,488) (476,488) (576,490) (632,482) (688,472)
      (330,460) (402,460) (474,460) (316,394) (374,394) (432,394) (490,394) (250,414) (316,414) (374,414)
      (432,414) (490,414) (540,414) (70,316) (200,316) (250,318) (353,318) (429,318) (530,318) (590,316)
      (720,316) (70,292) (200,292) (353,298) (429,298) (590,294) (720,294) (106,466)</InPoints>
    <InLines>(0,1) (1,4) (1,5) (2,3) (3,4) (5,6) (6,7) (7,8) (8,9) (4,10) (5,11) (6,12) (3,17) (17,18) (18,19)
      (19,20) (20,21) (21,22) (18,13) (19,14) (20,15) (21,16) (22,7) (17,25) (22,28) (23,24) (24,25)
      (25,26) (26,27) (27,28) (28,29) (29,30) (23,31) (24,32) (26,33) (27,34) (29,35) (30,36) (2,37)</InLines>
  </Graph>
  <Films><Film ID="1"/><Film ID="2"/></Films>
  <Zones>
    <Zone ID="1" Type="OutSide" Rect="-80,540,-40,600" PosPers="0"/>
    <Zone ID="2" Type="OutSide" Rect="840,540,880,600" PosPers="1"/>
    <Zone ID="4" Type="OutSideIn" Rect="330,466,410,536" PosPers="3" PosJen="0"/>
    <Zone ID="5" Type="InSideOut" Rect="330,466,410,536" PosPers="0"/>
    <Zone ID="6" Type="NoPlase" Rect="0,0,0,0" PosPers="1"/>
    <Zone ID="7" Type="Jen" Rect="0,0,0,0" PosJen="17"/>
    <Zone ID="8" Type="Jen" Rect="0,0,0,0" PosJen="3"/>
    <Zone ID="101" Type="Begin" Rect="288,320,340,400" PosPers="13"/>
    <Zone ID="102" Type="Begin" Rect="346,320,398,400" PosPers="14"/>
    <Zone ID="103" Type="Begin" Rect="404,320,456,400" PosPers="15"/>
    <Zone ID="104" Type="Begin" Rect="462,320,514,400" PosPers="16"/>
    <Zone ID="15" Type="Kassa" Rect="600,344,700,440" CheckPos="40,-46" PosPers="9" PosJen="18"
          PointsBuzy="8" PointsAfterGo="8 7"/>
    <Zone ID="16" Type="Kassa" Rect="608,473,648,500" PosPers="8" PosJen="18" PointsBuzy="7" PointsAfterGo="7"/>
    <Zone ID="17" Type="Kassa" Rect="552,481,592,508" PosPers="7" PosJen="18" PointsAfterGo="6"/>
    <Zone ID="20" Type="Role" Rect="10,134,130,314" PosPers="23" PosPersIn="31" PosJen="7" PosJenIn="8"
          Money="50" PersInZoneTime="5000"/>
    <Zone ID="21" Type="Role" Rect="140,134,260,314" PosPers="24" PosPersIn="32" PosJen="6" PosJenIn="5"
          Money="50" PersInZoneTime="5000"/>
    <Zone ID="30" Type="Film" Rect="16,318,196,468" PosPers="2" PosPersIn="37" PosJen="22" PosJenIn="23"
          Money="90" PersInZoneTime="6000"/>
    <Zone ID="31" Type="Film" Rect="276,150,506,300" TwoPers="True" PosPers="26" PosPersIn="33" PosPers2="27"
          PosPersIn2="34" PosJen="10" PosJenIn="9" Money="90" PersInZoneTime="6000"/>
    <Zone ID="40" Type="Fitting" Rect="530,146,650,300" PosPers="29" PosPersIn="35" PosJen="13" PosJenIn="12"
          Money="70" PersInZoneTime="5000"/>
    <Zone ID="41" Type="Fitting" Rect="660,146,780,300" VIP="True" PosPers="30" PosPersIn="36" PosJen="14"
          PosJenIn="15" Money="70" PersInZoneTime="5000"/>
    <Zone ID="251" Type="Vedro" Rect="752,300,790,350" CheckPos="0,-30" PosJen="19"/>
    <Zone ID="201" Type="Picture" Rect="0,0,0,0" Buy="True"/>
    <Zone ID="202" Type="Picture" Rect="0,0,0,0" Buy="True"/>
    <Zone ID="203" Type="Picture" Rect="0,0,0,0" Buy="True"/>
  </Zones>
  <Levels SofitPoints="2 4 11 16" StartZones="101 102 103 104 15 16 17 20 21 30 31 40 41 251" StartJenPos="7"
          CharLadyPos="8">
    <Level><Params LevelTime="240" PersDelay="1.0" PGarbage="0" Goal="5" ExGoal="8" Persons="Men1;Girl1;Girl2"/></Level>
    <Level Vip="Girl2" VipTime="5"><Params LevelTime="240" PersDelay="1.0" PGarbage="100" Goal="5" ExGoal="8"
           Persons="Men1;Girl1;Girl2"/></Level>
  </Levels>
</Episode>)";

constexpr TGame::Tick kClockStart = 100000;
constexpr TGame::Tick kFrameMs = 20;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The heroine first, three customer types (one a VIP) and the cleaner's uniforms; the
// services the customers of both episodes wish for: fitting (a VIP's first), film set
// and fitting, as in the first episode.
void AddCatalogue(TGame& game) {
  const TEpisodeServices services{{ztMakeUp, ztFootWears, ztMakeUp}, 3};
  game.ZonesInShop = {services, services};
  for (const char* id : {"Rador", "Men1", "Girl1", "Girl2", "Charlady", "CharladyO", "CharladyOO"}) {
    TPersonType type;
    type.ID = id;
    type.Speed = 150;
    type.HasPatient = true;
    type.PatientKoef = 80;
    type.IconCount = 4;
    type.MaxIconCount = 6;
    type.VIP = std::string_view(id) == "Girl2";
    type.ShiftHeartsStand = {0, -150};
    type.ShiftHeartsSit = {0, -110};
    game.PersTypes.push_back(type);
  }
}

struct Day {
  kav::TKavSurfaceEngine surfaces;
  TGameFiles files;
  TGameServices services;
  TGame game;
  TGame::Tick now = kClockStart;
  TGamePoint pointer;
  std::uint32_t random = 1;
  std::int32_t served = 0;

  Day() {
    files.FromArchive = false;
    files.GameDir = "/nonexistent-tavorin-fuzz/";
    services.Surfaces = &surfaces;
    services.Files = &files;
    services.Now = [this] { return now; };
    // A small fixed generator: the day depends on the input alone.
    services.Random = [this](int n) {
      random = random * 1103515245u + 12345u;
      return n > 0 ? static_cast<int>((random >> 8) % static_cast<std::uint32_t>(n)) : 0;
    };
    services.MousePos = [this] { return pointer; };
    game.Services = &services;
    AddCatalogue(game);
  }

  void Frames(TGame::Tick ms, TGame::Tick step = kFrameMs) {
    for (TGame::Tick t = 0; t < ms; t += step) {
      now += step;
      game.TickGame(now);
    }
  }

  std::size_t Seated() const {
    return static_cast<std::size_t>(std::count_if(game.Pers.begin(), game.Pers.end(), [](const tPerson& p) {
      return !p.Passerby && p.AtPlace && !p.Walking && p.Graph == 1;
    }));
  }

  // The day started, the agency open and `customers` customers on their seats.
  bool Open(std::uint8_t setup) {
    game.CurrentEpisod = (setup & 1) ? 2 : 1;
    const int level = (setup & 2) ? 1 : 0;
    if (!game.LoadEpisodFromText("Scene1.xml", kEpisodeFolder, kScene) || !game.LoadLevel(level)) return false;
    game.CurrentLevel = level;
    game.UltimateMode = false;
    game.SetStartShopUpgrade();
    if (setup & 4)
      for (std::int32_t id : {201, 202, 203}) game.Upgrades.push_back(id);
    if (!game.StartLevel()) return false;
    // No picture is found, so the start left the figures without a size: they get one,
    // so that a press can hit them.
    for (TPersonType& type : game.PersTypes) {
      type.Width = 60;
      type.Height = 140;
    }
    for (int i = 0; i < 3000 && !game.OpeningDone; ++i) Frames(100, 100);
    const std::size_t customers = (setup & 8) ? 4 : 2;
    for (int i = 0; i < 400 && Seated() < customers; ++i) {
      if (i % 20 == 0) {
        game.LastCustomer = now - game.Level.ArrivalInterval - 1;
        game.AddNewPersOut(now);
      }
      Frames(100, 100);
    }
    served = game.Served;
    return game.OpeningDone;
  }

  // The pointer onto something worth pressing, or anywhere.
  void Move(Reader& in) {
    const std::uint8_t how = in.Byte();
    const auto dx = static_cast<std::int32_t>(in.Byte() % 64) - 32, dy = static_cast<std::int32_t>(in.Byte() % 64) - 32;
    if (how % 4 == 0 && !game.Pers.empty()) {
      const tPerson& p = game.Pers[static_cast<std::size_t>(how / 4) % game.Pers.size()];
      pointer = {p.X + dx, p.Y - 70 + dy};
    } else if (how % 4 == 1 && !game.Episod.Zones.empty()) {
      const TZones& z = game.Episod.Zones[static_cast<std::size_t>(how / 4) % game.Episod.Zones.size()];
      pointer = {(z.Rect.Left + z.Rect.Right) / 2 + dx, (z.Rect.Top + z.Rect.Bottom) / 2 + dy};
    } else {
      // Anywhere on a field larger than the screen: off-screen pointers come too.
      pointer = {static_cast<std::int32_t>(how) * 4 - 100 + dx, static_cast<std::int32_t>(in.Byte()) * 3 - 100 + dy};
    }
    game.MouseMoveInGame();
  }

  void Step(Reader& in) {
    switch (in.Byte() % 8) {
      case 0:
        game.MouseMoveInGame();
        game.LeftMouseDownInGame();
        break;
      case 1:
        game.MouseMoveInGame();
        game.LeftUpInGame();
        break;
      case 2:
        game.MouseMoveInGame();
        game.RightMouseDownInGame();
        break;
      case 3:
      case 4:
        Move(in);
        break;
      case 5:
        Frames(kFrameMs * (1 + in.Byte() % 16));
        break;
      case 6:  // a click: press and release at one place
        game.MouseMoveInGame();
        game.LeftMouseDownInGame();
        game.LeftUpInGame();
        break;
      default:  // a longer wait: a service or a walk ends
        Frames(250 * (1 + in.Byte() % 32), 50);
        break;
    }
  }

  // The zone positions a customer holds busy (see the header).
  std::vector<std::int32_t> Claims(const tPerson& p) const {
    std::vector<std::int32_t> zones;
    if (p.Passerby || p.Graph != 1) return zones;
    const std::int32_t own = game.GetZoneByID(p.ZoneID);
    if (!p.Leaving && own >= 0) zones.push_back(own);
    if (p.Leaving && !p.Walking && p.PendingZone >= 0) zones.push_back(p.PendingZone);
    return zones;
  }

  void CheckHeld() const {
    for (std::size_t k = 0; k < game.Held.size(); ++k) {
      const std::int32_t h = game.Held[k];
      Check(h >= -1 && (h < 0 || static_cast<std::size_t>(h) < game.Pers.size()));
      for (std::size_t j = k + 1; j < game.Held.size() && h >= 0; ++j) Check(game.Held[j] != h);
    }
  }

  void CheckZones() const {
    std::vector<int> claimed(game.Episod.Zones.size(), 0);
    for (const tPerson& p : game.Pers) {
      const std::vector<std::int32_t> zones = Claims(p);
      Check(zones.size() <= 1);
      for (std::int32_t z : zones) {
        Check(z >= 0 && static_cast<std::size_t>(z) < claimed.size());
        ++claimed[static_cast<std::size_t>(z)];
      }
    }
    for (std::size_t i = 0; i < claimed.size(); ++i) {
      const TZones& z = game.Episod.Zones[i];
      if (z.Busy) Check(claimed[i] == 1 || (claimed[i] == 2 && z.TwoPers));
    }
  }

  void CheckQueue() const {
    for (const TGame::tJenAction& a : game.JenActions)
      Check(a.Zone >= 0 && static_cast<std::size_t>(a.Zone) < game.Episod.Zones.size() &&
            game.Episod.Zones[static_cast<std::size_t>(a.Zone)].Present);
  }

  void CheckAll() {
    CheckHeld();
    CheckZones();
    CheckQueue();
    Check(game.Served >= served);
    served = game.Served;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kav::LogEngine().MainLog = nullptr;  // no log file for the run
  Reader in(data, size);
  Day day;
  if (!day.Open(in.Byte())) std::abort();  // the fixture itself must open
  day.CheckAll();
  for (int steps = 0; steps < 400 && in.More(); ++steps) {
    day.Step(in);
    day.CheckAll();
  }
  return 0;
}
