// Four of the choice games: the wanted role, the small role's pictogram, the sharp
// colour take of the camera and the sound track that joins its neighbours. Every draw
// uses the gameplay's generator, so a scripted day repeats exactly; candidates are
// listed first and drawn without replacement, so a short list only fills fewer buttons.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// Pictograms run from Inky_1 to Inky_18; an action's TypeInky must lie in this range.
constexpr std::int32_t kInkyCount = 18;
// Size of the camera snapshot in pixels, cut around the customer.
constexpr int kKameraWidth = 200, kKameraHeight = 150;
constexpr int kKameraBlurPasses = 3;

// E.g. k = 5 gives "Inky_5.png".
std::string Inky(std::int32_t k) { return "Inky_" + kav::IntToStr(k) + ".png"; }


}  // namespace

// ---- The wanted role ------------------------------------------------------------------------

std::int32_t TGame::CurrentFilm() const {
  // Levels 0 and 1 use the episode's first film slot, later levels the second; a missing second
  // film falls back to the first with a single warning, and -1 means no film.
  const std::size_t slot = LevelIndex >= 2 ? 1 : 0;
  if (slot < Episod.Films.size() && Episod.Films[slot].FilmIndex >= 0) return Episod.Films[slot].FilmIndex;
  if (slot == 1 && !Episod.Films.empty() && Episod.Films[0].FilmIndex >= 0) {
    if (!SecondFilmWarned) Log().AddWarning("TGame.ShowSelect - the episode has no second film; the first one plays all day");
    SecondFilmWarned = true;
    return Episod.Films[0].FilmIndex;
  }
  return -1;
}

bool TGame::PickWantedRole(tPerson& p) {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  // A person type counts as male when its picture path contains "Men" (case sensitive).
  const bool male = t.Picture.find("Men") != std::string::npos;
  const std::int32_t film = CurrentFilm();
  std::vector<std::int32_t> candidates;
  for (std::size_t i = 0; i < Roles.size(); ++i)
    if (film >= 0 && Roles[i].FilmIndex == film && Roles[i].Male == male)
      candidates.push_back(static_cast<std::int32_t>(i));
  if (candidates.empty()) {
    Log().AddError("ShowSelect not found role for " + t.Picture);
    return false;
  }
  // One candidate is drawn with the gameplay generator; on failure above WantedRole is left
  // unchanged.
  p.WantedRole = candidates[static_cast<std::size_t>(GameRandom(static_cast<int>(candidates.size())))];
  return true;
}

// ---- Role game ------------------------------------------------------------------------------

bool TGame::FillIconForRole(tPerson& p) {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  const TRole& wanted = Roles[static_cast<std::size_t>(p.WantedRole)];
  const std::int32_t right = FindIconByRoleID(wanted.ID);
  if (right < 0) {
    Log().AddError("TGame.FillIconForRole not found IconByRoleId(" + kav::IntToStr(wanted.ID) + ")");
    return false;
  }
  // -1 marks an empty button; later draws fill only buttons still at -1.
  SelectIcons.fill(-1);
  // Candidates: roles of the customer's gender with an icon, of another group or of the
  // same group.
  std::vector<std::int32_t> otherGroup, sameGroup;
  for (std::size_t i = 0; i < Roles.size(); ++i) {
    const TRole& r = Roles[i];
    // Skips the other gender and the wanted role's own ID, so no wrong icon repeats the right one.
    if (r.Male != wanted.Male || r.ID == wanted.ID) continue;
    const std::int32_t icon = FindIconByRoleID(r.ID);
    // A role ID given twice has one icon: its face is shown once.
    const auto listed = [icon](const std::vector<std::int32_t>& v) {
      return std::find(v.begin(), v.end(), icon) != v.end();
    };
    if (icon < 0 || listed(otherGroup) || listed(sameGroup)) continue;
    (r.Group != wanted.Group ? otherGroup : sameGroup).push_back(icon);
  }
  // Draws up to count icons without replacement, each into a random empty button. The icon is
  // drawn before the button, and this order of GameRandom calls is part of the repeated sequence,
  // so changing it changes every scripted day.
  auto drawInto = [this](std::vector<std::int32_t>& from, std::size_t count) {
    for (std::size_t k = 0; k < count && !from.empty(); ++k) {
      const auto pick = static_cast<std::size_t>(GameRandom(static_cast<int>(from.size())));
      std::vector<std::size_t> empty;
      for (std::size_t s = 0; s < SelectIcons.size(); ++s)
        if (SelectIcons[s] < 0) empty.push_back(s);
      if (empty.empty()) return;
      SelectIcons[empty[static_cast<std::size_t>(GameRandom(static_cast<int>(empty.size())))]] = from[pick];
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  };
  // Counted before drawing, because drawInto empties the lists it draws from.
  const std::size_t others = std::min<std::size_t>(3, otherGroup.size());
  const std::size_t same = std::min<std::size_t>(1, sameGroup.size());
  // Three icons from other groups, then one from the same group, so with enough roles four wrong
  // icons lie in random buttons.
  drawInto(otherGroup, 3);
  drawInto(sameGroup, 1);
  if (others < 3 || same < 1) {
    const std::string film = wanted.FilmIndex >= 0 ? Films[static_cast<std::size_t>(wanted.FilmIndex)].Name
                                                   : kav::IntToStr(wanted.FilmID);
    Log().AddWarning("TGame.FillIconForRole - too few roles besides the wanted one for film " + film + " (" +
                     (wanted.Male ? "m" : "w") + "): " + kav::IntToStr(static_cast<std::int64_t>(others + same)) +
                     " of 4 buttons filled");
  }
  // The right icon takes the first button left empty, which after random placement is itself in a
  // random position; only if none is empty does a random button among the first five get
  // overwritten.
  auto slot = static_cast<std::size_t>(std::find(SelectIcons.begin(), SelectIcons.end(), -1) - SelectIcons.begin());
  if (slot >= SelectIcons.size()) slot = static_cast<std::size_t>(GameRandom(5));
  SelectIcons[slot] = right;
  // With RightIconOnButton3 the right icon is swapped into button 3, and the icon there moves to
  // its old button.
  if (RightIconOnButton3 && slot != 2) {
    std::swap(SelectIcons[slot], SelectIcons[2]);
    slot = 2;
  }
  // CorrectSlot is 1-based, like the button names.
  p.CorrectSlot = static_cast<std::int32_t>(slot) + 1;
  std::string list;
  bool gap = false;
  for (std::size_t s = 0; s < SelectIcons.size(); ++s) {
    const std::int32_t icon = SelectIcons[s];
    const std::string button = "WSelectRole_BSelect" + kav::IntToStr(static_cast<std::int64_t>(s + 1));
    if (ui) {
      if (icon >= 0) ui->SetPicture(button, Icons[static_cast<std::size_t>(icon)].Picture);
      ui->SetProperty(button, "Visible", icon >= 0 ? "True" : "False");
    }
    gap = gap || icon < 0;
    list += (s ? ", " : "") + kav::IntToStr(icon);
  }
  // The icon list is logged only when a button stayed empty.
  if (gap) Log().AddHint("TGame.FillIconForRole SelectIcons=[" + list + "]");
  if (ui) ui->SetProperty("WSelectRole_LRole", "Picture", wanted.Picture);
  Log().AddHint("TGame.FillIconForRole wanted " + kav::IntToStr(wanted.ID) + " right slot = " +
                kav::IntToStr(p.CorrectSlot));
  return true;
}

void TGame::RoleButton(std::int32_t n) {
  if (SelectWindow != "WSelectRole" || n < 1 || n > 5 || SelectionCustomer < 0) return;
  const std::int32_t icon = SelectIcons[static_cast<std::size_t>(n - 1)];
  if (icon < 0) return;
  tPerson& p = Pers[static_cast<std::size_t>(SelectionCustomer)];
  // By ID: a role ID given twice finds its icon through its first entry, which need not
  // be the wanted one.
  const bool right = p.WantedRole >= 0 && Icons[static_cast<std::size_t>(icon)].RoleID ==
                                              Roles[static_cast<std::size_t>(p.WantedRole)].ID;
  // A right pick stores the wanted role itself; a wrong one stores the role behind the clicked
  // icon, and scores 50 instead of 100.
  p.ChosenRole = right ? p.WantedRole : Icons[static_cast<std::size_t>(icon)].RoleIndex;
  p.SelectionScore = right ? 100 : 50;
  SelectResult(right, NowTick());
}

// ---- Small-role game ------------------------------------------------------------------------

bool TGame::FillIconForRoleSmall(tPerson& p) {
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  if (t.Actions.empty()) {
    Log().AddError("TGame.FillIconForRoleSmall (" + t.ID + ") no action");
    return false;
  }
  // A random action of the customer's type is drawn; its TypeInky is the right pictogram.
  const auto a = static_cast<std::size_t>(GameRandom(static_cast<int>(t.Actions.size())));
  const std::int32_t k = t.Actions[a].TypeInky;
  if (k < 1 || k > kInkyCount) {
    Log().AddError("TGame.FillIconForRoleSmall (" + t.ID + ") TypeInky " + kav::IntToStr(k) + " out of 1..18");
    return false;
  }
  p.ChosenAction = static_cast<std::int32_t>(a);
  RightInky = k;
  // The 17 other pictograms, drawn without replacement, so every button gets a distinct wrong one.
  std::vector<std::int32_t> wrong;
  for (std::int32_t m = 1; m <= kInkyCount; ++m)
    if (m != k) wrong.push_back(m);
  for (std::int32_t& slot : InkyOnButton) {
    const auto pick = static_cast<std::size_t>(GameRandom(static_cast<int>(wrong.size())));
    slot = wrong[pick];
    wrong.erase(wrong.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  // The right pictogram then overwrites the wrong one on button 1 + GameRandom(3); CorrectSlot and
  // SelectInkyIcon both keep this 1-based button.
  SelectInkyIcon = 1 + GameRandom(3);
  InkyOnButton[static_cast<std::size_t>(SelectInkyIcon - 1)] = k;
  p.CorrectSlot = SelectInkyIcon;
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
    ui->SetProperty("WSelectRoleSmall_LRole", "Picture", t.Actions[a].FileName);
    for (std::size_t s = 0; s < InkyOnButton.size(); ++s) {
      const std::string button = "WSelectRoleSmall_BSelect" + kav::IntToStr(static_cast<std::int64_t>(s + 1));
      ui->SetPicture(button, Inky(InkyOnButton[s]));
      ui->SetProperty(button, "Visible", "True");
    }
  }
  Log().AddHint("TGame.FillIconForRoleSmall SelectInkyIcon = " + kav::IntToStr(SelectInkyIcon));
  return true;
}

void TGame::RoleSmallButton(std::int32_t n) {
  if (SelectWindow != "WSelectRoleSmall" || n < 1 || n > 5) return;
  // The right pictogram was left out of the wrong list, so only the overwritten button matches
  // RightInky.
  SelectResult(InkyOnButton[static_cast<std::size_t>(n - 1)] == RightInky, NowTick());
}

// ---- Camera game ----------------------------------------------------------------------------

// One snapshot of the agency around the customer in the camera station, in four takes:
// as it is, blurred, without colour, and both.
bool TGame::FillIconForKamera(std::int32_t zone, const tPerson& p) {
  kav::TKavSurfaceEngine* s = Surf();
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  // The frame centres on the zone's stand point if the graph has it, else on the person, raised by
  // half the picture height: Y 400 with height 120 gives cy 340.
  const TGamePoint* stand = Episod.InGraph.PointAt(z.PosPers);
  const std::int32_t cx = stand ? stand->X : p.X;
  const std::int32_t cy = (stand ? stand->Y : p.Y) - p.PictureHeight / 2;
  if (s) {
    // The old takes are freed and the scene drawn before the snapshot is cut from MemorySurface.
    FreeSelectSurfaces();
    DrawScene(NowTick());
    const std::string v0 = kKameraVariant + std::string("0");
    s->CreateSurface(v0, kKameraWidth, kKameraHeight, "", true, 255);
    // A 200 by 150 rectangle around the centre: cx 300, cy 340 gives {200, 265, 400, 415}.
    const kav::TRect part{cx - kKameraWidth / 2, cy - kKameraHeight / 2, cx + kKameraWidth / 2, cy + kKameraHeight / 2};
    s->DrawFlat("MemorySurface", v0, 0, 0, &part);
    // The copied take is made fully opaque, whatever alpha the scene had.
    s->FillAlphaChannelByValue(v0, 255);
    // Takes: 0 as is, 1 blurred, 2 black and white, 3 black and white made from the blurred take
    // 1.
    s->CreateSurfaceAsCopy(kKameraVariant + std::string("1"), v0);
    s->BlurSurface(v0, kKameraVariant + std::string("1"), kKameraBlurPasses);
    s->CreateSurfaceAsCopy(kKameraVariant + std::string("2"), v0);
    s->BlackAndWhite(v0, kKameraVariant + std::string("2"));
    s->CreateSurfaceAsCopy(kKameraVariant + std::string("3"), kKameraVariant + std::string("1"));
    s->BlackAndWhite(kKameraVariant + std::string("1"), kKameraVariant + std::string("3"));
  }
  std::vector<std::int32_t> rest{1, 2, 3};
  // The first take shown is drawn from 1 to 3, so the player never starts on the right take 0; the
  // remaining two and take 0 fill the other places in random order.
  const auto first = static_cast<std::size_t>(GameRandom(3));
  KameraOrder[0] = rest[first];
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(first));
  rest.push_back(0);
  for (std::size_t i = 1; i < KameraOrder.size(); ++i) {
    const auto pick = static_cast<std::size_t>(GameRandom(static_cast<int>(rest.size())));
    KameraOrder[i] = rest[pick];
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  // KameraShown indexes KameraOrder; OK stays hidden until the player has stepped at least once.
  KameraShown = 0;
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) ui->SetProperty("WSelectKamera_BOK", "Visible", "False");
  ShowKameraVariant();
  Log().AddHint("TGame.FillIconForKamera order = " + kav::IntToStr(KameraOrder[0]) + " " + kav::IntToStr(KameraOrder[1]) +
                " " + kav::IntToStr(KameraOrder[2]) + " " + kav::IntToStr(KameraOrder[3]));
  return true;
}

void TGame::ShowKameraVariant() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  const std::int32_t v = KameraOrder[static_cast<std::size_t>(KameraShown)];
  ui->SetPicture("WSelectKamera_LKamera", kKameraVariant + kav::IntToStr(v));
  // Colour is marked good for takes 0 and 1, sharpness for 0 and 2, matching how the takes were
  // built.
  ui->SetProperty("WSelectKamera_LChromaInd", "Picture", v == 0 || v == 1 ? "GoodChoice.png" : "BadChoice.png");
  ui->SetProperty("WSelectKamera_LSharpInd", "Picture", v == 0 || v == 2 ? "GoodChoice.png" : "BadChoice.png");
}

void TGame::KameraStep(std::int32_t d) {
  if (SelectWindow != "WSelectKamera") return;
  // Adding 4 keeps the index non-negative when stepping back: (0 - 1 + 4) % 4 = 3.
  KameraShown = (KameraShown + d + 4) % 4;
  ShowKameraVariant();
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) ui->SetProperty("WSelectKamera_BOK", "Visible", "True");
}

void TGame::KameraOk() {
  if (SelectWindow != "WSelectKamera") return;
  // Only take 0, sharp and in colour, counts as right.
  SelectResult(KameraOrder[static_cast<std::size_t>(KameraShown)] == 0, NowTick());
}

// ---- Sound game -----------------------------------------------------------------------------

// Each track has a smooth or a spiky half on either side (1 smooth|smooth, 2 smooth|spiky,
// 3 spiky|smooth, 4 spiky|spiky): the middle one continues the left track's right half and
// leads into the right track's left half.
std::int32_t TGame::RightSoundCandidate(std::int32_t l, std::int32_t r) {
  // E.g. l = 3 (spiky|smooth) ends smooth and r = 4 starts spiky, so the answer is 2
  // (smooth|spiky); each pairing has one right track among the four.
  const bool leftEndsSmooth = l == 1 || l == 3;
  const bool rightStartsSmooth = r == 1 || r == 2;
  if (leftEndsSmooth) return rightStartsSmooth ? 1 : 2;
  return rightStartsSmooth ? 3 : 4;
}

bool TGame::FillIconForSound() {
  // Both sides are drawn on their own and may be equal; the centre starts empty and OK hidden
  // until a track is chosen.
  SoundL = 1 + GameRandom(4);
  SoundR = 1 + GameRandom(4);
  SoundChosen = -1;
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
    ui->SetPicture("WSelectSound_LLeft", "oscillogramma" + kav::IntToStr(SoundL) + ".png");
    ui->SetPicture("WSelectSound_LRight", "oscillogramma" + kav::IntToStr(SoundR) + ".png");
    ui->SetPicture("WSelectSound_LCenter", "");
    for (std::int32_t g = 1; g <= 4; ++g) {
      const std::string l = "WSelectSound_L" + kav::IntToStr(g);
      ui->SetPicture(l, "oscillogrammaSmall" + kav::IntToStr(g) + ".png");
      ui->SetProperty(l, "Visible", "True");
    }
    ui->SetProperty("WSelectSound_BOK", "Visible", "False");
    ui->SetProperty("WSelectSound_LIndicator", "Visible", "False");
  }
  Log().AddHint("TGame.FillIconForSound L = " + kav::IntToStr(SoundL) + " R = " + kav::IntToStr(SoundR));
  return true;
}

void TGame::SoundCandidate(std::int32_t g) {
  if (SelectWindow != "WSelectSound" || g < 1 || g > 4) return;
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  // A second pick replaces the first; the flight uses the small picture and SoundLanding keeps the
  // large one for the centre.
  SoundChosen = g;
  if (!ui) return;
  ui->SetProperty("WSelectSound_BOK", "Visible", "True");
  const std::string picture = "oscillogramma" + kav::IntToStr(g) + ".png";
  const TGameRect from = ui->WidgetRect("WSelectSound_L" + kav::IntToStr(g));
  const TGameRect to = ui->WidgetRect("WSelectSound_LCenter");
  // The track shows in the middle once it has flown there.
  const Tick now = NowTick();
  StartFlight("efMoveZoom.xml", "Upper", "oscillogrammaSmall" + kav::IntToStr(g) + ".png",
              {(from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2}, {(to.Left + to.Right) / 2, (to.Top + to.Bottom) / 2},
              300, now);
  // Landing time matches the 300 ms flight.
  SoundLandsAt = now + 300;
  SoundLanding = picture;
}

// A click on the middle takes the chosen track back out.
void TGame::SoundTakeBack() {
  if (SelectWindow != "WSelectSound" || SoundChosen < 1) return;
  SoundChosen = -1;
  // Clears the pending landing as well as the choice, so the taken-back track is not shown in the
  // centre.
  SoundLandsAt = 0;
  if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
    ui->SetPicture("WSelectSound_LCenter", "");
    ui->SetProperty("WSelectSound_BOK", "Visible", "False");
  }
}

void TGame::SoundOk() {
  if (SelectWindow != "WSelectSound" || SoundChosen < 1) return;
  // Right only if the chosen track equals the one that joins the two drawn halves.
  SelectResult(SoundChosen == RightSoundCandidate(SoundL, SoundR), NowTick());
}
