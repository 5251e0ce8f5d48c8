// How every figure of the agency walks: paths over the episode's graphs, the walking
// step with its frames and directions, standing pictures, removal of a figure and the
// drawing order.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// How far a zone's drawing key is lifted above its picture's bottom edge.
std::int32_t ZoneKeyLift(tZoneTypes t) {
  // Example: a ztKabinka picture with its top at 300 and a height of 100 gets the key 300 + 100 -
  // 40 = 360 in CreateSortPersByY; unlisted types use the bottom edge itself.
  switch (t) {
    case ztBegin: return 20;
    case ztKabinka: return 40;
    case ztFootWears: return 85;
    case ztMakeUp:
    case ztFoto: return 50;
    case ztKassa: return 30;
    default: return 0;
  }
}

}  // namespace

// The heroine and the cleaner live outside Pers and are reached through their own reserved
// indices; any other index outside Pers gives nullptr.
tPerson* TGame::PersByIndex(std::int32_t index) {
  if (index == kHeroineIndex) return &Heroine;
  if (index == kCleanerIndex) return &Cleaner;
  if (index < 0 || static_cast<std::size_t>(index) >= Pers.size()) return nullptr;
  return &Pers[static_cast<std::size_t>(index)];
}

std::string TGame::PersName(std::int32_t index) {
  if (index == kHeroineIndex) return "heroine";
  if (index == kCleanerIndex) return "cleaner";
  const tPerson* p = PersByIndex(index);
  if (!p) return "#" + kav::IntToStr(index);
  std::string type = p->TypeIndex >= 0 && static_cast<std::size_t>(p->TypeIndex) < PersTypes.size()
                         ? PersTypes[static_cast<std::size_t>(p->TypeIndex)].ID
                         : std::string("?");
  // An unknown index is shown as "#" plus the number; a figure whose Serial is above 0 gets its
  // type ID followed by "#" and the serial, for example "#3".
  return p->Serial > 0 ? type + "#" + kav::IntToStr(p->Serial) : type;
}

const TGraph& TGame::GraphOf(const tPerson& p) const {
  // Graph 0 selects the outside graph for every figure, heroine included; otherwise the heroine
  // uses the sofit graph until OpeningDone is set.
  if (p.Graph == 0) return Episod.OutGraph;
  if (p.IsHeroine) return OpeningDone ? Episod.JenGraph : Episod.SofitGraph;
  if (p.IsCleaner()) return Episod.JenGraph;
  return Episod.InGraph;
}

bool TGame::GetPathGo(std::vector<TPathStep>& path, std::int32_t& length, const TGraph& graph,
                      const std::vector<std::int32_t>& mustPass, std::int32_t from, std::int32_t to) {
  path.clear();
  length = 0;
  try {
    const int depth = State == TGameState::MiniGame ? 8 : 0;
    const TPathResult& r = PathCache.Find(graph, mustPass, from, to, depth);
    if (!r.Found) return false;
    path = r.Path;
    length = r.Length;
    return true;
  } catch (const std::exception&) {
    Log().AddError("TGame.GetPathGo (" + kav::IntToStr(from) + ", " + kav::IntToStr(to) + ")");
    return false;
  }
}

void TGame::MovePers(tPerson& p, std::int32_t fromPoint, Tick delay, const std::string& script,
                     const std::vector<std::int32_t>& mustPass, std::int32_t state, std::int32_t graph,
                     std::int32_t zoneID, std::int32_t toPoint) {
  p.Graph = graph;
  // A walk from or to no point, or without a path, ends at once where the figure is.
  if (fromPoint >= 0 && toPoint >= 0)
    GetPathGo(p.Path, p.PathLength, GraphOf(p), mustPass, fromPoint, toPoint);
  else {
    p.Path.clear();
    p.PathLength = 0;
  }
  // CurrentPoint holds the start during the walk and becomes TargetPoint only on arrival in
  // SetPersPos. With an empty path, SetPersPos waits out the delay and then finishes the walk at
  // once.
  p.CurrentPoint = fromPoint;
  p.WalkStart = NowTick() + delay;
  p.TargetPoint = toPoint;
  p.ArrivalScript = script;
  p.Walking = true;
  p.ZoneID = zoneID;
  p.State = state;
}

void TGame::WillMovePers(tPerson& p, std::int32_t fromPoint, const std::string& script,
                         const std::vector<std::int32_t>& mustPass, std::int32_t zonePosition, Tick delay,
                         std::int32_t state, std::int32_t graph, std::int32_t zoneID, std::int32_t toPoint) {
  // The walk is prepared but not started: the figure keeps its current zone, while the new zone ID
  // and zone position are stored as pending and Walking stays false.
  const std::int32_t keepZone = p.ZoneID;
  MovePers(p, fromPoint, delay, script, mustPass, state, graph, keepZone, toPoint);
  p.Walking = false;
  p.PendingZoneID = zoneID;
  p.PendingZone = zonePosition;
}

namespace {

// Position, direction and frame of a figure `d` pixels along its path.
struct TWalkPoint {
  std::int32_t X = 0, Y = 0, Direction = kDirNone;
};

// Edge lengths are summed step by step, and the first edge whose end lies past d is interpolated.
// Example: edges of 100 and 50 with d = 120 place the figure 20/50 = 0.4 of the way along the
// second edge. If d lies past every edge, the end point of the last usable edge is returned.
TWalkPoint PointAlong(const TGraph& g, const std::vector<TPathStep>& path, double d) {
  TWalkPoint w;
  double before = 0;
  for (const TPathStep& s : path) {
    const std::int32_t len = EdgeLength(g, s.From, s.To);
    const TGamePoint* a = g.PointAt(s.From);
    const TGamePoint* b = g.PointAt(s.To);
    if (!a || !b) continue;
    w.X = b->X;
    w.Y = b->Y;
    const std::int32_t dx = b->X - a->X, dy = b->Y - a->Y;
    w.Direction = dx < 0 ? kDirLeft : kDirRight;
    // The larger component of the edge decides: a mostly horizontal edge gives left or right, a
    // mostly vertical one down or up, and a tie stays horizontal.
    if (std::abs(dx) < std::abs(dy)) w.Direction = dy > 0 ? kDirDown : kDirUp;
    if (before + len > d && len > 0) {
      const double f = (d - before) / len;
      w.X = static_cast<std::int32_t>(std::nearbyint(a->X + dx * f));
      w.Y = static_cast<std::int32_t>(std::nearbyint(a->Y + dy * f));
      return w;
    }
    before += len;
  }
  return w;
}

}  // namespace

void TGame::SetPersPos(tPerson& p, std::int32_t index, Tick now) {
  try {
    // A figure at rest gets a standing picture; a held customer shows the type's plain picture,
    // because ShowAnimationFrame is given no animation.
    if (!p.Walking) {
      if (p.IsHeroine)
        SetHeroinePicture(p, now);
      else if (IsHeld(index))
        ShowAnimationFrame(p, PersTypes[static_cast<std::size_t>(p.TypeIndex)], nullptr, 0);
      else
        SetStandingPicture(p, now);
      return;
    }
    const TPersonType* type = p.TypeIndex >= 0 && static_cast<std::size_t>(p.TypeIndex) < PersTypes.size()
                                  ? &PersTypes[static_cast<std::size_t>(p.TypeIndex)]
                                  : nullptr;
    double speed = type ? type->Speed : kDefaultPersSpeed;
    // Each of the zones 111 and 112 that OwnsZone reports adds 30% to the heroine's speed: with
    // both, a speed of 100 becomes 160.
    if (p.IsHeroine) speed *= 1.0 + 0.3 * ((OwnsZone(111) ? 1 : 0) + (OwnsZone(112) ? 1 : 0));
    // Distance is speed per 1000 ticks: speed 100 after 2500 ticks gives 250, which is then
    // clamped to the path's length. Before WalkStart it is clamped to 0, so the figure is drawn at
    // the path's start.
    double d = speed * static_cast<double>(now - p.WalkStart) / 1000.0;
    d = std::clamp(d, 0.0, static_cast<double>(p.PathLength));
    if (now < p.WalkStart || d < p.PathLength) {
      if (p.Path.empty()) return;  // waiting to set off where it stands
      const TGraph& g = GraphOf(p);
      const TWalkPoint w = PointAlong(g, p.Path, d);
      p.X = w.X;
      p.Y = w.Y;
      p.Direction = w.Direction;
      if (type) {
        static constexpr int kFrames[] = {0, AnimeArray::kL, AnimeArray::kR, AnimeArray::kD, AnimeArray::kU};
        // Directions 1 to 4 index kFrames, and any other value draws with the right-walking
        // frames. Directions 1 and 2 use the horizontal frame step.
        const int dir = p.Direction >= 1 && p.Direction <= 4 ? p.Direction : kDirRight;
        const auto& frames = type->Anime[kFrames[dir]];
        std::int32_t step = dir <= 2 ? type->SpeedAnimeH : type->SpeedAnimeV;
        // A step of 0 or less falls back to the default, so the division below never divides by
        // zero.
        if (step <= 0) step = dir <= 2 ? kDefaultSpeedAnimeH : kDefaultSpeedAnimeV;
        if (!frames.empty()) {
          // The frame follows distance, not time: d = 250 with a step of 30 gives round(8.33) = 8,
          // which is frame 2 of 6.
          const auto n = static_cast<std::int64_t>(std::nearbyint(d / step));
          p.AnimFrame = static_cast<std::int32_t>(n % static_cast<std::int64_t>(frames.size()));
          const TAnimeFrame& f = frames[static_cast<std::size_t>(p.AnimFrame)];
          p.Picture = f.Name;
          p.PictureWidth = f.Width;
          p.PictureHeight = f.Height;
        }
      }
      RequestDoorOnTheWay(p, index, d, now);
      return;
    }
    // The walk is complete: the figure stands at its target, then acts on arrival.
    const TGraph& g = GraphOf(p);
    // On arrival the figure snaps to the coordinates of its target point when the graph has that
    // point.
    p.CurrentPoint = p.TargetPoint;
    if (const TGamePoint* t = g.PointAt(p.TargetPoint)) {
      p.X = t->X;
      p.Y = t->Y;
    }
    p.Walking = false;
    p.WalkStart = 0;
    if (p.IsHeroine)
      ArriveHeroine(p, now);
    else if (p.IsCleaner())
      ArriveCleaner(p, now);
    else
      ArriveCustomer(p, index, now);
    // An arrival handler may leave the figure walking again; the standing picture is set only when
    // it did not.
    if (!p.Walking) {
      if (p.IsHeroine)
        SetHeroinePicture(p, now);
      else
        SetStandingPicture(p, now);
    }
  } catch (const std::exception&) {
    Log().AddError("TGame.SetPersPos (" + p.Picture + ", " + kav::IntToStr(index) + ") Ex=" +
                   kav::IntToStr(p.State));
  }
}

// Figures coming in ask for the door when they are far enough along their walk.
void TGame::RequestDoorOnTheWay(const tPerson& p, std::int32_t index, double d, Tick now) {
  if (p.PathLength <= 0) return;
  // part is the share of the path covered. The heroine asks past half, a level-3 cleaner past 70%,
  // any other cleaner past 90%, a customer past 60% unless Closed, and a figure in kStExit past
  // 80%. The request repeats on every call beyond the threshold.
  const double part = d / p.PathLength;
  bool open = false;
  if (p.State == kStEntrance) {
    if (p.IsHeroine)
      open = part > 0.5;
    else if (p.CleanerLevel3)
      open = part > 0.7;
    else if (p.IsCleaner())
      open = part > 0.9;
    else
      open = part > 0.6 && !Closed;
  } else if (p.State == kStExit) {
    open = part > 0.8;
  }
  if (open) OpenDoor(index, now);
}

void TGame::SetStandingPicture(tPerson& p, Tick now) {
  if (p.TypeIndex < 0 || static_cast<std::size_t>(p.TypeIndex) >= PersTypes.size()) return;
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  const AnimePictures* anim = nullptr;
  // A cleaner at its place uses the garbage pictures; any other figure at a place takes the
  // pictures of its zone's type, with VIP ztMakeUp zones using the glove set.
  if (p.AtPlace && p.IsCleaner()) {
    anim = &t.PictureGarbage;
  } else if (p.AtPlace) {
    const std::int32_t zone = GetZoneByID(p.ZoneID);
    if (zone >= 0) {
      const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
      switch (z.Type) {
        case ztKabinka: anim = &t.PictureSit; break;
        case ztFootWears:
        case ztPreview:
        case ztKamera: anim = &t.PictureAction; break;
        case ztMakeUp: anim = z.VIP ? &t.PictureGlove : &t.PictureHat; break;
        default: break;
      }
    }
  }
  // The frame counts whole ChangeTime periods since the figure was born: a ChangeTime of 250 after
  // 1000 ticks gives frame 4. The default applies when there is no animation or its time is not
  // positive.
  const std::int64_t change = anim && anim->ChangeTime > 0 ? anim->ChangeTime : kDefaultChangeTime;
  ShowAnimationFrame(p, t, anim, std::llabs(now - p.BornTime) / change);
}

void TGame::ShowAnimationFrame(tPerson& p, const TPersonType& t, const AnimePictures* anim, std::int64_t frame) {
  if (anim && !anim->Pictures.empty()) {
    const auto n = static_cast<std::size_t>(frame % static_cast<std::int64_t>(anim->Pictures.size()));
    p.AnimFrame = static_cast<std::int32_t>(n);
    p.Picture = anim->Pictures[n];
    // Without a size entry for the frame, the previous width and height are kept.
    if (n < anim->Sizes.size()) {
      p.PictureWidth = anim->Sizes[n].X;
      p.PictureHeight = anim->Sizes[n].Y;
    }
    return;
  }
  p.Picture = t.Picture;
  p.PictureWidth = t.Width;
  p.PictureHeight = t.Height;
}

void TGame::DeletePers(std::int32_t index) {
  try {
    if (index < 0 || static_cast<std::size_t>(index) >= Pers.size()) return;
    tPerson& p = Pers[static_cast<std::size_t>(index)];
    kav::TKavSurfaceEngine* s = Surf();
    if (s && !p.EffectList.empty() && s->GetEffectListIndex(p.EffectList) >= 0) s->DeleteEffectList(p.EffectList);
    Pers.erase(Pers.begin() + index);
    // Stored references: the deleted figure's become -1, later ones move down.
    auto fix = [index](std::int32_t& ref) {
      if (ref == index)
        ref = -1;
      else if (ref > index)
        --ref;
    };
    // Example: deleting index 2 leaves 1 as it is, turns 2 into -1 and turns 5 into 4.
    fix(HeroineCustomer);
    fix(SelectionCustomer);
    for (std::int32_t& h : Held) fix(h);
    std::vector<std::int32_t> users;
    // Door users are rebuilt rather than fixed in place, so the deleted figure is dropped instead
    // of becoming -1. Example: deleting 2 turns {1, 2, 5} into {1, 4}.
    for (std::int32_t u : DoorUsers) {
      if (u == index) continue;
      users.push_back(u > index ? u - 1 : u);
    }
    DoorUsers = std::move(users);
  } catch (const std::exception&) {
    Log().AddError("TGame.DeletePers (" + kav::IntToStr(index) + ")");
  }
}

void TGame::SortByKey(std::vector<TSortEntry>& list) {
  // Exchange sort into ascending keys; a swap happens only when the later key is strictly smaller.
  for (std::size_t p = 0; p < list.size(); ++p)
    for (std::size_t q = p + 1; q < list.size(); ++q)
      if (list[q].Key < list[p].Key) std::swap(list[p], list[q]);
}

void TGame::CreateSortPersByY() {
  try {
    SortPersByY.clear();
    for (std::size_t i = 0; i < Pers.size(); ++i) {
      const auto index = static_cast<std::int32_t>(i);
      // A held customer is keyed by the mouse Y plus half its picture height instead of by its own
      // Y.
      const std::int32_t key = IsHeld(index) ? MouseY + Pers[i].PictureHeight / 2 : Pers[i].Y;
      SortPersByY.push_back({TSortEntry::TKind::Customer, index, key});
    }
    for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
      const TZones& z = Episod.Zones[i];
      if (!z.Present || z.Picture.empty()) continue;
      SortPersByY.push_back({TSortEntry::TKind::Zone, static_cast<std::int32_t>(i),
                             z.PosPicture.Y + z.PictureHeight - ZoneKeyLift(z.Type)});
    }
    SortPersByY.push_back({TSortEntry::TKind::Heroine, kHeroineIndex, Heroine.Y});
    if (Cleaner.Present) SortPersByY.push_back({TSortEntry::TKind::Cleaner, kCleanerIndex, Cleaner.Y});
    SortByKey(SortPersByY);
  } catch (const std::exception&) {
    Log().AddError("TGame.CreateSortPersByY");
  }
}
