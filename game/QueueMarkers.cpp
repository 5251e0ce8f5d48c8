// The heroine's plan on screen: a numbered medallion over every station she is sent to,
// in click order, the award for planning ahead, and the bucket she carries.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/TGame.h"

namespace {

constexpr std::int32_t kHeadCashPlaceID = 15;
constexpr std::int32_t kMultiTaskAward = 5;

}  // namespace

// Markers follow JenActions order, and consecutive bucket actions share one number. For example,
// fitting room, bucket, bucket, cash desk gives 1, 2, 2, 3. Actions with an invalid zone are
// skipped without a number.
std::vector<TGame::TQueueMarker> TGame::QueueMarkers() const {
  std::vector<TQueueMarker> markers;
  std::int32_t number = 0;
  bool previousBucket = false;
  const std::int32_t head = GetZoneByID(kHeadCashPlaceID);
  for (const tJenAction& a : JenActions) {
    if (a.Zone < 0 || static_cast<std::size_t>(a.Zone) >= Episod.Zones.size()) continue;
    const TZones& z = Episod.Zones[static_cast<std::size_t>(a.Zone)];
    const bool bucket = z.Type == ztVedro;
    if (!(bucket && previousBucket)) ++number;
    previousBucket = bucket;
    TGamePoint at{z.PosPicture.X + z.CheckPos.X, z.PosPicture.Y + z.CheckPos.Y};
    if (bucket) {
      // A bucket marker sits at the zone picture's right edge, 40 px above its bottom.
      at = {z.PosPicture.X + z.PictureWidth, z.PosPicture.Y + z.PictureHeight - 40};
    } else if (z.Type == ztKassa && z.ID != kHeadCashPlaceID && head >= 0) {
      const TZones& h = Episod.Zones[static_cast<std::size_t>(head)];
      at = {h.PosPicture.X + h.CheckPos.X, h.PosPicture.Y + h.CheckPos.Y};
    } else if (z.Busy && !z.Dirty && z.Type != ztKassa && z.Type != ztBurger) {
      for (const tPerson& p : Pers)
        if (p.HoldsZone(z.ID)) {
          at = {p.X + p.HeartsOffset.X - 25, p.Y + p.HeartsOffset.Y - 27};
          break;
        }
    }
    markers.push_back({number, at});
  }
  return markers;
}

// More than two stations planned at once earns the multi-task award, once a day.
void TGame::CheckMultiTaskAward() {
  if (UltimateMode || (CurrentEpisod == 1 && LevelIndex == 0) || AwardMarks[kMultiTaskAward] != 0) return;
  const std::vector<TQueueMarker> markers = QueueMarkers();
  // The last marker's number counts distinct planned steps. Three or more earns the award.
  if (markers.empty() || markers.back().Number <= 2) return;
  AwardMarks[kMultiTaskAward] = 1;
  GrantAward(kMultiTaskAward);
}

void TGame::DrawJenActionList(const std::string& dest) {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    if (!s) return;
    for (const TQueueMarker& m : QueueMarkers())
      s->Draw("Check" + kav::IntToStr(std::min(m.Number, 9)) + ".png", dest, m.Pos.X, m.Pos.Y);
  } catch (const std::exception&) {
    kav::LogEngine().AddError("TGame.DrawJenActionList (" + dest + ")");
  }
}

void TGame::DrawVedro(const std::string& dest) {
  try {
    kav::TKavSurfaceEngine* s = Surf();
    // BucketState 1 means the heroine carries the bucket and 2 the cleaner. It is drawn 25 px left
    // of the carrier's feet and 50 px above the top of its picture.
    if (!s || (BucketState != 1 && BucketState != 2)) return;
    const tPerson& carrier = BucketState == 1 ? Heroine : Cleaner;
    s->Draw("i_vedro.png", dest, carrier.X - 25, carrier.Y - carrier.PictureHeight - 50);
  } catch (const std::exception&) {
    kav::LogEngine().AddError("TGame.DrawVedro (" + dest + ")");
  }
}
