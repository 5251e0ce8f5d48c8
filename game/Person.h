#pragma once
// One walking figure of the agency: a customer or passer-by (kept in the level's
// customer list), the heroine or the cleaner (embedded in TGame). Times are the
// frame's millisecond clock; 0 means "not running".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/PathSearch.h"
#include "game/ValueParsers.h"
#include "game/ZoneTypes.h"

// Figure indices other code stores: customers are 0.., these two are embedded.
inline constexpr std::int32_t kHeroineIndex = -1;
inline constexpr std::int32_t kCleanerIndex = -2;

// Walking directions (Direction).
enum : std::int32_t { kDirNone = -1, kDirRight = 1, kDirLeft = 2, kDirDown = 3, kDirUp = 4 };

// Figure states: what a figure does when its walk ends.
enum : std::int32_t {
  kStCleanerWaits = 0,   // cleaner at her waiting place
  kStStreet = 1,         // passer-by or departing customer at its street end
  kStEntrance = 2,       // walking to the entrance
  kStHeroineZone = 3,    // heroine at a zone
  kStCashDesk = 4,
  kStExit = 5,           // walking out to the street
  kStIntoZone = 6,
  kStOutOfZone = 7,
  kStLitter = 8,
  kStIdle = 9,           // heroine idle at a place
  kStSeat = 10,
  kStNoSeat = 12,
  kStScript = 18,
  kStTakeBucket = 19,    // heroine at the bucket
  kStBucketBack = 20,    // heroine at the bucket with the bucket
  kStBurgerTray = 21,    // heroine at the burger counter
  kStBurgerServe = 22,   // heroine at the burger counter with a tray
  kStCleanerNext = 91,
};

struct tPerson {
  std::int32_t SelectedItem = 0;
  std::int64_t IdleSince = 0;
  std::int32_t TypeIndex = 0;
  bool Arriving = false;
  std::int64_t BornTime = 0;
  std::int32_t HeartsAtArrival = 0;
  std::int32_t Hearts = 0;
  std::int32_t PatienceSteps = 10;
  std::int64_t LastPatienceTick = 0;
  std::int32_t X = 0, Y = 0;  // the feet: bottom centre of the picture
  tZoneTypes Wish = ztNone;
  tZoneTypes WishBeforeBurger = ztNone;
  bool WaitsForHeroine = false;
  bool AtPlace = false;
  std::array<std::string, 3> ChoiceNames;
  std::vector<tZoneTypes> Visited;
  std::int32_t Graph = 0;  // 0 street, 1 inside (heroine and cleaner: their graph)
  std::int32_t State = kStStreet;
  std::int32_t PendingZone = -1;
  std::int32_t CurrentPoint = -1;
  std::int32_t TargetPoint = -1;
  std::string ArrivalScript;
  bool Walking = false;
  std::int64_t WalkStart = 0;
  std::int32_t ZoneID = -1;
  std::int32_t PendingZoneID = -1;
  std::vector<TPathStep> Path;
  std::int32_t Direction = kDirNone;
  std::int32_t PathLength = 0;
  bool WantsToPay = false;
  std::int64_t ServiceStart = 0;
  std::int32_t ServiceTime = 0;
  std::int32_t Bill = 0;
  bool NoSeat = false;
  std::int64_t NoSeatTime = 0;
  bool IsHeroine = false, CleanerLevel1 = false, CleanerLevel2 = false, CleanerLevel3 = false;
  std::int64_t WorkStart = 0;
  std::string Picture;
  std::int32_t PictureWidth = 0, PictureHeight = 0;
  std::int32_t SelectionScore = 0;  // the quality of the last choice: 0, 50 or 100
  // The choice games: the role wanted (a position in Roles), the role chosen, the
  // small-role action drawn (a position in the type's Actions), the right slot (1..5).
  std::int32_t WantedRole = -1, ChosenRole = -1, ChosenAction = -1, CorrectSlot = -1;
  std::string WishEffect, WishEffectFile;
  std::string EffectList;
  std::string WishIcon;
  TGamePoint HeartsOffset;
  bool Leaving = false;
  std::int32_t AnimFrame = 0;
  std::string LeaveEffect;
  bool VIP = false;
  std::string VipEffect;
  std::int32_t UltimateRow = 0, UltimateStep = 0;
  bool SecondOfPair = false;
  std::string HeartEffect;
  TGamePoint HeartEffectOffset;
  std::string ActionEffect;
  bool HasBucket = false;
  bool CarriesTray = false;
  bool WantsBurger = false;
  std::vector<std::int32_t> BurgerOrder;
  std::string WorkEffect;

  // Bookkeeping of this game: a customer's number in the level ("Men1#3"; 0 for a
  // passer-by), whether a street figure is a passer-by, and whether an embedded
  // figure (the cleaner) takes part in the day at all.
  std::int32_t Serial = 0;
  bool Passerby = false;
  bool Present = false;
  // The next wish was already drawn when the service ended, so stepping out of the
  // zone does not draw it again.
  bool NextWishDrawn = false;
  // The choice was settled while the customer was still inside (film set, preview),
  // so it steps out when its take ends.
  bool ChoiceSettled = false;

  bool IsCleaner() const { return CleanerLevel1 || CleanerLevel2 || CleanerLevel3; }
  // A customer inside the agency that belongs to the zone with that ID (seated, waiting,
  // served or stepping out of it); one that leaves no longer holds it.
  bool HoldsZone(std::int32_t zoneID) const { return !Passerby && !Leaving && Graph == 1 && ZoneID == zoneID; }
};

using tPersonArr = std::vector<tPerson>;
