// Drawing a working day into the frame: the agency back to front, its zones and
// figures by depth, the door, the decorations, the effect layers and the panel.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

constexpr const char* kFrame = "MemorySurface";

// The rectangle is half-open: Right and Bottom lie outside it.
bool Inside(const TGameRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

// A customer sitting or served in a zone is drawn with the zone, between its picture
// and the part in front of the customer.
static bool DrawnWithZone(const TGame& g, const tPerson& p, std::int32_t index) {
  // This holds only for a customer at a place, not walking, not held, and in a zone that still
  // exists.
  return p.AtPlace && !p.Walking && !g.IsHeld(index) && g.GetZoneByID(p.ZoneID) >= 0;
}

void TGame::DrawLevel(bool frozen) {
  // A frozen frame uses PauseStart, so effects stop at the moment of the pause; if PauseStart is
  // 0, the current tick is used.
  const Tick time = frozen && PauseStart > 0 ? PauseStart : NowTick();
  DrawScene(time);
  DrawOverScene(time);
}

void TGame::DrawOverScene(Tick time) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  try {
    const auto t = static_cast<std::uint32_t>(time);
    if (Services && Services->Ui) Services->Ui->DrawWindows();
    s->DrawEffectList("High", kFrame, t, 0, 0);
    s->DrawEffectList("Upper", kFrame, t, 0, 0);
  } catch (const std::exception& e) {
    kav::LogEngine().AddError(std::string("TGame.DrawLevel ") + e.what());
  }
}

// Layers are drawn back to front: background, the Basic effects, the lift, figures and zones by
// depth, the door and decorations, street figures, overlays, then coins and money. The windows
// come afterwards in DrawOverScene.
void TGame::DrawScene(Tick time) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  try {
    const auto t = static_cast<std::uint32_t>(time);
    s->Draw("BackGround", kFrame, 0, 0);
    s->DrawEffectList("Basic", kFrame, t, 0, 0);
    DrawLift(kFrame);
    CreateSortPersByY();
    const bool doorFirst = Episod.BeforePicture;
    // Inside figures by depth among the zones; the street runs in front of the
    // agency's wall, so its figures come after the door and the decorations.
    auto drawFigures = [&](bool street) {
      for (const TSortEntry& e : SortPersByY) {
        // An entry that is not a customer, the heroine or the cleaner stands for a zone, and its
        // Index is the zone's position.
        const tPerson* p = e.Kind == TSortEntry::TKind::Customer ? &Pers[static_cast<std::size_t>(e.Index)]
                           : e.Kind == TSortEntry::TKind::Heroine ? &Heroine
                           : e.Kind == TSortEntry::TKind::Cleaner ? &Cleaner
                                                                  : nullptr;
        if (!p) {
          if (!street) DrawZone(e.Index, kFrame, time);
          continue;
        }
        // Graph 0 marks a street figure; each figure is drawn in exactly one of the two passes.
        if ((p->Graph == 0) != street) continue;
        // These customers are drawn by DrawZone between its layers instead.
        if (e.Kind == TSortEntry::TKind::Customer && DrawnWithZone(*this, *p, e.Index)) continue;
        DrawPers(*p, e.Index, kFrame, time);
      }
    };
    drawFigures(false);
    // BeforePicture decides whether the door goes under the decorations or over them.
    if (doorFirst) DrawDoor(kFrame);
    for (const TDecoration& d : Episod.Pictures) s->Draw(d.FileName, kFrame, d.Pos.X, d.Pos.Y);
    if (!doorFirst) DrawDoor(kFrame);
    drawFigures(true);
    // Overlays come after every figure so that no zone or figure covers them.
    for (std::size_t i = 0; i < Pers.size(); ++i) DrawPersOverlay(Pers[i], static_cast<std::int32_t>(i), kFrame, time);
    DrawVedro(kFrame);
    DrawJenActionList(kFrame);
    s->DrawEffectList("Coins", kFrame, t, 0, 0);
    DrawMoneyEffect(kFrame);
  } catch (const std::exception& e) {
    kav::LogEngine().AddError(std::string("TGame.DrawLevel ") + e.what());
  }
}

void TGame::DrawZone(std::int32_t position, const std::string& dest, Tick time) {
  kav::TKavSurfaceEngine* s = Surf();
  const TZones& z = Episod.Zones[static_cast<std::size_t>(position)];
  if (!z.Present || z.Hidden) return;
  std::vector<std::int32_t> inside;
  for (std::size_t i = 0; i < Pers.size(); ++i)
    if (Pers[i].ZoneID == z.ID && DrawnWithZone(*this, Pers[i], static_cast<std::int32_t>(i)))
      inside.push_back(static_cast<std::int32_t>(i));
  // This check comes after the people inside are collected, but it stops the zone before anything
  // of it is drawn.
  if (z.Type == ztVedro && BucketState != 0) return;  // the bucket is being carried
  // The frame lights up under the pointer when the zone would take the carried group.
  const bool offered = Held[0] >= 0 && !z.Dirty && (AllowedType == ztAny || z.Type == AllowedType) &&
                       ZoneAccepts(position, Pers[static_cast<std::size_t>(Held[0])]);
  // The frame is drawn when the zone is flagged for hovering or would accept the held group, and
  // only while the pointer is inside its rectangle.
  if ((z.DrawFrameOnMouseOver || offered) && !z.PictureFrame.empty() && Inside(z.Rect, MouseX, MouseY))
    s->Draw(z.PictureFrame, dest, z.PosPicture.X + z.FramePos.X, z.PosPicture.Y + z.FramePos.Y);
  const bool inZone = z.Type != ztBegin && !inside.empty();
  // Two or more customers choose PictureZonaFill2 when it is set; otherwise any customer chooses
  // PictureZonaFill. Zones of type ztBegin always keep the base picture.
  std::string picture = z.Picture;
  if (inZone && inside.size() >= 2 && !z.PictureZonaFill2.empty())
    picture = z.PictureZonaFill2;
  else if (inZone && !z.PictureZonaFill.empty())
    picture = z.PictureZonaFill;
  s->Draw(picture, dest, z.PosPicture.X, z.PosPicture.Y);
  if (!z.PictureKassa.empty())
    s->Draw(z.PictureKassa, dest, z.PosPicture.X + z.PosKassa.X, z.PosPicture.Y + z.PosKassa.Y);
  // The litter picture and its offset follow DirtyMale and are placed relative to PosPicture.
  if (z.Dirty) {
    const std::string& litter = z.DirtyMale ? z.PictureHlamM : z.PictureHlamW;
    const TGamePoint& at = z.DirtyMale ? z.PicturePosHlamM : z.PicturePosHlamW;
    if (!litter.empty()) s->Draw(litter, dest, z.PosPicture.X + at.X, z.PosPicture.Y + at.Y);
  }
  for (std::int32_t i : inside) DrawPers(Pers[static_cast<std::size_t>(i)], i, dest, time);
  // PictureAfterPers goes over the seated customers, so a zone's front part can cover them.
  if (!z.PictureAfterPers.empty()) s->Draw(z.PictureAfterPers, dest, z.PosPicture.X, z.PosPicture.Y);
  if (!z.EffectList.empty()) s->DrawEffectList(z.EffectList, dest, static_cast<std::uint32_t>(time), 0, 0);
}

void TGame::DrawPers(const tPerson& p, std::int32_t index, const std::string& dest, Tick /*time*/) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || p.Picture.empty()) return;
  // A negative index draws at the raw X and Y; otherwise DrawPosition places the figure.
  const TGamePoint at = index >= 0 ? DrawPosition(p, index) : TGamePoint{p.X, p.Y};
  // The picture is anchored at bottom centre. For example, X 300, Y 400, width 80 and height 120
  // give a top-left corner of (260, 280).
  const TGamePoint topLeft{at.X - p.PictureWidth / 2, at.Y - p.PictureHeight};
  int sw = 0, sh = 0;
  s->GetSurfaceSize("Pers_shadow.png", sw, sh);
  // The shadow is centred on the foot point. It is skipped when the shadow surface reports a width
  // of 0 or when the figure is held.
  if (sw > 0 && !IsHeld(index)) s->Draw("Pers_shadow.png", dest, at.X - sw / 2, at.Y - sh / 2);
  // A customer the player may pick up glows under the pointer.
  if (index >= 0 && Held[0] < 0 && OpeningDone && CanTakePerson(index)) {
    const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
    // The outline is drawn only while the customer shows its type's base picture.
    if (p.Picture == t.Picture) {
      const TGamePoint o = OutlinePosition(topLeft);
      s->Draw(OutlineName(t.Picture), dest, o.X, o.Y);
    }
  }
  s->Draw(p.Picture, dest, topLeft.X, topLeft.Y);
}

// Hearts, the wish and the customer's own effects go over everything of the agency,
// so that no zone standing in front hides what a customer wants.
void TGame::DrawPersOverlay(const tPerson& p, std::int32_t index, const std::string& dest, Tick time) {
  kav::TKavSurfaceEngine* s = Surf();
  // Figures with a negative index and passers-by get no overlay.
  if (!s || index < 0 || p.Passerby) return;
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  const TGamePoint pos = DrawPosition(p, index);
  if (p.Graph == 1) {
    // Heart h is drawn at h * DeltaBetweenHeart along from the hearts offset, and only for Graph 1
    // figures.
    for (std::int32_t h = 0; h < p.Hearts; ++h)
      s->Draw("Heart.png", dest, pos.X + p.HeartsOffset.X + h * t.DeltaBetweenHeart, pos.Y + p.HeartsOffset.Y);
    const bool pictogram = !p.WishEffect.empty() && s->GetEffectFromList(p.WishEffect, p.EffectList) != nullptr;
    // The icon is hidden while the wish effect plays in the customer's list, and while the
    // customer is leaving.
    if (!pictogram && !p.WishIcon.empty() && !p.Leaving) {
      const TGamePoint at = p.AtPlace ? t.ShiftIconSit : t.ShiftIconStand;
      s->Draw(p.WishIcon, dest, pos.X + at.X, pos.Y + at.Y);
    }
  }
  // The customer's effect list is drawn relative to the figure's position.
  if (!p.EffectList.empty()) s->DrawEffectList(p.EffectList, dest, static_cast<std::uint32_t>(time), pos.X, pos.Y);
}

// The leaves slide apart by the opening; the sign says whether the agency is open.
void TGame::DrawDoor(const std::string& dest) {
  kav::TKavSurfaceEngine* s = Surf();
  try {
    const TEpisode& e = Episod;
    const TGamePoint& at = e.DoorsPos;
    // A closed door with DoorOpening at 0 or below shows the closed leaves, falling back to the
    // normal leaves when no closed picture is set.
    if (Closed && DoorOpening <= 0) {
      s->Draw(e.DoorLClose.empty() ? e.DoorL : e.DoorLClose, dest, at.X + e.DoorsShiftL.X, at.Y + e.DoorsShiftL.Y);
      s->Draw(e.DoorRClose.empty() ? e.DoorR : e.DoorRClose, dest, at.X + e.DoorsShiftR.X, at.Y + e.DoorsShiftR.Y);
      if (!e.PictureIfClose.empty()) s->Draw(e.PictureIfClose, dest, e.PosPictureIfClose.X, e.PosPictureIfClose.Y);
      return;
    }
    const double f = DoorOpening;
    // Each leaf moves out by DoorWidth * DoorOpenWidth * f. For example, 100 * 0.5 * 0.6 = 30
    // pixels, with the left leaf at -30 and the right at +30.
    const auto o = static_cast<int>(std::lround(e.DoorWidth * e.DoorOpenWidth * f));
    const auto sx = static_cast<int>(std::lround(e.DoorsShift.X * f));
    const auto sy = static_cast<int>(std::lround(e.DoorsShift.Y * f));
    s->Draw(e.DoorL, dest, at.X + e.DoorsShiftL.X - o + sx, at.Y + e.DoorsShiftL.Y + sy);
    s->Draw(e.DoorR, dest, at.X + e.DoorsShiftR.X + o + sx, at.Y + e.DoorsShiftR.Y + sy);
    // With DoorRezim 1 the open sign shows whenever the leaves are apart; otherwise it shows while
    // the agency is not Closed.
    const bool showOpen = e.DoorRezim == 1 ? f > 0 : !Closed;
    if (showOpen && !e.PictureIfOpen.empty())
      s->Draw(e.PictureIfOpen, dest, e.PosPictureIfOpen.X, e.PosPictureIfOpen.Y);
    else if (Closed && !e.PictureIfClose.empty())
      s->Draw(e.PictureIfClose, dest, e.PosPictureIfClose.X, e.PosPictureIfClose.Y);
  } catch (const std::exception&) {
    kav::LogEngine().AddError("TGame.DrawDoor");
  }
}

// The cabin and its floor behind two leaves that slide apart as LiftDoor falls.
void TGame::DrawLift(const std::string& dest) {
  if (!Episod.LiftExist) return;
  kav::TKavSurfaceEngine* s = Surf();
  // Only the first zone of type ztLift places the lift.
  const auto lift = std::find_if(Episod.Zones.begin(), Episod.Zones.end(), [](const TZones& z) { return z.Type == ztLift; });
  if (lift == Episod.Zones.end()) return;
  const TGamePoint at = lift->PosPicture;
  s->Draw("Shop2_lift_cabina.png", dest, at.X, at.Y);
  s->Draw("Shop2_lift_dno.png", dest, at.X, at.Y);
  int w = 0, h = 0;
  s->GetSurfaceSize("Shop2_lift_doorL.png", w, h);
  // The opening is LiftDoor percent of the left leaf's width; for example, a width of 40 and
  // LiftDoor 50 give 20 pixels.
  const int open = w * std::clamp(LiftDoor, 0, 100) / 100;
  s->Draw("Shop2_lift_doorL.png", dest, at.X - open, at.Y);
  s->Draw("Shop2_lift_doorR.png", dest, at.X + w + open, at.Y);
}
