// The player's hands in the agency: picking waiting customers up (one, or a group of
// up to three with the same wish), carrying them with the pointer, putting them down on
// a free station of their wish, clicking stations and customers to send the heroine,
// and the right button that lets go of everything.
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

// Both bounds are inclusive, so a pointer exactly on Right or Bottom still counts. For example, a
// rect from 0 to 10 contains x = 10.
bool Inside(const TGameRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap. For example,
// a.Right == b.Left gives false.
bool Overlap(const TGameRect& a, const TGameRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Stations a carried customer can be put on when its wish is "any".
bool CarryTarget(tZoneTypes t) { return (t >= ztKabinka && t <= ztFoto) || (t >= ztGlass && t <= ztBags); }

// Stations a click sends the heroine to.
bool ServiceZone(tZoneTypes t) {
  return t == ztKabinka || t == ztFootWears || t == ztMakeUp || t == ztFoto || t == ztKamera || t == ztPreview ||
         t == ztKassa;
}

}  // namespace

// (X, Y) is the customer's feet: the middle of the bottom edge. For example, X=100, Y=300 with a
// type of Width 60 and Height 120 gives (70, 180, 130, 300).
TGameRect TGame::PictureRect(const tPerson& p) const {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  return {p.X - t.Width / 2, p.Y - t.Height, p.X + t.Width / 2, p.Y};
}

// A 40-by-40 square centred on the hearts anchor, which sits HeartsOffset away from the feet. It
// is a second hit area beside the picture.
TGameRect TGame::HeartsBox(const tPerson& p) const {
  const std::int32_t cx = p.X + p.HeartsOffset.X, cy = p.Y + p.HeartsOffset.Y;
  return {cx - 20, cy - 20, cx + 20, cy + 20};
}

// Every held customer is drawn centred 25 px right of and below the pointer, using its own
// PictureWidth/PictureHeight. `inner` keeps the middle third of each side. For example, pointer
// (200,100) and a 60x90 picture give full (195,80,255,170), centre (225,125) and inner
// (215,110,235,140).
void TGame::GetPersonRect(std::int32_t index, TGameRect& full, TGameRect& inner) const {
  const tPerson& p = Pers[static_cast<std::size_t>(index)];
  const std::int32_t left = MouseX + 25 - p.PictureWidth / 2, top = MouseY + 25 - p.PictureHeight / 2;
  full = {left, top, left + p.PictureWidth, top + p.PictureHeight};
  const std::int32_t cx = (full.Left + full.Right) / 2, cy = (full.Top + full.Bottom) / 2;
  inner = {cx - (cx - full.Left) / 3, cy - (cy - full.Top) / 3, cx + (full.Right - cx) / 3,
           cy + (full.Bottom - cy) / 3};
}

// For a held customer this returns the bottom-middle of the rect from GetPersonRect, so it is
// drawn from its feet like a standing one. The position depends only on the pointer and its own
// height.
TGamePoint TGame::DrawPosition(const tPerson& p, std::int32_t index) const {
  if (!IsHeld(index)) return {p.X, p.Y};
  return {MouseX + 25, MouseY + 25 + p.PictureHeight / 2};
}

// The offset is minus half the height of the first held customer's picture. It reads Held[0], so
// it relies on DragCursor() being true only while someone is held.
std::int32_t TGame::DragCursorOffsetY() const {
  return DragCursor() ? -(Pers[static_cast<std::size_t>(Held[0])].PictureHeight / 2) : 0;
}

// The negative test keeps the -1 used for empty Held slots from ever matching.
bool TGame::IsHeld(std::int32_t index) const {
  return index >= 0 && std::find(Held.begin(), Held.end(), index) != Held.end();
}

// Holders are counted by the zone's ID, not its index. `zone` must be a valid index.
std::int32_t TGame::CustomersAtZone(std::int32_t zone) const {
  const std::int32_t id = Episod.Zones[static_cast<std::size_t>(zone)].ID;
  std::int32_t n = 0;
  for (const tPerson& p : Pers)
    if (p.HoldsZone(id)) ++n;
  return n;
}

// A busy zone is free for `p` only if `p` is its sole holder. A busy zone with no holder at all,
// or any nullptr `p` against a holder, gives false.
bool TGame::ZoneFreeFor(std::int32_t zone, const tPerson* p) const {
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  if (!z.Busy) return true;
  bool self = false;
  for (const tPerson& o : Pers) {
    if (!o.HoldsZone(z.ID)) continue;
    if (&o != p) return false;
    self = true;
  }
  return self;
}

// A zone can be cleaned only when it is dirty and not already being cleaned. None of its holders
// may be standing in it, walking, waiting for the heroine or due to start a walk (WalkStart > 0).
bool TGame::ZoneCleanable(std::int32_t zone) const {
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  if (!z.Dirty || z.Cleaning) return false;
  for (const tPerson& o : Pers)
    if (o.HoldsZone(z.ID) && (o.AtPlace || o.Walking || o.WaitsForHeroine || o.WalkStart > 0))
      return false;
  return true;
}

// The checks run from cheapest to costliest. While anyone is held, the candidate is not hit-tested
// against the pointer. Instead its picture must overlap the inner third of the carried picture,
// and its wish must fit the group. Held[2] >= 0 means the group already has three members.
bool TGame::CanTakePerson(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Pers.size()) return false;
  if (Services && Services->Ui && Services->Ui->TopWindow() != "WGame") return false;
  // In episode 1 outside UltimateMode, customers are carried one at a time.
  if (CurrentEpisod == 1 && !UltimateMode && Held[0] >= 0) return false;
  const tPerson& p = Pers[static_cast<std::size_t>(index)];
  if (p.Passerby || p.Graph != 1 || p.Leaving || index == HeroineCustomer) return false;
  if (CurrentEpisod == 1 && LevelIndex == 0 && p.ZoneID == 104) return false;
  if (p.NoSeat || p.WantsBurger || Held[2] >= 0 || p.Walking || p.WaitsForHeroine || p.WantsToPay) return false;
  const std::int32_t zone = GetZoneByID(p.ZoneID);
  if (zone < 0) return false;
  const tZoneTypes type = Episod.Zones[static_cast<std::size_t>(zone)].Type;
  // A customer at the cash desk is never taken. A customer already at its place can be taken only
  // from a begin zone.
  if (type == ztKassa || (p.AtPlace && type != ztBegin)) return false;
  if (Held[0] < 0) return Inside(PictureRect(p), MouseX, MouseY) || Inside(HeartsBox(p), MouseX, MouseY);
  if (IsHeld(index)) return false;
  const tZoneTypes w1 = Pers[static_cast<std::size_t>(Held[0])].Wish;
  const tZoneTypes w2 = Held[1] >= 0 ? Pers[static_cast<std::size_t>(Held[1])].Wish : ztNone;
  // A first held customer with wish ztAny accepts any companion, but only while it is alone. For
  // example, held {any} plus p wanting ztFoto passes. Held {any, ztMakeUp} plus p wanting ztFoto
  // fails.
  const bool sameWish = p.Wish == w1 || (Held[1] >= 0 && p.Wish == w2) || p.Wish == ztAny ||
                        (Held[1] < 0 && w1 == ztAny);
  if (!sameWish) return false;
  TGameRect full, inner;
  GetPersonRect(Held[0], full, inner);
  return Overlap(PictureRect(p), inner);
}

bool TGame::CanClickOnPerson(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Pers.size()) return false;
  const tPerson& p = Pers[static_cast<std::size_t>(index)];
  if (p.Passerby || p.Graph != 1 || p.Leaving || p.WantsToPay || p.AtPlace) return false;
  const std::int32_t zone = GetZoneByID(p.ZoneID);
  if (zone < 0) return false;
  const tZoneTypes type = Episod.Zones[static_cast<std::size_t>(zone)].Type;
  if (type == ztBegin) return false;
  // Only a customer the heroine still has to see is a click target: one that stepped out
  // of a film set with its next wish is picked up, not clicked.
  if (!p.WaitsForHeroine && type != ztKassa) return false;
  // The click area is the picture widened by 10 px on each side, plus the hearts box.
  TGameRect r = PictureRect(p);
  r.Left -= 10;
  r.Right += 10;
  return Inside(r, MouseX, MouseY) || Inside(HeartsBox(p), MouseX, MouseY);
}

// Each side of the zone's rect is pulled in by 15 px. The held customer's inner third must
// strictly overlap what remains. For example, zone (100,100,200,200) becomes (115,115,185,185).
bool TGame::CanDropPerson(std::int32_t zone, std::int32_t index) const {
  TGameRect full, inner;
  GetPersonRect(index, full, inner);
  TGameRect r = Episod.Zones[static_cast<std::size_t>(zone)].Rect;
  r = {r.Left + 15, r.Top + 15, r.Right - 15, r.Bottom - 15};
  return Overlap(inner, r);
}

// VIP zones take only VIP customers. The wish must match the zone type unless it is ztAny. A zone
// that is not free still accepts a second customer if it is a two-person zone with fewer than two
// holders.
bool TGame::ZoneAccepts(std::int32_t zone, const tPerson& p) const {
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  if (z.VIP && !p.VIP) return false;
  if (z.Type != p.Wish && p.Wish != ztAny) return false;
  if (ZoneFreeFor(zone, &p)) return true;
  return z.TwoPers && CustomersAtZone(zone) < 2;
}

// The search looks for the nearest usable zone of the same type as `zone`, measured between
// picture centres. It returns -1 for an out-of-range `zone` or when nothing fits.
std::int32_t TGame::GetZoneNear(std::int32_t zone, std::int32_t exclude, bool vip, bool checkVip) const {
  if (zone < 0 || static_cast<std::size_t>(zone) >= Episod.Zones.size()) return -1;
  const TZones& from = Episod.Zones[static_cast<std::size_t>(zone)];
  const double fx = from.PosPicture.X + from.PictureWidth / 2.0, fy = from.PosPicture.Y + from.PictureHeight / 2.0;
  std::int32_t best = -1;
  double bestDistance = 0;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
    const auto pos = static_cast<std::int32_t>(i);
    const TZones& z = Episod.Zones[i];
    if (pos == exclude || !z.Present || z.Dirty || z.Type != from.Type) continue;
    if (checkVip && z.VIP && !vip) continue;
    const bool pairPlace = z.TwoPers && CustomersAtZone(pos) < 2;
    // The starting zone itself counts only as the second place of a busy two-person zone. Any
    // other zone is skipped when it is busy, unless it still has a pair place.
    if (pos == zone ? !(z.Busy && pairPlace) : z.Busy && !pairPlace) continue;
    // Distances are rounded to whole pixels. With the strict < below, near-equal distances keep
    // the lower zone index.
    const double d = std::nearbyint(
        std::hypot(z.PosPicture.X + z.PictureWidth / 2.0 - fx, z.PosPicture.Y + z.PictureHeight / 2.0 - fy));
    if (best < 0 || d < bestDistance) {
      best = pos;
      bestDistance = d;
    }
  }
  return best;
}

// ---- Presses ---------------------------------------------------------------------------

void TGame::LeftMouseDownInGame() {
  try {
    // Clearing PressSeen makes LeftUpInGame swallow the release that follows this press. A
    // customer picked up here therefore stays on the pointer until the next press.
    PressSeen = false;
    if (!OpeningDone) return;
    const Tick now = NowTick();
    // Customers are scanned in Pers order and the first hit wins. A click target is tried before a
    // pick-up, and only while nobody is held.
    for (std::size_t i = 0; i < Pers.size(); ++i) {
      const auto index = static_cast<std::int32_t>(i);
      if (Held[0] < 0 && CanClickOnPerson(index)) {
        const std::int32_t zone = GetZoneByID(Pers[i].ZoneID);
        const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
        // The station is queued only when it is busy, and widgets are cut off only when queuing
        // succeeds. The heroine is sent either way.
        if (ServiceZone(z.Type) && z.Busy && QueueZone(zone, now)) PassToWidgets = false;
        SendHeroineIfFree();
        return;
      }
      if (CanTakePerson(index)) {
        TakePerson(index, now);
        PassToWidgets = false;
        return;
      }
    }
    // A press with a group held that added nobody is the drop. PressSeen is set so LeftUpInGame
    // goes on to DropHeld instead of swallowing it.
    if (Held[0] >= 0) {
      PressSeen = true;
      LeftUpInGame();
      return;
    }
    for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
      const TZones& z = Episod.Zones[i];
      // The first present, non-begin zone under the pointer decides. A zone that is not a service
      // station ends the press with nothing queued.
      if (!z.Present || z.Type == ztBegin || !Inside(z.Rect, MouseX, MouseY)) continue;
      if (!ServiceZone(z.Type)) return;
      const auto zone = static_cast<std::int32_t>(i);
      // The cash desk and a cleanable dirty zone are always queued. Other busy stations are queued
      // only when a customer is waiting there without wanting to pay, or when a film set has
      // someone acting and nobody waiting.
      bool queue = z.Type == ztKassa || ZoneCleanable(zone);
      if (z.Busy && !queue) {
        const std::int32_t waiting = WaitingCustomerAt(zone);
        // A burger customer is served with or without the tray: without it her arrival
        // opens the snack-bar window, with it she hands the tray over.
        queue = (waiting >= 0 && !Pers[static_cast<std::size_t>(waiting)].WantsToPay) ||
                (waiting < 0 && FilmLike(z.Type) && ActingCustomerAt(zone) >= 0);
      }
      if (!queue) return;
      if (QueueZone(zone, now)) PassToWidgets = false;
      SendHeroineIfFree();
      return;
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.LeftMouseDownInGame ") + e.what());
  }
}

void TGame::TakePerson(std::int32_t index, Tick now) {
  tPerson& p = Pers[static_cast<std::size_t>(index)];
  PlaySound("Pers_StartDrag");
  // The first free slot is filled. The first customer sets AllowedType. The third narrows it only
  // if it was still ztAny; the second leaves it alone.
  if (Held[0] < 0) {
    Held[0] = index;
    AllowedType = p.Wish;
  } else if (Held[1] < 0) {
    Held[1] = index;
  } else {
    Held[2] = index;
    if (AllowedType == ztAny) AllowedType = p.Wish;
  }
  std::int32_t n = 0;
  while (n < 3 && Held[static_cast<std::size_t>(n)] != index) ++n;
  RemoveWishPictogram(p);
  p.WishEffectFile = "efPictogramMove.xml";
  p.WishEffect = "efPictogramMove" + kav::IntToStr(n);
  // The moving pictogram is added only when both the customer's effect list and the effect file
  // are loaded.
  if (kav::TKavSurfaceEngine* s = Surf();
      s && s->GetEffectListIndex(p.EffectList) >= 0 && s->GetEffectIndex(p.WishEffectFile) >= 0) {
    const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
    s->AddEffectToList(p.WishEffect, p.EffectList, p.WishEffectFile, static_cast<std::uint32_t>(now),
                       t.ShiftIconStand.X + 20, t.ShiftIconStand.Y + 20);
    s->SetResourceForEffectFromList(p.WishEffect, p.EffectList, kPictogramResource, p.WishIcon);
  }
  Log().AddHint("TGame.LeftMouseDownInGame take " + PersName(index));
  // Sparkle frames start with the first customer of a group only.
  if (Held[0] == index) StartSparkleFrames(now);
  // A film pair waiting together at a two-person set goes as a pair.
  if (Held[0] == index && Held[1] < 0 && p.Wish == ztFootWears) {
    const std::int32_t zone = GetZoneByID(p.ZoneID);
    if (zone >= 0 && Episod.Zones[static_cast<std::size_t>(zone)].TwoPers)
      for (std::size_t j = 0; j < Pers.size(); ++j) {
        const tPerson& o = Pers[j];
        if (static_cast<std::int32_t>(j) == index || o.ZoneID != p.ZoneID || o.Wish != p.Wish || o.Leaving ||
            o.Walking || o.WaitsForHeroine || o.AtPlace)
          continue;
        // The recursive call puts the partner into Held[1]. There Held[0] is not the partner, so
        // it does not recurse again, and break stops after one partner.
        TakePerson(static_cast<std::int32_t>(j), now);
        break;
      }
  }
}

void TGame::StartSparkleFrames(Tick now) {
  kav::TKavSurfaceEngine* s = Surf();
  // Without the effect file, or when AllowedType is not a carry target, no frames are shown.
  if (!s || s->GetEffectIndex("efSparkleFrame.xml") < 0 || !CarryTarget(AllowedType)) return;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
    const TZones& z = Episod.Zones[i];
    if (!z.Present || z.Dirty || z.Type != AllowedType || s->GetEffectListIndex(z.EffectList) < 0 ||
        !ZoneFreeFor(static_cast<std::int32_t>(i), &Pers[static_cast<std::size_t>(Held[0])]))
      continue;
    // Frames are named by zone index so RemoveSparkleFrames can find the same names.
    const std::string name = "efSparkleFrame" + kav::IntToStr(static_cast<std::int64_t>(i));
    s->AddEffectToList(name, z.EffectList, "efSparkleFrame.xml", static_cast<std::uint32_t>(now), z.PosPicture.X,
                       z.PosPicture.Y);
    s->SetResourceForEffectFromList(name, z.EffectList, kPictogramResource, z.Picture);
  }
}

void TGame::RemoveSparkleFrames() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
    const TZones& z = Episod.Zones[i];
    const std::string name = "efSparkleFrame" + kav::IntToStr(static_cast<std::int64_t>(i));
    // Zones without an effect list are skipped. Only frames that exist are deleted, so calling
    // this with no frames shown is harmless.
    if (!z.EffectList.empty() && s->GetEffectFromList(name, z.EffectList)) s->DeleteEffectFromList(name, z.EffectList);
  }
}

// ---- Releases and drops ------------------------------------------------------------------

void TGame::LeftUpInGame() {
  try {
    // This is the release that follows a pick-up press: it is swallowed once so the customer stays
    // carried.
    if (!PressSeen) {
      PressSeen = true;
      return;
    }
    if (Held[0] < 0) return;
    if (DropHeld(NowTick())) PassToWidgets = false;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.LeftUpInGame ") + e.what());
  }
}

bool TGame::DropHeld(Tick now) {
  const std::int32_t first = Held[0];
  const tPerson& h1 = Pers[static_cast<std::size_t>(first)];
  std::int32_t target = -1;
  // Only the first held customer picks the target: the first zone in index order that fits its
  // wish and AllowedType, accepts it and lies under its inner third.
  for (std::size_t i = 0; i < Episod.Zones.size() && target < 0; ++i) {
    const TZones& z = Episod.Zones[i];
    const auto zone = static_cast<std::int32_t>(i);
    const bool typeFits = z.Type == h1.Wish || (h1.Wish == ztAny && CarryTarget(z.Type));
    if (z.Present && !z.Dirty && typeFits && (AllowedType == ztAny || z.Type == AllowedType) &&
        ZoneAccepts(zone, h1) && CanDropPerson(zone, first))
      target = zone;
  }
  if (target < 0) {
    Log().AddHint("TGame.LeftUpInGame refused " + PersName(first));
    ReleaseHeld();
    return false;
  }
  // The loop works on a copy of the group; ReleaseHeld clears Held at the end.
  const std::array<std::int32_t, 3> group = Held;
  PlaceOnZone(group[0], target, 0, now);
  std::vector<std::int32_t> placed{group[0]};
  for (std::size_t k = 1; k < group.size(); ++k) {
    if (group[k] < 0) continue;
    tPerson& p = Pers[static_cast<std::size_t>(group[k])];
    // The companion's wish becomes the target's type before the search. GetZoneNear runs after
    // PlaceOnZone marked the target busy. The companion therefore gets the target itself only as
    // the free place of a two-person zone, otherwise the nearest free zone of that type.
    p.Wish = Episod.Zones[static_cast<std::size_t>(target)].Type;
    const std::int32_t near = GetZoneNear(target, -1, p.VIP, true);
    if (near < 0) continue;
    // The drop sounds of the second and third customers are delayed by 200 and 400.
    PlaceOnZone(group[k], near, static_cast<std::int32_t>(200 * k), now);
    placed.push_back(group[k]);
  }
  // The group's hearts: two together gain one each, three together two each.
  if (group[1] >= 0) {
    GainHearts(Pers[static_cast<std::size_t>(group[0])], group[2] >= 0 ? 2 : 1);
    GainHearts(Pers[static_cast<std::size_t>(group[1])], group[2] >= 0 ? 2 : 1);
  }
  if (group[2] >= 0) GainHearts(Pers[static_cast<std::size_t>(group[2])], 2);
  // A combo needs at least two customers actually placed.
  if (placed.size() >= 2) StartCombo(placed, now);
  bool seatTaken = false;
  for (const TZones& z : Episod.Zones)
    if (z.Present && z.Type == ztBegin && z.Busy) seatTaken = true;
  // When no begin seat is occupied, ForcedArrival is stamped with now. Zero means unset, so an
  // existing stamp is kept.
  if (!seatTaken && ForcedArrival == 0) ForcedArrival = now;
  CheckAllStationsBusy();
  ReleaseHeld();
  return true;
}

void TGame::GainHearts(tPerson& p, std::int32_t n) const {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  // The cap is MaxIconCount but never lowers hearts already above it. Hearts 4, max 5, n 2 gives
  // min(6, 5) = 5. Hearts 7, max 5 gives min(9, 7) = 7.
  p.Hearts = std::min(p.Hearts + n, std::max(t.MaxIconCount, p.Hearts));
}

void TGame::PlaceOnZone(std::int32_t index, std::int32_t zone, std::int32_t soundDelay, Tick now) {
  tPerson& p = Pers[static_cast<std::size_t>(index)];
  TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  RemoveWishPictogram(p);
  p.Wish = z.Type;
  // Only these four station types show an i_icon.png wish pictogram.
  const bool icon = z.Type == ztKabinka || z.Type == ztMakeUp || z.Type == ztFoto || z.Type == ztKamera;
  p.WishIcon = icon ? "i_icon.png" : "";
  PlaySound("Pers_EndDrag", soundDelay);
  // The old zone is freed before the new one is marked busy. SecondOfPair is read from Busy just
  // below, before it is set, so it is true only when someone already holds `z`.
  FreeZoneOf(p, index);
  if (z.VIP && p.VIP) {
    GainHearts(p, 1);
    const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
    if (!t.Luck.empty()) PlaySound(t.Luck, 500);
    ShowHeartEffect(p, "efCustomerHeart+1.xml", "efCustomerHeart_" + kav::IntToStr(static_cast<std::int64_t>(now)), now,
                    p.Hearts);
  }
  // The customer starts over with full patience, stands still and waits for the heroine at the
  // zone.
  p.PatienceSteps = 10;
  p.SecondOfPair = z.Busy;
  z.Busy = true;
  p.ZoneID = z.ID;
  p.AtPlace = false;
  p.WaitsForHeroine = true;
  p.Graph = 1;
  p.HeartsOffset = PersTypes[static_cast<std::size_t>(p.TypeIndex)].ShiftHeartsStand;
  // The player carried it there: it stands in front of the zone at once.
  const std::int32_t stand = p.SecondOfPair && z.PosPers2 >= 0 ? z.PosPers2 : z.PosPers;
  p.Path.clear();
  p.PathLength = 0;
  p.Walking = false;
  p.WalkStart = 0;
  p.CurrentPoint = p.TargetPoint = stand;
  // The figure is moved only if the graph has that point; otherwise it keeps its old X and Y.
  if (const TGamePoint* at = Episod.InGraph.PointAt(stand)) {
    p.X = at->X;
    p.Y = at->Y;
  }
  Log().AddHint("TGame.LeftUpInGame drop " + PersName(index) + " zone " + kav::IntToStr(z.ID));
  // Film sets and previews are entered at once. The stop is recorded in Visited and the customer
  // walks in, with no wish pictogram.
  if (z.Type == ztFootWears || z.Type == ztPreview) {
    p.Visited.push_back(z.Type);
    p.AtPlace = true;
    if (z.Type == ztFootWears && Surf() && Surf()->GetEffectIndex("efHlopushka.xml") >= 0 &&
        Surf()->GetEffectListIndex(z.EffectList) >= 0)
      Surf()->AddEffectToList("efHlopushka" + kav::IntToStr(static_cast<std::int64_t>(now)), z.EffectList,
                              "efHlopushka.xml", static_cast<std::uint32_t>(now), z.PosPicture.X + z.PictureWidth / 2,
                              z.PosPicture.Y + 20);
    WalkIntoZone(p, z);
    return;
  }
  if (!p.WishIcon.empty()) SetWishPictogram(p, index, now);
}

// Frees the zone a customer belonged to, unless another customer still holds it.
void TGame::FreeZoneOf(const tPerson& p, std::int32_t index) {
  const std::int32_t from = GetZoneByID(p.ZoneID);
  if (from < 0) return;
  // A partner still holding a two-person zone keeps it busy.
  for (std::size_t j = 0; j < Pers.size(); ++j)
    if (static_cast<std::int32_t>(j) != index && Pers[j].HoldsZone(p.ZoneID)) return;
  Episod.Zones[static_cast<std::size_t>(from)].Busy = false;
}

void TGame::CheckAllStationsBusy() {
  // The award is granted only once, while AwardMarks[7] stays set.
  if (UltimateMode || AwardMarks[7] != 0) return;
  for (const TZones& z : Episod.Zones) {
    // Cash desks and other non-station zones are ignored; every present station must be busy.
    const bool station = z.Type == ztKabinka || z.Type == ztFootWears || z.Type == ztMakeUp || z.Type == ztFoto ||
                         z.Type == ztPreview || z.Type == ztKamera;
    if (station && z.Present && !z.Busy) return;
  }
  AwardMarks[7] = 1;
  GrantAward(7);
}

void TGame::ReleaseHeld() {
  const Tick now = NowTick();
  for (std::int32_t& h : Held) {
    if (h < 0) continue;
    tPerson& p = Pers[static_cast<std::size_t>(h)];
    const std::int32_t index = h;
    // The slot is cleared before the pictogram is restored.
    h = -1;
    // Whoever was not put down waits again where it was.
    if (p.WishEffect.rfind("efPictogramMove", 0) == 0) SetWishPictogram(p, index, now);
  }
  AllowedType = ztAny;
  RemoveSparkleFrames();
}

void TGame::RightMouseDownInGame() {
  try {
    ReleaseHeld();
    // The right button drops every held customer and empties the heroine's queue except for burger
    // work.
    tJenActionList kept;
    for (std::size_t i = 0; i < JenActions.size(); ++i) {
      const std::int32_t zone = JenActions[i].Zone;
      const TZones* z = zone >= 0 && static_cast<std::size_t>(zone) < Episod.Zones.size()
                            ? &Episod.Zones[static_cast<std::size_t>(zone)]
                            : nullptr;
      if (z && z->Type == ztBurger) {
        kept.push_back(JenActions[i]);
        // A burger action is kept together with the action right after it, and ++i stops that one
        // from being examined on its own.
        if (i + 1 < JenActions.size()) kept.push_back(JenActions[++i]);
        continue;
      }
      // Fitting-room actions are kept only when the customer waiting there wants a burger.
      const std::int32_t waiting = z && z->Type == ztKabinka && z->Busy ? WaitingCustomerAt(zone) : -1;
      if (waiting >= 0 && Pers[static_cast<std::size_t>(waiting)].WantsBurger) kept.push_back(JenActions[i]);
    }
    JenActions = std::move(kept);
    Log().AddHint("TGame.RightMouseDownInGame - queue cleared");
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.RightMouseDownInGame ") + e.what());
  }
}

void TGame::MouseMoveInGame() {
  // Without a MousePos service, the last known pointer position stays.
  if (Services && Services->MousePos) {
    const TGamePoint p = Services->MousePos();
    MouseX = p.X;
    MouseY = p.Y;
  }
}
