// The skills window: after certain levels the player takes one skill of the agency
// and receives its cup on stage; from the title, the game menu and the map the same
// window is only looked at. Skills are trophies: only skill 10 changes a rule (the
// discount cap of the day's end).
#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/Skills.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kWindow = "WSkillsUpgrade";
constexpr const char* kAwardWindow = "WCupInfo";
// The effect list that holds every effect of the skills and award windows. It is recreated on each
// opening, when a skill is taken and when the window is left, so no bulb, spotlight or ribbon
// carries over from one visit to the next.
constexpr const char* kList = "Skills";
constexpr const char* kFrame = "MemorySurface";
// The one name under which the spotlight is added. SelectTrophy deletes it before adding it again,
// so at most one spotlight is in the list at a time.
constexpr const char* kChoiceEffect = "SelectTrophy";

// One skill's place in the windows, by skill number.
struct TSkillView {
  // The widget whose rectangle TickUpgrade tests for hovering and whose "_MouseUp" handler selects
  // this skill. Its alpha is dimmed when the skill's data has a problem.
  const char* Area;
  const char* FrameEffect;   // bulbs round an area that can be taken
  const char* ChoiceEffect;  // the spotlight on the chosen area
  // Shown only while the skill is learned.
  const char* Star;
  const char* Cup;  // skill 10 has none
  // Hint and Arrow are both visible only while the mouse is over Area, and only for that one
  // skill.
  const char* Hint;
  const char* Arrow;
  // NameText and InfoText are text objects whose Caption is copied into the award window.
  const char* NameText;
  const char* InfoText;
  // Picks the award window's Pro caption (for entries that also have a cup) and its percentage of
  // 100 rather than 50.
  bool Pro;
};

// Indexed by skill number, the same index used for PlayerSkills, SkillChoices and Skills. Entries
// 0 to 9 alternate between a basic skill and its Pro skill (even is basic, odd is Pro). Entry 10
// is Pro and has no cup.
constexpr std::array<TSkillView, TGame::kSkillCount> kSkillViews = {{
    {"WSkillsUpgrade_LAreaClothes1", "efFrameCupClothes1.xml", "efCurCupClothes1.xml", "WSkillsUpgrade_LClothesStar1",
     "WSkillsUpgrade_LClothesCup1", "WSkillsUpgrade_ELClothes1", "WSkillsUpgrade_LClothesArrow1",
     "WResource_TFSkillsNames_LClothes", "WResource_TFSkillsDescriptions_LClothes", false},
    {"WSkillsUpgrade_LAreaClothes2", "efFrameCupClothes2.xml", "efCurCupClothes2.xml", "WSkillsUpgrade_LClothesStar2",
     "WSkillsUpgrade_LClothesCup2", "WSkillsUpgrade_ELClothes2", "WSkillsUpgrade_LClothesArrow2",
     "WResource_TFSkillsNames_LClothes", "WResource_TFSkillsDescriptions_LClothesPro", true},
    {"WSkillsUpgrade_LAreaHat1", "efFrameCupHat1.xml", "efCurCupHat1.xml", "WSkillsUpgrade_LHatStar1",
     "WSkillsUpgrade_LHatCup1", "WSkillsUpgrade_ELHat1", "WSkillsUpgrade_LHatArrow1", "WResource_TFSkillsNames_LHat",
     "WResource_TFSkillsDescriptions_LHat", false},
    {"WSkillsUpgrade_LAreaHat2", "efFrameCupHat2.xml", "efCurCupHat2.xml", "WSkillsUpgrade_LHatStar2",
     "WSkillsUpgrade_LHatCup2", "WSkillsUpgrade_ELHat2", "WSkillsUpgrade_LHatArrow2", "WResource_TFSkillsNames_LHat",
     "WResource_TFSkillsDescriptions_LHatPro", true},
    {"WSkillsUpgrade_LAreaAcc1", "efFrameCupAcc1.xml", "efCurCupAcc1.xml", "WSkillsUpgrade_LAccessoriesStar1",
     "WSkillsUpgrade_LAccessoriesCup1", "WSkillsUpgrade_ELAcc1", "WSkillsUpgrade_LAccArrow1",
     "WResource_TFSkillsNames_LAccessories", "WResource_TFSkillsDescriptions_LAccessories", false},
    {"WSkillsUpgrade_LAreaAcc2", "efFrameCupAcc2.xml", "efCurCupAcc2.xml", "WSkillsUpgrade_LAccessoriesStar2",
     "WSkillsUpgrade_LAccessoriesCup2", "WSkillsUpgrade_ELAcc2", "WSkillsUpgrade_LAccArrow2",
     "WResource_TFSkillsNames_LAccessories", "WResource_TFSkillsDescriptions_LAccessoriesPro", true},
    {"WSkillsUpgrade_LAreaSpeed1", "efFrameCupSpeed1.xml", "efCurCupSpeed1.xml", "WSkillsUpgrade_LSpeedStar1",
     "WSkillsUpgrade_LSpeedCup1", "WSkillsUpgrade_ELSpeed1", "WSkillsUpgrade_LSpeedArrow1",
     "WResource_TFSkillsNames_LSpeed", "WResource_TFSkillsDescriptions_LSpeed", false},
    {"WSkillsUpgrade_LAreaSpeed2", "efFrameCupSpeed2.xml", "efCurCupSpeed2.xml", "WSkillsUpgrade_LSpeedStar2",
     "WSkillsUpgrade_LSpeedCup2", "WSkillsUpgrade_ELSpeed2", "WSkillsUpgrade_LSpeedArrow2",
     "WResource_TFSkillsNames_LSpeed", "WResource_TFSkillsDescriptions_LSpeedPro", true},
    {"WSkillsUpgrade_LAreaFoot1", "efFrameCupFoot1.xml", "efCurCupFoot1.xml", "WSkillsUpgrade_LFootwearStar1",
     "WSkillsUpgrade_LFootCup1", "WSkillsUpgrade_ELFoot1", "WSkillsUpgrade_LFootArrow1",
     "WResource_TFSkillsNames_LFootwear", "WResource_TFSkillsDescriptions_LFootwear", false},
    {"WSkillsUpgrade_LAreaFoot2", "efFrameCupFoot2.xml", "efCurCupFoot2.xml", "WSkillsUpgrade_LFootwearStar2",
     "WSkillsUpgrade_LFootCup2", "WSkillsUpgrade_ELFoot2", "WSkillsUpgrade_LFootArrow2",
     "WResource_TFSkillsNames_LFootwear", "WResource_TFSkillsDescriptions_LFootwearPro", true},
    {"WSkillsUpgrade_LAreaLocked", "efFrameCupPublicR.xml", "efCurCupPublicR.xml", "WSkillsUpgrade_LLockedStar",
     nullptr, "WSkillsUpgrade_ELLocked", "WSkillsUpgrade_LLockedArrow", "WResource_TFSkillsNames_LRelations",
     "WResource_TFSkillsDescriptions_LRelationsPro", true},
}};

// A column of the gallery: its three pages, its basic and Pro skill, the lock on the
// Pro skill. The public-relations column has no basic skill.
struct TSkillColumn {
  // Exactly one of the three pages is visible. PageBasic shows before the first step, Page1 after
  // it, and Page2 once the Pro skill is learned.
  const char* PageBasic;
  const char* Page1;
  const char* Page2;
  // With no basic skill, FillSkillUpgrade treats the Pro skill being available as the first step.
  std::int32_t Basic;  // -1 none
  std::int32_t Pro;
  // Visible while the Pro skill is neither learned nor available to take.
  const char* Lock;
};

// Basic and Pro are skill numbers into kSkillViews. Together the six columns cover each of the 11
// skills once.
constexpr std::array<TSkillColumn, 6> kColumns = {{
    {"WSkillsUpgrade_TFClothesBasic", "WSkillsUpgrade_TFClothes1", "WSkillsUpgrade_TFClothes2", 0, 1,
     "WSkillsUpgrade_LZamokClothes2"},
    {"WSkillsUpgrade_TFHatBasic", "WSkillsUpgrade_TFHat1", "WSkillsUpgrade_TFHat2", 2, 3, "WSkillsUpgrade_LZamokHat2"},
    {"WSkillsUpgrade_TFAccessoriesBasic", "WSkillsUpgrade_TFAccessories1", "WSkillsUpgrade_TFAccessories2", 4, 5,
     "WSkillsUpgrade_LZamokAcc2"},
    {"WSkillsUpgrade_TFSpeedBasic", "WSkillsUpgrade_TFSpeed1", "WSkillsUpgrade_TFSpeed2", 6, 7,
     "WSkillsUpgrade_LZamokSpeed2"},
    {"WSkillsUpgrade_TFFootwearBasic", "WSkillsUpgrade_TFFootwear1", "WSkillsUpgrade_TFFootwear2", 8, 9,
     "WSkillsUpgrade_LZamokFoot2"},
    {"WSkillsUpgrade_TFLockedBasic", "WSkillsUpgrade_TFLocked1", "WSkillsUpgrade_TFLocked2", -1, 10,
     "WSkillsUpgrade_LZamokPublicR"},
}};

// Widget properties take strings, so booleans are passed as "True" or "False".
const char* TrueFalse(bool v) { return v ? "True" : "False"; }


// Adds an effect called `name`, loaded from `file`, to the skills list at time `start`. Most
// callers pass the same string for both, so each effect is named after its file. The picture is
// set only when the effect really made it into the list. With no surface nothing happens.
void StartEffect(kav::TKavSurfaceEngine* s, const std::string& name, const std::string& file, Tick start,
                 const std::string& picture = "") {
  if (!s) return;
  s->AddEffectToList(name, kList, file, static_cast<std::uint32_t>(start), 0, 0);
  if (!picture.empty() && s->GetEffectFromList(name, kList) != nullptr)
    s->SetResourceForEffectFromList(name, kList, TGame::kPictogramResource, picture);
}

// The rectangle is half-open. With Left 10 and Right 20, x = 10 is inside and x = 20 is outside,
// so a point on a shared edge matches only one of two touching areas.
bool Inside(const TGameRect& r, TGamePoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

}  // namespace

// ---- The skills and their state ------------------------------------------------------------

bool TGame::SkillLearned(std::int32_t skill) const {
  // Only the value 1 counts as learned. A negative index, or a PlayerSkills shorter than the index
  // (for example before a first save), reads as not learned rather than out of range.
  return skill >= 0 && static_cast<std::size_t>(skill) < PlayerSkills.size() &&
         PlayerSkills[static_cast<std::size_t>(skill)] == 1;
}

namespace {

// The position among the window's skills of the entry with that ID, or -1.
std::int32_t SkillPosition(const std::vector<TSkill>& skills, std::int32_t id) {
  // AfterSkill lists skill IDs, not positions, so this maps an ID back to an index. Only the first
  // kSkillCount entries are searched, and with duplicate IDs the first one wins.
  const std::size_t n = std::min<std::size_t>(skills.size(), TGame::kSkillCount);
  for (std::size_t i = 0; i < n; ++i)
    if (skills[i].ID == id) return static_cast<std::int32_t>(i);
  return -1;
}

}  // namespace

// An empty result means the skill can be offered. This checks that the entry exists and that each
// AfterSkill ID names another skill among the first kSkillCount entries. Example: entry 3 with ID
// 7 that lists 7 is reported as naming itself. An ID found only beyond kSkillCount is reported as
// unknown.
std::string TGame::SkillProblem(std::int32_t skill) const {
  if (skill < 0 || static_cast<std::size_t>(skill) >= Skills.size())
    return "Skills.xml has no entry " + kav::IntToStr(skill);
  const TSkill& s = Skills[static_cast<std::size_t>(skill)];
  for (std::int32_t id : s.AfterSkill) {
    const std::int32_t at = SkillPosition(Skills, id);
    if (id == s.ID || at == skill) return "its AfterSkill names the skill itself";
    if (at < 0) return "its AfterSkill names the unknown skill " + kav::IntToStr(id);
  }
  return {};
}

void TGame::ComputeSkillChoices() {
  // Gives every offerable skill a weight of 100 and every other skill 0. Learned skills, skills
  // with a data problem, and skills whose prerequisites are not all learned stay at 0. An empty
  // AfterSkill passes all_of, so such a skill is offered from the start.
  SkillChoices.assign(kSkillCount, 0);
  for (std::int32_t i = 0; i < kSkillCount; ++i) {
    const std::string problem = SkillProblem(i);
    if (!problem.empty()) {
      const std::string line = "TGame.ShowSkillUpgrade - skill " + kav::IntToStr(i) + ": " + problem + "; it stays locked";
      // This runs on every opening of the window, so each distinct warning line is logged only
      // once, the first time it occurs.
      if (std::find(SkillProblemsSaid.begin(), SkillProblemsSaid.end(), line) == SkillProblemsSaid.end()) {
        Log().AddWarning(line);
        SkillProblemsSaid.push_back(line);
      }
      continue;
    }
    if (SkillLearned(i)) continue;
    const TSkill& s = Skills[static_cast<std::size_t>(i)];
    // An unknown ID would map to -1 and read as not learned, but SkillProblem has already excluded
    // such skills above.
    const bool ready = std::all_of(s.AfterSkill.begin(), s.AfterSkill.end(),
                                   [this](std::int32_t id) { return SkillLearned(SkillPosition(Skills, id)); });
    if (ready) SkillChoices[static_cast<std::size_t>(i)] = 100;
  }
}

// ---- Filling the window --------------------------------------------------------------------

void TGame::FillSkillUpgrade() {
  // Reads SkillChoices, so ComputeSkillChoices must have run first; OpenSkillsWindow calls them in
  // that order. Without a UI service nothing is filled.
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  try {
    // The bounds check lets this run even when SkillChoices is empty or shorter than kSkillCount;
    // such skills read as unavailable.
    auto available = [this](std::int32_t k) {
      return k >= 0 && static_cast<std::size_t>(k) < SkillChoices.size() && SkillChoices[static_cast<std::size_t>(k)] > 0;
    };
    for (std::int32_t i = 0; i < kSkillCount; ++i) {
      const TSkillView& v = kSkillViews[static_cast<std::size_t>(i)];
      const bool learned = SkillLearned(i);
      ui->SetProperty(v.Star, "Visible", TrueFalse(learned));
      if (v.Cup) ui->SetProperty(v.Cup, "Visible", TrueFalse(learned));
      // A skill that can never be taken (damaged data) has its area dimmed.
      ui->SetProperty(v.Area, "PictureAlpha", SkillProblem(i).empty() ? "255" : "77");
    }
    for (const TSkillColumn& c : kColumns) {
      const bool proLearned = SkillLearned(c.Pro);
      // The public-relations column shows its first page once it can be taken.
      const bool firstStep = c.Basic >= 0 ? SkillLearned(c.Basic) : available(c.Pro);
      // Example for the clothes column: with skill 0 learned and skill 1 not, Page1 shows; with
      // both learned, Page2. For the public-relations column, Page1 shows as soon as skill 10 is
      // offered, and Page2 once it is learned.
      const char* shown = proLearned ? c.Page2 : firstStep ? c.Page1 : c.PageBasic;
      // `shown` is one of these same three pointers, so comparing the pointers is enough to make
      // exactly one page visible.
      for (const char* page : {c.PageBasic, c.Page1, c.Page2}) ui->SetProperty(page, "Visible", TrueFalse(page == shown));
      ui->SetProperty(c.Lock, "Visible", TrueFalse(!proLearned && !available(c.Pro)));
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.FillSkillUpgrade ") + e.what());
  }
}

namespace {

// The pictures of the cups and their captions: a skill's picture goes on stage.
void LoadSkillPictures(const TGame& game) {
  // Loads both pictures of every skill on each opening, so the award effects in TakeSkill can find
  // them. Empty names are skipped, and a missing service skips everything.
  const TGameServices* sv = game.Services;
  if (!sv || !sv->Files || !sv->Surfaces) return;
  for (const TSkill& s : game.Skills)
    for (const std::string* picture : {&s.Picture, &s.CaptionPicture})
      if (!picture->empty()) sv->Files->LoadPicture(*sv->Surfaces, *picture);
}

// Hover and press sounds only on the areas that can be taken.
void SetAreaSounds(IGameInterface& ui, const TGame& game) {
  for (std::size_t i = 0; i < kSkillViews.size(); ++i) {
    // In view-only mode SkillTakeOffered is false, so every area is silent. An empty string clears
    // the sound.
    const bool on = game.SkillTakeOffered && i < game.SkillChoices.size() && game.SkillChoices[i] > 0;
    ui.SetProperty(kSkillViews[i].Area, "SoundMouseMove", on ? "AvardsOn.ogg" : "");
    ui.SetProperty(kSkillViews[i].Area, "SoundMouseUp", on ? "AvardsClick.ogg" : "");
  }
}

// When taking, the Visit button and its label show; otherwise only Continue shows.
void ShowSkillButtons(IGameInterface& ui, bool take) {
  ui.SetProperty("WSkillsUpgrade_BVisit", "Visible", TrueFalse(take));
  ui.SetProperty("WSkillsUpgrade_Label2", "Visible", TrueFalse(take));
  ui.SetProperty("WSkillsUpgrade_BContinue", "Visible", TrueFalse(!take));
}

// The common part of every opening: the list, the pictures, the pages and the window.
void OpenSkillsWindow(TGame& game) {
  game.RecreateEffectList(kList);
  LoadSkillPictures(game);
  game.ComputeSkillChoices();
  game.FillSkillUpgrade();
  game.SkillChoice = -1;
  game.ShownSkill = -1;
  game.SkillHover = -1;
  game.State = TGameState::Upgrade;
  if (IGameInterface* ui = game.Services ? game.Services->Ui : nullptr) {
    ui->HideAllWindows();
    ui->ShowModal(kWindow);
  }
}

}  // namespace

// Opens the window to take one skill after a level. The sum of the weights decides whether
// anything is offered; with three skills offered it is 300.
void TGame::ShowSkillUpgrade() {
  try {
    OpenSkillsWindow(*this);
    std::int32_t sum = 0;
    for (std::int32_t c : SkillChoices) sum += c;
    SkillTakeOffered = sum > 0;
    // With nothing left to take the window can only be left.
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    if (ui) {
      ShowSkillButtons(*ui, SkillTakeOffered);
      SetAreaSounds(*ui, *this);
    }
    // Each offered skill gets its own bulbs, named after its own file, so the effects do not
    // replace one another.
    if (SkillTakeOffered) {
      const Tick now = NowTick();
      for (std::int32_t i = 0; i < kSkillCount; ++i)
        if (SkillChoices[static_cast<std::size_t>(i)] > 0)
          StartEffect(Surf(), kSkillViews[static_cast<std::size_t>(i)].FrameEffect,
                      kSkillViews[static_cast<std::size_t>(i)].FrameEffect, now);
      // A pick among the available skills, each as likely as the others, shown at once.
      const std::int32_t r = GameRandom(sum) + 1;
      // A running-sum walk over the weights. With weights 0, 100, 0, 100 and r = 150, the running
      // total is 0, 100, 100, 200, so skill 3 is picked. The loop stops at the first index whose
      // total reaches r.
      std::int32_t running = 0, pick = -1;
      for (std::int32_t i = 0; i < kSkillCount && pick < 0; ++i) {
        running += SkillChoices[static_cast<std::size_t>(i)];
        if (running >= r) pick = i;
      }
      // Puts the spotlight on the picked skill. A pick of -1 is rejected by SelectTrophy's own
      // check.
      SelectTrophy(pick);
    }
    // LeaveSkills reads this marker to choose the screen that follows.
    ReturnMarker = kReturnMapAfterLevel;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ShowSkillUpgrade ") + e.what());
  }
}

// Opens the same window for looking only. With SkillTakeOffered false, SelectTrophy and TakeSkill
// both return at once, and no bulbs or sounds are set. The marker comes from the button that
// opened the window.
void TGame::ShowSkillsViewOnly(std::uint8_t marker) {
  try {
    OpenSkillsWindow(*this);
    SkillTakeOffered = false;
    if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
      ShowSkillButtons(*ui, false);
      SetAreaSounds(*ui, *this);
    }
    ReturnMarker = marker;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ShowSkillsViewOnly ") + e.what());
  }
}

// ---- Choosing and taking -------------------------------------------------------------------

void TGame::SelectTrophy(std::int32_t skill) {
  try {
    // Presses in view-only mode, on skills with weight 0, or on out-of-range numbers are ignored,
    // so SkillChoice only ever holds an offered skill.
    if (!SkillTakeOffered || skill < 0 || skill >= kSkillCount ||
        static_cast<std::size_t>(skill) >= SkillChoices.size() || SkillChoices[static_cast<std::size_t>(skill)] <= 0)
      return;
    // TakeSkill reads this when Visit is pressed.
    SkillChoice = skill;
    kav::TKavSurfaceEngine* s = Surf();
    // Only an effect that is there is taken away: removing a missing one is a warning.
    if (s && s->GetEffectFromList(kChoiceEffect, kList) != nullptr) s->DeleteEffectFromList(kChoiceEffect, kList);
    StartEffect(s, kChoiceEffect, kSkillViews[static_cast<std::size_t>(skill)].ChoiceEffect, NowTick());
  } catch (const std::exception& e) {
    Log().AddError("TGame.SelectTrophy(" + kav::IntToStr(skill) + ") " + e.what());
  }
}

namespace {

// The skill's name or description from its text object, or the log line of a missing one.
std::string SkillText(IGameInterface& ui, const char* object, const char* what) {
  // A missing text object yields an empty caption and a warning, not an exception.
  if (ui.HasObject(object)) return ui.GetProperty(object, "Caption");
  Log().AddWarning(std::string("KavGameEngine.InterfaceEngine.GetObjectByName(") + what + ")=nil");
  return {};
}

// The caller must pass a skill in range, because the index is used on kSkillViews without a check;
// TakeSkill checks it first.
void FillAwardWindow(IGameInterface& ui, std::int32_t skill) {
  const TSkillView& v = kSkillViews[static_cast<std::size_t>(skill)];
  // The Pro caption for the five Pro cups of the columns.
  const bool proCaption = v.Pro && v.Cup != nullptr;
  ui.SetProperty("WCupInfo_LSkillPro", "Visible", TrueFalse(proCaption));
  ui.SetProperty("WCupInfo_LSkill", "Visible", TrueFalse(!proCaption));
  ui.SetProperty("WCupInfo_LSkillName", "Caption", SkillText(ui, v.NameText, "SkillName"));
  ui.SetProperty("WCupInfo_LSkillInfo", "Caption", SkillText(ui, v.InfoText, "SkillInfo"));
  // Only the number displayed; no rule reads it here.
  ui.SetProperty("WCupInfo_LPercentCount", "Caption", v.Pro ? "100" : "50");
}

}  // namespace

// Handles the Visit button and puts the chosen cup on stage. SkillTakeOffered is cleared at once,
// so a second press does nothing. The skill is not recorded as learned here: that happens only in
// KeepAwardAndLeave, which reads ShownSkill.
void TGame::TakeSkill() {
  try {
    if (State != TGameState::Upgrade || !SkillTakeOffered || SkillChoice < 0 || SkillChoice >= kSkillCount) return;
    SkillTakeOffered = false;
    ShownSkill = SkillChoice;
    kav::TKavSurfaceEngine* s = Surf();
    // Clears the bulbs and the spotlight of the skills window before the award effects start.
    RecreateEffectList(kList);
    if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
      ui->HideAllWindows();
      ui->ShowModal(kAwardWindow);
      FillAwardWindow(*ui, ShownSkill);
    }
    // Skills may be shorter than kSkillCount. In that case there is no picture, and the effects
    // start without one.
    const TSkill* skill =
        static_cast<std::size_t>(ShownSkill) < Skills.size() ? &Skills[static_cast<std::size_t>(ShownSkill)] : nullptr;
    const std::string picture = skill ? skill->Picture : std::string();
    const std::string caption = skill ? skill->CaptionPicture : std::string();
    const Tick now = NowTick();
    // The second ribbon starts 1100 ticks after the first, and the sparkle 500 ticks after the
    // cup.
    StartEffect(s, "efAwardRibbon1.xml", "efAwardRibbon1.xml", now);
    StartEffect(s, "efAwardRibbon2.xml", "efAwardRibbon2.xml", now + 1100);
    StartEffect(s, "efAwardSofites.xml", "efAwardSofites.xml", now);
    StartEffect(s, "efLeftCapCaptionToCenter.xml", "efLeftCapCaptionToCenter.xml", now, caption);
    StartEffect(s, "efLeftCapToCenter.xml", "efLeftCapToCenter.xml", now, picture);
    StartEffect(s, "efCapSparkle.xml", "efCapSparkle.xml", now + 500, picture);
    PlaySound("Winner", 100);
    PlaySound("AvardsWin", 2000);
    PlaySound("Winner2", 3100);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.WSkillsUpgrade_BVisit_MouseUp ") + e.what());
  }
}

// Handles the award window's Continue button. The state is still Upgrade here, because TakeSkill
// does not change it. PlayerSkills is grown with zeros to kSkillCount so the write stays in range.
// A failed save is only warned about, and the skill stays learned in memory.
void TGame::KeepAwardAndLeave() {
  if (State != TGameState::Upgrade || ShownSkill < 0 || ShownSkill >= kSkillCount) return;
  if (PlayerSkills.size() < static_cast<std::size_t>(kSkillCount)) PlayerSkills.resize(kSkillCount, 0);
  PlayerSkills[static_cast<std::size_t>(ShownSkill)] = 1;
  ShownSkill = -1;
  if (Services && Services->Player && !Services->Player->Save(*this))
    Log().AddWarning("TKavGameEngine.WGetUpgrade_BContinue_MouseUp - the player could not be saved");
  LeaveSkills();
}

// ---- Leaving -------------------------------------------------------------------------------

void TGame::LeaveSkills() {
  // Does nothing outside Upgrade, so a stray second press cannot leave twice. Clearing the list
  // and the selection means the next opening starts from nothing.
  if (State != TGameState::Upgrade) return;
  RecreateEffectList(kList);
  SkillTakeOffered = false;
  SkillChoice = -1;
  ShownSkill = -1;
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  switch (ReturnMarker) {
    case kReturnGameMenu:
      // The level stays paused under the game menu until its Resume.
      StopTimers(NowTick());
      if (ui) {
        ui->HideAllWindows();
        ui->ShowModal("WGame");
        ui->ShowModal("WGameMenu");
      }
      State = TGameState::Menu;
      break;
    case kReturnMap:
      if (ui) {
        ui->HideAllWindows();
        ui->ShowModal("WMap");
      }
      State = TGameState::Map;
      break;
    case kReturnTitle:
      if (ui) {
        ui->HideAllWindows();
        ui->ShowModal("WTitle");
      }
      State = TGameState::Title;
      break;
    // Any other marker fades to black (when that service is present) and opens the story map; this
    // branch sets no State itself.
    default:
      if (Services && Services->FadeToBlack) Services->FadeToBlack();
      ShowStoryMap();
      break;
  }
}

// ---- The screen ----------------------------------------------------------------------------

void TGame::DrawUpgrade() {
  // Draws the windows first, then the effects over them on the frame surface. The list-index check
  // skips drawing when the list is absent.
  try {
    if (Services && Services->Ui) Services->Ui->DrawWindows();
    kav::TKavSurfaceEngine* s = Surf();
    if (s && s->GetEffectListIndex(kList) >= 0)
      s->DrawEffectList(kList, kFrame, static_cast<std::uint32_t>(NowTick()), 0, 0);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine._DrawMemorySurface_Upgrade ") + e.what());
  }
}

// Hover is tested only while the skills window is the top window, so the hints disappear while the
// award window is open. When areas overlap, the first matching area wins. The hint properties are
// rewritten only when the hovered skill changes, not on every tick.
void TGame::TickUpgrade() {
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    std::int32_t hover = -1;
    // Services is known to be non-null here, because ui came from it.
    if (ui && ui->TopWindow() == kWindow && Services->MousePos) {
      const TGamePoint mouse = Services->MousePos();
      for (std::int32_t i = 0; i < kSkillCount && hover < 0; ++i)
        if (Inside(ui->WidgetRect(kSkillViews[static_cast<std::size_t>(i)].Area), mouse)) hover = i;
    }
    if (ui && hover != SkillHover) {
      for (std::int32_t i = 0; i < kSkillCount; ++i) {
        const TSkillView& v = kSkillViews[static_cast<std::size_t>(i)];
        ui->SetProperty(v.Hint, "Visible", TrueFalse(i == hover));
        ui->SetProperty(v.Arrow, "Visible", TrueFalse(i == hover));
      }
      SkillHover = hover;
    }
    kav::TKavSurfaceEngine* s = Surf();
    if (s && s->GetEffectListIndex(kList) >= 0) s->UpdateEffectList(kList, static_cast<std::uint32_t>(NowTick()));
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine._TickTimer_Upgrade ") + e.what());
  }
}

// ---- Registration --------------------------------------------------------------------------

void RegisterSkills(TGameServices& services, TGame& game) {
  // These handlers run only while the state matches, which is why OpenSkillsWindow sets Upgrade.
  services.State(THandlerKind::DrawMemorySurface, TGameState::Upgrade, [&game] { game.DrawUpgrade(); });
  services.State(THandlerKind::TickTimer, TGameState::Upgrade, [&game] { game.TickUpgrade(); });
  services.State(THandlerKind::DrawMemorySurface, TGameState::Prizes, [&game] { game.DrawPrizes(); });

  // Each area's press selects its own skill number; `i` is captured by value so each handler keeps
  // its own index.
  for (std::int32_t i = 0; i < TGame::kSkillCount; ++i)
    services.Widget(std::string(kSkillViews[static_cast<std::size_t>(i)].Area) + "_MouseUp",
                    [&game, i] { game.SelectTrophy(i); });
  services.Widget("WSkillsUpgrade_BVisit_MouseUp", [&game] { game.TakeSkill(); });
  services.Widget("WSkillsUpgrade_BContinue_MouseUp", [&game] { game.LeaveSkills(); });
  services.Widget("WGetUpgrade_BContinue_MouseUp", [&game] { game.KeepAwardAndLeave(); });
  services.Widget("WDecorations_BContinue_MouseUp", [&game] { game.LeaveTrophyRoom(); });

  // The title and game-menu buttons open the window for viewing only, each with a marker that
  // returns to where it was opened.
  services.Widget("WTitle_BSkills_MouseUp", [&game] { game.ShowSkillsViewOnly(TGame::kReturnTitle); });
  services.Widget("WGameMenu_BSkills_MouseUp", [&game] { game.ShowSkillsViewOnly(TGame::kReturnGameMenu); });
  services.Widget("WTitle_BPrizes_MouseUp", [&game] { game.ShowTrophyRoom(TGame::kReturnTitle); });
  services.Widget("WGameMenu_BDecorations_MouseUp", [&game] { game.ShowTrophyRoom(TGame::kReturnGameMenu); });
}
