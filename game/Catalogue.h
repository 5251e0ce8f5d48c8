#pragma once
// The records of the gameplay catalogues, read once at start-up from "Data/XMLS/":
// customer types ("Pers.xml"), films, roles, icons, cups, zone prices, burger items,
// photo frames, skills, the per-episode service table ("Zones.xml"), map points and
// the Ultimate text table ("PersUltimate.txt"). TGame holds one vector of each.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/ValueParsers.h"
#include "game/ZoneTypes.h"

// ---- Customer types ---------------------------------------------------------------------

// One animation of a customer type (sitting, a service, idling...): its pictures shown
// in turn, ChangeTime ms each.
struct AnimePictures {
  std::vector<std::string> Pictures;  // "Pictures", a name list
  std::vector<TGamePoint> Sizes;      // X width, Y height of each picture, once loaded
  std::int32_t ChangeTime = 2000;     // ms per picture; never <= 0 after a load
  std::vector<TGamePoint> Shift;      // "Shift", a point list
};

// One frame of a walk.
struct TAnimeFrame {
  std::string Name;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// The walk frames of a type, by direction: "_L", "_R", "_D", "_U" in this order.
struct AnimeArray {
  static constexpr int kL = 0, kR = 1, kD = 2, kU = 3;
  std::array<std::vector<TAnimeFrame>, 4> Lists;
  std::vector<TAnimeFrame>& operator[](int i) { return Lists[static_cast<std::size_t>(i)]; }
  const std::vector<TAnimeFrame>& operator[](int i) const { return Lists[static_cast<std::size_t>(i)]; }
};

// An action of a type (child of "Actions").
struct TPersAction {
  std::string FileName;
  std::int32_t TypeInky = 0;
};

// Walking speed and frame steps a type gets when its data has none (or nonsense):
// without them a walk never ends and the frame step divides by zero.
constexpr std::int32_t kDefaultPersSpeed = 150;
constexpr std::int32_t kDefaultSpeedAnimeH = 9;
constexpr std::int32_t kDefaultSpeedAnimeV = 8;
constexpr std::int32_t kDefaultSpeedAnimeDrag = 9;
constexpr std::int32_t kDefaultChangeTime = 2000;
// Most walk frames per direction; more would only be a typo in the data.
constexpr std::int32_t kMaxAnimeLength = 99;

struct TPersonType {
  std::string ID;       // also the base of every picture name
  std::string Picture;  // ID + ".png", the standing picture
  std::string Face;     // portrait shown in windows
  std::int32_t Width = 0, Height = 0;          // of Picture
  std::int32_t FaceWidth = 0, FaceHeight = 0;  // of Face

  AnimePictures PictureSit, PictureAction, PictureHat, PictureGlove, PictureGlass, PictureBiju, PictureBags,
      PictureStay, PictureGarbage;

  std::int32_t LengthAnime_U = 7, LengthAnime_R = 8, LengthAnime_D = 8;
  std::int32_t Speed = 0;  // pixels per second; 150 after the load when "Anime" gave none
  std::int32_t SpeedAnimeH = 0;     // pixels of path per horizontal walk frame
  std::int32_t SpeedAnimeV = 0;     // pixels of path per vertical walk frame
  std::int32_t SpeedAnimeDrag = 0;  // the same while dragged

  // Patience; all 0 when the type has no "Patient" (a level that sends the type as a
  // customer gives it the defaults then).
  bool HasPatient = false;
  std::int32_t PatientKoef = 0;   // percent of the base patience step
  std::int32_t IconCount = 0;     // hearts at arrival
  std::int32_t MaxIconCount = 0;  // most hearts a customer can hold
  bool VIP = false;

  std::string Luck;  // sound event when this customer gains a heart

  AnimeArray Anime;  // walk frames, filled by LoadPersPicture

  TGamePoint ShiftHeartsSit, ShiftHeartsStand, ShiftIconSit, ShiftIconStand;
  std::int32_t DeltaBetweenHeart = 0;  // horizontal distance between drawn hearts
  std::vector<TPersAction> Actions;
  std::string Caption;  // display name

  // The nine animations in the order of the record.
  std::array<AnimePictures*, 9> Animations() {
    return {&PictureSit, &PictureAction, &PictureHat, &PictureGlove, &PictureGlass,
            &PictureBiju, &PictureBags, &PictureStay, &PictureGarbage};
  }
  std::array<const AnimePictures*, 9> Animations() const {
    return {&PictureSit, &PictureAction, &PictureHat, &PictureGlove, &PictureGlass,
            &PictureBiju, &PictureBags, &PictureStay, &PictureGarbage};
  }
};

// ---- Films, roles, icons -------------------------------------------------------------------

struct TFilm {
  std::int32_t ID = 0;
  std::string Name;
};

struct TRole {
  std::int32_t ID = 0;
  std::string Name;
  std::int32_t FilmID = -1;
  std::int32_t FilmIndex = -1;  // position in Films; -1 when the film is unknown
  std::string Picture;
  std::int32_t Width = 0, Height = 0;
  bool Male = false;       // "sex" "m"
  std::int32_t Group = -1;  // roles of one group go together in the role game; FilmID by default
};

struct TIcon {
  std::int32_t ID = 0;
  std::string Name;
  std::int32_t RoleID = -1;
  std::int32_t RoleIndex = -1;  // position in Roles; -1 when the role is unknown
  std::string Picture;
  std::int32_t Width = 0, Height = 0;
};

// ---- Awards, prices, shop items --------------------------------------------------------------

constexpr double kCupSmallZoom = 0.4;
constexpr double kSkillSmallZoom = 0.8;

struct TCup {
  std::string Picture;
  std::string SmallPicture;  // "Small" + Picture, a copy at 0.4 zoom
  std::int32_t Width = 0, Height = 0;
  std::int32_t SmallWidth = 0, SmallHeight = 0;
};

struct TZonePrice {
  std::int32_t ZoneID = 0;
  std::int32_t Value = 0;
};

struct TBurgerItem {
  std::int32_t ID = 0;
  std::string Picture;
  // "b_", "m_" and "s_" + Picture: the three sizes, each a picture of its own.
  std::array<std::string, 3> SizedPictures;
  std::array<TGamePoint, 3> SizedSizes;  // X width, Y height of each
  TGamePoint PosOnTray, PosOnTray1, PosOnTray2;
  std::vector<std::int32_t> Needs;
  std::vector<std::int32_t> Embargo;
  std::int32_t Level = 0;
};

struct TPhotoFrame {
  std::string Picture;
  std::string Mask;  // the opening's shape when it is no rectangle (opening-sized); may be empty
  std::int32_t Width = 0, Height = 0;
  TGameRect Rect;
  // From the picture's centre (width div 2, height div 2) to Rect's left-top corner.
  TGamePoint CenterToRect;
};

struct TSkill {
  std::int32_t ID = 0;
  std::string Name;
  std::vector<std::int32_t> AfterSkill;  // skills that must be owned first
  std::string Picture;
  std::string CaptionPicture;
  std::string SmallPicture;  // "Small" + Picture, a copy at 0.8 zoom
  std::int32_t Width = 0, Height = 0;
};

// ---- The service table, the map, Ultimate mode -------------------------------------------

// The three services the customers of one episode wish for (T[0] is also a VIP's first
// wish). Count of them are known; the rest stay ztNone.
struct TEpisodeServices {
  std::array<tZoneTypes, 3> T{ztNone, ztNone, ztNone};
  std::int32_t Count = 0;
};

struct TMapEffect {
  TGamePoint Pos;
  std::string FileName;
};

// One episode on the map.
struct TMapPoint {
  TGameRect RectOnMap;
  TGamePoint HintOnMap;
  std::vector<TGamePoint> Points;                  // the level points
  std::vector<TMapEffect> EffectsInMapIfComplete;  // shown once the episode is done
};

// One wish plan of Ultimate mode: three one-digit numbers.
using TUltimatePers = std::array<std::int32_t, 3>;

// ---- The gameplay's own pictures ---------------------------------------------------------

// A picture the gameplay keeps as a surface: loaded from File, or, with CopyOf, made as
// a copy of that surface at Zoom.
struct TGameplayPicture {
  std::string File;
  std::string CopyOf;
  double Zoom = 1.0;
};

// True for a catalogue this version of the game ships: missing, it is an error (a
// broken install); any other missing catalogue is only noted.
bool IsShippedCatalogue(std::string_view file);

// The gameplay's pictures that no catalogue names: the shadow under every figure, the
// hearts and wish icons over customers, the panel's clock, the money digits, the
// Ultimate progress bar, the heroine's queue markers, the carried bucket and the hand
// that holds a carried customer; the marks, pictograms, sound tracks and photo pieces
// the choice windows show.
inline constexpr const char* kFixedGameplayPictures[] = {
      "Pers_shadow.png",    "Heart.png",         "icon_scenary.png",   "icon_camera.png",   "icon_fitting.png",
      "icon_photo.png",     "icon_signature.png", "icon_mikrofon.png", "icon_camera2.png",  "i_icon.png",
      "Clock1.png",         "Clock2.png",        "Clock3.png",         "Clock4.png",        "Clock5.png",
      "Clock6.png",         "Clock7.png",        "Clock8.png",         "Clock9.png",        "Clock10.png",
      "Clock11.png",        "CashDigit0.png",    "CashDigit1.png",     "CashDigit2.png",    "CashDigit3.png",
      "CashDigit4.png",     "CashDigit5.png",    "CashDigit6.png",     "CashDigit7.png",    "CashDigit8.png",
      "CashDigit9.png",     "CashDigitDollar.png", "CashDigitPlus.png", "Panel_Top_Full.png", "Panel_star5.png",
      "Check1.png",         "Check2.png",        "Check3.png",         "Check4.png",        "Check5.png",
      "Check6.png",         "Check7.png",        "Check8.png",         "Check9.png",        "i_vedro.png",       "CursorDrag.png",
      "GoodChoice.png",     "BadChoice.png",     "PhotoBackdrop.png",  "WindowPhotos.png",  "BurgerOrderPanel.png",
      "oscillogramma1.png", "oscillogramma2.png", "oscillogramma3.png", "oscillogramma4.png",
      "oscillogrammaSmall1.png", "oscillogrammaSmall2.png", "oscillogrammaSmall3.png", "oscillogrammaSmall4.png",
      "Inky_1.png", "Inky_2.png", "Inky_3.png", "Inky_4.png", "Inky_5.png", "Inky_6.png",
      "Inky_7.png", "Inky_8.png", "Inky_9.png", "Inky_10.png", "Inky_11.png", "Inky_12.png",
      "Inky_13.png", "Inky_14.png", "Inky_15.png", "Inky_16.png", "Inky_17.png", "Inky_18.png"};
