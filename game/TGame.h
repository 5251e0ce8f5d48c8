#pragma once
// The gameplay object. It holds the screen state, the screen fade that the main loop
// applies every frame, and the level's clock with its pause.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/Catalogue.h"
#include "game/Episode.h"
#include "game/PathSearch.h"
#include "game/Person.h"
#include "engine/ui/KavInterfaceTypes.h"
#include "game/TGameState.h"
#include "scores/HighScores.h"

struct TGameServices;
class IGameInterface;
class TStoryHost;
namespace scores {
struct TScoreAnswer;
}
namespace kav {
class TKavSurfaceEngine;
class TDialog;
enum class TDialogPrevState;
}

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
  // The frame dips to black from `now`: 700 ms out, then 700 ms back in.
  void ShowMrak(Tick now);

  // Set before a mouse press or a key goes to the state handler; a handler clears it
  // to keep the press or the key away from the widgets.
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
  std::vector<std::int32_t> PlayerSkills;  // "Skills": one flag per skill 0..10
  std::vector<std::int32_t> LevelMarks;    // "Levels": (episode - 1) * 7 + level, 1 = won at the expert goal
  std::int32_t PersCount = 0;              // customers served in all
  std::int32_t ShowInHighScores = 1;       // the running total is listed in the local table
  std::int32_t Submit = 0;                 // the running total was sent to the score server
  std::int32_t WinGame = 0;                // the story has been won once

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
  void FinishBurgers();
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

  // ---- The working day: level start, tick, pause ------------------------------------
  // (game/LevelStart.cpp, game/GameTick.cpp, game/Pause.cpp, game/BeforePlay.cpp)

  // Level counters of the day's result.
  std::int32_t Served = 0;
  std::int32_t LevelMoney = 0;
  std::int32_t LevelVips = 0;
  std::int32_t Tips = 0;
  std::array<std::int32_t, 6> HeartHistogram{};  // customers paid with min(5, hearts)
  std::int32_t HappyCount = 0, MediumCount = 0, UnhappyCount = 0;
  std::int32_t GoneCount = 0;                     // customers lost
  std::array<std::int32_t, 9> AwardMarks{};       // -1: the award cannot be earned today
  std::int32_t Ending = 0;
  Tick CompleteAt = 0;
  Tick LoseAt = 0;
  bool ExGoalPending = false;
  std::int32_t ProgressWidth = 0;

  // The day's clock. LevelTime stays as read; DayLength is the day with the player's
  // extension (ms).
  Tick TimeLeft = 0;
  std::int32_t DayLength = 0;
  bool DayStarted = false;   // the heroine has entered: the menu is allowed
  bool OpeningDone = false;  // she reached her place: input is allowed
  bool Closed = true;        // no customers come in
  std::int32_t TutorialStep = kNoTutorial;
  static constexpr std::int32_t kNoTutorial = 100000;
  bool EndOfDayLogged = false;
  std::string ClockPicture;  // the clock picture last shown

  // Arrivals.
  Tick LastSpawn = 0, LastCustomer = 0, ForcedArrival = 0;
  std::int32_t ArrivalCount = 0;    // customers sent in today
  bool NewPersSent = false;         // the level's new type has come
  std::int32_t CustomerSerial = 0;  // last serial number given

  // The heroine's timers and her current customer and zone (-1 = none).
  Tick HeroineBusyUntil = 0, CameraTimer = 0, SelectionRequest = 0, BurgerRequest = 0;
  std::int32_t HeroineCustomer = -1, HeroineZone = -1;
  std::array<std::int32_t, 3> Held{-1, -1, -1};  // customers held by the player
  std::int32_t SelectionCustomer = -1;

  // Doors: the opening cycle, who opened it, and how far the leaves are open (0..1).
  Tick DoorOpenStart = 0, DoorCloseStart = 0;
  std::vector<std::int32_t> DoorUsers;
  double DoorOpening = 0.0;
  Tick DoorTick = 0;  // when the opening was last moved
  // Lift.
  Tick LiftStart = 0;
  std::int32_t LiftDoor = 100;
  // Ceiling lights: switch-on times and flags.
  std::array<Tick, 4> LightTimes{};
  std::array<bool, 4> LightsOn{};

  // The figures.
  tPersonArr Pers;  // customers and passers-by
  tPerson Heroine;
  tPerson Cleaner;
  std::vector<std::int32_t> CleanerTargets;
  std::int32_t BucketState = 0;
  TPathCache PathCache;
  // The mouse as the play screen last saw it.
  std::int32_t MouseX = 0, MouseY = 0;

  // The frame's clock (0 without services).
  Tick NowTick() const;
  kav::TKavSurfaceEngine* Surf() const;
  void PlaySound(const std::string& event, int delayMs = 0) const;
  // The effect list emptied: deleted when it is there, and made again.
  void RecreateEffectList(const std::string& list);
  // The gameplay's own generator: 0..n-1.
  int GameRandom(int n) const;

  // Prepares the loaded level and opens the window before play (or starts play).
  bool StartLevel();
  // The day in ms: LevelTime seconds lengthened by loss percent, rounded to seconds
  // (halves to even).
  static std::int32_t DayLengthFor(std::int32_t levelTime, std::int32_t loss);
  std::int32_t UltimateStage = 0;
  // The windows before play and their buttons (game/BeforePlay.cpp).
  void OpenWindowBeforePlay(Tick now);
  void OpenBeforeMovie();
  void OpenBeforeLevel();
  void WBeforeMoviePlay();
  void WBeforeLevelOk();
  void WAboutCustomerOk();
  void WNewFeatureOk();
  // The menu button and Escape in play: pause and the game menu.
  void MenuButton();
  // Play begins: the clock runs from now.
  void BeginPlay();
  // Frees what the level made: figures, effect lists.
  void EndLevel();
  void DrawLevelBackGround();
  void TickGame(Tick now);
  // A frame of play (also under a choice window): the level's effect lists, then TickGame.
  void TickLevelFrame(Tick now);
  void TickFilmEffects(Tick now);
  void CheckEndLevel(Tick now);
  void DrawProgress(const std::string& target);
  void CreateStarsSurf();
  // Width of the Ultimate progress bar for the customers served (0 when none is shown).
  std::int32_t StarsWidth() const;
  // The clock picture index for TimeLeft (1..11; 11 only when Closed).
  std::int32_t ClockIndex() const;
  // The level's effect lists.
  // ("SelectBurger": the snack bar's flying ingredients, drawn over its window.)
  static constexpr const char* kLevelEffectLists[] = {"Basic", "Coins", "High", "Upper", "SelectBurger"};
  void CreateLevelEffectLists();
  void DeleteLevelEffectLists();

  void StopTimers(Tick now);
  void ReInitTimers(Tick now);
  // Removes the customer whose removal deadline has passed.
  void RemovePendingCustomer();

  // Parts of the level start.
  void ResetLevelCounters();
  void CheckAward7Places();
  void SetPanelLabels();
  void LoadLevelPersPictures();
  void StartFilmEffects(Tick now);
  void FreeFigures();
  void ShowAboutCustomer(IGameInterface& ui);
  bool ShowNewFeature(IGameInterface& ui);
  // "WNewFeature" over the open windows with the zone at `position`; false when there
  // is no such zone.
  bool ShowFeature(IGameInterface& ui, std::size_t position);

  // ---- Figures: walking, customers, heroine, doors, lift -----------------------------
  // (game/Walking.cpp, game/Customers.cpp, game/Wishes.cpp, game/Heroine.cpp,
  // game/DoorsAndLift.cpp)

  // The figure by index: customers 0.., the heroine -1, the cleaner -2; nullptr else.
  tPerson* PersByIndex(std::int32_t index);
  // "Men1#3", "Girl2" (passer-by), "heroine", "cleaner".
  std::string PersName(std::int32_t index);
  // The graph a figure walks on now.
  const TGraph& GraphOf(const tPerson& p) const;
  bool GetPathGo(std::vector<TPathStep>& path, std::int32_t& length, const TGraph& graph,
                 const std::vector<std::int32_t>& mustPass, std::int32_t from, std::int32_t to);
  void MovePers(tPerson& p, std::int32_t fromPoint, Tick delay, const std::string& script,
                const std::vector<std::int32_t>& mustPass, std::int32_t state, std::int32_t graph,
                std::int32_t zoneID, std::int32_t toPoint);
  void WillMovePers(tPerson& p, std::int32_t fromPoint, const std::string& script,
                    const std::vector<std::int32_t>& mustPass, std::int32_t zonePosition, Tick delay,
                    std::int32_t state, std::int32_t graph, std::int32_t zoneID, std::int32_t toPoint);
  void SetPersPos(tPerson& p, std::int32_t index, Tick now);
  void RequestDoorOnTheWay(const tPerson& p, std::int32_t index, double d, Tick now);
  void SetStandingPicture(tPerson& p, Tick now);
  // Frame `frame` (taken modulo the count) of an animation, or the type's standing
  // picture when there is no animation.
  static void ShowAnimationFrame(tPerson& p, const TPersonType& t, const AnimePictures* anim, std::int64_t frame);
  void DeletePers(std::int32_t index);
  // Draw order: customers, zones, heroine, cleaner by key.
  struct TSortEntry {
    enum class TKind : std::uint8_t { Customer, Zone, Heroine, Cleaner } Kind = TKind::Customer;
    std::int32_t Index = 0;
    std::int32_t Key = 0;
  };
  std::vector<TSortEntry> SortPersByY;
  void CreateSortPersByY();
  // Exchange sort (equal keys keep the order it leaves them in).
  static void SortByKey(std::vector<TSortEntry>& list);

  void AddNewPersOut(Tick now);
  std::int32_t DrawWeighted(const std::vector<std::int64_t>& weights);
  void GeneratePersTabl(tPerson& p, bool first);
  void TickPers(Tick now);
  void ArriveCustomer(tPerson& p, std::int32_t index, Tick now);
  void LoseCustomer(tPerson& p, std::int32_t index, Tick now);
  void TickCustomer(tPerson& p, std::int32_t index, Tick now);
  void TickPatience(tPerson& p, std::int32_t index, Tick now);
  // The resource of the pictogram effects that names the icon they show.
  static constexpr const char* kPictogramResource = "Picture";
  void SetWishPictogram(tPerson& p, std::int32_t index, Tick now);
  void RemoveWishPictogram(tPerson& p);
  // A heart effect (`file`, named `name`) over the customer's hearts at heart place
  // `slot`, starting at `start`; it becomes the customer's HeartEffect.
  void ShowHeartEffect(tPerson& p, const std::string& file, const std::string& name, Tick start, std::int32_t slot);
  std::int32_t EntranceZone() const;  // the last street-side entrance zone, or -1
  std::int32_t ExitZone() const;      // the first inside exit zone, or -1

  void PlaceHeroineAtStart(Tick now);
  void PlaceCleanerAtStart(Tick now);
  void TickHeroine(Tick now);
  void ArriveHeroine(tPerson& p, Tick now);
  void ArriveCleaner(tPerson& p, Tick now);
  void SetHeroinePicture(tPerson& p, Tick now);
  void OpenDoor(std::int32_t index, Tick now);
  void TickDoorsAndLift(Tick now);
  static std::int32_t LiftDoorAt(Tick sinceStart);
  void TickLights(Tick now);

  // ---- Serving: the player's hands, the heroine's queue, service and payment -------
  // (game/PlayInput.cpp, game/Combos.cpp, game/ActionQueue.cpp, game/Service.cpp,
  // game/CashDesk.cpp, game/Cleaning.cpp, game/QueueMarkers.cpp)

  // One entry of the heroine's queue: where the player clicked and the zone position.
  struct tJenAction {
    std::int32_t X = 0, Y = 0;
    std::int32_t Zone = -1;
  };
  using tJenActionList = std::vector<tJenAction>;
  tJenActionList JenActions;  // entry 0 is her current target
  static constexpr std::int32_t kBucketZoneID = 251;
  tZoneTypes AllowedType = ztAny;  // where the carried group may be put down
  bool PressSeen = false;          // set by a release; cleared by every left press
  std::int32_t FilmCount = 0, PhotoCount = 0;
  bool HeroineStopped = false;     // she was stopped on her way: set off from the nearest point
  std::string FotoEffect;          // the camera flash running in "Coins"

  // Hit rectangles of a customer: its standing picture where it stands, and the box of
  // its hearts; the carried picture at the pointer and its middle third.
  TGameRect PictureRect(const tPerson& p) const;
  TGameRect HeartsBox(const tPerson& p) const;
  void GetPersonRect(std::int32_t index, TGameRect& full, TGameRect& inner) const;
  // Where a figure is drawn: at the pointer while carried, else where it stands.
  TGamePoint DrawPosition(const tPerson& p, std::int32_t index) const;
  bool IsHeld(std::int32_t index) const;
  // While a customer is carried the frame shows "CursorDrag.png", lifted by half the
  // carried picture's height.
  bool DragCursor() const { return Held[0] >= 0; }
  std::int32_t DragCursorOffsetY() const;
  bool CanTakePerson(std::int32_t index) const;
  bool CanClickOnPerson(std::int32_t index) const;
  bool CanDropPerson(std::int32_t zone, std::int32_t index) const;
  // A zone accepts the customer: free (or a pair zone with its second place free), of
  // the customer's wish, and a VIP zone only for a VIP.
  bool ZoneAccepts(std::int32_t zone, const tPerson& p) const;
  // The nearest zone of `zone`'s type a further customer of a group may go to, or -1.
  std::int32_t GetZoneNear(std::int32_t zone, std::int32_t exclude, bool vip, bool checkVip) const;
  // Customers that belong to a zone (seated, waiting, served or stepping out of it).
  std::int32_t CustomersAtZone(std::int32_t zone) const;
  // The zone is free, or only `p` holds it (a customer back on the station it just left).
  bool ZoneFreeFor(std::int32_t zone, const tPerson* p) const;
  // The zone has litter nobody sweeps yet, and whoever holds it only stands in front of
  // it waiting to be moved on, so it can be swept.
  bool ZoneCleanable(std::int32_t zone) const;
  // The input handlers of the play screen.
  void LeftMouseDownInGame();
  void LeftUpInGame();
  void RightMouseDownInGame();
  void MouseMoveInGame();
  void KeyDownInGame(int key);
  void TakePerson(std::int32_t index, Tick now);
  bool DropHeld(Tick now);
  // Puts customer `index` down on zone `zone`; `delay` is its sound's delay.
  void PlaceOnZone(std::int32_t index, std::int32_t zone, std::int32_t soundDelay, Tick now);
  void ReleaseHeld();
  void StartSparkleFrames(Tick now);
  void RemoveSparkleFrames();
  void GainHearts(tPerson& p, std::int32_t n) const;
  void CheckAllStationsBusy();
  void StartCombo(const std::vector<std::int32_t>& group, Tick now);
  // The heroine's queue: appends a clicked zone (false when it is already queued).
  bool QueueZone(std::int32_t zone, Tick now);
  bool QueueHolds(std::int32_t zone) const;
  // Sends her to the first entry unless she walks, works or waits at a film set.
  void SendHeroineIfFree();
  void ActionJen(std::int32_t zone);
  void ContinueQueue();
  void RemoveQueueEntry(std::int32_t zone);
  void ArriveHeroineAtZone(tPerson& h, Tick now);
  void ArriveHeroineAtBucket(tPerson& h, Tick now);
  void ServeCustomer(std::int32_t customer, std::int32_t zone, Tick now);
  // The customer at a zone who waits for the heroine (-1 when nobody waits).
  std::int32_t WaitingCustomerAt(std::int32_t zone) const;
  std::int32_t ActingCustomerAt(std::int32_t zone) const;
  bool HeroineStandsAt(std::int32_t zone) const;
  bool HeroineAtCashDesk() const;
  std::int32_t GetZoneForKamera(const TGamePoint& camera) const;
  // The numbered markers of the queue: picture and place.
  struct TQueueMarker {
    std::int32_t Number = 0;
    TGamePoint Pos;
  };
  std::vector<TQueueMarker> QueueMarkers() const;
  void CheckMultiTaskAward();
  void DrawJenActionList(const std::string& dest);
  void DrawVedro(const std::string& dest);

  // Service inside a zone and its choice.
  void SelectResultNeutral(std::int32_t customer, std::int32_t zone, Tick now);
  void ArriveInZone(tPerson& p, std::int32_t index, Tick now);
  void ArriveOutOfZone(tPerson& p, std::int32_t index, Tick now);
  void EndService(tPerson& p, std::int32_t index, Tick now);
  void WalkIntoZone(tPerson& p, const TZones& z);
  void StepOutOfZone(tPerson& p, const TZones& z);
  void FreeZoneOf(const tPerson& p, std::int32_t index);
  // The cash desk: its places in zone order (the first is the head).
  std::vector<std::int32_t> CashPlaces() const;
  std::int32_t FreeCashPlace() const;
  bool GoToPay(tPerson& p, std::int32_t index);
  void ArriveAtCashDesk(tPerson& p, std::int32_t index, Tick now);
  void AdvanceCashQueue();
  // The customer standing at a cash-desk place (first in place order), or -1.
  std::int32_t CustomerAtCashDesk() const;
  void Payment(std::int32_t index, bool heroineArrived, Tick now);
  void AddMoney(std::int32_t amount);
  void CreateCupEffect(std::int32_t n);
  void GrantAward(std::int32_t n);
  // Litter and cleaning.
  void LeaveLitter(std::int32_t zone, const tPerson& p, Tick now);
  static std::string CleaningEffectFile(tZoneTypes type, const tPerson& cleaner);
  void StartCleaning(tPerson& f, std::int32_t zone, Tick now);
  void TickCleaning(Tick now);
  void FinishCleaning(tPerson& f, std::int32_t figure);
  void ArriveCleanerAtLitter(tPerson& c, Tick now);
  void GenerateCharLadyPath();

  // ---- The choice windows (game/SelectWindows.cpp, game/SelectGames.cpp,
  // game/SelectPhoto.cpp, game/SelectBurger.cpp)

  // The customer and zone (positions) of the open choice window; -1 when none is open.
  std::int32_t SelectZone = -1;
  std::string SelectWindow;  // the open choice window's name
  // Role game: the icon (a position in Icons) shown on each button; -1 = empty.
  std::array<std::int32_t, 5> SelectIcons{-1, -1, -1, -1, -1};
  // The teaching step of the role game puts the right icon on button 3 (set by the tutorial).
  bool RightIconOnButton3 = false;
  // Small-role game: the pictogram number on each button, and the right button (1..5).
  std::array<std::int32_t, 5> InkyOnButton{};
  std::int32_t SelectInkyIcon = -1;
  std::int32_t RightInky = 0;
  // Camera game: the order of the four variants and the position shown in it.
  std::array<std::int32_t, 4> KameraOrder{0, 1, 2, 3};
  std::int32_t KameraShown = 0;
  static constexpr const char* kKameraVariant = "KameraVariant";  // + 0..3
  // Sound game: the left and right tracks (1..4) and the candidate chosen (-1 = none).
  std::int32_t SoundL = 1, SoundR = 1, SoundChosen = -1;
  // Photo game: three photos, each with its own frame, its turn and the spot it lies at.
  struct TSelectPhoto {
    std::int32_t Frame = -1;   // position in PhotoFrames: the frame it belongs in
    std::int32_t Turn = 0;     // degrees while it lies loose
    std::int32_t Spot = 0;     // where it lies loose (0..2)
    std::int32_t Target = 0;   // the slot (0..2) where its frame hangs on the page
    std::int32_t InSlot = -1;  // the frame slot (0..2) it lies in; -1 = loose
    std::int32_t Width = 0, Height = 0;            // the upright photo
    std::int32_t TurnedWidth = 0, TurnedHeight = 0;  // the turned copy
  };
  std::array<TSelectPhoto, 3> Photos;
  std::int32_t DraggedPhoto = -1;     // the photo under the mouse button, or -1
  TGamePoint DragGrab;                // from the mouse to the dragged photo's centre
  // Burger game: the two trays (ingredient IDs in the order laid on) and the customer.
  std::array<std::vector<std::int32_t>, 2> BurgerTrays;
  std::array<std::vector<Tick>, 2> TrayTicks;  // when each item lands on its tray
  std::array<TGameRect, 2> TrayRects{};  // screen rectangles of the trays (at start-up)
  std::array<TGamePoint, 2> TrayCentres{};
  std::vector<std::int32_t> CarriedTray;  // what the heroine takes to the customer: tray 1, then tray 2

  // The window a zone type's choice opens ("" for a type without one).
  static std::string SelectWindowFor(tZoneTypes type);
  static bool IsSelectWindow(const std::string& window);
  // The tick's requests: the choice window of a served customer, the burger window.
  void OpenSelection(Tick now);
  void OpenBurgerSelection(Tick now);
  // Opens the choice window for the customer at the zone; false when no right answer can
  // be shown (the choice then counts as wrong at once).
  bool ShowSelect(std::int32_t customer, std::int32_t zone, Tick now);
  bool ShowSelectBurger(std::int32_t customer, std::int32_t zone, Tick now);
  void OpenSelectWindow(const std::string& window, std::int32_t zone, bool closingPath);
  // The level's current film (a position in Films), or -1.
  std::int32_t CurrentFilm() const;
  bool PickWantedRole(tPerson& p);
  bool FillIconForRole(tPerson& p);
  bool FillIconForRoleSmall(tPerson& p);
  bool FillIconForKamera(std::int32_t zone, const tPerson& p);
  bool FillIconForSound();
  bool FillIconForPhoto(const tPerson& p);
  void FillBurgerPersGoal(const tPerson& p);
  void GeneratePersBurger(tPerson& p);
  // The right candidate of the sound game for the left and right tracks (1..4).
  static std::int32_t RightSoundCandidate(std::int32_t l, std::int32_t r);
  // Hearts after a right choice at a zone of that type.
  static std::int32_t HeartsAfterRight(tZoneTypes type, std::int32_t hearts, std::int32_t iconCount,
                                       std::int32_t maxIconCount);
  // The common end of a choice: hearts, bill, the customer goes on, the heroine too.
  void SelectResult(bool right, Tick now);
  void CloseSelectWindow();
  void CheckSelectIcon();
  void SetTickIndikator(std::int32_t button);
  // The widget handlers.
  void RoleButton(std::int32_t n);
  void RoleSmallButton(std::int32_t n);
  void KameraStep(std::int32_t d);
  void KameraOk();
  void ShowKameraVariant();
  void SoundCandidate(std::int32_t g);
  void SoundOk();
  void SoundTakeBack();
  void PhotoOk();
  void BurgerIngredient(std::int32_t n);
  void BurgerTrayClear(std::int32_t tray);
  void BurgerOk();
  void BurgerEscape();
  // The state Select: its tick, drawing and the photo drag.
  void TickSelect(Tick now);
  void DrawSelect();
  void PhotoMouseDown();
  void PhotoMouseUp();
  void FreeSelectSurfaces();
  // Photo helpers.
  TGamePoint PhotoSlotCentre(std::int32_t slot) const;
  TGameRect PhotoOpening(std::int32_t slot) const;
  TGamePoint PhotoSpot(std::int32_t spot) const;
  std::int32_t PhotoForSlot(std::int32_t slot) const;  // the photo whose frame hangs there
  void MakePhotoSurfaces(kav::TKavSurfaceEngine& s, const TPersonType& t, std::int32_t n);
  void DrawPhotos(const std::string& dest);
  // A picture flies from one screen point to another along the effect's "FPath".
  void StartFlight(const std::string& effectFile, const std::string& list, const std::string& picture,
                   TGamePoint from, TGamePoint to, std::int32_t ms, Tick now);
  void SendOnAfterChoice(tPerson& p, const TZones& z);
  void LeaveSelectState();
  void ForgetClosedSelectWindow();
  // A level starts or ends: no choice window, no tray, no surfaces of the games.
  void ResetSelection();
  std::int64_t FlightSerial = 0;  // names the flights apart
  // Said once a level: the episode has no second film; order items Burgers.xml lacks.
  mutable bool SecondFilmWarned = false;
  std::vector<std::int32_t> MissingBurgerItems;
  Tick SoundLandsAt = 0;       // the chosen track reaches the middle
  std::string SoundLanding;    // and shows this picture there
  bool PhotosAllRight() const;
  void ComposeFrameSlot(std::int32_t slot);
  // Burger helpers.
  std::int32_t BurgerByID(std::int32_t id) const;
  std::int32_t BurgerCounter() const;  // the first present counter (a position), or -1
  // Whether ingredient `id` may go on a tray holding `tray` (its needs and embargo).
  bool CanPlaceOnTray(std::int32_t id, const std::vector<std::int32_t>& tray) const;
  // The load check: every order item can be laid on an empty tray. Errors are logged.
  bool CheckBurgerOrders() const;
  void StoreTrayRects();
  void DrawTrays(const std::string& dest);
  TGamePoint TrayPlace(std::size_t tray, std::size_t at) const;
  void ArriveHeroineAtCounter(tPerson& h);
  // After a service or a delivery: the customer waits with its next wish, or goes to pay.
  void WaitOrPay(tPerson& p, std::int32_t index, Tick now);
  void DeliverBurger(std::int32_t customer, Tick now);

  // ---- Between the days: the shop, the skills and awards, the map -------------------
  // (game/Shop.cpp, game/ShopPurchase.cpp, game/Skills.cpp, game/Trophies.cpp,
  // game/Map.cpp, game/MapDrawing.cpp)

  // Where the skills window and the trophy room return to.
  enum : std::uint8_t {
    kReturnTitle = 0,
    kReturnGameMenu = 1,
    kReturnInvoice = 4,
    kReturnMap = 5,
    kReturnMapAfterLevel = 12,
  };
  std::uint8_t ReturnMarker = kReturnTitle;

  // -- The shop (game/Shop.cpp, game/ShopPurchase.cpp)
  struct TShopItem {
    std::string Picture;
    std::string SmallPicture;
    std::int32_t ZoneIndex = 0;  // position in the loaded episode's zones
  };
  std::vector<TShopItem> ShopItems;  // on sale this visit, in zone order
  std::int32_t ShopSelection = -1;   // the ShopItems position in the purchase window
  Tick AutoContinueAt = 0;           // the shop closes by itself then; 0 none
  bool BoughtThisVisit = false;
  std::int32_t ShopHover = -1;       // the ShopItems position under the mouse; -1 none
  // A zone of the loaded episode offered in the coming level (sold, its level reached,
  // not owned, every AfterZone owned); affordable also needs 0 < price <= CurrentCoins.
  bool IsOffered(std::size_t position) const;
  bool IsAffordable(std::size_t position) const;
  std::int32_t AffordableOffers() const;
  // The shop before the coming level (the level is loaded).
  void ShowShop();
  void FillShop(bool rebuild);
  void DrawShop();
  void TickShop();
  void MouseDownShop();
  // Leaves the shop for the level; ignored while the shop closes by itself.
  void LeaveShop();
  // The purchase window for ShopItems[item], flying out of the mouse position.
  void OpenPurchaseWindow(std::size_t item);
  // Buy, Hire or Teach (`handler` names the button in the log).
  void BuyShopItem(const std::string& handler);
  void AddDeveloperMoney();
  // The ShopItems position whose zone picture holds `at`, or -1.
  std::int32_t ShopItemAt(TGamePoint at) const;
  // A zone's picture for a label `labelHeight` high: itself, or a copy scaled down into
  // the surface `scaledName` when it is taller.
  std::string PictureForLabel(const TZones& z, int labelHeight, const std::string& scaledName);

 private:
  const TZones& ShopZone(std::size_t item) const;  // the zone of ShopItems[item]
  const TZones& ReplacedZone(const TZones& z) const;
  void DrawShopRoom();
  TGamePoint ShopItemCentre(std::size_t item) const;
  std::string ShopStarName(std::size_t item) const;
  void StartShopEffects();
  void StartShopStar(std::size_t item, std::uint32_t start);
  TGamePoint PriceTagPlace(std::size_t item) const;
  void PlacePriceTags(IGameInterface& ui);
  void HoverShopItem(std::int32_t item, Tick now);
  void StartItemPop(const std::string& effect, std::size_t item, Tick start);
  void ShowItemDescription(IGameInterface& ui, std::size_t item);

 public:

  // -- Skills and awards (game/Skills.cpp), the trophy room (game/Trophies.cpp)
  std::vector<std::int32_t> SkillChoices;  // per skill: 100 when it can be learned now
  std::int32_t SkillChoice = -1;
  std::int32_t ShownSkill = -1;
  // The skills window after a level (a skill may be taken).
  void ShowSkillUpgrade();
  // The skills window to look at only, returning to `marker`.
  void ShowSkillsViewOnly(std::uint8_t marker);
  // The trophy room, returning to `marker`.
  void ShowTrophyRoom(std::uint8_t marker);
  static constexpr std::int32_t kSkillCount = 11;  // the window's areas, skills 0..10
  bool SkillTakeOffered = false;  // the open skills window lets one skill be taken
  std::int32_t SkillHover = -1;   // the area whose hint and arrow show; -1 none
  TGameState TrophyReturnState = TGameState::Title;  // the state the trophy room covers
  std::vector<std::string> SkillProblemsSaid;        // each broken skill is said once
  // Skill `skill` (its position in Skills.xml): learned by the player; why it stays
  // locked for good (no entry, a bad AfterSkill), "" when it is sound.
  bool SkillLearned(std::int32_t skill) const;
  std::string SkillProblem(std::int32_t skill) const;
  // SkillChoices anew: 100 for a sound skill not learned whose AfterSkill are learned.
  void ComputeSkillChoices();
  void FillSkillUpgrade();
  void SelectTrophy(std::int32_t skill);
  // "Take the award": the chosen skill on stage in "WCupInfo".
  void TakeSkill();
  // The award's continue: the skill is learned and saved, then the window is left.
  void KeepAwardAndLeave();
  // The skills window's continue, to where ReturnMarker says.
  void LeaveSkills();
  void DrawUpgrade();
  void TickUpgrade();
  void FillDecorations();
  void LeaveTrophyRoom();
  void DrawPrizes();

  // -- The map (game/Map.cpp, game/MapDrawing.cpp)
  // Opens the map of the episodes (state Map); the game won opens "WGameComplete".
  void ShowMap();
  // The map after a level, a skill or Continue: its story page shown.
  void ShowStoryMap();
  static constexpr const char* kMapList = "Map";
  static constexpr const char* kMapPicture = "MapBack.jpg";
  static constexpr const char* kMapFigure = "MirelOnMap.png";
  static constexpr std::int32_t kMapEpisodes = 7;
  static constexpr double kMapScrollMax = 800.0;   // the map is twice the screen's width
  static constexpr double kMapScrollSpeed = 200.0;  // px per second
  static constexpr double kMapWheelStep = 100.0;    // px per wheel step
  double MapScroll = 0.0;       // screen x = map x - round(MapScroll)
  double MapScrollSpeed = 0.0;  // px per second; 0 when still
  bool MapArrowHeld = false;    // a scroll arrow is held down
  Tick MapLastTick = 0;         // the map's last frame
  TGamePoint MarkerPos{-100, -100};  // the heroine's figure, in map coordinates
  // An effect of the list "Map" and its place in map coordinates (it is drawn at
  // Pos - (MapScroll, 0)).
  struct TMapEffectPlace {
    std::string Name;
    TGamePoint Pos;
  };
  std::vector<TMapEffectPlace> MapEffectNames;
  bool MapPointsVisible = true;
  std::int32_t MapAdviceStep = 0;
  TGamePoint MapFigureSize, MapPointSize, MapPointDoneSize, MapPointSuperSize;
  std::array<TGamePoint, 8> RadorMapSizes{};
  // A level marker: its picture and the centre in map coordinates.
  struct TMapMarker {
    std::string Picture;
    TGamePoint Centre;
  };
  // The game-complete window's figures: the sums in 64 bits, the total clamped.
  struct TGameCompleteTotals {
    std::int64_t Prizes = 0, PrizesMoney = 0, VipMoney = 0;
    std::int32_t Total = 0;
    bool Clamped = false;
  };
  TGameCompleteTotals GameCompleteTotals() const;
  // Point `level` of episode `episode` (1-based), or nullptr: one warning per missing
  // point while the map is open.
  const TGamePoint* MapPointAt(std::int32_t episode, std::int32_t level) const;
  // The markers of the levels as the map shows them now (all seven episodes with the
  // debug overlay).
  std::vector<TMapMarker> MapMarkers(bool allEpisodes) const;
  // The finished episodes: 1 .. CurrentEpisod - 1, all seven once the game was won.
  std::int32_t FinishedEpisodes() const;
  std::int32_t MapScrollPixels() const;
  TGameRect MapFigureRect() const;
  void ScrollMapTo(double scroll);
  void ChangeVisibleArrowInMap();
  void DrawMapPoint(const std::string& dest);
  void DrawMap();
  void TickMap();
  void MouseDownMap();
  void MouseWheelMap(std::int32_t steps);
  void MapPlay();
  void ShowGameComplete();

 private:
  mutable std::vector<std::int32_t> MapPointsWarned;  // episode * 1000 + level
  void StartMapEffects(Tick now);
  void AddMapEffect(const std::string& file, TGamePoint pos, Tick now);
  void LoadMapPictures();
  bool MapDrawnUnder() const;

 public:

  // ---- The day's result: money, goals, awards, closing, the invoice, game over -----
  // (game/MoneyEffects.cpp, game/DayEnd.cpp, game/Invoice.cpp, game/LevelResult.cpp)

  // A floating amount: its effect in "Coins" moves an invisible particle, the composed
  // surface "Money" + n is drawn where the particle is.
  struct TMoneyEffect {
    std::string EffectName;
    bool Active = false;
    std::int32_t Bill = 0, Tip = 0;
    std::string Surface;
    std::int32_t Width = 0, Height = 0;
  };
  std::vector<TMoneyEffect> MoneyEffects;
  std::vector<std::int32_t> ActiveMoney;  // records shown now, oldest first
  std::vector<std::int32_t> FreeMoney;    // records whose amount has floated away, for reuse
  bool MoneyEffectMissingLogged = false;  // the amounts cannot be shown: said once
  bool CountUpStopped = false;            // the first press on the invoice stopped the count-up
  bool ResultSceneKept = false;           // the ended day's agency is kept in kResultScene
  static constexpr const char* kResultScene = "ResultScene";
  bool LevelResultTaken = false;          // the invoice or game over has been left
  static constexpr std::int32_t kLevelsPerEpisode = 4;
  static constexpr std::int32_t kMaxLoss = 1000;
  // The invoice's fee per customer by the hearts it paid with (1..5).
  static std::int32_t InvoicePrice(std::int32_t hearts);
  static std::int32_t ClampLoss(std::int64_t loss);
  std::int32_t& CapAt(std::size_t n);  // grows Caps to n + 1 when shorter

  void CreateMoneyEffect(std::int32_t bill, std::int32_t tip, std::int32_t x, std::int32_t y);
  void DrawMoneyEffect(const std::string& target);
  // Every money record and its surface goes (a level starts or ends).
  void FreeMoneyEffects();
  void StartExGoalEffect();
  void ShowServedOnPanel();
  void CreateCompleteEffect();
  void CreateLoseLevelEvent();
  void CreateCompleteLevelEvent();
  // The developer's shortcuts: the level won at the expert goal, or lost.
  void CompleteLevelNow();
  // The statistics line of the testers (kind 0: a level).
  void SaveStat(std::int32_t kind);
  // The invoice's and game over's screen.
  void DrawResultScreen();
  void FreeResultScene();
  void TickResultScreen();
  void LevelCompleteOk();
  void GameOverOk();

  // ---- High scores (scores/HighScoreWindows.cpp) -----------------------------------
  // The one table the window shows: the local table, or the world table of a period.
  scores::THighScores HighScoreTable;
  std::int32_t HighScoreMode = 0;     // the mode shown, 0..7
  std::int32_t HighScoreOwnRow = -1;  // grid row of the player's own world entry; -1: none
  std::int32_t HighScoreRows = 0;     // rows the grid holds (comment rows included)
  std::string SubmitName;             // typed in "WPlayerComments" (UTF-8)
  std::string SubmitComment;
  std::string OnlineName;             // the player's name as the score server lists it
  // Rebuilds the grid for one mode (wrapping below 0 and above 7); reload: the world
  // table of the checked period when the world tab is shown, else the local table.
  // True when a world table was fetched.
  bool FillHighScores(std::int32_t mode, bool reload);
  // After a valid answer to a submission: the rows the request carried are marked sent,
  // the file saved, and the profile whose running total was sent marked.
  void SetHighScoresSubmit(const std::vector<std::size_t>& sentRows);
  // Every profile's running total stops being listed (saved through the profiles).
  void ChangeHighScoreState();
  // Fetches the world table (or takes it from the cache) into HighScoreTable; every
  // mode's at once when allModes, the player's unsent results with it when submit.
  bool LoadGlobalHighScores(bool allModes, bool submit);
  // A finished Ultimate run's result: entered, saved, and the table of that mode opened
  // over the title.
  void EnterUltimateResult(std::int32_t mode, const std::string& name, std::int32_t score);
  // The won game's result (the game-complete window's OK).
  void EnterGameResult();

 private:
  std::string HighScorePath() const;
  std::vector<scores::TProfileScore> HighScoreProfiles() const;
  std::string HighScoreGridText(std::int32_t mode, std::int32_t place, std::int32_t& rows, bool local);
  void AppendCommentRows(std::string& text, const std::string& comment, const std::string& font, bool pad,
                         std::int32_t& written);
  void AddOwnWorldEntry(std::int32_t place);
  void ReadWorldTable(const scores::TScoreAnswer& answer);
  void SetPlaceControls();
  void SetSubmitControls(bool tabLocal, bool tabGlobal);
  void OpenHighScores(std::int32_t mode);
  void ShowBadConnect();
  void ShowTryConnect();
  std::int32_t CheckedPeriod() const;

 public:
  void HighScoresFromTitle();
  void HighScoresViewGlobal();
  void HighScoresViewLocal();
  void HighScoresPeriod();
  void HighScoresClear();
  void HighScoresSubmitOpen(bool fromGlobal);
  void HighScoresSubmitSend();
  void HighScoresFindMe();
  // ---- end of high scores

  // ---- Story scenes (game/StoryScene.cpp) -------------------------------------------
  // A scripted scene plays in the state Dialog; when it ends (state AfterDialog) its
  // name decides what follows.

  std::shared_ptr<TStoryHost> DialogHost;   // the game as the scenes see it
  std::shared_ptr<kav::TDialog> Dialog;     // the running scene; null when none
  std::string DialogName;                   // the name of the scene last started
  // The balloon whose typing keeps the presses from the scene; empty when none.
  std::string TypingLabel;
  // A press was taken since the last tick: the next one waits for the tick.
  bool PressBlocked = false;

  // Loads the scene file (a bare name) and starts it: the state becomes Dialog, the
  // state before it PrevState. A scene that cannot be read ends at the next tick.
  void StartDialog(const std::string& fileName, const std::string& name, std::uint8_t mode);
  // The state before the scene, as the scene tells its kinds apart.
  kav::TDialogPrevState DialogPrevState() const;
  // The states Dialog and AfterDialog.
  void DrawDialog();
  void TickDialog();
  void MouseDownDialog(kav::TMouseButton button, kav::TShiftState shift, std::int32_t x, std::int32_t y);
  void TickAfterDialog();
  // Every skip button of a scene: the scene goes on with its clean-up.
  void SkipDialog();
  // The scene's periodic sounds stopped and the scene freed.
  void FreeDialog();

  // ---- Drawing the level (game/LevelDrawing.cpp)
  // The whole level into "MemorySurface"; frozen shows the effect lists as they were
  // when the pause began.
  void DrawLevel(bool frozen);
  // Its two layers: the agency with its figures and the effects among them, and what
  // lies over it (the windows, "High", "Upper").
  void DrawScene(Tick time);
  void DrawOverScene(Tick time);
  void DrawDoor(const std::string& dest);
  void DrawLift(const std::string& dest);
  void DrawPers(const tPerson& p, std::int32_t index, const std::string& dest, Tick time);
  void DrawPersOverlay(const tPerson& p, std::int32_t index, const std::string& dest, Tick time);
  void DrawZone(std::int32_t position, const std::string& dest, Tick time);
};
