// Reading one level of the loaded episode into TLevel, and refusing a level that
// cannot be played: wrong parameters, no customer type, no heroine, an agency that
// lacks its doors, seats or cash desk.
#include <cfenv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "game/EpisodeLoading.h"
#include "game/GameServices.h"
#include "game/TGame.h"

namespace {

constexpr std::int32_t kPasserByInterval = 5000;
constexpr const char* kHeroineType = "Rador";
// Hearts and patience of a customer type written without "Patient".
constexpr std::int32_t kDefaultHearts = 6;
constexpr std::int32_t kDefaultPatientKoef = 100;

// Nearest integer, halves to the even neighbour.
double RoundHalfEven(double v) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(saved);
  return r;
}

void ReadLevelAttributes(const kav::TKavXMLTag& tag, TLevel& l) {
  l.Music = AttrText(tag, "Music");
  l.Vip = NameListText(AttrText(tag, "Vip"));
  l.NeedUpgrade = AttrBool(tag, "NeedUpgrade", false);
  l.NotShowShop = AttrBool(tag, "NotShowShop", false);
  l.NewPers = AttrText(tag, "NewPers");
  l.NewZoneInShop = AttrIntLenient(tag, "NewZoneInShop", -1);
  l.AddZones = AttrIntList(tag, "AddZones");
  if (HasAttr(tag, "VipTime")) l.VipTime = AttrInt(tag, "VipTime", l.VipTime);
  l.MiniGame = AttrText(tag, "MiniGame");
  const std::vector<TGamePoint> vip = AttrPointList(tag, "PosVip");
  if (vip.size() >= 1) l.PosVip1 = vip[0];
  if (vip.size() >= 2) l.PosVip2 = vip[1];
}

void ReadLevelParams(const kav::TKavXMLTag& params, TLevel& l) {
  l.LevelTime = AttrInt(params, "LevelTime", 0);
  l.PersDelay = AttrFloat(params, "PersDelay", 3.0);
  l.PGarbage = AttrInt(params, "PGarbage", 0);
  l.PBurger = AttrInt(params, "PBurger", 0);
  l.Prop = AttrText(params, "Prop", kDefaultProp);
  l.PropValues = ParseIntList(l.Prop);
  l.PersWantDialogs = AttrIntList(params, "PersWantDialogs");
  l.Goal = AttrInt(params, "Goal", 0);
  l.ExGoal = AttrInt(params, "ExGoal", 0);
  l.Persons = NameListText(AttrText(params, "Persons"));
}

}  // namespace

void TGame::SetPersDelayBase(std::int32_t fromParams) {
  if (fromParams < 0)
    GameLog(Services).AddWarning("TGame.SetPersDelayBase PersDelay " + std::to_string(fromParams) +
                                 " is negative; " + std::to_string(kDefaultPersDelayBase) + " ms");
  PersDelayBase = fromParams > 0 ? fromParams : kDefaultPersDelayBase;
}

void TGame::FreeLevel() {
  Level.PersonTypes.clear();
  Level.VipTypes.clear();
  Level.VipsSent.clear();
}

bool TGame::LoadLevel(int index) {
  FreeLevel();
  LevelIndex = -1;
  const std::string prefix = "TGame.LoadLevel (" + std::to_string(index) + ")";
  kav::TKavLogEngine& log = GameLog(Services);
  if (index < 0 || index >= LevelCount()) {
    log.AddError(prefix + " Incorrect index");
    return false;
  }
  const std::string missing = MissingEssentials();
  if (!missing.empty()) {
    log.AddError(prefix + " " + Episod.FileName + " lacks " + missing);
    return false;
  }
  if (FindPersTypeByName(kHeroineType) < 0) {
    log.AddError(prefix + " no heroine type " + kHeroineType);
    return false;
  }
  if (!ReadLevel(*Episod.LevelTags[static_cast<std::size_t>(index)], prefix)) return false;
  LevelIndex = index;
  log.AddHint(prefix + " - Done");
  return true;
}

// Reads the level element into a fresh Level (only VipTime carries over) and checks
// what a day needs.
bool TGame::ReadLevel(const kav::TKavXMLTag& tag, const std::string& prefix) {
  kav::TKavLogEngine& log = GameLog(Services);
  TLevel level;
  level.VipTime = Level.VipTime;
  try {
    ReadLevelAttributes(tag, level);
    if (const kav::TKavXMLTag* params = tag.GetTagByName("Params")) ReadLevelParams(*params, level);
  } catch (const std::exception& e) {
    log.AddError(prefix + " " + e.what());
    return false;
  }
  if (level.LevelTime <= 0 || level.Goal < 1 || level.ExGoal < level.Goal) {
    log.AddError(prefix + " Incorrect Params");
    return false;
  }
  Level = std::move(level);
  Level.PersonTypes = ResolvePersTypes(Level.Persons);
  Level.VipTypes = ResolvePersTypes(Level.Vip);
  if (Level.PersonTypes.empty()) {
    log.AddError(prefix + " no customer type");
    return false;
  }
  Level.NewPersType = Level.NewPers.empty() ? -1 : FindPersTypeByName(Level.NewPers);
  for (const std::vector<std::int32_t>* types : {&Level.PersonTypes, &Level.VipTypes})
    for (std::int32_t type : *types) EnsurePatience(type, prefix);
  Level.PasserByInterval = kPasserByInterval;
  Level.ArrivalInterval = ArrivalIntervalOf(Level.PersDelay, prefix);
  return true;
}

// The positions of the types a name list names; names not found are skipped.
std::vector<std::int32_t> TGame::ResolvePersTypes(const std::string& names) const {
  std::vector<std::int32_t> types;
  for (const std::string& name : ParseNameList(names))
    if (const std::int32_t t = FindPersTypeByName(name); t >= 0) types.push_back(t);
  return types;
}

// A customer without hearts would be lost the moment it arrives, and its patience
// step and heart percentage would divide by zero.
void TGame::EnsurePatience(std::int32_t type, const std::string& prefix) {
  TPersonType& t = PersTypes[static_cast<std::size_t>(type)];
  if (t.IconCount > 0 && t.MaxIconCount > 0 && t.PatientKoef > 0) return;
  GameLog(Services).AddWarning(prefix + " " + t.ID + ": no Patient, hearts " + std::to_string(kDefaultHearts) +
                               ", patience " + std::to_string(kDefaultPatientKoef));
  t.IconCount = kDefaultHearts;
  t.MaxIconCount = kDefaultHearts;
  t.PatientKoef = kDefaultPatientKoef;
}

// base × PersDelay, rounded; a delay that is negative or too large for the clock is
// replaced by the default 3.0.
std::int32_t TGame::ArrivalIntervalOf(double persDelay, const std::string& prefix) const {
  double ms = RoundHalfEven(PersDelayBase * persDelay);
  if (!(persDelay >= 0.0) || ms > std::numeric_limits<std::int32_t>::max()) {
    GameLog(Services).AddWarning(prefix + " PersDelay " + std::to_string(persDelay) + " out of range; 3.0");
    ms = RoundHalfEven(PersDelayBase * 3.0);
  }
  return static_cast<std::int32_t>(ms);
}
