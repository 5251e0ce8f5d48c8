// The customer types of "Pers.xml", with the repairs that keep a type playable: a walk
// that ends, animations that never divide by zero.
#include <algorithm>
#include <utility>

#include "engine/core/KavParser.h"
#include "game/CatalogueEntry.h"
#include "game/GameFiles.h"

namespace {

// Returns null when the element is missing, which every caller checks before use.
const kav::TKavXMLTag* Child(const kav::TKavXMLTag& tag, std::string_view name) { return tag.GetTagByName(name); }

// The "Pictures" children, by element name, in the order of the record.
constexpr const char* kAnimationNames[] = {"PictureSit",   "PictureAction", "PictureHat",
                                           "PictureGlove", "PictureGlass",  "PictureBiju",
                                           "PictureBags",  "PictureStay",   "PictureGarbage"};

}  // namespace

namespace {

// Holds references to the type being built in ReadPerson and to its catalogue entry, so it must
// not outlive either of them; the Read methods fill the type and Mend then repairs it.
struct TPersonReader {
  TPersonType& T;
  const TGame::TCatalogueEntry& Where;

  // "<ID>: " after the file's head, for the warnings of one type.
  std::string Head() const { return Where.Head + " " + T.ID + ": "; }

  void ReadAnime(const kav::TKavXMLTag& anime) {
    // Lengths keep the type's current value when the attribute is absent, while the speeds fall
    // back to the defaults.
    T.LengthAnime_U = AttrInt(anime, "LengthAnime_U", T.LengthAnime_U);
    T.LengthAnime_R = AttrInt(anime, "LengthAnime_R", T.LengthAnime_R);
    T.LengthAnime_D = AttrInt(anime, "LengthAnime_D", T.LengthAnime_D);
    T.Speed = AttrInt(anime, "Speed", kDefaultPersSpeed);
    T.SpeedAnimeV = AttrInt(anime, "SpeedAnimeV", kDefaultSpeedAnimeV);
    T.SpeedAnimeH = AttrInt(anime, "SpeedAnimeH", kDefaultSpeedAnimeH);
    T.SpeedAnimeDrag = AttrInt(anime, "SpeedAnimeDrag", kDefaultSpeedAnimeDrag);
  }

  void ReadAnimation(const kav::TKavXMLTag& tag, AnimePictures& a) {
    for (const std::string& name : ParseNameList(AttrText(tag, "Pictures"))) {
      // A name for which CheckName returns an empty string is left out of the list.
      std::string checked = Where.CheckName(name);
      if (!checked.empty()) a.Pictures.push_back(std::move(checked));
    }
    a.ChangeTime = AttrInt(tag, "ChangeTime", kDefaultChangeTime);
    a.Shift = AttrPointList(tag, "Shift");
  }

  void ReadPictures(const kav::TKavXMLTag& pictures) {
    T.Face = Where.Name(pictures, "Face");
    const auto animations = T.Animations();
    // Position i of Animations() is filled from the element named kAnimationNames[i], so the two
    // must stay in the same order.
    for (std::size_t i = 0; i < animations.size(); ++i)
      if (const kav::TKavXMLTag* tag = Child(pictures, kAnimationNames[i])) ReadAnimation(*tag, *animations[i]);
  }

  void ReadPatient(const kav::TKavXMLTag& patient) {
    T.HasPatient = true;
    T.IconCount = AttrInt(patient, "IconCount", 6);
    T.MaxIconCount = AttrInt(patient, "MaxIconCount", 6);
    T.PatientKoef = AttrInt(patient, "PatientKoef", 100);
    T.VIP = AttrBool(patient, "VIP", false);
  }

  // Hearts and the wish icon; the caption and the actions belong to a type with shifts.
  void ReadShifts(const kav::TKavXMLTag& entry, const kav::TKavXMLTag& shifts) {
    T.ShiftHeartsSit = AttrPoint(shifts, "ShiftHeartsSit");
    T.ShiftHeartsStand = AttrPoint(shifts, "ShiftHeartsStand");
    T.ShiftIconSit = AttrPoint(shifts, "ShiftIconSit");
    T.ShiftIconStand = AttrPoint(shifts, "ShiftIconStand");
    // Both icon offsets are raised by 2 after reading; for example, a ShiftIconSit Y of 10 becomes
    // 8.
    T.ShiftIconSit.Y -= 2;
    T.ShiftIconStand.Y -= 2;
    T.DeltaBetweenHeart = AttrInt(shifts, "DeltaBetweenHeart", 0);
    // Caption and Actions are read from the type's entry, but only when it has a Shifts element.
    if (const kav::TKavXMLTag* caption = Child(entry, "Caption")) T.Caption = caption->Text;
    if (const kav::TKavXMLTag* actions = Child(entry, "Actions"))
      for (const auto& a : actions->Tags) {
        TPersAction action{Where.Name(*a, "FileName"), AttrInt(*a, "TypeInky", 0)};
        // Actions with no usable FileName are dropped.
        if (!action.FileName.empty()) T.Actions.push_back(std::move(action));
      }
  }

  // ---- Repairs ----------------------------------------------------------------------------

  void MendLength(std::int32_t& length, const char* name) {
    // For example, a length of -3 becomes 0 and logs "LengthAnime_U -3, 0"; a value within range
    // is left untouched and logs nothing.
    const std::int32_t fixed = std::clamp(length, 0, kMaxAnimeLength);
    if (fixed == length) return;
    Where.Warn(Head() + name + " " + std::to_string(length) + ", " + std::to_string(fixed));
    length = fixed;
  }

  void MendStep(std::int32_t& step, const char* name, std::int32_t fallback) {
    // Only a step of 0 or less is replaced by the fallback.
    if (step > 0) return;
    Where.Warn(Head() + name + " " + std::to_string(step) + ", " + std::to_string(fallback));
    step = fallback;
  }

  // Mend runs after all reading is done, so values left unset by missing elements are checked as
  // well as values read from the file.
  void Mend() {
    MendLength(T.LengthAnime_U, "LengthAnime_U");
    MendLength(T.LengthAnime_R, "LengthAnime_R");
    MendLength(T.LengthAnime_D, "LengthAnime_D");
    // Without a speed the walk never ends, and with it the day.
    if (T.Speed <= 0) {
      Where.Warn(Head() + "no Anime, Speed " + std::to_string(kDefaultPersSpeed));
      T.Speed = kDefaultPersSpeed;
    }
    // The steps divide the walked distance into frames.
    MendStep(T.SpeedAnimeH, "SpeedAnimeH", kDefaultSpeedAnimeH);
    MendStep(T.SpeedAnimeV, "SpeedAnimeV", kDefaultSpeedAnimeV);
    MendStep(T.SpeedAnimeDrag, "SpeedAnimeDrag", kDefaultSpeedAnimeDrag);
    const auto animations = T.Animations();
    for (std::size_t i = 0; i < animations.size(); ++i) MendAnimation(*animations[i], kAnimationNames[i]);
  }

  // ChangeTime divides the time shown; a list without pictures shows the standing one.
  void MendAnimation(AnimePictures& a, const char* name) {
    // A ChangeTime of 0 or less is replaced; an empty picture list is not changed here, since
    // ReadPerson only warns about it.
    if (a.ChangeTime <= 0) {
      Where.Warn(Head() + name + " ChangeTime " + std::to_string(a.ChangeTime) + ", " +
                 std::to_string(kDefaultChangeTime));
      a.ChangeTime = kDefaultChangeTime;
    }
  }
};

}  // namespace

void TGame::ReadPerson(const kav::TKavXMLTag& entry, const TCatalogueEntry& where) {
  TPersonType t;
  t.ID = AttrText(entry, "ID");
  // The ID is checked before anything else, because it builds file names such as ID + ".png"; a
  // type that fails the check is not added.
  if (!TGameFiles::IsBareName(t.ID)) {
    where.Warn(where.Where + ": '" + t.ID + "' is not a usable type ID; the type is ignored");
    return;
  }
  t.Picture = t.ID + ".png";
  TPersonReader reader{t, where};
  if (const kav::TKavXMLTag* anime = Child(entry, "Anime")) reader.ReadAnime(*anime);
  if (const kav::TKavXMLTag* pictures = Child(entry, "Pictures")) {
    reader.ReadPictures(*pictures);
    // An element that names no picture shows the standing picture instead.
    for (std::size_t i = 0; i < std::size(kAnimationNames); ++i)
      if (const kav::TKavXMLTag* tag = Child(*pictures, kAnimationNames[i]); tag && t.Animations()[i]->Pictures.empty())
        where.Warn(reader.Head() + kAnimationNames[i] + " has no pictures; the standing picture is shown");
  }
  if (const kav::TKavXMLTag* patient = Child(entry, "Patient")) reader.ReadPatient(*patient);
  if (const kav::TKavXMLTag* sounds = Child(entry, "Sounds")) t.Luck = AttrText(*sounds, "Luck");
  if (const kav::TKavXMLTag* shifts = Child(entry, "Shifts")) reader.ReadShifts(entry, *shifts);
  reader.Mend();
  // The type is added only after Mend, so PersTypes holds only repaired types.
  PersTypes.push_back(std::move(t));
}
