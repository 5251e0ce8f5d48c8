/*
 * Checks a loaded scene model against the rules the game's walks need, and records each breach as
 * an error or a warning. CheckScene builds one TSceneChecker. The checker copies the four graphs
 * into route-search form and keeps the zones that some level can hold. Run first checks IDs,
 * essential zones, point ranges, required points and the two fixed inside points. The route checks
 * come after, and they skip any end already reported as unset or out of range. Each distinct walk
 * is searched once, and a search that runs out of budget becomes a warning rather than an error.
 */
#include "tools/scenecheck/SceneChecks.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "tools/scenecheck/RouteSearch.h"

namespace scenecheck {

std::size_t TFindings::Errors() const {
  return static_cast<std::size_t>(std::count_if(List.begin(), List.end(), [](const TFinding& f) { return f.Error; }));
}

std::string_view ZoneTypeWord(tZoneTypes type) {
  switch (type) {
    case ztBegin: return "Begin";
    case ztKabinka: return "Role";
    case ztFootWears: return "Film";
    case ztMakeUp: return "Fitting";
    case ztFoto: return "Foto";
    case ztOutSide: return "OutSide";
    case ztOutSideIn: return "OutSideIn";
    case ztInSideOut: return "InSideOut";
    case ztKassa: return "Kassa";
    case ztPicture: return "Picture";
    case ztLift: return "Lift";
    case ztGlass: return "Glass";
    case ztGlove: return "Glove";
    case ztBiju: return "Biju";
    case ztBags: return "Bags";
    case ztAny: return "Any";
    case ztNoPlase: return "NoPlase";
    case ztPreview: return "Preview";
    case ztKamera: return "Kamera";
    case ztVedro: return "Vedro";
    case ztBurger: return "Burger";
    case ztJen: return "Jen";
    case ztNone: break;
  }
  // ztNone, and any value the switch does not list, falls through to "None".
  return "None";
}

bool IsStation(tZoneTypes type) {
  return type == ztKabinka || type == ztFootWears || type == ztMakeUp || type == ztFoto || type == ztPreview ||
         type == ztKamera;
}

bool IsStructural(tZoneTypes type) {
  return type == ztOutSide || type == ztOutSideIn || type == ztInSideOut || type == ztNoPlase || type == ztJen;
}

bool CanBePresent(const TSceneModel& scene, const TSceneZone& zone) {
  if (IsStructural(zone.Type)) return true;
  // For a non-structural zone, ID -1 or 201-203 rules it out before Buy and the start and level
  // lists are consulted.
  if (zone.ID == -1 || (zone.ID >= 201 && zone.ID <= 203)) return false;
  const auto has = [&](const std::vector<std::int32_t>& ids) {
    return std::find(ids.begin(), ids.end(), zone.ID) != ids.end();
  };
  // The zone counts if it is sold in the shop, owned from the start, or added by any one level;
  // has is reused over each level's list.
  return zone.Buy || has(scene.StartZones) ||
         std::any_of(scene.LevelAddZones.begin(), scene.LevelAddZones.end(), has);
}

namespace {

// Both tables are indexed by TGraphKind, so their order must follow kJenGraph, kSofitGraph,
// kOutGraph, kInGraph.
constexpr const char* kGraphWord[kGraphCount] = {"heroine", "ceiling-light", "street", "inside"};
constexpr const char* kGraphPoints[kGraphCount] = {"JenPoints", "SofitPoints", "OutPoints", "InPoints"};
constexpr int kKameraTimeLimit = 300;  // PersInZoneTime of a camera zone counts in tenths of a second

std::string ZoneName(const TSceneZone& zone) {
  return "zone " + std::to_string(zone.ID) + " (" + std::string(ZoneTypeWord(zone.Type)) + ")";
}

// One end of a walk: a zone's named point.
struct TSpot {
  const TSceneZone* Zone;
  const char* Field;
  int Point;
};

std::string SpotText(const TSpot& s) {
  return ZoneName(*s.Zone) + " " + s.Field + " " + std::to_string(s.Point);
}

std::string PointList(const std::vector<int>& points) {
  std::string out;
  // Points are joined with single spaces: {3, 7} gives "3 7", and an empty list gives an empty
  // string.
  for (int p : points) out += (out.empty() ? "" : " ") + std::to_string(p);
  return out;
}

class TSceneChecker {
 public:
  // Holds references to the model and the findings, so both must outlive the checker; present_
  // points into scene.Zones, which must not change meanwhile.
  TSceneChecker(const TSceneModel& scene, TFindings& findings) : scene_(scene), out_(findings) {
    for (int g = 0; g < kGraphCount; ++g) {
      // PointCount comes from the point list, so FindRoute ignores lines with an out-of-range end;
      // CheckIndexRanges reports those instead.
      routeGraphs_[g].PointCount = static_cast<int>(scene.Graphs[g].Points.size());
      routeGraphs_[g].Lines = scene.Graphs[g].Lines;
    }
    for (const TSceneZone& z : scene.Zones)
      if (CanBePresent(scene, z)) present_.push_back(&z);
  }

  // The point and range checks run before the route checks, so errors about unset or bad points
  // appear ahead of the routes that skip them.
  void Run() {
    CheckIds();
    CheckEssentials();
    CheckIndexRanges();
    CheckRequiredPoints();
    CheckInsidePointsZeroAndOne();
    CheckStreetRoutes();
    CheckCustomerRoutes();
    CheckCashRoutes();
    CheckHeroineRoutes();
    CheckKameraTimes();
  }

 private:
  // ---- zones --------------------------------------------------------------------
  std::vector<const TSceneZone*> OfType(tZoneTypes type, bool presentOnly = true) const {
    // With presentOnly false every zone written in the file is counted, which lets CheckEssentials
    // tell how many zones no level can hold.
    std::vector<const TSceneZone*> out;
    if (presentOnly) {
      for (const TSceneZone* z : present_)
        if (z->Type == type) out.push_back(z);
    } else {
      for (const TSceneZone& z : scene_.Zones)
        if (z.Type == type) out.push_back(&z);
    }
    return out;
  }
  const TSceneZone* ById(std::int32_t id) const {
    for (const TSceneZone& z : scene_.Zones)
      if (z.ID == id) return &z;
    return nullptr;
  }
  const TSceneZone* Entrance() const {  // the game uses the last one
    const auto all = OfType(ztOutSideIn);
    return all.empty() ? nullptr : all.back();
  }
  const TSceneZone* First(tZoneTypes type) const {
    const auto all = OfType(type);
    return all.empty() ? nullptr : all.front();
  }
  bool InRange(int graph, int point) const {
    return point >= 0 && point < static_cast<int>(scene_.Graphs[graph].Points.size());
  }

  void CheckIds() {
    // seen finds repeats; reported stops a third copy of an ID from adding a second error.
    std::set<std::int32_t> seen, reported;
    for (const TSceneZone& z : scene_.Zones)
      if (!seen.insert(z.ID).second && reported.insert(z.ID).second)
        out_.Error("zone ID " + std::to_string(z.ID) + " is used by more than one zone");
  }

  void CheckEssentials() {
    const struct {
      tZoneTypes type;
      std::size_t least;
      const char* what;
    } kNeeds[] = {{ztOutSide, 2, "street ends"}, {ztOutSideIn, 1, "entrance"},   {ztInSideOut, 1, "exit"},
                  {ztBegin, 1, "seat"},          {ztKassa, 1, "cash-desk place"}, {ztNoPlase, 1, "no-seat place"}};
    // Only zones some level can hold are counted. For example, two OutSide zones of which one is
    // never present give "1 found (1 more that no level can hold)".
    for (const auto& need : kNeeds) {
      const std::size_t n = OfType(need.type).size();
      if (n >= need.least) continue;
      const std::size_t written = OfType(need.type, false).size();
      out_.Error("missing essential: " + std::to_string(need.least) + " " + need.what + " (" +
                 std::string(ZoneTypeWord(need.type)) + ") needed, " + std::to_string(n) + " found" +
                 (written > n ? " (" + std::to_string(written - n) + " more that no level can hold)" : ""));
    }
    // StartJenPos and CharLadyPos are looked up among all zones, present or not.
    for (const auto& [id, what] : {std::pair{scene_.StartJenPos, "StartJenPos"}, std::pair{scene_.CharLadyPos, "CharLadyPos"}})
      if (!ById(id)) out_.Error(std::string("missing essential: ") + what + " names zone " + std::to_string(id) + ", which does not exist");
    // Entrance takes the last OutSideIn, while First takes the first exit and the first no-seat
    // place, matching this warning's wording.
    for (tZoneTypes type : {ztOutSideIn, ztInSideOut, ztNoPlase})
      if (OfType(type).size() > 1)
        out_.Warning("more than one " + std::string(ZoneTypeWord(type)) + " zone; the game uses only " +
                     (type == ztOutSideIn ? "the last" : "the first"));
  }

  void CheckIndexRanges() {
    for (int g = 0; g < kGraphCount; ++g) {
      const auto& lines = scene_.Graphs[g].Lines;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (!InRange(g, lines[i].first) || !InRange(g, lines[i].second))
          out_.Error(std::string(kGraphWord[g]) + " line " + std::to_string(i) + " (" +
                     std::to_string(lines[i].first) + "," + std::to_string(lines[i].second) +
                     ") has an end outside " + kGraphPoints[g]);
    }
    for (const TSceneZone& z : scene_.Zones) {
      // Street ends and the entrance keep their customer points in the street graph; every other
      // zone keeps them in the inside graph.
      const int persGraph = z.Type == ztOutSide || z.Type == ztOutSideIn ? kOutGraph : kInGraph;
      const std::pair<const char*, int> pers[] = {
          {"PosPers", z.PosPers}, {"PosPersIn", z.PosPersIn}, {"PosPers2", z.PosPers2}, {"PosPersIn2", z.PosPersIn2}};
      for (const auto& [field, p] : pers) RangeOf(z, field, persGraph, p);
      RangeOf(z, "PosJen", kJenGraph, z.PosJen);
      RangeOf(z, "PosJenIn", kJenGraph, z.PosJenIn);
      for (int p : z.PointsBuzy) RangeOf(z, "PointsBuzy", kInGraph, p);
      for (int p : z.PointsAfterGo) RangeOf(z, "PointsAfterGo", kInGraph, p);
    }
    for (int p : scene_.SofitPoints)
      if (!InRange(kSofitGraph, p)) out_.Error("Levels SofitPoints " + std::to_string(p) + " is outside SofitPoints");
  }
  void RangeOf(const TSceneZone& z, const char* field, int graph, int point) {
    // -1 means unset and is left to CheckRequiredPoints; any other negative or too-large index is
    // an error.
    if (point != -1 && !InRange(graph, point))
      out_.Error(ZoneName(z) + " " + field + " " + std::to_string(point) + " is outside " + kGraphPoints[graph]);
  }

  // Points without which the game skips a walk.
  void CheckRequiredPoints() {
    // Only present zones must have points; a zone no level holds may leave them unset.
    for (const TSceneZone* z : present_) {
      const tZoneTypes t = z->Type;
      // Structural zones, seats, cash-desk places and stations need a customer point; the
      // entrance, cash desk, Vedro, Burger and stations need a heroine point.
      const bool customer = t == ztOutSide || t == ztOutSideIn || t == ztInSideOut || t == ztNoPlase ||
                            t == ztBegin || t == ztKassa || IsStation(t);
      const bool heroine = t == ztOutSideIn || t == ztKassa || t == ztVedro || t == ztBurger || IsStation(t);
      if (customer && z->PosPers == -1) out_.Error(ZoneName(*z) + " has no PosPers");
      if (heroine && z->PosJen == -1) out_.Error(ZoneName(*z) + " has no PosJen");
      if (IsStation(t) && z->TwoPers && z->PosPers2 == -1)
        out_.Error(ZoneName(*z) + " takes two customers but has no PosPers2");
    }
    // These two zones are checked whether present or not; a zone that does not exist was already
    // reported by CheckEssentials.
    for (const auto& [id, what] : {std::pair{scene_.StartJenPos, "StartJenPos"}, std::pair{scene_.CharLadyPos, "CharLadyPos"}})
      if (const TSceneZone* z = ById(id); z && z->PosJen == -1)
        out_.Error(ZoneName(*z) + " is the " + what + " zone but has no PosJen");
  }

  void CheckInsidePointsZeroAndOne() {
    // The first exit must stand at inside point 0, and the first no-seat place at inside point 1.
    const std::pair<const TSceneZone*, int> pins[] = {{First(ztInSideOut), 0}, {First(ztNoPlase), 1}};
    for (const auto& [zone, point] : pins) {
      if (!zone || zone->PosPers == -1) continue;  // reported above
      if (zone->PosPers != point)
        out_.Error("inside point " + std::to_string(point) + " must be the PosPers of " + ZoneName(*zone) +
                   ", which stands at inside point " + std::to_string(zone->PosPers));
    }
  }

  // ---- routes -------------------------------------------------------------------
  // Reports a missing walk once per (graph, from, to, must-pass) and skips walks from
  // or to a point that is unset or out of range (reported by the point checks).
  void Route(int graph, const TSpot& from, const TSpot& to, const std::vector<int>& must = {},
             const char* mustField = "") {
    // -1 also fails InRange, so unset ends are skipped here together with out-of-range ones.
    if (!InRange(graph, from.Point) || !InRange(graph, to.Point)) return;
    if (!std::all_of(must.begin(), must.end(), [&](int p) { return InRange(graph, p); })) return;
    // The key holds the must-pass list as given, so the same points in another order are searched
    // again.
    if (!asked_.insert({graph, from.Point, to.Point, must}).second) return;
    const TRoute r = FindRoute(routeGraphs_[graph], from.Point, to.Point, must);
    if (r == TRoute::Found) return;
    std::string text = std::string("no ") + kGraphWord[graph] + " route from " + SpotText(from) + " to " + SpotText(to);
    if (!must.empty()) text += std::string(" through ") + mustField + " " + PointList(must);
    // Missing means the search proved no trail exists; Undecided means its step budget ran out
    // first.
    if (r == TRoute::Missing)
      out_.Error(text);
    else
      out_.Warning(text + " found within the search limit (undecided)");
  }

  void CheckStreetRoutes() {
    const TSceneZone* entrance = Entrance();
    if (!entrance) return;
    // Every street end must reach the entrance's street point.
    const TSpot door{entrance, "PosPers", entrance->PosPers};
    for (const TSceneZone* end : OfType(ztOutSide)) Route(kOutGraph, {end, "PosPers", end->PosPers}, door);
  }

  void CheckCustomerRoutes() {
    const TSceneZone* exit = First(ztInSideOut);
    if (!exit) return;
    const TSpot out{exit, "PosPers", exit->PosPers};
    // Customers walk from the no-seat place to the exit, and from the exit to every seat.
    if (const TSceneZone* noSeat = First(ztNoPlase)) Route(kInGraph, {noSeat, "PosPers", noSeat->PosPers}, out);
    const auto seats = OfType(ztBegin);
    for (const TSceneZone* seat : seats) Route(kInGraph, out, {seat, "PosPers", seat->PosPers});
    // Each seat must reach each station's PosPers, and its PosPers2 when it takes two. Inside a
    // station, the walks go from PosPers to PosPersIn and from PosPers2 to PosPersIn2 when those
    // are set.
    for (const TSceneZone* z : present_) {
      if (!IsStation(z->Type)) continue;
      for (const TSceneZone* seat : seats) {
        Route(kInGraph, {seat, "PosPers", seat->PosPers}, {z, "PosPers", z->PosPers});
        if (z->TwoPers) Route(kInGraph, {seat, "PosPers", seat->PosPers}, {z, "PosPers2", z->PosPers2});
      }
      if (z->PosPersIn != -1) Route(kInGraph, {z, "PosPers", z->PosPers}, {z, "PosPersIn", z->PosPersIn});
      if (z->TwoPers && z->PosPersIn2 != -1)
        Route(kInGraph, {z, "PosPers2", z->PosPers2}, {z, "PosPersIn2", z->PosPersIn2});
    }
  }

  void CheckCashRoutes() {
    // Every station point must reach every cash-desk place, passing all of that place's
    // PointsBuzy.
    const auto cash = OfType(ztKassa);
    for (const TSceneZone* z : present_) {
      if (!IsStation(z->Type)) continue;
      for (const TSceneZone* place : cash) {
        const TSpot to{place, "PosPers", place->PosPers};
        Route(kInGraph, {z, "PosPers", z->PosPers}, to, place->PointsBuzy, "PointsBuzy");
        if (z->TwoPers) Route(kInGraph, {z, "PosPers2", z->PosPers2}, to, place->PointsBuzy, "PointsBuzy");
      }
    }
    // Each later cash-desk place must reach each earlier one in file order; with three places that
    // is 1 to 0, 2 to 0 and 2 to 1.
    for (std::size_t i = 0; i < cash.size(); ++i)
      for (std::size_t j = i + 1; j < cash.size(); ++j)
        Route(kInGraph, {cash[j], "PosPers", cash[j]->PosPers}, {cash[i], "PosPers", cash[i]->PosPers});
    // From each place, the walk to the first exit must pass all of its PointsAfterGo.
    if (const TSceneZone* exit = First(ztInSideOut))
      for (const TSceneZone* place : cash)
        Route(kInGraph, {place, "PosPers", place->PosPers}, {exit, "PosPers", exit->PosPers}, place->PointsAfterGo,
              "PointsAfterGo");
  }

  void CheckHeroineRoutes() {
    // Without a StartJenPos zone the heroine has no home and no heroine route is checked;
    // CheckEssentials has reported it.
    const TSceneZone* start = ById(scene_.StartJenPos);
    if (!start) return;
    const TSpot home{start, "PosJen", start->PosJen};
    // The opening walk runs in the ceiling-light graph from the entrance's heroine point to home,
    // through every SofitPoints entry.
    if (const TSceneZone* entrance = Entrance())
      Route(kSofitGraph, {entrance, "PosJen", entrance->PosJen}, home, scene_.SofitPoints, "SofitPoints");
    for (const TSceneZone* z : present_) {
      // Home must reach both heroine points of every present zone; an unset PosJenIn is skipped
      // inside Route.
      Route(kJenGraph, home, {z, "PosJen", z->PosJen});
      Route(kJenGraph, home, {z, "PosJenIn", z->PosJenIn});
    }
    const TSceneZone* cleaner = ById(scene_.CharLadyPos);
    if (!cleaner) return;
    // The cleaner's zone must reach the PosJenIn of each present zone.
    for (const TSceneZone* z : present_)
      Route(kJenGraph, {cleaner, "PosJen", cleaner->PosJen}, {z, "PosJenIn", z->PosJenIn});
  }

  void CheckKameraTimes() {
    // Every camera zone written in the file is checked, present or not; for example, 450 is over
    // the limit and is reported as 45 s.
    for (const TSceneZone& z : scene_.Zones)
      if (z.Type == ztKamera && z.PersInZoneTime > kKameraTimeLimit)
        out_.Warning(ZoneName(z) + " PersInZoneTime " + std::to_string(z.PersInZoneTime) +
                     " is above 300: a camera service lasts PersInZoneTime x 100 ms (" +
                     std::to_string(z.PersInZoneTime / 10) + " s)");
  }

  const TSceneModel& scene_;
  TFindings& out_;
  TRouteGraph routeGraphs_[kGraphCount];
  std::vector<const TSceneZone*> present_;
  // Walks already searched, keyed by graph, from point, to point and must-pass list.
  std::set<std::tuple<int, int, int, std::vector<int>>> asked_;
};

}  // namespace

// The checker lives only for this call; its findings stay in the caller's TFindings.
void CheckScene(const TSceneModel& scene, TFindings& findings) { TSceneChecker(scene, findings).Run(); }

}  // namespace scenecheck
