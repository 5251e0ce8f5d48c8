#pragma once
// The records of an episode ("Scene" + N + ".xml") and of its current level: the
// agency's zones, the four path graphs, the film slots and their effects, the
// decorations and ambience effects, and the level's parameters. TGame holds one
// TEpisode and one TLevel; the loader fills a fresh TEpisode and swaps it in only
// when the file was read.
//
// Point indices (a zone's PosPers, PosJen, ..., a graph line's ends, SofitPoints)
// are either -1 (no point: every walk from or to it is skipped) or a valid index of
// their graph's point list; the loader enforces this.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/KavParser.h"
#include "game/ValueParsers.h"
#include "game/ZoneTypes.h"

// One zone of the agency. Addressed in code by its position in the episode's zone
// list, in data by its ID.
struct TZones {
  std::int32_t ID = 0;
  tZoneTypes Type = ztNone;
  std::int32_t UU = 0;              // the Ultimate stage at which the zone is granted
  std::int32_t DrawBlackIndex = 0;
  TGamePoint PosPicture;            // top-left of the zone picture
  TGamePoint PosPersShift;          // "PosPersShiftFromButtomCenter"
  TGamePoint PosPersShift2;         // "PosPersShiftFromButtomCenter2"
  std::string Picture;              // "Flip" + name when Flip is set
  std::string Picture2;
  std::string PictureZonaFill;      // occupied; defaults to Picture
  std::string PictureZonaFill2;
  std::string PictureAfterPers;     // drawn over the customer
  std::string SmallPicture;         // "S_" + Picture, a 0.8 copy
  std::string PictureHlamM;         // litter of a man; defaults to Picture
  std::string PictureHlamW;         // litter of a woman; defaults to PictureHlamM
  std::string PictureFrame;         // hover picture; flipped like Picture
  TGamePoint PicturePosHlamM;
  TGamePoint PicturePosHlamW;       // defaults to PicturePosHlamM
  TGamePoint FramePos;
  TGamePoint HlamMSize;             // X width, Y height of the litter pictures
  TGamePoint HlamWSize;
  std::int32_t PosJen = -1;         // heroine graph: where she stands to serve
  std::int32_t PosPers = -1;        // inside graph: in front of the zone
  std::int32_t PosPersIn = -1;      // inside graph: while served; defaults to PosPers
  std::int32_t PosJenIn = -1;       // heroine graph; defaults to PosJen
  std::int32_t PosPers2 = -1;       // second customer of a two-person zone
  std::int32_t PosPersIn2 = -1;     // defaults to PosPers2
  bool Busy = false;                // runtime: a customer occupies or reserved it
  bool Hidden = false;              // runtime
  bool Flip = false;
  TGameRect Rect;                   // hit rectangle: PosPicture .. PosPicture + size
  std::int32_t PictureWidth = 0;
  std::int32_t PictureHeight = 0;
  std::int32_t Money = 0;           // price of one service
  bool Present = false;             // runtime: the zone exists in the current level
  bool Dirty = false;               // runtime: litter lies in the zone
  std::int64_t DirtyTime = 0;       // runtime: when the litter appeared (ms)
  bool Cleaning = false;            // runtime
  bool DirtyMale = false;           // runtime: the litter was left by a man
  std::int32_t PersInZoneTime = 6000;   // service time, ms (Kamera: × 100)
  std::int32_t PersInZoneTime2 = 6000;  // defaults to PersInZoneTime
  std::vector<std::int32_t> AfterZone;          // zone IDs
  std::vector<std::int32_t> AfterZonePos;       // their positions (-1: no such zone)
  std::vector<std::int32_t> UnVisibleIfZone;    // zone IDs
  std::vector<std::int32_t> UnVisibleIfZonePos; // their positions (-1: no such zone)
  bool Buy = false;                 // sold in the shop
  std::int32_t Price = 0;           // from the price table when Buy
  std::vector<TGamePoint> PaketsPos;
  std::vector<std::string> RunNames;      // runtime lists, cleared at level start
  std::vector<std::int64_t> RunTimes;
  std::string PictureKassa;
  std::string PictureKassaFrame;
  TGamePoint PosKassa;
  TGamePoint CheckPos;
  bool NoTimeEscape = false;
  std::vector<std::int32_t> PointsAfterGo;  // inside points passed when leaving
  std::vector<std::int32_t> PointsBuzy;     // inside points passed when coming
  std::string ShopCaption;          // must name an interface object
  TGamePoint KameraPos;
  bool TwoPers = false;
  std::uint8_t InShop = 1;          // "Black" 1, "Stars" 2, another word 0
  bool DrawFrameOnMouseOver = false;
  bool VIP = false;
  std::int32_t Level = 0;           // first level (0-based) offered in the shop
  TGamePoint ShiftStars;
  std::string NewCaption;
  std::string EffInZoneName;        // runtime: "EffInZone" + position
  std::string EffInZone;            // effect file played while a customer is served
  TGamePoint EffInZonePos;
  std::string EffectList;           // runtime: "ZonesEffectList_" + position
};

using tZonesArr = std::vector<TZones>;

// An undirected edge between two point indices of the same graph.
struct TGraphLine {
  std::int32_t A = -1;
  std::int32_t B = -1;
};

// One path graph: its vertices and its edges.
struct TGraph {
  std::vector<TGamePoint> Points;
  std::vector<TGraphLine> Lines;
  // The point with that index, or nullptr when there is none.
  const TGamePoint* PointAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Points.size()) return nullptr;
    return &Points[static_cast<std::size_t>(index)];
  }
};

// One of the episode's two film slots.
struct TEpisodeFilm {
  std::int32_t ID = -1;         // film ID
  std::int32_t FilmIndex = -1;  // position in the film catalogue; -1 when not found
  std::string TrailerWindow;
  std::int32_t ReplayTime = 0;
  std::string Sound;
};

// The effects shown at one film set: not ready, ready, action.
struct TFilmEffect {
  TGameRect Rect;
  std::string EffNoReady;
  TGamePoint EffNoReadyPos;
  std::int32_t EffNoReadyDuration = 0;  // ms
  std::string EffReady;
  TGamePoint EffReadyPos;
  std::string EffAction;
  TGamePoint EffActionPos;
  std::string EffAction2;
  TGamePoint EffAction2Pos;
  std::int32_t EffAction2Time = 0;
  std::int64_t StartTime = 0;  // runtime: when EffNoReady started (0 = none)
  bool Pending = false;        // runtime
};

// A decoration picture of the agency.
struct TDecoration {
  std::string FileName;
  TGamePoint Pos;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// A looping effect of the episode ("Effects") or of its map ("EffectsInMap").
struct TEpisodeEffect {
  std::string FileName;
  TGamePoint Pos;
  std::int32_t Time = 0;
  std::string List;
};

// Everything an episode file holds.
struct TEpisode {
  std::string FileName;  // "Scene1.xml"; empty when no episode is loaded

  // Root attributes.
  std::string BackPicture;
  std::string BackPictureInMap;
  std::string DoorL, DoorR;
  std::string DoorLClose, DoorRClose;
  std::int32_t DoorWidth = 0;   // the larger width and height of the two leaves
  std::int32_t DoorHeight = 0;
  bool BeforePicture = false;
  double DoorOpenWidth = 1.0;
  TGamePoint DoorsPos, DoorsShift, DoorsShiftL, DoorsShiftR;
  std::int32_t DoorRezim = 0;
  bool LiftExist = false;
  bool NotDrawIfOpen = false;
  std::string PictureIfOpen, PictureIfClose;
  TGamePoint PosPictureIfOpen, PosPictureIfClose;
  std::int32_t TimeStartSofit = 0;
  TGamePoint PosOutfits, PosHats, PosFoots;
  TGamePoint ShiftOutfits, ShiftHats, ShiftFoots;

  // Children.
  std::vector<TGamePoint> SofitPos;         // the four ceiling-light effects
  std::vector<TEpisodeFilm> Films;          // at most two slots
  TGraph JenGraph;                          // heroine and cleaner
  TGraph SofitGraph;                        // heroine's opening walk
  TGraph OutGraph;                          // street
  TGraph InGraph;                           // customers inside
  std::array<TFilmEffect, 2> FilmEffects;   // "FilmEffect1", "FilmEffect2"
  tZonesArr Zones;
  std::vector<TDecoration> Pictures;
  std::vector<TEpisodeEffect> Effects;
  std::vector<TEpisodeEffect> EffectsInMap;
  std::vector<std::int32_t> UltimateGoals;  // goal of Ultimate stage s is entry s

  // "Levels" attributes and its level elements (in the kept document).
  std::vector<std::int32_t> SofitPoints;    // sofit graph indices of the opening walk
  std::vector<std::int32_t> StartZones;     // zone IDs owned from the episode's start
  std::vector<std::int32_t> Recommendation;
  std::int32_t StartJenPos = -1;            // zone ID where the heroine waits
  std::int32_t CharLadyPos = -1;            // zone ID where the cleaner waits
  std::vector<const kav::TKavXMLTag*> LevelTags;

  // The parsed document the level elements live in; kept for the whole episode.
  std::unique_ptr<kav::TKavParser> Document;
  // Zone ID -> position of the first zone with that ID.
  std::unordered_map<std::int32_t, std::int32_t> ZoneIndex;
};

// The level being played.
struct TLevel {
  std::int32_t PGarbage = 0;             // percent: a served customer leaves litter
  std::int32_t PBurger = 0;              // percent: then wants a burger
  std::int32_t PasserByInterval = 5000;  // ms between street spawns
  std::int32_t ArrivalInterval = 0;      // ms between customers
  std::string Persons;                   // name list of customer types
  std::string Prop;                      // wish weights as written
  std::vector<std::int32_t> PersonTypes; // resolved Persons (positions of types)
  std::vector<std::int32_t> PropValues;
  std::int32_t LevelTime = 0;            // seconds
  std::int32_t VipTime = 0;              // seconds; kept from the previous level
  std::string Music;
  std::int32_t Goal = 0;
  std::int32_t ExGoal = 0;
  std::string Vip;                       // name list of VIP customer types
  std::vector<std::int32_t> VipTypes;    // resolved Vip
  std::vector<std::int32_t> VipsSent;
  TGamePoint PosVip1{645, 75};
  TGamePoint PosVip2{795, 75};
  bool NeedUpgrade = false;
  bool NotShowShop = false;
  std::vector<std::int32_t> PersWantDialogs;
  std::string MiniGame;
  std::string NewPers;
  std::int32_t NewPersType = -1;
  std::int32_t NewZoneInShop = -1;
  std::vector<std::int32_t> AddZones;
  double PersDelay = 3.0;
};

// Where the episode files lie in the game folder.
inline constexpr const char* kEpisodeFolder = "Data/XMLS_Levels/";
// The wish weights a level uses when "Prop" is not given.
inline constexpr const char* kDefaultProp = "50 30 20 45 35 20 50 50";
// The base arrival interval when the game parameters give none (or 0), ms.
inline constexpr std::int32_t kDefaultPersDelayBase = 7000;
