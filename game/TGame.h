#pragma once
// The gameplay object. It holds the screen state, the screen fade that the main loop
// applies every frame, and the level's clock with its pause.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/Catalogue.h"
#include "game/Episode.h"
#include "game/TGameState.h"

struct TGameServices;

class TGame {
 public:
  using Tick = std::int64_t;

  TGameState State = TGameState::Title;
  TGameState PrevState = TGameState::Title;

  // Screen fade, read by the main loop every frame (ticks in ms; 0 = none).
  Tick FadeOutStart = 0;
  Tick FadeOutEnd = 0;
  Tick FadeInStart = 0;
  Tick FadeInEnd = 0;
  bool FadeInPending = false;

  // Set before a mouse press goes to the state handler; a handler clears it to keep
  // the press away from the widgets.
  bool PassToWidgets = false;

  // The discount token of the shop is being carried with the mouse.
  bool DiscountCarried = false;

  // Deadline after which the customer marked for removal leaves (0 = none).
  Tick RemovePersDeadline = 0;

  // Level clock: a pause shifts every stored level time by its length.
  Tick LevelStart = 0;
  bool Paused = false;
  Tick PauseStart = 0;

  // The current player's profile values, copied from the players holder by LoadPlayer
  // and back by SavePlayer. The name is UTF-8; empty when no player is current.
  std::string PlayerName;
  std::int32_t PlayerId = 0;
  std::int32_t CurrentEpisod = 1;
  std::int32_t CurrentLevel = 0;
  std::int32_t CurrentCoins = 0;
  std::int32_t TotalCoins = 0;
  std::int32_t VipCount = 0;
  std::int32_t Discount = 0;
  std::int32_t Loss = 0;
  std::int32_t Trays = 1;
  bool UltimateMode = false;
  std::vector<std::int32_t> Upgrades;
  std::vector<std::int32_t> Caps;
  std::vector<std::int32_t> MG;

  // The frame's services (not owned), set once by the main form before anything is
  // loaded; tests set their own.
  TGameServices* Services = nullptr;

  // ---- Catalogues: read once at start-up ------------------------------------------
  // (game/CatalogueLoaders.cpp, game/PersonLoader.cpp, game/PersPicture.cpp,
  // game/UltimatePers.cpp; the records in game/Catalogue.h)

  static constexpr const char* kCatalogueFolder = "Data/XMLS/";  // under the game folder

  std::vector<TPersonType> PersTypes;            // "Pers.xml"; type 0 is the heroine
  std::vector<TFilm> Films;                      // "Films.xml"
  std::vector<TRole> Roles;                      // "Roles.xml"
  std::vector<TIcon> Icons;                      // "Icons.xml"
  std::vector<std::int32_t> RolelessIcons;       // positions in Icons whose role is unknown
  std::vector<TCup> Cups;                        // "Cups.xml", one per award
  std::vector<TZonePrice> ZonesPrices;           // "ZonesPrices.xml"
  std::vector<TBurgerItem> Burgers;              // "Burgers.xml"
  std::vector<TPhotoFrame> PhotoFrames;          // "Frames.xml"
  std::vector<TSkill> Skills;                    // "Skills.xml"
  std::vector<TEpisodeServices> ZonesInShop;     // "Zones.xml", episode 1 first
  std::vector<TMapPoint> MapPoints;              // "MapPoints.xml", episode 1 first
  std::vector<TUltimatePers> UltimatePers;       // "PersUltimate.txt"

  // Every catalogue from kCatalogueFolder, in the order they refer to each other
  // (roles to films, icons to roles, episodes later to prices), then the pictures.
  void LoadCatalogues();

  // Each replaces its list by what the file holds; true when the whole file was read.
  // A strict value that fails ends the file; the entries before it stay.
  bool LoadPersons(const std::string& fileName, const std::string& folder);
  bool LoadFilm(const std::string& fileName, const std::string& folder);
  bool LoadRole(const std::string& fileName, const std::string& folder);
  bool LoadIcon(const std::string& fileName, const std::string& folder);
  bool LoadCups(const std::string& fileName, const std::string& folder);
  bool LoadZonesPrices(const std::string& fileName, const std::string& folder);
  bool LoadBurgers(const std::string& fileName, const std::string& folder);
  bool LoadFrames(const std::string& fileName, const std::string& folder);
  bool LoadSkills(const std::string& fileName, const std::string& folder);
  bool LoadZonesInShop(const std::string& fileName, const std::string& folder);
  bool LoadMapPoints(const std::string& fileName, const std::string& folder);
  // "PersUltimate.txt": one wish plan per line, digits at positions 1, 3 and 5; false
  // when the file is missing or a line had to be skipped.
  bool LoadUltimatePers(const std::string& folder = kCatalogueFolder);
  // The same readers over a text already read (fileName and folder name it in the log).
  enum class TCatalogue { Persons, Films, Roles, Icons, Cups, ZonesPrices, Burgers, Frames, Skills, ZonesInShop,
                          MapPoints };
  bool LoadCatalogueText(TCatalogue which, const std::string& fileName, const std::string& folder,
                         std::string_view text);
  bool LoadUltimatePersText(std::string_view text);

  // The pictures of one customer type: walk frames ("_L" made from "_R" when absent),
  // face, standing picture, its outline, the nine animations.
  void LoadPersPicture(std::int32_t typePosition);
  // The picture files a type needs (walk frames but the "_L" ones, which are made when
  // absent; face, standing picture, animations), e.g. for the content check.
  std::vector<std::string> PersPictureFiles(std::int32_t typePosition) const;
  // Loads (or makes) every gameplay picture that is not yet a surface.
  void ReLoadSurf();
  // The gameplay's own pictures: the fixed ones and every catalogue picture.
  std::vector<TGameplayPicture> GameplayPictures() const;

  // Look-ups: a position, or -1.
  std::int32_t FindPersTypeByName(std::string_view id) const;
  std::int32_t FindFilmByID(std::int32_t id) const;
  std::int32_t FindRoleByID(std::int32_t id) const;
  std::int32_t FindIconByRoleID(std::int32_t roleId) const;
  std::int32_t FindIconByName(std::string_view name) const;
  // The Value of the last price row of the zone; 0 (logged) when there is none.
  std::int32_t FindPriceByZoneID(std::int32_t zoneId) const;

  struct TCatalogueEntry;  // the entry being read (game/CatalogueEntry.h)

 private:
  using TEntryReader = void (TGame::*)(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  bool ReadCatalogue(TCatalogue which, const std::string& fileName, const std::string& folder,
                     const std::string_view* text);
  bool ReadCatalogueEntries(TCatalogue which, const std::string& fileName, const std::string& folder,
                            std::string_view bytes);
  TEntryReader StartCatalogue(TCatalogue which);
  void FinishCatalogue(TCatalogue which);
  void ReadPerson(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadFilm(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadRole(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadIcon(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadCup(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadZonePrice(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadBurger(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadPhotoFrame(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadSkill(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadEpisodeServices(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void ReadMapPoint(const kav::TKavXMLTag& entry, const TCatalogueEntry& where);
  void LoadPersWalk(TPersonType& t, const std::string& base);

 public:
  // ---- end of catalogues

  // ---- Episode and level: read when an episode is entered ---------------------------
  // (game/EpisodeLoader.cpp, game/LevelLoader.cpp, game/ZoneOwnership.cpp)

  TEpisode Episod;               // the loaded episode; FileName empty when none
  TLevel Level;                  // the loaded level
  std::int32_t LevelIndex = -1;  // its index in the episode; -1 when none
  // Base of a level's arrival interval in ms: "PersDelay" of GameParams.xml, set by
  // the frame through SetPersDelayBase.
  std::int32_t PersDelayBase = kDefaultPersDelayBase;

  // 0 means the default 7000 ms; a negative value is treated like 0, with a warning.
  void SetPersDelayBase(std::int32_t fromParams);
  // Reads an episode file into a fresh record and swaps it in only when the file was
  // read; on failure the previous episode stays and false is returned.
  bool LoadEpisod(const std::string& fileName, const std::string& folder = kEpisodeFolder);
  // The same for the file's text, already read (fileName and folder name it in the log).
  bool LoadEpisodFromText(const std::string& fileName, const std::string& folder, std::string_view text);
  // Reads every child of `element` as a zone and appends it to `target`; pictures are
  // loaded, AfterZone and UnVisibleIfZone resolved within `target`. With
  // computeStandPoints the stand points of owned zones are rewritten in `inGraph`
  // (the loaded episode's inside graph when null).
  void LoadZonesFromTag(const kav::TKavXMLTag& element, tZonesArr& target, bool computeStandPoints,
                        TGraph* inGraph = nullptr);
  // Reads level `index` (0-based) of the episode into Level; false (with one log line)
  // when it does not exist, is damaged, or the episode lacks what a day needs.
  bool LoadLevel(int index);
  void FreeEpisod();
  void FreeLevel();
  // The number of level elements of the loaded episode.
  int LevelCount() const { return static_cast<int>(Episod.LevelTags.size()); }
  // Position of the first zone with that ID in the loaded episode, or -1.
  std::int32_t GetZoneByID(std::int32_t id) const;
  // What the loaded episode lacks for a day to be played ("" when nothing).
  std::string MissingEssentials() const;

  // Ownership of zones (the profile's Upgrades) and their presence in a level.
  // True when the zone at `position` exists in the coming level.
  bool IsZonePresent(std::size_t position) const;
  // Sets every zone's Present flag (at level start).
  void SetZonesPresent();
  // A new game: the owned list becomes the episode's StartZones.
  void SetStartShopUpgrade();
  // Level 0 of an episode: its StartZones not yet owned are appended.
  void AddStartZones();
  // Owned zones with a stand shift: their customer stand point goes to the bottom
  // centre of the picture plus the shift (in `inGraph`; the episode's when null).
  void SetStandPoints(tZonesArr& zones, TGraph* inGraph = nullptr);
  bool OwnsZone(std::int32_t id) const;

 private:
  // Parts of the episode and level readers.
  void ReadEpisode(const kav::TKavXMLTag& root, TEpisode& e);
  void LoadEpisodePictures(TEpisode& e);
  void ReadFilms(const kav::TKavXMLTag& films, TEpisode& e);
  void LoadFilmEffectFromTag(const kav::TKavXMLTag& tag, TFilmEffect& f);
  void LoadPicturesFromTag(const kav::TKavXMLTag& list, std::vector<TDecoration>& target);
  void CheckEffectsLoaded(const TEpisode& e) const;
  void PrepareZonePictures(TZones& z);
  void FinishZone(tZonesArr& zones, std::size_t position);
  bool ReadLevel(const kav::TKavXMLTag& tag, const std::string& prefix);
  std::vector<std::int32_t> ResolvePersTypes(const std::string& names) const;
  void EnsurePatience(std::int32_t type, const std::string& prefix);
  std::int32_t ArrivalIntervalOf(double persDelay, const std::string& prefix) const;

 public:
  // ---- end of episode and level

  void StopTimers(Tick now);
  void ReInitTimers(Tick now);
  // Removes the customer whose removal deadline has passed.
  void RemovePendingCustomer();
};
