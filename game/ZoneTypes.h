#pragma once
// The kinds of zone an agency is made of. The values are stored in files and saved
// demonstrations; keep them.
#include <cstdint>
#include <iterator>
#include <string_view>

enum tZoneTypes : std::uint8_t {
  ztNone = 0, ztBegin = 1, ztKabinka = 2, ztFootWears = 3, ztMakeUp = 4, ztFoto = 5, ztOutSide = 6,
  ztOutSideIn = 7, ztInSideOut = 8, ztKassa = 9, ztPicture = 10, ztLift = 11, ztGlass = 12, ztGlove = 13,
  ztBiju = 14, ztBags = 15, ztAny = 16, ztNoPlase = 17, ztPreview = 18, ztKamera = 19, ztVedro = 20,
  ztBurger = 21, ztJen = 22,
};

// The type's own name without "zt" ("Kabinka"), for log lines.
inline std::string_view ZoneTypeName(tZoneTypes t) {
  static constexpr std::string_view kNames[] = {
      "None",  "Begin",    "Kabinka", "FootWears", "MakeUp",  "Foto",    "OutSide", "OutSideIn",
      "InSideOut", "Kassa", "Picture", "Lift",     "Glass",   "Glove",   "Biju",    "Bags",
      "Any",   "NoPlase",  "Preview", "Kamera",    "Vedro",   "Burger",  "Jen",
  };
  return t < std::size(kNames) ? kNames[t] : std::string_view("?");
}

// Stations a customer walks into as soon as it is put down and acts in before the
// heroine comes: film sets and previews.
inline bool FilmLike(tZoneTypes t) { return t == ztFootWears || t == ztPreview; }

// A customer's wish as the log names it ("pay" when it has none left).
inline std::string_view WishName(tZoneTypes t) {
  switch (t) {
    case ztNone: return "pay";
    case ztKabinka: return "Casting";
    case ztFootWears: return "Film";
    case ztMakeUp: return "Fitting";
    case ztFoto: return "Photo";
    case ztPreview: return "Preview";
    case ztKamera: return "Camera";
    case ztBurger: return "Burger";
    default: return ZoneTypeName(t);
  }
}
