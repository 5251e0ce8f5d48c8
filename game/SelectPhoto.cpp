// The photo game: three photos of the customer (its face, its standing figure, a pose
// from its take) lie turned on the agency beside the magazine; each frame on the page
// shows the black silhouette of the photo it wants. The player drags the photos into
// the frames; a photo dropped with its centre inside an empty frame snaps upright into
// it, right or wrong, and can be dragged out again.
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

constexpr const char* kBackdrop = "PhotoBackdrop.png";
constexpr const char* kPhotoWindowShot = "PhotoWindowShot";
// The frames' centres on the magazine page, from the window's top-left corner.
constexpr TGamePoint kSlotCentres[] = {{120, 140}, {320, 140}, {220, 292}};
// Where the loose photos lie, on the agency left and right of the window (screen).
constexpr TGamePoint kSpots[] = {{92, 196}, {92, 412}, {708, 300}};

std::string N(std::int32_t n) { return kav::IntToStr(n); }
std::string PhotoName(std::int32_t n) { return "Photo" + N(n + 1); }
std::string TempName(std::int32_t n) { return "TempPhoto" + N(n + 1); }
std::string FrameName(std::int32_t n) { return "FramePhoto" + N(n + 1); }
std::string BlackName(std::int32_t n) { return "FramePhoto" + N(n + 1) + "Black"; }

bool Inside(const TGameRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

TGamePoint TGame::PhotoSlotCentre(std::int32_t slot) const {
  const TGameRect w = Services && Services->Ui ? Services->Ui->WidgetRect("WSelectPhoto") : TGameRect{};
  const TGamePoint c = kSlotCentres[slot];
  return {w.Left + c.X, w.Top + c.Y};
}

// The opening of the frame in slot `slot` (the frame of photo `slot`) on the screen.
TGameRect TGame::PhotoOpening(std::int32_t slot) const {
  const TPhotoFrame& f = PhotoFrames[static_cast<std::size_t>(Photos[static_cast<std::size_t>(PhotoForSlot(slot))].Frame)];
  const TGamePoint c = PhotoSlotCentre(slot);
  const std::int32_t left = c.X + f.CenterToRect.X, top = c.Y + f.CenterToRect.Y;
  return {left, top, left + (f.Rect.Right - f.Rect.Left), top + (f.Rect.Bottom - f.Rect.Top)};
}

TGamePoint TGame::PhotoSpot(std::int32_t spot) const { return kSpots[spot]; }

std::int32_t TGame::PhotoForSlot(std::int32_t slot) const {
  for (std::size_t n = 0; n < Photos.size(); ++n)
    if (Photos[n].Target == slot) return static_cast<std::int32_t>(n);
  return slot;
}

bool TGame::PhotosAllRight() const {
  for (std::size_t n = 0; n < Photos.size(); ++n)
    if (Photos[n].InSlot != Photos[n].Target) return false;
  return true;
}

// The customer's picture for photo n: its face, its standing figure, the first frame of
// its take (its standing figure mirrored when it has none).
static std::string PhotoSubject(const TPersonType& t, std::int32_t n, bool& mirrored) {
  mirrored = false;
  if (n == 0 && !t.Face.empty()) return t.Face;
  if (n == 2) {
    if (!t.PictureAction.Pictures.empty()) return t.PictureAction.Pictures.front();
    mirrored = true;
  }
  return t.Picture;
}

bool TGame::FillIconForPhoto(const tPerson& p) {
  if (PhotoFrames.size() < 3) {
    Log().AddError("Frames.xml has " + kav::IntToStr(static_cast<std::int64_t>(PhotoFrames.size())) + " frames");
    return false;
  }
  kav::TKavSurfaceEngine* s = Surf();
  FreeSelectSurfaces();
  std::vector<std::int32_t> frames, spots{0, 1, 2}, slots{0, 1, 2};
  for (std::size_t i = 0; i < PhotoFrames.size(); ++i) frames.push_back(static_cast<std::int32_t>(i));
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  for (std::int32_t n = 0; n < 3; ++n) {
    TSelectPhoto& ph = Photos[static_cast<std::size_t>(n)];
    auto pick = static_cast<std::size_t>(GameRandom(static_cast<int>(frames.size())));
    ph.Frame = frames[pick];
    frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(pick));
    pick = static_cast<std::size_t>(GameRandom(static_cast<int>(spots.size())));
    ph.Spot = spots[pick];
    spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(pick));
    pick = static_cast<std::size_t>(GameRandom(static_cast<int>(slots.size())));
    ph.Target = slots[pick];
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(pick));
    ph.Turn = GameRandom(50) - 25;
    ph.InSlot = -1;
    const TPhotoFrame& f = PhotoFrames[static_cast<std::size_t>(ph.Frame)];
    ph.Width = std::max(1, f.Rect.Right - f.Rect.Left);
    ph.Height = std::max(1, f.Rect.Bottom - f.Rect.Top);
    if (s) MakePhotoSurfaces(*s, t, n);
  }
  DraggedPhoto = -1;
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) ui->SetProperty("WSelectPhoto_BOK", "Enabled", "False");
  for (std::int32_t n = 0; n < 3; ++n) {
    const TSelectPhoto& ph = Photos[static_cast<std::size_t>(n)];
    Log().AddHint("TGame.FillIconForPhoto photo " + N(n + 1) + " frame " + N(ph.Target + 1) + " at (" +
                  N(PhotoSpot(ph.Spot).X) + "," + N(PhotoSpot(ph.Spot).Y) + ") turn " + N(ph.Turn));
  }
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    ComposeFrameSlot(slot);
    const TGameRect o = PhotoOpening(slot);
    Log().AddHint("TGame.FillIconForPhoto frame " + N(slot + 1) + " at (" + N((o.Left + o.Right) / 2) + "," +
                  N((o.Top + o.Bottom) / 2) + ")");
  }
  return true;
}

// "Photo" + n (upright, cut to its frame's opening), its black silhouette and its turned
// copy, made once per game.
void TGame::MakePhotoSurfaces(kav::TKavSurfaceEngine& s, const TPersonType& t, std::int32_t n) {
  TSelectPhoto& ph = Photos[static_cast<std::size_t>(n)];
  const TPhotoFrame& f = PhotoFrames[static_cast<std::size_t>(ph.Frame)];
  const std::string photo = PhotoName(n), black = BlackName(n), temp = TempName(n);
  bool mirrored = false;
  const std::string subject = PhotoSubject(t, n, mirrored);
  s.CreateSurface(photo, ph.Width, ph.Height, "", true, 255);
  s.CreateSurface(black, ph.Width, ph.Height, "", true, 255);
  int bw = 0, bh = 0;
  s.GetSurfaceSize(kBackdrop, bw, bh);
  if (bw > 0) {
    s.Draw(kBackdrop, photo, (ph.Width - bw) / 2, (ph.Height - bh) / 2);
    s.Draw(kBackdrop, black, (ph.Width - bw) / 2, (ph.Height - bh) / 2, 255, 0x404040, 128);
  } else {
    s.FillSurfaceByValue(photo, 160);
    s.FillSurfaceByValue(black, 90);
  }
  int w = 0, h = 0;
  std::string figure = subject;
  if (mirrored && s.GetSurfaceIndex(subject) >= 0) {
    figure = subject + "PhotoMirror";
    if (s.GetSurfaceIndex(figure) < 0 && s.CreateSurfaceAsCopy(figure, subject)) s.FlipHorizontal(figure);
  }
  s.GetSurfaceSize(figure, w, h);
  if (w > 0) {
    // The face fills the photo; a whole figure stands with its head near the top.
    const int x = (ph.Width - w) / 2;
    const int y = n == 0 ? (ph.Height - h) / 2 : std::min(6, ph.Height - h);
    s.Draw(figure, photo, x, y);
    s.Draw(figure, black, x, y, 255, 0x000000, 255);
  }
  const std::string& mask = f.Mask;
  if (!mask.empty() && s.GetSurfaceIndex(mask) >= 0) {
    s.CopyAlphaChannel(mask, photo, 0, 0);
    s.CopyAlphaChannel(mask, black, 0, 0);
  }
  const double turn = ph.Turn * 3.14159265358979 / 180.0;
  const int side = static_cast<int>(std::ceil(std::abs(ph.Width * std::cos(turn)) + std::abs(ph.Height * std::sin(turn)))) + 2;
  const int tall = static_cast<int>(std::ceil(std::abs(ph.Width * std::sin(turn)) + std::abs(ph.Height * std::cos(turn)))) + 2;
  ph.TurnedWidth = side;
  ph.TurnedHeight = tall;
  s.CreateSurface(temp, side, tall, "", true, 0);
  s.RotoZoomSurface(photo, temp, ph.Turn, 1.0, true, true);
}

// The frame in slot `slot` with what lies in it: the silhouette it wants, or the photo
// dropped into it.
void TGame::ComposeFrameSlot(std::int32_t slot) {
  kav::TKavSurfaceEngine* s = Surf();
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  const std::int32_t owner = PhotoForSlot(slot);
  const TPhotoFrame& f = PhotoFrames[static_cast<std::size_t>(Photos[static_cast<std::size_t>(owner)].Frame)];
  const std::string frame = FrameName(slot);
  if (s) {
    s->DeleteSurface(frame);
    s->CreateSurface(frame, std::max(1, f.Width), std::max(1, f.Height), "", true, 0);
    std::string inside = BlackName(owner);
    for (std::size_t n = 0; n < Photos.size(); ++n)
      if (Photos[n].InSlot == slot) inside = PhotoName(static_cast<std::int32_t>(n));
    // Blits blend the colour plane only: the surface's alpha (the frame laid over what
    // lies in its opening) is drawn as white on black and swapped into the alpha plane,
    // then the colours are laid on the frame's own, so its soft edges keep their colour.
    s->Draw(inside, frame, f.Rect.Left, f.Rect.Top, 255, 0xFFFFFF, 255);
    s->Draw(f.Picture, frame, 0, 0, 255, 0xFFFFFF, 255);
    s->SwapAlphaChannel(frame);
    s->DrawFlat(f.Picture, frame, 0, 0);
    s->Draw(inside, frame, f.Rect.Left, f.Rect.Top);
    s->Draw(f.Picture, frame, 0, 0);
  }
  if (!ui) return;
  const std::string label = "WSelectPhoto_LFrame" + N(slot + 1);
  const TGamePoint c = kSlotCentres[slot];
  ui->SetProperty(label, "Picture", frame);
  ui->SetProperty(label, "Left", N(c.X - f.Width / 2));
  ui->SetProperty(label, "Top", N(c.Y - f.Height / 2));
  ui->SetProperty(label, "Width", N(f.Width));
  ui->SetProperty(label, "Height", N(f.Height));
}

void TGame::PhotoMouseDown() {
  if (SelectWindow != "WSelectPhoto" || DraggedPhoto >= 0 || Photos[0].Frame < 0) return;
  if (Services->Ui && Services->Ui->WindowAnimating("WSelectPhoto")) return;
  const TGamePoint m = Services->MousePos ? Services->MousePos() : TGamePoint{MouseX, MouseY};
  for (std::int32_t n = 2; n >= 0; --n) {
    TSelectPhoto& ph = Photos[static_cast<std::size_t>(n)];
    TGamePoint centre;
    if (ph.InSlot >= 0) {
      const TGameRect o = PhotoOpening(ph.InSlot);
      if (!Inside(o, m.X, m.Y)) continue;
      centre = {(o.Left + o.Right) / 2, (o.Top + o.Bottom) / 2};
      const std::int32_t slot = ph.InSlot;
      ph.InSlot = -1;
      ComposeFrameSlot(slot);
    } else {
      centre = PhotoSpot(ph.Spot);
      const TGameRect r{centre.X - ph.TurnedWidth / 2, centre.Y - ph.TurnedHeight / 2,
                        centre.X + ph.TurnedWidth / 2, centre.Y + ph.TurnedHeight / 2};
      if (!Inside(r, m.X, m.Y)) continue;
    }
    DraggedPhoto = n;
    DragGrab = {centre.X - m.X, centre.Y - m.Y};
    PassToWidgets = false;
    PlaySound("Pers_StartDrag");
    return;
  }
}

void TGame::PhotoMouseUp() {
  if (SelectWindow != "WSelectPhoto" || DraggedPhoto < 0) return;
  const TGamePoint m = Services->MousePos ? Services->MousePos() : TGamePoint{MouseX, MouseY};
  TSelectPhoto& ph = Photos[static_cast<std::size_t>(DraggedPhoto)];
  const TGamePoint centre{m.X + DragGrab.X, m.Y + DragGrab.Y};
  for (std::int32_t slot = 0; slot < 3; ++slot) {
    bool taken = false;
    for (const TSelectPhoto& other : Photos) taken = taken || other.InSlot == slot;
    if (taken || !Inside(PhotoOpening(slot), centre.X, centre.Y)) continue;
    ph.InSlot = slot;
    ComposeFrameSlot(slot);
    PlaySound("Pers_EndDrag");
    Log().AddHint("TGame.WSelectPhoto photo " + N(DraggedPhoto + 1) + " in frame " + N(slot + 1));
    break;
  }
  DraggedPhoto = -1;
  PassToWidgets = false;
  bool any = false;
  for (const TSelectPhoto& p : Photos) any = any || p.InSlot >= 0;
  if (Services->Ui) Services->Ui->SetProperty("WSelectPhoto_BOK", "Enabled", any ? "True" : "False");
}

void TGame::DrawPhotos(const std::string& dest) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  for (std::int32_t n = 0; n < 3; ++n) {
    const TSelectPhoto& ph = Photos[static_cast<std::size_t>(n)];
    if (ph.InSlot >= 0 || n == DraggedPhoto || ph.Frame < 0) continue;
    const TGamePoint c = PhotoSpot(ph.Spot);
    s->Draw(TempName(n), dest, c.X - ph.TurnedWidth / 2, c.Y - ph.TurnedHeight / 2);
  }
  if (DraggedPhoto < 0) return;
  const TSelectPhoto& ph = Photos[static_cast<std::size_t>(DraggedPhoto)];
  const TGamePoint m = Services->MousePos ? Services->MousePos() : TGamePoint{MouseX, MouseY};
  s->Draw(PhotoName(DraggedPhoto), dest, m.X + DragGrab.X - ph.Width / 2, m.Y + DragGrab.Y - ph.Height / 2);
}

void TGame::PhotoOk() {
  if (SelectWindow != "WSelectPhoto") return;
  bool any = false;
  for (const TSelectPhoto& p : Photos) any = any || p.InSlot >= 0;
  if (!any) return;
  const bool right = PhotosAllRight();
  // The page with the photos in it shrinks into the station.
  kav::TKavSurfaceEngine* s = Surf();
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (s && ui && SelectZone >= 0) {
    const TGameRect w = ui->WidgetRect("WSelectPhoto");
    s->DeleteSurface(kPhotoWindowShot);
    if (s->GetSurfaceIndex("WindowPhotos.png") >= 0 && s->CreateSurfaceAsCopy(kPhotoWindowShot, "WindowPhotos.png")) {
      for (std::int32_t slot = 0; slot < 3; ++slot) {
        const TPhotoFrame& f =
            PhotoFrames[static_cast<std::size_t>(Photos[static_cast<std::size_t>(PhotoForSlot(slot))].Frame)];
        s->Draw(FrameName(slot), kPhotoWindowShot, kSlotCentres[slot].X - f.Width / 2, kSlotCentres[slot].Y - f.Height / 2);
      }
      const TZones& z = Episod.Zones[static_cast<std::size_t>(SelectZone)];
      const TGamePoint from{(w.Left + w.Right) / 2, (w.Top + w.Bottom) / 2};
      StartFlight("efCloseSelect.xml", "Upper", kPhotoWindowShot, from,
                  {z.PosPicture.X + z.PictureWidth / 2, z.PosPicture.Y + z.PictureHeight / 2}, 300, NowTick());
    }
  }
  SelectResult(right, NowTick());
}
