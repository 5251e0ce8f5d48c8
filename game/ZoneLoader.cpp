// Reading the zones of an agency (the "Zones" element of an episode, or a saved
// demonstration's own list) and preparing their pictures: flipped copies, the hit
// rectangle, the small shop copy, the litter sizes and the hover outline.
#include <exception>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/EpisodeLoading.h"
#include "game/GameServices.h"
#include "game/PictureCopies.h"
#include "game/TGame.h"

namespace {

// A film set's hit rectangle reaches this far beyond its picture on every side, so a
// click on the crew around the set still counts.
constexpr int kFilmRectGrow = 30;
// The shop shows a zone's picture at this zoom.
constexpr double kSmallZoom = 0.8;

std::uint8_t InShopValue(const kav::TKavXMLTag& tag) {
  if (!HasAttr(tag, "InShop")) return 1;
  const std::string word = AttrText(tag, "InShop");
  if (word == "Black") return 1;
  if (word == "Stars") return 2;
  return 0;
}

void ReadZonePictures(const kav::TKavXMLTag& tag, TZones& z) {
  z.Picture = AttrText(tag, "Picture");
  z.Picture2 = AttrText(tag, "Picture2");
  z.PictureZonaFill = AttrText(tag, "PictureZonaFill");
  z.PictureZonaFill2 = AttrText(tag, "PictureZonaFill2");
  z.PictureAfterPers = AttrText(tag, "PictureAfterPers");
  z.PictureHlamM = AttrText(tag, "PictureHlamM", z.Picture);
  z.PictureHlamW = AttrText(tag, "PictureHlamW", z.PictureHlamM);
  z.PictureFrame = AttrText(tag, "PictureFrame");
  z.PicturePosHlamM = AttrPoint(tag, "PicturePosHlamM");
  z.PicturePosHlamW = AttrPoint(tag, "PicturePosHlamW", z.PicturePosHlamM);
  z.FramePos = AttrPoint(tag, "FramePos");
  z.PictureKassa = AttrText(tag, "PictureKassa");
  z.PictureKassaFrame = AttrText(tag, "PictureKassaFrame");
}

void ReadZonePlaces(const kav::TKavXMLTag& tag, TZones& z) {
  z.PosPicture = AttrPoint(tag, "PosPicture");
  z.PosPersShift = AttrPoint(tag, "PosPersShiftFromButtomCenter");
  z.PosPersShift2 = AttrPoint(tag, "PosPersShiftFromButtomCenter2");
  z.PosJen = AttrInt(tag, "PosJen", -1);
  z.PosPers = AttrInt(tag, "PosPers", -1);
  z.PosPersIn = AttrInt(tag, "PosPersIn", z.PosPers);
  z.PosJenIn = AttrInt(tag, "PosJenIn", z.PosJen);
  z.PosPers2 = AttrInt(tag, "PosPers2", -1);
  z.PosPersIn2 = AttrInt(tag, "PosPersIn2", z.PosPers2);
  z.PointsAfterGo = AttrIntList(tag, "PointsAfterGo");
  z.PointsBuzy = AttrIntList(tag, "PointsBuzy");
  z.PaketsPos = AttrPointList(tag, "PaketsPos");
  z.PosKassa = AttrPoint(tag, "PosKassa");
  z.CheckPos = AttrPoint(tag, "CheckPos");
  z.KameraPos = AttrPoint(tag, "KameraPos");
  z.ShiftStars = AttrPoint(tag, "ShiftStars");
  z.EffInZonePos = AttrPoint(tag, "EffInZonePos");
}

TZones ReadZone(const kav::TKavXMLTag& tag, std::size_t position) {
  TZones z;
  z.ID = AttrInt(tag, "ID", 0);
  z.Type = ZoneTypeFromWord(AttrText(tag, "Type"));
  z.UU = AttrInt(tag, "UU", 0);
  z.DrawBlackIndex = AttrInt(tag, "DrawBlackIndex", 0);
  ReadZonePictures(tag, z);
  ReadZonePlaces(tag, z);
  z.Flip = AttrBool(tag, "Flip", false);
  z.Rect = AttrRect(tag, "Rect");
  z.Money = AttrInt(tag, "Money", 0);
  z.PersInZoneTime = AttrInt(tag, "PersInZoneTime", 6000);
  z.PersInZoneTime2 = AttrInt(tag, "PersInZoneTime2", z.PersInZoneTime);
  z.AfterZone = AttrIntList(tag, "AfterZone");
  z.UnVisibleIfZone = AttrIntList(tag, "UnVisibleIfZone");
  z.Buy = AttrBool(tag, "Buy", false);
  z.NoTimeEscape = AttrBool(tag, "NoTimeEscape", false);
  z.ShopCaption = AttrText(tag, "ShopCaption");
  z.TwoPers = AttrBool(tag, "TwoPers", false);
  z.InShop = InShopValue(tag);
  z.DrawFrameOnMouseOver = AttrBool(tag, "DrawFrameOnMouseOver", false);
  z.VIP = AttrBool(tag, "VIP", false);
  z.Level = AttrInt(tag, "Level", 0);
  z.NewCaption = AttrText(tag, "NewCaption");
  z.EffInZone = AttrText(tag, "EffInZone");
  z.EffInZoneName = "EffInZone" + std::to_string(position);
  z.EffectList = "ZonesEffectList_" + std::to_string(position);
  return z;
}

// "Flip" + name as a mirrored copy of the loaded picture (made anew each time, so a
// stale copy never survives); returns the name to use, or the name itself when the
// picture is absent.
std::string FlippedCopy(const TGameServices* services, const std::string& name) {
  if (name.empty() || GamePictureSize(services, name).X == 0) return name;
  const std::string flipped = "Flip" + name;
  services->Surfaces->DeleteSurface(flipped);
  return MakeFlippedCopy(*services->Surfaces, name, flipped) ? flipped : name;
}

}  // namespace

// ---- The zone list ----------------------------------------------------------------------

void TGame::LoadZonesFromTag(const kav::TKavXMLTag& element, tZonesArr& target, bool computeStandPoints,
                             TGraph* inGraph) {
  const std::size_t first = target.size();
  try {
    for (const auto& child : element.Tags) {
      TZones zone = ReadZone(*child, target.size());
      PrepareZonePictures(zone);
      target.push_back(std::move(zone));
    }
  } catch (const std::exception& e) {
    GameLog(Services).AddError("TGame.LoadZonesFromTag (zone " + std::to_string(target.size()) + ") " + e.what());
  }
  // Second pass: a zone may name zones written after it in the file.
  for (std::size_t i = first; i < target.size(); ++i) FinishZone(target, i);
  if (computeStandPoints) SetStandPoints(target, inGraph);
}

// Steps of the zone's own pictures, in this order: the picture (flipped), the hit
// rectangle, the small shop copy, the other pictures, the litter sizes.
void TGame::PrepareZonePictures(TZones& z) {
  if (!z.Picture.empty()) {
    const std::string original = z.Picture;
    LoadGamePicture(Services, z.Picture);
    if (z.Flip) z.Picture = FlippedCopy(Services, z.Picture);
    const TGamePoint size = GamePictureSize(Services, z.Picture);
    z.PictureWidth = size.X;
    z.PictureHeight = size.Y;
    if (size.X > 0) z.Rect = {z.PosPicture.X, z.PosPicture.Y, z.PosPicture.X + size.X, z.PosPicture.Y + size.Y};
    if (z.Type == ztFootWears)
      z.Rect = {z.Rect.Left - kFilmRectGrow, z.Rect.Top - kFilmRectGrow, z.Rect.Right + kFilmRectGrow,
                z.Rect.Bottom + kFilmRectGrow};
    z.SmallPicture = "S_" + z.Picture;
    if (Services && Services->Surfaces) MakeZoomedCopy(*Services->Surfaces, z.Picture, z.SmallPicture, kSmallZoom);
    // The occupied picture defaults to the zone's picture as it is shown.
    if (z.PictureZonaFill.empty()) z.PictureZonaFill = z.Picture;
    if (z.PictureHlamM == original) z.PictureHlamM = z.Picture;
    if (z.PictureHlamW == original) z.PictureHlamW = z.Picture;
  }
  for (std::string* name : {&z.Picture2, &z.PictureZonaFill, &z.PictureAfterPers, &z.PictureZonaFill2,
                            &z.PictureFrame, &z.PictureHlamM, &z.PictureHlamW, &z.PictureKassa,
                            &z.PictureKassaFrame})
    LoadGamePicture(Services, *name);
  // A mirrored station mirrors every picture of the station itself, so that it does
  // not turn round when a customer takes it or the mouse passes over it; litter and
  // the till are drawn at their own places and stay as they are.
  if (z.Flip)
    for (std::string* name : {&z.Picture2, &z.PictureZonaFill, &z.PictureAfterPers, &z.PictureZonaFill2,
                              &z.PictureFrame})
      if (*name != z.Picture) *name = FlippedCopy(Services, *name);
  z.HlamMSize = GamePictureSize(Services, z.PictureHlamM);
  z.HlamWSize = GamePictureSize(Services, z.PictureHlamW);
}

// What needs the whole list or the catalogues: zone references, the price, the shop
// caption and the hover outline.
void TGame::FinishZone(tZonesArr& zones, std::size_t position) {
  TZones& z = zones[position];
  auto resolve = [&](const std::vector<std::int32_t>& ids) {
    std::vector<std::int32_t> positions;
    for (std::int32_t id : ids) {
      std::int32_t found = -1;
      for (std::size_t i = 0; i < zones.size() && found < 0; ++i)
        if (zones[i].ID == id) found = static_cast<std::int32_t>(i);
      positions.push_back(found);
    }
    return positions;
  };
  z.AfterZonePos = resolve(z.AfterZone);
  z.UnVisibleIfZonePos = resolve(z.UnVisibleIfZone);
  if (z.Buy) z.Price = FindPriceByZoneID(z.ID);
  if (!z.ShopCaption.empty() && Services && Services->Ui && !Services->Ui->HasObject(z.ShopCaption))
    GameLog(Services).AddWarning("LoadZones Zobes[" + std::to_string(position) + "] (" + z.Picture +
                                 ") not found ShopCaption =" + z.ShopCaption);
  if (z.DrawFrameOnMouseOver && Services && Services->Surfaces) MakeOutline(*Services->Surfaces, z.Picture);
}
